/*
 * Keeps the parents' document lists in memory for the signed-in owner and shares one running load
 * between callers who want the same list. ParentDocumentLists builds the keys and loaders, and
 * ParentDocumentListCache does the saving, joining and forgetting. Public cache calls begin with
 * identity(), which empties the cache when the session scope has moved on and yields the owner
 * that goes into the key. A load checks that identity again before its value is saved, so a list
 * fetched for one owner isn't kept for the next.
 */
#include "app/features/report_cards/parent_document_lists.h"

#include "app/api/api_errors.h"
#include "app/core/http/http_types.h"
#include "app/services/scope_changes.h"

#include <stdexcept>

namespace tessaly::report_cards {

ParentDocumentScope ParentDocumentScope::session() {
    ParentDocumentScope s;
    s.revision = [] { return SessionScopeChanges::revision(); };
    s.settled = [] {
        return !SessionScopeChanges::credentialChangeInProgress() &&
               !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
    };
    s.owner = [] { return resolveCurrentSyncScope(); };
    return s;
}

ParentDocumentListCache::ParentDocumentListCache(ParentDocumentScope scope, Clock clock)
    : scope_(std::move(scope)), clock_(std::move(clock)) {
    // Tests the members, since the parameters have already been moved from.
    if (!scope_.revision || !scope_.settled || !scope_.owner || !clock_)
        throw std::invalid_argument("ParentDocumentListCache needs its scope and clock");
}

// Without an owner the key is just ":" and the list key; loadAny neither saves nor shares under
// such a key.
QString ParentDocumentListCache::Identity::fullKey(const QString& key) const {
    return owner.value_or(QString()) + u':' + key;
}

// Finds the HTTP status behind an error. An HttpError without a response may wrap another error,
// which is followed recursively; no status is returned when none is found.
std::optional<int> ParentDocumentListCache::statusOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response())
            return e.response()->statusCode;
        if (e.error())
            return statusOf(e.error());
    } catch (const api::ApiException& e) {
        return e.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

void ParentDocumentListCache::checkRevision() {
    const int now = scope_.revision();
    // While the scope is unsettled, each call empties both lists, even at an unchanged revision.
    // Running loads aren't cancelled by this: their callers still hold the Pending, but the load
    // no longer finds itself in inFlight_ and so doesn't save.
    if (revision_ != now || !scope_.settled()) {
        saved_.clear();
        inFlight_.clear();
        revision_ = now;
    }
}

QCoro::Task<ParentDocumentListCache::Identity> ParentDocumentListCache::identity() {
    checkRevision();
    // Remembered before the wait, as the scope can change while the owner is being resolved. If it
    // goes from 4 to 5 meanwhile, the owner found may belong to either, so the call throws.
    const int remembered = revision_;
    auto resolve = scope_.owner();
    std::optional<QString> owner = co_await std::move(resolve);
    if (!scope_.settled() || scope_.revision() != remembered)
        throw ParentDocumentScopeChanged();
    co_return Identity{std::move(owner), remembered};
}

const ParentDocumentListCache::Saved*
ParentDocumentListCache::savedOf(const QString& fullKey) const {
    for (const Saved& s : saved_) {
        if (s.fullKey == fullKey)
            return &s;
    }
    return nullptr;
}

void ParentDocumentListCache::removeSaved(const QString& fullKey) {
    saved_.removeIf([&fullKey](const Saved& s) { return s.fullKey == fullKey; });
}

qint64 ParentDocumentListCache::ageMs(const Saved& saved) const {
    return saved.at.msecsTo(clock_());
}

QCoro::Task<std::any> ParentDocumentListCache::loadAny(QString key, AnyLoader loader,
                                                       bool forceRefresh) {
    auto who = identity();
    const Identity id = co_await std::move(who);
    const QString fullKey = id.fullKey(key);
    if (id.owner) {
        // Joining comes before the forceRefresh test: a forced refresh also takes the result of a
        // load already running.
        if (const auto running = inFlight_.value(fullKey)) {
            co_await running->done.wait();
            std::any shared = async::detail::copyOf<std::any>(*running);
            co_return shared;
        }
        if (!forceRefresh) {
            const Saved* saved = savedOf(fullKey);
            if (saved && ageMs(*saved) < std::chrono::milliseconds(kReuse).count()) {
                std::any value = saved->value;
                co_return value;
            }
        }
    }
    auto pending = std::make_shared<Pending>();
    // Entered before the load starts, because newLoad saves only if it finds its own Pending under
    // the key.
    if (id.owner)
        inFlight_.insert(fullKey, pending);
    async::detail::settle<std::any>(pending, newLoad(id, fullKey, std::move(loader), pending));
    co_await pending->done.wait();
    // During the wait, forget or a scope change may have removed this entry and a newer load taken
    // the key; only the own entry may go. Removing it before the result is read means a failure
    // passed on there leaves no entry behind.
    if (inFlight_.value(fullKey) == pending)
        inFlight_.remove(fullKey);
    std::any value = async::detail::copyOf<std::any>(*pending);
    co_return value;
}

QCoro::Task<std::any> ParentDocumentListCache::newLoad(Identity first, QString fullKey,
                                                       AnyLoader loader,
                                                       std::shared_ptr<Pending> pending) {
    try {
        auto load = loader();
        std::any value = co_await std::move(load);
        auto who = identity();
        const Identity now = co_await std::move(who);
        if (!(now == first))
            throw ParentDocumentScopeChanged();
        // After a forget during the load, the value still goes to the waiting callers but isn't
        // saved.
        if (first.owner && inFlight_.value(fullKey) == pending) {
            // Removing before appending keeps one entry per key and the newest at the end, so
            // removeFirst drops the one saved longest ago.
            removeSaved(fullKey);
            saved_.append(Saved{fullKey, clock_(), value});
            while (saved_.size() > kMaxEntries)
                saved_.removeFirst();
        }
        co_return value;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        bool drop = false;
        try {
            std::rethrow_exception(error);
        } catch (const ParentDocumentScopeChanged&) {
            drop = true;
        } catch (...) {
            const std::optional<int> status = statusOf(error);
            // These answers and a changed scope discard the saved list. Other failures, such as a
            // 500 or a lost connection with no status, keep it for peekAny to return.
            drop = status == 401 || status == 403 || status == 404;
        }
        if (drop)
            removeSaved(fullKey);
        std::rethrow_exception(error);
    }
}

// Starts no load, and measures age against kPeek instead of kReuse.
QCoro::Task<std::optional<std::any>> ParentDocumentListCache::peekAny(QString key) {
    auto who = identity();
    const Identity id = co_await std::move(who);
    std::optional<std::any> out;
    if (id.owner) {
        const Saved* saved = savedOf(id.fullKey(key));
        if (saved && ageMs(*saved) < std::chrono::milliseconds(kPeek).count())
            out = saved->value;
    }
    co_return out;
}

QCoro::Task<void> ParentDocumentListCache::forget(QString key) {
    auto who = identity();
    const Identity id = co_await std::move(who);
    const QString fullKey = id.fullKey(key);
    removeSaved(fullKey);
    // Detaches a running load, so that the next loadAny starts a new one and the old one can't
    // save its list.
    inFlight_.remove(fullKey);
}

ParentDocumentLists::ParentDocumentLists(ParentDocumentScope scope, QString gatewayRoot,
                                         ParentDocumentListCache::Clock clock)
    : gatewayRoot_(std::move(gatewayRoot)), cache_(std::move(scope), std::move(clock)) {}

QString ParentDocumentLists::listKey(const QString& kind, const QString& studentSlug) const {
    // The gateway root is part of the key, so lists from two gateways stay apart.
    return gatewayRoot_ + u':' + kind + u':' + studentSlug.trimmed();
}

QCoro::Task<ReportCardListResult>
ParentDocumentLists::reports(std::shared_ptr<ReportCardRepository> repository, QString studentSlug,
                             bool forceRefresh) {
    // Captured by value, so repository and slug last as long as the loader, which newLoad holds
    // until the load ends.
    std::function<QCoro::Task<ReportCardListResult>()> loader = [repository, studentSlug] {
        return repository->listForStudent(studentSlug);
    };
    auto run = cache_.load<ReportCardListResult>(listKey(QStringLiteral("reports"), studentSlug),
                                                 std::move(loader), forceRefresh);
    co_return co_await std::move(run);
}

QCoro::Task<std::optional<ReportCardListResult>>
ParentDocumentLists::savedReports(QString studentSlug) {
    auto run = cache_.peek<ReportCardListResult>(listKey(QStringLiteral("reports"), studentSlug));
    co_return co_await std::move(run);
}

QCoro::Task<void> ParentDocumentLists::forgetReports(QString studentSlug) {
    auto run = cache_.forget(listKey(QStringLiteral("reports"), studentSlug));
    co_await std::move(run);
}

QCoro::Task<void> ParentDocumentLists::forgetInvoices(QString studentSlug) {
    auto run = cache_.forget(listKey(QStringLiteral("invoices"), studentSlug));
    co_await std::move(run);
}

} // namespace tessaly::report_cards
