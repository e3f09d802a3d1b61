/*
 * Turns a stored exception into text by rethrowing it and letting the catch clauses sort it by
 * type. One function gives the wording for a screen, the other the detail for the log, and both
 * accept a null pointer.
 */
#include "app/core/user_errors.h"

#include "app/core/errors.h"

namespace tessaly {

QString userErrorText(const std::exception_ptr& error) {
    if (!error)
        return kGenericErrorText;
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        // Empty text counts as none, so the screen does not get a blank message.
        const QString text = e.userText();
        return text.isEmpty() ? kGenericErrorText : text;
    } catch (...) {
        // Foreign exceptions (the standard library, drivers) say nothing a person can use.
        return kGenericErrorText;
    }
}

QString logErrorText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.logDetail();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Reached by thrown values that are not a std::exception and so have no what().
        return QStringLiteral("unknown failure");
    }
}

} // namespace tessaly
