/*
 * Shows a child's lesson as a framed card with a lead circle, title, provider line, message and
 * play button. The constructor makes the lasting widgets once and ends in apply(), and setInput()
 * swaps the input and runs apply() again. apply() turns the input into view_ and copies it to the
 * widgets; paintEvent() later reads view_ for the frame, so view_ has to be current before a
 * repaint is asked for. Both painters hand their drawing to paintShared() under a text key, and
 * that key must name each flag or colour that changes the picture.
 */
#include "app/screens/family_presentation/home_lesson_card.h"

#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_presentation/provider_mark.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

const QColor kLessonCyan(0x76, 0xE2, 0xFF);
const QColor kLessonGrey(0xBD, 0xBD, 0xBD);

// `pixels` 0 keeps the card's size.
ui::TextLabel* inkedLessonLabel(QWidget* card, const QString& name, QColor ink, int pixels,
                                bool wrap, QFont::Weight weight = QFont::ExtraBold) {
    auto* label = new ui::TextLabel(QString(), card);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont font;
    // Qt accepts only pixel sizes above zero, so 0 has to skip the call; the label then keeps the
    // application font's size.
    if (pixels > 0)
        font.setPixelSize(pixels);
    // A normal weight is left unset too, which leaves the application font's own weight in place.
    if (weight != QFont::Normal)
        font.setWeight(weight);
    label->setFont(font);
    label->setInk(ink);
    return label;
}

// The lead circle: the plain icon, or the centre's mark with a glow while the lesson is new.
class HomeLessonLead : public QWidget {
public:
    // The inner widget must have its size before it comes here, because its width and height are
    // read once to centre it: a 30-pixel icon lands at (64 - 30) / 2 = 17. It becomes a child, so
    // deleting the lead deletes it as well.
    HomeLessonLead(QWidget* inner, QColor accent, bool glowing, QWidget* parent = nullptr)
        : QWidget(parent), accent_(accent), glowing_(glowing) {
        setFixedSize(64, 64);
        inner->setParent(this);
        inner->move((64 - inner->width()) / 2, (64 - inner->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Drawn once for every lead of a colour, then copied.
        paintShared(
            this,
            QStringLiteral("kid-home-lesson-lead:%1:%2").arg(accent_.rgba()).arg(int(glowing_)),
            [this](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                if (glowing_) {
                    // The largest disc comes first and the smaller ones lie over it, so the glow
                    // builds up towards the middle. At i = 4 the disc starts at 6 - 6 = 0 and is
                    // 52 + 12 = 64 wide, exactly the widget; a fifth ring would be cut off.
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
            });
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
    // The texts carry their own font and colour rather than a style sheet each.
    // Made inside the card, each part is placed once rather than moved in with its layout.
    title_ = inkedLessonLabel(this, QStringLiteral("kid-home-lesson-title"), Qt::white, 23, true);
    leadRow_->addWidget(title_, 1);
    column->addLayout(leadRow_);
    provider_ =
        inkedLessonLabel(this, QStringLiteral("kid-home-lesson-provider"), kLessonCyan, 0, false);
    column->addWidget(provider_);
    message_ = inkedLessonLabel(this, QStringLiteral("kid-home-lesson-message"), Qt::white, 16,
                                true, QFont::Normal);
    column->addWidget(message_);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("kid-home-lesson-play"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(44);
    // The handler looks up input_.onPlay at the moment of the click, so setInput() can change the
    // action without connecting again. An empty onPlay does nothing.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (button_->isEnabled() && input_.onPlay)
            input_.onPlay();
    });
    column->addWidget(button_, 0, Qt::AlignLeft);
    // Has to come last: apply() uses the row, the labels and the button without null checks.
    apply();
}

void HomeLessonCard::setInput(HomeLessonCardInput input) {
    // The old state and message are copied first because apply() overwrites view_; read
    // afterwards, both sides of the comparison would be the same.
    const HomeLessonState before = view_.state;
    const QString message = view_.message;
    input_ = std::move(input);
    apply();
    if (before != view_.state || message != view_.message) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void HomeLessonCard::apply() {
    view_ = homeLessonCardView(input_.homeLesson, static_cast<bool>(input_.onPlay),
                               input_.showingSaved, input_.preparing);
    const QColor accent = view_.muted ? kLessonGrey : kLessonCyan;

    // The lead is made anew on each call, since its colour, glow and inner widget are fixed at
    // construction. A provider mark lives inside it and dies with it, so mark_ is cleared too, and
    // a pointer got from mark() lasts only until the next setInput().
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
    // The lead glows only when there is a provider, while the frame follows view_.glowing alone. A
    // glowing lesson without a provider therefore has a glowing frame around a plain icon.
    lead_ = new HomeLessonLead(inner, accent, view_.glowing && input_.provider.has_value());
    // Index 0 puts the lead before the title, which has been in the row since construction.
    leadRow_->insertWidget(0, lead_);

    title_->setText(view_.title);
    provider_->setVisible(input_.provider.has_value());
    if (input_.provider)
        provider_->setText(input_.provider->displayName());
    // The cast holds because inkedLessonLabel() made this label; the field is declared as a plain
    // QLabel, which has no setInk().
    static_cast<ui::TextLabel*>(provider_)->setInk(accent);
    message_->setText(view_.message);

    button_->setVisible(view_.showsButton);
    button_->setText(view_.buttonLabel);
    button_->setEnabled(view_.buttonEnabled);
    button_->setIcon(view_.spinning ? style()->standardIcon(QStyle::SP_BrowserReload)
                                    : style()->standardIcon(QStyle::SP_MediaPlay));
    button_->setProperty("spinning", view_.spinning);
    // The radius of 22 is half the button's minimum height of 44, which gives fully round ends;
    // change the two together.
    button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #101425; border: "
                                          "none; border-radius: 22px; padding: 0 22px; "
                                          "font-weight: 800; } QPushButton:disabled { "
                                          "background: #4a5066; color: #b8bccb; }")
                               .arg(accent.name()));
    setAccessibleName(view_.title + QStringLiteral(". ") + view_.message);
    // The frame depends on view_, which Qt doesn't watch, so a change of muted or glowing needs
    // its own repaint request.
    update();
}

void HomeLessonCard::paintEvent(QPaintEvent*) {
    // The frame's wide antialiased strokes cost more than the rest of the card: drawn once per
    // size and state for every card, a repaint or the next card is a copy.
    const bool muted = view_.muted;
    const bool glowing = view_.glowing;
    // The two flags form the end of the key: a glowing lesson that isn't muted gives
    // "kid-home-lesson:01".
    paintShared(this, QStringLiteral("kid-home-lesson:%1%2").arg(int(muted)).arg(int(glowing)),
                [this, muted, glowing](QPainter& p) {
                    p.setRenderHint(QPainter::Antialiasing);
                    const QColor accent = muted ? kLessonGrey : kLessonCyan;
                    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
                    if (glowing) {
                        // The strokes run from wide and strong to narrow and faint: i = 3 is 8
                        // pixels wide at 0.3 alpha, i = 1 is 4 wide at 0.1. The card's fill is
                        // painted afterwards and covers their inner halves, so the glow shows only
                        // around the outside.
                        for (int i = 3; i >= 1; --i) {
                            QColor glow = accent;
                            glow.setAlphaF(0.1 * i);
                            p.setPen(QPen(glow, 2 + i * 2));
                            p.setBrush(Qt::NoBrush);
                            p.drawRoundedRect(box, 22, 22);
                        }
                    }
                    p.setBrush(muted ? QColor(0x2A, 0x2C, 0x33) : QColor(0x12, 0x25, 0x4A));
                    const QColor border = glowing ? accent : QColor(255, 255, 255, 40);
                    p.setPen(QPen(border, glowing ? 2.5 : 1));
                    p.drawRoundedRect(box, 22, 22);
                });
}

} // namespace tessaly::family
