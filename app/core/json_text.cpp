/*
 * Both converters try asString first, since dump would put quotes and escapes around a string;
 * they part only on null, which textForm leaves to dump.
 */
#include "app/core/json_text.h"

namespace tessaly::json {

QString textOf(const Json& value) {
    if (value.is_null())
        return QString();
    if (auto text = asString(value))
        return *text;
    return QString::fromUtf8(dump(value));
}

QString textForm(const Json& value) {
    if (auto text = asString(value))
        return *text;
    return QString::fromUtf8(dump(value));
}

QString firstText(const Json& object, Keys keys) {
    const Json* value = find(object, keys);
    return value ? textOf(*value) : QString();
}

} // namespace tessaly::json
