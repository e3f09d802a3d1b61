/*
 * Builds a learner's school progress page and the page that shows one original report. The
 * controller holds the records, the local draft and the error code; its changed signal runs
 * rebuild(), which throws away the top and list parts and makes them again from that state. The
 * overview widget stays in place between them and is only given new inputs, so its choices last.
 * Button actions run as coroutines through the controller or the shared API client. The parentView
 * flag sets the base path and decides whether adding, correcting and archiving are offered.
 */
#include "app/screens/family_school_records/school_progress_screen.h"

#include "app/core/detach.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_school_records/school_draft_store.h"
#include "app/features/family_school_records/school_progress_timeline.h"
#include "app/features/family_school_records/school_records_controller.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_school_records/school_pdf_insights.h"
#include "app/screens/family_school_records/school_progress_copy.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_report_view.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::family {

using namespace school_ui;

namespace {

constexpr int kSchoolNoticeMs = 4000;

// Measure texts read as the family copy words them: observations have their wording.
QString screenMeasureText(const SchoolMeasure& measure, bool afrikaans) {
    // The measure is worded first and that wording then goes through the same translation as the
    // fixed texts of the page.
    return schoolProgressText(schoolMeasureText(measure), afrikaans);
}

} // namespace

void registerSchoolProgressScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("SchoolProgressScreen"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            SchoolProgressInput in;
            // The first key wins whenever it is present, even with an empty value: learnerName ""
            // beside studentName "Sam" gives "". The second key is read only when the first is
            // absent.
            const auto text = [&o](const char* a, const char* b) {
                const QString first = QString::fromLatin1(a);
                return o.contains(first) ? o.value(first).toString()
                                         : o.value(QString::fromLatin1(b)).toString();
            };
            in.learnerName = text("learnerName", "studentName");
            in.recordsPath = o.value(QStringLiteral("recordsPath")).toString();
            in.learnerLanguage = text("learnerLanguage", "language");
            // An explicit parentView decides. Without it the view is the reverse of staffView,
            // which counts as true when absent: neither option gives !true, the staff view, and
            // staffView false alone gives the parent view.
            in.parentView = o.contains(QStringLiteral("parentView"))
                                ? o.value(QStringLiteral("parentView")).toBool()
                                : !o.value(QStringLiteral("staffView"), true).toBool();
            const auto services = c.service(kSchoolReportServices);
            SchoolProgressHooks hooks;
            // Only the draft store is supplied here; the other hooks keep the defaults of
            // SchoolProgressHooks.
            hooks.drafts =
                std::make_shared<SchoolDraftStore>(c.service(kFamilyDeviceServices)->preferences);
            return new SchoolProgressScreen(std::move(in), services->reader, c.languageCode(),
                                            std::move(hooks),
                                            c.navigator ? c.navigator->context() : nullptr);
        });
}

// --- the report page

SchoolReportPage::SchoolReportPage(const SchoolRecord& record,
                                   std::shared_ptr<const SchoolFile> file, bool afrikaans,
                                   bool interfaceAfrikaans,
                                   std::shared_ptr<SchoolReportReader> reader,
                                   std::function<void()> review, bool staffView, QWidget* parent)
    : QWidget(parent) {
    // Two languages meet on this page. `afrikaans` follows the learner and sets the insights and
    // the review button; `interfaceAfrikaans` sets the tab titles and the image error. An
    // Afrikaans learner under an English interface therefore gets Afrikaans insights below English
    // tabs.
    setObjectName(QStringLiteral("SchoolReportPage"));
    auto* body = new QWidget;
    applyLook(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("school-report-tabs"));
    tabs_->setDocumentMode(true);
    auto* insightsScroll = scrollArea(QStringLiteral("school-report-insights-scroll"));
    // Both tabs are given the same shared file. The reader is moved in here, so it must not be
    // used further down.
    insights_ = new SchoolPdfInsights(file, nullptr, afrikaans, std::move(reader));
    auto* padded = new QWidget;
    auto* pad = new QVBoxLayout(padded);
    pad->setContentsMargins(8, 12, 8, 12);
    pad->addWidget(insights_);
    // The stretch takes the spare height, which keeps short insights at the top of the tab.
    pad->addStretch(1);
    insightsScroll->setWidget(padded);
    original_ = new SchoolReportView(
        file, schoolProgressText(QStringLiteral("The report image could not be opened."),
                                 interfaceAfrikaans));
    tabs_->addTab(insightsScroll,
                  schoolProgressText(QStringLiteral("Report insights"), interfaceAfrikaans));
    tabs_->addTab(original_,
                  schoolProgressText(QStringLiteral("Original report"), interfaceAfrikaans));
    column->addWidget(tabs_, 1);
    // An empty function means that marks may not be reviewed from this page, and then no button
    // row is made. openFile() decides this.
    if (review) {
        auto* go = button(afrikaans ? QStringLiteral("Gaan punte na vir gestoorde vordering")
                                    : QStringLiteral("Review marks for saved progress"),
                          QStringLiteral("school-report-review"));
        // The function is copied into the connection because the constructor's parameter is gone
        // by the time the button is clicked.
        connect(go, &QPushButton::clicked, this, [review] { review(); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(8, 0, 8, 0);
        row->addStretch(1);
        row->addWidget(go);
        column->addLayout(row);
    }
    ZovuShellOptions o;
    o.title = record.title;
    if (staffView)
        o.subtitle = QStringLiteral("Tessaly · Centre");
    o.body = body;
    o.maxContentWidth = 1440;
    auto* shell = new ZovuShell(std::move(o), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);
}

// --- the screen

SchoolProgressScreen::SchoolProgressScreen(SchoolProgressInput input,
                                           std::shared_ptr<SchoolReportReader> reader,
                                           const QString& languageCode, SchoolProgressHooks hooks,
                                           QWidget* parent)
    : QWidget(parent), input_(std::move(input)), reader_(std::move(reader)),
      hooks_(std::move(hooks)) {
    // The order of this constructor matters: the language flag comes before the first say(), the
    // client before the controller, the controller before the guard that reads its revision, and
    // the holders and the overview before the first rebuild(), which fills them.
    setObjectName(QStringLiteral("SchoolProgressScreen"));
    ui::opensInLanguage(this, languageCode);
    interfaceAfrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();

    // A copy is changed, so hooks_ keeps the options it was given. The base path is chosen once,
    // from the view this screen is made with.
    FamilyRepositoryOptions repository = hooks_.repository;
    repository.basePath =
        input_.parentView ? QStringLiteral("/families") : QStringLiteral("/app/arcade");
    // The controller gets this same client through its options, and openFile() calls it directly,
    // so records and report files are fetched from one base path.
    api_ = std::make_shared<FamilyRepository>(std::move(repository));
    SchoolRecordsController::Options options;
    options.client = api_;
    options.path = input_.recordsPath;
    options.parent = input_.parentView;
    options.drafts = hooks_.drafts;
    options.scope = hooks_.scope;
    controller_ = new SchoolRecordsController(std::move(options), this);

    auto* body = new QWidget;
    applyLook(body);
    auto* scroll = scrollArea(QStringLiteral("school-progress-scroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* centred = new QWidget;
    // The body has a stretch of 100 against 1 on each side, so it takes nearly the whole width
    // until it reaches its maximum of 1000. Beyond that the sides share the rest: a strip 1040
    // wide leaves about 20 on each side.
    auto* centre = new QHBoxLayout(centred);
    centre->setContentsMargins(0, 0, 0, 24);
    centre->addStretch(1);
    body->setMaximumWidth(1000);
    centre->addWidget(body, 100);
    centre->addStretch(1);
    scroll->setWidget(centred);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(14);
    // This holder and listHolder last as long as the page; build() swaps only the widget inside
    // each. That fixes the order of top part, overview and list however often the contents are
    // made again.
    auto* topHolder = new QWidget;
    top_ = new QVBoxLayout(topHolder);
    top_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(topHolder);
    overview_ = new SchoolProgressOverview;
    column->addWidget(overview_);
    auto* listHolder = new QWidget;
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(listHolder);
    column->addStretch(1);

    // Made once, outside the rebuilt parts. build() sets its enabled state, tooltip and accessible
    // name, since those follow the busy state and the language.
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("school-progress-refresh"));
    refresh_->setText(QStringLiteral("↻"));
    refresh_->setMinimumSize(44, 44);
    QFont glyph = refresh_->font();
    glyph.setPixelSize(20);
    refresh_->setFont(glyph);
    connect(refresh_, &QToolButton::clicked, this,
            [this] { async::detach(QStringLiteral("school.refresh"), controller_->load()); });

    ZovuShellOptions o;
    o.title = say(QStringLiteral("School / preschool progress"));
    // Centre staff read it from the centre's side, not the family's.
    if (!input_.parentView)
        o.subtitle = QStringLiteral("Tessaly · Centre");
    o.body = scroll;
    o.actions = {refresh_};
    o.maxContentWidth = 1040;
    shell_ = new ZovuShell(std::move(o));
    // The guard is tied to the revision the controller has now; the editor and report pages pushed
    // later are each tied to the revision current when they are opened.
    auto* guarded = new SessionScopedContent(controller_->revision(), shell_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(guarded);
    snack_ = new ui::SnackBarHost(this);

    connect(controller_, &SchoolRecordsController::changed, this, [this] { rebuild(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        return;
                    // Under the editor (whose file dialog takes the focus) or a report page the
                    // reload waits for the screen to show again: a load under way would refuse
                    // the report read that follows a pick.
                    if (!isVisible()) {
                        // A flag and not a count: coming back to the application three times while
                        // this screen is hidden still leads to one load in showEvent().
                        resumePending_ = true;
                        return;
                    }
                    async::detach(QStringLiteral("school.resume"), controller_->load());
                });
    // The texts are made again only when the flag really flips. The shell's title lies outside the
    // parts that rebuild() makes, so it has to be set separately.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        if (copy.isAfrikaans() == interfaceAfrikaans_)
            return;
        interfaceAfrikaans_ = copy.isAfrikaans();
        shell_->setTitle(say(QStringLiteral("School / preschool progress")));
        rebuild();
    });
    // Drawn before the first load starts, so the page has its header and its top and list contents
    // while the records are still on their way.
    rebuild();
    async::detach(QStringLiteral("school.load"), controller_->load());
}

void SchoolProgressScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!resumePending_)
        return;
    // Cleared before the load starts, so showing the screen again does not ask for the same reload
    // twice.
    resumePending_ = false;
    async::detach(QStringLiteral("school.resume"), controller_->load());
}

SchoolProgressScreen::~SchoolProgressScreen() {
    // Cut first, so that nothing the controller signals while it is being disposed can call
    // rebuild() on a screen that is going away. The client is closed last because the controller
    // works through it.
    disconnect(controller_, nullptr, this, nullptr);
    controller_->dispose();
    api_->close();
}

// Takes the English wording and reads the language flag at the moment of the call. Labels already
// made keep their old language until rebuild() replaces them.
QString SchoolProgressScreen::say(const QString& english) const {
    return schoolProgressText(english, interfaceAfrikaans_);
}

// Tests only the first two letters, in either case: "af", "AF-za" and "Afrikaans" count, while
// "en" and an empty language do not. This is the learner's language and may differ from that of
// the interface.
bool SchoolProgressScreen::afrikaansLearner() const {
    return input_.learnerLanguage.toLower().startsWith(QStringLiteral("af"));
}

void SchoolProgressScreen::reconfigure(SchoolProgressInput input) {
    // A new name or learner language is taken over in place and redrawn. A different path or view
    // is not stored in input_: the controller is invalidated instead, because it and the client
    // were built around the old values.
    const bool other =
        input.recordsPath != input_.recordsPath || input.parentView != input_.parentView;
    input_.learnerName = input.learnerName;
    input_.learnerLanguage = input.learnerLanguage;
    // The controller and the client keep the path and base they were made for.
    if (other)
        controller_->invalidate();
    else
        rebuild();
}

void SchoolProgressScreen::setIncludeArchived(bool on) {
    // Staff can't switch this on: with parentView false the result is false whatever is asked.
    includeArchived_ = on && input_.parentView;
    rebuild();
}

// Feeds the list of cards only; the overview is given the controller's full records. Without the
// archived choice a record must be current or still waiting for its file, so an unfinished upload
// stays in sight.
QList<SchoolRecord> SchoolProgressScreen::listed() const {
    QList<SchoolRecord> out;
    for (const SchoolRecord& r : controller_->records())
        if (includeArchived_ || r.current() || r.status == u"pending-file")
            out.append(r);
    // Newest first. The dates are compared as text, which matches calendar order when they are
    // written year first: "2024-03-01" comes before "2023-11-30". The stable sort leaves records
    // of one date in the controller's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SchoolRecord& a, const SchoolRecord& b) { return a.date > b.date; });
    return out;
}

QWidget* SchoolProgressScreen::header() {
    auto* panel = new Panel(QStringLiteral("school-progress-header"));
    QVBoxLayout* c = panel->column();
    c->addWidget(colouredLabel(QStringLiteral("🏫"), QColor(0x2D, 0xD4, 0xBF), 28));
    c->addWidget(outsideLabel(input_.learnerName, Text::title,
                              QStringLiteral("school-progress-learner"), 2));
    c->addWidget(
        label(say(QStringLiteral("Their learning story, at every stage.")), Text::heading));
    c->addWidget(label(say(QStringLiteral("Keep original school marks, symbols, report files and "
                                          "preschool observations together. Tessaly practice and "
                                          "formal assessments stay separate.")),
                       Text::muted));
    auto* row = new QHBoxLayout;
    if (input_.parentView) {
        auto* add = button(say(QStringLiteral("Add marks, symbols or report")),
                           QStringLiteral("add-school-record"));
        // The state is read once, as for the other controls made in a rebuild. A change in the
        // controller shows only because its signal makes the header anew.
        add->setEnabled(controller_->canDraft());
        // Two empty values open the editor for a new record with no report attached.
        connect(add, &QPushButton::clicked, this,
                [this] { ui::runOn(this, edit(std::nullopt, std::nullopt)); });
        row->addWidget(add);
    }
    // A label in the shape of a chip: nothing to choose.
    auto* evidence =
        chip(say(QStringLiteral("Parent-entered evidence")),
             QStringLiteral("school-progress-evidence-chip"), false, QColor(0xAE, 0xB6, 0xD4));
    evidence->setCheckable(false);
    evidence->setFocusPolicy(Qt::NoFocus);
    evidence->setCursor(Qt::ArrowCursor);
    row->addWidget(evidence);
    row->addStretch(1);
    c->addLayout(row);
    return panel;
}

QWidget* SchoolProgressScreen::recordCard(const SchoolRecord& r, int index) {
    auto* card = new Panel(QStringLiteral("school-record-%1").arg(index));
    // The buttons on different cards share their object names, and the card's own name follows its
    // place in the list. schoolFocusRecord() reads this id to tell which record a button belongs
    // to, even after the order has changed.
    card->setProperty("recordId", r.id);
    QVBoxLayout* c = card->column();
    c->addWidget(label(r.title, Text::heading, QStringLiteral("school-record-title")));
    c->addWidget(label(
        r.date + QStringLiteral(" · ") + r.period + QStringLiteral(" · ") +
            say(r.stage == u"preschool" ? QStringLiteral("Preschool") : QStringLiteral("School")) +
            u' ' + schoolGradeText(r.grade),
        Text::muted, QStringLiteral("school-record-context")));
    // The first match wins, so a record that has been replaced and is also archived reads as
    // corrected, not as archived.
    QString status;
    if (r.supersededBy)
        status = QStringLiteral("Corrected · retained in history");
    else if (r.status == u"archived")
        status = QStringLiteral("Archived");
    else if (r.status == u"pending-file")
        status = QStringLiteral("File not uploaded yet");
    else
        status = QStringLiteral("Saved & available to authorised Learning Worlds");
    c->addWidget(label(say(status), Text::small, QStringLiteral("school-record-status")));
    // Each entry is one label: the subject, a colon and the measure, then the scale after a dot
    // and the notes on a line of their own. An empty scale or empty notes leave no separator
    // behind.
    for (const SchoolEntry& e : r.entries) {
        QString line =
            e.subject + QStringLiteral(": ") + screenMeasureText(e.measure, interfaceAfrikaans_);
        if (!e.measure.scale.isEmpty())
            line += QStringLiteral(" · ") + e.measure.scale;
        if (!e.notes.isEmpty())
            line += u'\n' + e.notes;
        c->addWidget(label(line, Text::body, QStringLiteral("school-record-entry")));
    }
    if (!r.notes.isEmpty())
        c->addWidget(label(r.notes, Text::muted, QStringLiteral("school-record-notes")));
    auto* actions = new QHBoxLayout;
    if (r.hasFile) {
        auto* open = button(say(QStringLiteral("Open original report")),
                            QStringLiteral("school-record-open"), Button::outlined);
        // One flag covers all cards: while any report is being opened or is on show, no other can
        // be started from the list.
        open->setEnabled(!opening_);
        // The record is copied into the connection, since the controller's list may be replaced by
        // a reload before or during the opening.
        connect(open, &QPushButton::clicked, this, [this, r] { ui::runOn(this, openFile(r)); });
        actions->addWidget(open);
    }
    if (input_.parentView && controller_->canManage()) {
        // Correcting is offered only for a saved record that nothing has replaced. Archiving below
        // is wider: whatever is not archived yet qualifies, including a corrected record or one
        // whose file is still pending.
        if (r.status == u"saved" && !r.supersededBy) {
            auto* correct = button(say(QStringLiteral("Correct record")),
                                   QStringLiteral("school-record-correct"), Button::outlined);
            correct->setEnabled(controller_->canDraft());
            connect(correct, &QPushButton::clicked, this,
                    [this, r] { ui::runOn(this, edit(r, std::nullopt)); });
            actions->addWidget(correct);
        }
        if (r.status != u"archived") {
            auto* archiveButton = button(say(QStringLiteral("Archive")),
                                         QStringLiteral("school-record-archive"), Button::text);
            archiveButton->setEnabled(controller_->canDraft());
            const QString id = r.id;
            connect(archiveButton, &QPushButton::clicked, this,
                    [this, id] { ui::runOn(this, archive(id)); });
            actions->addWidget(archiveButton);
        }
    }
    actions->addStretch(1);
    c->addLayout(actions);
    return card;
}

namespace {

// Climbs from the widget towards the screen and takes the first recordId it meets. A widget
// outside the cards, such as the refresh button, gives an empty string, which serves as its own
// group when marks are compared.
QString schoolFocusRecord(const QWidget* w, const QWidget* screen) {
    for (; w && w != screen; w = w->parentWidget()) {
        const QVariant id = w->property("recordId");
        if (id.isValid())
            return id.toString();
    }
    return {};
}

// Only buttons have a text to compare. Other widgets give an empty string and are told apart by
// name, record and position.
QString schoolFocusText(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b ? b->text() : QString();
}

} // namespace

// Describes the focused control in terms that outlast its deletion: object name, record id, button
// text and place among equal matches. No mark is made for a widget without a name or outside this
// screen.
std::optional<SchoolProgressScreen::FocusMark> SchoolProgressScreen::focused() const {
    const QWidget* top = window();
    QWidget* f = top ? top->focusWidget() : nullptr;
    // The screen itself has the focus when refocus() found its target unusable. The mark kept then
    // is handed on, so the target is not forgotten over several rebuilds.
    if (f == this && heldFocus_)
        return heldFocus_;
    if (!f || f == this || !isAncestorOf(f) || f->objectName().isEmpty())
        return std::nullopt;
    FocusMark mark{f->objectName(), schoolFocusRecord(f, this), schoolFocusText(f)};
    // The place among the matches separates controls that are otherwise alike: the second of two
    // gets 1. A widget missing from the matches would give -1, which is raised to 0.
    mark.nth = std::max<qsizetype>(0, marked(mark).indexOf(f));
    return mark;
}

// Used on both sides of a rebuild: before it to number the focused control, after it to find the
// new one. The two calls must select in the same way, or the number would point at another
// control.
QList<QWidget*> SchoolProgressScreen::marked(const FocusMark& mark) const {
    // Retired parts have left the page already; a text changed with the language still matches.
    QList<QWidget*> named, same;
    for (QWidget* w : findChildren<QWidget*>(mark.name)) {
        if (schoolFocusRecord(w, this) != mark.record)
            continue;
        named << w;
        if (schoolFocusText(w) == mark.text)
            same << w;
    }
    return same.isEmpty() ? named : same;
}

void SchoolProgressScreen::refocus(std::optional<FocusMark> mark) {
    // Dropped at the start, so an old mark can't come back after the focus has moved elsewhere; it
    // is set again below only if still needed.
    heldFocus_.reset();
    if (!mark)
        return;
    const QList<QWidget*> found = marked(*mark);
    if (found.isEmpty())
        return;
    // If fewer matches are left than before, the last one is taken: place 2 with two matches left
    // gives the one at place 1.
    QWidget* w = found.value(mark->nth, found.last());
    if (w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The target exists but can't take the focus now. After a press on refresh the button is
    // disabled while the load runs, so the screen holds the focus and the mark; the rebuild that
    // enables the button again gives the focus back to it.
    heldFocus_ = mark;
    setFocus(Qt::OtherFocusReason);
}

void SchoolProgressScreen::rebuild() {
    // Taken before anything is disabled or retired: Qt moves the focus on from either.
    std::optional<FocusMark> mark = focused();
    build();
    // Shown now rather than on the next turn: only a shown control takes the focus.
    topContent_->show();
    // build() returns early when the controller is blocked and leaves the list empty, so it has to
    // stay hidden here as well.
    listContent_->setVisible(!controller_->blocked());
    refocus(std::move(mark));
}

// Makes both parts from the controller's present state and updates nothing in place. Call it
// through rebuild(), which saves the focus before this and shows the new widgets and restores the
// focus after it.
void SchoolProgressScreen::build() {
    retire(topContent_);
    retire(listContent_);
    const SchoolRecordsController& c = *controller_;
    refresh_->setEnabled(!c.busy());
    refresh_->setToolTip(say(QStringLiteral("Refresh")));
    refresh_->setAccessibleName(say(QStringLiteral("Refresh")));

    topContent_ = new QWidget;
    auto* top = new QVBoxLayout(topContent_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    top_->addWidget(topContent_);
    top->addWidget(header());
    const QString evidenceText =
        input_.parentView
            ? QStringLiteral("No Vadevera Varuv link is needed to keep records. Currently "
                             "authorised staff at linked Learning Worlds can view saved records to "
                             "support your child.")
            : QStringLiteral("Read-only school evidence shared by the family. Review the original "
                             "context with the parent before planning support.");
    // Translated here and captured by value, so the function given to the collapsible part needs
    // nothing from the screen when it is called.
    const QString evidence = say(evidenceText);
    top->addWidget(
        new Collapsible(QStringLiteral("🛡  ") + say(QStringLiteral("Parent-entered evidence")),
                        QStringLiteral("school-progress-evidence"),
                        [evidence] { return label(evidence, Text::muted); }));
    if (c.busy())
        top->addWidget(busyBar(QStringLiteral("school-progress-busy")));
    // The error panel stands above whatever records are still shown and does not replace them.
    // Codes without a wording of their own fall through to the general text about saving and
    // refreshing.
    if (c.errorCode()) {
        const QString& code = *c.errorCode();
        QString text;
        if (code == school_error::kAccess || code == school_error::kAccount)
            text = QStringLiteral("Your access changed. Reopen this child’s profile.");
        else if (code == school_error::kService)
            text = QStringLiteral("School uploads need the service update. You can prepare a "
                                  "private draft on this device; it is not shared yet.");
        else if (code == school_error::kConflict)
            text = QStringLiteral("This record changed. Refresh to review it; the original "
                                  "pending request is retained.");
        else if (code == school_error::kInvalid)
            text = QStringLiteral("The saved file or response could not be verified. Keep your "
                                  "original report and try again.");
        else
            text = QStringLiteral("Could not save or refresh right now. Any confirmed records "
                                  "shown are from the last refresh. Check your connection and "
                                  "available storage.");
        auto* panel = new Panel(QStringLiteral("school-progress-error"),
                                QColor::fromRgba(school_colors::kWarning));
        panel->column()->addWidget(
            label(say(text), Text::body, QStringLiteral("school-progress-error-text")));
        // While blocked the message stands alone, without a retry.
        if (!c.blocked()) {
            auto* retry = button(say(QStringLiteral("Retry refresh")),
                                 QStringLiteral("school-progress-retry"), Button::text);
            retry->setEnabled(!c.busy());
            connect(retry, &QPushButton::clicked, this, [this] {
                async::detach(QStringLiteral("school.retry-refresh"), controller_->load());
            });
            auto* row = new QHBoxLayout;
            row->addWidget(retry);
            row->addStretch(1);
            panel->column()->addLayout(row);
        }
        top->addWidget(panel);
    }
    if (c.draft() && !c.blocked()) {
        const SchoolCommand& command = *c.draft();
        auto* panel = new Panel(QStringLiteral("school-progress-draft"),
                                QColor::fromRgba(school_colors::kSteady));
        QVBoxLayout* d = panel->column();
        d->addWidget(label(say(QStringLiteral("Saved on this device · awaiting confirmation")),
                           Text::heading));
        // An archive command, or one that carries no record, has no title to show, so a fixed text
        // stands in. The kind is tested first, so an archive command never shows a record title
        // even if it carries a record.
        const QString title = command.kind() == u"archive" || !command.record()
                                  ? say(QStringLiteral("Archive record"))
                                  : command.record()->title;
        d->addWidget(label(title, Text::body, QStringLiteral("school-progress-draft-title")));
        d->addWidget(label(say(QStringLiteral("Retry sends the same record and file. It does not "
                                              "create another copy.")),
                           Text::muted));
        auto* row = new QHBoxLayout;
        auto* retry = button(say(QStringLiteral("Retry saving")),
                             QStringLiteral("school-progress-draft-retry"));
        auto* remove = button(say(QStringLiteral("Remove local draft")),
                              QStringLiteral("school-progress-draft-remove"), Button::outlined);
        // Both buttons are off while the controller is busy, so from here a draft can't be removed
        // while it is being sent.
        retry->setEnabled(!c.busy());
        remove->setEnabled(!c.busy());
        connect(retry, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("school.retry"), controller_->retry()); });
        // Unlike the retry, this goes through discard(), which asks before anything is removed.
        connect(remove, &QPushButton::clicked, this, [this] { ui::runOn(this, discard()); });
        row->addWidget(retry);
        row->addWidget(remove);
        row->addStretch(1);
        d->addLayout(row);
        top->addWidget(panel);
    }

    overview_->setVisible(!c.blocked());
    listContent_ = new QWidget;
    list_->addWidget(listContent_);
    // The return comes before setInputs(): a blocked overview is hidden and gets no new records,
    // and no record cards are made.
    if (c.blocked()) {
        listContent_->hide();
        return;
    }
    // The overview keeps the function below beyond this call, so it holds a guarded pointer and
    // does nothing once the screen is gone.
    QPointer<SchoolProgressScreen> self(this);
    // Left empty while a report is being opened, which tells the overview that no source report
    // may be opened now.
    SchoolProgressOverview::OpenFile open;
    if (!opening_)
        open = [self](const SchoolRecord& r) {
            if (self)
                ui::runOn(self, self->openFile(r));
        };
    // The overview follows the learner's language, not the interface's. It counts as partial when
    // another page of records waits or when the last action left an error, since the records may
    // then be incomplete.
    overview_->setInputs(SchoolProgressTimeline::fromRecords(c.records()), afrikaansLearner(),
                         c.nextCursor().has_value() || c.errorCode().has_value(), std::move(open));

    auto* list = new QVBoxLayout(listContent_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(label(say(QStringLiteral("Records & reports")), Text::heading), 1);
    if (input_.parentView) {
        auto* toggle = chip(say(QStringLiteral("Include archived & corrected")),
                            QStringLiteral("school-progress-include-archived"), includeArchived_);
        // Connected after the chip has received its present state, so making it does not call
        // setIncludeArchived() and start another rebuild from within this one.
        connect(toggle, &QAbstractButton::toggled, this,
                [this](bool on) { setIncludeArchived(on); });
        headingRow->addWidget(toggle);
    }
    list->addLayout(headingRow);
    const QList<SchoolRecord> records = listed();
    for (int i = 0; i < records.size(); ++i)
        list->addWidget(recordCard(records[i], i));
    // Shown only while the controller has a cursor for a further page. Its load(true) asks for
    // more records, where the plain load() of the other buttons refreshes them.
    if (c.nextCursor()) {
        auto* more = button(say(QStringLiteral("Load more records")),
                            QStringLiteral("school-progress-more"), Button::outlined);
        more->setEnabled(!c.busy());
        connect(more, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("school.more"), controller_->load(true)); });
        list->addWidget(more);
    }
}

// Takes the English message, translates it and uses it both as the window title and as the
// question.
QCoro::Task<bool> SchoolProgressScreen::confirm(QString message) {
    // The dialog is a child of the screen and may be deleted with it during the wait, so it is
    // held by a guarded pointer and tested before it is used again.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("school-confirm"));
    dialog->setWindowTitle(say(message));
    applyLook(dialog);
    dialog->setMinimumWidth(380);
    auto* col = new QVBoxLayout(dialog);
    col->addWidget(label(say(message), Text::heading, QStringLiteral("school-confirm-text")));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = button(say(QStringLiteral("Cancel")), QStringLiteral("school-confirm-cancel"),
                          Button::text);
    auto* ok = button(say(QStringLiteral("Confirm")), QStringLiteral("school-confirm-ok"));
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog.data(), &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    // open() returns at once and the coroutine waits for finished, so the event loop keeps running
    // and no nested loop is needed.
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // Only the Confirm button accepts. Cancel, the Escape key and closing the window all count as
    // no.
    co_return answer == QDialog::Accepted;
}

// The id comes by value because the card that asked may be replaced by a rebuild while the
// question is open.
async::OwnedTask SchoolProgressScreen::archive(QString recordId) {
    auto asking = confirm(QStringLiteral("Archive this record? It stays in family history and "
                                         "leaves the shared progress view."));
    const bool yes = co_await std::move(asking);
    if (!yes)
        co_return;
    auto archiving = controller_->archive(recordId);
    co_await std::move(archiving);
}

// Only the local draft goes; as the question says, a record the server has already received
// remains.
async::OwnedTask SchoolProgressScreen::discard() {
    auto asking = confirm(
        QStringLiteral("Remove this local draft? Any server record already received will remain."));
    const bool yes = co_await std::move(asking);
    if (!yes)
        co_return;
    auto discarding = controller_->discardDraft();
    co_await std::move(discarding);
}

async::OwnedTask SchoolProgressScreen::edit(std::optional<SchoolRecord> record,
                                            std::optional<SchoolFile> file) {
    // Tested again here although the buttons are already disabled without it: the review on a
    // report page also ends in this method, possibly long after that page was made.
    if (!input_.parentView || !controller_->canDraft())
        co_return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        co_return;
    // An empty record starts a new one and a given record is corrected; the file is set when the
    // marks of an opened report are reviewed. The editor works on this screen's own controller, so
    // changes made there reach this page through the changed signal.
    SchoolRecordEditorInput in;
    in.controller = controller_;
    in.learnerLanguage = input_.learnerLanguage;
    in.record = std::move(record);
    in.reportFile = std::move(file);
    in.reader = reader_;
    in.pick = hooks_.pick;
    in.afrikaans = interfaceAfrikaans_;
    // Read before the push and captured by value, so the editor belongs to the revision under
    // which it was asked for.
    const int revision = controller_->revision();
    const app::RouteHandle shown = nav->push(
        [in, revision] { return new SessionScopedContent(revision, new SchoolRecordEditor(in)); },
        QStringLiteral("SchoolRecordEditor"));
    auto closed = shown.result();
    co_await std::move(closed);
}

// Fetches the report, compares it with its record and shows it, then waits until that page is
// closed. Throughout, opening_ stays true and the open buttons stay off.
async::OwnedTask SchoolProgressScreen::openFile(SchoolRecord record) {
    if (opening_ || !controller_->current())
        co_return;
    opening_ = true;
    // Redrawn at once, so the buttons are disabled before the download starts.
    rebuild();
    bool failed = false;
    try {
        auto fetching =
            api_->schoolFile(input_.recordsPath + u'/' + record.id + QStringLiteral("/file"));
        const QByteArray bytes = co_await std::move(fetching);
        // Awaited after the download, so a change during the transfer can be noticed before the
        // report is shown.
        auto checking = controller_->check();
        co_await std::move(checking);
        // The bytes must agree with the attachment the record describes. The order counts: the
        // attachment has to exist before it is read, and the cheap size comparison spares hashing
        // a file of the wrong length.
        if (!record.attachment || bytes.size() != record.attachment->bytes ||
            schoolSha256(bytes) != record.attachment->sha256)
            throw SchoolFileError();
        auto file = std::make_shared<const SchoolFile>(record.attachment->fileName,
                                                       record.attachment->contentType, bytes);
        file->validate();
        app::Navigator* nav = app::Navigator::of(this);
        if (!nav)
            throw CancelledException();
        // Copied into locals because the function that makes the page captures these values and
        // not the screen.
        const bool afrikaans = afrikaansLearner();
        const bool interfaceAf = interfaceAfrikaans_;
        const std::shared_ptr<SchoolReportReader> reader = reader_;
        const int revision = controller_->revision();
        // Stays empty for staff, while no draft may be made, or for a record that is no longer
        // current; the report page then has no review button.
        std::function<void()> review;
        if (input_.parentView && controller_->canDraft() && record.current()) {
            QPointer<SchoolProgressScreen> self(this);
            review = [self, record, file] {
                if (!self)
                    return;
                // The report page is closed before the editor opens, so closing the editor leads
                // back to this screen and not to the report.
                if (app::Navigator* n = app::Navigator::of(self))
                    n->pop();
                ui::runOn(self, self->edit(record, *file));
            };
        }
        const bool staff = !input_.parentView;
        const app::RouteHandle shown = nav->push(
            [record, file, afrikaans, interfaceAf, reader, review, revision, staff] {
                return new SessionScopedContent(
                    revision, new SchoolReportPage(record, file, afrikaans, interfaceAf, reader,
                                                   review, staff));
            },
            QStringLiteral("SchoolReportPage"));
        // Resumes when the page is closed, by its back button or by the review above.
        auto closed = shown.result();
        co_await std::move(closed);
    } catch (...) {
        // A failed download, a mismatch, a file that does not validate and a missing navigator all
        // end here and lead to the same notice.
        failed = true;
    }
    // No notice is shown once the controller is no longer current, as the advice to reconnect
    // belongs to the session that asked.
    if (failed && controller_->current())
        snack_->showNotice(
            say(QStringLiteral("The file could not open. Reconnect and refresh access.")),
            kSchoolNoticeMs);
    // Reached after success and failure alike. Without it the open buttons would stay disabled and
    // later calls would return at the first test.
    if (opening_) {
        opening_ = false;
        rebuild();
    }
}

} // namespace tessaly::family
