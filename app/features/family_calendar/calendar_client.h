#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace tessaly::family {

// A failed family request as the calendar sees it: the text shown unchanged, the answer's
// status (none without an answer) and the server's code.
class CalendarRequestError : public TessalyException {
public:
    explicit CalendarRequestError(QString message, std::optional<int> status = std::nullopt,
                                  QString code = {})
        : TessalyException(std::move(message)), status_(status), code_(std::move(code)) {}
    std::optional<int> status() const { return status_; }
    const QString& code() const { return code_; }

private:
    std::optional<int> status_;
    QString code_;
};

// A section that did not finish before its deadline.
class CalendarTimeout : public TessalyException {
public:
    explicit CalendarTimeout(const QString& step)
        : TessalyException(step + QStringLiteral(" timed out"), NotForUsers{}) {}
};

// The family service client the calendar reads and commands through (the device's own
// endpoints, base path "/player"). The store owns it and closes it when it goes.
class CalendarClient {
public:
    virtual ~CalendarClient() = default;
    virtual QString basePath() const = 0;
    // A GET of base path + path (which may carry its query) when body is none, else a POST of
    // the body. Answers the decoded object of a 2xx answer; fails with CalendarRequestError.
    virtual QCoro::Task<Json> request(QString path, std::optional<Json> body) = 0;
    // Every later request fails with the client's signed-out text.
    virtual void close() = 0;
};

} // namespace tessaly::family
