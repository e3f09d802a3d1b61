#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::report_cards {

// "LessonHistoryScreen", pushed by name with "studentSlug" and "studentName"; and
// "ReportReviewDevPage" (registerReportReviewScreens).
void registerReportCardScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_cards
