#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tessaly::db {

// One row of table `students`, as the screens hold a learner. A column keeps the value exactly
// as it was read: SQLite keeps text in the INTEGER columns (centre ids), and a learner the
// screens hand on reaches other screens as the map it was read as. An invalid value is a column
// the row did not carry; a null one is NULL. Keys that are no column (the figures a look-up adds,
// such as "stats") and keys without a value stay in `extra`, so nothing read is lost on the way
// back.
struct LearnerRow {
    QVariant id;
    QVariant name;
    QVariant schoolGrade;
    QVariant slug;
    QVariant studentNumber;
    QVariant learningLanguage;
    QVariant birthDate;
    QVariant currentSchool;
    QVariant franchiseId;
    QVariant parentId;
    QVariant createdAt;
    QVariant updatedAt;
    QVariant status;
    QVariant onlineAccess;
    QVariant onlineLanguage;
    QVariant onlineLevel;
    QVariant onlineStory;
    QVariant onlineStoryLabel;
    QVariant onlineReadingSpeed;
    QVariant onlineReadingMethod;
    QVariant testedReadingSpeed;
    QVariant testedPercepReadingWpm;
    QVariant onlineSpellingSpeed;
    QVariant onlinePercepReading;
    QVariant onlinePercepReadingSpeed;
    QVariant onlinePercepReadingMethod;
    QVariant onlinePercepSpellingSpeed;
    QVariant onlinePercepSpelling;
    QVariant onlinePercepSpellingAdv;
    QVariant onlinePercepSpellingAdvSpeed;
    QVariant onlineTicketGroup;
    QVariant onlineTicketSpeed;
    QVariant onlineTicketType;
    QVariant onlineTicketSelected;
    QVariant onlineLessonSections;
    QVariant onlineColumns;
    QVariant onlinePercepColumns;
    QVariant narrationEnabled;
    QVariant narrationLanguage;
    QVariant preferredWpm;
    QVariant avatar;
    QVariant unenrolledAt;
    QVariant guardianSlug;
    QVariant parentSlug;
    QVariant onlineEyeKinetics;
    QVariant onlineEyeKineticsProgram;

    QVariantMap extra;

    static LearnerRow fromRow(const QVariantMap& row);
    // The columns the row carries (NULL ones too) and the extra keys.
    QVariantMap toRow() const;

    // The column names the record has a field for, in the table's order.
    static const QStringList& columnNames();

    bool operator==(const LearnerRow& other) const = default;
};

} // namespace tessaly::db
