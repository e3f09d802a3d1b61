#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::report_card {

// "ReportCardScreen" ("studentId"; "lessonHistoryOnly": the learner's lesson history alone).
void registerReportCardScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_card
