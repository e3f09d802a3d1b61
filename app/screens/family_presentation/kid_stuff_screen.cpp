/*
 * Builds a scrolling page of a learner's achievements and owned store items from the state of a
 * KidStuffController. The controller's changed signal leads to rebuild(), which empties holder_
 * and has buildList() make the whole list again, so the rows keep no state of their own. The first
 * show, the refresh button, F5 and a wheel turn past the top all end in refresh(), whose results
 * come back through that same signal. scroll_ and list_ point into the present list and are null
 * while the session is not current, so handlers that run between rebuilds test them first.
 */
#include "app/screens/family_presentation/kid_stuff_screen.h"

#include "app/core/detach.h"
#include "app/features/family_presentation/kid_arcade_journal.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/screens/family_presentation/reward_galaxy_page.h"
#include "app/screens/gamification/arcade/cosmetic_preview.h"
#include "app/ui/zovu_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessaly::family {

namespace {

enum class KidStuffGlyphShape {
    face,
    frame,
    palette,
    text,
    badge,
    verified,
    box,
    refresh,
    sparkle
};

// Plain drawn glyphs, so the page needs no icon font.
class KidStuffGlyph : public QWidget {
public:
    KidStuffGlyph(KidStuffGlyphShape shape, QColor colour, int size, QWidget* parent)
        : QWidget(parent), shape_(shape), colour_(colour) {
        setFixedSize(size, size);
        // Mouse events pass through to the widget below. The refresh glyph sits on top of its
        // button and would otherwise swallow the clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Every shape is laid out in fractions of the width, so one drawing serves all sizes; the
        // widget is always square.
        const double s = width();
        const QRectF r(s * 0.12, s * 0.12, s * 0.76, s * 0.76);
        // The stroke grows with the glyph but stays at least 1.5 wide: size 34 gives about 2.4,
        // while size 14 would give 1 and is raised to 1.5.
        QPen pen(colour_, std::max(1.5, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (shape_) {
        case KidStuffGlyphShape::face:
            p.drawEllipse(r);
            p.drawPoint(QPointF(s * 0.38, s * 0.42));
            p.drawPoint(QPointF(s * 0.62, s * 0.42));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 200 and sweeping 140 ends at 340, which is the lower part of the oval: a
            // smile.
            p.drawArc(QRectF(s * 0.34, s * 0.4, s * 0.32, s * 0.24), 200 * 16, 140 * 16);
            break;
        case KidStuffGlyphShape::frame:
            p.drawRoundedRect(r, s * 0.08, s * 0.08);
            p.drawRect(r.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14));
            break;
        case KidStuffGlyphShape::palette: {
            p.drawEllipse(r);
            // The brush is set only after the outer circle is drawn; set earlier, it would fill
            // the circle and the dots would vanish in it.
            p.setBrush(colour_);
            for (const QPointF& dot : {QPointF(0.35, 0.38), QPointF(0.55, 0.3), QPointF(0.68, 0.5)})
                p.drawEllipse(QPointF(s * dot.x(), s * dot.y()), s * 0.05, s * 0.05);
            break;
        }
        case KidStuffGlyphShape::text: {
            QFont f = font();
            f.setPixelSize(int(s * 0.6));
            f.setBold(true);
            p.setFont(f);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
            break;
        }
        case KidStuffGlyphShape::badge:
        case KidStuffGlyphShape::verified: {
            QPainterPath star;
            const QPointF c(s / 2, s / 2);
            // Sixteen points alternate between radius 0.42 and 0.34, which makes a star of eight
            // tips. Taking off a quarter turn puts point 0 straight up, at 0.5 - 0.42 = 0.08 of
            // the height.
            for (int i = 0; i < 16; ++i) {
                const double radius = (i % 2 ? 0.34 : 0.42) * s;
                const double a = M_PI * 2 * i / 16 - M_PI / 2;
                const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
                if (i == 0)
                    star.moveTo(pt);
                else
                    star.lineTo(pt);
            }
            star.closeSubpath();
            p.setBrush(shape_ == KidStuffGlyphShape::verified ? colour_ : QColor(Qt::transparent));
            p.drawPath(star);
            if (shape_ == KidStuffGlyphShape::verified) {
                // The tick needs a dark pen of its own because the star beneath it is filled with
                // the glyph's colour.
                p.setPen(QPen(QColor::fromRgba(0xFF101425), std::max(1.5, s / 12), Qt::SolidLine,
                              Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({QPointF(s * 0.36, s * 0.5), QPointF(s * 0.46, s * 0.6),
                                          QPointF(s * 0.65, s * 0.4)}));
            }
            break;
        }
        case KidStuffGlyphShape::box:
            p.drawRect(QRectF(s * 0.18, s * 0.34, s * 0.64, s * 0.48));
            p.drawPolyline(QPolygonF({QPointF(s * 0.18, s * 0.34), QPointF(s * 0.3, s * 0.18),
                                      QPointF(s * 0.7, s * 0.18), QPointF(s * 0.82, s * 0.34)}));
            p.drawLine(QPointF(s * 0.4, s * 0.48), QPointF(s * 0.6, s * 0.48));
            break;
        case KidStuffGlyphShape::refresh:
            // The arc starts at 40 degrees and sweeps 290, ending at 330. The gap of 70 degrees is
            // on the right, where the two lines form the arrow head.
            p.drawArc(r, 40 * 16, 290 * 16);
            p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.8, s * 0.4));
            p.drawLine(QPointF(s * 0.8, s * 0.4), QPointF(s * 0.6, s * 0.4));
            break;
        case KidStuffGlyphShape::sparkle: {
            // Each of the four curves uses the centre as its control point, so the sides bend
            // inwards and leave four sharp tips.
            QPainterPath spark;
            spark.moveTo(s / 2, s * 0.1);
            spark.quadTo(s / 2, s / 2, s * 0.9, s / 2);
            spark.quadTo(s / 2, s / 2, s / 2, s * 0.9);
            spark.quadTo(s / 2, s / 2, s * 0.1, s / 2);
            spark.quadTo(s / 2, s / 2, s / 2, s * 0.1);
            p.setBrush(colour_);
            p.drawPath(spark);
            break;
        }
        }
    }

private:
    KidStuffGlyphShape shape_;
    QColor colour_;
};

KidStuffGlyphShape kidStuffShapeOf(arcade::CosmeticKind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a new kind.
    // The badge shape after the switch also catches a value outside the enum.
    switch (kind) {
    case arcade::CosmeticKind::avatar:
        return KidStuffGlyphShape::face;
    case arcade::CosmeticKind::frame:
        return KidStuffGlyphShape::frame;
    case arcade::CosmeticKind::theme:
        return KidStuffGlyphShape::palette;
    case arcade::CosmeticKind::title:
        return KidStuffGlyphShape::text;
    case arcade::CosmeticKind::badge:
        break;
    }
    return KidStuffGlyphShape::badge;
}

QLabel* kidStuffLine(const QString& text, const QString& name, QWidget* parent,
                     QRgb colour = family::zovu::kMuted) {
    auto* label = bits::inkedPlainLabel(text, QColor::fromRgb(colour), parent);
    label->setObjectName(name);
    label->setFont(bits::familyFont(14));
    return label;
}

QLabel* kidStuffChip(const QString& text, const QString& name, QRgb accent, QWidget* parent) {
    auto* chip = bits::plainLabel(text, parent, false);
    chip->setObjectName(name);
    chip->setFont(bits::familyFont(13, QFont::Bold));
    // One accent colours the whole chip: full strength for the text, 14 percent for the fill and
    // 50 percent for the border. name() gives the colour without alpha, so the text stays opaque
    // whatever the accent's alpha is.
    const QColor c = QColor::fromRgba(accent);
    chip->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 14px; "
                       "padding: 5px 12px;")
            .arg(c.name(), bits::rgba(bits::withAlpha(c, 0.14)),
                 bits::rgba(bits::withAlpha(c, 0.5))));
    return chip;
}

// The old list may hold the button whose click started this rebuild: it goes on a later turn.
void kidStuffClear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleting a layout item doesn't delete its widget, so the widget is handled apart. Hiding
        // and unparenting take it off the page at once, though it lives until the event loop
        // deletes it. A nested layout is its own item: it is emptied first and then deleted below,
        // and a spacer is simply deleted.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            kidStuffClear(inner);
        }
        delete item;
    }
}

std::optional<QString> kidStuffId(const QVariantMap& options, const char* key) {
    // A missing key, an empty text and blanks alone all count as no id; " 42 " becomes "42".
    const QString id = options.value(QLatin1String(key)).toString().trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

QString kidStuffScrollStyle() {
    return QStringLiteral(
        "QScrollArea { background: transparent; } QScrollBar:vertical { background: transparent; "
        "width: 10px; margin: 0; } QScrollBar::handle:vertical { background: rgba(188, 198, "
        "217, 0.35); border-radius: 5px; min-height: 40px; } QScrollBar::add-line:vertical, "
        "QScrollBar::sub-line:vertical { height: 0; } QScrollBar::add-page:vertical, "
        "QScrollBar::sub-page:vertical { background: transparent; }");
}

QWidget* kidKindGlyph(arcade::CosmeticKind kind, QColor colour, int size, QWidget* parent) {
    return new KidStuffGlyph(kidStuffShapeOf(kind), colour, size, parent);
}

QWidget* kidItemPreview(const widgets::LearnerComponentServices& services,
                        const arcade::ArcadeCosmetic& item, const arcade::DodarAderur& wallet,
                        int size, QWidget* parent) {
    // For a portrait the larger value wins in each direction: with 56 asked for, a hint of 72 by
    // 72 stays 72, and a hint of 40 by 40 grows to 56. Other shapes get exactly the size asked
    // for, whatever their hint.
    auto* preview = new arcade::CosmeticPreview(services, item, wallet, std::nullopt, parent);
    // A portrait keeps its own diameter; a smaller box would cut it off.
    preview->setFixedSize(preview->shape() == arcade::CosmeticPreview::Shape::portrait
                              ? preview->sizeHint().expandedTo(QSize(size, size))
                              : QSize(size, size));
    return preview;
}

KidStuffScreen::KidStuffScreen(const widgets::LearnerComponentServices& services,
                               std::optional<QString> arcadeId,
                               std::optional<QString> rewardPlayerId, KidStuffOptions options,
                               QWidget* parent)
    : QWidget(parent), services_(services),
      controller_(new KidStuffController(std::move(arcadeId), std::move(rewardPlayerId),
                                         std::move(options), this)) {
    setObjectName(QStringLiteral("kid-stuff-screen"));
    setProperty("pageName", kKidStuffPageName);
    // Lets the page itself take the keyboard focus by Tab or click, so that keyPressEvent() gets
    // F5 even when no child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* body = new QWidget;
    // holder_ is the only part that rebuild() empties and fills; the shell and backdrop around it
    // stay for the life of the screen.
    holder_ = new QVBoxLayout(body);
    holder_->setContentsMargins(0, 0, 0, 0);
    ZovuShellOptions shell;
    shell.title = QStringLiteral("My stuff");
    shell.childMode = true;
    shell.showBack = true;
    shell.body = body;
    shell.maxContentWidth = 980;
    shell_ = new ZovuShell(std::move(shell));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new ZovuBackdrop(shell_));
    ZovuLook::applyTo(this);
    connect(controller_, &KidStuffController::changed, this, &KidStuffScreen::rebuild);
    // The first list is built by hand, because the page has to show something before the
    // controller reports a change.
    rebuild();
}

KidStuffScreen::~KidStuffScreen() {
    // The controller is a child object, so the base class destructor deletes it only after this
    // class's own part is gone. Disposing of it here happens while the screen is still whole.
    controller_->dispose();
}

int KidStuffScreen::sideMargin() const {
    // The margin follows the width of the whole window, not of this page. Before the screen has a
    // parent, window() is the screen itself; a later resize corrects the margin.
    const QWidget* w = window();
    return int(kidStuffSideMargin(w ? w->width() : width()));
}

void KidStuffScreen::refresh() {
    // The work is detached, so this returns before it is done. Nothing is checked here: the
    // button, F5 and the wheel first test that the session is current and no load is running.
    async::detach(QStringLiteral("kid-stuff.refresh"), controller_->refresh());
}

void KidStuffScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes again each time the page is shown after being hidden. The flag limits the
    // automatic refresh to the first one, and it is set before the call so that a nested show
    // can't start a second.
    if (!refreshedOnOpen_) {
        refreshedOnOpen_ = true;
        refresh();
    }
}

void KidStuffScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's stand-in for a pull: F5 refreshes like the button.
    if (event->key() == Qt::Key_F5 && controller_->current() && !controller_->loading()) {
        refresh();
        return;
    }
    // Other keys, and F5 while a load is running or the session is not current, take the normal
    // route, so a parent may still handle them.
    QWidget::keyPressEvent(event);
}

bool KidStuffScreen::eventFilter(QObject* watched, QEvent* event) {
    // Wheel events reach the viewport, not this page, hence the filter. The null test covers the
    // page without a list, and the comparison leaves out an old viewport that is still waiting for
    // deletion.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const int up = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QScrollBar* bar = scroll_->verticalScrollBar();
        // Only upward turns with the bar already at its top add up. With the usual 120 per notch,
        // three notches give pull_ = 360; one turn down, or one made further down the list, sets
        // it back to 0, so ordinary scrolling doesn't build up to a refresh.
        if (up > 0 && bar->value() == bar->minimum()) {
            pull_ += up;
            if (pull_ >= kPullToRefresh && controller_->current() && !controller_->loading()) {
                pull_ = 0;
                refresh();
            }
        } else {
            pull_ = 0;
        }
    }
    // The event isn't consumed, so the scroll area still scrolls as usual.
    return QWidget::eventFilter(watched, event);
}

void KidStuffScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout is touched only when the margin really differs, which spares a new layout pass
    // for each step of a window resize. Without a list there is nothing to adjust, and the next
    // buildList() works out its own margin.
    if (list_ && sideMargin() != margin_) {
        margin_ = sideMargin();
        list_->layout()->setContentsMargins(margin_, 24, margin_, 24);
    }
}

void KidStuffScreen::rebuild() {
    // Read before the clearing, since the bar goes away with the old list. It is put back at the
    // end so that a refresh doesn't throw the reader to the top; setValue() keeps it within the
    // new bar's range.
    int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    kidStuffClear(holder_);
    // The old widgets are already due for deletion. Both pointers must be cleared before the early
    // return below, or a later resize or wheel event would reach into freed widgets.
    scroll_ = nullptr;
    list_ = nullptr;
    // Once the session is no longer current, the learner's items are taken off the page and only
    // this notice remains.
    if (!controller_->current()) {
        auto* empty = new ZovuEmpty(QStringLiteral("Your session changed"),
                                    QStringLiteral("Ask your grown-up for help."));
        empty->setObjectName(QStringLiteral("kid-stuff-session-changed"));
        holder_->addWidget(empty);
        holder_->addStretch(1);
        return;
    }
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("kid-stuff-list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setStyleSheet(kidStuffScrollStyle());
    // Each rebuild makes a new viewport, so the filter has to be installed again, and the pull
    // counted on the old one starts over.
    scroll_->viewport()->installEventFilter(this);
    pull_ = 0;
    list_ = buildList();
    scroll_->setWidget(list_);
    scroll_->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches background filling on for the widget it is given;
    // set earlier, it would be undone and hide the backdrop.
    list_->setAutoFillBackground(false);
    holder_->addWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* KidStuffScreen::buildList() {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    // Kept in margin_ as well, so that resizeEvent() can tell whether the margin has changed since
    // this list was built.
    margin_ = sideMargin();
    column->setContentsMargins(margin_, 24, margin_, 24);
    column->setSpacing(10);
    KidStuffController* c = controller_;
    const bool loading = c->loading();
    const auto wallet = c->wallet();
    const auto achievements = c->achievements();
    const auto collection = c->collection();
    const QStringList unlisted = c->unlistedOwnedIds();

    auto* heading = new QHBoxLayout();
    auto* title = bits::inkedPlainLabel(QStringLiteral("Look what you’ve collected!"),
                                        QColor::fromRgb(0xF5F6FF), list);
    title->setObjectName(QStringLiteral("kid-stuff-heading"));
    title->setFont(bits::familyFont(22, QFont::Bold));
    heading->addWidget(title, 1);
    auto* again = new QToolButton(list);
    again->setObjectName(QStringLiteral("kid-stuff-refresh"));
    again->setToolTip(QStringLiteral("Refresh my stuff"));
    again->setAccessibleName(QStringLiteral("Refresh my stuff"));
    again->setAutoRaise(true);
    again->setFixedSize(40, 40);
    auto* glyph =
        new KidStuffGlyph(KidStuffGlyphShape::refresh, QColor::fromRgba(zovu::kText), 22, again);
    // Centres the 22-pixel glyph in the 40-pixel button: (40 - 22) / 2 = 9.
    glyph->move(9, 9);
    again->setEnabled(!loading);
    // The button's enabled state dates from when the list was built, so the click asks the
    // controller again before it starts a refresh.
    connect(again, &QToolButton::clicked, this, [this] {
        if (controller_->current() && !controller_->loading())
            refresh();
    });
    heading->addWidget(again);
    column->addLayout(heading);

    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    chips->addWidget(
        kidStuffChip(QString::number(achievements.size()) + QStringLiteral(" achievements"),
                     QStringLiteral("kid-stuff-achievement-count"), zovu::kLime, list));
    // Items without details count too: three in the collection and two unlisted ids show "5
    // collected".
    chips->addWidget(kidStuffChip(
        QString::number(collection.size() + unlisted.size()) + QStringLiteral(" collected"),
        QStringLiteral("kid-stuff-collected-count"), zovu::kLavender, list));
    chips->addStretch(1);
    column->addLayout(chips);

    if (loading) {
        auto* bar = new QProgressBar(list);
        bar->setObjectName(QStringLiteral("kid-stuff-loading"));
        // Equal limits of 0 turn the progress bar into a moving busy sign with no percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        column->addWidget(bar);
    }

    column->addWidget(new ZovuSection(QStringLiteral("Achievements")));
    column->addWidget(
        kidStuffLine(QStringLiteral("Your Tessaly achievements and Arcade discoveries."),
                     QStringLiteral("kid-stuff-achievements-line"), list));
    // A failed arcade load only adds this line; whatever achievements the controller still holds
    // are listed below it.
    if (c->arcadeFailed()) {
        column->addWidget(
            kidStuffLine(QStringLiteral("Could not refresh Arcade discoveries. Try again."),
                         QStringLiteral("kid-stuff-arcade-line"), list, zovu::kPeach));
    }
    KidAppearanceController* account = c->appearance();
    // Without an appearance controller there is no account line at all. With an unconfirmed one, a
    // wallet means older data is on show, and no wallet means nothing has been loaded yet.
    if (account && !account->confirmed())
        column->addWidget(
            kidStuffLine(wallet ? QStringLiteral("Showing last confirmed Tessaly achievements.")
                                : QStringLiteral("Connect to load your Tessaly achievements."),
                         QStringLiteral("kid-stuff-account-line"), list));
    // Held back during a load, when an empty list may only mean that the answer hasn't come.
    if (!loading && achievements.isEmpty())
        column->addWidget(
            kidStuffLine(QStringLiteral("Keep practising to collect your next achievement."),
                         QStringLiteral("kid-stuff-keep-practising"), list));
    std::vector<QWidget*> earned;
    for (const auto& a : achievements) {
        CollectionRow row;
        row.leading = new KidStuffGlyph(KidStuffGlyphShape::verified, QColor::fromRgba(zovu::kLime),
                                        34, nullptr);
        row.title = a.title;
        // An empty description leaves the subtitle unset instead of setting it to an empty text.
        if (!a.description.isEmpty())
            row.subtitle = a.description;
        row.key = QStringLiteral("kid-earned-") + a.code;
        earned.push_back(new CollectionCard(row, QColor::fromRgba(zovu::kLime)));
    }
    if (!earned.empty())
        column->addWidget(new CollectionGallery(std::move(earned), list));

    column->addSpacing(8);
    column->addWidget(new ZovuSection(QStringLiteral("Razur purchases")));
    column->addWidget(
        kidStuffLine(QStringLiteral("Your owned Store items, including your saved collection."),
                     QStringLiteral("kid-stuff-razur-line"), list));
    // No wallet is not the same as an empty one: the first asks the learner to connect, the second
    // says that purchases will appear here. The previews below dereference the wallet, so they
    // belong in the else branch.
    if (!wallet) {
        column->addWidget(kidStuffLine(QStringLiteral("Connect to load your Razur collection."),
                                       QStringLiteral("kid-stuff-razur-connect"), list));
    } else {
        if (account && !account->confirmed())
            column->addWidget(
                kidStuffLine(QStringLiteral("Last confirmed collection · connect to refresh"),
                             QStringLiteral("kid-stuff-collection-line"), list, zovu::kPeach));
        if (collection.isEmpty() && unlisted.isEmpty())
            column->addWidget(kidStuffLine(QStringLiteral("Your purchased items will appear here."),
                                           QStringLiteral("kid-stuff-no-items"), list));
        // Equipped ids go into a set so that each item needs one lookup. An equipped id that isn't
        // in the collection has no effect on these cards.
        QSet<QString> worn;
        for (const QString& id : wallet->equipped())
            worn.insert(id);
        std::vector<QWidget*> owned;
        for (const auto& item : collection) {
            CollectionRow row;
            row.leading = kidItemPreview(services_, item, *wallet, 56);
            row.title = item.name;
            row.subtitle = worn.contains(item.id) ? QStringLiteral("Owned · equipped")
                                                  : QStringLiteral("Owned");
            row.key = QStringLiteral("kid-owned-") + item.id;
            owned.push_back(new CollectionCard(row, QColor::fromRgba(zovu::kLavender)));
        }
        if (!owned.empty())
            column->addWidget(new CollectionGallery(std::move(owned), list));
        // For these only the id is known, so there is no item to preview and each gets a box glyph
        // with fixed words. The id goes into the row's object name and not into its text. The
        // title and subtitle names repeat from row to row, so look them up through their row.
        for (const QString& id : unlisted) {
            auto* line = new QWidget(list);
            line->setObjectName(QStringLiteral("kid-owned-unlisted-") + id);
            auto* rowBox = new QHBoxLayout(line);
            rowBox->setContentsMargins(4, 6, 4, 6);
            rowBox->setSpacing(12);
            rowBox->addWidget(new KidStuffGlyph(KidStuffGlyphShape::box,
                                                QColor::fromRgba(zovu::kMuted), 28, line));
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            auto* name = bits::inkedPlainLabel(QStringLiteral("Saved collection item"),
                                               QColor::fromRgb(0xF5F6FF), line);
            name->setObjectName(QStringLiteral("kid-owned-unlisted-title"));
            name->setFont(bits::familyFont(15, QFont::Bold));
            texts->addWidget(name);
            texts->addWidget(kidStuffLine(QStringLiteral("Owned · item details unavailable"),
                                          QStringLiteral("kid-owned-unlisted-subtitle"), line));
            rowBox->addLayout(texts, 1);
            column->addWidget(line);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return list;
}

namespace {

// "My stuff" reads the player's arcade journal.
KidStuffOptions kidStuffOptions(const ui::ScreenContext& c) {
    KidStuffOptions options;
    options.journal = kidArcadeJournalReader(c.service(arcade::kArcadeJournalServices)->journals);
    return options;
}

} // namespace

void registerKidStuffScreens(ui::ScreenRegistry& registry) {
    registerRewardGalaxyPage(registry);
    registry.addPushedOnly(
        kKidStuffScreen, [](const ui::ScreenContext& c, const QVariantMap& options) {
            const auto services = c.service(widgets::kLearnerComponents);
            // "rewardPlayerId" comes first, and "rewardsPlayerId" is read only when that one is
            // missing or blank: a blank first value with "7" in the second gives "7". If neither
            // holds an id, the screen is still made and gets no reward player.
            std::optional<QString> reward = kidStuffId(options, "rewardPlayerId");
            if (!reward)
                reward = kidStuffId(options, "rewardsPlayerId");
            return new KidStuffScreen(*services, kidStuffId(options, "arcadeId"), reward,
                                      kidStuffOptions(c));
        });
}

} // namespace tessaly::family
