/*
 * Builds the child's side of the missions hub: six pages that turn the hub's arguments and its
 * controller's state into a list of widgets. The page classes keep no fields of their own; each
 * call of items() reads the hub afresh and returns new widgets in display order, apart from the
 * assignments panel, which goes through hub.reuse. Shared helpers make the lesson card, the
 * assignments panel, the shelf and the push to the learning pages. Taps run later and hold the hub
 * by reference in most places, so the widgets must not outlive it. installZovuKidPages ties each
 * page to its tab.
 */
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/kid_learning_shelf.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_hub_parts.h"
#include "app/screens/family_missions/zovu_more_page.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/provider_mark.h"
#include "app/ui/navigator.h"
#include "app/widgets/player_portrait.h"

#include <QLabel>
#include <QPointer>

namespace tessaly::family {

namespace {

QWidget* kidPagesLarge(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ZovuLook::font(ZovuText::HeadlineMedium));
    return label;
}

// The current lesson of the child's centre world; none without one.
QWidget* kidLessonCard(ZovuHub& hub) {
    // The card is built even when no lesson is there: in.homeLesson then stays unset and the card
    // decides what to show.
    const ZovuHubArguments& a = hub.arguments();
    HomeLessonCardInput in;
    if (a.homeLesson)
        in.homeLesson = a.homeLesson->homeLesson;
    // Play is withheld while the controller is locked or a launch is already running, so a second
    // tap cannot start the lesson twice from a card built in that state.
    const bool open = !hub.controller().locked() && !hub.launching();
    if (open)
        in.onPlay = [&hub] { hub.openCurrentLesson(); };
    else
        in.onPlay = nullptr;
    in.showingSaved = a.homeLessonStale;
    // Two sources count as preparing: the caller still opening the lesson, or the hub's own
    // launch.
    in.preparing = a.homeLessonOpening || hub.launching();
    if (a.centreWorld)
        in.provider = a.centreWorld->provider;
    auto* card =
        new HomeLessonCard(std::move(in), hub.learners() ? hub.learners()->transport : nullptr);
    card->setObjectName(QStringLiteral("kid-lesson-card"));
    return card;
}

// A task that finishes at once. The onPlayRound callback has to return a task, though starting the
// round leaves it nothing to wait for.
QCoro::Task<void> kidPagesDone() {
    co_return;
}

// The learning hub as the child's galaxy, on the hub's own client, which stays open.
void kidProgress(ZovuHub& hub) {
    // Does nothing when the controller is locked or holds another player than the one the hub was
    // opened for; otherwise the pages could open on the wrong child's data. Callers may therefore
    // offer the tap without testing this themselves.
    const ZovuController& c = hub.controller();
    if (c.locked() || c.playerId() != hub.arguments().playerId)
        return;
    auto* nav = app::Navigator::of(&hub);
    if (!nav)
        return;
    // Copied by value so the callback below compares against the child at the time of opening,
    // even if the controller moves to another player later.
    const QString player = c.playerId();
    LearningHubArguments a;
    a.repository = c.repository();
    a.path = QStringLiteral("/learning");
    a.section = QStringLiteral("insights");
    a.childView = true;
    a.playerId = player;
    a.playerName = hub.childName();
    // Without onPlayAtLevel the round callback is left unset.
    if (hub.arguments().onPlayAtLevel) {
        // The pushed screen may still call back after the hub is gone. The guarded pointer turns
        // null then, and the round is ignored.
        QPointer<ZovuHub> shown(&hub);
        a.onPlayRound = [shown, player](LearningResultRow round) {
            // The round plays for the child the galaxy was opened for, or not at all.
            if (shown && !shown->controller().locked() &&
                shown->controller().playerId() == player && shown->arguments().playerId == player &&
                !round.gameId.isEmpty() && !round.language.isEmpty())
                shown->playKidGame(round.gameId, int(round.difficulty), round.language, false);
            return kidPagesDone();
        };
    }
    QVariantMap o;
    ui::putScreenArgument(o, kLearningHubArguments, std::move(a));
    nav->pushScreen(QStringLiteral("LearningHubScreen"), o);
}

// The centre's assigned practice on the hub's own controller, which the panel neither loads
// again once it holds rows nor disposes.
QWidget* kidAssignments(ZovuHub& hub) {
    // Player and playability are read once here and captured by value, so the panel built below
    // matches the key it is filed under.
    const QString player = hub.controller().playerId();
    const bool playable = bool(hub.arguments().onPlayAssigned);
    // The key joins the player and whether play is possible: player "p1" gives "p1:play" with
    // onPlayAssigned set and "p1" without. A change in either yields a different key, which
    // matters because onPlay is set only while the panel is being built.
    return hub.reuse(
        QStringLiteral("kid-assignments"),
        player + (playable ? QStringLiteral(":play") : QString()), [&hub, player, playable] {
            LearningAssignmentsPanelOptions o;
            o.repository = hub.controller().repository();
            o.path = QStringLiteral("/learning/assignments-v1");
            o.view = AssignmentsView::child;
            o.playerId = player;
            o.controller = hub.assignments();
            if (playable)
                o.onPlay = [&hub](const LearningAssignment& row) {
                    // A row needs a game, a difficulty and a language before it can start. The
                    // test is for a missing difficulty, not for zero: a stored 0 passes and is
                    // handed on, while an absent one stops here, before the dereference below.
                    if (row.gameId.isEmpty() || !row.difficulty || row.language.isEmpty())
                        return;
                    // Assigned practice passes true as the last argument, whereas a round replayed
                    // from the learning pages passes false.
                    hub.playKidGame(row.gameId, *row.difficulty, row.language, true);
                };
            return new LearningAssignmentsPanel(std::move(o));
        });
}

// The grown-up's picks, packs and checks; "See all" opens the child's learning pages.
QWidget* kidShelf(ZovuHub& hub) {
    // The shelf takes its actions straight from the arguments, so an action the caller left out
    // stays empty here too.
    const ZovuHubArguments& a = hub.arguments();
    const auto& home = hub.controller().home();
    KidLearningShelfInputs in;
    // Learning data from the loaded home wins. Until a home is there, or when it carries none, the
    // data given with the arguments is used.
    in.learning = home && home->learning ? home->learning : a.learning;
    in.onSeeAllPacks = a.onOpenPacks;
    in.onSeeAllChecks = a.onOpenChecks;
    in.onOpenContent = a.onOpenLearningItem;
    if (a.onPlaySavedPick) {
        // The action is copied, so this callback does not depend on the hub. It also bridges two
        // signatures: the shelf gives the band as a number and the action wants text, so band 3 is
        // passed as "3".
        const ZovuPlayAction play = a.onPlaySavedPick;
        in.onPlayPick = [play](QString game, int band, QString language) {
            play(std::move(game), QString::number(band), std::move(language));
        };
    }
    return new KidLearningShelf(std::move(in));
}

// Puts the lesson first, then the child's panel, the learning tile, the shelf and the leaderboard.
// Lesson, shelf and leaderboard appear only when the caller supplied a matching action; the panel
// and the learning tile are always there.
class ZovuKidHomePage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        if (a.onOpenHomeLesson)
            out.push_back(kidLessonCard(hub));
        KidHomeInput in;
        in.name = hub.childName();
        in.avatarId = c.home() && c.home()->avatar ? c.home()->avatar : std::optional<QString>();
        in.wallet = a.dodarAderur;
        // Confirmation drives both the wording and the stale flag, so the panel does not announce
        // that things are ready while the data is still unconfirmed.
        in.summary = hub.tr(c.confirmed() ? QStringLiteral("Ready for your next adventure")
                                          : QStringLiteral("See what’s ready for you"));
        in.schoolGrade = a.schoolGrade;
        in.xp = a.xp;
        in.razurText = hub.razur();
        in.stale = !c.confirmed();
        in.onMissions = [&hub] { hub.go(zovu_tab::kDo); };
        in.onRewards = [&hub] { hub.go(zovu_tab::kRewards); };
        in.onHero = [&hub] { hub.go(zovu_tab::kMe); };
        // With an arcade action, play goes through hub.openLearning(). Without one the button
        // still works and switches to the Play tab.
        if (a.onOpenArcade)
            in.onPlay = [&hub] { hub.openLearning(); };
        else
            in.onPlay = [&hub] { hub.go(zovu_tab::kPlay); };
        in.onWorlds = [&hub] { hub.go(zovu_tab::kWorlds); };
        in.onCalendar = [&hub] { hub.openCalendar(); };
        // Stays null when there are no learner components or when building the panel throws; both
        // lead to the fallback below.
        QWidget* panel = nullptr;
        if (hub.learners()) {
            try {
                // The input is moved from here, so after a throw its fields can no longer be
                // relied on. The fallback asks the hub for the name again for that reason.
                panel = new KidHome(std::move(in), *hub.learners());
            } catch (const std::exception&) {
                panel = nullptr;
            }
        }
        // Without the learner pictures the panel is the child's name over the summary.
        if (!panel)
            panel = kidPagesLarge(hub.childName());
        // Set after the choice, so the panel and its fallback are found under the same name.
        panel->setObjectName(QStringLiteral("kid-home"));
        out.push_back(panel);
        // While locked the tile gets an empty action. If the lock comes after building,
        // kidProgress tests it again at the tap.
        out.push_back(zovuTile(
            QStringLiteral("kid-learning-galaxy"), QStringLiteral("My learning galaxy"),
            QStringLiteral("Tap a colour. Explore your games, rounds and discoveries."),
            c.locked() ? std::function<void()>() : [&hub] { kidProgress(hub); }, zovu::kLime,
            QStringLiteral("star")));
        // Either action is enough for the shelf; the other then reaches it empty.
        if (a.onOpenPacks || a.onOpenChecks)
            out.push_back(kidShelf(hub));
        if (a.onOpenLeaderboard)
            out.push_back(zovuTile(QStringLiteral("kid-leaderboard"), QStringLiteral("Leaderboard"),
                                   QStringLiteral("Your learning journey"), a.onOpenLeaderboard,
                                   zovu::kLime, QStringLiteral("sport")));
        return out;
    }
};

// Orders the page from set work to free choice: the lesson, the centre's practice or a note that
// there is none, then two tiles for the child's own picks.
class ZovuKidDoPage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        std::vector<QWidget*> out;
        if (a.onOpenHomeLesson) {
            out.push_back(new ZovuSection(hub.tr(hub.learningFromCentre()
                                                     ? QStringLiteral("Your centre lesson")
                                                     : QStringLiteral("Your reading lesson"))));
            out.push_back(kidLessonCard(hub));
        }
        // Either sign of a centre brings up the assignments panel, even when no world has been
        // given. The empty note needs both to be missing.
        if (a.learningFromCentre || a.centreWorld) {
            out.push_back(kidAssignments(hub));
        } else {
            out.push_back(new ZovuEmpty(
                hub.tr(QStringLiteral("No centre missions yet")),
                hub.tr(QStringLiteral(
                    "You can explore games while your grown-up connects a Vadevera Varuv."))));
        }
        out.push_back(new ZovuSection(hub.tr(QStringLiteral("Choose your own adventure"))));
        // Stays on the page without an arcade action, but then has an empty tap.
        out.push_back(
            zovuTile(QStringLiteral("kid-picked"), QStringLiteral("Picked for you"),
                     QStringLiteral("These are ideas to explore. You choose what to play."),
                     a.onOpenArcade ? std::function<void()>([&hub] { hub.openLearning(); })
                                    : std::function<void()>(),
                     zovu::kLime, QStringLiteral("choice")));
        // No lock test is needed here: kidProgress returns without effect when the controller is
        // locked or holds another player.
        out.push_back(zovuTile(
            QStringLiteral("kid-do-galaxy"), QStringLiteral("My learning galaxy"),
            QStringLiteral("See what you practised and choose your next step."),
            [&hub] { kidProgress(hub); }, zovu::kLime, QStringLiteral("star")));
        return out;
    }
};

// Shows the balances first and the places to go after them. The wallet reads XP from the arguments
// and the Razur text from the hub, and is marked stale until the controller confirms.
class ZovuKidRewardsPage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        KidWalletInput wallet;
        wallet.xp = a.xp;
        wallet.razurText = hub.razur();
        wallet.stale = !c.confirmed();
        auto* card = new KidWallet(std::move(wallet));
        card->setObjectName(QStringLiteral("kid-rewards-wallet"));
        out.push_back(card);
        // Two cases leave this tile without a tap: a locked controller, and a caller that gave no
        // store action. The tile itself is shown in both.
        out.push_back(zovuTile(QStringLiteral("kid-candyshop"), QStringLiteral("Lumarok candyshop"),
                               QStringLiteral("Razur looks and XP discoveries. Come explore!"),
                               c.locked() ? std::function<void()>() : a.onOpenStore, zovu::kMint,
                               QStringLiteral("treat")));
        if (a.onOpenStuff)
            out.push_back(zovuTile(QStringLiteral("kid-rewards-stuff"), QStringLiteral("My stuff"),
                                   QStringLiteral("Your discoveries and achievements"),
                                   a.onOpenStuff, zovu::kLime, QStringLiteral("toy")));
        return out;
    }
};

// Offers the lesson and the arcade. The arcade tile is always listed, with an empty tap when the
// caller gave no arcade action.
class ZovuKidPlayPage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        std::vector<QWidget*> out;
        out.push_back(new ZovuSection(QStringLiteral("Pick an adventure")));
        // A lesson that comes from the centre is left out here; the Do page shows it under the
        // centre heading instead.
        if (a.onOpenHomeLesson && !hub.learningFromCentre())
            out.push_back(kidLessonCard(hub));
        out.push_back(zovuTile(QStringLiteral("kid-arcade"), QStringLiteral("Arcade"),
                               QStringLiteral("Games & practice at your level"),
                               a.onOpenArcade
                                   ? std::function<void()>([&hub] { hub.openLearning(); })
                                   : std::function<void()>(),
                               zovu::kLime, QStringLiteral("gaming")));
        return out;
    }
};

// Leads with who the child is, then the ways into progress, belongings and messages. As on the
// home page, the picture is replaced by the plain name when it cannot be built.
class ZovuKidMePage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        QWidget* identity = nullptr;
        if (hub.learners()) {
            const std::optional<QString> avatar =
                c.home() && c.home()->avatar ? c.home()->avatar : std::optional<QString>();
            // Building the identity can throw. Catching it here costs only the picture; the rest
            // of the page is still listed.
            try {
                identity = new FamilyIdentity(*hub.learners(), nullptr, hub.childName(), avatar,
                                              QStringLiteral("Your Lumarok"), a.dodarAderur);
            } catch (const std::exception&) {
                identity = nullptr;
            }
        }
        if (!identity)
            identity = kidPagesLarge(hub.childName());
        identity->setObjectName(QStringLiteral("kid-identity"));
        out.push_back(identity);
        out.push_back(zovuTile(
            QStringLiteral("kid-my-progress"), QStringLiteral("My progress"),
            QStringLiteral("See how far you’ve come"), [&hub] { kidProgress(hub); }, zovu::kLime,
            QStringLiteral("practice")));
        if (a.onOpenStuff)
            out.push_back(zovuTile(QStringLiteral("kid-my-stuff"), QStringLiteral("My stuff"),
                                   QStringLiteral("My discoveries & favourite things"),
                                   a.onOpenStuff, zovu::kLime, QStringLiteral("toy")));
        // onOpenFamily only decides whether the tile appears. The tap opens the messages through
        // the hub and does not call it.
        if (a.onOpenFamily)
            out.push_back(zovuTile(
                QStringLiteral("kid-from-home"), QStringLiteral("From home"),
                QStringLiteral("A little encouragement"), [&hub] { zovuMessages(hub); },
                zovu::kPeach, QStringLiteral("kindness")));
        return out;
    }
};

// Shows the connected world with its actions, or one of two shorter pages when the arguments hold
// no world.
class ZovuKidWorldsPage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        out.push_back(new ZovuSection(hub.tr(QStringLiteral("Learning Worlds"))));
        if (!a.centreWorld) {
            // A centre can be known by its lesson alone. The page then shows the centre's name and
            // that lesson; with no lesson action or no centre source it says that nothing is
            // connected.
            if (a.onOpenHomeLesson && hub.learningFromCentre()) {
                out.push_back(kidPagesLarge(hub.centreName()));
                out.push_back(kidLessonCard(hub));
            } else {
                out.push_back(new ZovuEmpty(
                    hub.tr(QStringLiteral("No Vadevera Varuv connected")),
                    hub.tr(QStringLiteral(
                        "Your parent can connect your existing learning provider."))));
            }
            return out;
        }
        // A reference into the hub's arguments, valid because the branch above has returned for a
        // missing world. The action callbacks are copied into the cards.
        const LearningWorld& world = *a.centreWorld;
        if (world.provider)
            out.push_back(
                new LearningProviderMark(*world.provider, 72, world.colour, false,
                                         hub.learners() ? hub.learners()->transport : nullptr));
        // The provider's display name takes precedence; the world's own name is used only when it
        // has no provider.
        out.push_back(kidPagesLarge(world.provider ? world.provider->displayName() : world.name));
        // The second line is skipped for an empty provider name, so no blank label takes up space.
        if (world.provider && !world.provider->providerName().isEmpty()) {
            auto* second = new QLabel(world.provider->providerName());
            second->setTextFormat(Qt::PlainText);
            out.push_back(second);
        }
        // When locked or removed, the cards still appear in the same order but with empty actions,
        // so the child sees the world without being able to start anything.
        const bool act = !c.locked() && !c.removed();
        for (const LearningWorldAction& action : world.actions) {
            // The avatar is a factory and may be unset. It is called here, so each rebuild of the
            // page makes a new avatar widget for the card.
            auto* card =
                new FamilyActionCard(action.title, action.subtitle, action.icon,
                                     act ? action.onOpen : std::function<void()>(), world.colour,
                                     action.avatar ? action.avatar() : nullptr);
            card->setObjectName(QStringLiteral("kid-world-action-") + action.id);
            out.push_back(card);
        }
        return out;
    }
};

} // namespace

// Hands over six pages, and with each unique_ptr its ownership. Since the pages hold no state, the
// order of these calls does not matter to them.
void installZovuKidPages(ZovuHub& hub) {
    hub.setPage(zovu_tab::kHome, std::make_unique<ZovuKidHomePage>());
    hub.setPage(zovu_tab::kDo, std::make_unique<ZovuKidDoPage>());
    hub.setPage(zovu_tab::kPlay, std::make_unique<ZovuKidPlayPage>());
    hub.setPage(zovu_tab::kMe, std::make_unique<ZovuKidMePage>());
    hub.setPage(zovu_tab::kWorlds, std::make_unique<ZovuKidWorldsPage>());
    hub.setPage(zovu_tab::kRewards, std::make_unique<ZovuKidRewardsPage>());
}

} // namespace tessaly::family
