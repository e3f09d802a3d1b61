// Lesson file choices per learner and feature, and the learner rows of the outbox.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/sql_internal.h"

#include <QDateTime>

namespace tessaly::db {

// An unset source is an error, but a source that answers without a value is not: the empty scope
// is handed on and ends up in the outbox row.
QCoro::Task<std::optional<QString>> DBHelper::resolveLearnerOutboxScope() {
    if (!learnerOutboxScope_)
        throw TessalyException(QStringLiteral("The learner outbox has no sync scope source yet; "
                                              "the session layer connects it at start-up."));
    auto resolving = learnerOutboxScope_();
    std::optional<QString> scope = co_await std::move(resolving);
    co_return scope;
}

// Stages the row through the caller's transaction, so it exists only if that write commits. The
// throw for an unconnected outbox likewise fails the whole write. The scope is a parameter because
// this plain function cannot await it.
void DBHelper::_queueSync(WriteTx& tx, const QString& entityId, const QString& entityType,
                          const QString& op, Json payload, const std::optional<QString>& scope) {
    if (!options_.stageOutboxRow)
        throw TessalyException(QStringLiteral("The learner outbox is not connected."));
    options_.stageOutboxRow(tx,
                            LearnerOutboxRow{entityId, entityType, op, std::move(payload), scope});
}

// Takes the write lock, resolves the scope, then opens the transaction, in that order.
QCoro::Task<void> DBHelper::upsertSelectedFile(QString feature, QString fileName, QString language,
                                               QString studentSlug, std::optional<int> speedMs) {
    auto locked = withDbWriteLock([this, feature, fileName, language, studentSlug,
                                   speedMs](const DbLockToken&) -> QCoro::Task<void> {
        // Awaited before the transaction starts, because the write's body is an ordinary lambda
        // and cannot suspend.
        auto resolving = resolveLearnerOutboxScope();
        const std::optional<QString> scope = co_await std::move(resolving);
        // Taken once, so the table row and the outbox payload carry the same time.
        const QString updatedAt = formatLocalTimestamp(QDateTime::currentDateTime());
        // The choice, its game settings and its outbox row land together or not at all.
        auto write = this->write([&](WriteTx& tx) {
            ensureSelectedFilesTable(tx.db_);
            QVariantMap row;
            row.insert(QStringLiteral("student_slug"), studentSlug);
            row.insert(QStringLiteral("feature"), feature);
            row.insert(QStringLiteral("file_name"), fileName);
            // No speed is stored as a null of type int, while the payload below leaves the key
            // out.
            row.insert(QStringLiteral("speed_ms"),
                       speedMs ? QVariant(*speedMs) : QVariant(QMetaType::fromType<int>()));
            row.insert(QStringLiteral("language"), language);
            row.insert(QStringLiteral("updated_at"), updatedAt);
            tx.insert(QStringLiteral("selected_files"), row, OnConflict::Replace);
            if (feature == QLatin1String("hangman_settings")) {
                const auto withSettings = [&](const Json& current) {
                    // Other keys of the game document are kept and "settings" is replaced as a
                    // whole: {"wins": 3, "settings": {...}} keeps its wins. A document that is not
                    // an object starts again as an empty one.
                    Json next = current.is_object() ? current : Json::object();
                    Json settings = Json::object();
                    settings["file_name"] = json::toStd(fileName);
                    settings["language"] = json::toStd(language);
                    next["settings"] = std::move(settings);
                    return next;
                };
                // Started inside this write it runs as a part of it; its failure fails the write.
                auto document =
                    updateGameProgress(studentSlug, QStringLiteral("hangman"), withSettings);
                // The lambda cannot await the task, so it must have finished by now. If it has
                // not, the throw fails the write and the choice is not stored either.
                if (!document.isReady())
                    throw TessalyException(QStringLiteral(
                        "The game settings could not be written together with the choice."));
            }
            Json payload = Json::object();
            payload["studentSlug"] = json::toStd(studentSlug);
            payload["feature"] = json::toStd(feature);
            payload["fileName"] = json::toStd(fileName);
            // An empty language is left out of the payload, though the table row holds it as
            // given.
            if (!language.isEmpty())
                payload["language"] = json::toStd(language);
            if (speedMs)
                payload["speedMs"] = *speedMs;
            payload["updatedAt"] = json::toStd(updatedAt);
            // The entity id joins learner and feature, such as "anna:reading", so a later choice
            // for the same pair is staged under the same id.
            _queueSync(tx, studentSlug + QLatin1Char(':') + feature,
                       QStringLiteral("selected_file"), QStringLiteral("SAVE_SELECTED_FILE"),
                       std::move(payload), scope);
        });
        co_await std::move(write);
    });
    co_await std::move(locked);
}

// Opens a write although it only selects, because ensureSelectedFilesTable runs first on the same
// connection. Gives no value when the learner has made no choice for the feature.
QCoro::Task<std::optional<SqlRow>> DBHelper::getSelectedFile(QString feature, QString studentSlug) {
    auto write = this->write([this, &feature, &studentSlug](WriteTx& tx) -> std::optional<SqlRow> {
        ensureSelectedFilesTable(tx.db_);
        const SqlRows rows = tx.select(QStringLiteral("SELECT * FROM selected_files WHERE "
                                                      "student_slug = ? AND feature = ? LIMIT 1"),
                                       {studentSlug, feature});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    });
    co_return co_await std::move(write);
}

} // namespace tessaly::db
