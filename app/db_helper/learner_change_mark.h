#pragma once

#include "app/db_helper/student_rows.h"

#include <QString>
#include <functional>

namespace tessaly::db {

class DBHelper;
class WriteTx;

// Runs inside the write that changes (Push) or deletes (Deactivate) a learner, so what it
// records commits or rolls back with the change. The centre roster keeps with it the learners
// whose change the cloud has not taken yet.
using LearnerChangeMark =
    std::function<void(const WriteTx& tx, RosterChange change, const QString& slug)>;

// The mark the learner writes of this database run inside their own write; none until
// connected (an empty mark disconnects). Held for the database until it is destroyed.
void setLearnerChangeMark(const DBHelper& database, LearnerChangeMark mark);

// Inside a learner write of the database: records the change when a mark is connected. Its
// failure fails the write, so a change never commits without its mark.
void markLearnerChangeInTx(const DBHelper& database, const WriteTx& tx, RosterChange change,
                           const QString& slug);
bool hasLearnerChangeMark(const DBHelper& database);
void forgetLearnerChangeMark(const DBHelper& database);

} // namespace tessaly::db
