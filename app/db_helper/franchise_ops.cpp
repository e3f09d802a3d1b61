// Centre, guardian and evaluation request rows of DBHelper (`franchises`, `parents`,
// `evaluation_requests`) and the link of guardians to their learners.

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/row_ops_internal.h"
#include "app/db_helper/sql_internal.h"

#include <QDateTime>

namespace tessaly::db {

namespace {

const QString kParents = QStringLiteral("parents");

} // namespace

QCoro::Task<SqlRows> DBHelper::getAllFranchises() {
    auto read = this->read([](ReadTx& tx) {
        // An older file may lack the table: it simply has no centres yet.
        if (tx.tableColumns(QStringLiteral("franchises")).isEmpty())
            return SqlRows{};
        return tx.select(QStringLiteral("SELECT * FROM franchises ORDER BY name ASC"));
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<SqlRow>> DBHelper::getFranchiseById(QString key) {
    std::optional<SqlRow> row;
    try {
        auto read = this->read([&key](ReadTx& tx) {
            return rowops::firstRow(
                tx.select(QStringLiteral("SELECT * FROM franchises WHERE slug = ? OR "
                                         "franchise_id = ? OR id = ? LIMIT 1"),
                          {key, key, key}));
        });
        row = co_await std::move(read);
    } catch (...) {
        debugLog(QStringLiteral("❌ getFranchiseById failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return row;
}

QCoro::Task<std::optional<SqlRow>> DBHelper::getFranchiseForStudent(QString studentSlug) {
    auto read = this->read([&studentSlug](ReadTx& tx) {
        return rowops::firstRow(
            tx.select(QStringLiteral("SELECT f.* FROM franchises f JOIN students s ON "
                                     "s.franchise_id = f.id WHERE s.slug = ? LIMIT 1"),
                      {studentSlug}));
    });
    co_return co_await std::move(read);
}

QCoro::Task<SqlRows> DBHelper::getStudentsByParent(qint64 parentId) {
    auto read = this->read([parentId](ReadTx& tx) {
        return tx.select(
            QStringLiteral("SELECT * FROM students WHERE parent_id = ? ORDER BY name ASC"),
            {parentId});
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<SqlRow>> DBHelper::getParentById(qint64 id) {
    auto read = this->read([id](ReadTx& tx) {
        return rowops::firstRow(
            tx.select(QStringLiteral("SELECT * FROM parents WHERE id = ? LIMIT 1"), {id}));
    });
    co_return co_await std::move(read);
}

QCoro::Task<qint64> DBHelper::insertParent(QVariantMap row) {
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (!writableColumns_.has(kParents, it.key()))
            throw InvalidArgumentException(QStringLiteral("Unknown guardian column: ") + it.key());
    const QVariantMap given = row;
    if (!isSet(row.value(QStringLiteral("franchise_id"))))
        row.insert(QStringLiteral("franchise_id"), -1);
    if (!isSet(row.value(QStringLiteral("is_lead"))))
        row.insert(QStringLiteral("is_lead"), 1);
    const QString now = rowops::nowText();
    for (const char* column : {"created_at", "updated_at"})
        if (!isSet(row.value(QString::fromLatin1(column))))
            row.insert(QString::fromLatin1(column), now);

    auto write = this->write([&](WriteTx& tx) -> qint64 {
        const QVariant email = row.value(QStringLiteral("email"));
        if (isSet(email)) {
            const QVariant existing =
                tx.selectValue(QStringLiteral("SELECT id FROM parents WHERE email = ?"), {email});
            if (existing.isValid()) {
                // Replacing the row would give it a new id and orphan its learners' parent_id:
                // the row is updated in place instead. Its creation time stays unless given.
                QVariantMap changes = row;
                changes.remove(QStringLiteral("id"));
                if (!isSet(given.value(QStringLiteral("created_at"))))
                    changes.remove(QStringLiteral("created_at"));
                QStringList sets;
                QVariantList args;
                for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                    sets.append(it.key() + QStringLiteral(" = ?"));
                    args.append(it.value());
                }
                args.append(existing);
                tx.exec(QStringLiteral("UPDATE parents SET ") + sets.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE id = ?"),
                        args);
                return existing.toLongLong();
            }
        }
        return tx.insert(kParents, row, OnConflict::Replace).toLongLong();
    });
    co_return co_await std::move(write);
}

QCoro::Task<void> DBHelper::linkParentToFranchise(qint64 parentId, QString franchiseId) {
    const QString now = rowops::nowText();
    auto write = this->write([&](WriteTx& tx) {
        tx.exec(QStringLiteral("UPDATE parents SET franchise_id = ?, updated_at = ? WHERE id = ?"),
                {franchiseId, now, parentId});
        tx.exec(QStringLiteral("UPDATE students SET franchise_id = ?, status = 'pending', "
                               "updated_at = ? WHERE parent_id = ?"),
                {franchiseId, now, parentId});
    });
    co_await std::move(write);
    debugLog(QStringLiteral("🔗 Linked parent ") + QString::number(parentId) +
             QStringLiteral(" and their students to franchise ") + franchiseId +
             QStringLiteral(" (pending)."));
}

QCoro::Task<qint64> DBHelper::insertEvaluationRequest(QString franchiseId,
                                                      std::optional<QString> notes, qint64 parentId,
                                                      QString preferredDatetime) {
    QVariantMap row;
    row.insert(QStringLiteral("parent_id"), parentId);
    row.insert(QStringLiteral("franchise_id"), franchiseId);
    row.insert(QStringLiteral("preferred_datetime"), preferredDatetime);
    row.insert(QStringLiteral("status"), QStringLiteral("requested"));
    row.insert(QStringLiteral("notes"), notes ? notes->trimmed() : QString(QLatin1String("")));
    row.insert(QStringLiteral("created_at"), rowops::nowText());
    auto write = this->write([&row](WriteTx& tx) {
        return tx.insert(QStringLiteral("evaluation_requests"), row, OnConflict::Replace)
            .toLongLong();
    });
    co_return co_await std::move(write);
}

} // namespace tessaly::db
