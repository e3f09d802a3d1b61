/*
 * Hands a spelling result row to the local database, which replaces the session's row of type
 * "spelling".
 */
#include "app/features/spelling/state/spelling_result_store.h"

#include "app/db_helper/db_helper.h"

namespace tessaly::spelling {

QCoro::Task<void> DatabaseSpellingResults::replaceSpellingResult(QVariantMap row) {
    auto write = database_.replaceResultForSession({QStringLiteral("spelling")}, std::move(row));
    co_await std::move(write);
}

} // namespace tessaly::spelling
