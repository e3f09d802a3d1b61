#pragma once

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

// The account, the centre or the sign-in state changed (or is changing) while a list was asked
// for or loaded. The parent screens treat it like a refusal.
class ParentDocumentScopeChanged : public TessalyException {
public:
    ParentDocumentScopeChanged()
        : TessalyException(QStringLiteral("parent document scope changed"), NotForUsers{}) {}
};

// What the lists know of the session: its scope revision, whether the scope is settled, and
// the owner scope (the sync scope text, none when nobody is signed in to the gateway).
struct ParentDocumentScope {
    std::function<int()> revision;
    std::function<bool()> settled;
    SyncScopeResolver owner;

    // The process-wide scope revision and the session's sync scope.
    static ParentDocumentScope session();
};

// The lists of the running application, in memory only: a load running for a key is shared,
// a saved value younger than 30 seconds is reused and one younger than 300 seconds can be
// peeked at; at most 24 are kept, and all of them go when the scope revision moves or the scope
// is unsettled. A load that ends under another account saves nothing and fails with
// ParentDocumentScopeChanged; a refusal (401, 403) or a missing learner (404) drops the list.
class ParentDocumentListCache {
public:
    using Clock = std::function<QDateTime()>;
    using AnyLoader = std::function<QCoro::Task<std::any>()>;

    static constexpr int kMaxEntries = 24;
    static constexpr std::chrono::seconds kReuse{30};
    static constexpr std::chrono::seconds kPeek{300};

    // Every part is required (std::invalid_argument).
    ParentDocumentListCache(ParentDocumentScope scope, Clock clock);

    template <class T>
    QCoro::Task<T> load(QString key, std::function<QCoro::Task<T>()> loader,
                        bool forceRefresh = false) {
        AnyLoader any = [loader]() -> QCoro::Task<std::any> {
            auto task = loader();
            T value = co_await std::move(task);
            co_return std::any(std::move(value));
        };
        auto run = loadAny(std::move(key), std::move(any), forceRefresh);
        const std::any value = co_await std::move(run);
        T out = std::any_cast<T>(value);
        co_return out;
    }

    template <class T> QCoro::Task<std::optional<T>> peek(QString key) {
        auto run = peekAny(std::move(key));
        const std::optional<std::any> value = co_await std::move(run);
        std::optional<T> out;
        if (value)
            out = std::any_cast<T>(*value);
        co_return out;
    }

    QCoro::Task<void> forget(QString key);

    int savedCount() const { return int(saved_.size()); }
    int loadsInFlight() const { return int(inFlight_.size()); }
    // The status of a failure (the answer's, else the gateway client's), if it carries one.
    static std::optional<int> statusOf(std::exception_ptr error);

private:
    struct Identity {
        std::optional<QString> owner;
        int revision = 0;
        bool operator==(const Identity&) const = default;
        QString fullKey(const QString& key) const;
    };
    struct Saved {
        QString fullKey;
        QDateTime at;
        std::any value;
    };
    using Pending = async::detail::Outcome<std::any>;

    void checkRevision();
    QCoro::Task<Identity> identity();
    QCoro::Task<std::any> loadAny(QString key, AnyLoader loader, bool forceRefresh);
    QCoro::Task<std::any> newLoad(Identity first, QString fullKey, AnyLoader loader,
                                  std::shared_ptr<Pending> pending);
    QCoro::Task<std::optional<std::any>> peekAny(QString key);
    const Saved* savedOf(const QString& fullKey) const;
    void removeSaved(const QString& fullKey);
    qint64 ageMs(const Saved& saved) const;

    ParentDocumentScope scope_;
    Clock clock_;
    QList<Saved> saved_; // oldest inserted first
    QHash<QString, std::shared_ptr<Pending>> inFlight_;
    int revision_ = -1;
};

// The parent screens' report and invoice lists of each learner, over one cache for the run
// (built once by the composition root).
class ParentDocumentLists {
public:
    // gatewayRoot: the gateway's address without "/v1/app".
    ParentDocumentLists(ParentDocumentScope scope, QString gatewayRoot,
                        ParentDocumentListCache::Clock clock);

    QString listKey(const QString& kind, const QString& studentSlug) const;

    QCoro::Task<ReportCardListResult> reports(std::shared_ptr<ReportCardRepository> repository,
                                              QString studentSlug, bool forceRefresh = false);
    QCoro::Task<std::optional<ReportCardListResult>> savedReports(QString studentSlug);
    QCoro::Task<void> forgetReports(QString studentSlug);

    // Over the invoice client (listForStudent of a learner's slug).
    template <class Repository>
    auto invoices(std::shared_ptr<Repository> repository, QString studentSlug,
                  bool forceRefresh = false) -> decltype(repository->listForStudent(studentSlug)) {
        using Task = decltype(repository->listForStudent(studentSlug));
        using List = typename Task::value_type;
        std::function<Task()> loader = [repository, studentSlug] {
            return repository->listForStudent(studentSlug);
        };
        auto run = cache_.load<List>(listKey(QStringLiteral("invoices"), studentSlug),
                                     std::move(loader), forceRefresh);
        co_return co_await std::move(run);
    }
    template <class List> QCoro::Task<std::optional<List>> savedInvoices(QString studentSlug) {
        auto run = cache_.peek<List>(listKey(QStringLiteral("invoices"), studentSlug));
        co_return co_await std::move(run);
    }
    QCoro::Task<void> forgetInvoices(QString studentSlug);

    ParentDocumentListCache& cache() { return cache_; }

private:
    QString gatewayRoot_;
    ParentDocumentListCache cache_;
};

} // namespace tessaly::report_cards
