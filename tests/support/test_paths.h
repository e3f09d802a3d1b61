#pragma once

#include <QString>

namespace tessaly::test {

// The build's program folder (TESSALY_BIN_DIR in the environment wins).
QString binDir();
// The checkout the tests were built from.
QString sourceDir();

} // namespace tessaly::test
