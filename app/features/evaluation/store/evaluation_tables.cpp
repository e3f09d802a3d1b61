/*
 * Creates the tables for evaluations and journey pages and brings an existing evaluations table up
 * to the current columns. Both ensure functions run the same constants in the same order: tables,
 * indexes, then later columns. One serves the module list; the other works inside a WriteTx and
 * looks up the present columns itself. The steps run again on tables that already exist, so each
 * has to tolerate finding its work done. A new evaluations column belongs in the schema, in
 * kAddedColumns and in the module's column list.
 */
#include "app/features/evaluation/store/evaluation_tables.h"

#include "app/db_helper/transaction.h"

#include <QStringList>
#include <array>

namespace tessaly::evaluation {

namespace {

// The primary key allows one row per session, so a session has at most one saved page.
constexpr const char* kJourneySchema = "CREATE TABLE IF NOT EXISTS evaluation_journey_progress "
                                       "(sessionId TEXT PRIMARY KEY, page INTEGER NOT NULL)";

// IF NOT EXISTS leaves a table that is already there untouched, whatever its columns, so a change
// to this text alone reaches new tables only. The columns id, studentId, grade, sections_json,
// report_json, reportGenerated and lastUpdated have no entry in kAddedColumns and come from this
// statement alone.
constexpr const char* kEvaluationsSchema =
    "CREATE TABLE IF NOT EXISTS evaluations (id TEXT PRIMARY KEY, studentId TEXT NOT NULL, "
    "corvantaStudentSlug TEXT, remoteEvaluationSlug TEXT, studentName TEXT NOT NULL DEFAULT '', "
    "language TEXT NOT NULL DEFAULT 'english', grade INTEGER NOT NULL, "
    "path TEXT NOT NULL DEFAULT 'scientific', oneMinuteReadingScore INTEGER, "
    "gradedReadingSpeed REAL, comprehensionScore REAL, readingLevelUsed INTEGER, "
    "formPerceptionInputs TEXT, formPerceptionTotal INTEGER, formPerceptionBand INTEGER, "
    "sequenceInputs TEXT, sequenceTotal INTEGER, sequenceBand INTEGER, auditoryInputs TEXT, "
    "auditoryTotal INTEGER, auditoryBand INTEGER, dominantEye TEXT, dominantEar TEXT, "
    "dominantHand TEXT, crossDominance INTEGER, eyeMovementNote TEXT NOT NULL DEFAULT '', "
    "spellingGrade TEXT NOT NULL DEFAULT '', spellingTerm TEXT NOT NULL DEFAULT '', "
    "wilkinsTest INTEGER, spacialRelationsInputs TEXT, spacialRelationsTotal INTEGER, "
    "spacialRelationsBand INTEGER, syncStatus TEXT NOT NULL DEFAULT 'pending', "
    "infoCurrentReadingSpeed INTEGER, infoProgressReadingSpeed INTEGER, "
    "infoCurrentComprehension REAL, infoTestLevel INTEGER, infoCurrentLevel INTEGER, "
    "infoNoClasses INTEGER, infoFeedback TEXT NOT NULL DEFAULT '', "
    "infoExtrasJson TEXT NOT NULL DEFAULT '{}', sections_json TEXT NOT NULL, report_json TEXT, "
    "reportGenerated INTEGER NOT NULL DEFAULT 0, lastUpdated TEXT NOT NULL)";

// These run before missing columns are added, so they may name only columns an existing table
// already has. An index on syncStatus here would fail on a table that still lacks it.
constexpr std::array<const char*, 2> kIndexes{
    "CREATE INDEX IF NOT EXISTS idx_evaluations_studentId ON evaluations(studentId)",
    "CREATE INDEX IF NOT EXISTS idx_evaluations_lastUpdated ON evaluations(lastUpdated DESC)",
};

struct AddedColumn {
    const char* name;
    // Type and constraints as they follow the name in ADD COLUMN. A NOT NULL column needs a
    // non-null default, because rows already stored must get a value.
    const char* declaration;
};

// Columns that files of older versions may lack, in the order they are added.
constexpr std::array<AddedColumn, 38> kAddedColumns{{
    {"corvantaStudentSlug", "TEXT"},
    {"remoteEvaluationSlug", "TEXT"},
    {"studentName", "TEXT NOT NULL DEFAULT ''"},
    {"language", "TEXT NOT NULL DEFAULT 'english'"},
    {"path", "TEXT NOT NULL DEFAULT 'scientific'"},
    {"oneMinuteReadingScore", "INTEGER"},
    {"gradedReadingSpeed", "REAL"},
    {"comprehensionScore", "REAL"},
    {"readingLevelUsed", "INTEGER"},
    {"formPerceptionInputs", "TEXT"},
    {"formPerceptionTotal", "INTEGER"},
    {"formPerceptionBand", "INTEGER"},
    {"sequenceInputs", "TEXT"},
    {"sequenceTotal", "INTEGER"},
    {"sequenceBand", "INTEGER"},
    {"auditoryInputs", "TEXT"},
    {"auditoryTotal", "INTEGER"},
    {"auditoryBand", "INTEGER"},
    {"dominantEye", "TEXT"},
    {"dominantEar", "TEXT"},
    {"dominantHand", "TEXT"},
    {"crossDominance", "INTEGER"},
    {"eyeMovementNote", "TEXT NOT NULL DEFAULT ''"},
    {"spellingGrade", "TEXT NOT NULL DEFAULT ''"},
    {"spellingTerm", "TEXT NOT NULL DEFAULT ''"},
    {"wilkinsTest", "INTEGER"},
    {"spacialRelationsInputs", "TEXT"},
    {"spacialRelationsTotal", "INTEGER"},
    {"spacialRelationsBand", "INTEGER"},
    {"syncStatus", "TEXT NOT NULL DEFAULT 'pending'"},
    {"infoCurrentReadingSpeed", "INTEGER"},
    {"infoProgressReadingSpeed", "INTEGER"},
    {"infoCurrentComprehension", "REAL"},
    {"infoTestLevel", "INTEGER"},
    {"infoCurrentLevel", "INTEGER"},
    {"infoNoClasses", "INTEGER"},
    {"infoFeedback", "TEXT NOT NULL DEFAULT ''"},
    {"infoExtrasJson", "TEXT NOT NULL DEFAULT '{}'"},
}};

void ensureModule(const db::SchemaTx& tx) {
    tx.exec(kJourneySchema);
    tx.exec(kEvaluationsSchema);
    for (const char* index : kIndexes)
        tx.exec(index);
    for (const AddedColumn& column : kAddedColumns)
        tx.ensureColumn("evaluations", column.name, column.declaration);
}

} // namespace

// The module is built on the first call and the same object is returned from then on. The string
// beside each table name lists its columns, separated by spaces, and has to follow the schemas
// above.
const db::TableModule& evaluationTables() {
    static const db::TableModule module{
        "evaluation records",
        &ensureModule,
        {
            {"evaluations",
             "id studentId corvantaStudentSlug remoteEvaluationSlug studentName language grade "
             "path "
             "oneMinuteReadingScore gradedReadingSpeed comprehensionScore readingLevelUsed "
             "formPerceptionInputs formPerceptionTotal formPerceptionBand sequenceInputs "
             "sequenceTotal sequenceBand auditoryInputs auditoryTotal auditoryBand dominantEye "
             "dominantEar dominantHand crossDominance eyeMovementNote spellingGrade spellingTerm "
             "wilkinsTest spacialRelationsInputs spacialRelationsTotal spacialRelationsBand "
             "syncStatus infoCurrentReadingSpeed infoProgressReadingSpeed "
             "infoCurrentComprehension infoTestLevel infoCurrentLevel infoNoClasses infoFeedback "
             "infoExtrasJson sections_json report_json reportGenerated lastUpdated"},
            {"evaluation_journey_progress", "sessionId page"},
        },
    };
    return module;
}

void ensureEvaluationTables(const db::WriteTx& tx) {
    tx.exec(QString::fromLatin1(kJourneySchema));
    tx.exec(QString::fromLatin1(kEvaluationsSchema));
    for (const char* index : kIndexes)
        tx.exec(QString::fromLatin1(index));
    // Read after the CREATE, so a table made a moment ago already lists the later columns and the
    // loop alters nothing. If just syncStatus is missing, one ALTER runs and the old rows then
    // read 'pending'.
    const QStringList present = tx.tableColumns(QStringLiteral("evaluations"));
    for (const AddedColumn& column : kAddedColumns) {
        if (present.contains(QLatin1String(column.name)))
            continue;
        // Column names and types can't be bound as values, so they become part of the statement
        // text; both come from the constants above.
        tx.exec(QStringLiteral("ALTER TABLE evaluations ADD COLUMN %1 %2")
                    .arg(QLatin1String(column.name), QLatin1String(column.declaration)));
    }
}

} // namespace tessaly::evaluation
