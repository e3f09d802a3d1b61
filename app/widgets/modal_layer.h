#pragma once

#include "app/core/async.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace tessaly::support {

struct ModalLayerOptions {
    QColor barrier = Qt::transparent;
    bool barrierDismisses = false; // a press outside the content closes without an answer
    bool escapeDismisses = false;
};

// A modal surface over the whole window of a page: it covers the window, swallows input meant
// for the page below and closes with an answer (an index the caller gives meaning) or without
// one. It closes without an answer when the page goes, and completes its waiters on a later
// turn of the event loop, so nothing runs on inside the click that closed it.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    struct State {
        async::Gate done;
        std::optional<int> answer;
    };

    ModalLayer(QWidget* page, ModalLayerOptions options);
    ~ModalLayer() override;

    // Shows the layer over everything and gives it the keyboard focus.
    void open();
    // The first call wins; the layer hides and is deleted soon after.
    void finish(std::optional<int> answer);
    bool isFinished() const { return finished_; }

    std::shared_ptr<State> state() const { return state_; }
    static QCoro::Task<std::optional<int>> wait(std::shared_ptr<State> state);

protected:
    // Where the content goes for the layer's current size.
    virtual void placeContent() {}
    // True when a press at this point lies on the content (so it does not dismiss).
    virtual bool onContent(const QPoint& point) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalLayerOptions options_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    bool finished_ = false;
};

} // namespace tessaly::support
