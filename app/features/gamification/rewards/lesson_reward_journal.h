#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"
#include "app/db_helper/table_module.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
class ReadTx;
} // namespace tessaly::db

namespace tessaly::gamification {

class LessonRecoveryGate;

// The lesson reward journal's four tables.
const db::TableModule& lessonRewardTables();

// The durable record of every lesson reward session on the device: the session before any
// activity, each original answer the moment it is given, each section claim and the outcome.
// Rows are keyed by the rewards scope key ("owner") and the learner's slug. Answers only grow,
// in order, and are never changed; nothing is ever deleted. Every operation is one read or one
// write of the database; a refused step writes nothing (RewardStateError with a fixed text).
class LessonRewardJournal {
public:
    // `announce` hears the learner of a section change after its commit (the progress
    // broadcast in the product).
    LessonRewardJournal(db::DBHelper& db, std::function<void(const QString&)> announce);
    ~LessonRewardJournal();

    static inline const QString kSessionChanged =
        QStringLiteral("The saved lesson session changed.");
    static inline const QString kMissingSession = QStringLiteral("Missing reward session.");
    static inline const QString kInvalidAnswer =
        QStringLiteral("Invalid original spelling answer.");
    static inline const QString kAnswerChanged =
        QStringLiteral("Original answers cannot be changed.");
    static inline const QString kOutOfOrder =
        QStringLiteral("Original answers must be recorded in order.");
    static inline const QString kMissingLesson = QStringLiteral("Missing reward lesson.");
    static inline const QString kInvalidChoices = QStringLiteral("Invalid original choices.");
    static inline const QString kChoicesChanged =
        QStringLiteral("Original choices cannot be changed.");
    static inline const QString kAlreadyCompleted = QStringLiteral("Lesson already completed.");
    static inline const QString kIncomplete = QStringLiteral("Incomplete original answer journal.");
    static inline const QString kMissingSection = QStringLiteral("Missing assigned section.");
    static inline const QString kEvidenceMissing =
        QStringLiteral("Complete every original assessment before claiming rewards.");
    static inline const QString kNotSaved = QStringLiteral("The reward lesson has not been saved.");
    static inline const QString kCompletionChanged =
        QStringLiteral("The completed activities changed.");

    QCoro::Task<void> save(QString owner, QString slug, QString sessionId, Json storedSession);
    QCoro::Task<std::optional<Json>> read(QString owner, QString slug, QString sessionId);
    QCoro::Task<void> answer(QString owner, QString slug, QString sessionId, int questionId,
                             QString answer, QString module);
    QCoro::Task<void> readingRound(QString owner, QString slug, QString sessionId,
                                   QStringList choices);
    QCoro::Task<QStringList> answers(QString owner, QString slug, QString sessionId,
                                     QString module);
    QCoro::Task<void> completeSection(QString owner, QString slug, QString sessionId,
                                      QString module);
    QCoro::Task<void> settleSection(QString owner, QString slug, QString sessionId, QString module,
                                    std::optional<Json> receipt = std::nullopt,
                                    bool declined = false);
    QCoro::Task<void> complete(QString owner, QString slug, QString sessionId, QStringList modules);
    QCoro::Task<void> settle(QString owner, QString slug, QString sessionId, bool declined = false);
    QCoro::Task<db::SqlRows> pending(QString owner, QString slug);
    QCoro::Task<QStringList> pendingStudents(QString owner);
    QCoro::Task<db::SqlRows> sectionRows(QString owner, QString slug,
                                         std::optional<QString> sessionId = std::nullopt);

    // The one gate every coordinator over this journal shares.
    LessonRecoveryGate& gate();
    void setGate(std::unique_ptr<LessonRecoveryGate> gate);

private:
    // The database makes its table modules' tables at the first use of the game progress
    // table; a recovery pass can come before anything else has used it.
    QCoro::Task<void> ensureTables();

    db::DBHelper& db_;
    bool tablesReady_ = false;
    std::function<void(const QString&)> announce_;
    std::unique_ptr<LessonRecoveryGate> gate_;
};

} // namespace tessaly::gamification
