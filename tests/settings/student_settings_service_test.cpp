// The lesson settings service over fakes of its five parts.

#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/features/student_sync/student_settings_service.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::settings;
using tessaly::test::runTask;

namespace {

// Each fake answers from the members below, so a test sets those and then calls make(). The
// callbacks hold a pointer to the fixture, and changes made after make() still reach the service.
class LessonSettings : public tessaly::test::ProcessStateFixture {
protected:
    StudentSettingsService make() {
        StudentSettingsServiceOptions o;
        o.gatewaySnapshot =
            [this](QString) -> QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>> {
            ++calls;
            const auto answer = gateway;
            co_return answer;
        };
        o.localLoader =
            [this](QString slug) -> QCoro::Task<std::optional<repositories::StudentSettings>> {
            ++calls;
            localRead = true;
            std::optional<repositories::StudentSettings> answer;
            if (localData)
                answer = repositories::StudentSettings{slug, *localData, localAt};
            co_return answer;
        };
        o.cloudLoader =
            [this](
                QString) -> QCoro::Task<std::optional<student_sync::StudentSettingsCloudSnapshot>> {
            ++calls;
            const auto answer = cloud;
            co_return answer;
        };
        // Stands in for the outbox lookup: scope, time and document must all match. The service
        // therefore has to pass the local document as it was loaded, before normalising it. Set
        // localData whenever outboxHolds is true, since it is dereferenced then.
        o.revisionCheck = [this](QString scope, Json data, QString,
                                 qint64 at) -> QCoro::Task<bool> {
            const bool own =
                outboxHolds && scope == QStringLiteral("S") && at == localAt && data == *localData;
            co_return own;
        };
        o.scope = [this]() -> QCoro::Task<std::optional<QString>> {
            ++scopeReads;
            std::optional<QString> now = scope;
            // From the read with this number onwards the scope is another account's, which
            // imitates a switch of account in the middle of a load; 0 turns this off.
            if (changeScopeAtRead > 0 && scopeReads >= changeScopeAtRead)
                now = QStringLiteral("other");
            co_return now;
        };
        o.preferences = []() -> Preferences& { return Preferences::instance(); };
        return StudentSettingsService(o);
    }

    std::optional<api::GatewayStudentSettingsSnapshot> gateway;
    std::optional<student_sync::StudentSettingsCloudSnapshot> cloud;
    std::optional<Json> localData;
    qint64 localAt = 0;
    bool outboxHolds = false;
    bool localRead = false;
    std::optional<QString> scope = QStringLiteral("S");
    int changeScopeAtRead = 0;
    int scopeReads = 0;
    // Counts the gateway, local and cloud loads, but not the scope reads or revision checks.
    int calls = 0;
};

api::GatewayStudentSettingsSnapshot gatewayOf(Json settings, qint64 at) {
    api::GatewayStudentSettingsSnapshot s;
    s.settings = std::move(settings);
    s.updatedAtMs = at;
    return s;
}

TEST_F(LessonSettings, TheRemoteCopyUnlessTheLocalOneIsThisScopesOwnNewerRevision) {
    struct Case {
        const char* name;
        std::optional<api::GatewayStudentSettingsSnapshot> gateway;
        std::optional<student_sync::StudentSettingsCloudSnapshot> cloud;
        qint64 localAt;
        bool outboxHolds;
        std::optional<QString> scope;
        int changeScopeAtRead;
        const char* level; // "" for none
    };
    const Json remote{{"level", "remote"}};
    // Local 500 beats the gateway's 100 only with a matching outbox row, and loses to 900 even
    // with one. The last two cases change the scope at its second and fourth read and expect no
    // settings at all, so adding or removing a scope read in the service moves the point they
    // test.
    const Case cases[] = {
        {"newer local without its outbox row", gatewayOf(remote, 100), std::nullopt, 500, false,
         "S", 0, "remote"},
        {"newer local with its outbox row", gatewayOf(remote, 100), std::nullopt, 500, true, "S", 0,
         "local"},
        {"older local", gatewayOf(remote, 900), std::nullopt, 500, true, "S", 0, "remote"},
        {"no scope: remote only", std::nullopt,
         student_sync::StudentSettingsCloudSnapshot{remote, 1}, 500, true, std::nullopt, 0,
         "remote"},
        {"no scope and no remote", std::nullopt, std::nullopt, 500, true, std::nullopt, 0, ""},
        {"an empty gateway map falls to the cloud", gatewayOf(Json::object(), 100),
         student_sync::StudentSettingsCloudSnapshot{remote, 1}, 0, false, "S", 0, "remote"},
        {"a local document without a revision time", std::nullopt, std::nullopt, 0, true, "S", 0,
         ""},
        {"the account changes after the gateway", gatewayOf(remote, 100), std::nullopt, 500, true,
         "S", 2, ""},
        {"the account changes before the answer", gatewayOf(remote, 100), std::nullopt, 500, true,
         "S", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway = c.gateway;
        cloud = c.cloud;
        localData = Json{{"level", "local"}};
        localAt = c.localAt;
        outboxHolds = c.outboxHolds;
        scope = c.scope;
        changeScopeAtRead = c.changeScopeAtRead;
        // The switch is counted from the start of one load, so reads made by the previous case
        // must not add to it.
        scopeReads = 0;
        localRead = false;
        // The temporary service lives until the end of this full expression, so it is still there
        // while runTask drives its task.
        const auto settings = runTask(make().loadStudentSettings(" ana "));
        if (!*c.level) {
            EXPECT_FALSE(settings);
            continue;
        }
        ASSERT_TRUE(settings);
        EXPECT_EQ((*settings)["level"], c.level);
        EXPECT_EQ((*settings)["online_level"], c.level);
        // Without a scope nothing can show whose local document it is, so it must not even be
        // read.
        if (!c.scope)
            EXPECT_FALSE(localRead);
    }
    calls = 0;
    EXPECT_FALSE(runTask(make().loadStudentSettings("  ")));
    // A slug of blanks is turned away before any of the loaders runs.
    EXPECT_EQ(calls, 0);
}

TEST_F(LessonSettings, NormalisedUnderRowAndLessonNames) {
    const Json in = Json::parse(R"({
        "language": "Afrikaans", "storySlug": "LIONKING", "ticketMode": "test",
        "online_columns": 3, "narration_enabled": true,
        "selectedFiles": {"reading": {"level": "4", "speedMs": 900},
                          "sight_words": {"fileName": "ML52", "advancedSpeedMs": 300}}})");
    // Values nested under selectedFiles are lifted to flat names: the reading level "4" becomes
    // online_level, its speedMs 900 becomes readingWpm, and the sight_words file ML52 becomes
    // percepSpellingFile.
    const Json out = StudentSettingsService::normalizeLoadedSettings(in);
    EXPECT_EQ(out["learning_language"], "Afrikaans");
    EXPECT_EQ(out["online_language"], "Afrikaans");
    EXPECT_EQ(out["online_level"], "4");
    EXPECT_EQ(out["readingWpm"], 900);
    EXPECT_EQ(out["story"], "LIONKING");
    EXPECT_EQ(out["online_ticket_type"], "test");
    EXPECT_EQ(out["percepSpellingFile"], "ML52");
    EXPECT_EQ(out["percepSpellingAdvSpeedMs"], 300);
    EXPECT_EQ(out["online_columns"], 3);
    // Not every row name gets a lesson name: online_columns stays alone, while narration_enabled
    // is also given as narrationEnabled.
    EXPECT_FALSE(out.contains("onlineColumns"));
    EXPECT_EQ(out["narrationEnabled"], true);
    // sight_words carries just an advanced speed, so the plain spelling speed reads as null and is
    // not filled from the 300.
    EXPECT_TRUE(out["spellingMs"].is_null());
    EXPECT_EQ(out["online_story_label"], ""); // storySlug names the story, not its label
}

// The number 1, the text "1" and a real true switch narration on, but the text "true" does not. A
// speed given as text is parsed, so "150" gives 150, while "fast" falls back to 120.
TEST_F(LessonSettings, NarrationFromTheSettingsElseThePreferences) {
    const struct {
        const char* settings;
        bool enabled;
        const char* language;
        int wpm;
    } cases[] = {
        {R"({"narrationEnabled":"true"})", false, "en-ZA", 120},
        {R"({"narrationEnabled":1,"narrationLanguage":"af-ZA"})", true, "af-ZA", 120},
        {R"({"narration_enabled":"1","preferredWpm":"150"})", true, "en-ZA", 150},
        {R"({"narrationEnabled":true,"preferredWpm":"120.5"})", true, "en-ZA", 120},
        {R"({"preferred_wpm":"fast"})", false, "en-ZA", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        gateway = gatewayOf(Json::parse(c.settings), 10);
        const auto n = runTask(make().getNarrationSettings("ana"));
        EXPECT_EQ(n.narrationEnabled, c.enabled);
        EXPECT_EQ(n.narrationLanguage, c.language);
        EXPECT_EQ(n.preferredWpm, c.wpm);
    }
    // With no gateway, cloud or local copy left, the service has to fall back to the preferences.
    gateway.reset();
    runTask(Preferences::instance().setBool("student_narration_enabled_ana", true));
    runTask(Preferences::instance().setInt("student_preferred_wpm_ana", 90));
    runTask(Preferences::instance().setString("student_narration_language", "af-ZA"));
    // The preference keys end in the bare slug, so finding them from " ana " shows that the slug
    // is trimmed first.
    const auto fromPrefs = runTask(make().getNarrationSettings(" ana "));
    EXPECT_TRUE(fromPrefs.narrationEnabled);
    EXPECT_EQ(fromPrefs.preferredWpm, 90);
    // The stored af-ZA is not used for a named learner, who gets the default en-ZA; the blank slug
    // below does get it.
    EXPECT_EQ(fromPrefs.narrationLanguage, "en-ZA");
    const auto blank = runTask(make().getNarrationSettings(" "));
    EXPECT_FALSE(blank.narrationEnabled);
    EXPECT_EQ(blank.narrationLanguage, "af-ZA");
}

} // namespace
