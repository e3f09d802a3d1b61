#pragma once

#include "app/core/errors.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace tessaly::evaluation {

// Declaration order is the order of the values list.
enum class EvaluationSectionType {
    oneMinuteReading,
    formPerception,
    sequence,
    dominanceEyeMovement,
    spelling,
    spacialRelations,
    auditory,
    reading,
    comprehension,
};

enum class EvaluationPath { scientific, basicSkills };
enum class AppLanguage { af, en };
enum class EvaluationDomain { formPerception, sequence, spacialRelations, auditory };
enum class EvaluationSaveStatus { saving, saved, failed };

inline constexpr std::array<EvaluationSectionType, 9> kEvaluationSectionTypes{
    EvaluationSectionType::oneMinuteReading, EvaluationSectionType::formPerception,
    EvaluationSectionType::sequence,         EvaluationSectionType::dominanceEyeMovement,
    EvaluationSectionType::spelling,         EvaluationSectionType::spacialRelations,
    EvaluationSectionType::auditory,         EvaluationSectionType::reading,
    EvaluationSectionType::comprehension,
};

// The sections a new session holds, in the order the journey visits them.
inline constexpr std::array<EvaluationSectionType, 8> kJourneySectionTypes{
    EvaluationSectionType::oneMinuteReading,
    EvaluationSectionType::reading,
    EvaluationSectionType::formPerception,
    EvaluationSectionType::sequence,
    EvaluationSectionType::auditory,
    EvaluationSectionType::spacialRelations,
    EvaluationSectionType::dominanceEyeMovement,
    EvaluationSectionType::spelling,
};

// The value's name as written in JSON and as a section key ("basicSkills").
QString nameOf(EvaluationSectionType type);
QString nameOf(EvaluationPath path);
QString nameOf(AppLanguage language);
QString nameOf(EvaluationDomain domain);
QString nameOf(EvaluationSaveStatus status);

// The type name, a dot and the value name ("EvaluationPath.basicSkills").
QString toString(EvaluationSectionType type);
QString toString(EvaluationPath path);
QString toString(AppLanguage language);
QString toString(EvaluationDomain domain);
QString toString(EvaluationSaveStatus status);

// The section whose name equals the key exactly; an unknown key counts as form perception.
EvaluationSectionType evaluationSectionTypeFromKey(const QString& key);

struct AppLanguageX {
    // Afrikaans for "af", anything starting with "afr" or holding "afrikaans" (trimmed, any
    // case); English for everything else, absent included.
    static AppLanguage fromRaw(const std::optional<QString>& raw);
};

// Grades above 3 use the grade-4+ tables; R (0) to 3, and anything lower, the other ones.
constexpr bool isSeniorGrade(int grade) {
    return grade > 3;
}

struct EvaluationSectionDefinition {
    EvaluationSectionType type;
    const char* englishTitle;
    const char* afrikaansTitle;
    int inputCount;
    bool usesExistingScreen;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    std::optional<double> expectedMin;
    std::optional<double> expectedMax;
    bool roundToWhole;
    bool timed;

    QString title(AppLanguage language) const;
};

const std::array<EvaluationSectionDefinition, 9>& evaluationSectionDefinitions();
const EvaluationSectionDefinition& evaluationSectionDefinition(EvaluationSectionType type);

struct EvaluationSessionArgs {
    QString studentId;
    int grade = 0;

    friend bool operator==(const EvaluationSessionArgs&, const EvaluationSessionArgs&) = default;
};

inline size_t qHash(const EvaluationSessionArgs& args, size_t seed = 0) noexcept {
    return qHashMulti(seed, args.studentId, args.grade);
}

// A stored evaluation that cannot be read as one (a value of the wrong kind, a number its field
// cannot hold). Detail for the log; the store reports the row as unreadable.
class EvaluationFormatException : public TessalyException {
public:
    explicit EvaluationFormatException(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

// A report download failed; message is the text the user sees.
class EvaluationReportDownloadException : public TessalyException {
public:
    EvaluationReportDownloadException(QString message, std::optional<int> statusCode)
        : TessalyException(std::move(message)), statusCode_(statusCode) {}
    std::optional<int> statusCode() const noexcept { return statusCode_; }

private:
    std::optional<int> statusCode_;
};

struct EvaluationReportBinaryResult {
    QString fileName;
    QByteArray bytes;
    std::optional<QString> contentType;
};

struct EvaluationReportDownloadResult {
    QString path;
};

struct EvaluationReportLinkResult {
    QString remoteEvaluationSlug;
    std::optional<QString> corvantaStudentSlug;
};

} // namespace tessaly::evaluation

template <> struct std::hash<tessaly::evaluation::EvaluationSessionArgs> {
    size_t operator()(const tessaly::evaluation::EvaluationSessionArgs& args) const noexcept {
        return tessaly::evaluation::qHash(args);
    }
};
