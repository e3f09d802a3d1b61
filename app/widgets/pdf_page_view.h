#pragma once

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace tessaly::widgets {

class PdfDocument;

// A PDF's pages in one scrolling column, each centred and fitted to the width of the view (no
// wider than maxPageWidth), with zoom in, zoom out and fit controls over the pages. Only the
// pages near the view are drawn.
class PdfPageView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int maxPageWidth = 1000;
        // The accessibility label of a page, n counting from 1; none: no label.
        std::function<QString(int n)> pageLabel;
    };
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 4.0;
    static constexpr double kZoomStep = 1.25;

    explicit PdfPageView(Options options, QWidget* parent = nullptr);
    ~PdfPageView() override;

    // Null shows nothing.
    void setDocument(std::unique_ptr<PdfDocument> document);
    // Each page fitted whole on a sheet of this size in points (as it would print), or, with
    // none, shown as it is.
    void setSheet(std::optional<QSizeF> points);

    int pageCount() const { return int(pages_.size()); }
    int drawnPages() const;
    QStringList pageLabels() const;
    // The width the pages are shown at now, in logical pixels.
    int pageWidth() const;
    double zoom() const { return zoom_; }
    // Kept between kMinZoom (fitted to the width) and kMaxZoom.
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    QScrollArea* scrollArea() const { return scroll_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* fitButton() const { return fit_; }

signals:
    // The pages were laid out anew (a new document, width, zoom or sheet).
    void pagesLaidOut(int count);
    void zoomChanged(double zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int fittedWidth() const;
    // Anew (new pages at a new size), or only placed again in a view of another size.
    void layOut(bool fresh);
    void drawPagesInView();
    void updateControls();

    Options options_;
    std::unique_ptr<PdfDocument> document_;
    std::optional<QSizeF> sheet_;
    double zoom_ = kMinZoom;
    int laidOutWidth_ = 0;
    struct Page {
        QLabel* label;
        bool drawn;
    };
    QList<Page> pages_;
    QScrollArea* scroll_;
    QWidget* host_;
    QWidget* controls_;
    QToolButton* zoomOut_;
    QLabel* zoomText_;
    QToolButton* zoomIn_;
    QToolButton* fit_;
};

} // namespace tessaly::widgets
