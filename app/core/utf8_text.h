#pragma once

#include <QString>

namespace tessaly {

// The sources are UTF-8, so a literal becomes text in one short call wherever texts are built.
inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace tessaly
