#pragma once

#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_report_draft.h"
#include "app/features/family_school_records/school_review_selection.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tessaly::family {

class SchoolReportReader;
class SchoolReportView;

struct SchoolReportReviewInput {
    std::shared_ptr<const SchoolFile> file;
    std::shared_ptr<const SchoolReportDraft> draft;
    int maximum = 30;                    // marks the record may still take
    QStringList existingSubjects;        // of every row of the form
    std::optional<QString> recordPeriod; // the form's period once a row is filled
    bool afrikaans = false;
    std::shared_ptr<SchoolReportReader> reader; // the preview is given the draft and never reads
};

// The report and its room: side by side in two equal halves from a width of 900, else the
// report on top at 0.32 of the height and the rest below.
class SchoolReviewSplit : public QWidget {
    Q_OBJECT
public:
    SchoolReviewSplit(QWidget* report, QWidget* list, QWidget* parent = nullptr);
    bool sideBySide() const { return sideBySide_; }
    static constexpr int kSideBySideWidth = 900;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* report_;
    QWidget* list_;
    bool sideBySide_ = false;
};

// The page on which a parent compares the marks read from a report with the report itself and
// ticks the ones that are right, one reporting period at a time. Saves nothing: it ends with
// the ticked marks and their period, or with none when the parent types the marks instead (or
// goes back).
class SchoolReportReview : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<SchoolReportImport>)>;

    SchoolReportReview(SchoolReportReviewInput input, Done done, QWidget* parent = nullptr);

    const SchoolReviewSelection& selection() const { return selection_; }
    SchoolReviewSplit* split() const { return split_; }
    // Brings every control in line with the choices (after a tick, a term, select all).
    void refresh();

    // The controls a parent uses, for the page itself and its tests.
    void choosePeriod(const QString& period);
    void tick(int suggestion, bool on);

private:
    QString t(const char* english, const char* afrikaans) const;
    QWidget* buildList();
    void finish(std::optional<SchoolReportImport> answer);

    SchoolReportReviewInput input_;
    Done done_;
    SchoolReviewSelection selection_;
    bool finished_ = false;

    SchoolReviewSplit* split_ = nullptr;
    QComboBox* periodChoice_ = nullptr;
    QLabel* periodHint_ = nullptr;
    QLabel* recordPeriodNote_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* clear_ = nullptr;
    struct Row {
        QWidget* row;
        QCheckBox* box;
    };
    QList<Row> rows_;
    QLabel* duplicateWarning_ = nullptr;
    QLabel* maximumWarning_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* manual_ = nullptr;
};

} // namespace tessaly::family
