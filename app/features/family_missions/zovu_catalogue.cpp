/*
 * Turns a catalogue answer into reward ideas, and a chosen idea into an activation command.
 * Loading fetches the answer, reads each item leniently and drops the mission ideas, while a
 * failed request or an answer of the wrong shape ends in one user-facing message. An idea keeps
 * its id and version as raw JSON, so that the command sends back exactly what the catalogue gave.
 * Parsing a typed price and checking it against an idea's range are separate steps.
 */
#include "app/features/family_missions/zovu_catalogue.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_missions/zovu_wire.h"

#include <QRegularExpression>

namespace tessaly::family {

namespace {

QString catalogueText(const Json& item, const char* key) {
    const Json& v = json::member(item, key);
    return v.is_string() ? json::toQString(v) : QString();
}

std::optional<qint64> catalogueWhole(const Json& item, const char* key) {
    return zovu_wire::wholeNumber(json::member(item, key));
}

} // namespace

// Reads a catalogue item; only this file reads the catalogue's answer.
struct ZovuCatalogueWire {
    static ZovuCatalogueIdea read(const Json& item);
};

ZovuCatalogueIdea ZovuCatalogueWire::read(const Json& item) {
    ZovuCatalogueIdea idea;
    idea.id_ = json::member(item, "id");
    idea.version_ = json::member(item, "version");
    idea.kind = catalogueText(item, "kind");
    idea.name = catalogueText(item, "name");
    idea.description = catalogueText(item, "description");
    // Stays unset when it is no string, unlike the text fields above, which become empty.
    const Json& visual = json::member(item, "visualId");
    if (visual.is_string())
        idea.visualId = json::toQString(visual);
    idea.suggestedStars = catalogueWhole(item, "suggestedStars");
    idea.minimumStars = catalogueWhole(item, "minimumStars");
    idea.maximumStars = catalogueWhole(item, "maximumStars");
    const Json& activities = json::member(item, "activities");
    if (activities.is_array())
        for (const Json& a : activities)
            if (a.is_object() && json::member(a, "kind") != Json("lesson"))
                idea.activities.append(readZovuActivity(a));
    return idea;
}

// For a range of 5 to 20, both 5 and 20 pass and 21 does not.
bool ZovuCatalogueIdea::allows(qint64 stars) const {
    // An idea without a whole range accepts no price: the server would refuse it anyway.
    return minimumStars && maximumStars && stars >= *minimumStars && stars <= *maximumStars;
}

// With ends 5 and 20 this gives "Choose 5–20 Raviz."; a missing end shows as a dash.
QString ZovuCatalogueIdea::rangeMessage() const {
    const auto end = [](const std::optional<qint64>& v) {
        return v ? QString::number(*v) : QStringLiteral("—");
    };
    return QStringLiteral("Choose ") + end(minimumStars) + QStringLiteral("–") + end(maximumStars) +
           QStringLiteral(" Raviz.");
}

QCoro::Task<QList<ZovuCatalogueIdea>> loadZovuRewardIdeas(FamilyRepository& repository,
                                                          QString familyId, QString playerId) {
    Json answer;
    // The cause of a failure is dropped here: callers see the same message for a network error, a
    // refusal and a malformed answer.
    try {
        auto read = repository.request(zovu_wire::cataloguePath(familyId, playerId));
        answer = co_await std::move(read);
    } catch (...) {
        throw TessalyException(kZovuCatalogueRefreshFailed);
    }
    const Json& items = json::member(answer, "items");
    if (!items.is_array())
        throw TessalyException(kZovuCatalogueRefreshFailed);
    QList<ZovuCatalogueIdea> ideas;
    for (const Json& item : items) {
        // One item that is no object fails the whole load, so a partial list is never returned.
        if (!item.is_object())
            throw TessalyException(kZovuCatalogueRefreshFailed);
        ZovuCatalogueIdea idea = ZovuCatalogueWire::read(item);
        if (!idea.missionIdea())
            ideas.append(std::move(idea));
    }
    co_return ideas;
}

ZovuCommand catalogueActivation(const ZovuCatalogueIdea& idea, qint64 stars,
                                const QString& timeZone) {
    Json body = Json::object();
    body["kind"] = "catalogue_activate";
    body["catalogueId"] = idea.id_;
    body["version"] = idea.version_;
    body["stars"] = stars;
    body["frequency"] = "once";
    body["maximumAwards"] = 1;
    // An empty zone falls back to the default, so the command never carries a blank one.
    body["timeZone"] = json::str(timeZone.isEmpty() ? zovu_wire::kDefaultTimeZone : timeZone);
    return zovuCommandFromJson(std::move(body));
}

std::optional<qint64> parseZovuPrice(const QString& text) {
    // " +12 " gives 12 and "-3" gives -3, while "12.5", "1 2" and blank text give none. The sign
    // passes here; the range check is left to allows().
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?[0-9]+)\\s*$"));
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern sets no limit on length, so digits beyond 64 bits, such as 9223372036854775808,
    // fail here instead of wrapping.
    bool ok = false;
    const qint64 value = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace tessaly::family
