#include "app/db_helper/db_helper.h"
#include "app/db_helper/learner_row.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using db::LearnerRow;
using test::runTask;

namespace {

const QVariant kNullText = QVariant(QMetaType::fromType<QString>());

QVariantMap learnerMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

class LearnerRowRoundTrip : public test::ProcessStateFixture {
protected:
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
        EXPECT_EQ(learner.toRow(), c.row);
        EXPECT_EQ(LearnerRow::fromRow(learner.toRow()), learner);
        // Only what is no column stays aside.
        for (auto it = learner.extra.cbegin(); it != learner.extra.cend(); ++it)
            EXPECT_TRUE(!LearnerRow::columnNames().contains(it.key()) || !it.value().isValid())
                << it.key().toStdString();
    }

    const LearnerRow ana = LearnerRow::fromRow(bySlug.first());
    EXPECT_EQ(ana.slug, QVariant(QStringLiteral("ana")));
    EXPECT_EQ(ana.franchiseId, QVariant(QStringLiteral("centre-9")));
    EXPECT_EQ(ana.parentId.toLongLong(), 7);
    EXPECT_TRUE(ana.avatar.isValid());
    EXPECT_TRUE(ana.avatar.isNull());
    EXPECT_TRUE(ana.extra.isEmpty());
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
