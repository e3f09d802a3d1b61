/*
 * Names a caught failure's type for the log and announces the start of a labelled step.
 */
#include "app/features/sign_in/sign_in_step.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace tessaly::sign_in {

QString errorTypeName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // typeid on the reference gives the thrown type, not std::exception; if demangling fails,
        // this mangled name is used instead.
        const char* mangled = typeid(e).name();
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
        // The demangler allocates with malloc, so the buffer is freed once copied.
        std::free(plain);
        return name;
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void enterStep(const StepShown& shown, const QString& label) {
    debugLog(QStringLiteral("[login-phase] ") + label);
    if (shown)
        shown(label);
}

} // namespace tessaly::sign_in
