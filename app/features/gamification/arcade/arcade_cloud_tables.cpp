#include "app/features/gamification/arcade/arcade_cloud_tables.h"

namespace tessaly::arcade {

namespace {

void ensureArcadeCloudTables(const db::SchemaTx& tx) {
    tx.exec("CREATE TABLE IF NOT EXISTS arcade_cloud_bindings (student_slug TEXT PRIMARY KEY, "
            "owner_key TEXT NOT NULL, remote_id TEXT NOT NULL, remote_revision INTEGER NOT NULL "
            "DEFAULT 0)");
    tx.exec("CREATE TABLE IF NOT EXISTS arcade_cloud_outbox (sequence INTEGER PRIMARY KEY "
            "AUTOINCREMENT, id TEXT NOT NULL UNIQUE, student_slug TEXT NOT NULL, owner_key "
            "TEXT NOT "
            "NULL, remote_id TEXT NOT NULL, payload TEXT NOT NULL)");
    // Bindings of older files were made before the revision was kept.
    tx.ensureColumn("arcade_cloud_bindings", "remote_revision", "INTEGER NOT NULL DEFAULT 0");
}

} // namespace

const db::TableModule& arcadeCloudTables() {
    static const db::TableModule module{
        "arcade cloud",
        &ensureArcadeCloudTables,
        {
            {"arcade_cloud_bindings", "student_slug owner_key remote_id remote_revision"},
            {"arcade_cloud_outbox", "sequence id student_slug owner_key remote_id payload"},
        },
    };
    return module;
}

} // namespace tessaly::arcade
