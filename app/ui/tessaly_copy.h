#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tessaly::ui {

// The general interface copy (family, player and learning-world texts) in one language, "en"
// or "af". A key no table holds reads as the key itself, so a screen never fails for lack of copy.
class TessalyCopy {
public:
    explicit TessalyCopy(const QString& code = QStringLiteral("en")) : code_(languageCode(code)) {}

    // The language of the nearest enclosing language scope; without one, the widget's locale;
    // without a widget, English.
    static TessalyCopy of(const QWidget* context);

    // Lower-cased and cut at the first "-" or "_": exactly "af" is Afrikaans, anything else
    // English.
    static QString languageCode(const QString& raw);

    const QString& code() const { return code_; }
    bool isAfrikaans() const { return code_ == u"af"; }

    QString text(const QString& key) const;
    // text(key) with every "{name}" of each entry replaced, in the given order.
    QString format(const QString& key, const QList<QPair<QString, QString>>& values) const;

    // The keys of the two tables, in table order.
    static QStringList englishKeys();
    static QStringList afrikaansKeys();

private:
    QString code_;
};

} // namespace tessaly::ui
