#pragma once

#include "app/core/json.h"

#include <string>
#include <unordered_map>

namespace tessaly::json {

// Fills a JSON object key by key in time linear in its keys: the library's ordered object
// searches its keys one by one on every insert, which made a wide object quadratic to read or
// write. As assigning by key does, a key given again keeps its first place and takes the new value.
class ObjectFiller {
public:
    explicit ObjectFiller(Json& object); // an object; anything else becomes an empty one

    // The value at the key, null when the key is new.
    Json& operator[](std::string key);

private:
    Json::object_t* entries_;
    std::unordered_map<std::string, std::size_t> index_; // filled once the object is wide
};

} // namespace tessaly::json
