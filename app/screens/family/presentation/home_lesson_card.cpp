/*
 * Shows one lesson as a framed card with a lead circle, title, provider line, message and play
 * button. The constructor builds the fixed widgets once; apply() then derives a view from the
 * input and writes it into them, and setInput() goes through the same path. Only the lead circle
 * is made anew each time. The frame is painted from a cached pixmap that depends on the size, the
 * pixel ratio and two flags of the view.
 */
#include "app/screens/family/presentation/home_lesson_card.h"

#include "app/screens/family/presentation/family_picture.h"
#include "app/screens/family/presentation/provider_mark.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::family {

namespace {

const QColor kLessonCyan(0x76, 0xE2, 0xFF);
const QColor kLessonGrey(0xBD, 0xBD, 0xBD);

// The lead circle: the plain icon, or the centre's mark with a glow while the lesson is new.
class HomeLessonLead : public QWidget {
public:
    HomeLessonLead(QWidget* inner, QColor accent, bool glowing, QWidget* parent = nullptr)
        : QWidget(parent), accent_(accent), glowing_(glowing) {
        setFixedSize(64, 64);
        inner->setParent(this);
        // Centring happens once, so the inner widget must have its final size before it is passed
        // in: an icon 30 wide lands at (64 - 30) / 2 = 17.
        inner->move((64 - inner->width()) / 2, (64 - inner->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (glowing_) {
            // The circles go from large to small and add up towards the middle. At i = 4 the
            // rectangle starts at 6 - 6 = 0 and is 52 + 12 = 64 wide, which just fills the widget;
            // a larger step would be clipped.
            for (int i = 4; i >= 1; --i) {
                QColor glow = accent_;
                glow.setAlphaF(0.6 * 0.18 * i);
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(QRectF(6 - i * 1.5, 6 - i * 1.5, 52 + i * 3, 52 + i * 3));
            }
        }
        QColor fill = accent_;
        fill.setAlphaF(0.22);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(6, 6, 52, 52));
    }

private:
    QColor accent_;
    bool glowing_;
};

} // namespace

HomeLessonCard::HomeLessonCard(HomeLessonCardInput input,
                               std::shared_ptr<http::HttpTransport> transport, QWidget* parent)
    : QFrame(parent), input_(std::move(input)), transport_(std::move(transport)) {
    setObjectName(QStringLiteral("kid-home-lesson"));
    setAccessibleDescription(QStringLiteral("live"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    leadRow_ = new QHBoxLayout;
    leadRow_->setSpacing(12);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("kid-home-lesson-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    leadRow_->addWidget(title_, 1);
    column->addLayout(leadRow_);
    provider_ = new QLabel;
    provider_->setObjectName(QStringLiteral("kid-home-lesson-provider"));
    provider_->setTextFormat(Qt::PlainText);
    column->addWidget(provider_);
    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("kid-home-lesson-message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    column->addWidget(message_);
    button_ = new QPushButton;
    button_->setObjectName(QStringLiteral("kid-home-lesson-play"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(44);
    // The callback is read from input_ at the click, so a later setInput() replaces it without a
    // new connection.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (button_->isEnabled() && input_.onPlay)
            input_.onPlay();
    });
    column->addWidget(button_, 0, Qt::AlignLeft);
    apply();
}

void HomeLessonCard::setInput(HomeLessonCardInput input) {
    // The old state and message are kept because apply() overwrites view_. Comparing them
    // afterwards means that passing the same input again does not make a screen reader repeat
    // itself.
    const HomeLessonState before = view_.state;
    const QString message = view_.message;
    input_ = std::move(input);
    apply();
    if (before != view_.state || message != view_.message) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Can run any number of times: whatever depends on the input is set again here, including
// visibility, so nothing from the previous lesson stays behind.
void HomeLessonCard::apply() {
    view_ = homeLessonCardView(input_.homeLesson, static_cast<bool>(input_.onPlay),
                               input_.showingSaved, input_.preparing);
    const QColor accent = view_.muted ? kLessonGrey : kLessonCyan;

    // The provider's mark is a child of the lead circle and dies with it, so both pointers are
    // cleared together. Without a provider mark_ then stays null.
    if (lead_) {
        leadRow_->removeWidget(lead_);
        delete lead_;
        lead_ = nullptr;
        mark_ = nullptr;
    }
    QWidget* inner = nullptr;
    if (input_.provider) {
        mark_ = new LearningProviderMark(*input_.provider, 46, kLessonCyan, false, transport_);
        inner = mark_;
    } else {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("kid-home-lesson-icon"));
        icon->setFixedSize(30, 30);
        icon->setPixmap(familyGlyph(view_.state == HomeLessonState::Submitted
                                        ? QStringLiteral("star")
                                        : QStringLiteral("book"),
                                    Qt::white, 30));
        inner = icon;
    }
    // The glow needs a provider as well as a glowing view; a plain icon keeps the flat circle even
    // for a new lesson.
    lead_ = new HomeLessonLead(inner, accent, view_.glowing && input_.provider.has_value());
    leadRow_->insertWidget(0, lead_);

    title_->setText(view_.title);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 23px; font-weight: 800;"));
    provider_->setVisible(input_.provider.has_value());
    if (input_.provider)
        provider_->setText(input_.provider->displayName());
    provider_->setStyleSheet(QStringLiteral("color: %1; font-weight: 800;").arg(accent.name()));
    message_->setText(view_.message);
    message_->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));

    button_->setVisible(view_.showsButton);
    button_->setText(view_.buttonLabel);
    button_->setEnabled(view_.buttonEnabled);
    button_->setIcon(view_.spinning ? style()->standardIcon(QStyle::SP_BrowserReload)
                                    : style()->standardIcon(QStyle::SP_MediaPlay));
    button_->setProperty("spinning", view_.spinning);
    button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #101425; border: "
                                          "none; border-radius: 22px; padding: 0 22px; "
                                          "font-weight: 800; } QPushButton:disabled { "
                                          "background: #4a5066; color: #b8bccb; }")
                               .arg(accent.name()));
    setAccessibleName(view_.title + QStringLiteral(". ") + view_.message);
    // Asks for a repaint even when no child changed its size; paintEvent() then compares the flags
    // and redraws the frame if they differ.
    update();
}

void HomeLessonCard::paintEvent(QPaintEvent*) {
    // The frame's wide antialiased strokes cost more than the rest of the card and hand their
    // rows to the painter's helper threads; drawn once per size and state, a repaint is a copy.
    const qreal ratio = devicePixelRatioF();
    // Rounded up so that a fractional pixel ratio leaves no uncovered edge: 301 wide at 1.5 is
    // 451.5, so 452 pixels.
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    // These four values are the whole cache key. Anything else that comes to influence the frame's
    // look must be added here, or the old picture stays on screen. The pixmap starts out empty, so
    // the first paint of a card with a size fills it.
    if (frame_.size() != pixels || frame_.devicePixelRatio() != ratio ||
        frameMuted_ != view_.muted || frameGlowing_ != view_.glowing) {
        frame_ = QPixmap(pixels);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        frameMuted_ = view_.muted;
        frameGlowing_ = view_.glowing;
        QPainter p(&frame_);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = view_.muted ? kLessonGrey : kLessonCyan;
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (view_.glowing) {
            // The strokes are 8, 6 and 4 wide, with opacities of 0.3, 0.2 and 0.1, all centred on
            // the same outline. They must come before the card's fill, which is opaque and hides
            // their inner halves, so that the glow shows only outside the border.
            for (int i = 3; i >= 1; --i) {
                QColor glow = accent;
                glow.setAlphaF(0.1 * i);
                p.setPen(QPen(glow, 2 + i * 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(box, 22, 22);
            }
        }
        p.setBrush(view_.muted ? QColor(0x2A, 0x2C, 0x33) : QColor(0x12, 0x25, 0x4A));
        QColor border = view_.glowing ? accent : QColor(255, 255, 255, 40);
        p.setPen(QPen(border, view_.glowing ? 2.5 : 1));
        p.drawRoundedRect(box, 22, 22);
    }
    // The pixmap carries its pixel ratio, so drawing it at the origin covers the card in logical
    // units without scaling.
    QPainter(this).drawPixmap(0, 0, frame_);
}

} // namespace tessaly::family
