/*
 * Shows a player's levels as a grid of buttons and opens the unlocked ones as games. The
 * constructor picks the player, the language and the progress store, then starts load(), which
 * reads a snapshot from the store and has showLevels() rebuild the grid from it. openLevel()
 * pushes a game screen that writes to that same store, and once its route closes the page reloads,
 * so new bests and newly opened levels appear. generation_ counts the loads, so that a slow older
 * read cannot replace the snapshot of a newer one.
 */
#include "app/screens/memory/memory_levels_page.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/memory/memory_level_config.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::screens {

// Registers the levels page alone; the game screen has no entry here because openLevel() builds it
// directly.
void registerMemoryScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("MemoryLevelsPage"), [](const ui::ScreenContext& c,
                                                        const QVariantMap& o) {
        MemoryLevelsPage::Inputs inputs;
        QVariantMap arguments = o;
        // A language given by the caller wins; the context's language fills in when there is none.
        if (!arguments.contains(QStringLiteral("language")))
            arguments.insert(QStringLiteral("language"), c.languageCode());
        return new MemoryLevelsPage(c.service(kMemoryGameServices), arguments, std::move(inputs));
    });
}

// Throws if the progress service is missing. The player and the language are settled first, as the
// store and the texts below depend on them.
MemoryLevelsPage::MemoryLevelsPage(std::shared_ptr<const MemoryGameServices> services,
                                   QVariantMap arguments, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), arguments_(std::move(arguments)),
      inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("memoryLevelsPage"));
    // Checks what this page itself uses; the game screen tests the other services when it is
    // opened.
    if (!services_ || !services_->progress)
        throw TessalyException(QStringLiteral("The memory levels are missing a service."));
    player_ = playerOf(arguments_);
    name_ = arguments_.value(QStringLiteral("playerName")).toString().trimmed();
    const QString language = arguments_.value(QStringLiteral("language")).toString();
    // Takes the code or the full name, in exactly this spelling; other values, an empty one
    // included, give English.
    afrikaans_ = language == QLatin1String("af") || language == QLatin1String("Afrikaans");
    // The page and the games it opens share this one store, so a reload reads what a game has
    // saved.
    store_ =
        services_->progress(player_, inputs_.practiceOnly, memory::MemoryProgressStore::kGameId);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(arcade::space::kPage));
    setPalette(palette);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 14, 20, 14);
    auto* back = new QPushButton(bi("Back", "Terug"));
    back->setObjectName(QStringLiteral("memoryLevelsBack"));
    back->setCursor(Qt::PointingHandCursor);
    back->setMinimumHeight(40);
    back->setStyleSheet(QStringLiteral(
        "QPushButton{background:#4F4790;color:#FFFFFF;border:none;border-radius:10px;"
        "padding:6px 18px;font-weight:600;}QPushButton:hover{background:#6158AA;}"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop();
    });
    outer->addWidget(back, 0, Qt::AlignLeft);
    heading_ = new QLabel;
    heading_->setObjectName(QStringLiteral("memoryLevelsHeading"));
    heading_->setStyleSheet(
        QStringLiteral("color:#F4F1FF;font-size:22px;font-weight:700;background:transparent;"));
    heading_->setText(name_.isEmpty() ? bi("Daroru Vera", "Geheueruit")
                                      : bi("Daroru Vera · %1", "Geheueruit · %1").arg(name_));
    outer->addWidget(heading_);
    notice_ = new QLabel;
    notice_->setObjectName(QStringLiteral("memoryLevelsNotice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color:#C1BDD7;background:transparent;"));
    notice_->setText(bi("Loading your levels…", "Jou vlakke word gelaai…"));
    outer->addWidget(notice_);
    auto* scroll = new QScrollArea;
    // Lets the holder follow the width of the scroll area, so the grid uses the room there is.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without this the scroll area and its holder could paint their own background over the page
    // colour.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                         "QScrollArea > #qt_scrollarea_viewport > QWidget"
                                         "{background:transparent;}"));
    auto* holder = new QWidget;
    grid_ = new QGridLayout(holder);
    grid_->setSpacing(10);
    // Keeps the rows together at the top when the page is taller than the grid needs.
    grid_->setAlignment(Qt::AlignTop);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    // Comes last because load() writes to notice_ and grid_.
    reload();
}

QString MemoryLevelsPage::bi(const char* english, const char* afrikaans) const {
    return QString::fromUtf8(afrikaans_ ? afrikaans : english);
}

// A missing or blank slug, such as two spaces, becomes the guest player.
QString MemoryLevelsPage::playerOf(const QVariantMap& arguments) {
    const QString slug = arguments.value(QStringLiteral("studentSlug")).toString().trimmed();
    return slug.isEmpty() ? memory::MemoryProgressStore::kGuest : slug;
}

// Starts a new load without waiting for it; a load still under way is overtaken, not stopped.
void MemoryLevelsPage::reload() {
    ui::runOn(this, load());
}

// Reads the progress and redraws the grid. After a failed read the grid is still drawn, from the
// snapshot the page already holds.
async::OwnedTask MemoryLevelsPage::load() {
    // With two loads under way the first holds 1 and the second 2. When the first read returns, 1
    // no longer equals generation_, and it leaves without touching the page.
    const int generation = ++generation_;
    try {
        auto reading = store_->read();
        memory::MemoryProgressSnapshot snapshot = co_await std::move(reading);
        if (generation != generation_)
            co_return;
        snapshot_ = std::move(snapshot);
        loaded_ = true;
        notice_->setText(bi("Find every pair. Each level you finish opens the next.",
                            "Vind elke paar. Elke vlak wat jy klaarmaak, maak die volgende oop."));
    } catch (...) {
        debugLog(QStringLiteral("[memory] levels not read: ") +
                 logErrorText(std::current_exception()));
        notice_->setText(bi("Could not load your levels. Level 1 is open.",
                            "Kon nie jou vlakke laai nie. Vlak 1 is oop."));
    }
    showLevels();
}

void MemoryLevelsPage::showLevels() {
    // takeAt() gives back null once the grid is empty, which ends the loop. The item does not own
    // its button, so both are deleted.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int level = 1; level <= memory::MemoryProgressStore::kLevels; ++level) {
        const memory::MemoryLevelConfig config = memory::MemoryLevelConfig::forLevel(level);
        // With unlockedLevel at 3, levels 1 to 3 can be opened and level 4 is locked.
        const bool open = level <= snapshot_.unlockedLevel;
        QString text = bi("Level %1\n%2 × %3", "Vlak %1\n%2 × %3")
                           .arg(level)
                           .arg(config.columns)
                           .arg(config.rows);
        // A recorded best takes the place of the "Locked" line, and an open level without a best
        // shows neither.
        if (snapshot_.bestMoves.contains(level))
            text += bi("\nBest: %1 turns", "\nBeste: %1 beurte").arg(snapshot_.bestMoves[level]);
        else if (!open)
            text += bi("\nLocked", "\nGesluit");
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("memoryLevel%1").arg(level));
        button->setEnabled(open);
        button->setMinimumSize(120, 84);
        button->setCursor(open ? Qt::PointingHandCursor : Qt::ArrowCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton{background:#302D53;color:#F4F1FF;border:1px solid #494363;"
                           "border-radius:12px;padding:8px;font-size:14px;}"
                           "QPushButton:hover{background:#3C3868;}"
                           "QPushButton:disabled{color:#7E7A99;background:#211F3D;}"));
        // The level is captured by value, so a button keeps its own number after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, level] { openLevel(level); });
        // Five buttons to a row: level 5 lands in row 0, column 4, and level 7 in row 1, column 1.
        grid_->addWidget(button, (level - 1) / 5, (level - 1) % 5);
    }
}

// Tests the range itself, although locked buttons are disabled, and does nothing when the page is
// not inside a navigator.
void MemoryLevelsPage::openLevel(int level) {
    if (level < 1 || level > snapshot_.unlockedLevel)
        return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    // The timed and stage inputs keep their defaults, so a game opened here has no challenge, and
    // with no audio given it makes its own controller.
    MemoryGameScreen::Inputs game;
    game.level = level;
    game.progress = store_;
    // The checkpoint is looked up by card mode, not by level. It may belong to another level; the
    // game screen compares the two and deals afresh if they differ.
    game.checkpoint = snapshot_.checkpointFor(memory::MemoryCardMode::pictures);
    game.cardMode = memory::MemoryCardMode::pictures;
    game.practiceOnly = inputs_.practiceOnly;
    game.afrikaans = afrikaans_;
    game.onResult = inputs_.onResult;
    // Copied into locals so that the function that builds the screen holds its own values and does
    // not reach back into the page.
    const auto services = services_;
    const QVariantMap arguments = arguments_;
    const auto wrap = inputs_.wrap;
    app::RouteHandle handle = nav->push(
        [services, arguments, game, wrap]() -> QWidget* {
            QWidget* screen = new MemoryGameScreen(services, arguments, game);
            // When a wrapper is given, the widget it returns becomes the route's screen in place
            // of the bare game.
            return wrap ? wrap(screen) : screen;
        },
        QStringLiteral("memory-game"));
    // The page may be gone by the time the game closes; the pointer then reads null and the reload
    // is skipped.
    const QPointer<MemoryLevelsPage> self(this);
    // The route and the page go in as parameters, not captures. A coroutine keeps its parameters
    // in its own frame, whereas captures would vanish with this temporary lambda at the first
    // wait.
    async::detach(QStringLiteral("memory.levels"),
                  [](app::RouteHandle route, QPointer<MemoryLevelsPage> page) -> QCoro::Task<void> {
                      auto closed = route.result();
                      co_await std::move(closed);
                      if (page)
                          page->reload();
                  }(handle, self));
}

} // namespace tessaly::screens
