/*
 * Reads an exercise programme from JSON and builds the table of one week. load() checks only that
 * the file holds a JSON object; the rest of the shape is checked as weekPlan() reads it, through
 * small helpers that throw with the dotted path of the key at fault. weekPlan() clamps the week,
 * picks the difficulty phase, lets the phase pick the equipment, and fills the rows from a list of
 * patterns whose starting point can move with the week. It changes no state, so calls do not
 * affect each other.
 */
#include "app/data/oog_kinetika_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace tessaly::data {
namespace {

[[noreturn]] void fail(const QString& what) {
    throw OogKinetikaFormatError(QStringLiteral("Eye-kinetics programme: ") + what);
}

[[noreturn]] void wrongKey(const QString& path) {
    fail(QStringLiteral("missing or wrong key \"") + path + u'"');
}

// The lookup uses key alone; path serves the error message. The result refers into object, so it
// is valid only as long as the programme it came from.
const Json& member(const Json& object, const char* key, const QString& path) {
    if (!object.is_object())
        wrongKey(path);
    const auto it = object.find(key);
    if (it == object.end())
        wrongKey(path);
    return *it;
}

const Json& objectAt(const Json& object, const char* key, const QString& path) {
    const Json& v = member(object, key, path);
    if (!v.is_object())
        wrongKey(path);
    return v;
}

const Json& arrayAt(const Json& object, const char* key, const QString& path) {
    const Json& v = member(object, key, path);
    if (!v.is_array())
        wrongKey(path);
    return v;
}

double realAt(const Json& object, const char* key, const QString& path) {
    const Json& v = member(object, key, path);
    if (!v.is_number())
        wrongKey(path);
    return v.get<double>();
}

// Goes through double, so fractions are cut off rather than rejected: 12.9 gives 12 and -1.5 gives
// -1.
qint64 intAt(const Json& object, const char* key, const QString& path) {
    return static_cast<qint64>(std::trunc(realAt(object, key, path)));
}

QString textAt(const Json& object, const char* key, const QString& path) {
    const Json& v = member(object, key, path);
    if (!v.is_string())
        wrongKey(path);
    return json::toQString(v);
}

// The Afrikaans text of an object member holding {"af": ...}.
QString afrikaans(const Json& object, const char* key, const QString& path) {
    return textAt(objectAt(object, key, path), "af", path + QStringLiteral(".af"));
}

// The % operator keeps the sign of its left side: -1 % 4 is -1, which becomes 3 here. m must not
// be 0.
qint64 nonNegativeMod(qint64 a, qint64 m) {
    m = m < 0 ? -m : m;
    const qint64 r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

OogKinetikaGenerator::OogKinetikaGenerator(Json programme) : programme_(std::move(programme)) {}

QString OogKinetikaGenerator::defaultFilePath() {
    // applicationDirPath() needs an application object, so without one the current folder is the
    // base.
    const QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(base).filePath(QStringLiteral("data/") + kAssetPath);
}

// Being a coroutine, it delivers its exceptions when the task is awaited, not at the call.
QCoro::Task<OogKinetikaGenerator> OogKinetikaGenerator::load(QString filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the programme file could not be read"));
    const auto decoded = json::parse(file.readAll());
    if (!decoded || !decoded->is_object())
        fail(QStringLiteral("the programme file is not a JSON object"));
    OogKinetikaGenerator generator(*decoded);
    co_return generator;
}

OogKinetikaWeekView OogKinetikaGenerator::weekPlan(int week) const {
    const Json& p = programme_;
    const qint64 weeks = intAt(objectAt(p, "meta", "meta"), "weeks", "meta.weeks");
    if (weeks < 1)
        fail(QStringLiteral("\"meta.weeks\" must be at least 1"));
    // With 52 weeks, week 0 becomes 1 and week 60 becomes 52. The check above guarantees that the
    // lower bound does not exceed the upper one.
    const qint64 w = std::clamp<qint64>(week, 1, weeks);

    OogKinetikaWeekView view;
    for (const Json& heading : arrayAt(objectAt(p, "headings", "headings"), "af", "headings.af")) {
        if (!heading.is_string())
            wrongKey(QStringLiteral("headings.af"));
        view.headings << json::toQString(heading);
    }
    // The key must be present, but null is accepted and means there is no intro.
    const Json& intro = member(objectAt(objectAt(p, "info", "info"), "i", "info.i"), "af",
                               QStringLiteral("info.i.af"));
    if (!intro.is_null() && !intro.is_string())
        wrongKey(QStringLiteral("info.i.af"));
    view.intro = intro.is_string() ? json::toQString(intro) : QString();

    const Json& phases = arrayAt(p, "difficulty_phases", "difficulty_phases");
    if (phases.empty())
        fail(QStringLiteral("\"difficulty_phases\" is empty"));
    const Json* phase = nullptr;
    for (const Json& candidate : phases) {
        const Json& range = arrayAt(candidate, "weeks", "difficulty_phases.weeks");
        if (range.size() < 2 || !range[0].is_number() || !range[1].is_number())
            wrongKey(QStringLiteral("difficulty_phases.weeks"));
        const auto first = static_cast<qint64>(std::trunc(range[0].get<double>()));
        const auto last = static_cast<qint64>(std::trunc(range[1].get<double>()));
        // Both ends are inclusive and the first match wins, so where ranges overlap the phase
        // listed earlier is used.
        if (first <= w && last >= w) {
            phase = &candidate;
            break;
        }
    }
    // A week that no range covers takes the last phase in the file, even if the gap lies in the
    // middle of the programme.
    if (!phase)
        phase = &phases.back();
    const QString step = afrikaans(*phase, "step", "difficulty_phases.step");
    const double multiplier = realAt(*phase, "rep_multiplier", "difficulty_phases.rep_multiplier");
    const qint64 level = intAt(*phase, "equipment_level", "difficulty_phases.equipment_level");

    const Json& levels = arrayAt(p, "equipment_levels", "equipment_levels");
    if (levels.empty())
        fail(QStringLiteral("\"equipment_levels\" is empty"));
    // The first level listed stands in when none matches the phase's number.
    const Json* equipment = &levels.front();
    for (const Json& candidate : levels)
        if (intAt(candidate, "level", "equipment_levels.level") == level) {
            equipment = &candidate;
            break;
        }
    const QString equipmentText = afrikaans(*equipment, "text", "equipment_levels.text");

    const Json& patterns = arrayAt(p, "base_patterns", "base_patterns");
    const Json& rules = objectAt(p, "rules", "rules");
    const qint64 items = intAt(rules, "items_per_week", "rules.items_per_week");
    const qint64 offset = intAt(rules, "week_to_pattern_offset", "rules.week_to_pattern_offset");
    const qint64 window = intAt(rules, "rotation_window", "rules.rotation_window");
    const qint64 minReps = intAt(rules, "min_reps", "rules.min_reps");
    const qint64 maxReps = intAt(rules, "max_reps", "rules.max_reps");
    const Json& rotate = member(rules, "rotate_patterns", QStringLiteral("rules.rotate_patterns"));
    if (!rotate.is_boolean())
        wrongKey(QStringLiteral("rules.rotate_patterns"));
    const auto count = static_cast<qint64>(patterns.size());
    if (count == 0)
        fail(QStringLiteral("\"base_patterns\" is empty"));
    // The window is a divisor below, but only when patterns rotate; without rotation a 0 is
    // harmless, though the key must still hold a number.
    if (rotate.get<bool>() && window == 0)
        fail(QStringLiteral("\"rules.rotation_window\" must not be 0"));
    // std::clamp is undefined when its lower bound is above the upper one.
    if (minReps > maxReps)
        fail(QStringLiteral("\"rules.min_reps\" is greater than \"rules.max_reps\""));

    // With offset 0, a window of 4 and 10 patterns, week 6 gives 5 mod 4 = 1, so its rows start at
    // index 1, and week 5 starts at 0. The second modulo keeps the start inside the list when the
    // window is longer than the list. Without rotation each week starts at the first pattern.
    const qint64 start =
        rotate.get<bool>() ? nonNegativeMod(nonNegativeMod(w + offset - 1, window), count) : 0;
    // The index wraps, so more items than patterns repeats patterns within the week; zero or fewer
    // items leaves the table empty.
    for (qint64 i = 0; i < items; ++i) {
        const Json& pattern = patterns[static_cast<std::size_t>((start + i) % count)];
        OogKinetikaRow row;
        row.number = static_cast<int>(intAt(pattern, "nr", "base_patterns.nr"));
        row.exercise = afrikaans(pattern, "exercise", "base_patterns.exercise");
        row.step = step;
        row.equipment = equipmentText;
        const double base = realAt(pattern, "base_reps", "base_patterns.base_reps");
        // Rounding comes before the limits: 9 base repetitions times 1.5 is 13.5, which rounds to
        // 14 and then drops to 12 if that is the maximum.
        const auto reps =
            std::clamp(static_cast<qint64>(std::round(base * multiplier)), minReps, maxReps);
        row.reps = QString::number(reps) + u'x';
        view.rows << row;
    }
    return view;
}

} // namespace tessaly::data
