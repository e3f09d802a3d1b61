#pragma once

#include <QString>
#include <optional>

namespace tessaly::test {

// What the golden file at `relativePath` in the checkout holds; with TESSALY_WRITE_GOLDEN set it
// is first written anew from `actual`. Nothing when the file cannot be read or written.
std::optional<QString> goldenText(const QString& relativePath, const QString& actual);

} // namespace tessaly::test
