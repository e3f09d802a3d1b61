/*
 * Draws a ranked board of players and reloads it for as long as the widget lives. Timer ticks, the
 * refresh and retry buttons, a wheel pull, the scope chips, new parameters and a return to the
 * foreground all end in load(), which numbers the request and starts fetch() as a coroutine.
 * fetch() leaves either a board or an error behind, then calls showState() for the title, chips
 * and visible page, and fillList() for the rows. Those two read only the shared members, so a
 * change to scope_, board_, error_ or loading_ shows once they run again. The widgets they touch
 * come from buildChrome(), which must therefore run before the first load().
 */
#include "app/screens/gamification/arcade/arcade_leaderboard_screen.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/screens/gamification/arcade/arcade_store_copy.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/text_label.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessaly::arcade {

namespace {

constexpr QRgb kPodiumGold = 0xFFFFD782;
constexpr QRgb kLavender = 0xFFC4B0FF;
constexpr int kBoardWidth = 800;
// Wheel steps beyond the top of the list that count as a pull to reload.
constexpr int kPullSteps = 360;

// HexArgb writes the colour as #AARRGGBB, so a translucent colour keeps its alpha in the style
// sheet. Size 22 with bold set ends in "font-size:22px;font-weight:bold;".
QString boardLabelStyle(int size, bool bold, QColor colour) {
    return QStringLiteral("color:%1;font-family:'%2';font-size:%3px;%4")
        .arg(colour.name(QColor::HexArgb), space::kFont)
        .arg(size)
        .arg(bold ? QStringLiteral("font-weight:bold;") : QString());
}

// Plain text format shows any markup in a message literally instead of rendering it. The label
// starts empty and the caller sets its text; the object name is what rowTexts() later searches
// for.
QLabel* boardLabel(const QString& name, int size, bool bold, QColor colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(boardLabelStyle(size, bold, colour));
    return label;
}

// A label of text that holds a name from outside, in the board's look.
ui::TextLabel* outsideLabel(const QString& name, int maxLines, int size, bool bold, QColor colour,
                            QWidget* parent) {
    auto* label = new ui::TextLabel(ui::TextLabel::Outside{maxLines}, parent);
    label->setObjectName(name);
    label->setStyleSheet(boardLabelStyle(size, bold, colour));
    return label;
}

// A small golden cup.
class TrophyMark : public QWidget {
public:
    // The object name matters beyond styling: rowTexts() reports a row as a podium row when it
    // finds a child called "trophy".
    TrophyMark(int size, QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("trophy"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Coordinates are fractions of the width, so one drawing serves both the 56 pixel cup of
        // the hero and the 24 pixel cup of a row.
        const double s = width();
        QPainterPath cup;
        cup.moveTo(s * 0.25, s * 0.15);
        cup.lineTo(s * 0.75, s * 0.15);
        cup.cubicTo(s * 0.75, s * 0.5, s * 0.62, s * 0.62, s * 0.5, s * 0.62);
        cup.cubicTo(s * 0.38, s * 0.62, s * 0.25, s * 0.5, s * 0.25, s * 0.15);
        p.fillPath(cup, colour_);
        p.setPen(QPen(colour_, s * 0.07));
        // The handles. drawArc() counts in sixteenths of a degree from three o'clock, so 90 * 16
        // starts at the top; the positive sweep bulges to the left, and the negative one below it
        // bulges to the right.
        p.drawArc(QRectF(s * 0.08, s * 0.2, s * 0.24, s * 0.24), 90 * 16, 180 * 16);
        p.drawArc(QRectF(s * 0.68, s * 0.2, s * 0.24, s * 0.24), 90 * 16, -180 * 16);
        p.fillRect(QRectF(s * 0.45, s * 0.6, s * 0.1, s * 0.18), colour_);
        p.fillRect(QRectF(s * 0.3, s * 0.78, s * 0.4, s * 0.08), colour_);
    }

private:
    QColor colour_;
};

QString chipStyle(bool selected) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:"
                          "16px;padding:6px 14px;font-family:'%4';font-weight:bold;}")
        .arg(selected ? QColor::fromRgba(space::kGold).name() : QStringLiteral("transparent"),
             selected ? QColor::fromRgba(space::kInk).name() : QStringLiteral("white"),
             QColor::fromRgba(space::kPanelBorder).name(), space::kFont);
}

// PlayerPortrait draws from a wallet, so the entry's avatar and frame are dressed up as one: both
// are listed as purchases at price 0 and both are equipped. The wallet serves only to draw this
// portrait and says nothing about what the player really bought.
DodarAderur entryWallet(const LeaderboardEntry& entry) {
    DodarAderur::Fields f;
    f.purchases = Json::object();
    f.purchases[json::toStd(entry.avatarId)] = Json{{"price", 0}};
    f.purchases[json::toStd(entry.frameId)] = Json{{"price", 0}};
    f.equipped.insert(QStringLiteral("avatar"), entry.avatarId);
    f.equipped.insert(QStringLiteral("frame"), entry.frameId);
    return DodarAderur(std::move(f));
}

// A function of its own rather than a lambda: g++ cannot make a coroutine of a lambda inside
// another one.
async::OwnedTask leaderboardShowGuide(ArcadeLeaderboardScreen* self) {
    // The coroutine is started from a button and nobody awaits an answer, so a failure ends here
    // in the log and the board stays as it was.
    try {
        auto guide = gamification::showLumarokRewardsGuide(self, true);
        co_await std::move(guide);
    } catch (...) {
        debugLog(QStringLiteral("[leaderboard] the guide failed: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace

void registerArcadeLeaderboardScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("ArcadeLeaderboardScreen"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            // A missing "rewardsLeaderboard" argument means centre mode, and a missing "gameId"
            // gives an empty slug. openGuide stays empty on this route, so the hero's button takes
            // the built-in guide, and a null cloud pointer makes fetch() fall back to the
            // process-wide service.
            ArcadeLeaderboardScreen::Options options;
            options.centreMode = o.value(QStringLiteral("rewardsLeaderboard"), true).toBool();
            options.playerSlug = o.value(QStringLiteral("gameId")).toString();
            const auto components = c.service(widgets::kLearnerComponents);
            options.service = components->cloud;
            return new ArcadeLeaderboardScreen(*components, options, c.languageCode());
        });
}

// The order counts. The language is settled before buildChrome(), which already looks up texts
// through t(), and the widgets exist before load(), whose showState() writes to them. The timer
// starts after the first load, so the first tick comes a full interval later.
ArcadeLeaderboardScreen::ArcadeLeaderboardScreen(widgets::LearnerComponentServices components,
                                                 Options options, const QString& languageCode,
                                                 QWidget* parent)
    : QWidget(parent), components_(std::move(components)), options_(std::move(options)) {
    setObjectName(QStringLiteral("arcadeLeaderboard"));
    ui::opensInLanguage(this, languageCode);
    afrikaans_ = support::CopyLookup::afrikaansFor(this);
    buildChrome();
    // Comparing with afrikaans_ first avoids tearing down and rebuilding the rows when the
    // callback reports the language already shown.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        if (copy.isAfrikaans() != afrikaans_)
            applyLanguage(copy.isAfrikaans());
    });
    // Passing this as the context object ends the connection together with the screen; qGuiApp
    // outlives it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setApplicationState(state); });
    timer_.setInterval(options_.refreshInterval);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    load();
    timer_.start();
}

ArcadeLeaderboardScreen::~ArcadeLeaderboardScreen() {
    timer_.stop();
}

// The key is the English wording itself, and each pair in values fills the placeholder of that
// name, such as {label}. The language is read at the moment of the call, so text already placed in
// a widget stays as it is until applyLanguage() sets it again.
QString ArcadeLeaderboardScreen::t(const QString& key,
                                   const QList<QPair<QString, QString>>& values) const {
    return arcadeStoreText(key, afrikaans_, values);
}

void ArcadeLeaderboardScreen::buildChrome() {
    auto* backdrop = new SpaceBackdrop(DodarAderur::defaultAppearance(), nullptr, this);
    backdrop->setObjectName(QStringLiteral("leaderboardBackdrop"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    auto* centre = new QHBoxLayout(backdrop->content());
    centre->setContentsMargins(24, 16, 24, 0);
    auto* column = new QWidget(backdrop->content());
    column->setMaximumWidth(kBoardWidth);
    centre->addStretch();
    // The stretch of 100 against plain stretches of 0 gives the column the whole width until its
    // maximum, and only then do the sides grow. With 1000 pixels of content, the margins leave
    // 952, the column takes 800 and about 76 remain on each side.
    centre->addWidget(column, 100);
    centre->addStretch();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* bar = new QHBoxLayout;
    // The navigator is looked up at the click, when the screen has its place in the widget tree;
    // without one the button does nothing.
    back_ = new SpaceIconButton(
        QStringLiteral("←"), t(QStringLiteral("Go back")),
        [this] {
            if (auto* nav = app::Navigator::of(this))
                nav->pop();
        },
        column);
    back_->setObjectName(QStringLiteral("leaderboardBack"));
    title_ = boardLabel(QStringLiteral("leaderboardTitle"), 22, true, Qt::white, column);
    // Ignoring the text's own width stops a long tenant name from widening the bar. The layout
    // decides the width and elideTitle() cuts the text to it, with the same lower bound of 40.
    title_->setWordWrap(false);
    title_->setMinimumWidth(40);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refresh_ = new SpaceIconButton(
        QStringLiteral("↻"), t(QStringLiteral("Refresh leaderboard")), [this] { reload(); },
        column);
    refresh_->setObjectName(QStringLiteral("leaderboardRefresh"));
    bar->addWidget(back_);
    bar->addSpacing(8);
    bar->addWidget(title_, 1);
    bar->addWidget(refresh_);
    layout->addLayout(bar);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Chips are appended in the order of leaderboardScopes(), and showState() pairs chip i with
    // scope i of a fresh call. That list must keep its order and length while the screen lives.
    // The captions are set there too, so the chips are blank until then.
    for (const LeaderboardScope scope : leaderboardScopes()) {
        auto* chip = new QPushButton(column);
        chip->setObjectName(QStringLiteral("scope-") + leaderboardScopeKey(scope));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, scope] { chooseScope(scope); });
        chips->addWidget(chip);
        chips_.append(chip);
    }
    chips->addStretch();
    layout->addLayout(chips);

    line_ = new QProgressBar(column);
    line_->setObjectName(QStringLiteral("leaderboardRefreshing"));
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage, as the length
    // of a load is unknown.
    line_->setRange(0, 0);
    line_->setTextVisible(false);
    line_->setFixedHeight(3);
    line_->setStyleSheet(QStringLiteral("QProgressBar{background:transparent;border:none;}"
                                        "QProgressBar::chunk{background:%1;}")
                             .arg(QColor::fromRgba(space::kGold).name()));
    layout->addWidget(line_);

    // The pages go in as waiting, error, list, matching Body::progress, Body::error and
    // Body::loaded as 0, 1 and 2. showState() casts the enum straight to the page index, so
    // reordering either side shows the wrong page.
    stack_ = new QStackedWidget(column);
    auto* waiting = new QWidget(stack_);
    auto* waitingLayout = new QVBoxLayout(waiting);
    auto* spinner = new QProgressBar(waiting);
    spinner->setObjectName(QStringLiteral("leaderboardProgress"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    waitingLayout->addStretch();
    waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    waitingLayout->addStretch();
    stack_->addWidget(waiting);

    errorPage_ = new QWidget(stack_);
    auto* errorLayout = new QVBoxLayout(errorPage_);
    errorLabel_ = boardLabel(QStringLiteral("leaderboardError"), 16, false, Qt::white, errorPage_);
    errorLabel_->setAlignment(Qt::AlignCenter);
    retry_ = new QPushButton(errorPage_);
    retry_->setObjectName(QStringLiteral("leaderboardRetry"));
    retry_->setStyleSheet(chipStyle(true));
    connect(retry_, &QPushButton::clicked, this, [this] { reload(); });
    errorLayout->addStretch();
    errorLayout->addWidget(errorLabel_);
    errorLayout->addWidget(retry_, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    stack_->addWidget(errorPage_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("leaderboardList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > "
                                          "#leaderboardRows { background: transparent; }"));
    // The viewport receives the wheel events of a scroll area, so the filter sits there and not on
    // scroll_ itself.
    scroll_->viewport()->installEventFilter(this);
    // Created without a parent because setWidget() below takes ownership. The object name must
    // match the selector in the style sheet above, or the rows get an opaque background over the
    // backdrop.
    auto* listHolder = new QWidget;
    listHolder->setObjectName(QStringLiteral("leaderboardRows"));
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 24);
    list_->setSpacing(12);
    scroll_->setWidget(listHolder);
    stack_->addWidget(scroll_);
    layout->addWidget(stack_, 1);
    // Comes last because it touches the title, chips, line, error page and stack. With neither a
    // board nor an error yet, it selects the waiting page.
    showState();
}

void ArcadeLeaderboardScreen::applyLanguage(bool afrikaans) {
    afrikaans_ = afrikaans;
    back_->setToolTip(t(QStringLiteral("Go back")));
    refresh_->setToolTip(t(QStringLiteral("Refresh leaderboard")));
    refresh_->setAccessibleName(refresh_->toolTip());
    // showState() covers the captions of the fixed widgets. The rows hold texts fixed when they
    // were built, so fillList() builds them anew from the board in memory, without another
    // request.
    showState();
    fillList();
}

// A null board, a missing label and a label of blanks all give the general title. A label of "
// North  " is trimmed and gives "North leaderboard", with the name isolated so that its writing
// direction can't disturb the words around it.
QString ArcadeLeaderboardScreen::tenantTitle(const ArcadeLeaderboard* board) const {
    const QString label = board && board->label ? board->label->trimmed() : QString();
    return label.isEmpty() ? t(QStringLiteral("All branches leaderboard"))
                           : t(QStringLiteral("{label} leaderboard"),
                               {{"label", ui::isolatedOutsideText(label)}});
}

// Only the tenant title depends on the loaded board, so it can change when an answer arrives;
// fetch() calls showState() for that reason as well.
QString ArcadeLeaderboardScreen::titleText() const {
    switch (scope_) {
    case LeaderboardScope::centre:
        return t(QStringLiteral("Centre leaderboard"));
    case LeaderboardScope::tenant:
        return tenantTitle(board_ ? &*board_ : nullptr);
    case LeaderboardScope::overall:
        break;
    }
    return t(QStringLiteral("Overall leaderboard"));
}

// An error wins over a board, though fetch() clears one whenever it sets the other. Progress is
// left for the time when there is neither, as on opening or after a change of scope.
ArcadeLeaderboardScreen::Body ArcadeLeaderboardScreen::body() const {
    if (!error_.isEmpty())
        return Body::error;
    return board_ ? Body::loaded : Body::progress;
}

// The thin line marks a reload behind rows that stay readable. With no board on screen the waiting
// page has its own indicator, so the line stays hidden.
bool ArcadeLeaderboardScreen::refreshLineShown() const {
    return loading_ && body() == Body::loaded;
}

void ArcadeLeaderboardScreen::showState() {
    elideTitle();
    const QList<LeaderboardScope> scopes = leaderboardScopes();
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(t(leaderboardScopeLabel(scopes[i])));
        chips_[i]->setStyleSheet(chipStyle(scopes[i] == scope_));
        // setChecked() has no effect on a button that isn't checkable, hence the order. A click
        // also toggles a checkable button, so pressing the chip already selected would switch it
        // off; the load() that follows the click comes through here and switches it back on.
        chips_[i]->setCheckable(true);
        chips_[i]->setChecked(scopes[i] == scope_);
    }
    errorLabel_->setText(error_);
    retry_->setText(t(QStringLiteral("Try again")));
    line_->setVisible(refreshLineShown());
    stack_->setCurrentIndex(int(body()));
}

void ArcadeLeaderboardScreen::elideTitle() {
    // One line, cut with an ellipsis where the bar is too narrow.
    const QString title = titleText();
    // The cut is made for the width of the moment, so resizeEvent() has to repeat it. The tooltip
    // keeps the full title for when the bar shows only part of it.
    title_->setText(
        title_->fontMetrics().elidedText(title, Qt::ElideRight, std::max(40, title_->width())));
    title_->setToolTip(title);
}

void ArcadeLeaderboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideTitle();
}

// Rebuilds the list from board_; with no board it just empties it. deleteLater() lets an old row
// finish any event it is still handling, such as a click on the guide button, while clearing rows_
// at once means rowTexts() sees only the new rows.
void ArcadeLeaderboardScreen::fillList() {
    for (QWidget* w : std::as_const(rows_))
        w->deleteLater();
    rows_.clear();
    if (!board_)
        return;
    const ArcadeLeaderboard& board = *board_;
    QWidget* holder = scroll_->widget();
    const auto add = [this](QWidget* w) {
        list_->addWidget(w);
        rows_.append(w);
    };
    add(hero(board));
    QLabel* heading = boardLabel(QStringLiteral("leaderboardHeading"), 20, true, Qt::white, holder);
    heading->setText(t(leaderboardHeading(board)));
    add(heading);
    // An empty board is a valid answer, not an error: the hero, heading and footer still appear,
    // with an invitation where the rows would be.
    if (board.entries.isEmpty()) {
        QLabel* invitation = boardLabel(QStringLiteral("leaderboardInvitation"), 15, false,
                                        QColor::fromRgba(space::kMuted), holder);
        invitation->setText(t(leaderboardInvitation(board)));
        add(invitation);
    }
    for (const LeaderboardEntry& entry : board.entries)
        add(row(entry, board));
    // The branch view is tested first, so its wording wins if the name view holds too. The English
    // sentence chosen here is also the key that t() looks up below.
    QString privacy;
    if (leaderboardBranchView(scope_, board))
        privacy = QStringLiteral("Explorer aliases keep student names private. Branches appear "
                                 "when current membership is verified.");
    else if (leaderboardNameView(scope_, board))
        privacy = QStringLiteral("Centre students are shown by name when their current "
                                 "membership is verified; otherwise an Explorer alias appears.");
    else
        privacy = QStringLiteral("Explorer aliases keep student names private.");
    QLabel* footer = boardLabel(QStringLiteral("leaderboardFooter"), 13, false,
                                QColor::fromRgba(space::kMuted), holder);
    // The sentence is joined from separately translated pieces whose spaces at the ends are part
    // of the keys, so trimming one would change its key. The 50 and the 30 seconds are literal
    // text, not taken from the board or from options_.refreshInterval.
    footer->setText(t(QStringLiteral("Top 50 explorers with ")) +
                    t(board.lessonMetric ? QStringLiteral("confirmed lesson rewards")
                                         : QStringLiteral("synced arcade progress")) +
                    t(QStringLiteral(". Equal XP shares the same rank. ")) + t(privacy) +
                    t(QStringLiteral(" Refreshes every 30 seconds while open.")));
    add(footer);
    // An expanding widget takes the spare height, so a short board stays at the top. It is a
    // widget and not a layout stretch so that it sits in rows_ and goes with them; a stretch would
    // be added again on each refill.
    QWidget* stretch = new QWidget(holder);
    stretch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    add(stretch);
}

QWidget* ArcadeLeaderboardScreen::hero(const ArcadeLeaderboard& board) {
    auto* panel = new SpacePanel(24, std::nullopt, std::nullopt, scroll_->widget());
    panel->setObjectName(QStringLiteral("leaderboardHero"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);
    layout->addWidget(new TrophyMark(56, QColor::fromRgba(kPodiumGold), panel), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    QLabel* caption =
        boardLabel(QStringLiteral("heroCaption"), 12, true, QColor::fromRgba(space::kGold), panel);
    caption->setText(t(leaderboardHeroCaption(board)));
    auto* title = outsideLabel(QStringLiteral("heroTitle"), 2, 24, true, Qt::white, panel);
    // Three cases in order: the branch view shares the title of the bar, another board shows its
    // own label if it has one, and otherwise a general phrase stands in.
    title->setText(leaderboardBranchView(scope_, board) ? tenantTitle(&board)
                   : board.label                        ? ui::isolatedOutsideText(*board.label)
                                                        : t(QStringLiteral("Your Lumarok crew")));
    QLabel* line = boardLabel(QStringLiteral("heroLine"), 15, false, Qt::white, panel);
    line->setText(t(QStringLiteral("Big adventures. Growing confidence. One brilliant crew.")));
    QLabel* explanation = boardLabel(QStringLiteral("heroExplanation"), 13, false,
                                     QColor::fromRgba(space::kMuted), panel);
    explanation->setText(t(leaderboardHeroExplanation(board)));
    // The text is looked up with its single "&" and doubled only afterwards, so the key still
    // matches and an "&" in the translation is doubled too.
    auto* guide = new SpaceButton(
        // A button reads "&" as a shortcut mark.
        t(QStringLiteral("How XP & Razur work")).replace(QLatin1Char('&'), QStringLiteral("&&")),
        [this] {
            // A supplied openGuide replaces the built-in guide completely; the coroutine runs only
            // without one.
            if (options_.openGuide) {
                options_.openGuide(this);
                return;
            }
            ui::runOn(this, leaderboardShowGuide(this));
        },
        QString(), QColor::fromRgba(space::kGold), 14, panel);
    guide->setObjectName(QStringLiteral("leaderboardGuide"));
    text->addWidget(caption);
    text->addWidget(title);
    text->addWidget(line);
    text->addWidget(explanation);
    text->addWidget(guide, 0, Qt::AlignLeft);
    layout->addLayout(text, 1);
    return panel;
}

QWidget* ArcadeLeaderboardScreen::row(const LeaderboardEntry& entry,
                                      const ArcadeLeaderboard& board) {
    const bool podium = leaderboardOnPodium(entry);
    QColor tone = QColor::fromRgba(podium ? kPodiumGold : kLavender);
    // border is a copy, so fading it to 0.65 or 0.2 leaves tone at full strength for the name,
    // portrait and figure.
    QColor border = tone;
    border.setAlphaF(podium ? 0.65 : 0.2);
    auto* panel = new SpacePanel(16, std::nullopt, border, scroll_->widget());
    panel->setObjectName(QStringLiteral("leaderboardRow"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    const bool nameView = leaderboardNameView(scope_, board);
    QString name = leaderboardEntryName(entry, nameView);
    // Without an alias or a nickname, the display name may be used only in the name view and only
    // if it isn't blank. In another view an entry with just a display name becomes "Explorer",
    // which keeps the promise of the footer. Dropping the nameView test would put that promise at
    // risk.
    if (!entry.alias && !entry.nickname && (!nameView || entry.displayName.trimmed().isEmpty()))
        name = t(QStringLiteral("Explorer"));
    auto* portrait = new widgets::PlayerPortrait(
        components_, entryWallet(entry),
        entry.avatar.isEmpty() ? std::nullopt : std::optional<QString>(entry.avatar), name, 52,
        tone, panel);
    layout->addWidget(portrait);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    // Names and branches come from the server: each is isolated and cut to the row.
    auto* first = outsideLabel(QStringLiteral("rowName"), 2, 16, true, tone, panel);
    // The rank stands outside the isolated name, so a name written from right to left can't move
    // it. Rank text "3" gives "3. Explorer", and a missing rank shows a dash in place of the
    // number.
    first->setText(entry.rankText.value_or(QStringLiteral("–")) + QStringLiteral(". ") +
                   ui::isolatedOutsideText(name));
    text->addWidget(first);
    // The branch line exists only in the branch view. A missing branch and a blank one are treated
    // alike and shown as unavailable.
    if (leaderboardBranchView(scope_, board)) {
        const QString branch = entry.branchName ? entry.branchName->trimmed() : QString();
        auto* branchLine = outsideLabel(QStringLiteral("rowBranch"), 1, 13, false,
                                        QColor::fromRgba(space::kMuted), panel);
        branchLine->setText(branch.isEmpty() ? t(QStringLiteral("Branch unavailable"))
                                             : t(QStringLiteral("Branch: {branch}"),
                                                 {{"branch", ui::isolatedOutsideText(branch)}}));
        text->addWidget(branchLine);
    }
    QLabel* detail =
        boardLabel(QStringLiteral("rowDetail"), 13, false, QColor::fromRgba(space::kMuted), panel);
    // lessonMetric decides both this line and the figure on the right, and the two must switch
    // together: total XP and Razur go with lesson XP, games played with game XP.
    detail->setText(board.lessonMetric ? t(QStringLiteral("{xp} total XP · {razur} Razur earned"),
                                           {{"xp", QString::number(entry.totalXp)},
                                            {"razur", leaderboardRazur(entry.earnedRazurUnits)}})
                                       : t(QStringLiteral("{n} games played"),
                                           {{"n", QString::number(entry.games)}}));
    text->addWidget(detail);
    layout->addLayout(text, 1);
    QLabel* figure = boardLabel(QStringLiteral("rowFigure"), 16, true, tone, panel);
    figure->setWordWrap(false);
    figure->setText(
        board.lessonMetric
            ? t(QStringLiteral("{xp} lesson XP"), {{"xp", QString::number(entry.lessonXp)}})
            : t(QStringLiteral("{xp} XP"), {{"xp", QString::number(entry.gameXp)}}));
    layout->addWidget(figure);
    if (podium)
        layout->addWidget(new TrophyMark(24, tone, panel));
    return panel;
}

// Skips the hero, heading, invitation, footer and filler by object name. The two characters
// removed are the Unicode marks that open and close an isolated run, so callers compare plain
// text. A podium row outside the branch view might read "1. Explorer", "12 games played", "340 XP"
// and "trophy", joined by line breaks.
QStringList ArcadeLeaderboardScreen::rowTexts() const {
    QStringList out;
    for (QWidget* w : rows_) {
        if (w->objectName() != QLatin1String("leaderboardRow"))
            continue;
        QStringList parts;
        for (const char* name : {"rowName", "rowBranch", "rowDetail", "rowFigure"})
            if (auto* label = w->findChild<QLabel*>(QLatin1String(name)))
                parts << QString(label->text()).remove(QChar(0x2068)).remove(QChar(0x2069));
        if (w->findChild<QWidget*>(QStringLiteral("trophy")))
            parts << QStringLiteral("trophy");
        out << parts.join(QLatin1Char('\n'));
    }
    return out;
}

// Takes a new number before starting the request, which makes any fetch still waiting out of date.
// With loads 4 and 5 under way, the answer to 4 is dropped and loading_ stays true until 5
// returns. board_ and error_ are left alone, so the current page stays up during a refresh.
void ArcadeLeaderboardScreen::load() {
    loading_ = true;
    const int generation = ++generation_;
    showState();
    ui::runOn(this, fetch(generation, scope_));
}

// Takes the number and scope by value, because generation_ and scope_ may change while it waits.
// The service is also picked once at the start, so setParameters() affects later loads only.
// Failures are caught inside and become text for the error page.
async::OwnedTask ArcadeLeaderboardScreen::fetch(int generation, LeaderboardScope scope) {
    ArcadeCloudService* service =
        options_.service ? options_.service : &ArcadeCloudService::instance();
    std::optional<ArcadeLeaderboard> board;
    QString failure;
    try {
        auto request = service->_rewardsLeaderboard(leaderboardScopeKey(scope));
        board = co_await std::move(request);
    } catch (const ArcadeCloudException& e) {
        // The service's own exception carries a message meant for the player. Anything else is
        // logged in detail and shown under one general message.
        failure = e.message();
    } catch (...) {
        debugLog(QStringLiteral("[leaderboard] ") + logErrorText(std::current_exception()));
        failure = ArcadeCloudService::kLeaderboardUnavailable;
    }
    // Only the newest load shows its result and clears the loading mark.
    if (generation != generation_)
        co_return;
    loading_ = false;
    if (board) {
        board_ = std::move(board);
        error_.clear();
    } else {
        // A failed refresh also drops the rows shown so far, so the error page never stands for a
        // board that is still held in memory.
        board_.reset();
        error_ = t(failure);
    }
    showState();
    fillList();
}

void ArcadeLeaderboardScreen::reload() {
    load();
}

// Choosing the current scope again is simply a refresh and keeps the rows. For a new scope, load()
// also outdates the request of the old one, so its late answer can't appear under the new chip.
void ArcadeLeaderboardScreen::chooseScope(LeaderboardScope scope) {
    if (scope != scope_) {
        // Another board: its rows start empty behind the progress indicator.
        scope_ = scope;
        board_.reset();
        error_.clear();
        fillList();
    }
    load();
}

// Unchanged values return early, so repeating a call costs no request and keeps the chosen scope.
// Any difference starts over with the centre scope, and the old rows go before the new request
// begins.
void ArcadeLeaderboardScreen::setParameters(bool centreMode, QString playerSlug,
                                            ArcadeCloudService* service) {
    if (centreMode == options_.centreMode && playerSlug == options_.playerSlug &&
        service == options_.service)
        return;
    options_.centreMode = centreMode;
    options_.playerSlug = std::move(playerSlug);
    options_.service = service;
    scope_ = LeaderboardScope::centre;
    board_.reset();
    error_.clear();
    fillList();
    load();
}

// Only the step from inactive to active loads; a repeated active state does nothing. As resumed_
// starts out true, an active signal just after opening doesn't add a second request to the one
// from the constructor.
void ArcadeLeaderboardScreen::setApplicationState(Qt::ApplicationState state) {
    const bool was = resumed_;
    resumed_ = state == Qt::ApplicationActive;
    if (resumed_ && !was && !loading_)
        load();
}

// Skipping ticks during a load matters: each load outdates the one before, so a request slower
// than the interval would otherwise be replaced again and again and never be shown. The timer
// keeps running in the background, where its ticks do nothing.
void ArcadeLeaderboardScreen::tick() {
    if (resumed_ && !loading_)
        load();
}

// Adds up upward wheel movement while the list is at its top. A usual wheel notch reports 120, so
// three in a row reach 360 and reload once, after which the count starts from 0. A list too short
// to scroll counts as being at its top.
bool ArcadeLeaderboardScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel &&
        body() == Body::loaded) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() > 0 &&
            scroll_->verticalScrollBar()->value() == scroll_->verticalScrollBar()->minimum()) {
            pull_ += wheel->angleDelta().y();
            if (pull_ >= kPullSteps) {
                pull_ = 0;
                reload();
            }
        } else {
            // A wheel event that goes down, or comes before the top is reached, breaks the pull,
            // so scattered notches don't add up to a reload.
            pull_ = 0;
        }
    }
    // The event is passed on and not consumed, so normal scrolling goes on alongside the counting.
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::arcade
