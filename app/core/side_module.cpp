/*
 * Finds a function in a shared library that sits next to an already loaded one, by asking dladdr
 * which file contains the anchor address; without an answer the bare name is tried.
 */
#include "app/core/side_module.h"

#include "app/core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace tessaly {

QFunctionPointer sideModuleEntry(const void* anchor, const QString& name, const char* symbol) {
    Dl_info info{};
    const QString path =
        dladdr(anchor, &info) != 0 && info.dli_fname
            ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(name)
            : name;
    QLibrary module(path);
    const QFunctionPointer entry = module.resolve(symbol);
    if (!entry)
        debugLog(QStringLiteral("The module ") + name + QStringLiteral(" could not be loaded: ") +
                 module.errorString());
    // QLibrary's destructor does not unload the library, so the pointer stays valid after module
    // is gone.
    return entry;
}

} // namespace tessaly
