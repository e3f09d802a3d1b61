/*
 * Declares each PrintTo in the namespace of the type it prints, because GoogleTest finds it by
 * argument-dependent lookup.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <ostream>

// GoogleTest printers so failures show readable values.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QByteArray& value, std::ostream* os);
void PrintTo(const QStringList& value, std::ostream* os);
void PrintTo(const QDateTime& value, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);
QT_END_NAMESPACE

namespace nlohmann {
// Covers ordered_json only; the default nlohmann::json is a different type.
void PrintTo(const ordered_json& value, std::ostream* os);
}
