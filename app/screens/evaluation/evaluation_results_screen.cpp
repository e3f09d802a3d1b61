/*
 * Presents a finished evaluation and carries it from the local store to Corvanta. refresh() is
 * where state becomes widgets: handlers change the flags, the message or the session, then call
 * it, and it rebuilds the scrolled content and relabels the send button. The session comes from a
 * shared notifier when the page is opened with journey arguments, and otherwise from a copy the
 * page holds itself. A press on the send button depends on whether the student already has remote
 * evaluations, and that answer leads to a check, a send or the choice of a report to replace. The
 * long steps are coroutines, so they test the account scope again after waits, because the account
 * can change while they are suspended.
 */
#include "app/screens/evaluation/evaluation_results_screen.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/db_helper/learner_row.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/engine/report_calculator.h"
#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/onboarding/assistant_widget.h"
#include "app/onboarding/coachmark_runner.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/evaluation_replacement_dialog.h"
#include "app/screens/evaluation/section_widgets.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"

#include <QAccessible>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace tessaly::evaluation {

namespace {

const QString kEvaluationResultsScreenLog = QStringLiteral("evaluation.results");
constexpr int kSnackMs = 4000;

// An already finished task, for callbacks that must return one although their work was detached.
QCoro::Task<void> resultsDone() {
    co_return;
}

// An absent or non-finite value gives an empty string, which callers test to show "Not tested". A
// real zero gives "0", so it is not mistaken for a missing score. Halves round away from zero:
// 72.5 gives "73".
QString roundedText(std::optional<double> value) {
    if (!value || !std::isfinite(*value))
        return {};
    return QString::number(qint64(std::round(*value)));
}

// A fractional number with one decimal, a whole one unchanged; "-" when absent.
QString valueText(std::optional<double> value) {
    // NaN and infinity must be caught before the cast to qint64 below, which is undefined for
    // them.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    // 72.0 equals its floor and gives "72"; 72.46 falls through and gives "72.5".
    if (*value == std::floor(*value))
        return QString::number(qint64(*value));
    return QString::number(*value, 'f', 1);
}

// Zero is a value and prints as "0"; an empty optional gives the dash.
QString valueText(std::optional<int> value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Keeps three states apart: an unanswered question must not read as "No".
QString yesNoDash(std::optional<bool> value) {
    if (!value)
        return QStringLiteral("-");
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Whitespace alone counts as absent. Other text is returned as it came, with its outer spaces.
QString orDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Changes a copy of the label's own font, so family and other attributes stay as they were. A size
// of 0 or less keeps the present point size.
QLabel* bold(const QString& text, QWidget* parent, const QString& name = {}, double size = 0) {
    QLabel* l = wrapped(text, parent, name);
    QFont f = l->font();
    f.setBold(true);
    if (size > 0)
        f.setPointSizeF(size);
    l->setFont(f);
    return l;
}

// The style rule is tied to the object name, so frames and labels inside the card do not pick up
// its border. Callers cast layout() to QVBoxLayout without a test, so the layout type installed
// here must not change.
QFrame* card(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid "
                                        "#dde3ea; border-radius: 14px; }")
                             .arg(name));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #dde3ea;"));
    return line;
}

// A row of a label and its value; the value label is named after the row.
void row(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& text,
         const QString& value) {
    // Created without a parent; addLayout() below hands it to the column, which then owns it.
    auto* line = new QHBoxLayout;
    line->addWidget(wrapped(text, parent), 1);
    QLabel* v = bold(value, parent, name);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(v);
    column->addLayout(line);
}

// The English names are also the lookup keys, so they must match the strings from
// missingEvaluationSyncFields() exactly. A name that is not in the table is returned unchanged, so
// the user still sees which test is meant.
QString missingName(const QString& name, bool af) {
    if (!af)
        return name;
    static const QHash<QString, QString> names{{"one minute reading", "eenminuutlees"},
                                               {"reading speed", "leesspoed"},
                                               {"form perception", "vormpersepsie"},
                                               {"sequence", "volgorde"},
                                               {"auditory", "ouditief"},
                                               {"spacial relations", "ruimtelike verhoudings"}};
    return names.value(name, name);
}

// Removes repeated slashes too, so "base//" becomes "base" and the path appended later starts with
// exactly one.
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

// Called from the constructor, so a page wired without one of these services fails when it is
// created and not later, at the first press that needs it.
void EvaluationSendServices::check() const {
    if (!corvantaApi)
        throw std::invalid_argument("the results screen needs the learner-evaluations client");
    if (!scope)
        throw std::invalid_argument("the results screen needs the scope revision");
    if (!openUrl)
        throw std::invalid_argument("the results screen needs the URL launcher");
}

// Gives no address for a blank slug. Otherwise a base of "base/" and a slug of " ab1 " give
// "base/student/evaluation/ab1/edit".
std::optional<QString> evaluationPageAddress(const QString& webBase, const QString& slug) {
    const QString trimmed = slug.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // One path segment: a slug from the server cannot change which page opens.
    QString segment;
    // A slug that cannot be made into a segment is handled like a missing one: the caller gets no
    // address, and the save panel then hides its open button.
    try {
        segment = api::pathSegment(trimmed);
    } catch (...) {
        return std::nullopt;
    }
    return QString(withoutTrailingSlash(webBase.trimmed()) +
                   QStringLiteral("/student/evaluation/") + segment + QStringLiteral("/edit"));
}

// args settles the mode for the life of the page. With them, notifier_ is filled and the page
// follows a session shared with the journey; without them, standaloneSession_ is filled and the
// page replaces its own copy after a send. The other methods branch on which of the two is set.
EvaluationResultsScreen::EvaluationResultsScreen(
    std::shared_ptr<const EvaluationJourneyServices> journey,
    std::shared_ptr<const EvaluationSendServices> send, EvaluationSession session,
    std::optional<EvaluationSessionArgs> args, QWidget* parent)
    : QWidget(parent), journey_(std::move(journey)), send_(std::move(send)),
      opened_(std::move(session)), args_(std::move(args)) {
    // Both pointers must be tested before the check() calls below dereference them.
    if (!journey_ || !send_)
        throw std::invalid_argument("the results screen needs its services");
    journey_->check();
    send_->check();
    setObjectName(QStringLiteral("EvaluationResultsScreen"));
    // Must exist before the first refresh() or task, since current() dereferences it.
    scope_ = std::make_unique<EvaluationScope>(send_->scope);
    if (args_) {
        notifier_ = journey_->evaluation->notifier(*args_);
        connect(notifier_.get(), &EvaluationNotifier::stateChanged, this,
                &EvaluationResultsScreen::refresh);
        // The notifier may still hold another session. The load is detached, so until it finishes
        // shownSession() falls back to opened_.
        if (notifier_->state().id() != opened_.id())
            async::detach(kEvaluationResultsScreenLog,
                          notifier_->loadExistingSession(opened_.id()));
    } else {
        standaloneSession_ = opened_;
    }
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &EvaluationResultsScreen::scopeChanged);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const section_widgets::PageBar bar =
        section_widgets::pageBar(QStringLiteral("results"),
                                 args_ ? t("Back to assessment", "Terug na assessering")
                                       : t("Back to evaluations", "Terug na evaluasies"),
                                 QString(), this);
    back_ = bar.back;
    title_ = bar.title;
    connect(back_, &QToolButton::clicked, this, &EvaluationResultsScreen::goBack);
    column->addWidget(bar.bar);

    // refresh() picks a page by index: 0 is the results view and 1 the account notice. The order
    // of the two addWidget() calls on this stack must therefore stay as it is.
    views_ = new QStackedWidget(this);
    column->addWidget(views_, 1);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    scroll_ = new QScrollArea(content);
    scroll_->setObjectName(QStringLiteral("results-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: #f3f6f9; }"));
    contentColumn->addWidget(scroll_, 1);
    // The send bar lies outside the scroll area, so it stays in view and survives the rebuilds,
    // which replace just the scrolled widget.
    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("results-send-bar"));
    bottom->setStyleSheet(QStringLiteral("QFrame#results-send-bar { background: white; "
                                         "border-top: 1px solid #dde3ea; }"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 10);
    sendButton_ = new QPushButton(bottom);
    sendButton_->setObjectName(QStringLiteral("results-send"));
    sendButton_->setMinimumHeight(44);
    sendButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 10px; background: #0f766e; color: white; "
        "font-weight: bold; padding: 8px 18px; } QPushButton:disabled { background: #9fb8b5; }"));
    connect(sendButton_, &QPushButton::clicked, this, &EvaluationResultsScreen::pressSend);
    bottomRow->addWidget(sendButton_, 1);
    contentColumn->addWidget(bottom);

    // The assistant's three guides run coach marks over the screen.
    const char* actions[][3] = {
        {"Read the Summary", "Understand what the main result cards on this screen are showing.",
         "📊"},
        {"Sync and Submission", "Learn what happens when the evaluation is submitted or synced.",
         "☁"},
        {"Corvanta Link", "Understand the Corvanta edit/report connection for this result.", "🔗"},
    };
    std::vector<support::VessaScreenHelpAction> help;
    // The help callbacks belong to the assistant widget and may be called late, so they hold a
    // guarded pointer that turns null when the page is destroyed.
    QPointer<EvaluationResultsScreen> self(this);
    // The index is captured by value and passed to _coachmarks(), which picks the guide by number:
    // 0 is the summary, 1 the submission, and the rest the link. The rows of the table above must
    // keep that order.
    for (int i = 0; i < 3; ++i) {
        help.push_back({QString::fromUtf8(actions[i][0]),
                        QString::fromUtf8(actions[i][1]),
                        QString::fromUtf8(actions[i][2]),
                        [self, i](QWidget*) {
                            if (self)
                                async::detach(kEvaluationResultsScreenLog, self->_coachmarks(i));
                            return resultsDone();
                        },
                        {}});
    }
    onboarding::VessaAssistantWidget::Options o;
    o.area = onboarding::VessaAreaSummary{
        QStringLiteral("Evaluation Results"),
        QStringLiteral("This screen reviews the completed evaluation before syncing and "
                       "reporting."),
        QStringLiteral("📊"), std::nullopt};
    o.helpSubtitle =
        QStringLiteral("Helpful guidance for understanding the final evaluation result screen.");
    o.helpActions = std::move(help);
    o.right = 20;
    // One part grows with the text size and the other is fixed: a factor of 1 gives 136 and a
    // factor of 1.5 gives 156.
    o.bottom = 40 * platform::textScaleFactor() + 96;
    views_->addWidget(new onboarding::VessaAssistantWidget(content, std::move(o)));

    auto* changed = new QWidget;
    auto* changedColumn = new QVBoxLayout(changed);
    changedColumn->addStretch(1);
    changedText_ = wrapped(QStringLiteral("Your account changed. Reopen the evaluation from the "
                                          "correct student."),
                           changed, QStringLiteral("results-account-changed"));
    changedText_->setAlignment(Qt::AlignCenter);
    changedColumn->addWidget(changedText_);
    changedColumn->addStretch(2);
    views_->addWidget(changed);

    snackBar_ = new ui::SnackBarHost(this);
    // A linked session proves that a remote evaluation exists, so no request is needed. Otherwise
    // the check is put on the event loop and starts after the constructor has returned; with this
    // as the timer's context, it is dropped if the page is destroyed first.
    if (linked())
        remoteKnown_ = true;
    else
        QTimer::singleShot(
            0, this, [this] { async::detach(kEvaluationResultsScreenLog, _checkCorvanta()); });
    // Comes last because refresh() uses the title, the back button, the stack, the scroll area and
    // the send button.
    refresh();
}

EvaluationResultsScreen::~EvaluationResultsScreen() = default;

// The language belongs to the session and not to the application, so the page can change language
// when the shown session does.
bool EvaluationResultsScreen::af() const {
    return shownSession().language() == AppLanguage::af;
}

// Both texts are UTF-8 bytes and hold characters such as "…" and "’", hence the explicit
// conversion.
QString EvaluationResultsScreen::t(const char* en, const char* afText) const {
    return QString::fromUtf8(af() ? afText : en);
}

// The notifier is shared and may be loading or holding a different session. Its state is used just
// when the ids match, so the page cannot show another assessment's results under this one's
// actions. The result is a copy, which callers can keep across a wait while the notifier changes.
EvaluationSession EvaluationResultsScreen::shownSession() const {
    if (standaloneSession_)
        return *standaloneSession_;
    const EvaluationSession& state = notifier_->state();
    return state.id() == opened_.id() ? state : opened_;
}

// accountChanged_ is not cleared again in this class, so after an account change the page stays
// unusable and has to be reopened.
bool EvaluationResultsScreen::current() const {
    return !accountChanged_ && scope_->current();
}

// A slug of spaces counts as no link, in agreement with evaluationPageAddress().
bool EvaluationResultsScreen::linked() const {
    return !shownSession().remoteEvaluationSlug().value_or(QString()).trimmed().isEmpty();
}

// May be empty even for a linked session, when the slug cannot be used as a path segment. Callers
// must test the address and not rely on linked() alone.
std::optional<QString> EvaluationResultsScreen::pageAddress() const {
    if (!linked())
        return std::nullopt;
    return evaluationPageAddress(send_->legacyWebBaseUrl,
                                 shownSession().remoteEvaluationSlug().value_or(QString()));
}

QString EvaluationResultsScreen::snackText() const {
    return snackBar_->currentText();
}

// The client is created at first use and then shared by the check, the send and the replacement
// dialog.
std::shared_ptr<CorvantaStudentApi> EvaluationResultsScreen::corvanta() {
    if (!corvantaApi_)
        corvantaApi_ = send_->corvantaApi();
    return corvantaApi_;
}

void EvaluationResultsScreen::snack(const QString& text) {
    snackBar_->showNotice(text, kSnackMs);
}

// What was learned about the student under the former account is dropped before the notice is
// shown. Running coroutines are not cancelled here; they find current() false at their next test
// and stop applying their results.
void EvaluationResultsScreen::scopeChanged() {
    remoteKnown_.reset();
    message_.reset();
    accountChanged_ = true;
    refresh();
}

// Escape takes the same path as the back button, including its refusal while a send runs. Other
// keys go on to the base class, so normal key handling still works.
void EvaluationResultsScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Leaving is refused while busy_ is set, because the send flow still works on this page and its
// dialogs. The page pops just itself: if another page lies on top, the call does nothing.
void EvaluationResultsScreen::goBack() {
    if (busy_)
        return;
    if (auto* nav = app::Navigator::of(this); nav && nav->canPop() && nav->currentPage() == this)
        nav->pop();
}

void EvaluationResultsScreen::refreshCheck() {
    async::detach(kEvaluationResultsScreenLog, _checkCorvanta());
}

// The address is worked out again at the click, since the link may have changed after the button
// was built.
void EvaluationResultsScreen::openReport() {
    if (const auto address = pageAddress(); address && !sending_)
        async::detach(kEvaluationResultsScreenLog, _openCorvantaPage(*address));
}

// Uses the same rules as refresh(), so the action matches the label on the button; change them
// together. A linked session without the replacement mark goes straight to sending. An unlinked
// one with an unanswered check starts a check and sends nothing, so a second press is needed once
// the answer is in.
void EvaluationResultsScreen::pressSend() {
    if (sending_ || checkingShown() || accountChanged_)
        return;
    const EvaluationSession s = shownSession();
    // The mark is the text "true" in the session's extras. It forces the choice of a report even
    // when the session is already linked.
    const bool explicitReplace =
        s.infoExtras().value(EvaluationSyncService::replacementKey()) == u"true";
    // remoteKnown_ has three states. Comparing the empty optional with true gives false, so an
    // unanswered check does not count as "has reports". The next line uses has_value() because an
    // answer of "none" is knowledge too, and allows a first send.
    const bool choose = explicitReplace || (!linked() && remoteKnown_ == true);
    const bool known = linked() || explicitReplace || remoteKnown_.has_value();
    if (known)
        async::detach(kEvaluationResultsScreenLog, _handleGenerateAndSync(s, choose));
    else
        async::detach(kEvaluationResultsScreenLog, _checkCorvanta());
}

// ---- the remote check and the flow ------------------------------------------------------------

async::OwnedTask EvaluationResultsScreen::_checkCorvanta() {
    // One check at a time, and none during a send, which fetches the same list itself and sets the
    // same fields.
    if (!current() || checking_ || busy_)
        co_return;
    checking_ = true;
    // The old answer goes before the request starts. If the request fails, remoteKnown_ stays
    // empty and an unlinked session gets the "Check Corvanta" button back instead of acting on an
    // outdated answer.
    remoteKnown_.reset();
    message_.reset();
    refresh();
    const bool openedAf = opened_.language() == AppLanguage::af;
    try {
        // The local shared pointer keeps the client alive while the coroutine is suspended,
        // whatever happens to the member. The send flow holds its services in the same way.
        std::shared_ptr<CorvantaStudentApi> api = corvanta();
        auto listing = api->list(opened_.studentId());
        const EvaluationIndex index = co_await std::move(listing);
        // The account may have changed during the wait, and an answer for the former one must not
        // be stored.
        if (current()) {
            remoteKnown_ = !index.items.isEmpty();
            // Warns about a conflict with the grade in the remote list before the user tries to
            // send. Without a conflict the result is empty and no message is shown.
            message_ = evaluationGradeOrScoreIssue(shownSession(), index.grade);
        }
    } catch (const StudentApiFailure& e) {
        if (current())
            message_ = evaluationActionMessage(e.statusCode(), e.code(), openedAf);
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] the Corvanta check failed: ") +
                 logErrorText(std::current_exception()));
        if (current())
            message_ = evaluationActionMessage(std::nullopt, std::nullopt, openedAf);
    }
    // Reached after success and failure alike, as both handlers end the exception. Were the flag
    // left set, later checks would be refused at the top.
    checking_ = false;
    refresh();
}

// Fills a blank student name before the session is saved or sent: first from the learner row, then
// from the student id. With a blank name, no learner row and an id of "s-12", the name becomes
// "s-12". A name that is already present is kept without a read of the store. The session is taken
// by value because it must outlive the wait.
QCoro::Task<EvaluationSession> EvaluationResultsScreen::named(EvaluationSession session) {
    if (!session.studentName().trimmed().isEmpty())
        co_return session;
    const std::shared_ptr<EvaluationJourneyStore> store = journey_->store;
    auto read = store->studentBySlug(session.studentId());
    const std::optional<db::LearnerRow> learner = co_await std::move(read);
    QString name = learner ? db::LearnerRow::text(learner->name) : QString();
    name = name.trimmed();
    if (name.isEmpty())
        name = session.studentId();
    co_return session.copyWith({.studentName = name});
}

// Runs a whole send in stages: required tests, a fresh remote list, a grade check, then one of
// three ways to send. The session is a copy from the moment of the press, so later edits in the
// notifier do not alter what the early checks look at. replace is the caller's decision, but the
// fresh list can also lead to a replacement.
async::OwnedTask EvaluationResultsScreen::_handleGenerateAndSync(EvaluationSession session,
                                                                 bool replace) {
    if (busy_ || !current())
        co_return;
    // Fixed for the whole run, so messages keep one language even if the shown session changes
    // during a wait.
    const bool saf = session.language() == AppLanguage::af;
    auto say = [saf](const char* en, const char* afText) {
        return QString::fromUtf8(saf ? afText : en);
    };
    const std::shared_ptr<EvaluationLocalDb> store = journey_->evaluation->localDb();
    const std::shared_ptr<EvaluationSyncService> sync = journey_->evaluation->syncService();

    // Handled before busy_ is set, so the journey can be opened from here with the page still
    // free. Nothing is sent on this path, even if the user completes the tests; the send button
    // has to be pressed again.
    const QStringList missing = missingEvaluationSyncFields(session);
    if (!missing.isEmpty()) {
        QStringList names;
        for (const QString& name : missing)
            names << missingName(name, saf);
        const QString text =
            say("Your assessment is saved on this device. Complete these tests before sending: ",
                "Jou assessering is op hierdie toestel gestoor. Voltooi hierdie toetse voordat jy "
                "dit stuur: ") +
            names.join(QStringLiteral(", ")) +
            say(". Optional Basic Skills tests may stay marked Not tested.",
                ". Opsionele toetse in Basiese Vaardighede kan as Nie getoets nie bly.");
        auto ask =
            askEvaluationDialog(this, QStringLiteral("results-missing"),
                                say("Complete the required tests", "Voltooi die vereiste toetse"),
                                text, say("Keep saved copy", "Hou gestoorde kopie"),
                                say("Continue assessment", "Gaan voort met assessering"));
        const std::optional<int> answer = co_await std::move(ask);
        // An answer of 1 goes on to the journey. Another answer, or none, ends here, and the local
        // copy is left as it is.
        if (answer != std::optional<int>(1) || !current())
            co_return;
        app::Navigator* nav = app::Navigator::of(this);
        if (!nav)
            co_return;
        auto journey = openEvaluationJourney(*nav, session);
        co_await std::move(journey);
        if (!current())
            co_return;
        // The journey may have changed the session, and the parameter still holds the state from
        // before it, so the stored version is read again.
        auto load = store->loadSession(session.id());
        const std::optional<EvaluationSession> found = co_await std::move(load);
        if (!current() || !found)
            co_return;
        // Each mode takes the stored version into its own source, the page's copy or the notifier,
        // so that shownSession() returns the new answers.
        if (standaloneSession_) {
            standaloneSession_ = *found;
        } else {
            std::shared_ptr<EvaluationNotifier> n = notifier_;
            auto reload = n->loadExistingSession(found->id());
            co_await std::move(reload);
        }
        refresh();
        co_return;
    }

    // busy_ covers the whole run, dialogs included, and locks the back button and the separate
    // check. sending_ is set later, just before the data goes out, so the page does not claim to
    // be sending while the user is still choosing a report.
    busy_ = true;
    message_.reset();
    refresh();
    try {
        // A block that runs once, so that break leads to the shared clean-up at the end. A
        // co_return from inside would skip it and leave busy_ set, with the back button locked.
        do {
            std::shared_ptr<CorvantaStudentApi> api = corvanta();
            // The list is fetched again although a check may have run before, because reports can
            // have been added since that answer.
            auto listing = api->list(session.studentId());
            const EvaluationIndex index = co_await std::move(listing);
            if (!current())
                break;
            remoteKnown_ = !index.items.isEmpty();
            // Stops before anything is saved or sent. The full reason goes into the panel, while
            // the snack bar just points to it.
            if (const auto issue = evaluationGradeOrScoreIssue(session, index.grade)) {
                message_ = *issue;
                snack(say("Check the school grade and scores above. Your assessment is still saved "
                          "on this device.",
                          "Gaan die skoolgraad en tellings hierbo na. Jou assessering is steeds op "
                          "hierdie toestel gestoor."));
                break;
            }
            const bool sessionLinked =
                !session.remoteEvaluationSlug().value_or(QString()).trimmed().isEmpty();
            // The fresh list can overrule the label the user pressed. If the earlier check found
            // no report and this list now has one, an unlinked session goes to the choice even
            // with replace false. A linked session without replace skips it, however many reports
            // the list holds.
            if (replace || (!sessionLinked && !index.items.isEmpty())) {
                // The notifier is asked to flush first, so the save of the named copy below is the
                // later of the two writes.
                if (notifier_) {
                    std::shared_ptr<EvaluationNotifier> n = notifier_;
                    auto flush = n->flushToLocal();
                    co_await std::move(flush);
                }
                if (!current())
                    break;
                auto naming = named(session);
                const EvaluationSession withName = co_await std::move(naming);
                if (!current())
                    break;
                auto save = store->saveSession(withName);
                co_await std::move(save);
                if (!current())
                    break;
                // The copy is already saved locally at this point, so closing the dialog without a
                // choice loses nothing and sends nothing.
                auto choose = chooseEvaluationReplacement(this, withName, corvanta(), send_->scope);
                const std::optional<EvaluationReplacement> choice = co_await std::move(choose);
                if (!choice || !current())
                    break;
                // Built after the user has chosen, from the same named session that was saved. The
                // report, its flag and the time change together in one copy.
                const EvaluationSession copy =
                    withName.copyWith({.report = generateReport(withName),
                                       .reportGenerated = true,
                                       .lastUpdated = QDateTime::currentDateTime()});
                sending_ = true;
                refresh();
                auto updating = sync->updateExisting(copy, *choice);
                const EvaluationSession updated = co_await std::move(updating);
                if (current()) {
                    message_ = sync->failureFor(updated.id());
                    if (standaloneSession_) {
                        standaloneSession_ = updated;
                    } else {
                        std::shared_ptr<EvaluationNotifier> n = notifier_;
                        // The update ran on a copy outside the notifier, so the notifier must load
                        // the result; otherwise shownSession() would still return the state from
                        // before the send.
                        auto reload = n->loadExistingSession(updated.id());
                        co_await std::move(reload);
                    }
                }
            } else if (standaloneSession_) {
                auto naming = named(session);
                const EvaluationSession withName = co_await std::move(naming);
                // Marked as pending and saved before it is queued, so the finished report is in
                // the local store with an unsent status if the send does not get through.
                const EvaluationSession copy =
                    withName.copyWith({.syncStatus = QStringLiteral("pending"),
                                       .report = generateReport(withName),
                                       .reportGenerated = true,
                                       .lastUpdated = QDateTime::currentDateTime()});
                auto save = store->saveSession(copy);
                co_await std::move(save);
                if (!current())
                    break;
                sending_ = true;
                refresh();
                auto queue = sync->queueForSync(copy);
                const EvaluationSession returned = co_await std::move(queue);
                message_ = sync->failureFor(returned.id());
                // The returned session carries the status after the attempt, which the snack text
                // below reads.
                standaloneSession_ = returned;
            } else {
                sending_ = true;
                refresh();
                // Here the notifier owns the session, so it makes the report itself and the page
                // reads the outcome from it, through syncFailure() and its state.
                std::shared_ptr<EvaluationNotifier> n = notifier_;
                auto generate = n->generateReport();
                co_await std::move(generate);
                message_ = n->syncFailure();
            }
            if (!current())
                break;
            // Read anew after the three branches, because the parameter still has the status from
            // before the send. A failed status shows the specific message when there is one and a
            // general text otherwise; a status not named here, such as "pending", gets its storage
            // label.
            const EvaluationSession shown = shownSession();
            const QString status = shown.syncStatus();
            if (status == u"synced")
                snack(say("Saved in Corvanta.", "In Corvanta gestoor."));
            else if (status == u"failed")
                snack(message_.value_or(evaluationActionMessage(std::nullopt, std::nullopt, saf)));
            else if (status == u"syncing")
                snack(say("Sending to Corvanta.", "Word na Corvanta gestuur."));
            else
                snack(evaluationStorageLabel(status, saf));
        } while (false);
    } catch (...) {
        // Kept so that the failure can be logged first and then thrown again below, where its type
        // decides the text: API failures have a status and code, and others are described from the
        // exception itself.
        const std::exception_ptr failure = std::current_exception();
        debugLog(QStringLiteral("[evaluation] sending failed: ") + logErrorText(failure));
        if (current()) {
            QString text;
            try {
                std::rethrow_exception(failure);
            } catch (const StudentApiFailure& e) {
                text = evaluationActionMessage(e.statusCode(), e.code(), saf);
            } catch (...) {
                text = evaluationSyncFailureMessage(failure, saf);
            }
            message_ = text;
            snack(text);
        }
    }
    // The common end for completion, break and failure. The flags must be cleared before
    // refresh(), which reads them to enable the back and send buttons.
    busy_ = false;
    sending_ = false;
    refresh();
}

async::OwnedTask EvaluationResultsScreen::_openCorvantaPage(QString address) {
    const QUrl url(address, QUrl::StrictMode);
    // A base without a scheme leads to an address such as "/student/evaluation/ab1/edit", which is
    // a valid relative URL but cannot be opened. It is dropped here without a message.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return;
    const bool opened = send_->openUrl(url);
    if (!opened)
        snack(QStringLiteral("Could not open Corvanta page."));
    co_return;
}

async::OwnedTask EvaluationResultsScreen::_coachmarks(int action) {
    const QString missing = QStringLiteral(
        "This control is not visible on this screen yet. Close the guide and check the selected "
        "tab, expanded section or student list.");
    std::vector<onboarding::CoachmarkStep> steps;
    auto step = [&](const onboarding::TargetKey& key, const char* title, const char* body) {
        onboarding::CoachmarkStep s;
        // The target is a key and not a widget, because refresh() deletes the cards and binds the
        // keys to their successors.
        s.target = key;
        s.title = QString::fromUtf8(title);
        s.body = QString::fromUtf8(body);
        s.missingText = missing;
        steps.push_back(std::move(s));
    };
    if (action == 0) {
        step(topKey_, "Read the Summary",
             "This top area is the review step after the evaluation journey. It shows the "
             "student’s key reading values before syncing or reporting.");
        step(summaryKey_, "Evaluation Summary",
             "This summary card breaks down the scored evaluation areas and overall bands so the "
             "therapist can review the result properly.");
    } else if (action == 1) {
        step(panelKey_, "Sync and Submission",
             "Saving keeps this assessment on your device. Sending to Corvanta is separate. The "
             "first evaluation can be sent; later assessments need you to choose and confirm an "
             "existing report to update.");
    } else {
        step(panelKey_, "Corvanta Link",
             "Open the linked report to view it in Corvanta. Updating that report changes its "
             "results; it does not add a second report. Your saved Tessaly assessments remain in "
             "your history.");
    }
    auto run = onboarding::CoachmarkRunner::runSequence(this, std::move(steps));
    co_await std::move(run);
}

// ---- what the screen shows --------------------------------------------------------------------

void EvaluationResultsScreen::refresh() {
    // Tested before the session is read, so the notice appears without results from the former
    // account. The back button follows busy_ here too, as a send may still be winding down.
    if (accountChanged_ || !current()) {
        title_->setText(QStringLiteral("Evaluation"));
        views_->setCurrentIndex(1);
        back_->setEnabled(!busy_);
        return;
    }
    const EvaluationSession s = shownSession();
    title_->setText(t("Evaluation Results", "Evaluasie Resultate"));
    views_->setCurrentIndex(0);
    back_->setEnabled(!busy_);
    // Read before the old content is taken out and set again after the new one is in. Without this
    // each refresh would throw the user back to the top; the scroll bar limits the value if the
    // new content is shorter.
    const int position = scroll_->verticalScrollBar()->value();
    QWidget* old = scroll_->takeWidget();
    // Deletion is deferred because this can run from a click on a button inside the old content,
    // which must not be destroyed during its own signal.
    if (old)
        old->deleteLater();
    scroll_->setWidget(buildContent(s));
    scroll_->verticalScrollBar()->setValue(position);

    // These conditions repeat those in pressSend(), so the label describes what a press will do.
    const bool explicitReplace =
        s.infoExtras().value(EvaluationSyncService::replacementKey()) == u"true";
    const bool isLinked = linked();
    const bool choose = explicitReplace || (!isLinked && remoteKnown_ == true);
    const bool known = isLinked || explicitReplace || remoteKnown_.has_value();
    const bool shown = checkingShown();
    // The order of the tests matters: running work hides the other states, and the choice of a
    // report comes before the link, since a linked session can also carry the replacement mark.
    // The plain known case is left for an unlinked student whose list was empty.
    QString text;
    QString icon = choose ? QStringLiteral("⇄") : QStringLiteral("☁");
    if (sending_)
        text = t("Sending…", "Word gestuur…");
    else if (shown)
        text = t("Checking Corvanta…", "Corvanta word nagegaan…");
    else if (known && choose)
        text = t("Choose Corvanta evaluation to update", "Kies Corvanta-evaluasie om by te werk");
    else if (known && isLinked)
        text = t("Save changes to linked Corvanta report",
                 "Stoor veranderinge in gekoppelde Corvanta-verslag");
    else if (known)
        text = t("Send first evaluation to Corvanta", "Stuur eerste evaluasie na Corvanta");
    else
        text = t("Check Corvanta", "Gaan Corvanta na");
    if (sending_ || shown)
        icon = QStringLiteral("◌");
    sendButton_->setText(icon + QStringLiteral("  ") + text);
    // The accessible name and the label property hold the text without the icon, so assistive
    // tools do not read out the symbol.
    sendButton_->setAccessibleName(text);
    sendButton_->setProperty("label", text);
    sendButton_->setEnabled(!sending_ && !shown);
}

// Builds the cards from nothing on each refresh, so no widget has to be kept in step with the
// session. The returned page has no parent; setWidget() in refresh() gives it to the scroll area.
QWidget* EvaluationResultsScreen::buildContent(const EvaluationSession& s) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("results-content"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    // Worked out from the present scores and not taken from s.report(), so the figures also appear
    // before a report has been stored.
    const EvaluationReport report = generateReport(s);
    const FinalPointScores points = FinalPointScoreEngine::fromSession(s);
    const bool isAf = s.language() == AppLanguage::af;
    const QString notTested =
        isAf ? QStringLiteral("Nie getoets nie") : QStringLiteral("Not tested");

    // 1. The top card.
    QFrame* top = card(page, QStringLiteral("results-top-card"));
    // The former card is gone after a refresh, so the guide's key is bound to the new one each
    // time.
    topKey_.bind(top);
    auto* topColumn = static_cast<QVBoxLayout*>(top->layout());
    const QString name = s.studentName().trimmed();
    topColumn->addWidget(
        bold(name.isEmpty() ? t("Saved assessment", "Gestoorde assessering") : name, top,
             QStringLiteral("results-name"), 15));
    topColumn->addWidget(
        wrapped(t("Last saved:", "Laas gestoor:") + u' ' +
                    s.lastUpdated().toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                top, QStringLiteral("results-last-saved")));
    topColumn->addWidget(
        wrapped(s.syncStatus() == u"synced"
                    ? t("Saved in Corvanta. Your Tessaly copy is also retained.",
                        "In Corvanta gestoor. Jou Tessaly-kopie bly ook beskikbaar.")
                    : t("Results saved. Review them before sending to Corvanta.",
                        "Resultate gestoor. Gaan dit na voordat jy dit na Corvanta stuur."),
                top, QStringLiteral("results-saved-sentence")));
    auto* tiles = new QHBoxLayout;
    // Replaces the card's style with a borderless one and gives the tiles equal stretch. The value
    // label gets the tile's name with "-value" added, so it can be found separately from its box.
    auto tile = [&](const QString& objectName, const QString& caption, const QString& value) {
        QFrame* box = card(top, objectName);
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: #eef6f5; border: none; "
                                          "border-radius: 12px; }")
                               .arg(objectName));
        auto* boxColumn = static_cast<QVBoxLayout*>(box->layout());
        boxColumn->addWidget(wrapped(caption, box));
        boxColumn->addWidget(bold(value, box, objectName + QStringLiteral("-value"), 18));
        tiles->addWidget(box, 1);
    };
    // The tiles show whole numbers and the reading card below shows one decimal: a speed of 92.6
    // is "93 WPM" here and "92.6" there. An empty text marks an untested value, so a score of 0
    // still shows as "0%".
    const QString speed = roundedText(s.gradedReadingSpeed());
    const QString comprehension = roundedText(s.comprehensionScore());
    tile(QStringLiteral("results-speed-tile"), t("Reading Speed", "Lees spoed"),
         speed.isEmpty() ? notTested : speed + QStringLiteral(" WPM"));
    tile(QStringLiteral("results-comprehension-tile"), t("Comprehension", "Begrip"),
         comprehension.isEmpty() ? notTested : comprehension + u'%');
    topColumn->addLayout(tiles);
    column->addWidget(top);

    // 2. The save panel.
    column->addWidget(buildSavePanel(s, page));

    // 3. Reading results.
    QFrame* reading = card(page, QStringLiteral("results-reading"));
    auto* readingColumn = static_cast<QVBoxLayout*>(reading->layout());
    readingColumn->addWidget(bold(t("Reading Results", "Lees Resultate"), reading));
    row(readingColumn, reading, QStringLiteral("results-one-minute"),
        QStringLiteral("One Minute Reading"), valueText(s.oneMinuteReadingScore()));
    row(readingColumn, reading, QStringLiteral("results-graded-speed"),
        QStringLiteral("Graded Reading Speed"), valueText(s.gradedReadingSpeed()));
    row(readingColumn, reading, QStringLiteral("results-comprehension"),
        QStringLiteral("Comprehension %"), valueText(s.comprehensionScore()));
    row(readingColumn, reading, QStringLiteral("results-level"),
        QStringLiteral("Reading Level Used"), valueText(s.readingLevelUsed()));
    // The derived rows appear when there is a one-minute score or a stored report. Even then
    // either value can be missing, and each has its own "Not tested".
    if (s.oneMinuteReadingScore() || s.report()) {
        readingColumn->addWidget(divider(reading));
        row(readingColumn, reading, QStringLiteral("results-efficiency"),
            t("Relative Efficiency", "Relatiewe Doeltreffendheid"),
            report.relativeEfficiency ? QString::number(*report.relativeEfficiency, 'f', 2)
                                      : notTested);
        row(readingColumn, reading, QStringLiteral("results-reading-age"),
            t("Reading Age", "Leesouderdom"),
            report.readingAge ? QString::number(*report.readingAge, 'f', 0) : notTested);
    }
    column->addWidget(reading);

    // 4. The evaluation summary.
    QFrame* summary = card(page, QStringLiteral("results-summary"));
    summaryKey_.bind(summary);
    auto* summaryColumn = static_cast<QVBoxLayout*>(summary->layout());
    summaryColumn->addWidget(bold(t("Evaluation Summary", "Evaluasie Opsomming"), summary));
    row(summaryColumn, summary, QStringLiteral("results-points-form"),
        QStringLiteral("Form Perception"), QString::number(points.formPerception));
    row(summaryColumn, summary, QStringLiteral("results-points-sequence"),
        QStringLiteral("Sequencing"), QString::number(points.sequence));
    row(summaryColumn, summary, QStringLiteral("results-points-auditory"),
        QStringLiteral("Auditory"), QString::number(points.auditory));
    row(summaryColumn, summary, QStringLiteral("results-points-spacial"),
        QStringLiteral("Spacial Relations"), QString::number(points.spacialRelations));
    summaryColumn->addWidget(divider(summary));
    // The sum of the four domain points: 3, 4, 2 and 3 show as "12 / 16".
    row(summaryColumn, summary, QStringLiteral("results-total"), QStringLiteral("Total"),
        QString::number(points.formPerception + points.sequence + points.auditory +
                        points.spacialRelations) +
            QStringLiteral(" / 16"));
    row(summaryColumn, summary, QStringLiteral("results-average"), QStringLiteral("Average"),
        QString::number(points.average(), 'f', 2));
    summaryColumn->addWidget(divider(summary));
    // An untested domain has no band, as the report leaves it empty.
    auto band = [&s](EvaluationDomain domain, std::optional<int> total) {
        if (!total)
            return QStringLiteral("-");
        // The mapping depends on the grade as well as the total. An empty band becomes a dash,
        // just like an untested domain.
        return orDash(GradeMappingEngine::mapScore(domain, s.grade(), *total));
    };
    row(summaryColumn, summary, QStringLiteral("results-band-form"), QStringLiteral("Form Band"),
        band(EvaluationDomain::formPerception, s.formPerceptionTotal()));
    row(summaryColumn, summary, QStringLiteral("results-band-sequence"),
        QStringLiteral("Sequence Band"), band(EvaluationDomain::sequence, s.sequenceTotal()));
    row(summaryColumn, summary, QStringLiteral("results-band-auditory"),
        QStringLiteral("Auditory Band"), band(EvaluationDomain::auditory, s.auditoryTotal()));
    row(summaryColumn, summary, QStringLiteral("results-band-spacial"),
        QStringLiteral("Spacial Band"),
        band(EvaluationDomain::spacialRelations, s.spacialRelationsTotal()));
    column->addWidget(summary);

    // 5. Dominance and eye movement.
    QFrame* dominance = card(page, QStringLiteral("results-dominance"));
    auto* dominanceColumn = static_cast<QVBoxLayout*>(dominance->layout());
    dominanceColumn->addWidget(
        bold(t("Dominance & Eye Movement", "Dominansie en Oogbeweging"), dominance));
    // An unset value and a blank one both end as a dash.
    row(dominanceColumn, dominance, QStringLiteral("results-eye"), QStringLiteral("Eye"),
        orDash(s.dominantEye().value_or(QString())));
    row(dominanceColumn, dominance, QStringLiteral("results-ear"), QStringLiteral("Ear"),
        orDash(s.dominantEar().value_or(QString())));
    row(dominanceColumn, dominance, QStringLiteral("results-hand"), QStringLiteral("Hand"),
        orDash(s.dominantHand().value_or(QString())));
    row(dominanceColumn, dominance, QStringLiteral("results-cross"),
        QStringLiteral("Cross Dominance"), yesNoDash(s.crossDominance()));
    row(dominanceColumn, dominance, QStringLiteral("results-eye-movement"),
        QStringLiteral("Eye Movement"), orDash(s.eyeMovementNote()));
    column->addWidget(dominance);

    // 6. Spelling.
    QFrame* spelling = card(page, QStringLiteral("results-spelling"));
    auto* spellingColumn = static_cast<QVBoxLayout*>(spelling->layout());
    spellingColumn->addWidget(bold(QStringLiteral("Spelling"), spelling));
    row(spellingColumn, spelling, QStringLiteral("results-spelling-grade"),
        QStringLiteral("Spelling Grade"), orDash(s.spellingGrade()));
    row(spellingColumn, spelling, QStringLiteral("results-spelling-term"),
        QStringLiteral("Spelling Term"), orDash(s.spellingTerm()));
    row(spellingColumn, spelling, QStringLiteral("results-wilkins"), QStringLiteral("Wilkins Test"),
        yesNoDash(s.wilkinsTest()));
    column->addWidget(spelling);
    // Takes up spare height, so the cards keep their natural size at the top of a tall window.
    column->addStretch(1);
    return page;
}

// Combines the session with the page's own state, such as sending_, message_ and remoteKnown_, and
// so has to be rebuilt whenever one of them changes. Two of the three guides point at this panel.
QWidget* EvaluationResultsScreen::buildSavePanel(const EvaluationSession& s, QWidget* parent) {
    QFrame* panel = card(parent, QStringLiteral("results-save-panel"));
    panelKey_.bind(panel);
    auto* column = static_cast<QVBoxLayout*>(panel->layout());
    column->addWidget(
        bold(t("Saved copy and Corvanta", "Gestoorde kopie en Corvanta"), panel, QString(), 14));
    column->addWidget(
        bold(t("Tessaly: saved on this device", "Tessaly: op hierdie toestel gestoor"), panel,
             QStringLiteral("results-local-line")));
    QString status;
    // The running send comes first because the session still carries its earlier status, which
    // could even be "synced" from a previous save. Statuses other than "synced" and "pending",
    // such as "failed", share the last text.
    if (sending_)
        status = t("Sending to Corvanta… Keep this screen open.",
                   "Word na Corvanta gestuur… Hou hierdie skerm oop.");
    else if (s.syncStatus() == u"synced")
        status = t("Corvanta: save confirmed", "Corvanta: stoor bevestig");
    else if (s.syncStatus() == u"pending")
        status = t("Corvanta: not sent yet", "Corvanta: nog nie gestuur nie");
    else
        status = t("Corvanta: this save has not been confirmed",
                   "Corvanta: hierdie stoor is nog nie bevestig nie");
    QLabel* statusLine = wrapped(status, panel, QStringLiteral("results-remote-status"));
    statusLine->setAccessibleDescription(QStringLiteral("live"));
    column->addWidget(statusLine);
    const QString grade = s.grade() == 0 ? QStringLiteral("R") : QString::number(s.grade());
    // The maximum depends on the grade: a total of 7 reads "7 / 10" in grade 3 and "7 / 24" from
    // grade 4 on. Grade 0 is written as R.
    column->addWidget(wrapped(t("Assessment grade:", "Assesseringsgraad:") + u' ' + grade +
                                  t(" · Sequence: ", " · Opeenvolging: ") +
                                  (s.sequenceTotal() ? QString::number(*s.sequenceTotal())
                                                     : t("Not tested", "Nie getoets nie")) +
                                  QStringLiteral(" / ") + QString::number(s.grade() >= 4 ? 24 : 10),
                              panel, QStringLiteral("results-grade-line")));
    column->addWidget(wrapped(
        t("Saving here lets you return later on this device. Sending to Corvanta is a separate "
          "step and needs internet.",
          "As jy hier stoor, kan jy later op hierdie toestel voortgaan. Stuur na Corvanta is ’n "
          "aparte stap en benodig internet."),
        panel));
    if (!basicSkillsUnassessedFields(s).isEmpty()) {
        QLabel* small = wrapped(
            t("Skipped Basic Skills tests stay marked Not tested in Tessaly. Corvanta receives 0 "
              "with a note explaining that the test was not done.",
              "Oorgeslaande Basiese Vaardighede-toetse bly Nie getoets nie in Tessaly. Corvanta "
              "ontvang 0 met ’n nota wat verduidelik dat die toets nie gedoen is nie."),
            panel, QStringLiteral("results-basic-skills-note"));
        QFont f = small->font();
        // Scales the label's own size, so the note follows the surrounding text: 10 points become
        // 8.5.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        small->setFont(f);
        column->addWidget(small);
    }
    column->addWidget(divider(panel));
    column->addWidget(wrapped(
        t("Tessaly can currently add only the student’s first Corvanta evaluation. Later "
          "assessments can be saved in Tessaly, but cannot be sent as a second Corvanta report. "
          "Choose an existing report to update with the new results. You can edit any existing "
          "report for this student. Your saved Tessaly assessments stay in your history.",
          "Tessaly kan tans slegs die student se eerste Corvanta-evaluasie byvoeg. Latere "
          "assesserings kan in Tessaly gestoor word, maar kan nie as ’n tweede Corvanta-verslag "
          "gestuur word nie. Kies ’n bestaande verslag om met die nuwe resultate by te werk. Jy "
          "kan enige bestaande verslag vir hierdie student wysig. Jou gestoorde "
          "Tessaly-assesserings bly in jou geskiedenis."),
        panel));
    // Both the check and the send clear the message when they start, so the text here belongs to
    // the latest attempt.
    if (message_) {
        QLabel* m = wrapped(*message_, panel, QStringLiteral("results-message"));
        m->setStyleSheet(QStringLiteral("color: #b3261e;"));
        m->setAccessibleDescription(QStringLiteral("live"));
        column->addWidget(m);
    }
    const bool shown = checkingShown();
    if (shown)
        column->addWidget(wrapped(t("Checking the student’s Corvanta evaluations…",
                                    "Die student se Corvanta-evaluasies word nagegaan…"),
                                  panel, QStringLiteral("results-checking")));
    const bool isLinked = linked();
    // Shown just for an unlinked session with a positive answer. A linked one already has its
    // report, and an unanswered check gives no ground for the statement.
    if (!shown && !isLinked && remoteKnown_ == true)
        column->addWidget(wrapped(
            t("This student already has a Corvanta evaluation. Choose which report to update; its "
              "old results will be replaced only after you confirm.",
              "Hierdie student het reeds ’n Corvanta-evaluasie. Kies watter verslag om by te werk; "
              "die ou resultate word eers vervang nadat jy bevestig."),
            panel, QStringLiteral("results-already-has")));
    auto* buttons = new QHBoxLayout;
    // Left out altogether during a check or a send, when _checkCorvanta() would refuse the click
    // anyway. The refresh at the end of that work brings the button back.
    if (!sending_ && !shown) {
        auto* refreshButton = new QPushButton(
            QStringLiteral("⟳  ") + t("Refresh Corvanta check", "Verfris Corvanta-kontrole"),
            panel);
        refreshButton->setObjectName(QStringLiteral("results-refresh"));
        connect(refreshButton, &QPushButton::clicked, this, &EvaluationResultsScreen::refreshCheck);
        buttons->addWidget(refreshButton);
    }
    if (isLinked) {
        auto* open =
            new QPushButton(QStringLiteral("↗  ") + t("Open this report in Corvanta",
                                                      "Maak hierdie verslag in Corvanta oop"),
                            panel);
        open->setObjectName(QStringLiteral("results-open-report"));
        // Without a usable address the button is hidden; with one it stays visible during a send
        // but is disabled. openReport() tests both conditions again at the click.
        open->setEnabled(!sending_ && pageAddress().has_value());
        open->setVisible(pageAddress().has_value());
        connect(open, &QPushButton::clicked, this, &EvaluationResultsScreen::openReport);
        buttons->addWidget(open);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return panel;
}

// ---- registration -----------------------------------------------------------------------------

void registerEvaluationResultsScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        kEvaluationResultsScreen, [](const ui::ScreenContext& c, const QVariantMap& o) {
            std::optional<EvaluationSessionArgs> args;
            // The journey arguments are optional, and their presence decides the constructor's
            // mode. The key is looked up first, so that a page opened without them gets an empty
            // optional and works on its own copy of the session.
            if (o.contains(QString::fromLatin1(kResultsSessionArgs.name)))
                args = ui::screenArgument(o, kResultsSessionArgs);
            return new EvaluationResultsScreen(
                c.service(kEvaluationJourneyServices), c.service(kEvaluationSendServices),
                ui::screenArgument(o, kResultsSessionArgument), std::move(args));
        });
}

} // namespace tessaly::evaluation
