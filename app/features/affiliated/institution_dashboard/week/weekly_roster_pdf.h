#pragma once

#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// The printable week: one A3 landscape document per teaching space and week, saved into the
// user's downloads folder, else the documents folder.
namespace tessaly::institution::week {

// What one document is made of; nothing is read again while it is drawn.
struct WeeklyRosterPdfInput {
    WeeklyRosterPreview preview;
    QColor accent;
    QString spaceName;
    QString franchiseName;
    QDateTime now;
    // Where the assets are; empty: the release's asset folder.
    QString bundleFolder;
    // The day headers' weekdays, in the language the week is printed in.
    dashboard::WeekdayNames weekdays = dashboard::englishWeekdayNames();
};

// "Room 1 (Main)" gives room_1_main and "Één" gives een (accents folded, letters of other
// scripts kept); nothing left gives weekly_roster. Never a separator or control character.
QString sanitizeExportSegment(const QString& text);
// Minutes of the day for "HH:mm"; 2^30 for anything else, after every time of day.
int pdfSlotSortKey(const QString& label);
// "#RGB", "#RRGGBB" or "#RRGGBBAA" (alpha last); #90A4AE for anything else.
QColor pdfColorFromHexString(const QString& text);
// Hue and saturation kept, lightness times (1.5 - strength), clamped.
QColor pdfShade(const QColor& colour, double strength);
// Hue and saturation kept, lightness times the factor, clamped.
QColor pdfLightness(const QColor& colour, double factor);
// Every slot label of the week once, by time of day.
QStringList pdfRowLabels(const WeeklyRosterPreview& preview);
// "weekly_roster_<space>_<yyyy-MM-dd>.pdf" for the week's first day.
QString weeklyRosterFileName(const QString& spaceName, const QDate& firstDay);

// The badge picture of the assets, or none (logged).
std::optional<QImage> loadWeeklyRosterPdfLogo(const QString& bundleFolder);

// The whole file. Throws documents::DocumentError when a font cannot be read or the writer fails.
QByteArray renderWeeklyRosterPdf(const WeeklyRosterPdfInput& input);

struct ExportFolders {
    std::optional<QString> downloads;
    QString documents;
};
// The user's downloads folder (none when the platform has none) and documents folder.
ExportFolders standardExportFolders();

// The bytes written beside the name and renamed into place, in the downloads folder, else the
// documents folder; the full path. Throws documents::DocumentError "Unable to save PDF: " and
// the last folder's failure when neither works.
QString saveWeeklyRosterPdf(const QByteArray& bytes, const QString& fileName,
                            const ExportFolders& folders);

// Draws and saves the week's document; the full path of the file.
QString exportGeneratedWeekPdf(const WeeklyRosterPdfInput& input, const ExportFolders& folders);

} // namespace tessaly::institution::week
