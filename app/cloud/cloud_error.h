#pragma once

#include "app/core/errors.h"

namespace tessaly::app::cloud {

// Every failure of the cloud clients. code() is the service's own kind in its lower-case dashed
// form ("permission-denied", "unavailable", "aborted", "wrong-password", "user-not-found",
// "email-already-in-use", "network-request-failed", ...), which callers branch on. The message is
// log detail: users see the text their screen maps the code to.
class CloudException : public TessalyException {
public:
    CloudException(QString code, QString message)
        : TessalyException(std::move(message), NotForUsers{}), code_(std::move(code)) {}
    const QString& code() const noexcept { return code_; }
    QString logDetail() const override { return code_ + QStringLiteral(": ") + message(); }

private:
    QString code_;
};

} // namespace tessaly::app::cloud
