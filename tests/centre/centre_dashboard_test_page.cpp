// A test page (no product screen) that hosts the centre dashboard's components over fixture
// data, for trying them by hand and for screenshots: the header and its tabs, the learners panel,
// learner pills and workspace rows, the catch-up board and the timetable sheet.
//   centre_dashboard_test_page [--part header|students|pills|board|sheet] [--classic]
//                              [--afrikaans] [--width W]
#include "app/core/http/http_transport.h"
#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_timetable_popup_sheet.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/institution_student_action_pill.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Holds the language choice in memory: read() returns what write() last stored, and the choice is
// gone when the process ends. main() starts it with "af" or "en", so read() has an answer from the
// beginning.
class Remembered : public ui::LanguagePreference {
public:
    explicit Remembered(QString code) : code_(std::move(code)) {}
    QCoro::Task<std::optional<QString>> read() override {
        std::optional<QString> code = code_;
        co_return code;
    }
    QCoro::Task<void> write(QString code) override {
        code_ = std::move(code);
        co_return;
    }

private:
    QString code_;
};

// The learner components over a database of the page's own, without a network.
struct Learners {
    // Declared first so that it is destroyed last: members below are given pointers or references
    // to its database helper. For the same reason rewards stands at the end and goes first, before
    // the accounts and cloud it points to.
    test::TempDatabase tmp;
    std::unique_ptr<gamification::RewardAccountStore> accounts;
    std::unique_ptr<arcade::ArcadeCloudService> cloud;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<arcade::StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;

    // The database is opened and given its tables before it is handed to the stores. These are
    // built in the order of their needs, ending with rewards, which takes pointers to accounts and
    // cloud. Some callbacks capture this, so a Learners object has to stay where it was built.
    Learners() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        accounts = std::make_unique<gamification::RewardAccountStore>(
            gamification::RewardAccountStore::Dependencies{
                &tmp.helper(), [](const QString&) {},
                []() -> QCoro::Task<std::optional<QString>> {
                    co_return QStringLiteral(R"(["u1","t1","c1"])");
                }});
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network on the test page");
            // Not reached, but its co_return makes the lambda a coroutine. Without it the
            // exception would leave the call itself; as it is, the task holds it and throws it to
            // whoever awaits.
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return *accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
        arcade::StoreAssetCache::Options o;
        o.folder = tmp.dir() + QStringLiteral("/store-artwork-v1");
        o.gateway = QUrl(QStringLiteral("http://127.0.0.1:9"));
        o.transport = transport;
        artwork = std::make_unique<arcade::StoreAssetCache>(o);
        gamification::GameSummarySources s;
        s.database = &tmp.helper();
        s.accounts = accounts.get();
        s.refreshPlayer = [](const QString&) {};
        s.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        // A shared pointer, so each copy of s works on one and the same map, empty at the start.
        s.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        rewards = std::make_unique<gamification::RewardsDisplayLoader>(
            gamification::RewardsDisplayLinks{{&tmp.helper(), accounts.get(), cloud.get()}, s, {}});
    }
    // The first three are borrowed pointers, so whatever receives them must go before this object.
    // transport is shared, and is the same one the artwork cache uses.
    widgets::LearnerComponentServices services() {
        return {rewards.get(), artwork.get(), cloud.get(), transport};
    }
};

// The ticket field appears in three forms, the number 1, no entry and the text "yes", so
// studentHasTicket meets each of them. Order counts: pills() takes the first two learners, and
// students() treats index 0 differently from the rest. The slugs are the keys by which
// workflowRows() names a learner.
const QList<QVariantMap> kLearners{
    {{"slug", "thandi-dlamini"},
     {"name", "Thandi Dlamini"},
     {"avatar", "fox.png"},
     {"online_ticket_selected", 1},
     {"school_grade", "3"}},
    {{"slug", "pieter-botha"},
     {"name", "Pieter Botha"},
     {"avatar", "owl.png"},
     {"school_grade", "4"}},
    {{"slug", "maya-naidoo"},
     {"name", "Maya Naidoo"},
     {"avatar", "robot.png"},
     {"online_ticket_selected", "yes"},
     {"school_grade", "1"}},
};

// The rows differ in target, in status and in what they leave out: w2 has neither title nor slot,
// and w5 has a result without a story label or reading figures. Each student_slug has to match a
// slug in kLearners, since board() supplies the learners' details by that key.
QList<Json> workflowRows() {
    return {
        Json::parse(R"({"student_slug":"maya-naidoo","target":"home","status":"assigned",
            "title":"Long vowels","day":"2025-03-03","slot":"14:00","workflow_key":"w1"})"),
        Json::parse(R"({"student_slug":"pieter-botha","target":"home","status":"in_progress",
            "day":"2025-03-04","workflow_key":"w2"})"),
        Json::parse(R"({"student_slug":"thandi-dlamini","target":"center","status":"assigned",
            "title":"Blends","day":"2025-03-05","slot":"3B","workflow_key":"w3"})"),
        Json::parse(R"({"student_slug":"thandi-dlamini","target":"home","status":"completed",
            "completed_at":"2025-03-04T10:15:00Z","workflow_key":"w4","result":{"xpAwarded":12,
            "rudovIzuzoveDaded":1500,"storyLabel":"The Hen","lessonAccuracyPercent":87.5,
            "readingWpm":96}})"),
        Json::parse(R"({"student_slug":"pieter-botha","target":"center","status":"completed",
            "completed_at":"2025-03-02T09:00:00Z","workflow_key":"w5","result":{"xpAwarded":8,
            "pendingSectionRewards":1}})"),
    };
}

// Returns a widget without a parent; main() puts it into a layout, which gives it a parent and so
// an owner. The same holds for students(), pills() and board().
QWidget* header() {
    InstitutionDashboardHeader::Inputs in;
    in.centreName = QStringLiteral("Hillcrest");
    in.subtitle = QStringLiteral("Monday, 3 March 2025");
    auto* avatar = new QLabel(QStringLiteral("🏫"));
    avatar->setStyleSheet(QStringLiteral("font-size: 40px;"));
    in.avatar = avatar;
    in.selectedIndex = 2;
    return new InstitutionDashboardHeader(in);
}

QWidget* students(Learners& l) {
    InstitutionStudentsPanel::Inputs in;
    in.students = db::LearnerRow::fromRows(kLearners);
    in.message = QStringLiteral("Showing saved students while Corvanta is offline.");
    in.admin = true;
    in.onRefresh = []() -> QCoro::Task<void> { co_return; };
    // Runs when the panel asks for row i, so l is captured by reference and must outlive the
    // panel. i is used as an index into kLearners, which fits because the panel's students are
    // made from that list in the same order.
    in.itemBuilder = [&l](int i) -> QWidget* {
        const QVariantMap& s = kLearners[i];
        QList<QWidget*> buttons;
        if (studentHasTicket(db::LearnerRow::fromRow(s)))
            buttons << new StudentTicketAction(db::LearnerRow::fromRow(s));
        buttons << new InstitutionRowAction(QStringLiteral("Open"), QStringLiteral("⚙"), {});
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* b : buttons)
            row->addWidget(b);
        return new InstitutionStudentListTile(
            l.services(), s.value("slug").toString(), s.value("name").toString(),
            s.value("avatar").toString(), i == 0,
            new QLabel(QStringLiteral("Grade ") + s.value("school_grade").toString()), actions);
    };
    auto* panel = new InstitutionStudentsPanel(in);
    panel->setMinimumHeight(520);
    return panel;
}

QWidget* pills(Learners& l) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* line = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        const QVariantMap& s = kLearners[i];
        InstitutionStudentActionPill::Inputs in;
        in.name = s.value("name").toString();
        in.learnerKey = s.value("slug").toString();
        in.avatar = s.value("avatar").toString();
        // The two passes show different states: i = 0 gives a teal accent, the Catch-up badge and
        // no selection, i = 1 a violet accent, an empty badge text and the selected state. in is
        // made anew in each pass, so nothing carries over.
        in.accent = i == 0 ? QColor(0x00, 0x89, 0x7B) : QColor(0x5E, 0x35, 0xB1);
        in.subtitle = QStringLiteral("Slot 2 • 09:00 – 09:45 • Room A");
        in.badgeLabel = i == 0 ? QStringLiteral("Catch-up") : QString();
        in.selected = i == 1;
        in.onSelect = [] {};
        in.actions = {InstitutionStudentActionPill::buildActionOrb(in.accent, "▶", {}, "Play"),
                      InstitutionStudentActionPill::buildActionOrb(in.accent, "✎", {}, "Edit")};
        line->addWidget(new InstitutionStudentActionPill(l.services(), in));
    }
    column->addLayout(line);
    InstitutionStudentActionPill::Inputs row;
    row.name = QStringLiteral("Maya Naidoo");
    row.learnerKey = QStringLiteral("maya-naidoo");
    row.avatar = QStringLiteral("robot.png");
    row.title = QStringLiteral("Term 1 reading report");
    row.subtitle = QStringLiteral("Generated 2025-03-04 • 3 pages");
    row.badgeLabel = QStringLiteral("Published");
    row.badgeColour = QColor(0x2E, 0x7D, 0x32);
    row.badges = {InstitutionStudentActionPill::buildChip(QStringLiteral("Grade 1"),
                                                          QColor(0x19, 0x76, 0xD2))};
    row.listMode = true;
    row.onSelect = [] {};
    row.actions = {
        new InstitutionRowAction(QStringLiteral("Open"), QStringLiteral("📄"), {}, true),
        new InstitutionRowAction(QStringLiteral("Share"), QStringLiteral("↗"), {}),
        new InstitutionRowMenu({{QStringLiteral("Rename"), QStringLiteral("✎"), {}},
                                {QStringLiteral("Delete"), QStringLiteral("🗑"), {}, true}})};
    column->addWidget(new InstitutionStudentActionPill(l.services(), row));
    // Takes up the spare height, so the pills stay together at the top.
    column->addStretch(1);
    return box;
}

QWidget* board(Learners& l) {
    InstitutionCatchupBoard::Inputs in;
    in.section = report_cards::RowsSection{workflowRows(), false, false, false};
    // The workflow rows name a learner just by slug; this map links that slug to the name and
    // avatar. A slug given twice would keep the later learner.
    for (const QVariantMap& s : kLearners)
        in.studentsBySlug.insert(s.value("slug").toString(), s);
    in.onRefresh = [](bool) {};
    in.onOpenReport = [](QString) {};
    auto* b = new InstitutionCatchupBoard(l.services(), in);
    // Fits the window main() opens: a height of 720 less margins of 16 above and below leaves 688,
    // and the board asks for at least 660.
    b->setMinimumHeight(660);
    return b;
}

// The ids have to agree with each other: the active profile is the one in the list, its
// classSessionSlug "noon" is the slug of the second session, and the active space is room-a. All
// three sessions are in room-a, so room-b stands without one.
InstitutionTimetableState sheetState() {
    InstitutionTimetableState s;
    affiliated::TimetableProfile p;
    p.profileId = QStringLiteral("roster_time");
    p.startTime = QStringLiteral("08:30");
    p.durationMinutes = 45;
    p.classSessionSlug = QStringLiteral("noon");
    s.profiles = {p};
    s.activeProfileId = p.profileId;
    contract::TeachingSpace a, b;
    a.slug = QStringLiteral("room-a");
    a.name = QStringLiteral("Blue room");
    a.colour = QStringLiteral("#1E88E5");
    a.capacity = 12;
    b.slug = QStringLiteral("room-b");
    b.name = QStringLiteral("Garden room");
    b.colour = QStringLiteral("#43A047");
    b.capacity = 8;
    s.teachingSpaces = {a, b};
    s.activeTeachingSpaceSlug = a.slug;
    for (const auto& [slug, name, code] :
         {std::tuple{"morning", "Morning readers", "M1"}, std::tuple{"noon", "Noon group", "N2"},
          std::tuple{"late", "Late catch-up", "L3"}}) {
        contract::ClassSession c;
        c.slug = QString::fromLatin1(slug);
        c.name = QString::fromLatin1(name);
        c.code = QString::fromLatin1(code);
        c.teachingSpaceSlug = a.slug;
        c.colour = QStringLiteral("#FB8C00");
        s.classSessions << c;
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("part"), QStringLiteral("the part to show"),
                    QStringLiteral("name"), QStringLiteral("board")});
    args.addOption({QStringLiteral("classic"), QStringLiteral("the classic look")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans interface")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("w"),
                    QStringLiteral("1280")});
    // Ends the process with a message when it meets an option not declared above. The value of
    // --part is not checked: an unknown name shows the board, as the default does.
    args.process(app);
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    auto preferences = makeMemoryPreferences();
    // Installed before the learners and widgets are built, so that code asking for the shared
    // instance finds this in-memory one.
    Preferences::setInstance(preferences);
    // Declared before window and so destroyed after it: widgets in the window are given pointers
    // into learners.
    Learners learners;

    const bool afrikaans = args.isSet(QStringLiteral("afrikaans"));
    const auto mode = args.isSet(QStringLiteral("classic")) ? shared::DashboardViewMode::classic
                                                            : shared::DashboardViewMode::colourful;
    const QString part = args.value(QStringLiteral("part"));
    ui::TessalyLanguageScope::Options language;
    // Device locale and remembered choice name the same language, so it does not matter which of
    // the two the scope prefers.
    language.deviceLocale = afrikaans ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference =
        std::make_shared<Remembered>(afrikaans ? QStringLiteral("af") : QStringLiteral("en"));
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(nav, language);
    window.setWindowTitle(QStringLiteral("Centre dashboard test page"));
    window.resize(args.value(QStringLiteral("width")).toInt(), 720);

    QWidget* page = nullptr;
    // The builder captures locals of main() by reference; they stay valid while the application
    // runs, since main() does not return before app.exec() does. It also leaves the finished scope
    // in page, which the sheet below takes as its parent.
    nav->push(
        [&] {
            const auto& palette = shared::DashboardPalette::forMode(mode);
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(20, 16, 20, 16);
            QWidget* shown = part == u"header"     ? header()
                             : part == u"students" ? students(learners)
                             : part == u"pills"    ? pills(learners)
                                                   : board(learners);
            // The header gets no stretch and a spacer below it, so it keeps its own height at the
            // top; the other parts get stretch 1 and fill the page.
            column->addWidget(shown, part == u"header" ? 0 : 1);
            if (part == u"header")
                column->addStretch(1);
            // Without this a plain child widget does not paint its own Window colour, and the
            // pageTop set below would not show.
            body->setAutoFillBackground(true);
            QPalette qp = body->palette();
            qp.setColor(QPalette::Window, palette.pageTop);
            body->setPalette(qp);
            auto* scope = new shared::DashboardViewScope(mode, body);
            page = scope;
            return scope;
        },
        QStringLiteral("test page"));
    window.show();
    if (part == u"sheet") {
        // Fires after the event loop has started, when the window is shown and page is set. The
        // choice of parts above has no entry for the sheet, so the board lies behind it. render()
        // comes before open(), so the sheet appears with its contents in place.
        QTimer::singleShot(200, &app, [&] {
            auto* sheet =
                new InstitutionTimetablePopupSheet(page, nullptr, QStringLiteral("hillcrest"), {});
            sheet->render(sheetState());
            sheet->open();
        });
    }
    return app.exec();
}
