/*
 * Shows two modal layers over a page: a bottom sheet presenting one cosmetic item, and a centred
 * question that confirms its price. Each constructor builds its content, wraps it in
 * session-scoped content tied to a revision, and puts that in a styled panel that placeContent
 * sizes. Buttons end a layer through finish: the sheet gives no answer and hands a purchase to a
 * callback, while the question answers 0 or 1. The coroutine at the end opens the question, waits
 * for that answer and checks the session again before it returns true.
 */
#include "app/screens/family_team_shop/kid_cosmic_sheet.h"

#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/features/family_team_shop/kid_shop_copy.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/gamification/arcade/cosmetic_preview.h"
#include "app/ui/zovu_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

// Shared by both layers, with the rules picked by object name. The names set in the two
// constructors must match these selectors, or a part falls back to the general look.
const QString kCosmicSheetStyle = QStringLiteral(R"(
QFrame#kid-cosmic-sheet, QFrame#kid-razur-confirm { background: #101425;
  border: 1px solid rgba(255, 255, 255, 0.08); }
QFrame#kid-cosmic-sheet { border-top-left-radius: 26px; border-top-right-radius: 26px;
  border-bottom: none; }
QFrame#kid-razur-confirm { border-radius: 24px; }
QLabel { color: #F5F6FF; }
QScrollArea, QWidget#kid-cosmic-sheet-body { background: transparent; border: none; }
QWidget#kid-cosmic-sheet-scoped, QWidget#kid-razur-confirm-scoped { background: transparent; }
QPushButton#kid-cosmic-sheet-buy, QPushButton#kid-razur-confirm-buy { background: #D4F787;
  color: #101425; border: none; border-radius: 18px; min-height: 48px; font-weight: 700;
  padding: 0 18px; }
QPushButton#kid-cosmic-sheet-buy:disabled { background: rgba(212, 247, 135, 0.25);
  color: rgba(16, 20, 37, 0.6); }
QPushButton#kid-cosmic-sheet-keep, QPushButton#kid-razur-confirm-not-now { background: transparent;
  color: #B6A0FF; border: none; min-height: 40px; font-weight: 700; padding: 0 14px; }
)");

// The colour is set on the label itself because a widget's own style sheet wins over the QLabel
// rule that the panel's sheet brings in.
QLabel* sheetLine(const QString& text, QWidget* parent, const char* name, double size,
                  int weight = QFont::Normal, const QString& colour = QStringLiteral("#F5F6FF")) {
    auto* label = bits::plainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(bits::familyFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

} // namespace

KidCosmicSheet::KidCosmicSheet(QWidget* page, int revision,
                               const widgets::LearnerComponentServices& services,
                               KidCosmicSheetInput input)
    : support::ModalLayer(page, {QColor(0, 0, 0, 150), true, true}), panel_(new QFrame(this)) {
    setObjectName(QStringLiteral("kid-cosmic-sheet-layer"));
    panel_->setObjectName(QStringLiteral("kid-cosmic-sheet"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    ZovuLook::applyTo(panel_);
    // Applied after the general look and added to what that left on the panel, so the earlier
    // rules stay in force and these win where they are equally specific.
    panel_->setStyleSheet(panel_->styleSheet() + kCosmicSheetStyle);
    const bool af = FamilyV3Copy::of(page).isAfrikaans();
    const KidCosmicGoodie& g = input.goodie;

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("kid-cosmic-sheet-body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(22, 16, 22, 22);
    column->setSpacing(10);
    // Without a wallet appearance in the input, the preview is drawn with the default one. Its
    // height follows its own hint but is never below 120.
    auto* preview = new arcade::CosmeticPreview(
        services, g.look, input.wallet.value_or(arcade::DodarAderur::defaultAppearance()),
        std::nullopt, body);
    preview->setFixedHeight(std::max(120, preview->sizeHint().height()));
    column->addWidget(preview);
    column->addWidget(sheetLine(g.look.name, body, "kid-cosmic-sheet-name", 21, QFont::ExtraBold));
    // An empty description gets no label, which would otherwise leave an extra gap in the column.
    if (!g.look.description.isEmpty())
        column->addWidget(sheetLine(g.look.description, body, "kid-cosmic-sheet-description", 14,
                                    QFont::Normal, QStringLiteral("#BCC6D9")));
    column->addWidget(
        sheetLine(g.status, body, "kid-cosmic-sheet-status", 14, QFont::Bold, input.colour.name()));
    column->addWidget(sheetLine(g.explanation, body, "kid-cosmic-sheet-explanation", 13));
    // Two separate choices: offersBuy decides whether there is a button at all, and buyEnabled
    // whether it can be pressed. An item can so show its buy label greyed out.
    if (g.offersBuy) {
        buy_ = new QPushButton(g.sheetBuyLabel, body);
        buy_->setObjectName(QStringLiteral("kid-cosmic-sheet-buy"));
        buy_->setEnabled(g.buyEnabled);
        // Copied because g refers into the constructor's own parameter, which is gone by the time
        // of a click. The callback is copied into the handler for the same reason.
        const arcade::ArcadeCosmetic look = g.look;
        connect(buy_, &QPushButton::clicked, this, [this, look, onBuy = input.onBuy] {
            // The sheet is finished before the callback runs, so a purchase step that opens a
            // layer of its own starts after this one has been told to end. An empty callback is
            // allowed, and the button then just closes the sheet.
            finish(std::nullopt);
            if (onBuy)
                onBuy(look);
        });
        column->addSpacing(6);
        column->addWidget(buy_);
    }
    keep_ = new QPushButton(kidShopText(QStringLiteral("Keep exploring"), af), body);
    keep_->setObjectName(QStringLiteral("kid-cosmic-sheet-keep"));
    // Gives the same empty answer as the buy button: a purchase is known from the callback, not
    // from the sheet's result.
    connect(keep_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    column->addWidget(keep_, 0, Qt::AlignHCenter);

    scoped_ = new SessionScopedContent(revision, body);
    scoped_->setObjectName(QStringLiteral("kid-cosmic-sheet-scoped"));
    scoped_->setAttribute(Qt::WA_StyledBackground, true);
    auto* scroll = new QScrollArea(panel_);
    // The content takes the width of the panel, so long texts wrap, and it scrolls when the sheet
    // is shorter than it needs.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(scoped_);
    scroll->viewport()->setAutoFillBackground(false);
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(0, 10, 0, 0);
    // Drawn as a grip but has no handler here; it stays above the scroll area and does not move
    // with the content.
    auto* handle = new QFrame(panel_);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: #BCC6D9; border-radius: 2px;"));
    panelColumn->addWidget(handle, 0, Qt::AlignHCenter);
    panelColumn->addWidget(scroll, 1);
}

// The sheet sits on the bottom edge, centred and at most 760 wide. In a layer 1000 by 800 it is
// 760 wide at x 120; if the content wants 500 and the sheet limit is 700, it is 524 high and
// starts at y 276.
void KidCosmicSheet::placeContent() {
    const int w = std::min(width(), 760);
    // heightForWidth gives a value below zero when the content's height does not depend on its
    // width; the size hint is used then.
    const int want =
        scoped_->heightForWidth(w) > 0 ? scoped_->heightForWidth(w) : scoped_->sizeHint().height();
    // The 24 leaves room for the handle and the margins around it. The layer's own height is a
    // limit too, so the top of the sheet never lies above the layer.
    const int h = std::min({want + 24, zovuSheetHeight(height()), height()});
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
    panel_->raise();
}

// The panel is a direct child of the layer, so its geometry and the point are compared in the
// layer's coordinates.
bool KidCosmicSheet::onContent(const QPoint& point) const {
    return panel_->geometry().contains(point);
}

// The look is read while the labels are built and not kept, so the reference need not outlive this
// call. There is no scroll area here: the panel's height comes from its short content.
KidRazurConfirm::KidRazurConfirm(QWidget* page, int revision, const arcade::ArcadeCosmetic& look)
    : support::ModalLayer(page, {QColor(0, 0, 0, 150), true, true}), panel_(new QFrame(this)) {
    setObjectName(QStringLiteral("kid-razur-confirm-layer"));
    panel_->setObjectName(QStringLiteral("kid-razur-confirm"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    ZovuLook::applyTo(panel_);
    panel_->setStyleSheet(panel_->styleSheet() + kCosmicSheetStyle);
    // Made once so that the text and the button name the same price.
    const QString price = QString::number(look.price);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(22, 22, 22, 16);
    column->setSpacing(12);
    auto* title = bits::plainLabel(QStringLiteral("Buy ") + look.name + QLatin1Char('?'), body);
    title->setObjectName(QStringLiteral("kid-razur-confirm-title"));
    title->setFont(bits::familyFont(20, QFont::ExtraBold));
    column->addWidget(title);
    auto* text = bits::plainLabel(price + QStringLiteral(" Razur will come from your Razur "
                                                         "wallet. Your Raviz stay in your Zovu "
                                                         "wallet."),
                                  body);
    text->setObjectName(QStringLiteral("kid-razur-confirm-text"));
    text->setFont(bits::familyFont(14));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    notNow_ = new QPushButton(QStringLiteral("Not now"), body);
    notNow_->setObjectName(QStringLiteral("kid-razur-confirm-not-now"));
    confirm_ = new QPushButton(QStringLiteral("Buy for ") + price + QStringLiteral(" Razur"), body);
    confirm_->setObjectName(QStringLiteral("kid-razur-confirm-buy"));
    // These numbers are the dialog's whole answer: 0 for no and 1 for yes. confirmRazurLook
    // compares with 1, so the two places must change together.
    connect(notNow_, &QPushButton::clicked, this, [this] { finish(0); });
    connect(confirm_, &QPushButton::clicked, this, [this] { finish(1); });
    buttons->addWidget(notNow_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    auto* scoped = new SessionScopedContent(revision, body, panel_);
    scoped->setObjectName(QStringLiteral("kid-razur-confirm-scoped"));
    scoped->setAttribute(Qt::WA_StyledBackground, true);
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(scoped);
}

// At least 24 stays free on each side until the 440 limit takes over: a layer 400 wide gives a
// panel of 352 at x 24, and one 1000 wide gives 440 at x 280. The height keeps the same distance
// from the edges.
void KidRazurConfirm::placeContent() {
    const int w = std::min(width() - 48, 440);
    const int h = std::min(panel_->heightForWidth(w) > 0 ? panel_->heightForWidth(w)
                                                         : panel_->sizeHint().height(),
                           height() - 48);
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    panel_->raise();
}

bool KidRazurConfirm::onContent(const QPoint& point) const {
    return panel_->geometry().contains(point);
}

// The look is taken by value so that the coroutine holds its own copy; a reference could dangle
// once the caller goes on while this waits.
QCoro::Task<bool> confirmRazurLook(QWidget* page, int revision, arcade::ArcadeCosmetic look) {
    auto* dialog = new KidRazurConfirm(page, revision, look);
    // Fetched before the dialog opens and used for the wait, so nothing after the wait has to
    // touch the dialog.
    const auto state = dialog->state();
    dialog->open();
    auto wait = support::ModalLayer::wait(state);
    const std::optional<int> answer = co_await std::move(wait);
    // An empty answer is not equal to 1, so a dialog that ends without a choice counts as no. The
    // session may have changed while the question was open, so even a yes is dropped unless the
    // revision still holds.
    const bool confirmed =
        answer == 1 && sessionScopeStillHolds(revision, currentSessionScopeState());
    co_return confirmed;
}

} // namespace tessaly::family
