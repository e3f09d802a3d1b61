#include "app/screens/gamification/arcade/widgets/stage_visuals.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"
#include "app/screens/gamification/arcade/widgets/mission_board_parts.h"

#include <QAccessible>
#include <QActionGroup>
#include <QEasingCurve>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QtMath>

namespace tessaly::arcade {

namespace {

QPolygonF star(QPointF centre, double outer, double inner) {
    QPolygonF shape;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + M_PI * i / 5;
        const double r = i % 2 == 0 ? outer : inner;
        shape << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return shape;
}

QColor hex(quint32 rgb, double opacity = 1) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

bool motionOff() {
    return platform::reduceMotion() || QAccessible::isActive();
}

} // namespace

ArcadeStars::ArcadeStars(int earned, int size, QWidget* parent)
    : QWidget(parent), filled_(std::clamp(earned, 0, 3)) {
    Q_UNUSED(size); // drawn at 18 whatever the caller asks
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

QSize ArcadeStars::sizeHint() const {
    return {3 * 22, 22};
}

void ArcadeStars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QPointF c(2 + 9 + i * 22, 11);
        const QPolygonF shape = star(c, 9, 3.8);
        if (i < filled_) {
            for (int g = 3; g >= 1; --g) {
                p.setPen(Qt::NoPen);
                p.setBrush(hex(0xFFBE5B, 0.33 / (g + 1)));
                p.drawPolygon(star(c, 9 + g * 2.5, 3.8 + g * 1.2));
            }
            p.setBrush(hex(0xFFD477));
            p.drawPolygon(shape);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(hex(0x586381), 1.6));
            p.drawPolygon(shape);
        }
    }
}

ArcadeLanguageButton::ArcadeLanguageButton(QString language, std::function<void(QString)> onChanged,
                                           bool enabled, QWidget* parent)
    : QPushButton(parent), language_(std::move(language)), onChanged_(std::move(onChanged)),
      reacts_(enabled) {
    const bool af = language_ == QLatin1String("af");
    setObjectName(QStringLiteral("arcade-language"));
    setText(af ? QStringLiteral("Afrikaans") : QStringLiteral("English"));
    setToolTip(af ? QStringLiteral("Kies jou taal") : QStringLiteral("Choose your language"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setMinimumWidth(150);
    connect(this, &QPushButton::clicked, this, &ArcadeLanguageButton::choose);
}

void ArcadeLanguageButton::choose() {
    if (!reacts_)
        return;
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu::item{min-height:48px;padding:0 24px;}"));
    auto* group = new QActionGroup(&menu);
    QAction* current = nullptr;
    for (const auto& [code, name] :
         {std::pair{QStringLiteral("en"), QStringLiteral("English")},
          std::pair{QStringLiteral("af"), QStringLiteral("Afrikaans")}}) {
        QAction* a = menu.addAction(name);
        a->setCheckable(true);
        a->setChecked(code == language_);
        a->setData(code);
        group->addAction(a);
        if (code == language_)
            current = a;
    }
    menu.setActiveAction(current);
    if (QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height()))))
        pick(chosen->data().toString());
}

void ArcadeLanguageButton::pick(const QString& code) {
    if (reacts_ && onChanged_)
        onChanged_(code);
}

void ArcadeLanguageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(box, std::min(30.0, box.height() / 2), std::min(30.0, box.height() / 2));
    p.fillPath(pill, QColor(255, 255, 255, int(0.07 * 255)));
    p.setPen(QPen(QColor(255, 255, 255, int(0.16 * 255)), 1));
    p.drawPath(pill);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    // Drawn, not a glyph: a machine without the font of a script glyph shows a box instead.
    drawArcadeSymbol(p, QRectF(box.left() + 14, box.center().y() - 11, 22, 22), ArcadeSymbol::world,
                     hex(0x72F2CE));
    p.setPen(Qt::white);
    p.drawText(box.adjusted(42, 0, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    p.drawText(QRectF(box.right() - 28, box.top(), 20, box.height()), Qt::AlignCenter,
               QStringLiteral("▾"));
}

ArcadeUnlockBurst::ArcadeUnlockBurst(double progress, QWidget* parent)
    : QWidget(parent), progress_(progress) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ArcadeUnlockBurst::setProgress(double progress) {
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

QList<QPointF> ArcadeUnlockBurst::pieceCentres(double p, QSizeF area) {
    QList<QPointF> out;
    if (!(p > 0 && p < 1))
        return out;
    const double m = std::min(area.width(), area.height());
    const double d = m * p * 0.48 + 30;
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * M_PI / 32;
        out << QPointF(area.width() / 2 + std::cos(a) * d,
                       0.38 * area.height() + std::sin(a) * d + 100 * p * p);
    }
    return out;
}

void ArcadeUnlockBurst::paintEvent(QPaintEvent*) {
    const QList<QPointF> centres = pieceCentres(progress_, size());
    if (centres.isEmpty())
        return;
    static const quint32 kCycle[4] = {0x72F2CE, 0xFFD477, 0xB7A0FF, 0xFFFFFF};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * M_PI / 32;
        p.save();
        p.translate(centres[i]);
        p.rotate(qRadiansToDegrees(a + 3 * progress_));
        p.setBrush(hex(kCycle[i % 4], 1 - progress_));
        const double length = i % 2 == 1 ? 9 : 5;
        p.drawRoundedRect(QRectF(-length / 2, -2, length, 4), 2, 2);
        p.restore();
    }
}

ArcadeLaunchBackdrop::ArcadeLaunchBackdrop(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child) {
    if (child_) {
        child_->setParent(this);
        child_->setGeometry(rect());
    }
}

void ArcadeLaunchBackdrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_)
        child_->setGeometry(rect());
}

void ArcadeLaunchBackdrop::paintEvent(QPaintEvent*) {
    if (drawn_.size() != size()) {
        drawn_ = QPixmap(size());
        QPainter p(&drawn_);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, hex(0x192044));
        g.setColorAt(0.5, hex(0x0B1025));
        g.setColorAt(1, hex(0x102D38));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The same field on every paint: a fixed seed, scaled to the area.
        QRandomGenerator random(24);
        for (int i = 0; i < 70; ++i) {
            const double opacity = 0.08 + 0.2 * random.generateDouble();
            const double x = random.generateDouble() * width();
            const double y = random.generateDouble() * height();
            const double r = 0.6 + random.generateDouble();
            p.setBrush(QColor(255, 255, 255, int(opacity * 255)));
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }
    QPainter p(this);
    p.drawPixmap(0, 0, drawn_);
}

ArcadePracticeXpBurst::ArcadePracticeXpBurst(qint64 amount, bool afrikaans, QWidget* parent)
    : QWidget(parent), amount_(amount), afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("practiceXpBurst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (amount_ < 1) {
        flight_ = 1;
        hide();
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(78);
    announce(this, QStringLiteral("+") + QString::number(amount_) + QLatin1Char(' ') + label());
    if (motionOff()) {
        flight_ = 1;
        return;
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1500);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        flight_ = v.toDouble();
        update();
    });
    animation_->start();
}

QString ArcadePracticeXpBurst::label() const {
    return afrikaans_ ? QStringLiteral("oefen-XP") : QStringLiteral("practice XP");
}

QString ArcadePracticeXpBurst::shownText() const {
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(flight_);
    return QStringLiteral("+") + QString::number(qRound64(double(amount_) * eased)) +
           QLatin1Char(' ') + label();
}

void ArcadePracticeXpBurst::settingsChanged() {
    if (animation_ && motionOff()) {
        animation_->stop();
        flight_ = 1;
        update();
    }
}

void ArcadePracticeXpBurst::paintEvent(QPaintEvent*) {
    if (amount_ < 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(box, 22, 22);
    p.fillPath(frame, hex(0x163E46));
    p.setPen(QPen(hex(0x87E6C3), 1.5));
    p.drawPath(frame);
    QFont f = font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(box.adjusted(16, 22, -16, -22), Qt::AlignCenter,
               QStringLiteral("✦  ") + shownText());
    if (!(flight_ > 0 && flight_ < 1))
        return;
    const QColor mint = hex(0x87E6C3, 1 - flight_);
    const double r = std::min(0.42 * width(), 125.0);
    const QPointF c = box.center();
    const double v = flight_ * r + 12;
    p.setPen(QPen(mint, 2.5));
    p.setBrush(mint);
    for (int i = 0; i < 10; ++i) {
        const double a = qDegreesToRadians(i * 36.0 - 90);
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c + dir * std::max(0.0, v - 18), c + dir * v);
        p.save();
        p.setPen(Qt::NoPen);
        p.drawPolygon(star(c + dir * v, 5.5, 2.2));
        p.restore();
    }
}

} // namespace tessaly::arcade
