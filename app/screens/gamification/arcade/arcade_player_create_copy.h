#pragma once

#include "app/core/copy_tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::arcade {

// The explorer editor's texts ("arcade_player_create"), keyed by their English text, with the
// service's texts that reach it.
const std::vector<ui::CopyRow>& arcadePlayerCreateCopyRows();
void registerArcadePlayerCreateCopy(ui::CopyCatalog& catalog);
// The text of a key in the language asked for; a key the table lacks comes back unchanged.
// Each "{name}" is then replaced in the given order.
QString arcadePlayerCreateText(const QString& key, bool afrikaans,
                               const QList<QPair<QString, QString>>& values = {});

} // namespace tessaly::arcade
