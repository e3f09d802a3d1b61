/*
 * Reads loosely typed JSON values as text, one way accepting any type and the other strings only,
 * so that callers can treat absent and empty alike.
 */
#include "app/features/family_presentation/presentation_values.h"

namespace tessaly::family {

QString presentationValueText(const Json& value) {
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString presentationTrimmedText(const Json& map, const char* key) {
    const Json& value = json::member(map, key);
    if (!value.is_string())
        return {};
    return QString::fromStdString(value.get<std::string>()).trimmed();
}

} // namespace tessaly::family
