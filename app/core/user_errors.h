#pragma once

#include <QString>
#include <exception>

namespace tessaly {

// The one way a failure becomes text. userErrorText is what a person may read on a screen:
// a fixed text the failure carries, else a short generic one; never SQL, addresses, bodies or
// secrets. logErrorText is the detail for the debug log, with the same secrets left out.
QString userErrorText(const std::exception_ptr& error);
QString logErrorText(const std::exception_ptr& error);

inline const QString kGenericErrorText = QStringLiteral("Something went wrong. Please try again.");

} // namespace tessaly
