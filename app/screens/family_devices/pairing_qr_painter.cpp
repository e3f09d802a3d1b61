/*
 * Turns text into a grid of QR modules with libqrencode and paints it as black squares on white.
 * The view hands its text to the painter, which encodes it once and keeps the grid; each paint
 * event then works out the pixel geometry from the widget's current size, so resizing needs no new
 * encoding.
 */
#include "app/screens/family_devices/pairing_qr_painter.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <qrencode.h>

namespace tessaly::family {

QrModules QrModules::encode(const QString& text) {
    QrModules m;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return m;
    // The library allocates the result, so QRcode_free has to release it; a null result is not
    // passed to it.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return m;
    m.count = code->width;
    m.version = code->version;
    m.dark.resize(std::size_t(m.count) * std::size_t(m.count));
    for (std::size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = code->data[i] & 1; // the lowest bit of each byte is the module's colour
    return m;
}

bool PairingQrPainter::setText(const QString& text) {
    // A non-empty text whose encoding gave nothing is tried again, even when it is unchanged.
    if (text == text_ && (text.isEmpty() || !modules_.empty()))
        return false;
    text_ = text;
    modules_ = QrModules::encode(text);
    return true;
}

int PairingQrPainter::moduleSize(QSize area) const {
    if (modules_.empty())
        return 0;
    const int side = std::min(area.width(), area.height());
    // The 8 is the quiet zone on both sides: 25 modules in 240 pixels give 240 / 33 = 7 pixels
    // each.
    return std::max(0, side / (modules_.count + 8));
}

QRect PairingQrPainter::codeRect(QSize area) const {
    const int module = moduleSize(area);
    const int total = module * (modules_.count + 8);
    // In that example the code takes 231 pixels and starts (240 - 231) / 2 = 4 pixels in.
    return {(area.width() - total) / 2, (area.height() - total) / 2, total, total};
}

void PairingQrPainter::paint(QPainter& painter, QSize area) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), area), Qt::white);
    const int module = moduleSize(area);
    if (module > 0) {
        const QPoint origin = codeRect(area).topLeft();
        for (int r = 0; r < modules_.count; ++r)
            for (int c = 0; c < modules_.count; ++c)
                if (modules_.isDark(r, c))
                    painter.fillRect(origin.x() + (c + 4) * module, origin.y() + (r + 4) * module,
                                     module, module, Qt::black);
    }
    painter.restore();
}

PairingQrView::PairingQrView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pairing-qr"));
    setMaximumSize(kMaxSide, kMaxSide);
    setMinimumSize(120, 120);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PairingQrView::setText(const QString& text) {
    if (painter_.setText(text))
        update();
}

int PairingQrView::heightForWidth(int width) const {
    // Square up to the cap: 200 gives 200, 300 gives 240.
    return std::min(width, int(kMaxSide));
}

void PairingQrView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, size());
}

} // namespace tessaly::family
