/*
 * Builds the team shop page for a parent or a child and keeps it in step with its controller. A
 * change signal starts a zero-delay timer, and the rebuild it triggers walks down the page through
 * a pass that takes widgets over from the last walk by text key and cards by id, making what is
 * new or differs. Cards whose source data is the same just have their labels and enabled states
 * brought up to date, at once near the view and in batches elsewhere. The controller asks its
 * questions through coroutines that open a dialog, sheet or editor over the page and return
 * nothing when the user backs out. The set of requested rewards has to be filled before the cards
 * are walked, since their labels read it.
 */
#include "app/screens/family_team_shop/team_shop_screen.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_team_shop/team_shop_copy.h"
#include "app/features/family_team_shop/team_shop_razur_looks.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/screens/family_team_shop/kid_cosmic_sheet.h"
#include "app/screens/family_team_shop/kid_cosmic_shelf.h"
#include "app/screens/family_team_shop/kid_shop_wallets.h"
#include "app/screens/family_team_shop/team_reward_editor.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"
#include "app/screens/family_team_shop/team_stock_sheet.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantMap>
#include <cmath>

namespace tessaly::family {

namespace {

// In an ink of its own rather than a style sheet of its own: the page's texts keep their shaped
// lines and measures, and hundreds of order cards style none of them.
QLabel* shopScreenLabel(const QString& text, double size, int weight, QRgb colour,
                        QWidget* parent = nullptr) {
    // The ink is opaque whatever alpha `colour` carries: rgb() gives the colour with full alpha,
    // so 0x80F5F6FF is drawn as solid F5F6FF.
    QLabel* label = bits::inkedPlainLabel(text, QColor(QColor::fromRgba(colour).rgb()), parent);
    label->setFont(bits::familyFont(size, weight));
    return label;
}

// The kind settles the class as well as the style: Filled and Outlined become a TeamShopFitButton
// that shrinks its label, while Text is a plain QPushButton with its label as given.
enum class TeamShopButtonKind { Filled, Outlined, Text };

// A label longer than its button (Afrikaans in a narrow tile) gets a smaller font first, then
// an ellipsis; the whole text stays its accessible name and tooltip.
class TeamShopFitButton : public QPushButton {
public:
    // The text is stored twice: QPushButton holds what is shown, which fit() may shorten, and
    // `full_` holds the whole label that sizes, tooltip and accessible name are taken from.
    explicit TeamShopFitButton(const QString& text) : QPushButton(text), full_(text) {
        setFont(bits::familyFont(14, QFont::ExtraBold));
        // pixelSize() is -1 for a font set in points, so 14 stands in then. `base_` is the size
        // that measuring and fitting start from, and it has to be a real pixel size because it
        // goes to setPixelSize().
        base_ = font().pixelSize() > 0 ? font().pixelSize() : 14;
    }
    // Asked for by the whole text, so a shortened label never shrinks its own button further.
    QSize sizeHint() const override {
        // The hint is the larger of Qt's own and the one for the whole text. With a text 100 wide
        // and no icon the button asks for 152; fit() then has 152 - 36 = 116 of room, so a button
        // that gets its wish shows the label at full size.
        const QSize shown = QPushButton::sizeHint();
        // A button made without text, such as a dialog's, has its label put in later by setText()
        // and keeps Qt's own hint for it.
        if (full_.isEmpty())
            return shown;
        const int wanted = fullAdvance() + 52 + (icon().isNull() ? 0 : iconSize().width() + 6);
        return {std::max(shown.width(), wanted), shown.height()};
    }
    // The least width is capped at 96, so a long label can't force a narrow tile wider. Below the
    // wanted width fit() makes the label smaller instead.
    QSize minimumSizeHint() const override {
        const QSize least = QPushButton::minimumSizeHint();
        return {std::min(least.width(), 96), least.height()};
    }
    // A new label, fitted again to the width the button has.
    void setFullText(const QString& text) {
        // An unchanged label does no work. A rebuild relabels kept cards again and again, and a
        // needless setText() would have the layout measure them anew.
        if (text == full_)
            return;
        full_ = text;
        setText(text);
        // Before the first resize the widget's width is a Qt default that says nothing about its
        // place in the page. The label is left whole then, and the first resizeEvent() fits it.
        if (testAttribute(Qt::WA_Resized))
            fit();
    }

protected:
    // Fitting here changes the font and perhaps the text while the layout is at work. That doesn't
    // feed back into the width, because sizeHint() asks by the whole text at the base size.
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        fit();
    }

private:
    // The whole text's width at the full size, kept for the last few texts and its font: a page
    // of tiles asks each button often, and a load turns each label back and forth.
    int fullAdvance() const {
        // fit() may have left a smaller font on the button, so the size is set back to `base_`
        // before measuring. Without that the hint would shrink along with the label, and the
        // button could not grow back.
        QFont f = font();
        f.setPixelSize(base_);
        // The fonts are compared after the size was reset, so a font shrunk by fit() doesn't empty
        // the cache. A change of family or weight does, since the stored widths no longer hold for
        // it.
        if (advanceFont_ != f) {
            advanceFont_ = f;
            advances_.clear();
        }
        for (const auto& [text, advance] : advances_)
            if (text == full_)
                return advance;
        const int advance = QFontMetrics(f).horizontalAdvance(full_);
        // Four texts are kept and the oldest goes first. That covers a label that alternates
        // between its loading and its settled wording without letting the list grow.
        if (advances_.size() >= 4)
            advances_.removeFirst();
        advances_.append({full_, advance});
        return advance;
    }

    // Picks the font size, then the text for it. It starts from the whole text at `base_` each
    // time, so a button that became wider gets its larger font and full label back.
    void fit() {
        if (full_.isEmpty())
            return; // a label set later (the dialogs') is short
        // The room must use the same icon allowance as sizeHint(), or a button with an icon would
        // ask for one width and fit to another. The 36 is a little more than the 32 of side
        // padding in the Filled and Outlined style sheets. In a very narrow button the result can
        // be negative.
        const int room = width() - 36 - (icon().isNull() ? 0 : iconSize().width() + 6);
        QFont f = font();
        int size = base_;
        f.setPixelSize(size);
        const bool fits = fullAdvance() <= room;
        // The font goes down one pixel at a time and stops at 11 even if the text is still too
        // long. From a base of 14 it tries 13, 12 and 11; what doesn't fit at 11 is cut with an
        // ellipsis below.
        if (!fits)
            while (size > 11 && QFontMetrics(f).horizontalAdvance(full_) > room)
                f.setPixelSize(--size);
        setFont(f);
        // elidedText() returns the text unchanged if the smaller font was enough, so the ellipsis
        // appears only when it's needed. The room is held at zero or more for a button narrower
        // than its own padding.
        const QString shown =
            fits ? full_ : QFontMetrics(f).elidedText(full_, Qt::ElideRight, std::max(room, 0));
        // setText() is skipped for an equal text, since it would ask the layout for another pass
        // from inside a resize.
        if (shown != text())
            setText(shown);
        // The tooltip is cleared again once the whole label fits, so it never repeats what can be
        // read on the button.
        setToolTip(shown == full_ ? QString() : full_);
        setAccessibleName(full_);
    }

    QString full_;
    int base_ = 14;
    mutable QFont advanceFont_;
    mutable QList<QPair<QString, int>> advances_;
};

// Makes a button without a parent; the layout or tile it's handed to takes it over. `accent`
// colours the background of a Filled button and the text of the other two kinds.
QPushButton* shopScreenButton(const QString& text, TeamShopButtonKind kind, const QString& name,
                              QRgb accent = zovu::kLavender) {
    QPushButton* button =
        kind == TeamShopButtonKind::Text ? new QPushButton(text) : new TeamShopFitButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    const QString a = QColor::fromRgba(accent).name();
    // The accent at a quarter of its strength marks the disabled state: as the background of a
    // Filled button, the border of an Outlined one and the text of a Text one.
    const QString faint = bits::rgba(bits::withAlpha(QColor::fromRgba(accent), 0.25));
    const QString muted = QColor::fromRgba(zovu::kMuted).name();
    switch (kind) {
    case TeamShopButtonKind::Filled:
        button->setMinimumHeight(44);
        // The three arguments are put in by marker number in a single call, so a style may use %3
        // ahead of %2, as the Outlined one does, and still get the right colours.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #101425; border: none; "
                           "border-radius: 18px; font-weight: 800; padding: 0 16px; } "
                           "QPushButton:disabled { background: %2; color: %3; } "
                           "QPushButton:focus { border: 2px solid #9BDCFF; }")
                .arg(a, faint, muted));
        break;
    case TeamShopButtonKind::Outlined:
        button->setMinimumHeight(44);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid "
                           "%1; border-radius: 18px; font-weight: 700; padding: 0 16px; } "
                           "QPushButton:disabled { color: %3; border-color: %2; } "
                           "QPushButton:focus { border: 2px solid #9BDCFF; }")
                .arg(a, faint, muted));
        break;
    case TeamShopButtonKind::Text:
        button->setMinimumHeight(40);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                           "font-weight: 700; padding: 0 10px; } "
                           "QPushButton:disabled { color: %2; } "
                           "QPushButton:focus { border: 2px solid #9BDCFF; border-radius: 10px; }")
                .arg(a, faint));
        break;
    }
    return button;
}

// A button's label changed in place: a fitting button fits the new one.
void shopScreenRelabel(QPushButton* button, const QString& text) {
    // A fitting button must be relabelled through setFullText(). A plain setText() would leave the
    // old text in `full_`, and the next resize would bring the old label back.
    if (auto* fit = dynamic_cast<TeamShopFitButton*>(button))
        fit->setFullText(text);
    else if (button->text() != text)
        button->setText(text);
}

QPushButton* shopScreenChip(const QString& text, bool selected, const QString& name) {
    auto* chip = new QPushButton(text);
    chip->setObjectName(name);
    chip->setCheckable(true);
    // The checked state is set here from the page's state. The rows that hold chips carry the
    // selection in their part key, so another selection gives a new row with the right chip
    // checked.
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255, 255, 255, 0.06); color: #F5F6FF; border: 1px solid "
        "#64738D; border-radius: 16px; padding: 4px 14px; min-height: 28px; font-weight: 600; } "
        "QPushButton:checked { background: #D4F787; color: #101425; border-color: #D4F787; } "
        "QPushButton:disabled { color: #64738D; } "
        "QPushButton:focus { border: 2px solid #9BDCFF; }"));
    return chip;
}

enum class TeamShopGlyph { Plus, Cart, Pencil, Sparkle, Shop, Bag, Refresh };

// Small line glyphs drawn here, so the buttons need no icon theme.
QIcon shopScreenIcon(TeamShopGlyph glyph, QRgb colour) {
    // The glyphs share a 48 by 48 grid, and the icon is scaled down from it to the button's icon
    // size. The pen of 4 is thick for that reason: at an icon size of 16 it comes out about 1.3
    // wide.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgba(colour);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph) {
    case TeamShopGlyph::Plus:
        p.drawLine(24, 10, 24, 38);
        p.drawLine(10, 24, 38, 24);
        break;
    case TeamShopGlyph::Cart:
        path.moveTo(4, 8);
        path.lineTo(11, 8);
        path.lineTo(16, 30);
        path.lineTo(38, 30);
        path.lineTo(43, 14);
        path.lineTo(13, 14);
        p.drawPath(path);
        // The brush is set after the outline is drawn, so the cart stays open and just its wheels
        // are filled.
        p.setBrush(c);
        p.drawEllipse(QPointF(18, 39), 3.5, 3.5);
        p.drawEllipse(QPointF(35, 39), 3.5, 3.5);
        break;
    case TeamShopGlyph::Pencil:
        path.moveTo(10, 38);
        path.lineTo(12, 29);
        path.lineTo(31, 10);
        path.lineTo(38, 17);
        path.lineTo(19, 36);
        path.closeSubpath();
        p.drawPath(path);
        break;
    case TeamShopGlyph::Sparkle:
        // Four curves bend in towards the centre and end where they began, which closes the star
        // so that it can be filled.
        path.moveTo(24, 4);
        path.quadTo(26, 22, 44, 24);
        path.quadTo(26, 26, 24, 44);
        path.quadTo(22, 26, 4, 24);
        path.quadTo(22, 22, 24, 4);
        p.setBrush(c);
        p.drawPath(path);
        break;
    case TeamShopGlyph::Shop:
        p.drawRect(QRectF(9, 20, 30, 20));
        path.moveTo(6, 20);
        path.lineTo(11, 9);
        path.lineTo(37, 9);
        path.lineTo(42, 20);
        p.drawPath(path);
        p.drawLine(20, 40, 20, 30);
        p.drawLine(28, 40, 28, 30);
        break;
    case TeamShopGlyph::Bag:
        p.drawRoundedRect(QRectF(8, 17, 32, 25), 4, 4);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. 0
        // to 180 * 16 is therefore the upper half of the oval, the bag's handle.
        p.drawArc(QRectF(16, 6, 16, 20), 0, 180 * 16);
        break;
    case TeamShopGlyph::Refresh:
        // The arc starts at 60 degrees and sweeps 280, which leaves a gap of 80 at the upper
        // right. The arrow head drawn next stands at the gap's upper end.
        p.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 280 * 16);
        path.moveTo(31, 6);
        path.lineTo(33, 14);
        path.lineTo(25, 15);
        p.drawPath(path);
        break;
    }
    // The painter must let go of the pixmap before the icon takes it: copying a pixmap that is
    // still being painted on isn't allowed to share its data.
    p.end();
    return QIcon(pixmap);
}

// A centred dialog over the page: title, text, a further line and two buttons (0 and 1). Its
// body is held for the signed-in scope it was opened in.
class TeamShopDialogLayer : public support::ModalLayer {
public:
    // Builds the box with empty texts; show() has to fill them before the layer is opened. The
    // names of the title, text, note and buttons derive from `name`, so two kinds of dialog can be
    // told apart.
    TeamShopDialogLayer(QWidget* page, int revision, const QString& name)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
        setObjectName(name);
        box_ = new QFrame(this);
        box_->setObjectName(QStringLiteral("team-shop-dialog-box"));
        box_->setAttribute(Qt::WA_StyledBackground, true);
        box_->setStyleSheet(
            QStringLiteral("#team-shop-dialog-box { background: #20283D; border-radius: 24px; }"));
        auto* outer = new QVBoxLayout(box_);
        outer->setContentsMargins(24, 22, 24, 18);
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = shopScreenLabel(QString(), 19, QFont::Bold, zovu::kText, inner);
        title_->setObjectName(name + QStringLiteral("-title"));
        text_ = shopScreenLabel(QString(), 14, QFont::Normal, zovu::kText, inner);
        text_->setObjectName(name + QStringLiteral("-text"));
        note_ = shopScreenLabel(QString(), 13, QFont::DemiBold, zovu::kPeach, inner);
        note_->setObjectName(name + QStringLiteral("-note"));
        column->addWidget(title_);
        column->addWidget(text_);
        column->addWidget(note_);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        // Both buttons are made without a label. For the fitting one this leaves `full_` empty, so
        // fit() stays out of the way and show() can use plain setText().
        no_ = shopScreenButton(QString(), TeamShopButtonKind::Text, name + QStringLiteral("-no"));
        yes_ =
            shopScreenButton(QString(), TeamShopButtonKind::Filled, name + QStringLiteral("-yes"));
        connect(no_, &QPushButton::clicked, this, [this] { finish(0); });
        connect(yes_, &QPushButton::clicked, this, [this] {
            // The answer 1 stands for consent, so it's given only if the button is enabled at the
            // time of the click. A refresh may have switched it off while the dialog was open.
            if (yes_->isEnabled())
                finish(1);
        });
        buttons->addWidget(no_);
        buttons->addWidget(yes_);
        column->addLayout(buttons);
        // Texts and buttons all sit in the one widget that is held for `revision`, so none of them
        // is left out when the session's content is let go.
        outer->addWidget(new SessionScopedContent(revision, inner));
    }

    // Fills the dialog and may be called again while it's open. It doesn't make the layer visible,
    // which is the job of open(), and its name hides QWidget::show() for callers that hold this
    // type.
    void show(const QString& title, const QString& text, const QString& note, const QString& no,
              const QString& yes, bool canConfirm) {
        title_->setText(title);
        text_->setText(text);
        note_->setText(note);
        // An empty note is hidden rather than left blank, so the column gives it neither a line
        // nor spacing.
        note_->setVisible(!note.isEmpty());
        no_->setText(no);
        yes_->setText(yes);
        yes_->setEnabled(canConfirm);
        // New texts can need another height, so the box is measured and centred again after each
        // change.
        placeContent();
    }
    QPushButton* yes() const { return yes_; }

protected:
    void placeContent() override {
        // The box is at most 460 wide and leaves 24 on either side. A layer 400 wide gives 352,
        // one 600 wide gives 460, and one narrower than 48 gives 0 instead of a negative width.
        const int w = std::max(0, std::min(460, width() - 48));
        // The texts wrap, so the height is asked for at the chosen width. The size hint is the
        // fallback when the layout reports no height for width, and the result is capped at the
        // layer's height less 48.
        const int h = std::min(box_->heightForWidth(w) > 0 ? box_->heightForWidth(w)
                                                           : box_->sizeHint().height(),
                               height() - 48);
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, std::max(0, h));
    }
    // A point is on the content when it lies in the box itself; the dimmed area around it is not.
    bool onContent(const QPoint& point) const override { return box_->geometry().contains(point); }

private:
    QFrame* box_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* no_ = nullptr;
    QPushButton* yes_ = nullptr;
};

} // namespace

// ---- The dialogs, sheets and editor the controller asks for ----

QCoro::Task<std::optional<Json>> teamShopConfirmBuy(QPointer<TeamShopScreen> screen, Json item) {
    // Both parameters are held by value, so they live in the coroutine's frame while it waits for
    // an answer. The page is a guarded pointer because it can go away in that time.
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    auto* dialog =
        new TeamShopDialogLayer(screen, shop->revision(), QStringLiteral("team-shop-buy-dialog"));
    // The refresh handler and the coroutine share this command. The coroutine reads it after the
    // dialog has closed, so it can't be kept in the dialog.
    auto command = std::make_shared<Json>();
    QPointer<TeamShopDialogLayer> guard(dialog);
    // Rebuilt from the current answer whenever a load starts or ends while it is open.
    const auto refresh = [guard, shop, item, command] {
        if (!guard)
            return;
        // Text, price, button state and command come from the same answer of the controller. What
        // is sent after a yes is therefore what the dialog last showed, not what was true when it
        // opened.
        const TeamShopBuyDialog d = shop->buyDialog(item);
        *command = d.command;
        guard->show(d.title, d.text, d.note, QStringLiteral("Not now"), d.buyLabel, d.canBuy);
    };
    // The dialog is the connection's context, so the connection ends with it and no refresh runs
    // for a closed dialog.
    QObject::connect(shop, &TeamShopController::detailsChanged, dialog, refresh);
    // The first fill has to come before open(), as the dialog was built without any text.
    refresh();
    dialog->open();
    // The wait is on the layer's state and not on the dialog widget, which is not touched again
    // from here on.
    const std::optional<int> answer = co_await support::ModalLayer::wait(dialog->state());
    // No answer at all counts as a no: an empty optional differs from 1 just as 0 does.
    if (answer != 1)
        co_return std::nullopt;
    std::optional<Json> chosen = *command;
    co_return chosen;
}

// Runs the stock sheet and returns the offer together with the quantity, or nothing if the user
// backs out. The offer comes from the sheet's latest input, so it can be newer than the one passed
// in.
QCoro::Task<std::optional<TeamStockChoice>> teamShopChooseStock(QPointer<TeamShopScreen> screen,
                                                                TeamRewardOffer offer) {
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    auto choice = std::make_shared<std::optional<TeamStockChoice>>();
    // The confirm handler is made before the sheet it has to close exists. It gets this shared
    // holder, which is filled as soon as the sheet has been made.
    auto sheetOf = std::make_shared<QPointer<ZovuSheet>>();
    const auto inputFor = [shop, offer, choice, sheetOf] {
        // The controller is asked again on each call, so the offer, budget and permission are
        // those of the present state and not of the moment the sheet was opened.
        const TeamShopStockSheet s = shop->stockSheet(offer);
        TeamStockSheetInput input;
        input.offer = s.offer;
        input.budget = s.budget;
        input.canStock = s.canStock;
        input.note = teamShopText(s.note, shop->options().afrikaans);
        // The handler keeps the offer it was made with. Each refresh hands the body a new handler,
        // so the choice pairs the quantity with the offer on show.
        input.onConfirm = [choice, sheetOf, current = s.offer](int quantity) {
            *choice = TeamStockChoice{current, quantity};
            if (*sheetOf)
                (*sheetOf)->finish(1);
        };
        return input;
    };
    auto* body = new TeamStockSheet(inputFor(), screen);
    screen->stockSheet_ = body;
    const FamilyV3Copy copy = FamilyV3Copy::of(screen);
    ZovuSheetOptions options;
    options.title = copy.text(QStringLiteral("Stock your Team shop"));
    options.subtitle = copy.text(QStringLiteral("A real treat. A clear promise."));
    options.content = {new SessionScopedContent(shop->revision(), body)};
    // The confirm button is made by the body but placed by the sheet as its main button, so the
    // body can go on updating it while the sheet holds it.
    options.mainButton = body->confirmButton();
    auto* sheet = new ZovuSheet(screen, std::move(options));
    sheet->setObjectName(QStringLiteral("team-stock-sheet-frame"));
    *sheetOf = sheet;
    QPointer<TeamStockSheet> guard(body);
    // A load that starts or ends while the sheet is open replaces the body's input. The guard
    // covers the time in which the body is gone and the sheet is not.
    QObject::connect(shop, &TeamShopController::detailsChanged, sheet, [guard, inputFor] {
        if (guard)
            guard->setInput(inputFor());
    });
    sheet->open();
    const std::optional<int> answer = co_await support::ModalLayer::wait(sheet->state());
    if (answer != 1)
        co_return std::nullopt;
    std::optional<TeamStockChoice> chosen = *choice;
    co_return chosen;
}

// Asks before a reward is hidden. The wording is the same for every reward, so `item` isn't used,
// and nothing shown depends on a load, so this dialog is filled once and never refreshed.
QCoro::Task<bool> teamShopConfirmArchive(QPointer<TeamShopScreen> screen, Json item) {
    Q_UNUSED(item);
    if (!screen)
        co_return false;
    auto* dialog = new TeamShopDialogLayer(screen, screen->controller_->revision(),
                                           QStringLiteral("team-shop-hide-dialog"));
    dialog->show(screen->t(QStringLiteral("Hide this reward?")),
                 screen->t(QStringLiteral("Players will no longer see it in the shop. Existing "
                                          "requests and purchased stock stay safe. Stock "
                                          "purchases are not refunded.")),
                 QString(), screen->t(QStringLiteral("Not now")),
                 screen->t(QStringLiteral("Hide reward")), true);
    dialog->open();
    const std::optional<int> answer = co_await support::ModalLayer::wait(dialog->state());
    // The comparison is false for an empty optional, so a dialog that closes without an answer
    // hides nothing.
    co_return answer == 1;
}

// Opens the editor for `reward`, or for a new reward when there is none, and turns the result into
// the command to send. It returns nothing when the editor is left or when saving is no longer
// allowed.
QCoro::Task<std::optional<Json>> teamShopEditReward(QPointer<TeamShopScreen> screen,
                                                    std::optional<Json> reward) {
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    std::optional<TeamRewardFields> fields;
    if (reward)
        fields = TeamRewardFields::fromJson(*reward);
    TeamRewardEditorInput input;
    input.reward = fields;
    // The editor asks these two again whenever its save area is refreshed, so they look at the
    // page's present state. With the page gone, saving is off and the message is empty.
    input.canSave = [screen, fields] { return screen && screen->canSaveReward(fields); };
    input.blockedMessage = [screen] { return screen ? screen->rewardBlockedMessage() : QString(); };
    auto opened = [screen, shop](TeamRewardEditor* editor) {
        if (!screen)
            return;
        // The page keeps a pointer to the open editor, and the editor follows the controller: as a
        // load starts or ends, its save area is refreshed while the typed text is left alone.
        screen->editor_ = editor;
        QPointer<TeamRewardEditor> guard(editor);
        QObject::connect(shop, &TeamShopController::detailsChanged, editor, [guard] {
            if (guard)
                guard->refreshSaveArea();
        });
    };
    auto asking = TeamRewardEditor::ask(screen, shop->revision(), std::move(input), opened);
    const std::optional<Json> result = co_await std::move(asking);
    // Permission is checked once more after the wait. While the editor was open a load may have
    // failed or the reward may have left the shelf, and then no command is made.
    if (!result || !screen || !screen->canSaveReward(fields))
        co_return std::nullopt;
    const std::optional<QString> id = fields ? fields->id : std::nullopt;
    Json command = Json::object();
    // An edited reward keeps its id, so a reward with the id "r7" is sent as "r7". A new one, or
    // one with an empty id, gets a fresh UUID without braces.
    command["itemId"] =
        json::str(id && !id->isEmpty() ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The editor's members, in the order it writes them.
    for (const auto& [key, value] : result->items())
        command[key] = value;
    co_return command;
}

// ---- The screen ----

TeamShopScreen::TeamShopScreen(TeamShopScreenArguments arguments, const QString& languageCode,
                               widgets::LearnerComponentServices components, QWidget* parent)
    : QWidget(parent), arguments_(std::move(arguments)), components_(std::move(components)) {
    setObjectName(QStringLiteral("TeamShopScreen"));
    // The language has to be set on the widget before it's read on the next line, since the
    // controller's options and the shell's title below are made from `afrikaans_`.
    ui::opensInLanguage(this, languageCode);
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();

    // The controller's callbacks start coroutines that can outlast the page, so they carry a
    // guarded pointer. Each coroutine checks it before it touches the page.
    QPointer<TeamShopScreen> self(this);
    TeamShopOptions o;
    // The options are copied from `arguments_`, not moved out of it: the page goes on reading the
    // parent and child flags, and the child's looks are started from the same arguments later.
    o.repository = arguments_.repository;
    o.path = arguments_.path;
    o.parent = arguments_.parent;
    o.child = arguments_.child;
    o.ownsRepository = arguments_.ownsRepository;
    o.openEditor = arguments_.openEditor;
    o.templateReward = arguments_.templateReward;
    o.afrikaans = afrikaans_;
    o.onChanged = arguments_.onChanged;
    o.confirmBuy = [self](Json item) { return teamShopConfirmBuy(self, std::move(item)); };
    o.chooseStock = [self](TeamRewardOffer offer) {
        return teamShopChooseStock(self, std::move(offer));
    };
    o.confirmArchive = [self](Json item) { return teamShopConfirmArchive(self, std::move(item)); };
    o.editReward = [self](std::optional<Json> reward) {
        return teamShopEditReward(self, std::move(reward));
    };
    controller_ = new TeamShopController(std::move(o), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("team-shop-scroll"));
    // The body takes the width of the viewport, so the tiles and texts wrap to the page and
    // nothing has to scroll sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The background rules name their widgets by id, the viewport by the one Qt gives it, so the
    // panels and cards inside the scroll area are not made transparent too.
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea#team-shop-scroll, QWidget#qt_scrollarea_viewport, "
        "QWidget#team-shop-body { background: transparent; border: none; } "
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
        "QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); border-radius: 3px; "
        "min-height: 40px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // A viewport that fills itself would paint the palette's colour over the shell's background.
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("team-shop-body"));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(20, 16, 20, 32);
    column_->setSpacing(12);
    scroll_->setWidget(body_);

    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("team-shop-refresh"));
    refresh_->setIcon(shopScreenIcon(TeamShopGlyph::Refresh, zovu::kText));
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setMinimumSize(44, 44);
    refresh_->setAutoRaise(true);
    refresh_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                           " QToolButton:disabled { opacity: 0.4; }"));
    connect(refresh_, &QToolButton::clicked, this, &TeamShopScreen::refreshAll);

    ZovuShellOptions shell;
    shell.title = t(arguments_.parent ? QStringLiteral("My Team’s shop")
                                      : QStringLiteral("Lumarok candyshop"));
    shell.childMode = !arguments_.parent;
    shell.showBack = true;
    shell.actions = {refresh_};
    shell.body = scroll_;
    shell.maxContentWidth = 980;
    shell_ = new ZovuShell(std::move(shell), this);
    layout->addWidget(shell_);

    // With a delay of zero the rebuild runs once control is back in the event loop. Several
    // changes in one turn then cost one rebuild.
    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(0);
    connect(&rebuildTimer_, &QTimer::timeout, this, &TeamShopScreen::rebuild);
    catchUpTimer_.setSingleShot(true);
    catchUpTimer_.setInterval(0);
    connect(&catchUpTimer_, &QTimer::timeout, this, &TeamShopScreen::catchUp);
    // Each scroll step first brings the cards coming into view up to date, without waiting for the
    // catch-up timer to reach them.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TeamShopScreen::catchUpNearView);
    // The signal leads to a scheduled rebuild, not a direct one. It may be sent while a button's
    // click is still being handled, and a rebuild can delete that very button.
    connect(controller_, &TeamShopController::changed, this, &TeamShopScreen::scheduleRebuild);
    connect(controller_, &TeamShopController::scrollToTop, this, &TeamShopScreen::scrollToTop);
    // On a change of language the rebuild is made at once. Parts with the language or a translated
    // text in their key are made again, and so are the cards, which remember the language they
    // were made in.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(arguments_.parent ? QStringLiteral("My Team’s shop")
                                               : QStringLiteral("Lumarok candyshop")));
        looksChanged_ = true;
        rebuild();
    });
    // The page is built once before anything is loaded, so it has its frame and header from the
    // start. The signals are connected by now, so no change made by start() is missed.
    rebuild();
    controller_->start();
    // Only a child's page has looks. For a parent `looks_` stays null, which the methods that use
    // it check for.
    if (arguments_.child)
        startLooks();
}

// Both helpers are told to stop while the page's members still exist. As its children they would
// otherwise be destroyed later, in the base class's destructor, when those members are gone.
TeamShopScreen::~TeamShopScreen() {
    if (looks_)
        looks_->dispose();
    controller_->dispose();
}

// The English text is the key, so it has to be passed exactly as the copy lists it.
QString TeamShopScreen::t(const QString& key) const {
    return teamShopText(key, afrikaans_);
}

QString TeamShopScreen::f(const QString& key, const QList<QPair<QString, QString>>& values) const {
    return teamShopFormat(key, values, afrikaans_);
}

// Changes what a child sees. The filter is part of the chip row's key, so the next rebuild
// replaces the row, and it hides the shelves and grids that the new filter leaves out.
void TeamShopScreen::setFilter(const QString& filter) {
    if (filter_ == filter)
        return;
    filter_ = filter;
    // The click comes from a chip in the row that is about to be replaced. A rebuild made right
    // here would delete the chip in the middle of its own signal.
    scheduleRebuild();
}

// A rebuild that is already waiting serves this request too, because it reads the controller's
// state when it runs and not when it was asked for.
void TeamShopScreen::scheduleRebuild() {
    if (!rebuildTimer_.isActive())
        rebuildTimer_.start();
}

void TeamShopScreen::refreshAll() {
    // These are the conditions under which rebuild() enables the refresh button. They are tested
    // again here since the state can have changed after the button was last updated.
    if (controller_->loading() || controller_->sending() || !controller_->current())
        return;
    async::detach(QStringLiteral("team-shop.refresh"), controller_->load());
    refreshLooks();
}

void TeamShopScreen::scrollToTop() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // On a page that isn't shown there is nothing to bring into view, so the position is left as
    // it is.
    if (!bar || !scroll_->isVisible())
        return;
    if (platform::reduceMotion()) {
        bar->setValue(0);
        return;
    }
    // No start value is set, so the animation begins wherever the bar stands. It frees itself when
    // it stops, and the page as its parent frees it if the page goes first.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns the English key, which the caller translates. A status not listed here falls through to
// the last line, so a new one still gives the order a readable text.
QString TeamShopScreen::orderStatusLine(const QString& status) {
    if (status == u"PENDING")
        return QStringLiteral("Waiting for approval");
    if (status == u"APPROVED")
        return QStringLiteral("Purchased · enjoy your reward");
    if (status == u"DECLINED")
        return QStringLiteral("Declined · Raviz released");
    if (status == u"CANCELLED")
        return QStringLiteral("Cancelled · Raviz released");
    return QStringLiteral("Check status");
}

// The order of the cases matters: during a load the amounts may be out of date, so neither a price
// nor a request is claimed. After it, a price of 40 with 40 available reads "Buy for 40 Raviz",
// and with 39 it reads "Keep saving". The buying label holds a number and so is no translation
// key, which callers detect by its beginning.
QString TeamShopScreen::childButtonLabel(const TeamShopItem& item, qint64 available, bool loading,
                                         bool requested) {
    if (loading)
        return QStringLiteral("View reward");
    if (requested)
        return QStringLiteral("Request sent");
    const qint64 price = item.price;
    if (available >= price)
        return QStringLiteral("Buy for ") + QString::number(price) + QStringLiteral(" Raviz");
    return QStringLiteral("Keep saving");
}

// Tells whether the editor may save now. A reward without an id is new and needs just the
// permissions; one with an id must also still be on the shelf, so a reward that has disappeared
// can't be written back.
bool TeamShopScreen::canSaveReward(const std::optional<TeamRewardFields>& reward) const {
    if (!controller_->canAct() || !controller_->canManage())
        return false;
    if (!reward || !reward->id)
        return true;
    for (const TeamShopItem& item : controller_->shelf().items)
        if (item.id == *reward->id)
            return true;
    return false;
}

// The reasons are tried from the most passing to the most general. A running load comes first, so
// an error left from an earlier one is not shown while its outcome is still open.
QString TeamShopScreen::rewardBlockedMessage() const {
    if (controller_->loading())
        return QStringLiteral("Checking your Team shop… You can keep editing.");
    if (controller_->error())
        return *controller_->error();
    return QStringLiteral("Refresh your Team shop before saving.");
}

// One rebuild's walk down the page: the parts it places, in order, taken from the last walk
// where their key is the same; the cards it may still make this turn; what it made.
class TeamShopScreen::Pass {
public:
    // Holds either a widget or a gap, never both. The alignment applies to widgets alone.
    struct Slot {
        QWidget* widget = nullptr;
        QLayoutItem* item = nullptr; // a gap of the column
        Qt::Alignment alignment;
    };

    // Takes the last walk's parts over and leaves the page's list empty for part() to fill again.
    // One pass therefore has to run through to finish(), or the parts it took would be left
    // without an owner in the list.
    explicit Pass(TeamShopScreen& screen) : screen_(screen), previous_(std::move(screen.parts_)) {
        screen.parts_.clear();
    }

    // The part of `key` kept from the last walk, or made now (inside the page's body).
    template <class Make>
    QWidget* part(const QString& key, Make&& make, Qt::Alignment alignment = {}) {
        // The key has to hold everything the widget shows that isn't set again afterwards. A
        // changed key is how a part is renewed: the new widget is made here, and the old one stays
        // in the last walk's list for finish() to delete.
        QWidget* widget = nullptr;
        for (Part& old : previous_)
            if (old.widget && old.key == key) {
                // Taking the widget out of the old entry marks it as used. Without that, finish()
                // would delete it as a leftover.
                widget = std::exchange(old.widget, nullptr).data();
                break;
            }
        if (!widget) {
            widget = make();
            fresh_.push_back(widget);
        }
        screen_.parts_.push_back({key, widget});
        slots_.push_back({widget, nullptr, alignment});
        // The order of the walk is kept apart from the column's slots, since the focus chain also
        // needs the cards, which stand inside a grid and not in the column.
        order_.push_back({widget, false});
        return widget;
    }
    // One of the widgets the screen keeps for its whole life. A grid or box of cards is entered
    // before its cards are walked and placed after.
    void member(QWidget* widget, bool holdsCards = false) {
        // Such a widget is placed but never deleted by the pass. If a walk doesn't name it,
        // finish() hides it and it keeps its cards for later.
        slots_.push_back({widget, nullptr, {}});
        // A holder has already been put in the order by enter(), ahead of its cards. A second
        // entry after them would make the next new widget follow the holder as a whole.
        if (!holdsCards)
            order_.push_back({widget, false});
        members_.insert(widget);
    }
    void enter(QWidget* holder) { order_.push_back({holder, true}); }
    void gap(QSpacerItem* item) { slots_.push_back({nullptr, item, {}}); }

    // Brings `cache` to `count` cards in the order given: a card made from the same as before
    // is kept and follows the state (at once near the view, a batch a turn farther off), one made
    // from something else is made again at once, and one not on the page yet is made while this
    // turn's batch lasts; the rest wait for the next turn. Returns the cards to show.
    template <class Id, class Same, class Make>
    std::vector<QWidget*> cards(QHash<QString, Card>& cache, int count, Id&& id, Same&& same,
                                Make&& make) {
        std::vector<QWidget*> shown;
        shown.reserve(size_t(count));
        // Lists the key of each entry given, also of those whose cards aren't shown yet. The
        // clean-up at the end takes whatever is missing here as gone.
        QSet<QString> listed;
        listed.reserve(count);
        QHash<QString, int> repeats;
        bool stopped = false;
        for (int i = 0; i < count; ++i) {
            // An id given twice gets a card for each time.
            QString key = id(i);
            // The ids "a", "a", "a" become "a", then "a" with the separator and 1, then with 2.
            // The keys depend on the order of the repeats, and `same` decides whether the card
            // kept under a key still fits.
            if (listed.contains(key))
                key += u'\x1F' + QString::number(++repeats[key]);
            listed.insert(key);
            // After the first missing card nothing more is shown, so the list grows from the top
            // without holes. The loop still runs on to record the keys, or the cards kept further
            // down would be erased.
            if (stopped)
                continue;
            const auto it = cache.constFind(key);
            // An entry whose widget was deleted elsewhere counts as unknown, so its card is made
            // anew.
            const bool known = it != cache.constEnd() && it->widget;
            if (known && same(i, *it)) {
                if (screen_.nearView(it->widget))
                    screen_.follow(*it);
                else
                    screen_.lagging_.append({&cache, key});
                // A lagging card is shown right away with the state it had. It's far from the
                // view, and it follows by the timer or when it's scrolled to.
                shown.push_back(it->widget);
                order_.push_back({it->widget, false});
                continue;
            }
            // The budget limits just the cards that are new to the page. Running out of it ends
            // this walk's list and has rebuild() schedule another.
            if (!known && budget_ <= 0) {
                stopped = true;
                pending_ = true;
                continue;
            }
            // The old card must be noted before the cache entry is overwritten below, as the entry
            // holds the pointer to it. A replaced card costs no budget, because waiting would
            // leave outdated content on the page.
            if (known)
                doomed_.push_back(it->widget);
            else
                --budget_;
            Card made = make(i);
            shown.push_back(made.widget);
            order_.push_back({made.widget, false});
            fresh_.push_back(made.widget);
            cache.insert(key, std::move(made));
        }
        // Drops the entries that are no longer listed and those whose widget is gone. erase()
        // returns the next position, so the iterator is advanced by hand in the other case.
        for (auto it = cache.begin(); it != cache.end();) {
            if (listed.contains(it.key()) && it->widget) {
                ++it;
                continue;
            }
            if (it->widget)
                doomed_.push_back(it->widget);
            it = cache.erase(it);
        }
        shownCards_ += int(shown.size());
        return shown;
    }

    // Places the parts in the column and lets go of what the page no longer shows.
    void finish(QVBoxLayout* column, std::initializer_list<QWidget*> members) {
        // The column gives up what isn't wanted first, so the deletions below don't hit widgets it
        // still holds.
        arrange(column, slots_);
        // What is left here was not taken by any part() call of this walk, so its key is no longer
        // on the page.
        for (Part& old : previous_)
            if (old.widget)
                doomed_.push_back(old.widget);
        // The pointers are guarded: a widget that was already deleted, for instance along with its
        // parent, reads as null, and deleting null does nothing.
        for (const QPointer<QWidget>& widget : doomed_)
            delete widget.data();
        // A member that was made but not placed in this walk is hidden. Those not made yet are
        // null and are skipped.
        for (QWidget* member : members)
            if (member && !members_.contains(member))
                member->hide();
        // Shown with the column's layout held, which lays out once afterwards.
        column->setEnabled(false);
        for (QWidget* member : members_)
            member->show();
        // Shown at once on a page on screen: a queued show would come a frame late.
        if (screen_.body_->isVisible())
            for (QWidget* widget : fresh_)
                if (widget && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    widget->show();
        column->setEnabled(true);
        // This comes after the deletions, so the focus chain walked here holds no widget that is
        // about to go.
        followFocus();
    }

    int shownCards() const { return shownCards_; }
    bool pending() const { return pending_; }

    // Makes `layout` hold `wanted` in that order, moving only what is out of place: an item
    // that stays keeps what its layout measured of it.
    static void arrange(QBoxLayout* layout, const std::vector<Slot>& wanted) {
        // A widget is matched by itself and not by its layout item, which the layout makes anew on
        // each insertion. A gap is a layout item and is matched by its own address.
        const auto holds = [](QLayoutItem* at, const Slot& slot) {
            return slot.widget ? at->widget() == slot.widget : at == slot.item;
        };
        // What goes is taken out first: a line that goes from the top (the load's "Updating")
        // would otherwise have every part below it taken out and put back one place up, each
        // with a new layout item that measures its part again (a grid of every tile).
        QSet<const void*> kept;
        for (const Slot& slot : wanted)
            kept.insert(slot.widget ? static_cast<const void*>(slot.widget)
                                    : static_cast<const void*>(slot.item));
        // Goes from the end, so taking an item out doesn't shift those still to be looked at.
        // Deleting the taken item frees the layout's record and not the widget.
        for (int j = layout->count() - 1; j >= 0; --j) {
            QLayoutItem* at = layout->itemAt(j);
            if (!kept.contains(at->widget() ? static_cast<const void*>(at->widget())
                                            : static_cast<const void*>(at)) &&
                at->widget())
                delete layout->takeAt(j);
        }
        // After each step the places 0 to i are final, so the search below can begin at i. With A,
        // C in the column and A, B, C wanted, B is inserted at 1 and C is then found in place,
        // without being moved.
        for (int i = 0; i < int(wanted.size()); ++i) {
            const Slot& slot = wanted[size_t(i)];
            if (QLayoutItem* at = layout->itemAt(i);
                at && holds(at, slot) && (!slot.widget || at->alignment() == slot.alignment))
                continue;
            for (int j = i; j < layout->count(); ++j)
                if (holds(layout->itemAt(j), slot)) {
                    // A widget's old item is deleted because insertWidget() makes a new one. A
                    // gap's item is the gap itself, so it has to survive to be inserted again.
                    QLayoutItem* taken = layout->takeAt(j);
                    if (slot.widget)
                        delete taken;
                    break;
                }
            if (slot.widget)
                layout->insertWidget(i, slot.widget, 0, slot.alignment);
            else
                layout->insertItem(i, slot.item);
        }
        // Only widgets are left over: the gaps are always placed.
        while (layout->count() > int(wanted.size()))
            delete layout->takeAt(layout->count() - 1);
    }

private:
    // The last widget of `widget`'s own run in the focus chain.
    static QWidget* chainTail(QWidget* widget) {
        // A widget's descendants are expected to follow it in the focus chain in one run. The walk
        // ends at the first stranger, or back at the start, as the chain is a ring.
        QWidget* tail = widget;
        for (QWidget* next = widget->nextInFocusChain();
             next != widget && widget->isAncestorOf(next); next = next->nextInFocusChain())
            tail = next;
        return tail;
    }

    // Moves `widget` and everything in it, as they stand in the focus chain, to just after
    // `after`; returns the last of them. Every widget is moved, not only those that take focus:
    // what stays behind would lie between the ones that do, and each later move and each Tab
    // press would step over all of it.
    static QWidget* moveInChainAfter(QWidget* after, QWidget* widget) {
        // The run is collected before anything is moved, because each move changes the chain that
        // is being read.
        std::vector<QWidget*> run{widget};
        for (QWidget* next = widget->nextInFocusChain();
             next != widget && widget->isAncestorOf(next); next = next->nextInFocusChain())
            run.push_back(next);
        for (QWidget* next : run) {
            // A widget already in its place is skipped, which spares the changes of focus policy
            // for the common case.
            if (after->nextInFocusChain() != next) {
                // Qt moves only widgets that take focus, so both do for the move.
                const Qt::FocusPolicy first = after->focusPolicy();
                const Qt::FocusPolicy second = next->focusPolicy();
                if (first == Qt::NoFocus)
                    after->setFocusPolicy(Qt::TabFocus);
                if (second == Qt::NoFocus)
                    next->setFocusPolicy(Qt::TabFocus);
                QWidget::setTabOrder(after, next);
                // Both policies go back at once, so a label or frame that takes no focus is in the
                // chain but is not a stop for the Tab key.
                after->setFocusPolicy(first);
                next->setFocusPolicy(second);
            }
            // Each widget goes behind the one just moved. Behind X, a run of P, Q, R ends up as X,
            // P, Q, R.
            after = next;
        }
        return after;
    }

    // A widget made now goes into the focus chain, and so the tab order, after what comes before
    // it on the page, not at the end where it was made.
    void followFocus() {
        // With nothing new the kept widgets are in the order they had, and the chain is left
        // alone.
        if (fresh_.empty())
            return;
        QSet<QWidget*> fresh;
        for (const QPointer<QWidget>& widget : fresh_)
            fresh.insert(widget.data());
        // `before` is the last kept widget passed, and `after` the place the next new one goes
        // behind. For kept K, new M, new N, M goes behind the last of K's run and N behind the
        // last of M's.
        QWidget* after = nullptr;
        const Entry* before = nullptr;
        for (const Entry& entry : order_) {
            // A kept widget isn't moved. It resets the place, so new widgets after it are hung
            // onto it and not onto those before it.
            if (!fresh.contains(entry.widget)) {
                before = &entry;
                after = nullptr;
                continue;
            }
            // The first new card of a grid goes directly behind the grid itself. Going behind the
            // grid's whole run would put it after the kept cards that follow it on the page. New
            // widgets ahead of any kept one stay where they were made.
            if (!after && before)
                after = before->holder ? before->widget : chainTail(before->widget);
            if (after)
                after = moveInChainAfter(after, entry.widget);
        }
    }

    struct Entry {
        QWidget* widget = nullptr;
        bool holder = false; // a grid or box, whose cards follow it
    };

    TeamShopScreen& screen_;
    std::vector<Part> previous_;
    std::vector<Slot> slots_;
    std::vector<Entry> order_;
    // Guarded, like the list below, because a widget can be deleted between being noted here and
    // finish().
    std::vector<QPointer<QWidget>> fresh_;
    // Deletion waits for finish(). By then the grids and the stack have been given their new lists
    // and no longer refer to these cards.
    std::vector<QPointer<QWidget>> doomed_;
    QSet<QWidget*> members_;
    // One budget serves the whole walk: the cards a grid uses up are missing for the orders below
    // it, which then come in a later turn.
    int budget_ = kCardBatch;
    int shownCards_ = 0;
    bool pending_ = false;
};

// True when nothing is left to do by itself: no rebuild is waiting, no cards remain to be made,
// and none has yet to follow the state.
bool TeamShopScreen::settled() const {
    return !rebuildTimer_.isActive() && !filling_ && lagging_.isEmpty();
}

// Brings the whole page in line with the controller's present state. It can be called at any time
// outside a part's own signal, and running it twice changes nothing the second time.
void TeamShopScreen::rebuild() {
    // A direct call, as on a change of language, also covers a rebuild that was waiting.
    rebuildTimer_.stop();
    refresh_->setToolTip(t(QStringLiteral("Refresh Team shop")));
    refresh_->setAccessibleName(refresh_->toolTip());
    refresh_->setEnabled(!controller_->loading() && !controller_->sending() &&
                         controller_->current());
    const TeamShopController& c = *controller_;
    // Must be filled before the rewards are added: the reward tiles look here for their "Request
    // sent" label and for whether their button is on.
    requested_.clear();
    for (const TeamShopOrder& order : c.shelf().orders)
        if (order.status == u"PENDING")
            requested_.insert(order.itemId);
    // Every kept card is looked at again below.
    lagging_.clear();
    // The list of lagging cards is filled again by this walk, so the timer for the old one has
    // nothing left to do.
    catchUpTimer_.stop();
    Pass pass(*this);
    addHeader(pass);
    addStateLines(pass);
    if (arguments_.parent)
        addParentChips(pass);
    // A parent sees the rewards whatever the filter says; the chips that set it are on the child's
    // page alone.
    if (arguments_.parent || filter_ == kAllGoodies || filter_ == kZovuTreats)
        addRewards(pass);
    if (arguments_.child)
        addGoodies(pass);
    addOrders(pass);
    // Takes up the spare height of a short page, so the parts stay together at the top. It's made
    // once, because the column recognises a gap by its address.
    if (!end_)
        end_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    pass.gap(end_);
    // The members are listed in full, as this is how those left out by the filter or the tab get
    // hidden.
    pass.finish(column_, {wallets_, razurShelf_, xpShelf_, itemsGrid_, offersGrid_, ordersBox_});
    looksChanged_ = false;
    cardsShown_ = pass.shownCards();
    // The cards still to make come a batch a turn, so the first ones show at once.
    filling_ = pass.pending();
    // The next walk takes the cards made so far from the cache and spends its budget on the ones
    // after them.
    if (filling_)
        scheduleRebuild();
    if (!lagging_.isEmpty())
        catchUpTimer_.start();
}

bool TeamShopScreen::nearView(const QWidget* card) const {
    // On a page that isn't visible each card counts as near, so the whole page is up to date when
    // it appears. On a visible page a hidden card counts as far and follows later.
    if (!body_->isVisible() || !card->isVisible())
        return !body_->isVisible();
    // What is on screen and half a screen either side of it.
    const int view = scroll_->viewport()->height();
    const int at = scroll_->verticalScrollBar()->value();
    // A card stands in a grid or stack of the body: its place is two steps up, which a rebuild
    // asks of every kept card.
    const QWidget* holder = card->parentWidget();
    const int top = holder && holder->parentWidget() == body_
                        ? holder->y() + card->y()
                        : card->mapTo(body_, QPoint(0, 0)).y();
    // With a view of 800 scrolled to 1000, cards that touch the span from 600 to 2200 count: half
    // a view above, the view itself and half a view below.
    return top + card->height() >= at - view / 2 && top <= at + view + view / 2;
}

void TeamShopScreen::catchUp() {
    for (int done = 0; !lagging_.isEmpty() && done < kCatchUpBatch;) {
        // The card is looked up by key at this point, as it may have been replaced or removed
        // after it was noted. The cache pointer holds for as long as the page, whose members the
        // caches are.
        const Lag lag = lagging_.takeFirst();
        const auto it = lag.cache->constFind(lag.key);
        if (it == lag.cache->constEnd() || !it->widget)
            continue;
        follow(*it);
        // Only cards that really followed count towards the batch; entries whose card is gone are
        // passed over for free.
        ++done;
    }
    if (!lagging_.isEmpty())
        catchUpTimer_.start();
}

void TeamShopScreen::catchUpNearView() {
    // Scrolled to cards that have not followed yet: they do before they are painted.
    for (auto lag = lagging_.begin(); lag != lagging_.end();) {
        // Entries whose card is gone are dropped along the way. Those still far from the view stay
        // for the timer.
        const auto it = lag->cache->constFind(lag->key);
        if (it == lag->cache->constEnd() || !it->widget) {
            lag = lagging_.erase(lag);
        } else if (nearView(it->widget)) {
            follow(*it);
            lag = lagging_.erase(lag);
        } else {
            ++lag;
        }
    }
}

// Sets what can change without the card being made again, such as labels and enabled states. It
// has to be safe to repeat, since both new and kept cards pass through here.
void TeamShopScreen::follow(const Card& card) const {
    switch (card.kind) {
    case CardKind::Item:
        followItemTile(card);
        break;
    case CardKind::Offer:
        followOfferTile(card);
        break;
    case CardKind::Order:
        followOrderCard(card);
        break;
    }
}

void TeamShopScreen::addStateLines(Pass& pass) {
    const TeamShopController& c = *controller_;
    // The bar stands for a first load, when there is nothing to show yet. Once a shop is there, a
    // later load shows the text line and leaves the page usable.
    if (c.loading() && !c.shop()) {
        pass.part(QStringLiteral("progress"), [this] {
            auto* bar = new QProgressBar(body_);
            bar->setObjectName(QStringLiteral("team-shop-progress"));
            // A range of 0 to 0 makes Qt show a busy bar without a percentage.
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setFixedHeight(4);
            return bar;
        });
    } else if (c.loading()) {
        pass.part(QStringLiteral("updating"), [this] {
            QLabel* updating = shopScreenLabel(QStringLiteral("Updating prices and availability…"),
                                               13, QFont::Normal, zovu::kMuted, body_);
            updating->setObjectName(QStringLiteral("team-shop-updating"));
            return updating;
        });
    }
    if (c.error()) {
        // The text is part of the key, so another error gets a new label while the same one keeps
        // its label from one rebuild to the next.
        const QString text = t(*c.error());
        pass.part(QStringLiteral("error\x1F") + text, [this, text] {
            QLabel* error = shopScreenLabel(text, 14, QFont::DemiBold, zovu::kPeach, body_);
            error->setObjectName(QStringLiteral("team-shop-error"));
            return error;
        });
    }
    if (c.notice()) {
        const QString text = *c.notice();
        // The announcement below is made together with the label. A notice is therefore read out
        // once, not on each rebuild, and again when its text changes.
        pass.part(QStringLiteral("notice\x1F") + text, [this, text] {
            QLabel* notice = shopScreenLabel(text, 15, QFont::Bold, zovu::kSky, body_);
            notice->setObjectName(QStringLiteral("team-shop-notice"));
            notice->setAccessibleName(text);
            // Read out as it appears.
            QAccessibleEvent announce(notice, QAccessible::Alert);
            QAccessible::updateAccessibility(&announce);
            return notice;
        });
    }
    if (c.pending()) {
        const bool sending = c.sending();
        // The button's enabled state is fixed when it's made, so `sending` has to be in the key.
        // The start and end of a request each give a new button.
        pass.part(
            QStringLiteral("retry\x1F%1%2").arg(int(afrikaans_)).arg(int(sending)),
            [this, sending] {
                QPushButton* retry =
                    shopScreenButton(t(QStringLiteral("Retry the same request")),
                                     TeamShopButtonKind::Filled, QStringLiteral("team-shop-retry"));
                retry->setIcon(shopScreenIcon(TeamShopGlyph::Refresh, zovu::kDeep));
                retry->setEnabled(!sending);
                connect(retry, &QPushButton::clicked, this, [this] {
                    async::detach(QStringLiteral("team-shop.retry"), controller_->retry());
                });
                return retry;
            },
            Qt::AlignLeft);
    }
}

void TeamShopScreen::addHeader(Pass& pass) {
    const TeamShopController& c = *controller_;
    // The child's header ends within this branch; the budget panel after it is for the parent.
    if (!arguments_.parent) {
        pass.member(walletsBlock());
        pass.part(QStringLiteral("filters\x1F") + filter_, [this] {
            auto* chips = new QWidget(body_);
            chips->setObjectName(QStringLiteral("team-shop-filters"));
            auto* row = new QHBoxLayout(chips);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            for (const QString& name : {kAllGoodies, kZovuTreats, kRazurLooks, kXpDiscoveries}) {
                QPushButton* chip =
                    shopScreenChip(name, filter_ == name, QStringLiteral("filter-") + name);
                connect(chip, &QPushButton::clicked, this, [this, name] { setFilter(name); });
                row->addWidget(chip);
            }
            row->addStretch(1);
            return chips;
        });
        return;
    }
    const std::optional<qint64> budget = c.allowance();
    // The figures of the last good load are still shown after a failed one, and this adds the line
    // that says so.
    const bool stale = c.shop() && c.error();
    // The key names what the panel shows: language, amount and the stale line. An unknown amount
    // is "-" in the key, so it differs from an amount of 0.
    pass.part(
        QStringLiteral("budget\x1F%1\x1F%2\x1F%3")
            .arg(int(afrikaans_))
            .arg(budget ? QString::number(*budget) : QStringLiteral("-"))
            .arg(int(stale)),
        [this, budget, stale] {
            auto* content = new QWidget;
            auto* inner = new QVBoxLayout(content);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->setSpacing(6);
            auto* top = new QHBoxLayout;
            top->setSpacing(12);
            top->addWidget(new ZovuCoin(44), 0, Qt::AlignTop);
            auto* figures = new QVBoxLayout;
            figures->setSpacing(2);
            figures->addWidget(shopScreenLabel(t(QStringLiteral("Parent Zovu budget")), 13,
                                               QFont::DemiBold, zovu::kMuted));
            QLabel* amount =
                shopScreenLabel(f(QStringLiteral("{amount} Raviz to reward with"),
                                  {{QStringLiteral("amount"),
                                    budget ? QString::number(*budget) : QStringLiteral("—")}}),
                                24, QFont::ExtraBold, zovu::kText);
            amount->setObjectName(QStringLiteral("team-shop-budget"));
            figures->addWidget(amount);
            top->addLayout(figures, 1);
            inner->addLayout(top);
            inner->addWidget(
                shopScreenLabel(t(QStringLiteral("Stock little treats. Celebrate big efforts.")),
                                15, QFont::Bold, zovu::kText));
            inner->addWidget(shopScreenLabel(
                t(QStringLiteral("Use your budget for missions and ready-made shop stock. "
                                 "Each child shops with their own earned Raviz.")),
                13, QFont::Normal, zovu::kMuted));
            if (stale) {
                QLabel* staleLine =
                    shopScreenLabel(t(QStringLiteral("Last confirmed · connect to refresh")), 12,
                                    QFont::Normal, zovu::kMuted);
                staleLine->setObjectName(QStringLiteral("team-shop-stale"));
                inner->addWidget(staleLine);
            }
            auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kLavender), 18, body_);
            panel->setObjectName(QStringLiteral("team-shop-budget-panel"));
            return panel;
        });
}

void TeamShopScreen::addParentChips(Pass& pass) {
    const TeamShopController& c = *controller_;
    const bool current = c.current();
    const bool stockUp = c.stockUp();
    const bool canAdd = c.canBrowse() && c.canManage();
    // Four digits stand for the four flags. "0110" is English, up to date, on the stock tab and
    // not allowed to add; a change in any of them makes the row again.
    pass.part(QStringLiteral("tabs\x1F%1%2%3%4")
                  .arg(int(afrikaans_))
                  .arg(int(current))
                  .arg(int(stockUp))
                  .arg(int(canAdd)),
              [this, current, stockUp, canAdd] {
                  // A row of its own, laid out as the column's nested row was.
                  auto* tabs = new QWidget(body_);
                  auto* row = new QHBoxLayout(tabs);
                  row->setContentsMargins(0, 0, 0, 0);
                  row->setSpacing(8);
                  QPushButton* inShop = shopScreenChip(t(QStringLiteral("In your shop")), !stockUp,
                                                       QStringLiteral("in-shop-tab"));
                  QPushButton* stockUpTab = shopScreenChip(t(QStringLiteral("Stock up")), stockUp,
                                                           QStringLiteral("stock-up-tab"));
                  inShop->setEnabled(current);
                  stockUpTab->setEnabled(current);
                  connect(inShop, &QPushButton::clicked, this,
                          [this] { controller_->setStockUp(false); });
                  connect(stockUpTab, &QPushButton::clicked, this,
                          [this] { controller_->setStockUp(true); });
                  row->addWidget(inShop);
                  row->addWidget(stockUpTab);
                  row->addStretch(1);
                  QPushButton* add = shopScreenButton(t(QStringLiteral("Add a Team reward")),
                                                      TeamShopButtonKind::Outlined,
                                                      QStringLiteral("add-team-reward"));
                  add->setIcon(shopScreenIcon(TeamShopGlyph::Pencil, zovu::kLavender));
                  add->setEnabled(canAdd);
                  connect(add, &QPushButton::clicked, this, [this] {
                      async::detach(QStringLiteral("team-shop.edit"), controller_->edit());
                  });
                  row->addWidget(add);
                  return tabs;
              });
}

// Makes the grid on first use and stores it in the page's member through the reference. After that
// the same grid comes back, so its tiles and their measures are kept.
TeamRewardGrid* TeamShopScreen::grid(QPointer<TeamRewardGrid>& slot, const QString& name) {
    if (!slot) {
        slot = new TeamRewardGrid({}, body_);
        slot->setObjectName(name);
    }
    return slot;
}

// For a child the answer is empty, so a change in the offers never has a child's tile made again.
// Should two offers share an id, the later one counts.
std::optional<TeamRewardOffer> TeamShopScreen::offerOf(const TeamShopItem& item) const {
    if (!arguments_.parent || !item.catalogueId)
        return std::nullopt;
    std::optional<TeamRewardOffer> offer;
    for (const TeamRewardOffer& o : controller_->offers())
        if (o.id == *item.catalogueId)
            offer = o;
    return offer;
}

void TeamShopScreen::addRewards(Pass& pass) {
    const TeamShopController& c = *controller_;
    const bool parent = arguments_.parent;
    const QString language = afrikaans_ ? QStringLiteral("af") : QStringLiteral("en");
    // A child sees the shelves here in any case, since the stock tab belongs to the parent.
    if (!parent || !c.stockUp()) {
        const QString title = parent ? t(QStringLiteral("On your shelves"))
                                     : t(QStringLiteral("Zovu treats · from your parent"));
        pass.part(QStringLiteral("section\x1F") + title,
                  [this, title] { return new ZovuSection(title, {}, {}, body_); });
        const QList<TeamShopItem>& items = c.shelf().items;
        // Emptiness is stated only after a shop has been loaded and no load is running. Before
        // that an empty list just means that nothing is known yet.
        if (!c.loading() && c.shop() && items.isEmpty()) {
            pass.part(QStringLiteral("empty\x1F") + language, [this, parent] {
                auto* empty = new ZovuEmpty(
                    t(QStringLiteral("Your Team shop starts here")),
                    parent ? t(QStringLiteral("Choose a ready-made reward or create your own. Your "
                                              "whole Team shares this shop."))
                           : t(QStringLiteral("Your parent is choosing rewards for your Team. Keep "
                                              "earning Raviz for your first pick.")),
                    shopScreenIcon(TeamShopGlyph::Sparkle, zovu::kLavender), body_);
                empty->setObjectName(QStringLiteral("team-shop-empty"));
                return empty;
            });
            if (parent && !c.offers().isEmpty())
                pass.part(
                    QStringLiteral("explore\x1F") + language,
                    [this] {
                        QPushButton* explore = shopScreenButton(
                            t(QStringLiteral("Explore rewards")), TeamShopButtonKind::Filled,
                            QStringLiteral("explore-rewards"));
                        explore->setIcon(shopScreenIcon(TeamShopGlyph::Shop, zovu::kDeep));
                        connect(explore, &QPushButton::clicked, this,
                                [this] { controller_->setStockUp(true); });
                        return explore;
                    },
                    Qt::AlignLeft);
        }
        TeamRewardGrid* tiles = grid(itemsGrid_, QStringLiteral("team-shop-items"));
        // The grid is entered ahead of its cards so that new cards get their place in the tab
        // order right behind it.
        pass.enter(tiles);
        // A tile is kept while the language, the item and the offer behind it are equal. Anything
        // else, such as a load starting or a new balance, is handled by followItemTile().
        const std::vector<QWidget*> shown = pass.cards(
            itemCards_, int(items.size()), [&](int i) { return items[i].id; },
            [&](int i, const Card& card) {
                return card.afrikaans == afrikaans_ && card.item == items[i] &&
                       card.offer == offerOf(items[i]);
            },
            [&](int i) { return itemTile(items[i], offerOf(items[i]), tiles); });
        tiles->setTiles(shown);
        // An empty grid isn't placed, so it takes no spacing in the column and finish() hides it.
        if (!shown.empty())
            pass.member(tiles, true);
        // The offers grid isn't named in this walk. It gets hidden with its cards still cached, so
        // returning to the stock tab doesn't make them again.
        return;
    }
    const QString title = t(QStringLiteral("Little rewards. Big smiles."));
    pass.part(QStringLiteral("section\x1F") + title,
              [this, title] { return new ZovuSection(title, {}, {}, body_); });
    pass.part(QStringLiteral("stock-line\x1F") + language, [this] {
        return shopScreenLabel(
            t(QStringLiteral("Pick a reward, buy its stock with your parent Raviz, then let your "
                             "children save for it.")),
            13, QFont::Normal, zovu::kMuted, body_);
    });
    if (c.offers().isEmpty() && !c.loading())
        pass.part(QStringLiteral("collection-empty\x1F") + language, [this] {
            auto* empty = new ZovuEmpty(
                t(QStringLiteral("Reward collection unavailable")),
                t(QStringLiteral("Your existing rewards are safe. Refresh to check the ready-made "
                                 "collection.")),
                shopScreenIcon(TeamShopGlyph::Sparkle, zovu::kLavender), body_);
            empty->setObjectName(QStringLiteral("team-shop-collection-empty"));
            return empty;
        });
    TeamRewardGrid* tiles = grid(offersGrid_, QStringLiteral("team-shop-offers"));
    pass.enter(tiles);
    const QList<TeamRewardOffer>& offers = c.offers();
    // An offer's tile depends on the offer and the language alone. The budget affects its label,
    // which followOfferTile() sets.
    const std::vector<QWidget*> shown = pass.cards(
        offerCards_, int(offers.size()), [&](int i) { return offers[i].id; },
        [&](int i, const Card& card) {
            return card.afrikaans == afrikaans_ && card.offer == offers[i];
        },
        [&](int i) { return offerTile(offers[i], tiles); });
    tiles->setTiles(shown);
    if (!shown.empty())
        pass.member(tiles, true);
}

TeamShopScreen::Card TeamShopScreen::itemTile(const TeamShopItem& item,
                                              std::optional<TeamRewardOffer> offer, QWidget* grid) {
    const bool parent = arguments_.parent;
    const QString& id = item.id;
    const bool readyMade = item.catalogueId.has_value();
    const bool available = item.available;
    const std::optional<qint64>& remaining = item.remaining;
    const qint64 price = item.price;
    const FamilyV3Copy copy(afrikaans_);
    Card card;
    card.kind = CardKind::Item;
    card.item = item;
    card.offer = offer;
    card.afrikaans = afrikaans_;

    TeamRewardTileInput in;
    // The texts of ready-made rewards are known to the copy and get translated. A family's own
    // reward is shown as it was typed.
    in.title = readyMade ? copy.text(item.title) : item.title;
    in.description = readyMade ? copy.text(item.description) : item.description;
    in.visualId = item.visualId;
    in.priceLabel = QString::number(price) + QStringLiteral(" Raviz");
    // The first case that holds gives the badge: a hidden reward reads "Hidden" even if it's also
    // sold out. A counted one with 3 left reads "3 in stock", with 0 "Sold out".
    if (!available)
        in.badge = t(QStringLiteral("Hidden"));
    else if (!item.counted)
        in.badge = t(QStringLiteral("For your Team"));
    else if (remaining && *remaining == 0)
        in.badge = t(QStringLiteral("Sold out"));
    else
        in.badge = f(QStringLiteral("{count} in stock"),
                     {{QStringLiteral("count"), QString::number(remaining.value_or(0))}});
    if (parent && readyMade)
        in.note = t(QStringLiteral("Fixed price · parent-funded stock"));
    in.muted = !available;
    in.buttonFirst = !parent;

    if (parent && readyMade) {
        QPushButton* add =
            shopScreenButton(t(QStringLiteral("Add stock")), TeamShopButtonKind::Filled,
                             QStringLiteral("add-stock-") + id);
        add->setIcon(shopScreenIcon(TeamShopGlyph::Plus, zovu::kDeep));
        // Without a matching offer there is nothing to stock, so the click isn't connected, and
        // followItemTile() keeps the button off.
        if (offer)
            connect(add, &QPushButton::clicked, this, [this, o = *offer] {
                async::detach(QStringLiteral("team-shop.stock"), controller_->stock(o));
            });
        in.mainButton = card.main = add;
    } else if (parent) {
        QPushButton* edit = shopScreenButton(
            t(QStringLiteral("Edit")), TeamShopButtonKind::Outlined, QStringLiteral("edit-") + id);
        // The row is copied into the handler. `item` refers to an entry of the controller's list,
        // which the next load can replace while the tile still stands.
        connect(edit, &QPushButton::clicked, this, [this, row = item.row] {
            async::detach(QStringLiteral("team-shop.edit"), controller_->edit(row));
        });
        in.mainButton = card.main = edit;
    } else {
        // Labelled as it will read; the state is applied below with the rest.
        const TeamShopController& c = *controller_;
        const QString label = childButtonLabel(item, c.shelf().available.value_or(0), c.loading(),
                                               requested_.contains(id));
        const bool translated = !label.startsWith(QStringLiteral("Buy for "));
        QPushButton* buy = shopScreenButton(
            translated ? t(label) : label, TeamShopButtonKind::Filled, QStringLiteral("buy-") + id);
        connect(buy, &QPushButton::clicked, this, [this, row = item.row] {
            async::detach(QStringLiteral("team-shop.buy"), controller_->buy(row));
        });
        in.mainButton = card.main = buy;
        // This function is called by the tile and isn't a connection with the page as its context,
        // so it needs a guarded pointer of its own.
        in.onTap = [self = QPointer<TeamShopScreen>(this), row = item.row] {
            // A tap asks just canBrowse(), at the time of the tap. The button is stricter and also
            // looks at stock, price and a request already sent.
            if (self && self->controller_->canBrowse())
                async::detach(QStringLiteral("team-shop.buy"), self->controller_->buy(row));
        };
    }
    if (parent) {
        QPushButton* second = shopScreenButton(
            available ? t(QStringLiteral("Hide reward")) : t(QStringLiteral("Show again")),
            TeamShopButtonKind::Text,
            (available ? QStringLiteral("hide-") : QStringLiteral("show-")) + id);
        if (available)
            connect(second, &QPushButton::clicked, this, [this, row = item.row] {
                // Hiding passes on the whole row, while showing again needs no more than the id.
                async::detach(QStringLiteral("team-shop.archive"), controller_->archive(row));
            });
        else
            connect(second, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.restore"), controller_->restore(id));
            });
        in.secondButton = card.second = second;
    }
    // The tile is made inside the grid from the start, so it isn't styled a second time when the
    // grid takes it in.
    auto* tile = new TeamRewardTile(std::move(in), grid);
    tile->setObjectName(QStringLiteral("shop-item-") + id);
    card.widget = card.tile = tile;
    // Comes after the buttons and the tile are stored in the card, as it reaches them through it.
    // A new tile thus gets its state before it's first shown.
    follow(card);
    return card;
}

void TeamShopScreen::followItemTile(const Card& card) const {
    const TeamShopController& c = *controller_;
    const TeamShopItem& item = card.item;
    if (arguments_.parent) {
        // A reward of the family's own can be edited whenever browsing is allowed. A ready-made
        // one also needs its offer, without which no stock can be bought.
        if (card.main)
            card.main->setEnabled(c.canBrowse() && (!item.catalogueId || card.offer));
        if (card.second)
            card.second->setEnabled(c.canAct());
        return;
    }
    const bool isRequested = requested_.contains(item.id);
    const std::optional<qint64>& remaining = item.remaining;
    const QString label =
        childButtonLabel(item, c.shelf().available.value_or(0), c.loading(), isRequested);
    const bool translated = !label.startsWith(QStringLiteral("Buy for "));
    // Without a loaded shop nothing is affordable; an unknown balance counts as 0.
    const bool affordable = c.shop() && c.shelf().available.value_or(0) >= item.price;
    if (card.main) {
        shopScreenRelabel(card.main, translated ? t(label) : label);
        // The price doesn't matter during a load. With a price of 50 and 30 available, the button
        // is off and reads "Keep saving"; while loading it reads "View reward" and can be pressed
        // if browsing is allowed. An absent `remaining` sets no limit.
        card.main->setEnabled(c.canBrowse() && !isRequested && item.available &&
                              (!remaining || *remaining > 0) && (c.loading() || affordable));
    }
    if (card.tile)
        card.tile->setTappable(c.canBrowse());
}

TeamShopScreen::Card TeamShopScreen::offerTile(const TeamRewardOffer& offer, QWidget* grid) {
    const FamilyV3Copy copy(afrikaans_);
    Card card;
    card.kind = CardKind::Offer;
    card.offer = offer;
    card.afrikaans = afrikaans_;
    TeamRewardTileInput in;
    in.title = copy.text(offer.title);
    in.description = copy.text(offer.description);
    in.visualId = offer.visualId;
    in.badge = t(QStringLiteral("Ready-made"));
    // Two prices are shown on purpose: `stockPrice` is what the parent pays to stock the reward,
    // `price` what the child later pays for it.
    in.priceLabel = f(QStringLiteral("Stock for {amount} Raviz"),
                      {{QStringLiteral("amount"), QString::number(offer.stockPrice)}});
    in.note = f(QStringLiteral("Child redeems for {amount} Raviz"),
                {{QStringLiteral("amount"), QString::number(offer.price)}});
    QPushButton* stock = shopScreenButton(t(offerButtonLabel(offer)), TeamShopButtonKind::Filled,
                                          QStringLiteral("stock-") + offer.id);
    stock->setIcon(shopScreenIcon(TeamShopGlyph::Cart, zovu::kDeep));
    // The offer is copied into the handler, so the click doesn't depend on the list it came from.
    connect(stock, &QPushButton::clicked, this, [this, offer] {
        async::detach(QStringLiteral("team-shop.stock"), controller_->stock(offer));
    });
    in.mainButton = card.main = stock;
    auto* tile = new TeamRewardTile(std::move(in), grid);
    tile->setObjectName(QStringLiteral("stock-tile-") + offer.id);
    card.widget = card.tile = tile;
    follow(card);
    return card;
}

QString TeamShopScreen::offerButtonLabel(const TeamRewardOffer& offer) const {
    const TeamShopController& c = *controller_;
    // A load hides the comparison, as the budget may change with it. After that an unknown budget
    // counts as 0, so an offer at 20 reads "More Raviz needed".
    return c.loading()                                    ? QStringLiteral("Explore reward")
           : c.allowance().value_or(0) < offer.stockPrice ? QStringLiteral("More Raviz needed")
                                                          : QStringLiteral("Stock this reward");
}

void TeamShopScreen::followOfferTile(const Card& card) const {
    const TeamShopController& c = *controller_;
    if (!card.main || !card.offer)
        return;
    shopScreenRelabel(card.main, t(offerButtonLabel(*card.offer)));
    // The budget isn't part of this condition: an offer that costs too much can still be opened,
    // and its label tells that more is needed.
    card.main->setEnabled(c.canBrowse() && c.canManage());
}

TeamShopScreen::Card TeamShopScreen::orderCard(const TeamShopOrder& order, QWidget* box) {
    const QString& id = order.id;
    const QString& status = order.status;
    Card card;
    card.kind = CardKind::Order;
    card.order = order;
    card.afrikaans = afrikaans_;
    // The row stands straight in the panel's own layout, with no widget of its own around it:
    // hundreds of cards each spare a widget that every paint of the window walks.
    auto* panel = new ZovuPanel(nullptr, QColor::fromRgba(zovu::kLavender), 14, box);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The cast isn't checked at run time. It holds as long as the panel's own layout is a box
    // layout.
    static_cast<QBoxLayout*>(panel->layout())->addLayout(row);
    auto* picture = new TeamRewardPicture(order.visualId);
    picture->setFixedPictureHeight(96);
    // The width fits the height at the picture's ratio: 96 times 1.22 is 117.12, so 117.
    picture->setFixedWidth(117);
    picture->setCornerRadius(14, false);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(shopScreenLabel(order.title, 16, QFont::Bold, zovu::kText));
    QString line = QString::number(order.price) + QStringLiteral(" Raviz");
    // A parent sees the orders of several children and needs the name; a child's own list does
    // without it.
    if (arguments_.parent)
        line += QStringLiteral(" · ") + order.playerName;
    text->addWidget(shopScreenLabel(line, 13, QFont::Normal, zovu::kMuted));
    QLabel* state = shopScreenLabel(t(orderStatusLine(status)), 12, QFont::DemiBold,
                                    status == u"PENDING" ? zovu::kPeach : zovu::kLavender);
    state->setObjectName(QStringLiteral("order-status-") + id);
    text->addWidget(state);
    row->addLayout(text, 1);
    // An order that is settled has no buttons, so `main` and `second` stay null in its card.
    if (status == u"PENDING") {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        if (arguments_.parent) {
            QPushButton* approve =
                shopScreenButton(t(QStringLiteral("Approve")), TeamShopButtonKind::Filled,
                                 QStringLiteral("approve-") + id);
            QPushButton* decline =
                shopScreenButton(t(QStringLiteral("Decline")), TeamShopButtonKind::Text,
                                 QStringLiteral("decline-") + id);
            // Capturing `id` copies the string, although it's a reference here, so the handler
            // doesn't depend on the order list.
            connect(approve, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.review"), controller_->review(id, true));
            });
            connect(decline, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.review"), controller_->review(id, false));
            });
            buttons->addWidget(decline);
            buttons->addWidget(approve);
            card.main = approve;
            card.second = decline;
        } else {
            QPushButton* cancel =
                shopScreenButton(t(QStringLiteral("Cancel request")), TeamShopButtonKind::Text,
                                 QStringLiteral("cancel-") + id);
            connect(cancel, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.cancel"), controller_->cancelOrder(id));
            });
            buttons->addWidget(cancel);
            card.main = cancel;
        }
        row->addLayout(buttons);
    }
    panel->setObjectName(QStringLiteral("order-") + id);
    card.widget = panel;
    follow(card);
    return card;
}

// Settled orders pass through without effect, since both of their button pointers are null.
void TeamShopScreen::followOrderCard(const Card& card) const {
    const bool canAct = controller_->canAct();
    for (QPushButton* button : {card.main.data(), card.second.data()})
        if (button)
            button->setEnabled(canAct);
}

void TeamShopScreen::addGoodies(Pass& pass) {
    // The parts added in this method have fixed texts, so their keys carry no language and they
    // are kept when it changes.
    if (looksLoading())
        pass.part(QStringLiteral("looks-progress"), [this] {
            auto* bar = new QProgressBar(body_);
            bar->setObjectName(QStringLiteral("team-shop-looks-progress"));
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setFixedHeight(4);
            return bar;
        });
    if (looksFailed())
        pass.part(
            QStringLiteral("looks-retry"),
            [this] {
                QPushButton* retry = shopScreenButton(
                    QStringLiteral("Connect to refresh space goodies"), TeamShopButtonKind::Text,
                    QStringLiteral("team-shop-looks-retry"), zovu::kLime);
                retry->setIcon(shopScreenIcon(TeamShopGlyph::Refresh, zovu::kLime));
                connect(retry, &QPushButton::clicked, this, &TeamShopScreen::retryLooks);
                return retry;
            },
            Qt::AlignLeft);
    // The first filter shows both shelves, the other two one each. A shelf left out here is hidden
    // by finish() and not deleted.
    if (filter_ == kAllGoodies || filter_ == kRazurLooks) {
        pass.part(QStringLiteral("razur-section"), [this] {
            return new ZovuSection(QStringLiteral("Razur looks · Lumarok collection"), {}, {},
                                   body_);
        });
        pass.part(QStringLiteral("razur-line"), [this] {
            return shopScreenLabel(QStringLiteral("Choose a look and buy it with your "
                                                  "earned Razur."),
                                   13, QFont::Normal, zovu::kMuted, body_);
        });
        pass.member(shelfBlock(false));
    }
    if (filter_ == kAllGoodies || filter_ == kXpDiscoveries) {
        pass.part(QStringLiteral("xp-section"), [this] {
            return new ZovuSection(QStringLiteral("XP discoveries · keep learning!"), {}, {},
                                   body_);
        });
        pass.part(QStringLiteral("xp-line"), [this] {
            return shopScreenLabel(QStringLiteral("XP is your explorer power. You never "
                                                  "spend it."),
                                   13, QFont::Normal, zovu::kMuted, body_);
        });
        pass.member(shelfBlock(true));
    }
}

void TeamShopScreen::addOrders(Pass& pass) {
    const TeamShopController& c = *controller_;
    // Kept for the life of the page, like the spacer at its end, because a gap is recognised by
    // its address.
    if (!ordersGap_)
        ordersGap_ = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    pass.gap(ordersGap_);
    const QString title = t(QStringLiteral("Orders"));
    pass.part(QStringLiteral("section\x1F") + title,
              [this, title] { return new ZovuSection(title, {}, {}, body_); });
    const QList<TeamShopOrder>& orders = c.shelf().orders;
    if (orders.isEmpty()) {
        const QString text = t(QStringLiteral("Your reward requests will appear here."));
        pass.part(QStringLiteral("no-orders\x1F") + text, [this, text] {
            QLabel* none = shopScreenLabel(text, 14, QFont::Normal, zovu::kMuted, body_);
            none->setObjectName(QStringLiteral("team-shop-no-orders"));
            return none;
        });
    }
    if (!ordersBox_) {
        // The cards stand 12 apart, as the column's parts do.
        ordersBox_ = new TeamRewardStack(12, body_);
        ordersBox_->setObjectName(QStringLiteral("team-shop-orders"));
    }
    TeamRewardStack* box = ordersBox_;
    pass.enter(box);
    const std::vector<QWidget*> shown = pass.cards(
        orderCards_, int(orders.size()), [&](int i) { return orders[i].id; },
        [&](int i, const Card& card) {
            return card.afrikaans == afrikaans_ && card.order == orders[i];
        },
        [&](int i) { return orderCard(orders[i], box); });
    box->setCards(shown);
    // With no orders the stack isn't placed, and the line above stands in its stead.
    if (!shown.empty())
        pass.member(box, true);
    if (c.shelf().moreOrders) {
        // Kept across loads: a load's start and end only turn it off and on again.
        QWidget* more = pass.part(
            QStringLiteral("more\x1F%1").arg(int(afrikaans_)),
            [this] {
                QPushButton* button =
                    shopScreenButton(t(QStringLiteral("More orders")), TeamShopButtonKind::Text,
                                     QStringLiteral("team-shop-more-orders"));
                connect(button, &QPushButton::clicked, this, [this] {
                    async::detach(QStringLiteral("team-shop.more"), controller_->load(true));
                });
                return button;
            },
            Qt::AlignLeft);
        // Set on each rebuild, outside the key, so the same button goes off during a load and
        // comes back on after it.
        more->setEnabled(!c.loading() && !c.sending());
    }
    // The way to the arcade's own store, where the opener gives one (the child's view).
    if (arguments_.child && arguments_.onRazurStore) {
        QWidget* store = pass.part(
            QStringLiteral("store\x1F%1").arg(int(afrikaans_)),
            [this] {
                QPushButton* button = shopScreenButton(
                    t(QStringLiteral("Tessaly shop · Razur")), TeamShopButtonKind::Text,
                    QStringLiteral("team-shop-razur-store"), zovu::kLime);
                button->setIcon(shopScreenIcon(TeamShopGlyph::Bag, zovu::kLime));
                connect(button, &QPushButton::clicked, this, [this] {
                    // Checked again at the click, as the page can stop being current between two
                    // rebuilds.
                    if (controller_->current() && arguments_.onRazurStore)
                        arguments_.onRazurStore();
                });
                return button;
            },
            Qt::AlignLeft);
        store->setEnabled(c.current());
    }
}

// ---- The child's wallets, shelves and Razur looks ----

QCoro::Task<bool> teamShopConfirmLook(QPointer<TeamShopScreen> screen, int revision,
                                      arcade::ArcadeCosmetic look) {
    // Asks before a look is bought. The revision is handed in by the caller, and a page that is
    // gone counts as a no.
    if (!screen)
        co_return false;
    auto asking = confirmRazurLook(screen, revision, std::move(look));
    const bool yes = co_await std::move(asking);
    co_return yes;
}

QWidget* TeamShopScreen::walletsBlock() {
    const TeamShopController& c = *controller_;
    KidShopWalletsInput in;
    // The looks are started after the first rebuild, so on that one there is no wallet or XP to
    // show yet.
    in.wallet = looks_ ? looks_->wallet() : std::nullopt;
    in.available = c.shelf().available;
    in.spent = c.shelf().spent;
    in.held = c.shelf().reserved;
    in.xp = looks_ ? looks_->headerXp() : std::nullopt;
    // After a failed load the amounts are marked as being checked too, because they stem from an
    // earlier one.
    in.checking = c.loading() || c.error().has_value();
    if (!wallets_)
        wallets_ = new KidShopWallets(std::move(in), body_);
    else
        wallets_->setInput(std::move(in));
    return wallets_;
}

QWidget* TeamShopScreen::shelfBlock(bool unlocks) {
    // A reference to the page's own pointer, so the shelf made below is stored in the right
    // member.
    KidCosmicShelf*& shelf = unlocks ? xpShelf_ : razurShelf_;
    // All a shelf shows comes from the looks: it is made again only after they changed.
    if (shelf && !looksChanged_)
        return shelf;
    KidCosmicShelfInput in;
    in.unlocks = unlocks;
    if (looks_) {
        in.items = looks_->catalogue();
        in.wallet = looks_->wallet();
        // The XP shelf gets the child's XP and no way to buy. The other shelf gets a buy handler,
        // and only while a purchase can be offered.
        if (unlocks)
            in.xp = looks_->headerXp();
        else if (looks_->canOfferPurchase())
            in.onBuy = [looks = QPointer<TeamShopRazurLooks>(looks_)](arcade::ArcadeCosmetic look) {
                if (looks)
                    async::detach(QStringLiteral("team-shop.razur"),
                                  looks->buyRazur(std::move(look)));
            };
    }
    if (!shelf)
        shelf = new KidCosmicShelf(components_, std::move(in), body_);
    else
        shelf->setInput(std::move(in));
    return shelf;
}

void TeamShopScreen::startLooks() {
    TeamShopRazurLooksOptions o;
    o.basePath = arguments_.repository ? arguments_.repository->basePath() : QString();
    o.path = arguments_.path;
    o.arcadeId = arguments_.arcadeId;
    o.wallet = arguments_.wallet;
    o.xp = arguments_.xp;
    o.loadStore = arguments_.loadStore;
    o.onChanged = arguments_.onChanged;
    QPointer<TeamShopScreen> self(this);
    // Read once, here. The confirmations for looks are tied to the session in which the looks were
    // started, not to the one current when a look is chosen.
    const int revision = controller_->revision();
    o.confirmPurchase = [self, revision](arcade::ArcadeCosmetic look) {
        return teamShopConfirmLook(self, revision, std::move(look));
    };
    o.showMessage = [self](QString text) {
        // A message that arrives after the page has gone, or where no host is found for it, is
        // dropped.
        if (self)
            if (auto* host = ui::SnackBarHost::of(self))
                host->showNotice(text, 4000);
    };
    looks_ = new TeamShopRazurLooks(std::move(o), this);
    connect(looks_, &TeamShopRazurLooks::changed, this, [this] {
        looksChanged_ = true;
        scheduleRebuild();
    });
    // Started after the signal is connected, so the first change already leads to a rebuild.
    looks_->start();
}

// Does nothing on a parent's page, so refreshAll() can call it without asking whose page it is.
void TeamShopScreen::refreshLooks() {
    if (looks_)
        async::detach(QStringLiteral("team-shop.looks"), looks_->refresh());
}

bool TeamShopScreen::looksLoading() const {
    return looks_ && looks_->looksLoading();
}

bool TeamShopScreen::looksFailed() const {
    return looks_ && looks_->looksFailed();
}

// Loads just the cosmetics, where a refresh of the page goes through refresh().
void TeamShopScreen::retryLooks() {
    if (looks_)
        async::detach(QStringLiteral("team-shop.looks"), looks_->loadCosmetics());
}

// ---- Registration ----

void registerTeamShopScreens(ui::ScreenRegistry& registry) {
    // The page needs its typed arguments, so it's registered as one that is pushed with them.
    registry.addPushedOnly(QStringLiteral("TeamShopScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // The arguments are taken from the map by their key. The component
                               // service is dereferenced here, so it has to be in place before the
                               // page is pushed. The page is made without a parent for the caller
                               // to take over.
                               return new TeamShopScreen(ui::screenArgument(o, kTeamShopArguments),
                                                         c.languageCode(),
                                                         *c.service(widgets::kLearnerComponents));
                           });
}

} // namespace tessaly::family
