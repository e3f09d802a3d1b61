#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/features/reading/comprehension_state.h"
#include "app/features/reading/reading_services.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessaly::gamification {
class SpellingRewardAttempt;
}
namespace tessaly::play {
class LessonProgressBar;
}

namespace tessaly::reading {

// The result dialog of a round: one panel, its actions chosen by keys or taps; closes with the
// chosen action's answer.
class ComprehensionDialog : public QDialog {
    Q_OBJECT
public:
    struct Action {
        QString label;
        QString glyph;
        QString answer;
    };
    struct Inputs {
        QString title;
        int correct = 0;
        int total = 0;
        QList<ReviewTile> tiles;
        QList<Action> actions;
        std::optional<gamification::SectionRewardFeedback> rewardFeedback;
        bool afrikaans = false;
    };
    ComprehensionDialog(Inputs inputs, QWidget* parent);

    int currentAction() const { return current_; }
    QString answer() const { return answer_; }
    void choose(int action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    void build();
    void askFocus();

    Inputs in_;
    int current_ = 0;
    QString answer_;
    QWidget* panel_ = nullptr;
};

// The story's questions, one a page: loads the question file (or the verified asset of a reward
// lesson), takes answers by tap or key, scores the first round, saves its row, offers a practice
// round of the wrong answers and closes with the result map.
class ComprehensionScreen : public QWidget {
    Q_OBJECT
public:
    ComprehensionScreen(std::shared_ptr<const ReadingServices> services, QVariantMap arguments,
                        QWidget* parent = nullptr);
    ~ComprehensionScreen() override;

    const ComprehensionUiController& answers() const { return *answers_; }
    bool loaded() const { return loaded_; }
    bool submitting() const { return submitting_; }
    bool dialogOpen() const { return dialogOpen_; }
    const std::optional<QString>& verificationMessage() const { return verification_; }
    // The asset the questions come from when no file is given.
    const QString& questionAsset() const { return asset_; }
    bool afrikaans() const { return afrikaans_; }
    // The load ended without a question: the page says so instead of waiting.
    bool questionsMissing() const { return loadEnded_ && answers_->state().questions.isEmpty(); }
    ComprehensionDialog* completionDialog() const { return dialog_; }
    const std::optional<QStringList>& recordedAnswers() const { return recorded_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    async::OwnedTask start();
    // The questions of the file (or of the asset when the file fails); none when neither reads.
    static QCoro::Task<std::optional<QList<stories::BgpQuestion>>> loadBgp(QString bgpPath,
                                                                           QString asset);
    void processBgpContent(const QList<stories::BgpQuestion>& questions);
    async::OwnedTask submitAnswers();
    QCoro::Task<void> saveResult(int score, int total);
    void returnToCaller(int correct, int total, bool practice);

    void selectOption(int question, const QString& letter, bool checkLock = true);
    void submitCurrentAnswer();
    void goNext();
    void goPrev();
    void moveHighlight(int delta);
    void requestKeyboardFocus();
    void notice(const QString& text, int ms);
    QString t(const char* english, const char* afrikaans) const;

    void buildPage();
    void rebuild();
    QWidget* buildQuestionPage(int index);

    std::shared_ptr<const ReadingServices> services_;
    QVariantMap args_;
    std::optional<db::LearnerRow> student_;
    QString slug_;
    QString story_;
    QString storyLabel_;
    std::optional<QString> sessionId_;
    std::shared_ptr<gamification::SpellingRewardAttempt> attempt_;
    std::optional<QString> verification_;
    std::optional<QStringList> recorded_;
    std::optional<int> firstScore_;
    std::optional<int> firstCount_;
    QVariantList wrongAnswers_;
    QString asset_;
    bool afrikaans_ = false;
    bool dialogOpen_ = false;
    bool submitting_ = false;
    bool loaded_ = false;
    bool loadEnded_ = false;
    bool isEvaluation_ = false;

    ComprehensionUiController* answers_;
    QPointer<ComprehensionDialog> dialog_;
    QStackedWidget* body_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* counter_ = nullptr;
    play::LessonProgressBar* progress_ = nullptr;
    QStackedWidget* pager_ = nullptr;
    QLabel* loading_ = nullptr;
    QLabel* missing_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* verificationLabel_ = nullptr;
    QList<QWidget*> pages_;
};

} // namespace tessaly::reading
