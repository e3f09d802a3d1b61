#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_school_records/school_draft_store.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_record.h"
#include "app/screens/family_school_records/school_record_editor.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::family {

class SchoolPdfInsights;
class SchoolProgressOverview;
class SchoolRecordsController;
class SchoolReportReader;
class SchoolReportView;
class ZovuShell;

// Whose records a school progress screen shows and to whom.
struct SchoolProgressInput {
    QString learnerName;
    QString recordsPath;     // the family path of a player, or the staff path of a student
    QString learnerLanguage; // "af…" in any case makes the chart and insights Afrikaans
    bool parentView = false; // staff read only
};

// What tests change of the screen's own parts: the client's options (its base path is the
// screen's), the draft store, the scope and the file dialog.
struct SchoolProgressHooks {
    FamilyRepositoryOptions repository;
    std::shared_ptr<SchoolDraftStore> drafts;
    std::function<QCoro::Task<std::optional<QString>>()> scope;
    SchoolFilePicker pick;
};

// "SchoolProgressScreen", pushed by name by the staff dashboards ("studentName", "recordsPath",
// "language", "staffView") and by a child's card ("learnerName", "recordsPath",
// "learnerLanguage", "parentView"); it takes the report reader from the screen context.
void registerSchoolProgressScreens(ui::ScreenRegistry& registry);

// The page of a saved record's original report: what its marks say on their own, and the
// report itself. A parent who may still change records can take its marks into a correction.
class SchoolReportPage : public QWidget {
    Q_OBJECT
public:
    SchoolReportPage(const SchoolRecord& record, std::shared_ptr<const SchoolFile> file,
                     bool afrikaans, bool interfaceAfrikaans,
                     std::shared_ptr<SchoolReportReader> reader, std::function<void()> review,
                     bool staffView = false, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    SchoolPdfInsights* insights() const { return insights_; }
    SchoolReportView* original() const { return original_; }

private:
    QTabWidget* tabs_;
    SchoolPdfInsights* insights_;
    SchoolReportView* original_;
};

// "School / preschool progress" of one learner: the school and preschool records kept on the
// family back-end, a chart of the marks over time and, in the parent view, adding, correcting
// and archiving records and finishing those still only on this device. It owns one family
// client and one records controller; all loading, sending and drafts are the controller's. It
// reloads whenever the application becomes active again, once it shows when another page stood
// over it.
class SchoolProgressScreen : public QWidget {
    Q_OBJECT
public:
    SchoolProgressScreen(SchoolProgressInput input, std::shared_ptr<SchoolReportReader> reader,
                         const QString& languageCode = {}, SchoolProgressHooks hooks = {},
                         QWidget* parent = nullptr);
    ~SchoolProgressScreen() override;

    // New settings from the opener: another path or view leaves the screen blocked for good.
    void reconfigure(SchoolProgressInput input);

    SchoolRecordsController* controller() const { return controller_; }
    const SchoolProgressInput& input() const { return input_; }
    // The records listed, in their order.
    QList<SchoolRecord> listed() const;
    bool includeArchived() const { return includeArchived_; }
    void setIncludeArchived(bool on);
    bool opening() const { return opening_; }
    SchoolProgressOverview* overview() const { return overview_; }
    ui::SnackBarHost* notices() const { return snack_; }

    // The parent's editor for a new record or a correction, with a file to read at once.
    async::OwnedTask edit(std::optional<SchoolRecord> record, std::optional<SchoolFile> file);
    // Fetches, checks and shows a record's original report.
    async::OwnedTask openFile(SchoolRecord record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A control of the page by what a rebuild makes again: its name, the record its card shows,
    // its text and which of the like ones it is.
    struct FocusMark {
        QString name;
        QString record;
        QString text;
        qsizetype nth = 0;
    };

    QString say(const QString& english) const;
    bool afrikaansLearner() const;
    // Built again from the controller's state; the control that had the focus has it again.
    void rebuild();
    void build();
    std::optional<FocusMark> focused() const;
    QList<QWidget*> marked(const FocusMark& mark) const;
    void refocus(std::optional<FocusMark> mark);
    QWidget* header();
    QWidget* recordCard(const SchoolRecord& record, int index);
    QCoro::Task<bool> confirm(QString message);
    async::OwnedTask archive(QString recordId);
    async::OwnedTask discard();

    SchoolProgressInput input_;
    std::shared_ptr<SchoolReportReader> reader_;
    SchoolProgressHooks hooks_;
    bool interfaceAfrikaans_ = false;
    std::shared_ptr<FamilyRepository> api_;
    SchoolRecordsController* controller_ = nullptr;
    bool includeArchived_ = false;
    bool opening_ = false;
    // The application came back while another page stood over this one.
    bool resumePending_ = false;

    // A control that had the focus and could not take it back yet (disabled while busy); the
    // page holds the focus meanwhile.
    std::optional<FocusMark> heldFocus_;
    ZovuShell* shell_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* top_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* topContent_ = nullptr;
    QWidget* listContent_ = nullptr;
    SchoolProgressOverview* overview_ = nullptr;
    ui::SnackBarHost* snack_ = nullptr;
};

} // namespace tessaly::family
