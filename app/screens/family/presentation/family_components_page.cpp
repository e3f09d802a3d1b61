/*
 * Shows the family and Zovu widgets together on one page, filled from a sample and in varied
 * states. build() creates the whole page and is the single way it changes: a new language or a
 * navigation tap schedules another build. Those builds run from a zero timer, after the event or
 * signal that asked for them has been handled. sample_, selected_ and the followed language scope
 * outlive a build, while the widgets are made anew.
 */
#include "app/screens/family/presentation/family_components_page.h"

#include "app/core/log.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family/missions/zovu_kit.h"
#include "app/screens/family/missions/zovu_wallet.h"
#include "app/screens/family/presentation/family_copy.h"
#include "app/screens/family/presentation/family_live.h"
#include "app/screens/family/presentation/family_look.h"
#include "app/screens/family/presentation/family_widget_bits.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

namespace tessaly::family {

namespace {

QIcon componentsGlyph(const QString& glyph) {
    return ui::glyphIcon(glyph, 24, QColor(0xF5, 0xF6, 0xFF));
}

// Called once for the bottom navigation and once for the rail, so both offer the same items in the
// same order.
std::vector<FamilyNavItem> componentsNavItems() {
    return {{QStringLiteral("Home"), componentsGlyph(QStringLiteral("⌂"))},
            {QStringLiteral("Play"), componentsGlyph(QStringLiteral("▶"))},
            {QStringLiteral("Do"), componentsGlyph(QStringLiteral("✓"))},
            {QStringLiteral("Schedule"), componentsGlyph(QStringLiteral("☷"))},
            {QStringLiteral("Rewards"), componentsGlyph(QStringLiteral("★"))}};
}

} // namespace

FamilyComponentsPage::FamilyComponentsPage(FamilyComponentsSample sample, QWidget* parent)
    : QWidget(parent), sample_(std::move(sample)) {
    setObjectName(QStringLiteral("family-components-page"));
    // The layout installs itself on the page and has to exist before build(), which clears and
    // refills it through layout().
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
}

// A parent change or a show can bring the page under a different language scope than the one it
// was built in. The comparison with builtAfrikaans_ avoids building again on each show when the
// language is still the same.
bool FamilyComponentsPage::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        followLanguage();
        // Deferred because replacing the child widgets in the middle of a show or reparenting
        // event would pull them away while Qt is still working with them.
        if (FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
            QTimer::singleShot(0, this, [this] { build(); });
    }
    return handled;
}

// The components take their language when built, so a new language builds the page again.
void FamilyComponentsPage::followLanguage() {
    auto* scope = ui::TessalyLanguageScope::of(this);
    // Staying with the same scope must not connect twice, or one language change would build the
    // page twice. Without a scope the page keeps following the earlier one, if there was one.
    if (!scope || scope == followed_)
        return;
    // Drops the old scope's connections to this page, so a language change there no longer causes
    // a build here.
    if (followed_)
        disconnect(followed_, nullptr, this, nullptr);
    followed_ = scope;
    connect(scope, &ui::TessalyLanguageScope::codeChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { build(); }); });
}

// Starts from an empty layout each time, so it can run any number of times. The scroll area is new
// as well, which puts the page back at the top after a language change or a navigation tap.
void FamilyComponentsPage::build() {
    bits::clearLayout(layout());
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    // Remembered so that event() can tell whether the finished page still matches the language in
    // force.
    builtAfrikaans_ = copy.isAfrikaans();
    // An unknown balance stays without a value instead of turning into a formatted zero, so the
    // wallets can tell the two apart.
    const std::optional<QString> razurText =
        sample_.razurUnits
            ? std::optional<QString>(arcade::DodarAderur::formatUnits(*sample_.razurUnits))
            : std::nullopt;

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
    // Gets no figures and no tap handler, to show the compact wallet with nothing known.
    compactColumn->addWidget(new KidWallet({std::nullopt, std::nullopt, std::nullopt, true, true}));
    auto* chips = new QHBoxLayout;
    chips->addWidget(new FamilyBalance(sample_.razurUnits, sample_.saved));
    // The counterpart of the chip before it: no balance at all, next to the sample's balance.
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
    // Gives the bubbles different states: 0 is selected, 1 carries a subtitle and asks for
    // attention, and 4 has no tap handler. The bound of 5 must match the lengths of colours and
    // titles.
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
            // A copy for the callback to keep, since the input itself is moved into the bubble
            // below.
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
    // Has neither a subtitle nor a tap handler, in contrast to the tile before it.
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
    // A player's wallet with an unknown amount marked as last confirmed and the learner as its
    // title; the one before it is a parent's wallet holding 1250.
    zovuRow->addWidget(new ZovuWalletCard({std::nullopt, false, true, sample_.learner}), 1);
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

    // The light family look: a section and an empty state on the lavender page.
    auto* light = new QWidget;
    FamilyLook::applyTo(light);
    light->setAutoFillBackground(false);
    auto* lightColumn = new QVBoxLayout(light);
    lightColumn->setContentsMargins(16, 0, 16, 16);
    lightColumn->addWidget(new FamilySection(QStringLiteral("Family look"),
                                             QStringLiteral("Panels on the light page")));
    lightColumn->addWidget(
        new FamilyEmpty(QStringLiteral("No updates"), QStringLiteral("You’re all caught up"),
                        ui::glyphIcon(QStringLiteral("✦"), 36, QColor(0x65, 0x50, 0xA1))));
    auto* lightTile = new FamilyPlayTile(
        {QStringLiteral("Open the family home"), {}, {}, [] {}, QColor(0x65, 0x50, 0xA1)});
    lightColumn->addWidget(lightTile);
    column->addWidget(new FamilyPanel(light, QColor(0xFA, 0xF8, 0xFD), 0));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("family-components-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns on the background fill of the widget it receives, so switching
    // the fill off has to come after this call.
    scroll->setWidget(body);
    // The scroll area fills what it holds; the backdrop shows through here.
    body->setAutoFillBackground(false);

    // Stores the choice first, so that the next build passes it to both navigations. The build
    // waits for the event loop because this callback is called from a navigation that the build
    // replaces.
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
    // Both navigations get the same selection, items and callback, so a tap in either one leads to
    // the same state.
    o.bottomNavigation = new FamilyNavigation(selected_, componentsNavItems(), select);
    o.desktopRail = new FamilyNavigation(selected_, componentsNavItems(), select);
    o.maxContentWidth = 1120;
    layout()->addWidget(new ZovuShell(o, this));
}

} // namespace tessaly::family
