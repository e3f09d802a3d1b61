/*
 * Shows the family widgets together on one page, filled from a sample and from fixed texts, with
 * most taps only written to the debug log. The whole content is made in one pass that clears the
 * page's layout and fills it again; a changed language or a navigation choice runs that pass anew.
 * What must outlive it, such as the chosen destination, the chosen orb and the card group, is kept
 * in the page itself. Rebuilds after construction are queued for the event loop, because they
 * remove widgets that may still be handling the event that asked for them.
 */
#include "app/screens/family_presentation/family_components_page.h"

#include "app/core/log.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace tessaly::family {

namespace {

QIcon componentsGlyph(const QString& glyph) {
    return ui::glyphIcon(glyph, 24, QColor(0xF5, 0xF6, 0xFF));
}

// These labels are fixed English and do not pass through FamilyV3Copy, so a rebuild in another
// language leaves them as they are.
std::vector<FamilyNavItem> componentsNavItems() {
    return {{QStringLiteral("Home"), componentsGlyph(QStringLiteral("⌂"))},
            {QStringLiteral("Play"), componentsGlyph(QStringLiteral("▶"))},
            {QStringLiteral("Do"), componentsGlyph(QStringLiteral("✓"))},
            {QStringLiteral("Schedule"), componentsGlyph(QStringLiteral("☷"))},
            {QStringLiteral("Rewards"), componentsGlyph(QStringLiteral("★"))}};
}

} // namespace

// The card group is a child of the page, not of the content, so it survives each rebuild. Both it
// and the layout must exist before build() runs, since build() starts by collapsing the one and
// clearing the other.
FamilyComponentsPage::FamilyComponentsPage(FamilyComponentsSample sample, QWidget* parent)
    : QWidget(parent), sample_(std::move(sample)), cards_(new ZovuCardGroup(this)) {
    setObjectName(QStringLiteral("family-components-page"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
}

// The constructor may have built the page before it had its final parent, and so in another
// language. Showing or reparenting checks again: a page built in English that lands under an
// Afrikaans scope has a false flag against a true one and queues one build. When the two agree,
// nothing is rebuilt, so hiding and showing the page keeps its scroll position and open card.
bool FamilyComponentsPage::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        followLanguage();
        if (FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
            QTimer::singleShot(0, this, [this] { build(); });
    }
    return handled;
}

// The components take their language when built, so a new language builds the page again.
void FamilyComponentsPage::followLanguage() {
    auto* scope = ui::TessalyLanguageScope::of(this);
    // Without a scope any earlier connection is left alone, and a scope already followed is not
    // connected a second time, which would queue two builds for one change.
    if (!scope || scope == followed_)
        return;
    // After a move to another scope, the old one must no longer rebuild this page.
    if (followed_)
        disconnect(followed_, nullptr, this, nullptr);
    followed_ = scope;
    // The timer lets the signal finish reaching its other receivers before the page's widgets are
    // replaced. Unlike the check in event(), this builds on every code change without comparing
    // the flag.
    connect(scope, &ui::TessalyLanguageScope::codeChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { build(); }); });
}

void FamilyComponentsPage::build() {
    // The cards are made again: none of them stays open.
    cards_->collapse();
    // Only the content goes: the layout object itself must stay, as the new shell is added to it
    // at the end. The group is collapsed before this, while the old cards still exist.
    bits::clearLayout(layout());
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    // Remembered so that event() can tell whether the page still matches its scope's language.
    builtAfrikaans_ = copy.isAfrikaans();
    // A missing amount stays missing instead of becoming a formatted zero, so the wallets can tell
    // an unknown balance from an empty one.
    const std::optional<QString> razurText =
        sample_.razurUnits
            ? std::optional<QString>(arcade::DodarAderur::formatUnits(*sample_.razurUnits))
            : std::nullopt;

    // The widgets below are made without a parent; adding them to a layout or handing them to a
    // container gives them one.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(12);

    column->addWidget(new FamilySparkHeader(
        copy.text(QStringLiteral("My rewards")),
        sample_.learner.isEmpty() ? QStringLiteral("No learner given") : sample_.learner,
        QStringLiteral("TESSALY"), componentsGlyph(QStringLiteral("✦"))));

    column->addWidget(new ZovuSection(copy.text(QStringLiteral("My rewards"))));
    auto* wallets = new QHBoxLayout;
    wallets->setSpacing(12);
    auto* wallet = new KidWallet({std::nullopt, sample_.xp, razurText, sample_.saved, false,
                                  [] { debugLog(QStringLiteral("[family] wallet tapped")); }});
    wallets->addWidget(wallet, 1, Qt::AlignTop);
    auto* compactColumn = new QVBoxLayout;
    compactColumn->setSpacing(12);
    compactColumn->addWidget(
        new KidWallet({std::nullopt, std::nullopt, razurText, false, true,
                       [] { debugLog(QStringLiteral("[family] compact wallet tapped")); }}));
    // The saved flag is fixed to true here, so this state is on the page whatever the sample
    // holds. It has no values and no tap action.
    compactColumn->addWidget(new KidWallet({std::nullopt, std::nullopt, std::nullopt, true, true}));
    auto* chips = new QHBoxLayout;
    chips->addWidget(new FamilyBalance(sample_.razurUnits, sample_.saved));
    // The same chip without an amount, next to the one that carries the sample's.
    chips->addWidget(new FamilyBalance(std::nullopt, false));
    chips->addStretch(1);
    compactColumn->addLayout(chips);
    compactColumn->addStretch(1);
    wallets->addLayout(compactColumn, 1);
    column->addLayout(wallets);

    column->addWidget(new ZovuSection(copy.text(QStringLiteral("Play"))));
    std::vector<FamilyBubble*> bubbles;
    const QColor colours[] = {QColor(0xB6, 0xA0, 0xFF), QColor(0x9B, 0xDC, 0xFF),
                              QColor(0xD4, 0xF7, 0x87), QColor(0xFF, 0xBD, 0x9A),
                              QColor(0x7D, 0xE2, 0xBD)};
    const char* titles[] = {"Reading", "Spelling", "Memory", "Stories", "Later"};
    // The bound must match both arrays above, which hold five entries each. The first bubble is
    // selected, the second has the subtitle and the attention mark, and the last has no tap
    // action, so one row covers these states.
    for (int i = 0; i < 5; ++i) {
        FamilyBubbleInput in;
        in.title = QString::fromLatin1(titles[i]);
        in.subtitle = i == 1 ? std::optional<QString>(QStringLiteral("2 new")) : std::nullopt;
        in.icon = ui::glyphIcon(QStringLiteral("✦"), 40, Qt::white);
        in.color = colours[i];
        in.diameter = 96;
        in.selected = i == 0;
        in.attention = i == 1;
        if (i < 4) {
            // The handler owns a copy of the title, because the input struct is moved into the
            // bubble and ends with this pass of the loop.
            const QString title = in.title;
            in.onTap = [title] { debugLog(QStringLiteral("[family] bubble ") + title); };
        }
        auto* bubble = new FamilyBubble(std::move(in));
        bubble->setObjectName(QStringLiteral("components-bubble-%1").arg(i));
        bubbles.push_back(bubble);
    }
    column->addWidget(new FamilyBubbleGroup(bubbles, 140));

    column->addWidget(new ZovuSection(QStringLiteral("Tiles")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(new FamilyPlayTile(
        {QStringLiteral("Start a lesson"), QStringLiteral("Reading · level 3"),
         componentsGlyph(QStringLiteral("▶")),
         [] { debugLog(QStringLiteral("[family] tile tapped")); }, QColor(0xB6, 0xA0, 0xFF)}));
    // The counterpart of the tile before it: no subtitle, no action, and the last flag set.
    tiles->addWidget(new FamilyPlayTile({QStringLiteral("Calendar"),
                                         {},
                                         componentsGlyph(QStringLiteral("☷")),
                                         {},
                                         QColor(0x9B, 0xDC, 0xFF),
                                         true}));
    column->addLayout(tiles);

    column->addWidget(new FamilyLoadingPanel(QStringLiteral("Getting your rewards…")));

    column->addWidget(new ZovuSection(QStringLiteral("Zovu"), std::nullopt,
                                      [] { debugLog(QStringLiteral("[family] see all")); }));
    auto* zovuRow = new QHBoxLayout;
    zovuRow->setSpacing(12);
    zovuRow->addWidget(new ZovuWalletCard({1250, true, false}), 1);
    // This card has no balance. An empty learner is passed as no name at all, not as an empty one.
    zovuRow->addWidget(
        new ZovuWalletCard(
            {std::nullopt, false, true,
             sample_.learner.isEmpty() ? std::nullopt : std::optional<QString>(sample_.learner)}),
        1);
    column->addLayout(zovuRow);
    column->addWidget(
        new ZovuNotice(copy.text(QStringLiteral("Last confirmed · connect to refresh"))));
    column->addWidget(new ZovuEmpty(QStringLiteral("Nothing here yet"),
                                    QStringLiteral("New missions show up here."),
                                    componentsGlyph(QStringLiteral("✦"))));
    column->addWidget(
        new ZovuDestination(copy.text(QStringLiteral("Schedule")), QStringLiteral("This week"),
                            componentsGlyph(QStringLiteral("☷")), QColor(0x9B, 0xDC, 0xFF),
                            [] { debugLog(QStringLiteral("[family] destination")); }));

    column->addWidget(new ZovuSection(QStringLiteral("Players")));
    auto* orbs = new QHBoxLayout;
    orbs->setSpacing(12);
    const QString learner = sample_.learner.isEmpty() ? QStringLiteral("Kiran") : sample_.learner;
    const struct {
        QString name;
        QColor accent;
        bool tappable;
    } players[] = {{learner, QColor::fromRgba(zovu::kLavender), true},
                   {QStringLiteral("Ava"), QColor::fromRgba(zovu::kSky), true},
                   {QStringLiteral("Noah"), QColor::fromRgba(zovu::kPeach), true},
                   {QStringLiteral("Not linked"), QColor::fromRgba(zovu::kMuted), false}};
    for (const auto& player : players) {
        ZovuOrbOptions o;
        o.icon = componentsGlyph(QStringLiteral("☺"));
        o.label = player.name;
        o.accent = player.accent;
        // The choice is kept by name, not by pointer, since the orbs are made anew in each build.
        // A name that matches no player leaves every orb unselected.
        o.selected = player.name == selectedOrb_;
        o.size = 64;
        if (player.tappable) {
            // Copied for the handler, because the players array is gone once build() returns.
            const QString name = player.name;
            o.onTap = [this, name] {
                debugLog(QStringLiteral("[family] orb ") + name);
                selectedOrb_ = name;
                // The selection changes in place, without a rebuild, so the tapped orb stays alive
                // and the scroll position is kept. The match relies on each orb's accessible name
                // being equal to its label.
                for (auto* orb : findChildren<ZovuOrb*>())
                    orb->setSelected(orb->accessibleName() == name);
            };
        }
        auto* orb = new ZovuOrb(std::move(o));
        // Only the case changes and spaces stay: "Not linked" becomes "components-orb-not linked".
        orb->setObjectName(QStringLiteral("components-orb-") + player.name.toLower());
        auto* named = new QVBoxLayout;
        named->setSpacing(0);
        named->addWidget(orb, 0, Qt::AlignHCenter);
        QLabel* name = bits::plainLabel(player.name, nullptr, false);
        name->setAlignment(Qt::AlignHCenter);
        named->addWidget(name);
        orbs->addLayout(named);
    }
    orbs->addStretch(1);
    column->addLayout(orbs);
    column->addWidget(new ZovuWorldLabel(true));
    column->addWidget(new ZovuWorldLabel(false));

    column->addWidget(new ParentZovuBudgetBanner(
        {40, 12, learner, false, [] { debugLog(QStringLiteral("[family] budget banner")); }}));
    // The same banner with neither figure known, to show that state beside the filled one above.
    column->addWidget(new ParentZovuBudgetBanner(
        {std::nullopt, std::nullopt, learner, true,
         [] { debugLog(QStringLiteral("[family] budget banner, not known")); }}));
    auto* sheetButton = new QPushButton(QStringLiteral("Open a sheet"));
    sheetButton->setObjectName(QStringLiteral("components-open-sheet"));
    connect(sheetButton, &QPushButton::clicked, this, [this] { openSheet(); });
    column->addWidget(sheetButton, 0, Qt::AlignLeft);

    column->addWidget(new ZovuSection(QStringLiteral("Cards")));
    {
        // Twelve lines make these details much taller than those of the other cards, so opening a
        // long card can be tried as well.
        auto* tall = new QWidget;
        auto* lines = new QVBoxLayout(tall);
        lines->setContentsMargins(0, 0, 0, 0);
        for (int i = 1; i <= 12; ++i)
            lines->addWidget(bits::plainLabel(
                QStringLiteral("Step %1 of the mission: read one page aloud.").arg(i), nullptr));
        ZovuExpandableCardOptions o;
        o.id = QStringLiteral("reading");
        o.title = QStringLiteral("Read for twenty minutes");
        o.status = QStringLiteral("From your family · 5 Raviz");
        // The three cards share this one group, which is why a single collapse() at the start of a
        // build covers them all.
        o.group = cards_;
        o.icon = componentsGlyph(QStringLiteral("✓"));
        o.details = tall;
        auto* card = new ZovuExpandableCard(std::move(o));
        card->setObjectName(QStringLiteral("components-card-reading"));
        column->addWidget(card);
    }
    {
        ZovuExpandableCardOptions o;
        o.id = QStringLiteral("arcade");
        o.title = QStringLiteral("Quan-dra Words · Level 2");
        o.status = QStringLiteral("Checked by Tessaly");
        o.group = cards_;
        o.icon = componentsGlyph(QStringLiteral("▶"));
        o.accent = QColor::fromRgba(zovu::kSky);
        o.details = bits::plainLabel(
            QStringLiteral("Solve a word with at least 60% accuracy. Tessaly checks your result."),
            nullptr);
        auto* start = new QPushButton(QStringLiteral("Start practice"));
        connect(start, &QPushButton::clicked, this,
                [] { debugLog(QStringLiteral("[family] card action")); });
        // The button is handed over with the options. Its click is connected here beforehand,
        // because the card gets it only as a widget to place.
        o.action = start;
        auto* card = new ZovuExpandableCard(std::move(o));
        card->setObjectName(QStringLiteral("components-card-arcade"));
        column->addWidget(card);
    }
    {
        ZovuExpandableCardOptions o;
        o.id = QStringLiteral("treat");
        o.title = QStringLiteral("Pizza night");
        o.status = QStringLiteral("12 Raviz");
        o.group = cards_;
        // This card takes the feature layout with a picture where the other two use an icon.
        o.featureLayout = true;
        o.accent = QColor::fromRgba(zovu::kPeach);
        auto* picture = new QLabel;
        // The pixmap is asked for at 56, the size the glyph was made for.
        picture->setPixmap(
            ui::glyphIcon(QStringLiteral("★"), 56, QColor::fromRgba(zovu::kPeach)).pixmap(56, 56));
        o.picture = picture;
        o.details = bits::plainLabel(QStringLiteral("Ask your parent when you have saved enough."),
                                     nullptr);
        auto* card = new ZovuExpandableCard(std::move(o));
        card->setObjectName(QStringLiteral("components-card-treat"));
        column->addWidget(card);
    }

    // The light family look: a section and an empty state on the lavender page.
    auto* light = new QWidget;
    FamilyLook::applyTo(light);
    // The panel that takes this widget below is given the page colour, so the widget must not fill
    // its own background over it.
    light->setAutoFillBackground(false);
    auto* lightColumn = new QVBoxLayout(light);
    lightColumn->setContentsMargins(16, 0, 16, 16);
    lightColumn->addWidget(new FamilySection(QStringLiteral("Family look"),
                                             QStringLiteral("Panels on the light page")));
    lightColumn->addWidget(
        new FamilyEmpty(QStringLiteral("No updates"), QStringLiteral("You’re all caught up"),
                        ui::glyphIcon(QStringLiteral("✦"), 36, QColor(0x65, 0x50, 0xA1))));
    // An action that does nothing is still an action: this tile is given one, while the Calendar
    // tile above is given none.
    auto* lightTile = new FamilyPlayTile(
        {QStringLiteral("Open the family home"), {}, {}, [] {}, QColor(0x65, 0x50, 0xA1)});
    lightColumn->addWidget(lightTile);
    column->addWidget(new FamilyPanel(light, QColor(0xFA, 0xF8, 0xFD), 0));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("family-components-scroll"));
    // The body takes the viewport's width, so its rows and wrapped texts follow the window and
    // only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea turns on the widget's background filling in this call, so switching it off has
    // to come afterwards.
    scroll->setWidget(body);
    // The scroll area fills what it holds; the backdrop shows through here.
    body->setAutoFillBackground(false);

    // Called from inside a navigation that the next build removes, hence the queued build. As the
    // scroll area and the cards are new after it, choosing a destination also returns the page to
    // the top and closes an open card. The lambda captures only the page, so the copies held by
    // the navigations stay valid after build() returns.
    auto select = [this](const QString& id) {
        debugLog(QStringLiteral("[family] navigation ") + id);
        selected_ = id;
        // The navigation never selects by itself: the page builds it again.
        QTimer::singleShot(0, this, [this] { build(); });
    };
    ZovuShellOptions o;
    o.title = QStringLiteral("Family components");
    o.childMode = true;
    o.body = scroll;
    // The shell gets two separate navigations, because a widget can have only one parent. Both are
    // built from the same selected_, so they agree on the current destination.
    o.bottomNavigation = new FamilyNavigation(selected_, componentsNavItems(), select);
    o.desktopRail = new FamilyNavigation(selected_, componentsNavItems(), select);
    o.maxContentWidth = 1120;
    layout()->addWidget(new ZovuShell(o, this));
}

// Makes a new sheet on each call. The sheet has the page as its parent but is not put into the
// page's layout, which is what build() clears.
void FamilyComponentsPage::openSheet() {
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("components-sheet-save"));
    std::vector<QWidget*> content;
    for (int i = 1; i <= 8; ++i)
        content.push_back(
            new ZovuNotice(QStringLiteral("Line %1 of the sheet's content, scrolling under its "
                                          "header.")
                               .arg(i)));
    auto* sheet = new ZovuSheet(this, {QStringLiteral("A sheet of the family look"),
                                       QStringLiteral("Its main button stays under the list"),
                                       content, save});
    sheet->setObjectName(QStringLiteral("components-sheet"));
    // Connected before open(), so the button works as soon as the sheet is up. With the sheet as
    // context, the connection ends with it and the captured pointer is not used after its
    // deletion.
    connect(save, &QPushButton::clicked, sheet, [sheet] { sheet->finish(0); });
    sheet->open();
}

} // namespace tessaly::family
