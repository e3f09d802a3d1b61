#pragma once

#include "app/cloud/firestore_value.h"

#include <QVariant>

namespace tessaly::roster {

// A document value as a local row holds it: what db::variantFromJson(value.toJson()) gives
// (null, the server timestamp and non-finite reals as a null text; timestamps, bytes and
// references as their text), without building the JSON in between.
QVariant rowValueOf(const app::cloud::FieldValue& value);
QVariantMap rowMapOf(const app::cloud::FieldMap& fields);

} // namespace tessaly::roster
