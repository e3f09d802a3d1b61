#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace tessaly::ui {

// Short notices at the bottom of the widget it covers ("Session expired").
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget* covered);

    // The host covering this widget or one of its ancestors; null without one.
    static SnackBarHost* of(const QWidget* context);

    void showNotice(const QString& text, int durationMs);
    void clearNotices();
    // The notice on show, empty when none.
    QString currentText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> covered_;
    QLabel* label_;
    QTimer timer_;
};

} // namespace tessaly::ui
