/*
 * Serves the family screens' wording in English or Afrikaans: `of` settles the language once from
 * a widget's language code, and the lookups hand that flag to the shared family copy functions
 * along with their key.
 */
#include "app/screens/family_kit/family_copy.h"

#include "app/features/family_core/family_copy_table.h"
#include "app/ui/tessaly_copy.h"

namespace tessaly::family {

FamilyV3Copy FamilyV3Copy::of(const QWidget* context) {
    return FamilyV3Copy(ui::TessalyCopy::of(context).code() == u"af");
}

QString FamilyV3Copy::text(const QString& key) const {
    return familyText(key, afrikaans_);
}

QString FamilyV3Copy::format(const QString& key,
                             const QList<QPair<QString, QString>>& values) const {
    return familyFormat(key, values, afrikaans_);
}

QString FamilyV3Copy::learning(const QString& key, bool forChild) const {
    return familyLearningText(key, forChild, afrikaans_);
}

} // namespace tessaly::family
