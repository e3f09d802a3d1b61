// The learner operations of DBHelper: reading, creating, changing and deleting learner rows, the
// lesson settings patch and snapshot, and the merge of a server learner.

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/sql_internal.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/lesson_sections.h"
#include "app/utils/student_asset_utils.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace tessaly::db {

namespace {

const QString kStudents = QStringLiteral("students");

QString nowText() {
    return formatLocalTimestamp(QDateTime::currentDateTime());
}

// The test for "may be filled in": the lesson defaults and a patch limited to blank columns write
// over a value only when this is true, so text of nothing but spaces counts as empty.
bool blank(const QVariant& v) {
    return trimmedText(v).isEmpty();
}

// The columns updateStudentBySlug may write.
const QStringList& editableColumns() {
    // Keys outside this list are dropped by updateStudentInTx without an error. The slug,
    // studentNumber, status and updated_at are not in it, so an ordinary edit cannot rename a
    // learner or change its state. A new editable column must be added here as well as to the
    // table.
    static const QStringList columns =
        QStringLiteral(
            "online_lesson_sections name school_grade learning_language birth_date franchise_id "
            "online_access online_language online_level online_story online_story_label "
            "online_reading_speed online_reading_method online_spelling_speed online_ticket_group "
            "online_ticket_speed online_ticket_type online_ticket_selected online_columns "
            "online_percep_columns online_percep_reading online_percep_reading_speed "
            "online_percep_reading_method online_percep_spelling online_percep_spelling_speed "
            "online_percep_spelling_adv online_percep_spelling_adv_speed online_eye_kinetics "
            "online_eye_kinetics_program narration_enabled narration_language preferred_wpm "
            "tested_reading_speed tested_percep_reading_wpm avatar guardian_slug parent_slug")
            .split(QLatin1Char(' '));
    return columns;
}

// "UPDATE students SET a = ?, b = ? WHERE slug = ?" over checked column names.
int updateColumns(const WriteTx& tx, const QVariantMap& values, const QString& slug) {
    // The keys become part of the SQL text, so they are checked before any of it is built. Callers
    // must pass at least one value: an empty map would leave SET without a column, which is no
    // valid statement.
    checkStudentColumns(values);
    QStringList sets;
    QVariantList args;
    // The map's key order makes the text depend on the set of columns alone, which is what lets
    // learners with the same changed columns share a prepared statement.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets.append(it.key() + QStringLiteral(" = ?"));
        args.append(it.value());
    }
    // Bound last because the WHERE placeholder comes last. It is the slug the row has now; values
    // may hold a different new slug, as when createStudent updates a row found by its number.
    args.append(slug);
    // Learners merged together mostly change the same columns: one prepared statement serves them.
    return tx.execRepeated(QStringLiteral("UPDATE students SET ") +
                               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE slug = ?"),
                           args);
}

std::optional<SqlRow> firstRow(const SqlRows& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// One learner may match by slug and another by number. There is no ORDER BY, so which of the two
// comes back is left to the database; MergeReads declines to answer in that case for this reason.
std::optional<SqlRow> rowBySlugOrNumber(const ReadTx& tx, const QString& slug,
                                        const QString& number) {
    return firstRow(tx.select(
        QStringLiteral("SELECT * FROM students WHERE slug = ? OR studentNumber = ? LIMIT 1"),
        {slug, number}));
}

QString debugList(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Reduces ids kept as numbers or as text to one form for comparing: " 42 " and 42 both give 42,
// while an unset value or "abc" gives -1, which the merge reads as no parent.
qint64 parentIdOf(const QVariant& v) {
    if (!isSet(v))
        return -1;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

// ---- follow-ups ------------------------------------------------------------------------------

void DBHelper::setLearnerRosterHook(LearnerRosterHook hook) {
    // Replaces any hook set before. Without one, tellRoster only writes a log line.
    rosterHook_ = std::move(hook);
}

void DBHelper::setLearnerOutboxScope(OutboxScopeSource source) {
    learnerOutboxScope_ = std::move(source);
}

// Runs with the open transaction, so whatever the mark writes through tx is kept or rolled back
// together with the learner change. It is optional: with no mark configured the change goes ahead
// unmarked.
void DBHelper::markLearnerChangeInTx(const WriteTx& tx, RosterChange change,
                                     const QString& slug) const {
    if (options_.learnerChangeMark)
        options_.learnerChangeMark(tx, change, slug);
}

// Called after the write has been awaited, when the learner row is already stored. An exception
// from the hook is therefore logged and goes no further: the caller must not take a stored change
// for a failed one.
void DBHelper::tellRoster(RosterChange change, const QString& slug,
                          const std::optional<QString>& franchiseId) const {
    if (rosterHook_) {
        try {
            rosterHook_(change, slug, franchiseId);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("[centre.roster] ") + logErrorText(std::make_exception_ptr(e)));
        }
        return;
    }
    debugLog(
        QStringLiteral("[centre.roster] no cloud roster is connected: ") +
        (change == RosterChange::Push ? QStringLiteral("push") : QStringLiteral("deactivation")) +
        QStringLiteral(" of ") + slug + QStringLiteral(" not sent"));
}

// The mirror coroutine takes its parameters by value, so it may outlive the references passed in
// here.
void DBHelper::startSettingsMirror(const QString& slug, const QVariantMap& changes) {
    // Runs on by itself: its outcome never changes the change that started it.
    async::detach(QStringLiteral("settings.mirror"),
                  _mirrorStudentSettingsSnapshotBySlug(slug, changes));
}

// ---- reads -----------------------------------------------------------------------------------

QCoro::Task<SqlRows> DBHelper::getStudentBySlug(QString slug) {
    SqlRows rows;
    // A failed read is logged and answered as an empty list, so callers cannot tell it from a
    // learner who does not exist. The other learner lookups here let the exception through.
    try {
        auto read = this->read([&slug](ReadTx& tx) {
            return tx.select(QStringLiteral("SELECT * FROM students WHERE slug = ? LIMIT 1"),
                             {slug});
        });
        rows = co_await std::move(read);
    } catch (...) {
        debugLog(QStringLiteral("getStudentBySlug failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return rows;
}

QCoro::Task<SqlRows> DBHelper::getStudentsBySlugs(QStringList keys) {
    keys.removeDuplicates();
    // Returns before any SQL is built, since with no keys both IN lists would be empty.
    if (keys.isEmpty())
        co_return SqlRows{};
    auto read = this->read([&keys](ReadTx& tx) {
        const QString marks = placeholders(int(keys.size()));
        QVariantList args;
        // The statement holds the list of marks twice, for slug and for studentNumber, so the keys
        // are bound twice in the same order. Keys a and b give four marks and the arguments a, b,
        // a, b.
        for (int pass = 0; pass < 2; ++pass)
            for (const QString& key : keys)
                args.append(key);
        return tx.select(QStringLiteral("SELECT * FROM students WHERE slug IN (") + marks +
                             QStringLiteral(") OR studentNumber IN (") + marks + QLatin1Char(')'),
                         args);
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<QVariantMap>> DBHelper::getStudentByNumber(QString key) {
    // Despite the method's name the key may be a slug too. The answer is the stored row with its
    // lesson defaults filled in and the statistics added under "stats"; neither addition is
    // written back to the table.
    auto read = this->read([&key](ReadTx& tx) {
        return firstRow(
            tx.select(QStringLiteral("SELECT * FROM students WHERE slug = ? OR studentNumber = ?"),
                      {key, key}));
    });
    const std::optional<SqlRow> row = co_await std::move(read);
    if (!row)
        co_return std::nullopt;
    auto normalise = _normalizeStudentLessonDefaults(*row);
    QVariantMap learner = co_await std::move(normalise);
    // Results are kept under the slug: a learner found by number has them there.
    auto stats = getStudentStats(row->value(QStringLiteral("slug")).toString());
    learner.insert(QStringLiteral("stats"), co_await std::move(stats));
    std::optional<QVariantMap> answer = learner;
    co_return answer;
}

namespace {
// Centre ids may be text in the INTEGER column: compare both sides as trimmed text.
const QString kOfCentre =
    QStringLiteral(" FROM students WHERE TRIM(CAST(franchise_id AS TEXT)) = ?");
} // namespace

QCoro::Task<SqlRows> DBHelper::getStudentsForFranchise(QString franchiseId) {
    // The SQL trims the stored side only, so the argument is trimmed here: " 12 " then finds rows
    // holding 12 or "12 ".
    const QString centre = franchiseId.trimmed();
    auto read = this->read([&centre](ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT *") + kOfCentre +
                             QStringLiteral(" ORDER BY name ASC"),
                         {centre});
    });
    co_return co_await std::move(read);
}

// Selects the same learners as getStudentsForFranchise through the shared condition, without
// loading whole rows for callers that only need the keys.
QCoro::Task<SqlRows> DBHelper::getStudentKeysForFranchise(QString franchiseId) {
    const QString centre = franchiseId.trimmed();
    auto read = this->read([&centre](ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT slug, studentNumber") + kOfCentre, {centre});
    });
    co_return co_await std::move(read);
}

QCoro::Task<void> DBHelper::debugDumpStudent(QString key) {
    if (key.isEmpty()) {
        debugLog(QStringLiteral("⚠️ debugDumpStudent called with empty slug"));
        co_return;
    }
    // The key is tried as slug and as number, so either can be given.
    auto read = this->read([&key](ReadTx& tx) { return rowBySlugOrNumber(tx, key, key); });
    const std::optional<SqlRow> row = co_await std::move(read);
    if (!row) {
        debugLog(QStringLiteral("⚠️ Student ") + key + QStringLiteral(" missing locally."));
        co_return;
    }
    debugLog(QStringLiteral("🔍 Student ") + key + QStringLiteral(" => franchise=") +
             row->value(QStringLiteral("franchise_id")).toString() + QStringLiteral(" status=") +
             row->value(QStringLiteral("status")).toString() + QStringLiteral(" online_access=") +
             row->value(QStringLiteral("online_access")).toString() +
             QStringLiteral(" updated_at=") + row->value(QStringLiteral("updated_at")).toString());
}

// ---- lesson defaults -------------------------------------------------------------------------

QCoro::Task<QVariantMap> DBHelper::_normalizeStudentLessonDefaults(QVariantMap row) {
    using namespace utils;
    // Works on its own copy of the row and stores nothing. The learning language is replaced by
    // its canonical form, or English when none is recognised, because the defaults below are
    // looked up by language and level and need both in canonical form.
    const QString language =
        DropdownSafe::canonicalLanguage(trimmedText(row.value(QStringLiteral("learning_language"))))
            .value_or(QStringLiteral("English"));
    row.insert(QStringLiteral("learning_language"), language);
    // Unlike the learning language, an online language already present is kept as it is; only a
    // blank one takes the canonical value.
    if (blank(row.value(QStringLiteral("online_language"))))
        row.insert(QStringLiteral("online_language"), language);
    // The limits passed are 1 and 14. A level the parser gives no value for becomes "1", so the
    // lookup below has a level to work with.
    const QString level = DropdownSafe::parseLevelToCanonical(
                              trimmedText(row.value(QStringLiteral("online_level"))), 1, 14)
                              .value_or(QStringLiteral("1"));
    row.insert(QStringLiteral("online_level"), level);

    auto resolving = StudentLessonDefaults::resolve(language, level);
    const StudentLessonDefaults defaults = co_await std::move(resolving);

    const QString storyKey = QStringLiteral("online_story");
    const QString labelKey = QStringLiteral("online_story_label");
    const QString story = row.value(storyKey).toString();
    // A bracket marks a story stored as display text instead of a bare code. When a code can be
    // taken from it, the code becomes the story and the whole text moves to the label, unless the
    // label already says something other than the code. When none can be taken, both stay as they
    // are.
    if (story.contains(QLatin1Char('('))) {
        const QString code = normalizeStorySlug(story);
        if (!code.isEmpty()) {
            row.insert(storyKey, code);
            const QString label = trimmedText(row.value(labelKey));
            if (label.isEmpty() || label == code)
                row.insert(labelKey, story.trimmed());
        }
    }
    const QString readingKey = QStringLiteral("online_percep_reading");
    for (const char* column :
         {"online_percep_reading", "online_percep_spelling", "online_percep_spelling_adv"}) {
        const QString key = QString::fromLatin1(column);
        const QString value = trimmedText(row.value(key));
        if (value.isEmpty())
            continue;
        // Only the reading column passes true as the second argument. An empty answer means no
        // code was recognised, and the stored text is then left alone.
        const QString code = normalizeLessonFileCode(value, key == readingKey);
        if (!code.isEmpty())
            row.insert(key, code);
    }
    // Stricter than the blank test used for the other columns: a reading other than ML51, ML52 or
    // ML53, in either case of letters, gives way to the default even when it is not blank. With no
    // default it stays.
    const QString reading = trimmedText(row.value(readingKey)).toUpper();
    if (reading != QLatin1String("ML51") && reading != QLatin1String("ML52") &&
        reading != QLatin1String("ML53") && defaults.perceptReading)
        row.insert(readingKey, *defaults.perceptReading);
    // Fills a gap only: a value already present wins, and a missing or empty default changes
    // nothing.
    auto fill = [&row](const QString& key, const std::optional<QString>& value) {
        if (blank(row.value(key)) && value && !value->isEmpty())
            row.insert(key, *value);
    };
    // The story goes first because the label on the next line falls back to whatever story the row
    // holds by then, a default just filled in included.
    fill(storyKey, defaults.story);
    fill(labelKey, trimmedText(row.value(storyKey)));
    fill(readingKey, defaults.perceptReading);
    fill(QStringLiteral("online_percep_spelling"), defaults.perceptSpelling);
    fill(QStringLiteral("online_percep_spelling_adv"), defaults.perceptSpellingAdv);
    // The label is still blank here only when the story is blank too. Copying it then makes sure
    // the row has a label key with the same empty value as the story.
    if (blank(row.value(labelKey)))
        row.insert(labelKey, row.value(storyKey));
    co_return row;
}

// ---- creating, changing, deleting ------------------------------------------------------------

QCoro::Task<qint64> DBHelper::createStudent(QVariantMap row) {
    // Refuses unknown columns before any default is added or the database is touched.
    checkStudentColumns(row);
    const QString slugKey = QStringLiteral("slug");
    const QString numberKey = QStringLiteral("studentNumber");
    // A missing slug is made from the clock in milliseconds, as "student_" and the number. This
    // has to come before the student number, which falls back to the slug.
    if (row.value(slugKey).toString().isEmpty())
        row.insert(slugKey, QString(QStringLiteral("student_") +
                                    QString::number(QDateTime::currentMSecsSinceEpoch())));
    if (!isSet(row.value(numberKey)) || row.value(numberKey).toString().isEmpty())
        row.insert(numberKey, row.value(slugKey).toString());
    // -1 is stored for no centre and no parent, the same value the merge of server learners treats
    // as not given.
    for (const char* column : {"franchise_id", "parent_id"})
        if (!isSet(row.value(QString::fromLatin1(column))))
            row.insert(QString::fromLatin1(column), -1);
    for (const char* column : {"created_at", "updated_at"})
        if (!isSet(row.value(QString::fromLatin1(column))))
            row.insert(QString::fromLatin1(column), nowText());

    struct Outcome {
        qint64 id = 0;
        // The found row as it was before the update. Its old slug is needed afterwards, because
        // the update may have replaced it.
        std::optional<SqlRow> found;
    };
    // The look-up and the write in one transaction, so two creations of one learner cannot
    // both insert.
    auto write = this->write([this, &row, &slugKey, &numberKey](WriteTx& tx) {
        // Both columns are seen to inside the transaction and ahead of the write, as the row may
        // name them.
        ensureColumn(tx.db_, kStudents, QStringLiteral("online_percep_spelling_adv"),
                     QStringLiteral("TEXT"));
        ensureColumn(tx.db_, kStudents, QStringLiteral("online_percep_spelling_adv_speed"),
                     QStringLiteral("TEXT"));
        Outcome out;
        out.found =
            rowBySlugOrNumber(tx, row.value(slugKey).toString(), row.value(numberKey).toString());
        const QString slug = row.value(slugKey).toString();
        if (!out.found) {
            out.id = tx.insert(kStudents, row, OnConflict::Replace).toLongLong();
        } else {
            // The update has to address the row by the slug it has now. Given slug "b" with number
            // 7 while the table holds slug "a" with number 7, the row "a" is found and renamed to
            // "b"; "a" is then marked for deactivation and "b" for a push.
            const QString foundSlug = out.found->value(slugKey).toString();
            updateColumns(tx, row, foundSlug);
            out.id = out.found->value(QStringLiteral("id")).toLongLong();
            // The found slug is gone from the table: so is anything kept under it.
            if (foundSlug != slug)
                markLearnerChangeInTx(tx, RosterChange::Deactivate, foundSlug);
        }
        if (!slug.trimmed().isEmpty())
            markLearnerChangeInTx(tx, RosterChange::Push, slug);
        return out;
    });
    // The roster and the settings mirror are told only after this has returned, so a failed write
    // throws here and nothing is announced.
    const Outcome out = co_await std::move(write);

    // The whole map went onto a found row, its slug too: the follow-ups name the row as it is
    // now, not the slug it was found by.
    const QString slug = row.value(slugKey).toString();
    if (out.found)
        debugLog(QStringLiteral("♻️ Deduped createStudent onto existing row slug=") +
                 out.found->value(slugKey).toString() + QStringLiteral(" studentNumber=") +
                 out.found->value(numberKey).toString());
    if (!slug.trimmed().isEmpty()) {
        const QVariant centre = row.value(QStringLiteral("franchise_id"));
        tellRoster(RosterChange::Push, slug, !isSet(centre) ? QString() : centre.toString());
        startSettingsMirror(slug, row);
    }
    const qint64 id = out.id;
    co_return id;
}

// Made for callers that already have a transaction open: it changes the row and marks the change,
// but tells neither the roster nor the mirror. Those follow-ups belong after the commit, and
// updateStudentBySlug sees to them.
int DBHelper::updateStudentInTx(WriteTx& tx, const QString& slug, const QVariantMap& changes) {
    ensureColumn(tx.db_, kStudents, QStringLiteral("online_story_label"), QStringLiteral("TEXT"));
    ensureColumn(tx.db_, kStudents, QStringLiteral("online_lesson_sections"),
                 QStringLiteral("TEXT"));
    QVariantMap kept;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (editableColumns().contains(it.key()))
            kept.insert(it.key(), it.value());
    // Zero is also the answer for a slug that matches no row. Returning here keeps an empty map
    // away from updateColumns, which needs at least one column.
    if (kept.isEmpty()) {
        debugLog(QStringLiteral("⚠️ No valid fields to update for slug: ") + slug);
        return 0;
    }
    const int count = updateColumns(tx, kept, slug);
    // A slug that matched no learner leaves no mark, so no push is recorded for a row that is not
    // there.
    if (count > 0)
        markLearnerChangeInTx(tx, RosterChange::Push, slug);
    debugLog(QStringLiteral("✅ updateStudentBySlug: Updated ") + QString::number(count) +
             QStringLiteral(" row(s) for slug: ") + slug);
    return count;
}

// lock is for callers already inside the write lock, such as saveStudentDashboardSettings, which
// hand over their own token; it goes to withDbWriteLock together with the work. The count answered
// is the number of rows updated, and the follow-ups run only when it is above 0.
QCoro::Task<int> DBHelper::updateStudentBySlug(QString slug, QVariantMap changes,
                                               bool mirrorSettings, const DbLockToken* lock) {
    auto locked = withDbWriteLock(
        [this, slug, changes](const DbLockToken&) -> QCoro::Task<int> {
            auto write = this->write([this, &slug, &changes](WriteTx& tx) {
                return updateStudentInTx(tx, slug, changes);
            });
            co_return co_await std::move(write);
        },
        lock);
    const int count = co_await std::move(locked);
    if (count > 0) {
        tellRoster(RosterChange::Push, slug);
        if (mirrorSettings) {
            // Filtered again with the list the write used, so the mirror is told of the columns
            // that were written and not of keys that were dropped.
            QVariantMap kept;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                if (editableColumns().contains(it.key()))
                    kept.insert(it.key(), it.value());
            startSettingsMirror(slug, kept);
        }
    }
    co_return count;
}

QCoro::Task<void> DBHelper::updateStudentOnlineStoryLevel(QString level, QString slug,
                                                          QString story) {
    QVariantMap changes;
    changes.insert(QStringLiteral("online_level"), level);
    changes.insert(QStringLiteral("online_story"), story);
    // The story's text serves as its label too, so the label of the earlier story does not stay
    // beside the new one.
    changes.insert(QStringLiteral("online_story_label"), story);
    auto write = this->write([&](WriteTx& tx) {
        if (updateColumns(tx, changes, slug) > 0)
            markLearnerChangeInTx(tx, RosterChange::Push, slug);
    });
    co_await std::move(write);
    tellRoster(RosterChange::Push, slug);
    startSettingsMirror(slug, changes);
}

QCoro::Task<void> DBHelper::deleteStudentBySlug(QString slug) {
    // The delete and its mark share one transaction: a learner is not removed without the
    // deactivation being recorded, nor the reverse. The statement names only the students table.
    auto write = this->write([this, &slug](WriteTx& tx) {
        tx.exec(QStringLiteral("DELETE FROM students WHERE slug = ?"), {slug});
        markLearnerChangeInTx(tx, RosterChange::Deactivate, slug);
    });
    co_await std::move(write);
    tellRoster(RosterChange::Deactivate, slug);
}

// ---- lesson settings patch and snapshot ------------------------------------------------------

QCoro::Task<void> DBHelper::_patchStudentOnlineSettingsUnlocked(bool onlyBlank, QVariantMap patch,
                                                                QString slug,
                                                                const DbLockToken& lock) {
    // This method takes no lock of its own, so the token is the caller's proof of holding it. The
    // check is made against this very helper: a token held for another one is refused before
    // anything is written.
    if (!lock.heldFor(*this))
        throw TessalyException(
            QStringLiteral("Applying lesson settings needs the database write lock."));
    auto write =
        this->write([&](WriteTx& tx) { patchOnlineSettingsInTx(tx, onlyBlank, patch, slug); });
    co_await std::move(write);
}

// An empty object means there was nothing to take a snapshot of, either no slug or no such row.
// Callers test for that with empty() and then write nothing, so a deleted learner does not get a
// settings row of empty values.
Json DBHelper::buildSnapshotInTx(const ReadTx& tx, const QString& slug) {
    Json snapshot = Json::object();
    if (slug.isEmpty())
        return snapshot;
    const auto row = firstRow(
        tx.select(QStringLiteral("SELECT * FROM students WHERE slug = ? LIMIT 1"), {slug}));
    if (!row)
        return snapshot;
    auto copy = [&](const char* column) {
        snapshot[column] = jsonFromVariant(row->value(QString::fromLatin1(column)));
    };
    for (const char* column : {"name",
                               "avatar",
                               "school_grade",
                               "birth_date",
                               "online_access",
                               "learning_language",
                               "narration_enabled",
                               "narration_language",
                               "preferred_wpm",
                               "online_level",
                               "online_story",
                               "online_story_label",
                               "online_reading_speed",
                               "online_reading_method",
                               "online_spelling_speed",
                               "online_percep_reading",
                               "online_percep_reading_speed",
                               "online_percep_reading_method",
                               "online_percep_spelling",
                               "online_percep_spelling_speed",
                               "online_percep_spelling_adv",
                               "online_percep_spelling_adv_speed",
                               "online_ticket_group",
                               "online_ticket_speed",
                               "online_ticket_type",
                               "online_ticket_selected"})
        copy(column);
    const QVariant sections = row->value(QStringLiteral("online_lesson_sections"));
    // This key has three states: absent when nothing is stored, null when the stored value cannot
    // be parsed, and an array of ids otherwise. Unlike the copied columns it goes under a name of
    // its own, lessonSections.
    if (isSet(sections)) {
        const auto ids = play::parseLessonSections(sections);
        Json list = ids ? Json::array() : Json(nullptr);
        if (ids)
            for (const QString& id : *ids)
                list.push_back(json::toStd(id));
        snapshot["lessonSections"] = list;
    }
    for (const char* column : {"tested_reading_speed", "tested_percep_reading_wpm",
                               "online_columns", "online_percep_columns"})
        copy(column);
    return snapshot;
}

QCoro::Task<Json> DBHelper::_buildStudentSettingsSnapshot(QString slug) {
    auto read = this->read([&slug](ReadTx& tx) { return buildSnapshotInTx(tx, slug); });
    co_return co_await std::move(read);
}

async::OwnedTask DBHelper::_mirrorStudentSettingsSnapshotBySlug(QString slug, QVariantMap changes) {
    // Trimmed because the slug becomes the key of the settings row and of the outbox row. A blank
    // one ends the task without writing.
    slug = slug.trimmed();
    if (slug.isEmpty())
        co_return;
    // The task runs detached with nobody waiting for it, so each failure is caught, kept here and
    // written to the log at the end.
    std::exception_ptr failure;
    try {
        // Resolved before the write begins, because it has to be awaited and nothing may be
        // awaited while a transaction is open.
        auto resolving = resolveLearnerOutboxScope();
        const std::optional<QString> scope = co_await std::move(resolving);
        // The snapshot row and its outbox row land together or not at all.
        auto write = this->write([&](WriteTx& tx) {
            const Json snapshot = buildSnapshotInTx(tx, slug);
            if (snapshot.empty())
                return;
            QVariantMap settings;
            settings.insert(QStringLiteral("student_slug"), slug);
            settings.insert(QStringLiteral("json"), QString::fromUtf8(json::dump(snapshot)));
            // Milliseconds since the epoch, unlike updated_at in students, which holds local
            // date-time text.
            settings.insert(QStringLiteral("updated_at"), QDateTime::currentMSecsSinceEpoch());
            tx.insert(QStringLiteral("student_settings"), settings, OnConflict::Replace);
            // Until this outbox row is done, mergeLearner finds it by its type, slug and operation
            // and lets the learner's local values stand against the server's. Changing any of
            // these texts means changing the two queries that look for them.
            _queueSync(tx, slug, QStringLiteral("student"), QStringLiteral("SAVE_STUDENT_SETTINGS"),
                       mapSnapshotToIdentity(snapshot, changes), scope);
        });
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        debugLog(QStringLiteral("⚠️ failed to mirror student settings to cloud for ") + slug +
                 QStringLiteral(": ") + logErrorText(failure));
}

QCoro::Task<int> DBHelper::saveStudentDashboardSettings(QVariantMap changes, QString studentSlug) {
    if (studentSlug.isEmpty())
        co_return 0;
    // The lock is held over the update, the snapshot and the read-back, so another writer that
    // takes the lock cannot get in between and the snapshot matches the update just made. The
    // lambda keeps its own copies of the changes and the slug.
    auto locked = withDbWriteLock([this, changes,
                                   studentSlug](const DbLockToken& token) -> QCoro::Task<int> {
        auto ensure = ensureTablesExist();
        co_await std::move(ensure);
        // Mirroring is switched off because the snapshot is stored a few lines below, within the
        // same lock. The token is passed on since this code already holds the lock the update asks
        // for.
        auto update = updateStudentBySlug(studentSlug, changes, false, &token);
        const int count = co_await std::move(update);
        auto write = this->write([&studentSlug](WriteTx& tx) {
            // Read from the table after the update, not built from changes: it therefore holds the
            // complete settings, and only what was really stored. This write puts the snapshot in
            // student_settings and queues nothing for the server.
            const Json snapshot = buildSnapshotInTx(tx, studentSlug);
            if (snapshot.empty())
                return;
            QVariantMap settings;
            settings.insert(QStringLiteral("student_slug"), studentSlug);
            settings.insert(QStringLiteral("json"), QString::fromUtf8(json::dump(snapshot)));
            settings.insert(QStringLiteral("updated_at"), QDateTime::currentMSecsSinceEpoch());
            tx.insert(QStringLiteral("student_settings"), settings, OnConflict::Replace);
        });
        co_await std::move(write);
        debugLog(QStringLiteral("💾 [saveStudentDashboardSettings] slug=") + studentSlug +
                 QStringLiteral(" keys=") + debugList(changes.keys()) +
                 QStringLiteral(" updated=") + QString::number(count));
        // Reads the ticket columns back for the log alone. The settings are already stored, so a
        // failure here is logged and the count is still returned.
        try {
            auto read = this->read([&studentSlug](ReadTx& tx) {
                return tx.select(QStringLiteral("SELECT online_ticket_group, online_ticket_speed, "
                                                "online_ticket_type, online_ticket_selected FROM "
                                                "students WHERE slug = ?"),
                                 {studentSlug});
            });
            const SqlRows rows = co_await std::move(read);
            Json shown = Json::array();
            for (const SqlRow& row : rows)
                shown.push_back(jsonFromVariant(row));
            debugLog(QStringLiteral("🎟️ saved ticket row=") +
                     QString::fromUtf8(json::dump(shown)));
        } catch (...) {
            debugLog(QStringLiteral("🎟️ verify ticket save failed: ") +
                     logErrorText(std::current_exception()));
        }
        co_return count;
    });
    co_return co_await std::move(locked);
}

QCoro::Task<void> DBHelper::cacheStudentProfilePatch(QString slug, QVariantMap patch,
                                                     std::function<void()> guard) {
    // Checked before the lock is taken, and for the whole patch: one key other than the two
    // allowed refuses all of it.
    for (auto it = patch.cbegin(); it != patch.cend(); ++it)
        if (it.key() != QLatin1String("school_grade") &&
            it.key() != QLatin1String("learning_language"))
            throw InvalidArgumentException(
                QStringLiteral("Only grade and language can be edited."));
    auto locked = withDbWriteLock([this, slug, patch,
                                   guard](const DbLockToken&) -> QCoro::Task<void> {
        co_await open();
        // The guard lets the caller call the change off by throwing. It is asked here, after the
        // waits for the lock and for the database to open, and again inside the transaction just
        // before the first update, so a change of circumstances during those waits still stops the
        // write.
        if (guard)
            guard();
        auto write = this->write([&](WriteTx& tx) {
            const auto settings = firstRow(tx.select(
                QStringLiteral("SELECT * FROM student_settings WHERE student_slug = ? LIMIT 1"),
                {slug}));
            if (guard)
                guard();
            // An empty patch is allowed, but updateColumns needs at least one column.
            if (!patch.isEmpty())
                updateColumns(tx, patch, slug);
            // Without a stored snapshot only the learner row changes; none is created here.
            if (!settings)
                return;
            // A stored null counts as an empty object and so receives the patched keys. Text that
            // does not parse to an object is left untouched, while the update of the learner row
            // above still stands.
            const QVariant stored = settings->value(QStringLiteral("json"));
            auto object =
                json::parse((!isSet(stored) ? QStringLiteral("{}") : stored.toString()).toUtf8());
            if (!object || !object->is_object())
                return;
            const QString grade = QStringLiteral("school_grade");
            const QString language = QStringLiteral("learning_language");
            if (patch.contains(grade))
                (*object)["school_grade"] = jsonFromVariant(patch.value(grade));
            // Snapshots may name the language in two ways. "language" is written in any case, and
            // "learning_language", the name buildSnapshotInTx uses, only where it is already
            // present, so the two cannot disagree after the patch.
            if (patch.contains(language)) {
                (*object)["language"] = jsonFromVariant(patch.value(language));
                if (object->contains("learning_language"))
                    (*object)["learning_language"] = jsonFromVariant(patch.value(language));
            }
            tx.exec(QStringLiteral("UPDATE student_settings SET json = ? WHERE student_slug = ?"),
                    {QString::fromUtf8(json::dump(*object)), slug});
        });
        co_await std::move(write);
    });
    co_await std::move(locked);
}

// ---- server learner merge --------------------------------------------------------------------

namespace {

// The first key that is set wins, in this order. An empty answer means the payload named no
// learner in any of the three.
QString sourceSlugForLog(const QVariantMap& source) {
    for (const char* key : {"student_slug", "slug", "studentNumber"}) {
        const QVariant v = source.value(QString::fromLatin1(key));
        if (isSet(v))
            return v.toString();
    }
    return {};
}

// Learners merged many in one write: what each merge would read row by row, read once for all
// of them before the first. The merges write only learner rows, so the outbox and the settings
// snapshots read before stay true for the whole write. A learner row does not: once a merge may
// have changed which row a slug or number finds, or what it holds, the merges naming that slug or
// number read for themselves, as do those that would find two rows.
class MergeReads {
public:
    // mapped: each server learner as mapApiStudentToLocal maps it (none when it cannot be).
    MergeReads(const ReadTx& tx, const QList<std::optional<QVariantMap>>& mapped) {
        QStringList slugs;
        QStringList numbers;
        // A learner that could not be mapped adds no keys here and is not merged later, so the two
        // lists may be shorter than the batch.
        for (const std::optional<QVariantMap>& learner : mapped) {
            if (learner) {
                slugs.append(learner->value(QStringLiteral("slug")).toString());
                numbers.append(learner->value(QStringLiteral("studentNumber")).toString());
            }
        }
        // A read that fails leaves its part to each merge, which then fails (or not) alone.
        try {
            readRows(tx, slugs, numbers);
        } catch (const std::exception&) {
            rowsKnown_ = false;
        }
        try {
            readPending(tx);
        } catch (const std::exception&) {
            pendingKnown_ = false;
        }
        try {
            readSettings(tx, slugs);
        } catch (const std::exception&) {
            settingsKnown_ = false;
        }
    }

    // The row the lookup by slug or number would find, or none found; nothing when the merge
    // must look for itself.
    std::optional<std::optional<SqlRow>> existing(const QString& slug,
                                                  const QString& number) const {
        // The outer optional says whether the batch's reads can answer at all, the inner one
        // whether a row exists. Returning nullopt sends the merge to the database; it does not
        // mean that the learner is missing.
        if (!rowsKnown_ || touched_.contains(slug) || touched_.contains(number))
            return std::nullopt;
        const qsizetype bySlug = bySlug_.value(slug, -1);
        const qsizetype byNumber = byNumber_.value(number, -1);
        // With slug "a" at row 0 and number 7 at row 1, the two indexes differ and no answer is
        // given. When both point to one row, or only one is found, that row is the answer.
        if (bySlug >= 0 && byNumber >= 0 && bySlug != byNumber)
            return std::nullopt; // which of two the lookup finds is the database's to say
        const qsizetype at = bySlug >= 0 ? bySlug : byNumber;
        if (at < 0)
            return std::optional<SqlRow>();
        return std::optional<SqlRow>(rows_.at(at));
    }

    std::optional<bool> pending(const QString& slug) const {
        if (!pendingKnown_)
            return std::nullopt;
        // The set was read for the whole outbox and not just for this batch, so a slug that is not
        // in it really has no waiting settings change.
        return pending_.contains(slug);
    }

    // The stored snapshot's column as a lookup gives it: invalid when there is no row.
    std::optional<QVariant> settings(const QString& slug) const {
        if (!settingsKnown_)
            return std::nullopt;
        // A slug without a row gives an invalid variant, just as selectValue does, so the merge
        // can treat both sources alike.
        return settings_.value(slug);
    }

    // After a merge (stored, failed or rolled back): the slugs and numbers whose rows it may
    // have changed, added or renumbered.
    void merged(const QString& slug, const QString& number, const std::optional<SqlRow>& row) {
        // Marked whatever the outcome, which costs at most an extra lookup. If learner "a" goes
        // from number 7 to 9, then "a", 9 and the old 7 are all marked, and a later learner with
        // number 7 asks the database instead of getting the old row.
        touched_.insert(slug);
        touched_.insert(number);
        if (row) {
            touched_.insert(row->value(QStringLiteral("slug")).toString());
            touched_.insert(row->value(QStringLiteral("studentNumber")).toString());
        }
        // The row first read under this slug may carry a number that is neither the incoming one
        // nor that of the row just merged; it may have changed hands too.
        if (const qsizetype at = bySlug_.value(slug, -1); at >= 0)
            touched_.insert(rows_.at(at).value(QStringLiteral("studentNumber")).toString());
    }

private:
    // What mergeLearner and merged() read of a stored learner; its other columns would only be
    // converted and dropped.
    inline static const QString kMergedColumns = QStringLiteral(
        "id, slug, studentNumber, name, franchise_id, parent_id, guardian_slug, parent_slug, "
        "school_grade, birth_date, current_school, avatar, online_access");

    static bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

    // The keys as one bound JSON array, read back as text by json_each: a statement with a
    // placeholder per key costs SQLite time quadratic in their number to prepare.
    static QString keyList(const QStringList& keys) {
        // The keys a and b are bound as the single argument ["a","b"], so the statement's text
        // stays the same whatever the size of the batch.
        Json list = Json::array();
        for (const QString& key : keys)
            list.push_back(json::toStd(key));
        return QString::fromUtf8(json::dump(list));
    }

    void readRows(const ReadTx& tx, const QStringList& slugs, const QStringList& numbers) {
        const SqlRows found = tx.select(
            QStringLiteral("SELECT ") + kMergedColumns +
                QStringLiteral(" FROM students WHERE slug IN (SELECT value FROM json_each(?)) OR "
                               "studentNumber IN (SELECT value FROM json_each(?))"),
            {keyList(slugs), keyList(numbers)});
        for (const SqlRow& row : found) {
            // The maps compare keys as exact strings, while SQLite compares by column type, where
            // text and numbers may be treated differently. One row with keys of another kind
            // therefore gives up the whole set: returning leaves rowsKnown_ false, and what was
            // already entered is not used.
            const QVariant id = row.value(QStringLiteral("id"));
            const QVariant slug = row.value(QStringLiteral("slug"));
            const QVariant number = row.value(QStringLiteral("studentNumber"));
            // Anything but text (or no number) is compared as the database compares it.
            if (!isIntegerValue(id) || !isText(slug) || !(isText(number) || number.isNull()))
                return;
            // The size before the append is the index this row is about to get, so the append has
            // to stay last.
            bySlug_.insert(slug.toString(), rows_.size());
            // A row without a number can be found by its slug only.
            if (isText(number) && !number.isNull())
                byNumber_.insert(number.toString(), rows_.size());
            rows_.append(row);
        }
        // Set after the loop, once every row has passed the check above.
        rowsKnown_ = true;
    }

    void readPending(const ReadTx& tx) {
        // The IS NULL test is needed because NULL <> 'done' is not true in SQL, and a row without
        // a status would otherwise not count as waiting. The condition must stay the same as in
        // mergeLearner's own query, or single and batch merges would decide differently.
        const SqlRows found = tx.select(QStringLiteral(
            "SELECT DISTINCT entity_id FROM sync_queue WHERE entity_type = 'student' AND op = "
            "'SAVE_STUDENT_SETTINGS' AND (status IS NULL OR status <> 'done')"));
        for (const SqlRow& row : found) {
            const QVariant id = row.value(QStringLiteral("entity_id"));
            if (!isText(id))
                return;
            pending_.insert(id.toString());
        }
        pendingKnown_ = true;
    }

    void readSettings(const ReadTx& tx, const QStringList& slugs) {
        const SqlRows found =
            tx.select(QStringLiteral("SELECT student_slug, json FROM student_settings WHERE "
                                     "student_slug IN (SELECT value FROM json_each(?))"),
                      {keyList(slugs)});
        for (const SqlRow& row : found) {
            const QVariant slug = row.value(QStringLiteral("student_slug"));
            // As with the other reads, an unexpected kind of key leaves the flag false and each
            // merge looks up its snapshot for itself.
            if (!isText(slug))
                return;
            settings_.insert(slug.toString(), row.value(QStringLiteral("json")));
        }
        settingsKnown_ = true;
    }

    SqlRows rows_;
    // Both maps hold indexes into rows_ and not rows, so comparing two indexes is enough to tell
    // whether slug and number mean the same learner.
    QHash<QString, qsizetype> bySlug_;
    QHash<QString, qsizetype> byNumber_;
    QSet<QString> touched_;
    QSet<QString> pending_;
    QHash<QString, QVariant> settings_;
    // Each flag guards its own container. They are separate so that one failed read, say of the
    // outbox, does not throw away the other two.
    bool rowsKnown_ = false;
    bool pendingKnown_ = false;
    bool settingsKnown_ = false;
};

void patchOnlineSettings(WriteTx& tx, bool onlyBlank, const QVariantMap& patch,
                         const QString& slug) {
    if (slug.isEmpty() || patch.isEmpty())
        return;
    checkStudentColumns(patch);
    QVariantMap kept = patch;
    // Decided column by column: for a patch of level 3 and story "x" on a row with level 5 and a
    // blank story, only the story is written. When no row is found the patch stays whole, and the
    // update then matches nothing.
    if (onlyBlank) {
        const auto row = firstRow(
            tx.select(QStringLiteral("SELECT * FROM students WHERE slug = ? LIMIT 1"), {slug}));
        if (row) {
            kept.clear();
            for (auto it = patch.cbegin(); it != patch.cend(); ++it)
                if (blank(row->value(it.key())))
                    kept.insert(it.key(), it.value());
        }
    }
    if (kept.isEmpty())
        return;
    // Added after the test for an empty patch, so a patch with nothing left to fill does not move
    // the learner's time of change.
    kept.insert(QStringLiteral("updated_at"), nowText());
    updateColumns(tx, kept, slug);
}

// One server learner, mapped by mapApiStudentToLocal, into the local table; reads: the batch's
// reads, none for a single merge.
bool mergeLearner(WriteTx& tx, const QVariantMap& source, const QVariantMap& mapped,
                  const QString& franchiseId, MergeReads* reads) {
    auto m = [&mapped](const char* key) { return mapped.value(QString::fromLatin1(key)); };
    const QString slug = m("slug").toString();
    const QString number = m("studentNumber").toString();
    const QString changeTime = nowText();
    // The centre named by the caller goes before the one in the payload, which counts only when
    // the caller gives none.
    const QString centre =
        franchiseId.trimmed().isEmpty() ? m("franchise_id").toString() : franchiseId.trimmed();
    const qint64 parentId = parentIdOf(m("parent_id"));
    QVariantMap patch = extractOnlinePatch(source);

    std::optional<std::optional<SqlRow>> known =
        reads ? reads->existing(slug, number) : std::nullopt;
    // Looks in the database when there are no batch reads or when they decline to answer. A known
    // answer of no row is taken as it is and saves the query.
    const std::optional<SqlRow> existing = known ? *known : rowBySlugOrNumber(tx, slug, number);
    // Whatever happens below, later merges no longer trust what was read of these rows.
    struct Touch {
        // The destructor does the marking, so it happens on each return and also when an exception
        // leaves the merge. It holds references, so the object must be declared after the
        // variables it refers to. The row is the one found before any change, and so still has the
        // old slug and number.
        MergeReads* reads;
        const QString& slug;
        const QString& number;
        const std::optional<SqlRow>& row;
        ~Touch() {
            if (reads)
                reads->merged(slug, number, row);
        }
    } touch{reads, slug, number, existing};
    std::optional<bool> knownPending = reads ? reads->pending(slug) : std::nullopt;
    // True while a settings change made on this device waits to be sent. The server's copy may
    // then be older than the local one, so further down it mostly fills blanks and does not
    // replace values.
    const bool pending =
        knownPending
            ? *knownPending
            : tx.selectValue(
                    QStringLiteral("SELECT 1 FROM sync_queue WHERE entity_type = 'student' AND "
                                   "entity_id = ? AND op = 'SAVE_STUDENT_SETTINGS' AND (status "
                                   "IS NULL OR status <> 'done') LIMIT 1"),
                    {slug})
                  .isValid();
    if (existing) {
        try {
            const std::optional<QVariant> knownSettings =
                reads ? reads->settings(slug) : std::nullopt;
            const QVariant stored =
                knownSettings ? *knownSettings
                              : tx.selectValue(QStringLiteral("SELECT json FROM student_settings "
                                                              "WHERE student_slug = ? LIMIT 1"),
                                               {slug});
            // Invalid means there is no snapshot row; a row whose json is null is valid and is
            // read as an empty object.
            if (stored.isValid()) {
                const auto object = json::parse(
                    (stored.isNull() ? QStringLiteral("{}") : stored.toString()).toUtf8());
                if (object && object->is_object()) {
                    const QVariantMap device =
                        extractOnlinePatchFromSettingsSnapshot(variantMapFromJson(*object));
                    // The device's snapshot wins for every key it holds.
                    for (auto it = device.cbegin(); it != device.cend(); ++it)
                        patch.insert(it.key(), it.value());
                }
            }
        } catch (const std::exception& e) {
            // An unusable snapshot costs only its own values. The merge goes on with the server's
            // settings.
            debugLog(QStringLiteral("[db] settings snapshot of ") + slug +
                     QStringLiteral(" ignored: ") + logErrorText(std::make_exception_ptr(e)));
        }
    }
    QString avatar = m("avatar").toString();
    if (avatar.isEmpty() && existing)
        avatar = normalizeAvatar(trimmedText(existing->value(QStringLiteral("avatar"))));
    // Remembered separately because a missing key converts to 0 just as a real "no access" may.
    // Only a payload that names the key may change the access of a stored learner.
    const bool hasAccessKey = source.contains(QStringLiteral("online_access"));
    qint64 access = m("online_access").toLongLong();
    if (existing && (pending || !hasAccessKey))
        access = trimmedText(existing->value(QStringLiteral("online_access"))).toLongLong();

    if (!existing) {
        QVariantMap row;
        for (const char* key :
             {"slug", "studentNumber", "name", "school_grade", "learning_language", "birth_date",
              "current_school", "status", "guardian_slug", "parent_slug", "unenrolled_at"})
            row.insert(QString::fromLatin1(key), m(key));
        row.insert(QStringLiteral("avatar"), avatar);
        row.insert(QStringLiteral("franchise_id"), centre);
        row.insert(QStringLiteral("online_access"), access);
        row.insert(QStringLiteral("parent_id"), parentId);
        row.insert(QStringLiteral("created_at"), changeTime);
        row.insert(QStringLiteral("updated_at"), changeTime);
        // The row goes in before its online settings, because the patch is an UPDATE and needs a
        // row to act on.
        tx.insert(kStudents, row, OnConflict::Replace);
        // Limited to blank columns, so what the insert has just set, such as the learning
        // language, is not replaced by the patch.
        patchOnlineSettings(tx, true, patch, slug);
        return true;
    }

    const SqlRow& row = *existing;
    auto rowText = [&row](const char* key) {
        return trimmedText(row.value(QString::fromLatin1(key)));
    };
    QVariantMap changes;
    // The name is taken from the raw payload, so a name the mapping may have supplied does not
    // replace a stored one. It is also the one value written over a filled column while a local
    // change is waiting.
    const QString sourceName = trimmedText(source.value(QStringLiteral("name")));
    if (!sourceName.isEmpty() && sourceName != rowText("name"))
        changes.insert(QStringLiteral("name"), sourceName);
    // An empty centre or "-1" means that none was given and must not take the learner out of the
    // stored one. The parent id below follows the same rule with -1.
    if (!pending && !centre.isEmpty() && centre != QLatin1String("-1") &&
        centre != rowText("franchise_id"))
        changes.insert(QStringLiteral("franchise_id"), centre);
    if (!pending && parentId != -1 &&
        parentId != parentIdOf(row.value(QStringLiteral("parent_id"))))
        changes.insert(QStringLiteral("parent_id"), parentId);
    for (const char* key : {"guardian_slug", "parent_slug", "school_grade", "birth_date",
                            "current_school", "studentNumber"}) {
        const QString value = m(key).toString();
        // With grade "3" stored and "4" from the server, the learner gets "4", but keeps "3" while
        // a local change waits. A blank stored grade takes "4" in both cases, and an empty server
        // value erases nothing.
        if (!value.isEmpty() && value != rowText(key) && (!pending || rowText(key).isEmpty()))
            changes.insert(QString::fromLatin1(key), value);
    }
    // The stored avatar is normalised before comparing, so the same picture written in another
    // form does not count as a change.
    if (!pending && !m("avatar").toString().isEmpty() &&
        m("avatar").toString() != normalizeAvatar(rowText("avatar")))
        changes.insert(QStringLiteral("avatar"), m("avatar"));
    if (!pending && hasAccessKey && access != rowText("online_access").toLongLong())
        changes.insert(QStringLiteral("online_access"), access);
    if (pending) {
        if (!changes.isEmpty()) {
            changes.insert(QStringLiteral("updated_at"), changeTime);
            updateColumns(tx, changes, slug);
        }
        // Comes after the changes because the patch reads the row again to see which columns are
        // blank, and one filled just above must not be filled a second time from the patch.
        patchOnlineSettings(tx, true, patch, slug);
        return true;
    }
    // The changes and the settings in one statement, the settings over the changes as a second
    // statement would write them.
    if (!patch.isEmpty()) {
        // Checked before the two maps are joined, so a bad settings column fails the merge with
        // nothing written for this learner.
        checkStudentColumns(patch);
        for (auto it = patch.cbegin(); it != patch.cend(); ++it)
            changes.insert(it.key(), it.value());
        changes.insert(QStringLiteral("updated_at"), changeTime);
    } else if (!changes.isEmpty()) {
        changes.insert(QStringLiteral("updated_at"), changeTime);
    }
    // With no differences and no settings there is nothing to write, and updated_at keeps its
    // value. The answer is still true, as the learner was handled.
    if (!changes.isEmpty())
        updateColumns(tx, changes, slug);
    return true;
}

} // namespace

void DBHelper::patchOnlineSettingsInTx(WriteTx& tx, bool onlyBlank, const QVariantMap& patch,
                                       const QString& slug) {
    // Gives the members of DBHelper the same routine that the merge calls directly, so both follow
    // one rule for blank columns.
    patchOnlineSettings(tx, onlyBlank, patch, slug);
}

bool DBHelper::mergeStudentInTx(WriteTx& tx, const QVariantMap& source,
                                const QString& franchiseId) {
    const auto mapped = mapApiStudentToLocal(source);
    // Passing no batch reads makes the merge query each thing itself, which suits a single
    // learner. A payload that cannot be mapped answers false and writes nothing.
    return mapped && mergeLearner(tx, source, *mapped, franchiseId, nullptr);
}

QCoro::Task<bool> DBHelper::upsertStudentFromApi(QVariantMap source, QString franchiseId) {
    // Tested before the lock is asked for, so an empty payload neither waits for other writers nor
    // opens a transaction.
    if (!mapApiStudentToLocal(source)) {
        debugLog(QStringLiteral("⚠️ upsertStudentFromApi skipped empty payload (slug=") +
                 sourceSlugForLog(source) + QLatin1Char(')'));
        co_return false;
    }
    auto locked =
        withDbWriteLock([this, source, franchiseId](const DbLockToken&) -> QCoro::Task<bool> {
            auto write = this->write([this, &source, &franchiseId](WriteTx& tx) {
                return mergeStudentInTx(tx, source, franchiseId);
            });
            co_return co_await std::move(write);
        });
    co_return co_await std::move(locked);
}

QCoro::Task<QList<bool>> DBHelper::upsertStudentsFromApi(QList<QVariantMap> sources,
                                                         QString franchiseId) {
    // Each learner mapped once, for the reads before the merges and for its merge.
    QList<std::optional<QVariantMap>> mapped;
    QList<bool> usable;
    mapped.reserve(sources.size());
    usable.reserve(sources.size());
    for (const QVariantMap& source : sources) {
        mapped.append(mapApiStudentToLocal(source));
        // The answer has one entry per source in the same order, so a caller can match results by
        // position; unusable payloads keep their place as false.
        usable.append(mapped.last().has_value());
        if (!usable.last())
            debugLog(QStringLiteral("⚠️ upsertStudentFromApi skipped empty payload (slug=") +
                     sourceSlugForLog(source) + QLatin1Char(')'));
    }
    // With nothing to merge, the list of false values is already the full answer, and no lock is
    // taken.
    if (!usable.contains(true))
        co_return usable;
    auto locked = withDbWriteLock([this, sources, mapped, franchiseId,
                                   usable](const DbLockToken&) -> QCoro::Task<QList<bool>> {
        auto write = this->write([&sources, &mapped, &franchiseId, &usable](WriteTx& tx) {
            QList<bool> stored = usable;
            // Built inside the transaction and before the first merge, so its reads describe the
            // tables as this write found them. It must outlive the loop, since it also gathers
            // which learners have been touched.
            MergeReads reads(tx, mapped);
            for (qsizetype i = 0; i < sources.size(); ++i) {
                if (!stored.at(i))
                    continue;
                try {
                    // Each learner has a savepoint of its own inside the one write: a failure
                    // undoes that learner alone and the rest are still stored. Three sources of
                    // which the second cannot be mapped and the third fails give true, false,
                    // false.
                    stored[i] = tx.savepoint([&sources, &mapped, &franchiseId, &reads,
                                              i](WriteTx& one) {
                        return mergeLearner(one, sources.at(i), *mapped.at(i), franchiseId, &reads);
                    });
                } catch (const std::exception& e) {
                    debugLog(QStringLiteral("[db] learner ") + sourceSlugForLog(sources.at(i)) +
                             QStringLiteral(" not merged: ") +
                             logErrorText(std::make_exception_ptr(e)));
                    // The assignment above did not take place when the merge threw, so the entry
                    // still holds the true it was given as a usable payload.
                    stored[i] = false;
                }
            }
            return stored;
        });
        co_return co_await std::move(write);
    });
    co_return co_await std::move(locked);
}

} // namespace tessaly::db
