#include "tests/support/test_paths.h"

// The two folders are compiled into this file alone, so the other test units do not
// carry the checkout's path and a second checkout reuses their compiled objects.
namespace tessaly::test {

QString binDir() {
    const QString fromEnv = qEnvironmentVariable("TESSALY_BIN_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TESSALY_TEST_BIN_DIR) : fromEnv;
}

QString sourceDir() {
    return QStringLiteral(TESSALY_SOURCE_DIR);
}

} // namespace tessaly::test
