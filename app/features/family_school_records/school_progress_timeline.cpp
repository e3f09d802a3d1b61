/*
 * Arranges school marks into series that can be compared over time. Saved records are grouped by
 * school context with their dates as periods, while a read report becomes one timeline with its
 * term digits as periods. Both builders settle the periods first, file the marks through add() and
 * sort the subjects last. The schoolPdf functions are a separate path that groups the same draft
 * marks by subject, kind and total and compares the outer terms. Both paths take their percentages
 * from SchoolProgressPoint::percent().
 */
#include "app/features/family_school_records/school_progress_timeline.h"

#include "app/core/json.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <map>

namespace tessaly::family {
namespace {

// The grade is tested after schoolGradeText, as the context key uses it. Stage and language are
// not tested, because schoolRecordFromJson lets through just a few fixed values for them.
bool timelineCompleteContext(const SchoolRecord& r) {
    return !r.school.trimmed().isEmpty() && !schoolGradeText(r.grade).isEmpty() &&
           !r.curriculum.trimmed().isEmpty();
}

// Sorting moves subjects away from the positions remembered in filed_; add() notices this and
// rebuilds them.
void timelineSortSubjects(SchoolProgressTimeline& t) {
    std::sort(t.subjects.begin(), t.subjects.end(),
              [](const SchoolProgressSubject& a, const SchoolProgressSubject& b) {
                  return a.name < b.name;
              });
}

// The term digit at the very end of a label; "" without a label or a digit.
QString timelineDraftPeriod(const std::optional<QString>& label) {
    if (!label)
        return QString();
    // "Term 3" gives "3"; "Term 5" and "Final" give "".
    static const QRegularExpression digit(QStringLiteral("[1-4]$"));
    const QRegularExpressionMatch m = digit.match(*label);
    return m.hasMatch() ? m.captured(0) : QString();
}

// A subject's name, kind, total and scale as one text, as distinct as its subject key: the name
// goes with its length, the total as its bits.
QString timelineFilingKey(const QString& name, const SchoolMeasure& measure) {
    // The length in front keeps a name that contains digits or "|" from running into the parts
    // behind it. "Maths" starts the key as "5:Maths".
    QString key = QString::number(name.size());
    key += u':';
    key += name;
    key += QChar(u'0' + int(measure.kind));
    if (measure.kind == SchoolMeasureKind::Score) {
        quint64 bits = 0;
        static_assert(sizeof(bits) == sizeof(measure.outOf.value));
        // The bits are copied rather than printed as a decimal, so two totals share a key exactly
        // when timelineSameSeries finds their bytes equal.
        std::memcpy(&bits, &measure.outOf.value, sizeof(bits));
        key += QString::number(bits, 16);
    }
    key += u'|';
    if (!measure.scale.isEmpty()) {
        key += u's';
        key += measure.scale;
    }
    return key;
}

bool timelineSameSeries(const SchoolProgressSubject& s, const QString& name,
                        const SchoolMeasure& measure) {
    if (s.name != name || s.measure.kind != measure.kind || s.measure.scale != measure.scale)
        return false;
    // The total counts for scores alone; other kinds are the same series once name, kind and scale
    // agree.
    return measure.kind != SchoolMeasureKind::Score ||
           std::memcmp(&s.measure.outOf.value, &measure.outOf.value, sizeof(double)) == 0;
}

} // namespace

std::optional<double> SchoolProgressPoint::percent() const {
    switch (measure.kind) {
    case SchoolMeasureKind::Percentage:
        return measure.value.value;
    case SchoolMeasureKind::Score:
        // 18 out of 25 gives 72. The division relies on a total above zero, which
        // schoolMeasureFromJson enforces.
        return measure.earned.value / measure.outOf.value * 100.0;
    case SchoolMeasureKind::Symbol:
    case SchoolMeasureKind::Observation:
        break;
    }
    return std::nullopt;
}

bool SchoolProgressSubject::numeric() const {
    return measure.kind == SchoolMeasureKind::Percentage ||
           measure.kind == SchoolMeasureKind::Score;
}

const SchoolProgressPoint* SchoolProgressSubject::at(int index) const {
    // Two marks in one period give no point, as nothing says which of them should stand for it.
    // The pointer returned leads into points and holds until that list changes.
    if (index < 0 || index >= points.size() || points[index].size() != 1)
        return nullptr;
    return &points[index].first();
}

std::optional<double> SchoolProgressSubject::changeAt(int index) const {
    // The first period has nothing before it. With firstPeriodUnlabelled, index 1 is refused too,
    // since marks without a term have no known place before the first term.
    if (index <= 0 || (index == 1 && firstPeriodUnlabelled))
        return std::nullopt;
    const SchoolProgressPoint* before = at(index - 1);
    const SchoolProgressPoint* now = at(index);
    if (!before || !now)
        return std::nullopt;
    const auto a = before->percent();
    const auto b = now->percent();
    if (!a || !b)
        return std::nullopt;
    // 60 followed by 72 gives 12. With marks in periods 0 and 2 alone, index 2 gives none, because
    // period 1 is empty.
    return *b - *a;
}

QString schoolProgressSubjectKey(const QString& name, const SchoolMeasure& measure) {
    Json outOf = nullptr;
    // The cast makes the total a real, so a whole 50 and a real 50 give the same key, such as
    // ["Maths","score",50.0,null].
    if (measure.kind == SchoolMeasureKind::Score)
        outOf = double(measure.outOf.value);
    Json scale = nullptr;
    if (!measure.scale.isEmpty())
        scale = json::str(measure.scale);
    const Json key = Json::array({json::str(name), json::str(measure.kindName()), outOf, scale});
    return QString::fromUtf8(json::dump(key));
}

SchoolProgressTimeline::SchoolProgressTimeline(QString key, QString label, QStringList periods,
                                               QMap<QString, QString> context, bool draft)
    : key(std::move(key)), label(std::move(label)), periods(std::move(periods)),
      context(std::move(context)), draft(draft) {}

// Looks the subject up in filed_, then by its subject key, and makes it if neither finds it.
// periodIndex must be a valid index into periods; it is not checked here.
void SchoolProgressTimeline::add(int periodIndex, const QString& subject,
                                 SchoolProgressPoint point) {
    const QString fast = timelineFilingKey(subject, point.measure);
    auto found = filed_.constFind(fast);
    const auto holds = [&](qsizetype i) {
        return i < subjects.size() && timelineSameSeries(subjects[i], subject, point.measure);
    };
    // A remembered position may be stale. If "Maths" was filed at 0 and "Art" at 1, sorting puts
    // "Art" at 0 and the entry for "Maths" leads to the wrong subject. All positions are then
    // filed anew.
    if (found != filed_.constEnd() && !holds(*found)) {
        filed_.clear();
        for (qsizetype i = 0; i < subjects.size(); ++i)
            filed_.insert(timelineFilingKey(subjects[i].name, subjects[i].measure), i);
        found = filed_.constFind(fast);
    }
    if (found != filed_.constEnd() && holds(*found)) {
        subjects[*found].points[periodIndex].append(std::move(point));
        return;
    }
    // Not filed through here (or the list was changed from outside): look as the key says.
    const QString k = schoolProgressSubjectKey(subject, point.measure);
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        if (subjects[i].key == k) {
            filed_.insert(fast, i);
            subjects[i].points[periodIndex].append(std::move(point));
            return;
        }
    }
    // The size before the append is the position the new subject will take.
    filed_.insert(fast, subjects.size());
    SchoolProgressSubject s;
    s.key = k;
    s.name = subject;
    s.measure = point.measure;
    // One list per period from the start, so later points can be filed by index. The periods must
    // therefore be complete before the first add().
    s.points.resize(periods.size());
    s.points[periodIndex].append(std::move(point));
    subjects.append(std::move(s));
}

QList<SchoolProgressTimeline>
SchoolProgressTimeline::fromRecords(const QList<SchoolRecord>& records) {
    // Groups in the order their first record was met.
    QStringList order;
    QHash<QString, QList<std::shared_ptr<const SchoolRecord>>> groups;
    for (const SchoolRecord& r : records) {
        if (!r.current())
            continue;
        // An incomplete context is compared with nothing: the record's own ID makes its key, so it
        // gets a timeline to itself.
        const QString key =
            timelineCompleteContext(r) ? schoolInsightContext(r) : kIncompletePrefix + r.id;
        auto it = groups.find(key);
        if (it == groups.end()) {
            order.append(key);
            it = groups.insert(key, {});
        }
        // The record is copied once and shared by all its points, which therefore stay valid after
        // the caller's list is gone.
        it->append(std::make_shared<const SchoolRecord>(r));
    }
    QList<SchoolProgressTimeline> out;
    out.reserve(order.size());
    for (const QString& key : order) {
        QList<std::shared_ptr<const SchoolRecord>> group = groups.value(key);
        // Dates in yyyy-mm-dd form sort as text in calendar order. The stable sort keeps records
        // of the same day in the order they came.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return a->date < b->date; });
        QStringList periods;
        // Equal dates are neighbours after the sort, so comparing with the last one is enough. Two
        // reports of one day share a period.
        for (const auto& r : group)
            if (periods.isEmpty() || periods.last() != r->date)
                periods.append(r->date);
        // A group is made together with its first record, so it has a last one.
        const SchoolRecord& latest = *group.last();
        const QList<QPair<QString, QString>> fields{
            {QStringLiteral("school"), latest.school},
            {QStringLiteral("stage"), latest.stage},
            {QStringLiteral("grade"), schoolGradeText(latest.grade)},
            {QStringLiteral("language"), latest.language},
            {QStringLiteral("curriculum"), latest.curriculum}};
        QStringList parts;
        QMap<QString, QString> context;
        for (const auto& [name, value] : fields) {
            context.insert(name, value);
            if (!value.isEmpty())
                parts.append(value);
        }
        SchoolProgressTimeline t(key, parts.join(QStringLiteral(" · ")), periods, context);
        for (const auto& r : group) {
            const int index = int(periods.indexOf(r->date));
            for (const SchoolEntry& e : r->entries)
                t.add(index, e.subject, SchoolProgressPoint{e.measure, r, std::nullopt});
        }
        timelineSortSubjects(t);
        out.append(std::move(t));
    }
    // Newest last period first; timelines that end on the same day keep the order in which their
    // groups were met.
    std::stable_sort(out.begin(), out.end(),
                     [](const SchoolProgressTimeline& a, const SchoolProgressTimeline& b) {
                         return a.periods.last() > b.periods.last();
                     });
    return out;
}

SchoolProgressTimeline SchoolProgressTimeline::fromDraft(const SchoolReportDraft& draft) {
    QStringList periods;
    for (const SuggestedSchoolMark& m : draft.suggestions()) {
        // Labels with the same final digit fall into one period, whatever words stand before it.
        const QString p = timelineDraftPeriod(m.period);
        if (!periods.contains(p))
            periods.append(p);
    }
    // The empty text sorts before the digits, which puts marks without a term first.
    std::sort(periods.begin(), periods.end());
    SchoolProgressTimeline t(kDraftKey, QString(), periods, {}, true);
    for (const SuggestedSchoolMark& m : draft.suggestions())
        t.add(int(periods.indexOf(timelineDraftPeriod(m.period))), m.subject,
              SchoolProgressPoint{m.measure, nullptr, m.source.page});
    // With periods "", "1" and "2" the step into "1" is refused and the one from "1" to "2" is
    // compared. A lone "" period has nothing to compare and needs no flag.
    if (periods.size() >= 2 && periods.first().isEmpty())
        for (SchoolProgressSubject& s : t.subjects)
            s.firstPeriodUnlabelled = true;
    timelineSortSubjects(t);
    return t;
}

QList<SchoolPdfSeries> schoolPdfSeries(const SchoolReportDraft& draft) {
    QList<SchoolPdfSeries> out;
    QHash<QString, int> index;
    for (const SuggestedSchoolMark& m : draft.suggestions()) {
        QString key = m.subject + QChar(u'\0') + m.measure.kindName() + QChar(u'\0');
        if (m.measure.kind == SchoolMeasureKind::Score)
            key += m.measure.outOf.text();
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            // Stored before the append, when the size is still the position the new series will
            // get.
            index.insert(key, int(out.size()));
            out.append(SchoolPdfSeries{key, {m}});
        } else {
            out[*it].marks.append(m);
        }
    }
    return out;
}

std::optional<double> schoolPdfValue(const SuggestedSchoolMark& mark) {
    return SchoolProgressPoint{mark.measure, nullptr, std::nullopt}.percent();
}

std::optional<double> schoolPdfChange(const SchoolPdfSeries& series) {
    if (series.marks.size() < 2)
        return std::nullopt;
    // Ordered by the number, not the text, so term 10 comes after term 2.
    std::map<qint64, double> byTerm;
    for (const SuggestedSchoolMark& m : series.marks) {
        const auto value = schoolPdfValue(m);
        if (!value || !m.period)
            return std::nullopt;
        // The last word must be the number: "Term 3" gives 3, while "Term3" fails and the series
        // gets no change.
        const QStringList words = m.period->split(u' ', Qt::SkipEmptyParts);
        const QString last = words.isEmpty() ? QString() : words.last();
        bool ok = false;
        const qint64 term = last.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Two marks for one term leave the change undecided, so there is none.
        if (!byTerm.emplace(term, *value).second)
            return std::nullopt;
    }
    // Terms 1, 2 and 3 with 55, 48 and 63.5 give 8.5. At least two distinct terms are present
    // here, as a repeated one has already returned.
    return byTerm.rbegin()->second - byTerm.begin()->second;
}

QString schoolSignedChange(double change) {
    const QString digits = QString::number(change, 'f', 1);
    return change >= 0 ? u'+' + digits : digits;
}

} // namespace tessaly::family
