/*
 * Takes a learner through the forms it is held in and checks what must survive the way: a database
 * row as a QVariantMap, a LearnerRow, and the server's JSON. The fixture tests have a temporary
 * database to write to and read back from; the plain ones stay in memory. A column has three
 * states that must stay apart, left out, NULL and given. A key that is no column, or a value its
 * column cannot hold, is carried in extra, and a set field wins over an extra key of the same
 * name.
 */
#include "app/api/students_api.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/learner_row.h"
#include "app/db_helper/student_rows.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using db::LearnerRow;
using test::runTask;

namespace {

// A NULL with a type: the variant is valid, but isNull() is true. QVariant() is a different value,
// invalid and of no type, and the cases below use both.
const QVariant kNullText = QVariant(QMetaType::fromType<QString>());

QVariantMap learnerMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

class LearnerRowRoundTrip : public test::ProcessStateFixture {
protected:
    // The base set-up goes first, then the database is opened, and runTask blocks until that is
    // done, so a test body can query at once. GoogleTest makes a new fixture object for each test,
    // so each has its own tmp.
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        runTask(tmp.helper().open());
    }
    test::TempDatabase tmp;
};

} // namespace

TEST_F(LearnerRowRoundTrip, EveryColumnOfTheTableHasAField) {
    QStringList table = tmp.columns(QStringLiteral("students"));
    QStringList fields = LearnerRow::columnNames();
    // Sorted because only the names matter. The check works both ways: a column added to the table
    // without a field fails, and so does a field without a column.
    table.sort();
    fields.sort();
    EXPECT_EQ(fields, table);
}

TEST_F(LearnerRowRoundTrip, RowsComeBackAsTheyWentIn) {
    // A learner with NULL columns, a centre id kept as text in the INTEGER column and a number in
    // another, read back as the database hands it out.
    tmp.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, learning_language, "
                            "franchise_id, parent_id, online_access, avatar, online_level) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("Ana"), QStringLiteral("3"), QStringLiteral("ana"),
              QStringLiteral("afr"), QStringLiteral("centre-9"), 7, 1, QVariant(), QVariant()});
    const QList<QVariantMap> bySlug = runTask(tmp.helper().getStudentBySlug(QStringLiteral("ana")));
    ASSERT_EQ(bySlug.size(), 1);
    // The look-up by number adds its lesson defaults and the learner's "stats".
    const std::optional<QVariantMap> byNumber =
        runTask(tmp.helper().getStudentByNumber(QStringLiteral("ana")));
    ASSERT_TRUE(byNumber);
    ASSERT_TRUE(byNumber->contains(QStringLiteral("stats")));

    struct Case {
        const char* name;
        QVariantMap row;
    };
    // The rows made by hand add what the stored learner does not show: keys with an invalid value,
    // keys that are no column, and text where the column holds a number.
    const std::vector<Case> cases{
        {"a stored row", bySlug.first()},
        {"a stored row with the look-up's figures", *byNumber},
        {"no columns", {}},
        {"some columns missing", learnerMap({{"slug", QStringLiteral("ben")}, {"name", "Ben"}})},
        {"NULL of each kind", learnerMap({{"avatar", kNullText},
                                          {"parent_id", QVariant(QMetaType::fromType<qlonglong>())},
                                          {"online_level", kNullText}})},
        {"keys without a value", learnerMap({{"avatar", QVariant()}, {"nickname", QVariant()}})},
        {"keys of no column", learnerMap({{"slug", QStringLiteral("cy")},
                                          {"franchise_name", QStringLiteral("North")},
                                          {"stats", learnerMap({{"lessons", 4}})}})},
        {"numbers and text in any column",
         learnerMap(
             {{"franchise_id", 12}, {"online_access", QStringLiteral("1")}, {"id", qlonglong(3)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LearnerRow learner = LearnerRow::fromRow(c.row);
        // This check shows that no key is lost, added or changed; the next one that the row holds
        // all of the learner, since a learner read from it equals the one that wrote it.
        EXPECT_EQ(learner.toRow(), c.row);
        EXPECT_EQ(LearnerRow::fromRow(learner.toRow()), learner);
        // Only what is no column stays aside.
        for (auto it = learner.extra.cbegin(); it != learner.extra.cend(); ++it)
            EXPECT_TRUE(!LearnerRow::columnNames().contains(it.key()) || !it.value().isValid())
                << it.key().toStdString();
    }

    const LearnerRow ana = LearnerRow::fromRow(bySlug.first());
    EXPECT_EQ(ana.slug, db::Given<QString>(QStringLiteral("ana")));
    // The column is INTEGER but this id is no number, so the text is kept and the field has to be
    // text too.
    EXPECT_EQ(ana.franchiseId, db::Given<QString>(QStringLiteral("centre-9")));
    EXPECT_EQ(ana.parentId.valueOr(0), 7);
    // avatar was inserted as NULL: the column came back, so present is true, but there is no
    // value. That is how NULL differs from a column left out.
    EXPECT_TRUE(ana.avatar.present);
    EXPECT_FALSE(ana.avatar.value);
    EXPECT_TRUE(ana.extra.isEmpty());
}

TEST_F(LearnerRowRoundTrip, EveryColumnLeftOutNullOrGiven) {
    // The INTEGER columns get digits, as the file hands back what it was given as text.
    const QStringList whole{"id", "parent_id", "online_access", "online_ticket_selected",
                            "narration_enabled"};
    // A text column gets its own name in the value, "v avatar" for avatar, so text that lands in
    // another field is noticed.
    const auto given = [&](const QString& column) -> QVariant {
        return whole.contains(column) ? QVariant(QStringLiteral("7"))
                                      : QVariant(QStringLiteral("v ") + column);
    };
    // The number in the trace is the place in this list: 0 left out, 1 NULL, 2 given.
    enum class Form { LeftOut, Null, Given };
    for (const QString& column : LearnerRow::columnNames()) {
        for (const Form form : {Form::LeftOut, Form::Null, Form::Given}) {
            SCOPED_TRACE(column.toStdString() + " " + std::to_string(int(form)));
            // nickname is no column; it goes along in every pass to show that extra survives
            // whatever state the column is in.
            QVariantMap row{{QStringLiteral("nickname"), QStringLiteral("kept")}};
            if (form == Form::Null)
                row.insert(column, kNullText);
            else if (form == Form::Given)
                row.insert(column, given(column));
            const LearnerRow learner = LearnerRow::fromRow(row);
            const QVariantMap back = learner.toRow();
            EXPECT_EQ(back.contains(column), form != Form::LeftOut);
            // value() gives an invalid variant for a missing key, and that is null too, so this
            // line expects the same for left out and NULL. The contains check above it tells the
            // two apart.
            EXPECT_EQ(back.value(column).isNull(), form != Form::Given);
            if (form == Form::Given)
                EXPECT_EQ(back.value(column), given(column));
            EXPECT_EQ(back.value(QStringLiteral("nickname")), QVariant(QStringLiteral("kept")));
            EXPECT_EQ(LearnerRow::fromRow(back), learner);
            EXPECT_EQ(LearnerRow::fromJson(learner.toJson()), learner);
        }
    }

    // Every column given, through the file and back: the types are what it hands out.
    QVariantMap all;
    for (const QString& column : LearnerRow::columnNames())
        all.insert(column, given(column));
    all.insert(QStringLiteral("slug"), QStringLiteral("eve"));
    all.insert(QStringLiteral("studentNumber"), QStringLiteral("eve"));
    // The field is text while the column is INTEGER, so with digits the file can hand back a
    // number. The learner read from it must still equal the one written.
    all.insert(QStringLiteral("franchise_id"), QStringLiteral("12"));
    const LearnerRow written = LearnerRow::fromRow(all);
    QStringList marks;
    for (int i = 0; i < all.size(); ++i)
        marks << QStringLiteral("?");
    // keys() and values() of a QMap both follow key order, and the learner's row has the same keys
    // as all, so the first value meets the first column name and so on.
    tmp.exec(QStringLiteral("INSERT INTO students (%1) VALUES (%2)")
                 .arg(all.keys().join(u','), marks.join(u',')),
             written.toRow().values());
    const QList<QVariantMap> read = runTask(tmp.helper().getStudentBySlug(QStringLiteral("eve")));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(LearnerRow::fromRow(read.first()), written);
}

TEST_F(LearnerRowRoundTrip, ALearnerFromTheServerIsStoredAsItWasRead) {
    // The spellings the back-ends use, numbers as text and text as numbers.
    const std::optional<Json> answer = json::parse(R"({"students": [{
        "student_slug": "ana-1", "student_number": "S-1", "name": "Ana", "school_grade": "3",
        "learning_language": "Afrikaans", "birth_date": "2016-04-02T00:00:00.000",
        "current_school": "Oakdale", "franchiseId": "centre-9", "parent_id": "7",
        "guardianSlug": "mom-1", "parentSlug": "mom-1", "status": "active", "online_access": "1",
        "online_language": "Afrikaans", "online_level": 4, "online_story": "STORY3",
        "online_story_label": "The market", "online_reading_speed": "120",
        "online_reading_method": "full", "online_spelling_speed": 2000,
        "online_percep_reading": "ML51", "online_ticket_selected": false,
        "narration_language": "af", "preferred_wpm": 90, "avatar": "assets/avatar/owl.png",
        "nickname": "Annie"}]})");
    ASSERT_TRUE(answer);
    const QList<api::StudentDto> fetched = api::StudentsApi::parseStudentList(*answer);
    ASSERT_EQ(fetched.size(), 1);
    // The same answer goes two ways: straight into a LearnerRow here, and through
    // upsertStudentFromApi, the database and a look-up below. Both must give the same values for
    // the columns that were sent.
    const LearnerRow fromServer = LearnerRow::fromJson(fetched.first().toJson());
    EXPECT_EQ(fromServer.slug, db::Given<QString>(QStringLiteral("ana-1")));
    // Each field takes its own kind: "7" becomes 7, 4 becomes "4", false becomes 0.
    EXPECT_EQ(fromServer.parentId, db::Given<qint64>(7));
    EXPECT_EQ(fromServer.onlineLevel, db::Given<QString>(QStringLiteral("4")));
    EXPECT_EQ(fromServer.onlineTicketSelected, db::Given<qint64>(0));
    EXPECT_EQ(fromServer.extra.value(QStringLiteral("nickname")), QVariant("Annie"));

    ASSERT_TRUE(runTask(tmp.helper().upsertStudentFromApi(
        db::variantMapFromJson(fetched.first().toJson()), QString())));
    const QList<QVariantMap> read = runTask(tmp.helper().getStudentBySlug(QStringLiteral("ana-1")));
    ASSERT_EQ(read.size(), 1);
    const QVariantMap stored = LearnerRow::fromRow(read.first()).toRow();
    const QVariantMap sent = fromServer.toRow();
    int compared = 0;
    for (const QString& column : LearnerRow::columnNames()) {
        if (!sent.contains(column))
            continue;
        SCOPED_TRACE(column.toStdString());
        ++compared;
        EXPECT_EQ(stored.value(column), sent.value(column));
    }
    // Without the count, a column that LearnerRow failed to read would just be skipped above. The
    // answer has 26 keys and nickname is no column, which leaves 25; another column added to the
    // answer raises the number.
    EXPECT_EQ(compared, 25);
}

TEST(LearnerRow, FieldsSetInCodeBecomeTheirColumns) {
    LearnerRow learner;
    learner.slug = QStringLiteral("dee");
    learner.onlinePercepSpellingAdvSpeed = QStringLiteral("50");
    learner.parentId = -1;
    learner.extra.insert(QStringLiteral("slug"), QStringLiteral("stale"));
    // A field wins over an extra key of the same name; unset fields name no column.
    EXPECT_EQ(learner.toRow(),
              learnerMap({{"slug", QStringLiteral("dee")},
                          {"online_percep_spelling_adv_speed", QStringLiteral("50")},
                          {"parent_id", -1}}));
}

TEST(LearnerRow, ALearnerFromTheServerComesBackAsItWasSent) {
    // What is stored and cached is the server's learner as it came: key order, spellings and the
    // kinds of its numbers and flags, the keys of no column in their places.
    const std::vector<const char*> answers{
        R"({"student_slug": "ana-1", "nickname": "Annie", "school_grade": 3,
            "franchiseId": "centre-9", "parent_id": "7", "online_access": true,
            "online_level": 4, "stats": {"z": 1, "a": [2, null, "x"]}, "online_story": null,
            "preferred_wpm": 90.5, "narration_enabled": 1.0, "name": "Ana"})",
        // Both spellings of a column: the blank one stays aside.
        R"({"slug": "  ", "student_slug": "ben", "guardianSlug": "g", "guardian_slug": null})",
        // A value its column cannot hold.
        R"({"name": ["Cy"], "online_ticket_selected": "no", "id": 12, "avatar": {"x": 1}})",
        R"({})",
    };
    for (const char* text : answers) {
        SCOPED_TRACE(text);
        const std::optional<Json> sent = json::parse(QByteArray(text));
        ASSERT_TRUE(sent);
        // The dumped text is compared, because it also shows what a comparison of values can miss,
        // such as 1.0 written as 1.
        EXPECT_EQ(LearnerRow::fromJson(*sent).toJson().dump(), sent->dump());

        // The list's learner carries its slug under "student_slug", as the lists always kept it.
        const api::StudentDto listed = api::StudentDto::fromJson(*sent);
        Json kept = *sent;
        // This replaces the value where the key is there and adds the key where it is not, so {}
        // becomes an object with just student_slug.
        kept["student_slug"] = json::toStd(listed.slug);
        EXPECT_EQ(listed.toJson().dump(), kept.dump());
        EXPECT_EQ(LearnerRow::fromJson(listed.toJson()), listed.learner);
    }
}

TEST(LearnerRow, MembersChangedAfterReadingAreWrittenWhereTheyCame) {
    const std::optional<Json> sent = json::parse(QByteArray(
        R"({"student_slug": "ana-1", "online_level": 4, "nickname": "Annie",
            "online_access": "1", "avatar": "owl.png", "name": "Ana"})"));
    ASSERT_TRUE(sent);
    // The learner remembers the JSON it was read from, so toJson can put a changed field back
    // under the key and at the place it had.
    LearnerRow learner = LearnerRow::fromJson(*sent);
    learner.onlineLevel = QStringLiteral("5"); // changed: the new value at its key
    learner.avatar = db::Given<QString>();     // left out: its key goes
    learner.extra.insert(QStringLiteral("nickname"), QStringLiteral("Ann"));
    learner.learningLanguage = QStringLiteral("English"); // set: added after what came
    learner.extra.insert(QStringLiteral("colour"), QStringLiteral("red"));
    // online_access stays "1", text as it was sent, since it was not changed. colour comes before
    // learning_language although it was set after it: the new extra key is written ahead of the
    // new column.
    EXPECT_EQ(learner.toJson().dump(),
              json::parse(QByteArray(
                              R"({"student_slug": "ana-1", "online_level": "5",
                                  "nickname": "Ann", "online_access": "1", "name": "Ana",
                                  "colour": "red", "learning_language": "English"})"))
                  ->dump());
    // Equal whatever form it came in.
    EXPECT_EQ(LearnerRow::fromRow(learner.toRow()), learner);
}

TEST(LearnerRow, ALearnerLaidOverAnotherIsTheirRowsMerged) {
    // What a placed learner becomes when the centre's list brings its record: the same as the
    // one row's keys inserted into the other's.
    struct Case {
        const char* what;
        QVariantMap base;
        QVariantMap over;
    };
    // A list fits no text column, so as the name it is kept in extra under the column's own key.
    const QVariantList unreadable{QStringLiteral("a"), QStringLiteral("b")};
    const Case cases[] = {
        {"a column left out keeps its value",
         learnerMap({{"slug", "ana"}, {"name", "ana"}, {"avatar", "a1"}}),
         learnerMap({{"name", "Ana Botha"}})},
        {"a NULL column replaces the value", learnerMap({{"slug", "ana"}, {"avatar", "a1"}}),
         learnerMap(
             {{"avatar", kNullText}, {"parent_id", QVariant(QMetaType::fromType<qint64>())}})},
        {"numbers and text as their columns hold them", learnerMap({{"slug", "ana"}, {"id", 4}}),
         learnerMap({{"id", "12"}, {"studentNumber", 42}, {"online_access", true}})},
        {"a value its column cannot hold takes the column's place",
         learnerMap({{"slug", "ana"}, {"name", "Ana"}}), learnerMap({{"name", unreadable}})},
        {"a column takes the place of such a value", learnerMap({{"name", unreadable}}),
         learnerMap({{"name", "Ana"}})},
        {"keys that are no column join",
         learnerMap({{"slug", "ana"}, {"externalSlug", "x"}, {"stats", 3}}),
         learnerMap({{"externalSlug", "y"}, {"displayName", "Dee"}})},
        {"nothing over it", learnerMap({{"slug", "ana"}, {"name", unreadable}}), QVariantMap()},
    };
    for (const Case& c : cases) {
        // Both rows pass through LearnerRow before the merge, so the expected row has its values
        // in the form toRow gives them, not as the case spelled them.
        QVariantMap merged = LearnerRow::fromRow(c.base).toRow();
        const QVariantMap over = LearnerRow::fromRow(c.over).toRow();
        // insert replaces the value of a shared key, so the row laid over wins; overlay is held to
        // the same rule.
        for (auto it = over.cbegin(); it != over.cend(); ++it)
            merged.insert(it.key(), it.value());
        LearnerRow laid = LearnerRow::fromRow(c.base);
        // When the list is laid over "Ana", the name field has to give way, as toRow lets a set
        // field win over an extra key of the same name.
        laid.overlay(LearnerRow::fromRow(c.over));
        EXPECT_EQ(laid, LearnerRow::fromRow(merged)) << c.what;
        EXPECT_EQ(laid.toRow(), merged) << c.what;
    }
}
