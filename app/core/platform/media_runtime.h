#pragma once

#include <QString>
#include <optional>

namespace tessaly::platform {

// Loads the media player library (libmpv) once for the whole run. Answers its client API
// version ("2.0"), or nothing when the library is not on this machine; never fails.
std::optional<QString> initialiseMediaPlayer();

} // namespace tessaly::platform
