/*
 * Holds the state and widgets of a form that edits one story, and lets callers read both. The
 * constructor takes a StoryEditorInput, kept in input_; its existing and builtInOverride fields,
 * together with the separate override_ flag, decide which mode the form reports. Saving,
 * importing, loading and the dialogs are coroutines that return an OwnedTask, so they can pause
 * while the event loop runs, and isSaving, isImporting and isLoading show flags kept beside them.
 * Callers get the draft's questions as a read-only list and the input widgets as plain pointers.
 */
#pragma once

#include "app/core/owned_task.h"
#include "app/features/stories/centre_story_records.h"
#include "app/features/stories/story_screen_services.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

// Forward declarations are enough here because the class holds these widgets by pointer; code that
// calls into one of them must include its Qt header itself.
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessaly::stories {

// What the story builder opens the editor with.
struct StoryEditorInput {
    // These four are plain text and may be empty: the screen factory passes an empty string for an
    // option that is absent or not a string.
    QString franchiseId;
    QString language;
    QString level;
    QString grade;
    std::optional<CentreStoryMeta> existing; // none: a new story
    // Independent of existing: both can be set, and then the built-in tools show while the story
    // still counts as one being edited.
    bool builtInOverride = false;
};

// Where centre staff write or change a story: its setup, text, spelling words and questions,
// filled by hand, from picked files or from a built-in story it then overrides. A save checks
// the draft, may pass soft warnings, hands everything to the store and closes with where the
// story went; the back button closes without saving and without asking.
class StoryEditorScreen : public QWidget {
    Q_OBJECT
public:
    StoryEditorScreen(std::shared_ptr<const StoryScreenServices> services, StoryEditorInput input,
                      QString languageCode = {}, QWidget* parent = nullptr);

    // Depends on how the screen was opened, not on what has been typed since: it looks at the
    // input's existing record alone.
    bool isEditingExisting() const { return input_.existing.has_value(); }
    // Either source is enough: the screen was opened for an override, or override_ has been set on
    // the screen itself. With builtInOverride false and override_ true, the tools show.
    bool showsBuiltInTools() const { return input_.builtInOverride || override_; }
    // True for a new story with the built-in tools showing. Opened with builtInOverride and no
    // existing story it is true; with the same flag and an existing story it is false, though
    // showsBuiltInTools stays true.
    bool isBuiltInSelectionMode() const { return showsBuiltInTools() && !isEditingExisting(); }
    QString levelLabel() const;

    // This accessor and the others below that return a reference point into the screen's own
    // members. They show later changes and end with the screen, so copy the value if it must
    // outlast either, above all across a co_await.
    const QString& language() const { return language_; }
    const QString& level() const { return level_; }
    bool isSaving() const { return saving_; }
    bool isImporting() const { return importing_; }
    bool isLoading() const { return loading_; }
    bool isOverride() const { return override_; }
    // No value and an empty string are different answers here, so test has_value() before using
    // the text.
    const std::optional<QString>& sourceStory() const { return source_; }
    const QStringList& builtInOptions() const { return builtInOptions_; }
    const std::optional<QString>& selectedBuiltInStory() const { return selectedBuiltIn_; }
    const QList<CentreStoryQuestion>& questions() const { return questions_; }
    // The built-in story the source-file tools act on.
    std::optional<QString> currentBuiltInStory() const;

    // The screen's own widgets, handed out for reading and driving the form. They are QObjects
    // tied to the screen's lifetime, so callers must not delete them or keep the pointers after it
    // closes.
    QLineEdit* nameField() const { return name_; }
    QLineEdit* gradeField() const { return grade_; }
    QPlainTextEdit* storyField() const { return story_; }
    QPlainTextEdit* spellingField() const { return spelling_; }
    QPlainTextEdit* noteField() const { return note_; }
    QComboBox* languageChoice() const { return languageBox_; }
    QComboBox* levelChoice() const { return levelBox_; }
    QComboBox* builtInChoice() const { return builtInBox_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* uploadButton() const { return upload_; }

    async::OwnedTask saveStory();
    async::OwnedTask importFiles();
    // The question dialog for a new question (none) or the one at the index.
    async::OwnedTask editQuestion(std::optional<int> index);
    void removeQuestion(int index);
    async::OwnedTask loadBuiltInStoryOptions();
    // The options again 32 ms later, while the screen is still there.
    void queueBuiltInStoryOptionsReload();
    async::OwnedTask importSelectedBuiltInStory();
    async::OwnedTask showBuiltInSourceFiles();
    async::OwnedTask showEditorHelp();

private:
    async::OwnedTask loadExisting();
    void chooseLanguage(const QString& language);
    void chooseLevel(const QString& level);
    bool validateForm();
    void render();
    void renderPicker();
    void renderQuestions();
    void showNotice(const QString& text);
    QString text(const char* key) const;
    // The path is taken by value in these three because a coroutine can resume after the caller's
    // string has gone; a reference could dangle by then.
    async::OwnedTask copySourcePath(QString path);
    async::OwnedTask revealSourceFile(QString path);
    async::OwnedTask openSourceFile(QString path);

    // Shared and const: the screen keeps the services alive for as long as it holds them, and
    // cannot replace their members.
    std::shared_ptr<const StoryScreenServices> services_;
    StoryEditorInput input_;
    QString language_ = QStringLiteral("English");
    // The level is text, not a number, so it compares as a string: "1" and "01" would be two
    // levels.
    QString level_ = QStringLiteral("1");
    bool saving_ = false;
    bool importing_ = false;
    bool loading_ = false;
    bool override_ = false;
    std::optional<QString> source_;
    QStringList builtInOptions_;
    std::optional<QString> selectedBuiltIn_;
    bool loadingBuiltIns_ = false;
    int builtInLoads_ = 0;
    QList<CentreStoryQuestion> questions_;

    // The widget pointers start as null so that none holds a stray address before the widget is
    // made. Nothing here frees them; deletion is left to Qt's parent and child ownership.
    QPushButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* help_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* setupHeading_ = nullptr;
    QLabel* storyLine_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QLabel* gradeLabel_ = nullptr;
    QLineEdit* grade_ = nullptr;
    QWidget* choices_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    QComboBox* languageBox_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    QComboBox* levelBox_ = nullptr;
    QFrame* picker_ = nullptr;
    QLabel* pickerTitle_ = nullptr;
    QProgressBar* pickerBusy_ = nullptr;
    QLabel* pickerEmpty_ = nullptr;
    QWidget* pickerChoice_ = nullptr;
    QLabel* builtInLabel_ = nullptr;
    QComboBox* builtInBox_ = nullptr;
    QLabel* pickerHint_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* loadBuiltIn_ = nullptr;
    QLabel* overrideNotice_ = nullptr;
    QPushButton* undo_ = nullptr;
    QLabel* contentHeading_ = nullptr;
    QPushButton* upload_ = nullptr;
    QLabel* storyLabel_ = nullptr;
    QPlainTextEdit* story_ = nullptr;
    QLabel* storyError_ = nullptr;
    QLabel* spellingLabel_ = nullptr;
    QPlainTextEdit* spelling_ = nullptr;
    QLabel* spellingHint_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* noteHint_ = nullptr;
    QLabel* questionsHeading_ = nullptr;
    QPushButton* addQuestion_ = nullptr;
    QVBoxLayout* questionList_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace tessaly::stories
