/*
 * Turns loosely typed service answers and local database rows into the names, learner lists and
 * home-task lists that a guardian sees. Most fields are read through dashboardTextOf, so an id may
 * arrive as text or as a number. Server learners and local rows meet by lower-cased slug, and both
 * the merge and the slug list start from the same index. splitHomeTasks lays the outbox's answers
 * over the tasks before it sorts them into lists, while the local builders give database rows the
 * same task shape.
 */
#include "app/features/parent_dashboard/parent_dashboard_rules.h"

#include "app/core/json_variant.h"
#include "app/features/family_presentation/home_lesson.h"

#include <QSet>
#include <algorithm>

namespace tessaly::parent {

namespace {

// Whole numbers are tried before floating point so that long ids keep their digits:
// QString::number on the double 1234567 would give "1.23457e+06". Booleans, null, arrays and
// objects have no text here.
std::optional<QString> dashboardTextOf(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (const auto n = json::asWhole<qint64>(value))
        return QString::number(*n);
    if (value.is_number_float())
        return QString::number(value.get<double>());
    return std::nullopt;
}

std::optional<QString> dashboardNonBlank(const Json& object, const char* key) {
    const auto text = dashboardTextOf(json::member(object, key));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Earlier rows win, and both halves must come from one row: guardian_name with guardianSurname
// makes no pair.
const char* const kGuardianNamePairs[][2] = {
    {"guardian_name", "guardian_surname"},
    {"guardianName", "guardianSurname"},
    {"guardian_first_name", "guardian_last_name"},
    {"guardianFirstName", "guardianLastName"},
    {"parent_name", "parent_surname"},
    {"parentName", "parentSurname"},
    {"parent_first_name", "parent_last_name"},
    {"parentFirstName", "parentLastName"},
};

// Tried in this order once no pair is complete. guardian_name stands here too, so a learner with
// that key but no surname still yields a name.
const char* const kGuardianNameSingles[] = {
    "guardian_name", "guardianName",     "guardian_full_name", "guardianFullName", "parent_name",
    "parentName",    "parent_full_name", "parentFullName",     "guardian",         "parent",
};

bool isPlayableHomeStatus(const QString& status) {
    return status.isEmpty() || status == u"assigned" || status == u"sent" || status == u"pending" ||
           status == u"viewed" || status == u"opened" || status == u"started" ||
           status == u"in_progress";
}

// The first key that is not null decides, even if its value has no text; created_at is read only
// when assigned_at is null. With neither, the empty text sorts the task last.
QString homeTaskSortText(const Json& task) {
    for (const char* key : {"assigned_at", "created_at"}) {
        const Json& v = json::member(task, key);
        if (!v.is_null())
            return dashboardTextOf(v).value_or(QString());
    }
    return {};
}

QString rowText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

// A slug that is present but blank ends the search: {"slug": " ", "student_slug": "ann"} gives an
// empty text, not "ann".
QString dashboardStudentSlug(const Json& learner) {
    for (const char* key : {"slug", "student_slug", "studentNumber"}) {
        const Json& v = json::member(learner, key);
        if (v.is_null())
            continue;
        return dashboardTextOf(v).value_or(QString()).trimmed();
    }
    return {};
}

bool isGuardianRole(const QString& role) {
    const QString r = role.trimmed().toLower();
    return r == u"guardian" || r == u"parent" || r == u"public_parent" || r == u"affiliated_parent";
}

std::optional<QString> firstNonEmptyString(const QList<Json>& values) {
    for (const Json& value : values) {
        const auto text = dashboardTextOf(value);
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> combineGuardianName(const Json& raw) {
    for (const auto& pair : kGuardianNamePairs) {
        const auto first = dashboardNonBlank(raw, pair[0]);
        const auto last = dashboardNonBlank(raw, pair[1]);
        if (first && last)
            return *first + u' ' + *last;
    }
    return std::nullopt;
}

std::optional<QString> resolveGuardianDisplayName(const QList<Json>& centreStudents,
                                                  const QList<Json>& linkedStudents) {
    // The linked list goes first although it is the second parameter. One learner is exhausted
    // before the next, so a single name on the first beats a full pair on the second.
    for (const QList<Json>* list : {&linkedStudents, &centreStudents}) {
        for (const Json& student : *list) {
            if (auto name = combineGuardianName(student))
                return name;
            for (const char* key : kGuardianNameSingles)
                if (auto name = dashboardNonBlank(student, key))
                    return name;
        }
    }
    return std::nullopt;
}

namespace {

// Lower-cased slug to server map, in first-seen order of the keys.
struct IndexedLearners {
    QStringList order;
    QHash<QString, Json> byKey;
};

IndexedLearners indexGuardianLearners(const QList<Json>& serverLearners) {
    IndexedLearners index;
    for (const Json& learner : serverLearners) {
        const QString slug = dashboardStudentSlug(learner);
        if (slug.isEmpty())
            continue;
        const QString key = slug.toLower();
        if (!index.byKey.contains(key))
            index.order.append(key);
        // Replaces the map but not its place in the order: slugs "Ann", "bob", "ANN" give the
        // order ann, bob, with ann holding the third map.
        index.byKey.insert(key, learner);
    }
    return index;
}

} // namespace

QStringList guardianLearnerSlugs(const QList<Json>& serverLearners) {
    const IndexedLearners index = indexGuardianLearners(serverLearners);
    QStringList slugs;
    // The slug is read back from the stored map, so it keeps its own letter case: "Ann", "bob",
    // "ANN" come out as "ANN", "bob".
    for (const QString& key : index.order)
        slugs.append(dashboardStudentSlug(index.byKey.value(key)));
    return slugs;
}

QList<Json> mergeGuardianLearners(const QList<Json>& serverLearners, const QList<Json>& localRows) {
    const IndexedLearners index = indexGuardianLearners(serverLearners);
    QList<Json> out;
    if (localRows.isEmpty()) {
        for (const QString& key : index.order)
            out.append(index.byKey.value(key));
        return out;
    }
    QSet<QString> matched;
    // Local rows set the order and none is dropped: a row without a slug passes through unmerged,
    // and two rows of one slug both receive the server fields.
    for (const Json& row : localRows) {
        const QString key = dashboardStudentSlug(row).toLower();
        Json merged = row.is_object() ? row : Json::object();
        if (const auto it = index.byKey.constFind(key);
            !key.isEmpty() && it != index.byKey.cend()) {
            // Server fields win one by one, null values included, and fields found only in the
            // local row survive. Nested objects are replaced whole, not merged.
            for (auto field = it->begin(); field != it->end(); ++field)
                merged[field.key()] = field.value();
            matched.insert(key);
        }
        out.append(std::move(merged));
    }
    for (const QString& key : index.order)
        if (!matched.contains(key))
            out.append(index.byKey.value(key));
    return out;
}

// Id 7 gives "guardian_avatar_7"; without an id, the name " Ann Lee " gives "guardian_avatar_ann
// lee". A key made from the name changes when the parent is renamed.
QString guardianAvatarKey(std::optional<qint64> screenParentId, const std::optional<Json>& parent) {
    if (screenParentId)
        return kGuardianAvatarPrefix + QString::number(*screenParentId);
    const QString name =
        parent ? dashboardTextOf(json::member(*parent, "name")).value_or(QString()).trimmed()
               : QString();
    if (!name.isEmpty())
        return kGuardianAvatarPrefix + name.toLower();
    return kGuardianAvatarPrefix + QStringLiteral("default");
}

QString homeTaskId(const Json& task) {
    for (const char* key : {"id", "assignmentId"}) {
        const Json& v = json::member(task, key);
        if (!v.is_null())
            return dashboardTextOf(v).value_or(QString());
    }
    return {};
}

QStringList homeTaskIds(const QList<Json>& tasks) {
    QStringList ids;
    for (const Json& task : tasks)
        ids.append(homeTaskId(task));
    return ids;
}

HomeTaskLists splitHomeTasks(QList<Json> tasks, const QHash<QString, QString>& submissions) {
    // The service writes one ISO form, so the text order is the time order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Json& a, const Json& b) {
        // Greater-than puts the newest first, which the one-per-learner rule below depends on;
        // equal texts keep the service's order because the sort is stable.
        return homeTaskSortText(a) > homeTaskSortText(b);
    });
    HomeTaskLists lists;
    QSet<QString> learnerKeys;
    for (Json task : tasks) {
        const QString id = homeTaskId(task);
        const auto answer = submissions.constFind(id);
        // Tasks without an id would all share the empty key, so an answer stored under it must not
        // count for them.
        const bool outboxKnows = !id.isEmpty() && answer != submissions.cend();
        if (outboxKnows) {
            // Overwrites the service's flag in both directions. These edits must come before
            // homeLessonStatus reads the task, or a submitted answer would not count as completed.
            task["submissionPending"] = *answer == u"pending";
            if (*answer == u"submitted")
                task["status"] = "completed";
        }
        const QString status = family::homeLessonStatus(task);
        const Json& completed = json::member(task, "completed");
        if ((completed.is_boolean() && completed.get<bool>()) || status == u"completed" ||
            status == u"submitted") {
            lists.completed.append(std::move(task));
            continue;
        }
        // Reached when the outbox has an answer but the task is not completed, as with "pending".
        // It joins the completed list, so the learner is not offered it again.
        if (outboxKnows) {
            lists.completed.append(std::move(task));
            continue;
        }
        const Json& pending = json::member(task, "submissionPending");
        // A task submitted or pending by its own fields, without an outbox answer, lands in
        // neither list. Leaving before the learner key is noted lets an older playable task of
        // that learner take the place.
        if (family::homeLessonSubmitted(task) || (pending.is_boolean() && pending.get<bool>()) ||
            !isPlayableHomeStatus(status))
            continue;
        QString key;
        for (const char* k : {"studentSlug", "student_slug"}) {
            const Json& v = json::member(task, k);
            if (!v.is_null()) {
                key = dashboardTextOf(v).value_or(QString()).trimmed().toLower();
                break;
            }
        }
        // Of two playable tasks of one learner, the newer is met first and enters, and the older
        // is dropped. Tasks without a learner key are not limited.
        if (!key.isEmpty() && learnerKeys.contains(key))
            continue;
        if (!key.isEmpty())
            learnerKeys.insert(key);
        lists.active.append(std::move(task));
    }
    return lists;
}

Json taskFromLocalCatchup(const QVariantMap& row) {
    const QString id = rowText(row, "id").trimmed();
    const QVariant statusValue = row.value(QStringLiteral("status"));
    const QString status = statusValue.isValid() && !statusValue.isNull()
                               ? statusValue.toString()
                               : QStringLiteral("assigned");
    const QVariant assigned = row.value(QStringLiteral("assigned_at"));
    Json payload = Json::object();
    for (const char* key : {"day", "slot", "target"}) {
        const QString text = rowText(row, key).trimmed();
        // The trimmed text only decides whether the field is present; the payload gets the row's
        // own value, not the trimmed text.
        if (!text.isEmpty())
            payload[key] = json::fromVariant(row.value(QString::fromLatin1(key)));
    }
    if (!rowText(row, "franchise_id").trimmed().isEmpty())
        payload["franchise_slug"] = json::fromVariant(row.value(QStringLiteral("franchise_id")));
    const bool isNew = status == u"assigned" || status == u"viewed";
    const QVariant target = row.value(QStringLiteral("target"));

    Json task = Json::object();
    // Row id 12 becomes "local-12", which sets it apart from a service task with id 12; rows
    // without an id share "local".
    task["id"] = json::str(id.isEmpty() ? QStringLiteral("local") : QStringLiteral("local-") + id);
    task["student_slug"] = json::str(rowText(row, "student_slug"));
    task["status"] = json::str(status);
    task["assigned_at"] = json::fromVariant(assigned.isValid() && !assigned.isNull()
                                                ? assigned
                                                : row.value(QStringLiteral("created_at")));
    task["created_at"] = json::fromVariant(row.value(QStringLiteral("created_at")));
    task["task_type"] = "catchup_lesson";
    task["title"] = "Home lesson requested";
    task["payload"] = std::move(payload);
    task["notification_id"] = nullptr;
    task["is_new"] = isNew;
    task["isNew"] = isNew;
    task["target"] =
        target.isValid() && !target.isNull() ? json::fromVariant(target) : Json("home");
    task["day"] = json::fromVariant(row.value(QStringLiteral("day")));
    task["slot"] = json::fromVariant(row.value(QStringLiteral("slot")));
    return task;
}

// Builds the open form first and then overrides it: a row without a status would otherwise come
// out as assigned and new.
Json completedTaskFromLocalCatchup(const QVariantMap& row) {
    Json task = taskFromLocalCatchup(row);
    task["status"] = "completed";
    task["is_new"] = false;
    task["isNew"] = false;
    return task;
}

} // namespace tessaly::parent
