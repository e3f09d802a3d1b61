/*
 * Builds the parent schedule widgets directly from hand-made lessons and a fixed centre time, then
 * finds their labels and buttons by object name and compares texts, enabled states and callbacks.
 * No server or repository takes part: what a widget shows follows from its constructor arguments,
 * the default locale and the language of its parent. Clicks are observed through lambdas that
 * write into local variables, so these must outlive the widget under test. Object names are
 * therefore part of what the tests hold fixed, along with the wording.
 */
#include "app/screens/centre_schedule/schedule_components.h"
#include "app/ui/language_scope.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using centre_schedule::ParentCentreLesson;
using centre_schedule::ParentCentreLessonCard;
using centre_schedule::ParentScheduleHeader;
using centre_schedule::ParentScheduleWeek;

// A Tuesday morning, before the 15:00 slot that lessonOn gives, so a lesson on this date is
// today's and still ahead. The Monday that starts the week is 3 March.
const QDateTime kNow(QDate(2025, 3, 4), QTime(9, 0));

// Sets no status, target or request, so a test adds just the field it is about. The markup in the
// class name is there for the plain text check.
ParentCentreLesson lessonOn(QDate day) {
    ParentCentreLesson l;
    l.studentSlug = QStringLiteral("kiran");
    l.day = day;
    l.slot = QStringLiteral("15:00");
    l.endTime = QStringLiteral("16:00");
    l.classSessionName = QStringLiteral("Readers <b>club</b>");
    l.teachingSpaceName = QStringLiteral("Blue");
    return l;
}

QString labelText(QWidget& w, const char* name) {
    auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Pins the default locale to British English, since day and month names in the expected texts
// depend on it. The default is shared by the whole process, so it is put back after each test.
class ScheduleComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // QLocale() takes the current default, so it has to be read before setDefault replaces it.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

TEST_F(ScheduleComponents, LessonCardStatesTable) {
    struct Case {
        const char* name;
        QDate day;
        QString status, target, requestType, requestStatus;
        bool busy;
        QString tag;
        bool today;
        bool buttons;
        bool attendingEnabled, homeEnabled;
        QString response;
    };
    const QDate today = kNow.date();
    // Cancelled, past, completed and at-home lessons offer no buttons. A standing request disables
    // only the button it came from, so the parent can still switch to the other answer, while a
    // declined one leaves both enabled. Busy keeps both buttons in place but disabled.
    const Case cases[] = {
        {"cancelled today", today, "Cancelled", "", "", "", false, "Cancelled", true, false, false,
         false, ""},
        {"yesterday", today.addDays(-1), "", "", "", "", false, "At your centre", false, false,
         false, false, ""},
        {"completed", today.addDays(1), "completed", "", "", "", false, "Completed", false, false,
         false, false, ""},
        {"at home", today.addDays(1), "", "HOME", "", "", false, "At home", false, false, false,
         false, ""},
        {"declined attending", today, "", "", "attending", "Declined", false, "At your centre",
         true, true, true, true, "Your request was declined"},
        {"attending stands", today.addDays(2), "", "", "attending", "requested", false,
         "At your centre", false, true, false, true, "You marked attending"},
        {"home requested", today.addDays(2), "", "", "do_at_home", "requested", false,
         "At your centre", false, true, true, false, "Home lesson requested"},
        {"busy", today, "", "", "", "", true, "At your centre", true, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentCentreLesson l = lessonOn(c.day);
        l.status = c.status;
        l.target = c.target;
        l.requestType = c.requestType;
        l.requestStatus = c.requestStatus;
        QStringList sent;
        // The callback is always set here, so a row without buttons owes that to its lesson and
        // not to a missing callback.
        ParentCentreLessonCard card(l, kNow, c.busy, [&](const QString& kind) { sent << kind; });
        EXPECT_EQ(labelText(card, "statusTag"), c.tag);
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("todayTag")) != nullptr, c.today);
        auto* attending = card.findChild<QPushButton*>(QStringLiteral("attendingButton"));
        auto* home = card.findChild<QPushButton*>(QStringLiteral("homeLessonButton"));
        // These must be ASSERTs, because the pointers are dereferenced just below. A failure ends
        // the whole test, so later rows do not run.
        ASSERT_EQ(attending != nullptr, c.buttons);
        ASSERT_EQ(home != nullptr, c.buttons);
        if (c.buttons) {
            EXPECT_EQ(attending->isEnabled(), c.attendingEnabled);
            EXPECT_EQ(home->isEnabled(), c.homeEnabled);
        }
        EXPECT_EQ(card.findChild<QProgressBar*>(QStringLiteral("busyProgress")) != nullptr, c.busy);
        // No response means that the label does not exist at all, which is stricter than an empty
        // text.
        if (c.response.isEmpty())
            EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("responseLabel")), nullptr);
        else
            EXPECT_EQ(labelText(card, "responseLabel"), c.response);
    }
}

TEST_F(ScheduleComponents, LessonCardSendsAnswersAndShowsServerTextsPlain) {
    QStringList sent;
    ParentCentreLessonCard card(lessonOn(kNow.date()), kNow, false,
                                [&](const QString& kind) { sent << kind; });
    // click() does nothing on a disabled button, so the two recorded kinds also show that the
    // first answer does not by itself disable the second button. Busy comes in from outside,
    // through the constructor.
    card.findChild<QPushButton*>(QStringLiteral("attendingButton"))->click();
    card.findChild<QPushButton*>(QStringLiteral("homeLessonButton"))->click();
    EXPECT_EQ(sent, (QStringList{"attending", "do_at_home"}));

    auto* name = card.findChild<QLabel*>(QStringLiteral("className"));
    ASSERT_NE(name, nullptr);
    // text() returns the source string whether or not Qt renders it as rich text, so the format
    // needs its own check.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("Readers <b>club</b>"));
    EXPECT_EQ(labelText(card, "roomName"), QStringLiteral("Room · Blue"));
    EXPECT_EQ(labelText(card, "lessonDate"), QStringLiteral("Tuesday, 4 March"));
    EXPECT_TRUE(labelText(card, "lessonTime").endsWith(QStringLiteral("15:00 – 16:00")));

    // Without a callback the schedule offers no answers at all.
    ParentCentreLessonCard readOnly(lessonOn(kNow.date()), kNow, false, nullptr);
    EXPECT_EQ(readOnly.findChild<QPushButton*>(QStringLiteral("attendingButton")), nullptr);
}

TEST_F(ScheduleComponents, LessonCardKeepsActions) {
    auto* extra = new QPushButton(QStringLiteral("Google Calendar"));
    extra->setObjectName(QStringLiteral("extraAction"));
    // Finding the button under the card means it has joined the card's widget tree, so it is
    // destroyed with the card and the test must not delete it.
    ParentCentreLessonCard card(lessonOn(kNow.date()), kNow, false, nullptr, {extra});
    EXPECT_EQ(card.findChild<QPushButton*>(QStringLiteral("extraAction")), extra);
}

TEST_F(ScheduleComponents, EmptyWeekTilesKeysAndSelection) {
    const QDate start(2025, 3, 3);
    // The outer optional tells whether the callback ran, the inner one what it passed. A set outer
    // value holding nullopt means "show the whole week".
    std::optional<std::optional<QDate>> chosen;
    auto onSelect = [&](std::optional<QDate> d) { chosen = d; };

    ParentScheduleWeek week(start, kNow, std::nullopt, {}, onSelect, QStringLiteral("lessons"));
    EXPECT_EQ(week.findChild<QPushButton*>(QStringLiteral("showWeek")), nullptr);
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        auto* tile = week.findChild<QPushButton*>(QStringLiteral("calendar-day-") +
                                                  day.toString(Qt::ISODate));
        ASSERT_NE(tile, nullptr) << i;
        // A day without a lesson count ends in a dot where a counted day ends in its number.
        EXPECT_TRUE(tile->text().endsWith(QStringLiteral("·")));
        EXPECT_FALSE(tile->isChecked());
    }
    week.findChild<QPushButton*>(QStringLiteral("calendar-day-2025-03-05"))->click();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDate(2025, 3, 5));

    ParentScheduleWeek filtered(start, kNow, QDate(2025, 3, 5), {}, onSelect,
                                QStringLiteral("lessons"));
    auto* selected = filtered.findChild<QPushButton*>(QStringLiteral("calendar-day-2025-03-05"));
    EXPECT_TRUE(selected->isChecked());
    // Cleared before each click, so that a value afterwards can only come from that click.
    // Clicking the selected 5 March tile again must pass nullopt, not the same date.
    chosen.reset();
    selected->click();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());

    chosen.reset();
    auto* showWeek = filtered.findChild<QPushButton*>(QStringLiteral("showWeek"));
    ASSERT_NE(showWeek, nullptr);
    showWeek->click();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());
}

// The caller's unit is appended as it stands, with no singular form: a count of 1 reads "1
// lessons".
TEST_F(ScheduleComponents, SpokenLabelsUseTheUnitUnchanged) {
    const QDate start(2025, 3, 3);
    ParentScheduleWeek week(start, kNow, std::nullopt, {{"2025-03-04", 1}, {"2025-03-06", 2}},
                            nullptr, QStringLiteral("lessons"));
    auto tile = [&](const char* iso) {
        return week.findChild<QPushButton*>(QStringLiteral("calendar-day-") +
                                            QString::fromLatin1(iso));
    };
    EXPECT_EQ(tile("2025-03-04")->accessibleName(), QStringLiteral("Tuesday 4 March, 1 lessons"));
    EXPECT_EQ(tile("2025-03-06")->accessibleName(), QStringLiteral("Thursday 6 March, 2 lessons"));
    // The tile stacks weekday, day number and count on separate lines, so 4 March with one lesson
    // starts with "Tue", then "4", and ends with "1".
    EXPECT_TRUE(tile("2025-03-04")->text().endsWith(QStringLiteral("\n1")));
    EXPECT_TRUE(tile("2025-03-04")->text().startsWith(QStringLiteral("Tue\n4")));
    // "Today" is the centre's date handed in, whatever the device's date.
    const QString gold = QColor::fromRgba(arcade::space::kGold).name();
    // Only i = 1, which is 4 March, may carry the gold border; the other six tiles must lack it.
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(week.findChild<QPushButton*>(QStringLiteral("calendar-day-") +
                                               day.toString(Qt::ISODate))
                      ->styleSheet()
                      .contains(QStringLiteral("solid ") + gold),
                  day == kNow.date());
    }
}

TEST_F(ScheduleComponents, FollowTheInterfaceLanguageOfTheirParent) {
    // Whatever the default locale, an Afrikaans page shows Afrikaans words and dates.
    QWidget page;
    // Set before the card and the week are created with this page as parent, so the language is
    // already there when they build their texts.
    ui::opensInLanguage(&page, QStringLiteral("af"));
    ParentCentreLesson l = lessonOn(kNow.date());
    // No request status is given, yet the lesson is still expected to show as marked attending.
    l.requestType = QStringLiteral("attending");
    auto* card = new ParentCentreLessonCard(
        l, kNow, false, [](const QString&) {}, {}, &page);
    const QLocale af(QLocale::Afrikaans, QLocale::SouthAfrica);
    EXPECT_EQ(labelText(*card, "statusTag"), QStringLiteral("By jou sentrum"));
    EXPECT_EQ(labelText(*card, "todayTag"), QStringLiteral("VANDAG"));
    // The expected date comes from QLocale with the same pattern, so the test does not depend on
    // how Qt spells Afrikaans names.
    EXPECT_EQ(labelText(*card, "lessonDate"),
              af.toString(kNow.date(), QStringLiteral("dddd, d MMMM")));
    EXPECT_EQ(labelText(*card, "responseLabel"), QStringLiteral("Jy het aangedui: sal bywoon"));
    EXPECT_EQ(labelText(*card, "roomName"), QStringLiteral("Lokaal · Blue"));
    EXPECT_TRUE(card->findChild<QPushButton*>(QStringLiteral("homeLessonButton"))
                    ->text()
                    .endsWith(QStringLiteral("Vra ’n tuisles aan")));

    // A selected day is passed because the "showWeek" button exists only while a day is chosen.
    auto* week =
        new ParentScheduleWeek(QDate(2025, 3, 3), kNow, QDate(2025, 3, 4), {{"2025-03-04", 1}},
                               nullptr, QStringLiteral("lesse"), &page);
    auto* tile = week->findChild<QPushButton*>(QStringLiteral("calendar-day-2025-03-04"));
    EXPECT_EQ(tile->accessibleName(),
              af.toString(QDate(2025, 3, 4), QStringLiteral("dddd d MMMM")) +
                  QStringLiteral(", 1 lesse"));
    EXPECT_TRUE(tile->text().startsWith(af.toString(QDate(2025, 3, 4), QStringLiteral("ddd"))));
    EXPECT_EQ(week->findChild<QPushButton*>(QStringLiteral("showWeek"))->text(),
              QStringLiteral("Wys week"));
    EXPECT_EQ(labelText(*week, "weekHeading"), QStringLiteral("JOU WEEK"));
}

TEST_F(ScheduleComponents, HeaderShowsItsThreeTexts) {
    ParentScheduleHeader header(QStringLiteral("Kiran’s schedule"), QStringLiteral("Riverside"),
                                QStringLiteral("Your centre’s class times. Tap a day to filter."));
    EXPECT_EQ(labelText(header, "scheduleTitle"), QStringLiteral("Kiran’s schedule"));
    EXPECT_EQ(labelText(header, "scheduleSubtitle"), QStringLiteral("Riverside"));
    EXPECT_EQ(labelText(header, "scheduleDescription"),
              QStringLiteral("Your centre’s class times. Tap a day to filter."));
}

} // namespace
} // namespace tessaly::test
