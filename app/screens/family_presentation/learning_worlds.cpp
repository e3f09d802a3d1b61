/*
 * Shows learning worlds in three layers: tappable bubbles, a home section around those bubbles,
 * and a full page for one world. A tap pushes the page through the navigator with the world as a
 * typed argument, which the registration at the end reads back under the same key. Bubbles,
 * section and page each remember the session scope revision they were built at. Section and page
 * replace their content with a notice once the revision moves on, while bubbles and action cards
 * check their number at the moment of the tap.
 */
#include "app/screens/family_presentation/learning_worlds.h"

#include "app/features/family_core/session_scope_rules.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/family_worlds_page.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/provider_mark.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_registry.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/tessaly_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// Takes the revision stored when a widget was built, not the current one: passing the current
// number would compare the scope with itself and let stale widgets act.
bool worldScopeHolds(int revision) {
    return sessionScopeStillHolds(revision, currentSessionScopeState());
}

// World names, player names and status texts pass through here, so the format is fixed to plain
// text; QLabel's automatic detection could otherwise render markup contained in a name. The label
// has no parent yet and belongs to the caller until a layout takes it.
QLabel* worldLabel(const QString& text, const QString& name, const QString& style) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// The glyph is the same for every world, so only the colour tells two of these icons apart.
QIcon worldSchoolIcon(QColor colour) {
    return familyGlyphIcon(QStringLiteral("homework"), colour);
}

} // namespace

// The mark is returned without a parent, so the caller must place it in a layout or hand it to a
// widget that does. The transport is taken by value and moved on, which leaves the caller's own
// shared pointer untouched.
LearningProviderMark* learningWorldMark(const LearningWorld& world,
                                        std::shared_ptr<http::HttpTransport> transport, int size) {
    auto* mark = new LearningProviderMark(learningWorldIdentity(world), size, world.colour,
                                          world.needsAttention, std::move(transport));
    return mark;
}

// ---- LearningWorldBubbles ----

LearningWorldBubbles::LearningWorldBubbles(std::vector<LearningWorld> worlds,
                                           widgets::LearnerComponentServices services,
                                           QWidget* parent)
    : QWidget(parent), services_(std::move(services)), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("learning-world-bubbles"));
    // The copy comes from the parent and is read once, so the update text stays in the language
    // that was current when the bubbles were built.
    const ui::TessalyCopy copy = ui::TessalyCopy::of(parent);
    for (const LearningWorld& world : worlds) {
        FamilyBubbleInput in;
        in.title = world.name;
        in.subtitle = learningWorldSubtitle(world);
        in.icon = worldSchoolIcon(world.colour);
        in.picture = learningWorldMark(world, services_.transport);
        in.color = world.colour;
        in.diameter = 88;
        in.attention = world.needsAttention;
        in.updateText = copy.text(QStringLiteral("provider.update"));
        // The world is captured by value because the list is a constructor parameter and is gone
        // by the time a tap arrives.
        in.onTap = [this, world] { open(world); };
        auto* bubble = new FamilyBubble(std::move(in));
        bubble->setObjectName(QStringLiteral("world-") + world.key);
        bubbles_.push_back(bubble);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new FamilyBubbleGroup(bubbles_, 160));
}

// Clearing the key first means that a tap refused by the scope check leaves lastOpened() empty
// instead of still naming the world of an earlier tap.
void LearningWorldBubbles::open(const LearningWorld& world) {
    lastOpened_.clear();
    // A bubble built for another scope, or tapped while the credentials change, opens nothing.
    if (!worldScopeHolds(revision_))
        return;
    lastOpened_ = world.key;
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    // The whole world travels in the options, so the page shows the data the bubble was built from
    // and needs no lookup by key.
    QVariantMap options;
    ui::putScreenArgument(options, kLearningWorldArgument, world);
    navigator->pushScreen(kLearningWorldScreen, options);
}

// ---- LearningWorldPortal ----

LearningWorldPortal::LearningWorldPortal(std::vector<LearningWorld> worlds,
                                         std::function<void()> onConnect,
                                         widgets::LearnerComponentServices services,
                                         QWidget* parent)
    : QWidget(parent), worlds_(distinctLearningWorlds(worlds)), onConnect_(std::move(onConnect)),
      services_(std::move(services)), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("learning-world-portal"));
    // The outer layout must exist before rebuild() runs, since rebuild() adds its body through
    // layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { rebuild(); });
}

// Switches between two bodies, the worlds and the notice, and returns early when the wanted one is
// already up. Built at revision 4, a move to 5 turns changed from false to true and swaps in the
// notice; a move to 6 leaves it true and does nothing. The first call always builds because body_
// is still null.
void LearningWorldPortal::rebuild() {
    const bool changed = SessionScopeChanges::revision() != revision_;
    if (body_ && changed == changed_)
        return;
    changed_ = changed;
    if (body_) {
        // Taking a widget out of a layout does not hide it, and deleteLater() waits for the event
        // loop, so the old body is hidden at once to keep it from showing beside the new one. The
        // connect button lives inside that body, so its pointer is cleared too and connectButton()
        // returns null while the notice is up.
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        connect_ = nullptr;
    }
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (changed_) {
        column->addWidget(worldLabel(copy.text(QStringLiteral("worlds.changed")),
                                     QStringLiteral("learning-world-changed"),
                                     QStringLiteral("color: white;")));
        layout()->addWidget(body_);
        return;
    }
    auto* heading = new ZovuSection(copy.text(QStringLiteral("worlds")));
    heading->setObjectName(QStringLiteral("learning-world-portal-heading"));
    column->addWidget(heading);
    column->addWidget(worldLabel(copy.text(QStringLiteral("worlds.description")),
                                 QStringLiteral("learning-world-portal-description"),
                                 QStringLiteral("color: #9aa3bd;")));
    column->addSpacing(16);
    if (worlds_.empty()) {
        auto* empty = new ZovuEmpty(copy.text(QStringLiteral("worlds.empty")),
                                    copy.text(QStringLiteral("worlds.directory")),
                                    familyWorldGlyph(Qt::white));
        empty->setObjectName(QStringLiteral("learning-world-portal-empty"));
        column->addWidget(empty);
    } else {
        // The portal is passed as parent because body_ is not in the widget tree yet and the
        // bubbles read their copy from the parent. The layout then moves them under body_.
        column->addWidget(new LearningWorldBubbles(worlds_, services_, this));
    }
    connect_ = new QPushButton(copy.text(QStringLiteral("worlds.connect")));
    connect_->setObjectName(QStringLiteral("learning-world-connect"));
    connect_->setFlat(true);
    connect_->setIcon(familyGlyphIcon(QStringLiteral("outing"), QColor(0x9B, 0xDC, 0xFF)));
    connect_->setStyleSheet(QStringLiteral("color: #9bdcff; font-weight: 700;"));
    // Without a handler the button stays visible but disabled.
    connect_->setEnabled(static_cast<bool>(onConnect_));
    connect(connect_, &QPushButton::clicked, this, [this] {
        if (onConnect_)
            onConnect_();
    });
    column->addWidget(connect_, 0, Qt::AlignLeft);
    layout()->addWidget(body_);
}

// ---- LearningWorldScreen ----

LearningWorldScreen::LearningWorldScreen(LearningWorld world,
                                         widgets::LearnerComponentServices services,
                                         QWidget* parent)
    : QWidget(parent), world_(std::move(world)), services_(std::move(services)),
      revision_(SessionScopeChanges::revision()), bodyRevision_(revision_) {
    setObjectName(QStringLiteral("learning-world-screen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The id selector keeps the background from cascading to child widgets. A QWidget subclass
    // paints a style sheet background only with WA_StyledBackground set, as done next.
    setStyleSheet(QStringLiteral("#learning-world-screen { background: #101425; }"));
    setAttribute(Qt::WA_StyledBackground);
    rebuild(true);
    // A language change forces a full rebuild because the shell receives its title texts at
    // construction. A scope change uses the unforced form, which keeps the shell and replaces only
    // the body.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(true); });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { rebuild(); });
}

// Unforced calls return early while the shown state is still right. Forced calls recreate the
// shell and body even if the scope is unchanged.
void LearningWorldScreen::rebuild(bool force) {
    const bool changed = SessionScopeChanges::revision() != revision_;
    if (!force && body_ && changed == changed_)
        return;
    changed_ = changed;
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    // Relabelling must come before the shell and the body are built, since both read the world's
    // name.
    if (world_.relabel)
        world_.relabel(world_, copy.code());
    if (force || !shell_) {
        if (shell_) {
            layout()->removeWidget(shell_);
            shell_->hide();
            shell_->deleteLater();
            // The old body sits inside the old shell's content and goes away with it. Dropping the
            // pointer keeps the block below from removing it from the new holder_, which never
            // held it.
            body_ = nullptr;
        }
        auto* content = new QWidget;
        holder_ = new QVBoxLayout(content);
        holder_->setContentsMargins(0, 0, 0, 0);
        auto* guide = new support::LearningWorldGuideButton(true);
        guide->setObjectName(QStringLiteral("learning-world-guide"));
        shell_ =
            new ui::TessalyShell(ui::isolatedOutsideText(world_.name),
                                 copy.text(QStringLiteral("worlds.provider")), content, {guide});
        layout()->addWidget(shell_);
    }
    if (body_) {
        holder_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // Recorded before buildWorld(), which hands this number to the action cards for their tap
    // check.
    bodyRevision_ = SessionScopeChanges::revision();
    if (changed_) {
        auto* label = worldLabel(copy.text(QStringLiteral("worlds.changed")),
                                 QStringLiteral("learning-world-changed"),
                                 QStringLiteral("color: white; font-size: 18px;"));
        label->setAlignment(Qt::AlignCenter);
        body_ = label;
    } else {
        body_ = buildWorld();
    }
    holder_->addWidget(body_, 1);
}

// Builds the page from top to bottom: identity panel, lesson card, scope note, then actions. The
// returned scroll area has no parent until rebuild() puts it into holder_.
QWidget* LearningWorldScreen::buildWorld() {
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("learning-world-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);

    auto* panelContent = new QWidget;
    auto* panelColumn = new QVBoxLayout(panelContent);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(6);
    panelColumn->addWidget(learningWorldMark(world_, services_.transport), 0, Qt::AlignLeft);
    panelColumn->addWidget(worldLabel(world_.name, QStringLiteral("learning-world-name"),
                                      QStringLiteral("color: white; font-size: 26px; "
                                                     "font-weight: 900;")));
    if (const auto provider = learningWorldProviderLine(world_))
        panelColumn->addWidget(worldLabel(*provider, QStringLiteral("learning-world-provider"),
                                          QStringLiteral("color: #dfe4ff;")));
    // The avatar is a factory, not a widget, because each rebuild destroys the previous page and
    // needs a fresh one. It must return a widget, which is named and placed directly.
    if (world_.avatar) {
        panelColumn->addSpacing(10);
        QWidget* avatar = world_.avatar();
        avatar->setObjectName(QStringLiteral("learning-world-avatar"));
        panelColumn->addWidget(avatar, 0, Qt::AlignLeft);
        panelColumn->addSpacing(10);
    }
    if (world_.playerName)
        panelColumn->addWidget(worldLabel(*world_.playerName,
                                          QStringLiteral("learning-world-player"),
                                          QStringLiteral("color: white; font-weight: 700;")));
    panelColumn->addWidget(worldLabel(world_.status, QStringLiteral("learning-world-status"),
                                      QStringLiteral("color: #b8c0dc;")));
    auto* panel = new ZovuPanel(panelContent, world_.colour);
    panel->setObjectName(QStringLiteral("learning-world-panel"));
    column->addWidget(panel);
    column->addSpacing(20);
    // A custom card view takes precedence over the plain lesson card. It may return null, in which
    // case no card is added and lessonCard is not used in its place.
    if (world_.lessonCardView) {
        if (QWidget* card = world_.lessonCardView())
            column->addWidget(card);
    } else if (world_.lessonCard) {
        column->addWidget(new HomeLessonCard(*world_.lessonCard, services_.transport));
        column->addSpacing(16);
    }
    column->addWidget(worldLabel(copy.text(QStringLiteral("worlds.scope")),
                                 QStringLiteral("learning-world-scope"),
                                 QStringLiteral("color: #9aa3bd;")));
    column->addSpacing(16);
    // The unavailable note needs both conditions: one action or a lesson card is enough to leave
    // it out.
    if (world_.actions.empty() && !world_.lessonCard) {
        auto* empty = new ZovuEmpty(copy.text(QStringLiteral("worlds.unavailable")), QString(),
                                    familyWorldGlyph(Qt::white));
        empty->setObjectName(QStringLiteral("learning-world-unavailable"));
        column->addWidget(empty);
    }
    // A local copy is captured instead of reading bodyRevision_ at tap time. A card built at 4
    // thus still checks 4 after the body has been rebuilt at 5, so an old card awaiting deletion
    // cannot pass as current.
    const int built = bodyRevision_;
    for (const LearningWorldAction& action : world_.actions) {
        QWidget* leading = action.avatar ? action.avatar() : nullptr;
        const auto open = action.onOpen;
        // An action without a handler gets an empty function, not a wrapper around nothing, so the
        // card can test whether there is something to open.
        auto* card = new FamilyActionCard(action.title, action.subtitle, action.icon,
                                          open ? std::function<void()>([open, built] {
                                              if (worldScopeHolds(built))
                                                  open();
                                          })
                                               : std::function<void()>(),
                                          world_.colour, leading);
        card->setObjectName(QStringLiteral("world-action-") + action.id);
        column->addWidget(card);
        column->addSpacing(12);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    // QScrollArea::setWidget() switches the content's background fill on, so the fill has to be
    // turned off after that call for the page colour to show through.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return scroll;
}

// Both pages are registered as pushed only and take their data from the options under typed keys.
// The learner components service is dereferenced directly, so it must be available in the context
// before either page is pushed.
void registerLearningWorldScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kLearningWorldScreen,
                           [](const ui::ScreenContext& c, const QVariantMap& options) {
                               const auto services = c.service(widgets::kLearnerComponents);
                               return new LearningWorldScreen(
                                   ui::screenArgument(options, kLearningWorldArgument), *services);
                           });
    registry.addPushedOnly(kFamilyWorldsPage, [](const ui::ScreenContext& c,
                                                 const QVariantMap& options) {
        const auto services = c.service(widgets::kLearnerComponents);
        return new FamilyWorldsPage(ui::screenArgument(options, kFamilyWorldsSample), *services);
    });
}

} // namespace tessaly::family
