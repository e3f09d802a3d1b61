// The story and file lists the dashboard offers, over a fixture manifest and a centre story
// folder, and the centre story store's listings.

#include "app/screens/student_dashboard/student_dashboard_lists.h"
#include "tests/student_dashboard/dashboard_fixture.h"

using namespace tessaly;
using namespace tessaly::screens;
using student_dashboard::StudentDashboardState;
using test::runTask;
using test::writeFile;

namespace {

class Lists : public test::DashboardFixture {
protected:
    // A centre story on disk; without the files named in `skip`.
    void centreStory(const QString& language, const QString& level, const QString& slug,
                     const QString& name, QStringList skip = {}, QStringList words = {}) {
        // The centre is always c1, and the language here is the folder code, EN or AF, not the
        // full name that goes into the record.
        const QString dir =
            QDir(documents.path())
                .filePath(QStringLiteral("CENTRE_STORIES/c1/%1/%2").arg(language, level));
        Json meta{{"slug", json::toStd(slug)},
                  {"name", json::toStd(name)},
                  {"language", language == "AF" ? "Afrikaans" : "English"},
                  {"level", json::toStd(level)}};
        // Created as an array explicitly, so a story without words stores an empty list and not
        // null.
        Json list = Json::array();
        for (const QString& w : words)
            list.push_back(json::toStd(w));
        meta["spelling_words"] = list;
        if (!skip.contains("JSON"))
            writeFile(dir + "/" + slug + ".JSON", json::dump(meta));
        for (const char* ext : {"TXT", "BGP", "SPL"}) {
            if (!skip.contains(ext))
                writeFile(dir + "/" + slug + "." + ext);
        }
    }
    // Always merges for centre c1 in English, so a story written under AF does not belong to what
    // is asked for here.
    StoryFileMap merged(const StoryFileMap& builtIn, const QString& level = "2") {
        return runTask(mergeCentreStories(builtIn, stories.get(), "c1", "English", level));
    }
};

// Chosen for its edge cases: story1.bgp differs in case from its siblings, LEVEL20 begins like
// LEVEL2, notes.txt has no spelling list, STORY2 has nothing but one, and VLAK2 is the Afrikaans
// counterpart of LEVEL2.
const QStringList kManifest{
    "assets/LEVEL2/STORY1.SPL",        "assets/LEVEL2/STORY1.TXT",
    "assets/LEVEL2/story1.bgp",        "assets/LEVEL2/STORY2.SPL",
    "assets/LEVEL2/Lion.SPL",          "assets/LEVEL2/Lion.TXT",
    "assets/LEVEL2/notes.txt",         "assets/VLAK2/HAAS.SPL",
    "assets/LEVEL20/OTHER.SPL",        "assets/PERSEP/Preading/ML52.TXT",
    "assets/PERSEP/Preading/ml51.txt", "assets/PERSEP/Preading/ML54.TXT",
    "assets/PERSEP/Preading/ML53.TXT", "assets/PERSEP/Pspelling/DE1.SPL",
    "assets/PERSEP/Pspelling/DA2.SPL", "assets/PERSEP/Pspelling/N3.SPL",
};

} // namespace

TEST_F(Lists, BuiltInStoriesComeFromTheManifestByLanguageFolder) {
    const StoryFileMap english = builtInStoryFiles(kManifest, "English", "2");
    // Keys keep manifest order. STORY2 is listed with only an SPL file while notes, with only a
    // TXT, is not, so the spelling list is what makes a story.
    EXPECT_EQ(english.keys(), (QStringList{"STORY1", "STORY2", "Lion"}));
    const StoryEntry& one = *english.find("STORY1");
    EXPECT_EQ(one.value("SPL"), "assets/LEVEL2/STORY1.SPL");
    EXPECT_EQ(one.value("TXT"), "assets/LEVEL2/STORY1.TXT");
    // The extension key is upper case, but the path keeps the manifest's own spelling.
    EXPECT_EQ(one.value("BGP"), "assets/LEVEL2/story1.bgp");
    EXPECT_EQ(english.find("STORY2")->keys(), QStringList{"SPL"});
    EXPECT_EQ(builtInStoryFiles(kManifest, "AFRIKAANS", "2").keys(), QStringList{"HAAS"});
    EXPECT_TRUE(builtInStoryFiles(kManifest, "Zulu", "3").isEmpty());

    EXPECT_EQ(perceptReadingStories(kManifest), (QStringList{"ML52", "ML53"}));
    // Manifest order again, as sorting would put DA2 before DE1.
    EXPECT_EQ(perceptSpellingStories(kManifest), (QStringList{"DE1", "DA2", "N3"}));
    // The prefix decides the language, DA for Afrikaans and DE for English, so N3 belongs to
    // neither. The language name matches in any case.
    EXPECT_EQ(sightWordLists(kManifest, "afrikaans"), QStringList{"DA2"});
    EXPECT_EQ(sightWordLists(kManifest, "English"), QStringList{"DE1"});
    // No Afrikaans list exists here, and the English one is not offered in its place.
    EXPECT_TRUE(sightWordLists({"assets/PERSEP/Pspelling/DE1.SPL"}, "Afrikaans").isEmpty());

    // The number is kept and the prefix swapped, so de3 becomes DA3. Empty, missing or
    // unrecognised names fall back to list 1 of the language.
    EXPECT_EQ(mapSightWordsFileForLanguage(QString("de3"), "Afrikaans"), "DA3");
    EXPECT_EQ(mapSightWordsFileForLanguage(QString(""), "English"), "DE1");
    EXPECT_EQ(mapSightWordsFileForLanguage(std::nullopt, "English"), "DE1");
    EXPECT_EQ(mapSightWordsFileForLanguage(QString("ABC"), "Afrikaans"), "DA1");
}

TEST_F(Lists, CentreStoriesComeFirstAndReplaceTheBuiltInOneOfTheirKey) {
    centreStory("EN", "2", "LION", "The Lion");
    centreStory("EN", "2", "NOTEXT", "No text", {"TXT"});
    centreStory("EN", "2", "NOSPL", "No list", {"SPL"}, {"cat", "dog"});
    const StoryFileMap map = merged(builtInStoryFiles(kManifest, "English", "2"));
    QStringList keys = map.keys();
    EXPECT_FALSE(keys.contains("NOTEXT"));
    // After merging, the built-in stories are sorted by name and no longer in manifest order. Lion
    // stays beside the centre's LION, because keys that differ in case are different keys.
    EXPECT_EQ(keys.mid(keys.size() - 3), (QStringList{"Lion", "STORY1", "STORY2"}));
    ASSERT_TRUE(map.contains("LION"));
    EXPECT_EQ(map.find("LION")->value("DISPLAY"), "The Lion (Centre)");
    EXPECT_EQ(map.find("LION")->value("LABEL"), "The Lion");
    EXPECT_TRUE(map.find("LION")->value("TXT").startsWith(documents.path()));
    EXPECT_EQ(map.find("STORY2")->value("LABEL"), "STORY2");
    // The missing spelling list was written from the record's words.
    QFile spl(map.find("NOSPL")->value("SPL"));
    ASSERT_TRUE(spl.open(QIODevice::ReadOnly));
    // One word per line, with no newline after the last.
    EXPECT_EQ(spl.readAll(), "cat\ndog");
    EXPECT_TRUE(log.join("\n").contains("Skipping NOTEXT: "));

    // Same slug as a built-in key: shown once, as the centre's.
    centreStory("EN", "2", "STORY1", "Our Story One");
    const StoryFileMap over = merged(builtInStoryFiles(kManifest, "English", "2"));
    // This time the key matches exactly, so the centre's entry takes the built-in one's place.
    EXPECT_EQ(over.keys().count("STORY1"), 1);
    EXPECT_EQ(over.find("STORY1")->value("DISPLAY"), "Our Story One (Centre)");

    // Without a centre only the built-in stories.
    const StoryFileMap none = runTask(mergeCentreStories(
        builtInStoryFiles(kManifest, "English", "2"), stories.get(), "", "English", "2"));
    EXPECT_EQ(none.keys(), (QStringList{"Lion", "STORY1", "STORY2"}));
}

TEST_F(Lists, TheStoreListsNamesOfEveryLevelAndRestoresOnlyWhatItCan) {
    centreStory("EN", "2", "LION", "The Lion");
    centreStory("AF", "3", "HAAS", "Die Haas");
    // Lies in the same folder as LION, so the listing has to get past a broken record and still
    // return the good ones.
    writeFile(documents.path() + "/CENTRE_STORIES/c1/EN/2/BROKEN.JSON", "{not json");
    const auto labels = runTask(stories->listAllStoryLabels("c1"));
    EXPECT_EQ(labels, (QMap<QString, QString>{{"HAAS", "Die Haas"}, {"LION", "The Lion"}}));
    EXPECT_TRUE(log.join("\n").contains("Failed to parse"));
    EXPECT_TRUE(runTask(stories->listAllStoryLabels("nobody")).isEmpty());
    // An id containing path steps gives an empty list, just like an unknown centre, and not an
    // exception.
    EXPECT_TRUE(runTask(stories->listAllStoryLabels("../c1")).isEmpty());

    // Has neither files on disk nor spelling words, so unlike NOSPL above there is nothing to
    // restore a list from.
    stories::CentreStoryMeta gone;
    gone.slug = "GONE";
    gone.language = "English";
    gone.level = "2";
    // Caught by hand because the message is checked as well; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        runTask(stories->getStoryPaths("c1", gone));
        ADD_FAILURE() << "a story without files has no paths";
    } catch (const TessalyException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Missing files for GONE");
    }
}

TEST_F(Lists, TheEffectiveStoryFollowsTheStateThenStoredCodesThenLabels) {
    centreStory("EN", "2", "LION", "The Lion");
    const StoryFileMap map = merged(builtInStoryFiles(kManifest, "English", "2"));
    // A story or label left out keeps whatever fromStudent read from the row, so each call tests
    // one source at a time.
    const auto resolve = [&map](const QVariantMap& row, std::optional<QString> story = {},
                                std::optional<QString> label = {}) {
        StudentDashboardState s = StudentDashboardState::fromStudent(row);
        if (story)
            s.selectedStory = story;
        if (label)
            s.selectedStoryLabel = label;
        return resolveEffectiveReadingStory(map, s);
    };
    // Spaces and case are ignored, and the result is the key as the map spells it.
    EXPECT_EQ(resolve({}, QString(" story2 ")), "STORY2");
    EXPECT_EQ(resolve({{"online_story", "Story1.txt"}}), "STORY1");
    // LION and Lion both match when case is ignored; the centre's story wins, as it comes first in
    // the map.
    EXPECT_EQ(resolve({{"story_slug", "lion"}}), "LION");
    // Matches the display text with its suffix, while the next check matches the plain label.
    EXPECT_EQ(resolve({{"online_story_label", "The Lion (Centre)"}}), "LION");
    EXPECT_EQ(resolve({}, std::nullopt, QString("The Lion")), "LION");
    // An unknown code falls back to the first story, which here is the centre's LION.
    EXPECT_EQ(resolve({{"online_story", "Unknown"}}), map.keys().first());
    // With an empty map there is no first story to fall back to, so the result holds no value.
    EXPECT_FALSE(resolveEffectiveReadingStory(StoryFileMap(), StudentDashboardState()));
}
