/*
 * Registers one screen name with a factory that chooses between two screens from the options it
 * receives. The option lessonHistoryOnly opens the lesson history alone; otherwise the report card
 * is built, after its services have been completed with the report files where these can be had.
 */
#include "app/screens/report_cards/report_card_area_screens.h"

#include "app/features/report_cards/lesson_history/lesson_history_services.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/ui/screen_registry.h"

#include <stdexcept>

namespace tessaly::report_card {

void registerReportCardScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("ReportCardScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                     const QString id = o.value(QStringLiteral("studentId")).toString();
                     const QVariant only = o.value(QStringLiteral("lessonHistoryOnly"));
                     // Only a real boolean true counts. The type is tested first because toBool()
                     // would also convert other types, such as the text "true".
                     if (only.typeId() == QMetaType::Bool && only.toBool())
                         return new report_cards::LessonHistoryScreen(
                             c.service(report_cards::kLessonHistoryServices), id, std::nullopt,
                             report_cards::printLessonHistoryWithDialog, c.languageCode());
                     std::shared_ptr<const ReportCardScreenServices> s =
                         c.service(kReportCardScreenServices);
                     // The report files come with the report services of the run.
                     // A context without them (a test's) leaves the files out: the screen
                     // says viewing and saving are not available.
                     if (s && !s->files) {
                         std::shared_ptr<const report_cards::ReportCardServices> reports;
                         try {
                             reports = c.service(report_cards::kReportCardServices);
                         } catch (const std::logic_error&) {
                         }
                         if (reports) {
                             // The services are shared and const, so the files go into a copy made
                             // for this screen; other holders of the original see no change. If
                             // the lookup threw, reports is still null and the original is passed
                             // on.
                             auto filled = std::make_shared<ReportCardScreenServices>(*s);
                             filled->files = reports->files;
                             s = filled;
                         }
                     }
                     return new ReportCardScreen(s, id, c.languageCode());
                 });
}

} // namespace tessaly::report_card
