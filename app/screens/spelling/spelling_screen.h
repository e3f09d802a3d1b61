#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/features/spelling/spelling_services.h"
#include "app/features/spelling/state/spelling_session.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedWidget;

namespace tessaly::shared {
class AppVideoController;
}

namespace tessaly::spelling {

// The route's arguments read as the test needs them; no session without a story.
struct SpellingRouteArguments {
    std::optional<SpellingSessionArgs> session;
    std::optional<play::SectionCompletion> onSectionCompleted;
};
SpellingRouteArguments readSpellingArguments(const QVariantMap& arguments);

// The map the page closes with: the counts, whether the redo round ran and the wrong items.
// A reward run reports its first round from the journalled answers; any other run the round
// on show.
QVariantMap spellingCompletionPayload(const SpellingSessionState& state,
                                      const QStringList& rewardAnswers, bool rewarded);

// The result clip for a score: happy from 70 % up; an empty round counts as 0 of 1.
QString spellingResultVideo(const QList<bool>& results);

// Page texts are Afrikaans for "afrikaans", "af" and "afr"; the word feedback for any language
// beginning with "af".
bool spellingPageAfrikaans(const QString& language);
bool spellingFeedbackAfrikaans(const QString& language);

// The flash-and-type spelling test of "/spelling": the flashed word, the typed answer, its
// feedback, then the results with a looping clip, the redo of the tricky words and the way
// back to the lesson, which closes the page with the completion payload.
class SpellingScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAnswerNotSaved =
        QStringLiteral("Your answer could not be saved. Please retry before continuing.");
    static inline const QString kSectionPending =
        QStringLiteral("Section save pending. Return to the lesson to retry.");

    SpellingScreen(std::shared_ptr<const SpellingServices> services, QVariantMap arguments,
                   QWidget* parent = nullptr);
    ~SpellingScreen() override;

    SpellingSessionController* session() const { return controller_; }
    bool afrikaans() const { return afrikaans_; }
    // The clip on the results, once its player is ready.
    const std::shared_ptr<shared::AppVideoController>& video() const { return video_; }
    QString videoAsset() const { return videoAsset_; }
    int sectionReports() const { return sectionReports_; }
    bool feedbackOpen() const { return feedbackOpen_; }
    // The back action: during loading and the test the page closes without a value; on the
    // results it goes back to the lesson.
    void requestBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void stateChanged();
    void rebuild();
    QString viewKey() const;
    QWidget* titleBar(const QString& title);
    QWidget* buildTest();
    QWidget* buildResults();
    QWidget* centred(const QString& text, const QString& name);
    QCoro::Task<void> submitFromPanel();
    async::OwnedTask afterSubmit(SpellingSubmitResult result);
    async::OwnedTask reportSection();
    async::OwnedTask prepareVideo();
    async::OwnedTask backToLesson(bool awaitCompletion);
    void notice(const QString& text);
    QString t(const char* english, const char* afrikaans) const;

    std::shared_ptr<const SpellingServices> services_;
    SpellingRouteArguments args_;
    bool afrikaans_ = false;
    bool feedbackAfrikaans_ = false;
    SpellingSessionController* controller_ = nullptr;
    std::optional<SpellingSessionState> seen_;
    bool reporting_ = false;
    int sectionReports_ = 0;
    std::optional<QString> sectionMessage_;
    std::optional<gamification::SectionRewardFeedback> sectionFeedback_;
    std::shared_ptr<shared::AppVideoController> video_;
    QString videoAsset_;
    bool preparingVideo_ = false;
    bool feedbackOpen_ = false;
    bool leaving_ = false;
    QString shownKey_;
    QStackedWidget* body_ = nullptr;
    QPointer<QWidget> page_;
};

} // namespace tessaly::spelling
