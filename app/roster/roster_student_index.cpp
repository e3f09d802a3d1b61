/*
 * Matches roster rows to local learners and remembers the last view of each roster day. The index
 * is built once from the learner rows: each alias leads to one row position or is set aside as
 * ambiguous. localScheduleRow() reads the keys of a cloud row, asks match() for the learner and
 * writes the local name into a copy. The view cache is separate and shares no state with the
 * index.
 */
#include "app/roster/roster_student_index.h"

namespace tessaly::roster {

namespace {

QString rowText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return (v.isValid() && !v.isNull()) ? v.toString().trimmed() : QString();
}

// The row's value under the first key that holds one.
std::optional<QVariant> firstPresent(const QVariantMap& row,
                                     std::initializer_list<const char*> keys) {
    // An empty text counts as a value and ends the search; only a missing or null one is passed
    // over.
    for (const char* key : keys) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull())
            return v;
    }
    return std::nullopt;
}

} // namespace

RosterStudentIndex::RosterStudentIndex(const QList<QVariantMap>& rows) : rows_(rows) {
    for (int i = 0; i < rows_.size(); ++i) {
        for (const char* key :
             {"slug", "student_slug", "studentSlug", "studentNumber", "student_number"}) {
            const QString alias = rowText(rows_.at(i), key);
            // Once an alias is ambiguous, a third row with it must not enter it again as if it
            // were unique.
            if (alias.isEmpty() || ambiguous_.contains(alias))
                continue;
            const auto found = byAlias_.constFind(alias);
            if (found == byAlias_.cend()) {
                byAlias_.insert(alias, i);
            } else if (found.value() != i) {
                // Row positions are compared. A row whose slug and number are both "12" causes no
                // conflict with itself, but "12" in rows 0 and 3 takes the alias out of the map.
                byAlias_.remove(alias);
                ambiguous_.insert(alias);
            }
        }
    }
}

std::optional<QVariantMap> RosterStudentIndex::match(const QString& slug,
                                                     const std::optional<QString>& number) const {
    QStringList keys;
    for (const QString& key : {slug.trimmed(), number.value_or(QString()).trimmed()})
        if (!key.isEmpty())
            keys.append(key);
    // Checked before any lookup, so an ambiguous number rules out a match even when the slug alone
    // would find one.
    for (const QString& key : keys)
        if (ambiguous_.contains(key))
            return std::nullopt;
    std::optional<int> candidate;
    for (const QString& key : keys) {
        const auto found = byAlias_.constFind(key);
        // An unknown key is no contradiction: with an unknown slug and a known number, the number
        // decides alone.
        if (found == byAlias_.cend())
            continue;
        if (!candidate)
            candidate = found.value();
        else if (*candidate != found.value())
            return std::nullopt;
    }
    if (!candidate)
        return std::nullopt;
    return rows_.at(*candidate);
}

QVariantMap RosterStudentIndex::localScheduleRow(const QVariantMap& row) const {
    const QString slug =
        firstPresent(row, {"student_slug", "studentSlug"}).value_or(QVariant(QString())).toString();
    std::optional<QString> number;
    if (const auto n = firstPresent(row, {"student_number", "studentNumber"}))
        number = n->toString();
    QString canonical;
    if (const auto learner = match(slug, number)) {
        canonical = rowText(*learner, "slug");
        // A learner without a slug is named by its number instead.
        if (canonical.isEmpty())
            canonical = rowText(*learner, "studentNumber");
    }
    QVariantMap copy = row;
    // The name goes under "student_slug" even if the row used "studentSlug"; that other key stays
    // as it came.
    if (!canonical.isEmpty())
        copy.insert(QStringLiteral("student_slug"), canonical);
    return copy;
}

// Saving again under a key replaces its earlier view. Views under other keys stay for as long as
// the cache lives.
void RosterViewCache::save(const QString& key, const QList<ExactRosterSlotPtr>& exactSlots,
                           const SlotEntries& studentsBySlot) {
    // Qt's containers copy on write, so the stored lists never change with the caller's.
    views_.insert(key, RosterViewSnapshot{exactSlots, studentsBySlot});
}

std::optional<RosterViewSnapshot> RosterViewCache::read(const QString& key) const {
    const auto found = views_.constFind(key);
    if (found == views_.cend())
        return std::nullopt;
    return found.value();
}

} // namespace tessaly::roster
