/*
 * Turns a week's request into the bytes of a roster, pushes a preview page with them and returns
 * when that page is closed. The bytes travel under one typed key, which the opener writes and the
 * registered builder reads, so the screen must be registered before a push by its name can
 * succeed.
 */
#include "app/screens/centre_schedule/fridge_roster_page.h"

#include "app/core/errors.h"
#include "app/core/screen_keys.h"
#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/features/centre_schedule/fridge_roster.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/centre_schedule/fridge_roster_preview.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"

namespace tessaly::centre_schedule {

namespace {

// Detail for the log: the schedule screen shows its own failure text.
class RosterPageError : public TessalyException {
public:
    explicit RosterPageError(QString detail) : TessalyException(std::move(detail), NotForUsers{}) {}
};

const QString kPreviewScreen = QStringLiteral("ParentFridgeRosterPreview");
constexpr ui::ScreenArgumentKey<QByteArray> kFridgeRosterBytes{"fridgeRosterBytes"};

} // namespace

QCoro::Task<void> openParentFridgeRoster(QPointer<QWidget> from, FridgeRosterRequest request) {
    // The request belongs to this coroutine, so its parts can be moved into the build without
    // copying.
    auto building = buildParentFridgeRoster(
        std::move(request.branding), std::move(request.centreName), std::move(request.lessons),
        std::move(request.students), request.weekStart, std::move(request.sources));
    const QByteArray bytes = co_await std::move(building);
    // The page that asked may have been destroyed during the build. That ends the call quietly,
    // whereas a missing navigator or a refused push throws for the caller to report.
    if (!from)
        co_return;
    app::Navigator* navigator = app::Navigator::of(from);
    if (!navigator)
        throw RosterPageError(QStringLiteral("the fridge roster has no page stack"));
    QVariantMap options;
    ui::putScreenArgument(options, kFridgeRosterBytes, bytes);
    const app::RouteHandle page = navigator->pushScreen(kPreviewScreen, options);
    // Checked before waiting, since a page that was not pushed has no closing to wait for.
    if (!page.pushed())
        throw RosterPageError(QStringLiteral("the fridge roster page could not be shown"));
    auto closed = page.result();
    co_await std::move(closed);
}

void registerFridgeRosterScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kPreviewScreen, [](const ui::ScreenContext& c, const QVariantMap& o) {
        FridgeRosterPreview::Inputs in;
        in.bytes = ui::screenArgument(o, kFridgeRosterBytes);
        in.files = c.service(report_cards::kReportCardServices)->files;
        const auto schedule = c.service(kCentreScheduleScreenServices);
        in.canShare = canShare(*schedule);
        // Without a folder function the share folder stays empty, and the preview falls back to
        // the system's temporary folder.
        if (schedule->temporaryFolder)
            in.shareFolder = schedule->temporaryFolder();
        in.languageCode = c.languageCode();
        return new FridgeRosterPreview(std::move(in));
    });
}

} // namespace tessaly::centre_schedule
