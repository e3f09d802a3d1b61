/*
 * Exercises the service that puts report PDFs on disk: user copies in the downloads folder, a
 * cache per scope, and term exports in a folder tree named by centre, year, term and type. The
 * Files fixture gives the service a temporary root and replaces its desktop and failure hooks, so
 * a test can move folders, break a write halfway or record what would have been opened. Expected
 * digests come from command-line tools and not from the service. Several tests carry state from
 * step to step, so their order is part of what they check.
 */
#include "app/features/report_cards/report_card_file_service.h"
#include "plugins/share.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// Holds no single quote and no null byte, so it can be passed whole through bash when its digest
// is computed below.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj\nendobj\n%%EOF\n";

// The order of members matters: root comes first because the two folder paths are built from it,
// and service last because its hooks use the others. The hooks capture this, so a Files object has
// to stay where it was created. They read the members when called, which lets a test change a
// folder or a failure flag afterwards.
struct Files {
    QTemporaryDir root;
    QString downloads = root.filePath("Downloads");
    QString documents = root.filePath("Documents");
    bool failMidWrite = false;
    int midWrites = 0;
    QStringList opened;
    std::optional<QString> revealFailure;

    ReportCardFileService service{[this] {
        ReportCardFileService::Dependencies d;
        d.downloadsFolder = [this] { return downloads; };
        d.documentsFolder = [this] { return documents; };
        d.openWithDesktop = [this](const QString& path) {
            opened << path;
            return true;
        };
        d.share = std::make_shared<plugins::UnavailableSharePlugin>();
        // The path is taken by value, so the coroutine frame owns its copy.
        d.reveal = [this](QString path) -> QCoro::Task<void> {
            opened << QStringLiteral("reveal ") + path;
            if (revealFailure)
                throw TessalyException(*revealFailure);
            // Makes the lambda a coroutine, so the exception above is kept in the task and reaches
            // whoever awaits it, rather than leaving the call itself.
            co_return;
        };
        d.midWrite = [this](const QString&) {
            // Counted before the throw, so a write that fails is counted too. An unchanged count
            // shows that the service wrote nothing.
            ++midWrites;
            if (failMidWrite)
                throw TessalyException(QStringLiteral("disk full"));
        };
        return d;
    }()};

    // An export the service accepts as it stands. Tests change one value at a time, so a refusal
    // can be traced to that value.
    TermReportExport report(QString term = QStringLiteral("2"), qint64 year = 2026) {
        TermReportExport r;
        r.bytes = kPdf;
        r.tenantId = QStringLiteral("t");
        r.centreId = QStringLiteral("c");
        r.centreName = QStringLiteral("Riverside Reading Centre");
        r.reportCardId = QStringLiteral("rc-1");
        r.reportType = QStringLiteral("reading-report");
        r.revision = 3;
        r.studentName = QStringLiteral("Kiran Naidoo");
        r.term = std::move(term);
        r.year = year;
        return r;
    }
    // Every file below the root, hidden ones included.
    QStringList everyFile() const {
        QStringList out;
        QDir dir(root.path());
        // A lambda cannot name itself, so it receives itself as self; the recursive call needs the
        // return type spelled out. Folders are walked but not listed, so an empty folder left
        // behind does not count as a file.
        const auto add = [&out](const QString& folder, auto& self) -> void {
            const QDir d(folder);
            // Hidden entries would reveal a temporary file with a leading dot. Leaving out the dot
            // entries keeps the recursion from walking into the same folder or its parent without
            // end.
            for (const QFileInfo& e :
                 d.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (e.isDir())
                    self(e.absoluteFilePath(), self);
                else
                    out << e.absoluteFilePath();
            }
        };
        add(dir.path(), add);
        return out;
    }
};

// Turns the outcome into text that can be compared. A run that does not throw yields "no failure",
// so a missing exception fails the comparison and shows in its output.
template <class F> QString fileFailureOf(F run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

// Returns only standard output, trimmed of the newline that cut adds. A command that cannot run
// gives an empty or short text, which the length check on the centre digest is there to catch.
QString shell(const QString& command) {
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(ReportCardFiles, NamesAndFolderParts) {
    // In the first name the colon becomes a dash, the double blank shrinks to one and .pdf is
    // added. An existing suffix counts in any case, so Report.PDF stays. Forbidden characters are
    // replaced one by one and runs are not merged: the six after c give six dashes.
    const std::vector<std::pair<QString, QString>> names = {
        {"Term 1: Kiran  Naidoo", "Term 1- Kiran Naidoo.pdf"},
        {"   ", "ReportCard.pdf"},
        {"Report.PDF", "Report.PDF"},
        {"a/b\\c*?\"<>|", "a-b-c------.pdf"},
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(ReportCardFileService::safeFileName(in), out) << in.toStdString();
    EXPECT_EQ(ReportCardFileService::cacheId("institution:123"), "institution_123");
    // Dash and underscore stay, while the dot, the slash and the accented letter each become one
    // underscore.
    EXPECT_EQ(ReportCardFileService::cacheId("a-b_c.d/é"), "a-b_c_d__");
    // Blanks and dots are stripped from both ends, a tab inside becomes an underscore, and the
    // result is cut at 60 characters. A part of dots alone ends up empty; the export then uses a
    // default name, as the term export test shows.
    const std::vector<std::pair<QString, QString>> parts = {
        {QString(61, u'x'), QString(60, u'x')},
        {"@#$%", "____"},
        {"...", ""},
        {" .Kiran\t Naidoo. ", "Kiran_ Naidoo"},
    };
    for (const auto& [in, out] : parts)
        EXPECT_EQ(ReportCardFileService::folderPart(in), out) << in.toStdString();
}

TEST(ReportCardFiles, SavesUserCopiesUnderFreeNames) {
    Files f;
    QStringList names;
    // All three saves ask for the same name. The first gets it as it is, and the numbering of the
    // later ones starts at 2.
    for (int i = 0; i < 3; ++i)
        names << test::runTask(f.service.saveDownloadedFile({"report.pdf", kPdf})).fileName;
    EXPECT_EQ(names, QStringList({"report.pdf", "report (2).pdf", "report (3).pdf"}));
    const SavedReportCardFile odd =
        test::runTask(f.service.saveDownloadedFile({"Term 1: a  b", kPdf}));
    EXPECT_EQ(odd.fileName, "Term 1- a b.pdf");
    EXPECT_EQ(QFileInfo(odd.path).absolutePath(), f.downloads);

    // No downloads folder, then one that cannot be written: the documents folder takes it.
    f.downloads.clear();
    EXPECT_EQ(
        QFileInfo(test::runTask(f.service.saveDownloadedFile({"a.pdf", kPdf})).path).absolutePath(),
        f.documents);
    // A file where the folder should be: nothing can be written below it (as root too).
    f.downloads = f.root.filePath("NotAFolder");
    {
        // The inner block closes the file before the save, leaving an ordinary file at the path
        // where the service expects its folder.
        QFile blocker(f.downloads);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const SavedReportCardFile fallback =
        test::runTask(f.service.saveDownloadedFile({"b.pdf", kPdf}));
    EXPECT_EQ(QFileInfo(fallback.path).absolutePath(), f.documents);
    // The bytes are read back because this copy was written after the downloads folder had failed:
    // the fallback has to save the whole file, not just return a path.
    QFile saved(fallback.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), kPdf);
}

TEST(ReportCardFiles, AWriteCutShortLeavesNothingUnderTheFinalName) {
    Files f;
    f.failMidWrite = true;
    // Saving a user copy puts its own text before the cause, and only the start of the message is
    // compared. The cache and the term export below pass the cause on unchanged.
    EXPECT_TRUE(fileFailureOf([&] {
                    test::runTask(f.service.saveDownloadedFile({"r.pdf", kPdf}));
                }).startsWith("Unable to save report card PDF: disk full"));
    EXPECT_EQ(fileFailureOf([&] {
                  test::runTask(f.service.cacheDownloadedFile({"r.pdf", kPdf}, "rc-1", "ana"));
              }),
              "disk full");
    EXPECT_EQ(fileFailureOf([&] { test::runTask(f.service.saveInTermFolder(f.report())); }),
              "disk full");
    // Covers all three failed writes at once. Folders created on the way are allowed to remain.
    EXPECT_EQ(f.everyFile(), QStringList()) << "no partial file and no temporary one";

    // The next export of the same report is written, not refused as a changed file.
    f.failMidWrite = false;
    const SavedReportCardFile exported = test::runTask(f.service.saveInTermFolder(f.report()));
    QFile file(exported.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPdf);
    // Exactly one file: the successful write leaves no temporary one beside it either.
    EXPECT_EQ(f.everyFile(), QStringList({exported.path}));
}

TEST(ReportCardFiles, TermExportsLandOnceByRevisionAndBytes) {
    Files f;
    struct Refusal {
        const char* name;
        std::function<void(TermReportExport&)> change;
        QString text;
    };
    // The refused years 1899 and 2201 sit just outside the accepted 1900 and 2200 tested below.
    // Terms are compared as exact text, so "01" and " 1" fail although both could be read as 1.
    // "%PD" is one byte short of the PDF marker.
    const std::vector<Refusal> refusals = {
        {"term 5", [](auto& r) { r.term = "5"; }, ReportCardFileService::kTermInvalid},
        {"term 01", [](auto& r) { r.term = "01"; }, ReportCardFileService::kTermInvalid},
        {"term with a blank", [](auto& r) { r.term = " 1"; }, ReportCardFileService::kTermInvalid},
        {"year 1899", [](auto& r) { r.year = 1899; }, ReportCardFileService::kTermInvalid},
        {"year 2201", [](auto& r) { r.year = 2201; }, ReportCardFileService::kTermInvalid},
        {"blank centre", [](auto& r) { r.centreId = " "; },
         ReportCardFileService::kCentreUnconfirmed},
        {"not a pdf", [](auto& r) { r.bytes = "%PD"; }, ReportCardFileService::kNotPdf},
        {"account changed",
         [](auto& r) {
             // The caller's own check can stop an export, and its message reaches the user
             // unchanged.
             r.check = [] {
                 throw TessalyException(
                     QStringLiteral("The active account changed. Reopen reports."));
             };
         },
         "The active account changed. Reopen reports."},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        // A fresh report for each case, so that one change does not carry over into the next.
        TermReportExport r = f.report();
        c.change(r);
        EXPECT_EQ(fileFailureOf([&] { test::runTask(f.service.saveInTermFolder(r)); }), c.text);
    }
    // None of the refusals may leave a file behind, whichever check raised it.
    EXPECT_EQ(f.everyFile(), QStringList());

    // The centre's digest covers the compact JSON array of tenant and centre ids, so the pairs
    // "ab","c" and "a","bc" cannot run together into the same input. printf '%s' adds no newline,
    // which would change the hash. Ten hex digits are kept.
    const QString centreDigest = shell(R"(printf '%s' '["t","c"]' | sha256sum | cut -c1-10)");
    const QString idDigest = shell("printf '%s' 'rc-1' | sha256sum | cut -c1-10");
    const QString bytesDigest = shell(QStringLiteral("printf '%s' '") + QString::fromLatin1(kPdf) +
                                      QStringLiteral("' | sha256sum | cut -c1-10"));
    ASSERT_EQ(centreDigest.size(), 10);
    for (qint64 year : {1900, 2200}) {
        const SavedReportCardFile saved =
            test::runTask(f.service.saveInTermFolder(f.report("1", year)));
        // The path is spelled out in full because a later export finds its earlier file by this
        // name. With revision 3 the file name ends in the id digest, "-r3-" and the digest of the
        // bytes.
        EXPECT_EQ(saved.path, f.documents + "/Tessaly Reports/Riverside Reading Centre-" +
                                  centreDigest + "/" + QString::number(year) +
                                  "/Term 1/reading-report/Kiran Naidoo -- reading-report -- " +
                                  idDigest + "-r3-" + bytesDigest + ".pdf");
    }

    // The same bytes again: the same file, not written again.
    const SavedReportCardFile first = test::runTask(f.service.saveInTermFolder(f.report()));
    const int writes = f.midWrites;
    EXPECT_EQ(test::runTask(f.service.saveInTermFolder(f.report())), first);
    // Equal results alone would not rule out a rewrite; the unchanged count of mid-write calls
    // does.
    EXPECT_EQ(f.midWrites, writes);
    // Other bytes at the same revision: a new file beside it.
    TermReportExport other = f.report();
    // Id and revision stay the same, so only the digest of the bytes sets the two names apart.
    other.bytes = kPdf + "% other";
    EXPECT_NE(test::runTask(f.service.saveInTermFolder(other)).path, first.path);
    // A file changed on the disk is refused.
    QFile changed(first.path);
    // WriteOnly empties the file first. The new content still starts with %PDF, so the service has
    // to compare more than the marker to notice the change; the name still carries the digest of
    // the old bytes.
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("%PDF tampered");
    changed.close();
    EXPECT_EQ(fileFailureOf([&] { test::runTask(f.service.saveInTermFolder(f.report())); }),
              ReportCardFileService::kSavedFileChanged);

    struct Name {
        QString student;
        std::optional<QString> centre;
        QString studentPart, centrePart;
    };
    // Sixty-one letters are cut to 60, and "@@" becomes "__". A missing centre name, or one made
    // of dots alone, falls back to "Centre", and a student name of dots to "Student".
    const std::vector<Name> names = {
        {QString(61, u'k'), QStringLiteral("@@"), QString(60, u'k'), "__"},
        {"***", std::nullopt, "___", "Centre"},
        {"...", QStringLiteral("..."), "Student", "Centre"},
    };
    for (const Name& n : names) {
        TermReportExport r = f.report();
        // The new student name also gives a new file name, so these exports do not meet the file
        // changed on disk above.
        r.studentName = n.student;
        r.centreName = n.centre;
        const SavedReportCardFile saved = test::runTask(f.service.saveInTermFolder(r));
        EXPECT_TRUE(saved.fileName.startsWith(n.studentPart + " -- "))
            << saved.fileName.toStdString();
        // The digest is the same for every centre name, because it is made from the ids and not
        // from the name.
        EXPECT_TRUE(saved.path.contains("/" + n.centrePart + "-" + centreDigest + "/"))
            << saved.path.toStdString();
    }
}

TEST(ReportCardFiles, TheCacheKeepsTheNewestCopyPerScope) {
    Files f;
    // Nothing has been cached yet, so the scope has no folder; that reads as no copy, not as an
    // error.
    EXPECT_EQ(test::runTask(f.service.loadCachedFile("rc-1", "never")), std::nullopt);
    const SavedReportCardFile one = test::runTask(
        f.service.cacheDownloadedFile({"Term 1", "%PDF one"}, "rc/1", "institution:123"));
    // Scope and report id are both cleaned for the disk: "institution:123" becomes institution_123
    // and "rc/1" becomes rc_1. An underscore then joins the id to the file name.
    EXPECT_EQ(one.path, f.documents + "/REPORT_CARD_CACHE/institution_123/rc_1_Term 1.pdf");
    {
        QFile older(one.path);
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        // Sets the first copy back a minute, so the second is clearly the newer one even where
        // file times are coarse. The file has to be open for its time to be set.
        older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                          QFileDevice::FileModificationTime);
    }
    const SavedReportCardFile two = test::runTask(
        f.service.cacheDownloadedFile({"Term 1 v2", "%PDF two"}, "rc/1", "institution:123"));
    // Written last and stored as rc_10_x.pdf, this is the newest file in the folder. A lookup for
    // rc_1 that left out the joining underscore would match it and return the wrong report.
    test::runTask(f.service.cacheDownloadedFile({"x", "%PDF other"}, "rc_10", "institution:123"));
    EXPECT_EQ(test::runTask(f.service.loadCachedFile("rc/1", "institution:123")), two);
    EXPECT_EQ(test::runTask(f.service.loadCachedBytes("rc/1", "institution:123")), "%PDF two");
    // Replacing a copy of the same name.
    test::runTask(
        f.service.cacheDownloadedFile({"Term 1 v2", "%PDF three"}, "rc/1", "institution:123"));
    EXPECT_EQ(test::runTask(f.service.loadCachedBytes("rc/1", "institution:123")), "%PDF three");
    EXPECT_EQ(test::runTask(f.service.loadCachedBytes("rc-2", "institution:123")), std::nullopt);
}

TEST(ReportCardFiles, AnEmptyPdfFromTheServerIsCachedByteForByte) {
    if (QStandardPaths::findExecutable("qpdf").isEmpty())
        GTEST_SKIP() << "qpdf is not installed (scripts/setup)";
    Files f;
    QTemporaryDir work;
    // A new document from qpdf's empty one with a page of ours: pdfinfo refuses no pages.
    const QString page = work.filePath("page.pdf");
    {
        // The block closes the file, so its bytes are on disk before qpdf reads them.
        QFile out(page);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reportcards::ReportCardServer::pdf("One page"));
    }
    const QString made = work.filePath("empty.pdf");
    // Fatal unless qpdf exits with 0, since the rest of the test reads the file it makes.
    ASSERT_EQ(QProcess::execute("qpdf", {"--empty", "--pages", page, "--", made}), 0);
    QFile source(made);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray pdf = source.readAll();

    test::ReportCardFixture server;
    const std::string id =
        server.cards.add("ana", Json{{"title", "Empty"}, {"fileName", "Empty report.pdf"}}, pdf);
    const ReportCardBinaryFile file =
        test::runTask(server.repo->downloadPdf(QString::fromStdString(id), "ana"));
    EXPECT_EQ(file.fileName, "Empty report.pdf");
    const SavedReportCardFile cached =
        test::runTask(f.service.cacheDownloadedFile(file, QString::fromStdString(id), "ana"));
    // cmp exits with 0 only when both files have the same bytes, so this covers the whole way from
    // server through download to cache.
    EXPECT_EQ(QProcess::execute("cmp", {made, cached.path}), 0);
    QProcess info;
    info.start("pdfinfo", {cached.path});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_EQ(info.exitCode(), 0);
    // The word boundary keeps a count such as 10 from passing as 1.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages: +1\\b")));
}

TEST(ReportCardFiles, HandsFilesAndFoldersToTheDesktop) {
    Files f;
    // The fixture creates only the root; the documents folder has to exist for openDirectory to
    // accept it.
    ASSERT_TRUE(QDir().mkpath(f.documents));
    EXPECT_EQ(
        fileFailureOf([&] { test::runTask(f.service.openDirectory(f.root.filePath("gone"))); }),
        ReportCardFileService::kFolderGone);
    test::runTask(f.service.openDirectory(f.documents));
    test::runTask(f.service.revealFile(f.documents + "/a b;rm -rf.pdf"));
    // Two entries only: the missing folder was refused before it reached the desktop. Blanks and
    // the semicolon arrive untouched, and the revealed file does not have to exist.
    EXPECT_EQ(f.opened, QStringList({f.documents, "reveal " + f.documents + "/a b;rm -rf.pdf"}));
    f.revealFailure = QStringLiteral("xdg-open was not found");
    EXPECT_EQ(fileFailureOf([&] { test::runTask(f.service.revealFile("x.pdf")); }),
              "Could not reveal report card PDF: xdg-open was not found");
    // The share plugin's own message comes through without a prefix, unlike the reveal failure
    // above.
    EXPECT_EQ(fileFailureOf([&] { test::runTask(f.service.shareFile("x.pdf", "Term 1")); }),
              "sharing is not available on this desktop");
}
