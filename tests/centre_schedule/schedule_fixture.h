/*
 * Sets up what the schedule repository's tests share: a repository on a real API client and a
 * preferences file in a temporary folder, plus builders for the JSON the server sends. RepoFixture
 * builds the repository from options(), whose callbacks read the fixture's scope and clock at each
 * call, so a test changes either one between loads without rebuilding anything. load() and
 * cached() run the coroutines to their end, while storedEntry() reads the file without going
 * through the repository.
 */
#pragma once

#include "app/api/node_api_client.h"
#include "app/core/preferences.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/services/scope_changes.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <QTemporaryDir>
#include <functional>

namespace tessaly::test {
using centre_schedule::ParentCentreLesson;
using centre_schedule::ParentCentreSchedule;
using Repo = centre_schedule::ParentCentreScheduleRepository;
} // namespace tessaly::test

namespace tessaly::test {

// Two whole weeks, Monday to Sunday, with both ends included: 3 to 16 March is 14 days.
inline const QDate kFrom(2025, 3, 3);
inline const QDate kTo(2025, 3, 16);
inline const QString kPath = QStringLiteral("/v1/app/students/kiran/centre-schedule");

inline Json lessonJson(const char* day, const char* slot, Json extra = Json::object()) {
    Json l{{"studentSlug", "kiran"},
           {"centreId", "c1"},
           {"day", day},
           {"slot", slot},
           {"teachingSpaceSlug", "blue"},
           {"classSessionSlug", "readers"}};
    // The extra keys go in last, so one that matches a default, such as teachingSpaceSlug,
    // replaces it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        l[it.key()] = it.value();
    return l;
}

inline Json answer(Json items, bool requestsAvailable = true) {
    return Json{{"source", "centre_roster"},
                {"items", std::move(items)},
                {"requestsAvailable", requestsAvailable}};
}

// Catches TessalyException alone; an exception of another type passes through and fails the test.
inline QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

struct RepoFixture : test::ApiFixture {
    QTemporaryDir dir;
    // Members are built in this order: the folder names the file, and the file opens the store.
    QString prefsFile = dir.filePath(QStringLiteral("prefs.ini"));
    std::shared_ptr<Preferences> store = makeSettingsPreferences(prefsFile);
    std::optional<QString> scope = QStringLiteral("guardian:g-1/centre c1");
    QDateTime clock{QDate(2025, 3, 4), QTime(8, 0), Qt::UTC};
    int invalidated = 0;
    std::unique_ptr<Repo> repo;

    RepoFixture() {
        SessionScopeChanges::resetForTests();
        tokens->node = QStringLiteral("a.b.c");
        // Built in the body, once the token is set and the members that options() reads exist.
        repo = std::make_unique<Repo>(options());
    }
    ~RepoFixture() { SessionScopeChanges::resetForTests(); }

    Repo::Options options() {
        Repo::Options o;
        api::NodeApiClient::Options c;
        c.config = config();
        c.links = links();
        o.client = std::make_shared<api::NodeApiClient>(c);
        o.preferences = store;
        o.scope = [this]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> now = scope;
            co_return now;
        };
        o.now = [this] { return clock; };
        o.invalidateCalendar = [this] { ++invalidated; };
        return o;
    }

    ParentCentreSchedule load(bool reuse = false, QDate from = kFrom, QDate to = kTo) {
        return test::runTask(repo->load(QStringLiteral("kiran"), from, to, reuse));
    }
    std::optional<ParentCentreSchedule> cached(QDate from = kFrom, QDate to = kTo) {
        return test::runTask(repo->loadCached(QStringLiteral("kiran"), from, to));
    }
    // The stored entry as a fresh store reads it from the file.
    std::optional<Json> storedEntry() {
        const auto reread = makeSettingsPreferences(prefsFile);
        const auto text = reread->getString(Repo::cacheKey(*scope, QStringLiteral("kiran")));
        return text ? json::parse(text->toUtf8()) : std::nullopt;
    }
};

} // namespace tessaly::test
