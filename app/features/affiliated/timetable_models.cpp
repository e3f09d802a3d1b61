/*
 * Reads timetable profiles, special sessions, class sessions, teaching spaces and therapists from
 * loosely shaped JSON, and writes the first two back. Plain fields go through _readString and
 * _readInt, which try several key spellings in order and end in a fallback, so a missing field
 * does not fail a read. Slot assignments and special sessions are stricter and throw when their
 * container has the wrong type. Writing uses the first spelling that the matching reader tries, so
 * a written profile reads back through the same keys. The assignments are later searched by
 * recurringSlotSession, which understands dated and undated keys.
 */
#include "app/features/affiliated/timetable_models.h"

#include "app/core/errors.h"
#include "app/core/json_numbers.h"

#include <QTime>
#include <algorithm>
#include <cmath>

namespace tessaly::affiliated {

namespace {

// Capacities and durations read from JSON pass through here, so 0 and -5 both become 1. The upper
// bound keeps the narrowing to int from changing the value.
int atLeastOne(qint64 value) {
    return int(std::clamp<qint64>(value, 1, std::numeric_limits<int>::max()));
}

// The value under the first key that is present and not null; the second key only then.
const Json* firstPresent(const Json& map, json::Keys keys) {
    return json::find(map, keys);
}

SlotAssignments readAssignments(const Json& map) {
    const Json* value = firstPresent(map, {"slotSessionAssignments", "slot_session_assignments"});
    if (!value)
        return {};
    if (!value->is_object())
        throw TessalyException(QStringLiteral("Timetable profile slot assignments must be a map"));
    SlotAssignments out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        const QString key = json::toQString(it.key()).trimmed();
        // When asString gives nothing, the value's JSON text is used instead, so an entry is kept
        // whatever its type.
        const QString slug =
            json::asString(*it).value_or(QString::fromStdString(it->dump())).trimmed();
        // Keys are compared after trimming, so two keys that differ only in outer spaces meet in
        // one entry. The later value wins, while the entry keeps the place of the first.
        auto same =
            std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
        if (same != out.end())
            same->second = slug;
        else
            out.append(qMakePair(key, slug));
    }
    return out;
}

QList<TimetableSpecialSession> readSpecialSessions(const Json& map) {
    const Json* value = firstPresent(map, {"specialSessions", "special_sessions"});
    if (!value)
        return {};
    if (!value->is_array())
        throw TessalyException(QStringLiteral("Timetable profile special sessions must be a list"));
    QList<TimetableSpecialSession> out;
    // An item that is not an object is passed over, while a wrong container above fails the whole
    // read.
    for (const Json& item : *value) {
        if (item.is_object())
            out.append(TimetableSpecialSession::fromJson(item));
    }
    return out;
}

// A text that does not read as a date with a time is tried as a date alone, which stands for the
// start of that day in local time. Text that fits neither gives nothing.
std::optional<QDateTime> parseDateTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            t = d.startOfDay();
    }
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

QColor _parseColor(const QString& text, const QColor& fallback) {
    QString hex = text.trimmed();
    if (hex.isEmpty())
        return fallback;
    const auto hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    // Six digits carry no alpha and get an opaque one in front: EF6C00 becomes FFEF6C00. Eight
    // digits are read with the alpha first, unlike pdfColorFromHexString, which takes it last.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    // fromRgba keeps the alpha in the top byte; fromRgb would ignore it and make the colour
    // opaque.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFULL));
}

// Uses the relative luminance of the WCAG contrast rules: each channel is made linear and then
// weighted, green the most. Yellow, FFFF00, gives 0.2126 + 0.7152 = 0.9278 and so black text;
// EF6C00 gives about 0.29 and so white. Alpha plays no part, so the answer holds for an opaque
// ground.
QColor readableForeground(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                             0.0722 * linear(colour.blueF());
    return luminance > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}

// The order of the keys is their priority. A key that holds null or only spaces does not end the
// search: a blank "name" followed by a "displayName" gives the latter. The text found is trimmed,
// while the fallback is returned as it was given.
QString _readString(const Json& map, json::Keys keys, const QString& fallback) {
    if (!map.is_object())
        return fallback;
    for (const std::string_view key : keys) {
        const auto it = map.find(std::string(key));
        if (it == map.end() || it->is_null())
            continue;
        const QString text =
            json::asString(*it).value_or(QString::fromStdString(it->dump())).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// Works through the keys as _readString does. A value that yields no whole number passes the
// search on to the next key, and the fallback is returned as given, without a range check; callers
// that need one wrap the result in atLeastOne.
qint64 _readInt(const Json& map, json::Keys keys, qint64 fallback) {
    if (!map.is_object())
        return fallback;
    for (const std::string_view key : keys) {
        const auto it = map.find(std::string(key));
        if (it == map.end() || it->is_null())
            continue;
        if (it->is_number_integer() || it->is_number_unsigned()) {
            if (const auto v = json::asInt(*it))
                return *v;
            continue;
        }
        // The fraction is cut off, not rounded: 45.9 gives 45.
        if (it->is_number_float()) {
            if (const auto v = json::truncatedWhole<qint64>(it->get<double>()))
                return *v;
            continue;
        }
        // Numbers sent as text are accepted, so " 45 " gives 45. "45.5" is not a whole number and
        // leads on to the next key.
        const QString text =
            json::asString(*it).value_or(QString::fromStdString(it->dump())).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok, 10);
        if (ok)
            return v;
    }
    return fallback;
}

// Falls back to the same colour that the weekly roster's PDF fills a special session with when its
// colour text cannot be read, so the text suits that fill.
QColor TimetableSpecialSession::foreground() const {
    return readableForeground(_parseColor(colour, QColor::fromRgba(0xFFEF6C00)));
}

TimetableSpecialSession TimetableSpecialSession::fromJson(const Json& map) {
    // Starts from the type's own defaults. Passing a field as its own fallback keeps that default
    // when the map has nothing usable for it.
    TimetableSpecialSession s;
    s.id = _readString(map, {"id", "sessionId", "slug"});
    s.title = _readString(map, {"title", "name", "label"}, s.title);
    s.startTime = _readString(map, {"startTime", "start_time"}, s.startTime);
    s.durationMinutes = atLeastOne(_readInt(map, {"durationMinutes", "duration"}, 15));
    s.colour = _readString(map, {"colour", "color"}, s.colour);
    return s;
}

Json TimetableSpecialSession::toJson() const {
    return Json{{"id", json::str(id)},
                {"title", json::str(title)},
                {"startTime", json::str(startTime)},
                {"durationMinutes", durationMinutes},
                {"colour", json::str(colour)}};
}

contract::ClassSession readClassSession(const Json& map) {
    contract::ClassSession s;
    // The specific spellings come before the plain "slug", so a record that carries several
    // identifiers gives the class session's.
    s.slug = _readString(map, {"class_session_slug", "classSessionSlug", "slug"});
    s.name = _readString(map, {"name", "displayName"}, s.name);
    s.code = _readString(map, {"code"}, s.code);
    s.colour = _readString(map, {"colour", "classSessionColour"}, s.colour);
    s.duration = atLeastOne(_readInt(map, {"duration", "durationMinutes"}, 45));
    s.language = _readString(map, {"language", "languageKey"}, s.language);
    s.levelCode = _readString(map, {"level_code", "levelCode"}, s.levelCode);
    s.teachingSpaceSlug = _readString(map, {"teaching_space_slug", "teachingSpaceSlug"});
    return s;
}

QColor spaceColour(const contract::TeachingSpace& space) {
    return _parseColor(space.colour, QColor::fromRgba(0xFF673AB7));
}

contract::TeachingSpace readTeachingSpace(const Json& map) {
    contract::TeachingSpace s;
    // As with class sessions, "slug" is tried last, after the keys that name the teaching space.
    s.slug = _readString(map, {"teaching_space_slug", "teachingSpaceSlug", "slug"});
    s.name = _readString(map, {"name", "displayName"}, s.name);
    s.capacity = atLeastOne(_readInt(map, {"capacity", "teachingSpaceCapacity"}, 10));
    s.colour = _readString(map, {"colour", "teachingSpaceColour"}, s.colour);
    s.therapistSlug = _readString(map, {"therapist_slug", "therapistSlug"});
    return s;
}

TimetableTherapist TimetableTherapist::fromJson(const Json& map) {
    TimetableTherapist t;
    t.slug = _readString(
        map, {"therapist_slug", "therapistSlug", "user_slug", "userSlug", "uid", "slug"});
    // The e-mail address comes last, so it is shown only for a person without any usable name.
    t.name = _readString(map, {"name", "displayName", "fullName", "email"});
    t.role = _readString(map, {"role", "platformRole", "tenantRole"});
    return t;
}

// Some keys serve several fields. A lone "name" fills the profile's, the teaching space's and the
// class session's name, and a lone "colour" fills both colours; only the longer keys tell them
// apart. A new key in one of these lists can therefore change more than it seems to.
TimetableProfile TimetableProfile::fromJson(const Json& map) {
    TimetableProfile p;
    // A profile without its own id takes the class session's slug, or else the teaching space's.
    p.profileId = _readString(map, {"profileId", "classSessionSlug", "teachingSpaceSlug"});
    p.profileName = _readString(map, {"profileName", "classSessionName", "name"}, p.profileName);
    p.teachingSpaceName = _readString(map, {"teachingSpaceName", "name"}, p.teachingSpaceName);
    p.teachingSpaceCapacity = atLeastOne(_readInt(map, {"teachingSpaceCapacity", "capacity"}, 10));
    p.teachingSpaceSlug = _readString(map, {"teachingSpaceSlug", "teaching_space_slug"});
    p.classSessionSlug = _readString(map, {"classSessionSlug", "class_session_slug"});
    p.classSessionName =
        _readString(map, {"classSessionName", "profileName", "name"}, p.classSessionName);
    p.classSessionCode = _readString(map, {"classSessionCode", "code"}, p.classSessionCode);
    p.therapistSlug = _readString(map, {"therapistSlug", "therapist_slug"});
    p.startTime = _readString(map, {"startTime"}, p.startTime);
    p.durationMinutes = atLeastOne(_readInt(map, {"durationMinutes", "duration"}, 45));
    p.teachingSpaceColour =
        _readString(map, {"teachingSpaceColour", "colour"}, p.teachingSpaceColour);
    p.classSessionColour = _readString(map, {"classSessionColour", "colour"}, p.classSessionColour);
    p.languageKey = _readString(map, {"languageKey", "language"}, p.languageKey);
    p.levelCode = _readString(map, {"levelCode", "level_code"}, p.levelCode);
    // This call and the next can throw, in which case no profile is returned at all.
    p.slotSessionAssignments = readAssignments(map);
    p.specialSessions = readSpecialSessions(map);
    p.updatedAt = _readString(map, {"updatedAt", "updated_at"});
    return p;
}

Json TimetableProfile::toJson() const {
    // Begins as an object and not as null, so a profile without assignments writes an empty map,
    // which readAssignments accepts.
    Json assignmentsJson = Json::object();
    for (const auto& [slot, slug] : assignments())
        assignmentsJson[json::toStd(slot)] = json::str(slug);
    Json specials = Json::array();
    for (const TimetableSpecialSession& s : specialSessions)
        specials.push_back(s.toJson());
    Json out{{"profileId", json::str(profileId)},
             {"profileName", json::str(profileName)},
             {"teachingSpaceName", json::str(teachingSpaceName)},
             {"teachingSpaceCapacity", teachingSpaceCapacity},
             {"teachingSpaceSlug", json::str(teachingSpaceSlug)},
             {"classSessionSlug", json::str(classSessionSlug)},
             {"classSessionName", json::str(classSessionName)},
             {"classSessionCode", json::str(classSessionCode)},
             {"therapistSlug", json::str(therapistSlug)},
             {"startTime", json::str(startTime)},
             {"durationMinutes", durationMinutes},
             {"teachingSpaceColour", json::str(teachingSpaceColour)},
             {"classSessionColour", json::str(classSessionColour)},
             {"languageKey", json::str(languageKey)},
             {"levelCode", json::str(levelCode)},
             {"slotSessionAssignments", std::move(assignmentsJson)},
             {"specialSessions", std::move(specials)}};
    // A blank time of change is left out, not written as an empty text.
    if (updatedAt && !updatedAt->trimmed().isEmpty())
        out["updatedAt"] = json::str(*updatedAt);
    return out;
}

// An unset change keeps the present value, while one that is set replaces it even with an empty
// text or list, which is how a field is cleared. No change is taken for updatedAt, so the copy
// keeps this profile's.
TimetableProfile TimetableProfile::copyWith(const Changes& c) const {
    TimetableProfile p = *this;
    const auto take = [](auto& field, const auto& change) {
        if (change)
            field = *change;
    };
    take(p.profileId, c.profileId);
    take(p.profileName, c.profileName);
    take(p.teachingSpaceName, c.teachingSpaceName);
    take(p.teachingSpaceCapacity, c.teachingSpaceCapacity);
    take(p.teachingSpaceSlug, c.teachingSpaceSlug);
    take(p.classSessionSlug, c.classSessionSlug);
    take(p.classSessionName, c.classSessionName);
    take(p.classSessionCode, c.classSessionCode);
    take(p.therapistSlug, c.therapistSlug);
    take(p.startTime, c.startTime);
    take(p.durationMinutes, c.durationMinutes);
    take(p.teachingSpaceColour, c.teachingSpaceColour);
    take(p.classSessionColour, c.classSessionColour);
    take(p.languageKey, c.languageKey);
    take(p.levelCode, c.levelCode);
    // Differs from the other fields: without a change the list comes from assignments(), the same
    // source that toJson writes from.
    p.slotSessionAssignments = c.slotSessionAssignments ? *c.slotSessionAssignments : assignments();
    take(p.specialSessions, c.specialSessions);
    return p;
}

// Keys have the form "date|slot" or just "slot". A dated entry holds from its date on, on the same
// weekday of every week, until a later one for that weekday and slot takes over. With entries from
// Monday the 1st and Monday the 15th, the 8th gets the first session and the 22nd the second.
QString recurringSlotSession(const SlotAssignments& assignments, const QDateTime& date,
                             const QString& slot) {
    const QDateTime day = date.date().startOfDay();
    const QString wanted = slot.trimmed();
    std::optional<QDateTime> best;
    QString chosen;
    for (const auto& [key, value] : assignments) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() != 2 || parts[1] != wanted)
            continue;
        const std::optional<QDateTime> from = parseDateTime(parts[0]);
        // Passes over an unreadable date, another weekday and an entry that has not started yet.
        if (!from || from->date().dayOfWeek() != day.date().dayOfWeek() || *from > day)
            continue;
        // Only a strictly later start replaces the choice, so of two entries with the same start
        // the first in the list stays.
        if (!best || *from > *best) {
            best = from;
            chosen = value;
        }
    }
    // The undated entry counts only when no dated one applied. A dated entry with a blank session
    // still counts as found, so it empties the slot from its date on without bringing the undated
    // session back.
    if (!best) {
        for (const auto& [key, value] : assignments) {
            if (key == wanted) {
                chosen = value;
                break;
            }
        }
    }
    return chosen.trimmed();
}

} // namespace tessaly::affiliated
