#pragma once

#include "app/core/copy_tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of the child's shop wallets and cosmic shelves ("kid_shop"), keyed by their English
// text; the currency names stay as they are.
const std::vector<ui::CopyRow>& kidShopCopyRows();
void registerKidShopCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of a key when asked and present (this table first, then the family
// table); otherwise the key unchanged. Each "{name}" is then replaced in the given order.
QString kidShopText(const QString& key, bool afrikaans,
                    const QList<QPair<QString, QString>>& values = {});

} // namespace tessaly::family
