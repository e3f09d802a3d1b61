#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPainter;

namespace tessaly::family {

// The modules of a QR code: `count` by `count`, row by row, true for dark.
struct QrModules {
    int count = 0;
    int version = 0;
    std::vector<std::uint8_t> dark;

    bool empty() const { return count == 0; }
    bool isDark(int row, int column) const { return dark[std::size_t(row * count + column)] != 0; }

    // The text's UTF-8 bytes in byte mode at error correction level M, in the smallest version
    // that holds them; empty when none does.
    static QrModules encode(const QString& text);
};

// Draws a code's QR on white with a quiet zone of four modules. Modules are whole pixels (the
// size is rounded down) and the code is centred, so every module is the same size without
// anti-aliasing.
class PairingQrPainter {
public:
    // False when the text is the one already held (nothing to repaint).
    bool setText(const QString& text);
    const QString& text() const { return text_; }
    const QrModules& modules() const { return modules_; }

    // The side of one module in an area of that size; 0 when the code does not fit.
    int moduleSize(QSize area) const;
    // Where the code with its quiet zone lies in the area.
    QRect codeRect(QSize area) const;
    void paint(QPainter& painter, QSize area) const;

private:
    QString text_;
    QrModules modules_;
};

// The painter as a square widget at most 240 logical pixels wide; repaints only when its text
// changes.
class PairingQrView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSide = 240;

    explicit PairingQrView(QWidget* parent = nullptr);

    void setText(const QString& text);
    const PairingQrPainter& painter() const { return painter_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {kMaxSide, kMaxSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PairingQrPainter painter_;
};

} // namespace tessaly::family
