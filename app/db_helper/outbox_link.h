#pragma once

#include "app/core/json.h"

#include <QString>
#include <functional>
#include <optional>

namespace tessaly::db {

class WriteTx;

// An outbox row of the database's own writers (selected files, the settings mirror), its scope
// resolved before the write.
struct LearnerOutboxRow {
    QString entityId;
    QString entityType;
    QString op;
    Json payload;
    std::optional<QString> scope;
};

// Stages the row inside the caller's write by the outbox's own rules (its ids, the replacement
// of older rows); its failure fails that write. The outbox sits above the database, so the
// composition root hands this in.
using OutboxRowStage = std::function<void(WriteTx& tx, const LearnerOutboxRow& row)>;

} // namespace tessaly::db
