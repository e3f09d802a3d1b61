/*
 * Builds the bottom sheets and the delete box for editing a roster's timetable, and turns the
 * user's tap into a save. An opener takes a copy of the dashboard's timetable state, fills a
 * sheet's column, opens it and waits for an integer answer: a list index for a card, or a special
 * code for a button. Because the dashboard can go away during a wait, the handle is tested again
 * before an answer is acted on. Saves read the timetable state anew instead of using the copy the
 * sheet was built from. Deletions run elsewhere and get the confirmation box as a callback.
 */
#include "app/screens/affiliated/institution_dashboard/roster_timetable_sheets.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/dashboard/roster_timetable_edits.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

using contract::ClassSession;
using contract::TeachingSpace;
namespace edits = timetable_edits;

constexpr QRgb kSheetPanel = 0xFF111827;
constexpr int kCardWidth = 170;
// Cards answer with their list index, counted from 0, and share one integer channel with the
// buttons. These two codes must stay above any index a list can reach, because they are tested
// before the index range is.
constexpr int kCreateAnswer = 10000;
constexpr int kClearAnswer = 10001;

// Gives "#aarrggbb", the alpha-first form that Qt style sheets accept. An opaque 0xFF673AB7
// becomes "#ff673ab7".
QString hexOf(const QColor& c) {
    return c.name(QColor::HexArgb);
}

// With the dashboard gone the key itself is the text, so callers need no null test of their own
// just to label something.
QString textOf(const DashboardHandle& d, const char* key) {
    return d ? d->text(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// The panel paints itself: dark, the top corners rounded.
class SheetPanel : public QWidget {
public:
    explicit SheetPanel(QWidget* parent) : QWidget(parent) {}

protected:
    // The outline starts at the bottom left and runs clockwise. Only the top corners are curved,
    // each with the rectangle's corner as control point; the bottom ones stay square because the
    // panel sits on the window's lower edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        const qreal radius = 24;
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, QColor::fromRgba(kSheetPanel));
    }
};

// The parent owns the label. Word wrap makes its height depend on its width, which is why the
// placing code below asks for a height at a given width instead of relying on a plain size hint.
QLabel* sheetLabel(const QString& text, QWidget* parent, int points, bool bold,
                   const QString& objectName = {}) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #F9FAFB; font-size: %1pt; font-weight: %2;")
                             .arg(points)
                             .arg(bold ? 700 : 400));
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QPushButton* sheetButton(const QString& text, QWidget* parent, const QString& objectName) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1F2937; color: #F9FAFB; border: 1px solid #374151; "
        "border-radius: 12px; padding: 10px 16px; font-weight: 700; }"
        "QPushButton:hover { background: #273449; }"));
    return b;
}

// What the screen needs for a tap that saves after the sheet closed.
QCoro::Task<std::optional<int>> showSheet(TimetableBottomSheet* sheet) {
    // The result is the number given to finish(), or nothing when the sheet was closed without a
    // choice. Callers use only this result afterwards and do not touch the sheet again.
    sheet->open();
    auto answered = support::ModalLayer::wait(sheet->state());
    co_return co_await std::move(answered);
}

// The link of a space chosen or just created, with the timetable read afresh; a failed profile
// save is told, not thrown.
QCoro::Task<void> linkSpace(DashboardHandle d, TeachingSpace space) {
    // This also runs as the callback of the space editor, long after the first sheet opened, so
    // the dashboard may be gone by now.
    if (!d)
        co_return;
    // Read at the time of saving: an editor may have changed the timetable since the sheet took
    // its copy. If there is no state, an empty one is used.
    const InstitutionTimetableState* now = d->timetableState();
    try {
        auto link = edits::saveRosterTeachingSpaceLink(d, now ? *now : InstitutionTimetableState{},
                                                       std::move(space));
        // The wait has to be inside the try block, since a failure within the task is rethrown
        // here and not where the task was made.
        co_await std::move(link);
    } catch (...) {
        edits::showProfileSaveFailure(d, std::current_exception());
    }
}

// Puts a session in a slot, or clears the slot when no slug is given. Unlike linkSpace it catches
// nothing, so a failed save reaches whoever awaits this task.
QCoro::Task<void> saveSlot(DashboardHandle d, int slotIndex, std::optional<QString> slug) {
    if (!d)
        co_return;
    const InstitutionTimetableState* now = d->timetableState();
    auto write = edits::saveRosterSlotSessionAssignment(d, now ? *now : InstitutionTimetableState{},
                                                        slotIndex, std::move(slug));
    co_await std::move(write);
}

} // namespace

// ---- The sheet, the card and the confirmation ----

TimetableBottomSheet::TimetableBottomSheet(QWidget* page, const QString& objectName)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 110), true, true}) {
    // The names of the panel and the body derive from this one: "tt-link-sheet" gives
    // "tt-link-sheet-panel" and "tt-link-sheet-body".
    setObjectName(objectName);
    panel_ = new SheetPanel(this);
    panel_->setObjectName(objectName + QStringLiteral("-panel"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 12, 0, 0);
    scroll_ = new QScrollArea(panel_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    body_ = new QWidget;
    body_->setObjectName(objectName + QStringLiteral("-body"));
    // The selector names the body alone, so the dark panel shows through it while the cards and
    // buttons inside keep their own backgrounds.
    body_->setStyleSheet(
        QStringLiteral("#%1 { background: transparent; }").arg(body_->objectName()));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(24, 12, 24, 24);
    column_->setSpacing(12);
    // The body must already have its layout when the scroll area takes it; widgets can still be
    // added to that layout later.
    scroll_->setWidget(body_);
    outer->addWidget(scroll_);
}

// Centres the panel at the bottom, at most 760 wide and nine tenths of the window high. In a 1000
// by 800 window it is 760 wide at x 120. Content of 500 gives a height of 516 at y 284; content of
// 900 is held to 720 at y 80 and scrolls.
void TimetableBottomSheet::placeContent() {
    const int w = std::min(width(), 760);
    // Wrapped texts and card rows are as tall as the width makes them.
    const int content = column_->hasHeightForWidth() ? column_->totalHeightForWidth(w)
                                                     : column_->totalSizeHint().height();
    // The 16 covers the outer layout's top margin of 12 and leaves 4 to spare. The multiplication
    // comes before the division because 9 / 10 in integers would be 0.
    const int h = std::min(content + 16, height() * 9 / 10);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

bool TimetableBottomSheet::onContent(const QPoint& point) const {
    // The whole rectangle counts as content, including the unpainted tips outside the rounded
    // corners.
    return panel_->geometry().contains(point);
}

TimetableCard::TimetableCard(const QColor& tint, const QString& title, const QString& subtitle,
                             bool dot, QWidget* parent)
    : QPushButton(parent), title_(title), subtitle_(subtitle),
      foreground_(affiliated::readableForeground(tint)) {
    setFixedWidth(kCardWidth);
    setCursor(Qt::PointingHandCursor);
    // The visible texts are child labels and the button's own text stays empty, so a screen reader
    // needs this name to announce the card.
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; "
                                 "text-align: left; }")
                      .arg(hexOf(tint)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    const QString colour = hexOf(foreground_);
    if (dot) {
        auto* mark = new QLabel(this);
        mark->setFixedSize(10, 10);
        // The dot has the same fill as the card, so it is the border in the foreground colour that
        // makes it visible. A radius of 5 on a side of 10 makes it a circle.
        mark->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; "
                                           "border-radius: 5px;")
                                .arg(hexOf(tint), colour));
        column->addWidget(mark);
    }
    auto* name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("tt-card-title"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour));
    auto* line = new QLabel(subtitle, this);
    line->setObjectName(QStringLiteral("tt-card-subtitle"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    for (QLabel* l : {name, line}) {
        // Lets a press on the words go through to the button; the whole card acts as one target.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
    // A push button's own size hint is worked out from its text and icon, not from a layout placed
    // inside it. Without this minimum the labels could be squeezed.
    setMinimumHeight(column->sizeHint().height());
}

TimetableDeleteConfirm::TimetableDeleteConfirm(QWidget* page, const QString& title,
                                               const QString& message, const QString& cancel,
                                               const QString& confirm)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
    setObjectName(QStringLiteral("tt-delete-confirm"));
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("tt-delete-box"));
    box_->setStyleSheet(
        QStringLiteral("#tt-delete-box { background: #111827; border-radius: 20px; }"));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);
    column->addWidget(sheetLabel(title, box_, 14, true, QStringLiteral("tt-delete-title")));
    // Kept in a member because message() reads the text back from the label.
    message_ = sheetLabel(message, box_, 10, false, QStringLiteral("tt-delete-message"));
    column->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(cancel, box_);
    cancel_->setObjectName(QStringLiteral("tt-delete-cancel"));
    cancel_->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #E5E7EB; border: none; padding: 8px 14px; "
        "font-weight: 600; }"));
    confirm_ = new QPushButton(confirm, box_);
    confirm_->setObjectName(QStringLiteral("tt-delete-confirm-button"));
    confirm_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #8F3342; color: #FFFFFF; border: none; border-radius: 10px; "
        "padding: 8px 18px; font-weight: 700; }"));
    for (QPushButton* b : {cancel_, confirm_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    // Cancel gives the same empty answer as closing the layer without a choice, so the caller has
    // a single "no" to handle.
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(confirm_, &QPushButton::clicked, this, [this] { finish(1); });
    column->addLayout(buttons);
}

QString TimetableDeleteConfirm::message() const {
    return message_->text();
}

// Centres the box, up to 480 wide with 16 free on either side: a window 1000 wide gives 480 at x
// 260, one 400 wide gives 368 at x 16. In a window narrower than 32 the width would be negative,
// hence the limits at 0.
void TimetableDeleteConfirm::placeContent() {
    const int w = std::min(480, width() - 32);
    box_->setFixedWidth(std::max(0, w));
    // heightForWidth() is negative when the height does not depend on the width; the size hint is
    // used then. At least 48 of the window's height is left free.
    const int h =
        std::min(box_->heightForWidth(w) > 0 ? box_->heightForWidth(w) : box_->sizeHint().height(),
                 height() - 48);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

// ---- The sheets ----

QCoro::Task<void> openRosterTeachingSpaceLinkSheet(QWidget* page, DashboardHandle d,
                                                   TimetableEditorOpeners editors) {
    if (!d || !page)
        co_return;
    const InstitutionTimetableState* current = d->timetableState();
    const InstitutionTimetableState state = current ? *current : InstitutionTimetableState{};
    const std::optional<TeachingSpace> linked = dashboard::rosterLinkedTeachingSpace(state);
    // The cards answer with positions in this list. It lives on in the coroutine while the sheet
    // is open, so an answer of 2 still means the space shown on the third card, even if the
    // timetable has changed meanwhile.
    const QList<TeachingSpace> spaces = state.dedupedTeachingSpaces();

    auto* sheet = new TimetableBottomSheet(page, QStringLiteral("tt-link-sheet"));
    // The column belongs to the scrolled body, so this is the parent the labels and buttons need
    // in order to scroll with it.
    QWidget* body = sheet->column()->parentWidget();
    sheet->column()->addWidget(
        sheetLabel(textOf(d, "tt.link.title"), body, 16, true, QStringLiteral("tt-link-title")));
    sheet->column()->addWidget(sheetLabel(textOf(d, "tt.link.intro"), body, 10, false));
    if (linked)
        sheet->column()->addWidget(sheetLabel(textOf(d, "tt.link.selected").arg(linked->name), body,
                                              10, true, QStringLiteral("tt-link-selected")));
    if (spaces.isEmpty()) {
        sheet->column()->addWidget(sheetLabel(textOf(d, "tt.link.none"), body, 10, false,
                                              QStringLiteral("tt-link-empty")));
    } else {
        auto* cards = new QWidget(body);
        auto* flow = new widgets::FlowLayout(cards, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < spaces.size(); ++i) {
            const TeachingSpace& s = spaces[i];
            const QColor tint = affiliated::_parseColor(s.colour, QColor::fromRgba(0xFF673AB7));
            auto* card = new TimetableCard(tint, s.name, textOf(d, "tt.link.seats").arg(s.capacity),
                                           true, cards);
            card->setObjectName(QStringLiteral("tt-link-card"));
            // The index is captured by value, which gives each card its own position. With the
            // sheet as context the connection ends when the sheet is destroyed.
            QObject::connect(card, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(i); });
            flow->addWidget(card);
        }
        sheet->column()->addWidget(cards);
    }
    // Offered with or without existing spaces, so an empty timetable still has a way forward.
    QPushButton* create =
        sheetButton(textOf(d, "tt.link.create"), body, QStringLiteral("tt-link-create"));
    QObject::connect(create, &QPushButton::clicked, sheet,
                     [sheet] { sheet->finish(kCreateAnswer); });
    sheet->column()->addWidget(create);

    auto shown = showSheet(sheet);
    const std::optional<int> answer = co_await std::move(shown);
    // The handle becomes null if the dashboard was destroyed while the sheet was open.
    if (!answer || !d)
        co_return;
    if (*answer == kCreateAnswer) {
        // The roster tab hands in both editors.
        Q_ASSERT(editors.openTeachingSpaceSheet);
        // The assertion above disappears in release builds, and calling an empty std::function
        // throws, so the test is repeated here and the tap then does nothing.
        if (!editors.openTeachingSpaceSheet)
            co_return;
        // The lambda is no coroutine itself: it passes its handle by value to linkSpace and
        // returns that task. The task therefore holds its own copies and does not depend on the
        // lambda staying alive.
        auto edit = editors.openTeachingSpaceSheet(
            [d](TeachingSpace created) { return linkSpace(d, std::move(created)); });
        co_await std::move(edit);
        co_return;
    }
    if (*answer < 0 || *answer >= spaces.size())
        co_return;
    auto link = linkSpace(d, spaces[*answer]);
    co_await std::move(link);
}

QCoro::Task<void> openSlotSessionSheet(QWidget* page, DashboardHandle d, int slotIndex,
                                       TimetableEditorOpeners editors) {
    if (!d || !page)
        co_return;
    const InstitutionTimetableState* current = d->timetableState();
    const InstitutionTimetableState state = current ? *current : InstitutionTimetableState{};
    const std::optional<TeachingSpace> linked = dashboard::rosterLinkedTeachingSpace(state);
    // Sessions are listed by teaching space, so there is nothing to choose from until one is
    // linked. The flow ends after the link sheet; the slot has to be opened again to pick a
    // session.
    if (!linked) {
        auto link = openRosterTeachingSpaceLinkSheet(page, d, editors);
        co_await std::move(link);
        co_return;
    }
    // Empty for a free slot. It decides whether the current session is named and whether the clear
    // button is offered.
    const std::optional<ClassSession> currentSession = d->rosterSessionForSlot(slotIndex);
    const QString label = roster_card::slotTimeString(d->state(), slotIndex);
    // Only the linked space's sessions are offered, and the card answers are positions in this
    // list.
    const QList<ClassSession> sessions = dashboard::sessionsForTeachingSpace(state, linked->slug);

    auto* sheet = new TimetableBottomSheet(page, QStringLiteral("tt-slot-sheet"));
    QWidget* body = sheet->column()->parentWidget();
    sheet->column()->addWidget(sheetLabel(textOf(d, "tt.slot.title").arg(label), body, 16, true,
                                          QStringLiteral("tt-slot-title")));
    sheet->column()->addWidget(sheetLabel(textOf(d, "tt.slot.linked").arg(linked->name), body, 10,
                                          false, QStringLiteral("tt-slot-linked")));
    // Name and code go into one arg() call, which fills both places in a single pass. With two
    // calls, a "%2" inside the name would be taken for the place of the code.
    if (currentSession)
        sheet->column()->addWidget(
            sheetLabel(textOf(d, "tt.slot.current").arg(currentSession->name, currentSession->code),
                       body, 10, true, QStringLiteral("tt-slot-current")));
    if (sessions.isEmpty()) {
        sheet->column()->addWidget(sheetLabel(textOf(d, "tt.slot.none"), body, 10, false,
                                              QStringLiteral("tt-slot-empty")));
    } else {
        auto* cards = new QWidget(body);
        auto* flow = new widgets::FlowLayout(cards, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < sessions.size(); ++i) {
            const ClassSession& s = sessions[i];
            const QColor tint = affiliated::_parseColor(s.colour, QColor::fromRgba(0xFF5FBF3F));
            auto* card = new TimetableCard(
                tint, s.name, textOf(d, "tt.slot.card").arg(s.code).arg(s.duration), false, cards);
            card->setObjectName(QStringLiteral("tt-slot-card"));
            QObject::connect(card, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(i); });
            flow->addWidget(card);
        }
        sheet->column()->addWidget(cards);
    }
    QPushButton* create =
        sheetButton(textOf(d, "tt.slot.create"), body, QStringLiteral("tt-slot-create"));
    QObject::connect(create, &QPushButton::clicked, sheet,
                     [sheet] { sheet->finish(kCreateAnswer); });
    sheet->column()->addWidget(create);
    if (currentSession) {
        QPushButton* clear =
            sheetButton(textOf(d, "tt.slot.clear"), body, QStringLiteral("tt-slot-clear"));
        QObject::connect(clear, &QPushButton::clicked, sheet,
                         [sheet] { sheet->finish(kClearAnswer); });
        sheet->column()->addWidget(clear);
    }

    auto shown = showSheet(sheet);
    const std::optional<int> answer = co_await std::move(shown);
    if (!answer || !d)
        co_return;
    // Both button codes are handled before the range test further down, which would otherwise
    // discard them as indexes outside the list.
    if (*answer == kCreateAnswer) {
        Q_ASSERT(editors.openSessionSheet);
        if (!editors.openSessionSheet)
            co_return;
        // The editor starts from what the slot already determines: the linked space and its
        // colour, the slot's length, and a name and code made from its time.
        SessionSheetPresets presets;
        presets.teachingSpaceSlug = linked->slug;
        presets.durationMinutes = int(d->state().slotLength.count());
        presets.name = textOf(d, "tt.slot.newName").arg(label);
        // The code is the slot's label without colons, so a label of "08:30" would give "0830".
        QString code = label;
        code.remove(u':');
        presets.code = code;
        presets.colour = linked->colour;
        // Once the editor reports a created session, its slug is stored in the slot this sheet was
        // opened for. The slug is copied into saveSlot's own parameter, so it outlasts the
        // callback's argument.
        auto edit = editors.openSessionSheet(presets, [d, slotIndex](ClassSession created) {
            return saveSlot(d, slotIndex, created.slug);
        });
        co_await std::move(edit);
        co_return;
    }
    if (*answer == kClearAnswer) {
        // No slug means the slot is to be emptied.
        auto write = saveSlot(d, slotIndex, std::nullopt);
        co_await std::move(write);
        co_return;
    }
    if (*answer < 0 || *answer >= sessions.size())
        co_return;
    auto write = saveSlot(d, slotIndex, sessions[*answer].slug);
    co_await std::move(write);
}

QCoro::Task<void> openSessionUsageSheet(QWidget* page, DashboardHandle d, ClassSession session) {
    if (!d || !page)
        co_return;
    // The entries are loaded before any widget is made, so the sheet opens complete. The session
    // is a by-value parameter and stays usable after this wait.
    auto load = edits::loadSessionUsage(d, session);
    const QList<edits::SessionUsageEntry> entries = co_await std::move(load);
    // The dashboard may have closed during the load, in which case no sheet is opened. The handle
    // is tested first because mounted() is called through it.
    if (!d || !d->mounted() || !page)
        co_return;
    const QColor colour = affiliated::_parseColor(session.colour, QColor::fromRgba(0xFF5FBF3F));
    const QColor foreground = affiliated::readableForeground(colour);

    auto* sheet = new TimetableBottomSheet(page, QStringLiteral("tt-usage-sheet"));
    QWidget* body = sheet->column()->parentWidget();
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* badge = new QLabel(QStringLiteral("▦"), body);
    badge->setObjectName(QStringLiteral("tt-usage-badge"));
    badge->setAlignment(Qt::AlignCenter);
    // Half of 44 is the radius of 22 set below, which turns the square label into a disc.
    badge->setFixedSize(44, 44);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 22px; "
                                        "font-size: 16pt;")
                             .arg(hexOf(colour), hexOf(foreground)));
    head->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(sheetLabel(session.name, body, 15, true, QStringLiteral("tt-usage-name")));
    // The three strings fill the lowest three place numbers in one pass; the duration then takes
    // the lowest one left.
    titles->addWidget(sheetLabel(textOf(d, "tt.usage.line")
                                     .arg(session.code, session.language, session.levelCode)
                                     .arg(session.duration),
                                 body, 10, false, QStringLiteral("tt-usage-line")));
    head->addLayout(titles, 1);
    sheet->column()->addLayout(head);
    sheet->column()->addWidget(sheetLabel(entries.isEmpty()
                                              ? textOf(d, "tt.usage.none")
                                              : textOf(d, "tt.usage.count").arg(entries.size()),
                                          body, 10, true, QStringLiteral("tt-usage-count")));
    if (entries.isEmpty()) {
        QLabel* note = sheetLabel(textOf(d, "tt.usage.hint"), body, 10, false,
                                  QStringLiteral("tt-usage-hint"));
        // setStyleSheet() replaces the whole sheet, so the border is appended to the existing text
        // to keep the label's colour and font size.
        note->setStyleSheet(note->styleSheet() +
                            QStringLiteral(" border: 1px solid #374151; border-radius: 12px; "
                                           "padding: 12px;"));
        sheet->column()->addWidget(note);
    }
    // "Recurring" is a fixed marker in the data, not a text for display, so it is swapped for the
    // interface's wording. Other days are shown as they come.
    const auto shownDay = [&d](const QString& day) {
        return day == QStringLiteral("Recurring") ? textOf(d, "tt.usage.recurring") : day;
    };
    for (const edits::SessionUsageEntry& e : entries) {
        auto* row = new QFrame(body);
        row->setObjectName(QStringLiteral("tt-usage-row"));
        // A label is a QFrame too, so the rule is tied to the row's object name to keep the fill
        // and rounding off the labels inside.
        row->setStyleSheet(
            QStringLiteral("#tt-usage-row { background: #1F2937; border-radius: 12px; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 12, 0);
        auto* bar = new QFrame(row);
        bar->setFixedWidth(6);
        bar->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 3px;").arg(hexOf(colour)));
        line->addWidget(bar);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(6, 8, 0, 8);
        // Two cases get a translated text: an empty space name, and the fixed marker "Unlinked
        // Space" compared below. Other names are shown unchanged.
        QString name = e.spaceName.isEmpty() ? textOf(d, "tt.usage.spaceFallback") : e.spaceName;
        if (name == QStringLiteral("Unlinked Space"))
            name = textOf(d, "tt.usage.unlinked");
        texts->addWidget(sheetLabel(name, row, 10, true, QStringLiteral("tt-usage-space")));
        texts->addWidget(sheetLabel(shownDay(e.day) + QStringLiteral(" • ") + e.slot, row, 9, false,
                                    QStringLiteral("tt-usage-when")));
        line->addLayout(texts, 1);
        // Only a count of exactly 1 takes the singular text; 0 uses the plural one with its
        // number.
        auto* pill =
            new QLabel(e.studentCount == 1 ? textOf(d, "tt.usage.oneStudent")
                                           : textOf(d, "tt.usage.students").arg(e.studentCount),
                       row);
        pill->setObjectName(QStringLiteral("tt-usage-pill"));
        pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; "
                                           "padding: 3px 10px; font-weight: 700;")
                                .arg(hexOf(colour), hexOf(foreground)));
        line->addWidget(pill, 0, Qt::AlignVCenter);
        sheet->column()->addWidget(row);
    }
    // The answer is dropped because this sheet only informs; nothing in it calls finish().
    auto shown = showSheet(sheet);
    co_await std::move(shown);
}

QCoro::Task<bool> confirmTimetableDelete(QWidget* page, DashboardHandle d, QString title,
                                         QString message) {
    if (!d || !d->mounted() || !page)
        co_return false;
    auto* layer = new TimetableDeleteConfirm(page, title, message, textOf(d, "tt.delete.cancel"),
                                             textOf(d, "tt.delete.confirm"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(answered);
    // An empty optional never equals 1, so Cancel and closing without a choice both come out as
    // false.
    co_return answer == 1;
}

namespace {

// The question may be asked some time after the deletion began. If the page has been destroyed by
// then the answer is no.
QCoro::Task<bool> askOver(QPointer<QWidget> host, DashboardHandle d, QString title,
                          QString message) {
    if (!host)
        co_return false;
    auto ask = confirmTimetableDelete(host.data(), d, std::move(title), std::move(message));
    co_return co_await std::move(ask);
}

// The returned function outlives this call, so it holds the page through a QPointer instead of the
// bare pointer. It hands copies to askOver, and the question can go on after the function object
// itself is gone.
edits::ConfirmDelete confirmOver(QWidget* page, DashboardHandle d) {
    QPointer<QWidget> host(page);
    return [host, d](QString title, QString message) {
        return askOver(host, d, std::move(title), std::move(message));
    };
}

} // namespace

// The edit code decides when to ask, through the callback. No exception is caught here, so a
// failure reaches the caller.
QCoro::Task<void> deleteTimetableSession(QWidget* page, DashboardHandle d, ClassSession session) {
    auto run = edits::deleteSession(d, std::move(session), confirmOver(page, d));
    co_await std::move(run);
}

QCoro::Task<void> deleteTimetableTeachingSpace(QWidget* page, DashboardHandle d,
                                               TeachingSpace space) {
    auto run = edits::deleteTeachingSpace(d, std::move(space), confirmOver(page, d));
    co_await std::move(run);
}

QCoro::Task<void> setRosterDefaultSession(DashboardHandle d, ClassSession session) {
    // Creating the task and awaiting it are both covered, so an exception of any type ends up in
    // the same failure message that linkSpace uses.
    try {
        auto run = edits::setRosterDefaultSession(d, std::move(session));
        co_await std::move(run);
    } catch (...) {
        edits::showProfileSaveFailure(d, std::current_exception());
    }
}

} // namespace tessaly::institution
