#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessaly::family {

// Shown on a child's device whose paired credential the server rejected: connect again through
// the pairing page, or let a grown-up sign in. The back key cannot leave it.
class PlayerReconnectScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlayerReconnectScreen(const QString& languageCode = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessaly::family
