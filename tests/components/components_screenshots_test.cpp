// Pictures of the shared components on one test page, in both looks, normal and low-power, for
// a person to look at; runs only when TESSALY_SCREENSHOT_DIR names a folder.

#include "app/features/report_cards/report_card_file_service.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/edit_student_avatar_dialog.h"
#include "app/widgets/parent_document_preview.h"
#include "app/widgets/roster_card.h"
#include "tests/components/components_fixture.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Gives an empty string both when the variable is unset and when it is set to nothing, so the skip
// in the test below covers the two cases alike.
QString folder() {
    return qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
}

// Lays everything out on a two-column grid: the portraits and the roster card span both columns,
// the intro and the side panel share the row between them. The mode reaches the widgets through
// the DashboardViewScope wrapped around the body at the end, while lowPower is passed to the
// roster card alone. The result has no parent, so the caller must own it.
QWidget* page(test::Components& c, shared::DashboardViewMode mode, bool lowPower) {
    const auto& palette = shared::DashboardPalette::forMode(mode);
    auto* body = new QWidget;
    // A plain child widget leaves its background to its parent unless this is set, and the page
    // colour put into the palette below would not be painted.
    body->setAutoFillBackground(true);
    QPalette qp = body->palette();
    qp.setColor(QPalette::Window, palette.pageTop);
    body->setPalette(qp);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);

    auto* people = new QWidget;
    auto* row = new QHBoxLayout(people);
    // Turns a short JSON record into the appearance a portrait takes. Both records below name the
    // same frame under purchases and under equipped.
    const auto wallet = [](const char* record) {
        return arcade::DodarAderur::fromData(0, Json::parse(record));
    };
    row->addWidget(new widgets::PlayerPortrait(
        c.services(), arcade::DodarAderur::defaultAppearance(), QStringLiteral("fox.png"), "Anna",
        72, QColor::fromRgba(0xFFB3BDE9)));
    row->addWidget(new widgets::PlayerPortrait(
        c.services(),
        wallet(R"({"purchases":{"frame_nebula":{}},"equipped":{"frame":"frame_nebula"}})"),
        QStringLiteral("owl.png"), "Owen", 72, QColor::fromRgba(0xFFB3BDE9)));
    // No picture name at all, at a smaller size. The next portrait instead names a picture by an
    // absolute path, which is a different input.
    row->addWidget(new widgets::PlayerPortrait(
        c.services(),
        wallet(R"({"purchases":{"frame_orbit":{}},"equipped":{"frame":"frame_orbit"}})"),
        std::nullopt, "Zee", 48, QColor::fromRgba(0xFFB3BDE9)));
    row->addWidget(new widgets::PlayerPortrait(
        c.services(), arcade::DodarAderur::defaultAppearance(), QStringLiteral("/missing.png"),
        "lindi", 24, QColor::fromRgba(0xFFB3BDE9)));
    row->addWidget(
        new widgets::PlayerAvatar(c.services(), "kim", QStringLiteral("robot.png"), "Kim", 56));
    // Uses the key "kim", for which the test unlocks four achievements before it calls this
    // function. The stretch of 1 gives this widget the width the portraits leave over.
    row->addWidget(new widgets::PlayerIdentity(c.services(), "kim", "Kim Dube", true), 1);
    grid->addWidget(people, 0, 0, 1, 2);

    widgets::DashboardSectionIntro::Inputs intro;
    intro.title = QStringLiteral("Catch-up board");
    intro.subtitle = QStringLiteral("Lessons to make up this week");
    intro.icon = QStringLiteral("⟲");
    intro.metrics = {{4, "★", "Open"}, {9, "✓", "Done"}, {1, "!", "Late"}};
    intro.statusText = QStringLiteral("Saved content is shown while the board checks online.");
    intro.isBusy = true;
    grid->addWidget(new widgets::DashboardSectionIntro(intro), 1, 0);
    auto* side = new QWidget;
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->addWidget(new widgets::DashboardPageControls(16, 0, 15, {}));
    auto* bubbles = new QWidget;
    auto* bubbleRow = new QHBoxLayout(bubbles);
    bubbleRow->addWidget(
        new widgets::GlassBubbleButton("☀", QColor(255, 152, 0), {}, "Morning", 56, "Active"));
    bubbleRow->addWidget(
        new widgets::GlassBubbleButton("☾", QColor(94, 53, 177), {}, "Evening", 56));
    sideColumn->addWidget(new widgets::PremiumGlassPanel(bubbles, QMargins(12, 12, 12, 12), 28));
    grid->addWidget(side, 1, 1);

    // Four slots starting at 08:00, 09:00, 10:00 and 11:00, each 45 minutes long. The break
    // carries the start time of slot 2, and slot 1 is the current one.
    widgets::RosterCardInputs in;
    for (int i = 0; i < 4; ++i)
        in.slotTimes << QDateTime(QDate(2026, 3, 2), QTime(8 + i, 0));
    in.slotMinutes = [](int) { return qint64(45); };
    affiliated::TimetableSpecialSession brk;
    brk.startTime = QStringLiteral("10:00");
    brk.title = QStringLiteral("Break");
    in.specialSessions = {brk};
    in.currentSlotIndex = 1;
    in.isToday = true;
    in.dayLabel = QStringLiteral("Mon, 02/03/2026 • Room 1 • Week 10");
    // Learners 0 to 2 go to slot 0 and learners 3 to 11 to slot 1, so one slot holds three pills,
    // the current one holds nine, and slots 2 and 3 hold none.
    for (int i = 0; i < 12; ++i)
        in.studentsBySlot[i < 3 ? 0 : 1]
            << roster::RosterEntry::ofLearner({{"name", QStringLiteral("Learner %1").arg(i)}});
    // The label is made without a parent, so whoever calls the builder has to take it over.
    in.buildStudentPill = [](const roster::RosterEntry& learner, int) {
        auto* pill = new QLabel(learner.name());
        pill->setStyleSheet("background: rgba(142,209,252,0.85); color: #111; border-radius: "
                            "11px; padding: 3px 10px;");
        return pill;
    };
    in.toneFromKey = [](const QString& key) {
        return key.startsWith("08") ? QColor::fromRgba(0xFFF9D29D) : QColor::fromRgba(0xFFA3E1CB);
    };
    // Slot 0 alone has a session. Both returns spell out an optional of the same type because the
    // lambda's return type is deduced; a bare std::nullopt in the first would not compile.
    in.sessionForSlot = [](int i) {
        if (i != 0)
            return std::optional<contract::ClassSession>();
        contract::ClassSession s;
        s.name = QStringLiteral("Reading");
        s.language = QStringLiteral("afrikaans_home");
        s.levelCode = QStringLiteral("foundation_a");
        return std::optional(s);
    };
    in.hasLinkedSpace = true;
    in.accentColour = QColor::fromRgba(0xFF3F51B5);
    in.lowPower = lowPower;
    auto* card = new widgets::RosterCard(in);
    // Keeps at least 900 of the window's 1500 pixels for the card, whatever the rows above it ask
    // for.
    card->setMinimumHeight(900);
    grid->addWidget(card, 2, 0, 1, 2);
    return new shared::DashboardViewScope(mode, body);
}

// Writes the PDF into memory. Ending the painter completes the document, so it must happen before
// bytes is returned; the destructors would run too late for that.
QByteArray twoPages() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    p.setFont(QFont("DejaVu Sans", 20));
    // Positions are in the writer's own units, 1200 to the inch by default, so 600 is half an inch
    // across and 900 three quarters of an inch down. The next line of text at 1600 stands 700
    // units lower, about 42 points, which leaves room for the 20 point font.
    p.drawText(600, 900, QStringLiteral("Invoice 42 — Tessaly Reading Centre"));
    p.drawText(600, 1600, QStringLiteral("Reading lessons, March: R 850.00"));
    writer.newPage();
    p.drawText(600, 900, QStringLiteral("Page 2: payment details"));
    p.end();
    return bytes;
}

} // namespace

// Saves seven pictures: the test page in two looks with and without low power, two dialogs and the
// document preview. The folder is not created here, so a wrong path makes every save return false
// and its expectation fail, while the remaining pictures are still tried.
TEST(ComponentScreenshots, TheTestPageInBothLooks) {
    if (folder().isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    for (const auto mode :
         {shared::DashboardViewMode::colourful, shared::DashboardViewMode::classic})
        for (const bool lowPower : {false, true}) {
            // Declared before the widget that uses its services, so it is destroyed after it. A
            // fresh one for each combination keeps the four pictures independent.
            test::Components c;
            for (const char* code : {"FIRST_LESSON", "STREAK_3", "STREAK_7", "LEVEL_UP"})
                test::runTask(c.tmp.helper().unlockAchievement("kim", code));
            std::unique_ptr<QWidget> shown(page(c, mode, lowPower));
            shown->resize(1300, 1500);
            shown->show();
            test::pump(400);
            // The mode and the suffix together make each name differ, so no run of the loop
            // overwrites the picture of another.
            const QString name = QStringLiteral("components_%1%2.png")
                                     .arg(shared::dashboardViewModeName(mode))
                                     .arg(lowPower ? "_lowpower" : "");
            EXPECT_TRUE(shown->grab().save(QDir(folder()).filePath(name)));
        }
    {
        test::Components c;
        widgets::EditStudentAvatarDialog::Inputs in;
        in.slug = "kim";
        in.avatar = QStringLiteral("fox.png");
        in.name = QStringLiteral("Kim Dube");
        in.onlineLevel = QStringLiteral("4");
        in.learningLanguage = QStringLiteral("afr");
        in.birthDate = QStringLiteral("2016-05-04");
        in.schoolGrade = QStringLiteral("Grade 3");
        widgets::EditStudentAvatarDialog dialog(c.services(), in);
        dialog.resize(520, 640);
        dialog.show();
        test::pump(300);
        EXPECT_TRUE(dialog.grab().save(QDir(folder()).filePath("edit_student_dialog.png")));
        widgets::EditFranchiseDialog badge("Centre", "", "assets/images/centre_badge.png");
        badge.show();
        test::pump(100);
        EXPECT_TRUE(badge.grab().save(QDir(folder()).filePath("centre_badge_dialog.png")));
    }
    {
        // Serves as both folders of the file service. The lambdas below hold it by reference, so
        // it has to outlive the preview, which the order of declaration ensures.
        QTemporaryDir dir;
        widgets::ParentDocumentPreview::Inputs in;
        in.title = QStringLiteral("Invoice 42");
        in.kind = QStringLiteral("invoice");
        in.file = {QStringLiteral("Invoice 42.pdf"), twoPages()};
        in.fileService = std::make_shared<report_cards::ReportCardFileService>(
            report_cards::ReportCardFileService::Dependencies{
                [&dir] { return dir.path(); }, [&dir] { return dir.path(); },
                [](const QString&) { return true; }, nullptr});
        // Fails on purpose, so the picture can include the notice shown when the read status could
        // not be saved. The unreachable co_return still matters: it makes the lambda a coroutine,
        // so the exception is kept in the task and not thrown straight out of the call.
        in.onViewed = []() -> QCoro::Task<void> {
            throw std::runtime_error("offline");
            co_return;
        };
        widgets::ParentDocumentPreview preview(in);
        preview.resize(1000, 800);
        preview.show();
        test::pump(400);
        EXPECT_TRUE(preview.grab().save(QDir(folder()).filePath("document_preview.png")));
    }
}
