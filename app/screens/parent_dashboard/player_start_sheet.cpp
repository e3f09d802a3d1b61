/*
 * Builds a scrolling panel that offers two ways to start, each as a painted card that can be
 * tapped. The constructor moves the first two callbacks into the cards and gives the close button
 * a copy of the third; a tap runs its callback and nothing more, so the sheet stays up until its
 * owner acts. Texts are looked up once, during construction, in the language found through the
 * parent, so a later language change does not reach a sheet already built. The owner can ask
 * contentHeight() how tall the content is at a width before it sizes the sheet.
 */
#include "app/screens/parent_dashboard/player_start_sheet.h"

#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::parent {

namespace {

// One launch choice: the icon in a tinted square, the tag and an arrow, the title and the text.
class StartSheetChoice : public QAbstractButton {
public:
    // The texts are child labels and the button's own text stays empty, so the accessible name and
    // description are set by hand; without them a screen reader would find a button with no name.
    StartSheetChoice(const QString& title, const QString& description, const QString& tag,
                     const QString& glyph, QColor accent, std::function<void()> onTap,
                     QWidget* parent)
        : QAbstractButton(parent), accent_(accent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        setAccessibleDescription(description);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        auto* icon = new QLabel(glyph, this);
        icon->setObjectName(QStringLiteral("start-choice-icon"));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(52, 52);
        // The square is the accent at alpha 60 of 255 and the glyph is the full accent: #FFB86B
        // gives rgba(255,184,107,60) behind a #ffb86b glyph.
        icon->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,60); border-radius: 14px; "
                                           "font-size: 24px; color: %4;")
                                .arg(accent.red())
                                .arg(accent.green())
                                .arg(accent.blue())
                                .arg(accent.name()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* tagLabel = new QLabel(tag, this);
        tagLabel->setObjectName(QStringLiteral("start-choice-tag"));
        tagLabel->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1px;")
                .arg(accent.name()));
        top->addWidget(tagLabel);
        top->addStretch(1);
        auto* arrow = new QLabel(QStringLiteral("→"), this);
        arrow->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
        top->addWidget(arrow);
        texts->addLayout(top);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("start-choice-title"));
        titleLabel->setWordWrap(true);
        titleLabel->setStyleSheet(
            QStringLiteral("color: white; font-size: 17px; font-weight: 700;"));
        texts->addWidget(titleLabel);
        auto* text = new QLabel(description, this);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,190); font-size: 13px;"));
        texts->addWidget(text);
        row->addLayout(texts, 1);
        // Presses and hover pass through the labels to the button, so the whole card is one
        // target. The loop must stay after the last label is made, because a label added later
        // would not be covered.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The callback is copied into the connection and lives as long as it does. Calling an
        // empty std::function throws, so an empty one is skipped and the tap does nothing.
        connect(this, &QAbstractButton::clicked, this, [onTap] {
            if (onTap)
                onTap();
        });
    }

    // These four take the card's size from the layout set in the constructor. The labels wrap, so
    // a narrower card needs more height, and the height-for-width pair passes that on to the
    // column around it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->heightForWidth(w); }

protected:
    // QAbstractButton leaves painting to its subclasses. This draws the backdrop and the outline;
    // the labels then draw themselves on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel inwards puts a one-pixel outline on whole pixels, so it stays sharp and is
        // not cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        QColor fill(255, 255, 255, underMouse() || isDown() ? 30 : 18);
        p.fillPath(path, fill);
        QColor edge = accent_;
        // Keyboard focus shows as a stronger, thicker edge: alpha 220 and 2 pixels against 110 and
        // 1.
        edge.setAlpha(hasFocus() ? 220 : 110);
        p.setPen(QPen(edge, hasFocus() ? 2 : 1));
        p.drawPath(path);
    }
    // paintEvent() reads underMouse(), so entering and leaving both ask for a repaint; otherwise
    // the old fill could stay until something else redraws the card.
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    QColor accent_;
};

} // namespace

PlayerStartSheet::PlayerStartSheet(std::function<void()> onCreatePlayer,
                                   std::function<void()> onConnectWorld,
                                   std::function<void()> onClose, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("player-start-sheet"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the object, so the background stays off the child widgets. It has to
    // match the object name set above.
    setStyleSheet(
        QStringLiteral("#player-start-sheet { background: #1B2040; border-top-left-radius: "
                       "24px; border-top-right-radius: 24px; }"));
    const bool af = ui::TessalyCopy::of(parent).isAfrikaans();
    const auto t = [af](const char* english) {
        return parentHomeText(QString::fromUtf8(english), af);
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("start-sheet-scroll"));
    // The body follows the viewport's width, so texts wrap to it and the content grows downwards,
    // which is why the horizontal bar can be off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector matches the body inside the viewport. Both layers must be transparent
    // for the sheet's rounded background to show through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    outer->addWidget(scroll);
    auto* body = new QWidget;
    // Kept for contentHeight(), which measures the body and not the scroll area around it. The
    // body is made without a parent because setWidget() takes ownership of it.
    body_ = body;
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 18, 24, 24);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* spark = new QLabel(QStringLiteral("✦"), body);
    spark->setStyleSheet(QStringLiteral("color: #FFD166; font-size: 18px;"));
    header->addWidget(spark);
    auto* label = new QLabel(t("YOUR NEXT ADVENTURE"), body);
    label->setObjectName(QStringLiteral("start-sheet-label"));
    label->setStyleSheet(
        QStringLiteral("color: #9BDCFF; font-size: 12px; font-weight: 700; letter-spacing: 1px;"));
    header->addWidget(label);
    header->addStretch(1);
    auto* close = new QToolButton(body);
    close->setObjectName(QStringLiteral("start-sheet-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(t("Close"));
    close->setAccessibleName(t("Close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; "
                                        "border: none; font-size: 18px; padding: 4px; }"));
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto* title = new QLabel(t("Ready for lift-off?"), body);
    title->setObjectName(QStringLiteral("start-sheet-title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 26px; font-weight: 800;"));
    column->addWidget(title);
    auto* text =
        new QLabel(t("A new player. A new world. Choose where your adventure begins."), body);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); font-size: 14px;"));
    column->addWidget(text);
    column->addSpacing(6);

    auto* create = new StartSheetChoice(
        t("Create a game player"),
        t("Create a fun player profile for arcade and word games. No evaluation needed."),
        t("PLAY & EXPLORE"), QStringLiteral("🚀"), QColor::fromRgba(0xFFFFB86B),
        std::move(onCreatePlayer), body);
    create->setObjectName(QStringLiteral("start-choice-create"));
    column->addWidget(create);
    auto* connectWorld = new StartSheetChoice(
        t("Connect to a Vadevera Varuv"),
        t("Find your learning provider, or connect to another world."), t("LEARN & GROW"),
        QStringLiteral("🌐"), QColor::fromRgba(0xFF9BDCFF), std::move(onConnectWorld), body);
    connectWorld->setObjectName(QStringLiteral("start-choice-connect"));
    column->addWidget(connectWorld);
    // Spare height collects below the cards, so they keep their natural size at the top of a tall
    // sheet.
    column->addStretch(1);
}

// Asks the layout and not the current geometry, so the answer does not depend on the size the
// sheet has now. The width includes the body's margins: at 400 the texts get 400 - 24 - 24 = 352
// pixels. The size hint serves a layout whose height does not depend on its width.
int PlayerStartSheet::contentHeight(int width) const {
    const int h = body_->layout()->hasHeightForWidth() ? body_->layout()->heightForWidth(width)
                                                       : body_->sizeHint().height();
    // Adds 16 pixels of room to the layout's own margins, so a layout height of 420 is reported as
    // 436.
    return h + 16;
}

} // namespace tessaly::parent
