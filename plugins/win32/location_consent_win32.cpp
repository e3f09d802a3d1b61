/*
 * Reads the location consent from the registry, first for the machine, then for the user.
 */
#include "plugins/win32/location_consent.h"

#include <string>
#include <windows.h>

namespace tessaly::plugins::win32 {
namespace {

constexpr const wchar_t* kConsentKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAc"
                                       L"cessManager\\ConsentStore\\location";

LocationConsent read(HKEY root) {
    wchar_t value[32] = {};
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(
        root, kConsentKey, L"Value", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, value, &size);
    // A missing key, a value of another type or text too long for the buffer ends here as Unknown.
    if (status != ERROR_SUCCESS)
        return LocationConsent::Unknown;
    const std::wstring text(value);
    if (text == L"Allow")
        return LocationConsent::Allowed;
    if (text == L"Deny")
        return LocationConsent::Denied;
    return LocationConsent::Unknown;
}

} // namespace

LocationConsent locationConsent() {
    // Only a machine-wide Deny decides; a machine-wide Allow still leaves the answer to the user's
    // setting.
    if (read(HKEY_LOCAL_MACHINE) == LocationConsent::Denied)
        return LocationConsent::Denied;
    return read(HKEY_CURRENT_USER);
}

} // namespace tessaly::plugins::win32
