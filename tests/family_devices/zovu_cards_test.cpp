#include "app/core/platform/ui_platform.h"
#include "app/screens/family/missions/parent_surface.h"
#include "app/screens/family/missions/zovu_card_group.h"
#include "app/screens/family/missions/zovu_expandable_card.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

ZovuExpandableCard* card(ZovuCardGroup* group, const QString& id, int detailHeight,
                         QWidget* action = nullptr) {
    auto* details = new QLabel(QStringLiteral("details of ") + id);
    details->setFixedHeight(detailHeight);
    ZovuExpandableCardOptions o;
    o.id = id;
    o.title = QStringLiteral("Card ") + id;
    o.status = QStringLiteral("state");
    o.group = group;
    o.details = details;
    o.action = action;
    return new ZovuExpandableCard(std::move(o));
}

TEST(ZovuCardGroup, OneCardOpensAtATimeAndEachTapNotifiesOnce) {
    ZovuCardGroup group;
    QSignalSpy changed(&group, &ZovuCardGroup::changed);
    group.collapse(); // nothing open: nothing to tell, but the generation moves on
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(group.generation(), 1);

    struct Tap {
        const char* id;
        std::optional<QString> open;
    } taps[] = {{"a", QStringLiteral("a")}, {"b", QStringLiteral("b")}, {"b", std::nullopt}};
    int notified = 0;
    for (const Tap& tap : taps) {
        group.toggle(QString::fromLatin1(tap.id), nullptr);
        EXPECT_EQ(group.openId(), tap.open) << tap.id;
        EXPECT_EQ(changed.count(), ++notified);
    }
    group.toggle(QStringLiteral("a"), nullptr);
    group.collapse();
    EXPECT_FALSE(group.openId());
    EXPECT_EQ(changed.count(), notified + 2);
    group.dispose();
    EXPECT_TRUE(group.disposed());
}

TEST(ZovuExpandableCard, TheHeaderTogglesAndAnActionShowsOnlyWhileClosed) {
    platform::overrideUiSettings(std::nullopt, true);
    ZovuCardGroup group;
    auto* action = new QPushButton(QStringLiteral("Do it"));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    ZovuExpandableCard* first = card(&group, QStringLiteral("one"), 40, action);
    ZovuExpandableCard* second = card(&group, QStringLiteral("two"), 40);
    column->addWidget(first);
    column->addWidget(second);
    test::WidgetHarness harness(page, QSize(600, 500));
    QApplication::processEvents();

    EXPECT_FALSE(first->details()->isVisible());
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(first->header()->accessibleName(), u"Card one, expand");
    EXPECT_EQ(first->toggleButton()->toolTip(), u"Expand Card one");

    first->header()->click();
    QApplication::processEvents();
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(first->details()->isVisible());
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(first->header()->accessibleName(), u"Card one, collapse");
    EXPECT_EQ(first->toggleButton()->toolTip(), u"Collapse Card one");

    second->toggleButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(second->isOpen());
    EXPECT_TRUE(action->isVisible());
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

TEST(ZovuExpandableCard, OpeningBelowATallOpenCardKeepsTheTappedCardInPlace) {
    platform::overrideUiSettings(std::nullopt, true);
    ZovuCardGroup group;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setSpacing(8);
    ZovuExpandableCard* tall = card(&group, QStringLiteral("tall"), 300);
    ZovuExpandableCard* below = card(&group, QStringLiteral("below"), 40);
    column->addWidget(tall);
    column->addWidget(below);
    for (int i = 0; i < 20; ++i)
        column->addWidget(card(&group, QStringLiteral("filler%1").arg(i), 40));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    test::WidgetHarness harness(scroll, QSize(600, 500));

    tall->header()->click();
    QTest::qWait(40); // the layouts above the card settle over a few turns
    // Scrolled so the tall details lie above the screen and the card below near its top.
    scroll->verticalScrollBar()->setValue(350);
    QTest::qWait(20);
    const int before = below->mapTo(scroll->window(), QPoint(0, 0)).y();
    const int offset = scroll->verticalScrollBar()->value();
    ASSERT_EQ(offset, 350);
    ASSERT_TRUE(tall->isOpen());
    ASSERT_GT(tall->height(), 300);
    ASSERT_GE(before, 0);
    ASSERT_LT(before, 300);

    below->header()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return scroll->verticalScrollBar()->value() < offset; }, 1000));
    QTest::qWait(50);
    EXPECT_FALSE(tall->isOpen());
    EXPECT_TRUE(below->isOpen());
    // The upper card lost its details; the list scrolled up by as much, so the tapped card
    // stands where it was.
    EXPECT_EQ(below->mapTo(scroll->window(), QPoint(0, 0)).y(), before);
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

// The details are measured only when a card opens: the animation must still run to their full
// height.
TEST(ZovuExpandableCard, OpeningAnimatesToTheDetailsFullHeight) {
    platform::overrideUiSettings(std::nullopt, false);
    ZovuCardGroup group;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    ZovuExpandableCard* first = card(&group, QStringLiteral("one"), 90);
    column->addWidget(first);
    column->addStretch(1);
    test::WidgetHarness harness(page, QSize(600, 500));
    QApplication::processEvents();
    auto* grow = first->findChild<QPropertyAnimation*>();
    ASSERT_TRUE(grow);
    int last = -1;
    QObject::connect(grow, &QVariantAnimation::valueChanged, grow,
                     [&last](const QVariant& value) { last = value.toInt(); });

    first->header()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grow->state() == QAbstractAnimation::Stopped; }));
    QApplication::processEvents();
    EXPECT_EQ(last, 90 + 16); // the details and the region's bottom margin
    EXPECT_TRUE(first->details()->isVisible());
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

TEST(ParentSurface, PutsThePageOnTheFamilyBackdropInTheFamilyLook) {
    auto* page = new QLabel(QStringLiteral("own frame"));
    test::WidgetHarness harness(new ParentSurface(page), QSize(400, 300));
    auto* surface = static_cast<ParentSurface*>(harness.widget());
    EXPECT_EQ(surface->page(), page);
    EXPECT_EQ(page->parentWidget(), surface);
    EXPECT_EQ(surface->styleSheet(), ZovuLook::theme().styleSheet);
    // The backdrop's first colour at the top-left corner.
    const QImage image = surface->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)).rgb() & 0xFFFFFF, ZovuBackdrop::kStops[0] & 0xFFFFFF);
}

} // namespace
} // namespace tessaly::family
