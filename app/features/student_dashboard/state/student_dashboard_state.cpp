/*
 * Turns a learner's stored row into the value the dashboard works on, and makes changed copies of
 * that value. fromStudent first puts grade, language and level into canonical form in a copy of
 * the row, then derives the selections from that copy, so its later steps depend on the earlier
 * ones. The helpers read loosely typed columns as a number or as nothing, and the rules map text
 * onto a few known choices with a fallback, so odd columns end as defaults rather than errors.
 * copyWith overlays the given fields on a copy and recomputes none of the related ones.
 */
#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include "app/core/json_numbers.h"
#include "app/core/variant_kind.h"
#include "app/utils/dropdown_safe.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tessaly::student_dashboard {

namespace rules = dashboard_rules;
using utils::DropdownSafe::canonicalLanguage;
using utils::DropdownSafe::parseGradeToCanonical;
using utils::DropdownSafe::parseLevelToCanonical;

namespace {

// Separates integers from reals so that callers can read integers with toLongLong; a detour
// through double would lose exactness above 2^53.
bool isInteger(const QVariant& value) {
    return isNumberValue(value) && value.typeId() != QMetaType::Double &&
           value.typeId() != QMetaType::Float;
}

// A whole number of text or a number; reals are truncated.
std::optional<qint64> wholeOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isInteger(value))
        return value.toLongLong();
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        // Infinity and NaN have no integer value, so they count as unreadable and the caller's
        // fallback applies.
        if (!std::isfinite(d))
            return std::nullopt;
        return qint64(d);
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The integer reading comes first to keep long digit strings exact. Text with a fraction fails
    // here and goes through double below: "12.9" gives 12 and "-3.7" gives -3.
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d))
        return qint64(d);
    return std::nullopt;
}

// Like wholeOf but keeps the fraction. Non-finite input, including the text "nan", gives none, so
// that value_or in the callers picks their default; a NaN passed on to clampTo would come out as
// the lower bound instead.
std::optional<double> realOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

// True when the column holds at least one character. The text is not trimmed, so a column of
// spaces passes, and the number reader called next must still supply a fallback.
bool hasText(const QVariantMap& row, const char* key) {
    const auto t = rules::textOf(row.value(QLatin1String(key)));
    return t && !t->isEmpty();
}

// Both bounds are inclusive, and lo must not exceed hi.
template <class T> T clampTo(T v, T lo, T hi) {
    return std::min(hi, std::max(lo, v));
}

} // namespace

// Combines the same five fields that operator== compares. A field added to one must be added to
// the other, or equal inputs could land in different hash buckets.
size_t qHash(const AdjustmentsInput& input, size_t seed) {
    return qHashMulti(seed, input.comprehensionAccuracy, input.perceptSpellingAccuracy,
                      input.spellingAccuracy, input.perceptReadingByWpm, input.signature);
}

namespace dashboard_rules {

// A present value that has no text form, such as a map, gives an empty string and not none, so
// callers that care must test for emptiness as well.
std::optional<QString> textOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QString normalizeLanguage(const QString& language) {
    const QString v = language.trimmed().toLower();
    // "af" needs its own test because it is too short to match the "afr" prefix.
    if (v.startsWith(QStringLiteral("afr")) || v == QStringLiteral("af"))
        return QStringLiteral("Afrikaans");
    return QStringLiteral("English");
}

QString gradeAsLevel(const QVariantMap& student) {
    bool ok = false;
    const int grade = textOf(student.value(QStringLiteral("school_grade")))
                          .value_or(QString())
                          .trimmed()
                          .toInt(&ok);
    // The whole text must be a number: "7" gives "7", while "Grade 7", "0" and a missing grade all
    // give "1".
    return ok && grade > 0 ? QString::number(grade) : QStringLiteral("1");
}

QString normalizePerceptReadingStory(const QVariant& value) {
    const QString v = textOf(value).value_or(QString()).trimmed().toUpper();
    if (v == u"ML51" || v == u"ML52" || v == u"ML53")
        return v;
    return QStringLiteral("ML51");
}

QString normalizeReadingMode(const QString& method) {
    const QString v = method.toLower();
    if (v.startsWith(QStringLiteral("word")))
        return QStringLiteral("word");
    if (v.startsWith(QStringLiteral("line")))
        return QStringLiteral("line");
    return QStringLiteral("full");
}

// Any text starting with "pic" in any case, such as " Pictures", gives "pictures"; everything
// else, including no value, gives "words".
QString normalizeTicketMode(const std::optional<QString>& mode) {
    return mode.value_or(QString()).trimmed().toLower().startsWith(QStringLiteral("pic"))
               ? QStringLiteral("pictures")
               : QStringLiteral("words");
}

QString normalizeTicketGroup(const std::optional<QString>& group) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const auto m = digits.match(group.value_or(QString()).trimmed());
    if (!m.hasMatch())
        return QStringLiteral("1");
    bool ok = false;
    const qint64 n = m.captured(0).toLongLong(&ok);
    // A run of digits too long for 64 bits makes ok false and is treated as the largest group. So
    // "group 4" gives "4", "0" gives "1" and "12" gives "6".
    return QString::number(ok ? clampTo<qint64>(n, 1, 6) : 6);
}

// Milliseconds held within 10 to 2500. A missing or unreadable value becomes 2000, while a
// readable one is clamped: "5" gives 10 and 9000 gives 2500.
double normalizeTicketSpeed(const QVariant& value) {
    return clampTo(realOf(value).value_or(2000.0), 10.0, 2500.0);
}

// The first letter decides: a name starting with N or n means numbers, and any other name or none
// means letters.
QString derivePerceptCategory(const std::optional<QString>& file) {
    return file.value_or(QString()).trimmed().toUpper().startsWith(u'N')
               ? QStringLiteral("numbers")
               : QStringLiteral("letters");
}

// Takes the single digit that follows the leading letter: "n3b" gives "3" and "A12" gives "1".
// Names of another shape, such as "AB2", also give "1".
QString derivePerceptGroup(const std::optional<QString>& file) {
    static const QRegularExpression letterDigit(QStringLiteral("^[A-Z](\\d)"));
    const auto m = letterDigit.match(file.value_or(QString()).trimmed().toUpper());
    return m.hasMatch() ? m.captured(1) : QStringLiteral("1");
}

// Matches by prefix after trimming, so it accepts codes as well as labels. Unlike
// normalizeReadingMode, it ignores leading spaces.
QString displayFromCode(const QString& code) {
    const QString v = code.trimmed().toLower();
    if (v.startsWith(QStringLiteral("word")))
        return QStringLiteral("Word-for-word");
    if (v.startsWith(QStringLiteral("line")))
        return QStringLiteral("Line-by-line");
    return QStringLiteral("Full");
}

// Each label made by displayFromCode starts with its own code, so the three codes survive a trip
// to the label and back.
QString codeFromDisplay(const QString& label) {
    const QString v = label.trimmed().toLower();
    if (v.startsWith(QStringLiteral("word")))
        return QStringLiteral("word");
    if (v.startsWith(QStringLiteral("line")))
        return QStringLiteral("line");
    return QStringLiteral("full");
}

// Differs from wholeOf in two ways: a bool is refused, and reals are rounded rather than
// truncated, so "2.6" gives 3 here and 2 there.
std::optional<qint64> toInt(const QVariant& value) {
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    if (isInteger(value))
        return value.toLongLong();
    if (isNumberValue(value)) {
        return json::roundedWhole<qint64>(value.toDouble());
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return json::roundedWhole<qint64>(d);
    return std::nullopt;
}

} // namespace dashboard_rules

StudentDashboardState StudentDashboardState::fromStudent(const QVariantMap& row) {
    QVariantMap map = row;
    const QString kGrade = QStringLiteral("school_grade");
    const QString kLanguage = QStringLiteral("learning_language");
    const QString kLevel = QStringLiteral("online_level");
    // The stored text is replaced only when the parser recognises it; otherwise the column stays
    // as it came. The level step below reads the grade from this updated map.
    if (const auto grade = rules::textOf(map.value(kGrade))) {
        if (const auto canonical = parseGradeToCanonical(*grade))
            map.insert(kGrade, *canonical);
    }
    if (const auto language = rules::textOf(map.value(kLanguage))) {
        if (const auto canonical = canonicalLanguage(*language))
            map.insert(kLanguage, *canonical);
    }
    // Levels run from 0 to 14; a level-14 learner must stay at 14.
    auto level = parseLevelToCanonical(rules::textOf(map.value(kLevel)), 0, 14);
    // A learner without a readable level gets one from the grade, held to the same 0 to 14 range.
    if (!level)
        level = parseLevelToCanonical(rules::textOf(map.value(kGrade)), 0, 14);
    if (level)
        map.insert(kLevel, *level);

    StudentDashboardState s;
    // The state keeps the canonical map, so later readers of student see the rewritten grade,
    // language and level and not the raw columns.
    s.student = map;
    const auto text = [&map](const char* key) {
        return rules::textOf(map.value(QLatin1String(key)));
    };
    s.selectedLanguage = rules::normalizeLanguage(text("learning_language").value_or(QString()));
    // The level column may have been filled from the grade just above. gradeAsLevel matters only
    // when the column is still missing, and then ends at "1" if the grade is no positive number.
    s.selectedLevel = text("online_level").value_or(rules::gradeAsLevel(map));
    s.selectedStory = text("online_story");
    s.selectedStoryLabel = text("online_story_label");
    // The story itself stands in for a missing label, so the label stays empty only when both
    // columns are missing.
    if (!s.selectedStoryLabel)
        s.selectedStoryLabel = s.selectedStory;
    s.selectedPerceptReadingStory =
        rules::normalizePerceptReadingStory(map.value(QStringLiteral("online_percep_reading")));
    s.selectedPerceptSpellingStory = text("online_percep_spelling");
    s.selectedPerceptSpellingAdvStory = text("online_percep_spelling_adv");

    // The assigned speed wins and the tested speed fills in only when it is 0, blank or
    // unreadable. For example, "0" with a tested 120 gives 120, and "1200" gives 1000.
    int wpm = 0;
    if (hasText(map, "online_reading_speed"))
        wpm = int(clampTo<qint64>(
            wholeOf(map.value(QStringLiteral("online_reading_speed"))).value_or(0), 0, 1000));
    if (const auto tested = wholeOf(map.value(QStringLiteral("tested_reading_speed")))) {
        if (wpm == 0)
            wpm = int(clampTo<qint64>(*tested, 0, 1000));
    }
    s.selectedReadingWpm = wpm;
    // Without a speed the mode is forced to "full", whatever reading method is stored. The label
    // is then derived from the code, which keeps the two in step.
    s.readingModeCode =
        wpm == 0 ? QStringLiteral("full")
                 : rules::normalizeReadingMode(text("online_reading_method").value_or(QString()));
    s.readingModeLabel = rules::displayFromCode(s.readingModeCode);

    // A missing, blank or unreadable speed becomes 2000; a readable one is clamped, so "5" gives
    // 10.
    s.spellingFlashSpeedMs =
        hasText(map, "online_spelling_speed")
            ? int(clampTo<qint64>(
                  wholeOf(map.value(QStringLiteral("online_spelling_speed"))).value_or(2000), 10,
                  2500))
            : 2000;
    s.perceptSpellingMs =
        hasText(map, "online_percep_spelling_speed")
            ? clampTo(
                  realOf(map.value(QStringLiteral("online_percep_spelling_speed"))).value_or(250.0),
                  10.0, 2500.0)
            : 250.0;
    // Here 0 is a valid result. A missing key, a null and unreadable text all lead to it.
    s.selectedPerceptWpm = int(clampTo<qint64>(
        wholeOf(map.value(QStringLiteral("online_percep_reading_speed"), QStringLiteral("0")))
            .value_or(0),
        0, 1000));
    // Same clamping as the spelling speed above, but the fallback is 50.
    s.advSpellingFlashSpeedMs =
        hasText(map, "online_percep_spelling_adv_speed")
            ? int(clampTo<qint64>(
                  wholeOf(map.value(QStringLiteral("online_percep_spelling_adv_speed")))
                      .value_or(50),
                  10, 2500))
            : 50;
    s.selectedTicketMode = rules::normalizeTicketMode(text("online_ticket_type"));
    s.selectedTicketGroup = rules::normalizeTicketGroup(text("online_ticket_group"));
    s.ticketSpeedMs = rules::normalizeTicketSpeed(map.value(QStringLiteral("online_ticket_speed")));
    // Category and group are both read from the one perceptual spelling file name: "N4" gives
    // numbers and group 4, and no file gives letters and group 1.
    s.perceptCategory = rules::derivePerceptCategory(text("online_percep_spelling"));
    s.perceptGroup = rules::derivePerceptGroup(text("online_percep_spelling"));
    return s;
}

// Related fields must be passed together: a new readingModeCode does not update readingModeLabel,
// and a new speed does not change the mode. testMode has no entry in Changes and is carried over.
// A new state field needs a line here as well as in Changes to be changeable.
StudentDashboardState StudentDashboardState::copyWith(const Changes& c) const {
    StudentDashboardState s = *this;
    // An absent entry means "keep", so an optional field such as selectedStory can be replaced
    // this way but not emptied.
    const auto take = [](auto& field, const auto& given) {
        if (given)
            field = *given;
    };
    take(s.student, c.student);
    take(s.selectedLanguage, c.selectedLanguage);
    take(s.selectedLevel, c.selectedLevel);
    take(s.selectedStory, c.selectedStory);
    take(s.selectedStoryLabel, c.selectedStoryLabel);
    take(s.selectedTxt, c.selectedTxt);
    take(s.selectedSpl, c.selectedSpl);
    take(s.selectedBgp, c.selectedBgp);
    take(s.selectedPerceptReadingStory, c.selectedPerceptReadingStory);
    take(s.selectedPerceptSpellingStory, c.selectedPerceptSpellingStory);
    take(s.selectedPerceptSpellingAdvStory, c.selectedPerceptSpellingAdvStory);
    take(s.perceptCategory, c.perceptCategory);
    take(s.perceptGroup, c.perceptGroup);
    take(s.selectedHangmanLevel, c.selectedHangmanLevel);
    take(s.selectedTicketMode, c.selectedTicketMode);
    take(s.selectedTicketGroup, c.selectedTicketGroup);
    take(s.ticketSpeedMs, c.ticketSpeedMs);
    take(s.selectedReadingWpm, c.selectedReadingWpm);
    take(s.selectedPerceptWpm, c.selectedPerceptWpm);
    take(s.readingModeCode, c.readingModeCode);
    take(s.readingModeLabel, c.readingModeLabel);
    take(s.spellingFlashSpeedMs, c.spellingFlashSpeedMs);
    take(s.perceptSpellingMs, c.perceptSpellingMs);
    take(s.advSpellingFlashSpeedMs, c.advSpellingFlashSpeedMs);
    take(s.isSaving, c.isSaving);
    take(s.results, c.results);
    take(s.adjustmentsInput, c.adjustmentsInput);
    take(s.adjustments, c.adjustments);
    take(s.centreStoryLabels, c.centreStoryLabels);
    take(s.settingsSource, c.settingsSource);
    take(s.settingsFirestorePath, c.settingsFirestorePath);
    take(s.localSettingsAvailable, c.localSettingsAvailable);
    take(s.firestoreSettingsAvailable, c.firestoreSettingsAvailable);
    take(s.gatewaySettingsAvailable, c.gatewaySettingsAvailable);
    // The flag is tested first because an absent reason would merely keep the old one; this is the
    // one optional field that can be emptied here.
    if (c.clearSettingsCloudFailureReason)
        s.settingsCloudFailureReason.reset();
    else
        take(s.settingsCloudFailureReason, c.settingsCloudFailureReason);
    return s;
}

} // namespace tessaly::student_dashboard
