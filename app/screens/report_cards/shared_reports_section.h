#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/report_card_binary_file.h"
#include "app/features/report_cards/report_card_record.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::shared {
struct DashboardPalette;
}
namespace tessaly::report_cards {
class ReportCardFileService;
class ReportCardRepository;
} // namespace tessaly::report_cards

namespace tessaly::report_card {

// What the learner's shared reports act through; `over` is the report card screen, and every
// step stops quietly once it has gone.
struct SharedReportsLinks {
    QPointer<QWidget> over;
    QString slug;
    std::shared_ptr<report_cards::ReportCardRepository> repository;
    std::shared_ptr<report_cards::ReportCardFileService> files;
    std::function<QString(const char* key)> text;
    std::function<void(const QString& message, int ms)> notice;
    // A two-button question: true for `yes`; dismissing it counts as `no`.
    std::function<QCoro::Task<bool>(QString name, QString title, QString body, QString no,
                                    QString yes)>
        ask;
    // Reloads the learner's report list.
    std::function<void()> refresh;
    // Rebuilds the section after a selection change.
    std::function<void()> selectionChanged;
    // The info editor's chip; none: the chip is inert.
    std::function<void()> updateInfo;
    // The three generators' chips; none: the chip is inert.
    std::function<void()> generateReading;
    std::function<void()> generateSkills;
    std::function<void()> generateFromCorvanta;
    // Opens the pushed preview; tests replace it to see what would be shown.
    std::function<void(QString title, QString fileName, QByteArray bytes,
                       std::function<void()> onDownload, std::function<void()> onShare)>
        preview;
    // Opens the review of a generated report; none: no review or publishing of one is offered.
    std::function<void(report_cards::ReportCardRecord record)> review;
};

// Kept by the screen across rebuilds.
struct SharedReportsSelection {
    QStringList ids; // in the order chosen
    bool mode = false;
};

// The "Reading Reports" section: generator and selection chips for managers, the empty line or
// one tile per report.
class SharedReportsSection : public QWidget {
    Q_OBJECT
public:
    SharedReportsSection(const shared::DashboardPalette& palette,
                         std::shared_ptr<SharedReportsLinks> links,
                         std::shared_ptr<SharedReportsSelection> selection,
                         QList<report_cards::ReportCardRecord> records, bool canManage,
                         bool checking, bool offline, QWidget* parent = nullptr);

private:
    QWidget* tile(const shared::DashboardPalette& p, const report_cards::ReportCardRecord& r,
                  bool canManage);
    std::shared_ptr<SharedReportsLinks> links_;
    std::shared_ptr<SharedReportsSelection> selection_;
    QList<report_cards::ReportCardRecord> records_;
};

// The actions, each reporting its own outcome on the screen.
async::OwnedTask openSharedReport(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                  report_cards::ReportCardRecord record);
async::OwnedTask downloadSharedReport(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                      report_cards::ReportCardRecord record,
                                      std::optional<report_cards::ReportCardBinaryFile> binary,
                                      bool showBusy);
async::OwnedTask shareSharedReport(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                   report_cards::ReportCardRecord record,
                                   std::optional<report_cards::ReportCardBinaryFile> binary,
                                   bool showBusy);
// Opens the record's review; offered only where the screen has one.
async::OwnedTask reviewSharedReport(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                    report_cards::ReportCardRecord record);
async::OwnedTask updateSharedReportStatus(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                          report_cards::ReportCardRecord record, QString status,
                                          bool visibleToParents);
async::OwnedTask deleteSharedReport(QWidget* over, std::shared_ptr<SharedReportsLinks> links,
                                    report_cards::ReportCardRecord record);
async::OwnedTask deleteSelectedSharedReports(QWidget* over,
                                             std::shared_ptr<SharedReportsLinks> links,
                                             std::shared_ptr<SharedReportsSelection> selection,
                                             QList<report_cards::ReportCardRecord> records);

// The full-window preview of a report's pages with "Share", "Print" and "Download".
class SharedReportPreview : public QDialog {
    Q_OBJECT
public:
    SharedReportPreview(QString title, QString fileName, QByteArray bytes,
                        std::function<void()> onDownload, std::function<void()> onShare,
                        std::function<QString(const char*)> text,
                        std::function<void(const QString&, int)> notice, QWidget* parent);
};

} // namespace tessaly::report_card
