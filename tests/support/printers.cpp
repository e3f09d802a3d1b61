/*
 * Writes Qt values and JSON as readable text into the stream GoogleTest passes in.
 */
#include "tests/support/printers.h"

#include <QDebug>

QT_BEGIN_NAMESPACE
void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
void PrintTo(const QByteArray& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
void PrintTo(const QDateTime& value, std::ostream* os) {
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}
void PrintTo(const QVariant& value, std::ostream* os) {
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which leaves the text
    // complete for the next one.
    QDebug(&text) << value;
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace nlohmann {
void PrintTo(const ordered_json& value, std::ostream* os) {
    *os << value.dump();
}
} // namespace nlohmann
