#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"
#include "app/db_helper/student_result_metrics.h"
#include "app/features/report_cards/report_card_cache.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

// What a learner's report area shows, worked out without a widget: the views, the learner map,
// the header figures, the results grouped into play sessions, their labels and the deletions.
namespace tessaly::report_cards {

// ---- views -------------------------------------------------------------------------------------

// The five views in navigation order: the segment value, its view key and its label.
struct ReportView {
    QString segment;
    QString key;
    QString label;
};
const QList<ReportView>& reportViews();
// The view key of a segment; anything unknown is "dashboard".
QString reportViewKey(const QString& segment);
// The segment a view key selects; anything unknown is "Both".
QString reportSegmentFor(const QString& viewKey);
// Whether choosing the view drops an active result filter ("shared" and "sessions" do).
bool reportViewClearsFilter(const QString& viewKey);
// "report:" + learner + ":" + view key.
QString reportScrollKey(const QString& studentId, const QString& viewKey);

// ---- load status -------------------------------------------------------------------------------

enum class ReportLoadIcon { cloudOff, sync, ready };
struct ReportLoadStatus {
    ReportLoadIcon icon;
    QString text;
    bool retry;
};
ReportLoadStatus reportLoadStatus(bool refreshing, bool issue);

// ---- the learner -------------------------------------------------------------------------------

// Where the learner map comes from.
struct ReportCardLearnerSources {
    std::function<QCoro::Task<ReportCardCache>(QString slug)> openCache;
    // The learner's local row, none when there is none; may throw.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString slug)> localStudent;
    // The learner's cloud settings, none when there are none; may throw.
    std::function<QCoro::Task<std::optional<Json>>(QString slug)> cloudSettings;
    std::chrono::milliseconds limit{8000};
};

// The learner map overlaid with the cloud settings: only keys the settings hold are written.
QVariantMap overlayCloudSettings(QVariantMap map, const Json& settings);

// Emits the saved-and-local map, then, when the cloud settings read, the overlaid map, which is
// saved as section "student" before it is emitted. deliver answers whether anyone still listens.
// Never fails.
QCoro::Task<void> streamReportCardStudent(ReportCardLearnerSources sources, QString slug,
                                          std::function<bool(const QVariantMap&)> deliver);

// The learner's name, else the learner id.
QString reportStudentDisplayName(const std::optional<QVariantMap>& student,
                                 const QString& studentId);

// ---- the header --------------------------------------------------------------------------------

struct ReportHeaderIdentity {
    QString name, level, language, studentId, avatar;
};
ReportHeaderIdentity reportHeaderIdentity(const QVariantMap& learner);

struct ReportKeyFigure {
    QString label, value;
    std::optional<QString> subLine;
};
// The eight key figures of the Overview.
QList<ReportKeyFigure> reportKeyFigures(const db::SqlRows& results, const QVariantMap& learner);
// The same from metrics already built over the results.
QList<ReportKeyFigure> reportKeyFigures(const db::StudentResultMetrics& metrics,
                                        const db::SqlRows& results);
// "yyyy-MM-dd" of the latest readable "date_taken" (else "date"); "--" when none reads.
QString reportLatestSessionDate(const db::SqlRows& results);

// A learner's game figures as the rewards engine gives them.
struct ReportGameFigures {
    QString rankLabel;
    qint64 gamesPlayed = 0, memoryLevel = 1, memoryLevelsCompleted = 0, winStreak = 0;
    qint64 lessonXp = 0, gameXp = 0, totalXp = 0;
};
// The eight game figures, "--" each while no summary is ready.
QList<ReportKeyFigure> reportGameFigures(const std::optional<ReportGameFigures>& summary);

// ---- results and play sessions -----------------------------------------------------------------

struct ReportTypeFilter {
    QString key, label;
};
const QList<ReportTypeFilter>& reportTypeFilters();
bool reportMatchesType(const QVariantMap& row, const QString& key);
// A completed home lesson from the cloud: read-only here.
bool isHomeTaskRow(const QVariantMap& row);
// The rows newest first.
db::SqlRows reportRowsNewestFirst(db::SqlRows rows);

struct PlaySession {
    QString key;
    db::SqlRows rows; // newest first
    bool homeTask = false;
};
// Rows with a session key, in sessions ordered by their newest row, newest first.
QList<PlaySession> groupReportCardResults(const db::SqlRows& rows);

QString reportResultTypeLabel(const QString& type);
enum class ReportTypeIcon { eye, pen, book, spell, quiz, school };
ReportTypeIcon reportIconForType(const QString& type);
QString reportResultTrailingLabel(const QVariantMap& row);
QStringList reportResultDetailLines(const db::StudentResultMetrics& metrics,
                                    const QVariantMap& row);
// The empty text of the results region; none when there are rows to show.
std::optional<QString> reportResultsEmptyText(int allRows, int shownRows, bool refreshing);
// "Latest 6 of 10 results".
QString reportLatestLine(int latest, int shown);

struct SessionChip {
    QString group, label, value, detailsTitle, filterKey;
    bool done = false; // the two "Done" chips: a check mark rather than an empty circle
    db::SqlRows rows;
};
struct PlaySessionCard {
    QString title; // "Session #N"
    QString date;
    std::optional<QString> story;
    QString level, language;
    bool homeTask = false;
    QList<SessionChip> chips;
};
// Card N of a session; the learner map fills a missing level or language.
PlaySessionCard playSessionCard(const PlaySession& session, int number, const QVariantMap& learner);

// ---- deletions ---------------------------------------------------------------------------------

// Deletes the learner's own local record of one shown row (DBHelper::deleteStudentResult);
// answers the rows removed.
using ResultDeleter = std::function<QCoro::Task<int>(QString studentSlug, QVariantMap row)>;

struct ResultDeletion {
    int local = 0;     // rows that carry a local record
    int deleted = 0;   // of those, deleted before anything failed
    int withoutId = 0; // rows only the cloud copy or a home lesson holds
    int cloudKept = 0; // deleted here, still listed from the cloud copy
    bool failed = false;
    // The notice to show; empty when everything asked for was deleted.
    QString notice() const;
};
// Deletes the learner's local records of the rows in order; the first failure (an id that is no
// integer, a database error) stops it. A cloud copy's id names a row of the device that recorded
// it, so a cloud row goes to the deleter whole; one with no local record here is counted with
// the rows without an id and left alone.
QCoro::Task<ResultDeletion> deleteReportResultRows(QString studentSlug, db::SqlRows rows,
                                                   ResultDeleter deleter);

inline const QString kHomeTaskReadOnly =
    QStringLiteral("Remote home-task results are read-only on the institution dashboard.");

} // namespace tessaly::report_cards
