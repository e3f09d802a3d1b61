/*
 * Reads the source files themselves and fails when a lower folder includes a header from a layer
 * above it. Each rule walks one folder and its subfolders, and each quoted include path is
 * compared with the forbidden prefix.
 */
#include "tests/support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Folders of the shell and what they must not include: the start-up layer sits on top.
struct Rule {
    // Relative to the source root, while forbidden is compared with the start of the include path
    // as written, so it ends in a slash.
    const char* folder;
    const char* forbidden;
};

} // namespace

TEST(Layers, LowerShellFoldersDoNotIncludeTheStartUpLayer) {
    const Rule rules[] = {
        {"app/ui", "app/main/"},   {"app/screens", "app/main/"}, {"app/providers", "app/main/"},
        {"app/core", "app/main/"}, {"app/core", "app/ui/"},      {"app/ui", "app/screens/"},
    };
    const QString root = tessaly::test::sourceDir();
    // Matches quoted includes only; angle brackets are passed over. The multiline option lets ^
    // match at every line, not just at the start of the file.
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    for (const Rule& rule : rules) {
        QDirIterator it(root + u'/' + QString::fromUtf8(rule.folder),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString target = m.next().captured(1);
                EXPECT_FALSE(target.startsWith(QString::fromUtf8(rule.forbidden)))
                    << path.toStdString() << " includes " << target.toStdString();
            }
        }
    }
    // A wrong root would find no files and break no rule, so the count guards against an empty
    // pass. Folders with two rules count twice.
    EXPECT_GT(files, 10);
}
