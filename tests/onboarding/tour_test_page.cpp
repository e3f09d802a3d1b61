/*
 * Builds a small dashboard from the table of target fields and supplies the driver that works its
 * coach marks. The page binds a key to each button it shows, and its controller gives tours two
 * callbacks: one switches and records tabs, the other finds the scroll area of the current tab.
 * The driver looks the open overlay up afresh on each call, because every step may bring a new
 * one.
 */
#include "tests/onboarding/tour_test_page.h"

#include "tests/support/coro.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <gtest/gtest.h>

namespace tessaly::test {

using namespace tessaly::onboarding;

// Fields are sorted into tabs by their `tab` value, and lists[i] is the scroll area of tab i. An
// unbound field still gets its button, but hidden and with its key left empty.
TourTestPage::TourTestPage(QStringList unbound, int delayMs) : tabDelayMs(delayMs) {
    auto* root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    root->addWidget(tabs);
    const char* names[] = {"Roster", "Students", "Catch Up", "Reports", "Story Builder"};
    for (int tab = 0; tab < 5; ++tab) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(new QLabel(QString::fromUtf8(names[tab])));
        for (const DashboardTargetField& f : dashboardTargetFields()) {
            if (f.tab != tab)
                continue;
            auto* b = new QPushButton(QString::fromUtf8(f.name));
            // The field name doubles as the object name, so tests can find a control with
            // findChild, for example "rosterDate".
            b->setObjectName(QString::fromUtf8(f.name));
            b->setMinimumHeight(48);
            layout->addWidget(b);
            if (!unbound.contains(QString::fromUtf8(f.name)))
                (targets.*(f.key)).bind(b);
            else
                b->hide();
        }
        layout->addStretch(1);
        area->setWidget(column);
        lists.push_back(area);
        tabs->addTab(area, QString::fromUtf8(names[tab]));
    }
}

DashboardTourController TourTestPage::controller() {
    // The callbacks hold a QPointer because a tour may still be running when the page is deleted.
    // It then reads as null.
    QPointer<TourTestPage> self(this);
    auto tabChange = [self](int tab) -> QCoro::Task<void> {
        // Page and tab go in as parameters, which are copied into the coroutine frame. Captures
        // would stay in the lambda object and could be gone when the coroutine resumes.
        return [](QPointer<TourTestPage> page, int t) -> QCoro::Task<void> {
            if (!page)
                co_return;
            page->tabChanges.push_back(t);
            page->tabs->setCurrentIndex(t);
            // The delay is read before the wait, and the page is not touched after it, so it may
            // be destroyed in the meantime.
            const int wait = page->tabDelayMs;
            auto d = async::delay(std::chrono::milliseconds(wait));
            co_await std::move(d);
        }(self, tab);
    };
    auto reveal = revealInList([self]() -> QScrollArea* {
        if (!self)
            return nullptr;
        return self->lists[std::size_t(self->tabs->currentIndex())];
    });
    return DashboardTourController(targets, tabChange, reveal);
}

// Closed overlays can linger among the children, so hidden and finished ones are passed over.
CoachmarkOverlay* OverlayDriver::overlay() const {
    for (auto* o : window->findChildren<CoachmarkOverlay*>()) {
        if (o->isVisible() && !o->isFinished())
            return o;
    }
    return nullptr;
}

bool OverlayDriver::waitForOverlay(int timeoutMs) const {
    return waitUntil([this] { return overlay() != nullptr; }, timeoutMs);
}

QString OverlayDriver::title() const {
    auto* o = overlay();
    auto* l = o ? o->findChild<QLabel*>(QStringLiteral("rezi-guide-title")) : nullptr;
    return l ? l->text() : QString();
}

QString OverlayDriver::progress() const {
    auto* o = overlay();
    auto* l = o ? o->findChild<QLabel*>(QStringLiteral("rezi-guide-progress")) : nullptr;
    return l ? l->text() : QString();
}

bool OverlayDriver::has(const char* objectName) const {
    auto* o = overlay();
    auto* w = o ? o->findChild<QWidget*>(QString::fromUtf8(objectName)) : nullptr;
    // Asks whether the widget would show within the overlay, whatever the state of the window
    // around it.
    return w && w->isVisibleTo(o);
}

void OverlayDriver::press(const char* objectName) const {
    auto* o = overlay();
    ASSERT_NE(o, nullptr) << "no coach mark open";
    auto* b = o->findChild<QPushButton*>(QString::fromUtf8(objectName));
    ASSERT_NE(b, nullptr) << objectName;
    // The click may delete the overlay. Watching this one until it is gone or hidden keeps a
    // following waitForOverlay from returning the old card.
    QPointer<CoachmarkOverlay> before(o);
    QTest::mouseClick(b, Qt::LeftButton);
    pump(0);
    ASSERT_TRUE(waitUntil([&] { return !before || !before->isVisible(); }));
}

// Unlike press, this does not wait for the overlay to close, so the caller has to.
void OverlayDriver::escape() const {
    auto* o = overlay();
    ASSERT_NE(o, nullptr);
    QTest::keyClick(o, Qt::Key_Escape);
    pump(0);
}

} // namespace tessaly::test
