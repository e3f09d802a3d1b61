/*
 * Reads members of a JSON object into Qt and C++ values for the evaluation models. The readers
 * that take an object and a key go through member, so an absent key, a null and a parent that is
 * no object all look alike: no value, which the caller replaces with its own default. Whole
 * numbers, single or in a list, end in truncatedToInt, the one place where range is checked. A
 * mismatch ends in fail, which throws, so a list is returned complete or not at all.
 */
#include "app/features/evaluation/models/evaluation_json.h"

#include "app/features/evaluation/models/evaluation_types.h"

#include <cmath>
#include <limits>

namespace tessaly::evaluation::json_read {

namespace {

int truncatedToInt(const Json& value, const char* key) {
    if (value.is_number_integer()) {
        if (const auto v = json::asWhole<int>(value))
            return *v;
    } else if (value.is_number_float()) {
        // The range is checked after cutting, so 2147483647.5 still passes as 2147483647.
        const double t = std::trunc(value.get<double>());
        // Converting a value outside int's range would be undefined, so it fails like a wrong kind.
        if (std::isfinite(t) && t >= double(std::numeric_limits<int>::min()) &&
            t <= double(std::numeric_limits<int>::max()))
            return int(t);
    } else {
        fail(key, "a number");
    }
    // Integers too large for an int and floats outside its range both arrive here.
    fail(key, "a whole number that fits");
}

// A null result means there is no list, which the callers turn into an empty one.
const Json* listMember(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (v && !v->is_array())
        fail(key, "a list");
    return v;
}

} // namespace

void fail(const char* key, const char* expected) {
    throw EvaluationFormatException(
        QStringLiteral("evaluation JSON: %1 is not %2")
            .arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> textForm(const Json* value) {
    if (!value || value->is_null())
        return std::nullopt;
    // Strings are taken out directly because dump would put quotes and escapes around them.
    if (value->is_string())
        return json::toQString(value->get_ref<const std::string&>());
    return json::toQString(value->dump());
}

QString textOr(const Json& object, const char* key, const QString& fallback) {
    return textForm(member(object, key)).value_or(fallback);
}

std::optional<double> real(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "a number");
    return v->get<double>();
}

std::optional<int> whole(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v)
        return std::nullopt;
    return truncatedToInt(*v, key);
}

int wholeOf(const Json& value, const char* key) {
    return truncatedToInt(value, key);
}

QList<int> wholeList(const Json& object, const char* key) {
    QList<int> out;
    if (const Json* list = listMember(object, key)) {
        out.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            out.append(item.is_null() ? 0 : truncatedToInt(item, key));
    }
    return out;
}

QList<double> realList(const Json& object, const char* key) {
    QList<double> out;
    if (const Json* list = listMember(object, key)) {
        out.reserve(qsizetype(list->size()));
        for (const Json& item : *list) {
            if (item.is_null()) {
                out.append(0.0);
                continue;
            }
            if (!item.is_number())
                fail(key, "a list of numbers");
            out.append(item.get<double>());
        }
    }
    return out;
}

QList<int> lenientWholeList(const Json& object, const char* key) {
    QList<int> out;
    if (const Json* list = listMember(object, key)) {
        out.reserve(qsizetype(list->size()));
        for (const Json& item : *list) {
            if (item.is_number()) {
                out.append(truncatedToInt(item, key));
                continue;
            }
            bool ok = false;
            // A fraction is cut when it is a number but not when it is text: 3.5 gives 3, "3.5"
            // gives 0, " 12 " gives 12. Booleans also end as 0.
            const int parsed = textForm(&item).value_or(QString()).trimmed().toInt(&ok);
            out.append(ok ? parsed : 0);
        }
    }
    return out;
}

} // namespace tessaly::evaluation::json_read
