/*
 * Loads a learner's school records page by page and carries one save or archive at a time from the
 * device's draft store to the back-end. A command is written to the store first, then posted,
 * followed by its file if the answer asks for it, and cleared only when the answers have been
 * verified; until then it can be retried or discarded. Work that waits is bracketed by check(),
 * which throws once the controller is gone or the session scope has changed. busy_ keeps
 * operations from overlapping, and failures end as an error code announced through changed().
 */
#include "app/features/family_school_records/school_records_controller.h"

#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_school_records/school_record_json.h"
#include "app/services/scope_changes.h"
#include "app/session/session_scope.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSet>

namespace tessaly::family {
namespace {

// Status 403 makes schoolFailureCode read a changed account as lost access, so failure() clears
// the records and blocks the controller.
FamilyRequestException schoolAccountChanged() {
    return FamilyRequestException(QStringLiteral("Account changed"), 403);
}

FamilyFormatError unverifiedCommand(const char* what) {
    return FamilyFormatError(QStringLiteral("school command: ") + QString::fromLatin1(what));
}

bool schoolStatusIn(const QString& status, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (status == QLatin1String(a))
            return true;
    return false;
}

// The order matters: 401, 403 and 410 count as lost access before the route is considered, and 409
// is a conflict. Other request errors, and exceptions of unknown type, read as a connection
// problem, while a malformed answer or a bad file reads as invalid.
QString schoolFailureCode(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        const auto status = e.status();
        if (status && (*status == 401 || *status == 403 || *status == 410))
            return school_error::kAccess;
        if (e.routeUnavailable())
            return school_error::kService;
        if (status == 409)
            return school_error::kConflict;
        return school_error::kConnection;
    } catch (const FamilyFormatError&) {
        return school_error::kInvalid;
    } catch (const SchoolFileError&) {
        return school_error::kInvalid;
    } catch (...) {
    }
    return school_error::kConnection;
}

} // namespace

SchoolRecordsController::SchoolRecordsController(Options options, QObject* parent)
    : QObject(parent), o_(std::move(options)), revision_(SessionScopeChanges::revision()) {
    if (!o_.drafts)
        throw api::MissingLinksError(QStringLiteral("The school records need their draft store"));
    if (!o_.scope)
        o_.scope = [] { return resolveCurrentSyncScope(); };
    // The revision number is ignored: each change signal invalidates what this controller holds.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { invalidate(); });
}

SchoolRecordsController::~SchoolRecordsController() {
    dispose();
}

// The pair is hashed as a JSON array so that the border between its parts counts: "a" with "bc"
// and "ab" with "c" would be the same text if simply joined. The key is 64 hexadecimal digits and
// shows neither the scope nor the path.
QString SchoolRecordsController::draftKeyFor(const QString& scope, const QString& path) {
    const Json pair = Json::array({json::str(scope), json::str(path)});
    return QString::fromLatin1(
        QCryptographicHash::hash(json::dump(pair), QCryptographicHash::Sha256).toHex());
}

bool SchoolRecordsController::current() const {
    return !disposed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

bool SchoolRecordsController::canDraft() const {
    // Before the first load canManage_ isn't known yet, so a save may be drafted without it;
    // afterwards it is required. A pending draft refuses a new one, since the store is written
    // under a single key.
    return current() && o_.parent && !blocked_ && !busy_ && !draft_ && (!loaded_ || canManage_);
}

void SchoolRecordsController::emitChanged() {
    if (!disposed_)
        Q_EMIT changed();
}

// May run more than once, as the destructor calls it too. Afterwards current() is false and
// emitChanged() stays silent.
void SchoolRecordsController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
}

// Only the memory is emptied; the stored command isn't touched. busy_ is left to the operation
// still running, which resets it when it ends.
void SchoolRecordsController::invalidate() {
    records_.clear();
    draft_.reset();
    blocked_ = true;
    canManage_ = false;
    errorCode_ = school_error::kAccount;
    emitChanged();
}

// The first successful check binds the controller to the resolved scope and derives the draft key,
// so draftKey_ may be dereferenced only after one. Later checks must resolve to the same scope.
QCoro::Task<void> SchoolRecordsController::check() {
    QPointer<SchoolRecordsController> self(this);
    auto resolving = o_.scope();
    const std::optional<QString> scope = co_await std::move(resolving);
    // The controller can be destroyed while the scope is resolved. Throwing here takes the callers
    // to their own self test before they touch a member.
    if (!self)
        throw CancelledException();
    if (!current() || !scope)
        throw schoolAccountChanged();
    if (boundScope_ && *boundScope_ != *scope)
        throw schoolAccountChanged();
    if (!boundScope_) {
        boundScope_ = scope;
        draftKey_ = draftKeyFor(*scope, o_.path);
    }
}

void SchoolRecordsController::failure(std::exception_ptr error) {
    // After a scope change invalidate() has already set the account error, which must not be
    // overwritten by a late failure.
    if (!current())
        return;
    const QString code = schoolFailureCode(error);
    if (code == school_error::kAccess) {
        records_.clear();
        // The stored command stays on the device for when access comes back.
        draft_.reset();
        // Blocks drafting, retrying and discarding, but not load(), whose success lifts the block
        // again.
        blocked_ = true;
    }
    errorCode_ = code;
}

QCoro::Task<void> SchoolRecordsController::load(bool more) {
    if (!current() || busy_)
        co_return;
    QPointer<SchoolRecordsController> self(this);
    busy_ = true;
    errorCode_.reset();
    emitChanged();
    std::exception_ptr failed;
    try {
        auto checking = check();
        co_await std::move(checking);
        if (o_.parent) {
            std::optional<SchoolCommand> stored = o_.drafts->read(*draftKey_);
            // Checked again before the command becomes visible, so that a draft isn't shown after
            // the scope has changed.
            auto again = check();
            co_await std::move(again);
            draft_ = std::move(stored);
        }
        std::optional<QString> after;
        if (more && nextCursor_)
            after = nextCursor_;
        else
            more = false; // without a cursor the first page would be appended again
        // A reload reads on until it holds again every record shown before it: a new record
        // at the top pushes the earlier ones onto later pages, and the chart compares them.
        QSet<QString> shown;
        // When a further page is asked for, the set stays empty and the loop below doesn't run:
        // one page is read and appended.
        if (!more)
            for (const SchoolRecord& r : records_)
                shown.insert(r.id);
        auto asking = o_.client->request(o_.path, after);
        const Json answer = co_await std::move(asking);
        auto answered = check();
        co_await std::move(answered);
        SchoolRecordsPage page = schoolRecordsPageFromJson(answer);
        QList<SchoolRecord> read = std::move(page.items);
        QSet<QString> held;
        for (const SchoolRecord& r : read) {
            held.insert(r.id);
            shown.remove(r.id);
        }
        // With A, B and C shown before, a first page of N and A leaves B and C to find; a second
        // page of B and C ends the loop. It also ends when there is no cursor or after
        // kReloadPages pages, the first included, and records not met by then drop out of the
        // list.
        for (int pages = 1; !shown.isEmpty() && page.nextCursor && pages < kReloadPages; ++pages) {
            auto continuing = o_.client->request(o_.path, page.nextCursor);
            const Json next = co_await std::move(continuing);
            auto continued = check();
            co_await std::move(continued);
            page = schoolRecordsPageFromJson(next);
            // Pages shift while they are read: a record met twice is kept once.
            for (SchoolRecord& r : page.items) {
                shown.remove(r.id);
                if (held.contains(r.id))
                    continue;
                held.insert(r.id);
                read.append(std::move(r));
            }
        }
        if (more)
            records_.append(read);
        else
            records_ = std::move(read);
        // The cursor comes from the last page read, so the next "more" continues after all that is
        // now held.
        nextCursor_ = page.nextCursor;
        canManage_ = page.canManage;
        loaded_ = true;
        blocked_ = false;
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed)
        failure(failed);
    busy_ = false;
    emitChanged();
}

QCoro::Task<bool> SchoolRecordsController::save(SchoolRecordBody record,
                                                std::optional<SchoolFile> file) {
    if (!canDraft())
        co_return false;
    // The descriptor is always taken from the file given here, replacing whatever the body
    // carried, so the two can't disagree.
    record.attachment = file ? std::optional<SchoolAttachment>(file->descriptor()) : std::nullopt;
    auto staging = stage(SchoolCommand::save(record), std::move(file));
    const bool sent = co_await std::move(staging);
    co_return sent;
}

QCoro::Task<bool> SchoolRecordsController::archive(QString recordId) {
    // Stricter than a save: canManage_ itself must be true, even before the first load.
    if (!canDraft() || !canManage_)
        co_return false;
    auto staging = stage(SchoolCommand::archive(recordId), std::nullopt);
    const bool sent = co_await std::move(staging);
    co_return sent;
}

// Callers test canDraft() first. The result is true only when the command was both stored and
// sent; if just the sending fails, the draft remains for a retry.
QCoro::Task<bool> SchoolRecordsController::stage(SchoolCommand command,
                                                 std::optional<SchoolFile> file) {
    QPointer<SchoolRecordsController> self(this);
    busy_ = true;
    errorCode_.reset();
    emitChanged();
    std::exception_ptr failed;
    try {
        auto checking = check();
        co_await std::move(checking);
        if (file)
            file->validate();
        // Stored before anything is sent, so a lost connection or a closed app doesn't lose the
        // command.
        auto writing = o_.drafts->write(*draftKey_, command, std::move(file));
        co_await std::move(writing);
        auto written = check();
        co_await std::move(written);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failed) {
        failure(failed);
        busy_ = false;
        emitChanged();
        co_return false;
    }
    draft_ = std::move(command);
    // retry() refuses to run while busy_ is set, and needs draft_ in place.
    busy_ = false;
    auto sending = retry();
    const bool sent = co_await std::move(sending);
    co_return sent;
}

// The command is taken by value because draft_ may be reset by invalidate() while this waits. Each
// throw before the clearing leaves the stored command as it was.
QCoro::Task<void> SchoolRecordsController::send(SchoolCommand command) {
    QPointer<SchoolRecordsController> self(this);
    const auto parsed = json::parse(command.text());
    if (!parsed || !parsed->is_object())
        throw unverifiedCommand("stored text");
    const Json& body = *parsed;
    const bool isSave = command.kind() == QLatin1String("save");
    if (!isSave && command.kind() != QLatin1String("archive"))
        throw unverifiedCommand("kind");
    // A save is answered with its own requestId, an archive with the id of the archived record.
    const QString expectedId = isSave ? command.requestId() : command.recordId();
    std::optional<SchoolAttachment> attachment;
    if (isSave) {
        const Json& descriptor = json::member(json::member(body, "record"), "attachment");
        // No descriptor means a save without a file; one that is present but incomplete stops the
        // command instead of sending it without its file.
        if (!descriptor.is_null()) {
            attachment = schoolAttachmentFromJson(descriptor);
            if (!attachment)
                throw unverifiedCommand("attachment");
        }
    }
    QByteArray bytes;
    if (attachment) {
        bytes = o_.drafts->bytes(*draftKey_);
        auto read = check();
        co_await std::move(read);
        // Compared before posting, so a stored file that no longer matches its descriptor stops
        // the command before the back-end hears of it.
        if (bytes.size() != attachment->bytes || schoolSha256(bytes) != attachment->sha256)
            throw unverifiedCommand("stored file");
    }
    auto posting = o_.client->request(o_.path, std::nullopt, body);
    const Json answer = co_await std::move(posting);
    auto posted = check();
    co_await std::move(posted);
    // The answer is checked before the file goes anywhere.
    const QString status = json::toQString(json::member(answer, "status"));
    if (json::toQString(json::member(answer, "id")) != expectedId ||
        !json::member(answer, "id").is_string() ||
        !schoolStatusIn(status, {"saved", "archived", "pending-file"}))
        throw unverifiedCommand("answer");
    // Only "pending-file" asks for the bytes. A save answered with "saved" skips the upload, even
    // when it has an attachment.
    if (attachment && status == QLatin1String("pending-file")) {
        const QString filePath =
            o_.path + QLatin1Char('/') + command.requestId() + QStringLiteral("/file");
        auto uploading = o_.client->schoolFile(filePath, bytes, attachment->contentType);
        const QByteArray uploaded = co_await std::move(uploading);
        auto up = check();
        co_await std::move(up);
        const auto upload = json::parse(uploaded);
        if (!upload || !upload->is_object() || !json::member(*upload, "id").is_string() ||
            json::toQString(json::member(*upload, "id")) != command.requestId() ||
            json::member(*upload, "status") != Json("saved"))
            throw unverifiedCommand("upload answer");
    }
    // Reached only after the answer, and the upload if there was one, has been verified. The store
    // is cleared before draft_, so a failed clearing leaves the draft available for another retry.
    auto clearing = o_.drafts->clear(*draftKey_);
    co_await std::move(clearing);
    auto cleared = check();
    co_await std::move(cleared);
    if (!self)
        throw CancelledException();
    draft_.reset();
}

QCoro::Task<bool> SchoolRecordsController::retry() {
    if (!current() || busy_ || blocked_ || !draft_ || !o_.parent)
        co_return false;
    QPointer<SchoolRecordsController> self(this);
    busy_ = true;
    errorCode_.reset();
    emitChanged();
    std::exception_ptr failed;
    try {
        auto checking = check();
        co_await std::move(checking);
        auto sending = send(*draft_);
        co_await std::move(sending);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failed)
        failure(failed);
    // Released before load(), which returns at once while busy_ is set.
    busy_ = false;
    emitChanged();
    if (failed)
        co_return false;
    auto reloading = load();
    co_await std::move(reloading);
    // True speaks of the sending alone: a failed reload shows only in errorCode_.
    co_return true;
}

// Removes the command from the device without telling the back-end, so a record that an earlier
// attempt already delivered stays there.
QCoro::Task<void> SchoolRecordsController::discardDraft() {
    if (!current() || busy_ || !draft_ || blocked_)
        co_return;
    QPointer<SchoolRecordsController> self(this);
    busy_ = true;
    emitChanged();
    std::exception_ptr failed;
    try {
        auto checking = check();
        co_await std::move(checking);
        auto clearing = o_.drafts->clear(*draftKey_);
        co_await std::move(clearing);
        auto cleared = check();
        co_await std::move(cleared);
        // Forgotten only once the store is cleared; if that fails, the draft stays visible and can
        // be retried or discarded again.
        draft_.reset();
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed)
        failure(failed);
    busy_ = false;
    emitChanged();
}

} // namespace tessaly::family
