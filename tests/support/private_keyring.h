#pragma once

#include <QString>

namespace tessaly::test {

// Set in the child that runs inside the private session.
inline constexpr char kInsidePrivateKeyring[] = "TESSALY_TEST_INSIDE_KEYRING";

bool insidePrivateKeyring();

// Runs the named test of this binary again inside its own session bus with an unlocked keyring
// whose runtime, data and cache folders are private too, and expects it to pass. Skips when the
// session tools are missing.
void runInsidePrivateKeyring(const QString& gtestFilter, int timeoutMs = 100000);

} // namespace tessaly::test
