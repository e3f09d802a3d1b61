#include "app/core/platform/ui_platform.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_missions/parent_surface.h"
#include "app/ui/zovu_look.h"
#include "tests/support/widget_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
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
#include <memory>
#include <vector>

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
    // Assistive technology hears the open state as a state, not only in the name.
    const auto state = [](QWidget* header) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(header);
        return face ? face->state() : QAccessible::State();
    };
    EXPECT_TRUE(state(first->header()).expandable);
    EXPECT_FALSE(state(first->header()).expanded);
    EXPECT_TRUE(state(first->header()).collapsed);
    EXPECT_FALSE(state(first->header()).checkable) << "open is not checked";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first->header())->role(), QAccessible::Button);

    first->header()->click();
    QApplication::processEvents();
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(first->details()->isVisible());
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(first->header()->accessibleName(), u"Card one, collapse");
    EXPECT_TRUE(state(first->header()).expanded);
    EXPECT_FALSE(state(first->header()).collapsed);
    EXPECT_EQ(first->toggleButton()->toolTip(), u"Collapse Card one");

    second->toggleButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(second->isOpen());
    EXPECT_TRUE(action->isVisible());
    EXPECT_FALSE(state(first->header()).expanded);
    EXPECT_TRUE(state(second->header()).expanded);
    // Its one action, "press", opens and closes it as a tap does.
    QAccessible::queryAccessibleInterface(second->header())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_FALSE(second->isOpen());
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

TEST(ZovuExpandableCard, TheToggleMeasuresAndDrawsAsTheStyledToolButtonItReplaces) {
    for (const bool underLook : {false, true}) {
        for (const char* glyph : {"+", "\u00d7", "\u2303", "\u2304"}) {
            SCOPED_TRACE(std::string(glyph) + (underLook ? " under the look" : " outside it"));
            QWidget host;
            if (underLook)
                ZovuLook::applyTo(&host);
            auto* styled = new QToolButton(&host);
            styled->setMinimumSize(48, 48);
            styled->setStyleSheet(
                QStringLiteral("QToolButton { color: #FFBD9A; font-size: 20px; font-weight: 800; "
                               "background: transparent; border: none; padding: 6px 10px; }"));
            auto* toggle = new ZovuCardToggle(QColor(0xFF, 0xBD, 0x9A), underLook, &host);
            const auto drawn = [glyph](QWidget* button) {
                button->setProperty("text", QString::fromUtf8(glyph));
                button->ensurePolished();
                button->resize(button->sizeHint().expandedTo(button->minimumSize()));
                QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                return image;
            };
            const QImage expected = drawn(styled);
            const QImage got = drawn(toggle);
            EXPECT_EQ(toggle->size(), styled->size());
            EXPECT_TRUE(got == expected);
        }
    }
}

TEST(ZovuExpandableCard, DetailsMadeOnOpeningAreMadeOnceInTheCardAndShownWhileOpen) {
    for (const bool motion : {false, true}) {
        SCOPED_TRACE(motion ? "animated" : "at once");
        platform::overrideUiSettings(std::nullopt, !motion);
        ZovuCardGroup group;
        int made = 0;
        ZovuExpandableCardOptions o;
        o.id = QStringLiteral("late");
        o.title = QStringLiteral("Late card");
        o.status = QStringLiteral("state");
        o.group = &group;
        o.makeDetails = [&made](QWidget* place) {
            ++made;
            auto* details = new QLabel(QStringLiteral("made late"), place);
            details->setFixedHeight(60);
            return details;
        };
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* late = new ZovuExpandableCard(std::move(o));
        column->addWidget(late);
        column->addStretch(1);
        test::WidgetHarness harness(page, QSize(600, 500));
        QApplication::processEvents();
        const int closed = late->height();
        EXPECT_EQ(made, 0);
        EXPECT_EQ(late->details(), nullptr);

        for (int round = 0; round < 2; ++round) {
            late->header()->click();
            QTest::qWait(motion ? 400 : 20);
            ASSERT_NE(late->details(), nullptr);
            EXPECT_TRUE(late->isAncestorOf(late->details()));
            EXPECT_TRUE(late->details()->isVisible());
            EXPECT_GE(late->height(), closed + 60);
            late->header()->click();
            QTest::qWait(motion ? 400 : 20);
            EXPECT_FALSE(late->details()->isVisible());
            EXPECT_EQ(late->height(), closed);
        }
        EXPECT_EQ(made, 1);
        platform::overrideUiSettings(std::nullopt, std::nullopt);
    }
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

// A tall card open at the top of a long list in a real scroll area, scrolled so that the card
// below it stands near the top of the view; optionally a card of the same group outside any
// scroll area, above it. Built with animations off; each test then picks its own motion.
struct LongList {
    ZovuCardGroup group;
    QWidget* root = new QWidget;
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = new QScrollArea;
    ZovuExpandableCard* outside = nullptr;
    ZovuExpandableCard* tall = nullptr;
    QPointer<ZovuExpandableCard> below;
    std::unique_ptr<test::WidgetHarness> harness;

    explicit LongList(int scrolledTo, bool withOutside = false) {
        platform::overrideUiSettings(std::nullopt, true);
        auto* rootColumn = new QVBoxLayout(root);
        if (withOutside) {
            outside = card(&group, QStringLiteral("outside"), 40);
            rootColumn->addWidget(outside);
        }
        auto* list = new QWidget;
        column = new QVBoxLayout(list);
        column->setSpacing(8);
        tall = card(&group, QStringLiteral("tall"), 300);
        below = card(&group, QStringLiteral("below"), 40);
        column->addWidget(tall);
        column->addWidget(below);
        for (int i = 0; i < 20; ++i)
            column->addWidget(card(&group, QStringLiteral("filler%1").arg(i), 40));
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        rootColumn->addWidget(scroll, 1);
        harness = std::make_unique<test::WidgetHarness>(root, QSize(600, 560));
        tall->header()->click();
        QTest::qWait(40);
        bar()->setValue(scrolledTo);
        QTest::qWait(20);
    }
    ~LongList() { platform::overrideUiSettings(std::nullopt, std::nullopt); }

    QScrollBar* bar() const { return scroll->verticalScrollBar(); }
    static int top(const QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).y(); }
};

// Each step of the fix puts the tapped card back where it stood when tapped, as the card above
// it shrinks frame by frame.
TEST(ZovuCardGroup, TheTappedCardStaysInPlaceThroughTheAnimation) {
    std::vector<int> offsets;
    LongList l(350);
    platform::overrideUiSettings(std::nullopt, false);
    const int before = LongList::top(l.below);
    QObject::connect(l.bar(), &QScrollBar::valueChanged, l.root,
                     [&] { offsets.push_back(LongList::top(l.below) - before); });
    l.below->header()->click();
    QTest::qWait(400);
    EXPECT_FALSE(l.tall->isOpen());
    EXPECT_GE(offsets.size(), 2u); // it followed the shrinking over several frames
    for (const int offset : offsets)
        EXPECT_EQ(offset, 0);
    EXPECT_EQ(LongList::top(l.below), before);
    EXPECT_LT(l.bar()->value(), 350 - 250);
}

// Scrolled less far than the upper card shrinks: the list stops at its start and the card
// moves up by the rest.
TEST(ZovuCardGroup, TheFixStopsAtTheStartOfTheList) {
    LongList l(100);
    const int before = LongList::top(l.below);
    const int tallBefore = l.tall->height();
    l.below->header()->click();
    QTest::qWait(100);
    const int removed = tallBefore - l.tall->height();
    ASSERT_GT(removed, 100);
    EXPECT_EQ(l.bar()->value(), 0);
    EXPECT_EQ(LongList::top(l.below), before - (removed - 100));
}

// What ends a pending fix before its first frame: a person scrolling (dragging the bar, or a
// wheel or key step), a collapse, disposing of the group, or the card going away.
TEST(ZovuCardGroup, APendingFixStopsForAPersonsScrollACollapseOrTheEndOfItsPage) {
    enum class Stop { Drag, Step, Collapse, Dispose, Delete };
    for (const Stop stop : {Stop::Drag, Stop::Step, Stop::Collapse, Stop::Dispose, Stop::Delete}) {
        SCOPED_TRACE(int(stop));
        LongList l(350);
        l.below->header()->click();
        switch (stop) {
        case Stop::Drag:
            l.bar()->setSliderDown(true);
            break;
        case Stop::Step:
            l.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Stop::Collapse:
            l.group.collapse();
            break;
        case Stop::Dispose:
            l.group.dispose();
            break;
        case Stop::Delete:
            delete l.below;
            break;
        }
        const int value = l.bar()->value();
        QTest::qWait(100);
        EXPECT_EQ(l.bar()->value(), value);
        EXPECT_GE(value, 350);
    }
}

// Only the newest toggle acts: the first one's fix stops at its first frame. The second card
// lies outside any scroll area and toggles without a fix of its own.
TEST(ZovuCardGroup, OfTwoQuickTogglesOnlyTheSecondActs) {
    LongList l(350, true);
    const int before = LongList::top(l.below);
    l.below->header()->click();
    l.outside->header()->click();
    QTest::qWait(100);
    EXPECT_TRUE(l.outside->isOpen());
    EXPECT_FALSE(l.below->isOpen());
    EXPECT_FALSE(l.tall->isOpen());
    EXPECT_EQ(l.bar()->value(), 350);
    EXPECT_LT(LongList::top(l.below), before);
}

// With animations off the fix runs once, after the first frame: a later change above the card
// is not followed. With them on it is followed until the tracking time is over.
TEST(ZovuCardGroup, WithoutAnimationsTheFixRunsOnce) {
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "animated");
        LongList l(350);
        platform::overrideUiSettings(std::nullopt, reduced);
        const int before = LongList::top(l.below);
        l.below->header()->click();
        QTest::qWait(40);
        auto* spacer = new QWidget;
        spacer->setFixedHeight(100);
        l.column->insertWidget(0, spacer);
        QTest::qWait(400);
        const int pushed = spacer->height() + l.column->spacing();
        EXPECT_EQ(LongList::top(l.below), reduced ? before + pushed : before);
    }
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
