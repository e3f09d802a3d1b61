#pragma once

#include "app/core/owned_task.h"
#include "app/features/onboarding/registration_flow_controller.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::parent {
class ParentTenantService;
}

namespace tessaly::onboarding {

// What the registration screens use, built once by the composition root. Every entry is
// required except parentTenantService (none: the directory opens without one).
struct RegistrationServices {
    std::shared_ptr<CorvantaRegistrationRepository> repository;
    // Hands an address to the browser; true when it opened.
    std::function<QCoro::Task<bool>(QUrl)> openInBrowser;
    // The main gateway bearer (TokenStore::readToken) and the validity gate's rejected flag.
    std::function<QCoro::Task<std::optional<QString>>()> readMainBearer;
    std::function<bool()> sessionRejected;
    // The learning-world directory's service.
    std::function<std::shared_ptr<parent::ParentTenantService>()> parentTenantService;
    // Loads the gateway session and routes to the role's screen from the given context.
    std::function<QCoro::Task<void>(QWidget* context)> bootstrapAndRoute;

    // Throws std::invalid_argument naming the first missing entry.
    void check() const;
};

// The registration screens' services in the screen context.
inline constexpr ui::ScreenServiceKey<RegistrationServices> kRegistrationServices{"registration"};

// "/chatBotRegister": the four steps of the guided registration over one flow controller.
class CorvantaRegistrationFlowScreen : public QWidget {
    Q_OBJECT
public:
    explicit CorvantaRegistrationFlowScreen(std::shared_ptr<const RegistrationServices> services,
                                            QWidget* parent = nullptr);
    ~CorvantaRegistrationFlowScreen() override;

    CorvantaRegistrationFlowController& controller() const { return *controller_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct StudentCard;

    QWidget* buildLocationStep();
    QWidget* buildParentStep();
    QWidget* buildStudentsStep();
    QWidget* buildReviewStep();
    StudentCard* cardFor(const StudentRegistrationModel& learner);
    void render();
    void renderStudents();
    void syncControllers();
    async::OwnedTask lookup();
    async::OwnedTask openWebForm();
    void showNotice(const QString& text);

    std::shared_ptr<const RegistrationServices> services_;
    CorvantaRegistrationFlowController* controller_;
    QVariantAnimation* background_;

    QPushButton* backButton_;
    QLabel* stepTitle_;
    QProgressBar* progress_;
    QStackedWidget* steps_;
    // The five parent fields; the phone text is shown by both phone fields.
    QLineEdit* name_;
    QLineEdit* surname_;
    QLineEdit* email_;
    QLineEdit* confirmEmail_;
    QLineEdit* phone_;
    QLineEdit* locationPhone_;
    std::map<QString, QLabel*> errorLabels_; // by error key
    QLabel* locationPhoneError_;
    QPushButton* findButton_;
    QLabel* lookupError_;
    QFrame* franchiseBanner_;
    QLabel* franchiseName_;
    QLabel* franchiseUrl_;
    QPushButton* continueToParent_;
    QLabel* studentsGlobal_;
    QVBoxLayout* cardsColumn_;
    std::map<QString, std::unique_ptr<StudentCard>> cards_; // by learner id; owns the cards
    QWidget* reviewBody_;
    QLabel* reviewMissing_;
    QPushButton* reviewMissingBack_;
    QLabel* reviewFranchise_;
    QLabel* reviewUrl_;
    QLabel* reviewParent_;
    QLabel* reviewStudents_;
    QCheckBox* approval_;
    QLabel* approvalError_;
    bool syncing_ = false;
};

// The bar under the application screen that leads back into the application to sign in.
class RegistrationReturnActions : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationReturnActions(std::shared_ptr<const RegistrationServices> services,
                                       QWidget* parent = nullptr);
    bool busy() const { return busy_; }

private:
    async::OwnedTask signIn();
    void setBusy(bool on);

    std::shared_ptr<const RegistrationServices> services_;
    QPushButton* button_;
    bool busy_ = false;
};

// "Centre application": the franchise's page goes to the browser; the entered details stay here
// to be viewed or copied.
class CorvantaApplicationWebViewScreen : public QWidget {
    Q_OBJECT
public:
    CorvantaApplicationWebViewScreen(RegistrationDraftModel draft,
                                     std::shared_ptr<const RegistrationServices> services,
                                     QWidget* parent = nullptr);

    const RegistrationDraftModel& draft() const { return draft_; }
    // The text put on the clipboard: the autofill object indented by two spaces.
    QString detailsJson() const;

private:
    async::OwnedTask openBrowser();
    void showDetailsSheet();
    void copyAllDetails();
    void showNotice(const QString& text);

    RegistrationDraftModel draft_;
    std::shared_ptr<const RegistrationServices> services_;
    QFrame* sheet_ = nullptr;
};

// The draft the application screen is pushed with.
inline constexpr ui::ScreenArgumentKey<RegistrationDraftModel> kApplicationDraft{"draft"};

// Registers "CorvantaRegistrationFlowScreen" and, pushed by name,
// "CorvantaApplicationWebViewScreen" (by the flow, with kApplicationDraft); their services come
// from the context (kRegistrationServices). The return bar pushes "ParentTenantDirectoryScreen",
// registered with the learning worlds.
void registerRegistrationScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::onboarding
