/*
 * Turns lesson data into a checked request to open a lesson, names the arcade tab for a
 * destination, and decides whether a lesson belongs to a learner. A lesson passes two gates in
 * order, first its status and then its id, so a finished lesson with a bad id is reported as no
 * longer available. The learner match gathers lower-cased names from both sides with the same
 * helper and looks for one in common. Nothing is carried from one call to the next.
 */
#include "app/features/family_core/child_learning_intent.h"

#include "app/core/errors.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::family {

namespace {

// Anchored as a whole: a plain "$" would also take a trailing newline.
bool isAssignmentIdText(const QString& text) {
    // Letters, digits, "_" and "-" only, 1 to 100 of them: "hw_42" passes, while an empty text,
    // "hw 42" or 101 letters fail.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,100}")));
    return pattern.match(text).hasMatch();
}

bool isOpenLessonStatus(const QString& status) {
    // The empty text counts as open, which lets through a lesson that has no status field. A
    // status outside this set closes the lesson.
    static const QSet<QString> open{QString(),
                                    QStringLiteral("assigned"),
                                    QStringLiteral("pending"),
                                    QStringLiteral("viewed"),
                                    QStringLiteral("opened"),
                                    QStringLiteral("started"),
                                    QStringLiteral("in_progress")};
    return open.contains(status);
}

std::optional<QString> lessonIdText(const Json& lesson) {
    const Json* id = nullptr;
    if (lesson.is_object()) {
        // The presence of the key decides, not its value: {"id": null, "assignmentId": "a1"} picks
        // the null and ends with no id.
        if (lesson.contains("id"))
            id = &lesson["id"];
        else if (lesson.contains("assignmentId"))
            id = &lesson["assignmentId"];
    }
    if (!id)
        return std::nullopt;
    if (id->is_string())
        return json::toQString(*id);
    if (const auto n = json::asWhole<qint64>(*id))
        return QString::number(*n);
    // Reached by whole numbers above the qint64 maximum, such as 9223372036854775808, which keep
    // all their digits this way.
    if (id->is_number_unsigned())
        return QString::number(id->get<quint64>());
    return std::nullopt;
}

QSet<QString> lessonAliasesOf(const Json& map) {
    QSet<QString> aliases;
    if (!map.is_object())
        return aliases;
    for (const char* key : {"slug", "studentSlug", "student_slug", "studentNumber",
                            "student_number", "externalId", "externalSlug"}) {
        const Json& value = json::member(map, key);
        // Only text counts as a name; a studentNumber stored as the number 17 adds no alias.
        if (value.is_string()) {
            const QString text = json::toQString(value);
            if (!text.isEmpty())
                aliases.insert(text.toLower());
        }
    }
    const Json& list = json::member(map, "studentAliases");
    if (list.is_array()) {
        for (const Json& item : list) {
            if (!item.is_string())
                continue;
            const QString text = json::toQString(item).trimmed();
            if (!text.isEmpty())
                aliases.insert(text.toLower());
        }
    }
    return aliases;
}

} // namespace

QString arcadeTabFor(ChildLearningDestination target) {
    switch (target) {
    case ChildLearningDestination::store:
        return QStringLiteral("store");
    case ChildLearningDestination::pack:
        return QStringLiteral("packs");
    case ChildLearningDestination::check:
        return QStringLiteral("checks");
    // A lesson, a game and the plain arcade hand-over all land on the games tab.
    default:
        return QStringLiteral("games");
    }
}

std::optional<ChildLearningIntent> centreLessonIntent(const Json& lessons,
                                                      const std::optional<Json>& selected) {
    // A given selection wins even when the list is empty, and the list is then not looked at.
    // Having no lesson at all is a normal answer, not an error.
    Json lesson;
    if (selected)
        lesson = *selected;
    else if (lessons.is_array() && !lessons.empty())
        lesson = lessons.front();
    else
        return std::nullopt;

    QString status;
    if (lesson.is_object() && lesson.contains("status")) {
        const Json& value = lesson["status"];
        // A status that is there must be text: null or a number throws, unlike a missing field. "
        // Assigned " becomes "assigned" and passes.
        if (!value.is_string())
            throw TessalyException(intent_text::kNoLongerAvailable);
        status = json::toQString(value).trimmed().toLower();
    }
    if (!isOpenLessonStatus(status))
        throw TessalyException(intent_text::kNoLongerAvailable);
    const std::optional<QString> id = lessonIdText(lesson);
    if (!id || !isAssignmentIdText(*id))
        throw TessalyException(intent_text::kMissingAssignment);
    ChildLearningIntent intent;
    intent.target = ChildLearningDestination::lesson;
    intent.assignmentId = *id;
    return intent;
}

bool homeLessonMatchesStudent(const Json& lesson, const Json& student, const QString& slug) {
    QSet<QString> learner = lessonAliasesOf(student);
    const QString own = slug.trimmed();
    if (!own.isEmpty())
        learner.insert(own.toLower());
    // One shared name is enough: a lesson with studentSlug "Mia-K" matches the slug " mia-k ". A
    // lesson that names nobody matches nobody.
    const QSet<QString> named = lessonAliasesOf(lesson);
    for (const QString& alias : named) {
        if (learner.contains(alias))
            return true;
    }
    return false;
}

} // namespace tessaly::family
