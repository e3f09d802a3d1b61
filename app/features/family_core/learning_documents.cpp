/*
 * Reads the learning API's answers into plain structs and builds the JSON commands sent back.
 * Reading is lenient, unlike the family pages: a field of the wrong type takes a default and an
 * unusable list element is skipped, so one bad entry does not cost the view the rest. The document
 * readers share the small helpers at the top, and the focus plan reader serves both the home and
 * the results document.
 */
#include "app/features/family_core/learning_documents.h"

#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/learning_paths.h"

namespace tessaly::family {

namespace {

// Keeps order and duplicates and drops what is not text: ["a", 3, "b"] gives "a" and "b". A value
// that is no list gives an empty result.
QStringList learningTexts(const Json& object, const char* key) {
    QStringList out;
    const Json& list = json::member(object, key);
    if (!list.is_array())
        return out;
    for (const Json& v : list)
        if (v.is_string())
            out.append(json::toQString(v));
    return out;
}

QList<LearningCatalogueEntry> learningCatalogue(const Json& object) {
    QList<LearningCatalogueEntry> out;
    const Json& list = json::member(object, "catalogue");
    if (!list.is_array())
        return out;
    for (const Json& e : list) {
        if (!e.is_object())
            continue;
        // An entry needs an id that is more than blanks. Trimming serves the test only; the id is
        // stored as sent, so it still matches the back-end's own.
        const std::optional<QString> id = json::asString(json::member(e, "id"));
        if (!id || id->trimmed().isEmpty())
            continue;
        LearningCatalogueEntry entry;
        entry.id = *id;
        entry.kind = json::asString(json::member(e, "kind")).value_or(QString());
        // The id stands in for a title that is not text, which leaves the view something to show.
        entry.title = json::asString(json::member(e, "title")).value_or(*id);
        out.append(entry);
    }
    return out;
}

std::optional<QString> learningOptionalText(const Json& object, const char* key) {
    return json::asString(json::member(object, key));
}

// For flags that must be granted explicitly: a missing value, the text "true" or the number 1 all
// count as false.
bool learningTrue(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    return v.is_boolean() && v.get<bool>();
}

} // namespace

int LearningResultsDocument::itemCount() const {
    return items_.is_array() ? int(items_.size()) : 0;
}

// A pick without a usable game or band is dropped, but a missing language becomes "en": gameId
// "g1" with band 2 gives {"g1", 2, "en"}. Neither the band's range nor the language is checked
// here.
QList<LearningFocusPick> learningFocusPlanFromJson(const Json& list) {
    QList<LearningFocusPick> out;
    if (!list.is_array())
        return out;
    for (const Json& p : list) {
        if (!p.is_object())
            continue;
        const std::optional<QString> game = json::asString(json::member(p, "gameId"));
        const std::optional<int> band = json::asWhole<int>(json::member(p, "band"));
        const std::optional<QString> language = json::asString(json::member(p, "language"));
        if (!game || game->trimmed().isEmpty() || !band)
            continue;
        out.append({*game, *band, language.value_or(QStringLiteral("en"))});
    }
    return out;
}

// An answer that is no object gives the default document, with empty lists and canManage false.
// learnerId stays optional, so callers can tell a missing one from an empty text, which playerId
// does not allow.
LearningDocument learningDocumentFromJson(const Json& answer) {
    LearningDocument d;
    if (!answer.is_object())
        return d;
    d.activated = learningTexts(answer, "activated");
    d.catalogue = learningCatalogue(answer);
    d.canManage = learningTrue(answer, "canManage");
    d.version = learningOptionalText(answer, "version").value_or(QString());
    d.playerId = learningOptionalText(answer, "playerId").value_or(QString());
    d.learnerId = learningOptionalText(answer, "learnerId");
    d.learnerAliases = learningTexts(answer, "learnerAliases");
    return d;
}

LearningHomeObject learningHomeFromJson(const Json& learning) {
    LearningHomeObject h;
    if (!learning.is_object())
        return h;
    h.activated = learningTexts(learning, "activated");
    h.catalogue = learningCatalogue(learning);
    h.focusPlan = learningFocusPlanFromJson(json::member(learning, "focusPlan"));
    const Json& available = json::member(learning, "available");
    // The reverse of learningTrue: an explicit boolean false alone switches this off, and a
    // missing or mistyped value leaves it on.
    h.available = !(available.is_boolean() && !available.get<bool>());
    return h;
}

QList<LearningLeaderboardEntry> learningLeaderboardFromJson(const Json& answer) {
    QList<LearningLeaderboardEntry> out;
    const Json& list = json::member(answer, "entries");
    if (!list.is_array())
        return out;
    for (const Json& e : list) {
        if (!e.is_object())
            continue;
        LearningLeaderboardEntry entry;
        const Json& rank = json::member(e, "rank");
        // Text is kept as sent. Whole numbers are tried before floating ones because
        // QString::number(double) keeps six significant digits and would turn 1234567 into
        // "1.23457e+06". With no usable rank the entry stays in the list with an empty one.
        if (rank.is_string())
            entry.rank = json::toQString(rank);
        else if (const auto n = json::asWhole<qint64>(rank))
            entry.rank = QString::number(*n);
        else if (rank.is_number_float())
            entry.rank = QString::number(rank.get<double>());
        const std::optional<QString> alias = json::asString(json::member(e, "alias"));
        // A blank alias is treated as none, so the view has one case to handle.
        if (alias && !alias->trimmed().isEmpty())
            entry.alias = alias;
        const Json& xp = json::member(e, "lessonXp");
        if (xp.is_number())
            entry.lessonXp = xp.get<double>();
        out.append(entry);
    }
    return out;
}

// items_ is private to the document; this friend is the way in for the reader below.
void LearningResultsWire::keepItems(LearningResultsDocument& document, const Json& items) {
    document.items_ = items;
}

LearningResultsDocument learningResultsFromJson(const Json& answer) {
    LearningResultsDocument d;
    if (!answer.is_object())
        return d;
    const Json& items = json::member(answer, "items");
    // Rows are not checked here, so itemCount also counts malformed ones: [1, {}] counts as 2.
    if (items.is_array())
        LearningResultsWire::keepItems(d, items);
    d.hasMore = learningTrue(answer, "hasMore");
    d.learnerId = learningOptionalText(answer, "learnerId").value_or(QString());
    d.playerId = learningOptionalText(answer, "playerId").value_or(QString());
    d.centreId = learningOptionalText(answer, "centreId");
    d.centreSharing = learningTrue(answer, "centreSharing");
    d.shared = learningTrue(answer, "shared");
    d.focusPlan = learningFocusPlanFromJson(json::member(answer, "focusPlan"));
    return d;
}

// "kind" tells this command from the sharing one, and the flag's key differs too: "active" here,
// "enabled" there.
Json learningActivationCommand(const QString& contentId, bool active) {
    Json body = Json::object();
    body["kind"] = "activation";
    body["contentId"] = json::str(contentId);
    body["active"] = active;
    return body;
}

Json learningSharingCommand(bool enabled) {
    Json body = Json::object();
    body["kind"] = "centre-sharing";
    body["enabled"] = enabled;
    return body;
}

// Merges the top level only. {"a": 1, "b": {"x": 1, "y": 2}} overlaid with {"b": {"x": 3}} gives
// {"a": 1, "b": {"x": 3}}, so "y" is lost. A null in the answer also replaces the old value, while
// an answer that is no object changes nothing.
Json learningOverlay(Json document, const Json& answer) {
    if (!document.is_object())
        document = Json::object();
    if (answer.is_object())
        for (auto it = answer.begin(); it != answer.end(); ++it)
            document[it.key()] = it.value();
    return document;
}

Json learningUploadBody(const QList<Json>& items) {
    Json body = Json::object();
    body["version"] = json::str(kLearningVersion);
    // Starting from an explicit array makes an upload without items send [] rather than null.
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    body["items"] = std::move(list);
    return body;
}

} // namespace tessaly::family
