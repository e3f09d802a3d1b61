#pragma once

#include "app/core/screen_keys.h"

#include <memory>

namespace tessaly::report_cards {

class ParentDocumentLists;
class ReportCardFileService;
class ReportCardProviders;
class ReportCardRepository;

// What the report screens use, built once by the composition root: the one repository over the
// run's application-API client, the learner streams and section caches, the report files and
// the parents' document lists.
struct ReportCardServices {
    std::shared_ptr<ReportCardRepository> repository;
    std::shared_ptr<ReportCardProviders> providers;
    std::shared_ptr<ReportCardFileService> files;
    std::shared_ptr<ParentDocumentLists> parentLists;
};
inline constexpr ui::ScreenServiceKey<ReportCardServices> kReportCardServices{"reportCards"};

} // namespace tessaly::report_cards
