#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tessaly::engine {

struct MethodCall {
    QString method;
    QVariant arguments;
};

// What a caller gets back: a value, an error with code/message/details, or "no handler".
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodReply success(QVariant value = {});
    static MethodReply error(QString code, QString message, QVariant details = {});
    static MethodReply notImplemented();
    bool isSuccess() const { return kind == Kind::Success; }
};

// Handed to a method handler; answers exactly once. Later answers are ignored, and a result
// dropped without an answer answers "not implemented" so no caller waits forever.
class MethodResult {
public:
    explicit MethodResult(std::function<void(MethodReply)> sink);
    void success(QVariant value = {}) const;
    void error(const QString& code, const QString& message, QVariant details = {}) const;
    void notImplemented() const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using MethodHandler = std::function<void(const MethodCall&, const MethodResult&)>;

// Named channels on one messenger. All calls run on the GUI thread.
class Messenger {
public:
    void setHandler(const QString& channel, MethodHandler handler);
    void removeHandler(const QString& channel);
    bool hasHandler(const QString& channel) const;

    // The reply may arrive later; channels without a handler answer "not implemented".
    QFuture<MethodReply> invoke(const QString& channel, const QString& method,
                                QVariant arguments = {}) const;

private:
    QHash<QString, MethodHandler> handlers_;
};

class MethodChannel {
public:
    MethodChannel(Messenger& messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return name_; }
    void setMethodCallHandler(MethodHandler handler);
    QFuture<MethodReply> invokeMethod(const QString& method, QVariant arguments = {}) const;

private:
    Messenger& messenger_;
    QString name_;
};

} // namespace tessaly::engine
