/*
 * Builds one fixed evaluation session in three steps: a report, a set of sections, and then the
 * session itself, made by initial() and filled in through copyWith(). The report and the sections
 * go in as finished values, so they have to be complete before the copyWith() call. Every value is
 * a constant, so two calls describe the same session and a test can hold a stored or converted
 * copy against a fresh one.
 */
#pragma once

#include "app/features/evaluation/models/evaluation_session.h"

namespace tessaly::evaluation::test {

// A session with every field set, the optional sections included.
inline EvaluationSession fullSession() {
    using T = EvaluationSectionType;
    // The report is written out by hand, not worked out from the session: its speed is 100.0 where
    // the session below has 100.4. Its bands are text and may carry a sign, as in "2+" and "-3",
    // where the session holds the whole numbers 2 and 3.
    EvaluationReport report;
    report.fixation = 129.0;
    report.regressions = 28.0;
    report.recognitionSpan = 0.78;
    report.durationOfFixation = 0.47;
    report.speedWpm = 100.0;
    report.comprehension = 73.0;
    report.relativeEfficiency = 0.64;
    report.readingAge = 10.0;
    report.calculationVersion = 1;
    report.formPerceptionBand = QStringLiteral("2+");
    report.sequenceBand = QStringLiteral("3");
    report.spacialRelationsBand = QStringLiteral("-3");
    report.auditoryBand = QStringLiteral("4");
    // The last number of each section is the sum of its inputs, as in 100.4 + 72.5 = 172.9.
    // Comprehension alone is left uncompleted, so both values of the flag occur.
    const EvaluationSections sections =
        EvaluationSections::journey()
            .with(T::oneMinuteReading,
                  EvaluationSectionData(T::oneMinuteReading, {85.0}, 85.0, true))
            .with(T::reading, EvaluationSectionData(T::reading, {100.4, 72.5}, 172.9, true))
            .with(T::comprehension, EvaluationSectionData(T::comprehension, {0.1}, 0.1, false));
    // The designated initialisers have to stay in the order in which the fields are declared, or
    // this does not compile. Each total agrees with its inputs: 10 + 1 + 1 = 12, 6 + 6 + 6 + 1 =
    // 19, and the ten ones of the spacial inputs make 10. Change an input and its total together.
    return EvaluationSession::initial(QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"),
                                      QStringLiteral("learner-7"), 4, AppLanguage::en,
                                      QStringLiteral("Vivoza Ëlla"))
        .copyWith({
            .corvantaStudentSlug = QStringLiteral("cv-slug"),
            .remoteEvaluationSlug = QStringLiteral("remote-1"),
            .path = EvaluationPath::basicSkills,
            .oneMinuteReadingScore = 85,
            .gradedReadingSpeed = 100.4,
            .comprehensionScore = 72.5,
            .readingLevelUsed = 3,
            .formPerceptionInputs = QList<int>{10, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
            .formPerceptionTotal = 12,
            .formPerceptionBand = 2,
            .sequenceInputs = QList<int>{6, 6, 6, 1},
            .sequenceTotal = 19,
            .sequenceBand = 3,
            .auditoryInputs = QList<int>{3, 3, 4, 4, 5, 5, 6, 6},
            .auditoryTotal = 36,
            .auditoryBand = 4,
            .dominantEye = QStringLiteral("R"),
            .dominantEar = QStringLiteral("L"),
            .dominantHand = QStringLiteral("R"),
            .crossDominance = true,
            .eyeMovementNote = QStringLiteral("jerky"),
            .spellingGrade = QStringLiteral("3"),
            .spellingTerm = QStringLiteral("2"),
            .wilkinsTest = false,
            .spacialRelationsInputs = QList<int>{1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0},
            .spacialRelationsTotal = 10,
            .spacialRelationsBand = 3,
            .syncStatus = QStringLiteral("synced"),
            .infoCurrentReadingSpeed = 90,
            .infoProgressReadingSpeed = 10,
            .infoCurrentComprehension = 64.25,
            .infoTestLevel = 4,
            .infoCurrentLevel = 5,
            .infoNoClasses = 12,
            .infoFeedback = QStringLiteral("Line one\nLine two"),
            .infoExtras = TextMap{{QStringLiteral("z_last"), QStringLiteral("1")},
                                  {QStringLiteral("_tessaly_started_at"),
                                   QStringLiteral("2026-03-05T09:07:03.000")}},
            .sections = sections,
            .report = report,
            .reportGenerated = true,
            .lastUpdated = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3, 45)),
        });
}

} // namespace tessaly::evaluation::test
