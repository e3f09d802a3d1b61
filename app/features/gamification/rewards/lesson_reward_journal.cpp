/*
 * Keeps lesson reward sessions, original answers, section claims and outcomes in four database
 * tables. Each database operation first awaits ensureTables(), then runs one read or write lambda,
 * so the checks in a write see the same transaction as the change they allow. A session goes
 * through save() first, because answer(), readingRound(), completeSection() and complete() refuse
 * to work without its journal row. Section claims settle through settleSection(), the whole lesson
 * through complete() and then settle(). Repeating a step with the same content is accepted, while
 * content that contradicts a stored session, answer or completion is refused. The pending queries
 * find work that is recorded but not yet settled.
 */
#include "app/features/gamification/rewards/lesson_reward_journal.h"

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_recovery_gate.h"

namespace tessaly::gamification {

namespace {

// One row per session. completion stays NULL until complete() fills it, and settled is 0 while
// open, 1 once settled and -1 when declined. The pending queries depend on exactly these values.
constexpr const char* kJournalSchema =
    "CREATE TABLE IF NOT EXISTS rewards_lesson_journal (owner TEXT NOT NULL, slug TEXT NOT NULL, "
    "session_id TEXT NOT NULL, session TEXT NOT NULL, completion TEXT, settled INTEGER NOT NULL "
    "DEFAULT 0, PRIMARY KEY(owner, slug, session_id))";
// Holds the answers of the "spelling" module only, which is why the table has no module column.
// answerRows() and answer() both choose between this table and the next one by that module name,
// so the two choices must stay the same.
constexpr const char* kAnswersSchema =
    "CREATE TABLE IF NOT EXISTS rewards_lesson_answers (owner TEXT NOT NULL, slug TEXT NOT NULL, "
    "session_id TEXT NOT NULL, question_id INTEGER NOT NULL, answer TEXT NOT NULL, PRIMARY "
    "KEY(owner, slug, session_id, question_id))";
// Holds the answers of modules other than "spelling". The module is part of the primary key, so
// question 0 of "reading" and question 0 of "ticket" can exist side by side in one session.
constexpr const char* kModuleAnswersSchema =
    "CREATE TABLE IF NOT EXISTS rewards_lesson_module_answers (owner TEXT NOT NULL, slug TEXT NOT "
    "NULL, session_id TEXT NOT NULL, module TEXT NOT NULL, question_id INTEGER NOT NULL, answer "
    "TEXT NOT NULL, PRIMARY KEY(owner, slug, session_id, module, question_id))";
// One row per claimed section. The row's existence is the claim, and settled takes the same values
// 0, 1 and -1 as in the journal table. receipt can stay NULL even after settling, since
// settleSection() accepts a missing receipt.
constexpr const char* kSectionsSchema =
    "CREATE TABLE IF NOT EXISTS rewards_lesson_sections (owner TEXT NOT NULL, slug TEXT NOT NULL, "
    "session_id TEXT NOT NULL, module TEXT NOT NULL, receipt TEXT, settled INTEGER NOT NULL "
    "DEFAULT 0, PRIMARY KEY(owner, slug, session_id, module))";

// IF NOT EXISTS makes this repeatable, but it also means that a column added to a CREATE text does
// not reach a table that is already there.
void ensureLessonRewardTables(const db::SchemaTx& tx) {
    tx.exec(kJournalSchema);
    tx.exec(kAnswersSchema);
    tx.exec(kModuleAnswersSchema);
    tx.exec(kSectionsSchema);
}

// Throwing from inside a transaction lambda ends it before any later statement runs. These
// refusals are RewardStateError, while unreadable stored JSON is reported by decode() as
// RewardFormatError, so callers can tell the two apart.
[[noreturn]] void refuseJournal(const QString& text) {
    throw RewardStateError(text);
}

// This is the form that is stored and later compared as plain text by save() and complete(). A
// change in how it writes JSON would make a repeated step look like changed content against rows
// already on the device.
QString jsonText(const Json& value) {
    return QString::fromUtf8(json::dump(value));
}

Json decode(const QVariant& text) {
    const std::optional<Json> value = json::parse(text.toString().toUtf8());
    if (!value)
        throw RewardFormatError(QStringLiteral("A journalled reward value is not valid JSON."));
    return *value;
}

// completion stays a raw QVariant, because its being null is what tells an open session from a
// completed one. Only the session text is decoded.
struct JournalRow {
    Json session;
    QVariant completion;
};

// Runs inside the caller's transaction, so a write can check the row and act on it without another
// write coming between. No row gives nullopt, while a row whose session text cannot be parsed
// throws.
std::optional<JournalRow> journalRow(const db::ReadTx& tx, const QString& owner,
                                     const QString& slug, const QString& sessionId) {
    const db::SqlRows rows =
        tx.select(QStringLiteral("SELECT session, completion FROM rewards_lesson_journal WHERE "
                                 "owner = ? AND slug = ? AND session_id = ?"),
                  {owner, slug, sessionId});
    if (rows.isEmpty())
        return std::nullopt;
    return JournalRow{decode(rows.front().value(QStringLiteral("session"))),
                      rows.front().value(QStringLiteral("completion"))};
}

// The returned pointer points into the given session, so that Json must outlive it; callers keep
// the JournalRow in a local for this reason. Null means the session has no assessment object for
// the module, which answer() and readingRound() refuse but completeSection() accepts as a section
// without questions.
const Json* issuedAssessment(const Json& session, const QString& module) {
    const auto assessments = session.find("assessments");
    if (assessments == session.end() || !assessments->is_object())
        return nullptr;
    const auto it = assessments->find(module.toStdString());
    return it == assessments->end() || !it->is_object() ? nullptr : &*it;
}

// The module's rows ordered by question id: (question id, answer).
QList<std::pair<qint64, QString>> answerRows(const db::ReadTx& tx, const QString& owner,
                                             const QString& slug, const QString& sessionId,
                                             const QString& module) {
    // The order by question id is relied on by the callers, which compare each row's position with
    // its id.
    const db::SqlRows rows =
        module == QLatin1String("spelling")
            ? tx.select(QStringLiteral("SELECT question_id, answer FROM rewards_lesson_answers "
                                       "WHERE owner = ? AND slug = ? AND session_id = ? ORDER BY "
                                       "question_id"),
                        {owner, slug, sessionId})
            : tx.select(QStringLiteral("SELECT question_id, answer FROM "
                                       "rewards_lesson_module_answers WHERE owner = ? AND slug = "
                                       "? AND session_id = ? AND module = ? ORDER BY question_id"),
                        {owner, slug, sessionId, module});
    QList<std::pair<qint64, QString>> out;
    for (const db::SqlRow& row : rows)
        out.push_back({row.value(QStringLiteral("question_id")).toLongLong(),
                       row.value(QStringLiteral("answer")).toString()});
    return out;
}

// Demands that the ids run 0, 1, 2 and so on. With stored ids 0 and 2, the second row meets a list
// of size 1, and 2 != 1 refuses the journal. Missing answers at the end cannot be noticed here, so
// completeSection() also compares the number of answers with the issued question count. No rows
// give an empty list.
QStringList orderedAnswers(const db::ReadTx& tx, const QString& owner, const QString& slug,
                           const QString& sessionId, const QString& module) {
    QStringList answers;
    for (const auto& [id, text] : answerRows(tx, owner, slug, sessionId, module)) {
        if (id != answers.size())
            refuseJournal(LessonRewardJournal::kIncomplete);
        answers.push_back(text);
    }
    return answers;
}

} // namespace

// The column lists repeat the names in the CREATE texts above, in the same order, so a column
// change has to be made in both places. The static object keeps the returned reference valid for
// later callers.
const db::TableModule& lessonRewardTables() {
    static const db::TableModule module{
        "lesson reward journal",
        &ensureLessonRewardTables,
        {
            {"rewards_lesson_journal", "owner slug session_id session completion settled"},
            {"rewards_lesson_answers", "owner slug session_id question_id answer"},
            {"rewards_lesson_module_answers", "owner slug session_id module question_id answer"},
            {"rewards_lesson_sections", "owner slug session_id module receipt settled"},
        },
    };
    return module;
}

LessonRewardJournal::LessonRewardJournal(db::DBHelper& db,
                                         std::function<void(const QString&)> announce)
    : db_(db), announce_(std::move(announce)) {
    // An empty std::function throws when called, so a do-nothing one takes its place and the
    // callbacks after a commit need no check of their own.
    if (!announce_)
        announce_ = [](const QString&) {};
}

// Defined here rather than in the header because destroying the unique_ptr needs the full
// LessonRecoveryGate type, which the header only declares.
LessonRewardJournal::~LessonRewardJournal() = default;

// Made at first use, so one journal hands the same gate to its callers until setGate() replaces
// it.
LessonRecoveryGate& LessonRewardJournal::gate() {
    if (!gate_)
        gate_ = std::make_unique<LessonRecoveryGate>();
    return *gate_;
}

// The previous gate is destroyed here, which ends references handed out earlier by gate(). Set a
// gate before anything takes one. Passing null makes the next gate() call create a new default
// gate.
void LessonRewardJournal::setGate(std::unique_ptr<LessonRecoveryGate> gate) {
    gate_ = std::move(gate);
}

// The flag is set only after the await has succeeded, so a failed attempt is tried again by the
// next operation. Two operations that start together may both pass the check and both ask for the
// tables.
QCoro::Task<void> LessonRewardJournal::ensureTables() {
    if (tablesReady_)
        co_return;
    auto ensure = db_.ensureGameProgressTable();
    co_await std::move(ensure);
    tablesReady_ = true;
}

// The session text is written once and never updated here. Saving the identical text again returns
// quietly, so a repeated start does no harm and leaves a completion or settled mark as it was. Any
// difference in the text is refused.
QCoro::Task<void> LessonRewardJournal::save(QString owner, QString slug, QString sessionId,
                                            Json storedSession) {
    auto tables = ensureTables();
    co_await std::move(tables);
    const QString text = jsonText(storedSession);
    // The lambda refers to the coroutine's own parameters and locals. They live in the coroutine
    // frame, which is still there while the write is awaited, so the task must be awaited before
    // this function returns.
    auto write = db_.write([&](db::WriteTx& tx) {
        const QVariant existing = tx.selectValue(
            QStringLiteral("SELECT session FROM rewards_lesson_journal WHERE owner = ? AND slug = "
                           "? AND session_id = ?"),
            {owner, slug, sessionId});
        if (existing.isValid()) {
            if (existing.toString() != text)
                refuseJournal(kSessionChanged);
            return;
        }
        tx.exec(QStringLiteral("INSERT INTO rewards_lesson_journal (owner, slug, session_id, "
                               "session, completion, settled) VALUES (?, ?, ?, ?, NULL, 0)"),
                {owner, slug, sessionId, text});
    });
    co_await std::move(write);
}

QCoro::Task<std::optional<Json>> LessonRewardJournal::read(QString owner, QString slug,
                                                           QString sessionId) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto reading = db_.read([&](db::ReadTx& tx) -> std::optional<Json> {
        const std::optional<JournalRow> row = journalRow(tx, owner, slug, sessionId);
        if (!row)
            return std::nullopt;
        return row->session;
    });
    std::optional<Json> session = co_await std::move(reading);
    co_return session;
}

// Appends one answer or confirms one already stored. With answers 0 to 2 stored, question 1 with
// the same text returns quietly and with another text is refused, question 3 is appended, and
// question 4 is refused as out of order.
QCoro::Task<void> LessonRewardJournal::answer(QString owner, QString slug, QString sessionId,
                                              int questionId, QString answer, QString module) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto write = db_.write([&](db::WriteTx& tx) {
        const std::optional<JournalRow> row = journalRow(tx, owner, slug, sessionId);
        if (!row)
            refuseJournal(kMissingSession);
        const Json* issued = issuedAssessment(row->session, module);
        // count stays null when the module has no assessment or its questionCount is not a whole
        // number. The test below checks it first, before the value is read through the pointer.
        const Json* count = nullptr;
        if (issued) {
            const auto it = issued->find("questionCount");
            if (it != issued->end() && json::asWhole<qint64>(*it))
                count = &*it;
        }
        // Ids start at 0, so a questionCount of 10 admits 0 to 9. The length limit counts
        // QString's UTF-16 units, so a character outside the basic plane uses two of the 4096.
        if (!count || questionId < 0 || questionId >= count->get<qint64>() || answer.size() > 4096)
            refuseJournal(kInvalidAnswer);
        // The check for a repeated answer comes before the check for completion. A resend of a
        // stored answer therefore still succeeds after the lesson is completed, while a new answer
        // is refused.
        const auto existing = answerRows(tx, owner, slug, sessionId, module);
        if (questionId < existing.size()) {
            // The position is used as the id, so the stored id is compared as well. A gap in the
            // rows would otherwise make the text of a different question pass as this one.
            const auto& [id, text] = existing.at(questionId);
            if (id != questionId || text != answer)
                refuseJournal(kAnswerChanged);
            return;
        }
        if (questionId != existing.size() || !row->completion.isNull())
            refuseJournal(kOutOfOrder);
        if (module == QLatin1String("spelling"))
            tx.exec(QStringLiteral("INSERT INTO rewards_lesson_answers (owner, slug, session_id, "
                                   "question_id, answer) VALUES (?, ?, ?, ?, ?)"),
                    {owner, slug, sessionId, questionId, answer});
        else
            tx.exec(QStringLiteral("INSERT INTO rewards_lesson_module_answers (owner, slug, "
                                   "session_id, module, question_id, answer) VALUES (?, ?, ?, ?, "
                                   "?, ?)"),
                    {owner, slug, sessionId, module, questionId, answer});
    });
    co_await std::move(write);
}

// Records all reading choices at once, in one transaction, so a round is stored whole or not at
// all. The rows land under module "reading" in the module answers table, where answers() and
// completeSection() look for them.
QCoro::Task<void> LessonRewardJournal::readingRound(QString owner, QString slug, QString sessionId,
                                                    QStringList choices) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto write = db_.write([&](db::WriteTx& tx) {
        const std::optional<JournalRow> row = journalRow(tx, owner, slug, sessionId);
        if (!row)
            refuseJournal(kMissingLesson);
        const Json* issued = issuedAssessment(row->session, QStringLiteral("reading"));
        // An empty iterator stands in when there is no assessment. The test below looks at issued
        // first, so that iterator is never compared or dereferenced. A questionCount that is not a
        // whole number gives an empty optional, which differs from any size and is refused too.
        const auto count = issued ? issued->find("questionCount") : Json::const_iterator();
        if (!issued || count == issued->end() || json::asWhole<qint64>(*count) != choices.size())
            refuseJournal(kInvalidChoices);
        static const QStringList allowed{QString(), QStringLiteral("A"), QStringLiteral("B"),
                                         QStringLiteral("C"), QStringLiteral("D")};
        // The comparison is case-sensitive, so "a" is refused where "A" is accepted. The whole
        // list is checked before the first insert.
        for (const QString& c : choices)
            if (!allowed.contains(c))
                refuseJournal(kInvalidChoices);
        const auto existing = answerRows(tx, owner, slug, sessionId, QStringLiteral("reading"));
        // Any stored reading answer turns the call into a comparison of the full round: same
        // length, ids running from 0 and equal texts. A partly stored round is not filled up but
        // refused. As in answer(), an identical repeat is accepted even after completion.
        if (!existing.isEmpty()) {
            bool same = existing.size() == choices.size();
            for (qsizetype i = 0; same && i < existing.size(); ++i)
                same = existing[i].first == i && existing[i].second == choices[i];
            if (!same)
                refuseJournal(kChoicesChanged);
            return;
        }
        if (!row->completion.isNull())
            refuseJournal(kAlreadyCompleted);
        for (qsizetype i = 0; i < choices.size(); ++i)
            tx.exec(QStringLiteral("INSERT INTO rewards_lesson_module_answers (owner, slug, "
                                   "session_id, module, question_id, answer) VALUES (?, ?, ?, "
                                   "'reading', ?, ?)"),
                    {owner, slug, sessionId, qint64(i), choices[i]});
    });
    co_await std::move(write);
}

QCoro::Task<QStringList> LessonRewardJournal::answers(QString owner, QString slug,
                                                      QString sessionId, QString module) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto reading = db_.read(
        [&](db::ReadTx& tx) { return orderedAnswers(tx, owner, slug, sessionId, module); });
    QStringList list = co_await std::move(reading);
    co_return list;
}

// Records the claim that a section is done, once the manifest assigns it and its answers are
// complete. A missing session and an unassigned module end in the same refusal, because assigned
// stays false for both.
QCoro::Task<void> LessonRewardJournal::completeSection(QString owner, QString slug,
                                                       QString sessionId, QString module) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto write = db_.write([&](db::WriteTx& tx) {
        const std::optional<JournalRow> row = journalRow(tx, owner, slug, sessionId);
        bool assigned = false;
        if (row) {
            const auto manifest = row->session.find("manifest");
            if (manifest != row->session.end() && manifest->is_object()) {
                const auto sections = manifest->find("sections");
                if (sections != manifest->end() && sections->is_array())
                    for (const Json& s : *sections)
                        assigned = assigned || (s.is_string() && json::toQString(s) == module);
            }
        }
        if (!assigned)
            refuseJournal(kMissingSection);
        // A section without an issued assessment skips this check and can be claimed straight
        // away. With one, a questionCount that is absent or not whole becomes -1, which no list
        // size equals, so the claim is refused. With a count of 5 and four stored answers, 4 != 5
        // refuses it as well.
        if (const Json* issued = issuedAssessment(row->session, module)) {
            const auto count = issued->find("questionCount");
            const qint64 expected =
                count != issued->end() ? json::asWhole<qint64>(*count).value_or(-1) : -1;
            if (orderedAnswers(tx, owner, slug, sessionId, module).size() != expected)
                refuseJournal(kEvidenceMissing);
        }
        // OR IGNORE leaves an existing claim untouched, so claiming again cannot reset a settled
        // or declined section to 0 or remove its receipt.
        tx.exec(QStringLiteral("INSERT OR IGNORE INTO rewards_lesson_sections (owner, slug, "
                               "session_id, module, receipt, settled) VALUES (?, ?, ?, ?, NULL, "
                               "0)"),
                {owner, slug, sessionId, module});
        // Copies are captured because the callback runs after this lambda has ended. Waiting for
        // the commit means that a listener reading the tables finds the claim there.
        tx.afterCommit([announce = announce_, slug] { announce(slug); });
    });
    co_await std::move(write);
}

// Writes the outcome of a claim: 1 for settled, -1 for declined, with the receipt when there is
// one. An update with no matching claim changes no row, and a second call overwrites the first
// outcome and receipt.
QCoro::Task<void> LessonRewardJournal::settleSection(QString owner, QString slug, QString sessionId,
                                                     QString module, std::optional<Json> receipt,
                                                     bool declined) {
    auto tables = ensureTables();
    co_await std::move(tables);
    // The null QVariant is bound as SQL NULL, so a call without a receipt also clears one stored
    // earlier.
    const QVariant receiptText = receipt ? QVariant(jsonText(*receipt)) : QVariant();
    auto write = db_.write([&](db::WriteTx& tx) {
        tx.exec(QStringLiteral("UPDATE rewards_lesson_sections SET settled = ?, receipt = ? WHERE "
                               "owner = ? AND slug = ? AND session_id = ? AND module = ?"),
                {declined ? -1 : 1, receiptText, owner, slug, sessionId, module});
        tx.afterCommit([announce = announce_, slug] { announce(slug); });
    });
    co_await std::move(write);
}

QCoro::Task<void> LessonRewardJournal::complete(QString owner, QString slug, QString sessionId,
                                                QStringList modules) {
    auto tables = ensureTables();
    co_await std::move(tables);
    // Sorting makes the completion text independent of the order the caller used. ["spelling",
    // "reading"] and ["reading", "spelling"] both become the same text, so repeating the
    // completion is not taken for a change.
    std::sort(modules.begin(), modules.end());
    Json list = Json::array();
    for (const QString& m : modules)
        list.push_back(json::toStd(m));
    const QString completion = jsonText(list);
    auto write = db_.write([&](db::WriteTx& tx) {
        const std::optional<JournalRow> row = journalRow(tx, owner, slug, sessionId);
        if (!row)
            refuseJournal(kNotSaved);
        if (!row->completion.isNull() && row->completion.toString() != completion)
            refuseJournal(kCompletionChanged);
        // Only completion is written. Completing again with the same modules leaves the settled
        // mark alone, so a settled lesson does not return to the pending list.
        tx.exec(QStringLiteral("UPDATE rewards_lesson_journal SET completion = ? WHERE owner = ? "
                               "AND slug = ? AND session_id = ?"),
                {completion, owner, slug, sessionId});
    });
    co_await std::move(write);
}

QCoro::Task<void> LessonRewardJournal::settle(QString owner, QString slug, QString sessionId,
                                              bool declined) {
    auto tables = ensureTables();
    co_await std::move(tables);
    // The completion condition keeps an open session from being marked settled. For such a session
    // the update simply matches no row, and no error is raised.
    auto write = db_.write([&](db::WriteTx& tx) {
        tx.exec(QStringLiteral("UPDATE rewards_lesson_journal SET settled = ? WHERE owner = ? AND "
                               "slug = ? AND session_id = ? AND completion IS NOT NULL"),
                {declined ? -1 : 1, owner, slug, sessionId});
    });
    co_await std::move(write);
}

// Lists the learner's lessons that are completed but neither settled nor declined. Open sessions
// are left out until complete() has run.
QCoro::Task<db::SqlRows> LessonRewardJournal::pending(QString owner, QString slug) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto reading = db_.read([&](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT * FROM rewards_lesson_journal WHERE owner = ? AND "
                                        "slug = ? AND completion IS NOT NULL AND settled = 0"),
                         {owner, slug});
    });
    db::SqlRows rows = co_await std::move(reading);
    co_return rows;
}

// Names each learner with an unsettled lesson or an unsettled section claim. A claim counts even
// when its lesson was never completed, which is why both tables are asked.
QCoro::Task<QStringList> LessonRewardJournal::pendingStudents(QString owner) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto reading = db_.read([&](db::ReadTx& tx) {
        QStringList slugs;
        for (const QString& sql :
             {QStringLiteral("SELECT DISTINCT slug FROM rewards_lesson_journal WHERE owner = ? AND "
                             "completion IS NOT NULL AND settled = 0"),
              QStringLiteral("SELECT DISTINCT slug FROM rewards_lesson_sections WHERE owner = ? "
                             "AND settled = 0")})
            for (const db::SqlRow& row : tx.select(sql, {owner})) {
                const QString slug = row.value(QStringLiteral("slug")).toString();
                // DISTINCT removes repeats only within one query. A learner found in both tables
                // would otherwise appear twice.
                if (!slugs.contains(slug))
                    slugs.push_back(slug);
            }
        return slugs;
    });
    QStringList slugs = co_await std::move(reading);
    co_return slugs;
}

// Returns claims in every state, so the caller has to look at settled itself. Without a session id
// it covers all the learner's sessions, in no promised order.
QCoro::Task<db::SqlRows> LessonRewardJournal::sectionRows(QString owner, QString slug,
                                                          std::optional<QString> sessionId) {
    auto tables = ensureTables();
    co_await std::move(tables);
    auto reading = db_.read([&](db::ReadTx& tx) {
        if (sessionId)
            return tx.select(QStringLiteral("SELECT * FROM rewards_lesson_sections WHERE owner = "
                                            "? AND slug = ? AND session_id = ?"),
                             {owner, slug, *sessionId});
        return tx.select(
            QStringLiteral("SELECT * FROM rewards_lesson_sections WHERE owner = ? AND slug = ?"),
            {owner, slug});
    });
    db::SqlRows rows = co_await std::move(reading);
    co_return rows;
}

} // namespace tessaly::gamification
