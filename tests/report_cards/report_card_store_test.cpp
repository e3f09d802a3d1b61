/*
 * Runs the same steps against report card sections kept in preferences and in database tables and
 * demands equal answers, then follows sections as they move from the first store into the second.
 * ReportCardCache is the common front: over a plain Preferences pointer it is the earlier form,
 * over databaseSections the table form, and scope, owner and key name together select the section.
 * In the two tests of the move, order matters: data is written through the earlier form first,
 * because the first read through the new form is what brings it over. Row counts are taken
 * straight from the table, so they show duplicates the cache might hide.
 */
#include "app/core/preferences.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/report_cards/report_card_store.h"
#include "app/features/report_cards/report_card_tables.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using test::runTask;

namespace {

const QString kSyncScope = QStringLiteral(R"(["u-1","t-1","c-1"])");
const QString kCentre = QStringLiteral("institution:riverside");
const QString kReports = QStringLiteral("institution-reports");

// The slug matters as much as the id: one case below stores id "a" for both "ana" and "ben", and a
// change to one must treat the other alike in both stores.
Json storedCard(const std::string& id, const std::string& slug, const std::string& title = "T") {
    return Json{{"id", id}, {"studentSlug", slug}, {"title", title}};
}

ReportCardRecord storedRecord(const std::string& id, const std::string& slug,
                              const std::string& title) {
    return ReportCardRecord::fromJson(storedCard(id, slug, title));
}

// Asks the table itself and not the cache. One list element is expected to be one row, so a list
// of 3 must count 3.
int rowsIn(const test::TempDatabase& file, const QString& key) {
    return file
        .value(
            QStringLiteral("SELECT COUNT(*) FROM report_card_section_rows WHERE section_key = ?"),
            {key})
        .toInt();
}

// One step done to a cache; every store must end it with the same value.
using CacheStep = std::function<QCoro::Task<void>(const ReportCardCache&)>;

// The steps run in order on what the earlier ones left behind, so a case is a short history and
// its steps cannot be reordered freely.
struct StoreCase {
    const char* name;
    std::vector<CacheStep> steps;
};

// The value is captured by copy because the step runs long after this call has returned, and
// twice: once for each store.
CacheStep writing(Json value) {
    return [value](const ReportCardCache& c) { return c.write(kReports, value); };
}
CacheStep updating(std::function<QList<Json>(QList<Json>)> change) {
    return [change](const ReportCardCache& c) { return c.update(kReports, change); };
}
// Changes one report by its record and not by handing over a new list. With deleted set, the
// record only says which report is to go.
CacheStep remembering(ReportCardRecord r, bool deleted = false) {
    return [r, deleted](const ReportCardCache& c) {
        return rememberInstitutionReportChange(c, r, deleted);
    };
}

} // namespace

// The sections in the database answer as the preferences form did, step by step: whole values,
// lists with elements that are no objects, changes in place, shrinking and growing lists and the
// keyed change of one report.
TEST(ReportCardStore, TheDatabaseKeepsWhatThePreferencesFormKept) {
    const std::vector<StoreCase> cases = {
        {"a list and a value that is none",
         {writing(Json::array({storedCard("a", "ana"), storedCard("b", "ben")})),
          writing(Json{{"name", "Ana"}}), writing(Json::array())}},
        {"elements that are no objects, dropped by a change",
         {writing(Json::array({1, storedCard("a", "ana"), "x", nullptr})),
          remembering(storedRecord("b", "ben", "B"))}},
        {"a change in place, then one that shrinks and one that grows",
         {writing(Json::array(
              {storedCard("a", "ana"), storedCard("b", "ben"), storedCard("c", "cai")})),
          updating([](QList<Json> rows) {
              // Same length before and after: row 1 ("b") changes while "a" and "c" keep their
              // places.
              rows[1]["title"] = "changed";
              return rows;
          }),
          updating([](QList<Json> rows) {
              // Removing the first element shifts the others: "b" goes from position 1 to 0 and
              // "c" from 2 to 1, so rows stored by position must move or be rewritten, and the
              // list ends at 2.
              rows.removeFirst();
              return rows;
          }),
          updating([](QList<Json> rows) {
              // Grows the list from 2 to 4, past the length it had at the start of the case.
              rows.append(storedCard("d", "dee"));
              rows.append(storedCard("e", "eve"));
              return rows;
          })}},
        {"one report replaced, kept for another learner, deleted, and one new",
         {writing(Json::array(
              {storedCard("a", "ana", "1"), storedCard("a", "ben", "2"), storedCard("b", "ana")})),
          remembering(storedRecord("a", "ana", "edited")),
          remembering(storedRecord("b", "ana", "B"), true),
          remembering(storedRecord("z", "zed", "new")),
          remembering(storedRecord("a", "ana", "again"))}},
        {"a keyed change of a key never written, and of a value that is no list",
         {remembering(storedRecord("a", "ana", "first")), writing(Json{{"id", "a"}}),
          remembering(storedRecord("a", "ana", "second"))}},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Database and preferences are new for each case, so nothing written by one case can
        // explain the result of another.
        test::TempDatabase file;
        const auto prefs = makeMemoryPreferences();
        const auto writes = std::make_shared<SectionWrites>();
        const ReportCardCache earlier(prefs.get(), kSyncScope, kCentre, writes);
        // No preferences are passed here, so there is nothing to move: both stores start empty and
        // differ only in where they keep the sections.
        const ReportCardCache database(databaseSections(file.helper()), kSyncScope, kCentre,
                                       writes);
        // The stores are compared after every step, not just at the end, so a difference is
        // reported at the step that caused it; the trace number counts from 0.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            runTask(c.steps[i](earlier));
            runTask(c.steps[i](database));
            EXPECT_EQ(runTask(database.read(kReports)), runTask(earlier.read(kReports)));
            EXPECT_EQ(runTask(database.rows(kReports)), runTask(earlier.rows(kReports)));
            // The earlier store supplies the expected texts. A missing value or an object leaves
            // the list empty, so after {"name": "Ana"} the packed rows must unpack to nothing,
            // while [1, card, "x", null] must give four texts.
            const std::optional<Json> value = runTask(earlier.read(kReports));
            QList<QByteArray> texts;
            if (value && value->is_array())
                for (const Json& element : *value)
                    texts.append(json::dump(element));
            EXPECT_EQ(unpackedRows(runTask(database.packedRows(kReports))), texts);
            EXPECT_EQ(runTask(readSavedList(database, kReports)).records,
                      savedListOf(runTask(earlier.rows(kReports))).records);
        }
    }
}

// A preferences file written by today's code: every record of every section is in the tables
// after the first use, the sections are gone from the file and its settings stay.
TEST(ReportCardStore, TheFirstUseMovesEverySectionOutOfThePreferencesFile) {
    test::TempDatabase file;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("preferences.ini"));
    const QString otherScope = QStringLiteral(R"(["u-2","t-1","c-1"])");
    QList<Json> reports;
    // Integer division gives five reports in a row to each learner: rc-0 to rc-4 belong to
    // learner-0 and rc-2499 to learner-499. The ids are unique, so a lost or repeated row shows
    // up.
    for (int n = 0; n < 2500; ++n)
        reports.append(storedCard("rc-" + std::to_string(n), "learner-" + std::to_string(n / 5)));
    const Json workflow = Json::array({Json{{"workflow_key", "remote:r-1"}, {"status", "assigned"}},
                                       Json{{"workflow_key", "local:7"}, {"status", "removed"}}});
    // An object and not a list, so the move also has to carry a value that has no elements.
    const Json learner = Json{{"name", "Ana"}, {"grade", 3}};
    std::map<QString, Json> written;
    {
        // The block ends the life of this preferences object before the file is opened again
        // below, as between two runs of the app.
        const auto earlier = makeSettingsPreferences(ini);
        runTask(earlier->setString(QStringLiteral("language"), QStringLiteral("af")));
        const ReportCardCache centre(earlier.get(), kSyncScope, kCentre);
        runTask(centre.writeRows(kReports, reports));
        runTask(centre.write(QStringLiteral("catchup-workflow-v2"), workflow));
        const ReportCardCache ana(earlier.get(), kSyncScope, QStringLiteral("ana"));
        runTask(ana.write(QStringLiteral("student"), learner));
        const ReportCardCache other(earlier.get(), otherScope, kCentre);
        runTask(other.writeRows(kReports, reports.mid(0, 3)));
        // Takes what the file really holds as the expected values. "language" lacks the section
        // prefix and is left out.
        for (const QString& key : earlier->keys())
            if (key.startsWith(QLatin1String(kSectionKeyPrefix)))
                written[key] = *json::parse(earlier->getString(key)->toUtf8());
    }
    // Reports, workflow, student and the other scope's reports make four. Without this check an
    // empty map would let the comparison loop below pass without comparing anything.
    ASSERT_EQ(written.size(), 4u);

    const auto prefs = makeSettingsPreferences(ini);
    const auto sections = databaseSections(file.helper(), prefs.get());
    const ReportCardCache centre(sections, kSyncScope, kCentre);
    // This first read sets off the move, so it has to come before the row counts, which do not go
    // through the cache.
    EXPECT_EQ(runTask(centre.rows(kReports)), reports);

    EXPECT_EQ(rowsIn(file, centre.keyOf(kReports)), 2500);
    QList<QByteArray> texts;
    for (const Json& r : reports)
        texts.append(json::dump(r));
    EXPECT_EQ(unpackedRows(runTask(centre.packedRows(kReports))), texts) << "a page at a time";
    EXPECT_EQ(runTask(readSavedList(centre, kReports)).records, savedListOf(reports).records)
        << "read over several turns, in the list's order";
    // This cache is built only to get its key and is never read, so its 3 rows must have come over
    // with the first read of the other scope.
    EXPECT_EQ(rowsIn(file, ReportCardCache(sections, otherScope, kCentre).keyOf(kReports)), 3);
    for (const auto& [key, value] : written)
        EXPECT_EQ(runTask(sections->value(key)), value) << key.toStdString();
    const QSettings after(ini, QSettings::IniFormat);
    for (const QString& key : after.allKeys())
        EXPECT_FALSE(key.startsWith(QLatin1String(kSectionKeyPrefix))) << key.toStdString();
    EXPECT_EQ(after.value(QStringLiteral("language")).toString(), u"af");
}

namespace {

// Preferences whose removals do not happen, as when the run ends between the commit and them.
class KeepingPreferences : public Preferences {
public:
    // Public, and shared by every read and write, so only removal behaves differently from
    // ordinary memory preferences.
    std::shared_ptr<Preferences> inner = makeMemoryPreferences();
    bool removals = false;

    std::optional<QVariant> value(const QString& key) const override { return inner->value(key); }
    QStringList keys() const override { return inner->keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        return inner->setValue(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override {
        // Answers false without touching inner, so the key stays readable.
        if (!removals)
            co_return false;
        auto gone = inner->remove(std::move(key));
        co_return co_await std::move(gone);
    }
};

} // namespace

// Rows committed but the preferences kept (a kill between the two): the next run moves again,
// which duplicates nothing and keeps what changed since; a commit that fails leaves the
// preferences whole for the next use.
TEST(ReportCardStore, AMoveThatDidNotFinishIsMovedAgainNeverLost) {
    test::TempDatabase file;
    const auto prefs = std::make_shared<KeepingPreferences>();
    const QList<Json> reports = {storedCard("a", "ana"), storedCard("b", "ben")};
    runTask(ReportCardCache(prefs.get(), kSyncScope, kCentre).writeRows(kReports, reports));
    const QStringList keys = prefs->keys();

    {
        // Holds the database file from outside until the block ends; the caches built after it can
        // write again.
        test::ExternalLock lock(file.path());
        ASSERT_TRUE(lock.held());
        const ReportCardCache locked(databaseSections(file.helper(), prefs.get()), kSyncScope,
                                     kCentre);
        // The preferences do hold the reports, but a failed move answers with no value and not
        // with the old copy.
        EXPECT_EQ(runTask(locked.read(kReports)), std::nullopt);
        EXPECT_EQ(prefs->keys(), keys) << "nothing committed, nothing removed";
    }

    const ReportCardCache first(databaseSections(file.helper(), prefs.get()), kSyncScope, kCentre);
    EXPECT_EQ(runTask(first.rows(kReports)), reports);
    EXPECT_EQ(prefs->keys(), keys);
    // Goes into the tables only. The preferences still hold the two old reports, which makes them
    // out of date for the second move.
    runTask(rememberInstitutionReportChange(first, storedRecord("c", "cai", "after the move")));

    prefs->removals = true;
    // New sections over the same file and preferences stand for the next run.
    const ReportCardCache next(databaseSections(file.helper(), prefs.get()), kSyncScope, kCentre);
    const QList<Json> now = runTask(next.rows(kReports));
    // Two moved reports and one added later. Overwriting with the old copy would give 2, and
    // appending it again would give 5.
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now.last().value("title", ""), "after the move");
    EXPECT_EQ(rowsIn(file, next.keyOf(kReports)), 3);
    EXPECT_TRUE(prefs->keys().isEmpty());
}
