#pragma once

#include "app/core/owned_task.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_editor_rules.h"
#include "app/screens/support/copy_lookup.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::institution {

// A labelled text field with its message underneath (hidden while there is none).
class EditorField : public QWidget {
    Q_OBJECT
public:
    EditorField(const QString& label, const QString& hint, bool numeric, QWidget* parent);
    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    // "" hides the message.
    void setError(const QString& message);
    QString error() const;

private:
    QLineEdit* edit_ = nullptr;
    QLabel* error_ = nullptr;
};

// Round colour chips; the one whose text equals the current colour exactly is ringed.
class SwatchRow : public QWidget {
    Q_OBJECT
public:
    SwatchRow(QStringList colours, std::function<void(const QString&)> onPick, QWidget* parent);
    void setCurrent(const QString& colour);
    QList<QAbstractButton*> chips() const { return chips_; }
    // The ringed colour, "" for none.
    QString ringed() const { return ringed_; }

private:
    QStringList colours_;
    QList<QAbstractButton*> chips_;
    QString ringed_;
};

// A sheet that rises from the window's bottom edge on a dark panel and grows with its content
// up to most of the window's height, scrolling beyond.
class TimetableEditorSheet : public support::ModalLayer {
    Q_OBJECT
public:
    TimetableEditorSheet(QWidget* page, bool afrikaans, const QString& objectName);
    QWidget* panel() const { return panel_; }
    const support::CopyLookup& copy() const { return copy_; }

protected:
    void placeContent() override;
    QVBoxLayout* body() const { return body_; }
    // The title, in the row of the close button.
    QLabel* addTitle(const QString& text);
    QLabel* addHeading(const QString& text, const char* name);
    QLabel* addLine(const QString& text, const char* name);
    EditorField* addField(const QString& label, const QString& hint, bool numeric,
                          const char* name);
    QPushButton* addButton(const QString& text, const char* name, bool primary = true);
    QString message(editors::FieldError error) const;
    // Closes with answer 1 on the next turn, unless the sheet was closed meanwhile.
    void closeSavedLater();

private:
    support::CopyLookup copy_;
    QWidget* panel_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QHBoxLayout* header_ = nullptr;
};

// An editor of one record, the same for both kinds: answers 1 with values() taken when "Save"
// was pressed and the fields held no error.
template <class Record> class RecordEditorSheet : public TimetableEditorSheet {
public:
    using TimetableEditorSheet::TimetableEditorSheet;

    std::shared_ptr<std::optional<Record>> values() const { return values_; }

protected:
    // After the fields show their messages: the record kept and the sheet closed when valid.
    template <class Make> void settle(bool valid, Make make) {
        if (isVisible())
            placeContent();
        if (!valid)
            return;
        *values_ = make();
        closeSavedLater();
    }

private:
    std::shared_ptr<std::optional<Record>> values_ = std::make_shared<std::optional<Record>>();
};

// Creates or edits one class session.
class ClassSessionEditorSheet : public RecordEditorSheet<contract::ClassSession> {
    Q_OBJECT
public:
    ClassSessionEditorSheet(QWidget* page, editors::SessionEditorStart start, bool afrikaans);

    QString title() const;
    EditorField* nameField() const { return name_; }
    EditorField* codeField() const { return code_; }
    EditorField* durationField() const { return duration_; }
    EditorField* colourField() const { return colour_; }
    SwatchRow* swatches() const { return swatches_; }
    QComboBox* spaceBox() const { return space_; }
    QComboBox* languageBox() const { return language_; }
    QComboBox* levelBox() const { return level_; }
    QString spaceError() const;
    QPushButton* saveButton() const { return save_; }
    // The draft as the fields hold it now.
    editors::SessionDraft draft() const;
    void save();

private:
    editors::SessionEditorStart start_;
    QString languageKey_, levelCode_;
    std::optional<QString> spaceSlug_;
    QLabel* title_ = nullptr;
    EditorField* name_ = nullptr;
    EditorField* code_ = nullptr;
    EditorField* duration_ = nullptr;
    EditorField* colour_ = nullptr;
    SwatchRow* swatches_ = nullptr;
    QComboBox* space_ = nullptr;
    QLabel* spaceError_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* level_ = nullptr;
    QPushButton* save_ = nullptr;
};

// Creates or edits one teaching space.
class TeachingSpaceEditorSheet : public RecordEditorSheet<contract::TeachingSpace> {
    Q_OBJECT
public:
    TeachingSpaceEditorSheet(QWidget* page, editors::SpaceEditorStart start, bool afrikaans);

    QString title() const;
    EditorField* nameField() const { return name_; }
    EditorField* capacityField() const { return capacity_; }
    EditorField* colourField() const { return colour_; }
    SwatchRow* swatches() const { return swatches_; }
    QPushButton* saveButton() const { return save_; }
    void save();

private:
    QLabel* title_ = nullptr;
    EditorField* name_ = nullptr;
    EditorField* capacity_ = nullptr;
    EditorField* colour_ = nullptr;
    SwatchRow* swatches_ = nullptr;
    QPushButton* save_ = nullptr;
};

// What the roster time sheet saves: the texts as checked, the colour and the working list.
struct RosterTimeValues {
    QString startTime, duration, colour;
    QList<affiliated::TimetableSpecialSession> specialSessions;
};

// The roster's start, slot length, colour and special sessions. The special session dialog is
// opened through `openSpecial` (with the entry to edit, or a suggested start for a new one);
// `suggest` gives that start for the sheet's values. Answers 1 with values().
class RosterTimeSheet : public TimetableEditorSheet {
    Q_OBJECT
public:
    using OpenSpecial =
        std::function<QCoro::Task<std::optional<affiliated::TimetableSpecialSession>>(
            std::optional<affiliated::TimetableSpecialSession> initial,
            std::optional<QString> suggestedStartTime)>;
    using Suggest = std::function<QString(const RosterTimeValues& now)>;

    RosterTimeSheet(QWidget* page, editors::RosterTimeStart start,
                    std::optional<QString> linkedSpaceName, OpenSpecial openSpecial,
                    Suggest suggest, bool afrikaans);

    std::shared_ptr<std::optional<RosterTimeValues>> values() const { return values_; }
    QString ownerLine() const;
    EditorField* startField() const { return start_; }
    EditorField* durationField() const { return duration_; }
    SwatchRow* swatches() const { return swatches_; }
    QString colour() const { return colour_; }
    const QList<affiliated::TimetableSpecialSession>& working() const { return working_; }
    // The rows' texts ("Break|10:15 • 15 mins"), or the empty list's line.
    QStringList rowTexts() const;
    QPushButton* addSpecialButton() const { return addSpecial_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* editButton(int row) const;
    QPushButton* deleteButton(int row) const;
    void save();

private:
    void fillRows();
    async::OwnedTask addSpecialSession();
    async::OwnedTask editSpecialSession(qsizetype index);
    RosterTimeValues current() const;

    OpenSpecial openSpecial_;
    Suggest suggest_;
    QString colour_;
    QList<affiliated::TimetableSpecialSession> working_;
    std::shared_ptr<std::optional<RosterTimeValues>> values_ =
        std::make_shared<std::optional<RosterTimeValues>>();
    QLabel* owner_ = nullptr;
    EditorField* start_ = nullptr;
    EditorField* duration_ = nullptr;
    SwatchRow* swatches_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    QList<QPushButton*> edits_;
    QList<QPushButton*> deletes_;
    QStringList rowTexts_;
    QPushButton* addSpecial_ = nullptr;
    QPushButton* save_ = nullptr;
};

// One special session's title, start, length and colour, in a dialog; answers 1 with draft().
class SpecialSessionDialog : public support::ModalLayer {
    Q_OBJECT
public:
    SpecialSessionDialog(QWidget* page, editors::SpecialSessionDraft start, bool editing,
                         std::optional<QString> suggestedStartTime, bool afrikaans);

    std::shared_ptr<std::optional<editors::SpecialSessionDraft>> draft() const { return draft_; }
    QString title() const;
    EditorField* titleField() const { return title_; }
    EditorField* startField() const { return start_; }
    EditorField* durationField() const { return duration_; }
    SwatchRow* swatches() const { return swatches_; }
    // "Suggested from adjusted roster: 11:15", "" without a suggestion.
    QString suggestionLine() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    void save();

protected:
    void placeContent() override;

private:
    support::CopyLookup copy_;
    QString colour_;
    std::shared_ptr<std::optional<editors::SpecialSessionDraft>> draft_ =
        std::make_shared<std::optional<editors::SpecialSessionDraft>>();
    QWidget* box_ = nullptr;
    QLabel* heading_ = nullptr;
    EditorField* title_ = nullptr;
    EditorField* start_ = nullptr;
    QLabel* suggestion_ = nullptr;
    EditorField* duration_ = nullptr;
    SwatchRow* swatches_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace tessaly::institution
