#include "app/core/async.h"
#include "app/features/centre_schedule/fridge_roster.h"
#include "app/features/documents/pdf_pages.h"
#include "tests/fridge_roster/fridge_roster_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using namespace centre_schedule;

QByteArray roster(RosterFixture& f, const ParentScheduleBranding& branding,
                  const QHash<QString, QList<ParentCentreLesson>>& lessons,
                  const QList<ParentScheduleStudent>& students) {
    return runTask(buildParentFridgeRoster(branding, QStringLiteral("Riverside Reading"), lessons,
                                           students, kRosterWeek, f.sources()));
}

int count(const QString& text, const QString& word) {
    return int(text.count(word));
}

TEST(FridgeRoster, DocumentInformationFontsAndDayRows) {
    RosterFixture f;
    f.codes.insert(QStringLiteral("ava"), {QStringLiteral("FIRST_LESSON"),
                                           QStringLiteral("STREAK_3"), QStringLiteral("NOPE")});
    const QHash<QString, QList<ParentCentreLesson>> lessons{
        {QStringLiteral("ava"),
         {rosterLesson(QStringLiteral("ava"), 1, QStringLiteral("08:15")),
          rosterLesson(QStringLiteral("ava"), 3, QStringLiteral("15:30"), QStringLiteral("Room B"),
                       {}, QStringLiteral("HOME"))}},
    };
    const PdfOnDisk pdf(roster(f, rosterBranding(QStringLiteral("012 345 6789")), lessons,
                               {rosterStudent(QStringLiteral("ava"), QStringLiteral("Ava")),
                                rosterStudent(QStringLiteral("ben"), QString(),
                                              QStringLiteral("/nowhere/ben.png"))}),
                        QStringLiteral("one-page.pdf"));

    const QString info = pdf.info();
    EXPECT_EQ(pdf.pageSize(), QStringLiteral("595.28 x 841.89")) << info.toStdString();
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Our reading week\\n"))))
        << info.toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Author:\\s+Riverside Reading\\n"))))
        << info.toStdString();

    // One face per font file, every one embedded.
    const QStringList fontRows = pdf.fonts().split(QLatin1Char('\n')).mid(2);
    QStringList faces;
    for (const QString& row : fontRows) {
        if (row.trimmed().isEmpty())
            continue;
        const QStringList cells = row.simplified().split(QLatin1Char(' '));
        faces << cells.first().section(QLatin1Char('+'), 1);
        EXPECT_TRUE(
            row.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+(yes|no)\\s+\\d"))))
            << row.toStdString();
    }
    faces.removeDuplicates();
    faces.sort();
    EXPECT_EQ(faces.size(), 3) << faces.join(u',').toStdString();

    const QString text = pdf.flatText();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"})
        EXPECT_TRUE(text.contains(QLatin1String(day))) << day;
    EXPECT_FALSE(text.contains(QStringLiteral("Saturday")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sunday")));
    EXPECT_TRUE(text.contains(QStringLiteral("08:15")));
    EXPECT_TRUE(text.contains(QStringLiteral("Room A")));
    // A lesson at home says so, not the room it names.
    EXPECT_TRUE(text.contains(QStringLiteral("At home")));
    EXPECT_FALSE(text.contains(QStringLiteral("Room B")));
    // Ava's three empty weekdays and Ben's five.
    EXPECT_EQ(count(text, QStringLiteral("—")), 8);
    // The earned badges in list order; an unknown code prints nothing; none: the placeholder.
    EXPECT_LT(text.indexOf(QStringLiteral("First Mission")),
              text.indexOf(QStringLiteral("3-Day Streak")));
    EXPECT_EQ(count(text, QStringLiteral("My next adventure starts here!")), 1);
    // Ben has neither a name nor a picture.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)\\?(\\s|$)"))));
    EXPECT_TRUE(text.contains(QStringLiteral("012 345 6789")));
    EXPECT_FALSE(text.contains(QLatin1Char('|')));
    EXPECT_TRUE(text.contains(QStringLiteral("Ready, set, read!")));
}

TEST(FridgeRoster, ContactLines) {
    struct Case {
        const char* name;
        ParentScheduleBranding branding;
        QString line; // empty: none beyond the centre name
    };
    ParentScheduleBranding full =
        rosterBranding(QStringLiteral("012 345 6789"), QStringLiteral("hello@riverside.example"));
    full.address = QStringLiteral("1 River Road, Pretoria");
    full.website = QStringLiteral("www.riverside.example");
    const Case cases[] = {
        {"nothing but the name", rosterBranding(), {}},
        {"e-mail alone", rosterBranding({}, QStringLiteral("hello@riverside.example")),
         QStringLiteral("hello@riverside.example")},
        {"phone and e-mail", full, QStringLiteral("012 345 6789 | hello@riverside.example")},
    };
    for (const Case& c : cases) {
        RosterFixture f;
        const PdfOnDisk pdf(roster(f, c.branding, {},
                                   {rosterStudent(QStringLiteral("ava"), QStringLiteral("Ava"))}));
        const QString text = pdf.flatText();
        EXPECT_EQ(pdf.pages(), 1) << c.name;
        if (c.line.isEmpty()) {
            EXPECT_FALSE(text.contains(QLatin1Char('|'))) << c.name;
            EXPECT_FALSE(text.contains(QLatin1Char('@'))) << c.name;
        } else {
            EXPECT_TRUE(text.contains(c.line)) << c.name << "\n" << text.toStdString();
        }
        EXPECT_EQ(text.contains(QStringLiteral("1 River Road, Pretoria")),
                  !c.branding.address.isEmpty())
            << c.name;
        EXPECT_EQ(text.contains(QStringLiteral("www.riverside.example")),
                  !c.branding.website.isEmpty())
            << c.name;
    }
}

TEST(FridgeRoster, PagesOfThreeWithWeekendRowsOnlyWhereUsed) {
    RosterFixture f;
    QHash<QString, QList<ParentCentreLesson>> lessons;
    lessons.insert(QStringLiteral("a"),
                   {rosterLesson(QStringLiteral("a"), 6, QStringLiteral("09:00"))});
    for (const char* id : {"b", "c", "d"})
        lessons.insert(QLatin1String(id),
                       {rosterLesson(QLatin1String(id), 2, QStringLiteral("14:00"))});
    const PdfOnDisk pdf(roster(f, rosterBranding(), lessons,
                               {rosterStudent(QStringLiteral("a"), QStringLiteral("Amara")),
                                rosterStudent(QStringLiteral("b"), QStringLiteral("Bongani")),
                                rosterStudent(QStringLiteral("c"), QStringLiteral("Chloe")),
                                rosterStudent(QStringLiteral("d"), QStringLiteral("Dineo"))}),
                        QStringLiteral("two-pages.pdf"));
    ASSERT_EQ(pdf.pages(), 2);
    const QString first = pdf.flatText(1, 1);
    const QString second = pdf.flatText(2, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Saturday")));
    EXPECT_FALSE(first.contains(QStringLiteral("Sunday")));
    EXPECT_FALSE(second.contains(QStringLiteral("Saturday")));
    for (const char* name : {"Amara", "Bongani", "Chloe"}) {
        EXPECT_TRUE(first.contains(QLatin1String(name))) << name;
        EXPECT_FALSE(second.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(second.contains(QStringLiteral("Dineo")));
    EXPECT_EQ(count(second, QStringLiteral("14:00")), 1);
    // Both sheets carry the whole page: title to closing line.
    for (const QString& page : {first, second}) {
        EXPECT_TRUE(page.contains(QStringLiteral("Our reading week")));
        EXPECT_TRUE(page.contains(QStringLiteral("Ready, set, read!")));
    }
}

TEST(FridgeRoster, NoLearnersStillPrintsOnePage) {
    RosterFixture f;
    const PdfOnDisk pdf(roster(f, rosterBranding(), {}, {}));
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.flatText();
    EXPECT_TRUE(text.contains(QStringLiteral("LESSONS")));
    EXPECT_EQ(count(text, QStringLiteral("—")), 5);
}

TEST(FridgeRoster, WeekLessonsKeepOnePerBookingInOrder) {
    const QString s = QStringLiteral("ava");
    const QList<ParentCentreLesson> lessons{
        rosterLesson(s, 2, QStringLiteral("10:00")),
        rosterLesson(s, 2, QStringLiteral("9:00")),
        rosterLesson(s, 1, QStringLiteral("16:00")),
        rosterLesson(s, 2, QStringLiteral("10:00")), // the same booking again
        rosterLesson(s, 2, QStringLiteral("10:00"), QStringLiteral("Room C")),
        rosterLesson(s, 3, QStringLiteral("11:00"), QStringLiteral("Room A"),
                     QStringLiteral("Cancelled")),
        rosterLesson(s, 3, QStringLiteral("12:00"), QStringLiteral("Room A"),
                     QStringLiteral("CANCELED")),
        rosterLesson(s, 3, QStringLiteral("13:00"), QStringLiteral("Room A"),
                     QStringLiteral("Removed")),
        rosterLesson(s, 4, QStringLiteral("08:00"), QStringLiteral("Room A"),
                     QStringLiteral("completed")),
    };
    QList<ParentCentreLesson> outside{rosterLesson(s, 1, QStringLiteral("07:00")),
                                      rosterLesson(s, 1, QStringLiteral("07:30"))};
    outside[0].day = kRosterWeek.addDays(-1);
    outside[1].day = kRosterWeek.addDays(7);

    QStringList kept;
    for (const ParentCentreLesson& l : fridge::fridgeLessonsForWeek(lessons + outside, kRosterWeek))
        kept << QStringLiteral("%1 %2 %3").arg(l.day.dayOfWeek()).arg(l.slot, l.teachingSpaceName);
    EXPECT_EQ(kept, (QStringList{QStringLiteral("1 16:00 Room A"), QStringLiteral("2 9:00 Room A"),
                                 QStringLiteral("2 10:00 Room A"), QStringLiteral("2 10:00 Room C"),
                                 QStringLiteral("4 08:00 Room A")}));

    // And so on paper: the twice-booked lesson once, the cancelled ones not at all.
    RosterFixture f;
    const PdfOnDisk pdf(
        roster(f, rosterBranding(), {{s, lessons}}, {rosterStudent(s, QStringLiteral("Ava"))}));
    const QString text = pdf.flatText();
    EXPECT_EQ(count(text, QStringLiteral("10:00")), 2) << text.toStdString();
    for (const char* slot : {"11:00", "12:00", "13:00"})
        EXPECT_FALSE(text.contains(QLatin1String(slot))) << slot;
    EXPECT_LT(text.indexOf(QStringLiteral("9:00")), text.indexOf(QStringLiteral("10:00")));
}

const QByteArray kGreenSvg =
    "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
    "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>\n";

// Pure green pixels in the header's corner, where the logo sits; nothing else there is green.
int greenInHeader(const QImage& page) {
    int green = 0;
    for (int y = 20; y < 100 && y < page.height(); ++y)
        for (int x = 20; x < 100 && x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            green += c.green() > 230 && c.red() < 30 && c.blue() < 30;
        }
    return green;
}

TEST(FridgeRoster, LogoDrawnOnlyWhenItArrivesInTime) {
    struct Case {
        const char* name;
        FakeResponse answer;
        bool drawn;
    };
    FakeResponse held = FakeResponse::text(200, kGreenSvg);
    held.delayMs = 10000;
    const Case cases[] = {
        {"an SVG with its XML declaration", FakeResponse::text(200, kGreenSvg), true},
        {"a logo answering 404", FakeResponse::text(404, kGreenSvg), false},
        {"a logo server held ten seconds", held, false},
    };
    for (const Case& c : cases) {
        RosterFixture f;
        f.server.on(QStringLiteral("GET"), QStringLiteral("/logo.svg"), c.answer);
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes =
            roster(f, rosterBranding({}, {}, QStringLiteral("https://logo.test/logo.svg")), {},
                   {rosterStudent(QStringLiteral("ava"), QStringLiteral("Ava"))});
        const qint64 took = clock.elapsed();
        EXPECT_EQ(f.server.count(QStringLiteral("GET"), QStringLiteral("/logo.svg")), 1) << c.name;
        // The limit is two seconds; the bound leaves room for a slow machine.
        EXPECT_LT(took, 6000) << c.name;
        const PdfOnDisk pdf(bytes, QStringLiteral("logo.pdf"));
        const QImage page = firstPageImage(pdf);
        ASSERT_FALSE(page.isNull()) << c.name;
        if (c.drawn)
            EXPECT_GT(greenInHeader(page), 600) << c.name;
        else
            EXPECT_EQ(greenInHeader(page), 0) << c.name;
    }
}

TEST(FridgeRoster, ImageReferencesOutsideTheirPlacesAreRefused) {
    RosterFixture f;
    f.server.on(QStringLiteral("GET"), QStringLiteral("/logo.png"),
                FakeResponse::text(200, QByteArray("picture")));
    QFile inside(QDir(f.data.path()).filePath(QStringLiteral("avatar.png")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("own picture");
    inside.close();
    QTemporaryDir elsewhere;
    QFile outside(QDir(elsewhere.path()).filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("not yours");
    outside.close();
    const QString plainHttp = f.server.baseUrl() + QStringLiteral("/logo.png");

    struct Case {
        const char* name;
        QString reference;
        bool localFiles;
        QByteArray expected; // empty: refused
    };
    const Case cases[] = {
        {"an asset", QStringLiteral("assets/images/centre_badge.png"), false, "\x89PNG"},
        {"an asset path climbing out", QStringLiteral("assets/../../../etc/hostname"), true, {}},
        {"https without user info", QStringLiteral("https://logo.test/logo.png"), false, "picture"},
        {"https with user info",
         QStringLiteral("https://parent:secret@logo.test/logo.png"),
         false,
         {}},
        {"plain http", plainHttp, true, {}},
        {"a file in the data folder", inside.fileName(), true, "own picture"},
        {"the same file where no local file is read", inside.fileName(), false, {}},
        {"a file path from server data", outside.fileName(), true, {}},
        {"a climb out of the data folder",
         f.data.path() + QStringLiteral("/../") + QFileInfo(elsewhere.path()).fileName() +
             QStringLiteral("/secret.txt"),
         true,
         {}},
        {"a file address", QUrl::fromLocalFile(inside.fileName()).toString(), true, {}},
    };
    for (const Case& c : cases) {
        f.server.clearRequests();
        std::optional<QByteArray> got;
        try {
            got = runTask(fridge::_imageBytes(c.reference, f.sources(), c.localFiles));
        } catch (const std::exception&) {
            got.reset();
        }
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(got.has_value()) << c.name;
            EXPECT_TRUE(f.server.requests().isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_TRUE(got->startsWith(c.expected)) << c.name;
        }
    }
}

QCoro::Task<QSet<QString>> neverAnswers(QString) {
    co_await async::delay(std::chrono::seconds(20));
    co_return QSet<QString>{QStringLiteral("FIRST_LESSON")};
}

QCoro::Task<std::optional<QString>> failingAppearance(QString) {
    throw TessalyException(QStringLiteral("no wallet"));
    co_return std::nullopt;
}

TEST(FridgeRoster, SlowOrFailingDecorationsAreLeftOut) {
    RosterFixture f;
    FridgeRosterSources sources = f.sources();
    sources.limit = std::chrono::milliseconds(300);
    sources.achievementCodes = neverAnswers;
    sources.equippedAvatar = failingAppearance;
    QElapsedTimer clock;
    clock.start();
    // The learner's own avatar, an asset, stands in for the wallet that failed.
    const QByteArray bytes = runTask(
        buildParentFridgeRoster(rosterBranding(), QStringLiteral("Riverside Reading"), {},
                                {rosterStudent(QStringLiteral("ava"), QStringLiteral("Ava"),
                                               QStringLiteral("assets/images/centre_badge.png")),
                                 rosterStudent(QStringLiteral("ben"), QStringLiteral("Ben"),
                                               QStringLiteral("/etc/passwd"))},
                                kRosterWeek, sources));
    EXPECT_LT(clock.elapsed(), 5000);
    const PdfOnDisk pdf(bytes, QStringLiteral("decorations.pdf"));
    const QString text = pdf.flatText();
    EXPECT_EQ(count(text, QStringLiteral("My next adventure starts here!")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("First Mission")));
    // Ava's disc shows her picture, Ben's his initial: the file named is not read.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)A(\\s|$)"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)B(\\s|$)"))));
}

TEST(FridgeRoster, MissingFontFailsTheRoster) {
    RosterFixture f;
    FridgeRosterSources sources = f.sources();
    QTemporaryDir empty;
    sources.bundleFolder = empty.path();
    EXPECT_THROW(runTask(buildParentFridgeRoster(rosterBranding(), QStringLiteral("Riverside"), {},
                                                 {}, kRosterWeek, sources)),
                 documents::DocumentError);
}

} // namespace
} // namespace tessaly::test
