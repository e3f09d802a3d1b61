#pragma once

#include "app/features/documents/pdf_pages.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

// Where the reading documents read their fonts and pictures, and their clock. Empty members
// take the program's asset bundle and the local time.
struct ReportDocumentOptions {
    QString bundleFolder;
    std::function<QDateTime()> now;
};

// The fonts and pictures of one document, read from the bundle for that document alone.
struct ReportAssets {
    documents::PdfFontSet fonts;
    QFont display;
    QFont base;
    QFont bold;
    QImage logo;   // null when it cannot be read
    QImage avatar; // null when it cannot be read
};

// The display font "assets/fonts/Kids.ttf", the base and bold "Sen" faces, the logo and the
// learner's picture. A font that cannot be read throws DocumentError; a picture is only missed.
std::unique_ptr<ReportAssets> loadReportAssets(const QString& bundleFolder,
                                               const std::optional<QString>& avatar);
// A picture of the bundle; null for a missing file or bytes of no known image type.
QImage loadAssetImage(const QString& bundleFolder, const QString& assetPath);

QString resolvedBundleFolder(const ReportDocumentOptions& options);
QDateTime reportNow(const ReportDocumentOptions& options);

// "07 Mar 2025", in English whatever the language.
QString reportDate(const QDate& date);
// The title without its leading product word, else the fallback; " for Term " and the year.
// Isolated for a page: the title and the term each between isolation marks.
QString reportHeading(const QString& title, const std::optional<QString>& term,
                      std::optional<int> year, const QString& fallback, bool isolated = false);
// "Term 2 • 2025 • 07 Mar 2025": the parts that are given.
QString reportSubtitle(const std::optional<QString>& term, std::optional<int> year,
                       const QDate& today);
// Lower-case letters and digits, every other run one "_", no "_" at either end.
QString sanitizeFileSegment(const QString& text);
// Name, "term_N", year and stem joined with "_", ".pdf" after.
QString reportFileName(const QString& studentName, const std::optional<QString>& term,
                       std::optional<int> year, const QString& stem);
QString reportInitials(const QString& studentName);

// "--" stands for a missing value.
QString valueOrDash(const std::optional<QString>& value, const QString& suffix = {});
QString valueOrDash(std::optional<int> value, const QString& suffix = {});
QString stringOrDash(const std::optional<QString>& text, const QString& suffix = {});
QString skillBand(const std::optional<QString>& text);

// ISO first, then day, month and year (or year first) split at "-", "." or "/"; a date off
// the calendar is none.
std::optional<QDate> parseBirthDate(const std::optional<QString>& text);
// Whole years on today; "--" without a date or outside 0 to 120.
QString ageLabel(const std::optional<QString>& dateOfBirth, const QDate& today);

namespace report_colours {
inline const QColor kNavy{0x16, 0x2B, 0x48};
inline const QColor kInk{0x1F, 0x29, 0x37};
inline const QColor kMuted{0x6B, 0x72, 0x80};
inline const QColor kPanel{0xF4, 0xF7, 0xFB};
inline const QColor kPanelBorder{0xD5, 0xDE, 0xEA};
inline const QColor kHeadFill{0xE3, 0xEA, 0xF4};
inline const QColor kRule{0xD0, 0xD7, 0xE1};
} // namespace report_colours

// The panel at the top of both reading documents: logo, brand, centre, heading, subtitle and the
// learner's card with the picture (or the initials) in a circle.
struct ReportHeader {
    const ReportAssets* assets = nullptr;
    std::optional<QString> centreName;
    QString heading;
    QString subtitle;
    QString studentName;
};
void drawReportHeader(documents::PdfPages& pages, const ReportHeader& header);
void drawSectionTitle(documents::PdfPages& pages, const QFont& bold, const QString& title);

} // namespace tessaly::report_cards
