#pragma once

#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/report_cards/report_document_parts.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::report_cards {

struct GeneratedTessalyReadingReport {
    QString fileName;
    QByteArray bytes;
};

// What one reading report prints. The source and missing-value labels are given only for an
// evaluation synced from the centre back-end.
struct ReadingReportInputs {
    std::optional<QString> centreName;
    std::optional<QString> sourceLabel;
    std::optional<QString> missingValueLabel;
    ReadingReportProgress progress;
    evaluation::EvaluationSession evaluation =
        evaluation::EvaluationSession::initial(QString(), QString(), 1);
    std::optional<QString> avatar;
    std::optional<QString> dateOfBirth;
    std::optional<QString> grade;
    QString studentId;
    QString studentName;
    std::optional<QString> term;
    QString title;
    std::optional<int> year;
    bool useTestedWhenCurrentMissing = true;
};

// The bilingual reading report of one learner as an A4 PDF: the report pages, then a page of
// lesson charts. Fonts and pictures are read from the bundle for every document; nothing is
// kept between them, so one service serves any number at once.
class TessalyReadingReportService {
public:
    explicit TessalyReadingReportService(ReportDocumentOptions options = {});

    // Throws DocumentError when a font cannot be read or the writer fails; a missing picture
    // only leaves its place empty.
    QCoro::Task<GeneratedTessalyReadingReport> build(ReadingReportInputs inputs) const;
    GeneratedTessalyReadingReport buildNow(const ReadingReportInputs& inputs) const;

    static QString heading(const QString& title, const std::optional<QString>& term,
                           std::optional<int> year);
    static QString fileName(const QString& studentName, const std::optional<QString>& term,
                            std::optional<int> year);
    // "Grade " and the evaluation's grade when no grade text is given.
    static QString gradeLabel(const std::optional<QString>& grade, int evaluationGrade);

private:
    ReportDocumentOptions options_;
};

} // namespace tessaly::report_cards
