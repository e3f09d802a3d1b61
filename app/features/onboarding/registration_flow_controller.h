#pragma once

#include "app/features/onboarding/registration_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::onboarding {

enum class RegistrationFlowStep { location, parent, students, review };

struct ParentRegistrationModel {
    QString name;
    QString surname;
    QString email;
    QString confirmEmail;
    QString phoneNumber;

    Json toJson() const; // each value trimmed
};

struct StudentRegistrationModel {
    QString id; // fixed for the learner's life in the flow
    QString name;
    QString surname;
    QString playerLabel;

    Json toJson() const; // the id as it is, the rest trimmed
};

// What the flow hands to the application screen.
struct RegistrationDraftModel {
    FranchiseLookupResult franchise;
    ParentRegistrationModel parent;
    std::vector<StudentRegistrationModel> students;

    Json toAutofillJson() const;
};

using FieldErrors = std::map<QString, QString>;

struct CorvantaRegistrationFlowState {
    RegistrationFlowStep step = RegistrationFlowStep::location;
    ParentRegistrationModel parent;
    std::vector<StudentRegistrationModel> students;
    std::optional<FranchiseLookupResult> franchise;
    bool isLookupLoading = false;
    std::optional<QString> lookupError;
    FieldErrors fieldErrors;
    bool finalApprovalChecked = false;

    static CorvantaRegistrationFlowState initial(StudentRegistrationModel firstLearner);
    std::optional<QString> error(const QString& key) const;
};

// The guided registration's state and rules. Every operation publishes a whole new state
// (changed()); nothing is stored anywhere.
class CorvantaRegistrationFlowController : public QObject {
    Q_OBJECT
public:
    explicit CorvantaRegistrationFlowController(
        std::shared_ptr<CorvantaRegistrationRepository> repository, QObject* parent = nullptr);

    const CorvantaRegistrationFlowState& state() const { return state_; }

    // Never fails: a failure becomes lookupError.
    QCoro::Task<void> lookupNearestFranchise();
    void goToParentStep();
    void updateParentName(const QString& text);
    void updateParentSurname(const QString& text);
    void updateParentEmail(const QString& text);
    void updateParentConfirmEmail(const QString& text);
    void updateParentPhone(const QString& text);
    bool continueFromParentStep();
    void addStudent();
    void removeStudent(const QString& id);
    void updateStudentName(const QString& id, const QString& text);
    void updateStudentSurname(const QString& id, const QString& text);
    void updateStudentLabel(const QString& id, const QString& text);
    bool continueFromStudentsStep();
    void setFinalApproval(bool value);
    bool canOpenApplicationForm();
    std::optional<RegistrationDraftModel> buildDraft() const;
    void goBack();

    // The validation rules, for the screens' and tests' use.
    static std::optional<QString> validatePhone(const QString& phone);
    static FieldErrors validateParent(const ParentRegistrationModel& parent);
    static FieldErrors validateStudents(const std::vector<StudentRegistrationModel>& students);

Q_SIGNALS:
    void changed();

private:
    void publish(CorvantaRegistrationFlowState next);
    void updateParent(QString ParentRegistrationModel::*field, const QString& text,
                      const QString& errorKey, bool clearLocationPhoneError);
    // The field of the learner with the id; clears the error under "students.<id>.<fieldName>".
    void updateStudent(const QString& id, QString StudentRegistrationModel::*field,
                       const QString& text, const QString& fieldName);
    // Moves on to the step when there are no errors (clearing those under the prefix), else
    // shows the errors; says whether it moved.
    bool advanceIfValid(const FieldErrors& errors, const QString& clearedPrefix,
                        RegistrationFlowStep step);

    std::shared_ptr<CorvantaRegistrationRepository> repository_;
    CorvantaRegistrationFlowState state_;
};

} // namespace tessaly::onboarding
