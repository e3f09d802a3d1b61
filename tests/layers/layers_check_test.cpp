// scripts/check-layers over small planted checkouts.

#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a program left behind once it ended. The exit code starts at -1, which no case expects, so
// a result that was not filled in cannot pass for 0 or 1.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Runs a program in dir and blocks until it ends. True means that it started and ended by itself,
// whatever its exit code: check-layers ends with 1 when it rejects a tree, and the cases read that
// 1 from out.
bool runIn(const QString& program, const QStringList& args, const QString& dir,
           Outcome* out = nullptr) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    // waitForFinished gives false for a program that could not start as well as after 60000 ms,
    // that is one minute. The exit status then sorts out a crash, for which the exit code would
    // mean nothing.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    if (out)
        *out = {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    return true;
}

// Writes one file into the checkout, given its path from the root. The function returns void
// because ASSERT_TRUE leaves with a bare return; a failure marks the test as failed and ends this
// function, not the caller.
void plant(const QTemporaryDir& dir, const QString& path, const QByteArray& text) {
    const QString file = dir.filePath(path);
    // Opening a file does not create its folders, so they are made first; mkpath also succeeds
    // when they already exist.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Each entry is a folder, its layer number and its side. High at 5 may include low at 2 but not
// the reverse. View sits at 3, under high, so when high includes it the layers are in order and
// only the crossing from logic to ui can be the reason for the rejection. The # line checks that
// the table may hold comments.
const QByteArray kTable = "app/low    2 logic\n"
                          "app/high   5 logic\n"
                          "# The screens over them.\n"
                          "app/view   3 ui\n";

} // namespace

TEST(LayersCheck, AcceptsFolderEntriesAndRejectsFilesUpwardIncludesAndCrossings) {
    // The cases up to the two on widgets vary an include; those after them break the agreement
    // between the table and the tree, such as an entry with no folder.
    const struct {
        const char* name;
        // kTable ends with a line break, so an extra line starts a row of its own. With
        // "app/low/deep 6 logic" the sub-folder is at 6 while app/low is at 2, which the script
        // reports.
        QByteArray extraLines; // appended to the table
        const char* path;      // a file planted beside app/low/a.h, app/high/b.h and app/view/v.h
        // A relative include counts from the planted file's folder: ../../high/b.h in
        // app/low/deep/c.cpp is app/high/b.h, so a file of layer 2 reaches layer 5, and the report
        // gives the resolved path.
        const char* text;
        int exitCode;
        const char* reported; // in the errors when the check fails
    } cases[] = {
        {"includes of the own layer or lower", "", "app/high/c.cpp",
         "#include \"app/high/b.h\"\n#include \"app/low/a.h\"\n", 0, ""},
        {"a file of a sub-folder takes its folder's layer", "", "app/low/deep/c.h",
         "#include \"app/low/a.h\"\n", 0, ""},
        {"the ui side includes the logic", "", "app/view/w.cpp", "#include \"app/low/a.h\"\n", 0,
         ""},
        {"an include that reaches a higher layer", "", "app/low/c.cpp",
         "#include \"app/high/b.h\"\n", 1, "app/low/c.cpp:1: app/high/b.h"},
        {"an include in angle brackets that reaches a higher layer", "", "app/low/c.cpp",
         "#include <app/high/b.h>\n", 1, "app/low/c.cpp:1: app/high/b.h"},
        {"a relative include that reaches a higher layer", "", "app/low/deep/c.cpp",
         "#include \"../../high/b.h\"\n", 1, "app/low/deep/c.cpp:1: app/high/b.h"},
        {"a relative include of the own folder and a lower one", "", "app/high/deep/c.cpp",
         "#include \"../b.h\"\n#include \"../../low/a.h\"\n#include \"d.h\"\n", 0, ""},
        {"the logic includes the ui side of a lower layer", "", "app/high/c.cpp",
         "#include \"app/view/v.h\"\n", 1, "app/high/c.cpp:1: app/view/v.h: app/high (logic)"},
        {"the logic names a widget header by its module's path", "", "app/low/c.cpp",
         "#include <QtWidgets/QLabel>\n", 1, "app/low/c.cpp:1:"},
        {"the ui side includes widgets", "", "app/view/w.cpp", "#include <QtWidgets/QLabel>\n", 0,
         ""},
        {"a sub-folder placed apart from its parent", "app/low/deep 6 logic\n", "app/low/deep/c.h",
         "", 1, "  app/low/deep (inside app/low)\n"},
        {"a line without its side", "app/other 4\n", "app/other/c.h", "", 1, "  app/other 4"},
        {"a source in no folder of the table", "", "app/other/c.cpp", "", 1, "  app/other/c.cpp\n"},
        {"a file named in the table", "app/low/a 5 logic\n", "app/high/c.cpp", "", 1,
         "  app/low/a\n"},
        {"a folder the tree lacks", "app/gone 3 logic\n", "app/high/c.cpp", "", 1, "  app/gone\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new checkout for each case, since a file or table line left from one would change the
        // next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        plant(dir, QStringLiteral("scripts/layers.txt"), kTable + c.extraLines);
        // The three headers alone break no rule: view and high both include low, the lowest layer.
        // They also give each folder of kTable a file, as an entry whose folder is missing is an
        // error in itself.
        plant(dir, QStringLiteral("app/low/a.h"), "int a = 0;\n");
        plant(dir, QStringLiteral("app/view/v.h"), "#include \"app/low/a.h\"\n");
        plant(dir, QStringLiteral("app/high/b.h"), "#include \"app/low/a.h\"\n");
        plant(dir, QString::fromLatin1(c.path), c.text);
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")},
                          dir.path()));
        // This has to follow the last plant, or the index would lack the case's own file. Nothing
        // is committed, so the test does not depend on a git user name being set.
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")},
                          dir.path()));
        Outcome result;
        // The script comes from the source tree, not from the checkout, which it gets as its
        // argument. A false here means that bash did not run to its end; a rejected tree still
        // gives true.
        ASSERT_TRUE(runIn(
            QStringLiteral("bash"),
            {tessaly::test::sourceDir() + QStringLiteral("/scripts/check-layers"), dir.path()},
            dir.path(), &result));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromLatin1(c.reported)))
            << result.errors.toStdString();
    }
}

// Among features of one layer the order in the table decides: second may include first, which
// stands above it, but first may include second only if layer-cycles.txt says so. Screen folders
// share the single entry app/screens and have no such order; there an include fails when it closes
// a ring.
TEST(LayersCheck, KeepsFeaturesOfOneLayerInTheirOrderAndScreenFoldersOneWay) {
    // second includes first, which the table lists above it; screens one -> two, three -> one.
    const QByteArray table = "app/features/first  20 logic\n"
                             "app/features/second 20 logic\n"
                             "app/features/top    21 logic\n"
                             "app/screens         42 ui\n";
    const struct {
        const char* name;
        const char* path;
        const char* text;
        // Each line is an exception, the including folder first, then the included one. It must
        // still be needed: a line whose include is gone, or which the order allows anyway, fails
        // too.
        QByteArray cycles; // scripts/layer-cycles.txt
        int exitCode;
        const char* reported;
    } cases[] = {
        {"a feature includes one above it at its layer", "app/features/second/c.cpp",
         "#include \"app/features/first/f.h\"\n", "", 0, ""},
        {"a feature includes one of a lower layer", "app/features/top/c.cpp",
         "#include \"app/features/second/s.h\"\n", "", 0, ""},
        {"two features of one layer include each other", "app/features/first/c.cpp",
         "#include \"app/features/second/s.h\"\n", "", 1,
         "app/features/first/c.cpp:1: app/features/second/s.h: app/features/first includes "
         "app/features/second"},
        {"a relative include of a feature listed below", "app/features/first/deep/c.cpp",
         "#include \"../../second/s.h\"\n", "", 1, "app/features/first/deep/c.cpp:1:"},
        {"an include against the order that the list allows", "app/features/first/c.cpp",
         "#include \"app/features/second/s.h\"\n", "app/features/first app/features/second\n", 0,
         ""},
        {"a listed include that is gone", "app/features/first/c.cpp", "",
         "app/features/first app/features/second\n", 1,
         "layer-cycles.txt: app/features/first app/features/second"},
        {"a listed include that the order allows", "app/features/second/c.cpp", "",
         "app/features/second app/features/first\n", 1,
         "layer-cycles.txt: app/features/second app/features/first"},
        {"a list line that is not two folders", "app/features/second/c.cpp", "",
         "app/features/second\n", 1, "is not \"folder folder\""},
        {"a file of app/screens itself includes a screen folder", "app/screens/shell.cpp",
         "#include \"app/screens/one/o.h\"\n", "", 0, ""},
        {"two screen folders include each other", "app/screens/two/c.cpp",
         "#include \"app/screens/one/o.h\"\n", "", 1,
         "app/screens/two/c.cpp:1: app/screens/one/o.h: app/screens/two includes app/screens/one"},
        {"three screen folders in a ring", "app/screens/two/c.cpp",
         "#include \"app/screens/three/h.h\"\n", "", 1,
         "app/screens/two includes app/screens/three, which leads back to app/screens/two"},
        {"a ring of screen folders that the list allows", "app/screens/two/c.cpp",
         "#include \"app/screens/one/o.h\"\n", "app/screens/two app/screens/one\n", 0, ""},
        {"a listed screen include that is no longer in a ring", "app/screens/two/c.cpp", "",
         "app/screens/one app/screens/two\n", 1,
         "layer-cycles.txt: app/screens/one app/screens/two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        plant(dir, QStringLiteral("scripts/layers.txt"), table);
        // The file is left out when a case has no exceptions, so those runs also show that the
        // script works without it.
        if (!c.cycles.isEmpty())
            plant(dir, QStringLiteral("scripts/layer-cycles.txt"), c.cycles);
        plant(dir, QStringLiteral("app/features/first/f.h"), "int f = 0;\n");
        plant(dir, QStringLiteral("app/features/second/s.h"),
              "#include \"app/features/first/f.h\"\n");
        // Planted so that the entry app/features/top has a folder even in cases that put nothing
        // there.
        plant(dir, QStringLiteral("app/features/top/t.h"), "");
        plant(dir, QStringLiteral("app/screens/one/o.h"), "#include \"app/screens/two/t.h\"\n");
        plant(dir, QStringLiteral("app/screens/two/t.h"), "");
        // Three leads to one and one to two, so a case that lets two include three closes two ->
        // three -> one -> two, and one that lets two include one closes the shorter two -> one ->
        // two.
        plant(dir, QStringLiteral("app/screens/three/h.h"), "#include \"app/screens/one/o.h\"\n");
        plant(dir, QString::fromLatin1(c.path), c.text);
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")},
                          dir.path()));
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")},
                          dir.path()));
        Outcome result;
        ASSERT_TRUE(runIn(
            QStringLiteral("bash"),
            {tessaly::test::sourceDir() + QStringLiteral("/scripts/check-layers"), dir.path()},
            dir.path(), &result));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromLatin1(c.reported)))
            << result.errors.toStdString();
    }
}

// The planted headers form two chains with no way back: keys -> conf -> base, and in the feature
// its own files -> one -> two. An include against a chain closes a ring, as base -> keys does by
// making base -> keys -> conf -> base.
TEST(LayersCheck, FindsRingsBetweenEntriesOfOneLayerAndBetweenSubFoldersOfAFeature) {
    // Two entries of layer 2 outside the features; a feature with sub-folders that include one
    // way (one -> two, its own files -> one).
    const QByteArray table = "app/base   2 logic\n"
                             "app/conf   2 logic\n"
                             "app/keys   2 logic\n"
                             "app/features/first 20 logic\n";
    const struct {
        const char* name;
        const char* path;
        const char* text;
        // A ring passes when the list names its includes, as with one -> two and two -> one. A
        // named pair that is on no ring fails: with nothing leading from two back to one, the line
        // for one -> two is out of date.
        QByteArray cycles;
        int exitCode;
        const char* reported;
    } cases[] = {
        {"entries of one layer include one way", "app/keys/c.cpp",
         "#include \"app/base/b.h\"\n#include \"app/conf/c.h\"\n", "", 0, ""},
        {"two entries of one layer include each other", "app/base/c.cpp",
         "#include \"app/conf/c.h\"\n", "", 1,
         "app/base/c.cpp:1: app/conf/c.h: app/base includes app/conf, which leads back to "
         "app/base"},
        {"three entries of one layer in a ring", "app/base/c.cpp", "#include \"app/keys/k.h\"\n",
         "", 1, "app/base includes app/keys, which leads back to app/base"},
        {"sub-folders of a feature include one way", "app/features/first/two/c.cpp",
         "#include \"app/features/first/two/deep/d.h\"\n", "", 0, ""},
        {"two sub-folders of a feature include each other", "app/features/first/two/c.cpp",
         "#include \"app/features/first/one/o.h\"\n", "", 1,
         "app/features/first/two/c.cpp:1: app/features/first/one/o.h: app/features/first/two "
         "includes app/features/first/one, which leads back to app/features/first/two"},
        {"a relative include closes a ring of sub-folders", "app/features/first/two/c.cpp",
         "#include \"../f.h\"\n", "", 1,
         "app/features/first/two includes app/features/first, which leads back to "
         "app/features/first/two"},
        {"a ring of sub-folders whose every include the list allows",
         "app/features/first/two/c.cpp", "#include \"app/features/first/one/o.h\"\n",
         "app/features/first/one app/features/first/two\n"
         "app/features/first/two app/features/first/one\n",
         0, ""},
        {"a listed pair of sub-folders that no longer lies on a ring",
         "app/features/first/two/c.cpp", "", "app/features/first/one app/features/first/two\n", 1,
         "layer-cycles.txt: app/features/first/one app/features/first/two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        plant(dir, QStringLiteral("scripts/layers.txt"), table);
        if (!c.cycles.isEmpty())
            plant(dir, QStringLiteral("scripts/layer-cycles.txt"), c.cycles);
        plant(dir, QStringLiteral("app/base/b.h"), "int b = 0;\n");
        plant(dir, QStringLiteral("app/conf/c.h"), "#include \"app/base/b.h\"\n");
        plant(dir, QStringLiteral("app/keys/k.h"), "#include \"app/conf/c.h\"\n");
        // This file lies in the feature folder itself, which counts as a folder beside its
        // sub-folders. "../f.h" in two/c.cpp resolves to it, so two -> first -> one -> two is a
        // ring.
        plant(dir, QStringLiteral("app/features/first/f.h"),
              "#include \"app/features/first/one/o.h\"\n");
        plant(dir, QStringLiteral("app/features/first/one/o.h"),
              "#include \"app/features/first/two/t.h\"\n");
        plant(dir, QStringLiteral("app/features/first/two/t.h"), "");
        // A header below two, so that a case can show an include from a folder into its own
        // sub-folder passing.
        plant(dir, QStringLiteral("app/features/first/two/deep/d.h"), "");
        plant(dir, QString::fromLatin1(c.path), c.text);
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")},
                          dir.path()));
        ASSERT_TRUE(runIn(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")},
                          dir.path()));
        Outcome result;
        ASSERT_TRUE(runIn(
            QStringLiteral("bash"),
            {tessaly::test::sourceDir() + QStringLiteral("/scripts/check-layers"), dir.path()},
            dir.path(), &result));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromLatin1(c.reported)))
            << result.errors.toStdString();
    }
}
