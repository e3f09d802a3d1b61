/*
 * Holds the choices of a report review as indices into a fixed list of suggestions and derives
 * from them what may be ticked, added and handed back. Choosing a period decides which suggestions
 * are shown; the form's own period and subjects then narrow these to the selectable ones, and only
 * those can enter the selection. Ticking checks neither the maximum nor repeated subjects: both
 * are judged over the whole selection before adding. The result is built from the selection as it
 * stands, so the caller has to ask whether adding is allowed first.
 */
#include "app/features/family_school_records/school_review_selection.h"

namespace tessaly::family {

// For example "  Maths " and "maths" both become "maths". Spaces inside the text are kept.
QString schoolSubjectFold(const QString& text) {
    return text.trimmed().toLower();
}

SchoolReviewSelection::SchoolReviewSelection(QList<SuggestedSchoolMark> suggestions,
                                             QStringList periods, int maximum,
                                             const QStringList& existing,
                                             std::optional<QString> recordPeriod)
    : suggestions_(std::move(suggestions)), periods_(std::move(periods)), maximum_(maximum),
      recordPeriod_(std::move(recordPeriod)) {
    // subjects_ runs parallel to suggestions_: entry i is the folded subject of suggestion i.
    // Neither list changes after construction, so the indices in selection_ stay valid.
    subjects_.reserve(suggestions_.size());
    for (const SuggestedSchoolMark& m : suggestions_)
        subjects_.append(schoolSubjectFold(m.subject));
    for (const QString& s : existing)
        existing_.insert(schoolSubjectFold(s));
    // With a single period there is nothing to choose. With none or several, period_ stays unset
    // and nothing is shown until choose() is called.
    if (periods_.size() == 1)
        period_ = periods_.first();
}

bool SchoolReviewSelection::offersPeriods() const {
    for (const QString& p : periods_)
        if (!p.isEmpty())
            return true;
    return false;
}

bool SchoolReviewSelection::allowedPeriod(const QString& period) const {
    // Unlabelled marks fit any form, and a form without a period accepts any term.
    if (period.isEmpty() || !recordPeriod_)
        return true;
    return schoolSubjectFold(*recordPeriod_) == period.toLower();
}

bool SchoolReviewSelection::existingSubject(int index) const {
    // value() gives an empty subject for an index out of range, where operator[] would be invalid.
    return existing_.contains(subjects_.value(index));
}

QList<int> SchoolReviewSelection::shown() const {
    QList<int> out;
    // An unset period shows nothing, while a chosen empty period shows the marks without a term.
    // currentPeriod() turns both into an empty string, so the difference must be tested on period_
    // itself.
    if (!period_)
        return out;
    for (int i = 0; i < suggestions_.size(); ++i)
        if (suggestions_[i].period.value_or(QString()) == *period_)
            out.append(i);
    return out;
}

QList<int> SchoolReviewSelection::selectable() const {
    QList<int> out;
    // While no period is chosen this test passes, since the current period then reads as empty;
    // the list still comes out empty because shown() is empty.
    if (!allowedPeriod(currentPeriod()))
        return out;
    for (int i : shown())
        if (!existingSubject(i))
            out.append(i);
    return out;
}

// Two different suggestions can carry the same subject: "Maths" and "maths " ticked together make
// this false.
bool SchoolReviewSelection::unique() const {
    QSet<QString> seen;
    for (int i : selection_) {
        if (seen.contains(subjects_[i]))
            return false;
        seen.insert(subjects_[i]);
    }
    return true;
}

// Looks at everything selectable, whatever is ticked now. With a maximum of 3 and 4 selectable
// marks it is false, although 3 of them could be ticked one by one.
bool SchoolReviewSelection::canSelectAll() const {
    const QList<int> all = selectable();
    if (all.isEmpty() || all.size() > maximum_)
        return false;
    QSet<QString> seen;
    for (int i : all) {
        if (seen.contains(subjects_[i]))
            return false;
        seen.insert(subjects_[i]);
    }
    return true;
}

bool SchoolReviewSelection::canAdd() const {
    return !selection_.empty() && int(selection_.size()) <= maximum_ && unique() &&
           allowedPeriod(currentPeriod());
}

void SchoolReviewSelection::choose(const QString& period) {
    period_ = period;
    // Without this, ticks from the former period would stay in the selection unseen and be handed
    // back under the new period's name.
    selection_.clear();
}

void SchoolReviewSelection::set(int index, bool selected) {
    if (!selected) {
        // Unticking needs no check, and erasing an index that is not ticked does nothing.
        selection_.erase(index);
        return;
    }
    // A disabled box can't be ticked: another term, a subject the form has, another period.
    if (selectable().contains(index))
        selection_.insert(index);
}

void SchoolReviewSelection::selectAll() {
    if (!canSelectAll())
        return;
    for (int i : selectable())
        selection_.insert(i);
}

SchoolReportImport SchoolReviewSelection::result() const {
    SchoolReportImport out;
    // std::set iterates in ascending order, so the entries follow the suggestions and not the
    // order of ticking.
    for (int i : selection_)
        out.entries.append(
            SchoolEntry{suggestions_[i].subject, suggestions_[i].measure, QString()});
    const QString p = currentPeriod();
    if (!p.isEmpty())
        out.period = p;
    return out;
}

} // namespace tessaly::family
