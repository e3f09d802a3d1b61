#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/report_card_binary_file.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;

namespace tessaly::ui {
class SnackBarHost;
}
namespace tessaly::report_cards {
class ReportCardFileService;
}

namespace tessaly::widgets {

class PdfDocument;
class PdfPageView;

// Renders the pages of a PDF's bytes; an empty list when the bytes are no readable PDF.
QList<QImage> renderPdfPages(const QByteArray& bytes, int width);

// The full screen on which a parent reads a downloaded document and saves, prints or shares
// it. Drawing the first page marks the document read, once. Escape goes back.
class ParentDocumentPreview : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString kind; // "invoice" or "report"
        report_cards::ReportCardBinaryFile file;
        std::shared_ptr<report_cards::ReportCardFileService> fileService;
        std::function<QCoro::Task<void>()> onViewed;
    };
    static constexpr int kMaxPageWidth = 1000;

    explicit ParentDocumentPreview(Inputs inputs, QWidget* parent = nullptr);
    ~ParentDocumentPreview() override;

    int pageCount() const;
    // Pages whose image has been drawn; only those near the view are.
    int drawnPages() const;
    double zoom() const;
    void setZoom(double zoom); // kept between 1 (fitted to the width) and 4
    bool bannerShown() const;
    QString errorText() const;
    QString notice() const;
    QString persistentNotice() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* shareButton() const { return share_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* openButton() const { return open_; }
    bool busy() const { return busy_; }
    // Draws every page onto the printer; false when printing cannot start.
    bool printTo(QPrinter& printer);
    // The page images' accessibility labels, in order.
    QStringList pageLabels() const;
    PdfPageView* pageView() const { return pages_; }

signals:
    void pagesDelivered(int count);
    void markFinished(bool ok);
    void saveFinished();
    void shareFinished();

private:
    void deliver();
    async::OwnedTask markViewed();
    async::OwnedTask save();
    async::OwnedTask shareDocument();
    void print();
    void setBusy(bool busy);
    void showSaved(const QString& path);

    Inputs in_;
    QByteArray bytes_;
    PdfPageView* pages_;
    bool viewRequested_ = false;
    bool markFailed_ = false;
    bool busy_ = false;
    QString savedPath_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* share_;
    QWidget* banner_;
    QPushButton* retry_;
    QWidget* savedBar_;
    QLabel* savedText_;
    QPushButton* open_;
    QLabel* error_;
    ui::SnackBarHost* notices_;
};

} // namespace tessaly::widgets
