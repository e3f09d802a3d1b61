#pragma once

#include "app/core/copy_tables.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace tessaly::support {

// Reads one feature's copy table in one language. A key the table lacks reads as the key, so a
// screen never fails for lack of copy; find() tells an absent optional text from a present one.
class CopyLookup {
public:
    CopyLookup(const std::vector<ui::CopyRow>& rows, bool afrikaans);

    // Afrikaans exactly when the widget's language scope (or locale) says so.
    static bool afrikaansFor(const QWidget* context);

    bool isAfrikaans() const { return afrikaans_; }
    QString text(const char* key) const;
    std::optional<QString> find(const QString& key) const;

private:
    std::shared_ptr<const QHash<QString, const ui::CopyRow*>> index_;
    bool afrikaans_;
};

} // namespace tessaly::support
