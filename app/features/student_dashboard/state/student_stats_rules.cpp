/*
 * Condenses a learner's result rows, metrics, dashboard state and game summary into the texts and
 * numbers of the statistics panel. Small readers pick the first present of several alternative
 * column names and tolerate missing or unreadable values; the scans for the previous story, last
 * activity and adjustments build on them. statsContent then assembles the cards, either scanning
 * the rows itself or taking the scan results from its caller. Card titles are joined with one
 * separator, which MetricCardData later uses to split them into label and caption. Nothing here
 * keeps state between calls.
 */
#include "app/features/student_dashboard/state/student_stats_rules.h"

#include "app/core/json_numbers.h"
#include "app/core/variant_kind.h"
#include "app/features/gamification/overall_rank.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace tessaly::widgets::student_stats {

namespace {

// statsContent joins card titles with this and label() and caption() split on it, so it must not
// occur inside a label or a displayed value.
const QString kSeparator = QStringLiteral(" • ");

QString text(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A number, or a text that reads as one.
std::optional<double> numberOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    // Only text is parsed; a value of any other non-numeric type gives none, so the row does not
    // count as scored.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// An integer taken as it is, another number truncated, a text read as an integer; 0 otherwise.
qint64 speedOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        return json::truncatedWhole<qint64>(d).value_or(0);
    }
    // Text must be a whole number here: "72" gives 72, but "72.5" gives 0, although the number
    // 72.5 is truncated.
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Identifies the story of a row, trimmed; empty when the row names none. previousStory compares
// the result with the current story.
QString storySlug(const QVariantMap& row) {
    for (const char* key : {"story", "story_name", "title", "story_code"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull()) {
            const QString t = v.toString().trimmed();
            if (!t.isEmpty())
                return t;
            // The first key that is present decides, even when its text is blank. A blank "story"
            // therefore leads to the label below and not to "title".
            break;
        }
    }
    const QString label = text(firstPresent(row, {"story_label", "storyLabel"})).trimmed();
    return label;
}

// The row's own label wins, then the centre's label for the slug, then the slug itself. A blank
// label counts as missing at each step.
QString labelForSlug(const QVariantMap& row, const QString& slug,
                     const QMap<QString, QString>& centreLabels) {
    const QString own = text(firstPresent(row, {"story_label", "storyLabel"})).trimmed();
    if (!own.isEmpty())
        return own;
    if (slug.isEmpty())
        return QStringLiteral("N/A");
    const QString centre = centreLabels.value(slug).trimmed();
    return centre.isEmpty() ? slug : centre;
}

// Treats empty as missing. Nested calls form the fallback chains below, where the first non-empty
// text wins.
QString orElse(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

QString optionalText(const std::optional<QString>& value) {
    return value ? *value : QString();
}

} // namespace

QString MetricCardData::label() const {
    return title.section(kSeparator, 0, 0);
}

// Puts each part after the label on its own line with its prefix spelled out: "Reading (WPM) •
// T:120 • P:95" gives "Tested: 120" above "Previous: 95". A title without a separator has no
// caption.
QString MetricCardData::caption() const {
    if (!title.contains(kSeparator))
        return QString();
    QStringList parts = title.split(kSeparator);
    parts.removeFirst();
    QString caption = parts.join(QLatin1Char('\n'));
    caption.replace(QStringLiteral("P:"), QStringLiteral("Previous: "));
    caption.replace(QStringLiteral("T:"), QStringLiteral("Tested: "));
    return caption;
}

// The order of the keys is their priority. An empty string counts as present and stops the search;
// an invalid variant comes back when no key has a value.
QVariant firstPresent(const QVariantMap& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = row.constFind(QString::fromLatin1(key));
        if (it != row.constEnd() && it->isValid() && !it->isNull())
            return *it;
    }
    return {};
}

QDateTime parseResultTime(const QVariant& value) {
    // A value that already is a date and time is passed through unchanged, even if it is invalid,
    // so callers check isValid.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString t = text(value).trimmed();
    if (t.isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) {
        QString spaced = t;
        // Position 10 is the character right after a yyyy-MM-dd date. Putting a T there gives the
        // second attempt the ISO form: "2024-05-01 09:30:00" becomes "2024-05-01T09:30:00".
        spaced.replace(10, 1, QLatin1Char('T'));
        time = QDateTime::fromString(spaced, Qt::ISODateWithMs);
    }
    return time;
}

// Rows without a readable date get the start of 1970 in local time, which gives them a place in a
// comparison, behind any later date. lastActive does not use this, or it could report 1970 as a
// day of activity.
QDateTime coerceDate(const QVariantMap& row) {
    const QDateTime time = parseResultTime(firstPresent(row, {"date_taken", "last_date", "date"}));
    return time.isValid() ? time : QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

QString previousStory(const ResultRows& rows, const QString& current,
                      const QMap<QString, QString>& centreLabels) {
    const QVariantMap* newest = nullptr;
    qint64 newestAt = 0;
    QString newestSlug;
    for (const QVariantMap& row : rows) {
        const QString slug = storySlug(row);
        // Repeats of the current story are skipped, so the result is the newest different story
        // and not simply the second newest row.
        if (slug.isEmpty() || slug == current)
            continue;
        const qint64 at = coerceDate(row).toMSecsSinceEpoch();
        // The pointer test lets the first candidate in whatever its time, since 1970 in local time
        // lies below 0 east of UTC. The strict comparison keeps the earlier row of the list when
        // times are equal.
        if (!newest || at > newestAt) {
            newest = &row;
            newestAt = at;
            newestSlug = slug;
        }
    }
    return newest ? labelForSlug(*newest, newestSlug, centreLabels) : QStringLiteral("N/A");
}

QString lastActive(const ResultRows& rows) {
    std::optional<QDateTime> latest;
    for (const QVariantMap& row : rows) {
        // Only the first present key counts: a row whose first date is unreadable is left out.
        const QDateTime time =
            parseResultTime(firstPresent(row, {"last_date", "date", "date_taken"}));
        // An unreadable date is skipped, and the dash below is returned when no row has a usable
        // one.
        if (time.isValid() && (!latest || time > *latest))
            latest = time;
    }
    if (!latest)
        return QStringLiteral("—");
    // Cuts the ISO text at the T, leaving the day alone, as in "2024-05-01".
    return latest->toString(Qt::ISODate).section(QLatin1Char('T'), 0, 0);
}

// Missing parts stay as empty slots, so each part keeps its position between the bars and a
// missing id is not confused with a missing story.
QString resultKey(const QVariantMap& row) {
    return QStringList{text(row.value(QStringLiteral("type"))),
                       text(firstPresent(row, {"id", "result_id", "session_id", "assignment_id"})),
                       text(firstPresent(row, {"story", "story_code", "story_label"})),
                       text(firstPresent(row, {"date_taken", "last_date", "date"}))}
        .join(QLatin1Char('|'));
}

std::optional<AdjustmentsInput> createAdjustmentsInput(const ResultRows& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    struct Dated {
        qint64 at;
        const QVariantMap* row;
    };
    std::vector<Dated> sorted;
    sorted.reserve(rows.size());
    // The entries point into rows, which must stay unchanged while they are in use.
    for (const QVariantMap& row : rows)
        sorted.push_back({coerceDate(row).toMSecsSinceEpoch(), &row});
    // The sort is ascending and is walked backwards below, so the newest row comes first. Because
    // it is stable, the row later in the list wins among equal times, undated rows included.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Dated& a, const Dated& b) { return a.at < b.at; });

    std::optional<double> comprehension, spelling, perceptSpelling;
    std::optional<bool> perceptByWpm;
    QString compKey, spellKey, perceptSpellKey, perceptReadKey;
    // Each measure is taken from the newest row that has it, so the four may come from four
    // different rows. Rows without a readable score are passed over for the three accuracies.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const QVariantMap& row = *it->row;
        const QString type = text(row.value(QStringLiteral("type"))).toLower();
        const std::optional<double> score = numberOf(row.value(QStringLiteral("score")));
        // Types are matched by substring. "perceptual_spelling_adv" contains both "percept" and
        // "spell", so it counts as perceptual spelling and is kept out of plain spelling.
        const bool percept = type.contains(QLatin1String("percept"));
        const bool spell = type.contains(QLatin1String("spell"));
        if (!comprehension && score && type.contains(QLatin1String("comp"))) {
            comprehension = score;
            compKey = resultKey(row);
        }
        if (!spelling && score && spell && !percept) {
            spelling = score;
            spellKey = resultKey(row);
        }
        if (!perceptSpelling && score && spell && percept) {
            perceptSpelling = score;
            perceptSpellKey = resultKey(row);
        }
        if (!perceptByWpm && percept && type.contains(QLatin1String("reading"))) {
            // An "lpm" row settles the question at once, and a missing speed reads as 0 and gives
            // false. Another perceptual reading row settles it only if it has a readable ms, where
            // 0 or less means by WPM; otherwise an older row decides.
            if (type.contains(QLatin1String("lpm"))) {
                const QVariant speed = firstPresent(row, {"reading_wpm", "wpm"});
                perceptByWpm = speedOf(speed) > 0;
                perceptReadKey = resultKey(row);
            } else if (const auto ms = numberOf(row.value(QStringLiteral("ms")))) {
                perceptByWpm = *ms <= 0;
                perceptReadKey = resultKey(row);
            }
        }
        if (comprehension && spelling && perceptSpelling && perceptByWpm)
            break;
    }
    // The perceptual reading mode alone is not enough; at least one accuracy must have been found.
    if (!comprehension && !spelling && !perceptSpelling)
        return std::nullopt;
    AdjustmentsInput input;
    // A missing accuracy becomes 0, like a real score of 0. The signature still tells them apart,
    // because a missing measure leaves its key empty.
    input.comprehensionAccuracy = comprehension.value_or(0);
    input.perceptSpellingAccuracy = perceptSpelling.value_or(0);
    input.spellingAccuracy = spelling.value_or(0);
    input.perceptReadingByWpm = perceptByWpm.value_or(false);
    // Names the rows the values came from, so a newer result with the same accuracies still makes
    // an input that compares unequal, provided its key differs.
    input.signature =
        QStringList{compKey, spellKey, perceptSpellKey, perceptReadKey}.join(QLatin1Char('|'));
    return input;
}

QList<int> trailValues(const db::StudentResultMetrics& metrics) {
    QList<int> values;
    for (const QVariantMap& row : metrics.rows()) {
        const QString type = db::StudentResultMetrics::typeOf(row);
        if (type != QLatin1String("reading") && type != QLatin1String("reading_test"))
            continue;
        const auto wpm = db::StudentResultMetrics::readingWpm(row);
        // Rows without a speed do not use up one of the eight places.
        if (!wpm)
            continue;
        values << int(*wpm);
        if (values.size() == 8)
            break;
    }
    // Turns the collected values round, so the first row of the metrics ends up last: 90, 85, 80
    // becomes 80, 85, 90.
    std::reverse(values.begin(), values.end());
    return values;
}

int statsColumns(int width, double textScale) {
    if (width >= 880)
        return 4;
    if (width >= 600)
        return 3;
    if (width >= 270)
        return 14 * textScale >= 22 ? 1 : 2;
    return 1;
}

// Gathers what depends on the rows but not on the dashboard state. Sight words and trail come from
// the metrics' rows, the last activity from the rows passed in.
RowFacts rowFacts(const db::StudentResultMetrics& metrics, const ResultRows& rows) {
    RowFacts f;
    // Sight words: the newest story of the advanced perceptual spelling rows, and the one
    // before it that differs.
    for (const QVariantMap& row : metrics.rows()) {
        if (text(row.value(QStringLiteral("type"))).trimmed().toLower() !=
            QLatin1String("perceptual_spelling_adv"))
            continue;
        const QVariant story = row.value(QStringLiteral("story"));
        // Rows whose story is not a non-empty string are ignored, so they can neither become the
        // latest nor end the search.
        if (story.typeId() != QMetaType::QString || story.toString().isEmpty())
            continue;
        if (f.latestSight.isEmpty()) {
            // Rows that repeat the latest story fall through both branches: S3, S3, S2 gives S3 as
            // latest and S2 as previous.
            f.latestSight = story.toString();
        } else if (story.toString() != f.latestSight) {
            f.previousSight = story.toString();
            break;
        }
    }
    f.lastActive = lastActive(rows);
    f.trail = trailValues(metrics);
    return f;
}

// The dashboard's choice comes before the stored column. The same function supplies the story that
// previousStory leaves out, so both sides agree on what is current.
QString currentStory(const StudentDashboardState& state) {
    return orElse(
        optionalText(state.selectedStory),
        orElse(text(state.student.value(QStringLiteral("online_story"))), QStringLiteral("N/A")));
}

// Does the row scans itself and hands the results on. A caller that uses the other overload must
// supply facts and a previous story that belong to the same rows, metrics and state.
StatsContent statsContent(const StudentDashboardState& state,
                          const db::StudentResultMetrics& metrics, const ResultRows& rows,
                          const std::optional<gamification::StudentGameSummary>& summary) {
    return statsContent(state, metrics, rows, summary, rowFacts(metrics, rows),
                        previousStory(rows, currentStory(state), state.centreStoryLabels));
}

StatsContent statsContent(const StudentDashboardState& state,
                          const db::StudentResultMetrics& metrics, const ResultRows& rows,
                          const std::optional<gamification::StudentGameSummary>& summary,
                          const RowFacts& facts, const QString& previous) {
    const QVariantMap& s = state.student;
    const auto studentText = [&s](const char* key) {
        return text(s.value(QString::fromLatin1(key)));
    };

    bool levelOk = false;
    const QString levelText =
        orElse(state.selectedLevel, orElse(studentText("online_level"), QStringLiteral("1")));
    int level = levelText.trimmed().toInt(&levelOk);
    // toInt returns 0 on failure, and 0 is also a level that can be stored, so the flag and not
    // the number decides on the fallback to 1.
    if (!levelOk)
        level = 1;
    const QString current = currentStory(state);
    const QString storyLabel = orElse(
        orElse(optionalText(state.selectedStoryLabel), studentText("online_story_label")), current);

    // The newest story actually found in the results outranks the assigned files; the ordinary
    // perceptual spelling file is the last resort before "N/A".
    const QString sightFile =
        orElse(facts.latestSight,
               orElse(studentText("online_percep_spelling_adv"),
                      orElse(studentText("online_percep_spelling"), QStringLiteral("N/A"))));
    const QString sightSpeed =
        orElse(studentText("online_percep_spelling_adv_speed"),
               orElse(studentText("online_percep_spelling_speed"), QStringLiteral("--")));
    const QString perceptSpellFile =
        orElse(optionalText(state.selectedPerceptSpellingStory),
               orElse(studentText("online_percep_spelling"), QStringLiteral("N/A")));

    // XP is known only with a summary that is not marked unavailable. Otherwise a dash is shown,
    // so that unknown XP is not mistaken for 0.
    const bool xpKnown = summary && !summary->unavailable;
    const auto xp = [xpKnown](qint64 value) {
        return xpKnown ? QString::number(value) : QStringLiteral("—");
    };
    const auto& m = metrics;
    // caption() looks for exactly these "T:" and "P:" prefixes to write out Tested and Previous,
    // so both places must change together.
    const QString T = kSeparator + QStringLiteral("T:");
    const QString P = kSeparator + QStringLiteral("P:");

    StatsContent c;
    // Tells that there are no result rows; the cards below are filled in all the same.
    c.empty = rows.isEmpty();
    c.first = {
        {QString::number(m.completedSessions()), QStringLiteral("Missions completed"),
         QStringLiteral("☑"), StatsAnchor::missions},
        {xp(summary ? summary->totalXp : 0), QStringLiteral("Total XP"), QStringLiteral("✨"),
         StatsAnchor::xp},
        {m.reading().currentDisplay(),
         QStringLiteral("Reading (WPM)") + T + m.reading().testedDisplay() + P +
             m.reading().previousDisplay(),
         QStringLiteral("⏱"), StatsAnchor::reading},
        {m.comprehension().currentDisplay(),
         QStringLiteral("Comprehension") + P + m.comprehension().previousDisplay(),
         QStringLiteral("❓"), StatsAnchor::comprehension},
    };
    c.second = {
        {m.spelling().currentDisplay(),
         QStringLiteral("Spelling") + P + m.spelling().previousDisplay(), QStringLiteral("🔤"),
         StatsAnchor::spelling},
        {m.perceptReading().currentDisplay(),
         QStringLiteral("Perceptual reading (LPM)") + T + m.perceptReading().testedDisplay() + P +
             m.perceptReading().previousDisplay(),
         QStringLiteral("👁"), StatsAnchor::perceptReading},
        {m.perceptualSpelling().currentDisplay(),
         QStringLiteral("Perceptual spelling") + P + m.perceptualSpelling().previousDisplay(),
         QStringLiteral("⚡"), StatsAnchor::perceptSpelling},
    };
    c.stories = {
        {storyLabel, QStringLiteral("Level ") + QString::number(level), QStringLiteral("📘")},
        {previous, QStringLiteral("Previous Story"), QStringLiteral("🪶")},
        {storyLabel, QStringLiteral("Spelling Story"), QStringLiteral("📖")},
        {orElse(optionalText(state.selectedPerceptReadingStory), QStringLiteral("N/A")),
         QStringLiteral("Perc Read File"), QStringLiteral("👁")},
        {perceptSpellFile, QStringLiteral("Perc Spell File"), QStringLiteral("⚡")},
        {sightFile, QStringLiteral("Sight Words File"), QStringLiteral("✦")},
        {facts.previousSight.value_or(QStringLiteral("N/A")), QStringLiteral("Prev Sight File"),
         QStringLiteral("↺")},
    };
    // Without a summary the rewards stay empty. With one marked unavailable the cards still
    // appear, but rank and XP show dashes while the game counts are shown as given.
    if (summary) {
        const int rank = gamification::OverallRank::fromXp(summary->totalXp).rank();
        c.rewards = {
            {xpKnown ? gamification::OverallRank::nameFor(rank) : QStringLiteral("—"),
             QStringLiteral("Overall Rank ") +
                 (xpKnown ? QString::number(rank) : QStringLiteral("—")),
             QStringLiteral("🏅")},
            {QString::number(summary->gamesPlayed), QStringLiteral("Games Played"),
             QStringLiteral("🎮")},
            {QString::number(summary->memoryLevel) + QStringLiteral("/20"),
             QStringLiteral("Memory Level"), QStringLiteral("🧩")},
            {QString::number(summary->streak), QStringLiteral("Game Win Streak"),
             QStringLiteral("🔥")},
            {facts.lastActive, QStringLiteral("Last Active"), QStringLiteral("📅")},
            {QString::number(state.spellingFlashSpeedMs), QStringLiteral("Flash ms"),
             QStringLiteral("⏲")},
            {sightSpeed, QStringLiteral("Sight Words ms"), QStringLiteral("⌛")},
            {xp(summary->lessonXp), QStringLiteral("Lesson XP"), QStringLiteral("🏫")},
            {xp(summary->gameXp), QStringLiteral("Game XP"), QStringLiteral("🎮")},
        };
    }
    c.trail = facts.trail;
    return c;
}

} // namespace tessaly::widgets::student_stats
