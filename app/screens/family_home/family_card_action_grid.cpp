/*
 * Lays out a child's family actions as tiles, in columns that follow the width and text scale, and
 * opens the chosen one. A tap goes to activate(), which sets opening_, disables the tiles and runs
 * the caller's `open`, or the push of "FamilyCardActionScreen", as a detached coroutine. When that
 * ends, even by an exception, the tiles are enabled again. The coroutine can outlive the widget,
 * so its callbacks hold a QPointer to it.
 */
#include "app/screens/family_home/family_card_action_grid.h"

#include "app/core/detach.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/screens/family_home/family_card_action_screen.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

struct CardGridAction {
    const char* key;
    const char* title;
    const char* subtitle;
    const char* glyph;
    QRgb colour;
};

// The order matters twice: tiles_ is filled in it, and the language binding pairs tiles_[i] with
// kCardGridActions[i] by index. The keys also stand in actionKeys(), in the same order, so an
// action added or moved here has to change there too.
const CardGridAction kCardGridActions[] = {
    {"school", "School / preschool progress", "Reports, marks, symbols and observations", "✎",
     0xFFC9F4E5},
    {"learning-plan", "Explore progress", "Their practice mix, changes and next steps", "◔",
     0xFFCCEFFF},
    {"login", "Connect device", "A code for their own adventure", "▣", 0xFFC9F4E5},
    {"devices", "Devices", "Manage where they play", "▭", 0xFFDBE5FF},
};

// Asked at the moment of a tap and not shown on the tiles: while the scope is unsettled they stay
// enabled, but activate() does nothing.
bool cardGridScopeSettled() {
    const SessionScopeState s = currentSessionScopeState();
    return s.pendingCredentialChanges < 1 && !s.signedOut && !s.protectedReturnPending;
}

// The task lasts until the route gives its result, and the grid stays in its opening state for
// that time. Without a grid or a navigator it ends at once and nothing is pushed.
QCoro::Task<void> pushCardActionScreen(QPointer<QWidget> from, FamilyCardActionInput input) {
    auto* navigator = from ? app::Navigator::of(from) : nullptr;
    if (!navigator)
        co_return;
    QVariantMap options;
    ui::putScreenArgument(options, kFamilyCardActionArguments, std::move(input));
    const app::RouteHandle handle =
        navigator->pushScreen(QStringLiteral("FamilyCardActionScreen"), options);
    auto closed = handle.result();
    co_await std::move(closed);
}

QCoro::Task<void> runCardGridOpen(QPointer<FamilyCardActions> grid,
                                  std::function<QCoro::Task<void>(FamilyCardActionInput)> open,
                                  FamilyCardActionInput input, std::function<void()> done) {
    // A failure is held back so that done() runs first; otherwise a throwing `open` would leave
    // opening_ set and the tiles disabled. It is then thrown on to the detached task.
    std::exception_ptr failure;
    try {
        auto run = open(std::move(input));
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (grid)
        done();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

const QStringList& FamilyCardActions::actionKeys() {
    static const QStringList keys{QStringLiteral("school"), QStringLiteral("learning-plan"),
                                  QStringLiteral("login"), QStringLiteral("devices")};
    return keys;
}

FamilyCardActions::FamilyCardActions(FamilyCardActionsInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), grid_(new QGridLayout),
      opening_label_(new QLabel(QStringLiteral("Opening…"))) {
    setObjectName(QStringLiteral("family-card-actions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);
    column->addLayout(grid_);
    opening_label_->setObjectName(QStringLiteral("family-card-opening"));
    opening_label_->setStyleSheet(QStringLiteral("color: #BCC6D9; font-size: 12px;"));
    opening_label_->hide();
    column->addWidget(opening_label_);
    for (const CardGridAction& action : kCardGridActions) {
        FamilyPlayTileInput tile;
        tile.title = QString::fromUtf8(action.title);
        tile.subtitle = QString::fromUtf8(action.subtitle);
        tile.icon =
            ui::glyphIcon(QString::fromUtf8(action.glyph), 24, QColor::fromRgba(zovu::kDeep));
        tile.color = QColor::fromRgba(action.colour);
        tile.compact = true;
        const QString key = QString::fromLatin1(action.key);
        QPointer<FamilyCardActions> self(this);
        tile.onTap = [self, key] {
            if (self)
                self->activate(key);
        };
        auto* widget = new FamilyPlayTile(tile);
        widget->setObjectName(QStringLiteral("player-team-") + key);
        tiles_.append(widget);
    }
    // columns_ starts at 0, so this call does lay the tiles out, and adding them to the grid makes
    // them children of this widget. A resize then sets the count that fits.
    place(1);
    // Made before the overview places it: the tiles take the page's language once they are in
    // it, and again on every switch.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        const FamilyV3Copy copy = FamilyV3Copy::of(this);
        for (int i = 0; i < tiles_.size(); ++i) {
            // Starting from the tile's current input keeps its icon, colour and tap callback; only
            // the two texts are replaced.
            FamilyPlayTileInput tile = tiles_[i]->input();
            tile.title = copy.text(QString::fromUtf8(kCardGridActions[i].title));
            tile.subtitle = copy.text(QString::fromUtf8(kCardGridActions[i].subtitle));
            tiles_[i]->setInput(std::move(tile));
        }
    });
    // A target belongs to the session scope it was reported in, so a new revision drops it and the
    // next opening starts without one.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { lastTarget_.reset(); });
}

void FamilyCardActions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(familyCardColumns(event->size().width(),
                            input_.textScale.value_or(ui::ThemeOptions::current().textScale)));
}

void FamilyCardActions::place(int columns) {
    if (columns == columns_)
        return;
    columns_ = columns;
    for (FamilyPlayTile* tile : tiles_)
        grid_->removeWidget(tile);
    // Fills row by row: with two columns the fourth tile (i = 3) goes to row 1, column 1; with one
    // column it goes to row 3, column 0.
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
    // QGridLayout keeps the stretch of a column that has become empty. Going from two columns to
    // one, column 1 is set back to 0, or it would still take its share of the width.
    for (int c = 0; c < 2; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
    updateGeometry();
}

void FamilyCardActions::refresh() {
    for (FamilyPlayTile* tile : tiles_)
        tile->setEnabled(!opening_);
    opening_label_->setVisible(opening_);
    updateGeometry();
}

void FamilyCardActions::activate(const QString& action) {
    if (opening_ || !cardGridScopeSettled())
        return;
    opening_ = true;
    refresh();
    QPointer<FamilyCardActions> self(this);
    FamilyCardActionInput in;
    in.childName = input_.childName;
    in.action = action;
    in.source = input_.source;
    in.centreWork = input_.centreWork;
    in.initialTarget = lastTarget_;
    in.onTarget = [self](const FamilyCardTarget& target) {
        if (!self)
            return;
        self->lastTarget_ = target;
        FamilyCardTargets::remember(target);
    };
    auto open = input_.open;
    if (!open)
        open = [self](FamilyCardActionInput input) {
            return pushCardActionScreen(QPointer<QWidget>(self.data()), std::move(input));
        };
    async::detach(QStringLiteral("family.card-actions.open"),
                  runCardGridOpen(self, open, std::move(in), [self] {
                      if (!self)
                          return;
                      self->opening_ = false;
                      self->refresh();
                  }));
}

} // namespace tessaly::family
