#pragma once

#include "app/api/session_links.h"
#include "app/core/owned_task.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/ui/screen_registry.h"
#include "app/ui/target_key.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::evaluation {

class CorvantaStudentApi;
class EvaluationNotifier;
class EvaluationScope;

// What the results screen sends with besides the journey's services: the learner-evaluations
// client (made at first use), the scope revision, the legacy centre web site the linked report
// opens on and the host's URL launcher.
struct EvaluationSendServices {
    std::function<std::shared_ptr<CorvantaStudentApi>()> corvantaApi;
    std::shared_ptr<api::SessionScopeLink> scope;
    QString legacyWebBaseUrl;
    // False when the address could not be handed to any application.
    std::function<bool(const QUrl&)> openUrl;

    // Throws std::invalid_argument naming the first one missing.
    void check() const;
};
inline constexpr ui::ScreenServiceKey<EvaluationSendServices> kEvaluationSendServices{
    "evaluationSend"};

// The address of a linked report's page on the legacy web site; none when the slug is blank or
// cannot be one path segment.
std::optional<QString> evaluationPageAddress(const QString& webBase, const QString& slug);

// The review of one finished evaluation and its sending to Corvanta. Bound (from the journey,
// with the notifier's key) it shows the notifier's session and sends through it; standalone it
// shows its own copy and sends through the sync service over the local store.
class EvaluationResultsScreen : public QWidget {
    Q_OBJECT
public:
    EvaluationResultsScreen(std::shared_ptr<const EvaluationJourneyServices> journey,
                            std::shared_ptr<const EvaluationSendServices> send,
                            EvaluationSession session,
                            std::optional<EvaluationSessionArgs> args = std::nullopt,
                            QWidget* parent = nullptr);
    ~EvaluationResultsScreen() override;

    // What the screen is at now.
    EvaluationSession shownSession() const;
    bool busy() const { return busy_; }
    bool sending() const { return sending_; }
    bool checking() const { return checking_; }
    bool checkingShown() const { return checking_ || (busy_ && !sending_); }
    const std::optional<QString>& message() const { return message_; }
    std::optional<bool> remoteKnown() const { return remoteKnown_; }
    bool current() const;
    bool linked() const;
    std::optional<QString> pageAddress() const;
    QString snackText() const;

    // The buttons' operations.
    void pressSend();
    void refreshCheck();
    void openReport();
    void goBack();

    // The coach-mark targets: the top card, the evaluation summary and the save panel.
    const onboarding::TargetKey& topCardKey() const { return topKey_; }
    const onboarding::TargetKey& summaryKey() const { return summaryKey_; }
    const onboarding::TargetKey& savePanelKey() const { return panelKey_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    async::OwnedTask _checkCorvanta();
    async::OwnedTask _handleGenerateAndSync(EvaluationSession session, bool replace);
    async::OwnedTask _openCorvantaPage(QString address);
    async::OwnedTask _coachmarks(int action);
    QCoro::Task<EvaluationSession> named(EvaluationSession session);
    std::shared_ptr<CorvantaStudentApi> corvanta();
    void scopeChanged();
    void snack(const QString& text);
    void refresh();
    QWidget* buildContent(const EvaluationSession& s);
    QWidget* buildSavePanel(const EvaluationSession& s, QWidget* parent);
    QString t(const char* en, const char* af) const;
    bool af() const;

    std::shared_ptr<const EvaluationJourneyServices> journey_;
    std::shared_ptr<const EvaluationSendServices> send_;
    EvaluationSession opened_;
    std::optional<EvaluationSessionArgs> args_;
    std::optional<EvaluationSession> standaloneSession_;
    std::shared_ptr<EvaluationNotifier> notifier_;
    std::shared_ptr<CorvantaStudentApi> corvantaApi_;
    std::unique_ptr<EvaluationScope> scope_;
    bool busy_ = false;
    bool sending_ = false;
    bool checking_ = false;
    std::optional<QString> message_;
    std::optional<bool> remoteKnown_;
    bool accountChanged_ = false;

    onboarding::TargetKey topKey_;
    onboarding::TargetKey summaryKey_;
    onboarding::TargetKey panelKey_;

    QStackedWidget* views_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QLabel* changedText_ = nullptr;
    ui::SnackBarHost* snackBar_ = nullptr;
};

// Registers the results screen (pushed only): with the session and, bound, the notifier's key.
void registerEvaluationResultsScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::evaluation
