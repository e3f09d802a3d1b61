/*
 * Shows a centre's catch-up lessons as a scrolling board of four cards and decides when the data
 * behind them is watched. CentreCatchupSection holds a watch and a board while it can be seen and
 * passes each value on to the board. The board splits the rows into four sorted lists and gives
 * each card its inputs, at once the first time and spread over several event loop turns later. A
 * card searches, pages and selects by itself, and keeps row widgets whose data did not change. It
 * gets new row widgets from the board through a callback, since the board holds the lesson
 * actions.
 */
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"

#include "app/core/detach.h"
#include "app/db_helper/student_rows.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"
#include "app/screens/support/lesson_activity_dialog.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/text_label.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/modal_layer.h"
#include "app/widgets/widget_colours.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace tessaly::institution {

using shared::DashboardPalette;
using shared::DashboardViewMode;
using shared::DashboardViewScope;

namespace {

// The leading FF is the alpha, which fromRgba takes over from the number.
const QColor kTeal = QColor::fromRgba(0xFF00897B);
const QColor kDeepPurple = QColor::fromRgba(0xFF5E35B1);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
// Also a marker: styleHeaderChip compares a chip's tone with this colour to tell the remove chip
// from the others.
const QColor kRed = QColor::fromRgba(0xFFD32F2F);

// A value of a row as text: a missing or null value is "".
QString textOf(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Gives a string value without its quotes and any other value as its JSON text, so 12 becomes "12"
// and true becomes "true". A missing key and a null both give an empty string.
QString jsonText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// These two statuses put a lesson on a to-do card. A row whose status is neither of them nor
// completed appears on no card.
bool isActiveStatus(const QString& s) {
    return s == QLatin1String(catchup::kAssigned) || s == QLatin1String(catchup::kInProgress);
}

// Turns the row's result back into JSON before catchupPayload takes the payload out of it. A
// completed row goes through this twice, once for its buttons and once for its detail line.
Json payloadOf(const QVariantMap& row) {
    return catchupPayload(db::jsonFromVariant(row.value(QStringLiteral("result"))));
}

// A task that is finished by the time it is returned. The panel's refresh has to return one, while
// the board's refresh callback just starts the work, so the task does not stand for the arrival of
// new rows.
QCoro::Task<void> nothing() {
    co_return;
}

bool afrikaansFor(const QWidget* w) {
    return ui::TessalyCopy::of(w).isAfrikaans();
}

// The header chips: a chip without an action is faint and takes no taps.
QPushButton* headerChip(const QString& label, const QColor& colour, QWidget* parent) {
    auto* chip = new QPushButton(label, parent);
    chip->setCursor(Qt::PointingHandCursor);
    // The tone is kept as #AARRGGBB text on the chip itself, so that styleHeaderChip can read it
    // back, alpha included, whenever the look changes.
    chip->setProperty("tone", colour.name(QColor::HexArgb));
    return chip;
}

void styleHeaderChip(QPushButton* chip, const DashboardPalette& palette) {
    const QColor tone(chip->property("tone").toString());
    // The comparison holds because the tone has 8 bits for each component and comes back from its
    // name unchanged. The remove chip keeps red text in both looks; the other chips take the
    // palette's text colour.
    const QColor ink = tone == kRed ? kRed : palette.textPrimary;
    chip->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 14px; padding: 5px 12px; font-weight: 600; } "
                       "QPushButton:disabled { color: %4; background: %5; border-color: %6; }")
            .arg(css(ink), css(palette.surfaceFor(tone, 0.14)), css(palette.borderFor(tone, 0.6)),
                 css(alpha(ink, 0.45)), css(alpha(palette.surfaceFor(tone, 0.14), 0.45)),
                 css(alpha(palette.borderFor(tone, 0.6), 0.45))));
}

// A rounded panel with a one-pixel outline over the whole widget. Outlining a panel as tall as
// a card costs a frame's worth of rasterising on every paint; its edges are the same along their
// length, so the corners come from a small kept picture, the edges are that picture's middle
// stretched and the inside is filled.
void drawRoundedPanel(QPainter& p, const QWidget* widget, const QColor& outline, const QColor& fill,
                      int radius) {
    const QRect target = widget->rect();
    // A corner block is the radius plus two spare pixels for the outline, and the picture is two
    // corners plus one middle pixel that gets stretched. Radius 22 gives m = 24 and side = 49,
    // which at scale 2 is a picture of 98 x 98 device pixels.
    const int m = radius + 2;
    const int side = 2 * m + 1;
    const qreal ratio = widget->devicePixelRatioF();
    const auto paint = [&](QPainter& q, const QRectF& r) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(outline, 1));
        q.setBrush(fill);
        q.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    };
    // A widget smaller than the picture has no room for its corners, and at a ratio such as 1.5
    // the slices would not fall on whole device pixels. Both are drawn directly.
    if (target.width() < side || target.height() < side || ratio != qRound(ratio)) {
        paint(p, QRectF(target));
        return;
    }
    const int scale = qRound(ratio);
    // Everything the picture depends on is part of the key: both colours, the radius and the
    // scale. Leaving one out would let two different panels share a picture.
    const QString key = QStringLiteral("rounded-panel|%1|%2|%3@%4")
                            .arg(outline.rgba64(), 0, 16)
                            .arg(fill.rgba64(), 0, 16)
                            .arg(radius)
                            .arg(scale);
    QPixmap patch;
    if (!QPixmapCache::find(key, &patch)) {
        patch = QPixmap(side * scale, side * scale);
        // Set before painting, so that the painter works in logical pixels and a rectangle of side
        // x side fills the whole picture.
        patch.setDevicePixelRatio(scale);
        patch.fill(Qt::transparent);
        QPainter q(&patch);
        paint(q, QRectF(0, 0, side, side));
        q.end();
        QPixmapCache::insert(key, patch);
    }
    // The target slices are in the widget's logical pixels. A width of 400 with m = 24 gives
    // columns at 0, 24 and 376 with widths 24, 352 and 24. The 1 is added because QRect::right()
    // is the last pixel inside, here 399.
    const int x[] = {target.left(), target.left() + m, target.right() + 1 - m};
    const int w[] = {m, target.width() - 2 * m, m};
    const int y[] = {target.top(), target.top() + m, target.bottom() + 1 - m};
    const int h[] = {m, target.height() - 2 * m, m};
    // The source slices are in the picture's device pixels. For m = 24 and scale 2 they start at
    // 0, 48 and 50 and are 48, 2 and 48 long, together the 98 of the picture.
    const int from[] = {0, m * scale, (m + 1) * scale};
    const int span[] = {m * scale, scale, m * scale};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QRect to(x[i], y[j], w[i], h[j]);
            if (i == 1 && j == 1)
                p.fillRect(to, fill); // the inside, as the outline's fill would cover it
            else
                p.drawPixmap(to, patch, QRect(from[i], from[j], span[i], span[j]));
        }
}

// A column that remembers its heights for the last few widths. The scroll area asks a list's
// height at two widths (with and without its bar) on each relayout; a box layout keeps one, so
// every card and row below was measured again, text and all. Qt clears the kept heights with
// its own when anything inside changes.
class CatchupKeptColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // While kept() measures, the base class's minimum height calls this virtual method again.
    // measuring_ sends that call to the base class; without it, kept() would be entered again for
    // a width it has not stored yet, and so on without end.
    int heightForWidth(int w) const override {
        // The box layout's minimum asks for this height first.
        return measuring_ ? QVBoxLayout::heightForWidth(w) : kept(w).first;
    }
    int minimumHeightForWidth(int w) const override { return kept(w).second; }
    void invalidate() override {
        widths_.clear();
        QVBoxLayout::invalidate();
    }

private:
    // Gives the height and the minimum height for w as one pair, measured together on the first
    // request. At most four widths are held: a fifth pushes out the one that was measured first,
    // however recently it was asked for.
    std::pair<int, int> kept(int w) const {
        for (const auto& [width, heights] : widths_)
            if (width == w)
                return heights;
        measuring_ = true;
        const std::pair<int, int> heights{QVBoxLayout::heightForWidth(w),
                                          QVBoxLayout::minimumHeightForWidth(w)};
        measuring_ = false;
        if (widths_.size() >= 4)
            widths_.erase(widths_.begin());
        widths_.push_back({w, heights});
        return heights;
    }
    // Mutable, as Qt asks for heights through const methods.
    mutable std::vector<std::pair<int, std::pair<int, int>>> widths_;
    mutable bool measuring_ = false;
};

// Holds a card's layouts off while its parts are shown and hidden: showing a widget lays out at
// once each shown ancestor whose layout is out of date, so every row, label and control shown
// or hidden would lay out the card again. Let go, the card is laid out once, on the layout
// request the changes posted.
class CatchupLayoutHold {
public:
    // Takes over a layout only while it is enabled. One that was already off is not switched on at
    // the end, and adding the same layout twice enters it once.
    void add(QLayout* layout) {
        if (layout && layout->isEnabled()) {
            layout->setEnabled(false);
            held_.push_back(layout);
        }
    }
    // Runs on each way out of render(), the early return for an empty card included. The pointers
    // are guarded, so a layout deleted in the meantime is passed over.
    ~CatchupLayoutHold() {
        for (const QPointer<QLayout>& layout : held_)
            if (layout)
                layout->setEnabled(true);
    }

private:
    std::vector<QPointer<QLayout>> held_;
};

// A label drawn once per text and copied on later paints.
ui::TextLabel* catchupKeptLabel(const QString& text, QWidget* parent) {
    auto* label = new ui::TextLabel(text, parent);
    label->setKeptPicture(true);
    return label;
}

} // namespace

// ---- rules ------------------------------------------------------------------------------------

QVariantMap enrichCatchupRow(const Json& row, const LearnersBySlug& learners) {
    // Lays the lesson over the learner: the learner's fields go in first and a lesson field of the
    // same name replaces them. A slug without a learner leaves just the lesson's own fields.
    const QString slug = jsonText(row, "student_slug");
    QVariantMap out;
    const auto learner = learners.constFind(slug);
    if (learner != learners.constEnd())
        out = *learner;
    const QVariantMap workflow = db::variantMapFromJson(row);
    for (auto it = workflow.cbegin(); it != workflow.cend(); ++it)
        out.insert(it.key(), it.value());
    // Written after the merge, so that the slug is the lesson's student_slug even when one of the
    // two rows brought a slug of its own.
    out.insert(QStringLiteral("slug"), slug);
    // The name is the learner's, else the lesson's student_name, else the slug. Only a missing or
    // null value passes on to the next: with no learner and a null student_name, slug "s1" is
    // shown as "s1".
    QVariant name;
    if (learner != learners.constEnd()) {
        const QVariant n = learner->value(QStringLiteral("name"));
        if (n.isValid() && !n.isNull())
            name = n;
    }
    if (!name.isValid()) {
        const QVariant n = workflow.value(QStringLiteral("student_name"));
        name = n.isValid() && !n.isNull() ? n : QVariant(slug);
    }
    out.insert(QStringLiteral("name"), name);
    // Title and slot are also kept under names of their own, which are the ones catchupRowMatches
    // searches.
    out.insert(QStringLiteral("catchup_title"), workflow.value(QStringLiteral("title")));
    out.insert(QStringLiteral("catchup_slot"), workflow.value(QStringLiteral("slot")));
    return out;
}

CatchupBoardLists splitCatchupRows(const QList<Json>& rows, const LearnersBySlug& learners) {
    CatchupBoardLists lists;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        const QString target = jsonText(row, "target");
        const QString status = jsonText(row, "status");
        const bool home = target == u"home";
        if (!home && target != u"center")
            continue;
        const bool done = status == QLatin1String(catchup::kCompleted);
        if (!done && !isActiveStatus(status))
            continue;
        QList<QVariantMap>& list = done ? (home ? lists.doneHome : lists.doneClass)
                                        : (home ? lists.toDoHome : lists.toDoClass);
        list << enrichCatchupRow(row, learners);
    }
    // Names are compared in lower case by character code, not by the rules of a language. Rows
    // with equal names keep the order in which they came, because the sort is stable.
    const auto byName = [](const QVariantMap& a, const QVariantMap& b) {
        return textOf(a, "name").toLower() < textOf(b, "name").toLower();
    };
    // The stamps are compared as text, which gives the order in time as long as they share one
    // year-first format. A row without a stamp sorts last, and equal stamps fall back to the name.
    const auto latestFirst = [](const QVariantMap& a, const QVariantMap& b) {
        const QString ta = textOf(a, "completed_at");
        const QString tb = textOf(b, "completed_at");
        if (ta != tb)
            return ta > tb;
        return textOf(a, "name").toLower() < textOf(b, "name").toLower();
    };
    std::stable_sort(lists.toDoHome.begin(), lists.toDoHome.end(), byName);
    std::stable_sort(lists.toDoClass.begin(), lists.toDoClass.end(), byName);
    std::stable_sort(lists.doneHome.begin(), lists.doneHome.end(), latestFirst);
    std::stable_sort(lists.doneClass.begin(), lists.doneClass.end(), latestFirst);
    return lists;
}

// The key by which a card knows a row again in its selection and among its kept widgets. It tries
// the three fields in order and passes over missing and null ones, so a null workflow_key with
// slug "s1" gives "s1". A row with an empty key cannot be selected, and its widget is not kept.
QString catchupSelectionKey(const QVariantMap& row) {
    for (const char* key : {"workflow_key", "slug", "studentNumber"}) {
        const QString text = textOf(row, key).trimmed();
        if (!text.isEmpty())
            return text;
        if (row.contains(QString::fromLatin1(key)) && !row.value(QString::fromLatin1(key)).isNull())
            return text; // present but blank: the first present key decides
    }
    return {};
}

// The whole trimmed search has to occur inside one field, in upper or lower case. "ann maths"
// therefore does not find a row named "Ann" whose title is "Maths". A blank search matches every
// row.
bool catchupRowMatches(const QVariantMap& row, const QString& search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    for (const char* key :
         {"name", "slug", "studentNumber", "catchup_title", "catchup_slot", "scheduledSlot"}) {
        const auto it = row.constFind(QString::fromLatin1(key));
        if (it == row.constEnd() || !it->isValid() || it->isNull())
            continue;
        if (it->toString().toLower().contains(needle))
            return true;
    }
    return false;
}

// Clamps the page to those that the matches fill. If a page held 10 rows, 20 matches would give 1
// as the last page and 21 would give 2, counted from 0. The stored page is not changed, so it
// applies again once there are enough matches.
int catchupShownPage(int storedPage, int matches) {
    if (matches <= 0)
        return 0;
    return std::clamp(storedPage, 0, (matches - 1) / kCatchupPageSize);
}

// Collects the parts that have a value and joins them with bullets, so a missing one leaves no
// gap. A lesson to do shows its day and slot; a completed one shows its completion day and the
// rewards from its payload.
QString catchupDetailLine(const QVariantMap& row, bool completed, const support::CopyLookup& copy) {
    QStringList parts;
    // Cut at the "T" below, so a stamp shows its date without the time, while a plain date without
    // a "T" stays whole.
    const QString date = textOf(row, completed ? "completed_at" : "day");
    if (!date.isEmpty())
        parts << copy.text(completed ? "row.completedOn" : "row.assignedOn")
                     .arg(date.section(QLatin1Char('T'), 0, 0));
    if (!completed) {
        const QString slot = textOf(row, "slot");
        if (!slot.isEmpty())
            parts << copy.text("row.time").arg(slot);
    } else {
        const Json payload = payloadOf(row);
        // The number is written as it stands in the JSON: 15 gives "+15 XP" and 12.5 gives "+12.5
        // XP". Anything that is not a number leaves the part out.
        const auto xp = payload.find("xpAwarded");
        if (xp != payload.end() && xp->is_number())
            parts << copy.text("row.xp").arg(QString::fromStdString(xp->dump()));
        if (const std::optional<qint64> units =
                json::asWhole<qint64>(json::member(payload, "rudovIzuzoveDaded")))
            parts << copy.text("row.razur").arg(arcade::DodarAderur::formatUnits(*units));
        // The note about rewards still to come appears for a number above zero; 0 counts as
        // nothing pending.
        const auto pending = payload.find("pendingSectionRewards");
        if (pending != payload.end() && pending->is_number() && pending->get<double>() > 0)
            parts << copy.text("row.pending");
    }
    return parts.join(QStringLiteral(" • "));
}

// ---- card -------------------------------------------------------------------------------------

InstitutionCatchupSectionCard::InstitutionCatchupSectionCard(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    // The painted panel has round corners, so what lies behind the card has to show through at the
    // edges.
    setAttribute(Qt::WA_TranslucentBackground);
    // The card tells home from class by its title, looking for "home" or the Afrikaans "tuis" in
    // it. A reworded title has to keep that word and a class title must not contain it, or colour
    // and icon change sides. This is decided once here; setInputs() does not repeat it.
    const bool home = in_.title.toLower().contains(QStringLiteral("home")) ||
                      in_.title.toLower().contains(QStringLiteral("tuis"));
    accent_ = home ? kTeal : kDeepPurple;
    icon_ = home ? QStringLiteral("🏠") : QStringLiteral("🏫");
    if (in_.cardKey)
        in_.cardKey->bind(this);
    root_ = new CatchupKeptColumn(this);
    root_->setContentsMargins(18, 16, 18, 16);
    root_->setSpacing(10);
    render();
}

// Replaces the data and keeps what the user did: the search, the page and the ticks on rows that
// are still there. render() has to come before the clean-up below, because it moves the prepared
// widgets it can use out of prepared_; what is left is dropped.
void InstitutionCatchupSectionCard::setInputs(Inputs inputs) {
    in_ = std::move(inputs);
    QSet<QString> keys;
    for (const QVariantMap& row : in_.rows)
        keys.insert(catchupSelectionKey(row));
    // Ticks of rows that are gone are taken off. Otherwise the remove chip would go on counting
    // them.
    selected_.intersect(keys);
    render();
    // What was built ahead and not taken belongs to no page now.
    for (const BuiltRow& b : std::as_const(prepared_))
        if (b.widget)
            dropLater(b.widget);
    prepared_.clear();
}

// Builds, hidden, the row widgets that next will need on the current page, until the turn has used
// budgetMs. False asks to be called again with the same inputs: what is built stays in prepared_
// and is skipped then. True means that nothing is left to build ahead. What the card shows does
// not change.
bool InstitutionCatchupSectionCard::prepareRows(const Inputs& next, const QElapsedTimer& turn,
                                                int budgetMs) {
    if (next.rows.isEmpty() || !next.rowBuilder)
        return true;
    // The built frame holds the rows' parent; without it render builds them all.
    if (!pageRows_)
        return true;
    // Pointers into next.rows instead of copies, valid while next stays as it is during this call.
    QList<const QVariantMap*> found;
    for (const QVariantMap& row : next.rows)
        if (catchupRowMatches(row, search_))
            found << &row;
    const int page = catchupShownPage(page_, int(found.size()));
    const int first = page * kCatchupPageSize;
    const int last = std::min(int(found.size()), first + kCatchupPageSize);
    const auto same = [](const QHash<QString, BuiltRow>& rows, const QString& key,
                         const QVariantMap& row, bool selected) {
        // A widget can stand for a row only when the complete row and its tick are the same as
        // when it was built.
        auto it = rows.constFind(key);
        return it != rows.cend() && it->widget && it->selected == selected && it->row == row;
    };
    for (int i = first; i < last; ++i) {
        const QVariantMap& row = *found[i];
        const QString key = catchupSelectionKey(row);
        if (key.isEmpty())
            continue;
        const bool selected = selected_.contains(key);
        if (same(built_, key, row, selected) || same(prepared_, key, row, selected))
            continue;
        // Checked before each row, so a row once begun is finished even past the limit. With a
        // budget of 4 ms and rows of 3 ms, rows start at 0 and 3 ms and the check at 6 ms stops.
        if (turn.elapsed() >= budgetMs)
            return false;
        // The tick waits for the next turn because it makes render() replace the very widget whose
        // click is still being delivered. The guarded pointer covers a card that goes away in
        // between.
        QPointer<InstitutionCatchupSectionCard> self(this);
        QWidget* w = next.rowBuilder(row, selected, [self, key] {
            QTimer::singleShot(0, [self, key] {
                if (self)
                    self->toggle(key);
            });
        });
        w->hide();
        w->setParent(pageRows_);
        // Its style is worked out now rather than in the turn it shows.
        w->ensurePolished();
        BuiltRow& b = prepared_[key];
        if (b.widget)
            dropLater(b.widget);
        // The 0 marks a widget that no render has used yet; render() puts in its own number when
        // it takes the widget over.
        b = BuiltRow{row, selected, w, 0};
    }
    return true;
}

QLineEdit* InstitutionCatchupSectionCard::_sectionSearchController() {
    if (!searchField_) {
        searchField_ = new QLineEdit(this);
        searchField_->hide();
    }
    return searchField_;
}

int InstitutionCatchupSectionCard::shownPage() const {
    int n = 0;
    for (const QVariantMap& row : in_.rows)
        n += catchupRowMatches(row, search_);
    return catchupShownPage(page_, n);
}

QList<QVariantMap> InstitutionCatchupSectionCard::matches() const {
    QList<QVariantMap> out;
    for (const QVariantMap& row : in_.rows)
        if (catchupRowMatches(row, search_))
            out << row;
    return out;
}

QString InstitutionCatchupSectionCard::countText() const {
    const support::CopyLookup copy = centreCopy(afrikaansFor(this));
    const int total = int(in_.rows.size());
    const int found = int(matches().size());
    // Twelve rows without a search read "12 total"; a search that finds three of them reads "3 of
    // 12".
    return found == total ? copy.text("card.total").arg(total)
                          : copy.text("card.someOf").arg(found).arg(total);
}

void InstitutionCatchupSectionCard::setSearch(const QString& text) {
    search_ = text;
    page_ = 0;
    if (searchField_ && searchField_->text() != text) {
        // Setting the text would send textChanged, whose handler renders as well. With the signal
        // blocked the card renders once, below.
        const QSignalBlocker quiet(searchField_);
        searchField_->setText(text);
    }
    render();
}

// Selects the matches on all pages, not just the shown one, and drops ticks on rows outside the
// search.
void InstitutionCatchupSectionCard::selectAllMatches() {
    selected_.clear();
    for (const QVariantMap& row : matches()) {
        const QString key = catchupSelectionKey(row);
        if (!key.isEmpty())
            selected_.insert(key);
    }
    render();
}

void InstitutionCatchupSectionCard::clearSelection() {
    selected_.clear();
    render();
}

void InstitutionCatchupSectionCard::toggle(const QString& key) {
    if (key.isEmpty())
        return;
    // remove() tells whether the key was in the set, so one call both tests for the tick and takes
    // it off.
    if (!selected_.remove(key))
        selected_.insert(key);
    render();
}

// Stores the page as given; render() limits it to the pages that exist.
void InstitutionCatchupSectionCard::setPage(int page) {
    page_ = page;
    render();
}

// Hands the ticked rows to the callback and waits for it. Rows that the current search hides are
// included if they are ticked. The rows stay in in_ until new inputs arrive without them. busy_
// stops a second removal in the meantime.
async::OwnedTask InstitutionCatchupSectionCard::removeSelected() {
    if (busy_ || selected_.isEmpty() || !in_.onRemoveRows)
        co_return;
    QList<QVariantMap> rows;
    for (const QVariantMap& row : in_.rows)
        if (selected_.contains(catchupSelectionKey(row)))
            rows << row;
    busy_ = true;
    renderChips();
    // Copied, because setInputs() can replace in_ while the removal is being awaited.
    auto remove = in_.onRemoveRows;
    try {
        auto removing = remove(rows);
        co_await std::move(removing);
    } catch (...) {
        // A failed removal keeps the ticks, so the user can try again, and passes the exception on
        // to whoever runs the task.
        busy_ = false;
        renderChips();
        throw;
    }
    selected_.clear();
    busy_ = false;
    render();
}

// Clears the root layout and builds the fixed parts again: header, search row, chips and divider,
// or just a header with a refresh button when there are no rows. render() calls it the first time,
// when the card turns from empty to filled or back, and when the language changed. The body with
// the rows is not made here; render() makes it when body_ is null.
void InstitutionCatchupSectionCard::buildFrame() {
    // Everything but the root layout goes.
    while (QLayoutItem* item = root_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (w != searchField_) {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }
    // The old widgets live on until the event loop deletes them, so the pointers are cleared now
    // and nothing below can use a part of the old frame. The widgets in built_ are children of the
    // old body and go with it.
    countHolder_ = nullptr;
    countChip_ = nullptr;
    noMatch_ = nullptr;
    pageRows_ = nullptr;
    controls_ = nullptr;
    chips_ = nullptr;
    removeChip_ = nullptr;
    body_ = nullptr;
    built_.clear();
    clearSearch_ = nullptr;
    shownRows_.clear();
    // Remembers what this frame was built for; render() compares these values to decide whether it
    // can stay.
    frameEmpty_ = in_.rows.isEmpty();
    framed_ = true;
    frameAfrikaans_ = afrikaansFor(this);
    const support::CopyLookup copy = centreCopy(afrikaansFor(this));

    auto* header = new QWidget(this);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    iconLabel_ = catchupKeptLabel(icon_, header);
    iconLabel_->setFixedSize(40, 40);
    iconLabel_->setAlignment(Qt::AlignCenter);
    line->addWidget(iconLabel_, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    title_ = catchupKeptLabel(in_.title, header);
    QFont f = title_->font();
    f.setBold(true);
    f.setPixelSize(17);
    title_->setFont(f);
    subtitle_ = catchupKeptLabel(frameEmpty_ ? in_.emptyLabel : in_.subtitle, header);
    subtitle_->setWordWrap(true);
    words->addWidget(title_);
    words->addWidget(subtitle_);
    line->addLayout(words, 1);
    if (frameEmpty_) {
        auto* refresh = new QToolButton(header);
        refresh->setObjectName(QStringLiteral("catchup-card-refresh"));
        refresh->setText(QStringLiteral("⟳"));
        refresh->setToolTip(copy.text("card.refresh"));
        refresh->setAccessibleName(copy.text("card.refresh"));
        connect(refresh, &QToolButton::clicked, this, [this] {
            if (in_.onRefresh)
                in_.onRefresh();
        });
        line->addWidget(refresh, 0, Qt::AlignTop);
        root_->addWidget(header);
        dashboardLookChanged();
        return;
    }
    countHolder_ = new QWidget(header);
    new QHBoxLayout(countHolder_);
    countHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    line->addWidget(countHolder_, 0, Qt::AlignTop);
    root_->addWidget(header);

    auto* searchRow = new QWidget(this);
    auto* sr = new QHBoxLayout(searchRow);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->setSpacing(6);
    QLineEdit* field = _sectionSearchController();
    field->setParent(searchRow);
    field->setObjectName(QStringLiteral("catchup-card-search"));
    field->setPlaceholderText(copy.text("card.search"));
    field->setAccessibleName(copy.text("card.search"));
    // The field can already have served an earlier frame. The icon is therefore added once, and
    // the old connection is cut below before the new one is made; otherwise each key press would
    // render the card several times.
    if (field->actions().isEmpty())
        field->addAction(glyphIcon(QStringLiteral("🔍"), QColor(0x80, 0x80, 0x90), 16),
                         QLineEdit::LeadingPosition);
    field->disconnect(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_ = text;
        page_ = 0;
        render();
    });
    field->show();
    sr->addWidget(field, 1);
    clearSearch_ = new QToolButton(searchRow);
    clearSearch_->setObjectName(QStringLiteral("catchup-card-clear-search"));
    clearSearch_->setText(QStringLiteral("✕"));
    clearSearch_->setToolTip(copy.text("card.clearSearch"));
    clearSearch_->setAccessibleName(copy.text("card.clearSearch"));
    connect(clearSearch_, &QToolButton::clicked, this, [this] { setSearch(QString()); });
    sr->addWidget(clearSearch_);
    root_->addWidget(searchRow);

    chips_ = new QWidget(this);
    auto* cl = new QHBoxLayout(chips_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    auto* all = headerChip(copy.text("card.selectAll"), accent_, chips_);
    all->setObjectName(QStringLiteral("catchup-card-select-all"));
    connect(all, &QPushButton::clicked, this, [this] { selectAllMatches(); });
    auto* none = headerChip(copy.text("card.clearSelection"), accent_, chips_);
    none->setObjectName(QStringLiteral("catchup-card-clear"));
    connect(none, &QPushButton::clicked, this, [this] { clearSelection(); });
    auto* remove = headerChip(in_.removeLabel, kRed, chips_);
    remove->setObjectName(QStringLiteral("catchup-card-remove"));
    connect(remove, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("catchup.remove"), removeSelected()); });
    removeChip_ = remove;
    cl->addWidget(all);
    cl->addWidget(none);
    cl->addWidget(remove);
    cl->addStretch(1);
    root_->addWidget(chips_);

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("catchup-card-divider"));
    divider->setFixedHeight(1);
    root_->addWidget(divider);
    // The new widgets have no colours yet; this gives them the current look.
    dashboardLookChanged();
}

// Updates the remove chip without a full render, which is what removeSelected() needs when it
// starts. Three ticked rows give "Remove selected (3)". The chip is off while nothing is ticked or
// a removal is running. An empty card has no such chip.
void InstitutionCatchupSectionCard::renderChips() {
    if (!removeChip_)
        return;
    auto* remove = static_cast<QPushButton*>(removeChip_);
    QString label = in_.removeLabel;
    if (!selected_.isEmpty())
        label += QStringLiteral(" (%1)").arg(selected_.size());
    remove->setText(label);
    remove->setEnabled(!selected_.isEmpty() && !busy_);
}

// Brings the card in line with its inputs, search, ticks and page. The methods that change one of
// these end by calling it. It keeps the frame, the row widgets and the page controls where they
// still fit and replaces the rest.
void InstitutionCatchupSectionCard::render() {
    if (!framed_ || frameEmpty_ != in_.rows.isEmpty() || frameAfrikaans_ != afrikaansFor(this))
        buildFrame();
    // Taken after buildFrame() and held until the method returns, so the changes below do not each
    // lay out the card.
    CatchupLayoutHold hold;
    hold.add(root_);
    if (frameEmpty_) {
        subtitle_->setText(in_.emptyLabel);
        title_->setText(in_.title);
        emit rendered();
        return;
    }
    title_->setText(in_.title);
    subtitle_->setText(in_.subtitle);
    const support::CopyLookup copy = centreCopy(afrikaansFor(this));
    const QList<QVariantMap> found = matches();

    const int total = int(in_.rows.size());
    const QString count = found.size() == total
                              ? copy.text("card.total").arg(total)
                              : copy.text("card.someOf").arg(found.size()).arg(total);
    if (countChip_) {
        countChip_->setLabel(count);
    } else {
        countChip_ = InstitutionStudentActionPill::_buildChip(count, accent_, false);
        countChip_->setParent(countHolder_);
        countChip_->setObjectName(QStringLiteral("catchup-card-count"));
        countHolder_->layout()->addWidget(countChip_);
    }

    clearSearch_->setVisible(!search_.trimmed().isEmpty());
    renderChips();

    // The page of rows: the body stays, and its rows are built again only when their row or
    // selection changed.
    ++renders_;
    if (!body_) {
        body_ = new QWidget(this);
        body_->setObjectName(QStringLiteral("catchup-card-body"));
        auto* column = new CatchupKeptColumn(body_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        pageRows_ = new QWidget(body_);
        auto* rows = new CatchupKeptColumn(pageRows_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        column->addWidget(pageRows_);
        root_->addWidget(body_);
    }
    hold.add(body_->layout());
    QList<QWidget*> page_rows;
    const int page = catchupShownPage(page_, int(found.size()));
    const int first = page * kCatchupPageSize;
    const int last = std::min(int(found.size()), first + kCatchupPageSize);
    for (int i = first; i < last; ++i) {
        const QVariantMap& row = found[i];
        const QString key = catchupSelectionKey(row);
        const bool selected = !key.isEmpty() && selected_.contains(key);
        QWidget* w = nullptr;
        // Three sources in order: the widget kept from an earlier render, the one that
        // prepareRows() built ahead, and a new one from the row builder. The first two count only
        // if both the row and its tick are unchanged.
        if (!key.isEmpty()) {
            auto it = built_.find(key);
            if (it != built_.end() && it->widget && it->selected == selected && it->row == row) {
                w = it->widget;
                it->used = renders_;
            } else if (auto ahead = prepared_.find(key); ahead != prepared_.end()) {
                if (ahead->widget && ahead->selected == selected && ahead->row == row) {
                    w = ahead->widget;
                    BuiltRow& b = built_[key];
                    if (b.widget && b.widget != w)
                        dropLater(b.widget);
                    b = BuiltRow{row, selected, w, renders_};
                } else if (ahead->widget) {
                    dropLater(ahead->widget);
                }
                // Erased whether it was used or not, so that setInputs() later finds just the
                // widgets no page asked for.
                prepared_.erase(ahead);
            }
        }
        if (!w) {
            QPointer<InstitutionCatchupSectionCard> self(this);
            w = in_.rowBuilder ? in_.rowBuilder(row, selected,
                                                [self, key] {
                                                    // After the click that asked for it.
                                                    QTimer::singleShot(0, [self, key] {
                                                        if (self)
                                                            self->toggle(key);
                                                    });
                                                })
                               : new QWidget;
            // Built hidden, so that putting it in the column lays nothing out yet.
            w->hide();
            w->setParent(pageRows_);
            // A row without a key is not remembered. It is built again by each render, and its old
            // widget goes when the column is refilled below.
            if (!key.isEmpty()) {
                BuiltRow& b = built_[key];
                if (b.widget && b.widget != w)
                    dropLater(b.widget);
                b = BuiltRow{row, selected, w, renders_};
            }
        }
        page_rows << w;
    }

    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    if (found.isEmpty() && !noMatch_) {
        noMatch_ = catchupKeptLabel(copy.text("card.noMatch"), body_);
        noMatch_->setObjectName(QStringLiteral("catchup-card-no-match"));
        noMatch_->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg(css(DashboardViewScope::paletteOf(this).textSecondary)));
        noMatch_->hide();
        column->insertWidget(0, noMatch_);
    }
    // While nothing matches the rows of the page before stay in their column, hidden with it, and
    // come back as they were laid out when the search finds them again.
    auto* rows = static_cast<QVBoxLayout*>(pageRows_->layout());
    QList<QWidget*> present;
    for (int i = 0; i < rows->count(); ++i)
        present << rows->itemAt(i)->widget();
    // The lists are compared in order, widget by widget. Ticking one row of ten changes one entry,
    // so the column is refilled with nine kept widgets and one new one; when nothing differs it is
    // left alone.
    if (!page_rows.isEmpty() && present != page_rows) {
        // Each row shown into a visible column would lay out the column and everything above it
        // again; a hidden column is laid out once, when it shows.
        pageRows_->hide();
        const QSet<QWidget*> keep(page_rows.cbegin(), page_rows.cend());
        while (QLayoutItem* item = rows->takeAt(0)) {
            QWidget* w = item->widget();
            delete item;
            if (!w || keep.contains(w))
                continue;
            // A row still in built_ is only hidden and can come back when the user pages back.
            // Others are dropped.
            const bool cached = std::any_of(built_.cbegin(), built_.cend(),
                                            [w](const BuiltRow& b) { return b.widget == w; });
            w->hide();
            if (!cached)
                dropLater(w);
        }
        for (QWidget* w : page_rows) {
            rows->addWidget(w);
            w->show();
        }
    } else if (page_rows.isEmpty()) {
        // The rows waiting in the hidden column count as used in this render. Otherwise the
        // clean-up below could delete them during a long search without matches.
        for (QWidget* w : present)
            for (BuiltRow& b : built_)
                if (b.widget == w)
                    b.used = renders_;
    }
    const bool multiPage = int(found.size()) > kCatchupPageSize;
    // The present controls are asked to take on the new count and page. New ones are built when
    // there are none or when setRange() returns false.
    if (multiPage && !(controls_ && controls_->setRange(int(found.size()), page))) {
        if (controls_) {
            controls_->hide();
            controls_->deleteLater();
        }
        // The chosen page is set a turn later, since the render it causes can replace the very
        // controls that are reporting the click.
        QPointer<InstitutionCatchupSectionCard> self(this);
        controls_ = new widgets::DashboardPageControls(
            int(found.size()), page, kCatchupPageSize,
            [self](int chosen) {
                QTimer::singleShot(0, [self, chosen] {
                    if (self)
                        self->setPage(chosen);
                });
            },
            body_);
        controls_->hide();
        column->addWidget(controls_);
    }
    if (noMatch_)
        noMatch_->setVisible(found.isEmpty());
    pageRows_->setVisible(!page_rows.isEmpty());
    if (controls_)
        controls_->setVisible(multiPage);
    shownRows_ = page_rows;
    // Keep the rows of the last few pages shown; older ones go.
    for (auto it = built_.begin(); it != built_.end();) {
        // A row goes when two things hold: the last four renders did not use it, and more than
        // four pages of rows are kept. In render 10 a row last used in render 5 may go, as 5 + 4
        // is less than 10; one used in render 6 stays.
        if (!it->widget || (it->used + 4 < renders_ && built_.size() > 4 * kCatchupPageSize)) {
            if (it->widget)
                dropLater(it->widget);
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    // Sent while the layouts are still held, so a listener sees the new rows but not yet their
    // final positions.
    emit rendered();
}

void InstitutionCatchupSectionCard::dropLater(QWidget* row) {
    // A new page's rows and the layout and paint they bring take a turn already; the rows they
    // replace go a few at a time in turns after it.
    dropping_.append(row);
    // The first entry starts the timer and later ones join it, as dropSome() starts the next round
    // itself while entries are left.
    if (dropping_.size() == 1)
        QTimer::singleShot(kDropAfterMs, this, [this] { dropSome(); });
}

void InstitutionCatchupSectionCard::dropSome() {
    // With six rows a turn, 14 waiting rows go in three rounds of 6, 6 and 2. Entries that have
    // become null are skipped but count towards the six.
    constexpr int kRowsATurn = 6;
    for (int i = 0; i < kRowsATurn && !dropping_.isEmpty(); ++i)
        if (QWidget* w = dropping_.takeFirst())
            w->deleteLater();
    if (!dropping_.isEmpty())
        QTimer::singleShot(kDropAfterMs, this, [this] { dropSome(); });
}

void InstitutionCatchupSectionCard::showEvent(QShowEvent* event) {
    // The board creates its cards without a parent and the look can change while a card is hidden,
    // so the palette is looked up again when the card shows.
    dashboardLookChanged();
    QWidget::showEvent(event);
}

// Writes the current palette into the style sheets of the parts that exist. The checks are needed
// because an empty card has no chips, search row or divider, and a filled one has no refresh
// button.
void InstitutionCatchupSectionCard::dashboardLookChanged() {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    if (iconLabel_)
        iconLabel_->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 20px; "
                           "font-size: 19px;")
                .arg(css(palette.surfaceFor(accent_, 0.22)), css(palette.borderFor(accent_, 0.6))));
    if (title_)
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textPrimary)));
    if (subtitle_)
        subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textSecondary)));
    if (searchField_)
        searchField_->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: "
                           "14px; padding: 8px 10px; color: %3; }")
                .arg(css(palette.inputFill), css(palette.inputBorder), css(palette.textPrimary)));
    if (clearSearch_)
        clearSearch_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                                        .arg(css(palette.textSecondary)));
    if (chips_)
        for (auto* chip : chips_->findChildren<QPushButton*>())
            styleHeaderChip(chip, palette);
    if (noMatch_)
        noMatch_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textSecondary)));
    if (auto* divider = findChild<QWidget*>(QStringLiteral("catchup-card-divider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(palette.panelBorder)));
    if (auto* refresh = findChild<QToolButton*>(QStringLiteral("catchup-card-refresh")))
        refresh->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; "
                                              "border: none; }")
                                   .arg(css(palette.textPrimary)));
    // The panel behind the parts is painted by paintEvent(), not styled, so it needs a repaint of
    // its own.
    update();
}

void InstitutionCatchupSectionCard::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    drawRoundedPanel(p, this, palette.borderFor(accent_, 0.35),
                     palette.mode == DashboardViewMode::classic ? palette.cardSurface
                                                                : palette.panelSurface,
                     22);
}

// ---- panel ------------------------------------------------------------------------------------

InstitutionCatchupPanel::InstitutionCatchupPanel(std::function<QCoro::Task<void>()> onRefresh,
                                                 QList<QWidget*> children,
                                                 std::optional<onboarding::TargetKey> listKey,
                                                 ListScrollController* scrollController,
                                                 QWidget* parent)
    : LazyWidgetList(
          int(children.size()), [children](int index) -> QWidget* { return children.value(index); },
          scrollController, parent) {
    // The children exist already; the lazy list just fetches them by index, and value() gives null
    // for an index past the end.
    setObjectName(QStringLiteral("catchup-panel"));
    setRefresh(std::move(onRefresh));
    if (listKey)
        listKey->bind(this);
}

// ---- board ------------------------------------------------------------------------------------

InstitutionCatchupBoard::InstitutionCatchupBoard(const widgets::LearnerComponentServices& services,
                                                 Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(services), in_(std::move(inputs)) {
    // Split first, because the intro's counts and the cards' inputs below are both read from
    // lists_.
    lists_ = splitCatchupRows(in_.section.value, in_.studentsBySlug);
    builtAfrikaans_ = afrikaans();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The holder stays in the list for good while the intro inside it is replaced, so the cards
    // keep their places.
    introHolder_ = new QWidget;
    auto* ib = new QVBoxLayout(introHolder_);
    ib->setContentsMargins(0, 0, 0, 0);
    rebuildIntro();
    const support::CopyLookup copy = centreCopy(afrikaans());
    // The order is the intro at 0, the four cards at 1 to 4 and an empty strip at 5. placeCardOf()
    // counts on it.
    QList<QWidget*> children{introHolder_};
    for (InstitutionCatchupSectionCard::Inputs& card : cardInputs(copy, lists_)) {
        auto* c = new InstitutionCatchupSectionCard(std::move(card));
        cards_ << c;
        children << c;
    }
    auto* end = new QWidget;
    end->setFixedHeight(80);
    children << end;
    auto refresh = in_.onRefresh;
    panel_ = new InstitutionCatchupPanel(
        [refresh] {
            if (refresh)
                refresh(true);
            return nothing();
        },
        children, in_.keys.panel, in_.scrollController, this);
    box->addWidget(panel_);
}

void InstitutionCatchupBoard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The texts are looked up when inputs are applied, so a language that changed while the board
    // was hidden is noticed here by comparing it with the one last used.
    if (afrikaans() != builtAfrikaans_)
        setInputs(pending_ ? *pending_ : in_);
}

bool InstitutionCatchupBoard::afrikaans() const {
    return afrikaansFor(parentWidget() ? parentWidget() : this);
}

void InstitutionCatchupBoard::setInputs(Inputs inputs) {
    // Given whole, it replaces one on its way in turns.
    pending_.reset();
    ++pendingGeneration_;
    in_ = std::move(inputs);
    builtAfrikaans_ = afrikaans();
    lists_ = splitCatchupRows(in_.section.value, in_.studentsBySlug);
    rebuildIntro();
    const support::CopyLookup copy = centreCopy(afrikaans());
    QList<InstitutionCatchupSectionCard::Inputs> next = cardInputs(copy, lists_);
    // Cards and inputs are matched by position, which works because cardInputs() gives the same
    // order each time.
    for (int i = 0; i < cards_.size() && i < next.size(); ++i)
        cards_[i]->setInputs(std::move(next[i]));
}

// Takes a new emission and works through it in small steps. One that arrives while another is
// under way starts again at step 0; rows already prepared stay with their cards and are used again
// where they did not change.
void InstitutionCatchupBoard::setInputsInTurns(Inputs inputs) {
    pending_ = std::move(inputs);
    pendingStep_ = 0;
    ++pendingGeneration_;
    nextTurn();
}

void InstitutionCatchupBoard::nextTurn() {
    // A timer, not a posted call: calls posted while the loop delivers its posted events are
    // delivered in that same pass, so two steps, or a step and the layout and paint of the one
    // before, would share a turn.
    if (!turnTimer_) {
        turnTimer_ = new QTimer(this);
        turnTimer_->setSingleShot(true);
        turnTimer_->setInterval(0);
        connect(turnTimer_, &QTimer::timeout, this, [this] { applyTurn(pendingGeneration_); });
    }
    turnTimer_->start();
}

// One turn of an emission given in turns: the lists, then the rows built ahead a few
// milliseconds a turn, then the intro, then each card.
void InstitutionCatchupBoard::applyTurn(quint64 generation) {
    // pending_ is empty when setInputs() has replaced the emission while the timer was running.
    if (generation != pendingGeneration_ || !pending_)
        return;
    constexpr int kTurnMs = 4;
    QElapsedTimer turn;
    turn.start();
    const int cards = int(cards_.size());
    const auto next = [this] {
        ++pendingStep_;
        nextTurn();
    };
    const auto again = [this] { nextTurn(); };
    // With four cards the steps are: 0 splits the rows, 1 to 4 prepare one card each, 5 takes over
    // the data and the intro, and 6 to 9 give the cards their inputs. Up to step 4 the board goes
    // on showing the old data.
    if (pendingStep_ == 0) {
        pendingLists_ = splitCatchupRows(pending_->section.value, pending_->studentsBySlug);
        pendingCards_ = cardInputs(centreCopy(afrikaans()), pendingLists_);
        return next();
    }
    if (pendingStep_ <= cards) {
        const int i = pendingStep_ - 1;
        // False means the turn's time is used up; the same step then runs again in the next turn
        // with a new 4 ms.
        if (i < pendingCards_.size() && !cards_[i]->prepareRows(pendingCards_[i], turn, kTurnMs))
            return again();
        return next();
    }
    if (pendingStep_ == cards + 1) {
        in_ = std::move(*pending_);
        builtAfrikaans_ = afrikaans();
        // Has to be in place before rebuildIntro(), which reads its counts from lists_.
        lists_ = std::move(pendingLists_);
        rebuildIntro();
        return next();
    }
    // Step 6 with four cards gives 6 - 4 - 2 = 0, the first card. Step 9 gives 3, the last, after
    // which the emission is finished and let go.
    const int i = pendingStep_ - cards - 2;
    if (i < cards && i < pendingCards_.size())
        cards_[i]->setInputs(std::move(pendingCards_[i]));
    if (i + 1 < cards)
        return next();
    pending_.reset();
    pendingCards_.clear();
}

// Scrolls to the card that is the target or contains it. False tells the caller that the target is
// on none of the cards, the intro included.
bool InstitutionCatchupBoard::placeCardOf(const QWidget* target) {
    if (!target)
        return false;
    for (int i = 0; i < cards_.size(); ++i)
        if (cards_[i] == target || cards_[i]->isAncestorOf(target)) {
            // The intro comes first in the list.
            panel_->reveal(i + 1);
            return true;
        }
    return false;
}

QString InstitutionCatchupBoard::statusText() const {
    const support::CopyLookup copy = centreCopy(afrikaans());
    return copy.text(in_.section.remoteFailed ? "board.statusSaved" : "board.statusLive");
}

// Builds a new intro from lists_ and in_ and swaps it for the old one. The completed count adds up
// both places, so 3 done at home and 2 in class show 5.
void InstitutionCatchupBoard::rebuildIntro() {
    const support::CopyLookup copy = centreCopy(afrikaans());
    widgets::DashboardSectionIntro::Inputs intro;
    intro.title = copy.text("board.title");
    intro.subtitle = copy.text("board.subtitle");
    intro.icon = QStringLiteral("📋");
    intro.metrics = {
        {int(lists_.toDoHome.size()), QStringLiteral("🏠"), copy.text("board.countHome")},
        {int(lists_.toDoClass.size()), QStringLiteral("🏫"), copy.text("board.countClass")},
        {int(lists_.doneHome.size() + lists_.doneClass.size()), QStringLiteral("✔"),
         copy.text("board.countCompleted")}};
    intro.statusText = statusText();
    intro.isBusy = in_.section.loading;
    auto refresh = in_.onRefresh;
    intro.onRefresh = [refresh] {
        if (refresh)
            refresh(true);
    };
    if (intro_) {
        // Taken out of the layout and hidden at once, since deleteLater() lets the old intro live
        // until the event loop runs and it would otherwise stand beside the new one.
        introHolder_->layout()->removeWidget(intro_);
        intro_->hide();
        intro_->deleteLater();
    }
    intro_ = new widgets::DashboardSectionIntro(intro, introHolder_);
    introHolder_->layout()->addWidget(intro_);
}

// Describes the four cards in the order in which the constructor creates them; changing the order
// would give a card another card's rows. The specs point into lists only during this call, and
// each card receives its own copy of the rows.
QList<InstitutionCatchupSectionCard::Inputs>
InstitutionCatchupBoard::cardInputs(const support::CopyLookup& copy,
                                    const CatchupBoardLists& lists) {
    struct Spec {
        const char* title;
        const char* subtitle;
        const QList<QVariantMap>* rows;
        bool completed;
        std::optional<onboarding::TargetKey> key;
    };
    const Spec specs[] = {
        {"card.homeTitle", "card.homeSubtitle", &lists.toDoHome, false, in_.keys.homeCard},
        {"card.classTitle", "card.classSubtitle", &lists.toDoClass, false, in_.keys.classCard},
        {"card.doneHomeTitle", "card.doneHomeSubtitle", &lists.doneHome, true,
         in_.keys.completedHomeCard},
        {"card.doneClassTitle", "card.doneClassSubtitle", &lists.doneClass, true,
         in_.keys.completedClassCard}};
    QList<InstitutionCatchupSectionCard::Inputs> out;
    QPointer<InstitutionCatchupBoard> self(this);
    for (const Spec& s : specs) {
        InstitutionCatchupSectionCard::Inputs card;
        card.title = copy.text(s.title);
        card.subtitle = copy.text(s.subtitle);
        card.rows = *s.rows;
        auto refresh = in_.onRefresh;
        card.onRefresh = [refresh] {
            if (refresh)
                refresh(true);
        };
        card.onRemoveRows = in_.onRemoveLessons;
        const bool completed = s.completed;
        card.rowBuilder = [self, completed](const QVariantMap& row, bool selected,
                                            std::function<void()> toggle) -> QWidget* {
            // Cards keep this builder, so it checks that the board is still there. It answers with
            // an empty widget and not null, because the callers hide and parent the result without
            // testing it.
            if (!self)
                return new QWidget;
            return self->buildRow(row, completed, selected, std::move(toggle));
        };
        card.cardKey = s.key;
        card.emptyLabel = copy.text(completed ? "card.emptyCompleted" : "card.emptyOutstanding");
        card.removeLabel = copy.text(completed ? "card.removeCompleted" : "card.removeOutstanding");
        out << std::move(card);
    }
    return out;
}

// Builds the widget of one lesson. A class lesson to do gets start, details and remove; a home
// lesson to do gets report, details and remove; a completed one gets results, adjust and clear.
// The learner's ticket, if there is one, comes first, except on a home lesson still to do.
QWidget* InstitutionCatchupBoard::buildRow(const QVariantMap& row, bool completed, bool selected,
                                           std::function<void()> toggle) {
    const support::CopyLookup copy = centreCopy(afrikaans());
    const bool home = textOf(row, "target") == u"home";
    const QString slug = textOf(row, "student_slug");
    const Json payload = payloadOf(row);
    // The first class lesson to do and the first lesson completed at home carry the onboarding
    // targets. No index reaches this method, so the row is recognised by its whole content.
    const bool firstClass =
        !completed && !home && !lists_.toDoClass.isEmpty() && lists_.toDoClass.first() == row;
    const bool firstDoneHome =
        completed && home && !lists_.doneHome.isEmpty() && lists_.doneHome.first() == row;

    const QString title = textOf(row, "title");
    const QString shownTitle =
        !title.trimmed().isEmpty() ? title : copy.text(home ? "row.homeLesson" : "row.classLesson");
    QString status;
    QColor statusColour;
    if (completed) {
        status = copy.text("row.statusCompleted");
        statusColour = kGreen;
    } else {
        // A lesson that is neither completed nor in progress is an assigned one here, since
        // splitCatchupRows() lets no other status through.
        status = textOf(row, "status") == QLatin1String(catchup::kInProgress)
                     ? copy.text("row.statusInProgress")
                     : copy.text(home ? "row.statusSentHome" : "row.statusReady");
        statusColour = home ? kTeal : kDeepPurple;
    }

    QList<QWidget*> actions;
    // The row carries the learner's settings beside the lesson's; the ticket hands on all of it.
    if (const db::LearnerRow learner = db::LearnerRow::fromRow(row);
        (!home || completed) && studentHasTicket(learner))
        actions << new StudentTicketAction(learner);
    if (!completed && !home) {
        // Callbacks are copied into the buttons and do not refer back to in_. A row widget that a
        // card keeps across new inputs therefore goes on calling the callbacks it was built with.
        auto start = in_.onStartClassLesson;
        auto* b = new InstitutionRowAction(
            copy.text("row.start"), QStringLiteral("▶"),
            [start, row] {
                if (start)
                    async::detach(QStringLiteral("catchup.start"), start(row));
            },
            true);
        b->setObjectName(QStringLiteral("catchup-row-start"));
        if (firstClass && in_.keys.startLesson)
            in_.keys.startLesson->bind(b);
        actions << b;
    }
    if (completed) {
        auto report = in_.onOpenReport;
        QPointer<InstitutionCatchupBoard> self(this);
        const QVariantMap activity{{QStringLiteral("studentName"), row.value("name")},
                                   {QStringLiteral("result"), db::variantMapFromJson(payload)},
                                   {QStringLiteral("createdAt"), row.value("completed_at")}};
        // Without a payload the dialog would have no result to show, so the button then opens the
        // learner's report instead.
        const bool empty = payload.empty();
        auto* b = new InstitutionRowAction(
            copy.text("row.results"), QStringLiteral("📊"),
            [self, report, slug, activity, empty] {
                if (empty) {
                    if (report)
                        report(slug);
                } else if (self) {
                    support::openLessonActivityDialog(self, activity);
                }
            },
            true);
        b->setObjectName(QStringLiteral("catchup-row-results"));
        if (firstDoneHome && in_.keys.viewResults)
            in_.keys.viewResults->bind(b);
        actions << b;
    } else if (home) {
        auto report = in_.onOpenReport;
        auto* b =
            new InstitutionRowAction(copy.text("row.report"), QStringLiteral("📊"), [report, slug] {
                if (report)
                    report(slug);
            });
        b->setObjectName(QStringLiteral("catchup-row-report"));
        actions << b;
    }
    {
        auto open = in_.onOpenStudentDashboard;
        auto* b = new InstitutionRowAction(
            copy.text(completed ? "row.adjust" : "row.details"), QStringLiteral("⚙"), [open, slug] {
                if (open)
                    async::detach(QStringLiteral("catchup.dashboard"), open(slug));
            });
        b->setObjectName(QStringLiteral("catchup-row-learner"));
        if (firstDoneHome && in_.keys.viewAdjust)
            in_.keys.viewAdjust->bind(b);
        actions << b;
    }
    {
        // The same callback as the card's remove chip, here with a list of one row. It does not go
        // through the card, so the card's ticks and busy state stay as they are.
        auto remove = in_.onRemoveLessons;
        auto* b = new InstitutionRowAction(
            copy.text(completed ? "row.clear" : "row.remove"), QStringLiteral("⊖"),
            [remove, row] {
                if (remove)
                    async::detach(QStringLiteral("catchup.remove"),
                                  remove(QList<QVariantMap>{row}));
            },
            false, true);
        b->setObjectName(QStringLiteral("catchup-row-remove"));
        if (firstDoneHome && in_.keys.clearFromList)
            in_.keys.clearFromList->bind(b);
        actions << b;
    }

    InstitutionStudentActionPill::Inputs pill;
    pill.name = textOf(row, "name");
    pill.learnerKey = slug;
    pill.accent = home ? kTeal : kDeepPurple;
    pill.subtitle = catchupDetailLine(row, completed, copy);
    const QVariant avatar = row.value(QStringLiteral("avatar"));
    if (avatar.isValid() && !avatar.isNull())
        pill.avatar = avatar.toString();
    pill.badgeLabel = status;
    pill.badgeColour = statusColour;
    pill.actions = actions;
    pill.selected = selected;
    pill.onSelect = std::move(toggle);
    if (firstDoneHome && in_.keys.completedRow)
        pill.actionsKey = in_.keys.completedRow;
    pill.listMode = true;
    pill.title = shownTitle;
    // Made without a parent; the card that asked for it hides it and puts it under its own rows.
    auto* w = new InstitutionStudentActionPill(services_, std::move(pill));
    w->setObjectName(QStringLiteral("catchup-row"));
    return w;
}

// ---- section gate -----------------------------------------------------------------------------

class CatchupWatchHolder {
public:
    // The holder is created before the watch is put into it, so a value delivered while
    // watchWorkflow() is still running already finds watch_ set.
    std::unique_ptr<screens::CatchupWorkflowProviders::WorkflowWatch> watch;
};

CentreCatchupSection::CentreCatchupSection(screens::CatchupWorkflowProviders* providers,
                                           widgets::LearnerComponentServices services,
                                           QString franchiseId, bool active,
                                           BoardBuilder boardBuilder, QWidget* parent)
    : QWidget(parent), providers_(providers), services_(std::move(services)),
      franchiseId_(std::move(franchiseId)), active_(active), builder_(std::move(boardBuilder)),
      box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
    // The order matters: the old watch ends, its entry is invalidated, and then reevaluate()
    // starts a new watch. With the old one still set, reevaluate() would return early and keep it.
    scopeConnection_ = connect(&SessionScopeChanges::instance(),
                               &SessionScopeChanges::revisionChanged, this, [this](int) {
                                   // The next watch starts from a fresh entry.
                                   watch_.reset();
                                   if (providers_)
                                       providers_->invalidateWorkflow(franchiseId_);
                                   reevaluate();
                               });
    stateConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                               [this](Qt::ApplicationState) { reevaluate(); });
    // The first check waits a turn, because window() and the navigator depend on where the caller
    // puts this widget after the constructor.
    QTimer::singleShot(0, this, [this] { reevaluate(); });
}

// The flag is shared with the watch's callback and goes down at the very start of destruction. The
// guarded pointer in that callback is cleared later, when the base classes are destroyed.
CentreCatchupSection::~CentreCatchupSection() {
    *alive_ = false;
    if (window_)
        window_->removeEventFilter(this);
}

void CentreCatchupSection::setActive(bool active) {
    active_ = active;
    reevaluate();
}

// Tells whether nothing lies over this section. It checks for a modal window blocking ours, then
// for another page on top of the navigator, then for a visible, unfinished modal layer among the
// window's direct children.
bool CentreCatchupSection::routeIsCurrent() const {
    if (blocked_)
        return false;
    if (const app::Navigator* nav = app::Navigator::of(this)) {
        const QWidget* top = nav->currentPage();
        // The section is in view when the top page is the section itself or contains it. Without a
        // navigator or a top page this check is passed.
        if (top && top != this && !top->isAncestorOf(this))
            return false;
    }
    // A sheet or dialog layer over the window.
    if (const QWidget* w = window()) {
        for (const QObject* child : w->children()) {
            const auto* layer = qobject_cast<const support::ModalLayer*>(child);
            if (layer && layer->isVisible() && !layer->isFinished())
                return false;
        }
    }
    return true;
}

// Each condition has to hold: no change of sign-in under way, the section active, nothing over it
// and the application in view. The result is worked out afresh on every call and not stored.
bool CentreCatchupSection::shown() const {
    if (SessionScopeChanges::credentialChangeInProgress() || SessionScopeChanges::signedOut() ||
        SessionScopeChanges::protectedReturnPending())
        return false;
    if (!active_)
        return false;
    if (!routeIsCurrent())
        return false;
    // A desktop window that only lost the focus is still seen; a hidden or suspended one not.
    const Qt::ApplicationState state =
        applicationState_ ? applicationState_() : QGuiApplication::applicationState();
    return state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
}

// Replaces the source of the application state. An empty function brings back the state that Qt
// reports.
void CentreCatchupSection::setApplicationState(std::function<Qt::ApplicationState()> state) {
    applicationState_ = std::move(state);
    reevaluate();
}

// Moves the event filter and the navigator connection along when the section has come into another
// window; in the same window it returns at once, so it can be called often. A block belonged to
// the old window, so blocked_ starts again as false.
void CentreCatchupSection::attachToWindow() {
    QWidget* w = window();
    if (w == window_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = w;
    blocked_ = false;
    if (window_)
        window_->installEventFilter(this);
    if (app::Navigator* nav = app::Navigator::of(this)) {
        disconnect(navigatorConnection_);
        navigatorConnection_ =
            connect(nav, &app::Navigator::stackChanged, this, [this] { reevaluate(); });
    }
}

void CentreCatchupSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    attachToWindow();
    reevaluate();
}

bool CentreCatchupSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
            blocked_ = true;
            // The check runs a turn later, when the event has been delivered, since it may take
            // down the board.
            QTimer::singleShot(0, this, [this] { reevaluate(); });
            break;
        case QEvent::WindowUnblocked:
            blocked_ = false;
            QTimer::singleShot(0, this, [this] { reevaluate(); });
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved: {
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (qobject_cast<support::ModalLayer*>(child) && event->type() == QEvent::ChildAdded)
                child->installEventFilter(this);
            // Done for any child that comes or goes. ChildAdded can arrive while the child is
            // still being constructed; a turn later routeIsCurrent() sees its real type and
            // whether it is visible.
            QTimer::singleShot(0, this, [this] { reevaluate(); });
            break;
        }
        default:
            break;
        }
    } else if (qobject_cast<support::ModalLayer*>(watched) &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        QTimer::singleShot(0, this, [this] { reevaluate(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Starts or ends the watch and the board according to shown(). When the section goes out of view
// the board is deleted, and its search, pages and ticks go with it. When it is in view and already
// watched nothing happens, so the many events that lead here cost little.
void CentreCatchupSection::reevaluate() {
    attachToWindow();
    if (!shown() || !providers_) {
        watch_.reset();
        if (board_) {
            board_->hide();
            board_->deleteLater();
            board_ = nullptr;
        }
        return;
    }
    if (watch_)
        return;
    watch_ = std::make_unique<CatchupWatchHolder>();
    QPointer<CentreCatchupSection> self(this);
    auto alive = alive_;
    watch_->watch = providers_->watchWorkflow(
        franchiseId_, [self, alive](const report_cards::RowsSection& section) {
            // A value can still arrive after the section has begun to be destroyed or after watch_
            // was reset; in both cases it is ignored.
            if (*alive && self && self->watch_)
                self->showSection(section);
        });
    // Until the first value: an empty, loading section.
    if (!board_ && watch_) {
        // Reached when watchWorkflow() has not already delivered a value that built the board. The
        // latest known value is shown if there is one.
        const auto latest = watch_->watch ? watch_->watch->latest() : std::nullopt;
        if (latest)
            showSection(*latest);
        else
            showSection(report_cards::RowsSection{{}, true, false, false});
    }
}

// The first section builds the board in one go, so there is something to see at once. Later ones
// go to the same board in turns, which keeps its place and the state of its cards.
void CentreCatchupSection::showSection(const report_cards::RowsSection& section) {
    if (!builder_)
        return;
    InstitutionCatchupBoard::Inputs inputs = builder_(section);
    // Set after the builder has run, so the section shown is the one received, whatever the
    // builder put there.
    inputs.section = section;
    if (board_) {
        board_->setInputsInTurns(std::move(inputs));
        return;
    }
    board_ = new InstitutionCatchupBoard(services_, std::move(inputs), this);
    box_->addWidget(board_);
}

} // namespace tessaly::institution
