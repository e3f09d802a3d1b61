/*
 * Narrows the learner rows by search text and catch-up mode and keeps the result in step with its
 * inputs. A write to one of the four listened holders runs recompute within the same call, which
 * filters afresh and sets filtered_, so its listeners hear of each such write even when the rows
 * come out the same.
 */
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"

namespace tessaly::screens {

namespace {

QString fieldText(const db::SqlRow& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

db::SqlRows filterInstitutionStudents(const db::SqlRows& source, const QString& query,
                                      const QString& mode, const QMap<QString, QString>& targets) {
    const QString needle = query.toLower();
    db::SqlRows out;
    for (const db::SqlRow& row : source) {
        if (!fieldText(row, "name").toLower().contains(needle) &&
            !fieldText(row, "slug").toLower().contains(needle))
            continue;
        if (mode != student_filter::kAll) {
            QString key = fieldText(row, "slug");
            if (key.isEmpty())
                key = fieldText(row, "studentNumber");
            // The lookup is case-sensitive, so the map must spell the key as the row does. Under
            // "catchup_home" a row with target "center" is dropped, while an unknown mode keeps
            // each row that has an entry.
            const auto target = targets.constFind(key);
            if (target == targets.constEnd())
                continue;
            if (mode == student_filter::kCatchupCenter && *target != u"center")
                continue;
            if (mode == student_filter::kCatchupHome && *target != u"home")
                continue;
        }
        out.append(row);
    }
    return out;
}

InstitutionStudentsProviders::InstitutionStudentsProviders() {
    source_.listen([this] { recompute(); });
    query_.listen([this] { recompute(); });
    mode_.listen([this] { recompute(); });
    targets_.listen([this] { recompute(); });
}

void InstitutionStudentsProviders::recompute() {
    filtered_.set(filterInstitutionStudents(source_.value(), query_.value(), mode_.value(),
                                            targets_.value()));
}

} // namespace tessaly::screens
