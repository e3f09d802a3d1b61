/*
 * Shows a family page that scrolls: a heading, a chip for each family when there are several, the
 * members as cards, and the buttons that act on them. The state lives in the FamilyHubController;
 * when it signals a change, render() has buildParts() make fresh widgets for above and below the
 * members and puts the kept gallery of cards between them. Clicks mostly go straight to the
 * controller, whose next change redraws the page, while openMissions() reads the current family
 * and pushes another page. A language change takes the same path, because texts are translated as
 * they are built. The refresh button and the scroll area must exist before the first render(), and
 * the change signal is connected before start().
 */
#include "app/screens/family_hub/family_hub_screen.h"

#include "app/features/family_hub/family_hub_copy.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/screens/family_hub/family_link_dialog.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

namespace tessaly::family {
namespace {

const QColor kHubAccent = QColor::fromRgba(zovu::kLavender);
const QColor kMemberAccent = QColor::fromRgba(zovu::kSky);

enum class HubGlyph { Face, Refresh, Team };

// Draws on a 24-unit grid whatever the size asked, into a pixmap with twice as many pixels for
// sharp edges. For size 28 the pixmap is 56 by 56 and the scale 56 / 24, about 2.33, so a
// coordinate of 24 lands on the far edge. New glyphs should keep their strokes about a unit inside
// the grid, as the pen is 2 units wide.
QIcon hubGlyph(HubGlyph glyph, QColor colour, int size = 24) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size * 2 / 24.0, size * 2 / 24.0);
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case HubGlyph::Face: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setBrush(colour);
        p.drawEllipse(QRectF(8.2, 9, 1.8, 1.8));
        p.drawEllipse(QRectF(14, 9, 1.8, 1.8));
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This one runs from 200 to 340 degrees, the lower part of the ellipse, which makes the
        // smile.
        p.drawArc(QRectF(8, 10, 8, 6), 200 * 16, 140 * 16);
        break;
    }
    case HubGlyph::Refresh: {
        // From 60 to 340 degrees, which leaves a gap of 80 degrees at the upper right for the
        // arrow head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(16.5, 2.5);
        head.lineTo(16.5, 7.5);
        head.lineTo(11.5, 7.5);
        p.drawPath(head);
        break;
    }
    case HubGlyph::Team:
        p.drawEllipse(QRectF(4, 5, 6, 6));
        p.drawEllipse(QRectF(14, 5, 6, 6));
        // The upper half of each ellipse, from 0 to 180 degrees, gives the shoulders under a head.
        p.drawArc(QRectF(2, 13, 10, 9), 0, 180 * 16);
        p.drawArc(QRectF(12, 13, 10, 9), 0, 180 * 16);
        break;
    }
    p.end();
    // Set after the painting has ended: a painter started on a pixmap that already has a ratio of
    // 2 would apply it on top of the scale above, and the glyph would be drawn twice as large.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

QLabel* hubLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
    return bits::namedPlainLabel(text, QString::fromLatin1(name), style, parent);
}

QPushButton* hubButton(const QString& text, const char* name, bool filled, QWidget* parent) {
    return bits::pillButton(text, QString::fromLatin1(name), filled, bits::PillLook{}, parent);
}

// The chip is checkable, so a click flips its mark before the clicked signal arrives; buildParts()
// connects a handler that puts the mark back to what the selection says.
QPushButton* familyChip(const FamilySummary& family, bool selected, int index, QWidget* parent) {
    auto* chip = new QPushButton(parent);
    // The family's name comes from outside: isolated and cut to a chip's width, whole in its
    // tip. A button reads "&" as a shortcut mark; the name means the character.
    QFont weighted = chip->font();
    // The style sheet below draws the text at weight 600, so the width is measured at that weight;
    // the regular font would measure too little and let a long name run past the limit.
    weighted.setWeight(QFont::DemiBold);
    // Cut first, double the "&" afterwards: a pair is drawn as one character, so doubling first
    // would count it twice and the cut could fall between the two. "Max & Mia" is set as "Max &&
    // Mia" and shows as "Max & Mia".
    chip->setText(ui::outsideTextForWidth(family.name, QFontMetrics(weighted), 280)
                      .replace(u'&', QStringLiteral("&&")));
    chip->setToolTip(family.name);
    chip->setObjectName(QStringLiteral("family-hub-chip-%1").arg(index));
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(40);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #F5F6FF; border: 1px solid #64738D; "
        "border-radius: 20px; padding: 0 16px; font-weight: 600; } "
        "QPushButton:checked { background: rgba(182, 160, 255, 0.22); border-color: #B6A0FF; } "
        "QPushButton:disabled { color: #6B7488; }"));
    return chip;
}

// The members' gallery keeps its height for the last width asked: the page's parts around it
// change on every action, and each change would otherwise measure all of its cards again.
class MembersGallery : public CollectionGallery {
public:
    using CollectionGallery::CollectionGallery;

    // Only the last width is remembered, so two widths asked in turn are measured each time. The
    // result holds for one set of cards, which is enough here because membersGallery() makes a new
    // gallery when the members or the language change.
    int heightForWidth(int width) const override {
        if (width != measuredWidth_) {
            measuredHeight_ = CollectionGallery::heightForWidth(width);
            measuredWidth_ = width;
        }
        return measuredHeight_;
    }

protected:
    // A new font or style can alter the cards' heights at an unchanged width, so the stored height
    // is dropped, and before the base class handles the event, so that a height asked for during
    // that handling is measured afresh.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measuredWidth_ = -1;
        CollectionGallery::changeEvent(event);
    }

private:
    // No layout asks for a width of -1, so this value means nothing is measured yet. Mutable
    // because heightForWidth() is const.
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
};

} // namespace

FamilyHubScreen::FamilyHubScreen(FamilyHubInput input, FamilyRepositoryOptions repository,
                                 const QString& languageCode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FamilyHubScreen"));
    setProperty("pageName", kPageName);
    // Comes before the language is read in the next line, and before t() is first used for the
    // refresh button.
    ui::opensInLanguage(this, languageCode);
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    hub_ = new FamilyHubController(std::move(input), std::move(repository), this);
    QPointer<QWidget> page(this);
    QPointer<FamilyHubController> hub(hub_);
    // The page and the controller are held weakly, so either may be gone when a choice is asked
    // for and is then passed on as null. The page is tested before afrikaans_ is read, since that
    // member goes through the raw this. Reading it at this moment gives the dialog the language of
    // the day, not the one the page opened in.
    hub_->setChooser([this, page, hub](std::shared_ptr<FamilyLinkChoice> choice) {
        return askFamilyLinkCandidate(page, std::move(choice), hub, page ? afrikaans_ : false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The family backdrop shows through the list.
    scroll_ = bits::backdropScroll(QStringLiteral("family-hub-scroll"),
                                   QStringLiteral("family-hub-body"));

    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("family-hub-refresh"));
    refresh_->setIcon(hubGlyph(HubGlyph::Refresh, QColor::fromRgba(zovu::kText)));
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setMinimumSize(48, 48);
    refresh_->setAutoRaise(true);
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setToolTip(t(QStringLiteral("Refresh")));
    refresh_->setAccessibleName(refresh_->toolTip());
    connect(refresh_, &QToolButton::clicked, hub_, &FamilyHubController::load);

    ZovuShellOptions shell;
    // The family table's translation of the title, where it has one.
    shell.title = FamilyV3Copy(afrikaans_).text(QStringLiteral("Team members"));
    shell.body = scroll_;
    shell.showBack = true;
    shell.maxContentWidth = 980;
    shell.actions = {refresh_};
    layout->addWidget(new ZovuShell(std::move(shell), this));

    connect(hub_, &FamilyHubController::changed, this, &FamilyHubScreen::render);
    // The title label belongs to the shell and is found by its object name, so renaming it there
    // would leave the old language standing. The title and the refresh button are made once and
    // need their texts set again here; the rest gets its new texts from render().
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(FamilyV3Copy(afrikaans_).text(QStringLiteral("Team members")));
        refresh_->setToolTip(t(QStringLiteral("Refresh")));
        refresh_->setAccessibleName(refresh_->toolTip());
        render();
    });
    render();
    // The handed members show in the first frame, with the loading line.
    hub_->start();
}

// The controller is a child of this page and is deleted by the QWidget base destructor, after this
// class's own members are gone. It is disposed of here, while they still exist.
FamilyHubScreen::~FamilyHubScreen() {
    hub_->dispose();
}

// Translates with the language at the moment of the call, so a text set once does not follow a
// later change by itself.
QString FamilyHubScreen::t(const QString& english) const {
    return familyHubText(english, afrikaans_);
}

// Can run any number of times; each run leaves the order top, gallery if there is one, bottom,
// stretch. On a second run with the same members the layout goes from top, gallery, bottom,
// stretch to gallery, stretch once the old parts are out, then top returns at 0 and bottom at 2.
void FamilyHubScreen::render() {
    refresh_->setEnabled(!hub_->busy() && !hub_->accountChanged());
    if (!body_) {
        // One body for the page's life: the parts around the members are built afresh on every
        // change, the members' cards only when the members change.
        body_ = new QWidget;
        body_->setObjectName(QStringLiteral("family-hub-body"));
        body_->setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(20, 16, 20, 32);
        column->setSpacing(12);
        // Stays last, as everything else is inserted before it; it takes up the spare height and
        // keeps a short page at the top.
        column->addStretch(1);
        scroll_->setWidget(body_);
    }
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // No margins, as the body has them, and the body's own spacing of 12, so the gaps inside a
    // part match those between parts.
    const auto part = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        w->setAttribute(Qt::WA_TranslucentBackground);
        auto* lines = new QVBoxLayout(w);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(12);
        return w;
    };
    QWidget* top = part("family-hub-top");
    QWidget* bottom = part("family-hub-bottom");
    const bool members = buildParts(top, bottom);
    for (QPointer<QWidget>* old : {&top_, &bottom_})
        if (*old) {
            // Out of the page at once (a click on it may still be running); it goes later.
            column->removeWidget(*old);
            (*old)->hide();
            (*old)->setParent(nullptr);
            (*old)->deleteLater();
        }
    top_ = top;
    bottom_ = bottom;
    column->insertWidget(0, top);
    if (members) {
        // A gallery just made has no place in the body yet and goes in at 1, right below the top
        // part. A kept one is already there and was moved back to 1 when the top part was
        // inserted.
        CollectionGallery* gallery = membersGallery();
        if (gallery->parentWidget() != body_)
            column->insertWidget(1, gallery);
        gallery->setVisible(!hub_->players().isEmpty()); // no gap without members
    } else if (gallery_) {
        gallery_->hide();
    }
    // Below the members, whether they show or not.
    const int after = gallery_ && gallery_->parentWidget() == body_ ? column->indexOf(gallery_)
                                                                    : column->indexOf(top);
    // With a gallery at 1 the bottom part goes to 2, even if the gallery is hidden; without one it
    // follows the top part at 1.
    column->insertWidget(after + 1, bottom);
    // An empty part that is visible would still cost the layout one spacing of 12.
    bottom->setVisible(!bottom->findChildren<QWidget*>().isEmpty());
}

// Returns the kept gallery while its key is the same, otherwise replaces it. The key holds what a
// card shows and the order of the players, so anything new on a card has to be added to it or the
// card would stay as it was.
CollectionGallery* FamilyHubScreen::membersGallery() {
    // The language is part of the key because the subtitles are translated. The control characters
    // mark where each player and each field begins, so that an id "ab" with the name "c" does not
    // give the same key as an id "a" with the name "bc".
    QString key = afrikaans_ ? QStringLiteral("af") : QStringLiteral("en");
    for (const FamilyPlayer& player : hub_->players())
        key +=
            u'\x1e' + player.playerId + u'\x1f' + player.displayName + u'\x1f' + player.sourceKind;
    if (gallery_ && key == galleryKey_)
        return gallery_;
    // Deleted at once, which also takes it out of the body's layout, so render() counts positions
    // without it. On the first call there is nothing to delete and this does nothing.
    delete gallery_;
    // Drawn once for all the cards; the labels share the pixmap's data.
    const QPixmap face = hubGlyph(HubGlyph::Face, kMemberAccent, 28).pixmap(28, 28);
    std::vector<QWidget*> cards;
    cards.reserve(std::size_t(hub_->players().size()));
    for (const FamilyPlayer& player : hub_->players()) {
        auto* leading = new QLabel;
        leading->setPixmap(face);
        CollectionRow row;
        row.leading = leading;
        row.title = player.displayName;
        // Any kind other than "student" is shown as a Home Player.
        row.subtitle = t(player.sourceKind == u"student" ? QStringLiteral("Linked learner")
                                                         : QStringLiteral("Home Player"));
        row.key = QStringLiteral("family-hub-member-") + player.playerId;
        cards.push_back(new CollectionCard(std::move(row), kMemberAccent));
    }
    // Made without a parent, which is how render() knows it still has to be inserted; the layout
    // then gives it to the body.
    gallery_ = new MembersGallery(std::move(cards));
    gallery_->setObjectName(QStringLiteral("family-hub-gallery"));
    galleryKey_ = key;
    return gallery_;
}

// Fills the two empty parts from the controller's present state and returns whether the members
// belong between them, which is so just when a family is open. A changed account takes precedence
// over everything but the heading, the busy line and the error. Both parts must already have a
// vertical layout.
bool FamilyHubScreen::buildParts(QWidget* top, QWidget* below) {
    const FamilyHubController& hub = *hub_;
    // Everything before the members goes on top, the rest below them.
    QWidget* body = top;
    auto* column = static_cast<QVBoxLayout*>(top->layout());
    bool members = false;

    column->addWidget(hubLabel(t(QStringLiteral("Your team, together.")), "family-hub-heading",
                               QStringLiteral("color: #F5F6FF; font-size: 25px; font-weight: 800;"),
                               body));
    if (hub.busy())
        column->addWidget(hubLabel(t(QStringLiteral("Connecting your family\u2026")),
                                   "family-hub-busy",
                                   QStringLiteral("color: #BCC6D9; font-size: 13px;"), body));
    if (hub.error()) {
        // The controller's error is an English text and is translated here, so it follows a change
        // of language too.
        auto* pause = new ZovuEmpty(t(QStringLiteral("A little pause")), t(*hub.error()), {}, body);
        pause->setObjectName(QStringLiteral("family-hub-pause"));
        column->addWidget(pause);
    }

    if (hub.accountChanged()) {
        auto* panel = new ZovuEmpty(t(QStringLiteral("Your account changed")),
                                    t(QStringLiteral("Reopen Family after signing in.")),
                                    hubGlyph(HubGlyph::Team, kHubAccent), body);
        panel->setObjectName(QStringLiteral("family-hub-changed"));
        column->addWidget(panel);
    } else if (hub.enabled()) {
        // While a call is running an empty list may only mean the families have not arrived, so
        // the invitation to create one waits until the controller is idle.
        if (hub.families().isEmpty() && !hub.busy()) {
            auto* start = new ZovuEmpty(t(QStringLiteral("Your family starts here")),
                                        t(QStringLiteral("Connect the learners already linked to "
                                                         "your account. Their learning stays "
                                                         "together.")),
                                        hubGlyph(HubGlyph::Team, kHubAccent), body);
            start->setObjectName(QStringLiteral("family-hub-start"));
            column->addWidget(start);
            auto* create =
                hubButton(t(QStringLiteral("Create my family")), "family-hub-create", true, body);
            // The buttons are built anew on each render and their connections go with them, so
            // clicks never add up.
            connect(create, &QPushButton::clicked, hub_, &FamilyHubController::create);
            column->addWidget(create, 0, Qt::AlignLeft);
        }
        // A choice needs at least two families; with a single one there is nothing to switch and
        // no chips show.
        if (hub.families().size() > 1) {
            auto* section = new ZovuSection(t(QStringLiteral("Family context")), {}, {}, body);
            section->setObjectName(QStringLiteral("family-hub-context"));
            column->addWidget(section);
            auto* chips = new QWidget(body);
            chips->setObjectName(QStringLiteral("family-hub-chips"));
            auto* row = new QHBoxLayout(chips);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            const QList<FamilySummary>& families = hub.families();
            for (int i = 0; i < families.size(); ++i) {
                // A copy, since the click handler keeps it and the controller's list may have
                // changed by the time of the click.
                const FamilySummary family = families[i];
                const bool selected = hub.family() && hub.family()->id == family.id;
                QPushButton* chip = familyChip(family, selected, i, chips);
                chip->setEnabled(!hub.busy());
                // With the first chip selected, a click on the second checks it, the handler
                // unchecks it again, and the render after the selection has changed shows it
                // checked. The mark is set before select(), which may lead to a render that takes
                // this chip off the page. Setting it does not emit clicked, so the handler does
                // not call itself.
                connect(chip, &QPushButton::clicked, this, [this, family, chip] {
                    // A chip stays as the selection says until the selection changes.
                    chip->setChecked(hub_->family() && hub_->family()->id == family.id);
                    hub_->select(family);
                });
                row->addWidget(chip);
            }
            row->addStretch(1);
            column->addWidget(chips);
        }
        if (hub.family()) {
            auto* section = new ZovuSection(t(QStringLiteral("Members")), {}, {}, body);
            section->setObjectName(QStringLiteral("family-hub-members"));
            column->addWidget(section);
            members = true;
            // From here on the parts go below the members. Both variables have to change together,
            // or a widget would be given a parent other than the one whose layout holds it.
            body = below;
            column = static_cast<QVBoxLayout*>(below->layout());
            if (hub.players().isEmpty() && !hub.busy()) {
                auto* empty =
                    new ZovuEmpty(t(QStringLiteral("Bring their adventures together")),
                                  t(QStringLiteral("Link an existing learner or Player to begin.")),
                                  hubGlyph(HubGlyph::Face, kHubAccent), body);
                empty->setObjectName(QStringLiteral("family-hub-no-members"));
                column->addWidget(empty);
            }
            // A cursor means there are further members to load, so the button depends on it and
            // not on how many are already shown.
            if (hub.playersCursor()) {
                auto* more = hubButton(t(QStringLiteral("More members")), "family-hub-more-members",
                                       false, body);
                more->setEnabled(!hub.busy());
                connect(more, &QPushButton::clicked, hub_, &FamilyHubController::moreMembers);
                column->addWidget(more, 0, Qt::AlignLeft);
            }
            // openMissions() needs a player to open with, so the button shows only when there is
            // one.
            if (!hub.players().isEmpty()) {
                // "&&": a button's single "&" would mark a shortcut letter.
                auto* missions = hubButton(FamilyV3Copy(afrikaans_)
                                               .text(QStringLiteral("Missions & rewards"))
                                               .replace(u'&', QStringLiteral("&&")),
                                           "family-hub-open-missions", true, body);
                missions->setEnabled(!hub.busy());
                connect(missions, &QPushButton::clicked, this, &FamilyHubScreen::openMissions);
                column->addWidget(missions, 0, Qt::AlignLeft);
            }
            if (hub.canLink()) {
                auto* link = hubButton(t(QStringLiteral("Link an existing child")),
                                       "family-hub-link", true, body);
                link->setEnabled(!hub.busy());
                connect(link, &QPushButton::clicked, hub_, &FamilyHubController::link);
                column->addWidget(link, 0, Qt::AlignLeft);
            }
        }
        // Stands outside the block for an open family: with one open it lands below the members,
        // without one at the end of the top part.
        if (hub.familiesCursor()) {
            auto* more = hubButton(t(QStringLiteral("More families")), "family-hub-more-families",
                                   false, body);
            more->setEnabled(!hub.busy());
            connect(more, &QPushButton::clicked, hub_, &FamilyHubController::moreFamilies);
            column->addWidget(more, 0, Qt::AlignLeft);
        }
    } else if (!hub.busy() && !hub.error()) {
        auto* off = new ZovuEmpty(t(QStringLiteral("Family is not available")),
                                  t(QStringLiteral("Your existing learning remains available.")),
                                  hubGlyph(HubGlyph::Team, kHubAccent), body);
        off->setObjectName(QStringLiteral("family-hub-unavailable"));
        column->addWidget(off);
    }
    return members;
}

// Reads the controller at the time of the click and does nothing without a family, a player or a
// navigator around the page.
void FamilyHubScreen::openMissions() {
    const auto& family = hub_->family();
    const QList<FamilyPlayer>& players = hub_->players();
    auto* nav = app::Navigator::of(this);
    if (!family || players.isEmpty() || !nav)
        return;
    // The player last managed in this family, while it is still one of its players.
    const FamilyPlayer* chosen = &players.first();
    // With players A and B loaded, a remembered B is chosen; a remembered C that is not in the
    // loaded list leaves the first one, A.
    if (const auto last = ZovuFamilySelection::last(family->id))
        for (const FamilyPlayer& p : players)
            if (p.playerId == *last)
                chosen = &p;
    ZovuHubArguments args;
    args.familyId = family->id;
    args.playerId = chosen->playerId;
    args.playerName = chosen->displayName;
    // The list is handed over only when it is complete. With a cursor still open it would be a
    // partial list, so the arguments keep their default.
    if (!hub_->playersCursor())
        args.players = players;
    args.initialTab = zovu_tab::kHome;
    args.canLinkPlayers = family->linkPlayers;
    // The callback travels with the arguments and may be called after this page is gone, so it
    // holds the page weakly and looks up the navigator only when called.
    QPointer<FamilyHubScreen> self(this);
    args.onManageFamily = [self] {
        if (auto* n = self ? app::Navigator::of(self) : nullptr)
            n->pop();
    };
    QVariantMap o;
    ui::putScreenArgument(o, kZovuHubArguments, std::move(args));
    nav->pushScreen(QStringLiteral("ZovuHub"), o);
}

// The page is registered as one that is opened by a push. Without the argument in the map it
// starts from a default input, and the repository options are left at their defaults in either
// case.
void registerFamilyHubScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("FamilyHubScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               FamilyHubInput input;
                               if (o.contains(QString::fromLatin1(kFamilyHubArguments.name)))
                                   input = ui::screenArgument(o, kFamilyHubArguments);
                               return new FamilyHubScreen(std::move(input), {}, c.languageCode());
                           });
}

} // namespace tessaly::family
