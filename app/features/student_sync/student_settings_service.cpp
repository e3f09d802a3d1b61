/*
 * Works out the settings a learner's lesson runs with and derives the narration choices from them.
 * Loading tries the gateway copy, then the cloud copy, and lets a newer local document win only
 * after the revision check accepts it; the chosen copy is normalised before it is returned. Each
 * of these sources is awaited, so the sync scope captured at the start is compared again after
 * them, and a difference ends the load with none. Narration uses the loaded settings when there
 * are any and the stored preferences otherwise. The normalising and narration helpers are static
 * and work on the JSON they are given alone.
 */
#include "app/features/student_sync/student_settings_service.h"

#include "app/api/gateway_client.h"
#include "app/core/json_text.h"
#include "app/core/preferences.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"

#include <stdexcept>
#include <vector>

namespace tessaly::settings {

namespace {

// The first key present with a value that is not null and, for text, not blank.
const Json* firstPresent(const Json& map, const std::vector<const char*>& keys) {
    if (!map.is_object())
        return nullptr;
    for (const char* key : keys) {
        const auto it = map.find(key);
        if (it == map.end() || it->is_null())
            continue;
        // Zero and false still count as present; only null and blank text let the search go on to
        // the next key.
        if (it->is_string() && json::toQString(*it).trimmed().isEmpty())
            continue;
        // Points into the caller's map, so the result is good only while that map lives unchanged.
        return &*it;
    }
    return nullptr;
}

// The group under "selectedFiles" in which an older value may sit; None means the setting has no
// such fallback.
enum class Legacy { None, Reading, Spelling, PerceptReading, PerceptSpelling, Ticket };

// One setting: the first usable value among its keys, or failing that among legacyKeys inside the
// legacy group, is stored under each name in written. The order of both key lists is the order of
// preference.
struct Row {
    std::vector<const char*> written;
    std::vector<const char*> keys;
    Legacy legacy;
    std::vector<const char*> legacyKeys;
    bool emptyText; // when nothing is found: "" instead of null
};

// Gives the first candidate that is an object, so a "reading_comprehension" holding plain text is
// passed over and "reading" is tried. With no match the empty object makes the caller's look-up
// find nothing, without a special case.
Json legacyEntry(const Json& selected, Legacy which) {
    static const std::vector<std::pair<Legacy, std::vector<const char*>>> kCandidates = {
        {Legacy::Reading, {"reading_comprehension", "reading"}},
        {Legacy::Spelling, {"spelling"}},
        {Legacy::PerceptReading, {"perceptual_reading", "percep_reading"}},
        {Legacy::PerceptSpelling,
         {"perceptual_spelling", "percep_spelling", "percept_spelling_adv", "sight_words"}},
        {Legacy::Ticket, {"ticket_settings"}},
    };
    for (const auto& [kind, keys] : kCandidates) {
        if (kind != which)
            continue;
        for (const char* key : keys) {
            const auto it = selected.find(key);
            if (it != selected.end() && it->is_object())
                return *it;
        }
    }
    return Json::object();
}

} // namespace

StudentSettingsService::StudentSettingsService(StudentSettingsServiceOptions options)
    : options_(std::move(options)) {
    // An empty std::function would otherwise throw only when called, in the middle of a load.
    if (!options_.gatewaySnapshot || !options_.localLoader || !options_.cloudLoader ||
        !options_.revisionCheck || !options_.scope || !options_.preferences)
        throw std::invalid_argument("the lesson settings service needs all of its parts");
}

// Starts from a copy, so keys that no row names survive, then overwrites the names in each row's
// written list. Input that is not an object is treated as empty and still gives a full set of
// keys. For example, selectedFiles.spelling.speedMs of 800, with no direct key set, becomes
// online_spelling_speed and spellingMs, both 800.
Json StudentSettingsService::normalizeLoadedSettings(const Json& input) {
    Json out = input.is_object() ? input : Json::object();
    const auto sel = input.is_object() ? input.find("selectedFiles") : input.end();
    const bool hasLegacy = input.is_object() && sel != input.end() && sel->is_object();
    // Key order matters where names compete. The label falls back to the story itself, and each
    // narration and preferred_wpm spelling has its own row that prefers its own name, so two
    // differing values are both kept while a lone one fills both.
    static const Row kRows[] = {
        {{"learning_language", "online_language", "language"},
         {"learning_language", "online_language", "language"},
         Legacy::None,
         {},
         true},
        {{"online_level", "level"}, {"online_level", "level"}, Legacy::Reading, {"level"}, true},
        {{"online_story", "story"},
         {"online_story", "story", "storySlug"},
         Legacy::Reading,
         {"story", "fileName"},
         true},
        {{"online_story_label", "storyLabel"},
         {"online_story_label", "storyLabel", "story", "online_story"},
         Legacy::Reading,
         {"story", "fileName"},
         true},
        {{"online_reading_speed", "readingWpm"},
         {"online_reading_speed", "readingWpm"},
         Legacy::Reading,
         {"speedMs"},
         false},
        {{"online_reading_method", "readingMethod"},
         {"online_reading_method", "readingMethod"},
         Legacy::Reading,
         {"method"},
         false},
        {{"online_spelling_speed", "spellingMs"},
         {"online_spelling_speed", "spellingMs"},
         Legacy::Spelling,
         {"speedMs"},
         false},
        {{"online_percep_reading", "percepReadingFile"},
         {"online_percep_reading", "percepReadingFile"},
         Legacy::PerceptReading,
         {"fileName", "story"},
         false},
        {{"online_percep_reading_speed", "percepReadingSpeed"},
         {"online_percep_reading_speed", "percepReadingSpeed"},
         Legacy::PerceptReading,
         {"speedMs"},
         false},
        {{"online_percep_reading_method", "percepReadingMethod"},
         {"online_percep_reading_method", "percepReadingMethod"},
         Legacy::PerceptReading,
         {"method"},
         false},
        {{"online_percep_spelling", "percepSpellingFile"},
         {"online_percep_spelling", "percepSpellingFile"},
         Legacy::PerceptSpelling,
         {"fileName", "story"},
         false},
        {{"online_percep_spelling_speed", "percepSpellingSpeedMs"},
         {"online_percep_spelling_speed", "percepSpellingSpeedMs"},
         Legacy::PerceptSpelling,
         {"speedMs"},
         false},
        {{"online_percep_spelling_adv", "percepSpellingAdvFile"},
         {"online_percep_spelling_adv", "percepSpellingAdvFile"},
         Legacy::PerceptSpelling,
         {"advancedFileName"},
         false},
        {{"online_percep_spelling_adv_speed", "percepSpellingAdvSpeedMs"},
         {"online_percep_spelling_adv_speed", "percepSpellingAdvSpeedMs"},
         Legacy::PerceptSpelling,
         {"advancedSpeedMs"},
         false},
        {{"online_ticket_group", "ticketGroup"},
         {"online_ticket_group", "ticketGroup"},
         Legacy::Ticket,
         {"fileName"},
         false},
        {{"online_ticket_speed", "ticketSpeedMs"},
         {"online_ticket_speed", "ticketSpeedMs"},
         Legacy::Ticket,
         {"speedMs"},
         false},
        {{"online_ticket_type", "ticketType", "ticketMode"},
         {"online_ticket_type", "ticketType", "ticketMode"},
         Legacy::Ticket,
         {"mode", "ticketType", "type"},
         false},
        {{"online_ticket_selected", "ticketSelected"},
         {"online_ticket_selected", "ticketSelected"},
         Legacy::Ticket,
         {"isTest", "is_test"},
         false},
        {{"online_columns"}, {"online_columns", "onlineColumns"}, Legacy::None, {}, false},
        {{"onlinePercepColumns", "online_percep_columns"},
         {"online_percep_columns", "onlinePercepColumns"},
         Legacy::None,
         {},
         false},
        {{"narration_enabled"}, {"narration_enabled", "narrationEnabled"}, Legacy::None, {}, false},
        {{"narrationEnabled"}, {"narrationEnabled", "narration_enabled"}, Legacy::None, {}, false},
        {{"narration_language"},
         {"narration_language", "narrationLanguage"},
         Legacy::None,
         {},
         false},
        {{"narrationLanguage"},
         {"narrationLanguage", "narration_language"},
         Legacy::None,
         {},
         false},
        {{"preferred_wpm"}, {"preferred_wpm", "preferredWpm"}, Legacy::None, {}, false},
        {{"preferredWpm"}, {"preferredWpm", "preferred_wpm"}, Legacy::None, {}, false},
    };
    for (const Row& row : kRows) {
        // Looks in the input and not in the growing output, so no row sees what an earlier one
        // wrote. With only storySlug "fox", story becomes "fox" but storyLabel becomes "", because
        // the label row does not list storySlug.
        const Json* found = firstPresent(input, row.keys);
        // Declared outside the branch because found may point into it until the value is copied
        // below.
        Json legacy;
        if (!found && hasLegacy && row.legacy != Legacy::None) {
            legacy = legacyEntry(*sel, row.legacy);
            found = firstPresent(legacy, row.legacyKeys);
        }
        // A blank direct value does not survive from the copied input: online_ticket_group of "  "
        // with no legacy value is replaced by null, while a blank level becomes "".
        const Json value = found ? *found : (row.emptyText ? Json("") : Json(nullptr));
        for (const char* key : row.written)
            out[key] = value;
    }
    // Sections are tested for null only, so an empty list in lessonSections is kept and stops the
    // fallback to the row name.
    const auto sections = input.is_object() ? input.find("lessonSections") : input.end();
    if (input.is_object() && sections != input.end() && !sections->is_null())
        out["lessonSections"] = *sections;
    else if (input.is_object() && input.contains("online_lesson_sections"))
        out["lessonSections"] = input.at("online_lesson_sections");
    else
        out["lessonSections"] = nullptr;
    return out;
}

// Reads either spelling of each setting, so it works on normalised settings and on raw ones. A
// value that is missing or null leaves the struct's default in place.
StudentNarrationSettings StudentSettingsService::narrationOf(const Json& s) {
    StudentNarrationSettings n;
    const auto value = [&s](const char* key) -> const Json* {
        const auto it = s.find(key);
        return it == s.end() || it->is_null() ? nullptr : &*it;
    };
    const auto isTrue = [&value](const char* key) {
        const Json* v = value(key);
        return v && v->is_boolean() && v->get<bool>();
    };
    const auto textIsOne = [&value](const char* key) {
        const Json* v = value(key);
        return v && json::textOf(*v) == QLatin1String("1");
    };
    // Only the boolean true and the text "1" count; the text "true" does not.
    n.narrationEnabled = isTrue("narrationEnabled") || isTrue("narration_enabled") ||
                         textIsOne("narrationEnabled") || textIsOne("narration_enabled");
    // Blank text is taken as it stands here; after normalising it has already become null, and the
    // default language stays.
    if (const Json* v = value("narrationLanguage"))
        n.narrationLanguage = json::textOf(*v);
    else if (const Json* w = value("narration_language"))
        n.narrationLanguage = json::textOf(*w);
    const Json* wpm = value("preferredWpm");
    if (!wpm)
        wpm = value("preferred_wpm");
    // Text that is not a whole int gives 120: "150" is taken as 150, while "fast" and "120.5" fall
    // back.
    if (wpm) {
        bool ok = false;
        const int parsed = json::textOf(*wpm).toInt(&ok);
        n.preferredWpm = ok ? parsed : 120;
    }
    return n;
}

// Returns none for a blank slug, for a scope that changed on the way, or when no usable copy is
// left. Callers can't tell these apart.
QCoro::Task<std::optional<Json>> StudentSettingsService::loadStudentSettings(QString studentSlug) {
    std::optional<Json> none;
    const QString slug = studentSlug.trimmed();
    if (slug.isEmpty())
        co_return none;
    auto captureScope = options_.scope();
    const std::optional<QString> scope = co_await std::move(captureScope);
    // Two absent scopes compare equal, so a load that starts and ends signed out still counts as
    // unchanged. The task refers to this lambda and to scope, so it must be awaited while this
    // frame holds both.
    const auto sameScope = [this, &scope]() -> QCoro::Task<bool> {
        auto again = options_.scope();
        const std::optional<QString> now = co_await std::move(again);
        const bool same = now == scope;
        co_return same;
    };

    auto fetchGateway = options_.gatewaySnapshot(slug);
    const auto gateway = co_await std::move(fetchGateway);
    auto check1 = sameScope();
    if (!co_await std::move(check1))
        co_return none;

    std::optional<student_sync::StudentSettingsCloudSnapshot> remote;
    // A gateway copy with content is used without asking the cloud loader; their times are not
    // compared here. An empty object counts as no copy.
    if (gateway && gateway->settings.is_object() && !gateway->settings.empty()) {
        remote =
            student_sync::StudentSettingsCloudSnapshot{gateway->settings, gateway->updatedAtMs};
    } else {
        auto fetchCloud = options_.cloudLoader(slug);
        remote = co_await std::move(fetchCloud);
    }
    auto check2 = sameScope();
    if (!co_await std::move(check2))
        co_return none;

    // The revision check needs a scope to test against, so without one the local document is not
    // even read.
    if (scope) {
        auto readLocal = options_.localLoader(slug);
        const auto local = co_await std::move(readLocal);
        auto check3 = sameScope();
        if (!co_await std::move(check3))
            co_return none;
        // Local must be strictly newer: with remote at 1000, local at 1000 loses and 1001 goes on
        // to the revision check. A local time of 0 never wins, while a remote time of 0, meaning
        // unknown, loses to any timed local copy.
        if (local && local->updatedAt > 0 && (!remote || remote->updatedAtMs < local->updatedAt)) {
            auto revision = options_.revisionCheck(*scope, local->data, slug, local->updatedAt);
            const bool own = co_await std::move(revision);
            // A refused revision is not an error; control falls through to the remote copy.
            if (own) {
                auto check4 = sameScope();
                if (!co_await std::move(check4))
                    co_return none;
                std::optional<Json> localResult = normalizeLoadedSettings(local->data);
                co_return localResult;
            }
        }
    }
    // The revision check may have suspended since the last comparison, so the remote answer needs
    // its own.
    auto check5 = sameScope();
    if (!co_await std::move(check5))
        co_return none;
    if (remote && remote->settings.is_object() && !remote->settings.empty()) {
        std::optional<Json> remoteResult = normalizeLoadedSettings(remote->settings);
        co_return remoteResult;
    }
    co_return none;
}

// The two sources are not mixed. Once settings load, a language missing from them becomes the
// struct's default and not the stored preference.
QCoro::Task<StudentNarrationSettings> StudentSettingsService::getNarrationSettings(QString slug) {
    auto load = loadStudentSettings(slug);
    const std::optional<Json> settings = co_await std::move(load);
    if (settings) {
        const StudentNarrationSettings fromSettings = narrationOf(*settings);
        co_return fromSettings;
    }
    const QString trimmed = slug.trimmed();
    // Preferences are kept per learner: slug "abc" reads student_preferred_wpm_abc, and a blank
    // slug reads the bare name.
    const auto key = [&trimmed](const char* base) {
        const QString name = QString::fromLatin1(base);
        return trimmed.isEmpty() ? name : name + QLatin1Char('_') + trimmed;
    };
    Preferences& prefs = options_.preferences();
    StudentNarrationSettings n;
    n.narrationEnabled = prefs.getBool(key("student_narration_enabled")).value_or(false);
    n.narrationLanguage =
        prefs.getString(key("student_narration_language")).value_or(QStringLiteral("en-ZA"));
    n.preferredWpm = int(prefs.getInt(key("student_preferred_wpm")).value_or(120));
    co_return n;
}

} // namespace tessaly::settings
