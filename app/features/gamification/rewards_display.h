#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/player_honours.h"
#include "app/features/gamification/student_game_summary.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {

struct RewardsDisplayLinks {
    arcade::RazurStoreLinks store;
    GameSummarySources summary;
    PresentationGuard guard;
};

class RewardsDisplayStateBase : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// One learner's rewards display: reloads on every progress change of the learner, and on every
// scope change shows the fallback at once before it reloads. Goes when its last holder lets go.
template <class T> class RewardsDisplayState : public RewardsDisplayStateBase {
public:
    RewardsDisplayState(QString slug, std::function<QCoro::Task<T>()> loader, T fallback,
                        PresentationGuard guard);

    const QString& slug() const { return slug_; }
    bool loading() const { return loading_; }
    // The value on show; none before the first load ends (or after a failure of it).
    const std::optional<T>& value() const { return value_; }
    std::exception_ptr error() const { return error_; }
    void invalidate();

private:
    async::OwnedTask reload(int generation);

    QString slug_;
    std::function<QCoro::Task<T>()> loader_;
    T fallback_;
    PresentationGuard guard_;
    std::optional<T> value_;
    std::exception_ptr error_;
    bool loading_ = false;
    int generation_ = 0;
};

// The one loader of rewards displays: wallets, summaries and honours of any learner, and the
// per-learner states screens watch (shared while anyone holds them). A learner's appearance and
// honours are kept once read, until the learner's progress or the session scope changes, so
// that a list showing a learner again, or a portrait and an identity of one learner side by
// side, read the database once.
class RewardsDisplayLoader {
public:
    // Throws when a link is missing.
    explicit RewardsDisplayLoader(RewardsDisplayLinks links);

    const PresentationGuard& guard() const { return links_.guard; }
    arcade::RazurStore storeFor(const QString& slug) const;

    QCoro::Task<arcade::DodarAderur> wallet(QString slug) const;
    QCoro::Task<arcade::DodarAderur> appearance(QString slug) const;
    QCoro::Task<StudentGameSummary> summary(QString slug, bool refreshRemote = true) const;
    // The appearance, the summary without the remote check, and the achievement codes.
    QCoro::Task<PlayerHonours> honours(QString slug) const;

    std::shared_ptr<RewardsDisplayState<StudentGameSummary>>
    studentGameSummaryProvider(const QString& slug);
    std::shared_ptr<RewardsDisplayState<arcade::DodarAderur>>
    ziridudUzudaDiririDirevodi(const QString& slug);

private:
    // What a kept value was read under: the scope revision and the learner's change revision.
    struct Stamp {
        int scope = 0;
        quint64 learner = 0;
        bool operator==(const Stamp&) const = default;
    };
    template <class T> struct Kept {
        Stamp stamp;
        std::optional<T> value;
    };
    static constexpr qsizetype kMaxKept = 2000;
    static Stamp stampOf(const QString& slug);
    template <class T>
    static void keep(QHash<QString, Kept<T>>& kept, const QString& slug, const Stamp& stamp,
                     const T& value);

    RewardsDisplayLinks links_;
    mutable QHash<QString, Kept<arcade::DodarAderur>> appearances_;
    mutable QHash<QString, Kept<PlayerHonours>> honours_;
    QHash<QString, std::weak_ptr<RewardsDisplayState<StudentGameSummary>>> summaries_;
    QHash<QString, std::weak_ptr<RewardsDisplayState<arcade::DodarAderur>>> wallets_;
};

} // namespace tessaly::gamification

#include "app/features/gamification/rewards_display_impl.h"
