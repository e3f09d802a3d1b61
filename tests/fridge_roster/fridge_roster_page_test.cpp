#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/centre_schedule/fridge_roster_page.h"
#include "app/screens/centre_schedule/fridge_roster_preview.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/pdf_printing.h"
#include "plugins/share.h"
#include "tests/fridge_roster/fridge_roster_fixture.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using centre_schedule::FridgeRosterPreview;
using report_cards::ReportCardFileService;

QByteArray fourLearnerRoster() {
    static const QByteArray bytes = [] {
        RosterFixture f;
        QList<ParentScheduleStudent> students;
        QHash<QString, QList<ParentCentreLesson>> lessons;
        for (const char* id : {"a", "b", "c", "d"}) {
            students << rosterStudent(QLatin1String(id), QLatin1String(id).toString().toUpper());
            lessons.insert(QLatin1String(id),
                           {rosterLesson(QLatin1String(id), 1, QStringLiteral("09:00"))});
        }
        return runTask(
            centre_schedule::buildParentFridgeRoster(rosterBranding(), QStringLiteral("Riverside"),
                                                     lessons, students, kRosterWeek, f.sources()));
    }();
    return bytes;
}

struct Files {
    QTemporaryDir root;
    QString downloads = root.filePath(QStringLiteral("Downloads"));
    QString documents = root.filePath(QStringLiteral("Documents"));
    QStringList opened;
    bool openWorks = true;
    std::shared_ptr<ReportCardFileService> service() {
        ReportCardFileService::Dependencies d;
        d.downloadsFolder = [this] { return downloads; };
        d.documentsFolder = [this] { return documents; };
        d.openWithDesktop = [this](const QString& path) {
            opened << path;
            return openWorks;
        };
        d.share = std::make_shared<plugins::UnavailableSharePlugin>();
        return std::make_shared<ReportCardFileService>(d);
    }
};

FridgeRosterPreview::Inputs inputs(Files& files, QByteArray bytes, QString language = {}) {
    FridgeRosterPreview::Inputs in;
    in.bytes = std::move(bytes);
    in.files = files.service();
    in.languageCode = std::move(language);
    return in;
}

TEST(FridgeRosterPage, SavesWhereNoShareWindowExistsAndSaysWhere) {
    Files files;
    WidgetHarness h(new FridgeRosterPreview(inputs(files, fourLearnerRoster())));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    EXPECT_EQ(page->pageCount(), 2);
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Your fridge roster")));
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("fridge-roster-share"))->text(),
              QStringLiteral("Save PDF"));

    QSignalSpy shared(page, &FridgeRosterPreview::shareFinished);
    const QStringList expected{QStringLiteral("tessaly-fridge-roster.pdf"),
                               QStringLiteral("tessaly-fridge-roster (2).pdf")};
    for (const QString& name : expected) {
        ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-share")));
        ASSERT_TRUE(waitUntil([&] { return !shared.isEmpty(); }));
        shared.clear();
        const QString path = QDir(files.downloads).filePath(name);
        EXPECT_EQ(page->savedPath(), path);
        EXPECT_TRUE(page->savedText().contains(QDir::toNativeSeparators(path)))
            << page->savedText().toStdString();
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(saved.readAll(), fourLearnerRoster());
    }
    EXPECT_TRUE(page->notice().isEmpty());

    // "Open" hands the file to the desktop; when nothing takes it, the page says so.
    QSignalSpy opened(page, &FridgeRosterPreview::openFinished);
    files.openWorks = false;
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-open")));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(files.opened, QStringList{page->savedPath()});
    EXPECT_EQ(page->notice(), QStringLiteral("Couldn’t open the saved file."));
    EXPECT_FALSE(page->savedText().isEmpty());
}

TEST(FridgeRosterPage, FitsItsBarsInBothLanguagesAndWidths) {
    // TESSALY_KEEP_SHOTS=folder keeps each look to see.
    const QString keep = qEnvironmentVariable("TESSALY_KEEP_SHOTS");
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("af")})
        for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
            Files files;
            WidgetHarness h(new FridgeRosterPreview(inputs(files, fourLearnerRoster(), language)),
                            size);
            const std::string look =
                QStringLiteral("%1 %2").arg(language).arg(size.width()).toStdString();
            EXPECT_TRUE(clippedButtons(h.widget()).isEmpty())
                << look << ": " << clippedButtons(h.widget()).join(u',').toStdString();
            const auto* pages = h.find<QWidget>(QStringLiteral("fridge-roster-pages"));
            ASSERT_NE(pages, nullptr);
            EXPECT_LE(pages->width(), size.width()) << look;
            // The sheets take the view's width, up to their largest.
            const auto widest = [pages] {
                int w = 0;
                for (const QLabel* sheet : pages->findChildren<QLabel*>())
                    w = std::max(w, sheet->width());
                return w;
            };
            EXPECT_TRUE(waitUntil([&] { return widest() >= std::min(900, size.width() - 100); }))
                << look << ": " << widest();
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                h.grab().save(QDir(keep).filePath(
                    QStringLiteral("fridge-roster-%1-%2.png").arg(language).arg(size.width())));
            }
        }
}

class RecordingShare : public plugins::SharePlugin {
public:
    bool isAvailable() const override { return true; }
    void shareFile(const QString& path, const QString& text) override {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            shared = file.readAll();
        sharedPath = path;
        sharedText = text;
    }
    QByteArray shared;
    QString sharedPath;
    QString sharedText;
};

TEST(FridgeRosterPage, SharesThroughTheShareWindowWhereThereIsOne) {
    Files files;
    auto share = std::make_shared<RecordingShare>();
    ReportCardFileService::Dependencies d;
    d.downloadsFolder = [&files] { return files.downloads; };
    d.documentsFolder = [&files] { return files.documents; };
    d.openWithDesktop = [](const QString&) { return true; };
    d.share = share;
    FridgeRosterPreview::Inputs in = inputs(files, fourLearnerRoster());
    in.files = std::make_shared<ReportCardFileService>(d);
    in.canShare = true;
    in.shareFolder = files.root.filePath(QStringLiteral("share"));
    WidgetHarness h(new FridgeRosterPreview(std::move(in)));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("fridge-roster-share"))->text(),
              QStringLiteral("Share"));
    QSignalSpy shared(page, &FridgeRosterPreview::shareFinished);
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-share")));
    ASSERT_TRUE(waitUntil([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(QFileInfo(share->sharedPath).fileName(), QStringLiteral("tessaly-fridge-roster.pdf"));
    EXPECT_EQ(share->shared, fourLearnerRoster());
    // Shared, not kept: nothing lands in Downloads and no saved line shows.
    EXPECT_FALSE(QDir(files.downloads).exists());
    EXPECT_TRUE(page->savedText().isEmpty());
    EXPECT_TRUE(page->notice().isEmpty());
}

TEST(FridgeRosterPage, FailedSaveShowsItsText) {
    Files files;
    // Files where both folders should be: nothing can be written.
    for (const QString& blocked : {files.downloads, files.documents}) {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    WidgetHarness h(
        new FridgeRosterPreview(inputs(files, fourLearnerRoster(), QStringLiteral("af"))));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    QSignalSpy shared(page, &FridgeRosterPreview::shareFinished);
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-share")));
    ASSERT_TRUE(waitUntil([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(page->notice(),
              QStringLiteral("Kon nie jou yskasrooster stoor nie. Probeer asseblief weer."));
    EXPECT_TRUE(page->savedText().isEmpty());
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Jou yskasrooster")));
}

TEST(FridgeRosterPage, UnreadableRosterSaysSoAndOffersNothing) {
    Files files;
    WidgetHarness h(new FridgeRosterPreview(inputs(files, QByteArray("%PDF-1.4 broken"))));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    EXPECT_EQ(page->errorText(),
              QStringLiteral("Couldn’t preview the roster. Please go back and try again."));
    EXPECT_FALSE(h.click(QStringLiteral("fridge-roster-share")));
    EXPECT_FALSE(h.click(QStringLiteral("fridge-roster-print")));
}

TEST(FridgeRosterPage, RejectedPrintDialogPrintsNothing) {
    Files files;
    WidgetHarness h(new FridgeRosterPreview(inputs(files, fourLearnerRoster())));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    QSignalSpy printed(page, &FridgeRosterPreview::printFinished);
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-print")));
    QPrintDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = page->findChild<QPrintDialog*>();
        return dialog && dialog->isVisible();
    }));
    // Printing is no saving: the other action only waits.
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("fridge-roster-share"))->text(),
              QStringLiteral("Save PDF"));
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    EXPECT_TRUE(page->notice().isEmpty());
    EXPECT_TRUE(h.find<QPushButton>(QStringLiteral("fridge-roster-print"))->isEnabled());
}

QCoro::Task<widgets::PdfPrintAnswer> failedPrint(QByteArray, QString, QPointer<QWidget>) {
    co_return widgets::PdfPrintAnswer::Failed;
}

TEST(FridgeRosterPage, FailedPrintShowsItsText) {
    Files files;
    FridgeRosterPreview::Inputs in = inputs(files, fourLearnerRoster());
    in.print = failedPrint;
    WidgetHarness h(new FridgeRosterPreview(std::move(in)));
    auto* page = static_cast<FridgeRosterPreview*>(h.widget());
    QSignalSpy printed(page, &FridgeRosterPreview::printFinished);
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-print")));
    ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    EXPECT_EQ(page->notice(),
              QStringLiteral("Couldn’t print your fridge roster. Please try again."));
}

TEST(FridgeRosterPage, OpensOverTheNavigatorAndReturnsWhenClosed) {
    utils::AssetManifestCache::setBundleFolder(bundleFolder());
    Files files;
    ui::ScreenRegistry registry;
    centre_schedule::registerFridgeRosterScreens(registry);
    ui::ScreenServices services;
    auto reports = std::make_shared<report_cards::ReportCardServices>();
    reports->files = files.service();
    services.put(report_cards::kReportCardServices, reports);
    services.put(centre_schedule::kCentreScheduleScreenServices,
                 centre_schedule::standardCentreScheduleScreenServices(nullptr));
    ui::ScreenContext context;
    context.services = &services;
    auto* navigator =
        new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                           [&](const QString& screen, const QVariantMap& options) {
                               return (*registry.find(screen))(context, options);
                           });
    WidgetHarness h(navigator);
    navigator->push([] { return new QWidget; }, QStringLiteral("schedule"));
    QPointer<QWidget> from = navigator->currentPage();

    centre_schedule::FridgeRosterRequest request;
    request.branding = rosterBranding(QStringLiteral("012 345 6789"));
    request.centreName = QStringLiteral("Riverside Reading");
    request.students = {rosterStudent(QStringLiteral("ava"), QStringLiteral("Ava"))};
    request.lessons.insert(QStringLiteral("ava"),
                           {rosterLesson(QStringLiteral("ava"), 2, QStringLiteral("10:00"))});
    request.weekStart = kRosterWeek;
    request.sources = centre_schedule::standardFridgeRosterSources();
    bool returned = false;
    auto open = [](QPointer<QWidget> from, centre_schedule::FridgeRosterRequest request,
                   bool* returned) -> QCoro::Task<void> {
        auto opening = centre_schedule::openParentFridgeRoster(from, std::move(request));
        co_await std::move(opening);
        *returned = true;
    };
    auto running = open(from, request, &returned);
    ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 2; }));
    auto* page = qobject_cast<FridgeRosterPreview*>(navigator->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageCount(), 1);
    EXPECT_EQ(navigator->routeNames().last(), QStringLiteral("ParentFridgeRosterPreview"));
    pump(50);
    EXPECT_FALSE(returned);
    ASSERT_TRUE(h.click(QStringLiteral("fridge-roster-back")));
    ASSERT_TRUE(waitUntil([&] { return returned; }));
    EXPECT_EQ(navigator->depth(), 1);
}

} // namespace
} // namespace tessaly::test
