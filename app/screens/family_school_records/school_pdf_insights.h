#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tessaly::family {

class SchoolReportReader;
class SchoolProgressOverview;

// What the marks of one report say on their own, before or after they are saved: a scan preview
// of the marks by term and every detected mark with its bar and its change across labelled
// terms. Given a draft it shows it; given only the file it reads the report the first time it
// is drawn. The same file and draft are never read twice; a failed read stays failed until the
// inputs change. Writes nothing.
class SchoolPdfInsights : public QWidget {
    Q_OBJECT
public:
    SchoolPdfInsights(std::shared_ptr<const SchoolFile> file,
                      std::shared_ptr<const SchoolReportDraft> draft, bool afrikaans,
                      std::shared_ptr<SchoolReportReader> reader, QWidget* parent = nullptr);

    // Another file or draft object starts over; the same objects change nothing.
    void setInputs(std::shared_ptr<const SchoolFile> file,
                   std::shared_ptr<const SchoolReportDraft> draft);

    enum class State { waiting, reading, failed, ready };
    State state() const { return state_; }
    SchoolProgressOverview* overview() const { return overview_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString t(const char* english, const char* afrikaans) const;
    void start();
    async::OwnedTask read(int generation, std::shared_ptr<const SchoolFile> file);
    void rebuild();
    QWidget* detectedMarks() const;

    std::shared_ptr<const SchoolFile> file_;
    std::shared_ptr<const SchoolReportDraft> given_;
    std::shared_ptr<SchoolReportReader> reader_;
    bool afrikaans_ = false;
    State state_ = State::waiting;
    std::optional<SchoolReportDraft> draft_;
    int generation_ = 0;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    SchoolProgressOverview* overview_ = nullptr;
};

} // namespace tessaly::family
