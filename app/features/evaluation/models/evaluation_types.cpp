/*
 * Turns the evaluation enums into text, reads section keys and language text back into enums, and
 * holds the fixed table that describes each section. toString builds on nameOf, and
 * evaluationSectionTypeFromKey compares keys with nameOf's results, so changing a spelling in
 * nameOf changes what is written and what is recognised together. The section table is built once
 * and shared by reference, and evaluationSectionDefinition searches it by type.
 */
#include "app/features/evaluation/models/evaluation_types.h"

#include <stdexcept>

namespace tessaly::evaluation {

namespace {

QString qualified(const char* typeName, const QString& value) {
    return QString::fromLatin1(typeName) + u'.' + value;
}

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out
// one added without a name here.
QString nameOf(EvaluationSectionType type) {
    switch (type) {
    case EvaluationSectionType::oneMinuteReading:
        return QStringLiteral("oneMinuteReading");
    case EvaluationSectionType::formPerception:
        return QStringLiteral("formPerception");
    case EvaluationSectionType::sequence:
        return QStringLiteral("sequence");
    case EvaluationSectionType::dominanceEyeMovement:
        return QStringLiteral("dominanceEyeMovement");
    case EvaluationSectionType::spelling:
        return QStringLiteral("spelling");
    case EvaluationSectionType::spacialRelations:
        return QStringLiteral("spacialRelations");
    case EvaluationSectionType::auditory:
        return QStringLiteral("auditory");
    case EvaluationSectionType::reading:
        return QStringLiteral("reading");
    case EvaluationSectionType::comprehension:
        return QStringLiteral("comprehension");
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    throw std::logic_error("unknown section type");
}

// Only basicSkills is tested for, so a third path added to the enum would be named "scientific"
// without an error, whereas the switch versions throw.
QString nameOf(EvaluationPath path) {
    return path == EvaluationPath::basicSkills ? QStringLiteral("basicSkills")
                                               : QStringLiteral("scientific");
}

QString nameOf(AppLanguage language) {
    return language == AppLanguage::af ? QStringLiteral("af") : QStringLiteral("en");
}

QString nameOf(EvaluationDomain domain) {
    switch (domain) {
    case EvaluationDomain::formPerception:
        return QStringLiteral("formPerception");
    case EvaluationDomain::sequence:
        return QStringLiteral("sequence");
    case EvaluationDomain::spacialRelations:
        return QStringLiteral("spacialRelations");
    case EvaluationDomain::auditory:
        return QStringLiteral("auditory");
    }
    throw std::logic_error("unknown domain");
}

QString nameOf(EvaluationSaveStatus status) {
    switch (status) {
    case EvaluationSaveStatus::saving:
        return QStringLiteral("saving");
    case EvaluationSaveStatus::saved:
        return QStringLiteral("saved");
    case EvaluationSaveStatus::failed:
        return QStringLiteral("failed");
    }
    throw std::logic_error("unknown save status");
}

QString toString(EvaluationSectionType type) {
    return qualified("EvaluationSectionType", nameOf(type));
}
QString toString(EvaluationPath path) {
    return qualified("EvaluationPath", nameOf(path));
}
QString toString(AppLanguage language) {
    return qualified("AppLanguage", nameOf(language));
}
QString toString(EvaluationDomain domain) {
    return qualified("EvaluationDomain", nameOf(domain));
}
QString toString(EvaluationSaveStatus status) {
    return qualified("EvaluationSaveStatus", nameOf(status));
}

// Tries the types in kEvaluationSectionTypes one by one, so a type left out of that array could
// never be found. Case and spaces count: "Spelling" does not match "spelling".
EvaluationSectionType evaluationSectionTypeFromKey(const QString& key) {
    for (EvaluationSectionType type : kEvaluationSectionTypes) {
        if (nameOf(type) == key)
            return type;
    }
    // The caller cannot tell this fallback from a real "formPerception" key.
    return EvaluationSectionType::formPerception;
}

AppLanguage AppLanguageX::fromRaw(const std::optional<QString>& raw) {
    // Absent text becomes empty, matches none of the tests below and so ends as English.
    const QString text = raw.value_or(QString()).trimmed().toLower();
    // " AFR " has become "afr" by now and passes the second test; the third catches the word
    // further in, as in "home: afrikaans".
    if (text == u"af" || text.startsWith(u"afr") || text.contains(u"afrikaans"))
        return AppLanguage::af;
    return AppLanguage::en;
}

QString EvaluationSectionDefinition::title(AppLanguage language) const {
    return QString::fromUtf8(language == AppLanguage::af ? afrikaansTitle : englishTitle);
}

const std::array<EvaluationSectionDefinition, 9>& evaluationSectionDefinitions() {
    using T = EvaluationSectionType;
    constexpr auto none = std::nullopt;
    // Values follow the field order of EvaluationSectionDefinition, so reordering its fields means
    // reordering every row. The first row reads: 1 input, no existing screen, limits 0 to 200,
    // expected 38 to 130, rounded to whole, timed. With fewer than nine rows this would still
    // compile, the rest being zeroed entries with null titles.
    static const std::array<EvaluationSectionDefinition, 9> table{{
        {T::oneMinuteReading, "One Minute Reading Test", "Een Minuut Lees Toets", 1, false, 0.0,
         200.0, 38.0, 130.0, true, true},
        {T::formPerception, "Form Perception", "Vormwaarneming", 21, false, none, none, none, none,
         false, false},
        {T::sequence, "Sequencing", "Opeenvolging", 24, false, none, none, none, none, false,
         false},
        {T::dominanceEyeMovement, "Dominance and Eye Movement", "Dominansie en Oogbeweging", 4,
         false, none, none, none, none, false, false},
        {T::spelling, "Spelling", "Spelling", 3, false, none, none, none, none, false, false},
        {T::spacialRelations, "Spacial Relations", "Ruimtelike Verhoudings", 16, false, none, none,
         none, none, false, false},
        {T::auditory, "Auditory", "Ouditief", 8, false, none, none, none, none, false, false},
        {T::reading, "Reading", "Lees", 1, true, none, none, none, none, false, false},
        {T::comprehension, "Comprehension", "Begrip", 1, true, none, none, none, none, false,
         false},
    }};
    return table;
}

// The reference points into the static table, so it stays valid while the program runs.
const EvaluationSectionDefinition& evaluationSectionDefinition(EvaluationSectionType type) {
    for (const EvaluationSectionDefinition& row : evaluationSectionDefinitions()) {
        if (row.type == type)
            return row;
    }
    throw std::logic_error("section without a definition");
}

} // namespace tessaly::evaluation
