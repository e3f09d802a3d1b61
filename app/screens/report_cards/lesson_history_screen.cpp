/*
 * Shows one learner's recorded lesson sessions as cards that open, filters them by context and
 * dates, and prints them as a PDF. Results arrive through a watch: received() turns each section
 * into sessions and rebuild() replaces the page, while a filter change only replaces the scrolled
 * list through rebuildList(). Everything is tied to the scope revision read at construction; once
 * that revision moves on, incoming data is ignored and the page shows just a notice. Printing, the
 * name lookup and the date dialog are coroutines, so they check the scope again after waiting.
 * Filter values and the printed document's labels stay English, and only what is put on screen is
 * translated. A separate button at the end opens the screen or runs a callback instead.
 */
#include "app/screens/report_cards/lesson_history_screen.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/lesson_history/lesson_history_pdf.h"
#include "app/screens/report_cards/lesson_history_copy.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/pdf_printing.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::report_cards {

namespace {

const QString kHistoryJobName = QStringLiteral("Corvanta lesson history");
const QString kHistoryLog = QStringLiteral("[lesson-history] ");

// The object name is also how other code finds a label, as the session card does with its arrow.
// Without a role the label keeps its default look.
QLabel* historyLabel(const QString& text, const QString& name, QWidget* parent,
                     const char* role = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (role)
        ui::setRole(label, role);
    return label;
}

// The copy key of a context filter value ("context.At home").
QByteArray contextKey(const QString& value) {
    // Each value in contexts() needs a "context." row in the copy table. Callers use constData()
    // within the same expression, while the returned array is still alive; keeping that pointer
    // longer would leave it dangling.
    return QByteArray("context.") + value.toUtf8();
}

// The outlined, lightly teal buttons of the history.
void outlined(QPushButton* button) {
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(15, 118, 110, 0.07); color: #0F766E;"
        " border: 1px solid rgba(15, 118, 110, 0.45); border-radius: 10px; padding: 7px 14px; }"
        "QPushButton:hover { background: rgba(15, 118, 110, 0.14); }"
        "QPushButton:disabled { color: #94A3B8; border-color: #CBD5E1; background: #F1F5F9; }"));
}

// A session's card: its header opens and closes the details, which are built when first shown.
class LessonSessionCard : public QFrame {
public:
    // The header arrives without a parent and the card adopts it. The details arrive as a
    // function, so a long history does not build the inside of cards that stay closed.
    LessonSessionCard(QWidget* header, std::function<QWidget*(QWidget*)> details, QWidget* parent)
        : QFrame(parent), header_(header), makeDetails_(std::move(details)) {
        setObjectName(QStringLiteral("lesson-history-card"));
        setFrameShape(QFrame::NoFrame);
        setAttribute(Qt::WA_StyledBackground);
        // The selector names this card's object name, so the border and background do not spread
        // to the labels and dividers inside, which are QFrames too.
        setStyleSheet(QStringLiteral("QFrame#lesson-history-card { background: white;"
                                     " border: 1px solid #D3DEDD; border-radius: 12px; }"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(14, 10, 14, 10);
        column_->setSpacing(6);
        header_->setParent(this);
        header_->setCursor(Qt::PointingHandCursor);
        // The header is a plain widget without a click signal, so the card watches its events.
        // Releases on the header's plain labels are passed up to the header and therefore arrive
        // here as well.
        header_->installEventFilter(this);
        column_->addWidget(header_);
    }

    // Asks the real visibility, so it is false before the details are first built and also while
    // the card itself is hidden.
    bool expanded() const { return details_ && details_->isVisible(); }
    // The first opening builds the details; later ones reuse the same widget. Closing a card that
    // was never opened builds nothing and just sets the arrow.
    void setExpanded(bool open) {
        if (open && !details_) {
            details_ = makeDetails_(this);
            column_->addWidget(details_);
        }
        // Needed right after building too: a child added to a parent already on screen stays
        // hidden until it is shown.
        if (details_)
            details_->setVisible(open);
        if (auto* arrow = header_->findChild<QLabel*>(QStringLiteral("lesson-history-card-arrow")))
            arrow->setText(open ? QStringLiteral("▾") : QStringLiteral("▸"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Toggles on release and consumes the event. Other events go on to the base class.
        if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
            setExpanded(!expanded());
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    QWidget* header_;
    // Has to return a widget that belongs to the card passed in. It is called at most once,
    // because details_ then stays set.
    std::function<QWidget*(QWidget*)> makeDetails_;
    QVBoxLayout* column_;
    // Null until the card is first opened.
    QWidget* details_ = nullptr;
};

// Two calendars, from and to, within the days the history may hold.
class LessonDateRangeDialog : public QDialog {
public:
    // Without a current range the calendars start at the last 30 days: on 31 March, from 1 March
    // to 31 March.
    LessonDateRangeDialog(const support::CopyLookup& copy, std::optional<LessonDateRange> current,
                          QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("lesson-history-date-dialog"));
        setWindowTitle(copy.text("dates.title"));
        const QDate earliest(2000, 1, 1);
        // The day it will be 24 hours from now, normally tomorrow, so tomorrow can still be
        // picked.
        const QDate latest = QDateTime::currentDateTime().addSecs(24 * 3600).date();
        auto* grid = new QGridLayout(this);
        const auto calendar = [&](const char* name, const QDate& selected) {
            auto* c = new QCalendarWidget(this);
            c->setObjectName(QString::fromLatin1(name));
            c->setDateRange(earliest, latest);
            c->setGridVisible(false);
            // A date outside the allowed days is moved to the nearest end: 31 December 1999
            // becomes 1 January 2000.
            c->setSelectedDate(std::clamp(selected, earliest, latest));
            // The month and year on the teal bar read in white.
            c->setStyleSheet(QStringLiteral(
                "QCalendarWidget QWidget#qt_calendar_navigationbar { background: #0F766E; }"
                "QCalendarWidget QToolButton { color: white; background: transparent;"
                " border: none; font-weight: 600; padding: 4px 8px; }"
                "QCalendarWidget QToolButton:hover { background: rgba(255, 255, 255, 0.18); }"
                "QCalendarWidget QToolButton::menu-indicator { image: none; }"
                "QCalendarWidget QSpinBox { color: #0F172A; background: white; }"));
            return c;
        };
        const QDate today = QDate::currentDate();
        from_ = calendar("lesson-history-date-from", current ? current->first : today.addDays(-30));
        until_ = calendar("lesson-history-date-to", current ? current->last : today);
        grid->addWidget(new QLabel(copy.text("dates.from"), this), 0, 0);
        grid->addWidget(new QLabel(copy.text("dates.until"), this), 0, 1);
        grid->addWidget(from_, 1, 0);
        grid->addWidget(until_, 1, 1);
        auto* buttons = new QDialogButtonBox(this);
        auto* apply = buttons->addButton(copy.text("dates.apply"), QDialogButtonBox::AcceptRole);
        apply->setObjectName(QStringLiteral("lesson-history-date-apply"));
        auto* cancel = buttons->addButton(copy.text("dates.cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("lesson-history-date-cancel"));
        outlined(cancel);
        // Both buttons close the dialog through accept or reject, which emit finished();
        // dialogAnswer() waits for that signal.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        grid->addWidget(buttons, 2, 0, 1, 2);
    }

    // The two calendars can be set in either order. From 20 March and to 5 March gives 5 to 20
    // March, so first is not after last, as passes() expects. The same day in both gives a range
    // of one day.
    LessonDateRange range() const {
        const QDate a = from_->selectedDate();
        const QDate b = until_->selectedDate();
        return a <= b ? LessonDateRange{a, b} : LessonDateRange{b, a};
    }

private:
    QCalendarWidget* from_;
    QCalendarWidget* until_;
};

// A later turn of the event loop, as a task a screen's work may await.
QCoro::Task<void> laterTurn() {
    co_await async::NextTurn{};
}

// How the dialog closed; Rejected when it went without closing.
QCoro::Task<int> dialogAnswer(QPointer<QDialog> dialog) {
    if (!dialog)
        co_return int(QDialog::Rejected);
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    co_return answer;
}

} // namespace

// The default printer of the screen. It reports trouble only by throwing: printed and cancelled
// both return normally, so that a user who cancels sees no failure notice.
QCoro::Task<void> printLessonHistoryWithDialog(QByteArray pdf, QString jobName,
                                               QPointer<QWidget> over,
                                               std::function<bool()> stillCurrent) {
    auto printing = widgets::printPdfWithDialog(std::move(pdf), std::move(jobName), std::move(over),
                                                std::move(stillCurrent));
    switch (co_await std::move(printing)) {
    case widgets::PdfPrintAnswer::Printed:
    case widgets::PdfPrintAnswer::Cancelled:
        co_return;
    // print() catches this and logs it. If the scope has changed there as well, it shows no
    // notice, because the page already says so.
    case widgets::PdfPrintAnswer::Stale:
        throw TessalyException(QStringLiteral("Account changed. Reopen lesson history."));
    case widgets::PdfPrintAnswer::Failed:
        break;
    }
    throw TessalyException(QStringLiteral("The lesson history could not be printed."));
}

// ---- the screen ---------------------------------------------------------------------------

const QStringList& LessonHistoryScreen::contexts() {
    // These English values do three jobs: they are compared with a session's context, they
    // complete the "context." copy keys, and they are stored in the filter. The first must stay
    // "All", since it is the starting filter and passes() treats it as no filter.
    static const QStringList values{QStringLiteral("All"), QStringLiteral("At home"),
                                    QStringLiteral("In class"), QStringLiteral("Not recorded"),
                                    QStringLiteral("Conflicting records")};
    return values;
}

LessonHistoryScreen::LessonHistoryScreen(std::shared_ptr<const LessonHistoryServices> services,
                                         QString studentSlug, std::optional<QString> studentName,
                                         LessonHistoryPrinter printer, const QString& languageCode,
                                         QWidget* parent)
    : QWidget(parent), services_(std::move(services)), slug_(std::move(studentSlug)),
      printer_(std::move(printer)), revision_(SessionScopeChanges::revision()),
      context_(contexts().first()) {
    // The providers are used without a further check by watch() and refresh(), so the screen
    // refuses to exist without them. The name lookup is optional and is tested where it is used.
    if (!services_ || !services_->providers)
        throw std::invalid_argument("the lesson history needs the learner streams");
    if (!printer_)
        printer_ = printLessonHistoryWithDialog;
    // A name made of spaces counts as not given. The screen then uses the placeholder "Learner"
    // and starts a lookup at the end of the constructor.
    const QString given = studentName.value_or(QString()).trimmed();
    nameGiven_ = !given.isEmpty();
    name_ = nameGiven_ ? given : QStringLiteral("Learner");
    setObjectName(QStringLiteral("LessonHistoryScreen"));
    ui::opensInLanguage(this, languageCode);
    afrikaans_ = support::CopyLookup::afrikaansFor(this);
    // The layout and the notice host have to exist before the language binding below, whose
    // callback may call rebuild(), which adds the page to this layout.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(24, 14, 24, 14);
    layout_->setSpacing(10);
    notices_ = new ui::SnackBarHost(this);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &LessonHistoryScreen::scopeChanged);
    // Rebuilds when the language really changes, or when there is no page yet. Without the page
    // test a first call in the starting language would build nothing.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        if (afrikaans_ == copy.isAfrikaans() && page_)
            return;
        afrikaans_ = copy.isAfrikaans();
        rebuild();
    });
    // Covers the case where the binding has not called back yet, so the screen does not start
    // blank.
    if (!page_)
        rebuild();
    watch();
    if (!nameGiven_)
        ui::runOn(this, lookUpName());
}

LessonHistoryScreen::~LessonHistoryScreen() = default;

// Makes a new lookup on each call, so a change of afrikaans_ takes effect with the next text read.
QString LessonHistoryScreen::text(const char* key) const {
    return lessonHistoryCopy(afrikaans_).text(key);
}

// The revision was read in the constructor, so after an account or centre change this screen stays
// invalid and the learner's history has to be opened again.
bool LessonHistoryScreen::scopeValid() const {
    return revision_ == SessionScopeChanges::revision();
}

// Starts the subscription that feeds received(). If starting it throws, watch_ is still empty, and
// that is how refresh() knows to try again from here.
void LessonHistoryScreen::watch() {
    if (!scopeValid())
        return;
    failed_ = false;
    try {
        watch_ = services_->providers->watchReportCardResults(
            slug_, [this](const ResultsSection& section) { received(section); });
    } catch (const std::exception& e) {
        debugLog(kHistoryLog + QStringLiteral("results not watched: ") +
                 QString::fromUtf8(e.what()));
        // The error page appears only when no results have arrived yet; with earlier results the
        // list stays, as rebuild() decides.
        failed_ = true;
        rebuild();
    }
}

// Takes over a whole new set of results: the sessions are derived afresh, not merged. An emission
// that arrives after a scope change is dropped before it can replace anything. The rebuilt page
// has new cards, so opened ones start closed again.
void LessonHistoryScreen::received(const ResultsSection& section) {
    if (!scopeValid())
        return;
    section_ = section;
    sessions_ = buildLessonHistory(section.value, slug_);
    failed_ = false;
    rebuild();
}

// With a live watch the data is marked stale and the new results come in through received().
// Without one, after a failed start, the watch itself is started again.
void LessonHistoryScreen::refresh() {
    if (!scopeValid())
        return;
    // What is shown stays until the reload's first emission.
    if (watch_)
        services_->providers->invalidateReportCardResults(slug_);
    else
        watch();
}

void LessonHistoryScreen::scopeChanged() {
    if (scopeValid())
        return;
    // The subscription is dropped first, then the page is rebuilt. As the scope is no longer
    // valid, rebuild() stops at the notice and shows none of the former account's sessions,
    // although they are still held here.
    watch_.reset();
    rebuild();
}

// The first page is built in the constructor, when the screen may not be in a navigator yet. The
// back button's visibility is therefore worked out again each time the screen is shown.
void LessonHistoryScreen::showEvent(QShowEvent* event) {
    if (back_) {
        auto* nav = app::Navigator::of(this);
        back_->setVisible(nav && nav->canPop() && nav->currentPage() == this);
    }
    QWidget::showEvent(event);
}

// Takes the English filter value, not the translated text. Unknown values and the present one are
// ignored, so the list is not rebuilt for nothing.
void LessonHistoryScreen::setContextFilter(const QString& context) {
    if (!contexts().contains(context) || context == context_)
        return;
    context_ = context;
    rebuildList();
}

// An empty range removes the date filter.
void LessonHistoryScreen::setDateRange(std::optional<LessonDateRange> range) {
    if (range == range_)
        return;
    range_ = range;
    rebuildList();
}

// The English label for the PDF, such as "At home contexts · 2024-03-05 to 2024-03-20".
// rebuildList() composes the screen's version from translated texts, so a change of form belongs
// in both.
QString LessonHistoryScreen::filterLabel() const {
    QString label = context_ + QStringLiteral(" contexts");
    if (range_)
        label += QStringLiteral(" · ") + range_->first.toString(Qt::ISODate) +
                 QStringLiteral(" to ") + range_->last.toString(Qt::ISODate);
    return label;
}

// Read in English whatever the screen's language, because it goes into the document. Loading takes
// precedence over a failed source, the same order as in rebuildList(); keep the two in step.
QString LessonHistoryScreen::dataNote() const {
    const support::CopyLookup english = lessonHistoryCopy(false);
    if (section_ && section_->loading)
        return english.text("note.loading");
    if (section_ && (section_->remoteFailed || section_->cacheFailed))
        return english.text("note.partial");
    return english.text("note.ready");
}

// Both filters have to agree. With a range set, a session without a date is left out, while
// without a range it is shown.
bool LessonHistoryScreen::passes(const LessonHistorySession& session, const QString& context,
                                 const std::optional<LessonDateRange>& range) {
    if (context != u"All" && session.context() != context)
        return false;
    if (!range)
        return true;
    const auto date = session.date();
    if (!date)
        return false;
    const QDateTime from(range->first, QTime(0, 0));
    // The upper bound is exclusive and lies 24 hours after the start of the last day. For a range
    // ending on 20 March, a session at 23:59 that day passes and one at 00:00 on 21 March does
    // not.
    const QDateTime until = QDateTime(range->last, QTime(0, 0)).addSecs(24 * 3600);
    return *date >= from && *date < until;
}

// The short form for the date button, for example "5/3/2024 – 20/3/2024"; the count line and the
// PDF use ISO dates instead.
QString LessonHistoryScreen::rangeText(const LessonDateRange& range) {
    const QString format = QStringLiteral("d/M/yyyy");
    return range.first.toString(format) + QStringLiteral(" – ") + range.last.toString(format);
}

// The list, its count and "print all" go through this one function, so they agree on which
// sessions are meant. Order is that of sessions_.
QList<LessonHistorySession> LessonHistoryScreen::passing() const {
    QList<LessonHistorySession> out;
    for (const LessonHistorySession& s : sessions_)
        if (passes(s, context_, range_))
            out.append(s);
    return out;
}

// ---- building -----------------------------------------------------------------------------

void LessonHistoryScreen::rebuild() {
    // The old page is hidden now and deleted later, because this can run from a click on that
    // page: the refresh button calls refresh(), then watch(), and a failure there calls rebuild()
    // while the button is still emitting.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = new QWidget(this);
    layout_->addWidget(page_);
    // These point into the old page. The early returns below leave them empty, which makes
    // rebuildList() and updatePrintButtons() skip what does not exist.
    scroll_ = nullptr;
    printAll_ = nullptr;
    printOne_.clear();
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* bar = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("← ") + text("back"), page_);
    back_->setObjectName(QStringLiteral("page-back"));
    back_->setProperty("flat", true);
    auto* nav = app::Navigator::of(this);
    back_->setVisible(nav && nav->canPop() && nav->currentPage() == this);
    // The navigator is looked up at the click, so the button follows wherever the screen sits by
    // then.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* n = app::Navigator::of(this))
            n->pop();
    });
    bar->addWidget(back_);
    const bool valid = scopeValid();
    auto* title = historyLabel(valid ? text("title") : text("scope.title"),
                               QStringLiteral("lesson-history-title"), page_, "title");
    title->setWordWrap(false);
    bar->addWidget(title, 1);
    if (valid) {
        auto* refreshButton = new QToolButton(page_);
        refreshButton->setObjectName(QStringLiteral("lesson-history-refresh"));
        refreshButton->setText(QStringLiteral("⟳"));
        refreshButton->setToolTip(text("refresh"));
        refreshButton->setAccessibleName(text("refresh"));
        connect(refreshButton, &QToolButton::clicked, this, &LessonHistoryScreen::refresh);
        bar->addWidget(refreshButton);
    }
    column->addLayout(bar);

    // Equal stretches above and below hold the single widget in the middle of the page.
    const auto centred = [&](QWidget* w) {
        column->addStretch(1);
        column->addWidget(w, 0, Qt::AlignHCenter);
        column->addStretch(1);
    };
    // The states are tested in a fixed order: scope, error, waiting, list. Scope comes first so
    // that results kept from the former account cannot reach the page.
    if (!valid) {
        auto* notice = historyLabel(text("scope.changed"),
                                    QStringLiteral("lesson-history-scope-notice"), page_);
        notice->setAlignment(Qt::AlignCenter);
        centred(notice);
        return;
    }
    // A failure with earlier results on hand falls through to the list, so those stay readable.
    if (failed_ && !section_) {
        auto* error = historyLabel(text("error"), QStringLiteral("lesson-history-error"), page_);
        error->setAlignment(Qt::AlignCenter);
        centred(error);
        return;
    }
    if (!section_) {
        auto* spinner = new QProgressBar(page_);
        spinner->setObjectName(QStringLiteral("lesson-history-spinner"));
        // Equal ends make the bar run without a percentage, as the time to wait is not known.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(160);
        centred(spinner);
        return;
    }
    // The scroll area is created only past the checks above, so wherever scroll_ is set there is
    // also a section_. rebuildList() reads section_ on the strength of that.
    scroll_ = new QScrollArea(page_);
    scroll_->setObjectName(QStringLiteral("lesson-history-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    rebuildList();
}

// Built again with every list, so the date button's text, the clear button and the chosen context
// follow the filters without separate updates.
QWidget* LessonHistoryScreen::controlsRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("lesson-history-controls"));
    auto* flow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, row);
    flow->setContentsMargins(0, 0, 0, 0);

    auto* context = new QComboBox(row);
    context->setObjectName(QStringLiteral("lesson-history-context"));
    context->setFixedWidth(260);
    // The chosen line of the open list keeps its text readable.
    context->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView { selection-background-color: #CCFBF1;"
                       " selection-color: #0F172A; }"));
    // The translated text is for display and the English value rides along as item data, which is
    // what the filter receives.
    for (const QString& value : contexts())
        context->addItem(text(contextKey(value).constData()), value);
    context->setCurrentIndex(int(contexts().indexOf(context_)));
    // activated comes from the user's choice only, so setting the index above does not trigger a
    // rebuild.
    connect(context, &QComboBox::activated, this, [this, context](int index) {
        // Rebuilt on a later turn: the drop-down goes with the list it sits in.
        const QString value = context->itemData(index).toString();
        QMetaObject::invokeMethod(
            this, [this, value] { setContextFilter(value); }, Qt::QueuedConnection);
    });
    flow->addWidget(context);

    auto* dates =
        new QPushButton(QStringLiteral("📅  ") + (range_ ? rangeText(*range_) : text("dates")), row);
    dates->setObjectName(QStringLiteral("lesson-history-dates"));
    outlined(dates);
    connect(dates, &QPushButton::clicked, this, [this] { ui::runOn(this, chooseDates()); });
    flow->addWidget(dates);

    if (range_) {
        auto* clear = new QPushButton(text("dates.clear"), row);
        clear->setObjectName(QStringLiteral("lesson-history-clear-dates"));
        clear->setProperty("flat", true);
        connect(clear, &QPushButton::clicked, this, [this] {
            // Queued for the same reason as the context choice: this button sits in the list that
            // setDateRange() replaces.
            QMetaObject::invokeMethod(
                this, [this] { setDateRange(std::nullopt); }, Qt::QueuedConnection);
        });
        flow->addWidget(clear);
    }

    // Made without text; updatePrintButtons(), called at the end of rebuildList(), gives it its
    // label and enabled state.
    printAll_ = new QPushButton(row);
    printAll_->setObjectName(QStringLiteral("lesson-history-print"));
    connect(printAll_, &QPushButton::clicked, this, &LessonHistoryScreen::printAll);
    flow->addWidget(printAll_);
    return row;
}

void LessonHistoryScreen::rebuildList() {
    // Without a list there is nothing to refresh. The filters and the name are kept in members, so
    // the list shows them once it is built.
    if (!scroll_)
        return;
    printOne_.clear();
    // Has no parent yet; the scroll area takes ownership when it is set below.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("lesson-history-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(8);

    // Only the placeholder is translated. A name that was given or found is shown as it is, even
    // if it happens to be "Learner".
    const QString shownName = nameGiven_ || name_ != u"Learner" ? name_ : text("learner");
    auto* name = historyLabel(shownName, QStringLiteral("lesson-history-name"), content);
    ui::setTextSize(name, 20);
    column->addWidget(name);
    column->addWidget(historyLabel(text("learner.line") + slug_,
                                   QStringLiteral("lesson-history-learner"), content, "muted"));
    const char* noteKey = section_->loading                                 ? "note.loading"
                          : section_->remoteFailed || section_->cacheFailed ? "note.partial"
                                                                            : "note.ready";
    column->addWidget(
        historyLabel(text(noteKey), QStringLiteral("lesson-history-note"), content, "muted"));
    if (section_->loading) {
        auto* bar = new QProgressBar(content);
        bar->setObjectName(QStringLiteral("lesson-history-loading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        column->addWidget(bar);
    }
    column->addWidget(controlsRow(content));

    const QList<LessonHistorySession> shown = passing();
    QString label = text(contextKey(context_).constData()) + text("contexts");
    if (range_)
        label += QStringLiteral(" · ") + range_->first.toString(Qt::ISODate) + text("range.to") +
                 range_->last.toString(Qt::ISODate);
    // The label goes in last, so nothing inside it is taken for a placeholder. Three sessions
    // under "At home" read "3 sessions · At home contexts".
    column->addWidget(historyLabel(text("count").arg(shown.size()).arg(label),
                                   QStringLiteral("lesson-history-count"), content, "muted"));
    if (shown.isEmpty())
        column->addWidget(
            historyLabel(text("empty"), QStringLiteral("lesson-history-empty"), content));
    for (const LessonHistorySession& session : shown)
        column->addWidget(sessionCard(session, content));
    column->addWidget(
        historyLabel(text("closing"), QStringLiteral("lesson-history-closing"), content, "muted"));
    column->addStretch(1);
    // Setting the new content deletes the former one at once, with its cards and controls. Code
    // that runs from a signal of one of those must therefore come here on a later turn.
    scroll_->setWidget(content);
    // The buttons are new, so a print still running has to be shown on them again.
    updatePrintButtons();
}

QWidget* LessonHistoryScreen::sessionCard(const LessonHistorySession& session, QWidget* parent) {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("lesson-history-card-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const bool af = afrikaans_;
    auto* title = historyLabel(lessonHistoryShown(session.title(), af),
                               QStringLiteral("lesson-history-card-title"), header);
    ui::setTextSize(title, 12);
    lines->addWidget(title);
    // Each piece is translated on its own before joining. Joined first, "At home · Completed"
    // would match no whole-value row and stay English.
    const QString subtitle = lessonHistoryShown(session.context(), af) + QStringLiteral(" · ") +
                             lessonHistoryShown(session.status(), af) + QLatin1Char('\n') +
                             lessonHistoryShown(lessonTimeLabel(session.completedAt()), af) +
                             QLatin1Char('\n') + QString::number(session.activities().size()) +
                             text("entries");
    lines->addWidget(
        historyLabel(subtitle, QStringLiteral("lesson-history-card-subtitle"), header, "muted"));
    row->addLayout(lines, 1);
    auto* arrow = new QLabel(QStringLiteral("▸"), header);
    arrow->setObjectName(QStringLiteral("lesson-history-card-arrow"));
    row->addWidget(arrow, 0, Qt::AlignTop);

    // The details are built when the card is opened, long after the caller's list of sessions is
    // gone, so the function keeps its own copy.
    const LessonHistorySession copy = session;
    auto details = [this, copy](QWidget* card) -> QWidget* {
        auto* box = new QWidget(card);
        box->setObjectName(QStringLiteral("lesson-history-card-details"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(4);
        column->addWidget(historyLabel(text("level") + copy.level().value_or(text("level.none")),
                                       QStringLiteral("lesson-history-level"), box));
        if (!copy.summaryResult().isEmpty())
            column->addWidget(historyLabel(lessonHistoryShown(copy.summaryResult(), afrikaans_),
                                           QStringLiteral("lesson-history-summary"), box));
        // A session that is not linked shows the fallback text and not its key. The text can be
        // selected, so an ID can be copied.
        auto* key =
            historyLabel(copy.linked() ? text("session") + copy.key() : text("session.none"),
                         QStringLiteral("lesson-history-session"), box, "muted");
        key->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(key);
        auto* divider = new QFrame(box);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
        column->addWidget(divider);
        const QList<LessonHistoryActivity> activities = copy.activities();
        if (activities.isEmpty())
            column->addWidget(historyLabel(text("summary.only"),
                                           QStringLiteral("lesson-history-summary-only"), box));
        for (const LessonHistoryActivity& a : activities) {
            auto* label = historyLabel(lessonHistoryShown(a.label(), afrikaans_),
                                       QStringLiteral("lesson-history-activity"), box);
            ui::setTextSize(label, 10.5);
            column->addWidget(label);
            column->addWidget(historyLabel(lessonHistoryShown(a.result(), afrikaans_),
                                           QStringLiteral("lesson-history-activity-result"), box));
            // Recorded content is shown as it is, without translation.
            if (!a.content().isEmpty())
                column->addWidget(historyLabel(
                    a.content(), QStringLiteral("lesson-history-activity-content"), box, "muted"));
            column->addWidget(historyLabel(lessonHistoryShown(a.timeLine(), afrikaans_),
                                           QStringLiteral("lesson-history-activity-time"), box,
                                           "muted"));
        }
        auto* printOne = new QPushButton(QStringLiteral("🖨  ") + text("print.one"), box);
        printOne->setObjectName(QStringLiteral("lesson-history-print-one"));
        outlined(printOne);
        // A card can be opened in the middle of a print, so its button takes the present state
        // now. Adding it to printOne_ below lets updatePrintButtons() change it afterwards.
        printOne->setEnabled(!printing_);
        // Only the key is kept; printSession() looks the session up at the click.
        const QString sessionKey = copy.key();
        connect(printOne, &QPushButton::clicked, this,
                [this, sessionKey] { printSession(sessionKey); });
        printOne_.append(printOne);
        column->addWidget(printOne, 0, Qt::AlignLeft);
        return box;
    };
    return new LessonSessionCard(header, std::move(details), parent);
}

// Call this after each change of printing_ and after building buttons. "Print all" also stays
// disabled while the filters let nothing through.
void LessonHistoryScreen::updatePrintButtons() {
    if (printAll_) {
        printAll_->setText(printing_ ? text("print.busy")
                                     : QStringLiteral("🖨  ") + text("print"));
        printAll_->setEnabled(!printing_ && !passing().isEmpty());
    }
    // The pointers empty themselves when a list is deleted, so buttons that are gone are skipped.
    for (const QPointer<QPushButton>& b : printOne_)
        if (b)
            b->setEnabled(!printing_);
}

// ---- asynchronous work --------------------------------------------------------------------

void LessonHistoryScreen::printAll() {
    ui::runOn(this, print(passing()));
}

// Searches all sessions, not just the filtered ones, and takes each one with this key. An unknown
// key gives an empty list, for which print() does nothing.
void LessonHistoryScreen::printSession(const QString& sessionKey) {
    QList<LessonHistorySession> one;
    for (const LessonHistorySession& s : sessions_)
        if (s.key() == sessionKey)
            one.append(s);
    ui::runOn(this, print(one));
}

// Runs one print at a time. The flag is set before the first wait, so a second click returns at
// the first test. The sessions come by value and so outlast a list rebuilt meanwhile.
async::OwnedTask LessonHistoryScreen::print(QList<LessonHistorySession> sessions) {
    if (printing_ || !scopeValid() || sessions.isEmpty())
        co_return;
    printing_ = true;
    updatePrintButtons();
    // Note, label and name are read before the first wait, so the document describes the moment of
    // the click even if filters or results change while it is drawn.
    const QString note = dataNote();
    const QString label = filterLabel();
    const QString name = name_;
    bool failed = false;
    // "Preparing…" shows before the pages are drawn.
    auto later = laterTurn();
    co_await std::move(later);
    try {
        auto build =
            buildLessonHistoryPdf(note, label, sessions, slug_, name, services_->documents);
        const QByteArray pdf = co_await std::move(build);
        // The account may have changed while the pages were drawn; the document is then dropped
        // without opening the printer.
        if (scopeValid()) {
            const QPointer<LessonHistoryScreen> self(this);
            const int revision = revision_;
            // Lets the printer ask whether its job still counts. The weak pointer makes the answer
            // false once the screen is destroyed, and the revision is copied so that the answer
            // does not depend on the screen's members.
            std::function<bool()> current = [self, revision] {
                return self && SessionScopeChanges::revision() == revision;
            };
            auto printing = printer_(pdf, kHistoryJobName, QPointer<QWidget>(this), current);
            co_await std::move(printing);
        }
    } catch (...) {
        // Failures of drawing and of printing both end here, so the code below still runs and the
        // print buttons come back. The notice is left out after a scope change.
        failed = true;
        debugLog(kHistoryLog + QStringLiteral("not printed: ") +
                 logErrorText(std::current_exception()));
    }
    if (failed && scopeValid())
        notices_->showNotice(text("print.failed"), 4000);
    printing_ = false;
    updatePrintButtons();
}

// Runs when the screen was opened without a name. If there is no lookup, it fails or it finds
// nothing, the placeholder stays.
async::OwnedTask LessonHistoryScreen::lookUpName() {
    if (!services_->learnerName)
        co_return;
    std::optional<QString> found;
    try {
        auto lookup = services_->learnerName(slug_);
        found = co_await std::move(lookup);
    } catch (...) {
        // The name stays "Learner".
        co_return;
    }
    // The answer may belong to a former account by now, so the scope is tested before the name is
    // used.
    if (!found || !scopeValid())
        co_return;
    const QString trimmed = found->trimmed();
    name_ = trimmed.isEmpty() ? QStringLiteral("Learner") : trimmed;
    nameGiven_ = !trimmed.isEmpty();
    // Does nothing while no results are in; the later list picks the name up from name_.
    rebuildList();
}

async::OwnedTask LessonHistoryScreen::chooseDates() {
    // The dialog belongs to the screen and can be destroyed with it during the wait, so it is held
    // weakly and tested again afterwards.
    QPointer<LessonDateRangeDialog> dialog =
        new LessonDateRangeDialog(lessonHistoryCopy(afrikaans_), range_, this);
    dialog->setModal(true);
    // open() returns at once and the coroutine waits for the answer, so no nested event loop runs
    // here.
    dialog->open();
    auto closing = dialogAnswer(QPointer<QDialog>(dialog.data()));
    const int answer = co_await std::move(closing);
    if (!dialog)
        co_return;
    const LessonDateRange chosen = dialog->range();
    dialog->deleteLater();
    // The choice counts only if it was applied, the scope still holds and the screen is still
    // visible. The dialog is already marked for deletion, whichever way this goes.
    if (answer != QDialog::Accepted || !scopeValid() || !isVisible())
        co_return;
    // Called directly, without queueing: the dialog is a child of the screen, not of the list
    // being replaced.
    setDateRange(chosen);
}

// ---- the action ---------------------------------------------------------------------------

LessonHistoryAction::LessonHistoryAction(QString studentSlug, std::optional<QString> studentName,
                                         bool enabled, std::function<void()> onPressed,
                                         QWidget* parent)
    : KeptFacePushButton(parent), slug_(std::move(studentSlug)), name_(std::move(studentName)),
      onPressed_(std::move(onPressed)) {
    setObjectName(QStringLiteral("lesson-history-action"));
    outlined(this);
    setEnabled(enabled);
    // The label is set again whenever the language changes. "Lesson history & results" is stored
    // as "Lesson history && results", which the button draws with a single "&".
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        // "&" is shown, not taken for a shortcut.
        setText(QStringLiteral("🕘  ") + lessonHistoryCopy(copy.isAfrikaans())
                                            .text("title")
                                            .replace(u'&', QStringLiteral("&&")));
    });
    connect(this, &QPushButton::clicked, this, &LessonHistoryAction::pressed);
}

// Changes which learner the next press opens; the label does not name the learner, so it stays.
void LessonHistoryAction::setStudent(QString studentSlug, std::optional<QString> studentName) {
    slug_ = std::move(studentSlug);
    name_ = std::move(studentName);
}

// A callback given at construction replaces the navigation entirely. Without a callback or a
// navigator the press does nothing. A missing name is passed as an empty string, which the
// screen's constructor treats as not given.
void LessonHistoryAction::pressed() {
    if (onPressed_) {
        onPressed_();
        return;
    }
    if (auto* nav = app::Navigator::of(this))
        nav->pushScreen(QStringLiteral("LessonHistoryScreen"),
                        {{QStringLiteral("studentSlug"), slug_},
                         {QStringLiteral("studentName"), name_.value_or(QString())}});
}

} // namespace tessaly::report_cards
