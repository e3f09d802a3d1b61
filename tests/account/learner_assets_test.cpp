/*
 * Checks the dropdown helpers on plain lists, and the lesson look-ups on small asset trees built
 * for each test. The look-up tests point AssetManifestCache at a temporary bundle, run the
 * coroutines to their end with runTask and compare the stories, paths or log lines that result.
 * The bundle folder, the log sink and the current directory outlive a single call, so a test that
 * changes one sets it back before it ends.
 */
#include "app/utils/dropdown_safe.h"
#include "tests/account/learner_screens_fixture.h"

using namespace tessaly;
using namespace tessaly::utils;
using test::runTask;

TEST(DropdownChoices, SafeValueAndUniqueItems) {
    using namespace DropdownSafe;
    const QStringList items{QStringLiteral("English"), QStringLiteral("Afrikaans")};
    // Input first, wanted result second. Matching ignores case and outer spaces but returns the
    // list's own spelling, so "  afrikaans " gives "Afrikaans". Unlisted, blank and missing values
    // all give nullopt.
    const std::pair<std::optional<QString>, std::optional<QString>> values[] = {
        {QStringLiteral("  afrikaans "), QStringLiteral("Afrikaans")},
        {QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("Zulu"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [value, want] : values)
        EXPECT_EQ(safeValue(value, items), want)
            << value.value_or(QStringLiteral("<none>")).toStdString();
    // Trimmed and compared without case, "r" fits both "R" and " r". An ambiguous value gives
    // nothing rather than the first match.
    EXPECT_EQ(safeValue(QStringLiteral("r"), {QStringLiteral("R"), QStringLiteral(" r")}),
              std::nullopt)
        << "two items with one key";

    // Six inputs leave three items in order of first appearance: "Grade R" and "r" merge into R,
    // "Gr 07" and "7" into 7, the empty text is dropped, and "Pre-School" passes through
    // unchanged.
    const auto grades =
        buildUniqueItems({QStringLiteral("Grade R"), QStringLiteral("r"), QStringLiteral("Gr 07"),
                          QStringLiteral(""), QStringLiteral("7"), QStringLiteral("Pre-School")},
                         parseGradeToCanonical);
    EXPECT_EQ(grades,
              (QList<DropdownItem>{{QStringLiteral("R"), QStringLiteral("R")},
                                   {QStringLiteral("7"), QStringLiteral("7")},
                                   {QStringLiteral("Pre-School"), QStringLiteral("Pre-School")}}));
    const auto languages = buildUniqueItems(
        {QStringLiteral("AF"), QStringLiteral("afr"), QStringLiteral("eng")}, canonicalLanguage);
    EXPECT_EQ(languages,
              (QList<DropdownItem>{{QStringLiteral("Afrikaans"), QStringLiteral("Afrikaans")},
                                   {QStringLiteral("English"), QStringLiteral("English")}}));
}

TEST(LessonDefaults, FolderLevelAndLanguageRules) {
    // Aardvark sorts before Hen, so a level 3 look-up that also took in LEVEL30 would show up in
    // the results. DE2 is listed before DE1 to make the ordering visible.
    test::AssetFolder assets({"assets/LEVEL3/Hen.SPL", "assets/LEVEL30/Aardvark.SPL",
                              "assets/LEVEL3/hen.txt", "assets/VLAK3/Kat.SPL",
                              "assets/PERSEP/Pspelling/DE2.spl", "assets/PERSEP/Pspelling/DE1.spl",
                              "assets/PERSEP/Pspelling/DA1.spl",
                              "assets/PERSEP/Preading/ML54.txt"});
    struct Case {
        const char* language;
        const char* story;
        const char* advanced;
    };
    // Only the exact name picks the Afrikaans folder; a level never reaches a longer number.
    const Case cases[] = {
        {"Afrikaans", "Kat", "DA1"}, {" afrikaans", "Hen", "DE1"}, {"English", "Hen", "DE1"}};
    // Unlike safeValue, this look-up minds case and spaces: " afrikaans" gets the English results,
    // Hen and DE1.
    for (const Case& c : cases) {
        const auto d = runTask(
            StudentLessonDefaults::resolve(QString::fromLatin1(c.language), QStringLiteral("3")));
        EXPECT_EQ(d.story, QString::fromLatin1(c.story)) << c.language;
        EXPECT_EQ(d.perceptSpellingAdv, QString::fromLatin1(c.advanced)) << c.language;
        // The bundle holds no ML51, so this is the default name used when no reading story is
        // found.
        EXPECT_EQ(d.perceptReading, u"ML51") << "ML54 is no reading story";
    }
    const auto advanced =
        runTask(StudentAssetUtils::getPerceptSpellingAdvStories(QStringLiteral("English")));
    // Sorted by name, and without DA1, which belongs to Afrikaans.
    EXPECT_EQ(advanced, (QStringList{QStringLiteral("DE1"), QStringLiteral("DE2")}));
    const auto files =
        runTask(StudentAssetUtils::getStoryFiles(QStringLiteral("English"), QStringLiteral("3")));
    // Hen.SPL and hen.txt share one entry despite their different case. The key is spelled as in
    // the SPL file, and the inner map is keyed by upper-case extension.
    EXPECT_EQ(files.keys(), QStringList{QStringLiteral("Hen")});
    EXPECT_EQ(files.value(QStringLiteral("Hen")).value(QStringLiteral("TXT")),
              u"assets/LEVEL3/hen.txt")
        << "found through the lower-case index";
}

TEST(LessonDefaults, StoriesMissingFromTheBundleComeFromDisk) {
    // The bundle has a reading story but nothing for level 9, so Owl can come only from the disk.
    test::AssetFolder assets({"assets/PERSEP/Preading/ML53.txt"});
    QTemporaryDir work;
    QDir().mkpath(work.filePath(QStringLiteral("assets/LEVEL9")));
    for (const char* file : {"assets/LEVEL9/Owl.spl", "assets/LEVEL9/OWL.TXT"})
        QFile(work.filePath(QString::fromLatin1(file))).open(QIODevice::WriteOnly);
    // The disk look-up starts from the current directory, so the test moves into the work folder.
    // It moves back before the checks and before that folder is deleted.
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    const auto files =
        runTask(StudentAssetUtils::getStoryFiles(QStringLiteral("English"), QStringLiteral("9")));
    const auto d =
        runTask(StudentLessonDefaults::resolve(QStringLiteral("English"), QStringLiteral("9")));
    QDir::setCurrent(before);
    EXPECT_EQ(files.keys(), QStringList{QStringLiteral("Owl")});
    // Only the end is compared, which leaves the leading part of the disk path open.
    EXPECT_TRUE(files.value(QStringLiteral("Owl"))
                    .value(QStringLiteral("TXT"))
                    .endsWith(QStringLiteral("assets/LEVEL9/OWL.TXT")));
    EXPECT_EQ(d.story, u"Owl");
    // One resolve call mixes both sources: Owl from the disk and ML53 from the bundle.
    EXPECT_EQ(d.perceptReading, u"ML53");
}

TEST(LessonDefaults, TheStoryLookUpsLogHowTheyReadTheAssetsOncePerRun) {
    struct Case {
        const char* name;
        std::function<void(QTemporaryDir&)> bundle;
        QStringList lines; // the asset resolution lines, in order
    };
    // QFile::open does not create missing parent folders, so they are made first.
    const auto file = [](QTemporaryDir& dir, const char* path) {
        const QString at = dir.filePath(QString::fromLatin1(path));
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile(at).open(QIODevice::WriteOnly);
    };
    const Case cases[] = {
        {"packaged assets",
         [&](QTemporaryDir& d) { file(d, "assets/LEVEL1/Hen.SPL"); },
         {"🧩 asset resolution: loaded asset list with 1 entries",
          "🧩 asset resolution: loaded manifest with 1 entries"}},
        {"an empty assets folder, read again directly",
         [](QTemporaryDir& d) { QDir().mkpath(d.filePath(QStringLiteral("assets"))); },
         {"🧩 asset resolution: fallback runtime asset list with 0 entries",
          "🧩 asset resolution: fallback runtime manifest with 0 entries"}},
        {"the JSON manifest only",
         [&](QTemporaryDir& d) {
             // The local QFile flushes and closes when the lambda returns, before the look-ups
             // read the bundle.
             QFile json(d.filePath(QStringLiteral("AssetManifest.json")));
             json.open(QIODevice::WriteOnly);
             json.write(R"({"assets/LEVEL1/Hen.SPL": []})");
         },
         {"🧩 asset resolution: loaded manifest json keys=1",
          "🧩 asset resolution: loaded asset list with 1 entries",
          "🧩 asset resolution: loaded manifest with 1 entries"}},
        {"nothing packaged",
         [](QTemporaryDir&) {},
         {"⚠️ asset resolution: AssetManifest.json unavailable, using empty asset index: ",
          "⚠️ asset resolution: failed to load asset list once, using empty cache: ",
          "⚠️ asset resolution: failed to load AssetManifest once, using empty cache: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bundle;
        c.bundle(bundle);
        QStringList lines;
        // Lines about the disk fallback are left out, so that only those telling how the asset
        // index was loaded are compared.
        setDebugLogSink([&lines](const QString& line) {
            if (line.contains(QStringLiteral("asset resolution: ")) &&
                !line.contains(QStringLiteral("disk fallback")))
                lines.append(line);
        });
        AssetManifestCache::setBundleFolder(bundle.path());
        // Two look-ups run, yet each expected line appears once, so the second must reuse what the
        // first one loaded.
        runTask(StudentAssetUtils::getStoryFiles(QStringLiteral("English"), QStringLiteral("1")));
        runTask(StudentLessonDefaults::resolve(QStringLiteral("English"), QStringLiteral("1")));
        // The sink holds a reference to this row's list and must be gone before the list is.
        setDebugLogSink({});
        AssetManifestCache::setBundleFolder({});
        // Stops before indexing if the counts differ. Only prefixes are compared below, because
        // the failure lines end in ": " with further text allowed after it.
        ASSERT_EQ(lines.size(), c.lines.size()) << lines.join(u'\n').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
    }
}
