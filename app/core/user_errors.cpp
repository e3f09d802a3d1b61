#include "app/core/user_errors.h"

#include "app/core/errors.h"

namespace tessaly {

QString userErrorText(const std::exception_ptr& error) {
    if (!error)
        return kGenericErrorText;
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.message().isEmpty() ? kGenericErrorText : e.message();
    } catch (...) {
        return kGenericErrorText;
    }
}

QString logErrorText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace tessaly
