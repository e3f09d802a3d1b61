#pragma once

// What the readers' checks share: how a fault shows the value it is about, and several checks
// run over one input in turn.
#include "app/core/json.h"

#include <initializer_list>
#include <string>
#include <type_traits>

namespace tessaly::fuzz {

// A value as a fault quotes it: its JSON text, cut to 2000 characters.
inline std::string shown(const Json& value) {
    return json::dump(value).left(2000).toStdString();
}

// The first fault of the checks over the value, in their order; empty when none finds one.
template <class Value>
std::string
firstFault(const Value& value,
           std::initializer_list<std::string (*)(const std::type_identity_t<Value>&)> checks) {
    for (auto check : checks) {
        if (std::string fault = check(value); !fault.empty())
            return fault;
    }
    return {};
}

} // namespace tessaly::fuzz
