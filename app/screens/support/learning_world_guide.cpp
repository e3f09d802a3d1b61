/*
 * Builds two ways to get help: a guide sheet that slides up over the page, and a support page
 * shown inside the assistant's popup. A click on the guide button constructs the sheet and opens
 * it; the sheet's content is complete before the layer first places it. A click on the support
 * button starts a coroutine that passes a page builder to the popup and waits for it to end. The
 * texts come from the support copy table: the buttons set theirs in a language callback, while the
 * sheet and the page take the language in force when they are built.
 */
#include "app/screens/support/learning_world_guide.h"

#include "app/core/owned_task.h"
#include "app/screens/support/support_copy.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::support {
namespace {

const char* kSheetStyle = R"(
#learning-world-guide-sheet { background: #FFFFFF; border-top-left-radius: 24px;
  border-top-right-radius: 24px; }
#learning-world-guide-sheet QLabel { color: #0F172A; background: transparent; }
#learning-world-guide-title { font-size: 17pt; font-weight: 700; }
#learning-world-guide-close { background: #0F766E; color: #FFFFFF; border: none;
  border-radius: 18px; padding: 8px 22px; font-weight: 600; }
#learning-world-guide-close:hover { background: #115E59; }
)";

const char* kSupportStyle = R"(
#support-chat-page { background: #FFFFFF; border-radius: 28px; }
#support-chat-page QLabel { color: #0F172A; background: transparent; }
#support-chat-title { font-size: 20pt; font-weight: 700; }
#support-chat-close { background: #0F766E; color: #FFFFFF; border: none; border-radius: 18px;
  padding: 8px 22px; font-weight: 600; }
)";

QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The pixmap has twice the requested size and a pixel ratio of 2, so drawing still uses logical
// coordinates: size 18 gives 36 by 36 pixels, painted in a space 18 units wide. The ratio must be
// set before the painter starts, or the star would fill only a quarter of the icon.
QIcon sparkleIcon(int size, QColor colour) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A four-pointed star with a smaller one beside it.
    const auto star = [&p](QPointF c, double r) {
        // The star's centre is the control point of all four curves, which pulls each side inward
        // and leaves the tips sharp.
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        path.quadTo(c, QPointF(c.x() + r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() + r));
        path.quadTo(c, QPointF(c.x() - r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() - r));
        p.drawPath(path);
    };
    const double s = size;
    // The factors keep both stars inside the square. At size 18 the large one has radius 7.2
    // around (7.56, 10.08), reaching from 0.36 to 14.76 across, and the small one has radius 3.24
    // around (14.4, 3.6), ending at 17.64.
    star(QPointF(s * 0.42, s * 0.56), s * 0.40);
    star(QPointF(s * 0.80, s * 0.20), s * 0.18);
    return QIcon(pixmap);
}

LearningWorldGuideSheet::LearningWorldGuideSheet(QWidget* page)
    : ModalLayer(page, ModalLayerOptions{QColor(0, 0, 0, 0x88), true, true}) {
    setObjectName(QStringLiteral("learning-world-guide"));
    const CopyLookup copy = supportCopy(page);

    auto* sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("learning-world-guide-sheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QString::fromUtf8(kSheetStyle));
    auto* root = new QVBoxLayout(sheet);
    root->setContentsMargins(28, 22, 28, 22);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new ReziAvatar(48, false, sheet));
    auto* title = new QLabel(copy.text("guide.title"), sheet);
    title->setObjectName(QStringLiteral("learning-world-guide-title"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    root->addLayout(header);

    for (const char* key : {"guide.what", "guide.accounts", "guide.connect"})
        root->addWidget(paragraph(copy.text(key), sheet));

    auto* close = new QPushButton(copy.text("guide.close"), sheet);
    close->setObjectName(QStringLiteral("learning-world-guide-close"));
    close->setCursor(Qt::PointingHandCursor);
    // Closing by the button finishes the layer with no value, as the guide has no answer to give.
    connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    root->addLayout(actions);
    // Set last, because placeContent() does nothing while sheet_ is null and so never measures a
    // half-built sheet.
    sheet_ = sheet;
}

QRect LearningWorldGuideSheet::sheetRect() const {
    // The sheet is centred and sits on the bottom edge. In a layer of 1000 by 800 it is 720 wide
    // at x = 140, and its height stops at 720, nine tenths of the layer. The wrapped paragraphs
    // make the height depend on the width, so the width is settled first.
    const int w = std::min(kMaxWidth, width());
    int h = sheet_->hasHeightForWidth() ? sheet_->heightForWidth(w) : sheet_->sizeHint().height();
    h = std::min(h, height() * 9 / 10);
    return QRect((width() - w) / 2, height() - h, w, h);
}

void LearningWorldGuideSheet::placeContent() {
    if (!sheet_)
        return;
    const QRect target = sheetRect();
    const int ms = ui::themeAnimationMs(ui::ThemeOptions::current());
    // Once the layer is visible, a new placement such as one after a resize goes straight to the
    // target instead of replaying the slide. A duration of 0 means no animation at all.
    if (isVisible() || ms == 0) {
        sheet_->setGeometry(target);
        return;
    }
    // First placement, before the layer shows: slide up from below the window's edge.
    sheet_->setGeometry(target.translated(0, target.height()));
    // No start value is set, so the slide begins at the position just given, one sheet height
    // below the target. The sheet is the animation's parent, so the animation cannot outlive it.
    auto* slide = new QPropertyAnimation(sheet_, "pos", sheet_);
    slide->setDuration(ms + 40);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(target.topLeft());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

LearningWorldGuideSheet* openLearningWorldGuide(QWidget* context) {
    auto* sheet = new LearningWorldGuideSheet(context);
    sheet->open();
    return sheet;
}

LearningWorldGuideButton::LearningWorldGuideButton(bool compact, QWidget* parent)
    : QPushButton(parent), compact_(compact) {
    setObjectName(QStringLiteral("learning-world-guide-button"));
    // The compact form has no visible text, so the same wording moves to the tooltip. The
    // accessible name is set in both forms, which keeps the icon-only button readable for a screen
    // reader.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& c) {
        const QString text = CopyLookup(supportCopyRows(), c.isAfrikaans()).text("guide.button");
        setText(compact_ ? QString() : text);
        setToolTip(compact_ ? text : QString());
        setAccessibleName(text);
    });
    setIcon(sparkleIcon(18, QColor(0xFFFBBF24)));
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    connect(this, &QPushButton::clicked, this, [this] { openLearningWorldGuide(this); });
}

// The page is created without a parent, so whoever calls this must take ownership of it. The close
// button calls `dismiss` unchecked, so it must hold a callable: an empty std::function would throw
// on the click.
QWidget* buildSupportChatPage(std::function<void()> dismiss, bool afrikaans) {
    const CopyLookup copy(supportCopyRows(), afrikaans);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("support-chat-page"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QString::fromUtf8(kSupportStyle));
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(32, 28, 32, 24);
    root->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->addWidget(new ReziAvatar(56, false, page));
    auto* title = new QLabel(copy.text("chat.title"), page);
    title->setObjectName(QStringLiteral("support-chat-title"));
    header->addWidget(title, 1);
    root->addLayout(header);
    auto* unavailable = paragraph(copy.text("chat.unavailable"), page);
    unavailable->setObjectName(QStringLiteral("support-chat-unavailable"));
    root->addWidget(unavailable);
    root->addWidget(paragraph(copy.text("chat.instead"), page));
    root->addStretch(1);
    auto* close = new QPushButton(copy.text("popup.close"), page);
    close->setObjectName(QStringLiteral("support-chat-close"));
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QPushButton::clicked, page, [dismiss] { dismiss(); });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    root->addLayout(actions);
    return page;
}

namespace {

async::OwnedTask openSupportChat(SupportChatButton* button) {
    // The language is read from the button up front and captured by value, so the builder doesn't
    // need the button when it runs.
    const bool afrikaans = CopyLookup::afrikaansFor(button);
    // The popup offers the builder a callback for a bool answer and one to dismiss. The support
    // page asks nothing, so only the second is passed on, and the awaited result is dropped.
    std::function<QWidget*(std::function<void(bool)>, std::function<void()>)> builder =
        [afrikaans](std::function<void(bool)>, std::function<void()> dismiss) {
            return buildSupportChatPage(std::move(dismiss), afrikaans);
        };
    auto shown = showVessaPopup<bool>(button, std::move(builder));
    co_await std::move(shown);
}

} // namespace

SupportChatButton::SupportChatButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("support-chat-button"));
    ui::bindLanguage(this, [this](const ui::TessalyCopy& c) {
        // "&" would otherwise mark a shortcut letter.
        setText(CopyLookup(supportCopyRows(), c.isAfrikaans())
                    .text("chat.button")
                    .replace(u'&', QStringLiteral("&&")));
    });
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    connect(this, &QPushButton::clicked, this, [this] { ui::runOn(this, openSupportChat(this)); });
}

} // namespace tessaly::support
