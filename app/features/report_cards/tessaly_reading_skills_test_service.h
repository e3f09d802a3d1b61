#pragma once

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/report_cards/report_document_parts.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::report_cards {

struct GeneratedTessalyReadingSkillsTest {
    QString fileName;
    QByteArray bytes;
};

// What one reading skills test prints. A value in fields ("eye_muscle_movement",
// "wilkins_test", "eye_hand_ear", "cross_dominance") replaces the evaluation's own, as given.
struct ReadingSkillsTestInputs {
    std::optional<QString> centreName;
    QMap<QString, QString> fields;
    evaluation::EvaluationSession evaluation =
        evaluation::EvaluationSession::initial(QString(), QString(), 1);
    std::optional<QString> avatar;
    QString studentName;
    std::optional<QString> term;
    QString title;
    std::optional<int> year;
};

// The bilingual reading skills test of one learner as A4 pages: the code of every tested skill,
// the legend, the term and the two discussion texts. Nothing is kept between documents.
class TessalyReadingSkillsTestService {
public:
    explicit TessalyReadingSkillsTestService(ReportDocumentOptions options = {});

    // Throws DocumentError when a font cannot be read or the writer fails.
    QCoro::Task<GeneratedTessalyReadingSkillsTest> build(ReadingSkillsTestInputs inputs) const;
    GeneratedTessalyReadingSkillsTest buildNow(const ReadingSkillsTestInputs& inputs) const;

    static QString heading(const QString& title, const std::optional<QString>& term,
                           std::optional<int> year);
    static QString fileName(const QString& studentName, const std::optional<QString>& term,
                            std::optional<int> year);
    // The ten rows: Afrikaans, English and the code cell.
    static QList<QStringList> scoreRows(const QMap<QString, QString>& fields,
                                        const evaluation::EvaluationSession& evaluation);
    static QString termText(const std::optional<QString>& term, std::optional<int> year);

private:
    ReportDocumentOptions options_;
};

} // namespace tessaly::report_cards
