#include "app/widgets/pull_to_refresh.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using tessaly::widgets::PullToRefresh;

namespace {

// A page holding a scroll area made before the pull, as the pages that use it build theirs.
struct Page {
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QPointer<QScrollArea> scroll = new QScrollArea(page.get());
    int refreshes = 0;

    Page() {
        auto* column = new QVBoxLayout(page.get());
        column->addWidget(scroll);
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        scroll->setWidget(tall);
        new PullToRefresh(page.get(), scroll, [this] { ++refreshes; });
        page->resize(400, 300);
        page->show();
    }
    void wheel(int notches) {
        QWidget* viewport = scroll->viewport();
        QWheelEvent e(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(viewport, &e);
    }
    void key(Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(page.get(), &e);
    }
};

} // namespace

TEST(PullToRefresh, F5OrThreeNotchesPastTheTopRefresh) {
    Page p;
    p.key(Qt::Key_F5);
    EXPECT_EQ(p.refreshes, 1);
    p.wheel(1);
    p.wheel(1);
    EXPECT_EQ(p.refreshes, 1);
    p.wheel(1);
    EXPECT_EQ(p.refreshes, 2);
    // Away from the top the wheel only scrolls, and a pull starts again from nothing.
    p.wheel(2);
    p.scroll->verticalScrollBar()->setValue(100);
    p.wheel(1);
    p.scroll->verticalScrollBar()->setValue(0);
    p.wheel(2);
    EXPECT_EQ(p.refreshes, 2);
}

// The scroll area goes before the page: alone (a page that drops its list), or as the page's own
// teardown takes its children first. Its last events and the page's later ones leave it alone.
TEST(PullToRefresh, AScrollAreaGoneOrGoingIsNeverCalled) {
    {
        Page p;
        delete p.scroll.data();
        p.key(Qt::Key_A);
        p.key(Qt::Key_F5);
        EXPECT_EQ(p.refreshes, 1);
    }
    {
        Page p;
        p.scroll->viewport()->setFocus();
        p.page.reset();
        EXPECT_EQ(p.refreshes, 0);
    }
}
