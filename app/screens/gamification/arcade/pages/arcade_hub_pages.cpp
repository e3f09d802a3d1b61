/*
 * Builds the arcade hub's pages from the state's snapshot, wallet and inputs, a fresh widget tree
 * for each call of page(). The helpers at the top make labels, buttons, panels and bars whose
 * object names serve both style sheets and later lookups. The Play page stays live: section_ and
 * query_ are shared state, their setters emit playChanged, and listeners show, hide and retitle
 * cards that were built once. Cards, trail stops and strand buttons lead to detail(), which opens
 * an ArcadeDetailSheet or hands a stage game to the launcher. The sheet launches through the state
 * if its generation still matches. The store page can be refreshed in place with updateStore().
 */
#include "app/screens/gamification/arcade/pages/arcade_hub_pages.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_pages.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/rewards_display.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"
#include "app/screens/gamification/arcade/widgets/upcoming_learning_showcase.h"
#include "app/screens/gamification/lumarok/lumarok_journey.h"
#include "app/ui/text_label.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

using Rules = ArcadeHubPageRules;

// Base of the text on these pages. Plain text format keeps names and copy from being read as
// markup, and the scale multiplies the label's own point size, so 1.5 on a 10 point font gives 15.
// The name is more than styling: showOnly() and updateStore() find labels by it.
QLabel* pageLabel(const QString& text, const char* name, double scale = 1.0, bool bold = false) {
    // The application's label keeps its measures: a layout pass asks each label many times.
    auto* l = new ui::TextLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A pageLabel() with a colour of its own. QColor::name() yields #rrggbb, so the alpha byte of argb
// is dropped: 0xFF8BE5C5 becomes #8be5c5.
QLabel* colouredLabel(const QString& text, const char* name, quint32 argb, double scale = 1.0,
                      bool bold = false) {
    QLabel* l = pageLabel(text, name, scale, bold);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(argb).name()));
    return l;
}

// A button's "&" is shown, not taken as a shortcut mark.
QString buttonText(QString text) {
    // Qt draws a doubled ampersand as a single one, so "Shapes & space" has to reach the button as
    // "Shapes && space".
    return text.replace(u'&', QStringLiteral("&&"));
}

// Without a handler the button is disabled whatever enabled says, so an empty function is the way
// to ask for a button that can't be pressed. The button is the connection's context, which ends
// the connection with it.
QPushButton* pageButton(const QString& text, const char* style, std::function<void()> onClick,
                        bool enabled = true) {
    auto* b = new QPushButton(buttonText(text));
    b->setObjectName(QString::fromLatin1(style));
    b->setCursor(Qt::PointingHandCursor);
    b->setEnabled(enabled && bool(onClick));
    if (onClick)
        QObject::connect(b, &QPushButton::clicked, b, [onClick] { onClick(); });
    return b;
}

// Makes a frame with a vertical layout already installed, which panelLayout() depends on. The
// default name gets no style sheet here, while any other name gets the dark card look through an
// id selector, so the rule applies to the frame and not to the widgets placed inside it.
QFrame* pagePanel(const char* name = "hub-panel") {
    auto* panel = new QFrame;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_StyledBackground);
    if (qstrcmp(name, "hub-panel") != 0)
        panel->setStyleSheet(QStringLiteral("#%1 { background: rgba(37,35,70,0.94); border: 1px "
                                            "solid #494363; border-radius: 20px; }")
                                 .arg(QString::fromLatin1(name)));
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(18, 14, 18, 14);
    l->setSpacing(6);
    return panel;
}

// The cast is unchecked and holds for frames from pagePanel(), which installs a QVBoxLayout. Give
// it no frame whose layout was made elsewhere.
QVBoxLayout* panelLayout(QFrame* panel) {
    return static_cast<QVBoxLayout*>(panel->layout());
}

QProgressBar* pageBar(double fraction, quint32 argb = 0xFF8BE5C5) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: #302D53; border: none; "
                                      "border-radius: 3px; } QProgressBar::chunk { background: "
                                      "%1; border-radius: 3px; }")
                           .arg(QColor::fromRgba(argb).name()));
    return bar;
}

// The page's title over its subtitle.
void titleBlock(QVBoxLayout* l, const QString& title, const QString& subtitle) {
    // The title goes in first and the subtitle right after it. storePage() calls this on an empty
    // layout and then takes item 1 as the balance line, so keep this order and put nothing between
    // the two.
    l->addWidget(pageLabel(title, "hub-page-title", 1.6, true));
    if (!subtitle.isEmpty())
        l->addWidget(pageLabel(subtitle, "hub-muted"));
}

// A heading with, when given, a small action at its right.
QWidget* sectionTitle(const QString& title, const QString& action = {},
                      std::function<void()> onAction = {}) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 0);
    l->addWidget(pageLabel(title, "hub-section-title", 1.2, true), 1);
    if (!action.isEmpty())
        l->addWidget(pageButton(action, "hub-text", std::move(onAction)));
    return row;
}

// A panel holding a single line, used where a list is empty. The name goes to the label, while the
// panel keeps the default one.
QWidget* notice(const QString& text, const char* name) {
    QFrame* panel = pagePanel();
    panelLayout(panel)->addWidget(pageLabel(text, name));
    return panel;
}

// A rounded figure that can also act as a button. Without a handler it stays enabled, because a
// disabled button would be drawn as unavailable, but it takes no focus, so the keyboard passes
// over a pill that does nothing.
QWidget* pill(const QString& text, quint32 argb, std::function<void()> onTap = {}) {
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("hub-pill"));
    const QColor c = QColor::fromRgba(argb);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: rgba(%2,%3,%4,0.16); "
                                    "border: 1px solid %1; border-radius: 14px; padding: 6px "
                                    "14px; font-weight: bold; }")
                         .arg(c.name())
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue()));
    b->setEnabled(true);
    if (onTap) {
        b->setCursor(Qt::PointingHandCursor);
        QObject::connect(b, &QPushButton::clicked, b, [onTap] { onTap(); });
    } else {
        b->setFocusPolicy(Qt::NoFocus);
    }
    return b;
}

// The category's symbol in a box tinted with its colour.
class CategoryBadge : public QWidget {
public:
    // The fixed size is what the painting measures itself against, so a caller picks one number,
    // 44 in the sheet and 34 on a card.
    CategoryBadge(ArcadeCategory category, int size) : category_(category) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = QColor::fromRgba(arcadeCategoryColour(category_));
        QColor fill = c;
        fill.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 10, 10);
        // The symbol is inset by a fifth of the badge on each side: in a 44 pixel badge it gets a
        // square of 26.4 pixels starting at 8.8. The full colour is used here, over the same
        // colour at 18 % for the box.
        drawArcadeSymbol(
            p,
            QRectF(rect()).adjusted(width() * 0.2, height() * 0.2, -width() * 0.2, -height() * 0.2),
            kidTileSymbol(category_), c);
    }

private:
    ArcadeCategory category_;
};

// Falls back to the id itself, so a skill that has no definition still shows some text instead of
// an empty chip.
QString skillLabel(const QString& id) {
    for (const ArcadeSkillDefinition& s : arcadeSkillDefinitions())
        if (s.id == id)
            return s.label;
    return id;
}

// Starts a page: returns the widget and hands its layout back through out, which must not be null.
// The widget has no parent, so it belongs to the caller until it is placed in a layout or given
// one.
QWidget* column(QVBoxLayout** out, const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    *out = l;
    return w;
}

// Resolves a path inside the bundle's assets folder. Nothing is checked here, so callers load the
// picture and test it for null before using it.
QString assetPath(const QString& relative) {
    return QDir(utils::AssetManifestCache::bundleFolder())
        .filePath(QStringLiteral("assets/") + relative);
}

// A page's title, line or heading from the hub copy, in the pages' language.
QString pageCopy(const QString& language, const char* key) {
    return ArcadeV3Copy::forLanguage(language).page(QString::fromLatin1(key));
}

// Shared by storePage() and updateStore(), so the balance reads the same when the page is built
// and when it is refreshed.
QString storeBalanceLine(const DodarAderur& wallet, const QString& language) {
    return ArcadeV3Copy::forLanguage(language).page(
        QStringLiteral("page.storeBalance"),
        {{QStringLiteral("balance"), wallet.formattedBalance()}});
}

// The switch has no default, which lets a compiler warn when an availability is added without a
// text. The return after it covers a value outside the three cases.
QString availabilityLabel(const ArcadeV3Copy& copy, ActivityAvailability availability) {
    switch (availability) {
    case ActivityAvailability::playable:
        return copy.page(QStringLiteral("availability.playable"));
    case ActivityAvailability::limited:
        return copy.page(QStringLiteral("availability.limited"));
    case ActivityAvailability::planned:
        return copy.page(QStringLiteral("availability.planned"));
    }
    return activityAvailabilityLabel(availability);
}

// Either flag is enough: a game that is switched off counts as coming even when it isn't marked as
// planned. gameCard() uses this for both the pill and the footer, so the two agree.
bool isComing(const ArcadeGameDefinition& g) {
    return !g.enabled || g.planned;
}

} // namespace

// ---- grid -------------------------------------------------------------------------------------

ArcadeGameGrid::ArcadeGameGrid(ArcadeHubPages* pages, QList<ArcadeGameDefinition> games,
                               QWidget* parent)
    : QWidget(parent), games_(std::move(games)), grid_(new QGridLayout(this)) {
    setObjectName(QStringLiteral("hub-game-grid"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    // cards_ and games_ run in parallel: card i belongs to game i, and place() and showOnly()
    // index both with one number. Each game starts out shown.
    for (const ArcadeGameDefinition& g : games_) {
        cards_.append(pages->gameCard(g));
        shown_ << g.id;
    }
    // Three columns are only a starting arrangement; the first resize event puts in the number
    // that fits the real width.
    place(3);
}

// Lays the shown cards out again in reading order. The force flag is for a changed selection at an
// unchanged column count, which the early return would otherwise skip. Columns must be at least 1,
// as it is used as a divisor, and at most 3, as stretches are set for three columns.
void ArcadeGameGrid::place(int columns, bool force) {
    if (columns == columns_ && !force)
        return;
    columns_ = columns;
    // All cards leave the layout before any goes back in, so none is left in its former cell.
    // removeWidget() takes a card out of the layout but doesn't delete it.
    for (QWidget* c : cards_)
        grid_->removeWidget(c);
    // A column that isn't used gets stretch 0. Otherwise, after going from three columns to two,
    // the third would still claim its share of the width.
    for (int i = 0; i < 3; ++i)
        grid_->setColumnStretch(i, i < columns ? 1 : 0);
    int placed = 0;
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const bool shown = shown_.contains(games_.at(i).id);
        cards_.at(i)->setVisible(shown);
        if (!shown)
            continue;
        // placed counts the shown cards only, so hidden ones leave no gaps: with three columns the
        // fifth shown card has placed = 4 and lands in row 1, column 1.
        grid_->addWidget(cards_.at(i), placed / columns, placed % columns);
        ++placed;
    }
}

void ArcadeGameGrid::showOnly(const QStringList& ids, const ArcadeV3Copy& copy,
                              std::optional<DevelopmentalSection> section) {
    // Titles are set before the comparison of ids below, because choosing a section can change a
    // game's wording while the same games stay on show. The label is found by the name gameCard()
    // gives it, so renaming it there would silently stop the retitling.
    for (qsizetype i = 0; i < cards_.size(); ++i)
        if (QLabel* title = cards_.at(i)->findChild<QLabel*>(QStringLiteral("hub-card-title")))
            title->setText(section ? copy.gameInSection(games_.at(i), *section)
                                   : copy.game(games_.at(i)));
    // Most keystrokes in a search leave a shelf as it is, and this spares it a new layout. The ids
    // act as a filter: cards keep the order they were built in, whatever order the ids come in.
    if (ids == shown_)
        return;
    shown_ = ids;
    place(columns_, true);
}

// Counts the ids last asked for, not the card widgets: the hidden cards still exist but aren't
// included.
int ArcadeGameGrid::cardCount() const {
    return int(shown_.size());
}

void ArcadeGameGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // place() returns at once while the column count stays the same, so dragging the window's edge
    // costs a new arrangement only when a width threshold is crossed.
    place(Rules::gridColumns(event->size().width()));
}

// ---- detail sheet -----------------------------------------------------------------------------

ArcadeDetailSheet::ArcadeDetailSheet(ArcadeHubPages* pages, const ArcadeGameDefinition& game,
                                     int step, QWidget* parent)
    : QDialog(parent), pages_(pages), game_(game), generation_(pages->state()->generation()),
      step_(step) {
    // The initialisers above have already stored the state's generation. start() compares it with
    // the current one, which ties the sheet to the player and data it was opened for.
    setObjectName(QStringLiteral("arcade-detail-sheet"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(game.title);
    // The sheet is destroyed once closed, so code that holds on to it needs a guarded pointer, and
    // start() has to copy what it needs before closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral(
        "QDialog { background: #1E1D3A; border: 1px solid #494363; } QLabel { color: white; } "
        "#hub-muted { color: #C1BDD7; } QScrollArea, QScrollArea > QWidget > QWidget { "
        "background: transparent; }"
        "QPushButton#hub-filled { background: #8BE5C5; color: #14132A; border: none; "
        "border-radius: 18px; padding: 10px 20px; font-weight: bold; }"
        // The step list in the sheet's colours: the system's light list showed its current
        // step white on white.
        "QComboBox { background: #252346; color: white; border: 1px solid #494363; "
        "border-radius: 10px; padding: 6px 12px; } QComboBox QAbstractItemView { background: "
        "#252346; color: white; selection-background-color: #8BE5C5; selection-color: "
        "#14132A; }"));
    ArcadeHubState* state = pages->state();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(pages->copyLanguage());
    const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(game.id);
    const quint32 colour = arcadeCategoryColour(game.category);

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setSpacing(10);
    l->addWidget(new CategoryBadge(game.category, 44));
    // The title follows the chosen section, as on the card that led here, so a game keeps one name
    // between the grid and the sheet.
    const std::optional<DevelopmentalSection> section = pages->section();
    l->addWidget(pageLabel(section ? copy.gameInSection(game, *section) : copy.game(game),
                           "hub-sheet-title", 1.5, true));
    l->addWidget(pageLabel(copy.gameSummary(game), "hub-muted"));
    auto* skills = new QWidget;
    auto* flow = new widgets::FlowLayout(skills, 6);
    for (const QString& id : game.skills)
        flow->addWidget(colouredLabel(skillLabel(id), "hub-sheet-skill", colour, 0.85, true));
    l->addWidget(skills);
    // Decides the rest of the sheet. An available game gets a step line, a rewards line and a
    // start button, and with two or more steps a chooser; any other gets one line saying why it
    // can't be played.
    const ArcadeContentAvailability availability = state->access().game(game);
    const bool af = state->snapshot() && state->snapshot()->profile.language == u"af";
    if (availability == ArcadeContentAvailability::available) {
        // Left empty here and filled by chooseStep() at the end of the constructor, so the wording
        // of the line lives in one place.
        stepLine_ = pageLabel(QString(), "hub-sheet-step", 1.0, true);
        l->addWidget(stepLine_);
        if (activity.steps.size() < 2) {
            l->addWidget(pageLabel(QStringLiteral("Practise this task at your own pace. No "
                                                  "separate mastery levels."),
                                   "hub-muted"));
        } else {
            steps_ = new QComboBox;
            steps_->setObjectName(QStringLiteral("hub-sheet-steps"));
            // Each entry carries its step number as item data, because a position in the list need
            // not equal the step: with steps 2, 4 and 5, position 1 means step 4.
            for (int s : activity.steps)
                steps_->addItem(activity.stepLabel(s), s);
            // A step that isn't in the list gives index -1, which leaves the chooser without a
            // selection.
            steps_->setCurrentIndex(int(activity.steps.indexOf(step_)));
            // activated is emitted for a choice by the user and not for setCurrentIndex().
            // chooseStep() can therefore move the selection itself without being called again.
            connect(steps_, &QComboBox::activated, this,
                    [this](int i) { chooseStep(steps_->itemData(i).toInt()); });
            l->addWidget(steps_);
        }
        // A check states that it saves one result. Other games promise verified rewards only if
        // rewards aren't paused and the game is an existing one; when either condition fails the
        // practice text is shown.
        QString rewards;
        if (game.check)
            rewards = QStringLiteral("Your complete check saves as one result on this device.");
        else
            rewards = copy.text(state->inputs().rewardsPaused || !game.existingGame
                                    ? QStringLiteral("gamePracticeRewards")
                                    : QStringLiteral("gameVerifiedRewards"));
        l->addWidget(pageLabel(rewards, "hub-muted", 0.9));
        (void)af;
    } else {
        // Wrong language and wrong scope have texts of their own, and each remaining reason falls
        // through to the planned text.
        const char* key = availability == ArcadeContentAvailability::wrongLanguage ? "wrongLanguage"
                          : availability == ArcadeContentAvailability::wrongScope  ? "wrongScope"
                                                                                  : "plannedDetail";
        l->addWidget(pageLabel(copy.text(QString::fromLatin1(key)), "hub-muted"));
    }
    l->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // The button is added to the outer layout, below the scroll area, so it stays in view however
    // long the description is. For a game that isn't available start_ stays unset, and start()
    // tests for that.
    if (availability == ArcadeContentAvailability::available) {
        start_ = pageButton(game.check ? QStringLiteral("\u25b6  Start check")
                                       : QStringLiteral("\u25b6  Start mission"),
                            "hub-filled", [this] { start(); });
        start_->setObjectName(QStringLiteral("hub-filled"));
        // The accessible name leaves out the triangle, which a screen reader might otherwise read
        // aloud.
        start_->setAccessibleName(game.check ? QStringLiteral("Start check")
                                             : QStringLiteral("Start mission"));
        outer->addWidget(start_);
    }
    // Must come after the step line and the chooser have been made, as it writes into both. With
    // neither present it only stores the step.
    chooseStep(step_);
    // A sheet from the bottom of the window, at most 92 % of its height.
    const QWidget* window = parent ? parent->window() : nullptr;
    // The sheet is placed against the parent's window, or the primary screen when there is no
    // parent, or a 1280x720 area when there is no screen either.
    const QRect area = window ? window->geometry()
                              : (QGuiApplication::primaryScreen()
                                     ? QGuiApplication::primaryScreen()->availableGeometry()
                                     : QRect(0, 0, 1280, 720));
    const int width = std::min(area.width(), 640);
    // The height follows the content but is at least 360, and the 92 % cap wins over both. In a
    // window of 1000x800 the sheet is 640 wide with its left edge 180 in, and at most 736 high; in
    // one only 300 high the cap gives 276, below the usual minimum.
    const int height = std::min(int(area.height() * 0.92), std::max(360, sizeHint().height()));
    setMaximumHeight(int(area.height() * 0.92));
    setGeometry(area.x() + (area.width() - width) / 2, area.y() + area.height() - height, width,
                height);
}

// Called by the constructor and by the chooser. It stores the step that start() will launch and
// brings the line and the chooser into agreement with it, each only if it exists.
void ArcadeDetailSheet::chooseStep(int step) {
    step_ = step;
    if (stepLine_) {
        // The language named is the one in the learner's profile, not the one the pages' texts are
        // in. Without pages or a snapshot the line says English.
        const bool af = pages_ && pages_->state()->snapshot() &&
                        pages_->state()->snapshot()->profile.language == u"af";
        stepLine_->setText(QStringLiteral("Practice step %1 \u00b7 %2")
                               .arg(step_)
                               .arg(af ? QStringLiteral("Afrikaans") : QStringLiteral("English")));
    }
    if (steps_) {
        // findData() gives -1 for a step that isn't offered; the chooser then keeps its present
        // selection.
        const int i = steps_->findData(step);
        if (i >= 0)
            steps_->setCurrentIndex(i);
    }
}

void ArcadeDetailSheet::start() {
    if (!start_)
        return;
    // These are copied before close() because the sheet deletes itself on closing. From there on
    // the method works with the locals alone and touches no member.
    const QPointer<ArcadeHubPages> pages = pages_;
    const ArcadeGameDefinition game = game_;
    const int step = step_;
    const int generation = generation_;
    close();
    // A start pressed after a reload or a change of player only closes the sheet.
    if (!pages || pages->state()->generation() != generation || !pages->host()->isVisible())
        return;
    pages->state()->launch(game, step).start({}, QStringLiteral("arcade.hub.launch"));
}

// Joins the labels' texts, one per line. The start button and the step chooser aren't labels, so
// their texts aren't included.
QString ArcadeDetailSheet::text() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>())
        out << l->text();
    return out.join(u'\n');
}

// ---- pages ------------------------------------------------------------------------------------

ArcadeHubPages::ArcadeHubPages(ArcadeHubState* state,
                               std::shared_ptr<const ArcadeHubServices> services, QWidget* host)
    : QObject(host), state_(state), services_(std::move(services)), host_(host) {
    // English until the owner puts in its own function. The pages call copyLanguage without
    // testing it, so whatever replaces it must be callable.
    copyLanguage = [] { return QStringLiteral("en"); };
}

QString ArcadeHubPages::t(const char* key) const {
    return ArcadeV3Copy::forLanguage(copyLanguage()).text(QString::fromLatin1(key));
}

// Choosing the section already chosen emits nothing. On a change the signal reaches the listeners
// that play() connects: the shelves, the search field and the chips.
void ArcadeHubPages::setSection(std::optional<DevelopmentalSection> section) {
    if (section == section_)
        return;
    section_ = section;
    Q_EMIT playChanged();
}

void ArcadeHubPages::setQuery(const QString& text) {
    // Stored trimmed and in lower case, so "Maps", " maps" and "maps " are one query, and typing a
    // trailing space doesn't filter the shelves again.
    const QString q = text.trimmed().toLower();
    if (q == query_)
        return;
    query_ = q;
    Q_EMIT playChanged();
}

void ArcadeHubPages::openSection(DevelopmentalSection section) {
    // Stored before go(), because play() reads section_ while it builds. The signal is needed only
    // if the Play page is already the current one and its widgets have to follow. Unlike
    // chooseWorld(), this keeps the search text.
    section_ = section;
    if (state_->page() == ArcadePlatformPage::play)
        Q_EMIT playChanged();
    state_->go(ArcadePlatformPage::play);
}

void ArcadeHubPages::chooseWorld(const QString& world) {
    // Stays empty when no section carries the world's name, and the Play page then shows all
    // sections.
    std::optional<DevelopmentalSection> chosen;
    for (DevelopmentalSection sec : Rules::sections())
        if (developmentalSectionName(sec) == world)
            chosen = sec;
    query_.clear();
    section_ = chosen;
    // Emitted without comparing old and new, unlike in the setters. Clearing the query and setting
    // the section together also means the shelves are filled once rather than twice.
    Q_EMIT playChanged();
}

QWidget* ArcadeHubPages::unwired() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("hub-unwired"));
    return empty;
}

// Returns a new widget without a parent each time, so the caller has to place or delete it. The
// home, skillPacks, readyForSchool, adventures, assess, stats and achievements pages dereference
// state_->snapshot() without a test, so a snapshot must be there before any of them is asked for.
QWidget* ArcadeHubPages::page(ArcadePlatformPage page) {
    switch (page) {
    case ArcadePlatformPage::home:
        return homePage();
    case ArcadePlatformPage::play:
        return play(false);
    case ArcadePlatformPage::skillPacks:
        return skillPacksPage();
    case ArcadePlatformPage::readyForSchool:
        return readyForSchoolPage();
    case ArcadePlatformPage::adventures:
        return adventuresPage();
    case ArcadePlatformPage::assess:
        return checksPage();
    case ArcadePlatformPage::store:
        return storePage();
    case ArcadePlatformPage::stats:
        return statsPage();
    case ArcadePlatformPage::skills:
        return skillsPage();
    case ArcadePlatformPage::achievements:
        return achievementsPage();
    case ArcadePlatformPage::razur:
        return razurPage();
    case ArcadePlatformPage::support:
        if (supportPage)
            return supportPage(*this);
        return unwired();
    }
    return unwired();
}

QWidget* ArcadeHubPages::gameCard(const ArcadeGameDefinition& game,
                                  const std::optional<QString>& reason) {
    // The button itself is the card: its content is a layout of labels inside it, which is why the
    // labels are later made transparent to the mouse. A reason, when given, takes the place of the
    // game's summary.
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    const quint32 colour = arcadeCategoryColour(game.category);
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("hub-game-card"));
    card->setProperty("gameId", game.id);
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(game.title);
    card->setStyleSheet(
        QStringLiteral("QPushButton#hub-game-card { background: rgba(37,35,70,0.94);"
                       " border: 1px solid #494363; border-radius: 18px; "
                       "text-align: left; } QPushButton#hub-game-card:hover { "
                       "border-color: %1; }")
            .arg(QColor::fromRgba(colour).name()));
    card->setMinimumHeight(168);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(new CategoryBadge(game.category, 34));
    top->addStretch(1);
    // Coming is tested first, so a new game that can't be played yet is marked as soon and not as
    // new.
    if (isComing(game))
        top->addWidget(colouredLabel(copy.page(QStringLiteral("card.soon")), "hub-card-pill",
                                     0xFFC1BDD7, 0.85, true));
    else if (game.isNew)
        top->addWidget(colouredLabel(copy.page(QStringLiteral("card.new")), "hub-card-pill",
                                     0xFF8BE5C5, 0.85, true));
    l->addLayout(top);
    QLabel* title = pageLabel(section_ ? copy.gameInSection(game, *section_) : copy.game(game),
                              "hub-card-title", 1.05, true);
    title->setWordWrap(false);
    l->addWidget(title);
    QLabel* summary = pageLabel(reason.value_or(copy.gameSummary(game)), "hub-muted", 0.9);
    // Always room for two lines, however long the text: with a line spacing of 16 the height is
    // 34. Cards in a row thus stay equal, and longer text is cut off.
    summary->setFixedHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->addWidget(summary, 1);
    QString footer;
    // A coming game shows neither minutes nor availability.
    if (isComing(game))
        footer = copy.text(QStringLiteral("comingSoon"));
    else
        footer = copy.page(
            QStringLiteral("card.footer"),
            {{QStringLiteral("minutes"), QString::number(game.estimatedMinutes)},
             {QStringLiteral("availability"),
              availabilityLabel(copy, DevelopmentalCatalogue::byId(game.id).availability())}});
    l->addWidget(colouredLabel(footer, "hub-card-footer", colour, 0.8, true));
    for (QLabel* child : card->findChildren<QLabel*>()) {
        // Without this the labels would receive the mouse events meant for the button, and
        // hovering or clicking on the text could miss it.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A card's lines have their own heights (the summary two lines), so no label asks for
        // a height at each width: a grid of such cards is laid out again at every keystroke of
        // the search, and wrapped labels would lay out their text anew each time.
        if (child != summary)
            child->setWordWrap(false);
        // Turning word wrap on sets the height-for-width flag in a label's size policy. The
        // summary still wraps, so the flag has to be cleared by hand to keep the layout from
        // asking.
        QSizePolicy policy = child->sizePolicy();
        policy.setHeightForWidth(false);
        child->setSizePolicy(policy);
    }
    QPointer<ArcadeHubPages> self(this);
    // The handler owns a copy of the game, since the reference passed in may be gone by the time
    // of a click. A click while the state is busy is dropped.
    connect(card, &QPushButton::clicked, card, [self, game] {
        if (self && !self->state_->busy())
            self->detail(game);
    });
    return card;
}

// The one way to a game's sheet, shared by cards, trail stops, strand buttons and the check
// history. The order matters: first whether anything may open at all, then the games with stage
// levels, then the check that needs permission, and last the sheet itself.
void ArcadeHubPages::detail(const ArcadeGameDefinition& game) {
    if (!state_->snapshot() || state_->busy())
        return;
    if (Rules::stageGames().contains(game.id)) {
        // The stage levels open through the launcher.
        state_->play(game).start({}, QStringLiteral("arcade.hub.levels"));
        return;
    }
    // Remembered because show may run later, after an awaited answer. If the player or the data
    // has changed by then, the number differs and the sheet isn't opened.
    const int generation = state_->generation();
    QPointer<ArcadeHubPages> self(this);
    // Holds copies and a guarded pointer only, so it can be run at once or after the pages have
    // gone. It repeats the tests made above because they may no longer hold.
    auto show = [self, game, generation] {
        if (!self || !self->state_->snapshot() || self->state_->generation() != generation ||
            !self->host_->isVisible())
            return;
        const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(game.id);
        // The activity must have at least one step, as first() has no answer for an empty list.
        int step = activity.steps.first();
        // The selector is asked only for a playable game. If it throws, the sheet opens at the
        // first step instead of not opening at all.
        if (game.playable()) {
            try {
                step = DevelopmentalSelector::step(activity, self->state_->snapshot()->profile,
                                                   self->state_->development());
            } catch (...) {
                step = activity.steps.first();
            }
        }
        // One sheet at a time: a second request replaces the sheet that is still open rather than
        // stacking on it.
        if (self->sheet_)
            self->sheet_->close();
        self->sheet_ = new ArcadeDetailSheet(self, game, step, self->host_);
        self->sheet_->open();
    };
    // In the kid library a check opens only once the state has confirmed that learning is active.
    // Other games, and checks outside the kid library, go straight to show().
    if (state_->inputs().kidLibrary && game.check) {
        // A coroutine lambda on purpose without captures. Parameters passed by value are kept in
        // the coroutine's frame across the wait, while captures live in the lambda object, which
        // is gone as soon as this method returns.
        auto ask = [](QPointer<ArcadeHubPages> pages, QString id,
                      std::function<void()> then) -> QCoro::Task<void> {
            // The pages may have been deleted, so a null state pointer is passed in that case
            // instead of reading through pages.
            auto active = ArcadeHubState::learningActive(
                pages ? QPointer<ArcadeHubState>(pages->state_) : QPointer<ArcadeHubState>(),
                std::move(id));
            if (co_await std::move(active))
                then();
        };
        async::detach(QStringLiteral("arcade.hub.detail"), ask(self, game.id, show));
        return;
    }
    show();
}

QWidget* ArcadeHubPages::refreshRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    // Chosen by the learner's profile language; without a snapshot the English text is used.
    const bool af = state_->snapshot() && state_->snapshot()->profile.language == u"af";
    // Shown as the catalogue's place; it never acts.
    QPushButton* b = pageButton(af ? QStringLiteral("\u21bb  Herlaai speletjies")
                                   : QStringLiteral("\u21bb  Refresh games"),
                                "hub-text", {}, false);
    b->setProperty("refreshGames", true);
    l->addWidget(b);
    return row;
}

// Builds the search field, the section chips and one shelf for each section. The shelves are made
// once for all games this form offers, and from then on playChanged only changes what is visible.
// The mission form changes the titles, leaves out the journey and is passed on to the rules that
// pick the candidates.
QWidget* ArcadeHubPages::play(bool missionForm) {
    const QString language = copyLanguage();
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(language);
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-play"));
    const ArcadeHubInputs& in = state_->inputs();
    // The journey needs accounts and preferences, and it is left out when the inputs carry a
    // wallet source of their own.
    if (!in.walletSource && !missionForm && services_ && services_->accounts &&
        services_->preferences) {
        gamification::LumarokJourneyServices s;
        s.cloud = services_->cloud;
        s.accounts = services_->accounts;
        s.preferences = services_->preferences.get();
        s.artwork = services_->artwork;
        QPointer<ArcadeHubPages> self(this);
        // A world chosen on the journey comes back through chooseWorld(), which reaches the
        // shelves, chips and search field below by way of playChanged.
        auto* journey = new gamification::LumarokJourney(
            s, in.studentSlug,
            [self](QString world) {
                if (self)
                    self->chooseWorld(world);
            },
            state_->generation());
        journey->setObjectName(QStringLiteral("hub-journey"));
        l->addWidget(journey);
    }
    if (missionForm)
        titleBlock(l, pageCopy(language, "page.assignedMission"),
                   pageCopy(language, "page.assignedMissionNote"));
    else
        titleBlock(l, pageCopy(language, "page.findMission"),
                   pageCopy(language, "page.findMissionNote"));
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("hub-search"));
    search->setPlaceholderText(pageCopy(language, "page.searchGames"));
    // Set before textChanged is connected, so restoring the earlier query doesn't count as typing.
    search->setText(query_);
    search->setClearButtonEnabled(true);
    search->setStyleSheet(QStringLiteral("QLineEdit { background: #252346; color: white; border: "
                                         "1px solid #494363; border-radius: 14px; padding: 8px "
                                         "12px; }"));
    l->addWidget(search);
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("hub-chips"));
    auto* flow = new widgets::FlowLayout(chips, 8);
    // The section is taken by value, as the handler runs long after this loop has ended; nullopt
    // stands for all sections.
    auto chip = [&](const QString& label, bool selected, std::optional<DevelopmentalSection> s) {
        auto* b = new QPushButton(buttonText(label));
        b->setObjectName(QStringLiteral("hub-chip"));
        b->setCheckable(true);
        b->setChecked(selected);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { color: #C1BDD7; background: #252346; border: 1px solid #494363; "
            "border-radius: 14px; padding: 6px 12px; } QPushButton:checked { color: #14132A; "
            "background: #8BE5C5; border-color: #8BE5C5; font-weight: bold; }"));
        QPointer<ArcadeHubPages> self(this);
        connect(b, &QPushButton::clicked, b, [self, s] {
            if (self)
                self->setSection(s);
        });
        flow->addWidget(b);
    };
    // The chip for all sections comes first and the others follow in the order of
    // Rules::sections(). The listener at the end of this method turns positions back into sections
    // and depends on exactly that order.
    chip(pageCopy(language, "page.allSections"), !section_, std::nullopt);
    for (DevelopmentalSection s : Rules::sections())
        chip(copy.section(s), section_ == s, s);
    l->addWidget(chips);
    l->addWidget(refreshRow());
    // The sections below follow the search without rebuilding the field being typed in.
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("hub-play-sections"));
    auto* rl = new QVBoxLayout(results);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(12);
    l->addWidget(results);
    QPointer<ArcadeHubPages> self(this);
    QPointer<QWidget> shownResults(results);
    // Every card a section can show is made once; a search or a chip only shows and hides.
    const ArcadeV3Copy c = ArcadeV3Copy::forLanguage(copyLanguage());
    // Asked with no query and no section, so this is the full set for the form. The query and
    // section in force are applied afterwards by fill.
    const QList<ArcadeGameDefinition> offered = Rules::playCandidates({}, {}, missionForm);
    QList<QPair<QWidget*, ArcadeGameGrid*>> shelves;
    // A game is added to each section it counts for, so one that counts for two has a card on both
    // shelves. shelves keeps the order of Rules::sections(), and fill uses the same index for
    // both.
    for (DevelopmentalSection s : Rules::sections()) {
        QList<ArcadeGameDefinition> inSection;
        for (const ArcadeGameDefinition& g : offered)
            if (DevelopmentalCatalogue::byId(g.id).countsFor(s))
                inSection.append(g);
        QWidget* heading = sectionTitle(c.section(s));
        auto* grid = new ArcadeGameGrid(this, inSection);
        rl->addWidget(heading);
        rl->addWidget(grid);
        shelves.append({heading, grid});
    }
    // Applies the current query and section to the finished shelves. It is called once directly
    // and then on each playChanged, and takes the query, section and language afresh from the
    // pages each time.
    auto fill = [self, shownResults, shelves, missionForm] {
        if (!self || !shownResults)
            return;
        const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(self->copyLanguage());
        const QList<ArcadeGameDefinition> candidates =
            Rules::playCandidates(self->query_, self->section_, missionForm);
        for (qsizetype i = 0; i < shelves.size(); ++i) {
            const DevelopmentalSection s = Rules::sections().at(i);
            // Stays unset for a section other than the chosen one, and an unset value hides the
            // heading together with its grid.
            std::optional<QList<ArcadeGameDefinition>> games;
            if (!self->section_ || *self->section_ == s)
                games = Rules::sectionGames(candidates, s, self->section_.has_value());
            shelves.at(i).first->setVisible(games.has_value());
            shelves.at(i).second->setVisible(games.has_value());
            QStringList ids;
            for (const ArcadeGameDefinition& g : games.value_or(QList<ArcadeGameDefinition>{}))
                ids << g.id;
            // Also called for a hidden shelf, with an empty list, so its cards are already cleared
            // when the shelf appears again.
            shelves.at(i).second->showOnly(ids, copy, self->section_);
        }
    };
    // Needed because the grids start with all cards shown, while a query or section kept from
    // before may already narrow them.
    fill();
    // Typing goes the long way round: the field sets the query, the query emits playChanged if it
    // changed, and that runs fill. The results widget is the context, so the connection ends with
    // the page.
    connect(search, &QLineEdit::textChanged, results, [self](const QString& text) {
        if (self)
            self->setQuery(text);
    });
    connect(this, &ArcadeHubPages::playChanged, results, fill);
    // A world chosen on the journey clears the query, and the field shows it cleared.
    connect(this, &ArcadeHubPages::playChanged, search, [self, search] {
        // Compared in the stored form, so ordinary typing never rewrites the field: with "Maps "
        // in it and "maps" as the query nothing happens, and the cursor and capitals stay as
        // typed.
        if (self && search->text().trimmed().toLower() != self->query_) {
            // Keeps setText() from emitting textChanged, which would call setQuery() again from
            // inside its own signal.
            const QSignalBlocker quiet(search);
            search->setText(self->query_);
        }
    });
    // A chip change redraws the chips too.
    connect(this, &ArcadeHubPages::playChanged, chips, [self, chips] {
        if (!self)
            return;
        const QList<QPushButton*> buttons = chips->findChildren<QPushButton*>();
        // Button 0 is the one for all sections, and button i stands for section i - 1. A further
        // button inside chips would shift this mapping.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setChecked(i == 0 ? !self->section_
                                             : self->section_ == Rules::sections().at(i - 1));
    });
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::adventuresPage() {
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-adventures"));
    l->addWidget(refreshRow());
    titleBlock(l, pageCopy(copyLanguage(), "page.starTrail"),
               pageCopy(copyLanguage(), "page.starTrailNote"));
    auto* vessa = new QLabel;
    vessa->setObjectName(QStringLiteral("hub-vessa"));
    const QPixmap picture(assetPath(QStringLiteral("images/lumarok/vessa.png")));
    // A missing picture loads as a null pixmap; the label then stays empty and the page is
    // otherwise complete.
    if (!picture.isNull())
        vessa->setPixmap(picture.scaledToHeight(150, Qt::SmoothTransformation));
    l->addWidget(vessa, 0, Qt::AlignHCenter);
    l->addWidget(pageLabel(QStringLiteral("Three stops on a friendly journey through the Lumarok. "
                                          "Each completed mission saves your progress."),
                           "hub-muted"));
    int number = 0;
    for (const QString& id : Rules::starTrail()) {
        // Counted before the lookup, so a stop keeps its number when an earlier id is unknown:
        // with the second of three missing, the page shows 1 and 3.
        ++number;
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
        if (!game)
            continue;
        QFrame* panel = pagePanel("hub-trail-stop");
        auto* row = new QHBoxLayout;
        row->addWidget(
            colouredLabel(QString::number(number), "hub-trail-number", 0xFFFFD782, 1.4, true));
        auto* texts = new QVBoxLayout;
        texts->addWidget(pageLabel(game->title, "hub-trail-title", 1.1, true));
        texts->addWidget(
            pageLabel(Rules::starTrailStatus(*state_->snapshot(), id), "hub-trail-status"));
        row->addLayout(texts, 1);
        QPointer<ArcadeHubPages> self(this);
        // Copied for the handler, which must not depend on the pointer into the repository still
        // being valid at the click.
        const ArcadeGameDefinition g = *game;
        // Whether the button can be pressed is settled when the page is built. A page built while
        // the state is busy keeps it disabled until it is built again.
        QPushButton* go = pageButton(
            QStringLiteral("\u25b6"), "hub-filled",
            [self, g] {
                if (self)
                    self->detail(g);
            },
            !state_->busy());
        // The button's text is only a triangle, so the tooltip and accessible name say which game
        // it plays.
        go->setToolTip(QStringLiteral("Play ") + game->title);
        go->setAccessibleName(QStringLiteral("Play ") + game->title);
        row->addWidget(go);
        panelLayout(panel)->addLayout(row);
        l->addWidget(panel);
    }
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::readyForSchoolPage() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-ready-for-school"));
    titleBlock(l, pageCopy(copyLanguage(), "page.readyForSchool"),
               pageCopy(copyLanguage(), "page.readyForSchoolNote"));
    l->addWidget(pageLabel(QStringLiteral("Practice completion does not mean school readiness. "
                                          "Each strand has its own progress."),
                           "hub-muted"));
    // The strand lines are worked out for the learner's profile language, while titles and labels
    // follow the pages' own language.
    const QString language = state_->snapshot()->profile.language;
    for (const ArcadeSchoolStrand& strand : Rules::schoolStrands()) {
        QFrame* panel = pagePanel("hub-strand");
        QVBoxLayout* p = panelLayout(panel);
        p->addWidget(pageLabel(strand.title, "hub-strand-title", 1.1, true));
        p->addWidget(pageLabel(Rules::strandLine(strand, state_->development(), language),
                               "hub-strand-line"));
        for (const QString& id : strand.games) {
            const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
            // An id the repository doesn't know is left out, and the rest of the strand is still
            // shown.
            if (!game)
                continue;
            const DevelopmentalActivity& a = DevelopmentalCatalogue::byId(id);
            QPointer<ArcadeHubPages> self(this);
            const ArcadeGameDefinition g = *game;
            // The activity's own title is preferred, as a strand may need another wording than the
            // game's general one.
            p->addWidget(pageButton(a.title.value_or(game->title), "hub-text",
                                    [self, g] {
                                        if (self)
                                            self->detail(g);
                                    }),
                         0, Qt::AlignLeft);
        }
        for (const QString& planned : strand.planned) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("hub-strand-planned"));
            // Disabling the row disables both labels inside it, which marks the planned item as
            // unavailable without a style of its own.
            row->setEnabled(false);
            auto* rl = new QVBoxLayout(row);
            rl->setContentsMargins(8, 2, 0, 2);
            rl->setSpacing(0);
            // Planned items are plain ids here, with no game to look up a title from, so an id
            // such as a_b is shown as "a b".
            rl->addWidget(pageLabel(QString(planned).replace(u'_', u' '), "hub-muted"));
            rl->addWidget(pageLabel(availabilityLabel(copy, ActivityAvailability::planned),
                                    "hub-muted", 0.8));
            p->addWidget(row);
        }
        l->addWidget(panel);
    }
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::skillPacksPage() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-skill-packs"));
    titleBlock(l, copy.text(QStringLiteral("sets")), copy.text(QStringLiteral("setsIntro")));
    l->addWidget(refreshRow());
    QPointer<ArcadeHubPages> self(this);
    l->addWidget(pageButton(copy.page(QStringLiteral("page.readyForSchool")), "hub-text",
                            [self] {
                                if (self)
                                    self->state_->go(ArcadePlatformPage::readyForSchool);
                            }),
                 0, Qt::AlignLeft);
    // One panel for each pack. The count of completed items comes from the snapshot's sessions and
    // isn't stored with the pack, so it is as fresh as the snapshot this page was built from.
    for (const SkillPackDefinition& pack : skillPacks()) {
        QFrame* panel = pagePanel("hub-pack");
        QVBoxLayout* p = panelLayout(panel);
        p->addWidget(pageLabel(copy.pack(pack), "hub-pack-title", 1.1, true));
        p->addWidget(pageLabel(copy.packSummary(pack), "hub-muted"));
        const qsizetype done =
            SkillPackProgressService::progress(pack, state_->snapshot()->sessions)
                .completed()
                .size();
        p->addWidget(pageLabel(copy.text(QStringLiteral("setSessions"),
                                         {{QStringLiteral("count"), QString::number(done)}}) +
                                   QStringLiteral(" \u00b7 ") +
                                   copy.text(QStringLiteral("available")),
                               "hub-pack-sessions"));
        // The handler needs a pack of its own, since the loop's reference isn't meant to outlive
        // the loop.
        const SkillPackDefinition chosen = pack;
        QPushButton* open = pageButton(
            QStringLiteral("\U0001F4D6  ") + copy.text(QStringLiteral("openSet")), "hub-filled",
            [self, chosen] {
                if (self)
                    self->state_->openPack(chosen).start({}, QStringLiteral("arcade.hub.pack"));
            },
            !state_->busy());
        open->setProperty("packId", pack.id);
        p->addWidget(open, 0, Qt::AlignLeft);
        l->addWidget(panel);
    }
    l->addStretch(1);
    return page;
}

// The best flag changes the object name and the icon; the texts come from the same rules for both
// kinds. The labels ignore the mouse so that the whole tile takes the click.
QWidget* ArcadeHubPages::resultTile(const ArcadeGameSession& session, bool best) {
    auto* tile = new QPushButton;
    tile->setObjectName(best ? QStringLiteral("hub-best-tile") : QStringLiteral("hub-result-tile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: rgba(37,35,70,0.94); border: 1px "
                                       "solid #494363; border-radius: 14px; text-align: left; }"));
    tile->setMinimumHeight(56);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    row->addWidget(colouredLabel(best ? QStringLiteral("\U0001F3C6") : QStringLiteral("\u2713"),
                                 "hub-tile-icon", best ? 0xFFFFD782 : 0xFF8BE5C5, 1.2));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(pageLabel(Rules::resultTitle(session), "hub-tile-title", 1.0, true));
    texts->addWidget(pageLabel(Rules::resultSubtitle(session), "hub-muted", 0.85));
    row->addLayout(texts, 1);
    row->addWidget(pageLabel(Rules::resultFigure(session), "hub-tile-figure", 1.1, true));
    for (QLabel* child : tile->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<ArcadeHubPages> self(this);
    // The session is copied into the handler, so the tile can still show its details after the
    // snapshot it came from has been replaced.
    connect(tile, &QPushButton::clicked, tile, [self, session] {
        if (self)
            self->resultDialog(session)->open();
    });
    return tile;
}

QDialog* ArcadeHubPages::resultDialog(const ArcadeGameSession& session) {
    // The dialog is returned without being opened, and the caller opens it. It belongs to the host
    // and deletes itself when closed, so the pointer isn't valid after that. The session's texts
    // are worked out here and no reference to it is kept.
    auto* dialog = new QDialog(host_);
    dialog->setObjectName(QStringLiteral("hub-result-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Rules::resultTitle(session));
    auto* l = new QVBoxLayout(dialog);
    QLabel* title = pageLabel(Rules::resultTitle(session), "hub-dialog-title", 1.2, true);
    l->addWidget(title);
    l->addWidget(pageLabel(Rules::resultLines(session).join(u'\n'), "hub-dialog-text"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("hub-dialog-done"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    l->addWidget(buttons);
    return dialog;
}

// Developmental progress comes first, then figures, practice level, milestones, bests and recent
// results. All of it is read from one snapshot at the time of building; nothing on the page
// updates itself.
QWidget* ArcadeHubPages::statsPage() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    const ArcadePlatformSnapshot& snap = *state_->snapshot();
    const QString language = snap.profile.language;
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-stats"));
    QPointer<ArcadeHubPages> self(this);
    // Returns a handler for the given page instead of going there, so it can be passed straight to
    // pageButton().
    auto go = [self](ArcadePlatformPage p) {
        return [self, p] {
            if (self)
                self->state_->go(p);
        };
    };
    // Developmental progress.
    l->addWidget(
        pageLabel(ArcadeV3Copy::forLanguage(copyLanguage()).text(QStringLiteral("progress")),
                  "hub-section-title", 1.2, true));
    l->addWidget(pageLabel(copy.page(QStringLiteral("stats.savedPerSkill")), "hub-muted"));
    if (state_->development().isEmpty())
        l->addWidget(pageLabel(copy.page(QStringLiteral("stats.chooseSkill")), "hub-muted"));
    for (const DevelopmentalProgress& row : state_->development()) {
        // Progress is kept per language, and only rows in the profile's present language are
        // shown.
        if (row.language != language)
            continue;
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(row.gameId);
        if (!game)
            continue;
        const DevelopmentalActivity& a = DevelopmentalCatalogue::byId(row.gameId);
        // Starts as the stored word in capitals and is replaced when it matches a known status, so
        // an unknown one is still readable.
        QString status = row.status.toUpper();
        for (DevelopmentalStatus s : developmentalStatuses())
            if (arcadeEnumText(s).section(u'.', 1) == row.status)
                status = developmentalStatusLabel(s);
        QFrame* panel = pagePanel("hub-progress-row");
        panelLayout(panel)->addWidget(
            pageLabel(a.title.value_or(game->title), "hub-progress-title", 1.0, true));
        panelLayout(panel)->addWidget(
            pageLabel(copy.page(QStringLiteral("stats.progressRow"),
                                {{QStringLiteral("status"), status},
                                 {QStringLiteral("step"), a.stepLabel(row.selectedStep)},
                                 {QStringLiteral("count"), QString::number(row.evidenceCount)},
                                 {QStringLiteral("language"), row.language.toUpper()}}),
                      "hub-muted"));
        l->addWidget(panel);
    }
    l->addWidget(
        pageButton(QStringLiteral("\u2728  ") + copy.text(QStringLiteral("insightsAction")),
                   "hub-text", go(ArcadePlatformPage::skills)),
        0, Qt::AlignLeft);
    l->addWidget(
        pageButton(QStringLiteral("\U0001F4D6  ") + copy.text(QStringLiteral("mySetProgress")),
                   "hub-text", go(ArcadePlatformPage::skillPacks)),
        0, Qt::AlignLeft);
    titleBlock(l, pageCopy(copyLanguage(), "page.stats"),
               pageCopy(copyLanguage(), "page.statsNote"));
    auto* figures = new QWidget;
    auto* flow = new widgets::FlowLayout(figures, 8);
    const auto figure = [&copy](const char* key, qint64 count) {
        return copy.page(QString::fromLatin1(key),
                         {{QStringLiteral("count"), QString::number(count)}});
    };
    flow->addWidget(colouredLabel(figure("stats.games", ArcadeSnapshotFigures::gamesPlayed(snap)),
                                  "hub-figure", 0xFF8BE5C5, 1.0, true));
    // Milliseconds to whole minutes, rounded down: 150000 gives 2, and anything under 60000 gives
    // 0.
    flow->addWidget(
        colouredLabel(figure("stats.minutes", ArcadeSnapshotFigures::timePlayedMs(snap) / 60000),
                      "hub-figure", 0xFFFFD782, 1.0, true));
    flow->addWidget(colouredLabel(figure("stats.streak", snap.currentStreak), "hub-figure",
                                  0xFFD5B8FF, 1.0, true));
    flow->addWidget(colouredLabel(figure("stats.bestStreak", snap.bestStreak), "hub-figure",
                                  0xFF9AD7FF, 1.0, true));
    l->addWidget(figures);
    // Practice level.
    const ArcadeLevelProgress level = Rules::levelFor(snap.practiceXp);
    QFrame* practice = pagePanel("hub-practice-level");
    QVBoxLayout* pl = panelLayout(practice);
    pl->addWidget(pageLabel(copy.page(QStringLiteral("stats.practiceLevel"),
                                      {{QStringLiteral("level"), QString::number(level.level)},
                                       {QStringLiteral("name"), level.name}}),
                            "hub-practice-title", 1.0, true));
    // The missing amount is held at 0 or more, so a learner whose XP has passed the next level's
    // mark doesn't see a negative number.
    pl->addWidget(
        pageLabel(copy.page(QStringLiteral("stats.practiceXp"),
                            {{QStringLiteral("xp"), QString::number(level.xp)},
                             {QStringLiteral("missing"),
                              QString::number(std::max<qint64>(0, level.nextLevelXp - level.xp))}}),
                  "hub-muted"));
    pl->addWidget(pageBar(level.fraction()));
    pl->addWidget(pageLabel(copy.page(QStringLiteral("stats.practiceNote")), "hub-muted", 0.85));
    l->addWidget(practice);
    // Milestones.
    l->addWidget(sectionTitle(pageCopy(copyLanguage(), "page.milestones")));
    // Taken from the sessions together with the profile language. With no milestones a notice
    // takes their place, as happens for the bests and recent results below, so no heading stands
    // over nothing.
    const QList<ArcadeMilestone> milestones = Rules::milestones(snap.sessions, language);
    if (milestones.isEmpty())
        l->addWidget(notice(copy.page(QStringLiteral("stats.firstMilestone")), "hub-notice"));
    for (const ArcadeMilestone& m : milestones) {
        QFrame* panel = pagePanel("hub-milestone");
        panelLayout(panel)->addWidget(
            pageLabel(arcadeCategoryLabel(m.category), "hub-milestone-title", 1.0, true));
        panelLayout(panel)->addWidget(pageLabel(m.line(), "hub-milestone-line"));
        panelLayout(panel)->addWidget(pageBar(m.fraction(), arcadeCategoryColour(m.category)));
        l->addWidget(panel);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        pageButton(QStringLiteral("\u2728  ") + pageCopy(copyLanguage(), "page.skills"),
                   "hub-filled", go(ArcadePlatformPage::skills)));
    buttons->addWidget(
        pageButton(QStringLiteral("\U0001F3C6  ") + pageCopy(copyLanguage(), "page.badges"),
                   "hub-filled", go(ArcadePlatformPage::achievements)));
    l->addLayout(buttons);
    l->addWidget(sectionTitle(pageCopy(copyLanguage(), "page.bests")));
    const QList<ArcadeGameSession> bests = Rules::bests(snap, 8);
    if (bests.isEmpty())
        l->addWidget(notice(copy.page(QStringLiteral("stats.firstBest")), "hub-notice"));
    // The same tile serves bests and recent results, so a session that is both appears twice on
    // the page.
    for (const ArcadeGameSession& s : bests)
        l->addWidget(resultTile(s, true));
    l->addWidget(sectionTitle(pageCopy(copyLanguage(), "page.recent")));
    const QList<ArcadeGameSession> recent = Rules::recent(snap.sessions, 12);
    if (recent.isEmpty())
        l->addWidget(notice(copy.page(QStringLiteral("stats.firstRecent")), "hub-notice"));
    for (const ArcadeGameSession& s : recent)
        l->addWidget(resultTile(s, false));
    l->addWidget(pageLabel(copy.page(QStringLiteral("stats.deviceHistory")), "hub-muted", 0.85));
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::skillsPage() {
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-skills"));
    titleBlock(l, pageCopy(copyLanguage(), "page.skills"),
               pageCopy(copyLanguage(), "page.skillsNote"));
    l->addWidget(insightsView ? insightsView(*this) : unwired());
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::checksPage() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    const ArcadePlatformSnapshot& snap = *state_->snapshot();
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-checks"));
    titleBlock(l, copy.text(QStringLiteral("checks")), copy.text(QStringLiteral("checksIntro")));
    l->addWidget(pageLabel(copy.text(QStringLiteral("checksDisclaimer")), "hub-muted"));
    // Only the checks that can be played get a card. The grid is the same class as on the Play
    // page, but nothing here calls showOnly(), so all its cards stay visible.
    QList<ArcadeGameDefinition> checks;
    for (const ArcadeGameDefinition& g : ArcadeCatalogueFilters::assessments())
        if (g.playable())
            checks.append(g);
    l->addWidget(new ArcadeGameGrid(this, checks));
    QPointer<ArcadeHubPages> self(this);
    l->addWidget(pageButton(copy.text(QStringLiteral("practiceSet")), "hub-text",
                            [self] {
                                if (self)
                                    self->state_->go(ArcadePlatformPage::skillPacks);
                            }),
                 0, Qt::AlignLeft);
    l->addWidget(sectionTitle(copy.text(QStringLiteral("checkHistory"))));
    // The history gets copies or references from the snapshot and calls back with a game, which
    // then passes through detail() and its tests like a click on a card.
    l->addWidget(new ArcadeAssessmentHistory(
        snap.assessmentResults, snap.batteryResults, snap.profile.language,
        [self](const ArcadeGameDefinition& g) {
            if (self)
                self->detail(g);
        },
        &state_->identity()));
    // A restricted learner isn't offered the way to the support page; the home page leaves it out
    // in the same case.
    if (!state_->restricted()) {
        QPushButton* parents = pageButton(QStringLiteral("\U0001F46A  ") +
                                              copy.page(QStringLiteral("parentInformation")),
                                          "hub-text", [self] {
                                              if (self)
                                                  self->state_->go(ArcadePlatformPage::support);
                                          });
        parents->setProperty("parentInformation", true);
        l->addWidget(parents, 0, Qt::AlignLeft);
    }
    l->addStretch(1);
    return page;
}

// The wallet the store draws with. One that isn't known yet is replaced first and the restriction
// is applied to the result, so a restricted learner with an unknown balance gets both changes.
// storePage() and updateStore() both go through here.
DodarAderur ArcadeHubPages::storeWallet() const {
    const DodarAderur wallet =
        state_->walletKnown() ? state_->wallet() : Rules::unknownWallet(state_->wallet());
    return state_->restricted() ? Rules::restrictedWallet(wallet) : wallet;
}

QWidget* ArcadeHubPages::storePage() {
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-store-page"));
    titleBlock(l, pageCopy(copyLanguage(), "page.store"),
               storeBalanceLine(storeWallet(), copyLanguage()));
    // Marks the subtitle from titleBlock() as the balance line. Its object name is shared with
    // other muted labels, so updateStore() needs this property to tell it apart.
    if (QLayoutItem* item = l->itemAt(1); item && item->widget())
        item->widget()->setProperty("storeBalance", true);
    // The notice is added above the store and doesn't replace it: a restricted learner still sees
    // the items, drawn with the restricted wallet.
    if (state_->restricted()) {
        QFrame* panel = pagePanel("hub-guardian-panel");
        panelLayout(panel)->addWidget(pageLabel(QStringLiteral("Ask your guardian to manage your "
                                                               "collection, purchases or account."),
                                                "hub-guardian-notice", 1.0, true));
        panelLayout(panel)->addWidget(
            pageLabel(QStringLiteral("Look around, then ask your parent. Buying and changing "
                                     "your look happen in parent space."),
                      "hub-muted"));
        l->addWidget(panel);
    }
    // Without the catalogue cache there is nothing to show the store from, so the page ends here.
    // updateStore() then finds no store content and returns false.
    if (!services_ || !services_->catalogueCache) {
        l->addWidget(unwired());
        l->addStretch(1);
        return page;
    }
    ArcadeStoreServices s;
    s.components = {services_->rewards, services_->artwork, services_->cloud, services_->transport};
    s.cache = services_->catalogueCache.get();
    s.resolveScope = services_->resolveScope;
    // When there is no rewards service the load runs under a default guard.
    s.guardedLoad = guardedCatalogueLoad(services_->rewards ? services_->rewards->guard()
                                                            : gamification::PresentationGuard{});
    // The content gets the stretch, so no filler follows it as on the other pages.
    auto* store = new ArcadeStoreContent(std::move(s), storeInputs(), copyLanguage());
    l->addWidget(store, 1);
    return page;
}

// Gathers what the store content needs, for the first build and for each refresh alike. It reads
// services_ without a test, so it may only be called when there are services.
ArcadeStoreInputs ArcadeHubPages::storeInputs() const {
    ArcadeStoreInputs in;
    in.wallet = storeWallet();
    // A guarded pointer, as the purchase handler can be kept by the store for longer than the
    // state lives; after that it passes null.
    QPointer<ArcadeHubState> state(state_);
    in.onPurchase = [state](ArcadeCosmetic item) {
        return ArcadeHubState::purchase(state, std::move(item));
    };
    in.busy = state_->busy();
    in.avatar = state_->inputs().avatar;
    in.studentSlug = state_->inputs().studentSlug;
    ArcadeCloudService* cloud = services_->cloud;
    const QString slug = state_->inputs().studentSlug;
    // A lambda's captures live in the lambda object and not in the coroutine's frame. Both are
    // therefore used before the wait, and nothing after co_await may rely on them.
    in.loadCatalogue = [cloud, slug]() -> QCoro::Task<StoreCatalogue> {
        auto load = cloud->storeCatalogue(slug);
        co_return co_await std::move(load);
    };
    return in;
}

// Refreshes a store page in place, so the widgets stay and only the balance line and the inputs
// change. Null is accepted. False means that no store content was found under the given widget and
// nothing was changed.
bool ArcadeHubPages::updateStore(QWidget* shown) {
    auto* page = shown ? shown->findChild<QWidget*>(QStringLiteral("hub-store-page")) : nullptr;
    auto* store = page ? page->findChild<ArcadeStoreContent*>() : nullptr;
    if (!store)
        return false;
    // The name alone matches each muted label on the page, among them the guardian's note; the
    // property picks out the balance.
    for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("hub-muted")))
        if (label->property("storeBalance").toBool())
            label->setText(storeBalanceLine(storeWallet(), copyLanguage()));
    store->setInputs(storeInputs());
    return true;
}

QWidget* ArcadeHubPages::razurPage() {
    // The state's own wallet, without the replacements storeWallet() makes for an unknown balance
    // or a restricted learner.
    const DodarAderur& wallet = state_->wallet();
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-razur"));
    titleBlock(l, pageCopy(copyLanguage(), "page.razur"),
               pageCopy(copyLanguage(), "page.razurNote"));
    QFrame* panel = pagePanel("hub-razur-panel");
    QVBoxLayout* p = panelLayout(panel);
    auto* coin = new QLabel;
    const QPixmap picture(assetPath(QStringLiteral("images/arcade/razur_coin.png")));
    if (!picture.isNull())
        coin->setPixmap(picture.scaledToHeight(76, Qt::SmoothTransformation));
    p->addWidget(coin, 0, Qt::AlignHCenter);
    QLabel* balance =
        colouredLabel(wallet.formattedBalance(), "hub-razur-balance", 0xFFFFD782, 2.2, true);
    balance->setAlignment(Qt::AlignHCenter);
    p->addWidget(balance);
    QLabel* available = pageLabel(QStringLiteral("Available Razur"), "hub-muted");
    available->setAlignment(Qt::AlignHCenter);
    p->addWidget(available);
    // Passing both values to one arg() call fills the two places together, so a percent sign in
    // the first value can't be taken as a place for the second.
    QLabel* flows = pageLabel(QStringLiteral("%1 earned \u00b7 %2 spent")
                                  .arg(wallet.formattedEarned(), wallet.formattedSpent()),
                              "hub-razur-flows");
    flows->setAlignment(Qt::AlignHCenter);
    p->addWidget(flows);
    QPointer<ArcadeHubPages> self(this);
    p->addWidget(pageButton(QStringLiteral("\U0001F6CD  Explore the store"), "hub-filled",
                            [self] {
                                if (self)
                                    self->state_->go(ArcadePlatformPage::store);
                            }),
                 0, Qt::AlignHCenter);
    l->addWidget(panel);
    l->addWidget(pageLabel(QStringLiteral("Razur comes from confirmed Tessaly rewards. XP records "
                                          "progress and is never spent. Shopping uses your "
                                          "existing wallet and collection."),
                           "hub-muted"));
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::badgeTile(const ArcadeAchievementProgress& badge) {
    QFrame* panel = pagePanel("hub-badge");
    QVBoxLayout* p = panelLayout(panel);
    // The code identifies the tile, as its object name is the same for all badges.
    panel->setProperty("code", badge.definition.code);
    auto* row = new QHBoxLayout;
    row->addWidget(
        badge.earned
            ? colouredLabel(QStringLiteral("\U0001F3C6"), "hub-badge-icon", 0xFFFFD782, 1.2)
            : colouredLabel(QStringLiteral("\u2728"), "hub-badge-icon", 0xFFD5B8FF, 1.2));
    row->addWidget(pageLabel(badge.definition.title, "hub-badge-title", 1.0, true), 1);
    p->addLayout(row);
    p->addWidget(pageLabel(badge.definition.description, "hub-muted", 0.85));
    p->addWidget(colouredLabel(Rules::badgeStatus(badge), "hub-badge-status", 0xFF8BE5C5, 0.85));
    // The fraction is optional: a badge whose progress can't be given as a share gets no bar,
    // which is different from a bar at zero.
    if (const auto fraction = badge.fraction())
        p->addWidget(pageBar(*fraction, 0xFFFFD782));
    return panel;
}

QWidget* ArcadeHubPages::achievementsPage() {
    const ArcadePlatformSnapshot& snap = *state_->snapshot();
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-achievements"));
    titleBlock(
        l, pageCopy(copyLanguage(), "page.discoveries"),
        ArcadeV3Copy::forLanguage(copyLanguage())
            .page(QStringLiteral("page.discoveriesNote"),
                  {{QStringLiteral("count"),
                    QString::number(Rules::earnedAchievements(snap, state_->wallet()).size())}}));
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(12);
    int i = 0;
    // Two to a row, filled from the left: the badge at i = 3 goes to row 1, column 1. The page
    // lists all the badges the rules return, earned or not, while the number in the subtitle
    // counts the earned ones.
    for (const ArcadeAchievementProgress& b : Rules::badgeProgress(snap, state_->wallet())) {
        g->addWidget(badgeTile(b), i / 2, i % 2);
        ++i;
    }
    l->addWidget(grid);
    l->addStretch(1);
    return page;
}

QWidget* ArcadeHubPages::rail(const QList<ArcadeGameDefinition>& games,
                              const std::optional<QString>& reason) {
    // Cards grow with the system's text size, and the rail with them. The factor is held between 1
    // and 2.5, so small text doesn't shrink the rail and very large text doesn't fill the page.
    const double scale = std::clamp(tessaly::platform::textScaleFactor(), 1.0, 2.5);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("hub-rail-strip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const ArcadeGameDefinition& g : games) {
        // The reason is the same for all cards in the rail and takes the place of each summary;
        // nullopt keeps the games' own.
        QWidget* card = gameCard(g, reason);
        card->setFixedWidth(210);
        row->addWidget(card, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("hub-rail"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The rail scrolls sideways only. Its fixed height has to be enough for a card and the
    // horizontal bar, as whatever is higher can't be scrolled to.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { "
                                         "background: transparent; }"));
    scroll->setWidget(strip);
    // 222 at normal text size, 333 at a factor of 1.5, and 555 from 2.5 upwards.
    scroll->setFixedHeight(int(222 * scale));
    return scroll;
}

QWidget* ArcadeHubPages::homePage() {
    const ArcadePlatformSnapshot& snap = *state_->snapshot();
    const ArcadeHubInputs& in = state_->inputs();
    QVBoxLayout* l = nullptr;
    QWidget* page = column(&l, QStringLiteral("hub-home"));
    QPointer<ArcadeHubPages> self(this);
    auto go = [self](ArcadePlatformPage p) {
        return [self, p] {
            if (self)
                self->state_->go(p);
        };
    };
    l->addWidget(new UpcomingLearningShowcase(std::nullopt, copyLanguage()));
    // The function is optional, and without it the suggestion is simply not made. When the panel
    // is shown, a restricted learner gets the button to practise but not the one for support.
    if (shouldSuggestSupport && shouldSuggestSupport(snap)) {
        QFrame* panel = pagePanel("hub-support-suggestion");
        QVBoxLayout* p = panelLayout(panel);
        p->addWidget(pageLabel(QStringLiteral("Some reading skills are still proving difficult "
                                              "despite regular practice."),
                               "hub-support-text"));
        auto* row = new QHBoxLayout;
        row->addWidget(pageButton(QStringLiteral("Continue practising"), "hub-text",
                                  go(ArcadePlatformPage::skillPacks)));
        if (!state_->restricted())
            row->addWidget(pageButton(QStringLiteral("Get professional support"), "hub-text",
                                      go(ArcadePlatformPage::support)));
        row->addStretch(1);
        p->addLayout(row);
        l->addWidget(panel);
    }
    // Based on the arcade XP, which the pill, the bar and the line beneath it all share, so the
    // three agree with each other.
    const ArcadeLevelProgress level = Rules::levelFor(state_->arcadeXp());
    auto* player = new QHBoxLayout;
    // The avatar needs all four services; if one is missing the greeting stands alone.
    if (services_ && services_->rewards && services_->artwork && services_->cloud &&
        services_->transport) {
        widgets::LearnerComponentServices components{services_->rewards, services_->artwork,
                                                     services_->cloud, services_->transport};
        player->addWidget(new SpaceAvatar(components, state_->wallet(), in.avatar, 52));
    }
    auto* greeting = new QVBoxLayout;
    QLabel* hi =
        pageLabel(QStringLiteral("Hi, ") + in.studentName + u'!', "hub-greeting", 1.4, true);
    hi->setWordWrap(false);
    greeting->addWidget(hi);
    greeting->addWidget(pageLabel(
        QStringLiteral("Level %1 \u00b7 %2").arg(level.level).arg(level.name), "hub-muted"));
    player->addLayout(greeting, 1);
    l->addLayout(player);
    auto* pills = new QWidget;
    pills->setObjectName(QStringLiteral("hub-pills"));
    auto* pflow = new widgets::FlowLayout(pills, 8);
    // This pill and the streak have no handler and only show a figure, while the Razur pill
    // between them opens its page.
    pflow->addWidget(pill(QStringLiteral("%1 Arcade XP").arg(level.xp), 0xFF8BE5C5));
    pflow->addWidget(pill(state_->wallet().formattedBalance() + QStringLiteral(" Razur"),
                          0xFFFFD782, go(ArcadePlatformPage::razur)));
    pflow->addWidget(pill(QStringLiteral("%1 day streak").arg(snap.currentStreak), 0xFFD5B8FF));
    l->addWidget(pills);
    l->addWidget(pageBar(level.fraction()));
    // With 80 XP and the next level at 120 this says 40 XP to go. It is held at 0 if the XP
    // already exceeds the mark.
    l->addWidget(pageLabel(QStringLiteral("%1 XP to level %2")
                               .arg(std::max<qint64>(0, level.nextLevelXp - level.xp))
                               .arg(level.level + 1),
                           "hub-muted", 0.9));
    // The call to play.
    QFrame* mission = pagePanel("hub-mission-panel");
    auto* mrow = new QHBoxLayout;
    auto* mtexts = new QVBoxLayout;
    mtexts->addWidget(colouredLabel(QStringLiteral("YOUR NEXT GREAT MISSION"), "hub-mission-kicker",
                                    0xFF8BE5C5, 0.85, true));
    mtexts->addWidget(pageLabel(QStringLiteral("Small missions.\nBig discoveries."),
                                "hub-mission-title", 1.5, true));
    mtexts->addWidget(
        pageLabel(QStringLiteral("Play, learn and explore with Vessa."), "hub-muted"));
    mtexts->addWidget(pageButton(QStringLiteral("\u25b6  Let\u2019s play"), "hub-filled",
                                 go(ArcadePlatformPage::play)),
                      0, Qt::AlignLeft);
    mrow->addLayout(mtexts, 1);
    auto* vessa = new QLabel;
    const QPixmap picture(assetPath(QStringLiteral("images/lumarok/vessa.png")));
    if (!picture.isNull())
        vessa->setPixmap(picture.scaled(94, 144, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The size is fixed even when the picture is missing, so the panel keeps its shape.
    vessa->setFixedSize(94, 144);
    mrow->addWidget(vessa);
    panelLayout(mission)->addLayout(mrow);
    l->addWidget(mission);
    // Today's mission.
    const ArcadeDailyChallengeState& daily = snap.dailyChallenge;
    const bool completed = daily.progress >= daily.target;
    QFrame* today = pagePanel("hub-daily");
    QVBoxLayout* t = panelLayout(today);
    t->addWidget(pageLabel(QStringLiteral("Today\u2019s mission") +
                               (completed ? QStringLiteral("  \u2713") : QString()),
                           "hub-daily-title", 1.1, true));
    t->addWidget(pageLabel(daily.title, "hub-daily-challenge"));
    // A target of 0 gives an empty bar and avoids the division. Progress beyond the target is cut
    // to a full bar by pageBar(), while the line below still shows the real numbers.
    t->addWidget(pageBar(daily.target > 0 ? double(daily.progress) / daily.target : 0.0));
    t->addWidget(pageLabel(QStringLiteral("%1/%2 \u00b7 +%3 practice XP")
                               .arg(daily.progress)
                               .arg(daily.target)
                               .arg(daily.bonusXp),
                           "hub-daily-line"));
    l->addWidget(today);
    // With no sessions there is nothing to continue, so heading and rail are both left out.
    if (!snap.sessions.isEmpty()) {
        l->addWidget(sectionTitle(QStringLiteral("Keep exploring")));
        l->addWidget(rail(Rules::keepExploring(snap.sessions), std::nullopt));
    }
    // editProfile is tested at the click and not while building, so the owner may set it after the
    // page exists.
    l->addWidget(
        sectionTitle(QStringLiteral("Picked for you"), QStringLiteral("Your profile"), [self] {
            if (self && self->editProfile)
                self->editProfile();
        }));
    QList<ArcadeGameDefinition> picked;
    for (const ArcadeRecommendation& r :
         DevelopmentalSelector::recommend(snap.profile, state_->development()))
        picked.append(r.game);
    QWidget* recommended = rail(picked, ArcadeRecommendation::kReason);
    // Replaces the name rail() gave, so this rail can be told from the others on the page.
    recommended->setObjectName(QStringLiteral("hub-rail-picked"));
    l->addWidget(recommended);
    l->addWidget(sectionTitle(QStringLiteral("Explore your skills")));
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(copyLanguage());
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("hub-home-chips"));
    auto* cflow = new widgets::FlowLayout(chips, 8);
    for (DevelopmentalSection s : Rules::sections()) {
        // These chips lead to the Play page with the section already chosen. They hold no selected
        // state, unlike the chips there.
        QPushButton* b = pageButton(copy.section(s), "hub-chip", [self, s] {
            if (self)
                self->openSection(s);
        });
        b->setStyleSheet(QStringLiteral("QPushButton { color: #C1BDD7; background: #252346; "
                                        "border: 1px solid #494363; border-radius: 14px; "
                                        "padding: 6px 12px; }"));
        cflow->addWidget(b);
    }
    l->addWidget(chips);
    l->addWidget(sectionTitle(QStringLiteral("New in the Lumarok")));
    l->addWidget(rail(Rules::newGames(), std::nullopt));
    // Picked from the same badge progress that the achievements page lists in full.
    const QList<ArcadeAchievementProgress> near =
        Rules::almostUnlocked(Rules::badgeProgress(snap, state_->wallet()));
    if (!near.isEmpty()) {
        l->addWidget(sectionTitle(QStringLiteral("Your next discoveries"),
                                  QStringLiteral("All badges"),
                                  go(ArcadePlatformPage::achievements)));
        auto* row = new QHBoxLayout;
        // At most two tiles in one row, sharing its width equally; a single one takes all of it.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, near.size()); ++i)
            row->addWidget(badgeTile(near.at(i)), 1);
        l->addLayout(row);
    }
    l->addStretch(1);
    return page;
}

} // namespace tessaly::arcade
