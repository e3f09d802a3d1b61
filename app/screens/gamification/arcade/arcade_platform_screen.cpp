/*
 * Shows the arcade hub as one page widget that is rebuilt from ArcadeHubState. The constructor
 * prepares the links, state and player watch, builds a first page and then starts the state. Later
 * state changes pass through scheduleRebuild, which folds a burst of signals into one queued
 * rebuild. That rebuild compares a text key of what the page depends on and swaps the widget when
 * the key differs. The builders choose a shell and fill it, and their buttons act on the state or
 * leave the screen through guarded pointers. Edits to the language or profile run as detached
 * coroutines.
 */
#include "app/screens/gamification/arcade/arcade_platform_screen.h"

#include "app/core/detach.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/screens/gamification/arcade/arcade_hub_support.h"
#include "app/screens/gamification/arcade/arcade_launcher_host.h"
#include "app/screens/gamification/arcade/pages/arcade_hub_pages.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/screens/gamification/lumarok/lumarok_journey.h"
#include "app/ui/language_picker.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/tessaly_shell.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/arcade_player_watch.h"
#include "app/widgets/store_asset_image.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::arcade {

const QString ArcadePlatformScreen::kGettingReady = QStringLiteral("Your Arcade is getting ready.");
// Takes the place of the support page while the state is restricted; content() makes that choice.
const QString ArcadePlatformScreen::kGuardianNotice =
    QStringLiteral("Ask your guardian to manage your collection, purchases or account.");

namespace {

// The rules select by object name and by the hubNav property, so those strings are part of the
// look: a button whose name changes falls back to the inherited style. Every shell that hosts hub
// widgets has to include this sheet, as HubPage and the full hub do, because a sheet reaches only
// the widgets below the one it is set on.
const QString kHubSheet = QStringLiteral(
    "QLabel { color: white; background: transparent; }"
    "#hub-muted { color: #C1BDD7; }"
    "QPushButton#hub-filled { background: #8BE5C5; color: #14132A; border: none; "
    "border-radius: 18px; padding: 9px 20px; font-weight: bold; }"
    "QPushButton#hub-filled:disabled { background: #3A3B50; color: #9A99AE; }"
    "QPushButton#hub-text, QToolButton#hub-text { color: #8BE5C5; background: transparent; "
    "border: none; font-weight: bold; padding: 6px 10px; }"
    "QPushButton#hub-text:disabled { color: #6B6A80; }"
    "QToolButton#hub-back, QToolButton#hub-icon { color: white; background: #302D53; border: none; "
    "border-radius: 12px; padding: 8px 12px; font-weight: bold; }"
    "QPushButton[hubNav=\"true\"] { color: #C1BDD7; background: transparent; border: none; "
    "padding: 10px 8px; font-weight: bold; }"
    "QPushButton[hubNav=\"true\"]:checked { color: #14132A; background: #8BE5C5; "
    "border-radius: 16px; }"
    "#hub-panel { background: rgba(37,35,70,0.94); border: 1px solid #494363; "
    "border-radius: 20px; }"
    "QProgressBar { background: #302D53; border: none; border-radius: 3px; max-height: 6px; }"
    "QProgressBar::chunk { background: #8BE5C5; border-radius: 3px; }");

// The name does two jobs: kHubSheet styles by it, and pageText() finds some labels by it. Plain
// text format makes a game title or server message containing angle brackets appear literally
// instead of being read as rich text. The scale multiplies the inherited point size, so 10 pt with
// 1.45 gives 14.5 pt. The label has no parent until a layout adopts it.
QLabel* hubLabel(const QString& text, const char* name, double scale = 1.0, bool bold = false) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A wrapped line centred in the full width: a wrapped label given a centred place in a column
// would be squeezed to its narrowest.
QLabel* hubCentredLabel(QLabel* label) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The style is an object name that kHubSheet matches, so many buttons may share it. A button
// without a callback is disabled whatever the caller asks for, which leaves no clickable control
// that does nothing. The callback is copied into the connection and lives as long as the button,
// so callers capture a QPointer to the screen and not a bare pointer.
QPushButton* hubButton(const QString& text, const char* style, std::function<void()> onClick,
                       bool enabled = true) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(style));
    b->setCursor(Qt::PointingHandCursor);
    b->setEnabled(enabled && bool(onClick));
    if (onClick)
        QObject::connect(b, &QPushButton::clicked, b, [onClick] { onClick(); });
    return b;
}

// The one "Try again" of every shell and page, in the hub copy's language.
QPushButton* hubTryAgain(const ArcadeV3Copy& copy, std::function<void()> retry, bool enabled) {
    QPushButton* b =
        hubButton(copy.text(QStringLiteral("kid.retry")), "hub-filled", std::move(retry), enabled);
    b->setProperty("hubRetry", true);
    return b;
}

// A range of 0 to 0 is how Qt is told to show a busy indicator with no known end, so no value is
// ever set on this bar.
QProgressBar* hubProgress() {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setObjectName(QStringLiteral("hub-progress"));
    return bar;
}

// Frames one child in the rounded panel that kHubSheet draws for the name hub-panel. The layout
// makes the panel the child's parent, so the caller hands over ownership.
QWidget* hubPanel(QWidget* child) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("hub-panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(20, 18, 20, 18);
    l->addWidget(child);
    return panel;
}

// Centres a column at most `maxWidth` wide.
QWidget* hubCentred(QWidget* column, int maxWidth) {
    // The stretches of 1, 100 and 1 give the column nearly all the width until it meets its
    // maximum, and then the sides share the rest. With a maximum of 980 in a row 1200 wide, 220 is
    // left over and each side gets about 110. In a row 510 wide the column gets about 500.
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(column, 100);
    l->addStretch(1);
    return row;
}

// The content is resized with the viewport and there is no horizontal bar, so whatever is put
// inside has to wrap or shrink to the available width. The viewport and its direct child are made
// transparent so that the shell's own background, plain or space, shows through. The scroll area
// takes ownership of the content.
QWidget* hubScroll(QWidget* content, const char* name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; } "
                       "#qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: "
                       "transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The dark page of the hub's own presentations.
class HubPage : public QWidget {
public:
    // The background rule is tied to the page's own object name so that it does not spill onto
    // child widgets, while the appended kHubSheet is meant for them. A later setStyleSheet on the
    // page replaces both parts together.
    HubPage() {
        setObjectName(QStringLiteral("arcade-hub-page"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#arcade-hub-page { background: #15132D; }") + kHubSheet);
    }
};

// What a shell hands to hubScaffold. The body and bottomNavigation widgets arrive without a parent
// and are adopted by the frame's layout. An unset subtitle asks for the default line of the chosen
// look, which is different from a subtitle that is set but empty.
struct ScaffoldOptions {
    QString title;
    std::optional<QString> subtitle;
    bool playerLook = true;
    bool showBack = true;
    QString backTip;
    std::function<void()> onBack;
    QWidget* body = nullptr;
    QWidget* bottomNavigation = nullptr;
    int maxWidth = 980;
};

// The page frame of the hub's shells: a bar with the back arrow, the title and its subtitle
// line and the language picker, the body centred, and the bottom navigation.
QWidget* hubScaffold(ScaffoldOptions o) {
    // HubPage has already set the player colours in its constructor. Setting a sheet again
    // discards the old one, so the other look has to supply the background and kHubSheet once
    // more, or every hub widget inside would lose its style.
    auto* page = new HubPage;
    if (!o.playerLook)
        page->setStyleSheet(QStringLiteral("#arcade-hub-page { background: #101425; }") +
                            kHubSheet);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("hub-bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 6, 20, 10);
    row->setSpacing(12);
    // The arrow needs both the flag and a handler, so a shell that forgets onBack gets no dead
    // button.
    if (o.showBack && o.onBack) {
        auto* back = new QToolButton;
        back->setObjectName(QStringLiteral("hub-back"));
        back->setText(QStringLiteral("\u2190"));
        back->setToolTip(o.backTip.isEmpty() ? QStringLiteral("Back") : o.backTip);
        back->setAccessibleName(back->toolTip());
        back->setCursor(Qt::PointingHandCursor);
        auto onBack = o.onBack;
        QObject::connect(back, &QToolButton::clicked, back, [onBack] { onBack(); });
        row->addWidget(back, 0, Qt::AlignTop);
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A long title wraps, but its height is capped at four lines plus a margin of 4: with a line
    // spacing of 30 the limit is 30 * 4 + 4 = 124. This keeps a long title from pushing the body
    // off the page.
    auto* title = hubLabel(o.title, "hub-title", 1.45, true);
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 4 + 4);
    titles->addWidget(title);
    // A subtitle that was set wins, even an empty one; the two fixed lines serve only when the
    // caller left it unset.
    const QString subtitle =
        o.subtitle.value_or(o.playerLook ? QStringLiteral("Tessaly \u00b7 Player")
                                         : QStringLiteral("Tessaly \u00b7 My Team"));
    titles->addWidget(hubLabel(subtitle, "hub-muted"));
    row->addLayout(titles, 1);
    row->addWidget(new ui::TessalyLanguagePicker, 0, Qt::AlignTop);
    // The body gets the column's only stretch, so it takes all the height that the bar above and
    // the navigation below do not need.
    column->addWidget(bar);
    if (o.body)
        column->addWidget(hubCentred(o.body, o.maxWidth), 1);
    if (o.bottomNavigation)
        column->addWidget(o.bottomNavigation);
    return page;
}

// One button for each label, where the position of the label is the number passed to choose.
// Callers therefore need a list of pages in the same order as their labels. A selected value that
// matches no position leaves every button unchecked.
QWidget* hubNavigation(const QStringList& labels, int selected, std::function<void(int)> choose) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("hub-navigation"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#hub-navigation { background: #1D1B3A; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 10);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels.at(i));
        b->setProperty("hubNav", true);
        b->setCheckable(true);
        b->setChecked(i == selected);
        b->setCursor(Qt::PointingHandCursor);
        // The delayed call has no receiver object, so it still runs if the button has been deleted
        // in the meantime. That is why choose must guard whatever it touches itself; both callers
        // do so with a QPointer to the screen.
        QObject::connect(b, &QPushButton::clicked, b, [choose, i] {
            // After the click: choosing rebuilds the page under the button.
            QTimer::singleShot(0, [choose, i] { choose(i); });
        });
        row->addWidget(b, 1);
    }
    return bar;
}

// The tile picture of a game, or its fallback, 190 high with rounded corners.
class HubTilePicture : public QWidget {
public:
    // The picture is decoded once here and reused by every repaint. The path is joined from the
    // asset bundle's folder and the art name for the game id; paintEvent deals with a null
    // picture, so a game without usable art still gets a tile.
    explicit HubTilePicture(const ArcadeGameDefinition& game) : game_(game) {
        setFixedHeight(190);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        picture_ = StoreAssetImage::decode(
            QDir(utils::AssetManifestCache::bundleFolder()).filePath(KidGameTile::art(game.id)),
            768);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip is set before anything is drawn, so the picture and the fallback get the same
        // rounded corners.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 24, 24);
        p.setClipPath(shape);
        const QColor accent = kidTileAccent(game_.category);
        // Without a picture the tile shows a diagonal gradient from a faint tint of the category's
        // accent into dark blue, with the category's symbol centred: 32 is half of the symbol's
        // 64.
        if (picture_.isNull()) {
            QColor top = accent;
            top.setAlphaF(0.28f);
            QLinearGradient g(rect().topLeft(), rect().bottomRight());
            g.setColorAt(0, top);
            g.setColorAt(1, QColor::fromRgba(0xFF16214A));
            p.fillRect(rect(), g);
            drawArcadeSymbol(p, QRectF(width() / 2.0 - 32, height() / 2.0 - 32, 64, 64),
                             kidTileSymbol(game_.category), accent);
            return;
        }
        // Scales the picture to cover the tile and centres it, so that what sticks out is cut off
        // and no edge stays bare. A picture of 400 by 300 in a tile of 600 by 190 grows by 1.5 to
        // 600 by 450; its top is then at (190 - 450) / 2 = -130, so 130 is lost above and below.
        const QSizeF size = QSizeF(picture_.size()).scaled(size_(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height()),
                    picture_);
    }

private:
    QSizeF size_() const { return QSizeF(width(), height()); }
    ArcadeGameDefinition game_;
    QImage picture_;
};

// A fixed square that draws one arcade symbol in the hub's mint accent.
class HubSymbol : public QWidget {
public:
    HubSymbol(ArcadeSymbol s, int size) : symbol_(s) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawArcadeSymbol(p, rect(), symbol_, QColor::fromRgba(0xFF8BE5C5));
    }

private:
    ArcadeSymbol symbol_;
};

} // namespace

// The order of the steps matters. The links must be complete before they move into the state, the
// launcher can be bound only once the state exists, and the signals are connected before start()
// so that changes it causes reach this screen. The state, the launcher and the watch are children
// of the screen and go with it.
ArcadePlatformScreen::ArcadePlatformScreen(std::shared_ptr<const ArcadeHubServices> services,
                                           ArcadeHubInputs inputs, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("arcade-platform-screen"));
    // These are the services the constructor itself cannot do without, so a missing one is refused
    // here, before a half-built screen is shown. The others are optional and are checked where
    // they are used.
    if (!services_ || !services_->links || !services_->cloud)
        throw ArcadeArgumentError(QStringLiteral("The Arcade hub needs its links."));
    // A launch function that the links already carry takes precedence; the launcher host steps in
    // only when there is none. It installs into this local copy, which has to happen before the
    // copy is moved into the state.
    ArcadeHubLinks links = services_->links();
    ArcadeLauncherHost* launcher = nullptr;
    if (services_->launcher && !links.launch) {
        launcher = new ArcadeLauncherHost(services_->launcher, this);
        launcher->install(links);
    }
    state_ = new ArcadeHubState(std::move(inputs), std::move(links), this);
    if (launcher)
        launcher->bind(state_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The holder stays the same for the life of the screen and only the page inside it is
    // replaced. The watch is given the holder once and therefore needs no notice of a rebuild.
    holder_ = new QWidget;
    holderLayout_ = new QVBoxLayout(holder_);
    holderLayout_->setContentsMargins(0, 0, 0, 0);
    watch_ =
        new ArcadePlayerWatch(services_->cloud, state_->inputs().studentSlug, holder_, true, this);
    outer->addWidget(watch_);
    connect(state_, &ArcadeHubState::changed, this, &ArcadePlatformScreen::scheduleRebuild);
    connect(state_, &ArcadeHubState::notice, this, &ArcadePlatformScreen::showNotice);
    // Called directly and not queued, so the holder has a page before the first load reports
    // anything.
    rebuild();
    state_->start();
}

ArcadePlatformScreen::~ArcadePlatformScreen() = default;

// The slug is read for the watch first, because the next call moves the inputs away.
void ArcadePlatformScreen::setInputs(ArcadeHubInputs inputs) {
    watch_->setSlug(inputs.studentSlug);
    state_->setInputs(std::move(inputs));
}

// Runs on each change the state reports. The watch is switched at once, so it stops as soon as the
// scope is lost, while the page waits for the event loop. Several changes in one turn lead to one
// rebuild, and a button whose click caused the change is not replaced in the middle of its own
// handler.
void ArcadePlatformScreen::scheduleRebuild() {
    watch_->setWatching(!state_->scopeLost());
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    // The timer is tied to the screen, so it does not fire after the screen is destroyed. The flag
    // is cleared before rebuilding; a change reported during the rebuild can then queue another
    // one and is not lost.
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

// The language of the hub's own wording, reduced to two values. A language on the profile decides:
// af gives Afrikaans and any other code gives English, so nl would give en. Without one, the
// wording follows the app's language as seen from this widget.
QString ArcadePlatformScreen::copyLanguage() const {
    if (const auto language = state_->profileLanguage())
        return *language == u"af" ? QStringLiteral("af") : QStringLiteral("en");
    return ui::TessalyCopy::of(this).isAfrikaans() ? QStringLiteral("af") : QStringLiteral("en");
}

namespace {

// What the pages show of a wallet: a refresh that changes none of it rebuilds nothing.
QString walletKey(const ArcadeHubState& s) {
    // The purchases are included as their full text, so a change inside them shows even when the
    // totals and counts stay the same. A wallet value that a page starts to display has to join
    // this list; otherwise a change in that value alone leaves the old page standing.
    const DodarAderur& w = s.wallet();
    QStringList parts{QString::number(s.walletKnown()),
                      QString::number(w.usesRewardAccount()),
                      QString::number(w.unavailable()),
                      QString::number(w.canPurchase()),
                      QString::number(w.canEquip()),
                      QString::number(w.earnedUnits()),
                      QString::number(w.spentUnits()),
                      QString::number(w.balanceUnits()),
                      QString::number(w.totalXp()),
                      QString::number(w.storeItems().size()),
                      QString::fromStdString(w.purchases().dump())};
    for (auto it = w.equipped().cbegin(); it != w.equipped().cend(); ++it)
        parts << it.key() + u'=' + it.value();
    return parts.join(u',');
}

} // namespace

// Joins what a page depends on into one string, so that two moments can be compared cheaply. With
// withBusy false the busy flag and the wallet become empty slots, giving the stable part that
// rebuild() uses for the store. The slots remain, so the other values keep their places. Anything
// new that a builder reads from the state or the inputs should be added here, or its change will
// not bring a new page.
QString ArcadePlatformScreen::viewKey(bool withBusy) const {
    const ArcadeHubState& s = *state_;
    return QStringList{QString::number(int(presentation())),
                       QString::number(int(s.page())),
                       QString::number(s.loading()),
                       withBusy ? QString::number(s.busy()) : QString(),
                       withBusy ? walletKey(s) : QString(),
                       QString::number(s.scopeLost()),
                       QString::number(s.restricted()),
                       QString::number(s.snapshotRevision()),
                       s.message().value_or(QString()),
                       QString::number(s.rewardPending()),
                       QString::number(s.rewardsConfirmed()),
                       QString::number(s.generation()),
                       copyLanguage(),
                       s.inputs().studentSlug,
                       QString::number(s.inputs().parentView)}
        .join(u'|');
}

// Brings the shown page in line with the state in one of three ways: it does nothing when the key
// is unchanged, updates the store page in place, or builds a new widget. On pages other than the
// store, a change of the busy flag or the wallet is enough for a new widget, and whatever the old
// one held, such as a scroll position, goes with it.
void ArcadePlatformScreen::rebuild() {
    const QString key = viewKey();
    if (shown_ && key == shownKey_)
        return;
    // The store page follows the busy flag and the wallet in place: built
    // again, it would load its catalogue anew and lose its filter and page.
    if (shown_ && state_->page() == ArcadePlatformPage::store &&
        viewKey(false) == shownStableKey_ && pages()->updateStore(shown_)) {
        shownKey_ = key;
        return;
    }
    // Both keys are stored before the page is built, so they describe the state the builders are
    // about to read. After an update in place the stable key needs no storing, since it was just
    // found equal.
    shownKey_ = key;
    shownStableKey_ = viewKey(false);
    // There is no fallback after the switch, so a new ArcadePresentation value needs its own case
    // to give the holder a page. The subtitle is cleared first because only some builders set it,
    // and a line from the previous shell would otherwise remain.
    QWidget* next = nullptr;
    shownSubtitle_.clear();
    switch (presentation()) {
    case ArcadePresentation::assignedPractice:
        next = buildAssignedPractice();
        break;
    case ArcadePresentation::openingActivity:
        next = buildOpeningActivity();
        break;
    case ArcadePresentation::openingContent:
        next = buildOpeningContent();
        break;
    case ArcadePresentation::missionChoice:
        next = buildMissionChoice();
        break;
    case ArcadePresentation::library:
        next = buildLibrary();
        break;
    case ArcadePresentation::fullHub:
        next = buildFullHub();
        break;
    }
    // The old page is taken out of the layout and hidden at once, so two pages are never seen
    // together. Its deletion waits for the event loop, which lets any handler of that page still
    // on the call stack finish first.
    if (shown_) {
        holderLayout_->removeWidget(shown_);
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = next;
    holderLayout_->addWidget(shown_);
}

// An exit handler from the inputs replaces the normal way out, so the navigator is not popped as
// well. With neither a handler nor a navigator above this widget, nothing happens.
void ArcadePlatformScreen::leave() {
    if (state_->inputs().onExit) {
        state_->inputs().onExit();
        return;
    }
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
}

// The host is looked up from this widget at the time of the call; without one the notice is
// dropped.
void ArcadePlatformScreen::showNotice(const QString& text) {
    if (ui::SnackBarHost* host = ui::SnackBarHost::of(this))
        host->showNotice(text, 4000);
}

// The shell for a practice set by the family. It requires the inputs to hold a practice, since the
// optional is read without a check. An id that the repository does not know is still shown, as the
// bare id in place of the title.
QWidget* ArcadePlatformScreen::buildAssignedPractice() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(in.practice->gameId());
    shownTitle_ = QStringLiteral("Family learning mission");
    QPointer<ArcadePlatformScreen> self(this);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setSpacing(14);
    l->addStretch(1);
    l->addWidget(hubCentredLabel(
        hubLabel(game ? game->title : in.practice->gameId(), "hub-practice-game", 1.4, true)));
    l->addWidget(hubCentredLabel(hubLabel(in.practice->label(), "hub-muted")));
    // Work in progress hides an older message, so during a retry the bar is shown and not the
    // previous error. Only when idle does the page offer a button: the open button without a
    // message, and Try again with one.
    if (state_->loading() || state_->busy()) {
        l->addWidget(hubProgress());
        l->addWidget(hubCentredLabel(
            hubLabel(QStringLiteral("Opening your activity\u2026"), "hub-opening")));
    } else if (!state_->message()) {
        l->addWidget(hubButton(
                         QStringLiteral("Open assigned activity"), "hub-filled",
                         [self] {
                             if (self)
                                 self->state_->openInitialPractice().start();
                         },
                         !state_->scopeLost()),
                     0, Qt::AlignHCenter);
    } else {
        // Try again loads from the start here, whether or not a snapshot exists. Once the scope is
        // lost the button is disabled, which leaves Back to Family as the way forward.
        l->addWidget(hubCentredLabel(hubLabel(*state_->message(), "hub-message")));
        l->addWidget(hubTryAgain(
                         ArcadeV3Copy::forLanguage(copyLanguage()),
                         [self] {
                             if (self)
                                 self->state_->load().start();
                         },
                         !state_->scopeLost()),
                     0, Qt::AlignHCenter);
    }
    l->addWidget(hubButton(QStringLiteral("Back to Family"), "hub-text",
                           [self] {
                               if (self)
                                   self->leave();
                           }),
                 0, Qt::AlignHCenter);
    l->addStretch(2);
    ScaffoldOptions o;
    o.title = shownTitle_;
    o.backTip = QStringLiteral("Back to Family");
    o.onBack = [self] {
        if (self)
            self->leave();
    };
    o.body = column;
    o.maxWidth = 560;
    return hubScaffold(std::move(o));
}

// The shell shown while a practice opens by itself. It too needs a practice in the inputs. Unlike
// the assigned practice shell there is no open button: until a message arrives it shows progress,
// and after that the message with a retry. The picture is added only for a game the repository
// knows.
QWidget* ArcadePlatformScreen::buildOpeningActivity() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(in.practice->gameId());
    shownTitle_ = game ? copy.game(*game) : in.practice->gameId();
    QPointer<ArcadePlatformScreen> self(this);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(20, 12, 20, 20);
    l->setSpacing(14);
    if (game)
        l->addWidget(new HubTilePicture(*game));
    l->addWidget(hubLabel(shownTitle_, "hub-opening-title", 1.3, true));
    if (!state_->message()) {
        l->addWidget(hubProgress());
        l->addWidget(hubLabel(QStringLiteral("Opening your activity\u2026"), "hub-opening"));
    } else {
        l->addWidget(hubLabel(*state_->message(), "hub-message"));
        // The retry resumes at the step that is still missing: with a snapshot only the opening is
        // repeated, without one the load comes first. The choice is fixed when the page is built,
        // so the button does what fits the message above it.
        const bool loaded = state_->snapshot().has_value();
        l->addWidget(hubTryAgain(
                         copy,
                         [self, loaded] {
                             if (!self)
                                 return;
                             if (loaded)
                                 self->state_->openInitialPractice().start();
                             else
                                 self->state_->load().start();
                         },
                         !state_->scopeLost()),
                     0, Qt::AlignLeft);
    }
    l->addStretch(1);
    ScaffoldOptions o;
    o.title = shownTitle_;
    o.onBack = [self] {
        if (self)
            self->leave();
    };
    o.body = column;
    return hubScaffold(std::move(o));
}

// Works like the opening of an activity, but for a pack or a check named in the inputs, so the
// title comes from those ids and a globe stands where the game picture would be.
QWidget* ArcadePlatformScreen::buildOpeningContent() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    shownTitle_ = arcadeOpeningContentTitle(in.packId, in.checkId, copy);
    QPointer<ArcadePlatformScreen> self(this);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(20, 24, 20, 20);
    l->setSpacing(14);
    l->addWidget(new HubSymbol(ArcadeSymbol::globe, 56), 0, Qt::AlignHCenter);
    if (!state_->message()) {
        l->addWidget(hubProgress());
        l->addWidget(hubCentredLabel(
            hubLabel(QStringLiteral("Opening your adventure\u2026"), "hub-opening")));
    } else {
        l->addWidget(hubCentredLabel(hubLabel(*state_->message(), "hub-message")));
        // As for an activity, a loaded snapshot means that only openInitialContent is repeated.
        const bool loaded = state_->snapshot().has_value();
        l->addWidget(hubTryAgain(
                         copy,
                         [self, loaded] {
                             if (!self)
                                 return;
                             if (loaded)
                                 self->state_->openInitialContent().start();
                             else
                                 self->state_->load().start();
                         },
                         !state_->scopeLost()),
                     0, Qt::AlignHCenter);
    }
    l->addStretch(1);
    ScaffoldOptions o;
    o.title = shownTitle_;
    o.onBack = [self] {
        if (self)
            self->leave();
    };
    o.body = column;
    return hubScaffold(std::move(o));
}

// The tests run from the strongest reason to the weakest. A lost scope comes first, because
// neither waiting nor retrying helps then; next comes work in progress, then a failed load, and
// only after these the list of games. By the time Try again is built the scope is known to be
// intact, so it is enabled without a further test.
QWidget* ArcadePlatformScreen::buildMissionChoice() {
    shownTitle_ = QStringLiteral("Choose your Family mission");
    QPointer<ArcadePlatformScreen> self(this);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(20, 24, 20, 20);
    if (state_->scopeLost()) {
        l->addWidget(
            hubLabel(QStringLiteral("Your session changed. Reopen this mission."), "hub-message"));
    } else if (state_->loading() || state_->busy()) {
        l->addWidget(hubProgress());
    } else if (!state_->snapshot()) {
        l->addWidget(
            hubLabel(state_->message().value_or(QStringLiteral("Your games could not load yet.")),
                     "hub-message"));
        l->addWidget(hubTryAgain(
                         ArcadeV3Copy::forLanguage(copyLanguage()),
                         [self] {
                             if (self)
                                 self->state_->load().start();
                         },
                         true),
                     0, Qt::AlignLeft);
    } else {
        // Reached only with a snapshot and with nothing running, so the play page is built on
        // loaded data.
        l->addWidget(pages()->play(true));
    }
    l->addStretch(1);
    ScaffoldOptions o;
    o.title = shownTitle_;
    o.onBack = [self] {
        if (self)
            self->leave();
    };
    o.body = column;
    return hubScaffold(std::move(o));
}

// Builds the body of the current page and needs a snapshot, which waitingOrPage() checks first.
// The column is named after the part of the enum text behind its first dot, so a text such as
// x.store gives hub-page-store.
QWidget* ArcadePlatformScreen::content() {
    const ArcadePlatformPage page = state_->page();
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("hub-page-") + arcadeEnumText(page).section(u'.', 1));
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 8, 0, 24);
    l->setSpacing(12);
    // Under restriction the support page is not built at all: the method returns with the guardian
    // notice before pages() is asked for it.
    if (page == ArcadePlatformPage::support && state_->restricted()) {
        l->addWidget(hubPanel(hubLabel(kGuardianNotice, "hub-guardian-notice")));
        l->addStretch(1);
        return column;
    }
    l->addWidget(pages()->page(page));
    return column;
}

// Chooses between waiting, failure and the real page, in that order; loading comes first, so a
// reload shows progress even if a snapshot or a message is still there. The flag tells which shell
// asks, because the two differ in where the message appears and in how the width is limited.
QWidget* ArcadePlatformScreen::waitingOrPage(bool libraryShell) {
    if (state_->loading()) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->addStretch(1);
        l->addWidget(hubProgress());
        l->addStretch(2);
        return w;
    }
    if (!state_->snapshot()) {
        // After a failed load or a change of account: the load can be tried again (never once
        // the account changed), and the way out is at hand on a shell without navigation.
        const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
        QPointer<ArcadePlatformScreen> self(this);
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 24, 0, 0);
        l->setSpacing(14);
        l->addWidget(hubCentredLabel(
            hubLabel(copy.page(QStringLiteral("page.gettingReady")), "hub-getting-ready")));
        if (libraryShell && state_->message()) // the full hub shows it in its header
            l->addWidget(hubCentredLabel(hubLabel(*state_->message(), "hub-message")));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // The retry is disabled after a change of account, but the back button beside it keeps
        // working, so this view always has a way out.
        row->addWidget(hubTryAgain(
            copy,
            [self] {
                if (self)
                    self->state_->load().start();
            },
            !state_->scopeLost()));
        row->addWidget(hubButton(copy.page(QStringLiteral("page.back")), "hub-text", [self] {
            if (self)
                self->leave();
        }));
        row->addStretch(1);
        l->addLayout(row);
        l->addStretch(1);
        return w;
    }
    // The library shell already sits in hubScaffold, which caps its width at 980, so the page is
    // only made scrollable. The full hub has no such frame and is centred here at 1100.
    QWidget* page = content();
    return libraryShell ? hubScroll(page, "hub-content")
                        : hubScroll(hubCentred(page, 1100), "hub-content");
}

// The home and play pages share the game library widget, which shows loading and errors itself;
// the other pages go through waitingOrPage(). The options that follow are a picture of the state
// at this moment, and a later change reaches the library through a new build.
QWidget* ArcadePlatformScreen::libraryBody() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadePlatformPage page = state_->page();
    if (page != ArcadePlatformPage::home && page != ArcadePlatformPage::play)
        return waitingOrPage(true);
    QPointer<ArcadePlatformScreen> self(this);
    KidGameLibraryOptions o;
    // Playing needs a loaded snapshot, an intact scope and nothing in progress. If one of these
    // fails, onPlay stays empty and the library receives no play action at all, so a game cannot
    // be started twice while the first start keeps the state busy.
    const bool canPlay =
        !state_->loading() && state_->snapshot() && !state_->scopeLost() && !state_->busy();
    if (canPlay)
        o.onPlay = [self](const ArcadeGameDefinition& game) {
            if (self)
                self->state_->play(game).start({}, QStringLiteral("arcade.hub.play"));
        };
    // Loading and the message are passed along as they are. The retry is left out once the scope
    // is lost, as in the other shells, where its button is disabled.
    o.preparing = state_->loading();
    o.error = state_->message();
    if (!state_->scopeLost())
        o.onRetry = [self] {
            if (self)
                self->state_->load().start();
        };
    // The slug for the wallet is passed on only when the inputs bring no wallet source of their
    // own.
    if (!in.walletSource)
        o.walletSlug = in.studentSlug;
    o.generation = state_->generation();
    o.entries = mergePlayerCatalogue();
    // Two languages are passed. The first is that of the library's games, taken from the profile
    // or else from the student; the second is for the wording around them and follows
    // copyLanguage(). They can differ when the profile names no language.
    o.language = state_->profileLanguage().value_or(in.student.libraryLanguage());
    o.interfaceLanguage = copyLanguage();
    // Changing the language is offered only with a snapshot and while nothing is running. If the
    // screen is gone when the library calls, an empty pointer is passed and the screen is not
    // touched.
    if (state_->snapshot() && !state_->busy())
        o.onLanguage = [self](QString code) {
            return ArcadeHubState::changeArcadeLanguage(
                self ? QPointer<ArcadeHubState>(self->state_) : QPointer<ArcadeHubState>(),
                std::move(code));
        };
    // The journey is optional and needs both accounts and preferences. Its factory captures the
    // shared services and not the screen, so it can run without asking whether the screen still
    // exists. The preferences go over as a raw pointer, which the journey does not own.
    const std::shared_ptr<const ArcadeHubServices> services = services_;
    if (services->accounts && services->preferences)
        o.journey = [services](QString slug, int generation,
                               std::function<void(QString)> openWorld) -> QWidget* {
            gamification::LumarokJourneyServices s;
            s.cloud = services->cloud;
            s.accounts = services->accounts;
            s.preferences = services->preferences.get();
            s.artwork = services->artwork;
            return new gamification::LumarokJourney(s, std::move(slug), std::move(openWorld),
                                                    generation);
        };
    return new KidGameLibrary(std::move(o));
}

// The shell around the library for kids, for students and for the remaining case. Kids and
// students get the player look, and only students get their name as the subtitle and a bottom
// navigation; the others keep the scaffold's default line.
QWidget* ArcadePlatformScreen::buildLibrary() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    shownTitle_ = arcadeLibraryTitle(state_->page(), in.studentLibrary, copy);
    QPointer<ArcadePlatformScreen> self(this);
    ScaffoldOptions o;
    o.title = shownTitle_;
    o.playerLook = in.kidLibrary || in.studentLibrary;
    if (in.studentLibrary) {
        o.subtitle = in.studentName;
        shownSubtitle_ = in.studentName;
        // The label at position i and the page at position i come from two separate lists, so both
        // must keep the same order and length.
        o.bottomNavigation =
            hubNavigation(arcadeStudentNavigationLabels(copy),
                          arcadeStudentNavigationIndex(state_->page()), [self](int i) {
                              if (self)
                                  self->state_->go(arcadeStudentNavigationPages().at(i));
                          });
    }
    o.onBack = [self] {
        if (self)
            self->leave();
    };
    o.body = libraryBody();
    return hubScaffold(std::move(o));
}

// The hub with its header, status lines, page and navigation, drawn over the space backdrop. It
// does not use hubScaffold, so it builds its own back button and sets kHubSheet itself. The
// backdrop gets the wallet when it is built; a wallet change alters the view key and so leads to a
// new one.
QWidget* ArcadePlatformScreen::buildFullHub() {
    const ArcadeHubInputs& in = state_->inputs();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    const bool restricted = state_->restricted();
    QPointer<ArcadePlatformScreen> self(this);
    shownTitle_ = copy.text(QStringLiteral("arcade"));
    if (in.parentView && !restricted)
        shownSubtitle_ = copy.text(QStringLiteral("parentView"));
    auto* backdrop = new SpaceBackdrop(state_->wallet());
    backdrop->setObjectName(QStringLiteral("arcade-full-hub"));
    backdrop->setStyleSheet(kHubSheet);
    // Widgets go into the backdrop's content widget and not into the backdrop itself.
    auto* column = new QVBoxLayout(backdrop->content());
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 4, 20, 4);
    row->setSpacing(10);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("hub-back"));
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Leave Arcade"));
    back->setAccessibleName(QStringLiteral("Leave Arcade"));
    connect(back, &QToolButton::clicked, this, [self] {
        if (self)
            self->leave();
    });
    row->addWidget(back, 0, Qt::AlignTop);
    // The order of this list is the order in which the actions are handed to the header. Under
    // restriction the store button is never created, which is what hasStoreButton() reports.
    QList<QWidget*> actions;
    actions.append(new ui::TessalyLanguagePicker);
    if (!restricted) {
        auto* store = new QToolButton;
        store->setObjectName(QStringLiteral("hub-store"));
        const QString storeLabel = copy.page(QStringLiteral("store"));
        store->setText(QStringLiteral("\U0001F6CD ") + storeLabel);
        store->setToolTip(storeLabel);
        connect(store, &QToolButton::clicked, this, [self] {
            if (self)
                self->state_->go(ArcadePlatformPage::store);
        });
        actions.append(store);
    }
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("hub-more"));
    more->setText(QStringLiteral("\u22ee"));
    more->setToolTip(QStringLiteral("More Arcade options"));
    more->setAccessibleName(QStringLiteral("More Arcade options"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("hub-more-menu"));
    // The restriction flag also decides which entries the menu gets. Each label doubles as a copy
    // key: an entry called Sets would be looked up as menu.Sets, and the bare label is shown when
    // the copy has no such key. A new entry therefore works before it is translated.
    for (const auto& [label, page] : arcadeMenuEntries(restricted)) {
        const ArcadePlatformPage target = page;
        const QString entry = QStringLiteral("menu.") + label;
        menu->addAction(copy.hasPage(entry) ? copy.page(entry) : label, this, [self, target] {
            if (self)
                self->state_->go(target);
        });
    }
    more->setMenu(menu);
    actions.append(more);
    for (QWidget* a : actions)
        if (auto* b = qobject_cast<QToolButton*>(a); b && b != actions.front())
            b->setObjectName(b->objectName().isEmpty() ? QStringLiteral("hub-icon")
                                                       : b->objectName());
    std::optional<QString> subtitle;
    if (!shownSubtitle_.isEmpty())
        subtitle = shownSubtitle_;
    row->addWidget(new ui::TessalyHeader(shownTitle_, subtitle, actions), 1);
    column->addWidget(header);

    // The button shows the language stored on the profile, so it can exist only with a snapshot.
    // It is disabled during other work.
    if (state_->snapshot()) {
        auto* languageRow = new QHBoxLayout;
        languageRow->setContentsMargins(20, 0, 20, 0);
        languageRow->addStretch(1);
        languageRow->addWidget(new ArcadeLanguageButton(
            state_->snapshot()->profile.language,
            [self](QString code) {
                if (self)
                    self->selectArcadeLanguage(code);
            },
            !state_->busy()));
        column->addLayout(languageRow);
    }
    // At most one reward line is shown, and a pending reward hides the confirmation of an earlier
    // one.
    if (state_->rewardPending())
        column->addWidget(
            hubCentredLabel(hubLabel(ArcadeHubState::kRewardPending, "hub-reward-pending")));
    else if (state_->rewardsConfirmed())
        column->addWidget(hubCentredLabel(
            hubLabel(ArcadeHubState::rewardsConfirmedText(copyLanguage() == QLatin1String("af")),
                     "hub-reward-confirmed")));
    if (state_->message()) {
        // One value decides both the sign and the action, so they always agree: the arrow leaves
        // after a lost scope, and the circular sign loads again after other messages. It is
        // captured when the button is built and not read again at the click.
        const bool lost = state_->scopeLost();
        auto* message = new QToolButton;
        message->setObjectName(QStringLiteral("hub-text"));
        message->setToolButtonStyle(Qt::ToolButtonTextOnly);
        message->setText((lost ? QStringLiteral("\u2190  ") : QStringLiteral("\u21bb  ")) +
                         *state_->message());
        connect(message, &QToolButton::clicked, this, [self, lost] {
            if (!self)
                return;
            if (lost)
                self->leave();
            else
                self->state_->load().start();
        });
        column->addWidget(message, 0, Qt::AlignHCenter);
    }
    // The page area has the column's only stretch, which keeps the navigation at the bottom edge.
    column->addWidget(waitingOrPage(false), 1);
    // These five keys have to stay in the order of arcadeHubNavigationPages(), since a click
    // passes only the position. If two of them were swapped here alone, each would open the
    // other's page.
    QStringList labels;
    for (const char* key : {"home", "play", "sets", "checks", "progress"})
        labels << copy.text(QString::fromLatin1(key));
    column->addWidget(
        hubNavigation(labels, arcadeHubNavigationIndex(state_->page()), [self](int i) {
            if (self)
                self->state_->go(arcadeHubNavigationPages().at(i));
        }));
    return backdrop;
}

// Starts the change and returns at once; the result is awaited in a detached coroutine. Success
// needs no message here, while a failure ends in a notice.
void ArcadePlatformScreen::selectArcadeLanguage(const QString& code) {
    QPointer<ArcadePlatformScreen> self(this);
    // Read before the change begins, so a failure is reported in the language that was on screen
    // when the choice was made.
    const bool af = copyLanguage() == u"af";
    // The coroutine takes all it needs as parameters, which are kept in its frame. The lambda has
    // no captures on purpose: they would belong to the local object run, which is gone when this
    // method returns, while the coroutine may still be waiting.
    auto run = [](QPointer<ArcadePlatformScreen> screen, QString chosen,
                  bool afrikaans) -> QCoro::Task<void> {
        try {
            auto change = ArcadeHubState::changeArcadeLanguage(
                screen ? QPointer<ArcadeHubState>(screen->state_) : QPointer<ArcadeHubState>(),
                std::move(chosen));
            co_await std::move(change);
        } catch (...) {
            // The screen may have been closed during the wait, so the pointer is tested again
            // before it is used.
            if (screen)
                screen->showNotice(
                    afrikaans ? QStringLiteral("Jou taal kon nie gestoor word nie. "
                                               "Probeer weer.")
                              : QStringLiteral("Could not save your language. Try again."));
        }
    };
    async::detach(QStringLiteral("arcade.hub.language"), run(self, code, af));
}

// Opens a dialog on a copy of the profile. The fields change the copy, so Cancel leaves the loaded
// profile alone, and only Save hands the copy to the state. Without a store or a snapshot there is
// nothing to edit or to save to, and the call does nothing.
void ArcadePlatformScreen::editProfile() {
    if (!state_->store() || !state_->snapshot())
        return;
    // Taken when the dialog opens and passed along at Save, so the save names the generation the
    // edited copy came from, even if the state has moved on in between.
    const int generation = state_->generation();
    // Shared by the two field handlers and the save handler, which all outlive this method; the
    // last of them to go frees it.
    auto edited = std::make_shared<ArcadeProfile>(state_->snapshot()->profile);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("arcade-profile-dialog"));
    dialog->setWindowTitle(QStringLiteral("Your Arcade profile"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Your Arcade profile"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title->setFont(bold);
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Choose your language and presentation preferences. "
                                            "Choose each activity\u2019s practice step when you "
                                            "play."),
                             dialog);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* form = new QFormLayout;
    auto* band = new QComboBox(dialog);
    band->setObjectName(QStringLiteral("arcade-profile-age-band"));
    // Entry 0 is the blank choice for a profile without an age band, which moves every real band
    // up by one.
    band->addItem(QString(), QString());
    for (ArcadeAgeBand b : arcadeAgeBands())
        band->addItem(arcadeAgeBandLabel(b), arcadeAgeBandName(b));
    // Adds one for the blank entry: the band at index 2 is entry 3. A band that is not in the list
    // gives -1 + 1 = 0 and so falls back to the blank entry.
    band->setCurrentIndex(edited->ageBand ? int(arcadeAgeBands().indexOf(*edited->ageBand)) + 1
                                          : 0);
    form->addRow(QStringLiteral("Age band (optional)"), band);
    auto* language = new QComboBox(dialog);
    language->setObjectName(QStringLiteral("arcade-profile-language"));
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language->addItem(QStringLiteral("Afrikaans"), QStringLiteral("af"));
    // Entry 1 is Afrikaans; any other stored code is shown as English.
    language->setCurrentIndex(edited->language == u"af" ? 1 : 0);
    form->addRow(QStringLiteral("Language"), language);
    column->addLayout(form);
    // Connected after the boxes have their first selection, so filling the form does not count as
    // an edit. The dialog is the context object, which ends the connection together with it.
    connect(band, &QComboBox::currentIndexChanged, dialog, [band, edited](int) {
        edited->ageBand = arcadeAgeBandNamed(band->currentData().toString());
    });
    connect(language, &QComboBox::currentIndexChanged, dialog, [language, edited](int) {
        const QString code = language->currentData().toString();
        edited->language = code.isEmpty() ? QStringLiteral("en") : code;
    });
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // The accept role alone does not close the dialog. Only the rejected signal is connected to
    // it, and accept() is called by the coroutine below once the save has succeeded.
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("arcade-profile-save"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<ArcadePlatformScreen> self(this);
    QPointer<QDialog> shown(dialog);
    // The profile is copied at the click, so edits made while the save is running do not alter
    // what is being saved. As with the language change, the coroutine has no captures and receives
    // guarded pointers, because both the screen and the dialog can disappear during the wait.
    connect(save, &QPushButton::clicked, dialog, [self, shown, edited, generation] {
        if (!self)
            return;
        auto run = [](QPointer<ArcadePlatformScreen> screen, QPointer<QDialog> d,
                      ArcadeProfile profile, int gen) -> QCoro::Task<void> {
            bool saved = false;
            try {
                auto task = ArcadeHubState::saveProfile(
                    screen ? QPointer<ArcadeHubState>(screen->state_) : QPointer<ArcadeHubState>(),
                    std::move(profile), gen);
                saved = co_await std::move(task);
            } catch (...) {
                saved = false; // the dialog stays open, the profile as it was
            }
            // A dialog that was cancelled during the save has already deleted itself through
            // WA_DeleteOnClose, which the second test catches.
            if (saved && d)
                d->accept();
        };
        async::detach(QStringLiteral("arcade.hub.profile"), run(self, shown, *edited, generation));
    });
    // Opens modally without blocking: the method returns at once, and the handlers do the rest.
    dialog->open();
}

// Reads the entries back from the menu that was really built, so it is empty in shells that have
// no such menu.
QStringList ArcadePlatformScreen::menuEntries() const {
    QStringList out;
    if (auto* menu = findChild<QMenu*>(QStringLiteral("hub-more-menu")))
        for (QAction* a : menu->actions())
            out << a->text();
    return out;
}

bool ArcadePlatformScreen::hasStoreButton() const {
    return findChild<QToolButton*>(QStringLiteral("hub-store")) != nullptr;
}

// Collects the status texts by label name, one per line, in the order of this list and not in
// their order on screen. The visibility test is relative to this screen, so it works before the
// window is shown, and it skips a replaced page that is hidden and waiting for deletion.
QString ArcadePlatformScreen::pageText() const {
    QStringList out;
    for (const char* name :
         {"hub-guardian-notice", "hub-getting-ready", "hub-message", "hub-opening"})
        for (QLabel* l : findChildren<QLabel*>(QString::fromLatin1(name)))
            if (l->isVisibleTo(this))
                out << l->text();
    return out.join(u'\n');
}

// Creates the page builder on first use and keeps it for the life of the screen, across rebuilds.
// The constructor sets up the state before anything can call this, and the builder depends on
// that.
ArcadeHubPages* ArcadePlatformScreen::pages() {
    if (!pages_) {
        pages_ = new ArcadeHubPages(state_, services_, this);
        // The callbacks lead from the pages back to this screen and check the guarded pointer
        // first; after the screen is gone they do nothing, or return a null string for the
        // language.
        QPointer<ArcadePlatformScreen> self(this);
        pages_->copyLanguage = [self] { return self ? self->copyLanguage() : QString(); };
        pages_->editProfile = [self] {
            if (self)
                self->editProfile();
        };
        pages_->showNotice = [self](QString text) {
            if (self)
                self->showNotice(text);
        };
        // Joined once, right after the callbacks are set, and with null when there are no services
        // to take hand-offs from.
        joinArcadeHubSupport(*pages_, services_ ? services_->handoffs : nullptr);
    }
    return pages_;
}

// Searches below the shown page, so an old page awaiting deletion is not found. The result is null
// in shells without a library and is valid only until the next rebuild replaces the page.
KidGameLibrary* ArcadePlatformScreen::library() const {
    return shown_ ? shown_->findChild<KidGameLibrary*>() : nullptr;
}

} // namespace tessaly::arcade
