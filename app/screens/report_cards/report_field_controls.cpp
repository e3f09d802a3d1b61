#include "app/screens/report_cards/report_field_controls.h"

namespace tessaly::report_cards {

void ReportFieldControls::ensure(const QString& key) {
    if (texts_.contains(key))
        return;
    order_.append(key);
    texts_.insert(key, QString());
}

void ReportFieldControls::setText(const QString& key, const QString& text) {
    ensure(key);
    QString& slot = texts_[key];
    if (slot == text)
        return;
    slot = text;
    emit changed(key);
}

void ReportFieldControls::clearAll() {
    for (const QString& key : QStringList(order_))
        setText(key, QString());
}

} // namespace tessaly::report_cards
