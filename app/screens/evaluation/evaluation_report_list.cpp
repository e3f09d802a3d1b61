/*
 * Shows the saved evaluations of one student or one centre as a searchable, filterable list with
 * actions on each row. The sessions live in the shared services_->lists cache under args();
 * rebuild() reads that entry, derives shown_ from it, prunes the selection and redraws, so setters
 * change one field and then call it. Rows are built in batches as the tail widget scrolls into
 * view, and each learner's name and avatar are looked up once and swapped into the finished row.
 * Actions take a session id, look the session up afresh and run as detached coroutines, several of
 * which end with refresh() to invalidate the cache entry.
 */
#include "app/screens/evaluation/evaluation_report_list.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/utils/avatar_assets.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/institution_student_action_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::evaluation {

namespace {

const QString kEvaluationReportListLog = QStringLiteral("evaluation.reports");
// Doubles as the menu text and the value that means no filter, so filtered() compares against it
// directly.
const QString kAll = QStringLiteral("All");

// The order matters: evaluationSyncLabel() picks entries by position, with 0 for any status it
// does not know, 1 for syncing, 2 for failed and 3 for synced. The same strings fill the "Where
// saved" menu, which is why filtered() can compare labels with the chosen menu text.
const QStringList& syncLabels() {
    static const QStringList labels{
        QStringLiteral("Saved on this device"), QStringLiteral("Sending to Corvanta"),
        QStringLiteral("Saved here · check Corvanta"), QStringLiteral("Saved in Corvanta")};
    return labels;
}

// Folds a missing slug, an empty one and one made of spaces into the same empty string, so callers
// need a single isEmpty() test.
QString trimmedSlug(const std::optional<QString>& slug) {
    return slug.value_or(QString()).trimmed();
}

// Rows are built a batch at a time: each pill reads its learner's rewards display, and a centre
// may hold thousands of saved sessions.
constexpr int kRowBatch = 12;

// Stands in for the rows not built yet, about as tall as they would be. Painted means it came
// into view, so the next batch is due.
class RowsTail : public QWidget {
public:
    RowsTail(std::function<void()> shown, QWidget* parent)
        : QWidget(parent), shown_(std::move(shown)) {
        setObjectName(QStringLiteral("evaluation-reports-more"));
    }

protected:
    // Draws nothing and merely reports. The callback must not add widgets at once, since this runs
    // in the middle of painting; queueMoreRows() puts the work off to the event loop.
    void paintEvent(QPaintEvent*) override { shown_(); }

private:
    std::function<void()> shown_;
};

} // namespace

// ---- rules ------------------------------------------------------------------------------------

const QList<ReportCardDownloadOption>& ReportCardDownloadOption::all() {
    // The position in this list is the option's identity: the sheet finishes with it and
    // _downloadReportCard() uses it as an index. The first two strings are for display; the last
    // two are what the download call receives. Both Reading Report entries share a report type and
    // differ in format.
    static const QList<ReportCardDownloadOption> options{
        {QStringLiteral("Evaluation Report"), QStringLiteral("PDF"),
         QStringLiteral("evaluation-report"), QStringLiteral("pdf")},
        {QStringLiteral("Reading Report"), QStringLiteral("PDF"), QStringLiteral("reading-report"),
         QStringLiteral("pdf")},
        {QStringLiteral("Reading Report"), QStringLiteral("Excel"),
         QStringLiteral("reading-report"), QStringLiteral("excel")},
        {QStringLiteral("Reading Skills Test"), QStringLiteral("PDF"),
         QStringLiteral("reading-skills-test"), QStringLiteral("pdf")}};
    return options;
}

QString evaluationSyncLabel(const QString& status) {
    if (status == u"synced")
        return syncLabels()[3];
    if (status == u"syncing")
        return syncLabels()[1];
    if (status == u"failed")
        return syncLabels()[2];
    // An empty or unknown status counts as saved on the device, so it claims nothing about
    // Corvanta.
    return syncLabels()[0];
}

QColor evaluationSyncColour(const QString& status) {
    // Trimmed and lowercased first, so " Synced " gets the same green as "synced". Anything
    // unrecognised falls through to orange.
    const QString s = status.trimmed().toLower();
    if (s == u"synced")
        return QColor(0x16, 0xA3, 0x4A);
    if (s == u"syncing")
        return QColor(0x38, 0xBD, 0xF8);
    if (s == u"failed")
        return QColor(0xDC, 0x26, 0x26);
    return QColor(0xEA, 0x58, 0x0C);
}

QString evaluationPathLabel(EvaluationPath path) {
    return path == EvaluationPath::basicSkills ? QStringLiteral("Basic Skills")
                                               : QStringLiteral("Scientific");
}

// Gives a learner the same colour on every run, since it depends on nothing but the characters of
// the key. For "12" the codes 49 and 50 add up to 99, and 99 % 6 is 3, which picks the fourth
// tone. Keys with the same characters in another order share a tone, and a blank key gets the
// first.
QColor evaluationRowTone(const QString& key) {
    static const QRgb tones[] = {0xFF2563EB, 0xFF0F766E, 0xFF7C3AED,
                                 0xFFEA580C, 0xFFDB2777, 0xFF16A34A};
    const QString k = key.trimmed();
    if (k.isEmpty())
        return QColor::fromRgba(tones[0]);
    uint sum = 0;
    for (QChar c : k)
        sum += c.unicode();
    return QColor::fromRgba(tones[sum % 6]);
}

// Both signs have to be absent: a remote slug, or a synced status, is enough to treat the session
// as having an online copy. The delete dialogs choose their wording by this, so it decides whether
// the user is told that the removal cannot be undone.
bool isDeviceOnlyEvaluation(const EvaluationSession& s) {
    return trimmedSlug(s.remoteEvaluationSlug()).isEmpty() &&
           s.syncStatus().trimmed().toLower() != u"synced";
}

// Formats the time in the zone the QDateTime already carries; nothing is converted here.
QString evaluationRowDate(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// ---- the list ---------------------------------------------------------------------------------

EvaluationReportList::EvaluationReportList(std::shared_ptr<const SavedEvaluationServices> services,
                                           Config config, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), config_(std::move(config)) {
    // Checked before anything else in the body, because the connection and the first watch() below
    // dereference the services.
    if (!services_)
        throw std::invalid_argument("the saved evaluations list needs its services");
    setObjectName(QStringLiteral("EvaluationReportList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("📋"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 22px;"));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Report Card Records"), this);
    title->setObjectName(QStringLiteral("evaluation-reports-title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(15);
    title->setFont(tf);
    titles->addWidget(title);
    subtitle_ = wrapped(QString(), this, QStringLiteral("evaluation-reports-subtitle"));
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("evaluation-reports-count"));
    head->addWidget(count_, 0, Qt::AlignTop);
    column->addLayout(head);

    status_ = wrapped(QString(), this, QStringLiteral("evaluation-reports-status"));
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(status_);

    section_ = new QWidget(this);
    auto* section = new QVBoxLayout(section_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(10);
    auto* searchRow = new QHBoxLayout;
    searchField_ = new QLineEdit(section_);
    searchField_->setObjectName(QStringLiteral("evaluation-reports-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search evaluations in this section"));
    clearSearch_ = new QToolButton(section_);
    clearSearch_->setObjectName(QStringLiteral("evaluation-reports-search-clear"));
    clearSearch_->setText(QStringLiteral("✕"));
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    // Typing and setSearch() both end up here, which keeps search_ equal to the text in the field.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& t) {
        search_ = t;
        rebuild();
    });
    connect(clearSearch_, &QToolButton::clicked, this, [this] { setSearch(QString()); });
    searchRow->addWidget(searchField_, 1);
    searchRow->addWidget(clearSearch_);
    section->addLayout(searchRow);

    auto* chips = new QHBoxLayout;
    // Builds a tool button that opens its menu at once. Each entry passes its own visible text to
    // the setter, so the texts listed here have to match what filtered() compares with. The
    // button's caption is left empty, as rebuild() writes it together with the current value.
    auto menuChip = [this](const QString& name, const QStringList& values,
                           std::function<void(const QString&)> set) {
        auto* b = new QToolButton(section_);
        b->setObjectName(QStringLiteral("evaluation-reports-filter"));
        b->setProperty("filter", name);
        b->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(b);
        for (const QString& v : values)
            menu->addAction(v, this, [set, v] { set(v); });
        b->setMenu(menu);
        return b;
    };
    // These two names must stay equal to the results of evaluationPathLabel(); a different
    // spelling would filter out every row.
    pathChip_ = menuChip(QStringLiteral("Path"),
                         {kAll, QStringLiteral("Scientific"), QStringLiteral("Basic Skills")},
                         [this](const QString& v) { setPathFilter(v); });
    // Taken from syncLabels() and not typed again, so the menu and the row badges cannot drift
    // apart.
    QStringList where{kAll};
    where += syncLabels();
    syncChip_ = menuChip(QStringLiteral("Where saved"), where,
                         [this](const QString& v) { setSyncFilter(v); });
    dateChip_ =
        menuChip(QStringLiteral("Date"), {QStringLiteral("Newest"), QStringLiteral("Oldest")},
                 [this](const QString& v) { setDateOrder(v); });
    auto* refreshChip = new QToolButton(section_);
    refreshChip->setObjectName(QStringLiteral("evaluation-reports-refresh"));
    refreshChip->setText(QStringLiteral("⟳ Refresh"));
    connect(refreshChip, &QToolButton::clicked, this, &EvaluationReportList::refresh);
    chips->addWidget(pathChip_);
    chips->addWidget(syncChip_);
    chips->addWidget(dateChip_);
    chips->addWidget(refreshChip);
    chips->addStretch(1);
    section->addLayout(chips);

    auto* selectionBar = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Select all"), section_);
    all->setObjectName(QStringLiteral("evaluation-reports-select-all"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), section_);
    clear->setObjectName(QStringLiteral("evaluation-reports-clear"));
    deleteSelected_ = new QPushButton(section_);
    deleteSelected_->setObjectName(QStringLiteral("evaluation-reports-delete-selected"));
    connect(all, &QPushButton::clicked, this, &EvaluationReportList::selectAll);
    connect(clear, &QPushButton::clicked, this, &EvaluationReportList::clearSelection);
    connect(deleteSelected_, &QPushButton::clicked, this, &EvaluationReportList::deleteSelected);
    selectionBar->addWidget(all);
    selectionBar->addWidget(clear);
    selectionBar->addWidget(deleteSelected_);
    selectionBar->addStretch(1);
    section->addLayout(selectionBar);

    empty_ = wrapped(QString(), section_, QStringLiteral("evaluation-reports-empty"));
    section->addWidget(empty_);
    rowsHost_ = new QWidget(section_);
    rowsHost_->setObjectName(QStringLiteral("evaluation-reports-rows"));
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    // The tail remains the last item of the layout, and buildRows() inserts new rows in front of
    // it. It starts hidden because no rows are pending yet.
    rowsTail_ = new RowsTail([this] { queueMoreRows(); }, rowsHost_);
    rowsTail_->hide();
    rowsLayout_->addWidget(rowsTail_);
    section->addWidget(rowsHost_);
    column->addWidget(section_);
    // Rows keep their own height when the host gives the list more room.
    column->addStretch(1);

    // Connected before the first watch(), so that an update raised by the load it may start is not
    // missed.
    connect(services_->lists.get(), &EvaluationReportListCache::updated, this,
            &EvaluationReportList::entryUpdated);
    services_->lists->watch(args());
    rebuild();
}

EvaluationReportList::~EvaluationReportList() = default;

// The cache key. showStudentNames is not part of it, so changing that setting redraws the same
// sessions without a new load.
EvaluationReportListArgs EvaluationReportList::args() const {
    return {config_.studentId, config_.franchiseId, config_.canonicalOnly};
}

void EvaluationReportList::setConfig(Config config) {
    const EvaluationReportListArgs before = args();
    config_ = std::move(config);
    // The learner lookups are dropped and the data reloaded only when the key changed. The
    // selection needs no reset here: rebuild() removes ids that are not among the newly loaded
    // sessions.
    if (args() != before) {
        meta_.clear();
        services_->lists->watch(args());
        services_->lists->invalidate(args());
    }
    rebuild();
}

// Forgets the learner lookups too, so names and avatars are read again along with the sessions.
// The rebuild that follows draws whatever state the cache entry has after the invalidation.
void EvaluationReportList::refresh() {
    meta_.clear();
    services_->lists->invalidate(args());
    rebuild();
}

void EvaluationReportList::entryUpdated(const EvaluationReportListArgs& updated) {
    // The cache is shared and also reports entries of other lists, which are ignored here.
    if (updated == args())
        rebuild();
}

QList<EvaluationSession> EvaluationReportList::loaded() const {
    const auto& entry = services_->lists->watch(args());
    // An entry that has not loaded yet gives an empty list, so callers that must tell "not loaded"
    // from "nothing saved" have to look at the entry itself, as rebuild() does.
    return entry.sessions.value_or(QList<EvaluationSession>());
}

bool EvaluationReportList::loadingShown() const {
    const auto& entry = services_->lists->watch(args());
    // True for a first load, when there is nothing to show. During a reload with the earlier
    // sessions still in the entry it is false, while loading() is true.
    return !entry.sessions && entry.loading;
}

bool EvaluationReportList::loading() const {
    return services_->lists->watch(args()).loading;
}

QString EvaluationReportList::failureText() const {
    const auto& entry = services_->lists->watch(args());
    // Stays empty while a new attempt is running, so pressing refresh replaces the error with the
    // loading state.
    return entry.failed && !entry.loading
               ? QStringLiteral(
                     "Could not load the saved evaluations. Refresh this page to try again.")
               : QString();
}

// With names switched off every session gets the same fixed title, so neither the row nor the
// search gives away the student's name. Otherwise a blank name falls back to the student id.
QString EvaluationReportList::displayName(const EvaluationSession& s) const {
    if (!config_.showStudentNames)
        return QStringLiteral("Evaluation Report");
    const QString name = s.studentName().trimmed();
    return name.isEmpty() ? s.studentId() : name;
}

QString EvaluationReportList::rowTitle(const EvaluationSession& s) const {
    // Returns before looking at the learner record, so a name found by the lookup cannot appear on
    // a row when names are switched off.
    if (!config_.showStudentNames)
        return displayName(s);
    const auto meta = meta_.value(s.id());
    // The looked-up name wins over the one stored in the session. Until the lookup ends, or when
    // it holds a blank name, displayName() is used.
    const QString name = meta ? db::LearnerRow::text(meta->name).trimmed() : QString();
    return name.isEmpty() ? displayName(s) : name;
}

std::optional<db::LearnerRow> EvaluationReportList::learnerMeta(const QString& sessionId) const {
    return meta_.value(sessionId);
}

// Applies path, place and search together; a session has to pass all three. The search ignores
// case and looks for the text inside the display name, the student id or the session id. It does
// not use the name from the learner lookup, so results do not shift as lookups complete.
QList<EvaluationSession> EvaluationReportList::filtered() const {
    QList<EvaluationSession> out;
    const QString needle = search_.trimmed().toLower();
    for (const EvaluationSession& s : loaded()) {
        if (pathFilter_ != kAll && evaluationPathLabel(s.path()) != pathFilter_)
            continue;
        if (syncFilter_ != kAll && evaluationSyncLabel(s.syncStatus()) != syncFilter_)
            continue;
        if (!needle.isEmpty() && !displayName(s).toLower().contains(needle) &&
            !s.studentId().toLower().contains(needle) && !s.id().toLower().contains(needle))
            continue;
        out.append(s);
    }
    const bool oldest = dateOrder_ == u"Oldest";
    // A stable sort keeps sessions with equal times in the order the cache gave them, so rows do
    // not swap places between rebuilds.
    std::stable_sort(
        out.begin(), out.end(), [oldest](const EvaluationSession& a, const EvaluationSession& b) {
            return oldest ? a.lastUpdated() < b.lastUpdated() : a.lastUpdated() > b.lastUpdated();
        });
    return out;
}

// Counts the sessions that pass the filters, not the rows built so far: with 40 loaded it reads
// "40 total", or "7 of 40" once a filter leaves seven.
QString EvaluationReportList::countText() const {
    const qsizetype all = loaded().size();
    const qsizetype shown = shown_.size();
    if (shown == all)
        return QString::number(shown) + QStringLiteral(" total");
    return QString::number(shown) + QStringLiteral(" of ") + QString::number(all);
}

QString EvaluationReportList::subtitleText() const {
    return config_.studentId
               ? QStringLiteral("Completed report-card records saved for this student.")
               : QStringLiteral("Completed report-card records for your centre.");
}

QString EvaluationReportList::emptyText() const {
    return config_.studentId ? QStringLiteral("No evaluation reports saved for this student yet.")
                             : QStringLiteral("No evaluation reports match this search yet.");
}

QString EvaluationReportList::notice() const {
    return notices_ ? notices_->currentText() : QString();
}

QWidget* EvaluationReportList::page() const {
    return window();
}

void EvaluationReportList::showNotice(const QString& text, int ms) {
    // Prefers a host that already exists for this list and creates one on the window only when
    // none is found. It is kept afterwards, which is also how _downloadReportCard() can clear its
    // progress notice.
    if (!notices_)
        notices_ = ui::SnackBarHost::of(this);
    if (!notices_)
        notices_ = new ui::SnackBarHost(window());
    // Removes what is showing first, so that a result does not queue behind a long-running
    // progress notice.
    notices_->clearNotices();
    notices_->showNotice(text, ms);
}

void EvaluationReportList::setSearch(const QString& text) {
    search_ = text;
    // Writes to the field only when the text differs; the field's own signal handler then updates
    // search_ to the same value.
    if (searchField_->text() != text)
        searchField_->setText(text);
    rebuild();
}

void EvaluationReportList::setPathFilter(const QString& value) {
    pathFilter_ = value;
    rebuild();
}

void EvaluationReportList::setSyncFilter(const QString& value) {
    syncFilter_ = value;
    rebuild();
}

void EvaluationReportList::setDateOrder(const QString& value) {
    dateOrder_ = value;
    rebuild();
}

void EvaluationReportList::toggleSelected(const QString& id) {
    if (selection_.contains(id))
        selection_.removeAll(id);
    else
        selection_.append(id);
    rebuild();
}

void EvaluationReportList::selectAll() {
    // Replaces the selection with the sessions that pass the filters, including those whose rows
    // are not built yet. Ids selected earlier but now filtered out are dropped.
    selection_.clear();
    for (const EvaluationSession& s : shown_)
        selection_.append(s.id());
    rebuild();
}

void EvaluationReportList::clearSelection() {
    selection_.clear();
    rebuild();
}

// Searches all loaded sessions, not just the shown ones, and returns a copy. A caller can
// therefore keep it across a co_await while the cache replaces its list.
std::optional<EvaluationSession> EvaluationReportList::sessionOf(const QString& id) const {
    for (const EvaluationSession& s : loaded())
        if (s.id() == id)
            return s;
    return std::nullopt;
}

// The one place that brings the widgets in line with the cache entry, the filters and the
// selection. It is cheap to call after any change of state because only the rows in view, not the
// whole list, are built.
void EvaluationReportList::rebuild() {
    const auto& entry = services_->lists->watch(args());
    subtitle_->setText(subtitleText());
    const QString failure = failureText();
    // A failure hides the section even if older sessions are still in the entry.
    if (!entry.sessions || !failure.isEmpty()) {
        status_->setText(failure.isEmpty() ? QStringLiteral("Loading…") : failure);
        status_->show();
        section_->setVisible(false);
        count_->clear();
        // With shown_ empty, rebuildRows() removes every row and builtRows_ drops to 0, so the
        // next successful load starts again with one batch. The selection is not touched on this
        // path and so survives a reload; the pruning below then runs against the new sessions.
        shown_.clear();
        rebuildRows();
        return;
    }
    status_->hide();
    section_->setVisible(true);
    shown_ = filtered();
    // Selected ids stay while their session is loaded, shown or not.
    QStringList kept;
    for (const QString& id : selection_)
        if (sessionOf(id))
            kept.append(id);
    selection_ = kept;
    count_->setText(countText());
    clearSearch_->setVisible(!search_.trimmed().isEmpty());
    pathChip_->setText(QStringLiteral("Path: ") + pathFilter_);
    syncChip_->setText(QStringLiteral("Where saved: ") + syncFilter_);
    dateChip_->setText(QStringLiteral("Date: ") + dateOrder_);
    deleteSelected_->setEnabled(!selection_.isEmpty());
    deleteSelected_->setText(selection_.isEmpty()
                                 ? QStringLiteral("Delete selected")
                                 : QString(QStringLiteral("Delete selected (") +
                                           QString::number(selection_.size()) + u')'));
    empty_->setText(emptyText());
    empty_->setVisible(shown_.isEmpty());
    rebuildRows();
}

void EvaluationReportList::rebuildRows() {
    // A row may hold the button being clicked: old rows go once the click is over.
    for (QWidget* row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    // As many as were in view before, so a selection far down keeps its place.
    const int want = int(std::min<qsizetype>(shown_.size(), std::max(kRowBatch, builtRows_)));
    builtRows_ = 0;
    buildRows(want);
}

void EvaluationReportList::queueMoreRows() {
    // One paint is enough to queue a batch; further paints before the timer fires are ignored, so
    // a burst of them does not build several batches.
    if (moreQueued_ || builtRows_ >= shown_.size())
        return;
    moreQueued_ = true;
    // A zero timer runs after the current paint, when it is allowed to create widgets and change
    // the layout. It is bound to this object, so it does not fire once the list is destroyed.
    QTimer::singleShot(0, this, [this] {
        moreQueued_ = false;
        // The state may have changed since the paint: a rebuild can have shortened the list or
        // hidden the tail, so both are checked again. From 12 rows of 30 this goes to 24, then to
        // 30.
        if (builtRows_ < shown_.size() && rowsTail_->isVisible())
            buildRows(int(std::min<qsizetype>(shown_.size(), builtRows_ + kRowBatch)));
    });
}

void EvaluationReportList::buildRows(int until) {
    // Painting is held back while rows are added and the tail is resized, so the half-built state
    // is not drawn and does not trigger the tail again.
    rowsHost_->setUpdatesEnabled(false);
    int height = 0;
    for (; builtRows_ < until; ++builtRows_) {
        const EvaluationSession& s = shown_[builtRows_];
        // Started before the row is built, so the row is first drawn from the session's own data
        // and replaced when the lookup ends.
        startMeta(s);
        QWidget* row = buildRow(s);
        rows_.insert(s.id(), row);
        // Inserting at the tail's own position pushes the tail down by one, which keeps rows in
        // the order of shown_.
        rowsLayout_->insertWidget(rowsLayout_->indexOf(rowsTail_), row);
        height = row->sizeHint().height();
    }
    const qsizetype rest = shown_.size() - builtRows_;
    if (rest > 0) {
        // No row was built in this call, so the height is taken from an existing one.
        if (height <= 0 && !rows_.isEmpty())
            height = rows_.begin().value()->sizeHint().height();
        // Keeps the scroll bar close to its final length. With 88 rows left, a row height of 90
        // and the spacing of 10, the tail is 8800 pixels tall. The cap of 4194304 stays below Qt's
        // largest widget size when the list is very long.
        rowsTail_->setFixedHeight(
            int(std::min<qsizetype>(rest * (height + rowsLayout_->spacing()), 1 << 22)));
    }
    rowsTail_->setVisible(rest > 0);
    rowsHost_->setUpdatesEnabled(true);
    emit rowsBuilt();
}

void EvaluationReportList::startMeta(const EvaluationSession& s) {
    // An entry in meta_ means a lookup is running or done, so a row that is rebuilt many times
    // starts it once. The empty value inserted below marks it as running.
    if (meta_.contains(s.id()))
        return;
    meta_.insert(s.id(), std::nullopt);
    async::detach(kEvaluationReportListLog, _loadStudentMeta(s));
}

async::OwnedTask EvaluationReportList::_loadStudentMeta(EvaluationSession s) {
    const std::shared_ptr<SavedEvaluationStore> store = services_->store;
    auto bySlug = store->studentBySlug(s.studentId());
    std::optional<db::LearnerRow> meta = co_await std::move(bySlug);
    // The student id of a session may be a slug or a number, so the number is tried when no
    // learner has that slug.
    if (!meta) {
        auto byNumber = store->studentByNumber(s.studentId());
        meta = co_await std::move(byNumber);
    }
    // An unknown learner gets a record made from the session. It is stored like a found one, which
    // keeps the failed lookup from being repeated on every rebuild.
    if (!meta) {
        meta.emplace();
        meta->slug = s.studentId();
        meta->name = displayName(s);
        meta->avatar = QString();
    }
    // A refresh meanwhile starts its own lookup.
    if (!meta_.contains(s.id()) || meta_.value(s.id()))
        co_return;
    meta_.insert(s.id(), meta);
    QWidget* old = rows_.value(s.id());
    // The row can be missing because a filter or a rebuild removed it in the meantime. The record
    // is stored all the same and is used when the row is built again.
    if (!old)
        co_return;
    // Position is read while the old row is still in the layout, so the new one takes its place
    // and the order holds.
    const int at = rowsLayout_->indexOf(old);
    QWidget* row = buildRow(s);
    rowsLayout_->insertWidget(at, row);
    old->hide();
    old->deleteLater();
    rows_.insert(s.id(), row);
}

// Builds a row from the state of this moment: the session, the learner record if it has arrived,
// and the selection. Nothing in the row updates itself later; a change is shown by building the
// row again.
QWidget* EvaluationReportList::buildRow(const EvaluationSession& s) {
    using institution::InstitutionRowAction;
    using institution::InstitutionStudentActionPill;
    // While the lookup is running a default record stands in, so the row can be drawn without
    // waiting for the avatar.
    const db::LearnerRow meta = meta_.value(s.id()).value_or(db::LearnerRow());
    InstitutionStudentActionPill::Inputs in;
    in.name = rowTitle(s);
    in.learnerKey = s.studentId();
    // The pill has no detail line: the path and date are the subtitle's second line.
    in.subtitle = s.studentId() + u'\n' + evaluationPathLabel(s.path()) + QStringLiteral("  ·  ") +
                  evaluationRowDate(s.lastUpdated());
    in.avatar = utils::resolveStudentAvatarAsset(meta.avatar.value);
    in.accent = evaluationRowTone(s.studentId());
    in.badgeLabel = evaluationSyncLabel(s.syncStatus());
    in.badgeColour = evaluationSyncColour(s.syncStatus());
    // The chip adds the four part scores and shows them out of 16: parts of 3, 4, 2 and 4 read
    // "Final 13/16".
    const FinalPointScores scores = FinalPointScoreEngine::fromSession(s);
    QStringList chips{QStringLiteral("Grade ") + QString::number(s.grade()),
                      QStringLiteral("Final ") +
                          QString::number(scores.formPerception + scores.sequence +
                                          scores.auditory + scores.spacialRelations) +
                          QStringLiteral("/16")};
    // The reading chip is left out when there is no score, so a missing result is not mistaken for
    // zero.
    if (s.oneMinuteReadingScore())
        chips.append(QStringLiteral("Read ") + QString::number(*s.oneMinuteReadingScore()));
    for (const QString& c : chips)
        in.badges.append(InstitutionStudentActionPill::buildChip(c, in.accent, true));
    const QString id = s.id();
    in.selected = selection_.contains(id);
    // The callbacks hold the id and not the session, so a click acts on the session as loaded at
    // that time. If it has been removed, sessionOf() finds nothing and the click does nothing.
    in.onSelect = [this, id] { toggleSelected(id); };
    struct Action {
        QString tooltip, label, icon;
        std::function<void()> run;
        bool destructive;
    };
    const Action actions[] = {
        {QStringLiteral("View results and save options"), QStringLiteral("Results and Corvanta"),
         QStringLiteral("📊"), [this, id] { openResults(id); }, false},
        {QStringLiteral("Report Card"), QStringLiteral("Report card"), QStringLiteral("⬇"),
         [this, id] { showReportCardOptions(id); }, false},
        {QStringLiteral("Edit evaluation scores"), QStringLiteral("Edit saved assessment"),
         QStringLiteral("✎"), [this, id] { editEvaluation(id); }, false},
        {QStringLiteral("Update report card info"), QStringLiteral("Report card details"),
         QStringLiteral("📝"), [this, id] { reportCardDetails(id); }, false},
        {QStringLiteral("Delete report"), QStringLiteral("Remove saved assessment"),
         QStringLiteral("🗑"), [this, id] { deleteEvaluation(id); }, true},
    };
    for (const Action& a : actions) {
        auto* button = new InstitutionRowAction(a.label, a.icon, a.run, false, a.destructive);
        button->setObjectName(QStringLiteral("evaluation-report-action"));
        button->setToolTip(a.tooltip);
        in.actions.append(button);
    }
    // The pill is narrower than the list; in a row of its own its height follows from the width
    // it really gets, so its wrapped actions are not cut off.
    auto* holder = new QWidget(rowsHost_);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    auto* row =
        new InstitutionStudentActionPill(*services_->learnerComponents, std::move(in), holder);
    row->setObjectName(QStringLiteral("evaluation-report-row"));
    row->setProperty("sessionId", id);
    line->addWidget(row);
    line->addStretch(0);
    return holder;
}

// ---- actions ----------------------------------------------------------------------------------

void EvaluationReportList::openResults(const QString& id) {
    if (const auto s = sessionOf(id))
        async::detach(kEvaluationReportListLog, _openResults(*s));
}

async::OwnedTask EvaluationReportList::_openResults(EvaluationSession session) {
    app::Navigator* nav = pageNavigator(this);
    // Without a navigator there is no screen to push, so the request ends quietly.
    if (!nav)
        co_return;
    QVariantMap options;
    ui::putScreenArgument(options, kResultsSessionArgument, session);
    // Stays alive until the coroutine ends, and so for the whole time the results screen is open.
    const LayerAside aside(this);
    const app::RouteHandle handle = nav->pushScreen(kEvaluationResultsScreen, options);
    auto closed = handle.result();
    // Waits until the pushed screen is closed. The session may have been saved or sent from there,
    // so the list is reloaded only then.
    co_await std::move(closed);
    refresh();
}

void EvaluationReportList::editEvaluation(const QString& id) {
    if (const auto s = sessionOf(id))
        async::detach(kEvaluationReportListLog, _editEvaluation(*s));
}

async::OwnedTask EvaluationReportList::_editEvaluation(EvaluationSession session) {
    app::Navigator* nav = pageNavigator(this);
    if (!nav)
        co_return;
    const LayerAside aside(this);
    // Follows the same pattern as _openResults(): the edit has to finish before refresh(),
    // otherwise the list would reload the old scores.
    auto journey = openEvaluationJourney(*nav, session);
    co_await std::move(journey);
    refresh();
}

void EvaluationReportList::reportCardDetails(const QString& id) {
    const auto s = sessionOf(id);
    if (!s)
        return;
    ReportCardDetailsHooks hooks;
    hooks.list = this;
    // The hooks are handed to a flow that may outlast this list, so each one checks the pointer
    // before using it. hooks.list is set as well, and the row's tone is passed on so the dialog
    // matches the row.
    QPointer<EvaluationReportList> self(this);
    hooks.refresh = [self] {
        if (self)
            self->refresh();
    };
    hooks.openResults = [self](EvaluationSession saved) {
        if (self)
            async::detach(kEvaluationReportListLog, self->_openResults(std::move(saved)));
    };
    hooks.notice = [self](QString text) {
        if (self)
            self->showNotice(text);
    };
    hooks.tone = evaluationRowTone(s->studentId());
    async::detach(kEvaluationReportListLog,
                  syncCurrentProgressInfo(services_, *s, std::move(hooks)));
}

void EvaluationReportList::showReportCardOptions(const QString& id) {
    if (const auto s = sessionOf(id))
        async::detach(kEvaluationReportListLog, _showReportCardOptions(*s));
}

// Shows the sheet, waits for a choice and passes its position to _downloadReportCard(). The
// session is held by value, so a refresh while the sheet is open does not affect it.
async::OwnedTask EvaluationReportList::_showReportCardOptions(EvaluationSession session) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("report-card-sheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Report Card"), sheet);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(15);
    title->setFont(tf);
    column->addWidget(title);
    column->addWidget(
        wrapped(QStringLiteral("Choose which report to download for this evaluation."), sheet));
    auto* layer = new EvaluationCardLayer(page(), evaluationDialogOptions(true), sheet, 520);
    QPointer<EvaluationCardLayer> l(layer);
    const auto& options = ReportCardDownloadOption::all();
    for (int i = 0; i < options.size(); ++i) {
        const auto& o = options[i];
        auto* choice =
            new QPushButton((o.format == u"excel" ? QStringLiteral("▦  ") : QStringLiteral("📄  ")) +
                                o.label + QStringLiteral("\n      ") + o.formatLabel,
                            sheet);
        choice->setObjectName(QStringLiteral("report-card-option"));
        // The same position that the click passes to finish(), in the order of
        // ReportCardDownloadOption::all().
        choice->setProperty("option", i);
        choice->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; "
                                             "border: 1px solid #dde3ea; border-radius: 10px; "
                                             "background: white; color: #0f172a; }"));
        connect(choice, &QPushButton::clicked, layer, [l, i] {
            if (l)
                l->finish(i);
        });
        column->addWidget(choice);
    }
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> chosen = co_await std::move(wait);
    // Dismissing the sheet gives no value. The test is for presence and not for zero, because 0 is
    // the first report.
    if (!chosen)
        co_return;
    async::detach(kEvaluationReportListLog, _downloadReportCard(session, *chosen));
}

void EvaluationReportList::downloadReportCard(const QString& id, int option) {
    if (const auto s = sessionOf(id))
        async::detach(kEvaluationReportListLog, _downloadReportCard(*s, option));
}

async::OwnedTask EvaluationReportList::_downloadReportCard(EvaluationSession session, int index) {
    const auto& options = ReportCardDownloadOption::all();
    // downloadReportCard() accepts an option from its caller, so the position is checked before it
    // is used as an index.
    if (index < 0 || index >= options.size())
        co_return;
    // The notice stays for up to a minute and is cleared below as soon as the download ends,
    // whichever way it ends.
    const ReportCardDownloadOption option = options[index];
    const QString name = option.name();
    showNotice(QStringLiteral("⏳ Downloading ") + name + QStringLiteral("..."), 60000);
    std::optional<QString> path;
    std::optional<int> status;
    bool failed = false;
    try {
        std::shared_ptr<EvaluationRemoteApi> remote = services_->remoteApi();
        EvaluationSession resolved = session;
        // The download needs the remote slug, and both slugs are wanted on the session. If either
        // is blank the link is resolved first and saved, so the next download of the reloaded
        // session can skip this step.
        if (trimmedSlug(session.remoteEvaluationSlug()).isEmpty() ||
            trimmedSlug(session.corvantaStudentSlug()).isEmpty()) {
            auto resolving = remote->resolveEvaluationReportLink(session);
            const EvaluationReportLinkResult link = co_await std::move(resolving);
            const QString learner = trimmedSlug(link.corvantaStudentSlug);
            EvaluationSession::Changes c;
            // A blank learner slug in the answer does not overwrite the one the session already
            // has.
            c.corvantaStudentSlug =
                learner.isEmpty() ? session.corvantaStudentSlug() : std::optional<QString>(learner);
            c.remoteEvaluationSlug = link.remoteEvaluationSlug.trimmed();
            c.lastUpdated = QDateTime::currentDateTime();
            resolved = session.copyWith(c);
            // Saved before the download starts, so the link is kept even if the download then
            // fails.
            std::shared_ptr<EvaluationLocalDb> store = services_->evaluation->localDb();
            auto save = store->saveSession(resolved);
            co_await std::move(save);
        }
        auto download = remote->downloadEvaluationReport(
            trimmedSlug(resolved.remoteEvaluationSlug()), option.reportType, option.format);
        const EvaluationReportDownloadResult file = co_await std::move(download);
        path = file.path;
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[evaluation] report download failed: ") + logErrorText(e));
        failed = true;
        try {
            // Thrown again to see whether the failure carries a status code, which
            // evaluationReportMessage() uses to choose its text. The status stays empty for other
            // failures.
            std::rethrow_exception(e);
        } catch (const EvaluationReportDownloadException& d) {
            status = d.statusCode();
        } catch (...) {
            // Any other failure carries no status; it is logged above.
        }
    }
    // Removes the progress notice before either the error or the dialog appears.
    if (notices_)
        notices_->clearNotices();
    // Finishing without an exception is not enough; a result without a path is reported as a
    // failure too, so *path below always holds a value.
    if (failed || !path) {
        showNotice(evaluationReportMessage(status));
        co_return;
    }
    auto ask = askEvaluationDialog(page(), QStringLiteral("download-complete"),
                                   QStringLiteral("Download Complete"),
                                   name + QStringLiteral(" downloaded."), QStringLiteral("Done"),
                                   QStringLiteral("Show downloaded file"));
    const std::optional<int> answer = co_await std::move(ask);
    // Answer 1 goes on to reveal the file; 0 or a dismissed dialog ends here with the file already
    // downloaded.
    if (answer == std::optional<int>(1))
        async::detach(kEvaluationReportListLog, _revealExportedFile(*path));
}

async::OwnedTask EvaluationReportList::_revealExportedFile(QString path) {
    bool ok = true;
    try {
        auto reveal = services_->reveal(path);
        co_await std::move(reveal);
    } catch (...) {
        ok = false;
        debugLog(QStringLiteral("Reveal exported file failed: ") +
                 logErrorText(std::current_exception()));
    }
    // The failure is noted in ok and reported after the catch block. The downloaded file is not
    // affected by it.
    if (!ok)
        showNotice(QStringLiteral("Could not reveal exported file"));
}

void EvaluationReportList::deleteEvaluation(const QString& id) {
    if (const auto s = sessionOf(id))
        async::detach(kEvaluationReportListLog, _deleteEvaluation(*s));
}

// Removes the session from the local database only. The question and the closing notice both
// depend on isDeviceOnlyEvaluation(), evaluated once at the start, so they agree even if the
// session is synced while the dialog is open.
async::OwnedTask EvaluationReportList::_deleteEvaluation(EvaluationSession s) {
    const bool deviceOnly = isDeviceOnlyEvaluation(s);
    const QString name = s.studentName().isEmpty() ? s.studentId() : s.studentName();
    auto ask = askEvaluationDialog(
        page(), QStringLiteral("delete-evaluation"),
        deviceOnly ? QStringLiteral("Delete Evaluation Report")
                   : QStringLiteral("Remove Local Evaluation Copy"),
        deviceOnly
            ? QString(QStringLiteral("Delete this evaluation report for ") + name +
                      QStringLiteral("? This cannot be undone."))
            : QString(QStringLiteral("Remove the local copy of this evaluation report for ") +
                      name +
                      QStringLiteral("? The synced online copy will remain available on "
                                     "other devices.")),
        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    const std::optional<int> answer = co_await std::move(ask);
    // Anything but 1 leaves the session alone, including a dialog that was dismissed without an
    // answer.
    if (answer != std::optional<int>(1))
        co_return;
    std::shared_ptr<EvaluationLocalDb> store = services_->evaluation->localDb();
    auto removing = store->deleteSession(s.id());
    co_await std::move(removing);
    // The id is taken out before the refresh, so the new count on the delete button no longer
    // includes it.
    selection_.removeAll(s.id());
    refresh();
    showNotice(deviceOnly ? QStringLiteral("Evaluation report deleted")
                          : QStringLiteral(
                                "Local evaluation copy removed. The online copy was not deleted."));
}

void EvaluationReportList::deleteSelected() {
    async::detach(kEvaluationReportListLog, _deleteSelected());
}

async::OwnedTask EvaluationReportList::_deleteSelected() {
    // The targets are copied before the question is asked, so the sessions deleted are the ones
    // counted in the text, even if the list is rebuilt while the dialog is open. They come from
    // shown_, so a selected session that a filter hides is left in place.
    QList<EvaluationSession> targets;
    for (const EvaluationSession& s : std::as_const(shown_))
        if (selection_.contains(s.id()) &&
            std::none_of(targets.begin(), targets.end(),
                         [&](const EvaluationSession& t) { return t.id() == s.id(); }))
            targets.append(s);
    const qsizetype n = targets.size();
    if (n == 0)
        co_return;
    // One session with an online copy among four is enough to switch the whole question to the
    // wording about local copies.
    const bool allDeviceOnly = std::all_of(targets.begin(), targets.end(), isDeviceOnlyEvaluation);
    const QString count = QString::number(n);
    QString text;
    if (allDeviceOnly)
        text = QStringLiteral("Delete ") + count + QStringLiteral(" selected evaluation report") +
               (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral("? This cannot be undone.");
    else
        text = QStringLiteral("Remove ") + count +
               QStringLiteral(" selected local evaluation cop") +
               (n == 1 ? QStringLiteral("y") : QStringLiteral("ies")) +
               QStringLiteral("? Synced online copies will remain available on other devices.");
    auto ask = askEvaluationDialog(page(), QStringLiteral("delete-selected"),
                                   allDeviceOnly ? QStringLiteral("Delete selected reports?")
                                                 : QStringLiteral("Remove selected local copies?"),
                                   text, QStringLiteral("Cancel"), QStringLiteral("Delete"));
    const std::optional<int> answer = co_await std::move(ask);
    if (answer != std::optional<int>(1))
        co_return;
    std::shared_ptr<EvaluationLocalDb> store = services_->evaluation->localDb();
    // Deleted one after another, each awaited before the next begins.
    for (const EvaluationSession& s : targets) {
        auto removing = store->deleteSession(s.id());
        co_await std::move(removing);
    }
    // Only the deleted ids are taken out; ids that were selected but hidden by a filter remain
    // selected.
    for (const EvaluationSession& s : targets)
        selection_.removeAll(s.id());
    refresh();
    QString notice;
    // A single deletion uses the same sentences as _deleteEvaluation(), so the result reads the
    // same from either button.
    if (n == 1)
        notice =
            allDeviceOnly
                ? QStringLiteral("Evaluation report deleted")
                : QStringLiteral("Local evaluation copy removed. The online copy was not deleted.");
    else
        notice = allDeviceOnly ? count + QStringLiteral(" evaluation reports deleted")
                               : count + QStringLiteral(" local evaluation copies removed. Online "
                                                        "copies were not deleted.");
    showNotice(notice);
}

} // namespace tessaly::evaluation
