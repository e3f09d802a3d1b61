/*
 * Keeps each learner's settings as one JSON document in the local student_settings table, in step
 * with the student row, the outbox and the remote copies. Documents are normalized before they are
 * stored; the write happens under the database write lock, can also patch the student row, and
 * stages an outbox row in the same write when the change is to be sent. A refresh picks one remote
 * document and replaces the local one unless that is newer by its updatedAt time in epoch
 * milliseconds. A timer drains the outbox later.
 */
#include "app/features/student_sync/settings_repository.h"

#include "app/core/detach.h"
#include "app/core/json_numbers.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/sync/node_sync_service.h"
#include "app/utils/lesson_sections.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace tessaly::repositories {

namespace {

// Null means the key is absent; a key holding JSON null still gives a pointer, and callers treat
// the two differently.
const Json* member(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

QString text(const Json* value) {
    return value ? json::textOf(*value) : QString();
}

// An array of strings, or JSON null when the value does not parse as sections. studentRowPatch
// tests for the array so as not to write the null to the column.
Json sectionsJson(const Json& value) {
    const auto sections = play::parseLessonSections(db::variantFromJson(value));
    if (!sections)
        return nullptr;
    Json list = Json::array();
    for (const QString& s : *sections)
        list.push_back(json::toStd(s));
    return list;
}

// An integer unchanged, a real rounded, text as an integer or else as a rounded real.
std::optional<qint64> readInteger(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const Json j = db::jsonFromVariant(value);
    if (j.is_number() && !j.is_number_float())
        return json::asWhole<qint64>(j);
    if (j.is_number_float()) {
        return json::roundedWhole<qint64>(j.get<double>());
    }
    const QString t = json::textOf(j).trimmed();
    bool ok = false;
    // Whole text is tried before the double, which would lose digits of large numbers:
    // 9007199254740993 has no exact double. Text such as "12.6" fails here and goes on to the
    // rounding below.
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n;
    const double d = t.toDouble(&ok);
    if (ok)
        return json::roundedWhole<qint64>(d);
    return std::nullopt;
}

} // namespace

Json StudentSettings::toJson() const {
    Json out = Json::object();
    out["studentSlug"] = json::toStd(studentSlug);
    out["data"] = data;
    out["updatedAt"] = updatedAt;
    return out;
}

// Only the database is required. The cloud may be missing, and a missing outbox is an error only
// in the calls that send or drain.
SettingsRepository::SettingsRepository(SettingsRepositoryOptions options)
    : options_(std::move(options)) {
    if (!options_.database)
        throw std::invalid_argument("the settings repository needs a database");
}

SettingsRepository::~SettingsRepository() = default;

qint64 SettingsRepository::nowMs() const {
    return options_.clockMs ? options_.clockMs() : QDateTime::currentMSecsSinceEpoch();
}

// Fills the main setting names from their older or column-style aliases, then cleans the story,
// its label and the lesson file codes. Alias keys stay in the document, and input that is not an
// object becomes an empty one. It runs on reads, writes and remote copies alike, so it has to
// accept a document it has already normalized.
Json SettingsRepository::normalizeSettingsData(const Json& input) {
    Json data = input.is_object() ? input : Json::object();
    struct Alias {
        const char* target;
        const char* source;
    };
    static constexpr Alias kAliases[] = {
        {"language", "learning_language"},
        {"level", "online_level"},
        {"story", "online_story"},
        {"storyLabel", "online_story_label"},
        {"ticketType", "ticketMode"},
        {"ticketType", "online_ticket_type"},
        {"ticketGroup", "online_ticket_group"},
        {"ticketSpeedMs", "online_ticket_speed"},
        {"ticketSelected", "online_ticket_selected"},
        {"lessonSections", "online_lesson_sections"},
        {"percepSpellingAdvFile", "online_percep_spelling_adv"},
        {"percepSpellingAdvSpeedMs", "online_percep_spelling_adv_speed"},
        {"onlineColumns", "online_columns"},
        {"onlinePercepColumns", "online_percep_columns"},
    };
    // A target already in the document wins, even when it holds null. Where two aliases share a
    // target, the first usable one is taken: with a blank ticketMode, ticketType comes from
    // online_ticket_type.
    for (const Alias& a : kAliases) {
        if (data.contains(a.target))
            continue;
        const Json* source = member(data, a.source);
        if (!source)
            continue;
        const std::string target = a.target;
        // A ticketSelected source is copied even when null or blank, while the plain aliases need
        // some text. Sections skip a null source, but a source that does not parse stores null.
        if (target == "ticketSelected")
            data[target] = *source;
        else if (target == "lessonSections") {
            if (!source->is_null())
                data[target] = sectionsJson(*source);
        } else if (!json::textOf(*source).trimmed().isEmpty())
            data[target] = *source;
    }

    // A code such as STORY3 is only a placeholder in this search, so the next key is tried. When
    // no key gives a better code, the story already in the document is left as it is.
    static const QRegularExpression generic(QStringLiteral("^STORY\\d+$"));
    for (const char* key : {"story", "storySlug", "online_story"}) {
        const QString code = db::normalizeStorySlug(text(member(data, key)));
        if (!code.isEmpty() && !generic.match(code).hasMatch()) {
            data["story"] = json::toStd(code);
            break;
        }
    }
    // This runs after the story search because the story itself is the last resort for a label,
    // and by then it may hold the better code. A document without any of these texts gets no
    // label.
    for (const char* key : {"storyLabel", "storyName", "online_story_label", "story"}) {
        const QString label = text(member(data, key)).trimmed();
        if (!label.isEmpty()) {
            data["storyLabel"] = json::toStd(label);
            break;
        }
    }
    struct FileKey {
        const char* key;
        bool rejectGeneric;
    };
    for (const FileKey f :
         {FileKey{"percepReadingFile", true}, FileKey{"percepSpellingFile", false},
          FileKey{"percepSpellingAdvFile", false}}) {
        // A code that normalizes to nothing leaves the stored text untouched instead of blanking
        // it.
        const QString code =
            db::normalizeLessonFileCode(text(member(data, f.key)), f.rejectGeneric);
        if (!code.isEmpty())
            data[f.key] = json::toStd(code);
    }
    return data;
}

// Turns a settings document into column values for the student row. A key missing from the
// document leaves its column out, so a partial document changes only what it names, while a key
// holding null is passed on as null for most columns.
QVariantMap SettingsRepository::studentRowPatch(const Json& data) {
    enum class As { Same, Text, Flag, Name };
    struct Column {
        const char* key;
        const char* column;
        As as;
    };
    // The language setting is listed twice because one value fills both learning_language and
    // online_language.
    static constexpr Column kColumns[] = {
        {"name", "name", As::Name},
        {"avatar", "avatar", As::Same},
        {"school_grade", "school_grade", As::Same},
        {"birth_date", "birth_date", As::Same},
        {"narrationEnabled", "narration_enabled", As::Flag},
        {"narrationLanguage", "narration_language", As::Same},
        {"preferredWpm", "preferred_wpm", As::Text},
        {"online_access", "online_access", As::Same},
        {"language", "learning_language", As::Same},
        {"language", "online_language", As::Same},
        {"level", "online_level", As::Same},
        {"story", "online_story", As::Same},
        {"storyLabel", "online_story_label", As::Same},
        {"readingWpm", "online_reading_speed", As::Text},
        {"testedReadingSpeed", "tested_reading_speed", As::Text},
        {"readingMethod", "online_reading_method", As::Same},
        {"spellingMs", "online_spelling_speed", As::Text},
        {"percepReadingFile", "online_percep_reading", As::Same},
        {"percepReadingSpeed", "online_percep_reading_speed", As::Text},
        {"testedPercepReadingWpm", "tested_percep_reading_wpm", As::Text},
        {"percepReadingMethod", "online_percep_reading_method", As::Same},
        {"percepSpellingFile", "online_percep_spelling", As::Same},
        {"percepSpellingSpeedMs", "online_percep_spelling_speed", As::Text},
        {"percepSpellingAdvFile", "online_percep_spelling_adv", As::Same},
        {"percepSpellingAdvSpeedMs", "online_percep_spelling_adv_speed", As::Text},
        {"ticketGroup", "online_ticket_group", As::Same},
        {"ticketSpeedMs", "online_ticket_speed", As::Text},
        {"ticketType", "online_ticket_type", As::Same},
        {"ticketSelected", "online_ticket_selected", As::Text},
        {"onlineColumns", "online_columns", As::Text},
        {"onlinePercepColumns", "online_percep_columns", As::Text},
    };
    QVariantMap patch;
    for (const Column& c : kColumns) {
        const Json* value = member(data, c.key);
        if (!value)
            continue;
        const QString column = QString::fromLatin1(c.column);
        switch (c.as) {
        case As::Same:
            patch.insert(column, db::variantFromJson(*value));
            break;
        case As::Text:
            // Null is kept as a null column value, apart from the text form other values take.
            patch.insert(column, value->is_null() ? QVariant() : QVariant(json::textOf(*value)));
            break;
        case As::Flag:
            // Only the boolean true gives true; the number 1 or the text "true" is stored as
            // false.
            patch.insert(column, value->is_boolean() && value->get<bool>());
            break;
        case As::Name:
            // A learner is never left without a name.
            if (const QString name = json::textOf(*value); !name.trimmed().isEmpty())
                patch.insert(column, name);
            break;
        }
    }
    // Sections are written as JSON text. When they do not parse, the column is left out of the
    // patch and the row keeps what it has.
    if (const Json* sections = member(data, "lessonSections")) {
        const Json list = sectionsJson(*sections);
        if (list.is_array())
            patch.insert(QStringLiteral("online_lesson_sections"),
                         QString::fromUtf8(json::dump(list)));
    }
    return patch;
}

// The way back from a student row to a settings document, used for seeding. Null columns are left
// out, so the document does not claim a value the row lacks.
Json SettingsRepository::mapStudentToSettings(const QVariantMap& row) {
    Json data = Json::object();
    for (const char* key : {"name", "avatar", "school_grade", "birth_date", "online_access"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull())
            data[key] = db::jsonFromVariant(v);
    }
    struct Tested {
        const char* column;
        const char* key;
    };
    // Tested speeds may come as numbers or text and are brought to integers; one that cannot be
    // read is omitted rather than set to 0.
    for (const Tested t : {Tested{"tested_reading_speed", "testedReadingSpeed"},
                           Tested{"tested_percep_reading_wpm", "testedPercepReadingWpm"}}) {
        if (const auto n = readInteger(row.value(QString::fromLatin1(t.column))))
            data[t.key] = *n;
    }
    // The lesson settings are laid over the keys set above, so they win where both name the same
    // one. Normalizing comes last so that it sees the whole document.
    const QVariantMap lesson = play::lessonSettingsFromStudent(row);
    for (auto it = lesson.cbegin(); it != lesson.cend(); ++it)
        data[json::toStd(it.key())] = db::jsonFromVariant(it.value());
    return normalizeSettingsData(data);
}

// Empty for an empty slug or a learner without a stored row. A stored document without settings is
// still returned, which loadOrSeed relies on to seed just once.
QCoro::Task<std::optional<StudentSettings>> SettingsRepository::loadLocal(QString slug) {
    std::optional<StudentSettings> out;
    if (slug.isEmpty())
        co_return out;
    auto read = options_.database->read([&slug](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT json, updated_at FROM student_settings WHERE "
                                        "student_slug = ? LIMIT 1"),
                         {slug});
    });
    const db::SqlRows rows = co_await std::move(read);
    if (rows.isEmpty())
        co_return out;
    const QVariant jsonValue = rows.first().value(QStringLiteral("json"));
    // A null json column reads as an empty document, and so does valid JSON that is not an object.
    const QByteArray stored =
        jsonValue.isNull() ? QByteArrayLiteral("{}") : jsonValue.toString().toUtf8();
    // Undecodable text is a damaged row: the caller hears of it rather than a silent reset.
    const Json decoded = Json::parse(stored.constData(), stored.constData() + stored.size());
    StudentSettings settings;
    settings.studentSlug = slug;
    settings.data = decoded.is_object() ? normalizeSettingsData(decoded) : Json::object();
    const QVariant updated = rows.first().value(QStringLiteral("updated_at"));
    bool ok = false;
    const qint64 ms = updated.toString().trimmed().toLongLong(&ok);
    // An unreadable time becomes 0, so a remote copy with a positive time counts as newer.
    settings.updatedAt = ok ? ms : 0;
    out = std::move(settings);
    co_return out;
}

// Merges, normalizes and stores the document and stages its outbox row, all inside one write.
// Without a queued row the answer is empty. A queued row needs an outbox to be set, which
// saveAndSyncDetailed checks before it prepares one.
QCoro::Task<std::optional<sync::StagedRow>>
SettingsRepository::storeRow(QString slug, Json data, qint64 updatedAtMs, bool merge,
                             std::optional<sync::OutboxRow> queued) {
    // Capturing by reference works because the parameters live in this coroutine's frame, which
    // outlasts the awaited write.
    auto write = options_.database->write([&](db::WriteTx& tx) {
        Json base = data.is_object() ? data : Json::object();
        if (merge) {
            const QVariant stored = tx.selectValue(
                QStringLiteral("SELECT json FROM student_settings WHERE student_slug = ? LIMIT 1"),
                {slug});
            if (stored.isValid() && !stored.isNull()) {
                const auto existing = json::parse(stored.toString().toUtf8());
                // Stored text that does not parse to a filled object counts as nothing to merge
                // with, so the new document replaces it.
                if (existing && existing->is_object() && !existing->empty()) {
                    Json laid = *existing;
                    // The merge covers top-level keys only, and the new value wins: stored level 2
                    // and story A with a new level 3 give level 3 and story A. Nested objects and
                    // arrays are replaced whole.
                    for (auto it = base.begin(); it != base.end(); ++it)
                        laid[it.key()] = it.value();
                    base = std::move(laid);
                }
            }
        }
        base = normalizeSettingsData(base);
        const QString stored = QString::fromUtf8(json::dump(base));
        tx.exec(QStringLiteral("INSERT OR REPLACE INTO student_settings (student_slug, json, "
                               "updated_at) VALUES (?, ?, ?)"),
                {slug, stored, updatedAtMs});
        std::optional<sync::StagedRow> staged;
        if (!queued)
            return staged;
        // The outbox row carries the document as it reads back, with its revision time.
        const QByteArray text = stored.toUtf8();
        Json payload =
            normalizeSettingsData(Json::parse(text.constData(), text.constData() + text.size()));
        // The stamp is added after normalizing and goes into the payload alone; the stored
        // document has its time in the updated_at column.
        payload["_settingsUpdatedAtMs"] = updatedAtMs;
        staged = options_.outbox->stage(
            tx, sync::OutboxStaging::stampedRow(queued->entityId, queued->entityType, queued->op,
                                                payload, queued->scope));
        return staged;
    });
    co_return co_await std::move(write);
}

// Saves on the device only: no outbox row is staged, so nothing of this change is queued for
// sending.
QCoro::Task<void> SettingsRepository::saveLocal(QString slug, Json data, qint64 updatedAtMs,
                                                bool mergeWithExisting, bool updateStudent,
                                                const db::DbLockToken* lock) {
    auto save = saveLocalQueued(std::move(slug), std::move(data), updatedAtMs, mergeWithExisting,
                                updateStudent, lock, std::nullopt);
    co_await std::move(save);
}

// Stores the document under the write lock and then, when asked, patches the student row from it.
// The answer is empty for an empty slug or when no outbox row was given.
QCoro::Task<std::optional<sync::StagedRow>> SettingsRepository::saveLocalQueued(
    QString slug, Json data, qint64 updatedAtMs, bool mergeWithExisting, bool updateStudent,
    const db::DbLockToken* lock, std::optional<sync::OutboxRow> queued) {
    std::optional<sync::StagedRow> staged;
    if (slug.isEmpty())
        co_return staged;
    db::DBHelper* database = options_.database;
    // The locked step returns nothing, so the staged row leaves it through this shared value.
    auto result = std::make_shared<std::optional<sync::StagedRow>>();
    // A caller already inside the lock hands on its token, as refreshFromIdentityDetailed does;
    // the others pass null.
    auto locked = database->withDbWriteLock(
        [this, database, slug, data, updatedAtMs, mergeWithExisting, updateStudent, queued,
         result](const db::DbLockToken& token) -> QCoro::Task<void> {
            // C++ does not allow co_await inside a catch handler, so the flag carries the repair
            // out of it. Only the missing settings table is repaired, and the store is tried once
            // more; a second failure reaches the caller.
            bool repaired = false;
            try {
                auto store = storeRow(slug, data, updatedAtMs, mergeWithExisting, queued);
                *result = co_await std::move(store);
            } catch (const std::exception& e) {
                if (!QString::fromUtf8(e.what()).contains(
                        QStringLiteral("no such table: student_settings")))
                    throw;
                repaired = true;
            }
            if (repaired) {
                debugLog(QStringLiteral("[sync] missing table detected, auto-healed"));
                auto ensure = database->ensureTablesExist();
                co_await std::move(ensure);
                auto again = storeRow(slug, data, updatedAtMs, mergeWithExisting, queued);
                *result = co_await std::move(again);
            }
            if (!updateStudent)
                co_return;
            // The patch comes from the document as stored, so after a merge the row also receives
            // settings this save did not mention. The name is the exception.
            auto read = loadLocal(slug);
            const auto stored = co_await std::move(read);
            QVariantMap patch = studentRowPatch(stored ? stored->data : data);
            // The row takes a name only from a save that brings one, so a name merged from an
            // older document cannot undo a rename made elsewhere.
            if (!data.contains("name"))
                patch.remove(QStringLiteral("name"));
            if (patch.isEmpty())
                co_return;
            // The token shows that this update already runs under the lock held here.
            auto update = database->updateStudentBySlug(slug, patch, false, &token);
            co_await std::move(update);
        },
        lock);
    co_await std::move(locked);
    staged = *result;
    co_return staged;
}

// Merges the change into the local document, updates the student row and sends the staged outbox
// row. An empty slug is answered with a message, whereas a missing outbox throws before anything
// is stored.
QCoro::Task<SettingsSaveResult>
SettingsRepository::saveAndSyncDetailed(QString slug, Json data,
                                        std::optional<QVariantMap> studentRow, bool waitForSync) {
    SettingsSaveResult result;
    if (slug.isEmpty()) {
        result.message = kMissingSlug;
        co_return result;
    }
    if (!options_.outbox)
        throw std::logic_error("the settings repository has no outbox to send with");
    const qint64 now = nowMs();
    // The scope is resolved first; the document and its outbox row then land in one write, so a
    // refused outbox row leaves no saved change that would never be sent. When the scope cannot
    // be resolved the change is still kept on the device, and the save fails after it.
    std::optional<sync::OutboxRow> prepared;
    std::exception_ptr unprepared;
    try {
        auto preparing = options_.outbox->prepareRow(
            slug, QStringLiteral("student"), sync::ops::kSaveStudentSettings, Json::object());
        prepared = co_await std::move(preparing);
    } catch (...) {
        unprepared = std::current_exception();
    }
    // The same time becomes the local revision and the stamp in the payload, so both copies carry
    // one revision.
    auto save = saveLocalQueued(slug, data, now, true, true, nullptr, prepared);
    const std::optional<sync::StagedRow> staged = co_await std::move(save);
    // Rethrown only now, after the local save, so the caller sees the failure while the change is
    // kept.
    if (unprepared)
        std::rethrow_exception(unprepared);
    // The row serves only to resolve the document path for the result; the save above is already
    // done.
    std::optional<QVariantMap> row = studentRow;
    if (!row) {
        auto fetch = options_.database->getStudentByNumber(slug);
        row = co_await std::move(fetch);
    }
    if (options_.cloud)
        result.documentPath = options_.cloud->resolveSettingsDocumentPath(slug, row);
    if (!staged)
        throw std::logic_error("the settings save staged no outbox row");
    auto send = options_.outbox->sendStaged(*staged, waitForSync);
    result.synced = co_await std::move(send);
    // The row is already staged, so a false answer is reported as queued and not as a failure.
    if (!result.synced) {
        debugLog(QStringLiteral("[sync] node settings queued for ") + slug);
        result.message = kQueuedMessage;
    }
    co_return result;
}

// False covers both an empty slug and a queued change; callers that must tell them apart need the
// message from saveAndSyncDetailed.
QCoro::Task<bool> SettingsRepository::saveAndSync(QString slug, Json data) {
    auto save = saveAndSyncDetailed(std::move(slug), std::move(data));
    const SettingsSaveResult result = co_await std::move(save);
    co_return result.synced;
}

// Reads both remote copies, picks one and applies it under the write lock unless the local
// document is newer. The result names the source used and which copies were available.
QCoro::Task<SettingsRefreshResult>
SettingsRepository::refreshFromIdentityDetailed(QString slug, std::optional<QVariantMap> row) {
    SettingsRefreshResult result;
    if (slug.isEmpty())
        co_return result;
    auto readLocal = loadLocal(slug);
    const std::optional<StudentSettings> local = co_await std::move(readLocal);
    // A stored document without any keys counts as not usable here.
    const bool localUsable = local && !local->data.empty();
    std::optional<student_sync::StudentSettingsCloudSnapshot> gateway;
    std::optional<student_sync::StudentSettingsCloudSnapshot> cloud;
    if (options_.cloud) {
        result.documentPath = options_.cloud->resolveSettingsDocumentPath(slug, row);
        auto fetchGateway = options_.cloud->loadGatewaySnapshot(slug);
        gateway = co_await std::move(fetchGateway);
        auto fetchCloud = options_.cloud->loadFirestoreSnapshot(slug, row);
        cloud = co_await std::move(fetchCloud);
    }
    result.gatewayAvailable = gateway && !gateway->settings.empty();
    result.firestoreAvailable = cloud && !cloud->settings.empty();

    std::optional<student_sync::StudentSettingsCloudSnapshot> candidate;
    QString source;
    if (result.firestoreAvailable) {
        candidate = cloud;
        source = QStringLiteral("firestore");
    }
    // On equal times the gateway wins: 200 against 200 takes the gateway. A gateway copy without a
    // positive time is used only when Firestore has none, so 0 against 0 stays with Firestore.
    if (result.gatewayAvailable &&
        (!candidate ||
         (gateway->updatedAtMs > 0 && gateway->updatedAtMs >= candidate->updatedAtMs))) {
        candidate = gateway;
        source = QStringLiteral("gateway");
    }
    if (!candidate) {
        debugLog(QStringLiteral("[sync] no remote Firestore settings found for ") + slug);
        // The local document is returned even when it is empty; the source is then "none".
        result.settings = local;
        result.source = localUsable ? QStringLiteral("local") : QStringLiteral("none");
        result.localAvailable = localUsable;
        co_return result;
    }

    const Json remote = normalizeSettingsData(candidate->settings);
    qint64 remoteTime = candidate->updatedAtMs;
    // The comparison and the replacement share the write lock, and the local revision is read
    // again there: a save that landed during the remote reads is not replaced by an older copy.
    struct Outcome {
        bool keptLocal = false;
        std::optional<StudentSettings> local;
        qint64 appliedAt = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    auto locked =
        options_.database->withDbWriteLock([this, slug, remote, remoteTime, outcome](
                                               const db::DbLockToken& token) -> QCoro::Task<void> {
            auto reread = loadLocal(slug);
            const auto current = co_await std::move(reread);
            // Strictly older remote copies lose: with a local revision of 500, a remote 400 is
            // dropped and a remote 500 is applied. A remote time of 0 means no known age and does
            // not keep the local copy.
            if (current && remoteTime != 0 && remoteTime < current->updatedAt) {
                outcome->keptLocal = true;
                outcome->local = current;
                co_return;
            }
            // An undated copy is stored with the present time, so on a later refresh a dated copy
            // from before this moment does not replace it.
            const qint64 at = remoteTime < 1 ? nowMs() : remoteTime;
            // Without merging, keys found only in the local document are dropped. The token is
            // passed on because the lock is already held, and no outbox row is staged, so a
            // refresh is not sent back.
            auto save = saveLocal(slug, remote, at, false, true, &token);
            co_await std::move(save);
            outcome->appliedAt = at;
        });
    co_await std::move(locked);
    if (outcome->keptLocal) {
        StudentSettings kept = *outcome->local;
        kept.data = normalizeSettingsData(kept.data);
        result.settings = kept;
        result.source = QStringLiteral("local");
        result.localAvailable = true;
        co_return result;
    }
    result.settings = StudentSettings{slug, remote, outcome->appliedAt};
    result.source = source;
    // Tells whether there was a usable local document before the refresh, from the first read.
    result.localAvailable = localUsable;
    co_return result;
}

// Any stored document is returned as it is, even an empty one; the row is used only when none
// exists. An empty slug gives an empty answer and writes nothing.
QCoro::Task<std::optional<StudentSettings>> SettingsRepository::loadOrSeed(QString slug,
                                                                           QVariantMap row) {
    auto read = loadLocal(slug);
    std::optional<StudentSettings> local = co_await std::move(read);
    if (local || slug.isEmpty())
        co_return local;
    auto seed = seedFromStudent(slug, row);
    StudentSettings seeded = co_await std::move(seed);
    local = std::move(seeded);
    co_return local;
}

QCoro::Task<StudentSettings> SettingsRepository::seedFromStudent(QString slug, QVariantMap row) {
    std::optional<qint64> revision =
        readInteger(row.value(QStringLiteral("settings_updated_at_ms")));
    if (!revision)
        revision = readInteger(row.value(QStringLiteral("settingsUpdatedAtMs")));
    // Without a revision in the row the seed gets time 0, so a dated remote copy replaces it on
    // the next refresh.
    const qint64 at = revision.value_or(0);
    const Json data = mapStudentToSettings(row);
    // The student row is not patched, since these values were just read from it.
    auto save = saveLocal(slug, data, at, true, false);
    co_await std::move(save);
    StudentSettings seeded{slug, data, at};
    co_return seeded;
}

// A second call does nothing. The first tick comes one period after the start, not at once, and
// the timer needs the calling thread's event loop to fire.
void SettingsRepository::startBackgroundSync() {
    if (started_)
        return;
    started_ = true;
    timer_.reset();
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(options_.syncPeriod);
    // The slot cannot await, so the tick is detached; tick catches its own failures for this
    // reason. The timer belongs to this object, so the connection holding this ends with it.
    QObject::connect(timer_.get(), &QTimer::timeout,
                     [this] { async::detach(QStringLiteral("settings.sync"), tick()); });
    timer_->start();
}

bool SettingsRepository::backgroundSyncStarted() const {
    return timer_ && timer_->isActive();
}

// Passes the configured limit to the outbox for this drain. Without an outbox it throws, which
// tick turns into a log line.
QCoro::Task<void> SettingsRepository::drainSyncQueue() {
    if (!options_.outbox)
        throw std::logic_error("the settings repository has no outbox to drain");
    auto drain = options_.outbox->drainPending(options_.drainLimit);
    co_await std::move(drain);
}

async::OwnedTask SettingsRepository::tick() {
    // A failure cannot leave a timer's slot; it is logged here and the next tick runs as usual.
    try {
        auto drain = drainSyncQueue();
        co_await std::move(drain);
        // The follow-up step runs only after a drain that did not throw; a failed drain skips it
        // until a later tick.
        if (options_.afterDrain) {
            auto reconcile = options_.afterDrain();
            co_await std::move(reconcile);
        }
    } catch (...) {
        debugLog(QStringLiteral("[sync] background sync tick failed: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace tessaly::repositories
