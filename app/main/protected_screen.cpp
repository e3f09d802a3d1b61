/*
 * Shows a lock, a message and a Retry button, and lets the retry run once. A click goes to the
 * controller, which marks itself as retrying, announces the change so that the button is disabled,
 * and then calls the function it was given.
 */
#include "app/main/protected_screen.h"

#include "app/ui/theme.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::app {
namespace {

QPixmap lockPixmap(int size, const QColor& color) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are placed on a 24-unit grid and scaled: at size 48 the factor is 2, so the body's
    // left edge at 4.5 lands on pixel 9.
    const double s = size / 24.0;
    p.setPen(QPen(color, 2 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse. It
    // ends at the middle of its rectangle, 3 + 11 / 2 = 8.5, which is where the two straight sides
    // begin.
    p.drawArc(QRectF(7 * s, 3 * s, 10 * s, 11 * s), 0, 180 * 16);
    p.drawLine(QPointF(7 * s, 8.5 * s), QPointF(7 * s, 11 * s));
    p.drawLine(QPointF(17 * s, 8.5 * s), QPointF(17 * s, 11 * s));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Drawn after the sides, which reach down to 11, so the body starting at 10.5 covers their
    // round ends.
    p.drawRoundedRect(QRectF(4.5 * s, 10.5 * s, 15 * s, 11 * s), 2 * s, 2 * s);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12 * s, 15.5 * s), 1.6 * s, 1.6 * s);
    return pixmap;
}

} // namespace

void ProtectedScreenController::retry() {
    if (retrying_)
        return;
    // Set before the signal, because the button reads it in response. It is never set back, so
    // further calls return early.
    retrying_ = true;
    Q_EMIT changed();
    if (retry_)
        retry_();
}

ProtectedScreen::ProtectedScreen(std::function<void()> retry, QWidget* parent)
    : QWidget(parent), controller_(new ProtectedScreenController(std::move(retry), this)),
      button_(new QPushButton(QStringLiteral("Retry"))) {
    setObjectName(QStringLiteral("protected-screen"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // This stretch and the one at the end share the spare height and keep the content vertically
    // centred.
    layout->addStretch();

    auto* lock = new QLabel;
    lock->setObjectName(QStringLiteral("protected-lock"));
    lock->setPixmap(lockPixmap(48, QColor::fromRgba(ui::colors::primary)));
    layout->addWidget(lock, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Your account is protected"));
    title->setObjectName(QStringLiteral("protected-title"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* text =
        new QLabel(QStringLiteral("Tessaly could not safely open Kid Mode. Please retry."));
    text->setObjectName(QStringLiteral("protected-text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);

    button_->setObjectName(QStringLiteral("protected-retry"));
    connect(button_, &QPushButton::clicked, controller_, &ProtectedScreenController::retry);
    // The button follows the controller's state and not the click, so a retry started by calling
    // the controller directly disables it too.
    connect(controller_, &ProtectedScreenController::changed, this,
            [this] { button_->setEnabled(!controller_->retrying()); });
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace tessaly::app
