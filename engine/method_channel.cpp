#include "engine/method_channel.h"

#include <QPromise>

namespace tessaly::engine {

MethodReply MethodReply::success(QVariant value) {
    MethodReply r;
    r.kind = Kind::Success;
    r.value = std::move(value);
    return r;
}

MethodReply MethodReply::error(QString code, QString message, QVariant details) {
    MethodReply r;
    r.kind = Kind::Error;
    r.errorCode = std::move(code);
    r.errorMessage = std::move(message);
    r.errorDetails = std::move(details);
    return r;
}

MethodReply MethodReply::notImplemented() {
    return MethodReply{};
}

struct MethodResult::State {
    std::function<void(MethodReply)> sink;
    bool answered = false;
    ~State() {
        if (!answered && sink)
            sink(MethodReply::notImplemented());
    }
    void answer(MethodReply reply) {
        if (answered)
            return;
        answered = true;
        auto s = std::move(sink);
        if (s)
            s(std::move(reply));
    }
};

MethodResult::MethodResult(std::function<void(MethodReply)> sink)
    : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
}

void MethodResult::success(QVariant value) const {
    state_->answer(MethodReply::success(std::move(value)));
}

void MethodResult::error(const QString& code, const QString& message, QVariant details) const {
    state_->answer(MethodReply::error(code, message, std::move(details)));
}

void MethodResult::notImplemented() const {
    state_->answer(MethodReply::notImplemented());
}

bool MethodResult::answered() const {
    return state_->answered;
}

void Messenger::setHandler(const QString& channel, MethodHandler handler) {
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

void Messenger::removeHandler(const QString& channel) {
    handlers_.remove(channel);
}

bool Messenger::hasHandler(const QString& channel) const {
    return handlers_.contains(channel);
}

QFuture<MethodReply> Messenger::invoke(const QString& channel, const QString& method,
                                       QVariant arguments) const {
    auto promise = std::make_shared<QPromise<MethodReply>>();
    promise->start();
    QFuture<MethodReply> future = promise->future();
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd()) {
        promise->addResult(MethodReply::notImplemented());
        promise->finish();
        return future;
    }
    // Copy the handler: it may remove itself while it runs.
    const MethodHandler handler = it.value();
    MethodResult result([promise](MethodReply reply) {
        promise->addResult(std::move(reply));
        promise->finish();
    });
    handler(MethodCall{method, std::move(arguments)}, result);
    return future;
}

MethodChannel::MethodChannel(Messenger& messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
    messenger_.removeHandler(name_);
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) {
    messenger_.setHandler(name_, std::move(handler));
}

QFuture<MethodReply> MethodChannel::invokeMethod(const QString& method, QVariant arguments) const {
    return messenger_.invoke(name_, method, std::move(arguments));
}

} // namespace tessaly::engine
