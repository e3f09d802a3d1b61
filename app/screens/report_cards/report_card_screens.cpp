#include "app/screens/report_cards/report_card_screens.h"

#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/screens/report_cards/report_review_dev_page.h"
#include "app/ui/screen_registry.h"

namespace tessaly::report_cards {

void registerReportCardScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("LessonHistoryScreen"), [](const ui::ScreenContext& c,
                                                                     const QVariantMap& o) {
        const QString name = o.value(QStringLiteral("studentName")).toString();
        return new LessonHistoryScreen(
            c.service(kLessonHistoryServices), o.value(QStringLiteral("studentSlug")).toString(),
            name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(name),
            printLessonHistoryWithDialog, c.languageCode());
    });
    // The review dialog over a page of its own, until the report workspace opens it.
    registerReportReviewScreens(registry);
}

} // namespace tessaly::report_cards
