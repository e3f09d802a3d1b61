/*
 * Two modal layers over the roster that share one box and style: a searchable pick list and a
 * plain question. In the pick list `selection_` holds the truth and the check boxes merely mirror
 * it: a click goes through `toggle()` to the selection and back to the boxes by `syncTicks()`. A
 * new search text rebuilds the rows with `fillRows()`, which ends in the same sync. Confirming
 * finishes with 1, cancelling with no answer, and the pick list first copies its result to a
 * shared list that outlives it.
 */
#include "app/screens/affiliated/institution_dashboard/roster_dialogs.h"

#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

// Used by both dialogs, so a change here shows in each. Disabled boxes have separate colours for
// ticked and unticked, so a row that can't be changed still shows its state.
const char* kBoxStyle = R"(
#roster-dialog-box { background: #FFFFFF; border-radius: 22px; }
#roster-dialog-box QLabel { color: #1F2937; background: transparent; }
#roster-dialog-title { font-size: 17px; font-weight: 700; }
#roster-dialog-box QLineEdit { border: 1px solid #CBD5E1; border-radius: 10px; padding: 8px;
  color: #111827; background: #F8FAFC; }
#roster-dialog-box QCheckBox { color: #111827; font-weight: 600; background: transparent;
  spacing: 8px; }
#roster-dialog-box QCheckBox:disabled { color: #6B7280; }
#roster-dialog-box QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px;
  border: 2px solid #94A3B8; background: #FFFFFF; }
#roster-dialog-box QCheckBox::indicator:checked { border-color: #6C63FF; background: #6C63FF; }
#roster-dialog-box QCheckBox::indicator:checked:disabled { border-color: #A5A1F0;
  background: #A5A1F0; }
#roster-dialog-box QCheckBox::indicator:unchecked:disabled { border-color: #D1D5DB;
  background: #F3F4F6; }
#roster-dialog-box QScrollBar:vertical { width: 10px; background: #F1F5F9; border: none;
  border-radius: 5px; margin: 0; }
#roster-dialog-box QScrollBar::handle:vertical { background: #94A3B8; border-radius: 5px;
  min-height: 28px; }
#roster-dialog-box QScrollBar::add-line:vertical, #roster-dialog-box QScrollBar::sub-line:vertical
  { height: 0; border: none; background: none; }
#roster-dialog-box QScrollBar::add-page:vertical, #roster-dialog-box QScrollBar::sub-page:vertical
  { background: none; }
#roster-dialog-box QScrollArea, #roster-dialog-rows { background: transparent; border: none; }
#roster-dialog-box QPushButton { border-radius: 12px; padding: 8px 16px; font-weight: 700; }
#roster-dialog-cancel { background: #E5E7EB; color: #111827; }
#roster-dialog-confirm { background: #6C63FF; color: #FFFFFF; }
#roster-dialog-confirm:disabled { background: #C7C4F5; color: #F3F4F6; }
)";

// The box belongs to `parent` through Qt's ownership and has no geometry yet; the layer's
// `placeContent()` gives it one.
QWidget* dialogBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("roster-dialog-box"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QString::fromUtf8(kBoxStyle));
    return box;
}

} // namespace

// `list` is moved into `selection_`, so the body must read it through `selection_.list()`, as
// `title()` does.
AddToSlotDialog::AddToSlotDialog(QWidget* page, PickList list,
                                 std::function<bool(const QString&)> placedNow, bool afrikaans)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}),
      selection_(std::move(list)), placedNow_(std::move(placedNow)),
      copy_(institutionDashboardCopyRows(), afrikaans) {
    setObjectName(QStringLiteral("roster-add-to-slot"));
    box_ = dialogBox(this);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);

    title_ = new QLabel(title(), box_);
    title_->setObjectName(QStringLiteral("roster-dialog-title"));
    title_->setWordWrap(true);
    column->addWidget(title_);

    search_ = new QLineEdit(box_);
    search_->setObjectName(QStringLiteral("roster-dialog-search"));
    search_->setPlaceholderText(copy_.text("pick.search"));
    // `fillRows()` needs `rowColumn_`, which is made further down. The field's text must stay
    // unchanged until then; setting the placeholder does not emit `textChanged`.
    connect(search_, &QLineEdit::textChanged, this, [this] { fillRows(); });
    column->addWidget(search_);

    // Written once from the room the list came with; `syncTicks()` leaves this label alone.
    remaining_ = new QLabel(copy_.text("pick.remaining").arg(selection_.list().room), box_);
    remaining_->setObjectName(QStringLiteral("roster-dialog-remaining"));
    column->addWidget(remaining_);

    auto* scroll = new QScrollArea(box_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(scroll);
    rows_->setObjectName(QStringLiteral("roster-dialog-rows"));
    rowColumn_ = new QVBoxLayout(rows_);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setSpacing(6);
    // Qt wants the layout in place before `setWidget()`, or the rows may not show. The scroll area
    // owns `rows_` from here on.
    scroll->setWidget(rows_);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(copy_.text("pick.cancel"), box_);
    cancel_->setObjectName(QStringLiteral("roster-dialog-cancel"));
    add_ = new QPushButton(QStringLiteral("✓ ") + copy_.text("pick.add"), box_);
    add_->setObjectName(QStringLiteral("roster-dialog-confirm"));
    for (QPushButton* b : {cancel_, add_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    // The keys are copied out before `finish(1)`, so whoever waits for the answer finds them
    // ready.
    connect(add_, &QPushButton::clicked, this, [this] {
        *chosen_ = selection_.toAdd();
        finish(1);
    });
    column->addLayout(buttons);
    // Comes last because it uses the search field, the row column and the add button, and sets the
    // button's first enabled state.
    fillRows();
}

// Adds the session's name after a bullet when the slot has a session; otherwise the title ends
// with the copy text that holds the slot label.
QString AddToSlotDialog::title() const {
    QString t = copy_.text("pick.title").arg(selection_.list().slotLabel);
    if (const auto& session = selection_.list().session)
        t += QStringLiteral(" • ") + session->name;
    return t;
}

// Syncs the rows instead of rebuilding them: the call may come from a check box's own click, and
// `fillRows()` would delete that box while it is still handling the signal. The sync covers the
// other rows too, as one tick can change what they allow.
void AddToSlotDialog::toggle(const QString& key) {
    selection_.toggle(key);
    syncTicks();
}

void AddToSlotDialog::fillRows() {
    // Emptied first, since it holds plain pointers to boxes the loop below deletes.
    boxes_.clear();
    // `takeAt()` hands over the layout item but does not delete its widget, so both are deleted
    // here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = rowColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Ticks live in `selection_` by key, so a learner filtered out by the search keeps its tick
    // and shows it again when the row returns.
    for (const PickCandidate& c : selection_.shown(search_->text())) {
        auto* row = new QWidget(rows_);
        auto* line = new QVBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        line->setSpacing(0);
        auto* box = new QCheckBox(c.name, row);
        box->setCursor(Qt::PointingHandCursor);
        // Copied for the lambda, which outlives the loop's reference `c`.
        const QString key = c.key;
        // Listens to `clicked`, not `toggled`: the `setChecked()` in `syncTicks()` emits no
        // `clicked`, so a sync can't set off another toggle.
        connect(box, &QCheckBox::clicked, this, [this, key] { toggle(key); });
        line->addWidget(box);
        // The second line shows the key, with a note if the learner has meanwhile been placed
        // elsewhere. `placedNow_` may be empty and is tested first, because calling an empty
        // `std::function` throws. It is asked while the rows are built, so the note is as fresh as
        // the last fill.
        QString detail = c.key;
        if (!c.inSlot && placedNow_ && placedNow_(c.key))
            detail += copy_.text("pick.already");
        auto* slug = new QLabel(detail, row);
        slug->setStyleSheet(QStringLiteral("color: #6B7280; padding-left: 26px;"));
        line->addWidget(slug);
        rowColumn_->addWidget(row);
        boxes_.insert(c.key, box);
    }
    // Keeps a short list at the top; the clearing loop takes this stretch out again on the next
    // fill.
    rowColumn_->addStretch(1);
    syncTicks();
}

// Sets the built rows from the selection, overriding the tick Qt has already flipped on a click.
// The add button follows the whole selection, including rows the search hides.
void AddToSlotDialog::syncTicks() {
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        it.value()->setChecked(selection_.ticked(it.key()));
        it.value()->setEnabled(selection_.enabled(it.key()));
    }
    add_->setEnabled(selection_.addEnabled());
}

// The height doesn't come from the content, so the box keeps its size while a search shortens the
// list. In a layer of 1000 by 700 it is 520 by 600, placed at (240, 50).
void AddToSlotDialog::placeContent() {
    const int w = std::min(520, width() - 32);
    const int h = std::min(600, height() - 48);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

// The texts arrive ready to show, so this layer needs no copy lookup. It stores no result either:
// the answer alone tells which button was pressed.
ConfirmLayer::ConfirmLayer(QWidget* page, const QString& title, const QString& text,
                           const QString& cancel, const QString& confirm)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
    setObjectName(QStringLiteral("roster-confirm"));
    box_ = dialogBox(this);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(title, box_);
    heading->setObjectName(QStringLiteral("roster-dialog-title"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* body = new QLabel(text, box_);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(cancel, box_);
    cancel_->setObjectName(QStringLiteral("roster-dialog-cancel"));
    confirm_ = new QPushButton(confirm, box_);
    confirm_->setObjectName(QStringLiteral("roster-dialog-confirm"));
    for (QPushButton* b : {cancel_, confirm_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(confirm_, &QPushButton::clicked, this, [this] { finish(1); });
    column->addLayout(buttons);
}

// Unlike the pick list, the height follows the content. With a hint of 160 in a layer of 800 by
// 600, the box is 460 by 180 at (170, 210).
void ConfirmLayer::placeContent() {
    const int w = std::min(460, width() - 32);
    const int h = std::min(box_->sizeHint().height() + 20, height() - 48);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

} // namespace tessaly::institution
