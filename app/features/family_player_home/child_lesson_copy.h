#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of a child's lesson launch and its preparation page ("child_lesson"), in English
// and Afrikaans; the key is the English text.
const std::vector<ui::CopyRow>& childLessonCopyRows();
void registerChildLessonCopy(ui::CopyCatalog& catalog);
// The text of a key; the key itself when the table lacks it.
QString childLessonText(const QString& key, bool afrikaans);

namespace child_lesson_text {
inline const QString kOffline =
    QStringLiteral("Connect to open your lesson. Saved practice stays available.");
inline const QString kNotHere = QStringLiteral(
    "Your current lesson is not available here yet. You can still practise in Lumarok.");
inline const QString kNothingToPlay =
    QStringLiteral("No new centre lesson to play. Submitted lessons stay completed.");
inline const QString kNoLongerAvailable =
    QStringLiteral("This lesson is no longer available. Ask your parent or centre to refresh it.");
inline const QString kCouldNotOpen =
    QStringLiteral("Could not open your lesson. Connect and try again. You are still in Kid Mode.");
// Keys of the Kid Mode table, which holds the scene labels.
inline const QString kSceneLabel = QStringLiteral("your Vadevera Varuv mission");
inline const QString kRocketLabel = QStringLiteral("your lesson");
inline const QString kPageTitle = QStringLiteral("Lesson from your centre");
inline const QString kCentreName = QStringLiteral("Vessa Dravek Reading Centre");
inline const QString kNotReady = QStringLiteral(
    "Couldn\u2019t get your lesson ready. Connect and try again. Your progress is safe.");
inline const QString kStale =
    QStringLiteral("Your player changed. Go back and open your lesson again.");
inline const QString kTryAgain = QStringLiteral("Try again");
inline const QString kBack = QStringLiteral("Back");
inline const QString kPlayerChanged = QStringLiteral("Your player changed");
inline const QString kReopen =
    QStringLiteral("Reopen Arcade to view your current player\u2019s results.");
} // namespace child_lesson_text

} // namespace tessaly::family
