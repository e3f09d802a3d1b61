#pragma once

#include "app/core/json.h"

namespace tessaly::api {

// A JSON object, else an empty object.
inline Json asMap(const Json& value) {
    return value.is_object() ? value : Json::object();
}

// The object elements of a list, else an empty list.
inline Json mapElements(const Json& value) {
    Json out = Json::array();
    if (value.is_array()) {
        for (const Json& item : value) {
            if (item.is_object())
                out.push_back(item);
        }
    }
    return out;
}

} // namespace tessaly::api
