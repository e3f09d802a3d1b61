/*
 * Builds the reward shop page, with one face for a parent and another for a child. The controller
 * holds the shop data and calls back into the coroutines here for a confirmation, a stock quantity
 * or an edited reward; they open a modal layer, wait for it and return the answer or nothing.
 * Clicks start controller work through async::detach, its changed signal starts a zero-delay
 * timer, and the timer rebuilds the column from the controller's current data. A child's page also
 * has a looks object for the wallet and shelves, created after the controller because it needs the
 * controller's revision.
 */
#include "app/screens/family/team_shop/team_shop_screen.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/family/client/family_repository.h"
#include "app/features/family/team_shop/team_shop_copy.h"
#include "app/features/family/team_shop/team_shop_razur_looks.h"
#include "app/screens/family/missions/zovu_kit.h"
#include "app/screens/family/missions/zovu_wallet.h"
#include "app/screens/family/presentation/family_copy.h"
#include "app/screens/family/presentation/family_look.h"
#include "app/screens/family/presentation/family_widget_bits.h"
#include "app/screens/family/session_scoped_content.h"
#include "app/screens/family/team_shop/kid_cosmic_sheet.h"
#include "app/screens/family/team_shop/kid_cosmic_shelf.h"
#include "app/screens/family/team_shop/kid_shop_wallets.h"
#include "app/screens/family/team_shop/team_reward_editor.h"
#include "app/screens/family/team_shop/team_reward_tiles.h"
#include "app/screens/family/team_shop/team_stock_sheet.h"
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
#include <QStyle>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantMap>
#include <cmath>

namespace tessaly::family {

namespace {

QString shopScreenText(const Json& object, const char* key) {
    return json::toQString(json::member(object, key));
}

// Gives nothing for a missing value, a string or a fraction such as 12.0, so that callers can tell
// an unknown number from a real zero. Places that only need a figure to show or compare add
// value_or(0) themselves.
std::optional<qint64> shopScreenInteger(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_number_integer())
        return std::nullopt;
    return v.get<qint64>();
}

QLabel* shopScreenLabel(const QString& text, double size, int weight, QRgb colour,
                        QWidget* parent = nullptr) {
    QLabel* label = bits::plainLabel(text, parent);
    label->setFont(bits::familyFont(size, weight));
    // QColor::name() leaves out the alpha, so the text is drawn opaque whatever alpha the colour
    // carries.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(colour).name()));
    return label;
}

enum class TeamShopButtonKind { Filled, Outlined, Text };

// A label longer than its button (Afrikaans in a narrow tile) gets a smaller font first, then
// an ellipsis; the whole text stays its accessible name and tooltip.
class TeamShopFitButton : public QPushButton {
public:
    explicit TeamShopFitButton(const QString& text) : QPushButton(text), full_(text) {
        setFont(bits::familyFont(14, QFont::ExtraBold));
        // The size is remembered after the text scale has been applied. Both sizeHint() and fit()
        // start from it, so a button that was narrow once gets its full-size label back when it
        // grows.
        base_ = font().pixelSize() > 0 ? font().pixelSize() : 14;
    }
    // Asked for by the whole text, so a shortened label never shrinks its own button further.
    QSize sizeHint() const override {
        const QSize shown = QPushButton::sizeHint();
        if (full_.isEmpty())
            return shown;
        QFont f = font();
        f.setPixelSize(base_);
        // The 52 here must stay above the 36 that fit() takes off. For a label 120 wide without an
        // icon the hint is at least 172, which leaves fit() a room of 136, so a button at its
        // wished width is neither shrunk nor shortened. An icon adds the same amount to both sums.
        const int wanted = QFontMetrics(f).horizontalAdvance(full_) + 52 +
                           (icon().isNull() ? 0 : iconSize().width() + 6);
        return {std::max(shown.width(), wanted), shown.height()};
    }
    QSize minimumSizeHint() const override {
        // Capped at 96, so that a long label cannot force a narrow tile to widen; the layout may
        // squeeze the button and fit() then deals with the text.
        return {std::min(QPushButton::minimumSizeHint().width(), 96),
                QPushButton::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        fit();
    }

private:
    // Tries the base size and goes down one pixel at a time to 11; what is still too long there is
    // cut with an ellipsis. With a base of 14 the sizes tried are 14, 13, 12 and 11. Measuring
    // uses the full text and not the shown one, otherwise a label that was cut once could not
    // recover.
    void fit() {
        if (full_.isEmpty())
            return; // a label set later (the dialogs') is short
        const int room = width() - 36 - (icon().isNull() ? 0 : iconSize().width() + 6);
        QFont f = font();
        int size = base_;
        f.setPixelSize(size);
        while (size > 11 && QFontMetrics(f).horizontalAdvance(full_) > room)
            f.setPixelSize(--size);
        setFont(f);
        const QString shown = QFontMetrics(f).elidedText(full_, Qt::ElideRight, std::max(room, 0));
        // Setting a text makes the button ask its layout for a new geometry, so an unchanged label
        // is not set again from within a resize.
        if (shown != text())
            setText(shown);
        // The tooltip appears only while the label is cut. The accessible name is set in both
        // cases, since it would otherwise follow the shortened text.
        setToolTip(shown == full_ ? QString() : full_);
        setAccessibleName(full_);
    }

    QString full_;
    int base_ = 14;
};

QPushButton* shopScreenButton(const QString& text, TeamShopButtonKind kind, const QString& name,
                              QRgb accent = zovu::kLavender) {
    // Only the filled and outlined kinds fit their label to the width; the text kind keeps the
    // label as given.
    QPushButton* button =
        kind == TeamShopButtonKind::Text ? new QPushButton(text) : new TeamShopFitButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    const QString a = QColor::fromRgba(accent).name();
    // The accent at a quarter of its opacity marks the disabled state: as the fill of a filled
    // button, the border of an outlined one and the label of a text one.
    const QString faint = bits::rgba(bits::withAlpha(QColor::fromRgba(accent), 0.25));
    const QString muted = QColor::fromRgba(zovu::kMuted).name();
    switch (kind) {
    case TeamShopButtonKind::Filled:
        button->setMinimumHeight(44);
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

QPushButton* shopScreenChip(const QString& text, bool selected, const QString& name) {
    auto* chip = new QPushButton(text);
    chip->setObjectName(name);
    chip->setCheckable(true);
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
    // The shapes below use a 48 by 48 grid, and the button scales the icon down to its own icon
    // size. The stroke of 4 with round ends is chosen for that grid, so a new glyph should use the
    // same coordinates.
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
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; this
        // is the upper half circle, the bag's handle.
        p.drawArc(QRectF(16, 6, 16, 20), 0, 180 * 16);
        break;
    case TeamShopGlyph::Refresh:
        // The arc starts at 60 degrees and runs for 280, which leaves a gap of 80 on the right.
        // The three points below draw the arrowhead at its starting end.
        p.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 280 * 16);
        path.moveTo(31, 6);
        path.lineTo(33, 14);
        path.lineTo(25, 15);
        p.drawPath(path);
        break;
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

// A centred dialog over the page: title, text, a further line and two buttons (0 and 1). Its
// body is held for the signed-in scope it was opened in.
class TeamShopDialogLayer : public support::ModalLayer {
public:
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
        no_ = shopScreenButton(QString(), TeamShopButtonKind::Text, name + QStringLiteral("-no"));
        yes_ =
            shopScreenButton(QString(), TeamShopButtonKind::Filled, name + QStringLiteral("-yes"));
        // The answers are plain numbers: the coroutines below take 1 as yes and treat 0, or no
        // answer at all, as no.
        connect(no_, &QPushButton::clicked, this, [this] { finish(0); });
        connect(yes_, &QPushButton::clicked, this, [this] {
            if (yes_->isEnabled())
                finish(1);
        });
        buttons->addWidget(no_);
        buttons->addWidget(yes_);
        column->addLayout(buttons);
        outer->addWidget(new SessionScopedContent(revision, inner));
    }

    // Fills in the texts and does not open the layer; the name hides the base class's show(), so
    // open() is called separately. It may be called again while the dialog is open. The box is
    // placed last, because its height depends on the wrapped texts and on whether the note is
    // visible.
    void show(const QString& title, const QString& text, const QString& note, const QString& no,
              const QString& yes, bool canConfirm) {
        title_->setText(title);
        text_->setText(text);
        note_->setText(note);
        note_->setVisible(!note.isEmpty());
        no_->setText(no);
        yes_->setText(yes);
        yes_->setEnabled(canConfirm);
        placeContent();
    }
    QPushButton* yes() const { return yes_; }

protected:
    void placeContent() override {
        // At most 460 wide, with 24 left free on both sides: a page 400 wide gives 352, one 1000
        // wide gives 460 starting at 270. The height keeps the same margin, and both stop at zero
        // on a page smaller than the margins.
        const int w = std::max(0, std::min(460, width() - 48));
        // Word-wrapped labels need the height for this very width; the size hint is used only when
        // the layout reports none.
        const int h = std::min(box_->heightForWidth(w) > 0 ? box_->heightForWidth(w)
                                                           : box_->sizeHint().height(),
                               height() - 48);
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, std::max(0, h));
    }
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
    // Returns the command to send, or nothing when the player says no, closes the dialog or the
    // screen is already gone. The screen is used only before the wait, since it may be destroyed
    // while the dialog is open; afterwards the result comes from the shared command alone.
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    auto* dialog =
        new TeamShopDialogLayer(screen, shop->revision(), QStringLiteral("team-shop-buy-dialog"));
    // Shared between the refresh handler and this coroutine, because the handler may replace the
    // command several times before the answer comes.
    auto command = std::make_shared<Json>();
    QPointer<TeamShopDialogLayer> guard(dialog);
    // Rebuilt from the current answer whenever a load starts or ends while it is open.
    const auto refresh = [guard, shop, item, command] {
        if (!guard)
            return;
        // Command and texts are taken from the same answer, so what is returned belongs to the
        // price and reward that the dialog last showed.
        const TeamShopBuyDialog d = shop->buyDialog(item);
        *command = d.command;
        guard->show(d.title, d.text, d.note, QStringLiteral("Not now"), d.buyLabel, d.canBuy);
    };
    // The dialog is the context object, so the connection ends with it. The direct call below
    // fills the dialog before it opens, as the signal may not come at all.
    QObject::connect(shop, &TeamShopController::detailsChanged, dialog, refresh);
    refresh();
    dialog->open();
    const std::optional<int> answer = co_await support::ModalLayer::wait(dialog->state());
    if (answer != 1)
        co_return std::nullopt;
    std::optional<Json> chosen = *command;
    co_return chosen;
}

// Asks the parent how many pieces of an offer to stock. The sheet's body needs its input before
// the frame around it exists, so the confirm handler reaches the frame through a shared pointer
// that is filled in once the frame has been made.
QCoro::Task<std::optional<TeamStockChoice>> teamShopChooseStock(QPointer<TeamShopScreen> screen,
                                                                TeamRewardOffer offer) {
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    auto choice = std::make_shared<std::optional<TeamStockChoice>>();
    auto sheetOf = std::make_shared<QPointer<ZovuSheet>>();
    // Called for the first showing and again on every detailsChanged, so offer, budget and
    // permission come from the controller's latest data.
    const auto inputFor = [shop, offer, choice, sheetOf] {
        const TeamShopStockSheet s = shop->stockSheet(offer);
        TeamStockSheetInput input;
        input.offer = s.offer;
        input.budget = s.budget;
        input.canStock = s.canStock;
        input.note = teamShopText(s.note, shop->options().afrikaans);
        // The handler keeps the offer it was built with, which can be newer than the one first
        // passed in. The choice is written before finish(), because the coroutine waiting on the
        // sheet reads it once it has the answer.
        input.onConfirm = [choice, sheetOf, current = s.offer](int quantity) {
            *choice = TeamStockChoice{current, quantity};
            if (*sheetOf)
                (*sheetOf)->finish(1);
        };
        return input;
    };
    auto* body = new TeamStockSheet(inputFor(), screen);
    // The screen keeps a pointer to the open sheet's body; the body itself belongs to the sheet.
    screen->stockSheet_ = body;
    const FamilyV3Copy copy = FamilyV3Copy::of(screen);
    ZovuSheetOptions options;
    options.title = copy.text(QStringLiteral("Stock your Team shop"));
    options.subtitle = copy.text(QStringLiteral("A real treat. A clear promise."));
    options.content = {new SessionScopedContent(shop->revision(), body)};
    options.mainButton = body->confirmButton();
    auto* sheet = new ZovuSheet(screen, std::move(options));
    sheet->setObjectName(QStringLiteral("team-stock-sheet-frame"));
    *sheetOf = sheet;
    // The connection lives as long as the frame, while the body sits in session-scoped content and
    // may go earlier, hence the separate guard.
    QPointer<TeamStockSheet> guard(body);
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

// The wording is the same for all rewards, so the item is not needed and the dialog does not
// follow the controller's changes. Closing it without an answer gives no value, which compares
// unequal to 1 and therefore means no.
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
    co_return answer == 1;
}

// Opens the editor for a new or an existing reward and turns its result into a command. Nothing is
// returned when the editor is cancelled, the screen has gone, or the reward may no longer be
// saved.
QCoro::Task<std::optional<Json>> teamShopEditReward(QPointer<TeamShopScreen> screen,
                                                    std::optional<Json> reward) {
    if (!screen)
        co_return std::nullopt;
    TeamShopController* shop = screen->controller_;
    TeamRewardEditorInput input;
    input.reward = reward;
    // Both callbacks ask the screen afresh each time they run, so the editor can stay open through
    // a reload while its save area follows the shop's state.
    input.canSave = [screen, reward] { return screen && screen->canSaveReward(reward); };
    input.blockedMessage = [screen] { return screen ? screen->rewardBlockedMessage() : QString(); };
    auto opened = [screen, shop](TeamRewardEditor* editor) {
        if (!screen)
            return;
        screen->editor_ = editor;
        QPointer<TeamRewardEditor> guard(editor);
        // A finished load changes whether saving is allowed, so the save area is evaluated again
        // without touching what the parent has typed.
        QObject::connect(shop, &TeamShopController::detailsChanged, editor, [guard] {
            if (guard)
                guard->refreshSaveArea();
        });
    };
    auto asking = TeamRewardEditor::ask(screen, shop->revision(), std::move(input), opened);
    const std::optional<Json> result = co_await std::move(asking);
    // Checked again after the wait: the shop may have reloaded in the meantime and the edited
    // reward may have left it.
    if (!result || !screen || !screen->canSaveReward(reward))
        co_return std::nullopt;
    Json command = Json::object();
    // A reward that has an id keeps it, so the command refers to the same item. Without one, as
    // for a new reward or a template lacking an id, a fresh UUID is made here.
    const Json& id = reward ? json::member(*reward, "id") : Json();
    command["itemId"] = id.is_string() && !id.get<std::string>().empty()
                            ? id
                            : json::str(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Only these five fields are taken over from the editor's result; a new editable field has to
    // be added to this list to reach the command.
    for (const char* key : {"title", "description", "price", "stock", "visualId"})
        command[key] = json::member(*result, key);
    co_return command;
}

// ---- The screen ----

TeamShopScreen::TeamShopScreen(TeamShopScreenArguments arguments, const QString& languageCode,
                               widgets::LearnerComponentServices components, QWidget* parent)
    : QWidget(parent), arguments_(std::move(arguments)), components_(std::move(components)) {
    setObjectName(QStringLiteral("TeamShopScreen"));
    ui::opensInLanguage(this, languageCode);
    // The language is settled before the options are filled, because the controller receives it as
    // a plain value there.
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();

    // The controller may call these four functions at any time during its work, so they hold a
    // guarded pointer; each coroutine gives up when the screen is gone.
    QPointer<TeamShopScreen> self(this);
    TeamShopOptions o;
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
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea#team-shop-scroll, QWidget#qt_scrollarea_viewport, "
        "QWidget#team-shop-body { background: transparent; border: none; } "
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
        "QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); border-radius: 3px; "
        "min-height: 40px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    // The body is the parent of the wallets and shelves that survive a rebuild, while the column
    // inside it is emptied and filled again.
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

    // With an interval of zero the rebuild runs once control is back in the event loop. Several
    // changes in one go are merged into one rebuild, and a button whose click caused the change is
    // not deleted while its own signal is still being handled.
    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(0);
    connect(&rebuildTimer_, &QTimer::timeout, this, &TeamShopScreen::rebuild);
    connect(controller_, &TeamShopController::changed, this, &TeamShopScreen::scheduleRebuild);
    connect(controller_, &TeamShopController::scrollToTop, this, &TeamShopScreen::scrollToTop);
    // The shell is not part of the rebuilt column, so its title label is looked up and translated
    // here; the rest gets the new language through the rebuild.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(arguments_.parent ? QStringLiteral("My Team’s shop")
                                               : QStringLiteral("Lumarok candyshop")));
        rebuild();
    });
    // A first rebuild fills the page before any data is there. Loading starts only after the
    // signals are connected, so no change is missed. The looks come last: they read the
    // controller's revision, and the code that uses them copes with their absence until then.
    rebuild();
    controller_->start();
    if (arguments_.child)
        startLooks();
}

// Both objects are children of the screen and are deleted only by the base class, after the
// screen's own members have gone. They are therefore disposed of here, while the screen is still
// whole. Only a child's page has looks.
TeamShopScreen::~TeamShopScreen() {
    if (looks_)
        looks_->dispose();
    controller_->dispose();
}

QString TeamShopScreen::t(const QString& key) const {
    return teamShopText(key, afrikaans_);
}

QString TeamShopScreen::f(const QString& key, const QList<QPair<QString, QString>>& values) const {
    return teamShopFormat(key, values, afrikaans_);
}

// Choosing the current filter again does nothing. The filter matters only on pages without the
// parent flag; a parent's page shows its rewards whatever the value is.
void TeamShopScreen::setFilter(const QString& filter) {
    if (filter_ == filter)
        return;
    filter_ = filter;
    scheduleRebuild();
}

void TeamShopScreen::scheduleRebuild() {
    // A rebuild already waiting will read the latest data anyway, so it is left to run.
    if (!rebuildTimer_.isActive())
        rebuildTimer_.start();
}

void TeamShopScreen::refreshAll() {
    // The same three conditions disable the refresh button in rebuild(). They are tested here too,
    // since the button shows the state of the last rebuild and the controller may have moved on.
    if (controller_->loading() || controller_->sending() || !controller_->current())
        return;
    async::detach(QStringLiteral("team-shop.refresh"), controller_->load());
    // Does nothing on a page without looks, such as the parent's.
    refreshLooks();
}

void TeamShopScreen::scrollToTop() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (!bar || !scroll_->isVisible())
        return;
    // With reduced motion the page jumps to the top at once instead of gliding.
    if (platform::reduceMotion()) {
        bar->setValue(0);
        return;
    }
    // No start value is given, so the glide begins wherever the bar stands. The animation deletes
    // itself when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns the English text that serves as the translation key, so callers pass it through t(). A
// status not listed here still gets a neutral line instead of an empty one.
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

// The order decides: while loading, balance and price may be out of date, so no promise is made;
// an open request comes next, and only then the balance. At a price of 30, a balance of 30 gives
// "Buy for 30 Raviz" and 25 gives "Keep saving". An unknown balance counts as zero. itemTile()
// recognises the buy label by its opening words, so the two must change together.
QString TeamShopScreen::childButtonLabel(const Json& item, const Json& shop, bool loading,
                                         bool requested) {
    if (loading)
        return QStringLiteral("View reward");
    if (requested)
        return QStringLiteral("Request sent");
    const qint64 price = shopScreenInteger(item, "price").value_or(0);
    if (shopScreenInteger(shop, "available").value_or(0) >= price)
        return QStringLiteral("Buy for ") + QString::number(price) + QStringLiteral(" Raviz");
    return QStringLiteral("Keep saving");
}

bool TeamShopScreen::canSaveReward(const std::optional<Json>& reward) const {
    if (!controller_->canAct() || !controller_->canManage())
        return false;
    // A reward without a string id is new and needs no match. One with an id may be saved only
    // while the shop still lists it, which matters when a reload happens behind an open editor.
    const Json& id = reward ? json::member(*reward, "id") : Json();
    if (!id.is_string())
        return true;
    for (const Json& item : json::member(*controller_->shop(), "items"))
        if (item.is_object() && json::member(item, "id") == id)
            return true;
    return false;
}

// Explains why canSaveReward() says no. Loading is tested before the error, so a retry in progress
// shows as checking and not as the earlier failure.
QString TeamShopScreen::rewardBlockedMessage() const {
    if (controller_->loading())
        return QStringLiteral("Checking your Team shop… You can keep editing.");
    if (controller_->error())
        return *controller_->error();
    return QStringLiteral("Refresh your Team shop before saving.");
}

void TeamShopScreen::rebuild() {
    // A direct call, such as one after a language change, also covers a rebuild that was waiting.
    rebuildTimer_.stop();
    refresh_->setToolTip(t(QStringLiteral("Refresh Team shop")));
    refresh_->setAccessibleName(refresh_->toolTip());
    refresh_->setEnabled(!controller_->loading() && !controller_->sending() &&
                         controller_->current());
    // The child's wallets and shelves stay; everything else is built afresh.
    for (QWidget* kept : {static_cast<QWidget*>(wallets_), static_cast<QWidget*>(razurShelf_),
                          static_cast<QWidget*>(xpShelf_)})
        if (kept) {
            // These widgets have to leave the layout before it is cleared, as clearing deletes
            // whatever it still holds. They remain children of the body and stay hidden until
            // walletsBlock() or shelfBlock() puts them back, so a shelf that the filter leaves out
            // is simply not shown. On the first pass all three are null.
            column_->removeWidget(kept);
            kept->hide();
        }
    bits::clearLayout(column_);
    addHeader(column_);

    const TeamShopController& c = *controller_;
    // The first load has nothing to show and gets a moving bar (a range of 0 to 0). A later load
    // leaves the known shop on the page and only adds a line saying that prices are being updated.
    if (c.loading() && !c.shop()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("team-shop-progress"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        column_->addWidget(bar);
    } else if (c.loading()) {
        QLabel* updating = shopScreenLabel(QStringLiteral("Updating prices and availability…"), 13,
                                           QFont::Normal, zovu::kMuted);
        updating->setObjectName(QStringLiteral("team-shop-updating"));
        column_->addWidget(updating);
    }
    if (c.error()) {
        // The controller's error is a translation key, whereas its notice further down is shown as
        // it comes.
        QLabel* error = shopScreenLabel(t(*c.error()), 14, QFont::DemiBold, zovu::kPeach);
        error->setObjectName(QStringLiteral("team-shop-error"));
        column_->addWidget(error);
    }
    if (c.notice()) {
        QLabel* notice = shopScreenLabel(*c.notice(), 15, QFont::Bold, zovu::kSky);
        notice->setObjectName(QStringLiteral("team-shop-notice"));
        notice->setAccessibleName(*c.notice());
        column_->addWidget(notice);
        // Read out as it appears.
        QAccessibleEvent announce(notice, QAccessible::Alert);
        QAccessible::updateAccessibility(&announce);
    }
    if (c.pending()) {
        QPushButton* retry =
            shopScreenButton(t(QStringLiteral("Retry the same request")),
                             TeamShopButtonKind::Filled, QStringLiteral("team-shop-retry"));
        retry->setIcon(shopScreenIcon(TeamShopGlyph::Refresh, zovu::kDeep));
        // The button stays in place while a request is being sent, but cannot start a second one.
        retry->setEnabled(!c.sending());
        connect(retry, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("team-shop.retry"), controller_->retry()); });
        column_->addWidget(retry, 0, Qt::AlignLeft);
    }
    // Parent and child are two separate arguments. The chips and the unfiltered rewards depend on
    // the first, the shelves on the second, and the header shows wallets and filters whenever the
    // first is not set.
    if (arguments_.parent)
        addParentChips(column_);
    if (arguments_.parent || filter_ == kAllGoodies || filter_ == kZovuTreats)
        addRewards(column_);
    if (arguments_.child)
        addGoodies(column_);
    addOrders(column_);
    // The stretch takes up the spare height, so a short page keeps its content at the top.
    column_->addStretch(1);
}

void TeamShopScreen::addHeader(QVBoxLayout* column) {
    const TeamShopController& c = *controller_;
    if (!arguments_.parent) {
        column->addWidget(walletsBlock());
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("team-shop-filters"));
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The name serves three purposes: the chip's label, part of its object name and the value
        // that setFilter() stores and rebuild() compares.
        for (const QString& name : {kAllGoodies, kZovuTreats, kRazurLooks, kXpDiscoveries}) {
            QPushButton* chip =
                shopScreenChip(name, filter_ == name, QStringLiteral("filter-") + name);
            connect(chip, &QPushButton::clicked, this, [this, name] { setFilter(name); });
            row->addWidget(chip);
        }
        row->addStretch(1);
        column->addWidget(chips);
        return;
    }
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new ZovuCoin(44), 0, Qt::AlignTop);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(shopScreenLabel(t(QStringLiteral("Parent Zovu budget")), 13, QFont::DemiBold,
                                       zovu::kMuted));
    // An unknown budget is shown as a dash, so that it does not look like a budget of zero.
    const std::optional<qint64> budget = c.allowance();
    QLabel* amount = shopScreenLabel(
        f(QStringLiteral("{amount} Raviz to reward with"),
          {{QStringLiteral("amount"), budget ? QString::number(*budget) : QStringLiteral("—")}}),
        24, QFont::ExtraBold, zovu::kText);
    amount->setObjectName(QStringLiteral("team-shop-budget"));
    figures->addWidget(amount);
    top->addLayout(figures, 1);
    inner->addLayout(top);
    inner->addWidget(
        shopScreenLabel(t(QStringLiteral("Stock little treats. Celebrate big efforts.")), 15,
                        QFont::Bold, zovu::kText));
    inner->addWidget(shopScreenLabel(
        t(QStringLiteral("Use your budget for missions and ready-made shop stock. Each child shops "
                         "with their own earned Raviz.")),
        13, QFont::Normal, zovu::kMuted));
    // Shown only when older data is on the page and the last attempt failed; without a shop, the
    // error line alone says enough.
    if (c.shop() && c.error()) {
        QLabel* stale = shopScreenLabel(t(QStringLiteral("Last confirmed · connect to refresh")),
                                        12, QFont::Normal, zovu::kMuted);
        stale->setObjectName(QStringLiteral("team-shop-stale"));
        inner->addWidget(stale);
    }
    auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kLavender));
    panel->setObjectName(QStringLiteral("team-shop-budget-panel"));
    column->addWidget(panel);
}

void TeamShopScreen::addParentChips(QVBoxLayout* column) {
    const TeamShopController& c = *controller_;
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The controller and not the chip holds the choice: the checked state is set from stockUp() at
    // each rebuild, and a click only passes the wish on.
    QPushButton* inShop = shopScreenChip(t(QStringLiteral("In your shop")), !c.stockUp(),
                                         QStringLiteral("in-shop-tab"));
    QPushButton* stockUp =
        shopScreenChip(t(QStringLiteral("Stock up")), c.stockUp(), QStringLiteral("stock-up-tab"));
    inShop->setEnabled(c.current());
    stockUp->setEnabled(c.current());
    connect(inShop, &QPushButton::clicked, this, [this] { controller_->setStockUp(false); });
    connect(stockUp, &QPushButton::clicked, this, [this] { controller_->setStockUp(true); });
    row->addWidget(inShop);
    row->addWidget(stockUp);
    row->addStretch(1);
    QPushButton* add =
        shopScreenButton(t(QStringLiteral("Add a Team reward")), TeamShopButtonKind::Outlined,
                         QStringLiteral("add-team-reward"));
    add->setIcon(shopScreenIcon(TeamShopGlyph::Pencil, zovu::kLavender));
    // Adding needs the right to manage the shop as well as a browsable state; the two chips need
    // only current data.
    add->setEnabled(c.canBrowse() && c.canManage());
    connect(add, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("team-shop.edit"), controller_->edit()); });
    row->addWidget(add);
    column->addLayout(row);
}

void TeamShopScreen::addRewards(QVBoxLayout* column) {
    const TeamShopController& c = *controller_;
    const bool parent = arguments_.parent;
    // A child gets the shelves in any case; a parent gets them unless the ready-made collection is
    // chosen. This branch returns at its end, so the code after it deals with the collection
    // alone.
    if (!parent || !c.stockUp()) {
        column->addWidget(
            new ZovuSection(parent ? t(QStringLiteral("On your shelves"))
                                   : t(QStringLiteral("Zovu treats · from your parent"))));
        QList<Json> items;
        // Collects the items with an open request, so that their tiles can say so and block a
        // second one. Only pending orders count: after an approval, a refusal or a cancellation
        // the item can be asked for again.
        QSet<QString> requested;
        if (c.shop()) {
            for (const Json& item : json::member(*c.shop(), "items"))
                if (item.is_object())
                    items.append(item);
            for (const Json& order : json::member(*c.shop(), "orders"))
                if (order.is_object() && shopScreenText(order, "status") == u"PENDING")
                    requested.insert(shopScreenText(order, "itemId"));
        }
        // The invitation waits until a load has finished with an empty list; otherwise it would
        // flash up before the first answer arrives.
        if (!c.loading() && c.shop() && items.isEmpty()) {
            auto* empty = new ZovuEmpty(
                t(QStringLiteral("Your Team shop starts here")),
                parent ? t(QStringLiteral("Choose a ready-made reward or create your own. Your "
                                          "whole Team shares this shop."))
                       : t(QStringLiteral("Your parent is choosing rewards for your Team. Keep "
                                          "earning Raviz for your first pick.")),
                shopScreenIcon(TeamShopGlyph::Sparkle, zovu::kLavender));
            empty->setObjectName(QStringLiteral("team-shop-empty"));
            column->addWidget(empty);
            // The shortcut to the collection is offered only when there is something in it.
            if (parent && !c.offers().isEmpty()) {
                QPushButton* explore =
                    shopScreenButton(t(QStringLiteral("Explore rewards")),
                                     TeamShopButtonKind::Filled, QStringLiteral("explore-rewards"));
                explore->setIcon(shopScreenIcon(TeamShopGlyph::Shop, zovu::kDeep));
                connect(explore, &QPushButton::clicked, this,
                        [this] { controller_->setStockUp(true); });
                column->addWidget(explore, 0, Qt::AlignLeft);
            }
        }
        if (!items.isEmpty()) {
            std::vector<QWidget*> tiles;
            for (const Json& item : items)
                tiles.push_back(itemTile(item, requested));
            auto* grid = new TeamRewardGrid(std::move(tiles));
            grid->setObjectName(QStringLiteral("team-shop-items"));
            column->addWidget(grid);
        }
        return;
    }
    column->addWidget(new ZovuSection(t(QStringLiteral("Little rewards. Big smiles."))));
    column->addWidget(shopScreenLabel(
        t(QStringLiteral("Pick a reward, buy its stock with your parent Raviz, then let your "
                         "children save for it.")),
        13, QFont::Normal, zovu::kMuted));
    // As with the shelves, an empty collection is reported only when no load is running. The
    // controller's offers are checked on their own, so the parent's existing rewards are not
    // affected by this message.
    if (c.offers().isEmpty() && !c.loading()) {
        auto* empty = new ZovuEmpty(
            t(QStringLiteral("Reward collection unavailable")),
            t(QStringLiteral("Your existing rewards are safe. Refresh to check the ready-made "
                             "collection.")),
            shopScreenIcon(TeamShopGlyph::Sparkle, zovu::kLavender));
        empty->setObjectName(QStringLiteral("team-shop-collection-empty"));
        column->addWidget(empty);
    }
    if (!c.offers().isEmpty()) {
        std::vector<QWidget*> tiles;
        for (const TeamRewardOffer& offer : c.offers())
            tiles.push_back(offerTile(offer));
        auto* grid = new TeamRewardGrid(std::move(tiles));
        grid->setObjectName(QStringLiteral("team-shop-offers"));
        column->addWidget(grid);
    }
}

QWidget* TeamShopScreen::itemTile(const Json& item, const QSet<QString>& requested) {
    const TeamShopController& c = *controller_;
    const bool parent = arguments_.parent;
    const QString id = shopScreenText(item, "id");
    // An item that names a catalogue entry comes from the ready-made collection. Its title and
    // description go through the translation, while texts written by a parent are shown as typed.
    // The same flag decides between adding stock and editing further down.
    const bool readyMade = json::member(item, "catalogueId").is_string();
    // Only a literal true counts; an item without the field is treated as hidden.
    const bool available = json::member(item, "available") == Json(true);
    const std::optional<qint64> remaining = shopScreenInteger(item, "remaining");
    const qint64 price = shopScreenInteger(item, "price").value_or(0);
    const FamilyV3Copy copy(afrikaans_);

    TeamRewardTileInput in;
    in.title = readyMade ? copy.text(shopScreenText(item, "title")) : shopScreenText(item, "title");
    in.description = readyMade ? copy.text(shopScreenText(item, "description"))
                               : shopScreenText(item, "description");
    if (json::member(item, "visualId").is_string())
        in.visualId = shopScreenText(item, "visualId");
    in.priceLabel = QString::number(price) + QStringLiteral(" Raviz");
    // The order matters: a hidden item says so whatever its stock. Next, an item with no
    // "remaining" field has no stock limit and is marked as being for the Team. After that 0 reads
    // as sold out and 3 as "3 in stock".
    if (!available)
        in.badge = t(QStringLiteral("Hidden"));
    else if (!item.contains("remaining"))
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
        const QString catalogueId = shopScreenText(item, "catalogueId");
        // Stock is bought through the current offer, not through the shelf item, so the two are
        // matched by catalogue id. If the collection no longer holds the offer, the button stays
        // visible but disabled and is not connected.
        std::optional<TeamRewardOffer> offer;
        for (const TeamRewardOffer& o : c.offers())
            if (o.id == catalogueId)
                offer = o;
        QPushButton* add =
            shopScreenButton(t(QStringLiteral("Add stock")), TeamShopButtonKind::Filled,
                             QStringLiteral("add-stock-") + id);
        add->setIcon(shopScreenIcon(TeamShopGlyph::Plus, zovu::kDeep));
        add->setEnabled(c.canBrowse() && offer.has_value());
        if (offer)
            connect(add, &QPushButton::clicked, this, [this, o = *offer] {
                async::detach(QStringLiteral("team-shop.stock"), controller_->stock(o));
            });
        in.mainButton = add;
    } else if (parent) {
        QPushButton* edit = shopScreenButton(
            t(QStringLiteral("Edit")), TeamShopButtonKind::Outlined, QStringLiteral("edit-") + id);
        edit->setEnabled(c.canBrowse());
        connect(edit, &QPushButton::clicked, this, [this, item] {
            async::detach(QStringLiteral("team-shop.edit"), controller_->edit(item));
        });
        in.mainButton = edit;
    } else {
        const bool isRequested = requested.contains(id);
        const QString label =
            childButtonLabel(item, c.shop().value_or(Json::object()), c.loading(), isRequested);
        // The buy label contains the price and so is no fixed translation key; it is shown as
        // built, while the other labels are translated.
        const bool translated = !label.startsWith(QStringLiteral("Buy for "));
        QPushButton* buy = shopScreenButton(
            translated ? t(label) : label, TeamShopButtonKind::Filled, QStringLiteral("buy-") + id);
        const bool affordable =
            c.shop() && shopScreenInteger(*c.shop(), "available").value_or(0) >= price;
        // While a load runs the balance is not held against the child: the label then reads "View
        // reward" and the dialog follows the load. Once loaded, a balance of 20 against a price of
        // 30 disables the button. A missing "remaining" means no limit, so only a known zero
        // blocks the purchase.
        buy->setEnabled(c.canBrowse() && !isRequested && available &&
                        (!remaining || *remaining > 0) && (c.loading() || affordable));
        connect(buy, &QPushButton::clicked, this, [this, item] {
            async::detach(QStringLiteral("team-shop.buy"), controller_->buy(item));
        });
        in.mainButton = buy;
        // Tapping the tile asks for less than the button does: it works for a reward that is too
        // expensive or already requested, and leads to the same buy() call. The state is tested
        // again at the tap, as the tile shows the last rebuild.
        if (c.canBrowse())
            in.onTap = [self = QPointer<TeamShopScreen>(this), item] {
                if (self && self->controller_->canBrowse())
                    async::detach(QStringLiteral("team-shop.buy"), self->controller_->buy(item));
            };
    }
    if (parent) {
        // One place holds two opposite actions: a visible reward can be hidden, which asks for
        // confirmation first, and a hidden one can be shown again. The object name changes with
        // the action, so a lookup by name finds only the action that applies.
        QPushButton* second = shopScreenButton(
            available ? t(QStringLiteral("Hide reward")) : t(QStringLiteral("Show again")),
            TeamShopButtonKind::Text,
            (available ? QStringLiteral("hide-") : QStringLiteral("show-")) + id);
        second->setEnabled(c.canAct());
        if (available)
            connect(second, &QPushButton::clicked, this, [this, item] {
                async::detach(QStringLiteral("team-shop.archive"), controller_->archive(item));
            });
        else
            connect(second, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.restore"), controller_->restore(id));
            });
        in.secondButton = second;
    }
    auto* tile = new TeamRewardTile(std::move(in));
    tile->setObjectName(QStringLiteral("shop-item-") + id);
    return tile;
}

QWidget* TeamShopScreen::offerTile(const TeamRewardOffer& offer) {
    const TeamShopController& c = *controller_;
    const FamilyV3Copy copy(afrikaans_);
    TeamRewardTileInput in;
    in.title = copy.text(offer.title);
    in.description = copy.text(offer.description);
    in.visualId = offer.visualId;
    in.badge = t(QStringLiteral("Ready-made"));
    // Two prices are shown: what the parent pays now for the stock, and below it what a child
    // later pays for one reward.
    in.priceLabel = f(QStringLiteral("Stock for {amount} Raviz"),
                      {{QStringLiteral("amount"), QString::number(offer.stockPrice)}});
    in.note = f(QStringLiteral("Child redeems for {amount} Raviz"),
                {{QStringLiteral("amount"), QString::number(offer.price)}});
    // An unknown allowance counts as zero. With 40 Raviz and a stock price of 50 the label says
    // that more is needed, yet the button stays enabled; the sheet it opens receives its own
    // canStock value.
    const QString label = c.loading() ? QStringLiteral("Explore reward")
                          : c.allowance().value_or(0) < offer.stockPrice
                              ? QStringLiteral("More Raviz needed")
                              : QStringLiteral("Stock this reward");
    QPushButton* stock =
        shopScreenButton(t(label), TeamShopButtonKind::Filled, QStringLiteral("stock-") + offer.id);
    stock->setIcon(shopScreenIcon(TeamShopGlyph::Cart, zovu::kDeep));
    stock->setEnabled(c.canBrowse() && c.canManage());
    connect(stock, &QPushButton::clicked, this, [this, offer] {
        async::detach(QStringLiteral("team-shop.stock"), controller_->stock(offer));
    });
    in.mainButton = stock;
    auto* tile = new TeamRewardTile(std::move(in));
    tile->setObjectName(QStringLiteral("stock-tile-") + offer.id);
    return tile;
}

QWidget* TeamShopScreen::orderCard(const Json& order) {
    const TeamShopController& c = *controller_;
    const QString id = shopScreenText(order, "id");
    const QString status = shopScreenText(order, "status");
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Without a string visual id the picture is given no value at all, which differs from an empty
    // id.
    std::optional<QString> visual;
    if (json::member(order, "visualId").is_string())
        visual = shopScreenText(order, "visualId");
    auto* picture = new TeamRewardPicture(visual);
    picture->setFixedPictureHeight(96);
    picture->setFixedWidth(117);
    picture->setCornerRadius(14, false);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(shopScreenLabel(shopScreenText(order, "title"), 16, QFont::Bold, zovu::kText));
    QString line =
        QString::number(shopScreenInteger(order, "price").value_or(0)) + QStringLiteral(" Raviz");
    // A parent sees the requests of several children, so the line also names the player.
    if (arguments_.parent)
        line += QStringLiteral(" · ") + shopScreenText(order, "playerName");
    text->addWidget(shopScreenLabel(line, 13, QFont::Normal, zovu::kMuted));
    QLabel* state = shopScreenLabel(t(orderStatusLine(status)), 12, QFont::DemiBold,
                                    status == u"PENDING" ? zovu::kPeach : zovu::kLavender);
    state->setObjectName(QStringLiteral("order-status-") + id);
    text->addWidget(state);
    row->addLayout(text, 1);
    // Only a pending order can still be acted on: the parent approves or declines it, the child
    // may withdraw it. Orders with another status show their line alone.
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
            approve->setEnabled(c.canAct());
            decline->setEnabled(c.canAct());
            // The handlers keep a copy of the id and not the order, whose JSON is replaced by the
            // next load.
            connect(approve, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.review"), controller_->review(id, true));
            });
            connect(decline, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.review"), controller_->review(id, false));
            });
            buttons->addWidget(decline);
            buttons->addWidget(approve);
        } else {
            QPushButton* cancel =
                shopScreenButton(t(QStringLiteral("Cancel request")), TeamShopButtonKind::Text,
                                 QStringLiteral("cancel-") + id);
            cancel->setEnabled(c.canAct());
            connect(cancel, &QPushButton::clicked, this, [this, id] {
                async::detach(QStringLiteral("team-shop.cancel"), controller_->cancelOrder(id));
            });
            buttons->addWidget(cancel);
        }
        row->addLayout(buttons);
    }
    auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kLavender), 14);
    panel->setObjectName(QStringLiteral("order-") + id);
    return panel;
}

void TeamShopScreen::addGoodies(QVBoxLayout* column) {
    // The progress bar and the retry button depend only on the looks and not on the filter, so
    // they also appear when the chosen filter shows no shelf.
    if (looksLoading()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("team-shop-looks-progress"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        column->addWidget(bar);
    }
    if (looksFailed()) {
        QPushButton* retry = shopScreenButton(QStringLiteral("Connect to refresh space goodies"),
                                              TeamShopButtonKind::Text,
                                              QStringLiteral("team-shop-looks-retry"), zovu::kLime);
        retry->setIcon(shopScreenIcon(TeamShopGlyph::Refresh, zovu::kLime));
        connect(retry, &QPushButton::clicked, this, &TeamShopScreen::retryLooks);
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (filter_ == kAllGoodies || filter_ == kRazurLooks) {
        column->addWidget(new ZovuSection(QStringLiteral("Razur looks · Lumarok collection")));
        column->addWidget(shopScreenLabel(QStringLiteral("Choose a look and buy it with your "
                                                         "earned Razur."),
                                          13, QFont::Normal, zovu::kMuted));
        // The flag picks the shelf: false for looks bought with Razur, true for those unlocked by
        // XP. With the "all" filter both are on the page at once, which is why each has a widget
        // of its own.
        column->addWidget(shelfBlock(false));
    }
    if (filter_ == kAllGoodies || filter_ == kXpDiscoveries) {
        column->addWidget(new ZovuSection(QStringLiteral("XP discoveries · keep learning!")));
        column->addWidget(shopScreenLabel(QStringLiteral("XP is your explorer power. You never "
                                                         "spend it."),
                                          13, QFont::Normal, zovu::kMuted));
        column->addWidget(shelfBlock(true));
    }
}

void TeamShopScreen::addOrders(QVBoxLayout* column) {
    const TeamShopController& c = *controller_;
    column->addSpacing(12);
    column->addWidget(new ZovuSection(t(QStringLiteral("Orders"))));
    QList<Json> orders;
    // The list is read again from the shop at each rebuild; entries that are not objects are
    // passed over.
    if (c.shop())
        for (const Json& order : json::member(*c.shop(), "orders"))
            if (order.is_object())
                orders.append(order);
    if (orders.isEmpty()) {
        QLabel* none = shopScreenLabel(t(QStringLiteral("Your reward requests will appear here.")),
                                       14, QFont::Normal, zovu::kMuted);
        none->setObjectName(QStringLiteral("team-shop-no-orders"));
        column->addWidget(none);
    }
    for (const Json& order : orders)
        column->addWidget(orderCard(order));
    // A string cursor means that there are further orders. The button asks for them with
    // load(true), unlike the plain load() of a refresh, and it is disabled while another load or
    // request is running.
    if (c.shop() && json::member(*c.shop(), "nextCursor").is_string()) {
        QPushButton* more =
            shopScreenButton(t(QStringLiteral("More orders")), TeamShopButtonKind::Text,
                             QStringLiteral("team-shop-more-orders"));
        more->setEnabled(!c.loading() && !c.sending());
        connect(more, &QPushButton::clicked, this, [this] {
            async::detach(QStringLiteral("team-shop.more"), controller_->load(true));
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    // The way to the arcade's own store, where the opener gives one (the child's view).
    if (arguments_.child && arguments_.onRazurStore) {
        QPushButton* store =
            shopScreenButton(t(QStringLiteral("Tessaly shop · Razur")), TeamShopButtonKind::Text,
                             QStringLiteral("team-shop-razur-store"), zovu::kLime);
        store->setIcon(shopScreenIcon(TeamShopGlyph::Bag, zovu::kLime));
        store->setEnabled(c.current());
        connect(store, &QPushButton::clicked, this, [this] {
            // Asked again at the click, since the page may have lost its current state after the
            // button was built.
            if (controller_->current() && arguments_.onRazurStore)
                arguments_.onRazurStore();
        });
        column->addWidget(store, 0, Qt::AlignLeft);
    }
}

// ---- The child's wallets, shelves and Razur looks ----

QCoro::Task<bool> teamShopConfirmLook(QPointer<TeamShopScreen> screen, int revision,
                                      arcade::ArcadeCosmetic look) {
    if (!screen)
        co_return false;
    auto asking = confirmRazurLook(screen, revision, std::move(look));
    const bool yes = co_await std::move(asking);
    co_return yes;
}

QWidget* TeamShopScreen::walletsBlock() {
    const TeamShopController& c = *controller_;
    KidShopWalletsInput in;
    // On the first rebuild the looks do not exist yet, so their figures are passed as unknown. The
    // shop's three amounts likewise stay unknown until a shop has been loaded.
    in.wallet = looks_ ? looks_->wallet() : std::nullopt;
    if (c.shop()) {
        in.available = shopScreenInteger(*c.shop(), "available");
        in.spent = shopScreenInteger(*c.shop(), "spent");
        in.held = shopScreenInteger(*c.shop(), "reserved");
    }
    in.xp = looks_ ? looks_->headerXp() : std::nullopt;
    // An error counts as checking too, since the amounts on the page are then no longer confirmed.
    in.checking = c.loading() || c.error().has_value();
    // Made once and given new input afterwards, so the widget keeps its own state across rebuilds.
    // Showing it undoes the hiding in rebuild().
    if (!wallets_)
        wallets_ = new KidShopWallets(std::move(in), body_);
    else
        wallets_->setInput(std::move(in));
    wallets_->show();
    return wallets_;
}

QWidget* TeamShopScreen::shelfBlock(bool unlocks) {
    KidCosmicShelfInput in;
    in.unlocks = unlocks;
    if (looks_) {
        in.items = looks_->catalogue();
        in.wallet = looks_->wallet();
        if (unlocks)
            in.xp = looks_->headerXp();
        else if (looks_->canOfferPurchase())
            in.onBuy = [looks = QPointer<TeamShopRazurLooks>(looks_)](arcade::ArcadeCosmetic look) {
                if (looks)
                    async::detach(QStringLiteral("team-shop.razur"),
                                  looks->buyRazur(std::move(look)));
            };
    }
    // A reference to the member pointer, so that the assignment below stores the new shelf in the
    // right member and the next rebuild finds it.
    KidCosmicShelf*& shelf = unlocks ? xpShelf_ : razurShelf_;
    if (!shelf)
        shelf = new KidCosmicShelf(components_, std::move(in), body_);
    else
        shelf->setInput(std::move(in));
    shelf->show();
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
    // The revision is read once here, so a purchase dialog opened later is tied to the session in
    // which the looks were started and not to whichever one is current by then.
    const int revision = controller_->revision();
    o.confirmPurchase = [self, revision](arcade::ArcadeCosmetic look) {
        return teamShopConfirmLook(self, revision, std::move(look));
    };
    // Messages can arrive after a purchase has outlived the page, hence the guard; without a snack
    // bar host around the page the message is dropped.
    o.showMessage = [self](QString text) {
        if (self)
            if (auto* host = ui::SnackBarHost::of(self))
                host->showNotice(text, 4000);
    };
    looks_ = new TeamShopRazurLooks(std::move(o), this);
    // Connected before the start, so the first result already leads to a rebuild. It shares the
    // timer with the controller's changes, and answers arriving together cause one rebuild.
    connect(looks_, &TeamShopRazurLooks::changed, this, &TeamShopScreen::scheduleRebuild);
    looks_->start();
}

void TeamShopScreen::refreshLooks() {
    if (looks_)
        async::detach(QStringLiteral("team-shop.looks"), looks_->refresh());
}

bool TeamShopScreen::looksLoading() const {
    // Without looks this is false, as is looksFailed(), so callers need no check of their own.
    return looks_ && looks_->looksLoading();
}

bool TeamShopScreen::looksFailed() const {
    return looks_ && looks_->looksFailed();
}

void TeamShopScreen::retryLooks() {
    if (looks_)
        async::detach(QStringLiteral("team-shop.looks"), looks_->loadCosmetics());
}

// ---- Registration ----

void registerTeamShopScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("TeamShopScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // The opener passes the arguments under the shared key. The learner
                               // components are dereferenced straight away, so that service has to
                               // be available in the context before this screen is opened.
                               return new TeamShopScreen(ui::screenArgument(o, kTeamShopArguments),
                                                         c.languageCode(),
                                                         *c.service(widgets::kLearnerComponents));
                           });
}

} // namespace tessaly::family
