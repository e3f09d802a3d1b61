/*
 * Condenses a learner's result rows into latest values and numbered lessons, then sets them
 * against an evaluation session to get tested, current and progress figures. The outcome of
 * fromResults is handed to ReadingReportInfo, which keeps it beside its own session. The figures
 * are worked out from those two on each call, while the point scores are computed once in the
 * constructor. A missing value travels through as nullopt, so a progress figure needs a value on
 * both sides.
 */
#include "app/features/evaluation/models/reading_report_info.h"

#include "app/db_helper/student_result_metrics.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly::report_cards {

namespace {

// The range test has to come before the cast, because converting a double that does not fit an int
// is undefined. NaN and infinities give nothing; halves go away from zero, so 72.5 becomes 73.
std::optional<int> rounded(std::optional<double> value) {
    if (!value || !std::isfinite(*value) ||
        std::abs(*value) >= double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(std::round(*value));
}

// A negative operand counts as missing, which also means the subtraction cannot overflow. The
// result itself may be negative: current 80 and tested 95 give -15.
std::optional<int> difference(std::optional<int> current, std::optional<int> tested) {
    if (!current || !tested || *current < 0 || *tested < 0)
        return std::nullopt;
    return *current - *tested;
}

std::optional<int> toInt(std::optional<qint64> value) {
    if (!value || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

bool isReading(const QString& type) {
    return type == u"reading" || type == u"reading_test";
}

bool isComprehension(const QString& type) {
    return type == u"comprehension" || type == u"comp";
}

// A lesson_done row can supply a level as well, although it counts neither as a reading nor as a
// comprehension row.
bool givesLevel(const QString& type) {
    return isReading(type) || isComprehension(type) || type == u"lesson_done";
}

// For allowScore, fromResults passes true with reading rows and false with lesson_done rows.
std::optional<int> speedOf(const QVariantMap& row, bool allowScore) {
    return toInt(db::StudentResultMetrics::readingWpm(row, allowScore));
}

std::optional<int> comprehensionOf(const QVariantMap& row) {
    return toInt(db::StudentResultMetrics::number(row.value(QStringLiteral("score")), 100.0));
}

} // namespace

std::optional<int> ReadingReportProgress::parseLevel(const QVariant& value) {
    // The anchors make the whole text match, and only zeros may follow the point: "3.00" gives 3,
    // while "3.5" and "-3" give nothing.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:level|vlak)\\s*)?(\\d+)(?:\\.0+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern sets no limit on the number of digits, so a long run such as 99999999999 matches
    // and is turned away here, when toInt reports that it does not fit.
    bool ok = false;
    const int level = match.captured(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return level;
}

ReadingReportProgress ReadingReportProgress::fromResults(const QList<QVariantMap>& rows,
                                                         std::optional<int> onlineLevel,
                                                         const QString& studentSlug) {
    // Sorting these small pairs avoids moving the maps and calls dateKey once per kept row.
    struct Keyed {
        qint64 key;
        qsizetype index;
    };
    std::vector<Keyed> order;
    order.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString slug = rows[i].value(QStringLiteral("student_slug")).toString().trimmed();
        // Only the row's slug is trimmed, studentSlug is compared as given. With an empty
        // studentSlug just the rows without a slug remain.
        if (!slug.isEmpty() && slug != studentSlug)
            continue;
        order.push_back({db::StudentResultMetrics::dateKey(rows[i]), i});
    }
    // Newest first; of equal times the later row first.
    std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        // The index leaves no two entries equal, so std::sort, which is not stable, still gives
        // one definite order.
        return a.key != b.key ? a.key > b.key : a.index > b.index;
    });

    ReadingReportProgress progress;
    progress.onlineLevel = onlineLevel;
    struct Group {
        QString session;
        // These point into the caller's list and are valid only during this call; the lessons
        // returned hold plain values.
        QList<const QVariantMap*> rows;
        // Empty until a lesson_done row of the session is met; sessions where it stays empty give
        // no lesson.
        std::optional<qint64> completion;
    };
    std::vector<Group> groups;
    // Holds positions in groups rather than pointers, since push_back may move the elements.
    QHash<QString, std::size_t> groupOf;
    bool speedFound = false, comprehensionFound = false, levelFound = false;
    for (const Keyed& k : order) {
        const QVariantMap& row = rows[k.index];
        const QString type = db::StudentResultMetrics::typeOf(row);
        const QString session = row.value(QStringLiteral("session_id")).toString().trimmed();
        if (!session.isEmpty()) {
            auto it = groupOf.find(session);
            if (it == groupOf.end()) {
                it = groupOf.insert(session, groups.size());
                groups.push_back(Group{session, {}, std::nullopt});
            }
            // Taken after the push_back above, which could have invalidated an earlier reference.
            Group& group = groups[*it];
            group.rows.append(&row);
            if (type == u"lesson_done") {
                const qint64 key = k.key;
                // The smallest positive key wins and a 0 gives way to whatever follows it. Keys
                // met as 300, 200, 0 leave 200, so finishing a session again later does not move
                // its lesson.
                if (!group.completion || *group.completion == 0 ||
                    (key > 0 && key < *group.completion))
                    group.completion = key;
            }
        }
        // The flag is set only once a usable speed is found, so a newest row without one does not
        // hide an older value. The loop still runs to the end, because the grouping needs the
        // remaining rows.
        if (!speedFound && isReading(type)) {
            if (const auto speed = speedOf(row, true)) {
                progress.latestReadingSpeed = speed;
                speedFound = true;
            }
        }
        if (!comprehensionFound && isComprehension(type)) {
            if (const auto value = comprehensionOf(row)) {
                progress.latestComprehension = value;
                comprehensionFound = true;
            }
        }
        if (!levelFound && givesLevel(type)) {
            if (const auto level = parseLevel(row.value(QStringLiteral("level")))) {
                progress.latestLevel = level;
                levelFound = true;
            }
        }
    }

    // Pointers are fine from here on, as groups no longer grows.
    std::vector<const Group*> lessons;
    for (const Group& g : groups)
        if (g.completion)
            lessons.push_back(&g);
    // Session ids differ between groups, so the tie-break settles the order and with it the lesson
    // numbers.
    std::sort(lessons.begin(), lessons.end(), [](const Group* a, const Group* b) {
        return *a->completion != *b->completion ? *a->completion < *b->completion
                                                : a->session < b->session;
    });
    int number = 0;
    for (const Group* g : lessons) {
        ReadingReportLesson lesson;
        lesson.number = ++number;
        std::optional<int> doneSpeed;
        // The rows were appended newest first, so the first usable value of a kind is the newest
        // one in the session.
        for (const QVariantMap* row : g->rows) {
            const QString type = db::StudentResultMetrics::typeOf(*row);
            if (!lesson.level && givesLevel(type))
                lesson.level = parseLevel(row->value(QStringLiteral("level")));
            if (!lesson.readingSpeed && isReading(type))
                lesson.readingSpeed = speedOf(*row, true);
            // Kept aside until the loop ends, because a reading row wins even when it is older:
            // lesson_done with 120 followed by reading with 110 gives 110.
            if (!doneSpeed && type == u"lesson_done")
                doneSpeed = speedOf(*row, false);
            if (!lesson.comprehension && isComprehension(type))
                lesson.comprehension = comprehensionOf(*row);
        }
        if (!lesson.readingSpeed)
            lesson.readingSpeed = doneSpeed;
        progress.lessons.append(lesson);
    }
    progress.lessonCount = int(progress.lessons.size());
    return progress;
}

// scores_ reads the member session_, not the parameter, which has been moved from by then. This
// relies on session_ being declared before scores_ in the class.
ReadingReportInfo::ReadingReportInfo(evaluation::EvaluationSession session,
                                     std::optional<ReadingReportProgress> progress,
                                     bool useTestedWhenCurrentMissing)
    : session_(std::move(session)), progress_(std::move(progress)),
      useTestedWhenCurrentMissing_(useTestedWhenCurrentMissing),
      scores_(evaluation::FinalPointScoreEngine::fromSession(session_)) {}

// Both manualValues and updatedManualValues walk this list, so its order decides the order in
// which they add keys, and a key left out of it cannot be edited through them.
const QStringList& ReadingReportInfo::manualKeys() {
    static const QStringList keys{
        QStringLiteral("aim_reading_speed"), QStringLiteral("aim_comprehension"),
        QStringLiteral("aim_level"),         QStringLiteral("position_1"),
        QStringLiteral("position_2"),        QStringLiteral("position_3"),
        QStringLiteral("position_4"),        QStringLiteral("perception_1"),
        QStringLiteral("perception_2"),      QStringLiteral("perception_3"),
        QStringLiteral("perception_4"),      QStringLiteral("sequence_1"),
        QStringLiteral("sequence_2"),        QStringLiteral("sequence_3"),
        QStringLiteral("sequence_4"),        QStringLiteral("auditory_1"),
        QStringLiteral("auditory_2"),        QStringLiteral("auditory_3"),
        QStringLiteral("auditory_4"),
    };
    return keys;
}

std::optional<int> ReadingReportInfo::testedReadingSpeed() const {
    return rounded(session_.gradedReadingSpeed());
}

std::optional<int> ReadingReportInfo::testedComprehension() const {
    return rounded(session_.comprehensionScore());
}

// A source counts as soon as it holds a value, so a latest speed of 0 is returned and does not
// fall through to the next one.
std::optional<int> ReadingReportInfo::currentReadingSpeed() const {
    if (progress_ && progress_->latestReadingSpeed)
        return progress_->latestReadingSpeed;
    if (session_.infoCurrentReadingSpeed())
        return session_.infoCurrentReadingSpeed();
    // With this fallback the progress comes out as 0 instead of missing when nothing current is
    // known but a non-negative tested value exists.
    if (useTestedWhenCurrentMissing_)
        return testedReadingSpeed();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::currentComprehension() const {
    if (progress_ && progress_->latestComprehension)
        return progress_->latestComprehension;
    if (session_.infoCurrentComprehension())
        return rounded(session_.infoCurrentComprehension());
    if (useTestedWhenCurrentMissing_)
        return testedComprehension();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::testedLevel() const {
    // The level stored with the reading result goes before the one from the report fields.
    return session_.readingLevelUsed() ? session_.readingLevelUsed() : session_.infoTestLevel();
}

// The level has one source more than speed and comprehension: onlineLevel, which fromResults takes
// over from its caller, outranks the level read from the rows.
std::optional<int> ReadingReportInfo::currentLevel() const {
    if (progress_ && progress_->onlineLevel)
        return progress_->onlineLevel;
    if (progress_ && progress_->latestLevel)
        return progress_->latestLevel;
    if (session_.infoCurrentLevel())
        return session_.infoCurrentLevel();
    if (useTestedWhenCurrentMissing_)
        return testedLevel();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::progressReadingSpeed() const {
    return difference(currentReadingSpeed(), testedReadingSpeed());
}

std::optional<int> ReadingReportInfo::progressComprehension() const {
    return difference(currentComprehension(), testedComprehension());
}

std::optional<int> ReadingReportInfo::progressLevel() const {
    return difference(currentLevel(), testedLevel());
}

QString ReadingReportInfo::levelProgressLabel() const {
    return formatLevelProgress(progressLevel());
}

evaluation::TextMap ReadingReportInfo::manualValues() const {
    evaluation::TextMap values;
    for (const QString& key : manualKeys())
        values = values.with(key, session_.infoExtras().value(key).value_or(QString()));
    return values;
}

// Absent and blank differ: a manual key missing from edited keeps its text, one present but blank
// is dropped. Extras aim_level "3" and note "x", edited with aim_level " 4 " and position_1 " ",
// give aim_level "4" and note "x".
evaluation::TextMap
ReadingReportInfo::updatedManualValues(const evaluation::TextMap& edited) const {
    evaluation::TextMap out;
    for (const auto& [key, value] : session_.infoExtras()) {
        if (!manualKeys().contains(key) || !edited.contains(key)) {
            out = out.with(key, value);
            continue;
        }
        // The dereference relies on the contains test above.
        const QString text = edited.value(key)->trimmed();
        if (!text.isEmpty())
            out = out.with(key, text);
    }
    // Manual keys typed for the first time come after the ones already there.
    for (const QString& key : manualKeys()) {
        if (session_.infoExtras().contains(key) || !edited.contains(key))
            continue;
        const QString text = edited.value(key)->trimmed();
        if (!text.isEmpty())
            out = out.with(key, text);
    }
    return out;
}

std::optional<int> ReadingReportInfo::parseCurrent(const QString& text, std::optional<int> max) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || (max && value > *max))
        return std::nullopt;
    return rounded(value);
}

// QString::number brings its own minus sign, so only the plus is added: "+5", "0", "-3". A missing
// value gives an empty text without the suffix.
QString ReadingReportInfo::formatProgress(std::optional<int> value, const QString& suffix) {
    if (!value)
        return {};
    return (*value >= 1 ? QStringLiteral("+") : QString()) + QString::number(*value) + suffix;
}

// Zero takes the plural: "+1 level", "-1 level", "0 levels".
QString ReadingReportInfo::formatLevelProgress(std::optional<int> value) {
    const bool one = value && (*value == 1 || *value == -1);
    return formatProgress(value, one ? QStringLiteral(" level") : QStringLiteral(" levels"));
}

} // namespace tessaly::report_cards
