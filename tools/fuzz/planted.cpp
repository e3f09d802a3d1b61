// Copies of the readers with a planted fault, to show that each fuzz target finds an unchecked
// index within a minute: tools/fuzz/run.sh --planted. Never part of the application.
#include "app/core/json.h"

#include <QByteArray>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile int sink = 0; // keeps the planted reads

// The error object of an answer, as the wire reads it, but with the list form's first element
// taken without checking that the list has one.
void plantedErrorBody(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body)
        return;
    const tessaly::Json* error = nullptr;
    if (body->is_object() && body->contains("error"))
        error = &(*body)["error"];
    else if (body->is_array() && (*body)[0].is_object() && (*body)[0].contains("error"))
        error = &(*body)[0]["error"];
    if (error && error->is_object())
        sink = int(error->size());
}

// A point's latitude band (one per degree) from a table, without checking that the latitude is
// within 90 degrees of the equator.
void plantedLatitudeBand(const QByteArray& input) {
    const auto value = tessaly::json::parse(input);
    if (!value || !value->is_object() || !value->contains("geoPointValue"))
        return;
    const tessaly::Json& point = (*value)["geoPointValue"];
    if (!point.is_object() || !point.contains("latitude") || !point["latitude"].is_number())
        return;
    const std::vector<int> bands(181, 1);
    sink = bands[std::size_t(point["latitude"].get<double>() + 90)];
}

// Base64url decoding through a table indexed by the character, unchecked.
void plantedBase64Url(const QByteArray& input) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    static signed char* const table = [] {
        auto* t = new signed char[128];
        std::memset(t, -1, 128);
        for (int i = 0; i < 64; ++i)
            t[int(alphabet[i])] = char(i);
        return t;
    }();
    unsigned bits = 0;
    for (const char c : input)
        bits += unsigned(table[std::uint8_t(c)]);
    sink = int(bits);
}

// "/me"'s first role, taken without checking that the list has one.
void plantedFirstRole(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body || !body->is_object())
        return;
    const auto roles = body->find("roles");
    if (roles != body->end() && roles->is_array())
        sink = int((*roles)[0].size());
}

// The centre's colour as the profile gives it, its hex digits looked up in a table without
// checking that each is a hex digit.
void plantedTenantColour(const QByteArray& input) {
    const auto profile = tessaly::json::parse(input);
    if (!profile || !profile->is_object() || !profile->contains("tenantConfig"))
        return;
    const tessaly::Json& config = (*profile)["tenantConfig"];
    if (!config.is_object() || !config.contains("branding") || !config["branding"].is_object())
        return;
    const tessaly::Json& branding = config["branding"];
    if (!branding.contains("primaryColor") || !branding["primaryColor"].is_string())
        return;
    const std::vector<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    unsigned colour = 0;
    for (char c : branding["primaryColor"].get_ref<const std::string&>()) {
        if (c == '#')
            continue;
        c = char(std::tolower(std::uint8_t(c)));
        colour = colour * 16 + unsigned(digits[c <= '9' ? c - '0' : c - 'a' + 10]);
    }
    sink = int(colour);
}

// A roster day's week day (1 to 7), and each of its rows', as an index into the day names,
// unchecked.
void plantedWeekDay(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body || !body->is_object())
        return;
    const tessaly::Json* day = body->contains("roster_day") ? &(*body)["roster_day"] : &*body;
    if (!day->is_object())
        return;
    const std::vector<std::string> names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
    const auto read = [&names](const tessaly::Json& map) {
        if (map.is_object() && map.contains("week_day") && map["week_day"].is_number_integer())
            sink = int(names[std::size_t(map["week_day"].get<long long>() - 1)].size());
    };
    read(*day);
    for (const char* key : {"rows", "entries", "slots", "items"}) {
        if (day->contains(key) && (*day)[key].is_array()) {
            for (const tessaly::Json& row : (*day)[key])
                read(row);
        }
    }
}

// backend.json's gateway address, its scheme's fifth letter read without checking the length.
void plantedBackendAddress(const QByteArray& input) {
    const auto file = tessaly::json::parse(input);
    if (!file || !file->is_object() || !file->contains("gatewayBaseUrl") ||
        !(*file)["gatewayBaseUrl"].is_string())
        return;
    const std::string& text = (*file)["gatewayBaseUrl"].get_ref<const std::string&>();
    const std::vector<char> letters(text.begin(), text.end());
    sink = letters[4] == 's';
}

// A question's answer letter ("@B") as an index into its options, without checking that it names
// one of them.
void plantedAnswerLetter(const QByteArray& input) {
    std::vector<std::string> options;
    for (const QByteArray& line : input.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.size() >= 2 && t[1] == ')' && t[0] >= 'a' && t[0] <= 'd') {
            options.push_back(t.mid(2).toStdString());
        } else if (t.startsWith('@') && t.size() >= 2) {
            sink = int(options[std::size_t(std::toupper(std::uint8_t(t[1])) - 'A')].size());
            options.clear();
        }
    }
}

// A catch-up assignment's slot ("16:00") read by its hour as an index into the day's hours,
// without checking that the hour is one.
void plantedSlotHour(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body || !body->is_object() || !body->contains("items") || !(*body)["items"].is_array())
        return;
    const std::vector<int> hours(24, 1);
    for (const tessaly::Json& a : (*body)["items"]) {
        if (!a.is_object() || !a.contains("slot") || !a["slot"].is_string())
            continue;
        const std::string& slot = a["slot"].get_ref<const std::string&>();
        if (slot.size() >= 2 && std::isdigit(std::uint8_t(slot[0])) &&
            std::isdigit(std::uint8_t(slot[1])))
            sink = hours[std::size_t((slot[0] - '0') * 10 + (slot[1] - '0'))];
    }
}

// The status an error body repeats ("status": 401) as an index into the status texts, without
// checking that it is one.
void plantedBodyStatus(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body || !body->is_object() || !body->contains("status") ||
        !(*body)["status"].is_number_integer())
        return;
    const std::vector<std::string> texts(600, "Request failed");
    sink = int(texts[std::size_t((*body)["status"].get<long long>())].size());
}

// Each value as text, the way the loose readers showed one: a library integer taken as signed
// after only is_number_integer(), which also holds for an unsigned one beyond the signed range.
// A text that is not the number's own is the fault.
void plantedNumberText(const tessaly::Json& value) {
    if (value.is_structured()) {
        for (const tessaly::Json& child : value)
            plantedNumberText(child);
        return;
    }
    if (value.is_number_integer() && std::to_string(value.get<long long>()) != value.dump())
        std::abort();
    // A real counted as a whole number without checking that it is within range: undefined.
    if (value.is_number_float())
        sink = int(qint64(value.get<double>()) & 1);
}

// A price's band on the hub's cards: one per 10 Raviz, the fifth for 40 and more, but the
// Raviz taken as a whole number and the band looked up without keeping to the fifth or checking
// that the Raviz is a count.
void plantedPriceBand(const QByteArray& input) {
    const auto home = tessaly::json::parse(input);
    if (!home)
        return;
    const std::vector<int> bands(5, 1);
    for (const char* section : {"missions", "rewards", "redemptions"}) {
        const tessaly::Json& items =
            tessaly::json::member(tessaly::json::member(*home, section), "items");
        if (!items.is_array())
            continue;
        for (const tessaly::Json& item : items) {
            const auto stars = tessaly::json::asWhole<qint64>(tessaly::json::member(item, "stars"));
            if (stars)
                sink = bands[std::size_t(*stars / 10)];
        }
    }
}

// An entry's month as an index into the month names, without checking that it names one.
void plantedEntryMonth(const QByteArray& input) {
    const auto answer = tessaly::json::parse(input);
    if (!answer)
        return;
    static const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const tessaly::Json& entries = tessaly::json::member(*answer, "entries");
    if (!entries.is_array())
        return;
    for (const tessaly::Json& entry : entries) {
        const tessaly::Json& day = tessaly::json::member(entry, "day");
        if (!day.is_string())
            continue;
        const std::string& text = day.get_ref<const std::string&>();
        if (text.size() == 10 && std::isdigit(std::uint8_t(text[5])) &&
            std::isdigit(std::uint8_t(text[6])))
            sink = int(months[std::size_t((text[5] - '0') * 10 + (text[6] - '0') - 1)].size());
    }
}

// The child's figures on the Kid Mode header: a level per 100 XP up to level 20 and a coin per
// Razur (100 units) up to 200, each an index into its pictures, the figure taken as a whole
// number without checking that it is a count within them.
void plantedChildFigures(const QByteArray& input) {
    const auto home = tessaly::json::parse(input);
    if (!home)
        return;
    const tessaly::Json& progress = tessaly::json::member(*home, "progress");
    static const std::vector<int> levels(21, 1);
    static const std::vector<int> coins(201, 1);
    const auto xp = tessaly::json::asWhole<qint64>(
        tessaly::json::member(tessaly::json::member(progress, "xp"), "total"));
    if (xp)
        sink = levels[std::size_t(*xp / 100)];
    const auto units =
        tessaly::json::asWhole<qint64>(tessaly::json::member(progress, "balanceRazurUnits"));
    if (units)
        sink = coins[std::size_t(*units / 100)];
}

} // namespace

namespace {
std::string reader; // from the program's name: fuzz_planted_<reader>
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string name = *argc > 0 ? (*argv)[0] : "";
    const std::string prefix = "fuzz_planted_";
    const auto at = name.rfind(prefix);
    reader = at == std::string::npos ? std::string() : name.substr(at + prefix.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (reader == "cloud_wire") {
        plantedErrorBody(input);
        plantedLatitudeBand(input);
    } else if (reader == "jwt")
        plantedBase64Url(input);
    else if (reader == "gateway")
        plantedTenantColour(input);
    else if (reader == "identity")
        plantedFirstRole(input);
    else if (reader == "contract")
        plantedWeekDay(input);
    else if (reader == "config")
        plantedBackendAddress(input);
    else if (reader == "lesson_text")
        plantedAnswerLetter(input);
    else if (reader == "outbox")
        plantedSlotHour(input);
    else if (reader == "error_bodies")
        plantedBodyStatus(input);
    else if (reader == "whole_numbers") {
        if (const auto value = tessaly::json::parse(input))
            plantedNumberText(*value);
    } else if (reader == "zovu_amounts")
        plantedPriceBand(input);
    else if (reader == "calendar_entry")
        plantedEntryMonth(input);
    else if (reader == "kid_home")
        plantedChildFigures(input);
    else
        std::abort();
    return 0;
}
