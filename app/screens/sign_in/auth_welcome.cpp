/*
 * Paints the sign-in page behind a card whose content the caller supplies, and provides the
 * control that picks a family or a centre account. Width, height and scroll-range changes all lead
 * to arrange, which chooses one or two columns and sets the margins and the card's width. The
 * account control builds its list afresh at each opening and passes the choice to the owner's
 * callback; the shown kind changes only through setValue. Having a callback is also what enables
 * that control. Both parts take their pictures from one cached loader and their words from the
 * same copy rows.
 */
#include "app/screens/sign_in/auth_welcome.h"

#include "app/screens/sign_in/auth_welcome_copy.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/language_scope.h"
#include "app/ui/text_label.h"
#include "app/utils/student_asset_utils.h"

#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace tessaly::screens {
namespace {

// Split in two by arrange: the page keeps kOuterMargin - kShadow (32 - 16 = 16) and the columns'
// own layout keeps the other 16. It must not fall below kShadow, or the page margin turns
// negative.
constexpr int kOuterMargin = 32;
// Room around the card for its shadow, part of the outer margin.
constexpr int kShadow = 16;
constexpr int kColumnGap = 48;
constexpr int kNarrowCardWidth = 360; // under this available width the card's margin shrinks
constexpr int kShortHeight = 800;     // under this height the page has no margin above and below

const QString kFamilyImage = QStringLiteral("assets/images/login_brand.png");
// The word "centre" in this key also picks the colour and letter of the tile standIn draws, so
// renaming the picture can change that tile.
const QString kCentreImage = QStringLiteral("assets/images/centre_badge.png");

// Only object-name selectors: the sheet must not restyle the sign-in form inside the card.
const char* kFrameStyle = R"(
#auth-welcome-scroll, #auth-welcome-viewport, #auth-welcome-content { background: transparent;
  border: none; }
#auth-welcome-product { color: #FFFFFF; font-size: 20pt; font-weight: 700; }
#auth-welcome-product-narrow { color: #FFFFFF; font-size: 17pt; font-weight: 700; }
#auth-welcome-headline { color: #FFFFFF; font-size: 28pt; font-weight: 800; }
#auth-welcome-tagline { color: #CBD5E1; font-size: 13pt; }
#auth-welcome-tagline-narrow { color: #CBD5E1; font-size: 12pt; }
#auth-welcome-card { background: #FFFFFF; border: 1px solid #D3DEDD; border-radius: 24px; }
#learning-world-guide-button { color: #FDE68A; background: transparent; border: none;
  font-weight: 600; padding: 6px 4px; text-align: left; }
#learning-world-guide-button:hover { color: #FFFFFF; }
)";

// The drop-down's min-height lives here because it has to win over the application's button rule.
// The object names must match those given in the AuthAccountChoice constructor, otherwise a rule
// silently stops applying.
const char* kChoiceStyle = R"(
#login-account-caption { color: #0F172A; font-weight: 700; }
#login-account-dropdown { background: #F8FAFC; border: 1px solid #CBD5E1; border-radius: 14px;
  padding: 0; text-align: left; min-height: 62px; }
#login-account-dropdown:hover { border-color: #14B8A6; }
#login-account-dropdown:focus { border: 2px solid #0F766E; }
#login-account-title { color: #0F172A; font-weight: 700; }
#login-account-subtitle { color: #475569; }
#login-account-expand { color: #475569; font-size: 14pt; }
#login-account-explanation-family { color: #334155; }
#login-account-explanation-centre { background: #F0FDFA; border: 1px solid #99F6E4;
  border-radius: 12px; }
#login-account-centre-heading { color: #0F766E; font-weight: 800; font-size: 9pt; }
#login-account-centre-text { color: #0F172A; }
#login-account-connect { color: #475569; }
)";

// Set on the popup itself. The labels in the rows are transparent so that the item's hover and
// selection colour shows through the row widgets laid over it.
const char* kListStyle = R"(
#login-account-list-frame { background: #FFFFFF; border: 1px solid #CBD5E1; border-radius: 12px; }
#login-account-list { background: transparent; border: none; outline: none; }
#login-account-list::item { border-radius: 10px; }
#login-account-list::item:selected, #login-account-list::item:hover { background: #E6FFFA; }
#login-account-list QLabel { background: transparent; color: #0F172A; }
)";

// The columns paint the card's soft shadow themselves: a graphics effect on the card would
// break the effects of the controls inside it (the dimmed drop-down).
class ShadowedColumns : public QWidget {
public:
    using QWidget::QWidget;
    // The card is a child that moves and resizes on its own, so its events are watched to repaint
    // the shadow around it. The card must share this widget as parent, because paintEvent uses its
    // geometry directly.
    void setCard(QWidget* card) {
        card_ = card;
        card->installEventFilter(this);
    }

protected:
    // Only asks for a repaint and passes the event on, so the card still handles its own move or
    // resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == card_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            update();
        return QWidget::eventFilter(watched, event);
    }
    // Runs before the children paint, so the card covers the middle of the layers and only their
    // rims remain visible.
    void paintEvent(QPaintEvent*) override {
        if (!card_ || !card_->isVisible())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Layers growing to 12 beyond the card, 4 lower: all inside the shadow's room.
        const QRectF card = QRectF(card_->geometry()).translated(0, 4);
        // Eight faint layers, largest first, overlap towards the card and so darken near its edge.
        // At i = 8 a layer grows 12 on each side; with the shift of 4 it reaches 16 below the
        // card, exactly kShadow. The corner radius starts from the 24 px of the card's style sheet
        // and grows along, keeping the rims parallel.
        for (int i = 8; i > 0; --i) {
            p.setBrush(QColor(0, 0, 0, 14));
            const qreal grow = i * 1.5;
            p.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), 24 + grow, 24 + grow);
        }
    }

private:
    QPointer<QWidget> card_;
};

// Builds the copy key of an account kind: "centre" and ".title" give "centre.title". Callers use
// c_str() on the result inside one statement, as the temporary string dies at its end.
std::string kindKey(const char* kind, const char* field) {
    return std::string(kind) + field;
}

// Draws a coloured rounded tile with one letter, used by authImage when the picture cannot be
// read.
QPixmap standIn(const QString& assetKey, int size, int radius, qreal dpr) {
    // The pixmap holds device pixels while the drawing below uses logical ones: size 40 at ratio 2
    // makes 80 x 80 pixels, and the ratio set next lets the painter scale the 40 x 40 tile onto
    // them.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(assetKey.contains(QLatin1String("centre")) ? QColor(0xFF1E3A8A)
                                                          : QColor(0xFF0F766E));
    p.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    // Half the tile, but at least 8 pixels: a tile of 40 gets a 20 pixel letter, and a tile of 12
    // gets 8 rather than 6.
    font.setPixelSize(std::max(8, size / 2));
    p.setFont(font);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter,
               assetKey.contains(QLatin1String("centre")) ? QStringLiteral("V")
                                                          : QStringLiteral("T"));
    return pixmap;
}

QLabel* imageLabel(const QString& assetKey, int size, int radius, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(authImage(assetKey, size, radius));
    // Lets clicks fall through to the widget beneath, so the picture does not swallow a click
    // meant for its row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* textLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// The logo beside the product name, with a stretch after them when the row is wider.
QWidget* brandRow(int logoSize, const char* nameObject, QWidget* parent, QLabel** nameOut,
                  bool trailingStretch) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(imageLabel(kFamilyImage, logoSize, logoSize / 4, row));
    auto* name = textLabel(QString(), nameObject, row);
    // textLabel turns wrapping on; the product name has to stay on one line beside the logo.
    name->setWordWrap(false);
    *nameOut = name;
    layout->addWidget(name);
    if (trailingStretch)
        layout->addStretch(1);
    return row;
}

} // namespace

// Returns a square picture with rounded corners, size and radius in logical pixels. It looks in
// the pixmap cache first, then decodes, scales and crops the file, or falls back to the drawn
// tile.
QPixmap authImage(const QString& assetKey, int size, int radius) {
    // The ratio is part of the cache key, so a changed ratio gets a newly scaled picture instead
    // of a blurred old one. Without an application object it counts as 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString path = QDir(utils::AssetManifestCache::bundleFolder()).filePath(assetKey);
    // The drop-down asks again on every change of kind: each picture is decoded and scaled once
    // per drawn size, not on every request.
    const QString cacheKey =
        QStringLiteral("auth-image|%1|%2|%3|%4").arg(path).arg(size).arg(radius).arg(dpr);
    QPixmap out;
    if (QPixmapCache::find(cacheKey, &out))
        return out;
    const QSize target = QSize(size, size) * dpr;
    const QImage source = QImageReader(path).read();
    if (source.isNull()) {
        out = standIn(assetKey, size, radius, dpr);
    } else {
        // Expanding fills the square and lets the longer side overhang. A 200 x 100 source for an
        // 80 x 80 target becomes 160 x 80, and the x offset (80 - 160) / 2 = -40 below cuts 40
        // pixels from both sides.
        const QImage scaled =
            source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        out = QPixmap(target);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), radius * dpr, radius * dpr);
        p.setClipPath(clip);
        p.drawImage((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2,
                    scaled);
        p.end();
        // Set only after painting: the clip and the offsets above are already in device pixels,
        // and a ratio set earlier would make the painter scale them a second time.
        out.setDevicePixelRatio(dpr);
    }
    // The drawn tile is cached as well, so an unreadable file is not tried again while its entry
    // stays in the cache.
    QPixmapCache::insert(cacheKey, out);
    return out;
}

// Builds the widgets of both arrangements once; arrange later shows or hides them and turns the
// layout's direction. The card content may be null here and handed over afterwards through
// setCardContent.
AuthWelcome::AuthWelcome(QWidget* cardContent, QWidget* parent)
    : QWidget(parent), cardContent_(cardContent) {
    setObjectName(QStringLiteral("auth-welcome"));
    setStyleSheet(QString::fromUtf8(kFrameStyle));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("auth-welcome-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, which the centring and the margins set in arrange
    // rely on; only its height can outgrow the window.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setObjectName(QStringLiteral("auth-welcome-viewport"));
    // Together with the transparent rules in the style sheet, this lets the gradient painted by
    // paintEvent show behind the scrolled page.
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);

    // The scrolled page centres the content across; it is at most 1040 wide.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("auth-welcome-content"));
    auto* pageRows = new QVBoxLayout(page);
    pageRows->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    // The content hangs from the top: a banner or a progress line that makes the card taller
    // grows it downwards, and nothing above it moves.
    auto* pageRow = new QHBoxLayout;
    pageRow->addStretch(1);
    auto* columns = new ShadowedColumns(page);
    content_ = columns;
    content_->setObjectName(QStringLiteral("auth-welcome-columns"));
    // The shadow's room comes on top of the content width: 1040 + 2 * 16 = 1072.
    content_->setMaximumWidth(kMaxContentWidth + 2 * kShadow);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With stretch 100 against 1 and 1 the content takes nearly the whole width until it reaches
    // its maximum; after that the side stretches share the rest equally and centre it.
    pageRow->addWidget(content_, 100);
    pageRow->addStretch(1);
    pageRows->addLayout(pageRow);
    pageRows->addStretch(1);
    scroll_->setWidget(page);
    // The page keeps the scroll bar's room while the bar is hidden: a banner that makes the
    // card taller than the window brings the bar without moving the page sideways.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { arrange(width()); });

    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, content_);
    columns_->setContentsMargins(kShadow, kShadow, kShadow, kShadow);

    // One column: the small header.
    narrowHeader_ = new QWidget(content_);
    narrowHeader_->setObjectName(QStringLiteral("auth-welcome-narrow-header"));
    auto* narrow = new QVBoxLayout(narrowHeader_);
    narrow->setContentsMargins(0, 0, 0, 8);
    narrow->setSpacing(10);
    auto* narrowBrand =
        brandRow(44, "auth-welcome-product-narrow", narrowHeader_, &productNarrow_, false);
    narrow->addWidget(narrowBrand, 0, Qt::AlignHCenter);
    taglineNarrow_ = textLabel(QString(), "auth-welcome-tagline-narrow", narrowHeader_);
    taglineNarrow_->setAlignment(Qt::AlignHCenter);
    narrow->addWidget(taglineNarrow_);

    // Two columns: the brand column.
    brand_ = new QWidget(content_);
    brand_->setObjectName(QStringLiteral("auth-welcome-brand"));
    auto* brand = new QVBoxLayout(brand_);
    brand->setContentsMargins(0, 0, 0, 0);
    brand->setSpacing(18);
    brand->addStretch(1);
    brand->addWidget(brandRow(56, "auth-welcome-product", brand_, &product_, true));
    headline_ = textLabel(QString(), "auth-welcome-headline", brand_);
    brand->addWidget(headline_);
    tagline_ = textLabel(QString(), "auth-welcome-tagline", brand_);
    brand->addWidget(tagline_);
    brand->addWidget(new support::ReziAvatar(190, false, brand_), 0, Qt::AlignLeft);
    brand->addWidget(new support::LearningWorldGuideButton(false, brand_), 0, Qt::AlignLeft);
    brand->addStretch(1);

    // The card.
    card_ = new QFrame(content_);
    card_->setObjectName(QStringLiteral("auth-welcome-card"));
    card_->setMaximumWidth(kMaxCardWidth);
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    cardLayout_ = new QVBoxLayout(card_);
    if (cardContent)
        setCardContent(cardContent);

    columns_->addWidget(narrowHeader_);
    columns_->addWidget(brand_, 1);
    columns_->addWidget(card_, 0, Qt::AlignHCenter);
    columns->setCard(card_);
    // The labels are created empty and get their words from retranslate, which writes to five of
    // them without a check, so binding comes after both headers are built.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& c) { retranslate(c.isAfrikaans()); });
    // Last, because arrange touches the scroll area, the card, its layout and both headers.
    arrange(width());
}

// Puts the content into the card's layout, reparenting it only when needed. The content must not
// be null; the constructor checks before it calls.
void AuthWelcome::setCardContent(QWidget* content) {
    // A content made inside the card stays put: moving a finished tree polishes it again.
    if (content->parentWidget() != card_)
        content->setParent(card_);
    cardContent_ = content;
    cardLayout_->addWidget(content);
    // Qt hides a widget when setParent moves it, so a reparented content would stay invisible
    // without this.
    content->show();
}

void AuthWelcome::retranslate(bool afrikaans) {
    const support::CopyLookup copy(authWelcomeCopyRows(), afrikaans);
    product_->setText(copy.text("product"));
    productNarrow_->setText(copy.text("product"));
    headline_->setText(copy.text("headline"));
    tagline_->setText(copy.text("tagline"));
    taglineNarrow_->setText(copy.text("tagline.narrow"));
}

bool AuthWelcome::twoColumns() const {
    return twoColumns_;
}

// Gives the margin arrange applies to the card from the same threshold. The 18 and 24 are written
// in both places and have to change together.
int AuthWelcome::cardMargin() const {
    return width() < kNarrowCardWidth ? 18 : 24;
}

// The widget already has its new size when this event arrives, so arrange can read height() itself
// and needs only the width passed in.
void AuthWelcome::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// Sets everything that depends on the window's size. It can run repeatedly with the same width, as
// the scroll bar's range signal also calls it, so it sets absolute values and accumulates nothing.
void AuthWelcome::arrange(int width) {
    twoColumns_ = width >= kTwoColumnWidth;
    const int margin = width < kNarrowCardWidth ? 18 : 24;
    cardLayout_->setContentsMargins(margin, margin, margin, margin);
    const int outerMargin = width < kNarrowCardWidth ? kShadow : kOuterMargin;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // A hidden bar's width is added to the right margin. With a bar 14 wide the right margin is 16
    // + 14 = 30 while it is hidden and 16 once it takes its own room, so the content's width stays
    // the same.
    const int barRoom = bar->maximum() > bar->minimum() ? 0 : bar->sizeHint().width();
    // A short window gives its height to the card: only the shadow's room above and below.
    const int vertical = height() < kShortHeight ? 0 : outerMargin - kShadow;
    if (auto* rows = scroll_->widget()->layout())
        rows->setContentsMargins(outerMargin - kShadow, vertical, outerMargin - kShadow + barRoom,
                                 vertical);
    if (twoColumns_) {
        columns_->setDirection(QBoxLayout::LeftToRight);
        columns_->setSpacing(kColumnGap);
        // Replaces the horizontal centring used in one column. Top alignment keeps the card at its
        // preferred height instead of stretching it to the height of the brand column.
        columns_->setAlignment(card_, Qt::AlignTop);
        columns_->setAlignment(brand_, Qt::AlignTop);
        narrowHeader_->hide();
        brand_->show();
    } else {
        columns_->setDirection(QBoxLayout::TopToBottom);
        columns_->setSpacing(20);
        columns_->setAlignment(card_, Qt::AlignHCenter);
        brand_->hide();
        narrowHeader_->show();
    }
    // In one column the card takes the width it is given, up to its maximum.
    const int available =
        std::max(0, std::min(width, kMaxContentWidth + 2 * outerMargin) - 2 * outerMargin);
    // A horizontally centred widget gets only its preferred width from the layout, so the minimum
    // is what makes the card fill one column. At width 340 the outer margin is 16 and 340 - 32 =
    // 308 is available; at 1200 it is min(1200, 1104) - 64 = 1040, of which two columns give the
    // card at most half, 520.
    card_->setMinimumWidth(twoColumns_ ? std::min(kMaxCardWidth, available / 2)
                                       : std::min(kMaxCardWidth, available));
}

void AuthWelcome::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0.0, QColor(0xFF0B1220));
    fill.setColorAt(0.6, QColor(0xFF0F1E33));
    fill.setColorAt(1.0, QColor(0xFF0F3B3A));
    p.fillRect(rect(), fill);
}

// Builds the caption, a button that shows the chosen kind, and an explanation for each kind, of
// which refresh shows one. The control starts disabled, as no callback is set yet.
AuthAccountChoice::AuthAccountChoice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("login-account-choice"));
    setStyleSheet(QString::fromUtf8(kChoiceStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    caption_ = textLabel(QString(), "login-account-caption", this);
    root->addWidget(caption_);

    dropdown_ = new QPushButton(this);
    dropdown_->setObjectName(QStringLiteral("login-account-dropdown"));
    dropdown_->setCursor(Qt::PointingHandCursor);
    // The height comes from the style sheet: the application's button rule would override a
    // minimum set here.
    auto* row = new QHBoxLayout(dropdown_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    image_ = new QLabel(dropdown_);
    image_->setFixedSize(40, 40);
    // The picture, the words and the arrow lie on top of the button; making them transparent to
    // the mouse lets a click anywhere on them press it.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(image_);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    title_ = textLabel(QString(), "login-account-title", dropdown_);
    subtitle_ = textLabel(QString(), "login-account-subtitle", dropdown_);
    for (QLabel* label : {title_, subtitle_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(label);
    }
    row->addLayout(words, 1);
    auto* expand = textLabel(QStringLiteral("▾"), "login-account-expand", dropdown_);
    expand->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(expand);
    // The button owns this effect; refresh looks it up again to dim the whole button, labels
    // included, while it is disabled.
    dropdown_->setGraphicsEffect(new QGraphicsOpacityEffect(dropdown_));
    connect(dropdown_, &QPushButton::clicked, this, &AuthAccountChoice::openDropdown);
    root->addWidget(dropdown_);

    familyExplanation_ = textLabel(QString(), "login-account-explanation-family", this);
    root->addWidget(familyExplanation_);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("login-account-explanation-centre"));
    auto* boxRows = new QVBoxLayout(box);
    boxRows->setContentsMargins(14, 12, 14, 12);
    boxRows->setSpacing(4);
    centreHeading_ = textLabel(QString(), "login-account-centre-heading", box);
    boxRows->addWidget(centreHeading_);
    centreText_ = textLabel(QString(), "login-account-centre-text", box);
    boxRows->addWidget(centreText_);
    centreExplanation_ = box;
    root->addWidget(centreExplanation_);
    connect_ = textLabel(QString(), "login-account-connect", this);
    root->addWidget(connect_);

    ui::bindLanguage(this, [this](const ui::TessalyCopy& c) { retranslate(c.isAfrikaans()); });
    refresh();
}

void AuthAccountChoice::retranslate(bool afrikaans) {
    // Kept because refresh and openDropdown look up words outside a language change.
    afrikaans_ = afrikaans;
    const support::CopyLookup copy(authWelcomeCopyRows(), afrikaans);
    caption_->setText(copy.text("choice.caption"));
    dropdown_->setToolTip(copy.text("choice.tooltip"));
    familyExplanation_->setText(copy.text("family.explanation"));
    centreHeading_->setText(copy.text("centre.heading"));
    centreText_->setText(copy.text("centre.explanation"));
    connect_->setText(copy.text("choice.connect"));
    // The title and subtitle depend on both the language and the kind, so refresh sets them rather
    // than this method.
    refresh();
}

// Changes what is shown without calling the callback, so an owner can call it in answer to a
// choice without starting a loop.
void AuthAccountChoice::setValue(bool centreAccount) {
    value_ = centreAccount;
    refresh();
}

// An empty function disables the control. A list still open at that moment is closed, since a
// choice from it would have nowhere to go.
void AuthAccountChoice::setOnSelected(std::function<void(bool)> onSelected) {
    onSelected_ = std::move(onSelected);
    if (!onSelected_ && popup_)
        popup_->close();
    refresh();
}

// Gives the list only while its popup is on screen, and null before the first opening or after
// closing.
QListWidget* AuthAccountChoice::openList() const {
    return popup_ && popup_->isVisible() ? list_.data() : nullptr;
}

// Brings the button, the explanations and the enabled state in line with value_, afrikaans_ and
// onSelected_. Methods that change one of these call it afterwards.
void AuthAccountChoice::refresh() {
    const support::CopyLookup copy(authWelcomeCopyRows(), afrikaans_);
    const char* kind = value_ ? "centre" : "family";
    image_->setPixmap(authImage(value_ ? kCentreImage : kFamilyImage, 40, 10));
    title_->setText(copy.text(kindKey(kind, ".title").c_str()));
    subtitle_->setText(copy.text(kindKey(kind, ".subtitle").c_str()));
    familyExplanation_->setVisible(!value_);
    centreExplanation_->setVisible(value_);
    const bool enabled = static_cast<bool>(onSelected_);
    dropdown_->setEnabled(enabled);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(dropdown_->graphicsEffect()))
        effect->setOpacity(enabled ? 1.0 : kDisabledOpacity);
}

// Builds the popup from the current kind and language, places it under the button and gives the
// list the keyboard focus. Does nothing while the control is disabled.
void AuthAccountChoice::openDropdown() {
    if (!onSelected_ || !dropdown_->isEnabled())
        return;
    // An earlier popup may still exist; it is dropped before popup_ and list_ are pointed at the
    // new one.
    if (popup_)
        popup_->deleteLater();
    const support::CopyLookup copy(authWelcomeCopyRows(), afrikaans_);

    auto* popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popup->setObjectName(QStringLiteral("login-account-list-frame"));
    // Closing is enough to free the popup, whether by a choice, by setOnSelected or by a click
    // outside it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setStyleSheet(QString::fromUtf8(kListStyle));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("login-account-list"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);

    // Family first, then centre; the row is the kind (0 = family, 1 = centre).
    int height = 12;
    // The height starts at 12 for the layout's margins of 6 above and 6 below. Two rows at the
    // minimum of 56 make it 124, and the list has no scroll bars, so the sum must cover both rows
    // in full.
    for (const bool centre : {false, true}) {
        const char* kind = centre ? "centre" : "family";
        auto* entry = new QWidget;
        entry->setObjectName(QString::fromLatin1(centre ? "login-account-option-centre"
                                                        : "login-account-option-family"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(12);
        row->addWidget(imageLabel(centre ? kCentreImage : kFamilyImage, 36, 9, entry));
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* title = new QLabel(copy.text(kindKey(kind, ".title").c_str()), entry);
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        words->addWidget(title);
        auto* subtitle = new ui::TextLabel(copy.text(kindKey(kind, ".subtitle").c_str()), entry);
        // fromRgb ignores the alpha byte, so the six-digit value gives an opaque colour.
        subtitle->setInk(QColor::fromRgb(0x475569));
        words->addWidget(subtitle);
        row->addLayout(words, 1);
        auto* mark = new QLabel(centre == value_ ? QStringLiteral("✓") : QString(), entry);
        mark->setObjectName(QStringLiteral("login-account-chosen-mark"));
        mark->setStyleSheet(QStringLiteral("color: #0F766E; font-weight: 800; font-size: 13pt;"));
        mark->setFixedWidth(20);
        row->addWidget(mark);
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, centre);
        // The list stretches its rows to its own width, so only the height matters here. It has to
        // be set by hand because the item does not measure the widget placed on it.
        item->setSizeHint(QSize(0, std::max(56, entry->sizeHint().height())));
        // The list takes ownership of the entry, which was therefore created without a parent.
        list->setItemWidget(item, entry);
        height += item->sizeHint().height();
    }
    list->setCurrentRow(value_ ? 1 : 0);
    const auto chooseItem = [this](QListWidgetItem* item) {
        if (item)
            pick(item->data(Qt::UserRole).toBool());
    };
    connect(list, &QListWidget::itemClicked, this, chooseItem);
    // Activation lets the Enter key choose the current row, next to the mouse click above.
    connect(list, &QListWidget::itemActivated, this, chooseItem);

    const int width = std::clamp(dropdown_->width(), kMinListWidth, kMaxListWidth);
    popup->resize(width, height + 4);
    QPoint at = dropdown_->mapToGlobal(QPoint(0, dropdown_->height() + 4));
    if (const QScreen* screen = dropdown_->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the list on the screen sideways: with an area from 0 to 1919 and a list 400 wide,
        // an x of 1700 becomes 1519. The inner max keeps the upper bound from dropping below the
        // lower one on a screen narrower than the list, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    popup->move(at);
    popup_ = popup;
    list_ = list;
    popup->show();
    list->setFocus(Qt::PopupFocusReason);
}

// Closes the list before reporting the choice, so the owner's callback does not run under an open
// popup. value_ stays as it was; the owner confirms the choice through setValue. The popup is
// deleted later by the event loop, so the list survives the signal that led here.
void AuthAccountChoice::pick(bool centreAccount) {
    if (popup_)
        popup_->close();
    // The owner may rebuild or drop this control from inside its callback.
    const auto onSelected = onSelected_;
    // Called through the local copy, which stays valid even if the callback replaces onSelected_
    // or deletes this control; no member may be touched after the call.
    if (onSelected)
        onSelected(centreAccount);
}

} // namespace tessaly::screens
