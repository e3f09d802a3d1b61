#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::screens {

// One value per key for as long as a lease on it is held; the last lease gone, the value goes.
template <class T> class LeasedFamily {
public:
    using Make = std::function<std::shared_ptr<T>(const QString& key)>;
    struct Core;

    class Lease {
    public:
        ~Lease() {
            if (const auto core = core_.lock()) {
                auto it = core->members.find(key_);
                if (it != core->members.end() && it->value == value_ && --it->holds == 0)
                    core->members.erase(it);
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        T& operator*() const { return *value_; }
        T* operator->() const { return value_.get(); }
        const std::shared_ptr<T>& shared() const { return value_; }

    private:
        friend class LeasedFamily;
        Lease(std::weak_ptr<Core> core, QString key, std::shared_ptr<T> value)
            : core_(std::move(core)), key_(std::move(key)), value_(std::move(value)) {}
        std::weak_ptr<Core> core_;
        QString key_;
        std::shared_ptr<T> value_;
    };

    explicit LeasedFamily(Make make) : core_(std::make_shared<Core>()) {
        core_->make = std::move(make);
    }

    std::unique_ptr<Lease> watch(const QString& key) {
        auto it = core_->members.find(key);
        if (it == core_->members.end())
            it = core_->members.insert(key, Slot{core_->make(key), 0});
        ++it->holds;
        return std::unique_ptr<Lease>(new Lease(core_, key, it->value));
    }
    // The value while someone holds it; null otherwise.
    std::shared_ptr<T> peek(const QString& key) const {
        const auto it = core_->members.constFind(key);
        return it == core_->members.constEnd() ? nullptr : it->value;
    }
    int size() const { return int(core_->members.size()); }

    struct Slot {
        std::shared_ptr<T> value;
        int holds = 0;
    };
    struct Core {
        Make make;
        QHash<QString, Slot> members;
    };

private:
    std::shared_ptr<Core> core_;
};

// Who watches each key, each with its handler. A watch adds its handler, dropping it takes the
// handler out, and when the last watch of a key goes the owner hears of it once. The handlers of
// a key are a leased value, so they go with their last watch.
template <class Handler> class WatcherFamily {
    struct Handlers {
        QHash<int, Handler> byWatch;
    };
    using Members = LeasedFamily<Handlers>;
    struct State;

public:
    using LastLeft = std::function<void(const QString& key)>;

    class Watch {
    public:
        ~Watch() {
            (*lease_)->byWatch.remove(id_);
            lease_.reset();
            const auto state = state_.lock();
            if (state && !state->members.peek(key_) && state->lastLeft)
                state->lastLeft(key_);
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        friend class WatcherFamily;
        Watch(std::weak_ptr<State> state, QString key, int id,
              std::unique_ptr<typename Members::Lease> lease)
            : state_(std::move(state)), key_(std::move(key)), id_(id), lease_(std::move(lease)) {}
        std::weak_ptr<State> state_;
        QString key_;
        int id_;
        std::unique_ptr<typename Members::Lease> lease_;
    };

    explicit WatcherFamily(LastLeft lastLeft = {}) : state_(std::make_shared<State>()) {
        state_->lastLeft = std::move(lastLeft);
    }

    std::unique_ptr<Watch> watch(const QString& key, Handler handler) {
        auto lease = state_->members.watch(key);
        const int id = ++state_->next;
        (*lease)->byWatch.insert(id, std::move(handler));
        return std::unique_ptr<Watch>(new Watch(state_, key, id, std::move(lease)));
    }
    bool watched(const QString& key) const { return state_->members.peek(key) != nullptr; }
    int size() const { return state_->members.size(); }

    // Calls the handlers of the key's watches as they were when it began, so a handler may drop
    // its own watch or another's.
    template <class... Args> void notify(const QString& key, const Args&... args) const {
        const auto handlers = state_->members.peek(key);
        if (!handlers)
            return;
        const QHash<int, Handler> now = handlers->byWatch;
        for (const Handler& h : now) {
            if (h)
                h(args...);
        }
    }

private:
    struct State {
        Members members{[](const QString&) { return std::make_shared<Handlers>(); }};
        LastLeft lastLeft;
        int next = 0;
    };
    std::shared_ptr<State> state_;
};

// A counter whose changes its listeners hear; the screen bumps it to ask for a refresh.
class RefreshCounter {
public:
    int value() const { return value_; }
    void bump() {
        ++value_;
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            l(value_);
    }
    int listen(std::function<void(int)> listener) {
        listeners_.insert(++next_, std::move(listener));
        return next_;
    }
    void unlisten(int id) { listeners_.remove(id); }

private:
    int value_ = 0;
    int next_ = 0;
    QHash<int, std::function<void(int)>> listeners_;
};

} // namespace tessaly::screens
