#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <cstdlib>

namespace tessaly::institution {

namespace {

const Json kNullJson;

const Json& member(const Json& row, const char* name) {
    if (!row.is_object())
        return kNullJson;
    const auto it = row.find(name);
    return it == row.end() ? kNullJson : *it;
}

} // namespace

namespace catchup {

QString catchupText(const Json& value) {
    if (value.is_null())
        return {};
    if (value.is_string())
        return json::toQString(value).trimmed();
    return QString::fromUtf8(json::dump(value)).trimmed();
}

QString fieldText(const Json& row, const char* name) {
    return catchupText(member(row, name));
}

std::optional<QDateTime> parseCatchupTime(const QString& input) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (dateOnly.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    }
    // A blank between date and time, and fractions finer than milliseconds, are read too.
    static const QRegularExpression spaced(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    text.replace(spaced, QStringLiteral("\\1T\\2"));
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    text.replace(fraction, QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace catchup

using catchup::catchupText;
using catchup::fieldText;

namespace {

bool isRemoval(const QString& status) {
    return status == u"removed" || status == u"cancelled" || status == u"canceled";
}

bool isReplacement(const QString& status) {
    return status == u"overridden" || status == u"superseded";
}

bool hasLocalId(const Json& row) {
    return !member(row, "local_id").is_null();
}

// Equal as the compact JSON of the lesson key would be.
bool sameValue(const Json& a, const Json& b) {
    if (a.is_string() && b.is_string())
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    return json::dump(a) == json::dump(b);
}

bool sameLesson(const Json& a, const Json& b) {
    if (fieldText(a, "student_slug") != fieldText(b, "student_slug") ||
        fieldText(a, "target") != fieldText(b, "target"))
        return false;
    const QString remoteA = fieldText(a, "remote_id");
    const QString remoteB = fieldText(b, "remote_id");
    if (!remoteA.isEmpty() && !remoteB.isEmpty())
        return remoteA == remoteB;
    if (fieldText(a, "day").isEmpty() || fieldText(b, "day").isEmpty())
        return false;
    for (const char* key : {"student_slug", "target", "day", "slot"}) {
        if (!sameValue(member(a, key), member(b, key)))
            return false;
    }
    const auto at = catchup::parseCatchupTime(fieldText(a, "assigned_at"));
    const auto bt = catchup::parseCatchupTime(fieldText(b, "assigned_at"));
    if (!at || !bt)
        return true;
    return std::llabs(at->msecsTo(*bt)) < 120'000;
}

// The value of name, else alias, in the row, else in the payload, as trimmed text.
QString lookup(const Json& raw, const Json& payload, const char* name, const char* alias) {
    for (const Json* source : {&raw, &payload}) {
        const Json& v = member(*source, name);
        if (!v.is_null())
            return catchupText(v);
        if (alias) {
            const Json& a = member(*source, alias);
            if (!a.is_null())
                return catchupText(a);
        }
    }
    return {};
}

Json str(const QString& text) {
    return json::toStd(text);
}

Json overlay(const Json& base, const Json& top) {
    Json out = base.is_object() ? base : Json::object();
    if (top.is_object()) {
        for (auto it = top.begin(); it != top.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

Json merged(const Json& existing, const Json& incoming) {
    Json out = overlay(existing, incoming);
    const QString oldStatus = fieldText(existing, "status").toLower();
    const QString newStatus = fieldText(incoming, "status").toLower();
    if (isRemoval(oldStatus))
        out["status"] = member(existing, "status");
    else if (isRemoval(newStatus))
        out["status"] = member(incoming, "status");
    else if (oldStatus == u"completed" || newStatus == u"completed")
        out["status"] = catchup::kCompleted;
    else if (isReplacement(oldStatus))
        out["status"] = member(existing, "status");
    else
        out["status"] = member(incoming, "status");

    const QString remote = fieldText(incoming, "remote_id");
    out["remote_id"] = remote.isEmpty() ? member(existing, "remote_id") : member(incoming, "remote_id");
    if (hasLocalId(existing))
        out["local_id"] = member(existing, "local_id");
    const Json& completed = member(incoming, "completed_at");
    if (completed.is_null() || (completed.is_string() && completed.get_ref<const std::string&>().empty())) {
        const Json& before = member(existing, "completed_at");
        out["completed_at"] = before.is_null() ? Json("") : before;
    }
    out["payload"] = overlay(catchupPayload(member(existing, "payload")),
                             catchupPayload(member(incoming, "payload")));
    return out;
}

QString groupKey(const Json& row) {
    const Json key = Json::array({member(row, "student_slug"), member(row, "target")});
    return QString::fromUtf8(json::dump(key));
}

QString workflowKey(const Json& row) {
    const QString remote = fieldText(row, "remote_id");
    if (!remote.isEmpty())
        return QStringLiteral("remote:") + remote;
    if (hasLocalId(row))
        return QStringLiteral("local:") + catchupText(member(row, "local_id"));
    return catchupLessonKey(row);
}

} // namespace

Json catchupPayload(const Json& value) {
    Json current = value;
    while (current.is_string()) {
        std::optional<Json> decoded = json::parse(QByteArray::fromStdString(current.get<std::string>()));
        if (!decoded)
            return Json::object();
        current = std::move(*decoded);
    }
    return current.is_object() ? current : Json::object();
}

CatchupRow normalizeCatchup(const Json& raw, bool local) {
    const Json payload = catchupPayload(member(raw, "payload"));
    Json out = raw.is_object() ? raw : Json::object();

    QString target = lookup(raw, payload, "target", nullptr).toLower();
    const Json& atHome = member(raw, "is_do_at_home");
    const bool homeFlag = atHome.is_number() && atHome.get<double>() == 1.0;
    if (target == u"home" || target == u"do_at_home" || target == u"do-at-home" || homeFlag)
        target = QStringLiteral("home");
    else
        target = QStringLiteral("center");

    QString status = lookup(raw, payload, "status", nullptr).toLower();
    if (status == u"done")
        status = QStringLiteral("completed");
    else if (status == u"started")
        status = QStringLiteral("in_progress");
    if (status.isEmpty() || status == u"sent" || status == u"pending" || status == u"opened" ||
        status == u"viewed")
        status = QStringLiteral("assigned");

    QString assignedAt = lookup(raw, payload, "assigned_at", "assignedAt");
    if (assignedAt.isEmpty())
        assignedAt = lookup(raw, payload, "created_at", "createdAt");
    QString completedAt = lookup(raw, payload, "completed_at", "completedAt");
    if (completedAt.isEmpty())
        completedAt = lookup(raw, payload, "submitted_at", "submittedAt");

    out["payload"] = payload;
    out["student_slug"] = str(lookup(raw, payload, "student_slug", "studentSlug"));
    out["day"] = str(lookup(raw, payload, "day", nullptr));
    out["slot"] = str(lookup(raw, payload, "slot", nullptr));
    out["target"] = str(target);
    out["status"] = str(status);
    out["assigned_at"] = str(assignedAt);
    out["completed_at"] = str(completedAt);
    if (local) {
        out["local_id"] = member(raw, "id");
        out["remote_id"] = str(fieldText(raw, "remote_assignment_id"));
    } else {
        const Json& remote = member(raw, "remote_id");
        out["remote_id"] = str(catchupText(remote.is_null() ? member(raw, "id") : remote));
        out.erase("local_id");
    }
    return out;
}

bool catchupIsDone(const Json& row) {
    return fieldText(row, "status") == u"completed";
}

bool catchupIsActive(const Json& row) {
    const QString status = fieldText(row, "status");
    return status == u"assigned" || status == u"in_progress";
}

QString catchupLessonKey(const Json& row) {
    const Json key = Json::array({member(row, "student_slug"), member(row, "target"),
                                  member(row, "day"), member(row, "slot")});
    return QString::fromUtf8(json::dump(key));
}

CatchupRows reconcileCatchupWorkflow(const CatchupRows& local, const CatchupRows& saved,
                                     const CatchupRows& remote) {
    CatchupRows out;
    out.reserve(saved.size() + local.size() + remote.size());
    QHash<QString, QList<qsizetype>> groups;
    const auto mergeRow = [&](Json row) {
        if (fieldText(row, "student_slug").isEmpty())
            return;
        QList<qsizetype>& positions = groups[groupKey(row)];
        for (const qsizetype at : positions) {
            if (sameLesson(out[at], row)) {
                out[at] = merged(out[at], row);
                return;
            }
        }
        positions.append(out.size());
        out.append(std::move(row));
    };
    for (const Json& row : saved)
        mergeRow(row.is_object() ? row : Json::object());
    for (const Json& row : local)
        mergeRow(normalizeCatchup(row, true));
    for (const Json& row : remote)
        mergeRow(normalizeCatchup(row, false));
    for (Json& row : out)
        row["workflow_key"] = str(workflowKey(row));
    return out;
}

} // namespace tessaly::institution
