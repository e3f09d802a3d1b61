#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_sources.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tessaly::api {
class SessionScopeLink;
}
namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::report_cards {

class ReportManagementService;

// A development aid until the report workspace exists: one learner's review dialog of one
// type opened over a plain page, again on request, as the workspace will open it (the dialog
// runs its own submission). The records it hands back are kept for the next opening.
class ReportReviewDevPage : public QWidget {
    Q_OBJECT
public:
    ReportReviewDevPage(std::shared_ptr<ReportManagementService> service,
                        std::shared_ptr<api::SessionScopeLink> scope, ReportStudent student,
                        ManagedReportType type, const QString& languageCode = {},
                        QWidget* parent = nullptr);
    ~ReportReviewDevPage() override;

    // "studentData" (the learner's row) and "type" (a wire value; a reading report without one).
    static ReportStudent studentOf(const QVariantMap& options);
    static ManagedReportType typeOf(const QVariantMap& options);

    void openReview();

protected:
    void showEvent(QShowEvent* event) override;

private:
    async::OwnedTask review();
    void remember(const ReportCardRecord& record);

    std::shared_ptr<ReportManagementService> service_;
    std::shared_ptr<api::SessionScopeLink> scope_;
    ReportStudent student_;
    ManagedReportType type_;
    QList<ReportCardRecord> saved_;
    std::optional<ReportCardRecord> record_;
    bool opened_ = false;
    bool open_ = false;
    QLabel* outcome_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* back_ = nullptr;
};

// "ReportReviewDevPage", pushed by name with "studentData" and "type", over the report screens'
// and the saved evaluations' services.
void registerReportReviewScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_cards
