#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_record_form.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::family {

class SchoolRecordsController;
class SchoolReportReader;

// What the file-open dialog hands back: the chosen file's path and name, and its size and
// bytes when the dialog read them.
struct SchoolPickedFile {
    QString path;
    QString name;
    std::optional<qint64> size;
    std::optional<QByteArray> bytes;
};
// None when the user cancelled; a failure for a dialog that failed.
using SchoolFilePicker =
    std::function<QCoro::Task<std::optional<SchoolPickedFile>>(QWidget* parent)>;
// The platform's file-open dialog for one PDF, PNG or JPEG; it reads no content.
QCoro::Task<std::optional<SchoolPickedFile>> pickSchoolReport(QWidget* parent);

struct SchoolRecordEditorInput {
    // The screen's, which outlives the editor.
    QPointer<SchoolRecordsController> controller;
    QString learnerLanguage;
    std::optional<SchoolRecord> record;   // the record corrected; none for a new one
    std::optional<SchoolFile> reportFile; // attached and read after the first frame
    std::shared_ptr<SchoolReportReader> reader;
    SchoolFilePicker pick;  // none: pickSchoolReport
    bool afrikaans = false; // the interface language
};

// The form in which a parent adds a school or preschool record or corrects a saved one: its
// context, the original report (read on this device and reviewed into rows), the marks and the
// notes. A valid form is handed with its file to the screen's records controller, which keeps
// it on the device before sending it; the editor then closes.
class SchoolRecordEditor : public QWidget {
    Q_OBJECT
public:
    explicit SchoolRecordEditor(SchoolRecordEditorInput input, QWidget* parent = nullptr);
    ~SchoolRecordEditor() override;

    // The field of a key: "title", "school", "grade", "period", "date", "curriculum", "notes".
    QString fieldText(const QString& key) const;
    const QString& stage() const { return stage_; }
    const QString& language() const { return language_; }
    QList<SchoolEntryForm> rows() const;
    const std::shared_ptr<const SchoolFile>& attached() const { return attached_; }
    bool picking() const { return picking_; }
    bool reading() const { return reading_; }
    const std::optional<QString>& message() const { return message_; }

    void setStage(const QString& stage);

    // Started by the buttons.
    async::OwnedTask pick();
    async::OwnedTask readReport();
    async::OwnedTask save();

private:
    struct Row;
    QString say(const char* english) const;
    QWidget* field(const QString& key, const QString& label, int max, int lines, bool required);
    QComboBox* choice(const QString& objectName, const QString& current,
                      const QList<std::pair<QString, QString>>& options);
    void rebuildRows();
    QWidget* rowCard(const std::shared_ptr<Row>& row, int index);
    void sync();
    bool requiredHold();
    // The first field a refused save faults, in the form's order: a required one left empty,
    // else the date, a row, or where an entry goes.
    QWidget* requiredFault() const;
    QWidget* checkFault() const;
    // Scrolls the field into view and gives it the focus.
    void showFault(QWidget* field);
    // Why a save cannot be staged now, when the controller refuses drafts.
    std::optional<QString> refusal() const;
    void setMessage(std::optional<QString> message);
    void closeEditor();

    SchoolRecordEditorInput input_;
    QString stage_ = QStringLiteral("school");
    QString language_ = QStringLiteral("en");
    std::map<QString, QWidget*> fields_; // QLineEdit or QPlainTextEdit
    std::map<QString, QLabel*> requiredLabels_;
    std::vector<std::shared_ptr<Row>> rows_;
    std::shared_ptr<const SchoolFile> attached_;
    bool picking_ = false;
    bool reading_ = false;
    std::optional<QString> message_;

    QWidget* form_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* stageChoice_ = nullptr;
    QLabel* contextHint_ = nullptr;
    QPushButton* pickButton_ = nullptr;
    QPushButton* readButton_ = nullptr;
    QWidget* readingBar_ = nullptr;
    QWidget* fileLine_ = nullptr;
    QLabel* fileText_ = nullptr;
    QPushButton* removeFile_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    QPushButton* addRow_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace tessaly::family
