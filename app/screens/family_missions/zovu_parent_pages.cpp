/*
 * Builds the parent's tabs and the cards, buttons and detail sheets they share with other pages. A
 * page's items() reads the controller's current home and returns widgets in display order for the
 * hub to place; taps go back to the hub as a change of tab, a sheet, or a ZovuCommand sent
 * directly or after a question. Mission cards are costly in long lists, so hub.reuse() keeps a
 * card while its facts are the same, its details are made at first opening, and zovuMissionCard()
 * refreshes them when the hub's action state changes. Callbacks hold the hub by reference or
 * pointer and copies of the records, so the hub must outlive the widgets.
 */
#include "app/features/family_missions/zovu_controller.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_hub_parts.h"
#include "app/screens/family_missions/zovu_more_page.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/ui/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// fromRgba() keeps the alpha byte, which the plain QColor(QRgb) constructor would ignore.
QColor zovuPartsInk(QRgb rgb) {
    return QColor::fromRgba(rgb);
}

// Glyph names are plain literals here; the default ink suits icons on the dark cards, and callers
// pass another one for emphasis.
QIcon zovuPartsIcon(const char* glyph, QRgb rgb = zovu::kText) {
    return familyGlyphIcon(QString::fromLatin1(glyph), zovuPartsInk(rgb));
}

// A detail sheet shows a description whole, up to this many lines.
constexpr int kZovuDetailLines = 24;

// name() writes the colour as #rrggbb, so 0xFF7DE2BD becomes "#7de2bd". The alpha byte is lost on
// this way, which means a translucent ink would come out opaque.
QLabel* zovuPartsLabel(const QString& text, QRgb colour, int size, int weight = QFont::Normal) {
    auto* label = bits::plainLabel(text, nullptr);
    label->setFont(bits::familyFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(zovuPartsInk(colour).name()));
    return label;
}

// A text from outside (a title, a description) in at most `lines` lines, broken inside a word
// that is longer than the line and cut with an ellipsis, so that it never widens its card.
QLabel* zovuPartsOutsideLabel(const QString& text, QRgb colour, int size, int lines) {
    auto* label = new ui::TextLabel(text, lines);
    // Text typed by people may contain angle brackets; as plain text these are shown and not read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(bits::familyFont(size));
    label->setInk(zovuPartsInk(colour));
    return label;
}

// Stacks the widgets and takes them over: addWidget() makes them children of the box. The margins
// are zero so that columns inside cards do not add up their borders.
QWidget* zovuPartsColumn(const std::vector<QWidget*>& items, int spacing = 8) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* w : items)
        column->addWidget(w);
    return box;
}

// The stretch at the end takes up the spare width, so the widgets stay together at the left. An
// empty list is allowed and gives an empty row.
QWidget* zovuPartsRow(const std::vector<QWidget*>& items) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* w : items)
        row->addWidget(w);
    row->addStretch(1);
    return box;
}

// A gap as a widget, because the pages return a list of widgets and have no layout of their own to
// add spacing to.
QWidget* zovuPartsSpace(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// The glyph is drawn in the deep ink and the accent goes to the card, whereas zovuTile() below
// draws the glyph in the accent itself. An empty onTap leaves the card without an action.
FamilyActionCard* zovuPartsCard(const QString& name, const QString& title, const QString& subtitle,
                                const char* glyph, QRgb accent, std::function<void()> onTap) {
    auto* card = new FamilyActionCard(title, subtitle, zovuPartsIcon(glyph, zovu::kDeep),
                                      std::move(onTap), zovuPartsInk(accent));
    card->setObjectName(name);
    return card;
}

// A mission without an activity gives an empty value, and the picture then has just the visual id
// and the home-task flag to go by.
FamilyPictureActivity zovuPartsActivity(const ZovuMission& mission) {
    if (!mission.activity)
        return {};
    return {mission.activity->kind, mission.activity->game.value_or(QString())};
}

// A card's details are made when it first opens: a list of many cards makes only headers.
ZovuExpandableCard* zovuPartsLazyCard(ZovuExpandableCardOptions o,
                                      std::function<QWidget*()> details) {
    // A card that is already the open one of its group gets its details now, since no tap will
    // come to have them made.
    const bool open = o.group && o.group->openId() == o.id;
    if (open)
        o.details = details();
    auto* card = new ZovuExpandableCard(std::move(o));
    if (open)
        return card;
    // Called by up to four signals; the test for existing details makes the first call count and
    // the others do nothing.
    const auto make = [card, details] {
        if (!card->details())
            card->setDetails(details());
    };
    // The header and its "+" both open the card; either makes the details before it opens.
    for (QAbstractButton* opener :
         {static_cast<QAbstractButton*>(card->header()), card->toggleButton()}) {
        // A press comes before the click that opens the card, so the contents are there in time.
        // The clicked connection covers a click that arrives without a press. With the card as
        // context, both connections end when it is destroyed.
        QObject::connect(opener, &QAbstractButton::pressed, card, make);
        QObject::connect(opener, &QAbstractButton::clicked, card, make);
    }
    return card;
}

// A mission card's details follow whether the hub can act, is opening an activity and has its
// home confirmed; a refresh flips all three. They are made again inside their card when that
// state changes, so the card, its header and its place in the list stay as they are.
class ZovuMissionCardDetails : public QWidget {
public:
    // The state passed in must describe the hub at this very moment, because make_() runs here as
    // well. With an older state, follow() would compare against something the contents do not
    // show.
    ZovuMissionCardDetails(QString state, std::function<QWidget*()> make)
        : state_(std::move(state)), make_(std::move(make)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(make_());
    }

    // Called on every refresh for a reused card, so the usual case of an unchanged state returns
    // at once and leaves buttons and focus alone.
    void follow(const QString& state) {
        if (state == state_)
            return;
        state_ = state;
        // takeAt() takes the item out of the layout but leaves the widget a child of this one, so
        // both have to be dealt with separately.
        if (QLayoutItem* old = layout()->takeAt(0)) {
            // Later: the tap that led here may still be running in one of its buttons.
            if (QWidget* w = old->widget()) {
                // Focus left in a button that goes would move on to the next widget, and the
                // list would scroll to it; the card's header keeps it instead.
                if (w->isAncestorOf(QApplication::focusWidget()))
                    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
                        if (auto* card = qobject_cast<ZovuExpandableCard*>(p)) {
                            // The walk upwards ends at the nearest enclosing card. Focus has to
                            // move before the old contents are hidden, since hiding a focused
                            // widget is what makes Qt pass the focus on.
                            card->header()->setFocus(Qt::OtherFocusReason);
                            break;
                        }
                // Hidden and detached now, the old contents leave the card at once, while the
                // object itself lives on until control is back in the event loop.
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            // An item removed with takeAt() belongs to the caller; deleting it does not delete the
            // widget it held.
            delete old;
        }
        // The new contents become the single item of the layout again, which is what the next
        // takeAt(0) relies on.
        layout()->addWidget(make_());
    }

private:
    // The action state for which the present contents were made.
    QString state_;
    // Kept for the life of the widget, as it is called again after a change of state; what it
    // captures must stay valid that long.
    std::function<QWidget*()> make_;
};

// Packs the three flags into digits: "101" means that the hub can act, is not launching and is
// confirmed. If the buttons come to depend on another hub state, it has to be added here, or
// opened details would keep showing the old one.
QString zovuMissionActionState(ZovuHub& hub) {
    const ZovuController& c = hub.controller();
    return QString::number(int(c.canAct())) + QString::number(int(hub.launching())) +
           QString::number(int(c.confirmed()));
}

// ---- the parent's pages ----------------------------------------------------------------------

class ZovuParentHomePage : public ZovuHubPage {
public:
    // Builds the parent's start page afresh from the hub's present figures. The cards for the
    // family's learning, for reviews and for requests appear only when there is something behind
    // them.
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        out.push_back(zovuHeading(hub.tr(QStringLiteral("Missions & rewards"))));
        out.push_back(zovuMuted(hub.tr(QStringLiteral(
            "Set a mission. Check the result. Let your player choose a Family Reward."))));
        ParentZovuBudgetInput budget;
        budget.budget = hub.allowance();
        budget.earned = hub.balance();
        budget.childName = hub.childName();
        // True just when a home is held that is not confirmed. With no home at all there is no
        // earlier figure to mark as last confirmed.
        budget.lastConfirmed = c.home() && !c.confirmed();
        budget.onTap = [&hub] { hub.go(zovu_tab::kZovu); };
        auto* banner = new ParentZovuBudgetBanner(std::move(budget));
        banner->setObjectName(QStringLiteral("parent-budget-banner"));
        out.push_back(banner);
        out.push_back(zovuPartsCard(
            QStringLiteral("parent-home-missions"), hub.tr(QStringLiteral("Missions")),
            hub.tr(QStringLiteral("Track progress and approve completed home tasks.")), "gaming",
            zovu::kSky, [&hub] { hub.go(zovu_tab::kMissions); }));
        out.push_back(zovuPartsCard(
            QStringLiteral("parent-home-rewards"), hub.tr(QStringLiteral("Family Rewards")),
            hub.tr(QStringLiteral("Manage the rewards players can buy with earned Raviz.")),
            "surprise", zovu::kPeach, [&hub] { hub.go(zovu_tab::kRewards); }));
        out.push_back(zovuPartsCard(
            QStringLiteral("parent-home-raviz"), hub.tr(QStringLiteral("Raviz")),
            hub.tr(QStringLiteral("See your parent budget and this player’s earned balance.")),
            "star", zovu::kLavender, [&hub] { hub.go(zovu_tab::kZovu); }));
        // Both learning cards depend on a family id, so a hub without one leaves them out instead
        // of showing cards that lead nowhere.
        if (hub.arguments().familyId) {
            out.push_back(zovuPartsCard(
                QStringLiteral("parent-home-packs"), QStringLiteral("Learning packs"),
                QStringLiteral("Add skill adventures and checks for ") + hub.childName(),
                "homework", zovu::kSky, [&hub] { hub.learningAdult(QStringLiteral("packs")); }));
            out.push_back(zovuPartsCard(
                QStringLiteral("parent-home-progress"), QStringLiteral("Learning progress"),
                QStringLiteral("Practice, checks and guidance for ") + hub.childName(), "choice",
                zovu::kLavender, [&hub] { hub.learningAdult(QStringLiteral("insights")); }));
        }
        out.push_back(zovuButton(
            QStringLiteral("parent-home-create"),
            hub.tr(QStringLiteral("Create mission or reward")), true,
            [&hub] { hub.go(zovu_tab::kCreate); }, !hub.commandsBlocked()));
        // Counted from the hub's own review list. At zero the card is left out, so an empty queue
        // takes no space on the page.
        const int reviews = int(hub.reviews().size());
        if (reviews > 0) {
            auto* d =
                new ZovuDestination(hub.tr(QStringLiteral("Mission reviews")),
                                    QString::number(reviews) + u' ' +
                                        hub.tr(QStringLiteral("waiting for your approval")),
                                    zovuPartsIcon("homework"), zovuPartsInk(zovu::kSky), [&hub] {
                                        // The filter is set before the tab changes, so that the
                                        // missions page is built with the incomplete missions,
                                        // where the reviews are.
                                        hub.setMissionFilter(zovu_filter::kIncomplete);
                                        hub.go(zovu_tab::kMissions);
                                    });
            d->setObjectName(QStringLiteral("parent-home-reviews"));
            out.push_back(d);
        }
        // Works like the reviews above, but leads to the rewards tab and needs no filter.
        const int requests = int(hub.pendingRewards().size());
        if (requests > 0) {
            auto* d = new ZovuDestination(hub.tr(QStringLiteral("Reward requests")),
                                          QString::number(requests) + u' ' +
                                              hub.tr(QStringLiteral("waiting for your approval")),
                                          zovuPartsIcon("surprise"), zovuPartsInk(zovu::kPeach),
                                          [&hub] { hub.go(zovu_tab::kRewards); });
            d->setObjectName(QStringLiteral("parent-home-requests"));
            out.push_back(d);
        }
        out.push_back(zovuPartsSpace(14));
        out.push_back(recentCard(hub));
        return out;
    }

private:
    // A short look at the history: up to two rows and a button to the full list. The details are
    // made even for a closed card, as they are few.
    static QWidget* recentCard(ZovuHub& hub) {
        const auto& home = hub.controller().home();
        // The copy stands in as an empty list when there is no home, so the code below needs no
        // further null test.
        const QList<ZovuHistoryMoment> history = home ? home->history : QList<ZovuHistoryMoment>{};
        std::vector<QWidget*> details;
        if (history.isEmpty())
            details.push_back(
                zovuMuted(QStringLiteral("Confirmed missions and rewards will appear here.")));
        // size() is wider than int, hence the explicit type of min. With 5 moments two rows are
        // made, with 1 a single row, and with none the loop does not run.
        for (int i = 0; i < std::min<int>(2, int(history.size())); ++i)
            details.push_back(zovuHistoryRow(history[i]));
        auto* open = zovuButton(QStringLiteral("recent-open-history"),
                                QStringLiteral("Open activity history"), false,
                                [&hub] { zovuHistory(hub); });
        details.push_back(open);
        ZovuExpandableCardOptions o;
        o.id = QStringLiteral("recent");
        o.title = QStringLiteral("Recent little wins");
        // Counts the whole history held by the home and not the rows shown: with 5 moments the
        // card says "5 recent moments" above two rows.
        o.status = history.isEmpty()
                       ? QStringLiteral("Their next achievement starts here")
                       : QString::number(history.size()) + QStringLiteral(" recent moments");
        // The group records which card is open, found by the id set above, so the id has to differ
        // from those of the other cards in it.
        o.group = hub.cardGroup();
        o.icon = zovuPartsIcon("star", zovu::kLavender);
        o.accent = zovuPartsInk(zovu::kLavender);
        o.details = zovuPartsColumn(details, 0);
        auto* card = new ZovuExpandableCard(std::move(o));
        card->setObjectName(QStringLiteral("recent"));
        return card;
    }
};

class ZovuRavizPage : public ZovuHubPage {
public:
    // Shows two separate wallets: the parent's allowance, which funds missions, and the balance
    // the child has earned.
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuController& c = hub.controller();
        const auto& home = c.home();
        // Marks both wallets as showing earlier figures; a missing home is not marked, since it
        // has none.
        const bool last = home && !c.confirmed();
        std::vector<QWidget*> out;
        out.push_back(zovuHeading(hub.tr(QStringLiteral("Raviz"))));
        out.push_back(zovuMuted(hub.tr(QStringLiteral(
            "Your budget funds mission bonuses. Players use earned Raviz for Family Rewards."))));
        ZovuWalletInput parent;
        parent.amount = hub.allowance();
        parent.parentWallet = true;
        parent.lastConfirmed = last;
        // The note adds up what the open missions promise for one completion each; without a home
        // it says 0.
        parent.note = QString::number(home ? zovuOpenMissionTotal(*home) : 0) + u' ' +
                      hub.tr(QStringLiteral("Raviz per completion across open missions"));
        auto* parentCard = new ZovuWalletCard(std::move(parent));
        parentCard->setObjectName(QStringLiteral("zovu-parent-wallet"));
        out.push_back(parentCard);
        ZovuWalletInput player;
        player.amount = hub.balance();
        player.title = hub.childName();
        player.lastConfirmed = last;
        auto* playerCard = new ZovuWalletCard(std::move(player));
        playerCard->setObjectName(QStringLiteral("zovu-player-wallet"));
        out.push_back(playerCard);
        // Given neither an action nor the enabled flag, the button is there to be read and cannot
        // be tapped.
        out.push_back(zovuButton(QStringLiteral("zovu-top-up"),
                                 hub.tr(QStringLiteral("Top Up — Coming Soon")), false, {}, false));
        // The panel depends on what the home offers, and the button in it on whether a command can
        // go now. After a loss of connection the offer can therefore stay visible with its button
        // disabled.
        if (home && home->capabilities.initialAllowance) {
            auto* claim = zovuButton(
                QStringLiteral("zovu-receive-raviz"), hub.tr(QStringLiteral("Receive Raviz")), true,
                [&hub] { hub.send(ZovuCommand::allowanceClaim()); }, c.canAct());
            auto* panel = new ZovuPanel(zovuPartsColumn(
                {zovuPartsLabel(hub.tr(QStringLiteral("Starter Raviz available")), zovu::kText, 15,
                                QFont::ExtraBold),
                 zovuMuted(hub.tr(QStringLiteral(
                     "Claim the existing starter allowance for your parent budget. Players earn "
                     "it through missions."))),
                 claim}));
            panel->setObjectName(QStringLiteral("zovu-starter"));
            out.push_back(panel);
        }
        out.push_back(zovuButton(QStringLiteral("zovu-activity-history"),
                                 hub.tr(QStringLiteral("Activity history")), false,
                                 [&hub] { zovuHistory(hub); }));
        out.push_back(zovuButton(QStringLiteral("zovu-worlds-help"),
                                 hub.tr(QStringLiteral("How Raviz and Razur work")), false,
                                 [&hub] { zovuWorldsHelp(hub); }));
        return out;
    }
};

class ZovuCreatePage : public ZovuHubPage {
public:
    // Offers the two forms. The cards look the same in every state, so the condition is tested
    // inside their callbacks.
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuController& c = hub.controller();
        // Captured by value in both callbacks: a tap is judged by the state at the time the page
        // was built, and a change takes effect with the next build.
        const bool open = !hub.commandsBlocked() && !c.removed();
        std::vector<QWidget*> out;
        out.push_back(zovuHeading(hub.tr(QStringLiteral("What would you like to create?")), 26));
        out.push_back(
            zovuMuted(hub.tr(QStringLiteral("Choose one. The next screen is the complete form."))));
        auto* mission = zovuPartsCard(
            QStringLiteral("parent-create-mission"), hub.tr(QStringLiteral("Create mission")),
            hub.tr(QStringLiteral(
                "Choose an Arcade game, level and language. Attach Raviz for completion.")),
            "gaming", zovu::kSky, [&hub, open] {
                if (open)
                    hub.createMission();
            });
        out.push_back(mission);
        auto* reward = zovuPartsCard(
            QStringLiteral("parent-create-reward"), hub.tr(QStringLiteral("Create Family Reward")),
            hub.tr(QStringLiteral(
                "Add a treat or privilege your player can request with earned Raviz.")),
            "surprise", zovu::kPeach, [&hub, open] {
                if (open)
                    hub.createReward();
            });
        out.push_back(reward);
        out.push_back(zovuPartsSpace(10));
        out.push_back(zovuMuted(
            hub.tr(QStringLiteral("Centre lessons stay in your Centre’s Vadevera Varuv.")), 12));
        return out;
    }
};

class ZovuMissionsPage : public ZovuHubPage {
public:
    // Builds the list in three parts: the head, which is reused while its signature is the same,
    // then as many cards as the hub allows in this pass, and last what follows the list.
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuController& c = hub.controller();
        const auto& home = c.home();
        std::vector<QWidget*> out;
        const bool blocked = hub.commandsBlocked();
        const bool catalogue = home && home->capabilities.catalogue;
        // Must hold everything the head displays: filter, blocked state, catalogue and language.
        // Something shown there but missing here would stay out of date, because reuse() would
        // return the old head.
        const QString signature = hub.missionFilter() + QString::number(int(blocked)) +
                                  QString::number(int(catalogue)) +
                                  QString::number(int(hub.copy().isAfrikaans()));
        out.push_back(
            hub.reuse(QStringLiteral("missions-head"), signature, [&hub, blocked, catalogue] {
                return zovuPartsColumn(head(hub, blocked, catalogue), 12);
            }));
        // The list holds pointers to missions kept elsewhere, so they are used within this call
        // alone; the cards copy the missions they need later.
        const QList<const ZovuMission*>& listed = hub.listedMissions();
        // An empty list proves nothing before it is confirmed. The parent is asked to connect, or
        // told that a check is running, instead of reading that there are no missions.
        if (listed.isEmpty() && !c.confirmed()) {
            out.push_back(zovuUnconfirmed(hub, QStringLiteral("missions")));
        } else if (listed.isEmpty()) {
            // These words serve the running filter; the other two filters replace them below.
            QString title = QStringLiteral("Room for a little adventure");
            QString message = QStringLiteral("Missions appear here when they are assigned.");
            if (hub.missionFilter() == zovu_filter::kIncomplete) {
                title = QStringLiteral("No incomplete missions");
                message = QStringLiteral("Missions needing approval or attention appear here.");
            } else if (hub.missionFilter() == zovu_filter::kCompleted) {
                title = QStringLiteral("No completed missions yet");
                message = QStringLiteral("Checked completions and their Zovu awards appear here.");
            }
            auto* empty = new ZovuEmpty(hub.tr(title), hub.tr(message), zovuPartsIcon("star"));
            empty->setObjectName(QStringLiteral("missions-empty"));
            out.push_back(empty);
        }
        // The hub may allow fewer cards than are listed, which spreads the work of a long list
        // over several builds.
        const int made = hub.cardsToMake(int(listed.size()));
        for (int i = 0; i < made; ++i)
            out.push_back(zovuMissionCard(hub, *listed[i]));
        // With 30 missions and 12 cards made, the page ends after the twelfth. Requests and the
        // "More missions" button would otherwise stand in the middle of the list and move down as
        // it grows.
        if (made < listed.size())
            return out;
        // Requests wait for the parent's answer just as the missions under this filter may, so
        // they are listed below them.
        if (hub.missionFilter() == zovu_filter::kIncomplete) {
            out.push_back(new ZovuSection(hub.tr(QStringLiteral("Reward requests"))));
            for (const ZovuRedemption& r : hub.pendingRewards())
                out.push_back(zovuRedemptionCard(hub, r));
        }
        // A cursor means that the service holds further missions beyond those loaded. The button
        // is shown even when it cannot be used, so the parent can see that the list goes on.
        if (home && home->missions.nextCursor)
            out.push_back(zovuButton(
                QStringLiteral("more-missions"), hub.tr(QStringLiteral("More missions")), false,
                [&hub] { hub.more(ZovuSectionKind::missions); }, c.canAct()));
        return out;
    }

private:
    // The flags come in as arguments and are not asked for again, so that the head matches the
    // signature it is stored under.
    static std::vector<QWidget*> head(ZovuHub& hub, bool blocked, bool catalogue) {
        std::vector<QWidget*> out;
        std::vector<QWidget*> chips;
        for (const QString& filter :
             {zovu_filter::kRunning, zovu_filter::kIncomplete, zovu_filter::kCompleted}) {
            auto* chip = new QPushButton(hub.tr(filter));
            // Uses the untranslated filter word, so the name is the same in both languages.
            chip->setObjectName(QStringLiteral("missions-filter-") + filter);
            chip->setCheckable(true);
            // The chips do not keep the choice themselves. A click goes to the hub, and the new
            // filter changes the signature, so the next build makes chips with the right one
            // checked.
            chip->setChecked(hub.missionFilter() == filter);
            chip->setMinimumHeight(48);
            chip->setProperty("zovuChip", true);
            QObject::connect(chip, &QPushButton::clicked, chip,
                             [&hub, filter] { hub.setMissionFilter(filter); });
            chips.push_back(chip);
        }
        out.push_back(zovuPartsRow(chips));
        out.push_back(new PlayerSectionHeader(
            PlayerSectionKind::family, hub.tr(QStringLiteral("Parent missions")),
            hub.tr(QStringLiteral("Raviz are the mission bonus. Eligible learning can also earn "
                                  "its normal Razur."))));
        out.push_back(
            zovuHeading(hub.tr(QStringLiteral("Set missions. Help them earn Raviz.")), 22));
        out.push_back(zovuMuted(hub.tr(QStringLiteral(
            "Choose learning practice and add a Raviz bonus. Home tasks are optional."))));
        out.push_back(zovuButton(
            QStringLiteral("create-mission"), hub.tr(QStringLiteral("Create mission")), true,
            [&hub] { hub.createMission(); }, !blocked));
        if (catalogue)
            out.push_back(zovuButton(
                QStringLiteral("mission-ideas"), hub.tr(QStringLiteral("Mission ideas")), false,
                [&hub] { hub.createMission(); }, !blocked));

        return out;
    }
};

class ZovuParentRewardsPage : public ZovuHubPage {
public:
    // Leads to the shared team shop and, where older rewards of this child exist, to their sheet.
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuController& c = hub.controller();
        const auto& home = c.home();
        std::vector<QWidget*> out;
        // Stays empty while the controller is locked, and the card is then shown without an
        // action.
        std::function<void()> shop;
        if (!c.locked())
            shop = [&hub] { hub.teamShop(); };
        out.push_back(zovuPartsCard(QStringLiteral("rewards-team-shop"),
                                    QStringLiteral("My Team’s shop"),
                                    QStringLiteral("Add once. Every player can save for it."),
                                    "treat", zovu::kLavender, std::move(shop)));
        // Past requests alone are enough to show the card, since a request can remain after its
        // reward is no longer listed.
        if (home && (!home->rewards.items.isEmpty() || !home->redemptions.items.isEmpty()))
            out.push_back(zovuPartsCard(QStringLiteral("rewards-earlier"),
                                        QStringLiteral("Earlier player rewards"),
                                        QStringLiteral("Manage existing rewards and requests"),
                                        "calendar", zovu::kSky, [&hub] {
                                            // The sheet gets a function and not finished widgets,
                                            // so zovuGalaxy() reads the state of the moment
                                            // whenever the contents are built.
                                            hub.detail(QStringLiteral("Earlier player rewards"),
                                                       [&hub] { return zovuGalaxy(hub); });
                                        }));
        return out;
    }
};

} // namespace

// ---- shared pieces ---------------------------------------------------------------------------

QWidget* zovuMissionCardMade(ZovuHub& hub, const ZovuMission& mission);

// Sets the text as accessible name too, so a screen reader reads the heading as written.
QWidget* zovuHeading(const QString& text, int size) {
    auto* label = zovuPartsLabel(text, zovu::kText, size, QFont::ExtraBold);
    label->setAccessibleName(text);
    return label;
}

QWidget* zovuMuted(const QString& text, int size) {
    return zovuPartsLabel(text, zovu::kMuted, size);
}

// The common button of these pages in two looks: filled for the main action, flat text for the
// others. Both have a minimum height of 48 for easy tapping.
QPushButton* zovuButton(const QString& name, const QString& text, bool filled,
                        std::function<void()> onTap, bool enabled) {
    // "&&": a button's single "&" would mark a shortcut letter.
    auto* b = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")));
    b->setObjectName(name);
    b->setMinimumHeight(48);
    // A button without a callback is disabled whatever the caller asked for, so it cannot look
    // tappable and do nothing.
    b->setEnabled(enabled && onTap);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: #B6A0FF; color: #101425; "
                                             "border-radius: 18px; padding: 0 20px; font-weight: "
                                             "700; } QPushButton:disabled { background: #5B5480; }")
                            : QStringLiteral("QPushButton { background: transparent; color: "
                                             "#B6A0FF; border: none; padding: 0 8px; font-weight: "
                                             "700; text-align: left; } QPushButton:disabled { "
                                             "color: #64738D; }"));
    // Calling an empty std::function would throw, hence the test. The lambda keeps its own copy of
    // the callback and drops the checked flag that clicked() carries.
    if (onTap)
        QObject::connect(b, &QPushButton::clicked, b, [onTap] { onTap(); });
    return b;
}

// An empty glyph gives a card without an icon; otherwise the glyph and the card share the accent
// colour.
QWidget* zovuTile(const QString& name, const QString& title, const QString& subtitle,
                  std::function<void()> onTap, QRgb accent, const QString& glyph) {
    const QColor ink = QColor::fromRgba(accent);
    auto* card = new FamilyActionCard(title, subtitle,
                                      glyph.isEmpty() ? QIcon() : familyGlyphIcon(glyph, ink),
                                      std::move(onTap), ink);
    card->setObjectName(name);
    return card;
}

// An unknown amount is shown as a dash so that it is not taken for zero. An amount of 25 with the
// label "Raviz to use" reads "25 Raviz to use".
QWidget* zovuStarPill(std::optional<qint64> amount, const QString& label) {
    const QString text = (amount ? QString::number(*amount) : QStringLiteral("—")) + u' ' + label;
    auto* pill = zovuPartsLabel(text, zovu::kPeach, 13, QFont::Bold);
    pill->setObjectName(QStringLiteral("zovu-star-pill"));
    // This replaces the style sheet set by zovuPartsLabel() as a whole, which is why the text
    // colour is given again.
    pill->setStyleSheet(QStringLiteral("color: #FFBD9A; background: rgba(255, 189, 154, 0.18); "
                                       "border-radius: 12px; padding: 4px 12px;"));
    // Maximum keeps the pill as wide as its text; in a column it would otherwise be stretched over
    // the full width.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// The section is a plain word set into the sentence, for example "missions" in "Connect to see
// your confirmed missions." While loading, the text says that a check is running.
QWidget* zovuUnconfirmed(ZovuHub& hub, const QString& section) {
    const QString text =
        hub.controller().loading()
            ? QStringLiteral("Checking your ") + section +
                  QStringLiteral("… You can keep exploring.")
            : QStringLiteral("Connect to see your confirmed ") + section + QStringLiteral(".");
    auto* label = zovuMuted(text, 12);
    label->setObjectName(QStringLiteral("zovu-unconfirmed"));
    return label;
}

// The same status has different words for parent and child, so the view is passed along before
// translation.
QString zovuMissionStatus(ZovuHub& hub, const ZovuMission& mission) {
    return hub.tr(zovuMissionStatusWord(mission, hub.childView()));
}

// Sums up a finished mission for its card and its detail sheet. The award and the time are
// optional parts; the rest is shown for every completed mission.
QWidget* zovuCompletionSummary(ZovuHub& hub, const ZovuMission& mission) {
    std::vector<QWidget*> items;
    std::vector<QWidget*> chips;
    auto* checked =
        zovuPartsLabel(QStringLiteral("✓ ") + hub.tr(QStringLiteral("Completed · checked")),
                       0xFF7DE2BD, 13, QFont::Bold);
    checked->setObjectName(QStringLiteral("completion-checked"));
    chips.push_back(checked);
    // If no award is known the chip is left out. A zero here would say that the mission paid
    // nothing.
    if (const auto awarded = ZovuMissionPresentation(mission).awardedNovas())
        chips.push_back(zovuPartsLabel(QString::number(*awarded) + u' ' +
                                           hub.tr(QStringLiteral("Raviz awarded")),
                                       zovu::kPeach, 13, QFont::Bold));
    items.push_back(zovuPartsRow(chips));
    if (const auto at = zovuCompletionMoment(mission)) {
        auto* time = zovuMuted(*at, 13);
        time->setObjectName(QStringLiteral("completion-time"));
        items.push_back(time);
    }
    items.push_back(zovuMuted(hub.tr(QStringLiteral("Use earned Raviz in Rewards."))));
    items.push_back(
        zovuMuted(hub.tr(QStringLiteral("Redemptions are tracked separately in Rewards."))));
    // Tells the parent that the summary comes from an earlier confirmation and may have changed
    // since.
    if (!hub.controller().confirmed())
        items.push_back(zovuPartsLabel(hub.tr(QStringLiteral("Last confirmed")), zovu::kPeach, 13));
    auto* box = zovuPartsColumn(items, 4);
    box->setObjectName(QStringLiteral("completion-summary"));
    return box;
}

// Turns the controls that zovuMissionControls() allows into widgets, in the order it gives them.
// Which actions fit a mission is decided there; here they get their words and commands. The
// callbacks hold a copy of the mission, since the one passed in may be gone by the time of a tap.
std::vector<QWidget*> zovuMissionActions(ZovuHub& hub, const ZovuMission& mission, bool detail) {
    const ZovuController& c = hub.controller();
    const bool can = c.canAct();
    const ZovuMissionCopy words = zovuMissionCopyOf(mission, hub.copy().isAfrikaans());
    // Used in the approval button and its question; an unknown amount shows as a dash in both.
    const QString stars = mission.stars ? QString::number(*mission.stars) : QStringLiteral("—");
    std::vector<QWidget*> out;
    for (const ZovuMissionControl control : zovuMissionControls(mission, hub.childView(), detail)) {
        switch (control) {
        case ZovuMissionControl::start:
            // While an activity is opening, the button says so and is disabled, which keeps a
            // second start from being sent. The card follows this through
            // zovuMissionActionState().
            out.push_back(zovuButton(
                QStringLiteral("mission-start"),
                hub.launching() ? QStringLiteral("Opening your activity…") : words.start(), true,
                [&hub, mission] { hub.startMission(mission); }, can && !hub.launching()));
            break;
        case ZovuMissionControl::finished:
            out.push_back(zovuButton(
                QStringLiteral("mission-finished"), hub.tr(QStringLiteral("I finished")), false,
                [&hub, mission] { hub.send(ZovuCommand::missionDone(mission)); }, can));
            break;
        // A note in place of a button: the parent reads where the mission is opened and has
        // nothing to tap.
        case ZovuMissionControl::kidModeNote: {
            auto* note = zovuMuted(QStringLiteral("Your child opens this mission in Kid Mode on "
                                                  "this phone or on a connected device."),
                                   12);
            note->setObjectName(QStringLiteral("mission-kid-note"));
            out.push_back(note);
            break;
        }
        // Approval moves Raviz from the allowance to the child, so the hub asks first. With 20
        // Raviz the button reads "Approve 20 Raviz", and the question names the same amount and
        // the child.
        case ZovuMissionControl::approve: {
            const QString message = QStringLiteral("Move ") + stars +
                                    QStringLiteral(" Raviz from parent allowance to ") +
                                    hub.childName() + QStringLiteral("’s earned Raviz?");
            out.push_back(zovuButton(
                QStringLiteral("mission-approve"),
                QStringLiteral("Approve ") + stars + QStringLiteral(" Raviz"), true,
                [&hub, mission, message] {
                    hub.confirm(ZovuCommand::missionReview(mission, true),
                                QStringLiteral("Approve mission?"), message);
                },
                can));
            break;
        }
        // The same command as approval with false, sent at once without a question.
        case ZovuMissionControl::notYet:
            out.push_back(zovuButton(
                QStringLiteral("mission-not-yet"), QStringLiteral("Not yet"), false,
                [&hub, mission] { hub.send(ZovuCommand::missionReview(mission, false)); }, can));
            break;
        case ZovuMissionControl::check:
            out.push_back(zovuButton(
                QStringLiteral("mission-check"), QStringLiteral("Check completion"), false,
                [&hub, mission] {
                    // The hub is told which mission the outcome belongs to before the check
                    // starts, so that its result has a mission to be shown with.
                    hub.setOutcomeMission(mission);
                    hub.verifyOutcome(mission);
                },
                can));
            break;
        // Asks first, because the command carries the mission's id without an occurrence: it ends
        // the repeats to come and not just the one on this card.
        case ZovuMissionControl::cancel:
            out.push_back(zovuButton(
                QStringLiteral("mission-cancel"), QStringLiteral("Cancel mission"), false,
                [&hub, mission] {
                    hub.confirm(ZovuCommand::missionCancel(mission.id),
                                QStringLiteral("Cancel mission?"),
                                QStringLiteral("Future repeats stop. Earned Raviz stay saved."));
                },
                can));
            break;
        }
    }
    return out;
}

// Returns the kept card if nothing on it has changed, or has a new one made. An unchanged card
// keeps its place, and whether it is open, through a refresh.
QWidget* zovuMissionCard(ZovuHub& hub, const ZovuMission& mission) {
    // These facts decide whether the old card may stay. A field that the card shows but that is
    // missing here would go stale, and one added without need would rebuild cards more often.
    const QStringList facts{
        mission.key(),
        mission.title,
        mission.description,
        mission.status,
        mission.verification,
        mission.stars ? QString::number(*mission.stars) : QString(),
        mission.repeatDays ? QString::number(*mission.repeatDays) : QString(),
        mission.visualId.value_or(QString()),
        mission.activity ? mission.activity->kind + mission.activity->game.value_or(QString())
                         : QString(),
        QString::number(int(hub.copy().isAfrikaans())) + QString::number(int(hub.childView()))};
    // The separator is a control character not expected in texts. Without it "ab" and "c" would
    // join to the same string as "a" and "bc", and a change could go unnoticed.
    QWidget* card = hub.reuse(QStringLiteral("mission:") + mission.key(), facts.join(u'\x1f'),
                              [&hub, mission] { return zovuMissionCardMade(hub, mission); });
    // Details exist once the card has been opened; before that the cast gives null and there is
    // nothing to follow. It is a dynamic_cast because the class has no Q_OBJECT macro, which
    // qobject_cast needs.
    if (auto* made = qobject_cast<ZovuExpandableCard*>(card))
        if (auto* details = dynamic_cast<ZovuMissionCardDetails*>(made->details()))
            details->follow(zovuMissionActionState(hub));
    return card;
}

// Makes the header now and passes the details on as a function, which zovuPartsLazyCard() calls at
// the first opening.
QWidget* zovuMissionCardMade(ZovuHub& hub, const ZovuMission& mission) {
    const ZovuMissionCopy words = zovuMissionCopyOf(mission, hub.copy().isAfrikaans());
    const QString status = zovuMissionStatus(hub, mission);
    // The first line holds type and reward, the second checker and status. A pending mission
    // leaves out the checker, and the repeat suffix follows on the second line.
    QString line = words.type() + QStringLiteral(" · ") + words.reward() + u'\n';
    line +=
        mission.status == u"PENDING" ? status : words.checker() + QStringLiteral(" · ") + status;
    line += zovuRepeatSuffix(mission);
    // The occurrence is part of the id, so repeats of one mission are separate cards in the group:
    // mission "m7" gives "mission-m7-3" for occurrence 3 and "mission-m7-null" without one.
    const QString id =
        QStringLiteral("mission-") + mission.id + u'-' +
        (mission.occurrence ? QString::number(*mission.occurrence) : QStringLiteral("null"));
    // The closures run long after this call has returned, so they take a copied pointer to the hub
    // and a copy of the mission.
    ZovuHub* h = &hub;
    const auto details = [h, mission] {
        ZovuHub& hub = *h;
        const ZovuMissionCopy words = zovuMissionCopyOf(mission, hub.copy().isAfrikaans());
        std::vector<QWidget*> items;
        // A completed mission shows its result first, above the description.
        if (ZovuMissionPresentation(mission).group() == ZovuMissionGroup::completed)
            items.push_back(zovuCompletionSummary(hub, mission));
        // Two lines keep the card short; the detail sheet shows the description at greater length.
        items.push_back(zovuPartsOutsideLabel(mission.description, zovu::kText, 14, 2));
        items.push_back(zovuMuted(words.instructions(false), 13));
        std::vector<QWidget*> buttons = zovuMissionActions(hub, mission, false);
        buttons.push_back(zovuButton(QStringLiteral("mission-open-details"),
                                     hub.tr(QStringLiteral("Open details")), false,
                                     [h, mission] { zovuMissionDetail(*h, mission); }));
        items.push_back(zovuPartsRow(buttons));
        return zovuPartsColumn(items);
    };
    // Wraps the details so that they can be made again later. The state is read immediately before
    // the constructor makes the contents, so the two agree.
    const auto following = [h, details]() -> QWidget* {
        return new ZovuMissionCardDetails(zovuMissionActionState(*h), details);
    };
    ZovuExpandableCardOptions o;
    o.id = id;
    o.title = mission.title;
    o.status = line;
    o.group = hub.cardGroup();
    // Repeating missions have another icon than single ones, so they can be told apart in a closed
    // list.
    o.icon = zovuPartsIcon(mission.repeatDays ? "outing" : "gaming");
    o.picture = new FamilyPicture(mission.visualId.value_or(QString()), zovuPartsActivity(mission),
                                  words.homeTask(), 52);
    o.accent = zovuPartsInk(mission.status == u"APPROVED" ? 0xFFD4F787 : 0xFFFFBD9A);
    auto* card = zovuPartsLazyCard(std::move(o), following);
    card->setObjectName(id);
    return card;
}

// Opens the sheet with a function that looks up the current form of the mission at each build.
// After an approval or a refresh the sheet shows the new status and actions, while the title stays
// the one it was opened with.
void zovuMissionDetail(ZovuHub& hub, const ZovuMission& item) {
    hub.detail(item.title, [&hub, item] {
        const ZovuMission m = zovuCurrentMission(hub.controller().home(), item);
        const ZovuMissionCopy words = zovuMissionCopyOf(m, hub.copy().isAfrikaans());
        const auto& home = hub.controller().home();
        std::vector<QWidget*> out;
        // Tested on the looked-up mission, so the summary appears in an open sheet once the
        // mission is completed.
        if (ZovuMissionPresentation(m).group() == ZovuMissionGroup::completed)
            out.push_back(zovuCompletionSummary(hub, m));
        out.push_back(zovuPartsOutsideLabel(m.description, zovu::kText, 14, kZovuDetailLines));
        out.push_back(zovuStarPill(m.stars));
        out.push_back(zovuPartsLabel(words.type() + QStringLiteral(" · ") + words.checker(),
                                     zovu::kText, 14, QFont::Bold));
        out.push_back(zovuMuted(words.instructions(hub.childView()), 13));
        // The accuracy counts as confirmed when the mission is approved; a value that is there
        // earlier is not shown.
        if (m.status == u"APPROVED" && m.accuracyPercent) {
            auto* result = zovuPartsLabel(QStringLiteral("Confirmed result: ") +
                                              QString::number(*m.accuracyPercent) +
                                              QStringLiteral("% accuracy"),
                                          0xFF7DE2BD, 14, QFont::Bold);
            result->setObjectName(QStringLiteral("mission-detail-accuracy"));
            out.push_back(result);
        }
        auto* status =
            zovuPartsLabel(zovuMissionStatus(hub, m) + zovuRepeatSuffix(m), zovu::kText, 14);
        status->setObjectName(QStringLiteral("mission-detail-status"));
        out.push_back(status);
        // The due time is worked out with the home's time zone, and without a home the function
        // gets none. A mission without a due moment has no such line.
        if (const auto due = zovuDueMoment(m, home ? home->timeZone : std::nullopt)) {
            auto* line = zovuMuted(QStringLiteral("Due ") + *due, 13);
            line->setObjectName(QStringLiteral("mission-detail-due"));
            out.push_back(line);
        }
        // Changing the picture is the parent's business, is left out for targeted missions, and
        // needs a home that supports pictures.
        if (!hub.childView() && !words.targeted() && home && home->capabilities.visuals)
            out.push_back(zovuButton(QStringLiteral("mission-change-picture"),
                                     QStringLiteral("Change picture"), false,
                                     [&hub, m] { hub.editPicture(m.id, true); }));
        // Passing true asks for the controls of the sheet, which may differ from those on the
        // card.
        std::vector<QWidget*> actions = zovuMissionActions(hub, m, true);
        // Without any action the row is left out, since an empty one would still add the column's
        // spacing.
        if (!actions.empty())
            out.push_back(zovuPartsRow(actions));
        out.push_back(zovuMuted(
            QStringLiteral("Assigned by your parent. Raviz are separate from Razur and XP."), 12));
        return out;
    });
}

// Unlike a mission card this one is made whole on each call, details included, and is not kept by
// hub.reuse().
QWidget* zovuRewardCard(ZovuHub& hub, const ZovuReward& reward) {
    const ZovuController& c = hub.controller();
    std::vector<QWidget*> details;
    details.push_back(zovuPartsOutsideLabel(reward.description, zovu::kText, 14, 2));
    // Copying fills the team shop's form from this reward; the original is not touched here.
    if (c.canAct())
        details.push_back(zovuButton(QStringLiteral("reward-copy"),
                                     QStringLiteral("Copy to My Team’s shop"), false,
                                     [&hub, reward] { hub.teamShop(zovuRewardCopy(reward)); }));
    details.push_back(zovuButton(
        QStringLiteral("reward-open-details"), QStringLiteral("Open reward details"), false,
        [&hub, reward] {
            // The sheet shows the reward as captured with the card, while the capabilities and
            // canAct() are asked again at each build.
            hub.detail(reward.title, [&hub, reward] {
                const ZovuController& ctl = hub.controller();
                const auto& home = ctl.home();
                std::vector<QWidget*> out;
                out.push_back(
                    zovuPartsOutsideLabel(reward.description, zovu::kText, 14, kZovuDetailLines));
                out.push_back(zovuStarPill(reward.stars));
                if (home && home->capabilities.visuals)
                    out.push_back(zovuButton(
                        QStringLiteral("reward-change-picture"), QStringLiteral("Change picture"),
                        false, [&hub, reward] { hub.editPicture(reward.id, false); }));
                // An archived reward has nothing left to archive, so the button is offered for
                // available ones alone.
                if (reward.available() && ctl.canAct())
                    out.push_back(zovuButton(
                        QStringLiteral("reward-archive"), QStringLiteral("Archive reward"), false,
                        [&hub, reward] {
                            hub.confirm(ZovuCommand::rewardArchive(reward.id),
                                        QStringLiteral("Archive reward?"),
                                        QStringLiteral("Existing reward history stays saved."));
                        }));
                return out;
            });
        }));
    ZovuExpandableCardOptions o;
    o.id = QStringLiteral("reward-") + reward.id;
    o.title = reward.title;
    // With 40 Raviz the line reads "40 Raviz · Family reward", or "40 Raviz · Archived" when the
    // reward is no longer available.
    o.status = (reward.stars ? QString::number(*reward.stars) : QStringLiteral("—")) +
               QStringLiteral(" Raviz · ") +
               (reward.available() ? QStringLiteral("Family reward") : QStringLiteral("Archived"));
    o.group = hub.cardGroup();
    o.icon = zovuPartsIcon("surprise");
    o.picture = new FamilyPicture(reward.visualId.value_or(QString()), {}, false, 52);
    o.accent = zovuPartsInk(zovu::kPeach);
    o.details = zovuPartsColumn(details);
    auto* card = new ZovuExpandableCard(std::move(o));
    card->setObjectName(QStringLiteral("reward-") + reward.id);
    return card;
}

// One card for open and answered requests alike: a pending one carries the parent's two answers,
// the others a closing note.
QWidget* zovuRedemptionCard(ZovuHub& hub, const ZovuRedemption& r) {
    const ZovuController& c = hub.controller();
    const QString stars = r.stars ? QString::number(*r.stars) : QStringLiteral("—");
    std::vector<QWidget*> details;
    if (r.status == u"PENDING") {
        std::vector<QWidget*> buttons;
        // If no command can go, the buttons are not made and the row stays empty. The card is made
        // anew with each build, so they appear once the hub can act.
        if (c.canAct()) {
            // Approving spends the child's Raviz, so the amount is named in a question first; "Not
            // yet" below is sent directly.
            const QString message = QStringLiteral("Spend ") + stars +
                                    QStringLiteral(" earned Raviz? You provide the reward.");
            buttons.push_back(
                zovuButton(QStringLiteral("redemption-approve"), QStringLiteral("Approve reward"),
                           true, [&hub, r, message] {
                               hub.confirm(ZovuCommand::redemptionReview(r.id, true),
                                           QStringLiteral("Approve family reward?"), message);
                           }));
            buttons.push_back(
                zovuButton(QStringLiteral("redemption-not-yet"), QStringLiteral("Not yet"), false,
                           [&hub, r] { hub.send(ZovuCommand::redemptionReview(r.id, false)); }));
        }
        details.push_back(zovuPartsRow(buttons));
    } else {
        details.push_back(zovuMuted(QStringLiteral("This family moment stays in your history.")));
    }
    ZovuExpandableCardOptions o;
    // The prefix keeps the id apart from a reward card that may have the same number in the same
    // group.
    o.id = QStringLiteral("redemption-") + r.id;
    o.title = r.title;
    o.status = stars + QStringLiteral(" Raviz · ") + zovuRedemptionStatusText(r.status);
    o.group = hub.cardGroup();
    o.icon = zovuPartsIcon("surprise");
    o.accent = zovuPartsInk(zovu::kPeach);
    o.details = zovuPartsColumn(details);
    auto* card = new ZovuExpandableCard(std::move(o));
    card->setObjectName(QStringLiteral("redemption-") + r.id);
    return card;
}

// Contents of the sheet for the child's own rewards: introduction and balance, the ways to add a
// reward, the rewards, and last the requests. It runs again at each build of the sheet and so
// reads everything from the controller's present home.
std::vector<QWidget*> zovuGalaxy(ZovuHub& hub) {
    const ZovuController& c = hub.controller();
    const auto& home = c.home();
    std::vector<QWidget*> out;
    out.push_back(zovuHeading(hub.tr(QStringLiteral("Family Rewards")), 21));
    out.push_back(zovuMuted(hub.tr(QStringLiteral("Add rewards your player can request with earned "
                                                  "Raviz. You approve each request and provide "
                                                  "the reward."))));
    out.push_back(zovuStarPill(hub.balance(), hub.tr(QStringLiteral("Raviz to use"))));
    const bool blocked = hub.commandsBlocked();
    out.push_back(zovuButton(
        QStringLiteral("create-family-reward"), hub.tr(QStringLiteral("Create Family Reward")),
        true, [&hub] { hub.createReward(); }, !blocked));
    // Shown when the home offers a catalogue. zovuRewardIdeas() tests this again, because the home
    // may have changed by the time of the tap.
    if (home && home->capabilities.catalogue)
        out.push_back(zovuButton(
            QStringLiteral("reward-ideas"), hub.tr(QStringLiteral("Reward ideas")), false,
            [&hub] { zovuRewardIdeas(hub); }, !blocked));
    const QList<ZovuReward> rewards = home ? home->rewards.items : QList<ZovuReward>{};
    // An empty list has two meanings: not yet confirmed, where the parent is asked to connect, or
    // confirmed as empty, where the page invites to create a reward.
    if (rewards.isEmpty() && !c.confirmed())
        out.push_back(zovuUnconfirmed(hub, QStringLiteral("rewards")));
    else if (rewards.isEmpty())
        out.push_back(new ZovuEmpty(QStringLiteral("A galaxy of possibilities"),
                                    QStringLiteral("Create a home reward or a shared family "
                                                   "moment.")));
    for (const ZovuReward& r : rewards)
        out.push_back(zovuRewardCard(hub, r));
    // Rewards and requests are loaded in separate portions, each with its own cursor, so each has
    // its own button and names its section to the hub.
    if (home && home->rewards.nextCursor)
        out.push_back(zovuButton(
            QStringLiteral("more-rewards"), QStringLiteral("More rewards"), false,
            [&hub] { hub.more(ZovuSectionKind::rewards); }, c.canAct()));
    out.push_back(new ZovuSection(hub.tr(QStringLiteral("Reward requests"))));
    const QList<ZovuRedemption> requests = home ? home->redemptions.items : QList<ZovuRedemption>{};
    // "All caught up" is said on a confirmed home alone; before that an empty list may just mean
    // that nothing was loaded.
    if (requests.isEmpty() && c.confirmed())
        out.push_back(zovuMuted(QStringLiteral("All caught up. New requests will appear here.")));
    // The requests are not filtered here, so answered ones are listed too, whereas the missions
    // page shows the pending ones.
    for (const ZovuRedemption& r : requests)
        out.push_back(zovuRedemptionCard(hub, r));
    if (home && home->redemptions.nextCursor)
        out.push_back(zovuButton(
            QStringLiteral("more-requests"), QStringLiteral("More requests"), false,
            [&hub] { hub.more(ZovuSectionKind::redemptions); }, c.canAct()));
    return out;
}

// One row of the history with icon, reason and amount. The reason gets the stretch, so the amounts
// line up at the right edge.
QWidget* zovuHistoryRow(const ZovuHistoryMoment& moment) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("history-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(10);
    auto* icon = new QLabel;
    // Moments that come from a mission have the star; those of other sources share the second
    // icon.
    icon->setPixmap(familyGlyph(moment.source == u"mission" ? QStringLiteral("star")
                                                            : QStringLiteral("surprise"),
                                QColor::fromRgba(zovu::kLime), 22));
    line->addWidget(icon);
    // A moment without a reason gets a general text, so the row is not blank beside its icon.
    auto* text = zovuPartsLabel(
        moment.reason.isEmpty() ? QStringLiteral("Family moment") : moment.reason, zovu::kText, 14);
    text->setObjectName(QStringLiteral("history-reason"));
    // Limits a long reason to two lines: with a line spacing of 18 pixels the label is at most 38
    // high.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    line->addWidget(text, 1);
    // Without an amount to show, the row ends after the reason.
    if (const auto amount = zovuHistoryAmount(moment)) {
        auto* value = zovuPartsLabel(*amount, zovu::kLavender, 14, QFont::ExtraBold);
        value->setObjectName(QStringLiteral("history-amount"));
        line->addWidget(value);
    }
    return row;
}

// Shows the whole history held by the home, where the card on the start page stops at two rows. A
// missing home and an empty history give the same friendly text.
void zovuHistory(ZovuHub& hub) {
    hub.detail(QStringLiteral("Activity history"), [&hub] {
        const auto& home = hub.controller().home();
        std::vector<QWidget*> out;
        if (!home || home->history.isEmpty()) {
            out.push_back(new ZovuEmpty(QStringLiteral("Every little win counts"),
                                        QStringLiteral("Confirmed missions and rewards stay with "
                                                       "your family."),
                                        zovuPartsIcon("star")));
            return out;
        }
        for (const ZovuHistoryMoment& m : home->history)
            out.push_back(zovuHistoryRow(m));
        return out;
    });
}

// Fixed text explaining the two currencies. It reads nothing from the hub, so the inner function
// captures nothing and the contents are the same at each build.
void zovuWorldsHelp(ZovuHub& hub) {
    hub.detail(QStringLiteral("Razur + Raviz"), [] {
        std::vector<QWidget*> out;
        out.push_back(new ZovuWorldLabel(true));
        out.push_back(zovuHeading(QStringLiteral("1. Learn & play"), 21));
        out.push_back(zovuMuted(QStringLiteral("Tessaly activities award Razur and XP under their "
                                               "normal rules. Use Razur in the Lumarok Store.")));
        out.push_back(zovuPartsSpace(20));
        out.push_back(new ZovuWorldLabel(false));
        out.push_back(zovuHeading(QStringLiteral("2. Earn a Raviz bonus"), 21));
        out.push_back(zovuMuted(QStringLiteral(
            "Your parent picks learning practice, a level and a target, then adds Raviz. Meet "
            "that target to earn the bonus. Your normal Razur stays yours.")));
        out.push_back(zovuPartsSpace(12));
        out.push_back(zovuMuted(QStringLiteral(
            "Complete the selected game to earn its attached Raviz. Tessaly checks the result. "
            "Offline results wait for confirmation; home tasks are approved separately.")));
        out.push_back(zovuPartsSpace(20));
        out.push_back(zovuHeading(QStringLiteral("3. Choose a family reward"), 21));
        out.push_back(zovuMuted(QStringLiteral("Use your Raviz to ask for a reward your parent "
                                               "provides. Raviz are spent when your parent "
                                               "approves the reward.")));
        out.push_back(zovuPartsSpace(12));
        out.push_back(zovuMuted(QStringLiteral("Home tasks are optional extras. Raviz and Razur "
                                               "are separate; they do not convert into each "
                                               "other.")));
        return out;
    });
}

// Gives the hub one page object for each of these tabs and hands over its ownership. The "More"
// page comes from a factory, since its class is private to its own source; the others are made
// here directly. The hub.go() calls in these pages lead to tabs set here.
void installZovuParentPages(ZovuHub& hub) {
    hub.setPage(zovu_tab::kHome, std::make_unique<ZovuParentHomePage>());
    hub.setPage(zovu_tab::kMissions, std::make_unique<ZovuMissionsPage>());
    hub.setPage(zovu_tab::kRewards, std::make_unique<ZovuParentRewardsPage>());
    hub.setPage(zovu_tab::kMore, zovuMorePage());
    hub.setPage(zovu_tab::kZovu, std::make_unique<ZovuRavizPage>());
    hub.setPage(zovu_tab::kCreate, std::make_unique<ZovuCreatePage>());
}

} // namespace tessaly::family
