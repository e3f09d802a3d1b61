/*
 * Fetches a parent's learners in a fixed order: check the session and scope, hand over the cached
 * list, ask the gateway, and on failure fall back to the cache or the local rows. The sync scope,
 * the text of a three-part JSON array, supplies the tenant and centre for the gateway call and is
 * part of the cache key. fetch() notes the scope revision before its first wait, and
 * requireCurrent() compares against it between the steps, so that a result is used only while the
 * same account holds.
 */
#include "app/features/public/parent_linked_students_repository.h"

#include "app/api/api_errors.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/student_sync/student_store.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/services/scope_changes.h"

#include <QSet>
#include <stdexcept>

namespace tessaly::parent {

using api::StudentDto;
using api::StudentFetchResult;

namespace {

bool changePending() {
    return SessionScopeChanges::pendingCredentialChanges() > 0 ||
           SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending();
}

// The scope this fetch began with is still the current one; else the account changed.
QCoro::Task<void> requireCurrent(SyncScopeResolver resolve, int revision, QString scope) {
    // Checked before resolving, to fail early, and again afterwards, because the account can
    // change while resolve() is suspended.
    if (changePending() || SessionScopeChanges::revision() != revision)
        throw api::StateError(ParentLinkedStudentsRepository::kAccountChanged);
    auto again = resolve();
    const std::optional<QString> now = co_await std::move(again);
    // An unresolved scope (nullopt) never equals the expected text, so it counts as a change of
    // account too.
    if (changePending() || SessionScopeChanges::revision() != revision || now != scope)
        throw api::StateError(ParentLinkedStudentsRepository::kAccountChanged);
}

// The cached learners; none when the key is empty or holds anything but a list of maps.
std::optional<QList<StudentDto>> readCache(const Preferences& prefs, const QString& key) {
    const std::optional<QString> text = prefs.getString(key);
    if (!text)
        return std::nullopt;
    const std::optional<Json> value = json::parse(text->toUtf8());
    if (!value || !value->is_array())
        return std::nullopt;
    QList<StudentDto> out;
    for (const Json& item : *value) {
        // One entry of the wrong type discards the whole list, so a partial list never passes for
        // the full one. A stored empty array is still a valid, empty list.
        if (!item.is_object())
            return std::nullopt;
        out << StudentDto::fromJson(item);
    }
    return out;
}

// An exception_ptr can be inspected only by rethrowing it. Both exception types carry a status
// code, and either may report the refusal.
bool isRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const api::GatewayHttpException& e) {
        return e.statusCode() == 401 || e.statusCode() == 403;
    } catch (const api::ApiException& e) {
        return e.statusCode() == 401 || e.statusCode() == 403;
    } catch (...) {
        return false;
    }
}

StudentFetchResult resultOf(QList<StudentDto> students, bool fallback) {
    StudentFetchResult r;
    // Copied here and moved on the next line; the other way round this field would receive an
    // emptied list.
    r.students = students;
    r.guardianStudents = std::move(students);
    r.usedFranchiseFallback = fallback;
    return r;
}

} // namespace

ParentLinkedStudentsRepository::ParentLinkedStudentsRepository(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.gateway || !deps_.students || !deps_.resolveScope || !deps_.preferences)
        throw std::invalid_argument("ParentLinkedStudentsRepository needs every dependency");
}

bool ParentLinkedStudentsRepository::isParentRole(const QString& role) {
    const QString r = role.trimmed().toLower();
    return r == u"guardian" || r == u"parent" || r == u"public_parent" || r == u"affiliated_parent";
}

QCoro::Task<StudentFetchResult> ParentLinkedStudentsRepository::fetch(SessionData session,
                                                                      EarlyList early) {
    // Read before the first suspension, so that a change during any later wait shows up as a
    // different revision.
    const int revision = SessionScopeChanges::revision();
    auto resolve = deps_.resolveScope();
    const std::optional<QString> scope = co_await std::move(resolve);
    if (!session.isAuthenticated || session.userSlug.trimmed().isEmpty() ||
        !isParentRole(session.role) || !scope || changePending() ||
        SessionScopeChanges::revision() != revision)
        throw api::StateError(kRefused);

    const std::optional<Json> parts = json::parse(scope->toUtf8());
    const auto nonEmptyText = [](const Json& v) {
        return v.is_string() && !v.empty() && !v.get<std::string>().empty();
    };
    // The third part must be there but may be null: ["u","t",null] gives tenant "t" and no centre,
    // while ["u","t"] is refused.
    if (!parts || !parts->is_array() || parts->size() != 3 || !nonEmptyText((*parts)[0]) ||
        !nonEmptyText((*parts)[1]) || !((*parts)[2].is_null() || (*parts)[2].is_string()))
        throw api::StateError(kMissingScope);
    const QString tenantId = json::toQString((*parts)[1]);
    const std::optional<QString> centreId =
        (*parts)[2].is_null() ? std::nullopt : std::optional(json::toQString((*parts)[2]));

    // Dumping the three values as a JSON array keeps their borders: "a","bc" and "ab","c" give
    // different keys, where bare joining would give "abc" for both.
    const Json keyParts = Json::array(
        {json::toStd(*scope), json::toStd(session.userSlug), json::toStd(session.guardianId)});
    const QString key = kCachePrefix + QString::fromUtf8(json::dump(keyParts));
    Preferences& prefs = *deps_.preferences;
    co_await requireCurrent(deps_.resolveScope, revision, *scope);

    const std::optional<QList<StudentDto>> cached = readCache(prefs, key);
    co_await requireCurrent(deps_.resolveScope, revision, *scope);
    if (cached && early)
        early(*cached);

    std::optional<StudentFetchResult> result;
    std::exception_ptr failure;
    try {
        auto linked = deps_.gateway->fetchLinkedStudents(centreId, tenantId);
        QList<StudentDto> students = co_await std::move(linked);
        // Checked between the gateway's answer and the write, so learners fetched for an earlier
        // account are not stored.
        co_await requireCurrent(deps_.resolveScope, revision, *scope);
        Json stored = Json::array();
        for (const StudentDto& s : students)
            stored.push_back(s.toJson());
        auto write = prefs.setString(key, QString::fromUtf8(json::dump(stored)));
        // A write that reports false is only logged; the gateway's list is still the result.
        if (!co_await std::move(write))
            debugLog(QStringLiteral("[parent.players] the player list could not be cached"));
        result = resultOf(std::move(students), false);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // fallbacks below have to wait.
        failure = std::current_exception();
    }

    if (failure) {
        // If the account has changed, this throws kAccountChanged in place of the gateway's error,
        // and no fallback is tried.
        co_await requireCurrent(deps_.resolveScope, revision, *scope);
        // Not an account change: a scope error raised by a check above is rethrown as it is.
        if (isRefusal(failure)) {
            // The empty list replaces what the earlier call may have shown. A refusal also skips
            // the fallbacks, so cached learners do not stand in for an answer the gateway denied.
            if (early)
                early({});
            std::rethrow_exception(failure);
        }
        debugLog(QStringLiteral("[parent.players] gateway failed: ") + logErrorText(failure));
        // The key's presence alone picks the branch: a stored empty list is returned as the
        // answer, and an unreadable one rethrows the gateway's failure. Neither goes on to the
        // local rows.
        if (prefs.containsKey(key)) {
            std::optional<QList<StudentDto>> fallback = readCache(prefs, key);
            if (!fallback)
                std::rethrow_exception(failure);
            result = resultOf(std::move(*fallback), true);
        } else {
            QStringList slugs;
            for (const QString& s : session.studentSlugs) {
                const QString t = s.trimmed();
                // Blank and repeated slugs are dropped: " a ", "a" and "" leave just "a".
                if (!t.isEmpty() && !slugs.contains(t))
                    slugs << t;
            }
            if (slugs.isEmpty())
                std::rethrow_exception(failure);
            auto read = deps_.students->getStudentsBySlugs(slugs);
            const db::SqlRows rows = co_await std::move(read);
            co_await requireCurrent(deps_.resolveScope, revision, *scope);
            // The store's rows are matched again here, and a row with none of its three
            // identifiers among the session's slugs is left out.
            const QSet<QString> wanted(slugs.begin(), slugs.end());
            QList<StudentDto> local;
            for (const db::SqlRow& row : rows) {
                StudentDto dto = StudentDto::fromJson(db::rowToJson(row));
                // The list's slug, the row's own slug or its student number.
                bool match = wanted.contains(dto.slug.trimmed());
                for (const db::Given<QString>* key :
                     {&dto.learner.slug, &dto.learner.studentNumber})
                    if (key->isSet() && wanted.contains(key->value->trimmed()))
                        match = true;
                if (match)
                    local << std::move(dto);
            }
            // No matching row means the gateway's failure is reported, not an empty list that
            // would read as "no learners".
            if (local.isEmpty())
                std::rethrow_exception(failure);
            result = resultOf(std::move(local), true);
        }
    }

    // Covers the wait for the cache write, which no earlier check follows. Each path that gets
    // here has set result; the others have thrown.
    co_await requireCurrent(deps_.resolveScope, revision, *scope);
    StudentFetchResult out = std::move(*result);
    co_return out;
}

} // namespace tessaly::parent
