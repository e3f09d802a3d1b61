/*
 * Checks how family notices are sorted into now, soon and updates, and how school grades and
 * learning worlds are worded and merged. The notice tests build items with two small helpers, pass
 * them with a fixed time to compose and compare the ids of each section in order. The remaining
 * tests call the record functions with edge values and compare the text or the merged list.
 */
#include "app/features/family_presentation/family_records.h"

#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tessaly;
using family::FamilyAttention;
using family::FamilyAttentionCategory;
using family::FamilyAttentionSections;

namespace {

// A fixed time passed to compose, so results do not depend on the day the tests run. It is 07:00
// in UTC.
const QDateTime kNow(QDate(2026, 12, 18), QTime(9, 0), QTimeZone("Africa/Johannesburg"));

// Has no start, so its place depends on unread and category; created matters for the order within
// updates.
FamilyAttention notice(const char* id, bool unread, FamilyAttentionCategory category,
                       std::optional<QDateTime> created = std::nullopt) {
    FamilyAttention item;
    item.id = QString::fromUtf8(id);
    item.unread = unread;
    item.category = category;
    item.createdAt = created;
    return item;
}

// Has a start and leaves unread at its default, so its place depends on the times. Without an end,
// the start alone decides whether it is over.
FamilyAttention scheduled(const char* id, QDateTime start, std::optional<QDateTime> end = {},
                          FamilyAttentionCategory category = FamilyAttentionCategory::schedule) {
    FamilyAttention item;
    item.id = QString::fromUtf8(id);
    item.category = category;
    item.startsAt = start;
    item.endsAt = end;
    return item;
}

// Keeps the list's order, so comparing the result checks the sorting as well as the membership.
QStringList ids(const QList<FamilyAttention>& list) {
    QStringList out;
    for (const auto& item : list)
        out << item.id;
    return out;
}

} // namespace

TEST(FamilyAttentionCompose, PlacesEachItemByItsTimesAndState) {
    using C = FamilyAttentionCategory;
    struct Case {
        const char* what;
        QList<FamilyAttention> items;
        QStringList now, soon, updates;
    };
    // With the duplicate id, the first item's category decides: it lands in now as a lesson, where
    // the second would have gone to updates as a report. The soon window includes the present and
    // excludes its far edge: an end equal to kNow stays and one 1 ms earlier goes, while a start
    // at exactly seven days goes and one 1 ms earlier stays. Equal starts, and updates without a
    // date, keep their input order, so the sorting has to be stable.
    const Case cases[] = {
        {"two items with one id: the first wins",
         {notice("a", true, C::lesson), notice("a", true, C::report)},
         {"a"},
         {},
         {}},
        {"a read notice is dropped, unread ones go to now or updates",
         {notice("read", false, C::lesson), notice("lesson", true, C::lesson),
          notice("report", true, C::report), notice("invoice", true, C::invoice)},
         {"lesson"},
         {},
         {"report", "invoice"}},
        {"a lesson with a start goes to soon",
         {scheduled("l", kNow.addSecs(3600), {}, C::lesson)},
         {},
         {"l"},
         {}},
        {"an end equal to the time stays, the smallest step before is dropped",
         {scheduled("equal", kNow.addSecs(-600), kNow),
          scheduled("before", kNow.addSecs(-600), kNow.addMSecs(-1))},
         {},
         {"equal"},
         {}},
        {"no end and started a minute ago is dropped",
         {scheduled("past", kNow.addSecs(-60))},
         {},
         {},
         {}},
        {"a start at exactly seven days is dropped, one earlier stays",
         {scheduled("seven", kNow.addDays(7)), scheduled("almost", kNow.addDays(7).addMSecs(-1))},
         {},
         {"almost"},
         {}},
        {"soon sorts by start, ties keep input order",
         {scheduled("late", kNow.addDays(2)), scheduled("tieA", kNow.addDays(1)),
          scheduled("tieB", kNow.addDays(1))},
         {},
         {"tieA", "tieB", "late"},
         {}},
        {"updates newest first, without createdAt last",
         {notice("none", true, C::message), notice("week", true, C::report, kNow.addDays(-7)),
          notice("yesterday", true, C::invoice, kNow.addDays(-1)),
          notice("none2", true, C::reward)},
         {},
         {},
         {"yesterday", "week", "none", "none2"}},
        {"empty input", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sections = FamilyAttentionSections::compose(c.items, kNow);
        EXPECT_EQ(ids(sections.now), c.now);
        EXPECT_EQ(ids(sections.soon), c.soon);
        EXPECT_EQ(ids(sections.updates), c.updates);
    }
}

TEST(FamilyAttentionCompose, ComparesInstantsAcrossTimeZones) {
    // A start given in another zone is compared as the same instant, not by its wall clock.
    const QDateTime utcStart = kNow.toUTC().addSecs(-30);
    // In December the end reads 07:00:30 on a London clock while kNow reads 09:00. Compared by
    // clock face the item would be long over; as instants it ends 30 seconds from now and stays.
    const auto sections = FamilyAttentionSections::compose(
        {scheduled("tz", utcStart, kNow.toTimeZone(QTimeZone("Europe/London")).addSecs(30))}, kNow);
    EXPECT_EQ(ids(sections.soon), QStringList{"tz"});
}

TEST(FamilyRecords, CategoryTextAndGradeLabel) {
    EXPECT_EQ(family::familyAttentionCategoryText(FamilyAttentionCategory::reward),
              QStringLiteral("FamilyAttentionCategory.reward"));
    struct Case {
        std::optional<int> grade;
        std::optional<QString> label;
    };
    // Grade 0 is a real grade, shown as R, and must not be taken for a missing one. The labels run
    // up to 12; values just outside, 13 and -1, give none, like an absent grade.
    const Case cases[] = {{0, QStringLiteral("School grade: Grade R")},
                          {12, QStringLiteral("School grade: Grade 12")},
                          {13, std::nullopt},
                          {-1, std::nullopt},
                          {std::nullopt, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(family::schoolGradeLabel(c.grade), c.label);
}

TEST(FamilyRecords, WorldsKeepFirstPlaceAndLastValue) {
    family::LearningWorld a, b, other;
    a.key = b.key = QStringLiteral("k");
    a.name = QStringLiteral("A");
    b.name = QStringLiteral("B");
    other.key = QStringLiteral("o");
    other.name = QStringLiteral("O");
    // a and b share the key k. The merged entry keeps a's place at the front but b's name, so the
    // result reads B, O.
    const auto worlds = family::distinctLearningWorlds({a, other, b});
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0].name, QStringLiteral("B"));
    EXPECT_EQ(worlds[1].name, QStringLiteral("O"));
}

TEST(FamilyRecords, WorldSubtitleNamesADifferentProviderOnly) {
    struct Case {
        const char* provider; // nullptr: no identity
        const char* subtitle;
        bool providerLine;
    };
    // A provider adds a line only when it says something new: none at all, one equal to the
    // world's name and one of blanks alone each leave the status by itself.
    const Case cases[] = {
        {nullptr, "Connected learning", false},
        {"Vessa Dravek", "Connected learning", false}, // equal to the world's name
        {"  ", "Connected learning", false},
        {"Dravek Group", "Dravek Group · Connected learning", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider ? c.provider : "none");
        family::LearningWorld world;
        world.name = QStringLiteral("Vessa Dravek");
        world.status = QStringLiteral("Connected learning");
        // A null provider must skip emplace, so that the world has no provider at all and not one
        // with an empty name.
        if (c.provider)
            world.provider.emplace(QStringLiteral("t"), QString::fromUtf8(c.provider),
                                   QStringLiteral("Centre"), QString());
        EXPECT_EQ(family::learningWorldSubtitle(world), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(family::learningWorldProviderLine(world).has_value(), c.providerLine);
    }
}
