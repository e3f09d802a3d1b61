#pragma once

#include "app/features/centre_schedule/centre_lesson.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::centre_schedule {

// Where the fridge roster finds its fonts, pictures and decorations.
struct FridgeRosterSources {
    // Holds the release's "assets" tree.
    QString bundleFolder;
    // The application's own data folder: the one place a local avatar file is read from.
    QString dataFolder;
    // The learner's achievement codes; may throw.
    std::function<QCoro::Task<QSet<QString>>(QString slug)> achievementCodes;
    // The asset path or address of the learner's equipped avatar; none, or a throw, falls back
    // to the learner's own avatar reference.
    std::function<QCoro::Task<std::optional<QString>>(QString slug)> equippedAvatar;
    // A new transport for each picture fetched from the web, dropped afterwards.
    std::function<std::shared_ptr<http::HttpTransport>()> makeTransport;
    // How long a logo, an avatar or a badge list may take before it is left out.
    std::chrono::milliseconds limit{2000};
};

// The run's asset folder, data folder, local database and Razur wallets.
FridgeRosterSources standardFridgeRosterSources();

// The printable week of the family's centre lessons as PDF bytes: A4 portrait pages of up to
// three learners each. Fails with documents::DocumentError only when a font or the background
// cannot be loaded or the document cannot be written; a logo, an avatar or badges that cannot be
// had are left out.
QCoro::Task<QByteArray> buildParentFridgeRoster(ParentScheduleBranding branding, QString centreName,
                                                QHash<QString, QList<ParentCentreLesson>> lessons,
                                                QList<ParentScheduleStudent> students,
                                                QDate weekStart, FridgeRosterSources sources);

// The roster's parts, open to its tests and benchmark.
namespace fridge {

// The week's lessons of one learner as printed: not cancelled, inside the week, one per weekday,
// slot, room and class, by weekday and then by slot.
QList<ParentCentreLesson> fridgeLessonsForWeek(const QList<ParentCentreLesson>& lessons,
                                               const QDate& weekStart);

// A logo: a drawing (SVG text) or a raster picture.
struct RosterLogo {
    QByteArray svg;
    QImage image;
};

// The bytes of a picture reference: "assets/…" inside the release's assets, an https address
// without user info (2 s, a status other than 200 fails with "Image unavailable"), or, when
// allowLocalFile, a file inside the application's data folder. Everything else fails.
QCoro::Task<QByteArray> _imageBytes(QString reference, FridgeRosterSources sources,
                                    bool allowLocalFile);
// The branding's logo within the time limit, or none.
QCoro::Task<std::optional<RosterLogo>> _optionalLogo(QString reference,
                                                     FridgeRosterSources sources);
// The learner's avatar picture; throws when there is none to be had.
QCoro::Task<QImage> _loadRosterAvatar(ParentScheduleStudent student, FridgeRosterSources sources);
// The same within the time limit, or none.
QCoro::Task<std::optional<QImage>> _optionalAvatar(ParentScheduleStudent student,
                                                   FridgeRosterSources sources);

} // namespace fridge

} // namespace tessaly::centre_schedule
