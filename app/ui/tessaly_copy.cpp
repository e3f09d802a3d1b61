#include "app/ui/tessaly_copy.h"

#include "app/ui/copy_tables.h"
#include "app/ui/language_scope.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace tessaly::ui {
namespace {

using Table = QHash<QString, QString>;

struct Tables {
    Table english;
    Table afrikaans;
    QStringList englishKeys;
    QStringList afrikaansKeys;
};

Tables build(const std::vector<CopyRow>& rows) {
    Tables t;
    for (const auto& row : rows) {
        const QString key = QString::fromUtf8(row.key);
        t.english.insert(key, QString::fromUtf8(row.english));
        t.englishKeys << key;
        if (row.afrikaans) {
            t.afrikaans.insert(key, QString::fromUtf8(row.afrikaans));
            t.afrikaansKeys << key;
        }
    }
    return t;
}

const Tables& general() {
    static const Tables t = build(copy_tables::tessaly());
    return t;
}
const Tables& rewardsBase() {
    static const Tables t = build(copy_tables::rewardsBase());
    return t;
}
const Tables& rewardsOverrides() {
    static const Tables t = build(copy_tables::rewardsOverrides());
    return t;
}

std::optional<QString> find(const Table& table, const QString& key) {
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace

TessalyCopy TessalyCopy::of(const QWidget* context) {
    if (auto* scope = TessalyLanguageScope::of(context))
        return TessalyCopy(scope->code());
    if (context)
        return TessalyCopy(context->locale().name());
    return TessalyCopy(QStringLiteral("en"));
}

QString TessalyCopy::languageCode(const QString& raw) {
    QString code = raw.toLower();
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut >= 0)
        code.truncate(cut);
    return code == u"af" ? QStringLiteral("af") : QStringLiteral("en");
}

QString TessalyCopy::text(const QString& key) const {
    if (isAfrikaans()) {
        if (auto t = find(general().afrikaans, key))
            return *t;
    }
    return find(general().english, key).value_or(key);
}

QString TessalyCopy::format(const QString& key,
                            const QList<QPair<QString, QString>>& values) const {
    QString result = text(key);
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

RewardsCopy RewardsCopy::of(const QWidget* context) {
    return RewardsCopy(TessalyCopy::of(context).isAfrikaans());
}

QString RewardsCopy::text(const QString& key) const {
    const Tables& overrides = rewardsOverrides();
    if (auto t = find(afrikaans_ ? overrides.afrikaans : overrides.english, key))
        return *t;
    if (afrikaans_) {
        if (auto t = find(rewardsBase().afrikaans, key))
            return *t;
    }
    return find(rewardsBase().english, key).value_or(key);
}

QStringList RewardsCopy::baseKeys(bool afrikaans) {
    return afrikaans ? rewardsBase().afrikaansKeys : rewardsBase().englishKeys;
}

QStringList RewardsCopy::overrideKeys(bool afrikaans) {
    return afrikaans ? rewardsOverrides().afrikaansKeys : rewardsOverrides().englishKeys;
}

} // namespace tessaly::ui
