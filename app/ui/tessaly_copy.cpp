/*
 * Looks up interface texts by key in English or Afrikaans. The language is settled when a copy
 * object is made; its look-ups then read one shared index, trying Afrikaans first if chosen, then
 * English, then falling back to the key.
 */
#include "app/ui/tessaly_copy.h"

#include "app/core/copy_index.h"
#include "app/core/copy_tables.h"
#include "app/ui/language_scope.h"

#include <QWidget>
#include <algorithm>

namespace tessaly::ui {
namespace {

const CopyIndex& general() {
    // Built on the first look-up and kept for the rest of the run.
    static const CopyIndex index(copy_tables::tessaly());
    return index;
}

} // namespace

TessalyCopy TessalyCopy::of(const QWidget* context) {
    if (auto* scope = TessalyLanguageScope::of(context))
        return TessalyCopy(scope->code());
    // Without a scope, the nearest widget up the parent chain that carries this property decides,
    // ahead of the locale.
    for (auto* w = context; w; w = w->parentWidget()) {
        const QVariant opening = w->property(kOpeningLanguageProperty);
        if (opening.isValid())
            return TessalyCopy(opening.toString());
    }
    if (context)
        return TessalyCopy(context->locale().name());
    return TessalyCopy(QStringLiteral("en"));
}

QString TessalyCopy::languageCode(const QString& raw) {
    QString code = raw.toLower();
    // Asked on every look-up of a page's copy: a plain scan, not a pattern compiled each time.
    const auto cut =
        std::find_if(code.cbegin(), code.cend(), [](QChar c) { return c == u'-' || c == u'_'; });
    code.truncate(cut - code.cbegin());
    // The whole remaining code must match: "af_ZA" gives "af", while "afr" and an empty string
    // give "en".
    return code == u"af" ? QStringLiteral("af") : QStringLiteral("en");
}

QString TessalyCopy::text(const QString& key) const {
    if (isAfrikaans()) {
        if (auto t = general().find(true, key))
            return *t;
    }
    return general().find(false, key).value_or(key);
}

QString TessalyCopy::format(const QString& key,
                            const QList<QPair<QString, QString>>& values) const {
    QString result = text(key);
    // Each pass works on the result so far, so a placeholder inside one value is filled by a later
    // entry of that name.
    for (const auto& [name, value] : values)
        result.replace(u'{' + name + u'}', value);
    return result;
}

QStringList TessalyCopy::englishKeys() {
    return general().englishKeys;
}
QStringList TessalyCopy::afrikaansKeys() {
    return general().afrikaansKeys;
}

} // namespace tessaly::ui
