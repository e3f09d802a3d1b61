#include "app/db_helper/learner_change_mark.h"

#include <QHash>

namespace tessaly::db {

namespace {

// By database: tests open several at once, each with a mark of its own or none.
QHash<const DBHelper*, LearnerChangeMark>& marks() {
    static QHash<const DBHelper*, LearnerChangeMark> table;
    return table;
}

} // namespace

void setLearnerChangeMark(const DBHelper& database, LearnerChangeMark mark) {
    if (mark)
        marks().insert(&database, std::move(mark));
    else
        marks().remove(&database);
}

void markLearnerChangeInTx(const DBHelper& database, const WriteTx& tx, RosterChange change,
                           const QString& slug) {
    const auto it = marks().constFind(&database);
    if (it != marks().constEnd())
        (*it)(tx, change, slug);
}

bool hasLearnerChangeMark(const DBHelper& database) {
    return marks().contains(&database);
}

void forgetLearnerChangeMark(const DBHelper& database) {
    marks().remove(&database);
}

} // namespace tessaly::db
