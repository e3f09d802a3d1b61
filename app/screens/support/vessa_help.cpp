/*
 * Draws the assistant's robot and offers two ways to reach help: a floating launcher that runs a
 * task given by its creator, and a searchable popup. showVessaHelpPopup builds the popup, places
 * it in a VessaPopupLayer over the page and waits until choose or dismiss finishes that layer. The
 * chosen action is returned, not run; running it is left to the caller. Inside the popup, actions
 * and buttons share one index, which the click handlers and the search filter both rely on. The
 * launcher knows nothing of the popup and lets one task run at a time.
 */
#include "app/screens/support/vessa_help.h"

#include "app/core/log.h"
#include "app/core/owned_task.h"
#include "app/screens/support/support_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/tessaly_copy.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::support {
namespace {

// The popup keeps its own light look whatever the page below uses.
const char* kPopupStyle = R"(
#vessa-help-popup { background: #FFFFFF; border-radius: 28px; }
#vessa-help-popup QLabel { color: #0F172A; background: transparent; }
#vessa-help-title { font-size: 20pt; font-weight: 700; }
#vessa-help-subtitle { color: #475569; }
#vessa-help-search { border: 1px solid #CBD5E1; border-radius: 12px; padding: 8px 12px;
  background: #F8FAFC; color: #0F172A; }
QPushButton[vessaAction="true"] { text-align: left; border: 1px solid #E2E8F0; border-radius: 16px;
  padding: 12px 16px; background: #F8FAFC; color: #0F172A; }
QPushButton[vessaAction="true"]:hover { background: #E6FFFA; border-color: #5EEAD4; }
#vessa-help-close { border: none; color: #0F766E; font-weight: 600; padding: 8px 16px;
  background: transparent; }
)";

} // namespace

ReziAvatar::ReziAvatar(int size, bool animated, QWidget* parent)
    : QWidget(parent), animated_(animated) {
    setFixedSize(size, size);
    setAccessibleName(QString());
    // Presses fall through to the widget below, so the picture doesn't swallow clicks meant for
    // the launcher's button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The timer is a child of the avatar and goes away with it. Forty steps of 80 ms make one bob
    // last 3.2 seconds; without animation no timer exists and phase_ stays 0.
    if (animated_) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            phase_ = (phase_ + 1) % 40;
            update();
        });
        timer->start(80);
    }
}

void ReziAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    // A triangle wave: the picture sinks while phase_ runs from 0 to 20 and rises again up to 40.
    // At a size of 100, phases 10 and 30 both shift it by 2.5, and the largest shift is 5, a
    // twentieth of the size. The head ends at 0.82 of the height, so it stays inside the widget.
    const double bob = animated_ ? (phase_ < 20 ? phase_ : 40 - phase_) * s / 400.0 : 0;
    p.translate(0, bob);
    // Antenna.
    p.setPen(QPen(QColor(0xFF0F766E), s * 0.04));
    p.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFF59E0B));
    p.drawEllipse(QPointF(s * 0.5, s * 0.08), s * 0.06, s * 0.06);
    // Head.
    p.setBrush(QColor(0xFF14B8A6));
    p.drawRoundedRect(QRectF(s * 0.14, s * 0.22, s * 0.72, s * 0.6), s * 0.18, s * 0.18);
    p.setBrush(QColor(0xFFE6FFFA));
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.32, s * 0.56, s * 0.38), s * 0.12, s * 0.12);
    // Eyes and smile.
    p.setBrush(QColor(0xFF0F172A));
    p.drawEllipse(QPointF(s * 0.38, s * 0.47), s * 0.06, s * 0.07);
    p.drawEllipse(QPointF(s * 0.62, s * 0.47), s * 0.06, s * 0.07);
    p.setPen(QPen(QColor(0xFF0F172A), s * 0.035, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 200 and sweeping 140 degrees passes 270, the bottom of the oval, which makes a smile.
    p.drawArc(QRectF(s * 0.4, s * 0.5, s * 0.2, s * 0.12), 200 * 16, 140 * 16);
}

VessaPopupLayer::VessaPopupLayer(QWidget* page)
    : ModalLayer(page, ModalLayerOptions{QColor::fromRgba(kBarrier), false, false}) {}

void VessaPopupLayer::setContent(QWidget* content) {
    content_ = content;
    // setParent hides the widget it moves, so show has to come after it.
    content->setParent(this);
    content->show();
    placeContent();
}

void VessaPopupLayer::placeContent() {
    // Null before setContent and, since content_ is a QPointer, again once the content is
    // destroyed.
    if (!content_)
        return;
    const int margin = 24;
    // Leaves 24 pixels free on both sides until the cap takes over: a layer 600 wide gives 552 at
    // x 24, one 1000 wide gives 760 at x 120. The outer max stops the size from going negative
    // when the layer is narrower than its margins.
    const int w = std::max(0, std::min(kMaxWidth, width() - 2 * margin));
    const int h = std::max(0, std::min(kMaxHeight, height() - 2 * margin));
    content_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

VessaHelpPopup::VessaHelpPopup(QString title, QString subtitle,
                               std::vector<VessaScreenHelpAction> actions,
                               std::function<void(VessaScreenHelpAction)> choose,
                               std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), dismiss_(std::move(dismiss)) {
    setObjectName(QStringLiteral("vessa-help-popup"));
    // Without this attribute a QWidget subclass doesn't paint the background set by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromUtf8(kPopupStyle));
    // The language is taken from the parent once, here. The popup's own labels aren't set again,
    // so they keep this language while it is open.
    const CopyLookup copy = supportCopy(parent);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 20);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new ReziAvatar(56, false, this));
    auto* heading = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("vessa-help-title"));
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("vessa-help-subtitle"));
    subtitleLabel->setWordWrap(true);
    heading->addWidget(titleLabel);
    heading->addWidget(subtitleLabel);
    header->addLayout(heading, 1);
    root->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("vessa-help-search"));
    search_->setPlaceholderText(copy.text("popup.search"));
    search_->setClearButtonEnabled(true);
    root->addWidget(search_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("vessa-help-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // buttons_ grows in step with actions_, so an index means the same action in both. The loop
    // reads the member because the parameter was moved from in the initialiser list.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const VessaScreenHelpAction& a = actions_[i];
        auto* b = new QPushButton(list);
        b->setObjectName(QStringLiteral("vessa-help-action-%1").arg(i));
        // The style sheet finds the action buttons by this property, as their object names all
        // differ.
        b->setProperty("vessaAction", true);
        // A lone "&" would turn into a shortcut mark ("Roster sync & weekly schedule").
        QString text = (a.icon.isEmpty() ? QString() : a.icon + QStringLiteral("  ")) + a.title +
                       (a.description.isEmpty() ? QString() : QStringLiteral("\n") + a.description);
        // Only the shown label is escaped; the accessible name and visibleTitles use the plain
        // title.
        b->setText(text.replace(u'&', QStringLiteral("&&")));
        b->setAccessibleName(a.title);
        b->setCursor(Qt::PointingHandCursor);
        // Each handler keeps its own copy of choose and passes a copy of the action, which
        // therefore doesn't depend on the popup staying alive.
        connect(b, &QPushButton::clicked, this, [this, i, choose] { choose(actions_[i]); });
        rows->addWidget(b);
        buttons_.push_back(b);
    }
    empty_ = new QLabel(copy.text("popup.empty"), list);
    empty_->setObjectName(QStringLiteral("vessa-help-empty"));
    empty_->setVisible(actions_.empty());
    rows->addWidget(empty_);
    // Takes the spare height, so a short or filtered list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(copy.text("popup.close"), this);
    close->setObjectName(QStringLiteral("vessa-help-close"));
    connect(close, &QPushButton::clicked, this, [this] { dismiss_(); });
    footer->addWidget(close);
    root->addLayout(footer);

    connect(search_, &QLineEdit::textChanged, this, &VessaHelpPopup::setQuery);
    // Focus waits for the event loop, by which time showVessaPopup has moved the popup into its
    // layer and opened it. With search_ as the context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, search_, [s = QPointer<QLineEdit>(search_)] {
        if (s)
            s->setFocus();
    });
}

// Looks for each word as a substring, ignoring case and order: "sync ROS" matches the title
// "Roster sync". A blank query has no words, so it matches every action and brings the full list
// back.
bool VessaHelpPopup::matches(const VessaScreenHelpAction& action, const QString& query) {
    const QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    // Query words contain no line break, so joining the fields with one keeps a word from matching
    // across the end of one field and the start of the next.
    const QString haystack = (QStringList{action.title, action.description} + action.keywords)
                                 .join(u'\n')
                                 .toCaseFolded();
    for (const QString& word : words) {
        if (!haystack.contains(word.toCaseFolded()))
            return false;
    }
    return true;
}

// Serves both typing and calls from code. If the field holds other text, setText emits
// textChanged, which enters here again with the text already equal, so the nesting stops there.
void VessaHelpPopup::setQuery(const QString& query) {
    if (search_->text() != query)
        search_->setText(query); // comes back here through textChanged
    bool any = false;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const bool show = matches(actions_[i], query);
        buttons_[i]->setVisible(show);
        any = any || show;
    }
    empty_->setVisible(!any);
}

QStringList VessaHelpPopup::visibleTitles() const {
    QStringList titles;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // isHidden reads the button's own state, which setQuery changes; isVisible would also be
        // false whenever an ancestor is hidden. A row scrolled out of view still counts.
        if (!buttons_[i]->isHidden())
            titles << actions_[i].title;
    }
    return titles;
}

void VessaHelpPopup::keyPressEvent(QKeyEvent* event) {
    // Keys that the focused child ignores climb to this widget. The event is accepted first, and
    // nothing touches the popup after dismiss_, which finishes the layer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss_();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<VessaScreenHelpAction>>
showVessaHelpPopup(QWidget* context, QString title, QString subtitle,
                   std::vector<VessaScreenHelpAction> actions) {
    QPointer<QWidget> page(context);
    // The page is the popup's parent only while it is built, because the constructor takes the
    // language from there; setContent then moves the popup into the layer.
    std::function<QWidget*(std::function<void(VessaScreenHelpAction)>, std::function<void()>)>
        builder = [page, title, subtitle, actions](auto choose, auto dismiss) -> QWidget* {
        return new VessaHelpPopup(title, subtitle, actions, std::move(choose), std::move(dismiss),
                                  page);
    };
    auto shown = showVessaPopup<VessaScreenHelpAction>(context, std::move(builder));
    // Empty when the popup was dismissed.
    std::optional<VessaScreenHelpAction> chosen = co_await std::move(shown);
    co_return chosen;
}

ReziHelpLauncher::ReziHelpLauncher(std::function<QCoro::Task<void>()> open,
                                   std::optional<onboarding::TargetKey> anchor, bool compact,
                                   int availableWidth, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), compact_(compact) {
    setObjectName(QStringLiteral("rezi-help-launcher"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(6);

    auto* bubble = new QLabel(this);
    bubble->setObjectName(QStringLiteral("rezi-help-greeting"));
    bubble->setWordWrap(true);
    bubble->setStyleSheet(QStringLiteral(
        "background: #FFFFFF; color: #0F172A; border: 1px solid #99F6E4; border-radius: 14px;"
        "padding: 6px 10px;"));

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("rezi-help-button"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral(
        "QPushButton#rezi-help-button { background: #0F766E; border-radius: 22px; border: none; }"
        "QPushButton#rezi-help-button:hover { background: #115E59; }"
        "QPushButton#rezi-help-button QLabel { color: #FFFFFF; background: transparent; }"));
    auto* inner = new QHBoxLayout(button_);
    inner->setContentsMargins(8, 6, 16, 6);
    inner->addWidget(new ReziAvatar(compact_ ? 50 : 68, false, button_));
    auto* words = new QVBoxLayout;
    auto* ask = new QLabel(button_);
    ask->setObjectName(QStringLiteral("rezi-help-ask"));
    ask->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13pt;"));
    // Lets the press reach the button; a label on top of it would otherwise be the one under the
    // mouse.
    ask->setAttribute(Qt::WA_TransparentForMouseEvents);
    words->addWidget(ask);
    QLabel* buddy = nullptr;
    if (!compact_) {
        buddy = new QLabel(button_);
        buddy->setObjectName(QStringLiteral("rezi-help-buddy"));
        buddy->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(buddy);
    }
    inner->addLayout(words, 1);
    // A QPushButton takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is given here: the avatar plus the 6 pixel margins, 50 + 12 = 62 or 68 + 12 =
    // 80.
    button_->setMinimumHeight(compact_ ? 62 : 80);

    if (compact_) {
        root->addWidget(button_);
        root->addWidget(bubble);
    } else {
        root->addWidget(bubble);
        root->addWidget(button_);
    }
    if (anchor)
        anchor->bind(button_);
    connect(button_, &QPushButton::clicked, this, &ReziHelpLauncher::trigger);
    // The labels, tooltip and accessible name get their texts only in this callback. buddy is null
    // in the compact form.
    ui::bindLanguage(this, [this, bubble, ask, buddy](const ui::TessalyCopy& language) {
        const CopyLookup copy(supportCopyRows(), language.isAfrikaans());
        bubble->setText(copy.text("launcher.greeting"));
        button_->setToolTip(copy.text("launcher.tooltip"));
        button_->setAccessibleName(copy.text("launcher.ask"));
        ask->setText(copy.text("launcher.ask"));
        if (buddy)
            buddy->setText(copy.text("launcher.buddy"));
    });
    // Comes last because adjustSize measures the finished layout.
    setAvailableWidth(availableWidth);
}

void ReziHelpLauncher::setAvailableWidth(int availableWidth) {
    // Limits the width to 0 through kMaxWidth: 400 becomes 280, 200 stays, and a negative width
    // becomes 0. The height is worked out afterwards, since the greeting wraps differently at each
    // width.
    width_ = std::max(0, std::min(kMaxWidth, availableWidth));
    setFixedWidth(width_);
    adjustSize();
}

namespace {

// Takes open by value, so the callable lives in the coroutine's frame while its task is running.
// done is called whether the awaited task ends normally or throws, and an exception then travels
// on to whoever runs this task.
async::OwnedTask runOpen(ReziHelpLauncher* launcher, std::function<QCoro::Task<void>()> open,
                         std::function<void()> done) {
    auto opening = open();
    try {
        co_await std::move(opening);
    } catch (...) {
        done();
        throw;
    }
    done();
}

} // namespace

void ReziHelpLauncher::trigger() {
    // An empty open_ has to be caught here, as calling an empty std::function throws.
    if (opening_ || !open_)
        return;
    // Set before the task is made, so that one finishing at once can still clear it. The other
    // order would leave the launcher marked as opening.
    opening_ = true;
    // The launcher may be destroyed while the task runs, so done checks before it touches
    // opening_.
    QPointer<ReziHelpLauncher> self(this);
    ui::runOn(this, runOpen(this, open_, [self] {
                  if (self)
                      self->opening_ = false;
              }));
}

} // namespace tessaly::support
