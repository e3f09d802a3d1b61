#pragma once

#include "app/core/copy_tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::family {

// The team shop's texts that the family table lacks ("team_shop"); the English text is the key.
const std::vector<ui::CopyRow>& teamShopCopyRows();
void registerTeamShopCopy(ui::CopyCatalog& catalog);

// This table's Afrikaans, else the family table's, else the text unchanged.
QString teamShopText(const QString& key, bool afrikaans);
// teamShopText, then every "{name}" replaced in the given order; plain text only.
QString teamShopFormat(const QString& key, const QList<QPair<QString, QString>>& values,
                       bool afrikaans);

} // namespace tessaly::family
