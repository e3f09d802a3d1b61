#pragma once

#include "app/features/report_cards/parent_reports_page.h"
#include "app/screens/parent_documents/parent_document_widgets.h"

#include <QWidget>
#include <memory>

namespace tessaly::parent_documents {

// A learner's shared report cards, each opening its PDF in the preview.
class ParentReportsScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        // The page's requests; showPreview and notice are filled by the screen when empty.
        report_cards::ParentReportsDeps deps;
        QString studentId;
        QString studentName;
        std::optional<QString> focusReportId;
        std::shared_ptr<report_cards::ReportCardFileService> files;
    };

    explicit ParentReportsScreen(Args args, QWidget* parent = nullptr);

    report_cards::ParentReportsPage& page() { return *page_; }
    QString noticeText() const;

private:
    void rebuild();
    QWidget* card(const report_cards::ReportCardRecord& report, bool af);
    QString t(const char* english) const;

    std::shared_ptr<report_cards::ReportCardFileService> files_;
    report_cards::ParentReportsPage* page_;
    DocumentPageFrame frame_;
};

} // namespace tessaly::parent_documents
