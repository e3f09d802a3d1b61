/*
 * Turns stored result rows and learner maps into the texts, figures and cards of a report area,
 * and runs two asynchronous flows: loading a learner in stages and deleting rows one by one. Rows
 * are loosely typed maps, so the area helpers do most of the reading and turn missing or odd
 * values into an empty text or no value. groupReportCardResults puts the rows of each session
 * newest first, and playSessionCard depends on that order when it takes the first or last row. The
 * learner map that streamReportCardStudent delivers has the keys that the header and the cards
 * look up.
 */
#include "app/features/report_cards/report_card_area.h"

#include "app/core/async.h"
#include "app/core/json_numbers.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::report_cards {

namespace {

using Metrics = db::StudentResultMetrics;

// Missing, null and empty values all come out as an empty text, so callers need just one isEmpty
// test.
QString areaText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The first key whose value is a non-empty text.
std::optional<QString> areaFirstText(const QVariantMap& map,
                                     std::initializer_list<const char*> keys) {
    // Keys are tried in the order given. The text is not trimmed, so a value of spaces counts as
    // found and ends the search.
    for (const char* key : keys) {
        const QString t = areaText(map.value(QString::fromLatin1(key)));
        if (!t.isEmpty())
            return t;
    }
    return std::nullopt;
}

// Tries the ISO forms, then date and time with a space between them, and last the day alone. A
// text without an offset is read as local time.
std::optional<QDateTime> areaParseTime(const QVariant& value) {
    const QString t = areaText(value).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (Qt::DateFormat f : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (d.isValid())
        return d;
    // Ten characters are exactly yyyy-MM-dd, so an unreadable time costs the hour but not the day,
    // which then starts at midnight.
    const QDate day = QDate::fromString(t.left(10), Qt::ISODate);
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    return std::nullopt;
}

// The older key date is used only when date_taken is missing, null or empty. A date_taken that is
// present but unreadable does not lead to date.
QVariant areaDateValue(const QVariantMap& row) {
    const QVariant taken = row.value(QStringLiteral("date_taken"));
    return areaText(taken).isEmpty() ? row.value(QStringLiteral("date")) : taken;
}

// Integers as they are, other numbers rounded, texts read as integers.
std::optional<qint64> areaAsInt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        return json::roundedWhole<qint64>(v.toDouble());
    }
    case QMetaType::QString: {
        // Text has to be a whole number: "12" gives 12 and "12.5" gives nothing, although the
        // double 12.5 goes to the rounding branch above.
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Goes by the stored type alone, so the text "12" and the double 12.0 are both refused.
// deleteReportResultRows uses this stricter test on ids, where areaAsInt would convert.
bool areaIsInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A number or a numeric text.
std::optional<double> areaNumeric(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

QString areaNumber(std::optional<qint64> v, const QString& unit) {
    return v ? QString::number(*v) + u' ' + unit : QStringLiteral("--");
}

QString areaPercent(const QVariantMap& row) {
    const auto p = Metrics::percent(row);
    return p ? QString::number(*p) + u'%' : QStringLiteral("--");
}

QString areaPair(const QVariantMap& row) {
    const auto correct = areaAsInt(row.value(QStringLiteral("correct_answers")));
    const auto total = areaAsInt(row.value(QStringLiteral("total_questions")));
    // A total below 1 leaves the pair out, so no "0/0" appears. 8 of 10 gives " • 8/10" with its
    // separator, ready to be appended to a line.
    if (correct && total && *total >= 1)
        return QStringLiteral(" • ") + QString::number(*correct) + u'/' + QString::number(*total);
    return {};
}

// The score goes out exactly as stored, without rounding, and the callers add the percent sign.
QString areaRawScore(const QVariantMap& row) {
    const QString score = areaText(row.value(QStringLiteral("score")));
    return score.isEmpty() ? QStringLiteral("--") : score;
}

QString areaType(const QVariantMap& row) {
    return areaText(row.value(QStringLiteral("type")));
}

QString areaLabel(const QVariantMap& row) {
    return areaFirstText(row, {"story", "title"}).value_or(QString());
}

qint64 areaKey(const QVariantMap& row) {
    return Metrics::dateKey(row);
}

} // namespace

// ---- views -------------------------------------------------------------------------------------

const QList<ReportView>& reportViews() {
    // The two lookups below return "dashboard" and "Both" for a name they don't know, so those two
    // have to remain a pair in this table.
    static const QList<ReportView> views{
        {QStringLiteral("Both"), QStringLiteral("dashboard"), QStringLiteral("Overview")},
        {QStringLiteral("Shared Reports"), QStringLiteral("shared"),
         QStringLiteral("Reading Reports")},
        {QStringLiteral("Evaluation Reports"), QStringLiteral("evaluations"),
         QStringLiteral("Assessments")},
        {QStringLiteral("Play Sessions"), QStringLiteral("sessions"),
         QStringLiteral("Lesson History")},
        {QStringLiteral("All Results"), QStringLiteral("results"), QStringLiteral("Results")},
    };
    return views;
}

QString reportViewKey(const QString& segment) {
    for (const ReportView& v : reportViews())
        if (v.segment == segment)
            return v.key;
    return QStringLiteral("dashboard");
}

QString reportSegmentFor(const QString& viewKey) {
    for (const ReportView& v : reportViews())
        if (v.key == viewKey)
            return v.segment;
    return QStringLiteral("Both");
}

// These are view keys, not the segment names.
bool reportViewClearsFilter(const QString& viewKey) {
    return viewKey == u"shared" || viewKey == u"sessions";
}

// Student and view are both in the key, so two views of one learner never share an entry: learner
// s1 gives "report:s1:shared" and "report:s1:sessions".
QString reportScrollKey(const QString& studentId, const QString& viewKey) {
    return QStringLiteral("report:") + studentId + u':' + viewKey;
}

// The two flags rank differently: issue decides the icon and refreshing decides the text. With
// both set the icon is cloudOff while the text says that updates are being checked, and retry
// stays off until the refresh is over.
ReportLoadStatus reportLoadStatus(bool refreshing, bool issue) {
    ReportLoadStatus s;
    s.icon = issue ? ReportLoadIcon::cloudOff
                   : (refreshing ? ReportLoadIcon::sync : ReportLoadIcon::ready);
    if (refreshing)
        s.text = QStringLiteral("Checking for updates. Saved results stay available.");
    else if (issue)
        s.text = QStringLiteral("Some updates are unavailable. You can still use saved reports.");
    else
        s.text = QStringLiteral("Reports are ready. You can refresh for the latest results.");
    s.retry = issue && !refreshing;
    return s;
}

// ---- the learner -------------------------------------------------------------------------------

QVariantMap overlayCloudSettings(QVariantMap map, const Json& settings) {
    if (!settings.is_object())
        return map;
    // Copies one settings key to one or two map keys. asText stores the value as a string whatever
    // its type, so a speed of 250 becomes "250".
    struct Rule {
        const char* from;
        const char* to;
        const char* alsoTo;
        bool asText;
    };
    // language is the one entry with two targets. Readers here try online_language before
    // learning_language, and writing both keeps an old value in either from showing through.
    static const Rule rules[] = {
        {"name", "name", nullptr, false},
        {"avatar", "avatar", nullptr, false},
        {"school_grade", "school_grade", nullptr, false},
        {"birth_date", "birth_date", nullptr, false},
        {"language", "learning_language", "online_language", false},
        {"level", "online_level", nullptr, false},
        {"story", "online_story", nullptr, false},
        {"storyLabel", "online_story_label", nullptr, false},
        {"readingWpm", "online_reading_speed", nullptr, true},
        {"testedReadingSpeed", "tested_reading_speed", nullptr, true},
        {"readingMethod", "online_reading_method", nullptr, false},
        {"spellingMs", "online_spelling_speed", nullptr, true},
        {"percepReadingFile", "online_percep_reading", nullptr, false},
        {"percepReadingSpeed", "online_percep_reading_speed", nullptr, true},
        {"testedPercepReadingWpm", "tested_percep_reading_wpm", nullptr, true},
        {"percepReadingMethod", "online_percep_reading_method", nullptr, false},
        {"percepSpellingFile", "online_percep_spelling", nullptr, false},
        {"percepSpellingSpeedMs", "online_percep_spelling_speed", nullptr, true},
        {"percepSpellingAdvFile", "online_percep_spelling_adv", nullptr, false},
        {"percepSpellingAdvSpeedMs", "online_percep_spelling_adv_speed", nullptr, true},
        {"ticketGroup", "online_ticket_group", nullptr, false},
        {"ticketSpeedMs", "online_ticket_speed", nullptr, true},
        {"ticketType", "online_ticket_type", nullptr, false},
        {"ticketSelected", "online_ticket_selected", nullptr, true},
        {"onlineColumns", "online_columns", nullptr, true},
        {"onlinePercepColumns", "online_percep_columns", nullptr, true},
    };
    for (const Rule& r : rules) {
        const auto it = settings.find(r.from);
        // An absent key leaves the map's value alone, while a key present with null overwrites it.
        // The area helpers then treat that value as missing and go on to their next key.
        if (it == settings.end())
            continue;
        // Strings have a branch of their own because dump would put quotes around them; for a
        // number dump gives the bare digits.
        QVariant value;
        if (it->is_null())
            value = QVariant();
        else if (!r.asText)
            value = json::toVariant(*it);
        else if (it->is_string())
            value = json::toQString(*it);
        else
            value = QString::fromStdString(it->dump());
        map.insert(QString::fromLatin1(r.to), value);
        if (r.alsoTo)
            map.insert(QString::fromLatin1(r.alsoTo), value);
    }
    return map;
}

// Layers the learner from weakest to strongest source: the slug, the saved copy, the local row,
// then the cloud settings, each overwriting equal keys of those before it. deliver is called once
// with what the device knows, and a second time only if the cloud has settings to add. A failed
// read of a source is logged and does not reach the caller, so a first delivery comes even if only
// the slug is known.
QCoro::Task<void> streamReportCardStudent(ReportCardLearnerSources sources, QString slug,
                                          std::function<bool(const QVariantMap&)> deliver) {
    QVariantMap map{{QStringLiteral("slug"), slug}};
    // Stays empty if opening fails, and the write further down is then left out. A cache that
    // opened but could not be read is still written to.
    std::optional<ReportCardCache> cache;
    try {
        auto open = sources.openCache(slug);
        cache.emplace(co_await std::move(open));
        auto read = cache->read(QStringLiteral("student"));
        const std::optional<Json> saved = co_await std::move(read);
        if (saved && saved->is_object()) {
            const QVariantMap entries = json::toVariantMap(*saved);
            for (auto it = entries.begin(); it != entries.end(); ++it)
                map.insert(it.key(), it.value());
        }
    } catch (...) {
        debugLog(QStringLiteral("[report-card] saved learner unread: ") +
                 logErrorText(std::current_exception()));
    }
    try {
        // This wait has the same limit as the cloud request, and running out of time is handled
        // like any other failed read.
        auto local = async::withTimeout(sources.localStudent(slug), sources.limit,
                                        QStringLiteral("local learner"));
        const std::optional<QVariantMap> row = co_await std::move(local);
        // Local values go in after the saved copy, so a level changed on the device replaces the
        // one saved earlier. Keys that the row lacks keep their saved value.
        if (row)
            for (auto it = row->begin(); it != row->end(); ++it)
                map.insert(it.key(), it.value());
    } catch (...) {
        debugLog(QStringLiteral("[report-card] local learner unread: ") +
                 logErrorText(std::current_exception()));
    }
    // A false answer ends the stream before the cloud is asked. The answer to the second delivery
    // is ignored, as no work follows it.
    if (!deliver(map))
        co_return;
    std::optional<Json> settings;
    try {
        auto cloud = async::withTimeout(sources.cloudSettings(slug), sources.limit,
                                        QStringLiteral("cloud settings"));
        settings = co_await std::move(cloud);
    } catch (...) {
        debugLog(QStringLiteral("[report-card] cloud settings unread: ") +
                 logErrorText(std::current_exception()));
        // The first delivery then stands as the final one, and the saved copy is not rewritten.
        co_return;
    }
    // An empty object would change nothing, so it causes neither a write nor a second delivery.
    if (!settings || !settings->is_object() || settings->empty())
        co_return;
    const QVariantMap overlaid = overlayCloudSettings(map, *settings);
    // Saves the whole merged map and not just the cloud part, so the next opening can show cloud
    // values in its first delivery.
    if (cache) {
        auto write = cache->write(QStringLiteral("student"), json::fromVariantMap(overlaid));
        co_await std::move(write);
    }
    deliver(overlaid);
}

// The name is trimmed after the lookup, so one made of spaces gives studentId, the same as having
// no name at all.
QString reportStudentDisplayName(const std::optional<QVariantMap>& student,
                                 const QString& studentId) {
    if (student) {
        const QString name =
            areaFirstText(*student, {"name", "student_name"}).value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return studentId;
}

// ---- the header --------------------------------------------------------------------------------

ReportHeaderIdentity reportHeaderIdentity(const QVariantMap& learner) {
    // The online keys are asked first, so a level laid in from the cloud wins over the plain
    // level. The text fields get dashes when nothing is found, while a missing avatar stays empty.
    ReportHeaderIdentity h;
    h.name = areaFirstText(learner, {"name", "student_name"}).value_or(QStringLiteral("-"));
    h.level = areaFirstText(learner, {"online_level", "level"}).value_or(QStringLiteral("--"));
    h.language = areaFirstText(learner, {"online_language", "learning_language"})
                     .value_or(QStringLiteral("--"));
    h.studentId = areaFirstText(learner, {"slug", "id"}).value_or(QStringLiteral("--"));
    h.avatar = areaText(learner.value(QStringLiteral("avatar")));
    return h;
}

QString reportLatestSessionDate(const db::SqlRows& results) {
    std::optional<QDateTime> latest;
    for (const QVariantMap& row : results) {
        const auto t = areaParseTime(areaDateValue(row));
        // Instants are compared in milliseconds, so rows written with different offsets still rank
        // correctly. Rows with an unreadable date are passed over, and if all are unreadable the
        // result is dashes.
        if (t && (!latest || t->toMSecsSinceEpoch() > latest->toMSecsSinceEpoch()))
            latest = t;
    }
    return latest ? latest->date().toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("--");
}

QList<ReportKeyFigure> reportKeyFigures(const db::SqlRows& results, const QVariantMap& learner) {
    return reportKeyFigures(
        Metrics(results, areaText(learner.value(QStringLiteral("slug"))), learner), results);
}

// Both arguments have to describe the same rows: the total and the latest date come from results,
// the other figures from m.
QList<ReportKeyFigure> reportKeyFigures(const Metrics& m, const db::SqlRows& results) {
    // The explicit return type makes the lambda finish the text before it returns. If
    // QStringBuilder is switched on, a deduced type would be an unfinished expression that refers
    // to temporaries already gone.
    const auto withTested = [](const db::StudentMetric& metric) -> QString {
        return QStringLiteral("Previous ") + metric.previousDisplay() +
               QStringLiteral(" · Tested ") + metric.testedDisplay();
    };
    const auto previous = [](const db::StudentMetric& metric) -> QString {
        return QStringLiteral("Previous ") + metric.previousDisplay();
    };
    return {
        {QStringLiteral("Completed Sessions"), QString::number(m.completedSessions()), {}},
        {QStringLiteral("Total Results"), QString::number(results.size()), {}},
        {QStringLiteral("Latest Session"), reportLatestSessionDate(results), {}},
        {QStringLiteral("Reading WPM"), m.reading().currentDisplay(), withTested(m.reading())},
        {QStringLiteral("Perceptual reading LPM"), m.perceptReading().currentDisplay(),
         withTested(m.perceptReading())},
        {QStringLiteral("Comprehension"), m.comprehension().currentDisplay(),
         previous(m.comprehension())},
        {QStringLiteral("Spelling"), m.spelling().currentDisplay(), previous(m.spelling())},
        {QStringLiteral("Perceptual spelling"), m.perceptualSpelling().currentDisplay(),
         previous(m.perceptualSpelling())},
    };
}

QList<ReportKeyFigure> reportGameFigures(const std::optional<ReportGameFigures>& g) {
    // The member pointer lets one lambda serve the plain number fields. Without figures each of
    // them shows dashes, so the list keeps its length and order while nothing is loaded.
    const auto n = [&](qint64 ReportGameFigures::*field) {
        return g ? QString::number((*g).*field) : QStringLiteral("--");
    };
    return {
        {QStringLiteral("Overall Rank"), g ? g->rankLabel : QStringLiteral("--"), {}},
        {QStringLiteral("Games Played"), n(&ReportGameFigures::gamesPlayed), {}},
        {QStringLiteral("Memory Level"),
         g ? QString::number(g->memoryLevel) + QStringLiteral("/20") : QStringLiteral("--"),
         {}},
        {QStringLiteral("Memory Levels Completed"),
         n(&ReportGameFigures::memoryLevelsCompleted),
         {}},
        {QStringLiteral("Game Win Streak"), n(&ReportGameFigures::winStreak), {}},
        {QStringLiteral("Lesson XP"), n(&ReportGameFigures::lessonXp), {}},
        {QStringLiteral("Game XP"), n(&ReportGameFigures::gameXp), {}},
        {QStringLiteral("Total XP"), n(&ReportGameFigures::totalXp), {}},
    };
}

// ---- results and play sessions -----------------------------------------------------------------

const QList<ReportTypeFilter>& reportTypeFilters() {
    // Each key needs a branch in reportMatchesType, or choosing that filter would show no rows.
    static const QList<ReportTypeFilter> filters{
        {QStringLiteral("reading"), QStringLiteral("Reading")},
        {QStringLiteral("comp"), QStringLiteral("Comprehension")},
        {QStringLiteral("spelling"), QStringLiteral("Spelling")},
        {QStringLiteral("percSpell"), QStringLiteral("Perc Spelling")},
        {QStringLiteral("percRead"), QStringLiteral("Perc Reading")},
        {QStringLiteral("eyeK"), QStringLiteral("EyeK")},
        {QStringLiteral("writeWords"), QStringLiteral("WriteWords")},
    };
    return filters;
}

// One filter key can stand for several stored types: "comp" accepts comprehension and comp, and
// "percSpell" also takes in the adv type. The comparison is exact and case-sensitive, and an
// unknown key matches no row.
bool reportMatchesType(const QVariantMap& row, const QString& key) {
    const QString t = areaType(row);
    if (key == u"reading")
        return t == u"reading" || t == u"reading_test";
    if (key == u"comp")
        return t == u"comprehension" || t == u"comp";
    if (key == u"spelling")
        return t == u"spelling";
    if (key == u"percSpell")
        return t == u"perceptual_spelling" || t == u"perceptual_spelling_adv";
    if (key == u"percRead")
        return t == u"perceptual_reading" || t == u"perceptual_reading_lpm";
    if (key == u"eyeK")
        return t == u"eye_kinetics_done";
    if (key == u"writeWords")
        return t == u"write_words_done";
    return false;
}

bool isHomeTaskRow(const QVariantMap& row) {
    const QVariant v = row.value(QStringLiteral("is_remote"));
    // Only a real bool counts. toBool would also turn the number 1 or the text "true" into true,
    // so the type is tested first.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

db::SqlRows reportRowsNewestFirst(db::SqlRows rows) {
    // Each row's date key is worked out once and sorted together with its index, which avoids
    // reading dates again in every comparison. The stable sort leaves rows with equal keys in
    // their given order: keys 5, 9, 5 come out as rows 1, 0, 2.
    QList<QPair<qint64, int>> order;
    order.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        order.append({areaKey(rows.at(i)), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    db::SqlRows out;
    out.reserve(rows.size());
    for (const auto& [key, i] : order)
        out.append(rows.at(i));
    return out;
}

// Collects rows by session id in order of first sight, sorts inside each session, then sorts the
// sessions by their newest row. Rows without an id are left out. Rows s1 at 3, s2 at 7 and s1 at 9
// give s1 with 9 and 3, then s2 with 7.
QList<PlaySession> groupReportCardResults(const db::SqlRows& rows) {
    QList<PlaySession> sessions;
    // Holds an index into sessions and not a pointer, since append may move the elements.
    QHash<QString, int> at;
    for (const QVariantMap& row : rows) {
        QString key;
        // session_id is tried first, and a blank one goes on to sessionId. Trimming also keeps
        // "a1" and "a1 " in one session.
        for (const char* name : {"session_id", "sessionId"}) {
            key = areaText(row.value(QString::fromLatin1(name))).trimmed();
            if (!key.isEmpty())
                break;
        }
        if (key.isEmpty())
            continue;
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(sessions.size()));
            sessions.append(PlaySession{key, {}, false});
        }
        sessions[*it].rows.append(row);
    }
    QList<QPair<qint64, int>> order;
    for (int i = 0; i < sessions.size(); ++i) {
        PlaySession& s = sessions[i];
        // This has to come before the key of the first row is taken below, because that key stands
        // for the whole session in the outer sort.
        s.rows = reportRowsNewestFirst(s.rows);
        // A single home task row marks the whole session.
        s.homeTask = std::any_of(s.rows.begin(), s.rows.end(), isHomeTaskRow);
        order.append({s.rows.isEmpty() ? 0 : areaKey(s.rows.first()), i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<PlaySession> out;
    for (const auto& [key, i] : order)
        out.append(sessions.at(i));
    return out;
}

QString reportResultTypeLabel(const QString& type) {
    if (type == u"perceptual_reading_lpm")
        return QStringLiteral("PERCEPTUAL READING ADVANCED");
    if (type == u"perceptual_reading")
        return QStringLiteral("PERCEPTUAL READING");
    if (type == u"eye_kinetics_done")
        return QStringLiteral("EYE KINETICS");
    if (type == u"write_words_done")
        return QStringLiteral("WRITE WORDS");
    // Other types are just put in capitals, underscores included: reading_test gives READING_TEST.
    return type.toUpper();
}

// Two types are matched exactly, and the rest by a part of their name, so one test serves a
// family: reading_test and perceptual_reading give book, and both perceptual spelling types give
// spell. A type that matches nothing gets school.
ReportTypeIcon reportIconForType(const QString& type) {
    if (type == u"eye_kinetics_done")
        return ReportTypeIcon::eye;
    if (type == u"write_words_done")
        return ReportTypeIcon::pen;
    if (type.contains(u"reading"))
        return ReportTypeIcon::book;
    if (type.contains(u"spell"))
        return ReportTypeIcon::spell;
    if (type.contains(u"comp"))
        return ReportTypeIcon::quiz;
    return ReportTypeIcon::school;
}

// What stands in for a missing speed differs by type: "Advanced" for perceptual_reading_lpm,
// "Done" for perceptual_reading and "-- WPM" for reading.
QString reportResultTrailingLabel(const QVariantMap& row) {
    const QString type = areaType(row);
    if (type == u"perceptual_reading_lpm") {
        const auto lpm = Metrics::perceptReadingLpm(row);
        return lpm ? QString::number(*lpm) + QStringLiteral(" LPM • Advanced")
                   : QStringLiteral("Advanced");
    }
    if (type == u"perceptual_reading") {
        const auto lpm = Metrics::perceptReadingLpm(row);
        return lpm ? QString::number(*lpm) + QStringLiteral(" LPM") : QStringLiteral("Done");
    }
    if (type == u"reading" || type == u"reading_test") {
        const auto wpm = Metrics::readingWpm(row);
        return (wpm ? QString::number(*wpm) : QStringLiteral("--")) + QStringLiteral(" WPM");
    }
    // Goes by the ending, so a further type that ends in "done" needs no line here. Types that
    // reach the last line show their score as a percentage.
    if (type.endsWith(u"done"))
        return QStringLiteral("Done");
    return areaRawScore(row) + u'%';
}

QStringList reportResultDetailLines(const Metrics& metrics, const QVariantMap& row) {
    // The type is trimmed and put in lower case here, so "Reading " still gets the reading lines.
    // reportMatchesType compares the stored text as it is.
    const QString type = areaType(row).trimmed().toLower();
    const QString file =
        areaFirstText(row, {"story", "story_label"}).value_or(QStringLiteral("Unknown"));
    QStringList lines;
    const auto time = areaParseTime(areaDateValue(row));
    // A time stored with an offset is turned into the device's zone first, and the month name
    // follows the default locale.
    lines << (time ? QLocale().toString(time->toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"))
                   : QStringLiteral("Date unavailable"));
    // The first line is about this row and the second about the learner's metrics, so the two can
    // differ. A speed of 180 with 8 of 10 correct gives "This Result: 180 WPM • 8/10".
    const auto speedLines = [&](std::optional<qint64> speed, const QString& unit,
                                const db::StudentMetric& m) {
        lines << QStringLiteral("This Result: ") + areaNumber(speed, unit) + areaPair(row);
        lines << QStringLiteral("Current: ") + areaNumber(m.current, unit) +
                     QStringLiteral(" • Tested: ") + areaNumber(m.tested, unit) +
                     QStringLiteral(" • Previous: ") + areaNumber(m.previous, unit);
    };
    const auto percentLines = [&](const db::StudentMetric& m) {
        lines << QStringLiteral("This Result: ") + areaPercent(row) + areaPair(row);
        lines << QStringLiteral("Current: ") + m.currentDisplay() +
                     QStringLiteral(" • Previous: ") + m.previousDisplay();
    };
    const auto xpLine = [&] {
        const auto xp = areaAsInt(row.value(QStringLiteral("xp_awarded")));
        // A missing award or one below 1 adds no line.
        if (xp && *xp >= 1)
            lines << QStringLiteral("XP: ") + QString::number(*xp);
    };
    if (type == u"reading" || type == u"reading_test") {
        speedLines(Metrics::readingWpm(row), QStringLiteral("WPM"), metrics.reading());
    } else if (type == u"perceptual_reading" || type == u"perceptual_reading_lpm") {
        speedLines(Metrics::perceptReadingLpm(row), QStringLiteral("LPM"),
                   metrics.perceptReading());
    } else if (type == u"comp" || type == u"comprehension") {
        percentLines(metrics.comprehension());
    } else if (type == u"spelling") {
        percentLines(metrics.spelling());
    } else if (type == u"perceptual_spelling") {
        lines << QStringLiteral("File: ") + file;
        percentLines(metrics.perceptualSpelling());
    } else if (type == u"perceptual_spelling_adv") {
        lines << QStringLiteral("File: ") + file;
    } else if (type.endsWith(u"done")) {
        xpLine();
    } else {
        // Types without a branch of their own get a score line. The pair is shown here whenever
        // both numbers can be read, while areaPair also asks for a total of at least 1.
        QString score = QStringLiteral("Score: ") + areaPercent(row);
        const auto correct = areaAsInt(row.value(QStringLiteral("correct_answers")));
        const auto total = areaAsInt(row.value(QStringLiteral("total_questions")));
        if (correct && total)
            score +=
                QStringLiteral(" • ") + QString::number(*correct) + u'/' + QString::number(*total);
        lines << score;
        xpLine();
    }
    return lines;
}

std::optional<QString> reportResultsEmptyText(int allRows, int shownRows, bool refreshing) {
    // The order of these tests picks the text. With 12 rows known, none shown and a refresh
    // running, the answer is the filter text, because the loading text is meant for a list with no
    // rows at all.
    if (shownRows > 0)
        return std::nullopt;
    if (refreshing && allRows == 0)
        return QStringLiteral("Loading results. Saved work will appear here first.");
    if (allRows > 0)
        return QStringLiteral("No results match this activity. Choose All to see everything.");
    return QStringLiteral(
        "No results saved on this device yet. Complete a lesson or refresh when connected.");
}

QString reportLatestLine(int latest, int shown) {
    return QStringLiteral("Latest ") + QString::number(latest) + QStringLiteral(" of ") +
           QString::number(shown) + QStringLiteral(" results");
}

namespace {

// Keeps the order of the rows, so with newest first input last() on the result is the oldest row
// of those types.
db::SqlRows areaOfTypes(const db::SqlRows& rows, std::initializer_list<const char*> types) {
    db::SqlRows out;
    for (const QVariantMap& row : rows) {
        const QString t = areaType(row);
        for (const char* type : types)
            if (t == QLatin1String(type)) {
                out.append(row);
                // Leaves the inner loop once a row is taken, so no row is added twice.
                break;
            }
    }
    return out;
}

// The newest numeric value of the first key that has one, row by row newest first.
std::optional<qint64> areaNewestTime(const db::SqlRows& newestFirst,
                                     std::initializer_list<const char*> keys) {
    // A newer row outranks a preferred key. If the newest row has only ms=420 and an older one has
    // spelling_ms=380, the answer is 420. Values that are not numbers are passed over.
    for (const QVariantMap& row : newestFirst)
        for (const char* key : keys)
            if (const auto n = areaNumeric(row.value(QString::fromLatin1(key))))
                if (const auto whole = json::roundedWhole<qint64>(*n))
                    return whole;
    return std::nullopt;
}

QString areaNewestLabel(const db::SqlRows& newestFirst) {
    for (const QVariantMap& row : newestFirst) {
        const QString l = areaLabel(row);
        // Trimmed only for the test; the label is returned as stored.
        if (!l.trimmed().isEmpty())
            return l;
    }
    return {};
}

QString areaFileAt(const QString& file, qint64 time, const QString& unit) {
    // Trimming removes the leading space when file is empty, so 400 ms without a label reads "@
    // 400 ms".
    return QString(file + QStringLiteral(" @ ") + QString::number(time) + u' ' + unit).trimmed();
}

} // namespace

// Expects session.rows newest first, as groupReportCardResults leaves them. It settles the date,
// level, language and story, then adds one chip for each activity in a fixed order. A chip is
// added even when its activity has no rows, with dashes as its value, so cards of different
// sessions line up.
PlaySessionCard playSessionCard(const PlaySession& session, int number,
                                const QVariantMap& learner) {
    PlaySessionCard card;
    const db::SqlRows& rows = session.rows;
    card.title = QStringLiteral("Session #") + QString::number(number);
    card.homeTask = session.homeTask;
    if (!rows.isEmpty()) {
        // The first row is the newest, so the card carries the time of the session's latest
        // result. A text that can't be read as a time is shown as stored, and a session without
        // rows leaves the date unset.
        const QVariant taken = rows.first().value(QStringLiteral("date_taken"));
        const auto t = areaParseTime(taken);
        card.date = t ? t->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : areaText(taken);
    }
    // The two are searched apart and may come from different rows; each takes the newest row that
    // has it. Values in the rows go before the learner's own, so an old session keeps the level it
    // was played at after the learner moves up.
    std::optional<QString> level, language;
    for (const QVariantMap& row : rows) {
        if (!level)
            level = areaFirstText(row, {"level"});
        if (!language)
            language = areaFirstText(row, {"language", "learning_language"});
    }
    card.level =
        level ? *level : areaFirstText(learner, {"online_level"}).value_or(QStringLiteral("--"));
    card.language = language ? *language
                             : areaFirstText(learner, {"online_language", "learning_language"})
                                   .value_or(QStringLiteral("--"));
    // A reading row names the story best, so the newest one with a story is taken before other
    // types are looked at.
    for (const QVariantMap& row : rows) {
        const QString t = areaType(row);
        const QString story = areaText(row.value(QStringLiteral("story"))).trimmed();
        if ((t == u"reading" || t == u"reading_test") && !story.isEmpty()) {
            card.story = story;
            break;
        }
    }
    // Without such a row, the search runs from the oldest row over all types and takes the first
    // story it meets.
    if (!card.story)
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            const QString story = areaText(it->value(QStringLiteral("story"))).trimmed();
            if (!story.isEmpty()) {
                card.story = story;
                break;
            }
        }

    // Uses the same test as the result filters, so the rows behind a chip agree with what its
    // filter key would show.
    const auto rowsFor = [&](const QString& key) {
        db::SqlRows out;
        for (const QVariantMap& row : rows)
            if (reportMatchesType(row, key))
                out.append(row);
        return out;
    };
    // Appends to the card, so the order of the calls is the order of the chips. Code after a call
    // reaches the new chip through card.chips.last() and has to run before the next call.
    const auto chip = [&](const char* group, const char* label, QString value, const char* title,
                          const char* key) {
        SessionChip c;
        c.group = QString::fromLatin1(group);
        c.label = QString::fromLatin1(label);
        c.value = std::move(value);
        c.detailsTitle = QString::fromLatin1(title);
        c.filterKey = QString::fromLatin1(key);
        c.rows = rowsFor(c.filterKey);
        card.chips.append(c);
    };

    const db::SqlRows reading = areaOfTypes(rows, {"reading", "reading_test"});
    QString readingValue = QStringLiteral("--");
    if (!reading.isEmpty()) {
        // Rows are newest first, so last() is the session's earliest reading row. If that row has
        // no speed, the value is "-- WPM", while a session without reading rows gets plain dashes.
        const auto wpm = Metrics::readingWpm(reading.last());
        readingValue =
            (wpm ? QString::number(*wpm) : QStringLiteral("--")) + QStringLiteral(" WPM");
    }
    chip("Literacy", "Reading", readingValue, "Reading", "reading");

    const db::SqlRows comp = areaOfTypes(rows, {"comprehension", "comp"});
    chip("Literacy", "Comprehension",
         comp.isEmpty() ? QStringLiteral("--") : areaRawScore(comp.last()) + u'%', "Comprehension",
         "comp");

    const db::SqlRows spelling = areaOfTypes(rows, {"spelling"});
    QString spellingValue = QStringLiteral("--");
    if (!spelling.isEmpty()) {
        const QString score = areaRawScore(spelling.last()) + u'%';
        // The time comes from the newest row that has one and the score from the earliest row, so
        // they may belong to different rows. 420 and 90 give "420 ms | 90%", and without a time
        // only the score is left.
        const auto time = areaNewestTime(spelling, {"spelling_ms", "ms"});
        spellingValue = time ? QString::number(*time) + QStringLiteral(" ms | ") + score : score;
    }
    chip("Spelling", "Spelling", spellingValue, "Spelling", "spelling");

    const db::SqlRows perc = areaOfTypes(rows, {"perceptual_spelling"});
    QString percValue = QStringLiteral("--");
    if (!perc.isEmpty()) {
        const QString file = areaNewestLabel(perc);
        // With a time the chip reads like "List A @ 400 ms". Without one it shows the label and
        // the score, and trimming takes care of an empty label.
        const auto time = areaNewestTime(perc, {"percept_spelling_ms", "spellingMs", "ms"});
        percValue = time ? areaFileAt(file, *time, QStringLiteral("ms"))
                         : QString(file + u' ' + areaRawScore(perc.last()) + u'%').trimmed();
    }
    chip("Spelling", "Perceptual Spelling", percValue, "Perceptual Spelling", "percSpell");

    const db::SqlRows sight = areaOfTypes(rows, {"perceptual_spelling_adv"});
    QString sightValue = QStringLiteral("--");
    if (!sight.isEmpty()) {
        const QString file = areaNewestLabel(sight);
        const auto time = areaNewestTime(sight, {"percept_spelling_ms", "spellingMs", "ms"});
        sightValue = time ? areaFileAt(file, *time, QStringLiteral("ms"))
                          : (file.isEmpty() ? QStringLiteral("--") : file);
    }
    // This chip shares the filter key percSpell with the one before it, so chip() fills it with
    // the rows of both perceptual spelling types, which the next block replaces.
    chip("Spelling", "Sight Words", sightValue, "Sight Words (K.I.T.O.s)", "percSpell");
    {
        // Narrows the rows to the adv type and to types with "sight" in their name. It must follow
        // its chip directly, as last() would otherwise change another one.
        db::SqlRows sightRows;
        for (const QVariantMap& row : rows) {
            const QString t = areaType(row);
            if (t.contains(u"perceptual_spelling_adv") || t.contains(u"sight"))
                sightRows.append(row);
        }
        card.chips.last().rows = sightRows;
    }

    const db::SqlRows percRead =
        areaOfTypes(rows, {"perceptual_reading", "perceptual_reading_lpm"});
    QString percReadValue = QStringLiteral("--");
    if (!percRead.isEmpty()) {
        const QString file = areaNewestLabel(percRead);
        std::optional<qint64> speed;
        // The assignment is the condition: the loop ends at the newest row with a speed, and speed
        // stays empty if no row has one.
        for (const QVariantMap& row : percRead)
            if ((speed = Metrics::perceptReadingLpm(row)))
                break;
        if (speed) {
            percReadValue = areaFileAt(file, *speed, QStringLiteral("LPM"));
            if (areaType(percRead.last()) == u"perceptual_reading_lpm")
                percReadValue += QStringLiteral(" • Advanced");
        } else {
            // Rows without a speed still show that the activity took place, so the chip gives the
            // label, or "Done" if there is no label.
            percReadValue = file.isEmpty() ? QStringLiteral("Done") : file;
        }
    }
    chip("Skills", "Perceptual Reading", percReadValue, "Perceptual Reading", "percRead");

    // These last two activities show no figure, so one row is enough for "Done". The flag is set
    // apart from the text, so users of the card need not compare strings.
    const bool eyeK = !areaOfTypes(rows, {"eye_kinetics_done"}).isEmpty();
    chip("Skills", "EyeK", eyeK ? QStringLiteral("Done") : QStringLiteral("--"), "Eye Kinetics",
         "eyeK");
    card.chips.last().done = eyeK;
    const bool words = !areaOfTypes(rows, {"write_words_done"}).isEmpty();
    chip("Skills", "WriteWords", words ? QStringLiteral("Done") : QStringLiteral("--"),
         "Write Words", "writeWords");
    card.chips.last().done = words;
    return card;
}

// ---- deletions ---------------------------------------------------------------------------------

QString ResultDeletion::notice() const {
    // The tests rank the texts, and only the first that applies is shown. Five local rows with
    // three deleted before a failure give "Deleted 3 of 5", even if other rows had no id or came
    // from the cloud.
    if (failed)
        return QStringLiteral("Deleted ") + QString::number(deleted) + QStringLiteral(" of ") +
               QString::number(local) +
               QStringLiteral(" results on this device; the rest could not be deleted.");
    if (withoutId > 0)
        return QStringLiteral(
            "These results come from the cloud copy or a home lesson and stay listed.");
    if (cloudKept > 0)
        return QStringLiteral("Deleted on this device; the cloud copy keeps these results listed.");
    return {};
}

// Deletes the rows in order and stops calling the deleter after the first failure, but goes on
// through the list to count. With three integer ids where the second throws, local is 3, deleted
// is 1 and failed is set, which gives notice its "1 of 3".
QCoro::Task<ResultDeletion> deleteReportResultRows(QString studentSlug, db::SqlRows rows,
                                                   ResultDeleter deleter) {
    ResultDeletion out;
    for (const QVariantMap& row : rows) {
        // A cloud copy is handed to the deleter without a look at its id, and the number returned
        // tells whether the device held anything for it.
        if (db::StudentResultMetrics::isCloudCopy(row)) {
            // After a failure nothing more is tried, and the row is counted as local without
            // asking whether the device holds it.
            if (out.failed) {
                ++out.local;
                continue;
            }
            try {
                auto remove = deleter(studentSlug, row);
                const int removed = co_await std::move(remove);
                // Above zero, a local result went away while the cloud copy remains, so the row
                // counts as deleted and as cloudKept. At zero nothing on the device was removed,
                // and it is reported together with the rows without an id.
                if (removed > 0) {
                    ++out.local;
                    ++out.deleted;
                    ++out.cloudKept;
                } else {
                    ++out.withoutId;
                }
            } catch (...) {
                debugLog(QStringLiteral("[report-card] result not deleted: ") +
                         logErrorText(std::current_exception()));
                // local is raised here too, so the total in the notice includes the row that
                // failed.
                ++out.local;
                out.failed = true;
            }
            continue;
        }
        const QVariant id = row.value(QStringLiteral("id"));
        // A missing id is no failure: the row is left out of local and the deletions after it go
        // on.
        if (!id.isValid() || id.isNull()) {
            ++out.withoutId;
            continue;
        }
        // Counted before the failure test, so rows that are no longer tried still belong to the
        // total.
        ++out.local;
        if (out.failed)
            continue;
        // An id of another type, such as the text "12", counts as a failure and ends the
        // deletions, without a call to the deleter.
        if (!areaIsInteger(id)) {
            out.failed = true;
            continue;
        }
        try {
            auto remove = deleter(studentSlug, row);
            co_await std::move(remove);
            ++out.deleted;
        } catch (...) {
            debugLog(QStringLiteral("[report-card] result not deleted: ") +
                     logErrorText(std::current_exception()));
            out.failed = true;
        }
    }
    co_return out;
}

} // namespace tessaly::report_cards
