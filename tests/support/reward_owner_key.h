#pragma once

#include <QString>

// The owner key of the reward documents of the learner the reward tests play as.
inline const QString kKey = QStringLiteral(R"(["u1","t1","c1"])");
// Another learner of the same tenant and centre.
inline const QString kOtherUser = QStringLiteral(R"(["u2","t1","c1"])");
