#pragma once

#include <QString>
#include <QtGlobal>

namespace tessaly {

// The entry point `symbol` of the module `name` that sits beside the library holding `anchor`, or
// null (logged) when it can't be loaded. Large dependencies live in such modules so that only the
// screens that use them load them.
QFunctionPointer sideModuleEntry(const void* anchor, const QString& name, const char* symbol);

} // namespace tessaly
