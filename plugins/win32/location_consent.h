#pragma once

// The location privacy setting of Windows, free of Qt so it builds with the Windows API alone.

namespace tessaly::plugins::win32 {

enum class LocationConsent { Allowed, Denied, Unknown };

// The user's setting, overruled by a machine-wide "Deny".
LocationConsent locationConsent();

} // namespace tessaly::plugins::win32
