#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tessaly::report_cards {

// The editable texts of a report under review, one per field key. The review dialog keeps them
// and the inputs that show them write into them, so a value outlives the inputs (a layout change
// or another evaluation rebuilds those).
class ReportFieldControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(const QString& key) const { return texts_.contains(key); }
    // An empty text for the key when it has none yet.
    void ensure(const QString& key);
    // Empty for a key without a control.
    QString text(const QString& key) const { return texts_.value(key); }
    // Creates the control when missing; tells only of a real change.
    void setText(const QString& key, const QString& text);
    // In the order they were first created.
    const QStringList& keys() const { return order_; }
    // Every text emptied, the controls kept.
    void clearAll();

signals:
    void changed(const QString& key);

private:
    QStringList order_;
    QHash<QString, QString> texts_;
};

} // namespace tessaly::report_cards
