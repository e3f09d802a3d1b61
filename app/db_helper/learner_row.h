#pragma once

#include "app/core/json.h"
#include "app/db_helper/result_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tessaly::db {

// One learner: a row of table `students` as the screens hold it, built once where it is read
// (the file, a screen's arguments, a back-end's answer) and made a row again at the store.
// A column may be left out, NULL or given. The types are what the columns really hold: SQLite
// keeps text in the INTEGER columns, and the centre id is such a column (slugs and UUIDs beside
// numbers), so it is text; a number in a TEXT column is that text, as the file would store it.
// What no column names (the figures a look-up adds, such as "stats"), a key without a value, and
// a value its column's type cannot hold (a list where text belongs) stay in `extra` under their
// keys, so nothing read is lost on the way back.
struct LearnerRow {
    Given<qint64> id;
    Given<QString> name;
    Given<QString> schoolGrade;
    Given<QString> slug;
    Given<QString> studentNumber;
    Given<QString> learningLanguage;
    Given<QString> birthDate;
    Given<QString> currentSchool;
    Given<QString> franchiseId;
    Given<qint64> parentId;
    Given<QString> createdAt;
    Given<QString> updatedAt;
    Given<QString> status;
    Given<qint64> onlineAccess;
    Given<QString> onlineLanguage;
    Given<QString> onlineLevel;
    Given<QString> onlineStory;
    Given<QString> onlineStoryLabel;
    Given<QString> onlineReadingSpeed;
    Given<QString> onlineReadingMethod;
    Given<QString> testedReadingSpeed;
    Given<QString> testedPercepReadingWpm;
    Given<QString> onlineSpellingSpeed;
    Given<QString> onlinePercepReading;
    Given<QString> onlinePercepReadingSpeed;
    Given<QString> onlinePercepReadingMethod;
    Given<QString> onlinePercepSpellingSpeed;
    Given<QString> onlinePercepSpelling;
    Given<QString> onlinePercepSpellingAdv;
    Given<QString> onlinePercepSpellingAdvSpeed;
    Given<QString> onlineTicketGroup;
    Given<QString> onlineTicketSpeed;
    Given<QString> onlineTicketType;
    Given<qint64> onlineTicketSelected;
    Given<QString> onlineLessonSections;
    Given<QString> onlineColumns;
    Given<QString> onlinePercepColumns;
    Given<qint64> narrationEnabled;
    Given<QString> narrationLanguage;
    Given<QString> preferredWpm;
    Given<QString> avatar;
    Given<QString> unenrolledAt;
    Given<QString> guardianSlug;
    Given<QString> parentSlug;
    Given<QString> onlineEyeKinetics;
    Given<QString> onlineEyeKineticsProgram;

    QVariantMap extra;

    // What fromJson read, so that toJson gives a back-end's learner back as it came. It is no
    // part of the value: two learners holding the same are equal whatever form they came in.
    class WireForm {
    public:
        bool operator==(const WireForm&) const { return true; }

    private:
        friend struct LearnerRow;
        Json read;
    };
    WireForm wire;

    static LearnerRow fromRow(const QVariantMap& row);
    static QList<LearnerRow> fromRows(const QList<QVariantMap>& rows);
    // The columns the row carries (NULL ones too) and the extra keys; a column wins over an
    // extra key of its name.
    QVariantMap toRow() const;
    // `over`'s columns and extra keys laid over this learner, as inserting the keys of its row
    // into this one's row would leave it.
    void overlay(const LearnerRow& over);

    // A learner as a back-end sends it: a column under its name or the other spelling the store
    // reads for it ("student_slug", "franchiseId", "guardianSlug", ...), numbers as text and text
    // as numbers through the tolerant readers; every other key in `extra`.
    static LearnerRow fromJson(const Json& object);
    // A learner fromJson read comes back as it was read: its keys in their order under their
    // spellings, each value of its kind, wherever the members still hold what was read; a member
    // changed since has its new value at its key, one set since is added. Any other learner is
    // toRow's map.
    Json toJson() const;

    // The column names the record has a field for, in the table's order.
    static const QStringList& columnNames();

    // A column's text; empty when it is left out or NULL.
    static QString text(const Given<QString>& column) { return column.valueOr(QString()); }

    bool operator==(const LearnerRow& other) const = default;
};

} // namespace tessaly::db
