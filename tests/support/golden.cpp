/*
 * Reads an expected text for comparison, after rewriting it from the actual text when the
 * environment asks for that.
 */
#include "tests/support/golden.h"

#include "tests/support/test_paths.h"

#include <QFile>

namespace tessaly::test {

std::optional<QString> goldenText(const QString& relativePath, const QString& actual) {
    const QString path = sourceDir() + u'/' + relativePath;
    // The file written in this block is closed at its end, so the read below sees the complete
    // text.
    if (qEnvironmentVariableIsSet("TESSALY_WRITE_GOLDEN")) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(actual.toUtf8()) < 0)
            return std::nullopt;
    }
    QFile expected(path);
    if (!expected.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(expected.readAll());
}

} // namespace tessaly::test
