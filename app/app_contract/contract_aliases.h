#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tessaly::contract {

// The ids a centre's data is kept under, in reading order, for the id a caller has (empty: the
// signed-in session's centre).
using FranchiseAliases = std::function<QStringList(const QString& franchiseId)>;

} // namespace tessaly::contract
