/*
 * Holds the state of a guided registration (location, parent, students, review) and the rules for
 * moving between its steps. A change copies state_, edits the copy and hands it to publish(),
 * which swaps it in and emits changed(). Field errors share one map with dotted keys such as
 * parent.email or students.student_1.name, so an edit can drop a single key and a passed step can
 * drop a whole prefix. The franchise lookup is the one asynchronous operation; its result opens
 * the way to the parent step and is required by buildDraft().
 */
#include "app/features/onboarding/registration_flow_controller.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

namespace tessaly::onboarding {
namespace {

// An optional plus, one digit, then at least seven more characters that are digits, spaces or
// hyphens. Separators count towards the seven: "1234567" has six characters after its first digit
// and fails, while "123-4567" has seven and passes.
const QRegularExpression& phoneRegExp() {
    static const QRegularExpression re(QStringLiteral("^\\+?[0-9][0-9\\s\\-]{7,}$"));
    return re;
}

// Needs text without spaces on both sides of a single @ and a dot with text around it in the
// domain, so a bare host name is refused.
const QRegularExpression& emailRegExp() {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re;
}

// hasMatch() accepts a match anywhere in the text; it is the ^ and $ in the patterns that make
// this a test of the whole value.
bool matches(const QRegularExpression& re, const QString& text) {
    return re.match(text).hasMatch();
}

std::string trimmed(const QString& text) {
    return json::toStd(text.trimmed());
}

// erase() invalidates the iterator it is given, so the loop goes on from the one it returns and
// steps forward itself just when nothing was erased.
void clearPrefix(FieldErrors& errors, const QString& prefix) {
    for (auto it = errors.begin(); it != errors.end();)
        it = it->first.startsWith(prefix) ? errors.erase(it) : std::next(it);
}

// A key present in both maps takes the new message; keys found only in the target stay as they
// were.
void merge(FieldErrors& into, const FieldErrors& from) {
    for (const auto& [key, message] : from)
        into[key] = message;
}

const QString kStudentsPrefix = QStringLiteral("students.");

} // namespace

// The state keeps the text as it was typed. Trimming happens here and in the validators, so both
// judge and deliver the same value.
Json ParentRegistrationModel::toJson() const {
    return Json{{"name", trimmed(name)},
                {"surname", trimmed(surname)},
                {"email", trimmed(email)},
                {"confirmEmail", trimmed(confirmEmail)},
                {"phoneNumber", trimmed(phoneNumber)}};
}

Json StudentRegistrationModel::toJson() const {
    return Json{{"id", json::toStd(id)},
                {"name", trimmed(name)},
                {"surname", trimmed(surname)},
                {"playerLabel", trimmed(playerLabel)}};
}

Json RegistrationDraftModel::toAutofillJson() const {
    // Created as an array explicitly, so that a draft without students gives an empty list and not
    // null.
    Json list = Json::array();
    for (const auto& s : students)
        list.push_back(s.toJson());
    return Json{{"franchise", franchise.toJson()}, {"parent", parent.toJson()}, {"students", list}};
}

CorvantaRegistrationFlowState
CorvantaRegistrationFlowState::initial(StudentRegistrationModel firstLearner) {
    CorvantaRegistrationFlowState s;
    s.students.push_back(std::move(firstLearner));
    return s;
}

std::optional<QString> CorvantaRegistrationFlowState::error(const QString& key) const {
    const auto it = fieldErrors.find(key);
    if (it == fieldErrors.end())
        return std::nullopt;
    return it->second;
}

// The flow starts with one learner under the fixed id student_1 and an empty player label, which
// has to be filled in before the students step passes. Learners added later get a generated id and
// a ready label.
CorvantaRegistrationFlowController::CorvantaRegistrationFlowController(
    std::shared_ptr<CorvantaRegistrationRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)),
      state_(CorvantaRegistrationFlowState::initial({QStringLiteral("student_1"), {}, {}, {}})) {
    // Tests the member, since the parameter has been moved from by now.
    if (!repository_)
        throw std::invalid_argument("the registration flow needs its repository");
}

std::optional<QString> CorvantaRegistrationFlowController::validatePhone(const QString& phone) {
    const QString value = phone.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Phone number is required.");
    if (!matches(phoneRegExp(), value))
        return QStringLiteral("Enter a valid phone number with country code if possible.");
    return std::nullopt;
}

// Returns an empty map when the parent's data is valid. The keys are the same ones the
// updateParent... methods erase, which is how typing in a field removes its message.
FieldErrors CorvantaRegistrationFlowController::validateParent(const ParentRegistrationModel& p) {
    FieldErrors errors;
    // The length is taken after trimming, so a single letter surrounded by spaces is refused.
    if (p.name.trimmed().size() < 2)
        errors[QStringLiteral("parent.name")] = QStringLiteral("Enter a valid name.");
    if (p.surname.trimmed().size() < 2)
        errors[QStringLiteral("parent.surname")] = QStringLiteral("Enter a valid surname.");
    const QString email = p.email.trimmed();
    if (email.isEmpty() || !matches(emailRegExp(), email))
        errors[QStringLiteral("parent.email")] = QStringLiteral("Enter a valid email address.");
    const QString confirm = p.confirmEmail.trimmed();
    // An empty or malformed confirmation gets the "confirm" message in the else branch; the
    // mismatch message is kept for a well-formed one. Case is ignored, so the same address in
    // capitals matches.
    if (!confirm.isEmpty() && matches(emailRegExp(), confirm)) {
        if (confirm.compare(email, Qt::CaseInsensitive) != 0)
            errors[QStringLiteral("parent.confirmEmail")] =
                QStringLiteral("Email addresses do not match.");
    } else {
        errors[QStringLiteral("parent.confirmEmail")] =
            QStringLiteral("Confirm your email address.");
    }
    if (const auto phone = validatePhone(p.phoneNumber))
        errors[QStringLiteral("parent.phoneNumber")] = *phone;
    return errors;
}

FieldErrors CorvantaRegistrationFlowController::validateStudents(
    const std::vector<StudentRegistrationModel>& students) {
    FieldErrors errors;
    if (students.empty()) {
        // This key shares the "students." prefix, so it is cleared with the learners' errors once
        // the step passes.
        errors[QStringLiteral("students.global")] = QStringLiteral("Add at least one student.");
        return errors;
    }
    for (const auto& s : students) {
        // For the id student_1 the keys become students.student_1.name and so on, built the same
        // way as in updateStudent() and removeStudent().
        const QString base = kStudentsPrefix + s.id + u'.';
        if (s.name.trimmed().size() < 2)
            errors[base + QStringLiteral("name")] = QStringLiteral("Enter a valid name.");
        if (s.surname.trimmed().size() < 2)
            errors[base + QStringLiteral("surname")] = QStringLiteral("Enter a valid surname.");
        if (s.playerLabel.trimmed().isEmpty())
            errors[base + QStringLiteral("playerLabel")] =
                QStringLiteral("Enter a label for this player.");
    }
    return errors;
}

// The state is replaced before the signal goes out, so a slot that reads state() sees the new
// values.
void CorvantaRegistrationFlowController::publish(CorvantaRegistrationFlowState next) {
    state_ = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> CorvantaRegistrationFlowController::lookupNearestFranchise() {
    // The location step has no phone field of its own: it reads the parent's number but reports a
    // bad one under location.phone.
    const QString phone = state_.parent.phoneNumber.trimmed();
    const QString locationPhone = QStringLiteral("location.phone");
    if (const auto invalid = validatePhone(phone)) {
        auto next = state_;
        next.fieldErrors[locationPhone] = *invalid;
        next.lookupError.reset();
        publish(std::move(next));
        co_return;
    }
    {
        auto next = state_;
        next.fieldErrors.erase(locationPhone);
        next.isLookupLoading = true;
        next.lookupError.reset();
        publish(std::move(next));
    }
    // The controller may be destroyed while the lookup is suspended. self reveals that afterwards,
    // and the local shared_ptr keeps the repository alive until the call ends.
    QPointer<CorvantaRegistrationFlowController> self(this);
    const auto repository = repository_;
    std::optional<FranchiseLookupResult> found;
    QString failure;
    try {
        auto lookup = repository->lookupNearestFranchise(phone);
        found = co_await std::move(lookup);
    } catch (const ChatBotRegistrationFailure& e) {
        // The services' own failures carry a message meant for display and are shown as they are;
        // other exceptions are logged and get a general introduction.
        failure = e.message();
    } catch (...) {
        const auto error = std::current_exception();
        debugLog(QStringLiteral("[registration] lookup failed: ") + logErrorText(error));
        failure = QStringLiteral("Could not determine nearest franchise. ") + userErrorText(error);
    }
    if (!self)
        co_return; // the flow closed meanwhile
    // Copied afresh after the wait, so that edits made during the lookup survive. Reusing the copy
    // from before the suspension would undo them.
    auto next = state_;
    next.isLookupLoading = false;
    if (found) {
        next.franchise = std::move(found);
        next.lookupError.reset();
    } else {
        // A franchise found by an earlier lookup stays in place; the failure is recorded beside
        // it.
        next.lookupError = failure;
    }
    publish(std::move(next));
}

// Without a franchise this does nothing and emits no signal.
void CorvantaRegistrationFlowController::goToParentStep() {
    if (!state_.franchise)
        return;
    auto next = state_;
    next.step = RegistrationFlowStep::parent;
    clearPrefix(next.fieldErrors, QStringLiteral("location."));
    publish(std::move(next));
}

// The pointer to member picks the field to write, so the five setters share one path. An edit
// drops the field's error without validating again; that waits for continueFromParentStep().
void CorvantaRegistrationFlowController::updateParent(QString ParentRegistrationModel::*field,
                                                      const QString& text, const QString& errorKey,
                                                      bool clearLocationPhoneError) {
    auto next = state_;
    next.parent.*field = text;
    next.fieldErrors.erase(errorKey);
    if (clearLocationPhoneError)
        next.fieldErrors.erase(QStringLiteral("location.phone"));
    publish(std::move(next));
}

void CorvantaRegistrationFlowController::updateParentName(const QString& text) {
    updateParent(&ParentRegistrationModel::name, text, QStringLiteral("parent.name"), false);
}

void CorvantaRegistrationFlowController::updateParentSurname(const QString& text) {
    updateParent(&ParentRegistrationModel::surname, text, QStringLiteral("parent.surname"), false);
}

void CorvantaRegistrationFlowController::updateParentEmail(const QString& text) {
    updateParent(&ParentRegistrationModel::email, text, QStringLiteral("parent.email"), false);
}

void CorvantaRegistrationFlowController::updateParentConfirmEmail(const QString& text) {
    updateParent(&ParentRegistrationModel::confirmEmail, text,
                 QStringLiteral("parent.confirmEmail"), false);
}

// The number is shared with the location step, so its error there is dropped as well.
void CorvantaRegistrationFlowController::updateParentPhone(const QString& text) {
    updateParent(&ParentRegistrationModel::phoneNumber, text, QStringLiteral("parent.phoneNumber"),
                 true);
}

// Publishes in both cases. With errors the step stays and they are merged into the map; without
// errors the prefix is cleared and the step changes in the same publication, so listeners see one
// consistent state.
bool CorvantaRegistrationFlowController::advanceIfValid(const FieldErrors& errors,
                                                        const QString& clearedPrefix,
                                                        RegistrationFlowStep step) {
    auto next = state_;
    if (errors.empty()) {
        clearPrefix(next.fieldErrors, clearedPrefix);
        next.step = step;
        publish(std::move(next));
        return true;
    }
    merge(next.fieldErrors, errors);
    publish(std::move(next));
    return false;
}

bool CorvantaRegistrationFlowController::continueFromParentStep() {
    return advanceIfValid(validateParent(state_.parent), QStringLiteral("parent."),
                          RegistrationFlowStep::students);
}

void CorvantaRegistrationFlowController::addStudent() {
    auto next = state_;
    StudentRegistrationModel s;
    // A generated id does not depend on the list's size, so removing a learner and adding another
    // cannot bring back an id whose errors or edits belonged to someone else.
    s.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The size is read before the push, so the learner added to a list of one is labelled "Player
    // 2".
    s.playerLabel = QStringLiteral("Player %1").arg(next.students.size() + 1);
    next.students.push_back(std::move(s));
    publish(std::move(next));
}

void CorvantaRegistrationFlowController::removeStudent(const QString& id) {
    // The last learner cannot be removed, which keeps the list non-empty for the whole flow.
    if (state_.students.size() <= 1)
        return;
    auto next = state_;
    std::erase_if(next.students, [&](const StudentRegistrationModel& s) { return s.id == id; });
    // The closing dot limits the match to this learner's keys; an id that merely begins with the
    // same characters is left alone.
    clearPrefix(next.fieldErrors, kStudentsPrefix + id + u'.');
    publish(std::move(next));
}

// An id that matches no learner changes no text, but the state is still published.
void CorvantaRegistrationFlowController::updateStudent(const QString& id,
                                                       QString StudentRegistrationModel::*field,
                                                       const QString& text,
                                                       const QString& fieldName) {
    auto next = state_;
    for (auto& s : next.students)
        if (s.id == id)
            s.*field = text;
    next.fieldErrors.erase(kStudentsPrefix + id + u'.' + fieldName);
    publish(std::move(next));
}

void CorvantaRegistrationFlowController::updateStudentName(const QString& id, const QString& t) {
    updateStudent(id, &StudentRegistrationModel::name, t, QStringLiteral("name"));
}

void CorvantaRegistrationFlowController::updateStudentSurname(const QString& id, const QString& t) {
    updateStudent(id, &StudentRegistrationModel::surname, t, QStringLiteral("surname"));
}

void CorvantaRegistrationFlowController::updateStudentLabel(const QString& id, const QString& t) {
    updateStudent(id, &StudentRegistrationModel::playerLabel, t, QStringLiteral("playerLabel"));
}

bool CorvantaRegistrationFlowController::continueFromStudentsStep() {
    return advanceIfValid(validateStudents(state_.students), kStudentsPrefix,
                          RegistrationFlowStep::review);
}

void CorvantaRegistrationFlowController::setFinalApproval(bool value) {
    auto next = state_;
    next.finalApprovalChecked = value;
    // Unticking adds no error here; canOpenApplicationForm() raises it when the user tries to go
    // on.
    if (value)
        next.fieldErrors.erase(QStringLiteral("review.approval"));
    publish(std::move(next));
}

// This is more than a query: it sets or clears the approval error and publishes either way.
// Calling it from a slot directly connected to changed() would recurse without end.
bool CorvantaRegistrationFlowController::canOpenApplicationForm() {
    auto next = state_;
    next.fieldErrors.erase(QStringLiteral("review.approval"));
    const bool ok = next.finalApprovalChecked;
    if (!ok)
        next.fieldErrors[QStringLiteral("review.approval")] =
            QStringLiteral("Please confirm that all information is correct before continuing.");
    publish(std::move(next));
    return ok;
}

// Copies the current data without running the validators; the franchise is the one thing tested,
// because the draft cannot be formed without it.
std::optional<RegistrationDraftModel> CorvantaRegistrationFlowController::buildDraft() const {
    if (!state_.franchise)
        return std::nullopt;
    return RegistrationDraftModel{*state_.franchise, state_.parent, state_.students};
}

// Moves back one step and keeps the entered data and errors. At the location step there is nowhere
// to go, so it returns before publishing and no signal is emitted.
void CorvantaRegistrationFlowController::goBack() {
    auto next = state_;
    switch (state_.step) {
    case RegistrationFlowStep::review:
        next.step = RegistrationFlowStep::students;
        break;
    case RegistrationFlowStep::students:
        next.step = RegistrationFlowStep::parent;
        break;
    case RegistrationFlowStep::parent:
        next.step = RegistrationFlowStep::location;
        break;
    case RegistrationFlowStep::location:
        return;
    }
    publish(std::move(next));
}

} // namespace tessaly::onboarding
