// The report card screen's generators: evaluations listed, a document named, built, stored and
// optionally shared, and the review dialog for evaluation reports.
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/services/scope_changes.h"
#include "app/ui/screen_task.h"
#include "app/utils/avatar_assets.h"
#include "app/widgets/modal_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::report_card {

namespace {

// Reads std::current_exception(), so it gives a useful text only while a catch block is running.
// Both generators therefore call it inside their handlers, with their own stage, and keep the text
// for the notice that follows.
QString generatorFailureText(const QString& stage) {
    return report_cards::reportFailure(std::current_exception(), stage).message();
}

// The text is shown as plain text, so angle brackets in it appear as typed and are never read as
// rich text. Without a style the label takes its look from the form's style sheet alone.
QLabel* generatorLabel(const QString& text, QWidget* parent, const char* style = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    if (style)
        l->setStyleSheet(QLatin1String(style));
    return l;
}

} // namespace

// All four conditions must hold. If scopeRevision_ is 5 and revision() now gives 6, the answer is
// false with no flag raised; with equal revisions it is still false during a credential change,
// after sign-out or while a protected return is pending.
bool ReportCardScreen::generatorScopeCurrent() const {
    return scopeRevision_ == SessionScopeChanges::revision() &&
           !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// The throwing form of the test above, for work that runs over several awaits: the store, the
// listing and the review dialog get it as a callback, so a changed account ends them through their
// ordinary error path.
void ReportCardScreen::checkGeneratorScope() const {
    if (!generatorScopeCurrent())
        throw TessalyException(report_cards::kGeneratorAccountChanged);
}

report_cards::ReportStudent ReportCardScreen::generatorStudent() const {
    std::optional<QString> avatar;
    // Before the learner is known the avatar stays empty; the rest of the record is still built,
    // from studentId_, the display name and whatever row studentRow() has.
    if (student_)
        avatar = utils::resolveStudentAvatarAsset(student_->avatar.value);
    const std::optional<QVariantMap> row = studentRow();
    // The namespace qualifier is needed: the bare name would find this member function first, not
    // the free function that takes the five arguments.
    return report_cards::generatorStudent(
        studentId_, studentDisplayName(), row, avatar,
        report_cards::generatorCentreName(franchise_, row, sessionCentreName_));
}

// Creates the service on the first call and returns the kept one afterwards. When the factory
// throws, the error is logged, reports_ stays null and the next call tries again, so callers must
// handle a null result.
std::shared_ptr<report_cards::ReportManagementService> ReportCardScreen::reportService() {
    if (!reports_ && services_->reports) {
        try {
            reports_ = services_->reports();
        } catch (...) {
            debugLog(QStringLiteral("[report-card] report management unavailable: ") +
                     logErrorText(std::current_exception()));
        }
    }
    return reports_;
}

report_cards::GeneratedReportStore ReportCardScreen::generatedReportStore() const {
    report_cards::GeneratedReportStore store;
    store.repository = services_->providers->repository();
    // The check is copied into work that may still run when the screen is gone, so it holds a
    // QPointer instead of this. A closed screen then raises the same error as a changed account.
    QPointer<const ReportCardScreen> self(this);
    store.check = [self] {
        if (!self)
            throw TessalyException(report_cards::kGeneratorAccountChanged);
        self->checkGeneratorScope();
    };
    store.learnerSlug = studentId_;
    store.displayName = studentDisplayName();
    return store;
}

// Lists the learner's evaluations for the generators. Beyond the returned sessions it leaves
// generatorSources_, in which the generators look up the chosen session, and generatorMessage_,
// which they show when the list is empty.
QCoro::Task<QList<evaluation::EvaluationSession>> ReportCardScreen::availableGeneratorSessions() {
    QPointer<ReportCardScreen> self(this);
    const QString slug = studentId_;
    // Cleared before the first await, so a listing that fails or is dropped leaves no sources or
    // message from an earlier run.
    generatorSources_.clear();
    generatorMessage_.reset();
    report_cards::GeneratorListingLinks links;
    links.check = [self] {
        if (!self)
            throw TessalyException(report_cards::kGeneratorAccountChanged);
        self->checkGeneratorScope();
    };
    // Unlike check, this answers false without throwing. The slug is the one taken at the start,
    // so the answer also turns false if the screen's learner is another one by then.
    links.stillFor = [self, slug] { return self && self->studentId_ == slug; };
    const std::shared_ptr<report_cards::ReportManagementService> service = reportService();
    if (service) {
        // Each callback holds its own shared pointer to the service, which keeps it alive for as
        // long as the listing keeps the callbacks.
        links.remote = [service](report_cards::ReportStudent s) { return service->sources(s); };
        links.local = [service](report_cards::ReportStudent s) { return service->localSources(s); };
    } else if (services_->evaluations && services_->evaluations->evaluation) {
        // Without report management only the sessions saved here are offered.
        const std::shared_ptr<const evaluation::EvaluationProviders> e =
            services_->evaluations->evaluation;
        links.local =
            [e](report_cards::ReportStudent s) -> QCoro::Task<QList<report_cards::ReportSource>> {
            // The captured e is used only before the co_await. Captures live in the lambda object
            // and not in the coroutine frame, so reading e after the suspension would rely on the
            // lambda still existing.
            auto list = e->localDb()->listForStudent(s.slug());
            const QList<evaluation::EvaluationSession> sessions = co_await std::move(list);
            QList<report_cards::ReportSource> out;
            for (const evaluation::EvaluationSession& one : sessions)
                out.append(report_cards::localSource(one));
            co_return out;
        };
    }
    // Reads shared_ when called, not now, so records that arrive during the listing are seen. With
    // the screen gone or nothing loaded yet it gives an empty list.
    links.records = [self] {
        return self && self->shared_ ? self->shared_->value.records
                                     : QList<report_cards::ReportCardRecord>{};
    };
    auto list = report_cards::listGeneratorSources(generatorStudent(), std::move(links));
    report_cards::GeneratorListing listing = co_await std::move(list);
    // self is tested first because everything below writes to members. A dropped listing returns
    // no sessions and leaves the cleared state as it is.
    if (!self || listing.dropped)
        co_return QList<evaluation::EvaluationSession>{};
    generatorSources_ = listing.sources;
    generatorMessage_ = listing.message;
    const QList<evaluation::EvaluationSession> sessions = generatorSources_.sessions();
    // Shows the message here only when there are sessions to go on with. For an empty list the
    // caller shows it, so the same text does not appear twice.
    if (generatorMessage_ && !sessions.isEmpty())
        notice(shown(*generatorMessage_), 6000);
    co_return sessions;
}

// Builds the form, opens it in a modal layer and waits for the answer. The result is empty on
// cancel, on any other close without the answer 1, and when the screen has gone meanwhile.
QCoro::Task<std::optional<report_cards::ReportCardDraftInput>>
ReportCardScreen::showCreateReportDialog(QString reportType, QString defaultTitle) {
    QPointer<ReportCardScreen> self(this);
    auto* form = new QFrame;
    form->setObjectName(QStringLiteral("report-create-dialog"));
    form->setAttribute(Qt::WA_StyledBackground);
    // The background is tied to the object name because QLabel is itself a QFrame: a plain QFrame
    // selector would give each label its own white rounded box.
    form->setStyleSheet(QStringLiteral("QFrame#report-create-dialog { background: white;"
                                       " border-radius: 16px; } QLabel { color: #111827; }"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(8);
    auto* heading =
        generatorLabel(text("create.heading"), form, "font-weight: 800; font-size: 18px;");
    heading->setObjectName(QStringLiteral("report-create-heading"));
    column->addWidget(heading);

    column->addWidget(generatorLabel(text("create.type"), form, "font-weight: 600;"));
    auto* type = new QComboBox(form);
    type->setObjectName(QStringLiteral("report-create-type"));
    const std::pair<const char*, QString> types[] = {
        {"create.type.evaluation", QStringLiteral("evaluation-report")},
        {"create.type.reading", QStringLiteral("reading-report")},
        {"create.type.skills", QStringLiteral("reading-skills-test")},
        {"create.type.uploaded", QStringLiteral("uploaded_pdf")},
    };
    for (const auto& [key, wire] : types)
        type->addItem(text(key), wire);
    // findData gives -1 for an unknown type and max turns that into 0, the evaluation entry;
    // "reading-report" gives 1. The box is display only: the draft below takes reportType itself,
    // so an unknown type would be shown as evaluation but passed on unchanged.
    type->setCurrentIndex(std::max(0, type->findData(reportType)));
    // It shows what is being made; the choice was made by the button.
    type->setEnabled(false);
    column->addWidget(type);

    const auto field = [form, column](const QString& label, const QString& value,
                                      const QString& hint, const char* name) {
        column->addWidget(generatorLabel(label, form, "font-weight: 600;"));
        auto* edit = new QLineEdit(value, form);
        edit->setPlaceholderText(hint);
        edit->setObjectName(QLatin1String(name));
        column->addWidget(edit);
        return edit;
    };
    QLineEdit* title = field(text("create.title"), defaultTitle, {}, "report-create-title");
    QLineEdit* term = field(text("create.term"), {}, text("create.optional"), "report-create-term");
    QLineEdit* year = field(text("create.year"), QString::number(QDate::currentDate().year()), {},
                            "report-create-year");
    // A hint for input methods, not a validator: text with other characters can still be entered
    // and reaches reportCardDraftInput as it stands.
    year->setInputMethodHints(Qt::ImhDigitsOnly);

    auto* approve = new QCheckBox(text("create.approve"), form);
    approve->setObjectName(QStringLiteral("report-create-approve"));
    // Sharing has to be chosen each time. The tick becomes approveAndShare in the draft, which
    // later selects between the published and the draft message.
    approve->setChecked(false);
    column->addWidget(approve);
    // The label's own colour wins over the dark QLabel colour set on the form.
    column->addWidget(
        generatorLabel(text("create.approveLine"), form, "color: #4B5563; font-size: 12px;"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(text("create.cancel"), form);
    cancel->setObjectName(QStringLiteral("report-create-cancel"));
    auto* go = new QPushButton(text("create.continue"), form);
    go->setObjectName(QStringLiteral("report-create-continue"));
    go->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    column->addLayout(buttons);

    auto* layer = new evaluation::EvaluationCardLayer(
        this, evaluation::evaluationDialogOptions(true), form, 520);
    QPointer<evaluation::EvaluationCardLayer> l(layer);
    // Shared by the click handler and this coroutine, so the handler can still write to it
    // whichever of the two ends first.
    auto draft = std::make_shared<std::optional<report_cards::ReportCardDraftInput>>();
    connect(cancel, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(0);
    });
    // Each click overwrites the draft, so after a refused attempt the corrected fields count. The
    // raw field pointers hold because the button and the fields are children of the same form. The
    // answer 1 is given only with a filled draft.
    connect(go, &QPushButton::clicked, layer, [l, draft, reportType, title, term, year, approve] {
        // A blank title keeps the dialog open.
        *draft = report_cards::reportCardDraftInput(reportType, title->text(), term->text(),
                                                    year->text(), approve->isChecked());
        if (*draft && l)
            l->finish(1);
    });
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(wait);
    // No answer at all and the 0 from cancel both differ from 1, so one comparison covers them.
    // Past this point the draft has a value.
    if (!self || answer != std::optional<int>(1))
        co_return std::nullopt;
    std::optional<report_cards::ReportCardDraftInput> out = *draft;
    co_return out;
}

// Chains listing, choice and generation. After each await self is tested before a member is used,
// since the user can close the screen while a dialog or a query is open.
async::OwnedTask ReportCardScreen::generateReadingReport() {
    QPointer<ReportCardScreen> self(this);
    auto list = availableGeneratorSessions();
    const QList<evaluation::EvaluationSession> sessions = co_await std::move(list);
    if (!self)
        co_return;
    if (sessions.isEmpty()) {
        notice(generatorMessage_ ? shown(*generatorMessage_) : text("info.none"));
        co_return;
    }
    auto pick = pickEvaluation(sessions);
    const std::optional<evaluation::EvaluationSession> chosen = co_await std::move(pick);
    if (!self || !chosen)
        co_return;
    auto generate = generateReadingReportFromSession(*chosen, true);
    co_await std::move(generate);
}

// The session is taken by value because the coroutine suspends several times; a reference could
// outlive the caller's object.
QCoro::Task<void>
ReportCardScreen::generateReadingReportFromSession(evaluation::EvaluationSession session,
                                                   bool refreshCurrent) {
    QPointer<ReportCardScreen> self(this);
    // A reading report needs the therapist's description: the editor asks for it first.
    if (session.infoFeedback().trimmed().isEmpty()) {
        if (!services_->evaluations || !services_->evaluations->evaluation) {
            notice(text("evaluations.missing"));
            co_return;
        }
        auto edit = editReportCardInfo(session);
        const std::optional<evaluation::EvaluationSession> edited = co_await std::move(edit);
        if (!self || !edited || edited->infoFeedback().trimmed().isEmpty())
            co_return;
        // Starts over with the edited session. Its description was just found non-empty by the
        // same trimmed test, so the second pass skips this branch and the nesting stops at one
        // level. It passes false for refreshCurrent, whatever the caller gave.
        auto again = generateReadingReportFromSession(*edited, false);
        co_await std::move(again);
        co_return;
    }
    auto ask = showCreateReportDialog(QStringLiteral("reading-report"),
                                      QStringLiteral("Tessaly Reading Report"));
    const std::optional<report_cards::ReportCardDraftInput> draft = co_await std::move(ask);
    if (!self || !draft)
        co_return;
    // Asks for 60000 ms against the default 4000, because the outcome notice comes only when the
    // generation has ended.
    notice(text("generate.readingBusy"), 60000);
    // Made on first use and kept for later reports. The generation below shares ownership of it.
    if (!readingPdf_)
        readingPdf_ = std::make_shared<report_cards::TessalyReadingReportService>(
            report_cards::ReportDocumentOptions{services_->documentBundle, {}});
    report_cards::ReadingReportGeneration g;
    g.store = generatedReportStore();
    g.service = readingPdf_;
    g.progress =
        [self](
            evaluation::EvaluationSession s) -> QCoro::Task<report_cards::ReadingReportProgress> {
        // self is used only before the await, while the lambda that holds it is sure to be there;
        // the session is moved into the inner task.
        if (!self)
            throw TessalyException(report_cards::kGeneratorAccountChanged);
        auto load = self->reportCardProgress(std::move(s));
        co_return co_await std::move(load);
    };
    g.session = session;
    // Looks the session up by id in the last listing. Without a match g.source keeps its initial
    // state and the generation still runs.
    if (const report_cards::ReportSource* source = generatorSources_.find(session.id()))
        g.source = *source;
    g.refreshCurrent = refreshCurrent;
    g.draft = *draft;
    g.student = generatorStudent();
    // Local copies, so the invalidation after the await does not go through the screen's members.
    const std::shared_ptr<report_cards::ReportCardProviders> providers = services_->providers;
    const QString slug = studentId_;
    QString outcome;
    try {
        auto run = report_cards::generateReadingReportCard(std::move(g));
        co_await std::move(run);
        // Runs only after the generation returned without an error, so a failed one leaves the
        // shared reports as they were.
        providers->invalidateSharedReportCards(slug);
        outcome =
            text(draft->approveAndShare ? "generate.readingPublished" : "generate.readingDraft");
    } catch (...) {
        outcome = generatorFailureText(report_cards::kGeneratorStageReading);
        debugLog(QStringLiteral("[report-card] reading report not generated: ") +
                 logErrorText(std::current_exception()));
    }
    if (self)
        notice(shown(outcome), 6000);
}

// Follows the same path as the reading report, but without a check for the therapist's description
// and without progress data, so the chosen session goes straight to the naming dialog.
async::OwnedTask ReportCardScreen::generateSkillsTest() {
    QPointer<ReportCardScreen> self(this);
    auto list = availableGeneratorSessions();
    const QList<evaluation::EvaluationSession> sessions = co_await std::move(list);
    if (!self)
        co_return;
    if (sessions.isEmpty()) {
        notice(generatorMessage_ ? shown(*generatorMessage_) : text("info.none"));
        co_return;
    }
    auto pick = pickEvaluation(sessions);
    const std::optional<evaluation::EvaluationSession> chosen = co_await std::move(pick);
    if (!self || !chosen)
        co_return;
    auto ask = showCreateReportDialog(QStringLiteral("reading-skills-test"),
                                      QStringLiteral("Tessaly Reading Skills Test"));
    const std::optional<report_cards::ReportCardDraftInput> draft = co_await std::move(ask);
    if (!self || !draft)
        co_return;
    notice(text("generate.skillsBusy"), 60000);
    // Kept separately from the reading service, with the same document bundle.
    if (!skillsPdf_)
        skillsPdf_ = std::make_shared<report_cards::TessalyReadingSkillsTestService>(
            report_cards::ReportDocumentOptions{services_->documentBundle, {}});
    report_cards::SkillsTestGeneration g;
    g.store = generatedReportStore();
    g.service = skillsPdf_;
    g.session = *chosen;
    if (const report_cards::ReportSource* source = generatorSources_.find(chosen->id()))
        g.source = *source;
    g.draft = *draft;
    g.student = generatorStudent();
    const std::shared_ptr<report_cards::ReportCardProviders> providers = services_->providers;
    const QString slug = studentId_;
    QString outcome;
    try {
        auto run = report_cards::generateSkillsTestCard(std::move(g));
        co_await std::move(run);
        providers->invalidateSharedReportCards(slug);
        outcome =
            text(draft->approveAndShare ? "generate.skillsPublished" : "generate.skillsDraft");
    } catch (...) {
        outcome = generatorFailureText(report_cards::kGeneratorStageSkills);
        debugLog(QStringLiteral("[report-card] skills test not generated: ") +
                 logErrorText(std::current_exception()));
    }
    if (self)
        notice(shown(outcome), 6000);
}

async::OwnedTask ReportCardScreen::generateFromCorvanta() {
    // One review at a time. Nothing suspends between this test and the point where openReview sets
    // the flag, so a second click cannot slip in between.
    if (reviewing_)
        co_return;
    // Called for its effect as well as its answer: openReview takes reports_ directly, and this
    // call is what fills it.
    if (!reportService()) {
        notice(text("shared.reviewFailed"));
        co_return;
    }
    report_cards::ReportReviewInputs in;
    in.type = report_cards::ManagedReportType::evaluation;
    auto review = openReview(std::move(in));
    co_await std::move(review);
}

// Expects reportService() to have succeeded beforehand. Sets reviewing_ for as long as the dialog
// is open and clears it on both ways out.
QCoro::Task<void> ReportCardScreen::openReview(report_cards::ReportReviewInputs in) {
    QPointer<ReportCardScreen> self(this);
    in.student = generatorStudent();
    in.service = reports_;
    in.check = [self] {
        if (!self)
            throw TessalyException(report_cards::kGeneratorAccountChanged);
        self->checkGeneratorScope();
    };
    if (services_->evaluations)
        in.scope = services_->evaluations->scope;
    // The record passed in is ignored: the screen reloads its report card as a whole instead of
    // swapping one entry.
    in.replace = [self](const report_cards::ReportCardRecord&) {
        if (self)
            self->refreshReportCard();
    };
    reviewing_ = true;
    try {
        auto showing = report_cards::showReportReviewDialog(this, std::move(in));
        co_await std::move(showing);
    } catch (...) {
        // Without this reset one failed dialog would block each later review on this screen. The
        // error then goes on to the caller.
        if (self)
            self->reviewing_ = false;
        throw;
    }
    if (!self)
        co_return;
    reviewing_ = false;
    // Done however the dialog was closed, because its result is not examined here.
    services_->providers->invalidateSharedReportCards(studentId_);
}

} // namespace tessaly::report_card
