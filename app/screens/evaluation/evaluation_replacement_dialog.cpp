/*
 * Runs a two-step choice: a list of the learner's remote evaluations, then a comparison of the
 * picked one's current results with what the saved session would put there. The state sits in
 * items_, preview_, loading_, error_ and closed_, and render() redraws the whole body from it
 * after a change, so handlers set fields first and render last. _load() fills the list and
 * _select() fetches the preview; both go through beginRequest() and check closed_ and current()
 * again once the answer is in. confirm() and cancel() report through onClose, which
 * chooseEvaluationReplacement() turns into the result of a coroutine.
 */
#include "app/screens/evaluation/evaluation_replacement_dialog.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/services/scope_changes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tessaly::evaluation {

namespace {

const QString kEvaluationReplacementDialogLog = QStringLiteral("evaluation.replacement");

QLabel* heading(const QString& text, QWidget* parent, const QString& name) {
    QLabel* label = wrapped(text, parent, name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A missing grade becomes a dash, so a remote evaluation without one reads "Grade —" and not
// "Grade 0".
QString gradeText(const std::optional<int>& grade) {
    return grade ? QString::number(*grade) : QStringLiteral("—");
}

// The value of a preview field as shown: a text as it is, a number in its decimal form.
std::optional<QString> jsonText(const Json& fields, const QString& key) {
    const auto it = fields.find(json::toStd(key));
    // A missing key and an explicit null are treated alike; labelLine() then shows a dash for
    // either.
    if (it == fields.end() || it->is_null())
        return std::nullopt;
    // Text is taken out directly because dumping a JSON string would keep its quotes: the value
    // "B" has to read B, while the number 7 dumps as 7.
    if (it->is_string())
        return json::toQString(*it);
    return QString::fromUtf8(json::dump(*it));
}

} // namespace

// af_ is read from session_, not from the moved-from parameter, which relies on session_ being
// declared before af_ in the class. Moving af_ above session_ there would read an object that is
// not constructed yet.
EvaluationReplacementDialog::EvaluationReplacementDialog(
    EvaluationSession session, std::shared_ptr<CorvantaStudentApi> api,
    std::shared_ptr<api::SessionScopeLink> scope, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), api_(std::move(api)),
      scopeLink_(std::move(scope)), af_(session_.language() == AppLanguage::af) {
    setObjectName(QStringLiteral("replacement-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("replacement-title"));
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setPointSizeF(15);
    tf.setBold(true);
    title_->setFont(tf);
    column->addWidget(title_);
    column->addWidget(wrapped(session_.studentName(), this, QStringLiteral("replacement-student")));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("replacement-progress"));
    // An empty range of 0 to 0 makes Qt draw a busy indicator, since the length of a remote call
    // is not known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    column->addWidget(progress_);
    errorLabel_ = wrapped(QString(), this, QStringLiteral("replacement-error"));
    errorLabel_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    column->addWidget(errorLabel_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(8);
    column->addWidget(body_);
    auto* buttons = new QHBoxLayout;
    cancel_ =
        new QPushButton(t("Cancel · keep saved copy", "Kanselleer · behou gestoorde kopie"), this);
    cancel_->setObjectName(QStringLiteral("replacement-cancel"));
    different_ = new QPushButton(t("Choose a different report", "Kies ’n ander verslag"), this);
    different_->setObjectName(QStringLiteral("replacement-different"));
    reload_ = new QPushButton(t("Reload evaluations", "Herlaai evaluasies"), this);
    reload_->setObjectName(QStringLiteral("replacement-reload"));
    replace_ = new QPushButton(
        t("Replace this report’s results", "Vervang hierdie verslag se resultate"), this);
    replace_->setObjectName(QStringLiteral("replacement-confirm"));
    replace_->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 8px 14px; border-radius: 8px; border: none; background: #0f766e; "
        "color: white; font-weight: bold; } QPushButton:disabled { background: #9fb8b5; }"));
    for (QPushButton* b : {cancel_, different_, reload_, replace_})
        buttons->addWidget(b);
    // Index 1 puts the stretch right after the cancel button, so cancel stays on the left and the
    // other three are pushed to the right.
    buttons->insertStretch(1, 1);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &EvaluationReplacementDialog::cancel);
    connect(different_, &QPushButton::clicked, this, &EvaluationReplacementDialog::chooseDifferent);
    connect(reload_, &QPushButton::clicked, this, &EvaluationReplacementDialog::reload);
    connect(replace_, &QPushButton::clicked, this, &EvaluationReplacementDialog::confirm);

    // Connected before the scope is captured and the first request starts, so a later change of
    // account finds the handler in place.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this] { _scopeChanged(); });
    // The revision is captured as loading starts, which is now.
    scope_ = std::make_unique<EvaluationScope>(scopeLink_);
    // loading_ starts as true, so this first drawing already shows the wait. For the same reason
    // the first load calls _load() directly: reload() would return at its loading_ check.
    render();
    async::detach(kEvaluationReplacementDialogLog, _load());
}

// Defaulted here and not in the header, because scope_ is a unique_ptr to a class the header only
// forward-declares, and deleting it needs the complete type.
EvaluationReplacementDialog::~EvaluationReplacementDialog() = default;

// Both texts are given at the call, English first. They are decoded as UTF-8 because they contain
// characters such as ’ and ·.
QString EvaluationReplacementDialog::t(const char* en, const char* af) const {
    return QString::fromUtf8(af_ ? af : en);
}

// Compares against the scope captured in the constructor, so once that scope has lapsed the dialog
// refuses requests, choices and confirmation. cancel() does not ask, so the dialog can still be
// closed.
bool EvaluationReplacementDialog::current() const {
    return scope_ && scope_->current();
}

QString EvaluationReplacementDialog::labelLine(const QString& label,
                                               const std::optional<QString>& value) {
    return label + QStringLiteral(": ") + value.value_or(QStringLiteral("—"));
}

void EvaluationReplacementDialog::reload() {
    if (loading_ || !current())
        return;
    async::detach(kEvaluationReplacementDialogLog, _load());
}

// A card hands over its position, not its evaluation, so the index is checked against the list as
// it is now: _load() or _scopeChanged() may have replaced or emptied items_. While a preview is
// shown another choice is ignored until chooseDifferent() clears it.
void EvaluationReplacementDialog::choose(int index) {
    if (loading_ || !current() || preview_ || index < 0 || index >= items_.size())
        return;
    async::detach(kEvaluationReplacementDialogLog, _select(items_[index].evaluationSlug));
}

// Drops the preview and keeps items_, so the list returns without another remote call.
void EvaluationReplacementDialog::chooseDifferent() {
    if (loading_ || !current())
        return;
    preview_.reset();
    render();
}

// Needs a loaded preview, since the slug and the fingerprint of the replacement are both taken
// from it. The confirmation id is a fresh UUID in its 36-character form without braces.
void EvaluationReplacementDialog::confirm() {
    if (loading_ || !current() || !preview_ || closed_)
        return;
    EvaluationReplacement r{preview_->item.evaluationSlug, preview_->replacementFingerprint,
                            QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Set before the callback runs, so a second click or a late answer finds the dialog already
    // closed and onClose is called no more than once.
    closed_ = true;
    if (onClose)
        onClose(r);
}

// Works while a request is running or after the scope has lapsed, unlike the other operations, so
// the user can leave at any time. An answer that arrives afterwards stops at the closed_ check in
// _load() or _select().
void EvaluationReplacementDialog::cancel() {
    if (closed_)
        return;
    closed_ = true;
    if (onClose)
        onClose(std::nullopt);
}

// The list and the preview belong to the account they were loaded for, so both are dropped before
// drawing. With current() false render() also hides the reload button, and the message asks the
// user to reopen the assessment instead.
void EvaluationReplacementDialog::_scopeChanged() {
    if (closed_)
        return;
    preview_.reset();
    items_.clear();
    error_ = t("The account changed. Reopen this assessment.",
               "Die rekening het verander. Maak die evaluasie weer oop.");
    render();
}

bool EvaluationReplacementDialog::beginRequest() {
    if (!current())
        return false;
    // Raised before the remote call, so that reload(), choose(), chooseDifferent() and confirm()
    // turn away clicks while an answer is pending. The method does not test loading_ itself; those
    // callers do.
    loading_ = true;
    error_.reset();
    render();
    return true;
}

async::OwnedTask EvaluationReplacementDialog::_load() {
    // Guarded: nothing starts while the dialog is not current, and a late answer is dropped.
    if (!beginRequest())
        co_return;
    std::shared_ptr<CorvantaStudentApi> api = api_;
    const QString learner = session_.studentId();
    std::optional<EvaluationIndex> index;
    // The failure is kept and handled after the try block, so that success and failure go through
    // the same checks of closed_ and current() below.
    std::exception_ptr failure;
    try {
        auto listing = api->list(learner);
        index = co_await std::move(listing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_)
        co_return;
    // A failed reload leaves items_ as it was. When the scope has lapsed the failure is not shown,
    // so the message set by _scopeChanged() stays in place.
    if (failure && current())
        error_ = failureText(failure);
    if (index && current()) {
        // An unlinked session has an empty string here and gets the whole list. For a session
        // linked to "e2" a listing of e1, e2 and e3 is cut down to e2, and to nothing if e2 is not
        // in it.
        const QString linked = session_.remoteEvaluationSlug().value_or(QString());
        items_.clear();
        for (const StudentEvaluation& e : index->items) {
            // A session already linked can only update its own evaluation.
            if (linked.isEmpty() || e.evaluationSlug == linked)
                items_.append(e);
        }
        // The new list may no longer hold the evaluation that was previewed, so the user starts
        // again from the choice.
        preview_.reset();
    }
    // Cleared on success, on failure and when the scope lapsed, otherwise the progress bar would
    // run on and the buttons stay disabled.
    loading_ = false;
    render();
}

// The slug is taken by value because items_, where choose() found it, can be emptied while the
// answer is awaited. A preview moves the dialog to its second step; a failure leaves it on the
// list with the error above.
async::OwnedTask EvaluationReplacementDialog::_select(QString evaluationSlug) {
    if (!beginRequest())
        co_return;
    std::shared_ptr<CorvantaStudentApi> api = api_;
    const QString learner = session_.studentId();
    std::optional<EvaluationReplacementPreview> preview;
    std::exception_ptr failure;
    try {
        auto asked = api->previewReplacement(learner, evaluationSlug);
        preview = co_await std::move(asked);
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_)
        co_return;
    if (failure && current())
        error_ = failureText(failure);
    if (preview && current())
        preview_ = preview;
    loading_ = false;
    render();
}

// Rethrows the stored exception to find out its type. A StudentApiFailure gets a message chosen by
// its status and code in the session's language; anything else is logged and shown as a general
// text.
QString EvaluationReplacementDialog::failureText(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const StudentApiFailure& e) {
        return evaluationActionMessage(e.statusCode(), e.code(), af_);
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] the replacement choice failed: ") +
                 logErrorText(std::current_exception()));
    }
    return t("Could not load evaluations. Try again.",
             "Kon nie die evaluasies laai nie. Probeer weer.");
}

// Having a preview is what selects the second step; no separate step number is kept. Running it
// twice with the same state gives the same view.
void EvaluationReplacementDialog::render() {
    const bool confirming = preview_.has_value();
    const bool now = current();
    title_->setText(
        confirming
            ? t("Replace this report’s results?", "Vervang hierdie verslag se resultate?")
            : t("Choose an existing Corvanta evaluation", "Kies ’n bestaande Corvanta-evaluasie"));
    progress_->setVisible(loading_);
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));

    // takeAt() hands over the layout item, which has to be deleted here. Its widget goes through
    // deleteLater() because choose() renders from within the click of a card that is itself being
    // removed.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!confirming && !loading_) {
        bodyLayout_->addWidget(
            wrapped(t("Choose the report to update with this saved assessment. Nothing changes "
                      "until you confirm.",
                      "Kies die verslag wat jy met hierdie gestoorde assessering wil bywerk. Niks "
                      "word verander totdat jy bevestig nie."),
                    body_, QStringLiteral("replacement-intro")));
        // With an error showing, an empty list says nothing about what exists remotely, so this
        // text is left out.
        if (items_.isEmpty() && !error_)
            bodyLayout_->addWidget(
                wrapped(t("No eligible Corvanta evaluation is available. Your Tessaly assessment "
                          "is still saved.",
                          "Geen geskikte Corvanta-evaluasie is beskikbaar nie. Jou "
                          "Tessaly-assessering bly gestoor."),
                        body_, QStringLiteral("replacement-empty")));
        for (int i = 0; i < items_.size(); ++i) {
            const StudentEvaluation& e = items_[i];
            auto* card = new QPushButton(body_);
            card->setObjectName(QStringLiteral("replacement-item-%1").arg(i));
            card->setText(e.name + u'\n' + t("Grade ", "Graad ") + gradeText(e.grade) +
                          QStringLiteral("   ›"));
            card->setStyleSheet(QStringLiteral(
                "QPushButton { text-align: left; padding: 10px 14px; border-radius: 10px; "
                "border: 1px solid #d0d9e2; background: #f8fafc; color: #1b2a3a; }"));
            // The captured position matches items_ because the cards are built anew whenever the
            // list changes and render() runs.
            connect(card, &QPushButton::clicked, this, [this, i] { choose(i); });
            bodyLayout_->addWidget(card);
        }
    }
    if (confirming) {
        const StudentEvaluation& item = preview_->item;
        bodyLayout_->addWidget(heading(item.name, body_, QStringLiteral("replacement-name")));
        bodyLayout_->addWidget(wrapped(t("Grade ", "Graad ") + gradeText(item.grade), body_,
                                       QStringLiteral("replacement-grade")));
        bodyLayout_->addWidget(
            heading(t("Current results in Corvanta", "Huidige resultate in Corvanta"), body_,
                    QStringLiteral("replacement-current")));
        QStringList currentLines;
        // The current side lists every field, with a dash where the report has no value. The new
        // side below leaves out fields the assessment does not supply, so the two blocks can
        // differ in length.
        for (const CorvantaField& f : corvantaFields())
            currentLines << labelLine(f.label, item.fieldText(f.key));
        bodyLayout_->addWidget(
            wrapped(currentLines.join(u'\n'), body_, QStringLiteral("replacement-current-lines")));
        auto* line = new QFrame(body_);
        line->setFrameShape(QFrame::HLine);
        bodyLayout_->addWidget(line);
        bodyLayout_->addWidget(heading(t("Will be replaced with:", "Word vervang met:"), body_,
                                       QStringLiteral("replacement-new")));
        bodyLayout_->addWidget(wrapped(evaluationSubmissionName(session_), body_,
                                       QStringLiteral("replacement-submission-name")));
        const Json fields = EvaluationRemoteApi::assessmentPreviewFields(session_);
        const QStringList unassessed = basicSkillsUnassessedFields(session_);
        QStringList newLines;
        for (const CorvantaField& f : corvantaFields()) {
            if (!fields.contains(json::toStd(f.key)))
                continue;
            // Tested before the number is read: a skill that was not assessed is described in
            // words, so that its 0 is not taken for a score.
            if (unassessed.contains(f.key))
                newLines << labelLine(f.label, t("Not tested (0 with an explanation in Corvanta)",
                                                 "Nie getoets nie (0 met ’n verduideliking in "
                                                 "Corvanta)"));
            else
                newLines << labelLine(f.label, jsonText(fields, f.key));
        }
        bodyLayout_->addWidget(
            wrapped(newLines.join(u'\n'), body_, QStringLiteral("replacement-new-lines")));
        bodyLayout_->addWidget(wrapped(
            t("This updates the results and report information in the selected Corvanta report. "
              "Links to that report will show the new results. Your saved Tessaly assessments "
              "remain available. This does not create a separate Corvanta report.",
              "Die resultate en verslaginligting in hierdie Corvanta-verslag sal bygewerk word. "
              "Skakels na dié verslag sal die nuwe resultate wys. Jou gestoorde "
              "Tessaly-assesserings bly behoue. Dit skep nie ’n aparte Corvanta-verslag nie."),
            body_, QStringLiteral("replacement-explanation")));
    }
    different_->setVisible(confirming);
    different_->setEnabled(!loading_ && now);
    // Offered after a failed request while the scope still holds. Without an error there is
    // nothing to retry, and after a change of account a reload would be refused.
    reload_->setVisible(error_.has_value() && now);
    reload_->setEnabled(!loading_);
    replace_->setVisible(confirming);
    replace_->setEnabled(!loading_ && now);
}

QCoro::Task<std::optional<EvaluationReplacement>>
chooseEvaluationReplacement(QWidget* context, EvaluationSession session,
                            std::shared_ptr<CorvantaStudentApi> api,
                            std::shared_ptr<api::SessionScopeLink> scope) {
    auto* dialog =
        new EvaluationReplacementDialog(std::move(session), std::move(api), std::move(scope));
    auto* layer = new EvaluationCardLayer(context, evaluationDialogOptions(true), dialog, 600);
    // Shared by this coroutine and the callback, so the value stays valid for whichever of them
    // ends last.
    auto chosen = std::make_shared<std::optional<EvaluationReplacement>>();
    QPointer<EvaluationCardLayer> l(layer);
    // Stores the choice before finishing the layer, because finishing is what lets the wait below
    // complete and read it. The layer is held weakly in case it is gone by the time the dialog
    // reports.
    dialog->onClose = [l, chosen](std::optional<EvaluationReplacement> r) {
        *chosen = std::move(r);
        if (l)
            l->finish(chosen->has_value() ? 1 : 0);
    };
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(wait);
    std::optional<EvaluationReplacement> result;
    // An empty answer or 0 leaves the result empty; 1 is passed when a replacement was stored.
    if (answer == 1)
        result = *chosen;
    co_return result;
}

} // namespace tessaly::evaluation
