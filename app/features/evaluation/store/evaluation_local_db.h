#pragma once

#include "app/core/errors.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tessaly::db {
class DBHelper;
class ReadTx;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::evaluation {

// Every evaluation session kept on the device, one row each, and the journey page each was left
// on. It holds only the database and keeps no cache; a learner is found by id, slug or learner
// number alike.
class EvaluationLocalDb {
public:
    explicit EvaluationLocalDb(db::DBHelper& database) : db_(database) {}

    // Inserts the session's row or replaces it whole.
    QCoro::Task<void> saveSession(EvaluationSession session);
    // Null when no row has the id; a row that cannot be read throws.
    QCoro::Task<std::optional<EvaluationSession>> loadSession(QString id);
    // The learner's most recently changed session; throws when that row cannot be read (older
    // rows are not tried).
    QCoro::Task<std::optional<EvaluationSession>> loadLatestForStudent(QString key);
    // Most recently changed first; rows that cannot be read are left out.
    QCoro::Task<QList<EvaluationSession>> listForStudent(QString key);
    QCoro::Task<QList<EvaluationSession>> listAll();
    // The rows removed. The journey page row stays.
    QCoro::Task<int> deleteSession(QString id);

    QCoro::Task<void> saveJourneyPage(QString sessionId, int page);
    // 0 when none was saved.
    QCoro::Task<int> loadJourneyPage(QString sessionId);

    // The row a session is saved as.
    static QVariantMap _toRow(const EvaluationSession& session);
    // Null when the row cannot be read as a session.
    static std::optional<EvaluationSession> _fromRow(const QVariantMap& row);
    static QList<int> _decodeIntList(const QVariant& text);
    static TextMap _decodeStringMap(const QVariant& text);
    // The trimmed key and the learner's slug and number, in that order, without repeats.
    static QStringList _resolveStudentAliases(const db::ReadTx& tx, const QString& key);

private:
    // Brings the tables up once for every opening of the file.
    QCoro::Task<void> _database();
    QCoro::Task<QList<QVariantMap>> studentRows(QString key, bool latestOnly);

    db::DBHelper& db_;
    quint64 ensuredOpen_ = 0;
};

// The text of the failure when a saved row cannot be read.
QString unreadableEvaluationText();

// A saved row that cannot be read as a session; its text is unreadableEvaluationText().
class UnreadableEvaluationException : public TessalyException {
public:
    explicit UnreadableEvaluationException(QString sessionId)
        : TessalyException(unreadableEvaluationText()), sessionId_(std::move(sessionId)) {}
    const QString& sessionId() const noexcept { return sessionId_; }

private:
    QString sessionId_;
};

} // namespace tessaly::evaluation
