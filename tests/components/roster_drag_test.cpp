// A real drag with the mouse: runs only on a display server (QT_QPA_PLATFORM=xcb under Xvfb,
// with xdotool), e.g. xvfb-run -a env QT_QPA_PLATFORM=xcb build/tests/components_tests
// --gtest_filter='RosterCardDrag.*'.

#include "app/utils/student_asset_utils.h"
#include "app/widgets/roster_card.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// A learner pill as the dashboard builds one: pressing and moving it drags the learner.
class DraggablePill : public QLabel {
public:
    // The base label is built first and copies the slug, and only then is the parameter moved into
    // slug_. The body must therefore use slug_, since slug may be empty by then. The object name,
    // such as pill-kim, is how the test finds the pill.
    DraggablePill(QString slug, int slot) : QLabel(slug), slug_(std::move(slug)), slot_(slot) {
        setObjectName(QStringLiteral("pill-") + slug_);
        setStyleSheet("background: #8ED1FC; border-radius: 10px; padding: 6px 12px;");
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { start_ = e->position().toPoint(); }
    // A move event reports the held buttons through buttons(), because its button() is always
    // NoButton. Shorter moves are ignored: the first scripted step of (12, 4) has a Manhattan
    // length of 16, which passes Qt's default distance of 10.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - start_).manhattanLength() <
                QApplication::startDragDistance())
            return;
        widgets::startRosterDrag(this, slug_, slot_);
    }

private:
    QString slug_;
    int slot_;
    QPoint start_;
};

// Gives an empty string when the program is not on the PATH, which the test uses to skip itself.
QString xdotool() {
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

// Moves the mouse from one point to another with the button held, as a person drags.
void dragWithTheMouse(QPoint from, QPoint to) {
    const auto p = [](QPoint q) {
        return QStringList{QString::number(q.x()), QString::number(q.y())};
    };
    QStringList args{"mousemove"};
    // All steps go into one xdotool call, so the button stays down between them. The sleeps let
    // this process handle each move before the next one, and the last nudge of (2, 2) gives the
    // target one more move before the release.
    args << p(from) << "mousedown"
         << "1"
         << "sleep"
         << "0.2"
         << "mousemove" << p(from + QPoint(12, 4)) << "sleep"
         << "0.2"
         << "mousemove" << p((from + to) / 2) << "sleep"
         << "0.2"
         << "mousemove" << p(to) << "sleep"
         << "0.3"
         << "mousemove" << p(to + QPoint(2, 2)) << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    QProcess tool;
    tool.start(xdotool(), args);
    // A failed ASSERT here leaves only this helper, and the test goes on to its own check of the
    // recorded calls. If the wait runs out, the QProcess destructor kills the tool.
    ASSERT_TRUE(tool.waitForStarted());
    // The drag runs in this process's event loop while the tool moves the mouse.
    ASSERT_TRUE(test::waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 15000));
    // The tool may exit before its button release has been handled here, so events run a little
    // longer before the caller looks at the result.
    test::pump(300);
}

} // namespace

TEST(RosterCardDrag, APillDraggedWithTheMouseReachesSlotsAndBins) {
    if (QGuiApplication::platformName() != u"xcb" || xdotool().isEmpty())
        GTEST_SKIP() << "needs a display server and xdotool";
    utils::AssetManifestCache::setBundleFolder(test::binDir() + QStringLiteral("/data"));
    QStringList calls;
    widgets::RosterCardInputs in;
    in.slotTimes = {QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                    QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    in.slotMinutes = [](int) { return qint64(45); };
    in.studentsBySlot = {{0, {roster::RosterEntry::ofLearner({{"slug", "kim"}})}}};
    in.buildStudentPill = [](const roster::RosterEntry& learner, int slot) {
        // The pill starts without a parent. The findChild below can see it only once the card has
        // taken it into its own widget tree.
        return new DraggablePill(learner.key(), slot);
    };
    in.toneFromKey = [](const QString&) { return QColor(180, 190, 200); };
    // The callbacks hold calls by reference, so it is declared before the card and outlives it.
    // They only record text and move nobody, which lets one pill serve all the drags with 0 as its
    // source slot.
    in.onMoveStudent = [&](const QString& slug, int from, int to) {
        calls << QStringLiteral("move %1 %2 %3").arg(slug).arg(from).arg(to);
    };
    in.onRemoveStudent = [&](const QString& slug, int from) {
        calls << QStringLiteral("remove %1 %2").arg(slug).arg(from);
    };
    in.onCatchUpDrop = [&](int from, const QString& slug) {
        calls << QStringLiteral("catchup %1 %2").arg(from).arg(slug);
    };
    in.onHomeDrop = [&](int from, const QString& slug) {
        calls << QStringLiteral("home %1 %2").arg(from).arg(slug);
    };
    widgets::RosterCard card(in);
    card.setWindowFlag(Qt::FramelessWindowHint);
    card.resize(1000, 880);
    card.move(0, 0);
    card.show();
    ASSERT_TRUE(test::waitUntil([&] { return card.isVisible(); }));
    test::pump(500);
    QWidget* pill = card.findChild<QWidget*>("pill-kim");
    ASSERT_NE(pill, nullptr);
    // The position is worked out at each call, after the window is shown and laid out.
    const auto centre = [](QWidget* w) { return w->mapToGlobal(w->rect().center()); };

    const struct {
        QWidget* target;
        QString expected;
    } drops[] = {
        {card.slotTile(1), "move kim 0 1"},
        {card.bin("Catch-Up"), "catchup 0 kim"},
        {card.bin("Do-At-Home"), "home 0 kim"},
        {card.bin("Remove"), "remove kim 0"},
    };
    for (const auto& drop : drops) {
        calls.clear();
        dragWithTheMouse(centre(pill), centre(drop.target));
        // Comparing the whole list also catches a second callback or a wrong one, not just a
        // missing one.
        EXPECT_EQ(calls, QStringList{drop.expected});
    }
    // The record of the Remove drop must go first, or the emptiness check would fail on it.
    calls.clear();
    dragWithTheMouse(centre(pill), centre(card.slotTile(0)));
    EXPECT_TRUE(calls.isEmpty()) << "its own slot refuses the drop";
}
