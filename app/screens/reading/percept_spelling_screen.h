#pragma once

#include "app/core/owned_task.h"
#include "app/features/reading/perception_services.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedWidget;
class QLabel;

namespace tessaly::gamification {
class SpellingRewardAttempt;
}
namespace tessaly::shared {
class AppVideoController;
}
namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::reading {

// What the perceptual spelling screens read of their route arguments.
struct PerceptSpellingArguments {
    bool hasStory = false;
    QString story;
    QString slug;
    std::optional<QString> sessionId;
    std::shared_ptr<gamification::SpellingRewardAttempt> attempt;
    int flashMs = 600;
    QVariant language;

    static PerceptSpellingArguments read(const QVariant& arguments);
    // The learner's language: Afrikaans when "language" begins with "af".
    bool afrikaans() const;
};

// Words of a perceptual spelling list flashed one at a time and typed back; practice rounds of
// the missed words until all are right; one result row per run.
class PerceptSpellingScreen : public QWidget {
    Q_OBJECT
public:
    PerceptSpellingScreen(std::shared_ptr<const PerceptionServices> services, QVariant arguments,
                          QWidget* parent = nullptr);
    ~PerceptSpellingScreen() override;

    const PerceptSpellingArguments& arguments() const { return args_; }
    const QStringList& roundWords() const { return roundWords_; }
    const QStringList& listWords() const { return listWords_; }
    const QStringList& answers() const { return answers_; }
    const QList<bool>& results() const { return results_; }
    int index() const { return index_; }
    bool flashVisible() const { return flashVisible_; }
    bool awaitingInput() const { return awaitingInput_; }
    bool practiceRound() const { return practiceRound_; }
    bool submitting() const { return submitting_; }
    bool rowSaved() const { return rowSaved_; }
    bool showsResult() const;
    const std::optional<QString>& errorMessage() const { return error_; }
    // The asset of the result video asked for last; empty before.
    const QString& videoAsked() const { return videoAsked_; }
    OneShot& flashTimer() { return *timer_; }
    QString noticeText() const;

    // The answer panel's check: what a press of its button or Enter does.
    void submitTyped(const QString& text);
    // A back request: closes without a result during the rounds, with true on the result.
    void backRequested();

protected:
    enum class Kind { perceptual, sightWords };
    PerceptSpellingScreen(std::shared_ptr<const PerceptionServices> services, QVariant arguments,
                          Kind kind, QWidget* parent);
    virtual async::OwnedTask redoIncorrectWords();
    virtual async::OwnedTask finish();
    QCoro::Task<void> startPractice();
    // Writes the first round's row when the result view has not written it yet.
    QCoro::Task<void> saveFirstRoundIfNeeded();
    void closeWith(QVariant value);
    // A text of the screen in the learner's language.
    QString text(const char* key) const;

    Kind kind_;
    bool rowSaved_ = false;

private:
    void build();
    void initFromArgs();
    async::OwnedTask loadWords();
    void startFlashCycle();
    async::OwnedTask handleInputSubmit();
    // A run restored whole shows its result without a video.
    void showResultView(bool withVideo = true);
    async::OwnedTask prepareResultVideo(int right, int total);
    QCoro::Task<void> saveResult(int right, int total);
    async::OwnedTask saveResultInBackground(int right, int total);
    int firstRoundRight() const;
    void refresh();
    QWidget* buildRoundView();
    QWidget* buildResultView();
    QString title() const;

    std::shared_ptr<const PerceptionServices> services_;
    PerceptSpellingArguments args_;
    QStringList roundWords_;
    QStringList listWords_;
    QStringList answers_;
    QList<bool> results_;
    QList<bool> firstResults_;
    int index_ = 0;
    bool flashVisible_ = true;
    bool awaitingInput_ = false;
    bool practiceRound_ = false;
    bool submitting_ = false;
    bool resultShown_ = false;
    QString typed_;
    std::optional<QString> error_;
    OneShot* timer_;
    std::shared_ptr<shared::AppVideoController> video_;
    bool videoPreparing_ = false;
    QString videoAsked_;

    QStackedWidget* pages_ = nullptr;
    QWidget* holder_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    ui::SnackBarHost* snack_ = nullptr;
};

// The K.I.T.O.s sight words: the perceptual spelling with a redo question and its own titles.
class PerceptSpellingAdvancedScreen : public PerceptSpellingScreen {
    Q_OBJECT
public:
    PerceptSpellingAdvancedScreen(std::shared_ptr<const PerceptionServices> services,
                                  QVariant arguments, QWidget* parent = nullptr);

protected:
    async::OwnedTask redoIncorrectWords() override;
    async::OwnedTask finish() override;

private:
    // "back" or "same"; none when dismissed.
    QCoro::Task<std::optional<QString>> askRedoOption();
};

} // namespace tessaly::reading
