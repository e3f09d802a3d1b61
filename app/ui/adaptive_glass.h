#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::ui {

// The fill of a glass panel: the given colour, else white at 8 % opacity over a blur and at
// 14 % without one.
QColor glassFill(const std::optional<QColor>& fill, bool allowBlur);

// A separable Gaussian blur (sigma in pixels), used for what lies behind a glass panel.
QImage gaussianBlur(const QImage& image, double sigma);

// A translucent rounded panel. With blur allowed it is drawn over a blurred copy of what lies
// behind it; in low-power UI it is the plain box.
class AdaptiveGlassContainer : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double cornerRadius = 20;
        QMargins padding{16, 16, 16, 16};
        QMargins margin;
        std::optional<QColor> fill;
        std::optional<QColor> border;
        double blurSigma = 12;
        // Draws the whole decoration instead of the rounded box.
        std::function<void(QPainter&, const QRectF&)> decoration;
    };

    AdaptiveGlassContainer(QWidget* child, Style style, QWidget* parent = nullptr);
    AdaptiveGlassContainer(QWidget* child, Style style, bool allowBlur, QWidget* parent = nullptr);

    bool blurs() const { return allowBlur_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleCapture();
    void capture();
    QRect box() const;

    Style style_;
    bool allowBlur_;
    bool capturePending_ = false;
    QPixmap behind_;
};

} // namespace tessaly::ui
