#pragma once

#include "app/core/screen_keys.h"
#include "app/features/report_cards/report_document_parts.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

class ReportCardProviders;

// What the lesson history screen uses, built once by the composition root: the learner streams,
// the learner's name from the local database (none when no row is found; it may throw) and where
// the document reads its fonts.
struct LessonHistoryServices {
    std::shared_ptr<ReportCardProviders> providers;
    std::function<QCoro::Task<std::optional<QString>>(QString studentSlug)> learnerName;
    ReportDocumentOptions documents;
};
inline constexpr ui::ScreenServiceKey<LessonHistoryServices> kLessonHistoryServices{
    "lessonHistory"};

} // namespace tessaly::report_cards
