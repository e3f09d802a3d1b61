/*
 * Drives the learner profile edit screen against a temporary database and a fake gateway. Each
 * test opens the screen on a learner map, changes the combo boxes where needed, presses save, and
 * then compares what the gateway received with what the local rows hold. The rule under test is
 * the order of a save: the gateway has to accept the change before the local copy is touched, and
 * a refusal or a change of account leaves the local data as it was. The counter of saved signals,
 * the request list and the list of changed learners are shared by the helpers and the tests.
 */
#include "app/screens/account/student_profile_edit_screen.h"
#include "app/services/scope_changes.h"
#include "app/ui/snack_bar.h"
#include "tests/account/learner_screens_fixture.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace tessaly;
using screens::StudentProfileEditScreen;
using test::FakeResponse;
using test::runTask;

namespace {

// One text covers a stale account and a gateway failure alike, so the failure cases below all
// compare with it.
const QString kFailed = QStringLiteral(
    "Could not save. Check your connection and reopen this student if your account changed.");

// Keys are read as Latin-1, and a key given twice keeps its last value because QVariantMap::insert
// replaces.
QVariantMap learnerMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

class ProfileEdit : public test::LearnerScreensFixture {
protected:
    // The base set-up comes first because the lines after it use its api and database. The learner
    // is seeded in two spellings: the row holds "Grade 5" and "afr", the settings JSON holds "5"
    // and "Afrikaans".
    void SetUp() override {
        LearnerScreensFixture::SetUp();
        api->tokens->main = QStringLiteral("a.b.c");
        tmp.exec(QStringLiteral(
            "INSERT INTO students (slug, studentNumber, name, school_grade, "
            "learning_language, franchise_id) VALUES ('s1', 'n1', 'Ana', 'Grade 5', 'afr', 9)"));
        tmp.exec(QStringLiteral("INSERT INTO student_settings (student_slug, json, updated_at) "
                                "VALUES ('s1', ?, 1)"),
                 {QStringLiteral(R"({"school_grade":"5","language":"Afrikaans","level":"5"})")});
    }
    // The signal is connected before the harness gets the screen, so no save is missed. The
    // connection captures the fixture, so the harness must be gone before the fixture is; the
    // tests keep it in a local variable.
    std::unique_ptr<test::WidgetHarness> open(QVariantMap student) {
        auto* screen = new StudentProfileEditScreen(services, std::move(student));
        QObject::connect(screen, &StudentProfileEditScreen::saved, [this] { ++saves; });
        return std::make_unique<test::WidgetHarness>(screen);
    }
    // The cast is unchecked and holds just for a harness made by open().
    static StudentProfileEditScreen* screenOf(const test::WidgetHarness& h) {
        return static_cast<StudentProfileEditScreen*>(h.widget());
    }
    // Gives an empty string when there is no snack bar, which save() reads as no outcome yet.
    static QString notice(const test::WidgetHarness& h) {
        auto* bar = h.find<ui::SnackBarHost>(QStringLiteral("snack-bar"));
        return bar ? bar->currentText() : QString();
    }
    // Looks for the item's data value, not its visible text. An unknown value gives index -1,
    // which clears the selection instead of failing here.
    static void choose(test::WidgetHarness& h, const char* box, const QString& value) {
        auto* combo = h.find<QComboBox>(QString::fromLatin1(box));
        combo->setCurrentIndex(combo->findData(value));
    }
    // Ends on either outcome: a new saved signal, or a notice once saving is over. Comparing with
    // the count from before the click lets a test save more than once. A failed ASSERT leaves just
    // this helper and the test goes on, so callers check the outcome again.
    void save(test::WidgetHarness& h) {
        const int before = saves;
        ASSERT_TRUE(h.click(QStringLiteral("student-profile-save")));
        ASSERT_TRUE(test::waitUntil(
            [&] { return saves > before || (!screenOf(h)->saving() && !notice(h).isEmpty()); }));
    }
    // The column is joined into the statement because SQL cannot bind a name as a parameter. The
    // slug is fixed, so a test that renames the learner has to query for itself.
    QString stored(const char* column) {
        return value(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                     QStringLiteral(" FROM students WHERE slug = 's1'"))
            .toString();
    }
    // Counts every request the fake server holds, whatever its path, so zero means that nothing at
    // all was sent.
    int profileCalls() const { return int(api->server.requests().size()); }

    int saves = 0;
};

} // namespace

TEST_F(ProfileEdit, OpensOnTheCanonicalValuesAndWithoutAChangeSendsNothing) {
    auto h = open(learnerMap({{"slug", QStringLiteral("s1")},
                              {"name", QStringLiteral("Ana")},
                              {"school_grade", QStringLiteral("Grade 5")},
                              {"learning_language", QStringLiteral("afr")}}));
    // "Grade 5" is shown as "5" and "afr" as "Afrikaans". These are other spellings of the same
    // values, so the save must not take them for a change.
    EXPECT_EQ(screenOf(*h)->chosenGrade(), u"5");
    EXPECT_EQ(screenOf(*h)->chosenLanguage(), u"Afrikaans");
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Name managed in Corvanta")));
    save(*h);
    // An unchanged save still counts as done: the signal comes and the learner is reported as
    // changed, without a request.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(profileCalls(), 0);
    EXPECT_EQ(changed, QStringList{QStringLiteral("s1")});
}

TEST_F(ProfileEdit, AChangeGoesToTheGatewayFirstThenToTheLocalCopy) {
    QStringList order;
    api->server.on("POST", "/v1/app/arcade/students/n1/profile", [&](const test::RecordedRequest&) {
        // Reads the row while the gateway is still answering. "Grade 5" here proves that the local
        // write had not happened yet.
        order << QStringLiteral("gateway grade=") + stored("school_grade");
        return FakeResponse::json(200, Json{{"ok", true}});
    });
    // Only the learner number names the learner.
    auto h = open(learnerMap({{"studentNumber", QStringLiteral(" n1 ")},
                              {"grade", QStringLiteral("Gr 05")},
                              {"language", QStringLiteral("Afrikaans")}}));
    // With no slug in the map, the learner number is trimmed and takes its place: " n1 " becomes
    // "n1", which also ends up in the request path and the change report.
    EXPECT_EQ(screenOf(*h)->slug(), u"n1");
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Student"))) << "the name's fallback";
    choose(*h, "student-profile-grade", QStringLiteral("6"));
    choose(*h, "student-profile-language", QStringLiteral("English"));
    save(*h);
    ASSERT_EQ(saves, 1) << notice(*h).toStdString();
    ASSERT_EQ(order, QStringList{QStringLiteral("gateway grade=Grade 5")});
    const auto sent = api->server.requestsTo(QStringLiteral("/v1/app/arcade/students/n1/profile"));
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared, so an extra field would fail the test too.
    EXPECT_EQ(sent.first().json(), (Json{{"learning_language", "English"}, {"school_grade", "6"}}));
    EXPECT_EQ(changed, QStringList{QStringLiteral("n1")});
}

TEST_F(ProfileEdit, AnUnreadableGradeAsksForOneAndSendsNothing) {
    auto h = open(learnerMap({{"slug", QStringLiteral("s1")},
                              {"school_grade", QStringLiteral("Pre-School")},
                              {"learning_language", QStringLiteral("English")}}));
    // "Pre-School" matches no grade, so nothing is preselected and the user has to choose.
    EXPECT_EQ(screenOf(*h)->chosenGrade(), QString());
    // Clicks directly instead of through save(), because a message on the form is expected here
    // and no saved signal.
    ASSERT_TRUE(h->click(QStringLiteral("student-profile-save")));
    test::pump(10);
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Choose School grade.")));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(profileCalls(), 0);
}

TEST_F(ProfileEdit, AStaleAccountOrAGatewayFailureWritesNothingLocally) {
    // beforeSave runs with the screen open and a new grade chosen, whileGatewayAnswers runs inside
    // the server's handler. gatewayCalls is 0 where the save must stop before sending and 1 where
    // it fails at or after the call.
    struct Case {
        const char* name;
        std::function<void()> beforeSave;
        FakeResponse answer;
        std::function<void()> whileGatewayAnswers;
        int gatewayCalls;
    };
    const Case cases[] = {
        {"signed out while open",
         [] { SessionScopeChanges::beginCredentialChange({}); },
         FakeResponse::json(200, Json::object()),
         {},
         0},
        {"revision moved while open",
         [] { SessionScopeChanges::sessionChanged(true); },
         FakeResponse::json(200, Json::object()),
         {},
         0},
        {"gateway 500", {}, FakeResponse::json(500, Json{{"error", "boom"}}), {}, 1},
        {"account changed during the call",
         {},
         FakeResponse::json(200, Json::object()),
         [this] { scope = QStringLiteral("[\"user-2\",\"tenant-1\",null]"); },
         1},
    };
    for (const Case& c : cases) {
        // The scope state is static and the other records belong to the fixture, so each case
        // resets them. This comes before the screen is opened, so that the case's own change
        // happens while it is open.
        SessionScopeChanges::resetForTests();
        scope = test::kScope;
        api->server.clearRequests();
        changed.clear();
        const std::function<void()> during = c.whileGatewayAnswers;
        const FakeResponse answer = c.answer;
        api->server.on("POST", "/v1/app/arcade/students/s1/profile",
                       [during, answer](const test::RecordedRequest&) {
                           if (during)
                               during();
                           return answer;
                       });
        auto h = open(learnerMap({{"slug", QStringLiteral("s1")},
                                  {"school_grade", QStringLiteral("5")},
                                  {"learning_language", QStringLiteral("Afrikaans")}}));
        choose(*h, "student-profile-grade", QStringLiteral("7"));
        if (c.beforeSave)
            c.beforeSave();
        save(*h);
        EXPECT_EQ(notice(*h), kFailed) << c.name;
        // The counter is not reset between cases, so one wrong save would show in the later cases
        // as well.
        EXPECT_EQ(saves, 0) << c.name;
        EXPECT_EQ(profileCalls(), c.gatewayCalls) << c.name;
        EXPECT_TRUE(changed.isEmpty()) << c.name;
        // Grade 7 was chosen, yet the row must keep "Grade 5" and the settings "5", even in the
        // case where the gateway accepted the change.
        EXPECT_EQ(stored("school_grade"), u"Grade 5") << c.name;
        EXPECT_TRUE(
            value(QStringLiteral("SELECT json FROM student_settings WHERE student_slug = 's1'"))
                .toString()
                .contains(QStringLiteral("\"school_grade\":\"5\"")))
            << c.name;
        // The button must come back after a failure so that the user can try again.
        EXPECT_TRUE(h->find<QPushButton>(QStringLiteral("student-profile-save"))->isEnabled());
    }
    // Static state outlives this fixture, so it is cleared for the tests that run next.
    SessionScopeChanges::resetForTests();
}

TEST_F(ProfileEdit, TheLocalPatchReachesRowAndSettingsAndTheSlugTravelsAsOneSegment) {
    // The slug gets a space and a slash, the characters that would break a path if they were not
    // encoded. Both tables are renamed so that they still name the same learner.
    tmp.exec(QStringLiteral("UPDATE students SET slug = 'a b/c' WHERE slug = 's1'"));
    tmp.exec(QStringLiteral("UPDATE student_settings SET student_slug = 'a b/c'"));
    api->server.fallback(
        [](const test::RecordedRequest&) { return FakeResponse::json(200, Json::object()); });
    auto h = open(learnerMap({{"slug", QStringLiteral("a b/c")},
                              {"school_grade", QStringLiteral("5")},
                              {"learning_language", QStringLiteral("Afrikaans")}}));
    bool savingSeen = false;
    // Samples the screen when the request reaches the server, the moment at which the save is
    // surely under way. After save() returns the buttons would be back to normal.
    QObject::connect(&api->server, &test::FakeHttpServer::requestReceived, [&] {
        savingSeen =
            screenOf(*h)->saving() &&
            !h->find<QPushButton>(QStringLiteral("student-profile-back"))->isEnabled() &&
            h->find<QPushButton>(QStringLiteral("student-profile-save"))->text() == u"Saving…";
    });
    choose(*h, "student-profile-grade", QStringLiteral("R"));
    save(*h);
    ASSERT_EQ(saves, 1) << notice(*h).toStdString();
    EXPECT_TRUE(savingSeen) << "back and save are blocked while the save runs";
    ASSERT_EQ(api->server.requests().size(), 1);
    const auto& request = api->server.requests().first();
    EXPECT_EQ(request.path, u"/v1/app/arcade/students/a b/c/profile");
    // The decoded path looks the same whether or not the slash was encoded, so the raw target is
    // checked too. Unencoded, the slash would split the slug into two segments.
    EXPECT_TRUE(
        request.rawTarget.startsWith(QStringLiteral("/v1/app/arcade/students/a%20b%2Fc/profile")))
        << request.rawTarget.toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT school_grade FROM students WHERE slug = 'a b/c'")).toString(),
        u"R");
    const auto settings =
        json::parse(value(QStringLiteral("SELECT json FROM student_settings")).toString().toUtf8());
    ASSERT_TRUE(settings.has_value());
    // The settings get the new grade under their own key names: language keeps its value, and the
    // row's learning_language must not appear as an extra key.
    EXPECT_EQ((*settings)["school_grade"], "R");
    EXPECT_EQ((*settings)["language"], "Afrikaans");
    EXPECT_FALSE(settings->contains("learning_language"));
}
