#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace tessaly::family {

// The family screens' copy in the interface language of the widget that builds it. Made afresh
// on every build; it holds only the language.
class FamilyV3Copy {
public:
    explicit FamilyV3Copy(bool afrikaans = false) : afrikaans_(afrikaans) {}

    // Afrikaans exactly when the widget's language code is "af".
    static FamilyV3Copy of(const QWidget* context);

    bool isAfrikaans() const { return afrikaans_; }

    // The Afrikaans text of an English key, or the text unchanged.
    QString text(const QString& key) const;
    // text(key) with every "{name}" replaced, entry by entry in the given order. Values are not
    // escaped: show the result in a plain-text label.
    QString format(const QString& key, const QList<QPair<QString, QString>>& values) const;
    // With forChild set, a parent learning phrase reads as its child wording; then text().
    QString learning(const QString& key, bool forChild) const;

private:
    bool afrikaans_ = false;
};

} // namespace tessaly::family
