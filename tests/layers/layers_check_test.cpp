// scripts/check-layers over small planted checkouts.

#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString errors;
};

bool runIn(const QString& program, const QStringList& args, const QString& dir,
           Outcome* out = nullptr) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    if (out)
        *out = {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    return true;
}

void plant(const QTemporaryDir& dir, const QString& path, const QByteArray& text) {
    const QString file = dir.filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

const QByteArray kTable = "app/low    2\n"
                          "# A folder above its parent's layer.\n"
                          "app/low/top 6\n"
                          "app/high   5\n";

} // namespace

TEST(LayersCheck, AcceptsFolderEntriesAndRejectsFilesAndUpwardIncludes) {
    const struct {
        const char* name;
        QByteArray extraLines; // appended to the table
        const char* path;      // a file planted beside app/low/a.h and app/high/b.h
        const char* text;
        int exitCode;
        const char* reported; // in the errors when the check fails
    } cases[] = {
        {"includes of the own layer or lower", "", "app/high/c.cpp",
         "#include \"app/high/b.h\"\n#include \"app/low/a.h\"\n", 0, ""},
        {"a nested folder of a higher layer includes downwards", "", "app/low/top/c.h",
         "#include \"app/high/b.h\"\n", 0, ""},
        {"an include that reaches a higher layer", "", "app/low/c.cpp",
         "#include \"app/high/b.h\"\n", 1, "app/low/c.cpp:1: app/high/b.h"},
        {"an include of a nested folder's higher layer", "", "app/high/c.cpp",
         "#include \"app/low/top/d.h\"\n", 1, "app/high/c.cpp:1: app/low/top/d.h"},
        {"a file named in the table", "app/low/a 5\n", "app/high/c.cpp", "", 1, "  app/low/a\n"},
        {"a folder the tree lacks", "app/gone 3\n", "app/high/c.cpp", "", 1, "  app/gone\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        plant(dir, QStringLiteral("scripts/layers.txt"), kTable + c.extraLines);
        plant(dir, QStringLiteral("app/low/a.h"), "int a = 0;\n");
        plant(dir, QStringLiteral("app/low/top/d.h"), "int d = 0;\n");
        plant(dir, QStringLiteral("app/high/b.h"), "#include \"app/low/a.h\"\n");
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
