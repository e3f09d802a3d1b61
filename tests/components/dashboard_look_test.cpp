/*
 * Checks the rules behind the two dashboard looks, from palette tints to the saved mode and the
 * scope that hands the mode to widgets, along with timetable colours and avatar paths. Expected
 * tints are computed by overOpaque and compared by expectNear, so they do not lean on the
 * palette's own arithmetic. CountingPreferences stands between the controller and a memory store
 * to show how often a change is written. The tests share no state and can run in any order.
 */
#include "app/core/preferences.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/utils/avatar_assets.h"
#include "app/widgets/dashboard_view_mode.h"
#include "tests/support/coro.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace tessaly;
using shared::DashboardPalette;
using shared::DashboardViewMode;
using shared::DashboardViewModeController;
using shared::DashboardViewScope;

namespace {

// An opaque foreground at opacity a over an opaque background, each channel rounded: the plain
// formula, worked out here without the code under test.
std::array<int, 3> overOpaque(quint32 fg, double a, quint32 bg) {
    // Picks one byte of a 0xAARRGGBB value by its shift. The alpha byte is not read, since both
    // colours count as opaque and the opacity comes in as a.
    const auto ch = [&](int shift) {
        const double f = (fg >> shift) & 0xFF;
        const double b = (bg >> shift) & 0xFF;
        return int(std::lround(a * f + (1 - a) * b));
    };
    return {ch(16), ch(8), ch(0)};
}

// Allows one step per channel, because the code under test may round at another point. Alpha is
// not compared, so a test that cares about it has to check it separately.
void expectNear(const QColor& c, std::array<int, 3> rgb, const char* what) {
    EXPECT_NEAR(c.red(), rgb[0], 1) << what;
    EXPECT_NEAR(c.green(), rgb[1], 1) << what;
    EXPECT_NEAR(c.blue(), rgb[2], 1) << what;
}

// Records the writes of a memory store.
class CountingPreferences : public Preferences {
public:
    // Public so a test can put a value in place directly, without raising the count of writes.
    std::shared_ptr<Preferences> inner = makeMemoryPreferences();
    int writes = 0;
    std::optional<QVariant> value(const QString& key) const override { return inner->value(key); }
    QStringList keys() const override { return inner->keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        // Counted before the store is asked, so a write that fails would count too. Removals are
        // passed on uncounted.
        ++writes;
        return inner->setValue(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override { return inner->remove(std::move(key)); }
};

} // namespace

TEST(DashboardPalette, TintsFollowTheLook) {
    const auto& classic = DashboardPalette::classic();
    const auto& colourful = DashboardPalette::colourful();
    const QColor accent = QColor::fromRgba(0xFF0F766E);

    const QColor surface = classic.surfaceFor(accent);
    EXPECT_EQ(surface.alpha(), 255);
    expectNear(surface, {238, 245, 245}, "the stated figures");
    // The accent 0F766E at 0.16 × 0.45 = 0.072 over white: red is 0.072 × 15 + 0.928 × 255 =
    // 237.7, so 238, and green and blue both come to 245. These are the figures stated in the line
    // before.
    expectNear(surface, overOpaque(0xFF0F766E, 0.16 * 0.45, 0xFFFFFFFF), "source-over");
    // The colourful look leaves the colour as it is and puts the opacity into the alpha, 0.16 ×
    // 255 = 40.8, so 41. The classic look mixes the tint beforehand and returns an opaque colour.
    EXPECT_EQ(colourful.surfaceFor(accent).alpha(), 41);
    EXPECT_EQ(colourful.surfaceFor(accent).rgb(), accent.rgb());

    // Strengths outside 0 to 1 are accepted: 1.4 comes out at 0.7 of full alpha and -0.2 at none.
    // In the colourful look 0.4 stays 0.4, an alpha of 102.
    EXPECT_EQ(classic.borderFor(accent, 1.4).alpha(), std::lround(0.7 * 255));
    EXPECT_EQ(classic.borderFor(accent, -0.2).alpha(), 0);
    EXPECT_EQ(colourful.borderFor(accent, 0.4).alpha(), std::lround(0.4 * 255));

    // A fully transparent black still darkens the orb, as its alpha gives way to a fixed 0.12. Red
    // becomes 0.88 × 247 = 217; had the alpha of 0 counted, it would have stayed 247.
    const QColor clear = classic.orbSurfaceFor(QColor(0, 0, 0, 0));
    EXPECT_EQ(clear.alpha(), 255) << "always opaque";
    expectNear(clear, overOpaque(0xFF000000, 0.12, 0xFFF7F8FA), "its alpha is replaced");
    expectNear(classic.orbSurfaceFor(Qt::red), overOpaque(0xFFFF0000, 0.12, 0xFFF7F8FA), "red");
    EXPECT_EQ(colourful.orbSurfaceFor(Qt::red).alpha(), std::lround(0.18 * 255));
    EXPECT_EQ(classic.chipForeground(), classic.textPrimary);
    EXPECT_EQ(colourful.chipForeground().alpha(), std::lround(0.96 * 255));
    // Compares addresses, so forMode has to return the shared palette itself and not a copy.
    EXPECT_EQ(&DashboardPalette::forMode(DashboardViewMode::classic), &classic);
}

TEST(DashboardViewModeController, ReadsOnlyClassicAsClassicAndWritesEachChangeOnce) {
    // The empty string stands for nothing stored. The match is exact, so "Classic" with a capital
    // falls back to colourful just as an unknown word does.
    for (const auto& [stored, expected] : std::vector<std::pair<QString, DashboardViewMode>>{
             {QString(), DashboardViewMode::colourful},
             {"classic", DashboardViewMode::classic},
             {"Classic", DashboardViewMode::colourful},
             {"sepia", DashboardViewMode::colourful}}) {
        auto prefs = std::make_shared<CountingPreferences>();
        // Stored before the controller is built, because its mode is read straight after
        // construction.
        if (!stored.isEmpty())
            test::runTask(prefs->inner->setString(DashboardViewModeController::kKey, stored));
        DashboardViewModeController controller([prefs]() -> Preferences& { return *prefs; });
        EXPECT_EQ(controller.mode(), expected) << stored.toStdString();
    }

    auto prefs = std::make_shared<CountingPreferences>();
    DashboardViewModeController controller([prefs]() -> Preferences& { return *prefs; });
    QSignalSpy changed(&controller, &DashboardViewModeController::changed);
    test::runTask(controller.setMode(DashboardViewMode::classic));
    test::runTask(controller.setMode(DashboardViewMode::classic));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(prefs->writes, 1) << "the same mode stored twice writes once";
    // Going back to colourful writes the word and does not remove the key; a removal would have
    // left the count at 1.
    test::runTask(controller.toggle());
    EXPECT_EQ(prefs->getString(DashboardViewModeController::kKey), "colourful");
    EXPECT_EQ(prefs->writes, 2);
}

TEST(DashboardViewScope, DependentsRebuildOnlyWhenTheModeChanges) {
    // Both a widget and a DashboardLookDependent, so it can sit inside a scope and count how often
    // it is told to rebuild.
    struct Dependent : QWidget, shared::DashboardLookDependent {
        int rebuilt = 0;
        void dashboardLookChanged() override { ++rebuilt; }
    };
    auto* inner = new Dependent;
    DashboardViewScope scope(DashboardViewMode::colourful, inner);
    EXPECT_EQ(&DashboardViewScope::paletteOf(inner), &DashboardPalette::colourful());
    // Installs another palette under the same mode. Whoever changes a palette without changing the
    // mode cannot count on dependents being told.
    scope.install(DashboardViewMode::colourful, DashboardPalette::classic());
    EXPECT_EQ(inner->rebuilt, 0) << "the palette alone is not compared";
    scope.install(DashboardViewMode::classic, DashboardPalette::classic());
    EXPECT_EQ(inner->rebuilt, 1);
    EXPECT_EQ(DashboardViewScope::of(inner).mode, DashboardViewMode::classic);

    // A widget outside any scope gets the colourful look, so callers need not check for a missing
    // scope.
    Dependent alone;
    EXPECT_EQ(DashboardViewScope::of(&alone).mode, DashboardViewMode::colourful);
    EXPECT_EQ(&DashboardViewScope::paletteOf(&alone), &DashboardPalette::colourful());
}

TEST(TimetableColours, ParsingAndReadableText) {
    const QColor fallback = QColor::fromRgba(0xFF123456);
    // Spaces around the value and the leading # are optional. Six digits give an opaque colour,
    // while eight carry the alpha first.
    EXPECT_EQ(affiliated::_parseColor(" #5fbf3f ", fallback).rgba(), 0xFF5FBF3Fu);
    EXPECT_EQ(affiliated::_parseColor("80FF0000", fallback).rgba(), 0x80FF0000u);
    EXPECT_EQ(affiliated::_parseColor("", fallback), fallback);
    EXPECT_EQ(affiliated::_parseColor("#GG0000", fallback), fallback);
    // Three digits are not widened to FFFFFF, nor do they bring the fallback, whose alpha is 255.
    EXPECT_EQ(affiliated::_parseColor("#FFF", fallback).alpha(), 0) << "three digits as they are";
    // The two greys lie one step apart and pin the border: C4 (196) takes black text, C3 (195)
    // takes white.
    EXPECT_EQ(affiliated::readableForeground(QColor("#C4C4C4")), QColor(Qt::black));
    EXPECT_EQ(affiliated::readableForeground(QColor("#C3C3C3")), QColor(Qt::white));
    for (const char* c : {"#673AB7", "#5FBF3F", "#EF6C00"})
        EXPECT_EQ(affiliated::readableForeground(QColor(c)), QColor(Qt::white)) << c;
}

TEST(AvatarAssets, StoredValuesAndParentAvatars) {
    const QString guide = QStringLiteral("assets/images/lumarok/vessa.png");
    // Blank values and numbered pictures, with or without folder and ending, give the guide.
    // Another bare file name is looked up in the avatar folder, while a web address or absolute
    // path is kept, trimmed of spaces.
    for (const auto& [value, picture] : std::vector<std::pair<std::optional<QString>, QString>>{
             {std::nullopt, guide},
             {"  ", guide},
             {"12", guide},
             {"7.png", guide},
             {"assets/avatar/12.png", guide},
             {"assets/png/student_avatar.png", guide},
             {"fox.png", "assets/avatar/fox.png"},
             {" https://example.test/a.png ", "https://example.test/a.png"},
             {"/home/kim/a.png", "/home/kim/a.png"}})
        EXPECT_EQ(utils::resolveStudentAvatarAsset(value), picture)
            << value.value_or("none").toStdString();
    EXPECT_EQ(utils::parentAvatarAsset(" luna "), "assets/avatar/parent_luna.png");
    // The label need not follow the key: "luna" has a picture of its own but is called Vessa, the
    // same label an unknown key such as "zovu" gets.
    EXPECT_EQ(utils::parentAvatarLabel(" luna "), "Vessa");
    EXPECT_EQ(utils::parentAvatarLabel("comet"), "Comet");
    EXPECT_EQ(utils::parentAvatarAsset("zovu"), guide);
    EXPECT_EQ(utils::parentAvatarLabel("zovu"), "Vessa");
    EXPECT_EQ(utils::parentAvatarAsset(std::nullopt), guide);
}
