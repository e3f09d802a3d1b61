/*
 * Drives the centre story store through saving, loading, listing and deleting, against a temporary
 * documents folder and a fake cloud server. After each step the tests read the device files, the
 * cloud documents, the history folder and the review events directly, so that what the store
 * returns is checked against what it wrote. The fixture's clock is moved by hand; it stamps the
 * records and forms part of the history and event names, so tests advance it between saves.
 * Clearing cloudReady takes the cloud away, and the server can delay or refuse chosen requests.
 */
#include "app/features/stories/story_formats.h"
#include "tests/stories/story_store_fixture.h"
#include "tools/dev_backend/dev_centre_stories.h"

#include <gtest/gtest.h>

namespace tessaly::stories::test {
namespace {

using tessaly::cloud::CloudFault;

TEST_F(StoryStoreTest, SlugsAndLanguageFolders) {
    const auto store = repo();
    struct Slug {
        const char* text;
        const char* slug;
    };
    // Every run of characters other than ASCII letters and digits becomes one underscore, and
    // underscores at the ends go. Accented letters count as separators, so "Ünï cödé" leaves N, C
    // and D. When nothing is left, the slug is "story_" plus the fixture clock in milliseconds.
    for (const Slug c : {Slug{"  My first story! ", "MY_FIRST_STORY"}, Slug{"a--b__c", "A_B_C"},
                         Slug{"_river_", "RIVER"}, Slug{"Ünï cödé", "N_C_D"},
                         Slug{"!!!", "story_1741079702123"}, Slug{"", "story_1741079702123"}})
        EXPECT_EQ(store->sanitizeSlug(s(c.text)), s(c.slug)) << c.text;
    // Centre, level and name are joined and then cleaned as one, so "centre-7" becomes CENTRE_7. A
    // blank name falls back to the clock form, here in capitals, unlike the bare fallback above.
    EXPECT_EQ(store->generateSlug(s("centre-7"), s("1"), s("The Cat")), s("CENTRE_7_L1_THE_CAT"));
    EXPECT_EQ(store->generateSlug(s("c"), s("3"), s("  ")), s("C_L3_STORY_1741079702123"));

    struct Language {
        const char* language;
        const char* folder;
    };
    // The function takes a language name, not a folder code: "AF" itself lands in EN, as does
    // every name here other than Afrikaans. Spaces and letter case around that one name do not
    // matter.
    for (const Language c :
         {Language{"Afrikaans", "AF"}, Language{" afrikaans", "AF"}, Language{"AF", "EN"},
          Language{"English", "EN"}, Language{"", "EN"}, Language{"isiZulu", "EN"}})
        EXPECT_EQ(CentreStoryRepo::languageCode(s(c.language)), s(c.folder)) << c.language;
}

TEST_F(StoryStoreTest, ANewStoryWritesItsFilesCloudCopyHistoryAndReview) {
    const auto store = repo();
    const CentreStorySaved saved = run(store->saveStory(
        request(meta(s("the red kite"), s("The Red Kite")), s("  Once upon a time.\r\n"),
                {s("kite"), s("red")}, {question(s("1) Who?"))})));
    EXPECT_EQ(saved.slug, s("THE_RED_KITE"));
    EXPECT_TRUE(saved.sharedWithCentre);

    const QDir folder(storyFolder());
    // The story text is stored byte for byte, with its leading spaces and its CRLF, so nothing may
    // trim it or convert its line ends on the way to disk or cloud.
    EXPECT_EQ(fileBytes(folder.filePath(s("THE_RED_KITE.TXT"))), "  Once upon a time.\r\n");
    // The question file is built from the question objects and ends right after the answer letter,
    // without a line break.
    EXPECT_EQ(fileBytes(folder.filePath(s("THE_RED_KITE.BGP"))), "1) Who?\na) Sam\nb) Mia\n@B");
    EXPECT_EQ(fileBytes(folder.filePath(s("THE_RED_KITE.SPL"))), "kite\nred");
    const QByteArray record = fileBytes(folder.filePath(s("THE_RED_KITE.JSON")));
    EXPECT_FALSE(record.endsWith('\n'));
    EXPECT_TRUE(record.contains("\n  \"slug\": \"THE_RED_KITE\",\n"));
    const Json written = Json::parse(record.toStdString());
    EXPECT_EQ(written["updated_at"], timeText(clock));
    // A first save is marked "local_only"; a later edit can raise this status.
    EXPECT_EQ(written["review_status"], "local_only");
    EXPECT_EQ(written["last_edited_by_name"], "Nomsa");
    // The sentence picks singular and plural by count: "1 question" but "2 spelling words".
    EXPECT_EQ(written["change_details"], "Created a new centre story from scratch with 1 "
                                         "question and 2 spelling words.");
    EXPECT_EQ(written["questions"][0]["prompt"], "1) Who?");

    const auto cloudCopy = stored(cloudStoryPath(s("THE_RED_KITE")));
    ASSERT_TRUE(cloudCopy);
    EXPECT_EQ((*cloudCopy)["story_text"], "  Once upon a time.\r\n");
    EXPECT_EQ((*cloudCopy)["spelling_words"], Json::array({"kite", "red"}));
    EXPECT_EQ((*cloudCopy)["story_slug"], "THE_RED_KITE");

    // One changed save makes one history file, named from the slug and the clock in milliseconds.
    // Two changed saves of one story at the same clock reading would therefore share a name.
    ASSERT_EQ(historyFiles(), QStringList{s("THE_RED_KITE_1741079702123.json")});
    const Json entry = Json::parse(fileBytes(QDir(historyFolder()).filePath(historyFiles()[0])));
    QStringList keys;
    for (const auto& [key, value] : entry.items())
        keys << QString::fromStdString(key);
    // The list compare is ordered, so this also pins the key order inside the entry: meta comes
    // first, although bgp_content would lead in alphabetical order.
    EXPECT_EQ(keys,
              (QStringList{s("meta"), s("story_text"), s("bgp_content"), s("spelling_words")}));

    // Event ids use the slug in small letters plus the same milliseconds as the history file,
    // which lets the two be matched up.
    const auto event = stored(s("tessaly_app/schema_v1/franchises/") + kCentre +
                              s("/story_review_events/the_red_kite_1741079702123"));
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["question_count"], 1);
    EXPECT_EQ((*event)["spelling_word_count"], 2);
    EXPECT_EQ((*event)["source_story_slug"], "THE_RED_KITE");
    EXPECT_EQ((*event)["requested_super_user_review"], false);
    // The event is filed twice under one id: once below the franchise and once in a queue outside
    // any franchise.
    EXPECT_TRUE(stored(s("tessaly_app/schema_v1/story_review_queue/the_red_kite_1741079702123")));

    // The same story read back is the one written.
    const auto loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("THE_RED_KITE")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storyText, s("  Once upon a time.\r\n"));
    EXPECT_EQ(loaded->questions, QList<CentreStoryQuestion>{question(s("1) Who?"))});
    EXPECT_EQ(loaded->spellingWords, (QStringList{s("kite"), s("red")}));
    EXPECT_EQ(loaded->splPath, folder.filePath(s("THE_RED_KITE.SPL")));
}

TEST_F(StoryStoreTest, AnUnchangedSaveRewritesButLogsNothing) {
    const auto store = repo();
    run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("Text"), {s("a"), s("b")})));
    ASSERT_EQ(historyFiles().size(), 1);
    ASSERT_EQ(reviewEvents(), 1);

    // Without this step the old and the new updated_at would be equal, and the rewrite could not
    // be told from no write at all.
    clock = clock.addSecs(60);
    // Reordered words are the same list.
    run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("Text"), {s("b"), s("a")})));
    EXPECT_EQ(historyFiles().size(), 1);
    EXPECT_EQ(reviewEvents(), 1);
    EXPECT_EQ(logged(s("Skipped history/review log for unchanged story KITE")), 1);
    const Json record = Json::parse(fileBytes(QDir(storyFolder()).filePath(s("KITE.JSON"))));
    EXPECT_EQ(record["updated_at"], timeText(clock));
    // The new order is still written even though it does not count as a change for the log.
    EXPECT_EQ(record["spelling_words"], Json::array({"b", "a"}));
    EXPECT_EQ((*stored(cloudStoryPath(s("KITE"))))["updated_at"], timeText(clock));
}

TEST_F(StoryStoreTest, ChangeDetailsAndSummaryNameWhatChanged) {
    const auto store = repo();
    // The trailing space is deliberate: the next save drops it, which is the only difference in
    // the words.
    run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("Text"), {s("cat ")})));
    // Reads the file again on every call, so each check sees the latest save and not an earlier
    // copy.
    const auto recordOf = [this] {
        return Json::parse(fileBytes(QDir(storyFolder()).filePath(s("KITE.JSON"))));
    };

    clock = clock.addSecs(1);
    // "cat " against "cat" does count as a change, unlike a pure reorder, and gets the wording for
    // formatting.
    auto spaces = request(meta(s("KITE"), s("Kite")), s("Text"), {s("cat")});
    // The note is trimmed and added only to change_summary; change_details stays free of it.
    spaces.audit.changeNote = s("  Fixed typo ");
    run(store->saveStory(spaces));
    Json record = recordOf();
    EXPECT_EQ(record["change_details"], "Spelling words reordered or formatting adjusted.");
    EXPECT_EQ(record["change_summary"],
              "Spelling words reordered or formatting adjusted. | Editor note: Fixed typo");
    EXPECT_EQ(record["review_status"], "needs_super_review");

    clock = clock.addSecs(1);
    CentreStoryMeta renamed = meta(s("KITE"), s("Red Kite"));
    renamed.grade = s("3");
    renamed.reviewStatus = s("needs_super_review");
    // "Text" has 4 characters and "Longer text" 11, hence "4 -> 11". Of the eight words only "cat"
    // was there before; the message names the first five of the seven new ones and folds the rest
    // into "+2 more".
    run(store->saveStory(request(renamed, s("Longer text"),
                                 {s("cat"), s("a"), s("b"), s("c"), s("d"), s("e"), s("f"), s("g")},
                                 {question(s("1) Who?"))})));
    record = recordOf();
    EXPECT_EQ(record["change_details"],
              "Story name changed from 'Kite' to 'Red Kite'.\n"
              "Grade changed from '' to '3'.\n"
              "Story text updated (4 -> 11 characters).\n"
              "BGP question content text changed.\n"
              "Question count changed (0 -> 1).\n"
              "Spelling words updated (1 -> 8). Added: a, b, c, d, e +2 more.");
    // The summary holds the same sentences as the details, joined with " | " where the details use
    // line breaks.
    EXPECT_EQ(record["change_summary"],
              "Story name changed from 'Kite' to 'Red Kite'. | Grade changed from '' to '3'. | "
              "Story text updated (4 -> 11 characters). | BGP question content text changed. | "
              "Question count changed (0 -> 1). | Spelling words updated (1 -> 8). Added: a, b, "
              "c, d, e +2 more.");
    // A save never clears a review request.
    EXPECT_EQ(record["review_status"], "needs_super_review");
    // All three saves changed something, and each had its own clock reading, so three separate
    // files remain.
    EXPECT_EQ(historyFiles().size(), 3);
}

TEST_F(StoryStoreTest, ACloudCopyWinsOnlyWhenStrictlyNewer) {
    const auto store = repo();
    run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("Local"), {s("a")})));
    // Puts a cloud version of the same story with a chosen time and level. It differs from the
    // local one in name, text, words and questions, so each check can tell which side was used.
    const auto cloudCopy = [&](const QDateTime& time, const char* level) {
        Json doc = metaToJson(meta(s("KITE"), s("Cloud Kite"), s(level)));
        doc["updated_at"] = timeText(time);
        doc["story_text"] = "From the cloud";
        doc["bgp_content"] = "1) Q\na) x\nb) y\n@A";
        // The padded and the empty word show that a load cleans the cloud's list: only "z"
        // remains.
        doc["spelling_words"] = Json::array({" z ", ""});
        doc["questions"] = Json::array({questionToJson(question(s("1) Q")))});
        putCloud(cloudStoryPath(s("KITE")), doc);
    };

    // Equal times are a tie, and a tie goes to the device, for the load and the list alike.
    cloudCopy(clock, "2");
    auto loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("KITE")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storyText, s("Local"));
    auto listed = run(store->listStories(kCentre, s("English"), s("2")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, s("Kite"));

    // One second newer and filed at level 3: listed as the cloud has it, written only by a load.
    cloudCopy(clock.addSecs(1), "3");
    listed = run(store->listStories(kCentre, s("English"), s("3")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, s("Cloud Kite"));
    // Listing must stay free of side effects: the level 3 folder does not even exist yet.
    EXPECT_FALSE(QDir(storyFolder(s("EN"), s("3"))).exists());

    // The caller still asks for level 2. The newer cloud copy says level 3, so its files go there
    // and the returned paths point there too.
    loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("KITE")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storyText, s("From the cloud"));
    EXPECT_EQ(loaded->spellingWords, QStringList{s("z")});
    EXPECT_EQ(loaded->questions, QList<CentreStoryQuestion>{question(s("1) Q"))});
    const QDir level3(storyFolder(s("EN"), s("3")));
    EXPECT_EQ(loaded->txtPath, level3.filePath(s("KITE.TXT")));
    EXPECT_EQ(fileBytes(level3.filePath(s("KITE.TXT"))), "From the cloud");
    EXPECT_EQ(fileBytes(level3.filePath(s("KITE.SPL"))), "z");
    EXPECT_EQ(fileBytes(level3.filePath(s("KITE.BGP"))), "1) Q\na) x\nb) y\n@A");
    EXPECT_EQ(fileBytes(QDir(storyFolder()).filePath(s("KITE.TXT"))), "Local")
        << "the asked folder keeps its files";
}

TEST_F(StoryStoreTest, TheDeviceFindsWhatOnlyTheCloudHas) {
    const auto store = repo();
    // The text without its record is no story here.
    writeBytes(QDir(storyFolder()).filePath(s("LOST.TXT")), "stray");
    // Nothing is in the cloud yet, so this load has only the stray text to go on and returns no
    // story.
    EXPECT_FALSE(run(store->loadStory(kCentre, s("English"), s("2"), s("LOST"))));
    Json doc = metaToJson(meta(s("LOST"), s("Lost")));
    doc["story_text"] = "Found";
    putCloud(cloudStoryPath(s("LOST")), doc);
    // Asking for paths is enough to bring the cloud copy down: the files are on disk when the call
    // returns, and the stray text has been replaced.
    const auto paths = run(store->getStoryPaths(kCentre, meta(s("LOST"), s("Lost"))));
    EXPECT_EQ(fileBytes(paths.value(s("TXT"))), "Found");
    EXPECT_EQ(fileBytes(paths.value(s("SPL"))), "");
    EXPECT_TRUE(QFileInfo::exists(paths.value(s("JSON"))));
    // When neither side knows the story, this call throws, whereas loadStory returns an empty
    // result.
    EXPECT_THROW(run(store->getStoryPaths(kCentre, meta(s("NOWHERE"), s("x")))), TessalyException);
}

TEST_F(StoryStoreTest, SpellingListsOnLoadAndLetterCase) {
    const auto store = repo();
    const QDir folder(storyFolder());
    // These files are written around the store, so no history or cloud copy exists and the load
    // has only the disk to work from.
    writeBytes(folder.filePath(s("WORDS.JSON")),
               prettyStoryJson(metaToJson(meta(s("WORDS"), s("W")))));
    writeBytes(folder.filePath(s("WORDS.TXT")), "t");
    // Words are trimmed and blank lines dropped, so four lines give two words.
    writeBytes(folder.filePath(s("WORDS.SPL")), "cat\n  dog \n\n");
    auto loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("words")));
    ASSERT_TRUE(loaded) << "a slug in other letters finds the capital file names";
    EXPECT_EQ(loaded->spellingWords, (QStringList{s("cat"), s("dog")}));
    EXPECT_EQ(loaded->bgpContent, QString()) << "a missing question file reads as empty";

    CentreStoryMeta listed = meta(s("LISTED"), s("L"));
    // This story has words in its record but no word file. Loading it creates the file from the
    // record, so a load can write to disk even without the cloud.
    listed.spellingWords = {s("sun"), s("moon")};
    writeBytes(folder.filePath(s("LISTED.JSON")), prettyStoryJson(metaToJson(listed)));
    writeBytes(folder.filePath(s("LISTED.TXT")), "t");
    loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("LISTED")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fileBytes(folder.filePath(s("LISTED.SPL"))), "sun\nmoon");
    EXPECT_EQ(loaded->splPath, folder.filePath(s("LISTED.SPL")));

    // A record that cannot be parsed makes the load return nothing and log a line; it does not
    // throw.
    writeBytes(folder.filePath(s("BROKEN.JSON")), "{ not json");
    writeBytes(folder.filePath(s("BROKEN.TXT")), "t");
    EXPECT_FALSE(run(store->loadStory(kCentre, s("English"), s("2"), s("BROKEN"))));
    EXPECT_EQ(logged(s("Failed to load centre story BROKEN")), 1);
    // The broken record is skipped and logged, and the other two stories, WORDS and LISTED, are
    // still listed.
    EXPECT_EQ(run(store->listStories(kCentre, s("English"), s("2"))).size(), 2);
    EXPECT_EQ(logged(s("Failed to read story meta")), 1);
}

TEST_F(StoryStoreTest, ACloudAnswerAfterTheDeadlineIsDropped) {
    // The deadline is cut to 150 ms so that the 900 ms delays below surely miss it.
    const auto store = repo(std::chrono::milliseconds(150));
    run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("Local"), {s("a")})));
    Json doc = metaToJson(meta(s("KITE"), s("Cloud Kite")));
    // This date is far past the fixture clock, so the cloud copy would win if its answer were
    // used. Only the deadline keeps it out.
    doc["updated_at"] = "2030-01-01T00:00:00.000";
    putCloud(cloudStoryPath(s("KITE")), doc);
    // A second cloud story that the local list lacks: had the late answer counted, the list would
    // have two rows.
    putCloud(cloudStoryPath(s("OTHER")), metaToJson(meta(s("OTHER"), s("Other"))));

    server.failNext("GET", "centre_stories", CloudFault::delay(900));
    const auto loaded = run(store->loadStory(kCentre, s("English"), s("2"), s("KITE")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->meta.name, s("Kite"));
    EXPECT_EQ(logged(s("Centre story cloud load timed out; using the local story.")), 1);

    // The delay is set again because the earlier one was meant for the load's request alone.
    server.failNext("GET", "centre_stories", CloudFault::delay(900));
    const auto listed = run(store->listStories(kCentre, s("English"), s("2")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, s("Kite"));
    EXPECT_EQ(logged(s("Centre story cloud list timed out; using local/built-in stories.")), 1);
    // The late answers land after the deadline and change nothing.
    tessaly::test::pump(1200);
    // The wait before this check is longer than the 900 ms delay, so the late answers have had
    // time to arrive.
    EXPECT_EQ(fileBytes(QDir(storyFolder()).filePath(s("KITE.TXT"))), "Local");
}

TEST_F(StoryStoreTest, DeletingRecordsTheLastVersion) {
    const auto store = repo();
    // The story exists only in the cloud, so the delete has to load it first to have a last
    // version to record.
    Json doc = metaToJson(meta(s("CLOUDY"), s("Cloudy")));
    doc["story_text"] = "Only up there";
    doc["spelling_words"] = Json::array({"a", "b", "c"});
    doc["questions"] = Json::array({questionToJson(question(s("1) Q")))});
    putCloud(cloudStoryPath(s("CLOUDY")), doc);
    // A second story shows that the delete touches only its own files, and it gives the history
    // folder one entry beforehand.
    run(store->saveStory(request(meta(s("KEEP"), s("Keep")), s("t"), {})));
    const QStringList before = historyFiles();

    // Five seconds move the stamp from 1741079702123 to 1741079707123, the number expected in the
    // event and history names below.
    clock = clock.addSecs(5);
    const CentreStoryDeleted deleted =
        run(store->deleteStory(kCentre, meta(s("CLOUDY"), s("Cloudy"))));
    EXPECT_TRUE(deleted.removedFromCentre);
    EXPECT_TRUE(deleted.reviewSent);
    EXPECT_FALSE(stored(cloudStoryPath(s("CLOUDY"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(storyFolder()).filePath(s("CLOUDY.TXT"))))
        << "brought down by the delete's load, then removed";
    EXPECT_TRUE(QFileInfo::exists(QDir(storyFolder()).filePath(s("KEEP.TXT"))));
    const auto event = stored(s("tessaly_app/schema_v1/franchises/") + kCentre +
                              s("/story_review_events/cloudy_1741079707123_deleted"));
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["review_status"], "deleted");
    // The counts come from the version loaded before removal, not from the meta passed in, which
    // carries no questions.
    EXPECT_EQ((*event)["question_count"], 1);
    EXPECT_EQ((*event)["spelling_word_count"], 3);
    EXPECT_EQ((*event)["change_summary"], "Deleted story override");
    // A deletion event leaves this field out altogether, while a save writes it as false.
    EXPECT_FALSE(event->contains("requested_super_user_review"));
    const QString entryName = s("CLOUDY_1741079707123.json");
    ASSERT_TRUE(historyFiles().contains(entryName));
    const Json entry = Json::parse(fileBytes(QDir(historyFolder()).filePath(entryName)));
    EXPECT_EQ(entry["story_text"], "Only up there");
    EXPECT_EQ(entry["meta"]["change_details"],
              "Deleted story override. Last saved version had 1 question and 3 spelling words.");

    clock = clock.addSecs(1);
    // Deleting a story that neither side has does not throw. It still leaves an event, with both
    // counts at zero, and a history entry.
    run(store->deleteStory(kCentre, meta(s("NOWHERE"), s("Nowhere"))));
    const auto none = stored(s("tessaly_app/schema_v1/franchises/") + kCentre +
                             s("/story_review_events/nowhere_1741079708123_deleted"));
    ASSERT_TRUE(none);
    EXPECT_EQ((*none)["question_count"], 0);
    EXPECT_EQ((*none)["spelling_word_count"], 0);
    // CLOUDY and NOWHERE add one entry each to the one from KEEP, so three files are left.
    EXPECT_EQ(historyFiles().size(), before.size() + 2) << "the history folder is kept";
}

// A deletion says what the cloud missed; the device's files go either way and nothing waits to
// be sent later.
TEST_F(StoryStoreTest, ADeletionSaysWhetherTheCentresCopyAndItsReviewWent) {
    const QString reviews =
        s("tessaly_app/schema_v1/franchises/") + kCentre + s("/story_review_events");
    enum class Cloud { RefusesTheRemoval, RefusesTheReview, Away };
    struct Case {
        const char* name;
        Cloud cloud;
        bool removed;
        bool reviewed;
    };
    // The two flags are independent: a refused removal does not stop the review event, and a
    // refused event does not undo the removal.
    const Case cases[] = {
        {"the copy's removal refused", Cloud::RefusesTheRemoval, false, true},
        {"the review event refused", Cloud::RefusesTheReview, true, false},
        {"the cloud away", Cloud::Away, false, false},
    };
    for (const Case& c : cases) {
        // The previous case may have left the cloud switched off or paths denied, so each round
        // starts from a reset store, a reachable cloud and no denials.
        contract::TessalyFirestoreStore::resetForTests();
        cloudReady = true;
        server.clearDenied();
        const auto store = repo();
        run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("t"), {s("a")})));
        // Without a cloud copy to begin with, the last check of the loop would prove nothing about
        // the removal.
        ASSERT_TRUE(stored(cloudStoryPath(s("KITE")))) << c.name;
        // The fault is set after the save, so the save's own commits are not hit. It covers one
        // commit only, which is why the review event that follows still goes through.
        if (c.cloud == Cloud::RefusesTheRemoval) // the delete's first write is the removal
            server.failNext(s("POST"), s(":commit"),
                            CloudFault::error(400, s("INVALID_ARGUMENT"), s("refused")));
        else if (c.cloud == Cloud::RefusesTheReview)
            server.denyPrefix(reviews);
        else
            cloudReady = false;
        clock = clock.addSecs(1);
        const CentreStoryDeleted deleted =
            run(store->deleteStory(kCentre, meta(s("KITE"), s("Kite"))));
        EXPECT_EQ(deleted.removedFromCentre, c.removed) << c.name;
        EXPECT_EQ(deleted.reviewSent, c.reviewed) << c.name;
        // The device files go in all three cases, even when the cloud keeps its copy.
        EXPECT_FALSE(QFileInfo::exists(QDir(storyFolder()).filePath(s("KITE.TXT")))) << c.name;
        server.clearDenied();
        // Looks at the server itself: the copy must still be there exactly when the result says it
        // was not removed.
        EXPECT_EQ(stored(cloudStoryPath(s("KITE"))).has_value(), !c.removed) << c.name;
    }

    // A changed save whose review event is refused says so too.
    contract::TessalyFirestoreStore::resetForTests();
    cloudReady = true;
    server.denyPrefix(reviews);
    // Text and words differ from the earlier saves, so this is a changed save and owes a review
    // event. An unchanged one would send none.
    const CentreStorySaved saved =
        run(repo()->saveStory(request(meta(s("KITE"), s("Kite")), s("new"), {s("b")})));
    EXPECT_TRUE(saved.sharedWithCentre);
    EXPECT_FALSE(saved.reviewSent);
}

TEST_F(StoryStoreTest, WithoutTheCloudEverythingStaysOnTheDevice) {
    // Set before the store is made, so the whole test runs without the cloud.
    cloudReady = false;
    const auto store = repo();
    const CentreStorySaved saved =
        run(store->saveStory(request(meta(s("KITE"), s("Kite")), s("t"), {s("a")})));
    EXPECT_FALSE(saved.sharedWithCentre);
    EXPECT_EQ(run(store->listStories(kCentre, s("English"), s("2"))).size(), 1);
    EXPECT_EQ(run(store->listAllStoryLabels(kCentre)).value(s("KITE")), s("Kite"));
    // History is kept on the device, so it grows even when nothing can be shared.
    EXPECT_EQ(historyFiles().size(), 1);
    // Staying local means not even trying: no request for centre_stories may reach the server.
    EXPECT_EQ(server.count(QString(), s("centre_stories")), 0);
}

TEST_F(StoryStoreTest, PartsFromOutsideNeverLeaveTheCentreFolder) {
    const auto store = repo();
    struct Bad {
        const char* franchise;
        const char* level;
        const char* slug;
    };
    // Each row spoils exactly one part and leaves the other two valid, so a failure points at the
    // check for that part. "123" is refused as a level although it holds no path characters.
    for (const Bad c : {Bad{"../x", "2", "S"}, Bad{"A/B", "2", "S"}, Bad{"A\\B", "2", "S"},
                        Bad{"..", "2", "S"}, Bad{"c", "../../1", "S"}, Bad{"c", "123", "S"},
                        Bad{"c", "2", "../S"}, Bad{"c", "2", "A/B"}}) {
        SCOPED_TRACE(std::string(c.franchise) + " " + c.level + " " + c.slug);
        CentreStoryMeta m = meta(s(c.slug), s("x"), s(c.level));
        // Loading treats a bad part as a story that is not there, while deleting and asking for
        // paths throw.
        EXPECT_FALSE(run(store->loadStory(s(c.franchise), s("English"), s(c.level), s(c.slug))));
        EXPECT_THROW(run(store->deleteStory(s(c.franchise), m)), TessalyException);
        EXPECT_THROW(run(store->getStoryPaths(s(c.franchise), m)), TessalyException);
        auto r = request(m, s("t"), {});
        r.franchiseId = s(c.franchise);
        // A slug is sanitised on save, so only the centre and the level can refuse it.
        if (QByteArray(c.slug) == "S")
            EXPECT_THROW(run(store->saveStory(r)), TessalyException);
    }

    // Cloud copies whose slug or level cannot name a file here count as absent.
    Json slashed = metaToJson(meta(s("A/B"), s("Slashed")));
    putCloud(cloudStoryPath(s("SLASHED")), slashed);
    Json climbing = metaToJson(meta(s("CLIMB"), s("Climb"), s("../../1")));
    putCloud(cloudStoryPath(s("CLIMB")), climbing);
    EXPECT_TRUE(run(store->listStories(kCentre, s("English"), s("2"))).isEmpty());
    EXPECT_TRUE(run(store->listAllStoryLabels(kCentre)).isEmpty());
    EXPECT_FALSE(run(store->loadStory(kCentre, s("English"), s("2"), s("CLIMB"))));
    // The list, the labels and the load each meet unusable copies, so at least three lines are
    // expected.
    EXPECT_GE(logged(s("Ignoring centre story cloud copy")), 3);
    // Covers the whole test: neither the refused calls nor the ignored cloud copies may have left
    // a file anywhere in the checked tree.
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u',').toStdString();
}

} // namespace
} // namespace tessaly::stories::test

namespace tessaly::stories::test {
namespace {

TEST_F(StoryStoreTest, TheDevelopmentBackEndsStoriesReadAsTheStoreWritesThem) {
    // Seeds both sides, with the lantern story older on the device than in the cloud, so one data
    // set shows both the listing and the takeover on load.
    devbackend::seedCentreStories(server, documentsDir.path());
    const auto store = repo();
    const QString device = QDir(storyFolder()).filePath(s("RIVERSIDE_L2_THE_LANTERN_WALK.TXT"));
    EXPECT_EQ(fileBytes(device), "Ava made a lantern.\nShe walked with her dad to the park.");

    const auto listed = run(store->listStories(kCentre, s("English"), s("2")));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, s("The Hippo's Bath")) << "newest first";
    EXPECT_EQ(listed[1].slug, s("RIVERSIDE_L2_THE_LANTERN_WALK"));
    EXPECT_EQ(listed[1].updatedAt, parseStoryTime(s("2025-02-14T10:00:00.000")))
        << "the cloud's newer copy is listed";
    // The same bytes as before the list call: showing the newer cloud copy has not replaced the
    // device's file.
    EXPECT_EQ(fileBytes(device), "Ava made a lantern.\nShe walked with her dad to the park.");

    const auto lantern =
        run(store->loadStory(kCentre, s("English"), s("2"), s("RIVERSIDE_L2_THE_LANTERN_WALK")));
    ASSERT_TRUE(lantern);
    EXPECT_TRUE(lantern->storyText.contains(s("glowed red")));
    EXPECT_EQ(lantern->questions.size(), 1);
    EXPECT_EQ(lantern->questions[0].correctIndex, 1);
    // The question text and the question objects are held separately in a story; parsing the first
    // must give the second, or the two would drift apart.
    EXPECT_EQ(BgpParser::parseToCentreQuestions(lantern->bgpContent), lantern->questions);
    // Now the file has changed, because the load, unlike the list, writes the newer copy down.
    EXPECT_TRUE(fileBytes(device).contains("glowed red"));
    const auto hippo =
        run(store->loadStory(kCentre, s("English"), s("2"), s("RIVERSIDE_L2_THE_HIPPO_S_BATH")));
    ASSERT_TRUE(hippo);
    EXPECT_EQ(hippo->spellingWords, (QStringList{s("hippo"), s("mud"), s("bath"), s("birds")}));

    // A second start keeps what the device and the cloud hold now.
    devbackend::seedCentreStories(server, documentsDir.path());
    // Seeding again must not bring back the older device text, or each start would undo the load
    // above.
    EXPECT_TRUE(fileBytes(device).contains("glowed red"));
}

} // namespace
} // namespace tessaly::stories::test
