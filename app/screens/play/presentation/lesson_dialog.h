#pragma once

#include "app/core/async.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace tessaly::play {

// A lesson dialog over the whole window of a page: a dimmed barrier that a press does not get
// past and does not close, the content centred within the insets and at most `maxWidth` wide.
// It closes once; its waiters resume on a later turn of the event loop, so nothing runs on
// inside the press that closed it. It closes by itself when the page goes.
class LessonDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor barrier = QColor(0, 0, 0, 138);
        QMargins insets = QMargins(16, 16, 16, 16);
        int maxWidth = 620;
        // The content takes the whole area within the insets (a viewport that centres itself).
        bool fill = false;
        // Escape closes the dialog like a back gesture; the word feedback refuses it.
        bool escapeCloses = true;
    };
    struct State {
        async::Gate closed;
    };

    LessonDialog(QWidget* page, Options options);
    ~LessonDialog() override;

    // The content is stretched to the dialog's width; taller than the insets allow, it scrolls.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Shows the dialog above everything on the window and gives it the keyboard focus.
    void open();
    // The first call wins; the dialog hides, gives the focus back and is deleted soon after.
    void close();
    bool isClosing() const { return closing_; }
    std::shared_ptr<State> state() const { return state_; }
    static QCoro::Task<void> waitClosed(std::shared_ptr<State> state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content's place within the dialog's rectangle; its layout calls it on every change.
    void place(const QRect& whole);
    // Placed again at once, for content that changed inside the scroll area.
    void placeNow();

    Options options_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    QScrollArea* scroll_;
    QPointer<QWidget> content_;
    QPointer<QWidget> previousFocus_;
    bool closing_ = false;
};

} // namespace tessaly::play
