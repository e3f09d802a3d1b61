#pragma once

#include "app/core/copy_tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::family {

// The family texts ("family"): the English text is the key, matched exactly, character for
// character; the table's order groups the keys by screen.
const std::vector<ui::CopyRow>& familyCopyRows();
void registerFamilyCopy(ui::CopyCatalog& catalog);

// A parent-facing learning phrase and the wording a child sees in its place; every child
// phrase is a key of the family table.
struct FamilyChildWording {
    const char* parent;
    const char* child;
};
const std::vector<FamilyChildWording>& familyChildWordings();

// The Afrikaans text of a key when asked and present; otherwise the text unchanged, silently.
QString familyText(const QString& key, bool afrikaans);
// familyText, then every "{name}" of each entry replaced in the entries' order. Values go in as
// they are, unescaped, so a label showing the result must be plain text.
QString familyFormat(const QString& key, const QList<QPair<QString, QString>>& values,
                     bool afrikaans);
// With forChild set, a parent phrase becomes its child wording first; then familyText.
QString familyLearningText(const QString& key, bool forChild, bool afrikaans);

} // namespace tessaly::family
