// Every saved fuzz input (tests/fuzz/cases/<reader>, and TESSALY_FUZZ_CORPUS/<reader> when set)
// through its reader's checks: none may fault.
#include "tests/support/test_paths.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns how many files were opened and handed to the reader. A folder that does not exist gives
// an empty list in Qt, so an absent and an empty folder both return 0. A file that cannot be
// opened is a test failure and is left out of the count.
int replay(const tessaly::fuzz::Reader& reader, const QString& folder) {
    int count = 0;
    const QDir dir(folder + u'/' + QString::fromLatin1(reader.name));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
            continue;
        }
        SCOPED_TRACE(file.fileName().toStdString());
        // An empty string from check is a pass; other text shows up in the failure, with the file
        // named by the trace.
        EXPECT_EQ(reader.check(file.readAll()), "");
        ++count;
    }
    return count;
}

TEST(FuzzCases, SavedInputsReadWithoutFault) {
    const QString cases = tessaly::test::sourceDir() + QStringLiteral("/tests/fuzz/cases");
    const QString corpus = qEnvironmentVariable("TESSALY_FUZZ_CORPUS");
    for (const auto& reader : tessaly::fuzz::readers()) {
        SCOPED_TRACE(reader.name);
        // At least one saved case is required for each reader, while the count from the corpus
        // folder is dropped, since that folder may hold nothing for this reader.
        EXPECT_GT(replay(reader, cases), 0) << "no saved inputs";
        if (!corpus.isEmpty())
            replay(reader, corpus);
    }
}

} // namespace
