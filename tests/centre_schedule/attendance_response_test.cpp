/*
 * Checks that an answer to a lesson is read the same however its JSON was written, that the right
 * answer is found for one booking, and what label it then shows. The search inputs are changed
 * copies of one JSON object, so the fields left alone match in each. The second test covers the
 * lookup that swaps known English texts for Afrikaans ones.
 */
#include "app/features/centre_schedule/centre_schedule_copy.h"
#include "app/features/schedule/attendance_response.h"

#include <gtest/gtest.h>

using namespace tessaly;
using schedule::AttendanceResponse;

TEST(AttendanceResponses, ReadMatchAndLabel) {
    const Json camel{{"studentSlug", " 00123 "},
                     {"day", "2025-03-04"},
                     {"slot", "9:00"},
                     {"teachingSpaceSlug", "blue"},
                     {"classSessionSlug", "readers"},
                     {"requestType", "attending"},
                     {"updatedAt", "2025-03-01T10:00:00Z"}};
    const Json snake{{"student_slug", "00123"},
                     {"day", "2025-03-04"},
                     {"slot", "09:00:00"},
                     {"teaching_space_slug", "blue"},
                     {"class_session_slug", "readers"},
                     {"request_type", "attending"},
                     {"updated_at", "2025-03-01T10:00:00Z"}};
    // The two objects differ in key style, in the spaces round the learner slug and in the slot,
    // 9:00 against 09:00:00, yet must compare equal.
    EXPECT_EQ(AttendanceResponse::fromJson(camel), AttendanceResponse::fromJson(snake));

    struct Slot {
        const char* in;
        const char* out;
    };
    // A readable time is trimmed and padded and loses its seconds only when they are zero; text
    // that is no such time, like 9h00, comes back unchanged.
    for (const Slot& c : QList<Slot>{{"9:00", "09:00"},
                                     {" 09:00:00 ", "09:00"},
                                     {"09:00:30", "09:00:30"},
                                     {"9h00", "9h00"}})
        EXPECT_EQ(AttendanceResponse::normalizeSlot(QString::fromUtf8(c.in)), c.out) << c.in;

    // Values are trimmed, a blank one adds nothing, and a form without leading zeros joins the
    // set. From 000 one zero must remain, or the alias would be empty.
    EXPECT_EQ(AttendanceResponse::aliases(
                  {{"studentNumber", "123"}, {"slug", " 000 "}, {"externalId", ""}}),
              QSet<QString>({"123", "000", "0"}));

    Json later = camel;
    later["requestType"] = "not_attending";
    later["updatedAt"] = "2025-03-01T11:00:00Z";
    Json undated = camel;
    undated.erase("updatedAt");
    undated["requestType"] = "do_at_home";
    // This answer is the newest, but its type is not one of the three known kinds, so the search
    // must pass over it.
    Json otherKind = later;
    otherKind["requestType"] = "maybe";
    otherKind["updatedAt"] = "2025-03-02T11:00:00Z";
    const QList<AttendanceResponse> all{
        AttendanceResponse::fromJson(undated), AttendanceResponse::fromJson(camel),
        AttendanceResponse::fromJson(later), AttendanceResponse::fromJson(otherKind)};
    EXPECT_EQ(AttendanceResponse::fromJson(undated).updatedAt,
              QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    // The number 123 has to find answers stored under 00123, so leading zeros must not count on
    // either side.
    const QSet<QString> kiran = AttendanceResponse::aliases({{"studentNumber", 123}});
    const auto found =
        AttendanceResponse::forBooking(all, "2025-03-04", "blue", "readers", "9:00", kiran);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->requestType, "not_attending") << "the latest of the three kinds";
    EXPECT_EQ(
        AttendanceResponse::forBooking({all[0]}, "2025-03-04", "blue", "readers", "09:00", kiran)
            ->requestType,
        "do_at_home")
        << "an undated answer still counts alone";
    // An empty teaching space is no wildcard: it matches none of the answers stored under blue.
    EXPECT_FALSE(AttendanceResponse::forBooking(all, "2025-03-04", "", "readers", "9:00", kiran));
    EXPECT_FALSE(AttendanceResponse::forBooking(all, "2025-03-04", "blue", "readers", "9:00",
                                                AttendanceResponse::aliases({{"slug", "124"}})));
    Json zero = camel;
    zero["studentSlug"] = "000";
    EXPECT_TRUE(AttendanceResponse::forBooking({AttendanceResponse::fromJson(zero)}, "2025-03-04",
                                               "blue", "readers", "9:00",
                                               AttendanceResponse::aliases({{"slug", "0"}})));

    struct Label {
        const char* type;
        const char* status;
        const char* label;
    };
    // The status is matched by case: declined is added to the label, Declined is left out. An
    // unknown type such as maybe falls back to the home wording.
    for (const Label& c :
         QList<Label>{{"attending", "approved", "Parent: Attending"},
                      {"do_at_home", "approved", "Home requested · Approved"},
                      {"do_at_home", "declined", "Parent: Home requested · declined"},
                      {"do_at_home", "Declined", "Parent: Home requested"},
                      {"not_attending", "canceled", "Parent: Can’t make it · canceled"},
                      {"maybe", "", "Parent: Home requested"}}) {
        AttendanceResponse r;
        r.requestType = QString::fromUtf8(c.type);
        r.status = QString::fromUtf8(c.status);
        EXPECT_EQ(r.rosterLabel(), QString::fromUtf8(c.label)) << c.type << " " << c.status;
    }
}

TEST(CentreScheduleCopy, TranslatesKnownTextsAndKeepsOthers) {
    EXPECT_EQ(centre_schedule::centreScheduleText(QStringLiteral("Parent: Attending"), true),
              "Ouer: Woon by");
    EXPECT_EQ(centre_schedule::centreScheduleText(QStringLiteral("Parent: Attending"), false),
              "Parent: Attending");
    EXPECT_EQ(centre_schedule::centreScheduleText(QStringLiteral("Something else"), true),
              "Something else");
    // The English text doubles as the lookup key, so editing one without the other would break the
    // translation.
    for (const ui::CopyRow& row : centre_schedule::centreScheduleCopyRows()) {
        EXPECT_STREQ(row.key, row.english);
        EXPECT_STRNE(row.afrikaans, "") << row.key;
    }
}
