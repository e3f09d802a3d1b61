#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::report_cards {

// "LessonHistoryScreen", pushed by name with "studentSlug" and "studentName".
void registerReportCardScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_cards
