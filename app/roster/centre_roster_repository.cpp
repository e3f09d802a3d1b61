/*
 * Keeps a centre's learner roster in step between the local database and a cloud document store.
 * Reads work out a scope (tenant, centre, acting user) from the session, ask the cloud, map its
 * documents to rows and fall back to local copies. Pushes go the other way: a local row becomes a
 * learner document, and the learner's pending mark is settled afterwards. The marks tie both
 * directions together, so they are read before the rows they protect, and a marked learner's
 * database row is not replaced by a cloud copy. The public methods hand a shared Impl to free
 * coroutines, which may outlive the repository and check `closed` before starting further work.
 */
#include "app/roster/centre_roster_repository.h"

#include "app/cloud/document_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/roster/roster_fields.h"
#include "app/roster/roster_tables.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tessaly::roster {

using app::cloud::CloudException;
using app::cloud::CollectionRef;
using app::cloud::DocumentRef;
using app::cloud::DocumentSnapshot;
using app::cloud::FieldArray;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::Query;
using app::cloud::QuerySnapshot;
using app::cloud::ReadSource;
using app::cloud::SetMode;

namespace {

// How many learner pushes a reconciliation has under way at once. A QCoro task starts when it is
// called, so filling a batch already starts its work; the awaits only collect the results.
constexpr int kPushBatch = 6;
// The same limit for single-document reads, used by the reconciliation and by loadStudentsIn.
constexpr int kReadBatch = 8;

// A valid QVariant can still hold a null, as a database column without a value does, so both tests
// are needed.
bool isNone(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString textOf(const QVariant& v) {
    return isNone(v) ? QString() : v.toString().trimmed();
}

// Lets one lookup serve the several spellings a row may use: {"class_name": " ", "className":
// "3B"} gives "3B" for the keys class_name, className.
QString firstNonBlank(const QVariantMap& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = textOf(row.value(QString::fromLatin1(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString firstNonBlankOf(std::initializer_list<QString> texts) {
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    return {};
}

// The one definition of a learner's identity in a row. Document ids, marks and the comparison with
// the cloud all use it, so a change here must suit all of them.
QString learnerSlugOf(const QVariantMap& row) {
    return firstNonBlank(row, {"slug", "student_slug", "studentNumber"});
}

FieldValue fieldOf(const QVariant& value) {
    return FieldValue::fromJson(db::jsonFromVariant(value));
}

FieldMap fieldMapOf(const QVariantMap& map) {
    FieldMap fields;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fields.set(it.key(), fieldOf(it.value()));
    return fields;
}

QVariant variantOf(const FieldValue& value) {
    return rowValueOf(value);
}

// A document field as trimmed text: strings, numbers and the like; empty for null and maps.
QString fieldText(const FieldMap& data, const char* key) {
    const FieldValue value = data.value(QString::fromLatin1(key));
    if (const auto s = value.asString())
        return s->trimmed();
    if (value.isNull() || value.asMap() || value.asArray())
        return {};
    return variantOf(value).toString().trimmed();
}

// Skips entries that are not strings or are blank, so [7, " ", "g4"] gives "g4". A value that is
// no array gives an empty text.
QString firstEntry(const FieldValue& value) {
    if (const FieldArray* list = value.asArray())
        for (const FieldValue& item : *list)
            if (const auto s = item.asString(); s && !s->trimmed().isEmpty())
                return s->trimmed();
    return {};
}

// Names the place of one roster in the cloud. resolveScope hands one out only with all three ids
// filled in and a tenant id that works as a document id. Coroutines take it by value, so a session
// that changes midway does not redirect work already started.
struct Scope {
    QString tenantId;
    QString centreId;
    QString actorId;

    // For example "t1/c7". Timers, running reconciliations and written markers are all kept under
    // this key.
    QString key() const { return tenantId + QLatin1Char('/') + centreId; }
    DocumentRef tenantDoc() const {
        return CollectionRef::at(QStringLiteral("tenants")).doc(tenantId);
    }
    CollectionRef students() const { return tenantDoc().collection(QStringLiteral("students")); }
    CollectionRef classes() const { return tenantDoc().collection(QStringLiteral("classes")); }
    CollectionRef groups() const { return tenantDoc().collection(QStringLiteral("groups")); }
    // The learner counts and the migration marker share this one document, which is why both
    // writers merge into it instead of replacing it.
    DocumentRef metadata() const {
        return tenantDoc().collection(QStringLiteral("rosterMeta")).doc(QStringLiteral("current"));
    }
    // The learners of all of a tenant's centres sit in one collection and are told apart by this
    // field alone. A learner document written without centreId would be missing from every
    // centre's roster.
    Query centreQuery() const {
        return Query::whereEqual(students(), QStringLiteral("centreId"), FieldValue(centreId));
    }
    QString logTag() const {
        return QStringLiteral("tenant=") + tenantId + QStringLiteral(" centre=") + centreId;
    }
};

// Any other role gets no scope, so its reads are answered from the local database and nothing is
// pushed for it.
bool isStaff(UserRole role) {
    return role == UserRole::institutionAdmin || role == UserRole::institutionStaff ||
           role == UserRole::superAdmin;
}

// Counts a piece of background work for as long as it lives.
struct WorkToken {
    explicit WorkToken(int& counter) : counter_(counter) { ++counter_; }
    ~WorkToken() { --counter_; }
    // A copied token would count down twice after counting up once. The counter is a reference
    // into Impl, so a coroutine that holds a token must also hold its ImplPtr.
    WorkToken(const WorkToken&) = delete;
    WorkToken& operator=(const WorkToken&) = delete;
    int& counter_;
};

} // namespace

// The state shared by the repository and its coroutines. Each coroutine holds a shared_ptr to it,
// so it stays valid after the repository is destroyed.
struct CentreRosterRepository::Impl {
    explicit Impl(CentreRosterOptions o) : options(std::move(o)) {}

    CentreRosterOptions options;
    // Set once by the destructor and never cleared. Coroutines test it after an await, before they
    // start the next piece of work.
    bool closed = false;
    // The number of live WorkToken objects.
    int pending = 0;
    // Parent of the counts timers: those still left are deleted together with Impl.
    QObject timerOwner;
    // At most one waiting counts update for each scope key.
    QHash<QString, QTimer*> metadataTimers;
    // Held through shared_ptr so that reconcile can keep its entry across an await while the hash
    // grows and moves its contents.
    QHash<QString, std::shared_ptr<async::SharedInFlight<void>>> reconciliations;
    // The database open whose file this repository has made the pending-push table in.
    quint64 marksEnsuredOpen = 0;
    // Scope keys whose migration marker this run has written.
    QSet<QString> markerWritten;

    db::DBHelper& db() const { return *options.database; }
    app::cloud::DocumentStore& store() const { return *options.documents; }
    // `clockMs` is optional and replaces the system clock when given.
    qint64 nowMs() const {
        return options.clockMs ? options.clockMs() : QDateTime::currentMSecsSinceEpoch();
    }
    std::optional<Scope> resolveScope(const QString& hint) const;
};

// None means "work locally": there is no initialised cloud, no authenticated staff session, or an
// id that is blank or unusable. It is worked out anew for each operation, so a sign-out or a
// change of tenant shows at the next call.
std::optional<Scope> CentreRosterRepository::Impl::resolveScope(const QString& hint) const {
    if (!options.documents || !options.cloudInitialised || !options.cloudInitialised())
        return std::nullopt;
    const std::optional<AppSession> session = options.session();
    if (!session || !session->isAuthenticated() || !isStaff(session->role()))
        return std::nullopt;
    Scope scope;
    scope.tenantId = session->activeTenantId().value_or(QString()).trimmed();
    QString bootstrapCentre;
    if (session->bootstrap() && !session->bootstrap()->centres.isEmpty())
        bootstrapCentre =
            json::readNonBlank(session->bootstrap()->centres.first(),
                               {"centreId", "centre_id", "franchiseSlug", "franchise_slug", "id"})
                .value_or(QString());
    // The caller's centre comes first, then the session's, then the first one of the bootstrap. An
    // empty hint with session centre "c7" gives "c7".
    scope.centreId =
        firstNonBlankOf({hint, session->centreId().value_or(QString()), bootstrapCentre});
    // The cloud's own user id is preferred and the session's user stands in for it; this is the id
    // that later appears in updatedBy and similar fields.
    scope.actorId = firstNonBlankOf(
        {options.cloudUserId ? options.cloudUserId() : QString(), session->userId()});
    if (scope.tenantId.isEmpty() || scope.centreId.isEmpty() || scope.actorId.isEmpty())
        return std::nullopt;
    // The tenant id is part of every document path, so it is checked once here. Learner slugs are
    // checked where each path is built.
    if (!scope.tenantDoc().problem().isEmpty()) {
        debugLog(QStringLiteral("[centre.roster] tenant id is not usable as a document id"));
        return std::nullopt;
    }
    return scope;
}

// ---- rules ---------------------------------------------------------------------------------

bool CentreRosterRepository::isRosterActive(const QVariantMap& row) {
    // The active column decides when it holds a bool or a number, and the status text counts only
    // otherwise. So active = 1 with status "archived" is active, and a row with neither is active
    // too, since an empty status is not in the list.
    const QVariant active = row.value(QStringLiteral("active"));
    if (active.typeId() == QMetaType::Bool)
        return active.toBool();
    if (isNumberValue(active))
        return active.toDouble() != 0;
    static const QStringList inactive = {QStringLiteral("inactive"),   QStringLiteral("disabled"),
                                         QStringLiteral("deleted"),    QStringLiteral("rejected"),
                                         QStringLiteral("unenrolled"), QStringLiteral("archived")};
    return !inactive.contains(textOf(row.value(QStringLiteral("status"))).toLower());
}

// Each run of other characters becomes one underscore: " Class 3-B! " gives "class_3_b_". Names
// that differ only in case or punctuation share an id, as "3-B" and "3 b" both give "3_b".
QString CentreRosterRepository::safeDocId(const QString& text) {
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    return text.trimmed().toLower().replace(other, QStringLiteral("_"));
}

// The first word is the first name and the rest is the last name, with inner spaces reduced to
// one: "Ana  Maria Lopez" gives "Ana" and "Maria Lopez". A single word leaves the last name empty,
// and a blank name leaves both empty.
std::pair<QString, QString> CentreRosterRepository::splitDisplayName(const QString& name) {
    QStringList words =
        name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString first = words.takeFirst();
    return {first, words.join(QLatin1Char(' '))};
}

// A row without a name is sorted by its slug. Case is ignored, because the keys are put in lower
// case before they are compared.
void CentreRosterRepository::sortByName(RosterRows& rows) {
    auto keyOf = [](const QVariantMap& row) {
        return firstNonBlankOf({row.value(QStringLiteral("name")).toString(),
                                row.value(QStringLiteral("slug")).toString()})
            .toLower();
    };
    // Each row's key once, not once per comparison.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.emplace_back(keyOf(rows.at(i)), i);
    // Stable, so rows with equal keys keep the order they came in.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseSensitive) < 0;
    });
    RosterRows sorted;
    sorted.reserve(rows.size());
    // Every index occurs once in `keys`, so each row is moved out exactly once before the old list
    // is replaced.
    for (const auto& key : keys)
        sorted.append(std::move(rows[key.second]));
    rows = std::move(sorted);
}

namespace {

// Inactive learners are dropped here for the cloud, cached and local rosters alike, so the three
// sources answer by the same rule.
RosterRows activeSorted(RosterRows rows) {
    RosterRows kept;
    for (const QVariantMap& row : rows)
        if (CentreRosterRepository::isRosterActive(row))
            kept.append(row);
    CentreRosterRepository::sortByName(kept);
    return kept;
}

// Builds the document of a push. Several facts go in under more than one field name, and
// rawPayload carries the complete row, from which mapCloudToLocal restores the columns that have
// no field of their own.
FieldMap learnerDocument(const QVariantMap& row, const QString& slug, const Scope& scope,
                         const QString& deviceId, qint64 nowMs) {
    const QString displayName = firstNonBlank(row, {"displayName", "name"});
    const auto [firstName, lastName] = CentreRosterRepository::splitDisplayName(displayName);
    const bool active = CentreRosterRepository::isRosterActive(row);
    const QString status = textOf(row.value(QStringLiteral("status")));
    const QString guardian = firstNonBlank(row, {"guardian_slug", "guardianSlug"});
    const QString parent = firstNonBlank(row, {"parent_slug", "parentSlug"});
    // The guardian goes in before the parent, without blanks or repeats: guardian "g1" and parent
    // "g1" give ["g1"]. mapCloudToLocal depends on this order when it takes the first entry as the
    // guardian.
    FieldArray guardians;
    for (const QString& id : {guardian, parent})
        if (!id.isEmpty() &&
            std::find(guardians.begin(), guardians.end(), FieldValue(id)) == guardians.end())
            guardians.push_back(FieldValue(id));
    // The payload copy gets the centre of the scope, so it agrees with the centreId field even
    // when the row named another franchise.
    QVariantMap raw = row;
    raw.insert(QStringLiteral("franchise_id"), scope.centreId);

    FieldMap doc;
    doc.set(QStringLiteral("schemaVersion"), 1);
    doc.set(QStringLiteral("studentSlug"), slug);
    QString number = textOf(row.value(QStringLiteral("studentNumber")));
    if (number.isEmpty())
        number = textOf(row.value(QStringLiteral("slug")));
    doc.set(QStringLiteral("studentNumber"), number);
    doc.set(QStringLiteral("tenantId"), scope.tenantId);
    doc.set(QStringLiteral("centreId"), scope.centreId);
    doc.set(QStringLiteral("firstName"), firstName);
    doc.set(QStringLiteral("lastName"), lastName);
    doc.set(QStringLiteral("displayName"), displayName);
    doc.set(QStringLiteral("name"), displayName);
    doc.set(QStringLiteral("grade"), firstNonBlank(row, {"school_grade", "grade"}));
    doc.set(QStringLiteral("className"), firstNonBlank(row, {"class_name", "className"}));
    doc.set(QStringLiteral("groupId"), firstNonBlank(row, {"group_id", "groupId"}));
    doc.set(QStringLiteral("active"), active);
    // The row's own status text is kept; only a blank one is filled in from the active flag.
    doc.set(QStringLiteral("status"),
            status.isEmpty()
                ? QString(active ? QStringLiteral("active") : QStringLiteral("inactive"))
                : status);
    doc.set(QStringLiteral("guardianIds"), guardians);
    doc.set(QStringLiteral("linkedParentIds"), guardians);
    doc.set(QStringLiteral("guardian_slug"), guardian);
    doc.set(QStringLiteral("parent_slug"), parent);
    doc.set(QStringLiteral("guardianSlug"), guardian);
    doc.set(QStringLiteral("parentSlug"), parent);
    doc.set(QStringLiteral("avatar"), row.value(QStringLiteral("avatar")).toString());
    doc.set(QStringLiteral("createdAtIso"), row.value(QStringLiteral("created_at")).toString());
    // This time comes from the server's clock and updatedAtMs from the device's, so the two can
    // differ.
    doc.set(QStringLiteral("updatedAt"), FieldValue::serverTimestamp());
    doc.set(QStringLiteral("updatedAtMs"), nowMs);
    doc.set(QStringLiteral("updatedBy"), scope.actorId);
    doc.set(QStringLiteral("deviceId"), deviceId);
    doc.set(QStringLiteral("rawPayload"), fieldMapOf(raw));
    return doc;
}

// Update times as local text, converted once per second of them: a conversion to local time
// reads the zone again, and cost more than the rest of mapping a learner. Within a second the
// local text differs only in its milliseconds, as zone offsets are whole seconds.
class LocalStamps {
public:
    QString text(const app::cloud::Timestamp& stamp) {
        if (stamp.seconds < 0) // before 1970 the conversion is left whole
            return db::formatLocalTimestamp(stamp.toDateTime());
        auto it = seconds_.constFind(stamp.seconds);
        if (it == seconds_.constEnd()) {
            // The text of a whole second ends in "000" for its milliseconds. Those three digits
            // are cut off and the rest is kept for further stamps in the same second.
            const QString whole = db::formatLocalTimestamp(
                QDateTime::fromSecsSinceEpoch(stamp.seconds, QTimeZone::utc()));
            it = seconds_.insert(stamp.seconds, whole.chopped(3)); // less "000"
        }
        // The division drops the part below a millisecond and the padding keeps three digits:
        // 45,600,000 nanoseconds become 45 and are added as "045".
        return *it + QString::number(stamp.nanos / 1000000).rightJustified(3, u'0');
    }

private:
    QHash<qint64, QString> seconds_;
};

// A learner document as a local row; none when it names no learner.
std::optional<QVariantMap> mapCloudToLocal(const FieldMap& data, const Scope& scope,
                                           LocalStamps& stamps) {
    // The payload is the base of the row and the document's own fields go over it, so columns this
    // code does not know survive the way through the cloud. Without a payload map the row starts
    // empty.
    QVariantMap raw;
    if (const FieldValue* payload = data.find(QStringLiteral("rawPayload"));
        payload && payload->asMap())
        raw = rowMapOf(*payload->asMap());
    const QString slug =
        firstNonBlankOf({fieldText(data, "studentSlug"), textOf(raw.value(QStringLiteral("slug"))),
                         textOf(raw.value(QStringLiteral("student_slug"))),
                         textOf(raw.value(QStringLiteral("studentNumber")))});
    if (slug.isEmpty())
        return std::nullopt;
    // A document marked inactive (a deactivation leaves rawPayload as it was) stays inactive.
    const std::optional<bool> flag = data.value(QStringLiteral("active")).asBool();
    // Only a real boolean in the document counts as the flag; otherwise the payload is judged by
    // the same rule as a local row.
    const bool active = flag ? *flag : CentreRosterRepository::isRosterActive(raw);
    // Never blank: the word derived from `active` is the last resort.
    const QString status =
        firstNonBlankOf({fieldText(data, "status"), textOf(raw.value(QStringLiteral("status"))),
                         active ? QStringLiteral("active") : QStringLiteral("inactive")});

    // Everything read from the payload first: the row then takes the payload over instead of
    // copying it.
    const QString number =
        firstNonBlankOf({fieldText(data, "studentNumber"),
                         textOf(raw.value(QStringLiteral("studentNumber"))), slug});
    const QString name = firstNonBlankOf({fieldText(data, "displayName"), fieldText(data, "name"),
                                          textOf(raw.value(QStringLiteral("name")))});
    const QString grade = firstNonBlankOf(
        {fieldText(data, "grade"), textOf(raw.value(QStringLiteral("school_grade")))});
    const FieldValue guardianIds = data.value(QStringLiteral("guardianIds"));
    const FieldValue parentIds = data.value(QStringLiteral("linkedParentIds"));
    const QString firstGuardian = firstEntry(guardianIds);
    const QString firstLinked = firstEntry(parentIds);
    // With guardianIds ["g1", "p2"] and parentSlug "p2", the guardian becomes "g1" here and the
    // parent "p2" below.
    const QString guardian =
        firstNonBlankOf({firstGuardian, firstLinked, fieldText(data, "guardianSlug"),
                         textOf(raw.value(QStringLiteral("guardian_slug")))});
    // The named parent first: the lists hold the guardian first, and taking their first entry
    // would overwrite the learner's parent with the guardian.
    const QString parent = firstNonBlankOf({fieldText(data, "parentSlug"),
                                            textOf(raw.value(QStringLiteral("parent_slug"))),
                                            firstGuardian, firstLinked});
    // A timestamp is turned into local text, and a field stored as text is taken as it is. After
    // that the payload's time is tried and finally the present moment, so the row always has an
    // update time.
    const FieldValue updated = data.value(QStringLiteral("updatedAt"));
    QString updatedAt;
    if (const auto stamp = updated.asTimestamp())
        updatedAt = stamps.text(*stamp);
    else
        updatedAt = fieldText(data, "updatedAt");
    if (updatedAt.isEmpty())
        updatedAt = textOf(raw.value(QStringLiteral("updated_at")));
    if (updatedAt.isEmpty())
        updatedAt = db::formatLocalTimestamp(QDateTime::currentDateTime());

    QVariantMap row = std::move(raw);
    row.insert(QStringLiteral("slug"), slug);
    row.insert(QStringLiteral("student_slug"), slug);
    row.insert(QStringLiteral("studentNumber"), number);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("school_grade"), grade);
    row.insert(QStringLiteral("franchise_id"), scope.centreId);
    row.insert(QStringLiteral("status"), status);
    row.insert(QStringLiteral("active"), active);
    // The optional fields below are written only when the document has them. An absent field
    // leaves the payload's value in the row, whereas one that is present wins even when it is
    // empty.
    if (data.contains(QStringLiteral("guardianIds")))
        row.insert(QStringLiteral("guardianIds"), variantOf(guardianIds));
    if (data.contains(QStringLiteral("linkedParentIds")))
        row.insert(QStringLiteral("linkedParentIds"), variantOf(parentIds));
    row.insert(QStringLiteral("guardian_slug"), guardian);
    row.insert(QStringLiteral("parent_slug"), parent);
    if (data.contains(QStringLiteral("className")))
        row.insert(QStringLiteral("class_name"),
                   variantOf(data.value(QStringLiteral("className"))));
    if (data.contains(QStringLiteral("groupId")))
        row.insert(QStringLiteral("group_id"), variantOf(data.value(QStringLiteral("groupId"))));
    row.insert(QStringLiteral("updated_at"), updatedAt);
    return row;
}

// One LocalStamps serves the whole snapshot, so learners written in the same second share a
// conversion. Documents that name no learner are left out.
RosterRows mapSnapshot(const QuerySnapshot& snapshot, const Scope& scope) {
    RosterRows rows;
    LocalStamps stamps;
    for (const DocumentSnapshot& doc : snapshot.docs)
        if (auto row = mapCloudToLocal(doc.data, scope, stamps))
            rows.append(*row);
    return activeSorted(rows);
}

// Both ids are in the key, so a change of tenant or centre does not bring up the cached roster of
// another.
QString cacheKey(const Scope& scope) {
    return QStringLiteral("centre_roster_cache_") + scope.tenantId + QLatin1Char('_') +
           scope.centreId;
}

// An absent, empty or unreadable cache, or one of another shape, gives no rows instead of an
// error; loadRosterIn then goes on to the database.
RosterRows loadCachedRoster(const CentreRosterRepository::Impl& d, const Scope& scope) {
    const std::optional<QString> text = d.options.preferences().getString(cacheKey(scope));
    if (!text || text->isEmpty())
        return {};
    const auto parsed = json::parse(text->toUtf8());
    if (!parsed || !parsed->is_object())
        return {};
    const auto items = parsed->find("items");
    if (items == parsed->end() || !items->is_array())
        return {};
    RosterRows rows;
    for (const Json& item : *items)
        if (item.is_object())
            rows.append(db::variantMapFromJson(item));
    return rows;
}

using ImplPtr = std::shared_ptr<CentreRosterRepository::Impl>;

// A blank centre is answered with an empty list without asking the database. Errors of the read go
// to the caller.
QCoro::Task<RosterRows> localFallback(ImplPtr d, QString centreId) {
    if (centreId.isEmpty())
        co_return RosterRows{};
    auto read = d->db().getStudentsForFranchise(centreId);
    RosterRows rows = co_await std::move(read);
    co_return activeSorted(rows);
}

// ---- learners with a local change the cloud has not taken -------------------------------------

QCoro::Task<void> ensureMarks(ImplPtr d) {
    // The open count shows whether the database has been opened again since, possibly on another
    // file. With marksEnsuredOpen 2 and an open count of 3 the tables are ensured again; 0 means
    // it was never done.
    if (d->marksEnsuredOpen != 0 && d->marksEnsuredOpen == d->db().openCount())
        co_return;
    auto ensure = d->db().write([](db::WriteTx& tx) { ensureRosterTables(tx); });
    co_await std::move(ensure);
    // Recorded only after the write went through, so a failed attempt is repeated at the next
    // call.
    d->marksEnsuredOpen = d->db().openCount();
}

// Gives the revision of the waiting change by learner slug. The tables are ensured first because
// the read needs them to exist.
QCoro::Task<QHash<QString, qint64>> readMarks(ImplPtr d) {
    auto ensure = ensureMarks(d);
    co_await std::move(ensure);
    auto read = d->db().read([](db::ReadTx& tx) { return readLearnerMarks(tx); });
    co_return co_await std::move(read);
}

// A cloud copy never goes over the local row of a learner whose change is still to be pushed:
// the push brings the cloud in line first.
QCoro::Task<bool> keepsLocalRow(ImplPtr d, QString slug, QSet<QString> markedBefore) {
    // A mark seen at the start is enough, even if its push has finished since: the cloud copy in
    // hand may be older than that push. Otherwise the marks are read again, to catch a change made
    // while the cloud was answering.
    if (markedBefore.contains(slug))
        co_return true;
    auto marks = readMarks(d);
    const QHash<QString, qint64> now = co_await std::move(marks);
    co_return now.contains(slug);
}

QSet<QString> slugSet(const QHash<QString, qint64>& marks) {
    QSet<QString> out;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        out.insert(it.key());
    return out;
}

// ---- counts ---------------------------------------------------------------------------------

QCoro::Task<void> writeCounts(ImplPtr d, Scope scope) {
    WorkToken work(d->pending);
    try {
        // Counts the documents themselves instead of adjusting a stored number, so a missed or
        // repeated update leaves no lasting error.
        auto query = d->store().get(scope.centreQuery(), ReadSource::Server);
        const QuerySnapshot snapshot = co_await std::move(query);
        if (d->closed)
            co_return;
        qint64 active = 0;
        // Only a stored true counts. Three documents with active true, false and absent give a
        // studentCount of 3 and an activeStudentCount of 1.
        for (const DocumentSnapshot& doc : snapshot.docs)
            if (doc.get(QStringLiteral("active")).asBool() == std::optional<bool>(true))
                ++active;
        FieldMap counts{{QStringLiteral("schemaVersion"), 1},
                        {QStringLiteral("centreId"), scope.centreId},
                        {QStringLiteral("studentCount"), qint64(snapshot.size())},
                        {QStringLiteral("activeStudentCount"), active},
                        {QStringLiteral("lastChangedAt"), FieldValue::serverTimestamp()},
                        {QStringLiteral("lastChangedBy"), scope.actorId}};
        // Merging keeps the migration marker's fields in the same document.
        auto write = d->store().set(scope.metadata(), std::move(counts), SetMode::Merge);
        co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] metadata update failed ") + scope.logTag() +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

// Each call replaces the scope's waiting timer with a new one, so a burst of pushes leads to one
// count, metadataDelay after the last of them.
void queueMetadataUpdate(const ImplPtr& d, const Scope& scope) {
    const QString key = scope.key();
    if (QTimer* old = d->metadataTimers.take(key)) {
        old->stop();
        old->deleteLater();
    }
    auto* timer = new QTimer(&d->timerOwner);
    timer->setSingleShot(true);
    d->metadataTimers.insert(key, timer);
    // Impl owns the timer and the timer owns this lambda. A shared pointer captured here would
    // close that circle and keep all three alive.
    std::weak_ptr<CentreRosterRepository::Impl> weak = d;
    QObject::connect(timer, &QTimer::timeout, timer, [weak, scope, timer] {
        const ImplPtr self = weak.lock();
        if (!self || self->closed)
            return;
        // The entry may already belong to a newer timer, which must stay registered.
        if (self->metadataTimers.value(scope.key()) == timer)
            self->metadataTimers.remove(scope.key());
        // The timer is still sending its signal at this point, so its deletion is left to the
        // event loop.
        timer->deleteLater();
        async::detach(QStringLiteral("centre.roster.counts"), writeCounts(self, scope));
    });
    timer->start(d->options.metadataDelay);
}

// ---- pushes ---------------------------------------------------------------------------------

// After the push: a confirmed one drops the learner's mark when no later change came meanwhile
// (revision: the mark read before the row, none when unknown); a failed one keeps the learner
// marked for the next roster load.
QCoro::Task<void> settleMark(ImplPtr d, QString slug, bool pushed, std::optional<qint64> revision) {
    // Without a known revision nobody can tell whether the pushed row held the latest change, so
    // the mark stays and the learner is pushed again later.
    if (pushed && !revision)
        co_return;
    try {
        // The lambda refers to this coroutine's own variables, which stay in place because the
        // write is awaited before the coroutine goes on. A failed write is only logged and does
        // not change the result of the push.
        auto write = d->db().write([&](db::WriteTx& tx) {
            if (pushed)
                clearLearnerMark(tx, slug, *revision);
            else
                keepLearnerPending(tx, slug);
        });
        co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] pending push not recorded slug=") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

// True when the learner's documents were written.
QCoro::Task<bool> pushRow(ImplPtr d, QVariantMap row, Scope scope, std::optional<qint64> revision) {
    const QString slug = learnerSlugOf(row);
    const DocumentRef learner = scope.students().doc(slug);
    if (!learner.problem().isEmpty()) {
        // A slug that is no document id could address another path: it is never sent.
        debugLog(QStringLiteral("[centre.roster] sync skipped ") + scope.logTag() +
                 QStringLiteral(": the learner slug is not usable as a document id"));
        co_return false;
    }
    // Becomes true only when every write below has gone through. A failure halfway leaves some
    // documents written and the learner marked; the next attempt sends the whole set again, which
    // merging allows.
    bool pushed = false;
    try {
        auto device = d->options.deviceId();
        const QString deviceId = co_await std::move(device);
        const qint64 now = d->nowMs();
        FieldMap doc = learnerDocument(row, slug, scope, deviceId, now);
        const QString className = firstNonBlank(row, {"class_name", "className"});
        const QString groupId = firstNonBlank(row, {"group_id", "groupId"});
        const bool active = CentreRosterRepository::isRosterActive(row);
        // Taken out now, because `doc` is moved into the learner write before the class document
        // needs the grade.
        const FieldValue grade = doc.value(QStringLiteral("grade"));

        FieldMap tenant{{QStringLiteral("updatedAt"), FieldValue::serverTimestamp()},
                        {QStringLiteral("updatedAtMs"), now}};
        // Merged, so that only the two time fields of the tenant document change.
        auto touch = d->store().set(scope.tenantDoc(), std::move(tenant), SetMode::Merge);
        co_await std::move(touch);
        auto write = d->store().set(learner, std::move(doc), SetMode::Merge);
        co_await std::move(write);
        if (!className.isEmpty()) {
            // The id is derived from the name, so "3-B" and "3 b" update the same class document;
            // the name field keeps the spelling of the latest push.
            const QString classId = CentreRosterRepository::safeDocId(className);
            FieldMap cls{{QStringLiteral("schemaVersion"), 1},
                         {QStringLiteral("classId"), classId},
                         {QStringLiteral("name"), className},
                         {QStringLiteral("grade"), grade},
                         {QStringLiteral("active"), active},
                         {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()},
                         {QStringLiteral("updatedBy"), scope.actorId}};
            auto put = d->store().set(scope.classes().doc(classId), std::move(cls), SetMode::Merge);
            co_await std::move(put);
        }
        // As with classes, only the document id is put through safeDocId; the groupId field keeps
        // the row's own text.
        if (!groupId.isEmpty()) {
            FieldMap group{{QStringLiteral("schemaVersion"), 1},
                           {QStringLiteral("groupId"), groupId},
                           {QStringLiteral("name"), groupId},
                           {QStringLiteral("studentIds"), FieldArray{FieldValue(slug)}},
                           {QStringLiteral("active"), active},
                           {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()},
                           {QStringLiteral("updatedBy"), scope.actorId}};
            auto put =
                d->store().set(scope.groups().doc(CentreRosterRepository::safeDocId(groupId)),
                               std::move(group), SetMode::Merge);
            co_await std::move(put);
        }
        // Set before the counts are queued: the learner has been written by then, and trouble with
        // the timer must not turn the push into a failed one.
        pushed = true;
        if (!d->closed)
            queueMetadataUpdate(d, scope);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] sync failed ") + scope.logTag() +
                 QStringLiteral(" slug=") + slug + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
    // Placed after the try block so that it runs for both outcomes, and because nothing can be
    // awaited inside a handler.
    auto mark = settleMark(d, slug, pushed, revision);
    co_await std::move(mark);
    co_return pushed;
}

// Rows without a slug, or a session without a scope, end here quietly: nothing is sent and no mark
// is changed.
QCoro::Task<void> syncRow(ImplPtr d, QVariantMap row, std::optional<QString> centreId,
                          std::optional<qint64> revision) {
    if (learnerSlugOf(row).isEmpty())
        co_return;
    // The caller's centre comes first, then the row's own franchise_id. If both are blank,
    // resolveScope falls back to the session.
    QString centre = centreId.value_or(QString()).trimmed();
    if (centre.isEmpty())
        centre = row.value(QStringLiteral("franchise_id")).toString().trimmed();
    const std::optional<Scope> scope = d->resolveScope(centre);
    if (!scope)
        co_return;
    auto push = pushRow(d, std::move(row), *scope, revision);
    co_await std::move(push);
}

// Takes only a slug and reads the row itself, so it sends what the database holds now. Failures
// are logged and not thrown, which suits the callers that detach it.
QCoro::Task<void> syncBySlug(ImplPtr d, QString slug, std::optional<QString> franchiseId) {
    WorkToken work(d->pending);
    slug = slug.trimmed();
    if (slug.isEmpty())
        co_return;
    try {
        // The mark first: a change that lands after it is in the row or stays marked.
        auto marks = readMarks(d);
        const QHash<QString, qint64> pending = co_await std::move(marks);
        auto read = d->db().getStudentByNumber(slug);
        const std::optional<QVariantMap> row = co_await std::move(read);
        if (!row || d->closed)
            co_return;
        // An unmarked learner gets revision 0 and not "unknown", so settleMark still goes on to
        // clearLearnerMark after a confirmed push.
        const qint64 revision = pending.value(learnerSlugOf(*row), 0);
        auto sync = syncRow(d, *row, std::move(franchiseId), revision);
        co_await std::move(sync);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] sync failed slug=") + slug + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
}

// The learner is not deleted from the cloud but merged as inactive. The rest of the document,
// rawPayload included, stays as the last push left it. No centre is passed in, so the session's
// centre is used.
QCoro::Task<void> deactivate(ImplPtr d, QString slug) {
    WorkToken work(d->pending);
    slug = slug.trimmed();
    if (slug.isEmpty())
        co_return;
    const std::optional<Scope> scope = d->resolveScope(QString());
    if (!scope)
        co_return;
    // The slug becomes part of a document path, so it gets the same check as in pushRow before
    // anything is written.
    const DocumentRef learner = scope->students().doc(slug);
    if (!learner.problem().isEmpty()) {
        debugLog(QStringLiteral("[centre.roster] deactivate skipped ") + scope->logTag() +
                 QStringLiteral(": the learner slug is not usable as a document id"));
        co_return;
    }
    try {
        FieldMap fields{{QStringLiteral("schemaVersion"), 1},
                        {QStringLiteral("studentSlug"), slug},
                        {QStringLiteral("centreId"), scope->centreId},
                        {QStringLiteral("tenantId"), scope->tenantId},
                        {QStringLiteral("active"), false},
                        {QStringLiteral("status"), QStringLiteral("inactive")},
                        {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()},
                        {QStringLiteral("updatedAtMs"), d->nowMs()},
                        {QStringLiteral("updatedBy"), scope->actorId}};
        auto write = d->store().set(learner, std::move(fields), SetMode::Merge);
        co_await std::move(write);
        if (!d->closed)
            queueMetadataUpdate(d, *scope);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] deactivate failed ") + scope->logTag() +
                 QStringLiteral(" slug=") + slug + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
}

// ---- reconciliation -------------------------------------------------------------------------

QCoro::Task<std::optional<DocumentSnapshot>> readDocument(ImplPtr d, DocumentRef ref) {
    // Stays empty only when the read failed; an absent document comes back as a snapshot whose
    // `exists` is false. Callers need that difference. Since errors end here, one failed read does
    // not upset the others in its batch.
    std::optional<DocumentSnapshot> snapshot;
    try {
        auto get = d->store().get(ref, ReadSource::Server);
        snapshot = co_await std::move(get);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] document read failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return snapshot;
}

QCoro::Task<void> writeMarker(ImplPtr d, Scope scope, qint64 localCount) {
    auto device = d->options.deviceId();
    const QString deviceId = co_await std::move(device);
    FieldMap marker{
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("migrationVersion"), 1},
        {QStringLiteral("localToFirestoreMigrationComplete"), true},
        {QStringLiteral("migratedAt"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("migratedBy"), scope.actorId},
        {QStringLiteral("migratedDeviceId"), deviceId},
        {QStringLiteral("centreId"), scope.centreId},
        {QStringLiteral("localStudentCount"), localCount},
        {QStringLiteral("lastChangedAt"), FieldValue::serverTimestamp()},
        {QStringLiteral("lastChangedBy"), scope.actorId}};
    // Merging keeps the learner counts that writeCounts puts in the same document.
    auto write = d->store().set(scope.metadata(), std::move(marker), SetMode::Merge);
    co_await std::move(write);
    // Noted only after a successful write and only in memory, so a failed marker is tried again
    // and a new run of the program writes it once more.
    d->markerWritten.insert(scope.key());
}

// Pushes the learners whose change the cloud has not taken and those it does not know. It narrows
// them down step by step, from keys to cloud ids to full rows to single documents, so that a
// roster already in step costs little.
QCoro::Task<void> runReconciliation(ImplPtr d, Scope scope) {
    WorkToken work(d->pending);
    try {
        // Read before the rows: a change that lands in between gets a newer revision than the one
        // used here, so the push does not clear its mark.
        auto marksRead = readMarks(d);
        const QHash<QString, qint64> marks = co_await std::move(marksRead);
        // The centre's learners by their keys alone: on most loads the cloud holds them all and
        // no row is needed.
        auto readKeys = d->db().getStudentKeysForFranchise(scope.centreId);
        const RosterRows keys = co_await std::move(readKeys);
        if (d->closed)
            co_return;
        qint64 localCount = keys.size();
        QList<QVariantMap> candidates;
        QList<qint64> revisions;
        // Without local learners there is nothing to compare and the cloud is not queried, but the
        // marker may still be written, with a count of 0.
        if (!keys.isEmpty()) {
            auto query = d->store().get(scope.centreQuery(), ReadSource::Server);
            const QuerySnapshot cloud = co_await std::move(query);
            // The ids can be compared with slugs because pushRow uses the slug as the document id.
            QSet<QString> inCloud;
            for (const DocumentSnapshot& doc : cloud.docs)
                inCloud.insert(doc.id());
            // Tests the same two conditions as the sorting below, only on the keys, to decide
            // whether the full rows are worth reading.
            const bool anyToPush = std::any_of(keys.cbegin(), keys.cend(), [&](const auto& key) {
                const QString slug = learnerSlugOf(key);
                return !slug.isEmpty() && (marks.contains(slug) || !inCloud.contains(slug));
            });
            RosterRows local;
            if (anyToPush) {
                auto readLocal = d->db().getStudentsForFranchise(scope.centreId);
                local = co_await std::move(readLocal);
                // The rows are read later than the keys, so their number is the fresher one for
                // the marker.
                localCount = local.size();
                if (d->closed)
                    co_return;
            }
            // Learners the centre's documents do not hold: either new to the cloud, or moved
            // elsewhere by another device, which a stale local row must not undo.
            QList<QVariantMap> unseen;
            for (const QVariantMap& row : local) {
                const QString slug = learnerSlugOf(row);
                if (slug.isEmpty())
                    continue;
                if (marks.contains(slug)) {
                    // A local change the cloud has not taken goes up whatever the cloud holds.
                    candidates.append(row);
                    revisions.append(marks.value(slug));
                } else if (!inCloud.contains(slug)) {
                    unseen.append(row);
                }
            }
            // The centre query cannot show a learner who now belongs to another centre, so each
            // unseen slug is looked up by its id. Batches follow kReadBatch: 19 learners are read
            // as 8, 8 and 3.
            for (int i = 0; i < unseen.size(); i += kReadBatch) {
                std::vector<QCoro::Task<std::optional<DocumentSnapshot>>> reads;
                const int end = std::min(int(unseen.size()), i + kReadBatch);
                for (int j = i; j < end; ++j) {
                    const DocumentRef ref = scope.students().doc(learnerSlugOf(unseen.at(j)));
                    if (ref.problem().isEmpty())
                        reads.push_back(readDocument(d, ref));
                    else
                        reads.push_back([]() -> QCoro::Task<std::optional<DocumentSnapshot>> {
                            // An empty result holds the place of a slug that cannot be a document
                            // id, so that reads[j - i] still belongs to unseen.at(j). Below it
                            // counts like a failed read, and the learner is not pushed.
                            co_return std::nullopt;
                        }());
                }
                for (int j = i; j < end; ++j) {
                    const std::optional<DocumentSnapshot> doc = co_await std::move(reads[j - i]);
                    // A failed read counts as present: pushing blind could overwrite.
                    if (doc && !doc->exists) {
                        candidates.append(unseen.at(j));
                        // These learners carried no mark when the marks were read. The entry keeps
                        // `revisions` in line with `candidates`, which are read by the same index.
                        revisions.append(0);
                    }
                }
            }
        }
        if (d->closed)
            co_return;
        int pushed = 0;
        // A batch is finished before the next one starts: 14 candidates go up as 6, 6 and 2.
        // Closing the repository lets the current batch end and stops the ones after it.
        for (int i = 0; i < candidates.size(); i += kPushBatch) {
            std::vector<QCoro::Task<bool>> pushes;
            const int end = std::min(int(candidates.size()), i + kPushBatch);
            for (int j = i; j < end; ++j)
                pushes.push_back(pushRow(d, candidates.at(j), scope, revisions.at(j)));
            for (auto& push : pushes)
                if (co_await std::move(push))
                    ++pushed;
            if (d->closed)
                co_return;
        }
        // The marker is written after a run that pushed something, and otherwise once per scope in
        // each run of the program, so an ordinary load adds no write.
        if (pushed > 0 || !d->markerWritten.contains(scope.key())) {
            auto marker = writeMarker(d, scope, localCount);
            co_await std::move(marker);
        }
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] background reconciliation failed ") +
                 scope.logTag() + QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> reconcile(ImplPtr d, Scope scope) {
    // Each scope gets its own slot, created on first use, so a run for one centre does not stand
    // in for another's.
    auto& slot = d->reconciliations[scope.key()];
    if (!slot)
        slot = std::make_shared<async::SharedInFlight<void>>();
    // `slot` refers into the hash and may dangle once another scope is added during the await;
    // this copy keeps the object itself.
    const std::shared_ptr<async::SharedInFlight<void>> inFlight = slot;
    auto run = inFlight->run([d, scope] { return runReconciliation(d, scope); });
    co_await std::move(run);
}

// The caller does not wait, so the roster it is loading may not yet hold the learners this run
// pushes.
void queueReconciliation(const ImplPtr& d, const Scope& scope) {
    async::detach(QStringLiteral("centre.roster.reconcile"), reconcile(d, scope));
}

// ---- local copies -----------------------------------------------------------------------------

QCoro::Task<void> cacheAndApply(ImplPtr d, Scope scope, RosterRows rows,
                                QSet<QString> markedBefore) {
    WorkToken work(d->pending);
    // The database answers at once, so without this the whole merge would run inside the load
    // that started it, before the load returns its rows.
    const async::NextTurn later;
    co_await later;
    try {
        // The whole answer goes into the cache, learners with waiting changes included; only the
        // database merge further down leaves those out.
        Json items = Json::array();
        for (const QVariantMap& row : rows)
            items.push_back(db::jsonFromVariant(row));
        const Json cache = {{"schemaVersion", 1},
                            {"tenantId", json::toStd(scope.tenantId)},
                            {"centreId", json::toStd(scope.centreId)},
                            {"items", items}};
        auto save = d->options.preferences().setString(cacheKey(scope),
                                                       QString::fromUtf8(json::dump(cache)));
        co_await std::move(save);
        if (d->closed)
            co_return;
        // Learners marked before the read or since keep their local fields; the rest are
        // merged in one write.
        auto marks = readMarks(d);
        const QHash<QString, qint64> markedNow = co_await std::move(marks);
        QList<QVariantMap> merge;
        for (const QVariantMap& row : rows) {
            const QString slug = learnerSlugOf(row);
            if (!markedBefore.contains(slug) && !markedNow.contains(slug))
                merge.append(row);
        }
        if (d->closed || merge.isEmpty())
            co_return;
        auto upsert = d->db().upsertStudentsFromApi(std::move(merge), scope.centreId);
        co_await std::move(upsert);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] background local cache update failed ") +
                 scope.logTag() + QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

// The listener in watchIn passes no earlier marks; the marks that cacheAndApply reads just before
// its merge then decide alone.
void startCacheAndApply(const ImplPtr& d, const Scope& scope, const RosterRows& rows,
                        const QSet<QString>& markedBefore = {}) {
    async::detach(QStringLiteral("centre.roster.cache"),
                  cacheAndApply(d, scope, rows, markedBefore));
}

QCoro::Task<void> applyOne(ImplPtr d, QVariantMap row, QString centreId,
                           QSet<QString> markedBefore) {
    WorkToken work(d->pending);
    try {
        // Asked directly before the upsert, so a change made since the cloud read still keeps the
        // local row.
        auto keep = keepsLocalRow(d, learnerSlugOf(row), markedBefore);
        const bool local = co_await std::move(keep);
        if (local)
            co_return;
        auto upsert = d->db().upsertStudentFromApi(std::move(row), std::move(centreId));
        co_await std::move(upsert);
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] background local cache update failed centre=") +
                 centreId + QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

// ---- reads ------------------------------------------------------------------------------------

QCoro::Task<RosterRows> loadRosterIn(ImplPtr d, QString centreId) {
    // The sources are tried in a fixed order: the cloud, then the cached roster of this scope,
    // then the database. Without a scope the database is asked at once.
    centreId = centreId.trimmed();
    const std::optional<Scope> scope = d->resolveScope(centreId);
    if (!scope) {
        auto fallbackRead = localFallback(d, centreId);
        co_return co_await std::move(fallbackRead);
    }
    // Marked before the read: the cloud copy may predate their push.
    auto marks = readMarks(d);
    const QHash<QString, qint64> pending = co_await std::move(marks);
    const QSet<QString> marked = slugSet(pending);
    // Started before the cloud is asked, so waiting local changes are taken up even when the query
    // below fails.
    queueReconciliation(d, *scope);
    try {
        auto query = d->store().get(scope->centreQuery(), ReadSource::Server);
        const QuerySnapshot snapshot = co_await std::move(query);
        RosterRows rows = mapSnapshot(snapshot, *scope);
        // A repository closed during the query still gives its caller the rows; only the
        // background storing is left out.
        if (!d->closed)
            startCacheAndApply(d, *scope, rows, marked);
        co_return rows;
    } catch (...) {
        debugLog(QStringLiteral("[centre.roster] remote load failed ") + scope->logTag() +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
    // Reached only when the cloud read failed, since an empty cloud answer has already been
    // returned. An empty cache may just mean that none was saved, so the database is asked after
    // it.
    const RosterRows cached = activeSorted(loadCachedRoster(*d, *scope));
    if (!cached.isEmpty())
        co_return cached;
    // Read only now: a load the cloud answers never needs the local rows.
    auto fallbackRead = localFallback(d, centreId);
    co_return co_await std::move(fallbackRead);
}

QCoro::Task<std::optional<QVariantMap>> localStudent(ImplPtr d, QString key) {
    auto read = d->db().getStudentByNumber(key);
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<QVariantMap>> loadStudentIn(ImplPtr d, QString key) {
    key = key.trimmed();
    if (key.isEmpty())
        co_return std::nullopt;
    const std::optional<Scope> scope = d->resolveScope(QString());
    // Carries the decision out of the try block, because the local read must be awaited and a
    // handler cannot do that.
    bool useLocal = !scope;
    std::optional<QVariantMap> mapped;
    if (scope) {
        auto marks = readMarks(d);
        const QHash<QString, qint64> pending = co_await std::move(marks);
        const QSet<QString> marked = slugSet(pending);
        queueReconciliation(d, *scope);
        const DocumentRef ref = scope->students().doc(key);
        try {
            // Sends an unusable key down the same way as a failed read: it is logged, and the
            // local lookup answers.
            if (!ref.problem().isEmpty())
                throw std::invalid_argument("not usable as a document id");
            auto get = d->store().get(ref, ReadSource::Server);
            const DocumentSnapshot doc = co_await std::move(get);
            LocalStamps stamps;
            if (doc.exists)
                mapped = mapCloudToLocal(doc.data, *scope, stamps);
            bool local = false;
            if (mapped) {
                auto keep = keepsLocalRow(d, learnerSlugOf(*mapped), marked);
                local = co_await std::move(keep);
            }
            // The cloud's row is returned only once it is stored. An absent document, one that
            // names no learner, a waiting local change or a failed upsert all lead to the local
            // row.
            if (mapped && !local) {
                auto upsert = d->db().upsertStudentFromApi(*mapped, scope->centreId);
                co_await std::move(upsert);
            } else {
                useLocal = true;
            }
        } catch (...) {
            debugLog(QStringLiteral("[centre.roster] loadStudent failed slug=") + key +
                     QStringLiteral(": ") + logErrorText(std::current_exception()));
            useLocal = true;
        }
    }
    if (useLocal) {
        auto local = localStudent(d, key);
        co_return co_await std::move(local);
    }
    co_return mapped;
}

QCoro::Task<RosterRows> loadStudentsIn(ImplPtr d, QStringList slugs) {
    // Trimmed, without blanks or repeats, in the order of first appearance: {" s1", "s1", ""}
    // gives one key, "s1".
    QStringList keys;
    for (const QString& raw : slugs) {
        const QString slug = raw.trimmed();
        if (!slug.isEmpty() && !keys.contains(slug))
            keys.append(slug);
    }
    if (keys.isEmpty())
        co_return RosterRows{};
    const std::optional<Scope> scope = d->resolveScope(QString());
    // The local rows are read even when there is a scope: they are the base of the answer, and
    // learners the cloud cannot supply keep them.
    auto readLocal = d->db().getStudentsBySlugs(keys);
    const RosterRows local = co_await std::move(readLocal);
    if (!scope)
        co_return local;
    auto marks = readMarks(d);
    const QHash<QString, qint64> pending = co_await std::move(marks);
    const QSet<QString> marked = slugSet(pending);
    queueReconciliation(d, *scope);
    // `order` holds each slug once and `bySlug` its latest row, so a cloud row replaces a local
    // one without listing the learner twice.
    QStringList order;
    QHash<QString, QVariantMap> bySlug;
    for (const QVariantMap& row : local) {
        const QString slug = learnerSlugOf(row);
        if (!bySlug.contains(slug))
            order.append(slug);
        bySlug.insert(slug, row);
    }
    LocalStamps stamps;
    for (int i = 0; i < keys.size(); i += kReadBatch) {
        std::vector<QCoro::Task<std::optional<DocumentSnapshot>>> reads;
        QStringList batch;
        // The step counts keys and not reads, so a batch with unusable keys has fewer than eight
        // reads.
        for (int j = i; j < std::min(int(keys.size()), i + kReadBatch); ++j) {
            const DocumentRef ref = scope->students().doc(keys.at(j));
            if (!ref.problem().isEmpty())
                continue;
            batch.append(keys.at(j));
            reads.push_back(readDocument(d, ref));
        }
        for (auto& read : reads) {
            const std::optional<DocumentSnapshot> doc = co_await std::move(read);
            // A failed read and an absent document are treated alike here: the local row stays, if
            // there is one.
            if (!doc || !doc->exists)
                continue;
            const std::optional<QVariantMap> row = mapCloudToLocal(doc->data, *scope, stamps);
            if (!row)
                continue;
            const QString slug = row->value(QStringLiteral("slug")).toString();
            if (!bySlug.contains(slug))
                order.append(slug);
            bySlug.insert(slug, *row);
            if (!d->closed) {
                // The answer does not wait for the database. applyOne checks the marks before it
                // writes.
                async::detach(QStringLiteral("centre.roster.apply"),
                              applyOne(d, *row, scope->centreId, marked));
            }
        }
    }
    RosterRows rows;
    for (const QString& slug : order)
        rows.append(bySlug.value(slug));
    // Only sorted, not filtered: a learner asked for by slug is returned even when inactive,
    // unlike in loadRosterIn.
    CentreRosterRepository::sortByName(rows);
    co_return rows;
}

QCoro::Task<void> watchIn(ImplPtr d, QPointer<QObject> anchor, QString centreId,
                          RosterHandler onNext, RosterErrorHandler onError,
                          std::function<void()> onEnd) {
    // The handler first gets one ordinary load, with all its fallbacks, and the listener is set up
    // only after that.
    centreId = centreId.trimmed();
    auto first = loadRosterIn(d, centreId);
    const RosterRows rows = co_await std::move(first);
    // The QPointer is null once the watch was cancelled or its owner destroyed during the load;
    // nothing is delivered then.
    if (!anchor || d->closed)
        co_return;
    if (onNext)
        onNext(rows);
    // Checked again because the handler itself may have cancelled the watch.
    if (!anchor)
        co_return;
    // Worked out again, because the session may have changed while the first load ran.
    const std::optional<Scope> scope = d->resolveScope(centreId);
    // With no cloud to listen to, the first rows are also the last: onEnd reports that, and the
    // anchor is no longer needed.
    if (!scope) {
        if (onEnd)
            onEnd();
        anchor->deleteLater();
        co_return;
    }
    std::weak_ptr<CentreRosterRepository::Impl> weak = d;
    const Scope s = *scope;
    // The listening is bound to the anchor, and deleting the anchor is all that cancel() does to
    // end it.
    d->store().listen(
        anchor, s.centreQuery(),
        [weak, s, onNext](const QuerySnapshot& snapshot) {
            // The listener holds only a weak pointer, so an open watch does not keep Impl alive,
            // and late snapshots are ignored.
            const ImplPtr self = weak.lock();
            if (!self || self->closed)
                return;
            const RosterRows mapped = mapSnapshot(snapshot, s);
            startCacheAndApply(self, s, mapped);
            if (onNext)
                onNext(mapped);
        },
        [onError](const CloudException& error) {
            if (onError)
                onError(error);
        });
}

} // namespace

// ---- the repository -----------------------------------------------------------------------------

void RosterWatch::cancel() {
    // Deleted at once and not through the event loop, so the QPointer in watchIn is null right
    // away and a first load still running delivers nothing.
    if (anchor_)
        delete anchor_.data();
}

// Required callbacks are checked here because they are called unchecked later. The document store
// may be absent, in which case no scope is ever resolved and all reads stay local; when it is
// given, its state callback is required as well.
CentreRosterRepository::CentreRosterRepository(CentreRosterOptions options) {
    if (!options.database)
        throw std::invalid_argument("CentreRosterRepository needs the database");
    if (!options.session)
        throw std::invalid_argument("CentreRosterRepository needs the session");
    if (!options.deviceId)
        throw std::invalid_argument("CentreRosterRepository needs the device id");
    if (!options.preferences)
        throw std::invalid_argument("CentreRosterRepository needs the preferences store");
    if (options.documents && !options.cloudInitialised)
        throw std::invalid_argument("CentreRosterRepository needs the cloud client's state");
    d = std::make_shared<Impl>(std::move(options));
}

CentreRosterRepository::~CentreRosterRepository() {
    // Work still waiting on the cloud ends at its next step.
    d->closed = true;
    // A running coroutine can keep Impl, and the timers with it, alive beyond this point, so they
    // are stopped explicitly.
    for (QTimer* timer : std::as_const(d->metadataTimers))
        timer->stop();
}

// Like the other forwarding methods below, this passes a copy of the shared Impl and not `this`,
// so the task stays valid if the repository is destroyed before it ends.
QCoro::Task<RosterRows> CentreRosterRepository::loadRoster(QString centreId) {
    return loadRosterIn(d, std::move(centreId));
}

// Returns before any rows have arrived. The anchor is a child of `owner`, so destroying the owner
// ends the watch just as cancel() does.
RosterWatch CentreRosterRepository::watchRoster(QObject* owner, QString centreId,
                                                RosterHandler onNext, RosterErrorHandler onError,
                                                std::function<void()> onEnd) {
    auto* anchor = new QObject(owner);
    async::detach(QStringLiteral("centre.roster.watch"),
                  watchIn(d, QPointer<QObject>(anchor), std::move(centreId), std::move(onNext),
                          std::move(onError), std::move(onEnd)));
    return RosterWatch(anchor);
}

QCoro::Task<std::optional<QVariantMap>> CentreRosterRepository::loadStudent(QString slugOrNumber) {
    return loadStudentIn(d, std::move(slugOrNumber));
}

QCoro::Task<RosterRows> CentreRosterRepository::loadStudentsBySlugs(QStringList slugs) {
    return loadStudentsIn(d, std::move(slugs));
}

// Unlike the queued form this waits for the run to end. Errors inside the run are logged there and
// do not reach the caller.
QCoro::Task<void> CentreRosterRepository::reconcileCentreRoster(QString centreId) {
    const std::optional<Scope> scope = d->resolveScope(centreId.trimmed());
    if (!scope)
        co_return;
    auto run = reconcile(d, *scope);
    co_await std::move(run);
}

QCoro::Task<void> CentreRosterRepository::syncStudentBySlug(QString slug,
                                                            std::optional<QString> franchiseId) {
    return syncBySlug(d, std::move(slug), std::move(franchiseId));
}

QCoro::Task<void> CentreRosterRepository::syncStudentRow(QVariantMap row,
                                                         std::optional<QString> centreId) {
    // The caller read the row: which change it holds is not known, so the mark stays.
    return syncRow(d, std::move(row), std::move(centreId), std::nullopt);
}

QCoro::Task<void> CentreRosterRepository::deactivateStudent(QString slug) {
    return deactivate(d, std::move(slug));
}

// The hook may be held longer than the repository, so it captures a weak pointer and does nothing
// once the repository is gone. The work is detached, and whoever calls the hook is not held up by
// the cloud.
db::LearnerRosterHook CentreRosterRepository::learnerHook() const {
    std::weak_ptr<Impl> weak = d;
    return [weak](db::RosterChange change, const QString& slug,
                  const std::optional<QString>& franchiseId) {
        const ImplPtr self = weak.lock();
        if (!self || self->closed)
            return;
        // Every change other than Push is treated as a deactivation, which a new kind of
        // RosterChange would have to take into account.
        if (change == db::RosterChange::Push) {
            async::detach(QStringLiteral("centre.roster.push"),
                          syncBySlug(self, slug, franchiseId));
        } else {
            async::detach(QStringLiteral("centre.roster.deactivate"), deactivate(self, slug));
        }
    };
}

// Adds the counts timers still waiting to the work under way. Loads and syncStudentRow hold no
// token of their own and are not included, though the background work a load starts is.
int CentreRosterRepository::pendingWork() const {
    return d->pending + int(d->metadataTimers.size());
}

} // namespace tessaly::roster
