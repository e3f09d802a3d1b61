#pragma once

#include "app/core/json.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_section.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tessaly::evaluation {

// A record's time as read. Its text becomes a local time only when the time is first asked for:
// each local time costs a look at the system's zone, which a long list of records need not pay
// while nobody reads their times. Text that is no time reads as the moment it was read.
class RecordTime {
public:
    RecordTime() : time_(QDateTime()) {}
    RecordTime(QDateTime time) : time_(std::move(time)) {}
    // An ISO 8601 date and time, with an optional fraction and zone.
    static RecordTime fromText(const std::optional<QString>& text);

    const QDateTime& get() const;
    friend bool operator==(const RecordTime& a, const RecordTime& b) { return a.get() == b.get(); }

private:
    mutable std::optional<QDateTime> time_;
    QString text_;
    qint64 readAtMs_ = 0;
};

// A copyWith argument of a field that may be cleared: not given (the default) keeps the field,
// std::nullopt clears it, a value replaces it.
template <typename T> class Clearable {
public:
    Clearable() = default;
    Clearable(std::nullopt_t) : given_(true) {}
    Clearable(T value) : given_(true), value_(std::move(value)) {}
    Clearable(std::optional<T> value) : given_(true), value_(std::move(value)) {}

    bool given() const { return given_; }
    std::optional<T> applyTo(const std::optional<T>& current) const {
        return given_ ? value_ : current;
    }

private:
    bool given_ = false;
    std::optional<T> value_;
};

// Text keys with text values, in the order they were added.
class TextMap {
public:
    using Entry = std::pair<QString, QString>;

    TextMap() = default;
    TextMap(std::initializer_list<Entry> entries);

    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    // A copy with the key set: in its place when present, else last.
    TextMap with(const QString& key, const QString& value) const;

    bool isEmpty() const { return entries_.empty(); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    friend bool operator==(const TextMap&, const TextMap&) = default;

private:
    void put(const QString& key, const QString& value);

    std::vector<Entry> entries_;
};

// One learner's evaluation. Every change makes a new session through copyWith; id, studentId
// and grade stay for the life of the evaluation.
class EvaluationSession {
public:
    // The fields copyWith may change, in the record's order; designated initializers name them:
    // session.copyWith({.formPerceptionBand = std::nullopt}).
    struct Changes {
        Clearable<QString> corvantaStudentSlug;
        Clearable<QString> remoteEvaluationSlug;
        std::optional<QString> studentName;
        std::optional<AppLanguage> language;
        std::optional<EvaluationPath> path;
        Clearable<int> oneMinuteReadingScore;
        Clearable<double> gradedReadingSpeed;
        Clearable<double> comprehensionScore;
        Clearable<int> readingLevelUsed;
        std::optional<QList<int>> formPerceptionInputs;
        Clearable<int> formPerceptionTotal;
        Clearable<int> formPerceptionBand;
        std::optional<QList<int>> sequenceInputs;
        Clearable<int> sequenceTotal;
        Clearable<int> sequenceBand;
        std::optional<QList<int>> auditoryInputs;
        Clearable<int> auditoryTotal;
        Clearable<int> auditoryBand;
        Clearable<QString> dominantEye;
        Clearable<QString> dominantEar;
        Clearable<QString> dominantHand;
        Clearable<bool> crossDominance;
        std::optional<QString> eyeMovementNote;
        std::optional<QString> spellingGrade;
        std::optional<QString> spellingTerm;
        Clearable<bool> wilkinsTest;
        std::optional<QList<int>> spacialRelationsInputs;
        Clearable<int> spacialRelationsTotal;
        Clearable<int> spacialRelationsBand;
        std::optional<QString> syncStatus;
        Clearable<int> infoCurrentReadingSpeed;
        Clearable<int> infoProgressReadingSpeed;
        Clearable<double> infoCurrentComprehension;
        Clearable<int> infoTestLevel;
        Clearable<int> infoCurrentLevel;
        Clearable<int> infoNoClasses;
        std::optional<QString> infoFeedback;
        std::optional<TextMap> infoExtras;
        std::optional<EvaluationSections> sections;
        Clearable<EvaluationReport> report;
        std::optional<bool> reportGenerated;
        std::optional<QDateTime> lastUpdated;
    };

    static EvaluationSession initial(QString id, QString studentId, int grade,
                                     AppLanguage language = AppLanguage::af,
                                     QString studentName = {});

    EvaluationSession copyWith(const Changes& changes) const;

    // Keys in the record's order; lastUpdated as local time with milliseconds and no zone.
    Json toJson() const;
    // Throws EvaluationFormatException for a value of the wrong kind or a number out of range.
    static EvaluationSession fromJson(const Json& json);

    const QString& id() const { return id_; }
    const QString& studentId() const { return studentId_; }
    const std::optional<QString>& corvantaStudentSlug() const { return corvantaStudentSlug_; }
    const std::optional<QString>& remoteEvaluationSlug() const { return remoteEvaluationSlug_; }
    const QString& studentName() const { return studentName_; }
    AppLanguage language() const { return language_; }
    int grade() const { return grade_; }
    EvaluationPath path() const { return path_; }
    std::optional<int> oneMinuteReadingScore() const { return oneMinuteReadingScore_; }
    std::optional<double> gradedReadingSpeed() const { return gradedReadingSpeed_; }
    std::optional<double> comprehensionScore() const { return comprehensionScore_; }
    std::optional<int> readingLevelUsed() const { return readingLevelUsed_; }
    const QList<int>& formPerceptionInputs() const { return formPerceptionInputs_; }
    std::optional<int> formPerceptionTotal() const { return formPerceptionTotal_; }
    std::optional<int> formPerceptionBand() const { return formPerceptionBand_; }
    const QList<int>& sequenceInputs() const { return sequenceInputs_; }
    std::optional<int> sequenceTotal() const { return sequenceTotal_; }
    std::optional<int> sequenceBand() const { return sequenceBand_; }
    const QList<int>& auditoryInputs() const { return auditoryInputs_; }
    std::optional<int> auditoryTotal() const { return auditoryTotal_; }
    std::optional<int> auditoryBand() const { return auditoryBand_; }
    const std::optional<QString>& dominantEye() const { return dominantEye_; }
    const std::optional<QString>& dominantEar() const { return dominantEar_; }
    const std::optional<QString>& dominantHand() const { return dominantHand_; }
    std::optional<bool> crossDominance() const { return crossDominance_; }
    const QString& eyeMovementNote() const { return eyeMovementNote_; }
    const QString& spellingGrade() const { return spellingGrade_; }
    const QString& spellingTerm() const { return spellingTerm_; }
    std::optional<bool> wilkinsTest() const { return wilkinsTest_; }
    const QList<int>& spacialRelationsInputs() const { return spacialRelationsInputs_; }
    std::optional<int> spacialRelationsTotal() const { return spacialRelationsTotal_; }
    std::optional<int> spacialRelationsBand() const { return spacialRelationsBand_; }
    const QString& syncStatus() const { return syncStatus_; }
    std::optional<int> infoCurrentReadingSpeed() const { return infoCurrentReadingSpeed_; }
    std::optional<int> infoProgressReadingSpeed() const { return infoProgressReadingSpeed_; }
    std::optional<double> infoCurrentComprehension() const { return infoCurrentComprehension_; }
    std::optional<int> infoTestLevel() const { return infoTestLevel_; }
    std::optional<int> infoCurrentLevel() const { return infoCurrentLevel_; }
    std::optional<int> infoNoClasses() const { return infoNoClasses_; }
    const QString& infoFeedback() const { return infoFeedback_; }
    const TextMap& infoExtras() const { return infoExtras_; }
    const EvaluationSections& sections() const { return sections_; }
    const std::optional<EvaluationReport>& report() const { return report_; }
    bool reportGenerated() const { return reportGenerated_; }
    const QDateTime& lastUpdated() const { return lastUpdated_.get(); }

    friend bool operator==(const EvaluationSession&, const EvaluationSession&) = default;

private:
    EvaluationSession() = default;

    QString id_;
    QString studentId_;
    std::optional<QString> corvantaStudentSlug_;
    std::optional<QString> remoteEvaluationSlug_;
    QString studentName_;
    AppLanguage language_ = AppLanguage::af;
    int grade_ = 1;
    EvaluationPath path_ = EvaluationPath::scientific;
    std::optional<int> oneMinuteReadingScore_;
    std::optional<double> gradedReadingSpeed_;
    std::optional<double> comprehensionScore_;
    std::optional<int> readingLevelUsed_;
    QList<int> formPerceptionInputs_;
    std::optional<int> formPerceptionTotal_;
    std::optional<int> formPerceptionBand_;
    QList<int> sequenceInputs_;
    std::optional<int> sequenceTotal_;
    std::optional<int> sequenceBand_;
    QList<int> auditoryInputs_;
    std::optional<int> auditoryTotal_;
    std::optional<int> auditoryBand_;
    std::optional<QString> dominantEye_;
    std::optional<QString> dominantEar_;
    std::optional<QString> dominantHand_;
    std::optional<bool> crossDominance_;
    QString eyeMovementNote_;
    QString spellingGrade_;
    QString spellingTerm_;
    std::optional<bool> wilkinsTest_;
    QList<int> spacialRelationsInputs_;
    std::optional<int> spacialRelationsTotal_;
    std::optional<int> spacialRelationsBand_;
    QString syncStatus_ = QStringLiteral("pending");
    std::optional<int> infoCurrentReadingSpeed_;
    std::optional<int> infoProgressReadingSpeed_;
    std::optional<double> infoCurrentComprehension_;
    std::optional<int> infoTestLevel_;
    std::optional<int> infoCurrentLevel_;
    std::optional<int> infoNoClasses_;
    QString infoFeedback_;
    TextMap infoExtras_;
    EvaluationSections sections_;
    std::optional<EvaluationReport> report_;
    bool reportGenerated_ = false;
    RecordTime lastUpdated_;
};

// Loose booleans of the stored form: "1", "true", "yes", "y" and "0", "false", "no", "n" (trimmed,
// any case), a boolean as it is; anything else absent.
std::optional<bool> _normalizeBool(const Json* value);
// "R" or "L" (trimmed, any case), else absent.
std::optional<QString> _normalizeDominanceValue(const std::optional<QString>& text);

} // namespace tessaly::evaluation
