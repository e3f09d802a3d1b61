#pragma once

#include "app/core/errors.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// The failure of every family request and flow. The message is one of the fixed texts of the
// family client (family_client_copy.h), fit for the user as it is.
class FamilyRequestException : public TessalyException {
public:
    explicit FamilyRequestException(QString message, std::optional<int> status = std::nullopt,
                                    std::optional<QString> code = std::nullopt)
        : TessalyException(std::move(message)), status_(status), code_(std::move(code)) {}

    std::optional<int> status() const { return status_; }
    const std::optional<QString>& code() const { return code_; }
    // The back-end lacks the route: the caller shows a "needs the service update" state.
    bool routeUnavailable() const { return status_ == 404 && code_ == kRouteUnavailableCode; }

    static inline const QString kRouteUnavailableCode = QStringLiteral("API_ROUTE_UNAVAILABLE");

private:
    std::optional<int> status_;
    std::optional<QString> code_;
};

// A successful answer of the wrong shape (a body that is no object, a missing field): detail for
// the log only, users see the generic text.
class FamilyFormatError : public TessalyException {
public:
    explicit FamilyFormatError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

} // namespace tessaly::family
