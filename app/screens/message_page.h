#pragma once

#include <QWidget>

class QPushButton;

namespace tessaly::screens {

// A plain page with one message, optionally under a title bar; offers "Back" when the
// navigator can go back.
class MessagePage : public QWidget {
    Q_OBJECT
public:
    explicit MessagePage(const QString& message, const QString& title = {},
                         QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* back_;
};

} // namespace tessaly::screens
