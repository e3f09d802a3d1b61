#pragma once

#include "app/features/family_school_records/school_draft_store.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_record.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The codes of the last failure a records screen words.
namespace school_error {
inline const QString kAccess = QStringLiteral("access");
inline const QString kAccount = QStringLiteral("account");
inline const QString kService = QStringLiteral("service");
inline const QString kConflict = QStringLiteral("conflict");
inline const QString kInvalid = QStringLiteral("invalid");
inline const QString kConnection = QStringLiteral("connection");
} // namespace school_error

struct SchoolRecordsControllerOptions {
    std::shared_ptr<FamilyRepository> client;
    // From schoolParentPath (a parent, on "/families") or schoolStaffPath (staff, on
    // "/app/arcade", read only).
    QString path;
    bool parent = false;
    // Required: the controller refuses to be made without it.
    std::shared_ptr<SchoolDraftStore> drafts;
    // The current sync scope; none: resolveCurrentSyncScope.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
};

// The records of one learner, loaded page by page, and the one command a parent may have
// pending: a save or an archive is kept on the device (with its report file) before it is sent
// and stays until the back-end confirms it, so a lost answer, a missing route or a restart loses
// nothing and a retry sends the identical body. Bound to the session scope it was made in: once
// the scope revision moves on it drops everything and never sends again. UI thread only.
class SchoolRecordsController : public QObject {
    Q_OBJECT
public:
    using Options = SchoolRecordsControllerOptions;

    explicit SchoolRecordsController(Options options, QObject* parent = nullptr);
    ~SchoolRecordsController() override;

    const QList<SchoolRecord>& records() const { return records_; }
    const std::optional<SchoolCommand>& draft() const { return draft_; }
    const std::optional<QString>& errorCode() const { return errorCode_; }
    bool busy() const { return busy_; }
    bool blocked() const { return blocked_; }
    bool canManage() const { return canManage_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& nextCursor() const { return nextCursor_; }
    const QString& path() const { return o_.path; }
    bool parentMode() const { return o_.parent; }
    // Set by the first check: the SHA-256 of the compact JSON text of [scope, path].
    const std::optional<QString>& draftKey() const { return draftKey_; }

    // Not disposed, the scope settled and its revision the one this controller was made in.
    bool current() const;
    // A new command may be staged: a current parent controller with nothing pending, and once a
    // list answer came, one that allows writing.
    bool canDraft() const;

    // The first page, read on until every record held before is held again (at most
    // kReloadPages pages), or with `more` the next one appended.
    QCoro::Task<void> load(bool more = false);
    // Stages a save of the body and sends it; the body's attachment is the file's descriptor
    // (none without a file). False when nothing could be staged or the send failed.
    QCoro::Task<bool> save(SchoolRecordBody record, std::optional<SchoolFile> file = std::nullopt);
    QCoro::Task<bool> archive(QString recordId);
    // Sends the pending command again with its own requestId, then the stored file.
    QCoro::Task<bool> retry();
    QCoro::Task<void> discardDraft();
    // Every change of the scope revision: nothing more is shown or sent.
    void invalidate();
    void dispose();
    // Fails while the controller is not current or the signed-in scope moved since it was bound:
    // a screen runs it around its own waits (a file fetched, a report read).
    QCoro::Task<void> check();
    // The session scope revision the controller was made in.
    int revision() const { return revision_; }

    static constexpr int kReloadPages = 50;

    // The draft key of a scope and a path.
    static QString draftKeyFor(const QString& scope, const QString& path);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> stage(SchoolCommand command, std::optional<SchoolFile> file);
    QCoro::Task<void> send(SchoolCommand command);
    void failure(std::exception_ptr error);
    void emitChanged();

    Options o_;
    int revision_ = 0;
    bool disposed_ = false;
    QList<SchoolRecord> records_;
    std::optional<SchoolCommand> draft_;
    std::optional<QString> errorCode_;
    bool busy_ = false;
    bool blocked_ = false;
    bool canManage_ = false;
    bool loaded_ = false;
    std::optional<QString> nextCursor_;
    std::optional<QString> boundScope_;
    std::optional<QString> draftKey_;
};

} // namespace tessaly::family
