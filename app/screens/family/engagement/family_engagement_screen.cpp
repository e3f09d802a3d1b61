/*
 * Builds the scrolling screen on which a family's encouragement messages are read and sent.
 * FamilyEngagementState holds the data and carries out the commands; the widgets here show what it
 * reports and pass clicks back to it. A change in the state leads through scheduleRender() to
 * render(), which puts a new top and bottom into the column but keeps the message cards while what
 * they show is the same. Cards are built in batches as the reader scrolls, with cardsBuilt_
 * counting those that exist and cardsWanted_ how many a rebuilt list should start with. The three
 * parts rely on fixed positions in column_: top 0, list 1, bottom 2.
 */
#include "app/screens/family/engagement/family_engagement_screen.h"

#include "app/features/family/client/family_repository.h"
#include "app/features/family/engagement/family_engagement_copy.h"
#include "app/screens/family/missions/zovu_card_group.h"
#include "app/screens/family/missions/zovu_expandable_card.h"
#include "app/screens/family/missions/zovu_kit.h"
#include "app/screens/family/presentation/family_widget_bits.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_registry.h"
#include "app/ui/tessaly_copy.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>

namespace tessaly::family {
namespace {

// fromRgba() keeps the alpha held in the value, which the QColor constructor taking a QRgb would
// ignore.
const QColor kEngagementAccent = QColor::fromRgba(zovu::kPeach);

// Draws the heart on a 24-unit grid scaled to size. The pixmap has twice the pixels and a ratio of
// 2, so the painter still works in logical units and the icon stays sharp on dense displays. For
// size 18 the pixmap is 36 pixels wide, s is 0.75 and the lower tip lies at (9, 15.375).
QIcon engagementHeart(const QColor& colour, int size = 24) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 24.0;
    QPainterPath heart;
    // The path starts at the lower tip, climbs the left side to the notch at (12, 6) and comes
    // down the right. The right half mirrors the left about x = 12, so a point moved on one side
    // needs its partner moved too: 7.2 pairs with 16.8.
    heart.moveTo(12 * s, 20.5 * s);
    heart.cubicTo(4 * s, 15 * s, 2 * s, 11 * s, 2 * s, 8 * s);
    heart.cubicTo(2 * s, 5 * s, 4.5 * s, 3 * s, 7.2 * s, 3 * s);
    heart.cubicTo(9.2 * s, 3 * s, 11 * s, 4.2 * s, 12 * s, 6 * s);
    heart.cubicTo(13 * s, 4.2 * s, 14.8 * s, 3 * s, 16.8 * s, 3 * s);
    heart.cubicTo(19.5 * s, 3 * s, 22 * s, 5 * s, 22 * s, 8 * s);
    heart.cubicTo(22 * s, 11 * s, 20 * s, 15 * s, 12 * s, 20.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(heart);
    return QIcon(pm);
}

QLabel* engagementLabel(const QString& text, const char* name, const QString& style,
                        QWidget* parent) {
    return bits::namedPlainLabel(text, QString::fromLatin1(name), style, parent);
}

// A button's text is shown as given: "&" would otherwise mark a shortcut.
QString engagementButtonText(QString text) {
    // "Mum & Dad" becomes "Mum && Dad", which Qt draws with a single "&".
    return text.replace(u'&', QStringLiteral("&&"));
}

// Takes the text unescaped, since the "&" is doubled here; a caller that had already escaped it
// would get two on the button.
QPushButton* engagementButton(const QString& text, const QString& name, bool filled,
                              QWidget* parent) {
    return bits::pillButton(engagementButtonText(text), name, filled,
                            bits::PillLook{"#FFBD9A", "#6B5A55", 44, 18, 20, 20, true}, parent);
}

} // namespace

// Turns the loosely typed arguments of a push into a FamilyEngagementInput. A missing key gives an
// empty string or false, so leaving out childView opens the grown-up's view.
void registerFamilyEngagementScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("FamilyEngagementScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               FamilyEngagementInput input;
                               input.familyId = o.value(QStringLiteral("familyId")).toString();
                               input.playerId = o.value(QStringLiteral("playerId")).toString();
                               input.playerName = o.value(QStringLiteral("playerName")).toString();
                               input.childView = o.value(QStringLiteral("childView")).toBool();
                               // The repository is read from the map only if the caller put one
                               // there; otherwise the input keeps its default.
                               if (o.contains(QString::fromLatin1(kEngagementRepository.name)))
                                   input.repository = ui::screenArgument(o, kEngagementRepository);
                               return new FamilyEngagementScreen(std::move(input),
                                                                 c.languageCode());
                           });
}

// Builds the fixed frame once: the shell, the scroll area and an empty column. What changes goes
// in through render(), which runs once before the state starts so that all three parts are already
// in place.
FamilyEngagementScreen::FamilyEngagementScreen(FamilyEngagementInput input,
                                               const QString& languageCode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FamilyEngagementScreen"));
    ui::opensInLanguage(this, languageCode);
    // Read before input is moved into the state on the next line; afterwards its contents can't be
    // relied on.
    const bool child = input.childView;
    state_ = new FamilyEngagementState(std::move(input), this);
    group_ = new ZovuCardGroup(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The family backdrop shows through the list.
    scroll_ = bits::backdropScroll(QStringLiteral("family-engagement-scroll"),
                                   QStringLiteral("family-engagement-body"));
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FamilyEngagementScreen::scrolled);
    // The range changes when cards are added or the window is resized, with no scrolling by the
    // reader. Checking again here lets a first batch too short to fill the view be followed by
    // another.
    connect(bar, &QScrollBar::rangeChanged, this,
            [this, bar](int, int) { scrolled(bar->value()); });
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("family-engagement-body"));
    body_->setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(20, 16, 20, 32);
    column_->setSpacing(12);
    // The stretch stays last, as parts are inserted before it, and takes up the spare height so
    // that a short list sits at the top.
    column_->addStretch(1);
    scroll_->setWidget(body_);

    // Set before the first t() below, which picks its language from this flag.
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    ZovuShellOptions shell;
    shell.title = t(QStringLiteral("Family encouragement"));
    shell.body = scroll_;
    shell.childMode = child;
    shell.showBack = true;
    shell.maxContentWidth = 980;
    layout->addWidget(new ZovuShell(std::move(shell), this));

    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        // The shell isn't rebuilt by render(), so its title is found by object name and changed in
        // place.
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(QStringLiteral("Family encouragement")));
        render();
    });
    // Connected before start(), so that a change reported during the start is not missed.
    connect(state_, &FamilyEngagementState::changed, this, &FamilyEngagementScreen::scheduleRender);
    render();
    state_->start();
}

// Runs while the screen's members still exist. state_ has the screen as its parent and would
// otherwise last until the base class deletes its children, after those members are gone.
FamilyEngagementScreen::~FamilyEngagementScreen() {
    state_->dispose();
    group_->dispose();
}

QString FamilyEngagementScreen::t(const QString& english) const {
    return familyEngagementText(english, afrikaans_);
}

// Puts the render off to the event loop. A click handler here calls into the state, and a direct
// render could delete the very button whose signal is still being delivered. Several changes
// before the queued call runs give one render.
void FamilyEngagementScreen::scheduleRender() {
    if (renderQueued_)
        return;
    renderQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rendering, so that a change arriving during render() queues another
            // pass instead of being lost.
            renderQueued_ = false;
            render();
        },
        Qt::QueuedConnection);
}

// Rebuilds top and bottom on each call, but the cards only if the messages, the language or the
// account flag differ from what they were built with. Keeping them avoids remaking a long list
// each time the state merely turns busy or idle.
void FamilyEngagementScreen::render() {
    // A list shown to its end goes on growing with what a new page brings.
    if (cardsBuilt_ >= shown_.size())
        cardsWanted_ = std::max(cardsWanted_, cardsBuilt_ + kCardBatch);
    replace(top_, buildTop(), 0);
    const bool changed = state_->accountChanged();
    // After an account change the old messages are treated as none, which also empties the list
    // already on screen.
    QList<EngagementMessage> messages = changed ? QList<EngagementMessage>() : state_->messages();
    if (list_ && messages == shown_ && cardsAfrikaans_ == afrikaans_ && cardsChanged_ == changed) {
        // The same cards: only whether "Got it" may start a command follows the state.
        const bool canCommand = state_->canStartCommand();
        // The buttons are found by the object name addCards() gives them; the two strings must
        // stay equal or kept cards would hold on to an outdated enabled state.
        for (QPushButton* read :
             list_->findChildren<QPushButton*>(QStringLiteral("family-engagement-got-it")))
            read->setEnabled(canCommand);
    } else {
        // These are stored before buildList(), since addCards() reads its messages from shown_.
        shown_ = std::move(messages);
        cardsAfrikaans_ = afrikaans_;
        cardsChanged_ = changed;
        replace(list_, buildList(), 1);
    }
    replace(bottom_, buildBottom(), 2);
}

// Deletes the old part first, which also takes it out of the layout, so index again means the same
// place for the new one. On the first render part is null and the delete does nothing. The caller
// has already built the new widget by the time the old one goes.
void FamilyEngagementScreen::replace(QPointer<QWidget>& part, QWidget* with, int index) {
    delete part.data();
    column_->insertWidget(index, with);
    part = with;
}

// Adds a batch once no more than one viewport height is left below. With a maximum of 3000 and a
// viewport of 800, a value of 2100 leaves 900 and does nothing, while 2200 leaves 800 and adds
// cards.
void FamilyEngagementScreen::scrolled(int value) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (!cards_ || cardsBuilt_ >= shown_.size())
        return;
    // Within a screenful of the end: the next batch.
    if (bar->maximum() - value > scroll_->viewport()->height())
        return;
    // Remembered as well as built, so that a later rebuild restores as many cards as the reader
    // had reached.
    cardsWanted_ = cardsBuilt_ + kCardBatch;
    addCards(cardsWanted_);
}

// Appends cards from cardsBuilt_ up to upTo or the end of shown_, whichever comes first. With 10
// built, 23 messages and upTo 20, it adds indexes 10 to 19. It never removes or updates existing
// cards; that takes a rebuild through buildList().
void FamilyEngagementScreen::addCards(int upTo) {
    if (!cards_)
        return;
    const int last = std::min<int>(upTo, int(shown_.size()));
    const bool child = state_->childView();
    const bool canCommand = state_->canStartCommand();
    QWidget* holder = cards_->parentWidget();
    for (; cardsBuilt_ < last; ++cardsBuilt_) {
        const EngagementMessage& message = shown_.at(cardsBuilt_);
        QWidget* details = nullptr;
        // Only the child's view can confirm a message. An unread one without a body still gets
        // details there, holding just the button; a message with neither leaves details null.
        const bool gotIt = child && !message.read;
        if (!message.body.isEmpty() || gotIt) {
            details = new QWidget;
            auto* lines = new QVBoxLayout(details);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(10);
            if (!message.body.isEmpty())
                lines->addWidget(engagementLabel(message.body, "family-engagement-message",
                                                 QStringLiteral("color: #F5F6FF; font-size: 15px;"),
                                                 details));
            if (gotIt) {
                auto* read =
                    engagementButton(t(QStringLiteral("Got it")),
                                     QStringLiteral("family-engagement-got-it"), true, details);
                read->setEnabled(canCommand);
                // The handler keeps its own copy of the id, because message refers into shown_,
                // which a later render may replace.
                const QString id = message.id;
                connect(read, &QPushButton::clicked, this, [this, id] { state_->markRead(id); });
                lines->addWidget(read, 0, Qt::AlignLeft);
            }
        }
        ZovuExpandableCardOptions card;
        card.id = message.id;
        // An untitled message carries a stock title that goes through translation; a title
        // somebody wrote is shown unchanged.
        card.title = message.untitled ? t(message.title) : message.title;
        card.status = t(message.read ? QStringLiteral("Read") : QStringLiteral("From your family"));
        card.group = group_;
        card.icon = engagementHeart(kEngagementAccent);
        card.details = details;
        card.accent = kEngagementAccent;
        cards_->addWidget(new ZovuExpandableCard(std::move(card), holder));
    }
}

// Everything above the cards. After an account change it returns early with just the notice, so
// neither the player's name nor the presets appear.
QWidget* FamilyEngagementScreen::buildTop() {
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("family-engagement-top"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (state_->accountChanged()) {
        auto* panel = new ZovuEmpty(t(QStringLiteral("Your session changed")),
                                    t(QStringLiteral("Reopen Family after signing in.")),
                                    engagementHeart(kEngagementAccent), top);
        panel->setObjectName(QStringLiteral("family-engagement-changed"));
        column->addWidget(panel);
        return top;
    }

    const bool child = state_->childView();
    const bool canCommand = state_->canStartCommand();
    column->addWidget(
        engagementLabel(t(child ? QStringLiteral("A little love from home.")
                                : QStringLiteral("A little love goes a long way.")),
                        "family-engagement-heading",
                        QStringLiteral("color: #F5F6FF; font-size: 25px; font-weight: 800;"), top));
    // The name goes in after translation, so the translated text has to keep the {name}
    // placeholder.
    column->addWidget(engagementLabel(
        child ? t(QStringLiteral("Messages from your grown-up."))
              : t(QStringLiteral("For {name}"))
                    .replace(QStringLiteral("{name}"), state_->input().playerName),
        "family-engagement-for", QStringLiteral("color: #BCC6D9; font-size: 15px;"), top));
    if (state_->busy())
        column->addWidget(engagementLabel(t(QStringLiteral("Refreshing encouragement\u2026")),
                                          "family-engagement-busy",
                                          QStringLiteral("color: #BCC6D9; font-size: 13px;"), top));
    if (const auto& error = state_->error()) {
        auto* pause = new ZovuEmpty(t(QStringLiteral("A little pause")), t(*error), QIcon(), top);
        pause->setObjectName(QStringLiteral("family-engagement-pause"));
        column->addWidget(pause);
    }
    if (const auto& notice = state_->notice()) {
        auto* shown = new ZovuNotice(t(*notice), top);
        shown->setObjectName(QStringLiteral("family-engagement-notice"));
        column->addWidget(shown);
    }
    if (state_->offersPresets()) {
        auto* chips = new QWidget(top);
        chips->setObjectName(QStringLiteral("family-engagement-presets"));
        auto* flow = new widgets::FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const EngagementPreset& preset : state_->presets()) {
            auto* chip = new QPushButton(engagementButtonText(preset.label), chips);
            chip->setObjectName(QStringLiteral("family-engagement-preset-") + preset.id);
            chip->setIcon(engagementHeart(kEngagementAccent, 18));
            chip->setMinimumHeight(40);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral(
                "QPushButton { background: rgba(255, 189, 154, 0.12); color: #F5F6FF; "
                "border: 1px solid #FFBD9A; border-radius: 20px; padding: 0 16px; "
                "font-weight: 700; } QPushButton:disabled { color: #6B7488; "
                "border-color: #3C4860; background: transparent; }"));
            chip->setEnabled(canCommand);
            // Copied for the click handler, as preset is a reference that ends with this pass of
            // the loop.
            const QString id = preset.id;
            connect(chip, &QPushButton::clicked, this, [this, id] { state_->sendPreset(id); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    auto* section = new ZovuSection(t(QStringLiteral("Little messages")), {}, {}, top);
    section->setObjectName(QStringLiteral("family-engagement-section"));
    column->addWidget(section);
    return top;
}

// Starts an empty layout and fills it up to cardsWanted_. cards_ and cardsBuilt_ must be reset
// together before addCards(), or new cards would land in the old layout or the first messages
// would be skipped.
QWidget* FamilyEngagementScreen::buildList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("family-engagement-messages"));
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    cards_ = cards;
    cardsBuilt_ = 0;
    addCards(cardsWanted_);
    list->setVisible(!shown_.isEmpty());
    return list;
}

// Everything below the cards. After an account change it's an empty widget rather than null,
// because replace() inserts whatever it is given.
QWidget* FamilyEngagementScreen::buildBottom() {
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("family-engagement-bottom"));
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (state_->accountChanged())
        return bottom;
    const bool busy = state_->busy();
    const bool canCommand = state_->canStartCommand();
    if (state_->messagesEmpty()) {
        auto* empty = new ZovuEmpty(t(QStringLiteral("Room for a little kindness")),
                                    t(QStringLiteral("Encouragement will appear here.")),
                                    engagementHeart(kEngagementAccent), bottom);
        empty->setObjectName(QStringLiteral("family-engagement-empty"));
        column->addWidget(empty);
    }
    // A cursor means that further messages can be fetched. This loads another page through the
    // state, unlike scrolling, which only builds cards for messages already held.
    if (state_->messagesCursor()) {
        auto* more = engagementButton(t(QStringLiteral("More messages")),
                                      QStringLiteral("family-engagement-more"), false, bottom);
        more->setEnabled(canCommand);
        connect(more, &QPushButton::clicked, this, [this] { state_->more(); });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    if (state_->pending()) {
        auto* retry = engagementButton(t(QStringLiteral("Retry confirmation")),
                                       QStringLiteral("family-engagement-retry"), true, bottom);
        // Depends on busy alone, not on canStartCommand(), so a pending command can still be
        // retried when new ones are barred.
        retry->setEnabled(!busy);
        connect(retry, &QPushButton::clicked, this, [this] { state_->retry(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    auto* refresh = engagementButton(t(QStringLiteral("Refresh")),
                                     QStringLiteral("family-engagement-refresh"), false, bottom);
    refresh->setEnabled(!busy);
    connect(refresh, &QPushButton::clicked, this, [this] { state_->refresh(); });
    column->addWidget(refresh, 0, Qt::AlignLeft);
    return bottom;
}

} // namespace tessaly::family
