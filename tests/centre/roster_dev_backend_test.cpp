// The roster against the development back-end's centre desk, answering behind the fake gateway's
// routes: deleting a class session or a teaching space, then pulling days again, and the
// placements' snack-bar texts in the dashboard's language.
#include "app/features/affiliated/institution_dashboard/dashboard/roster_timetable_edits.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_placement_writer.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "tests/centre/dashboard_live_fixture.h"
#include "tests/support/printers.h"
#include "tools/dev_backend/dev_centre_desk.h"

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;
namespace edits = tessaly::institution::timetable_edits;

namespace {

const QString kMonday = kDay; // 2024-05-06
const QString kTuesday = QStringLiteral("2024-05-07");
const QString kWednesday = QStringLiteral("2024-05-08");
const QString kThursday = QStringLiteral("2024-05-09");
const QString kRoomA = kCentre + QStringLiteral("-room-a");
const QString kRoomB = kCentre + QStringLiteral("-room-b");
const QString kSpelling = kCentre + QStringLiteral("-spelling");

class RosterOnDevBackend : public LiveDashboardTest {
protected:
    void SetUp() override {
        LiveDashboardTest::SetUp();
        // The desk seeds ann and bob in the Blue room (room-a) and cy in the Green room (room-b)
        // with Spelling, every weekday.
        for (const char* slug : {"ann", "bob", "cy"})
            learners.push_back(
                Json{{"student_slug", slug}, {"first_name", slug}, {"surname", "X"}});
        for (const QString& route :
             {FakeGateway::kRosterDay, FakeGateway::kScheduleDay, FakeGateway::kSpaces,
              FakeGateway::kSessions, FakeGateway::kCentreSessions, FakeGateway::kDeleteSpace,
              FakeGateway::kDeleteSession, FakeGateway::kProfiles, FakeGateway::kPutProfile,
              FakeGateway::kTherapists})
            out.gateway.on(route, [this](const FakeGateway::Call& call) {
                const QString path = call.path.startsWith(QStringLiteral("/app/"))
                                         ? call.path
                                         : QStringLiteral("/v1/app") + call.path;
                const devbackend::CentreDesk::Answer a = desk.handle(
                    call.method, path, call.query,
                    call.body.is_object() ? call.body : Json::object(), kCentre, kTenant, learners);
                return FakeResponse::json(a.status, a.body);
            });
    }

    InstitutionDashboardController& openLoaded() {
        InstitutionDashboardController& c = open();
        EXPECT_TRUE(waitUntil([&] {
            const InstitutionTimetableState* t = c.timetableState();
            return t && !t->loading && !t->teachingSpaces.isEmpty();
        }));
        return c;
    }
    // The day shown and pulled from the back-end, as the roster does on a day stepped to.
    void pull(const QString& day) {
        controller->mutableState().selectedDay = localAt(day, QStringLiteral("08:15:00"));
        runTask(controller->loadShownRoster(true, false));
    }
    // "slot|learner|space|session" of the day's stored rows.
    QStringList stored(const QString& day) {
        QStringList rows;
        for (const QVariantMap& r :
             out.tmp.rows(QStringLiteral("SELECT slot, student_slug, teaching_space_slug, "
                                         "class_session_slug FROM schedule WHERE day = ? ORDER BY "
                                         "student_slug"),
                          {day}))
            rows << QStringList{r.value("slot").toString(), r.value("student_slug").toString(),
                                r.value("teaching_space_slug").toString().section(u'-', -2),
                                r.value("class_session_slug").toString().section(u'-', -1)}
                        .join(u'|');
        return rows;
    }
    // The staged day syncs of a space: day -> the payload's learners.
    QMap<QString, QStringList> stagedDays(const QString& space) {
        QMap<QString, QStringList> days;
        for (const QVariantMap& r : out.tmp.rows(
                 QStringLiteral("SELECT entity_id, payload_json FROM sync_queue WHERE op = "
                                "'SCHEDULE_SYNC_DAY' ORDER BY created_at, rowid")))
            if (r.value("entity_id").toString().endsWith(u'|' + space)) {
                const Json payload = Json::parse(r.value("payload_json").toString().toStdString());
                QStringList learnersOf;
                for (const Json& row : payload["rows"])
                    learnersOf << json::toQString(row["studentSlug"]) + u'|' +
                                      json::toQString(row.value("classSessionSlug", Json("")))
                                          .section(u'-', -1);
                days[json::toQString(payload["day"])] = learnersOf;
            }
        return days;
    }
    contract::ClassSession session(const QString& slug) {
        for (const auto& s : controller->timetableState()->classSessions)
            if (s.slug == slug)
                return s;
        return {};
    }
    contract::TeachingSpace space(const QString& slug) {
        for (const auto& s : controller->timetableState()->teachingSpaces)
            if (s.slug == slug)
                return s;
        return {};
    }
    static edits::ConfirmDelete yes() {
        return [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    }

    devbackend::CentreDesk desk{nullptr};
    Json learners = Json::array();
};

} // namespace

// A session deleted while Monday and Tuesday were on this device: both days are sent without it,
// so the next pull of either keeps cy's booking without the session, as does Wednesday's (never
// on this device). Then the Green room goes: the days that held it are sent empty for it, and
// no pull brings its booking back, Thursday's (never on this device) included.
TEST_F(RosterOnDevBackend, DeletedSessionsAndSpacesStayDeletedAcrossPulls) {
    copyText = [](const QString& key) {
        return dashboardCopy(false).text(key.toUtf8().constData());
    };
    openLoaded();
    pull(kTuesday);
    pull(kMonday);
    ASSERT_EQ(stored(kMonday), (QStringList{"08:00|ann|room-a|phonics", "08:45|bob|room-a|fluency",
                                            "08:00|cy|room-b|spelling"}));
    ASSERT_EQ(stored(kTuesday).size(), 3);

    runTask(edits::deleteSession(controller.get(), session(kSpelling), yes()));
    EXPECT_EQ(snacks.last(), "Deleted session Spelling");
    const QMap<QString, QStringList> withoutSession{{kMonday, {"cy|"}}, {kTuesday, {"cy|"}}};
    EXPECT_EQ(stagedDays(kRoomB), withoutSession);
    for (const QString& day : {kMonday, kTuesday, kWednesday}) {
        pull(day);
        EXPECT_TRUE(stored(day).contains("08:00|cy|room-b|")) << day.toStdString();
    }

    const int sentBefore = int(out.gateway.callsTo(FakeGateway::kScheduleDay).size());
    runTask(edits::deleteTeachingSpace(controller.get(), space(kRoomB), yes()));
    EXPECT_EQ(snacks.last(), "Deleted teaching space Green room");
    EXPECT_EQ(
        out.tmp
            .rows(QStringLiteral("SELECT id FROM schedule WHERE teaching_space_slug = ?"), {kRoomB})
            .size(),
        0);
    // Each day the delete cleared is staged empty for the space, and sent.
    const QMap<QString, QStringList> emptied{{kMonday, {}}, {kTuesday, {}}, {kWednesday, {}}};
    EXPECT_EQ(stagedDays(kRoomB), emptied);
    EXPECT_EQ(int(out.gateway.callsTo(FakeGateway::kScheduleDay).size()), sentBefore + 3);
    for (const QString& day : {kMonday, kTuesday, kWednesday, kThursday}) {
        pull(day);
        EXPECT_EQ(stored(day),
                  (QStringList{"08:00|ann|room-a|phonics", "08:45|bob|room-a|fluency"}))
            << day.toStdString();
    }
}

// The placements' own texts come from the dashboard's copy: both languages, and a host or a copy
// without the key reads as the English.
TEST(RosterPlacementTexts, ComeFromTheDashboardsCopy) {
    const auto copy = [](bool afrikaans) {
        return [afrikaans](const QString& key) {
            return dashboardCopy(afrikaans).text(key.toUtf8().constData());
        };
    };
    const auto none = [](const QString& key) { return key; };
    const struct {
        dashboard::DashboardText text;
        const char* saved;
        const char* offline;
        const char* failed;
    } cases[] = {
        {copy(false), "Saved 08:15 (3)", "Saved on this device for 08:15. Waiting to sync online.",
         "Failed to save schedule"},
        {copy(true), "08:15 gestoor (3)",
         "Op hierdie toestel gestoor vir 08:15. Wag om aanlyn te sinkroniseer.",
         "Kon nie die skedule stoor nie"},
        {none, "Saved 08:15 (3)", "Saved on this device for 08:15. Waiting to sync online.",
         "Failed to save schedule"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(dashboard::savedSlotText(k.text, "08:15", 3), k.saved);
        EXPECT_EQ(dashboard::savedOfflineSlotText(k.text, "08:15"), k.offline);
        EXPECT_EQ(dashboard::failedToSaveScheduleText(k.text), k.failed);
    }
}

// An Afrikaans dashboard says a placement was stored, or is waiting to sync, in Afrikaans.
TEST_F(RosterOnDevBackend, AnAfrikaansDashboardReportsPlacementsInAfrikaans) {
    copyText = [](const QString& key) {
        return dashboardCopy(true).text(key.toUtf8().constData());
    };
    InstitutionDashboardController& c = openLoaded();
    pull(kMonday);
    ASSERT_EQ(placed(0), QStringList{"ann"});

    ASSERT_TRUE(runTask(c.rosterLogic().saveSlotAssignments(c, 0, true, true)));
    EXPECT_EQ(snacks.last(), "08:00 gestoor (1)");
    out.unreachable = true;
    ASSERT_TRUE(runTask(c.rosterLogic().saveSlotAssignments(c, 0, true, true)));
    EXPECT_EQ(snacks.last(),
              "Op hierdie toestel gestoor vir 08:00. Wag om aanlyn te sinkroniseer.");
}
