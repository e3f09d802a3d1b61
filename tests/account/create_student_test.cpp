/*
 * Drives CreateStudentScreen through its named widgets and checks what a save leaves in the local
 * tables and in the sync_queue outbox. Tests open the screen, fill in fields, press save and wait
 * until the screen either emits created or shows a notice. The created results collect in the
 * fixture, which lets the save helper tell a new success from an earlier one. The cases cover
 * refused input, the date picker, default values, the guardian link, a retry after a failed step
 * and the exact outbox rows.
 */
#include "app/screens/account/account_screens.h"
#include "app/screens/account/create_student_screen.h"
#include "app/ui/snack_bar.h"
#include "tests/account/learner_screens_fixture.h"
#include "tests/support/widget_harness.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using namespace tessaly;
using screens::CreateStudentOptions;
using screens::CreateStudentScreen;
using test::runTask;

namespace {

// Shared helpers for the tests below. Those that use ASSERT return only from themselves on a
// failure, so the calling test carries on with its next statement.
class CreateStudent : public test::LearnerScreensFixture {
protected:
    std::unique_ptr<test::WidgetHarness> open(CreateStudentOptions options) {
        auto* screen = new CreateStudentScreen(services, std::move(options));
        // Connected before the harness takes the screen, so no early signal is missed. The lambda
        // writes into the fixture, which outlives the harness because that is local to a test
        // body.
        QObject::connect(screen, &CreateStudentScreen::created,
                         [this](const QVariantMap& result) { results.append(result); });
        return std::make_unique<test::WidgetHarness>(screen);
    }
    // An unchecked cast, valid only for a harness that was built around a CreateStudentScreen.
    static CreateStudentScreen* screenOf(const test::WidgetHarness& h) {
        return static_cast<CreateStudentScreen*>(h.widget());
    }
    // Opens the picker, picks the date and confirms.
    static void pickBirthDate(test::WidgetHarness& h, QDate date) {
        ASSERT_TRUE(h.click(QStringLiteral("create-student-birth-date")));
        auto* calendar = h.find<QCalendarWidget>(QStringLiteral("create-student-calendar"));
        ASSERT_NE(calendar, nullptr);
        calendar->setSelectedDate(date);
        h.find<QPushButton>(QStringLiteral("create-student-date-ok"))->click();
        // Lets the event loop handle the closing of the picker before the test looks at the screen
        // again.
        test::pump(0);
    }
    static void choose(test::WidgetHarness& h, const char* box, const QString& value) {
        auto* combo = h.find<QComboBox>(QString::fromLatin1(box));
        ASSERT_NE(combo, nullptr);
        // Looks up the item's data, not its visible text. findData gives -1 for an unknown value,
        // and setting that index would silently clear the selection, so the assert stops first.
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        combo->setCurrentIndex(index);
    }
    // An empty string means that there is no snack bar or that it shows no text; save relies on
    // this to tell when a message has arrived.
    static QString notice(const test::WidgetHarness& h) {
        auto* bar = h.find<ui::SnackBarHost>(QStringLiteral("snack-bar"));
        return bar ? bar->currentText() : QString();
    }
    // Presses save and waits until the screen closes or says why not.
    void save(test::WidgetHarness& h) {
        // Results pile up over several saves in one test, so success means more than before, not
        // simply one. The other way out needs a notice, and one left over from an earlier save
        // would satisfy it too.
        const int before = int(results.size());
        ASSERT_TRUE(h.click(QStringLiteral("create-student-save")));
        ASSERT_TRUE(test::waitUntil([&] {
            return results.size() > before || (!screenOf(h)->saving() && !notice(h).isEmpty());
        }));
    }
    // For tests that expect exactly one learner in the table. It uses EXPECT because ASSERT cannot
    // be used in a function that returns a value; an empty table gives an empty map.
    QVariantMap learner() {
        const auto all = rows(QStringLiteral("SELECT * FROM students"));
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? QVariantMap() : all.first();
    }
    // Payloads of one operation, oldest first by creation time.
    QList<Json> outboxPayloads(const QString& op) {
        QList<Json> out;
        for (const auto& row : rows(QStringLiteral("SELECT payload_json FROM sync_queue WHERE op = "
                                                   "? ORDER BY created_at"),
                                    {op}))
            out.append(*json::parse(row.value(QStringLiteral("payload_json")).toString().toUtf8()));
        return out;
    }

    // One entry per created signal, in order. It starts empty for each test but is kept between
    // the cases of a loop inside a test.
    QList<QVariantMap> results;
};

// The options with only the centre filled in, so everything else on the screen shows its default.
CreateStudentOptions fromRoute() {
    CreateStudentOptions o;
    o.franchiseId = QStringLiteral("centre-9");
    return o;
}

} // namespace

// Each case lacks exactly one required field. The name of three spaces shows that blank text
// counts as missing, and the harness is rebuilt for each case so that no input carries over.
TEST_F(CreateStudent, MissingRequiredFieldsWriteNothing) {
    struct Case {
        const char* name;
        QString fullName;
        bool pickDate;
        QString centre;
    };
    const Case cases[] = {
        {"no birth date", QStringLiteral("Ana"), false, QStringLiteral("centre-9")},
        {"blank name", QStringLiteral("   "), true, QStringLiteral("centre-9")},
        {"no centre", QStringLiteral("Ana"), true, QString()},
    };
    for (const Case& c : cases) {
        CreateStudentOptions o;
        o.franchiseId = c.centre;
        auto h = open(o);
        h->find<QLineEdit>(QStringLiteral("create-student-name"))->setText(c.fullName);
        if (c.pickDate)
            pickBirthDate(*h, QDate(2016, 3, 4));
        save(*h);
        EXPECT_EQ(notice(*h), u"Please fill all required fields") << c.name;
        // The inline error belongs to the name alone: visible for the blank name, hidden for the
        // missing date and the missing centre.
        EXPECT_EQ(h->find<QLabel>(QStringLiteral("create-student-name-error"))->isVisible(),
                  c.fullName.trimmed().isEmpty())
            << c.name;
    }
    // Checked once after the loop, which is enough because a write by any of the three cases would
    // remain and be counted.
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM students")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM sync_queue")).toInt(), 0);
}

// Follows the picker through a cancel, a confirm and a reopening, and checks the button text and
// the stored date after each step.
TEST_F(CreateStudent, DatePickerRangeStartAndCancel) {
    auto h = open(fromRoute());
    auto* button = h->find<QPushButton>(QStringLiteral("create-student-birth-date"));
    EXPECT_EQ(button->text(), u"Pick Birth Date");
    ASSERT_TRUE(h->click(QStringLiteral("create-student-birth-date")));
    auto* calendar = h->find<QCalendarWidget>(QStringLiteral("create-student-calendar"));
    ASSERT_NE(calendar, nullptr);
    // With no date chosen yet, the calendar starts at 1 January 2015 inside a range that runs from
    // 2000 to today.
    EXPECT_EQ(calendar->selectedDate(), QDate(2015, 1, 1));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    // Selects a date before cancelling, so the check below shows that a selection alone does not
    // reach the screen.
    calendar->setSelectedDate(QDate(2011, 2, 3));
    h->find<QPushButton>(QStringLiteral("create-student-date-cancel"))->click();
    test::pump(0);
    EXPECT_EQ(screenOf(*h)->birthDate(), std::nullopt) << "a cancelled picker changes nothing";
    EXPECT_EQ(button->text(), u"Pick Birth Date");

    pickBirthDate(*h, QDate(2012, 7, 9));
    EXPECT_EQ(button->text(), u"Birth Date: 2012-07-09");
    ASSERT_TRUE(h->click(QStringLiteral("create-student-birth-date")));
    // Looked up again after reopening, because the earlier pointer belongs to a picker that has
    // since been closed.
    calendar = h->find<QCalendarWidget>(QStringLiteral("create-student-calendar"));
    EXPECT_EQ(calendar->selectedDate(), QDate(2012, 7, 9)) << "reopens at the picked date";
}

// Creates the screen through the registry with route arguments instead of the fixture's open
// helper, so the passing of franchiseId and the service lookup are exercised as well.
TEST_F(CreateStudent, FromTheRouteStoresAnAcceptedLearnerWithItsDefaultsAndSettingsRows) {
    // Offers more files than should be used. The checks expect Zoo from the grade R folder and not
    // Cat from LEVEL1, and DE1 and not P2 for perception spelling.
    test::AssetFolder assets({"assets/LEVELR/Zoo.SPL", "assets/LEVEL1/Cat.SPL",
                              "assets/PERSEP/Preading/ML52.txt", "assets/PERSEP/Pspelling/P2.spl",
                              "assets/PERSEP/Pspelling/DE1.spl"});
    ui::ScreenRegistry registry;
    screens::registerAccountScreens(registry);
    ui::ScreenServices screenServices;
    screenServices.put(screens::kLearnerScreenServices, services);
    const ui::ScreenContext context{nullptr, nullptr, &screenServices};
    // qobject_cast yields null if the factory returns a different widget type, which the assert
    // below catches.
    auto* screen =
        qobject_cast<CreateStudentScreen*>((*registry.find(QStringLiteral("CreateStudentScreen")))(
            context, {{QStringLiteral("franchiseId"), QStringLiteral("centre-9")}}));
    ASSERT_NE(screen, nullptr);
    QObject::connect(screen, &CreateStudentScreen::created,
                     [this](const QVariantMap& r) { results.append(r); });
    test::WidgetHarness h(screen);
    // The approval box is absent because the route arguments do not ask for it; the guardian test
    // sets offerCentreApproval and finds it.
    EXPECT_EQ(h.find<QCheckBox>(QStringLiteral("create-student-approval")), nullptr);
    EXPECT_EQ(screen->grade(), u"R");
    EXPECT_EQ(screen->language(), u"English");
    EXPECT_EQ(screen->avatar(), u"assets/images/lumarok/vessa.png");
    EXPECT_EQ(h.find<QComboBox>(QStringLiteral("create-student-grade"))->count(), 13);

    // The surrounding spaces must be gone in the stored row, which is expected to hold "Ana Dube".
    h.find<QLineEdit>(QStringLiteral("create-student-name"))
        ->setText(QStringLiteral("  Ana Dube "));
    pickBirthDate(h, QDate(2016, 3, 4));
    save(h);
    ASSERT_EQ(results.size(), 1) << notice(h).toStdString();
    // The slug is generated, so only its prefix can be fixed here; the row checks then compare
    // against the value the signal reported.
    const QString slug = results.first().value(QStringLiteral("slug")).toString();
    EXPECT_TRUE(slug.startsWith(QStringLiteral("new_student_"))) << slug.toStdString();
    EXPECT_EQ(results.first().value(QStringLiteral("franchiseId")).toString(), u"centre-9");

    const QVariantMap row = learner();
    // Column by column, the row a learner gets when only name and birth date are entered. The date
    // is stored with a midnight time, and parent_id is -1 because no guardian was given.
    const std::pair<const char*, QVariant> expected[] = {
        {"slug", slug},
        {"studentNumber", slug},
        {"name", QStringLiteral("Ana Dube")},
        {"franchise_id", QStringLiteral("centre-9")},
        {"status", QStringLiteral("accepted")},
        {"parent_id", -1},
        {"school_grade", QStringLiteral("R")},
        {"online_level", QStringLiteral("R")},
        {"learning_language", QStringLiteral("English")},
        {"online_language", QStringLiteral("English")},
        {"birth_date", QStringLiteral("2016-03-04T00:00:00.000")},
        {"avatar", QStringLiteral("assets/images/lumarok/vessa.png")},
        {"online_access", 0},
        {"online_story", QStringLiteral("Zoo")},
        {"online_reading_speed", QStringLiteral("0")},
        {"online_reading_method", QStringLiteral("full")},
        {"online_spelling_speed", QStringLiteral("2000")},
        {"online_percep_reading", QStringLiteral("ML52")},
        {"online_percep_reading_speed", QStringLiteral("0")},
        {"online_percep_reading_method", QStringLiteral("full")},
        {"online_percep_spelling", QStringLiteral("DE1")},
        {"online_percep_spelling_speed", QStringLiteral("250")},
        {"online_percep_spelling_adv", QStringLiteral("DE1")},
        {"online_percep_spelling_adv_speed", QStringLiteral("50")},
    };
    // Compared as text, so a number and its string form count as equal: -1 matches "-1" whichever
    // type the column returns.
    for (const auto& [column, want] : expected)
        EXPECT_EQ(row.value(QString::fromLatin1(column)).toString(), want.toString()) << column;

    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM catchup_requests")).toInt(), 0)
        << "not online: no home lesson";
    // The database mirrors its snapshot with a row of its own first; the outbox lets the
    // screen's newer settings row of the same learner and scope replace that pending one.
    const auto settings = outboxPayloads(sync::ops::kSaveStudentSettings);
    ASSERT_EQ(settings.size(), 1);
    // The local settings table must also hold a single row for the learner, matching the single
    // queued payload.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM student_settings WHERE student_slug = ?"),
                    {slug})
                  .toInt(),
              1);
    // Picks the payload by a key that the screen's row carries. If none has it, the search returns
    // the end and the assert stops before it is dereferenced.
    const auto screenRow = std::find_if(settings.begin(), settings.end(), [](const Json& p) {
        return p.contains("percepReadingFile");
    });
    ASSERT_NE(screenRow, settings.end());
    QStringList keys;
    for (auto it = screenRow->begin(); it != screenRow->end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // Pins the order of the keys as well as their names; the list is not alphabetical, so a
    // reordering in the payload fails here.
    EXPECT_EQ(keys, (QStringList{"name", "avatar", "school_grade", "birth_date", "language",
                                 "level", "online_access", "story", "percepReadingFile",
                                 "percepSpellingFile", "percepSpellingAdvFile", "_syncScope"}));
    EXPECT_EQ((*screenRow)["_syncScope"], json::toStd(test::kScope));
    EXPECT_EQ((*screenRow)["level"], "R");
    EXPECT_EQ((*screenRow)["online_access"], 0);
    // One file choice is queued, the advanced perception spelling one. Its speed is the number 50
    // here, while the learner's row is compared as the text "50".
    const auto files = outboxPayloads(sync::ops::kSaveSelectedFile);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first()["feature"], "percept_spelling_adv");
    EXPECT_EQ(files.first()["fileName"], "DE1");
    EXPECT_EQ(files.first()["speedMs"], 50);
    EXPECT_EQ(
        value(QStringLiteral("SELECT file_name FROM selected_files WHERE student_slug = ?"), {slug})
            .toString(),
        u"DE1");
}

// Saves a learner for an existing guardian and checks four effects: the learner's row, the
// guardian's centre, the sibling's centre and status, and the home lesson.
TEST_F(CreateStudent, ForAGuardianLinksTheCentreAndAssignsAHomeLesson) {
    // Holds both Afrikaans and English files for the grade. The learner is Afrikaans, so Maan from
    // VLAK7 and DA1 are expected, not Dog or DE2. Maan comes before Son by name although it is
    // listed after it.
    test::AssetFolder assets({"assets/VLAK7/Son.SPL", "assets/VLAK7/Maan.SPL",
                              "assets/LEVEL7/Dog.SPL", "assets/PERSEP/Pspelling/DA1.spl",
                              "assets/PERSEP/Pspelling/DE2.spl"});
    // The guardian and the sibling start with franchise_id -1 and the sibling as accepted, so the
    // change to centre-9 and pending can only come from saving the new learner.
    tmp.exec(QStringLiteral("INSERT INTO parents (id, name, franchise_id) VALUES (4, 'Mo', -1)"));
    tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                            "learning_language, parent_id, franchise_id, status) VALUES ('sib', "
                            "'sib', 'Sib', '3', 'English', 4, -1, 'accepted')"));
    struct Case {
        const char* name;
        bool untickApproval;
        bool online;
        const char* status;
    };
    // The link moves every learner of the guardian to the centre as pending, so the new one
    // ends pending even with the box cleared.
    const Case cases[] = {{"approval ticked, online", false, true, "pending"},
                          {"approval cleared, at the centre", true, false, "pending"}};
    for (const Case& c : cases) {
        // Removes the previous case's learner and lessons but keeps the sibling. The guardian and
        // the sibling are not reset, so the second case starts with both already linked.
        tmp.exec(QStringLiteral("DELETE FROM students WHERE slug != 'sib'"));
        tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
        CreateStudentOptions o = fromRoute();
        o.parentId = 4;
        o.offerCentreApproval = true;
        o.screenName = QStringLiteral("Lindi");
        // Given as a language code; the combo box must show it as Afrikaans and the row must store
        // that full name.
        o.language = QStringLiteral("afr");
        o.avatar = QStringLiteral("assets/images/other.png");
        auto h = open(o);
        auto* approval = h->find<QCheckBox>(QStringLiteral("create-student-approval"));
        ASSERT_NE(approval, nullptr);
        EXPECT_TRUE(approval->isChecked());
        EXPECT_EQ(h->find<QComboBox>(QStringLiteral("create-student-language"))->currentText(),
                  u"Afrikaans");
        EXPECT_EQ(h->find<QLineEdit>(QStringLiteral("create-student-name"))->text(), u"Lindi");
        EXPECT_EQ(screenOf(*h)->avatar(), u"assets/images/other.png");
        if (c.untickApproval)
            approval->setChecked(false);
        h->find<QCheckBox>(QStringLiteral("create-student-online"))->setChecked(c.online);
        choose(*h, "create-student-grade", QStringLiteral("7"));
        pickBirthDate(*h, QDate(2014, 12, 31));
        // The first case's result is still in the list, so the second must grow it from 1 to 2.
        const int before = int(results.size());
        save(*h);
        ASSERT_EQ(results.size(), before + 1) << c.name << ": " << notice(*h).toStdString();
        const QString slug = results.last().value(QStringLiteral("slug")).toString();

        const auto row = rows(QStringLiteral("SELECT * FROM students WHERE slug = ?"), {slug});
        ASSERT_EQ(row.size(), 1) << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("status")).toString(), QString::fromLatin1(c.status))
            << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("parent_id")).toInt(), 4) << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("school_grade")).toString(), u"7") << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("online_level")).toString(), u"7") << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("learning_language")).toString(), u"Afrikaans")
            << c.name;
        // ML51 is expected for perception reading below although the asset folder holds no reading
        // file, so it cannot have come from a listing.
        EXPECT_EQ(row[0].value(QStringLiteral("online_story")).toString(), u"Maan") << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("online_percep_reading")).toString(), u"ML51")
            << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("online_percep_spelling_adv")).toString(), u"DA1")
            << c.name;
        EXPECT_EQ(row[0].value(QStringLiteral("online_access")).toInt(), c.online ? 1 : 0);
        EXPECT_EQ(value(QStringLiteral("SELECT franchise_id FROM parents WHERE id = 4")).toString(),
                  u"centre-9")
            << c.name;
        // Joins both columns into one string, so a single comparison covers the sibling's centre
        // and status.
        EXPECT_EQ(value(QStringLiteral("SELECT franchise_id || '/' || status FROM students WHERE "
                                       "slug = 'sib'"))
                      .toString(),
                  u"centre-9/pending")
            << c.name;

        // A lesson exists only for an online learner. It is dated today, takes the slot "Online"
        // and is already assigned to the parent to do at home.
        const auto lessons = rows(QStringLiteral("SELECT * FROM catchup_requests"));
        ASSERT_EQ(lessons.size(), c.online ? 1 : 0) << c.name;
        if (c.online) {
            const QVariantMap& l = lessons.first();
            EXPECT_EQ(l.value(QStringLiteral("day")).toString(),
                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            EXPECT_EQ(l.value(QStringLiteral("slot")).toString(), u"Online");
            EXPECT_EQ(l.value(QStringLiteral("student_slug")).toString(), slug);
            EXPECT_EQ(l.value(QStringLiteral("franchise_id")).toString(), u"centre-9");
            EXPECT_EQ(l.value(QStringLiteral("target")).toString(), u"home");
            EXPECT_EQ(l.value(QStringLiteral("status")).toString(), u"assigned");
            EXPECT_EQ(l.value(QStringLiteral("is_do_at_home")).toInt(), 1);
            EXPECT_EQ(l.value(QStringLiteral("assigned_to_parent")).toInt(), 1);
        }
    }
}

// Makes a late step of the save fail, then repeats the save on the same open screen.
TEST_F(CreateStudent, AFailedStepKeepsTheScreenOpenAndTheRetryReusesItsSlug) {
    test::AssetFolder assets({"assets/LEVEL3/Hen.SPL"});
    // The trigger aborts each insert into catchup_requests. Ticking online below is what makes the
    // save try to write a lesson and so run into it.
    tmp.exec(QStringLiteral("CREATE TRIGGER refuse_catchup BEFORE INSERT ON catchup_requests "
                            "BEGIN SELECT RAISE(ABORT, 'catch-up refused'); END"));
    auto h = open(fromRoute());
    h->find<QLineEdit>(QStringLiteral("create-student-name"))->setText(QStringLiteral("Ana"));
    h->find<QCheckBox>(QStringLiteral("create-student-online"))->setChecked(true);
    choose(*h, "create-student-grade", QStringLiteral("3"));
    pickBirthDate(*h, QDate(2017, 1, 1));
    save(*h);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(notice(*h).startsWith(QStringLiteral("Save failed: "))) << notice(*h).toStdString();
    EXPECT_TRUE(h->find<QPushButton>(QStringLiteral("create-student-save"))->isEnabled());
    // The learner's row is already there after the failed save, and learner() also checks that it
    // is the only one. Its slug is kept to compare with the retry.
    const QString firstSlug = learner().value(QStringLiteral("slug")).toString();

    tmp.exec(QStringLiteral("DROP TRIGGER refuse_catchup"));
    // Without this, the wait in save could end on the old failure message before the retry has
    // finished.
    h->find<ui::SnackBarHost>(QStringLiteral("snack-bar"))->clearNotices();
    save(*h);
    ASSERT_EQ(results.size(), 1) << notice(*h).toStdString();
    // The same slug, together with the single row that learner() expects below, shows that the
    // retry continued with the first learner instead of adding a second.
    EXPECT_EQ(results.first().value(QStringLiteral("slug")).toString(), firstSlug);
    EXPECT_EQ(learner().value(QStringLiteral("online_story")).toString(), u"Hen");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM catchup_requests")).toInt(), 1);
}

// Checks the complete content of the outbox after one plain save, so an extra row of any operation
// makes the test fail.
TEST_F(CreateStudent, ACreatedLearnerLeavesOnlyTheOutboxsOwnRows) {
    test::AssetFolder assets({"assets/LEVELR/Zoo.SPL", "assets/PERSEP/Pspelling/DE1.spl"});
    auto h = open(fromRoute());
    h->find<QLineEdit>(QStringLiteral("create-student-name"))->setText(QStringLiteral("Ana"));
    pickBirthDate(*h, QDate(2017, 1, 1));
    save(*h);
    ASSERT_EQ(results.size(), 1) << notice(*h).toStdString();
    test::pump(5);
    const QString slug = results.first().value(QStringLiteral("slug")).toString();
    // The database's settings mirror was replaced by the screen's newer row of the same scope;
    // every row has the outbox's id: time, scope, operation and entity.
    const QString stamp =
        QString::fromUtf8(QUrl::toPercentEncoding(test::kScope, QByteArrayLiteral("!~*'()")));
    QStringList got;
    for (const auto& row : rows(QStringLiteral("SELECT id, op, entity_type, entity_id, status FROM "
                                               "sync_queue ORDER BY op"))) {
        const QString id = row.value(QStringLiteral("id")).toString();
        // An id reads number, scope, operation, entity, joined by underscores. The known tail is
        // built first because the parts contain underscores themselves, so splitting the id would
        // be ambiguous.
        const QString tail = QStringLiteral("_") + stamp + QStringLiteral("_") +
                             row.value(QStringLiteral("op")).toString() + QStringLiteral("_") +
                             row.value(QStringLiteral("entity_id")).toString();
        EXPECT_TRUE(id.endsWith(tail)) << id.toStdString();
        bool micros = false;
        // What remains before the tail must be a whole number; toLongLong reports failure for an
        // empty string or any other character.
        id.left(id.size() - tail.size()).toLongLong(&micros);
        EXPECT_TRUE(micros) << id.toStdString();
        got.append(row.value(QStringLiteral("op")).toString() + u' ' +
                   row.value(QStringLiteral("entity_type")).toString() + u' ' +
                   row.value(QStringLiteral("entity_id")).toString() + u' ' +
                   row.value(QStringLiteral("status")).toString());
    }
    // The query sorts by operation, and SAVE_SELECTED_FILE comes before SAVE_STUDENT_SETTINGS, so
    // the order is fixed whichever row was written first. Both rows must still be pending.
    EXPECT_EQ(got, (QStringList{QStringLiteral("SAVE_SELECTED_FILE selected_file ") + slug +
                                    QStringLiteral(":percept_spelling_adv pending"),
                                QStringLiteral("SAVE_STUDENT_SETTINGS student ") + slug +
                                    QStringLiteral(" pending")}));
}
