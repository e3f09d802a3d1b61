#pragma once

#include "app/features/family_school_records/school_file.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <memory>

class QGraphicsView;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::widgets {
class PdfDocument;
}

namespace tessaly::family {

// One page of a report PDF, fitted to its width and drawn at that size when first shown.
class SchoolPdfPage : public QWidget {
    Q_OBJECT
public:
    SchoolPdfPage(std::shared_ptr<widgets::PdfDocument> document, int page,
                  QWidget* parent = nullptr);

    // In points.
    QSizeF pageSize() const { return size_; }
    // The page as drawn at this widget's width; null before the first paint.
    const QImage& rendered() const { return image_; }
    // Draws the page at a resolution now (for a test or a first paint).
    QImage render(double dpi) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<widgets::PdfDocument> document_;
    int page_;
    QSizeF size_;
    QImage image_;
};

// A school report as it was given: the pages of a PDF one under the other, fitted to the width
// (Ctrl and the wheel zoom), or a photo shown whole that the wheel zooms and a drag pans. It
// only shows the report: nothing is printed, shared or saved. A PDF that can't be read or an
// image that does not decode shows the notice it is given.
class SchoolReportView : public QWidget {
    Q_OBJECT
public:
    SchoolReportView(std::shared_ptr<const SchoolFile> file, const QString& unreadable,
                     QWidget* parent = nullptr);
    ~SchoolReportView() override;

    bool isPdf() const;
    int pageCount() const;
    SchoolPdfPage* page(int index) const;
    // The photo shown, or null for a PDF or an image that did not decode.
    const QImage& image() const { return image_; }
    bool unreadable() const { return unreadable_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoomPdf(double factor);

    std::shared_ptr<const SchoolFile> file_;
    std::shared_ptr<widgets::PdfDocument> document_;
    QList<SchoolPdfPage*> pages_;
    QScrollArea* scroll_ = nullptr;
    QWidget* pageColumn_ = nullptr;
    QGraphicsView* photo_ = nullptr;
    QImage image_;
    bool unreadable_ = false;
    double zoom_ = 1.0;
    bool fitted_ = true;
};

} // namespace tessaly::family
