#pragma once

#include "app/core/copy_tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::arcade {

// The texts of the Razur store page and the centre leaderboard ("arcade_store"), keyed by their
// English text.
const std::vector<ui::CopyRow>& arcadeStoreCopyRows();
void registerArcadeStoreCopy(ui::CopyCatalog& catalog);
// The text of a key in the language asked for; a key the table lacks comes back unchanged.
// Each "{name}" is then replaced in the given order.
QString arcadeStoreText(const QString& key, bool afrikaans,
                        const QList<QPair<QString, QString>>& values = {});

} // namespace tessaly::arcade
