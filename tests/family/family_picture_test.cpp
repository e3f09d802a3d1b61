/*
 * Exercises the pictures of the family screens from the choice of one picture up to the sheet a
 * user picks from. The static functions, contentFor, amountLine and listFor, are checked with
 * tables of cases, and the widgets built on them are then found by object name, driven and read
 * back. The picker tests follow a query and a chip key into a list of visuals, and that list into
 * a group of bubbles. The last tests open the picker in a sheet and wait for its answer through a
 * coroutine. Tests that read artwork first point the shared asset cache at the source tree.
 */
#include "app/features/family_visuals/family_visual_library.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/family_picture_picker.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using tessaly::Json;
using namespace tessaly::family;

namespace {

// Keeps the order of the list, so a comparison checks the ranking as well as which visuals were
// found.
QStringList pictureIds(const QList<FamilyVisual>& visuals) {
    QStringList ids;
    for (const FamilyVisual& visual : visuals)
        ids.append(visual.visualId);
    return ids;
}

// Gives the names in the order the group holds its bubbles. The picker has no group at all while
// it lists nothing, so a null group reads as an empty list here and not as a failure.
QStringList bubbleNames(const FamilyPicturePicker& picker) {
    QStringList names;
    if (picker.bubbles())
        for (const FamilyBubble* bubble : picker.bubbles()->bubbles())
            names.append(bubble->objectName());
    return names;
}

// The page has no parent, so the caller must own it or hand it on. Its locale is set before
// anything is built inside, which lets a widget that takes its language from its parent find
// Afrikaans from the start.
QWidget* afrikaansPage() {
    auto* page = new QWidget;
    page->setLocale(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
    new QVBoxLayout(page);
    return page;
}

// Searches the whole tree under root. A label that does not exist gives "<missing>", which keeps
// it apart from one that exists with empty text.
QString labelText(const QWidget* root, const char* name) {
    const auto* label = root->findChild<QLabel*>(QString::fromUtf8(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

// The same inputs go through the static contentFor and through a real widget, so the choice of
// picture and what the widget reports must agree.
TEST(FamilyPicture, ChoosesTheVisualOrAnActivityPlaceholder) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    const QColor peach = QColor::fromRgba(zovu::kPeach);
    const QColor sky = QColor::fromRgba(zovu::kSky);
    struct Case {
        const char* name;
        const char* visualId;
        Json activity;
        bool chore;
        const char* icon;
        QColor colour;
        const char* label;
        const char* image; // the artwork shown, or ""
    };
    // The rows fix which input wins. Arcade practice beats a known id: reward_pizza with game
    // quandra gives "gaming". A known id beats the lesson placeholder: chore_teeth gives "teeth".
    // An unknown id counts as none, so not_a_visual gives way to the arcade placeholder. With
    // neither a known id nor a usable activity the chore flag decides, "help" for a chore and
    // "surprise" for a reward. Values of the wrong JSON type, such as kind 3 or game 7, are
    // treated as absent.
    const Case cases[] = {
        {"pizza", "reward_pizza", Json(), false, "pizza", peach, "Pizza picture", ""},
        {"lesson placeholder", "", Json{{"kind", "lesson"}}, true, "book", sky,
         "Tessaly lesson picture", ""},
        {"lesson with a catalogue id", "chore_teeth", Json{{"kind", "lesson"}}, true, "teeth",
         peach, "Brush teeth picture", ""},
        {"arcade placeholder", "not_a_visual", Json{{"kind", "arcade"}, {"game", "word_rocket"}},
         false, "gaming", sky, "Arcade activity picture", ""},
        {"word game practice", "reward_pizza",
         Json{{"kind", "arcade_practice"}, {"game", "quandra"}}, false, "gaming", peach,
         "Quan-dra Words picture", "assets/images/lumarok/duvorur.png"},
        {"practice of a listed game", "", Json{{"kind", "arcade_practice"}, {"game", "space_scan"}},
         true, "gaming", peach, "Space Scan picture", "assets/images/lumarok/vessa.png"},
        {"practice of an unknown game", "", Json{{"kind", "arcade_practice"}, {"game", "nope"}},
         false, "gaming", peach, "Tessaly activity picture", ""},
        {"practice without a game", "", Json{{"kind", "arcade_practice"}, {"game", 7}}, false,
         "gaming", peach, "Tessaly activity picture", ""},
        {"mistyped kind", "", Json{{"kind", 3}}, true, "help", peach, "Help out picture", ""},
        {"activity not a map", "", Json::array({"lesson"}), false, "surprise", peach,
         "Surprise picture", ""},
        {"unknown id, reward", "team_art_rocket", Json(), false, "surprise", peach,
         "Surprise picture", ""},
    };
    for (const Case& c : cases) {
        const FamilyPictureContent content = FamilyPicture::contentFor(
            c.visualId, FamilyPictureActivity::fromJson(c.activity), c.chore);
        EXPECT_EQ(content.icon, c.icon) << c.name;
        EXPECT_EQ(content.colour, c.colour) << c.name;
        EXPECT_EQ(content.label, c.label) << c.name;
        EXPECT_EQ(content.imageAsset, c.image) << c.name;
        // 76 is the side in pixels, and the size check below expects the widget to take it without
        // any layout.
        FamilyPicture picture(c.visualId, FamilyPictureActivity::fromJson(c.activity), c.chore, 76);
        EXPECT_EQ(picture.accessibleName(), c.label) << c.name;
        EXPECT_EQ(picture.size(), QSize(76, 76)) << c.name;
        // The widget draws the glyph or artwork itself. A child label would add a second node for
        // assistive tools beside the one that carries the accessible name.
        EXPECT_EQ(picture.findChildren<QWidget*>().size(), 0) << "one image node: " << c.name;
        // An empty image path in the row means the glyph is expected, so the comparison is true
        // for just the two rows that name a file.
        EXPECT_EQ(picture.showsArtwork(), QString(c.image).size() > 0) << c.name;
    }
    // Artwork that cannot be read leaves the glyph in place.
    tessaly::utils::AssetManifestCache::setBundleFolder(QStringLiteral("/nonexistent-bundle"));
    // The activity is filled in directly here, without fromJson. The game hangman leads to the
    // same label that the table expects for quandra, and that label must survive the missing file.
    FamilyPicture missing("", {QStringLiteral("arcade_practice"), QStringLiteral("hangman")}, false,
                          60);
    EXPECT_FALSE(missing.showsArtwork());
    EXPECT_EQ(missing.content().icon, "gaming");
    EXPECT_EQ(missing.accessibleName(), "Quan-dra Words picture");
}

TEST(FamilyPicture, DrawsEveryCatalogueGlyphFromTheAssets) {
    // The folder is shared by the whole process and the test above leaves it on a path that does
    // not exist, so it has to be set again before any asset is read.
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    // These three are added by hand so that they are checked whether or not a catalogue entry uses
    // them; the placeholders above draw "gaming" and "book".
    QStringList icons{"gaming", "book", "star"};
    for (const FamilyVisual& visual : FamilyVisualLibrary::all())
        icons.append(visual.icon);
    for (const QString& icon : icons) {
        const QImage image(tessaly::test::sourceDir() + u'/' + FamilyVisual::iconAssetFor(icon));
        // An unreadable file ends the test here, because the pixel checks below mean nothing on a
        // null image.
        ASSERT_FALSE(image.isNull()) << icon.toStdString();
        // A white shape with transparent surroundings, so a tint gives it its colour.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << icon.toStdString();
        const QImage tinted = familyGlyph(icon, Qt::red, 48, 1.0).toImage();
        int inked = 0;
        // Pixels at half opacity or less are passed over, since the soft edge of a shape says
        // little about its colour. The limit of 200 on red leaves room for rounding when the tint
        // is blended.
        for (int y = 0; y < tinted.height(); ++y)
            for (int x = 0; x < tinted.width(); ++x)
                if (tinted.pixelColor(x, y).alpha() > 128) {
                    ++inked;
                    EXPECT_GT(tinted.pixelColor(x, y).red(), 200);
                }
        // 48 * 48 / 12 is 192 of 2304 pixels. A glyph that came out blank or as a small speck
        // would pass the colour check above but fails here.
        EXPECT_GT(inked, 48 * 48 / 12) << icon.toStdString();
    }
}

// The second argument tells a chore from a reward: a chore's amount carries a plus sign, a
// reward's does not. A missing amount becomes a dash, so 0 and unknown cannot be confused.
TEST(FamilyVisualPromise, ShowsTheItemAsTheChildSeesIt) {
    EXPECT_EQ(FamilyVisualPromise::amountLine(25, true), "+25 Raviz");
    EXPECT_EQ(FamilyVisualPromise::amountLine(25, false), "25 Raviz");
    EXPECT_EQ(FamilyVisualPromise::amountLine(std::nullopt, true), "+— Raviz");
    EXPECT_EQ(FamilyVisualPromise::amountLine(std::nullopt, false), "— Raviz");

    struct Case {
        bool afrikaans;
        bool chore;
        const char* empty;
        const char* forName;
    };
    // Both languages are crossed with both kinds, because the fallback title depends on the two
    // together while the recipient line depends on the language alone.
    for (const Case& c : {Case{false, true, "Your chore", "For <b>Ana</b>"},
                          Case{false, false, "Your reward", "For <b>Ana</b>"},
                          Case{true, true, "Jou taak", "Vir <b>Ana</b>"},
                          Case{true, false, "Jou beloning", "Vir <b>Ana</b>"}}) {
        // The page owns the promise created below and deletes it at the end of each round, so the
        // raw pointer must not be kept beyond the loop body.
        std::unique_ptr<QWidget> page(c.afrikaans ? afrikaansPage() : new QWidget);
        FamilyVisualPromiseInput input;
        input.chore = c.chore;
        input.callToAction = QStringLiteral("Get it");
        // The name holds markup on purpose. It has to appear letter for letter, which is why the
        // label's format is checked too: Qt's automatic format would render the tags as bold.
        input.recipient = QStringLiteral("<b>Ana</b>");
        // The title is left empty to bring out the fallback title. The visual is a chore's in all
        // four rows, so a reward may show it as well.
        input.visualId = QStringLiteral("chore_bed");
        auto* promise = new FamilyVisualPromise(input, page.get());
        EXPECT_EQ(labelText(promise, "family-visual-promise-title"), c.empty);
        EXPECT_EQ(labelText(promise, "family-visual-promise-recipient"), c.forName);
        EXPECT_EQ(promise->findChild<QLabel*>("family-visual-promise-recipient")->textFormat(),
                  Qt::PlainText);
        EXPECT_EQ(labelText(promise, "family-visual-promise-amount"),
                  c.chore ? "+— Raviz" : "— Raviz");
        // An absent note makes no label at all, not an empty one that would still take up space in
        // the layout.
        EXPECT_EQ(promise->findChild<QLabel*>("family-visual-promise-note"), nullptr);
        const auto* picture = promise->findChild<FamilyPicture*>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pictureSize(), 92);
        // The picture's name stays English on the Afrikaans page too, because it comes from the
        // catalogue.
        EXPECT_EQ(picture->accessibleName(), "Make bed picture");
    }

    // The opposite case: title, amount and note are given and the recipient is not. The chore flag
    // keeps its default, and the missing plus in "40 Raviz" shows that the default is a reward.
    FamilyVisualPromiseInput full;
    full.title = QStringLiteral("Pizza night");
    full.amount = 40;
    full.note = QStringLiteral("Finish the week's missions");
    full.callToAction = QStringLiteral("Ask for it");
    FamilyVisualPromise promise(full);
    EXPECT_EQ(labelText(&promise, "family-visual-promise-title"), "Pizza night");
    EXPECT_EQ(labelText(&promise, "family-visual-promise-note"), "Finish the week's missions");
    EXPECT_EQ(labelText(&promise, "family-visual-promise-amount"), "40 Raviz");
    EXPECT_EQ(labelText(&promise, "family-visual-promise-action"), "Ask for it");
    EXPECT_EQ(promise.findChild<QLabel*>("family-visual-promise-recipient"), nullptr);
}

TEST(FamilyStarCelebration, AnnouncesTheRavizAndCallsBackOnNice) {
    int done = 0;
    for (bool afrikaans : {false, true}) {
        std::unique_ptr<QWidget> page(afrikaans ? afrikaansPage() : new QWidget);
        auto* celebration = new FamilyStarCelebration(
            12, [&done] { ++done; }, page.get());
        EXPECT_EQ(labelText(celebration, "family-star-celebration-amount"), "+12 Raviz");
        // The heading, the amount and the source are joined into one accessible name, so the whole
        // message is announced at once.
        EXPECT_EQ(celebration->accessibleName(),
                  afrikaans ? "Uitdaging voltooi! +12 Raviz. ’n Beloning van jou gesin"
                            : "Challenge done! +12 Raviz. A reward from your family");
        auto* nice = celebration->findChild<QPushButton*>("family-star-celebration-done");
        ASSERT_NE(nice, nullptr);
        EXPECT_EQ(nice->text(), afrikaans ? "Lekker!" : "Nice!");
        // The callback has to run inside the click, since the page and the celebration are
        // destroyed at the end of this round. Two rounds make the count of 2 below.
        nice->click();
    }
    EXPECT_EQ(done, 2);
}

TEST(FamilyPicturePicker, ListsSuggestionsCategoriesAndSearchResults) {
    // These are keys as well as labels: they are passed to setFilter and end the object names of
    // the chip buttons. Their order is the order expected here.
    EXPECT_EQ(FamilyPicturePicker::chips(),
              (QStringList{"Suggested", "All", "Food", "Fun", "Family", "Sports", "Other", "School",
                           "Home"}));
    // The expected list is taken from the catalogue, so the Home row also checks that a category
    // keeps the catalogue's order. The two checks after the loop stop an empty or shifted list
    // from passing unnoticed.
    QStringList home;
    for (const FamilyVisual& visual : FamilyVisualLibrary::all())
        if (visual.category == "Home")
            home.append(visual.visualId);
    ASSERT_EQ(home.size(), 19);
    EXPECT_EQ(home.front(), "chore_bed");
    struct Case {
        const char* query;
        const char* filter;
        bool chore;
        const char* text;
        QStringList expected;
    };
    // Suggested never comes back empty in these rows: when nothing matches it falls to one
    // default, reward_surprise or chore_help. The other filters return what matches, so "zzz"
    // under All gives nothing. A category mixes both kinds, as School does with reward_book among
    // the chores, while Suggested keeps to the kind asked for.
    const Case cases[] = {
        {"", "Suggested", false, "Pizza night", {"reward_pizza"}},
        {"zzz", "Suggested", false, "Pizza night", {"reward_surprise"}},
        {"zzz", "All", false, "Pizza night", {}},
        {"", "Home", false, "", home},
        {"",
         "School",
         true,
         "",
         {"reward_book", "chore_homework", "chore_bag", "chore_read", "chore_lunch",
          "chore_practice", "chore_calendar"}},
        // Search over label and match words, trimmed, any case; all kinds.
        {"  DOG ", "All", false, "", {"chore_pet", "chore_walk"}},
        {"dog", "Sports", false, "", {"chore_walk"}},
        {"dog", "Suggested", true, "", {"chore_pet"}},
        {"star", "Other", false, "", {"family_star"}},
        // The query wins over the caller's title while it is not empty; a blank one does too.
        {" ", "Suggested", true, "Walk the dog", {"chore_help"}},
        {"", "Suggested", true, "Walk the dog", {"chore_walk", "chore_pet"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureIds(FamilyPicturePicker::listFor(c.query, c.filter, c.chore, c.text)),
                  c.expected)
            << c.query << " / " << c.filter;
}

TEST(FamilyPicturePicker, RebuildsItsBubblesAsTheUserTypesAndPicksChips) {
    // Stays empty until the callback runs, so the final comparison fails if the tap never reaches
    // it.
    std::optional<QString> chosen;
    auto* picker = new FamilyPicturePicker(
        false, QStringLiteral("Pizza night"),
        [&chosen](const FamilyVisual& visual) { chosen = visual.visualId; }, false);
    tessaly::test::WidgetHarness h(picker, QSize(720, 900));
    EXPECT_EQ(picker->filter(), "Suggested");
    EXPECT_EQ(picker->query(), "");
    // With no query the suggestions come from the title, and "Pizza night" matches one picture.
    EXPECT_EQ(bubbleNames(*picker), QStringList{"picture-reward_pizza"});
    EXPECT_TRUE(h.find<QPushButton>("family-picture-chip-Suggested")->isChecked());

    ASSERT_TRUE(h.type("family-picture-search", "zzz"));
    EXPECT_EQ(bubbleNames(*picker), QStringList{"picture-reward_surprise"});
    // Suggested fell back to the surprise picture, so there is something to show and no empty
    // note. The same query under All, just below, has no fallback and brings up the note.
    EXPECT_EQ(h.find("family-picture-empty"), nullptr);
    ASSERT_TRUE(h.click("family-picture-chip-All"));
    EXPECT_TRUE(h.find<QPushButton>("family-picture-chip-All")->isChecked());
    EXPECT_FALSE(h.find<QPushButton>("family-picture-chip-Suggested")->isChecked());
    EXPECT_EQ(bubbleNames(*picker), QStringList{});
    ASSERT_NE(h.find("family-picture-empty"), nullptr);
    EXPECT_TRUE(h.visibleText().contains("Try another word"));
    EXPECT_TRUE(h.visibleText().contains("You can always choose a picture from All."));

    // Clearing the field emits its text change at once, and the list must be rebuilt within that
    // call: the 60 bubbles are counted before the event loop runs.
    h.find<QLineEdit>("family-picture-search")->clear();
    EXPECT_EQ(bubbleNames(*picker).size(), 60);
    // The cell width is known only after the layout has run, so events are processed before it is
    // read.
    tessaly::test::pump();
    EXPECT_GE(picker->bubbles()->cellWidth(), 160) << "cells at least 160 wide";
    ASSERT_TRUE(h.click("family-picture-chip-Home"));
    EXPECT_EQ(bubbleNames(*picker).size(), 19);
    const FamilyBubble* bubble = picker->bubbles()->bubbles().front();
    EXPECT_EQ(bubble->input().title, "Make bed");
    EXPECT_EQ(bubble->input().diameter, 88);
    EXPECT_EQ(bubble->input().color, QColor::fromRgba(zovu::kPeach));
    EXPECT_FALSE(bubble->input().selected);
    EXPECT_FALSE(bubble->input().attention);
    // The title given was for a reward, yet a chore's picture can be chosen from a category and is
    // passed on like any other.
    ASSERT_TRUE(h.click("picture-chore_teeth"));
    EXPECT_EQ(chosen, "chore_teeth");
}

// A search that lists the same pictures keeps the bubbles on screen; one that lists others
// shows those of its own, each picture keeping its bubble.
TEST(FamilyPicturePicker, KeepsItsBubblesWhileTheListStaysTheSame) {
    auto* picker = new FamilyPicturePicker(
        false, QStringLiteral("Pizza night"), [](const FamilyVisual&) {}, false);
    tessaly::test::WidgetHarness h(picker, QSize(720, 900));
    picker->setFilter(FamilyPicturePicker::kAll);
    // A QPointer turns null when its object is destroyed. A group that was deleted and rebuilt
    // therefore fails the comparisons below, even if the new one landed at the same address.
    QPointer<FamilyBubbleGroup> all = picker->bubbles();
    ASSERT_NE(all, nullptr);
    const QPointer<FamilyBubble> first = all->bubbles().front();
    // Under All, a blank query lists the same 60 pictures as an empty one, so none of these
    // changes may rebuild anything.
    for (const QString& query : {QStringLiteral(" "), QStringLiteral("  "), QString()}) {
        // The length is traced because the blanks themselves could not be told apart in the
        // output.
        SCOPED_TRACE(query.size());
        picker->setQuery(query);
        EXPECT_EQ(picker->bubbles(), all.data());
        EXPECT_EQ(picker->bubbles()->bubbles().front(), first.data());
        EXPECT_EQ(bubbleNames(*picker).size(), 60);
    }
    picker->setFilter(FamilyPicturePicker::kAll);
    EXPECT_EQ(picker->bubbles(), all.data()) << "the same chip pressed again";

    const QPointer<FamilyBubble> pizza = picker->findChild<FamilyBubble*>("picture-reward_pizza");
    ASSERT_NE(pizza, nullptr);
    ASSERT_TRUE(h.type("family-picture-search", "pizza"));
    EXPECT_EQ(bubbleNames(*picker), QStringList{"picture-reward_pizza"});
    // The bubble is the one made for the full list, moved into the shorter one and not created
    // again.
    EXPECT_EQ(picker->bubbles()->bubbles().front(), pizza.data());
    tessaly::test::pump();
    EXPECT_TRUE(pizza->isVisible());
    // The bubble that dropped out must still exist, hidden, so that it can return later. The check
    // also guards the call on it in the next line.
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible()) << "a picture no longer listed is not shown";
    ASSERT_TRUE(h.type("family-picture-search", "zzz"));
    // An empty list removes the group, so callers must test bubbles() for null. The bubbles
    // outlive it, as the check on pizza below needs.
    EXPECT_EQ(picker->bubbles(), nullptr);
    QPointer<QWidget> empty = h.find("family-picture-empty");
    ASSERT_NE(empty, nullptr);
    tessaly::test::pump();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(pizza->isVisible());
    picker->setQuery(QStringLiteral("zzzz"));
    EXPECT_EQ(h.find("family-picture-empty"), empty.data()) << "still nothing: the note stays";
    picker->setQuery(QString());
    // The note must be gone as soon as setQuery returns. Deleting it later from the event loop
    // would leave the pointer set here.
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(bubbleNames(*picker).size(), 60);
    EXPECT_EQ(picker->bubbles()->bubbles().front(), first.data());
    tessaly::test::pump();
    EXPECT_TRUE(first->isVisible());
    // Counts hidden bubbles as well as visible ones. After the lists of 60, 1, 0 and 60 again, a
    // second copy of any picture would push the total above 60.
    EXPECT_EQ(picker->findChildren<FamilyBubble*>().size(), 60) << "no picture made twice";
}

// Kept bubbles listed in another order are reached by Tab in the order shown.
TEST(FamilyPicturePicker, KeptBubblesTakeFocusInTheOrderListed) {
    auto* picker = new FamilyPicturePicker(
        true, QString(), [](const FamilyVisual&) {}, false);
    tessaly::test::WidgetHarness h(picker, QSize(720, 900));
    // Every bubble made in the catalogue's order, where the pet comes before the walk.
    picker->setFilter(FamilyPicturePicker::kAll);
    // Going back to Suggested keeps the bubbles made under All. They are now older than the query
    // that will reorder them, which is the situation under test.
    picker->setFilter(FamilyPicturePicker::kSuggested);
    picker->setQuery(QStringLiteral("Walk the dog"));
    ASSERT_EQ(bubbleNames(*picker), (QStringList{"picture-chore_walk", "picture-chore_pet"}));
    const auto& shown = picker->bubbles()->bubbles();
    // Qt appends each new widget to the end of the focus chain, so the order of creation alone
    // would put the pet first. The picker has to relink the kept bubbles whenever the shown order
    // differs.
    EXPECT_EQ(shown[0]->nextInFocusChain(), shown[1]);
}

// In its sheet, a search that lists fewer pictures leaves the picker as tall as it now needs in
// the turn that shows it: the chips keep their row and the pictures start under them.
TEST(FamilyPicturePicker, TheSheetFitsThePickerToAShorterList) {
    tessaly::test::WidgetHarness h(new QWidget, QSize(1280, 800));
    ZovuSheet* sheet = openFamilyPicturePicker(h.widget(), false, QStringLiteral("Pizza night"));
    auto* picker = sheet->findChild<FamilyPicturePicker*>();
    ASSERT_NE(picker, nullptr);
    tessaly::test::pump();
    auto* chips = h.find<QPushButton>("family-picture-chip-All")->parentWidget();
    // Measured once the sheet has settled. Height left over after the list shrinks would stretch
    // this row, and the loop below would see it.
    const int chipRow = chips->height();
    // A turn of the event loop, with its layout, for each change as it is typed.
    const auto turn = [] {
        // Delivers the layout requests already posted and then runs the loop once, without
        // waiting. A height corrected some turns later would come too late for the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // The long and the short list alternate twice, so both shrinking and growing are covered, the
    // second time with bubbles that already exist.
    for (const QString& query : {QString(), QStringLiteral("e"), QString(), QStringLiteral("e")}) {
        SCOPED_TRACE(query.toStdString());
        if (query.isEmpty())
            picker->setFilter(FamilyPicturePicker::kAll);
        picker->setQuery(query);
        turn();
        EXPECT_EQ(chips->height(), chipRow);
        EXPECT_EQ(picker->height(), picker->heightForWidth(picker->width()));
    }
    // The loop ends on "e". If that query matched all 60 pictures, no list would have become
    // shorter and the height checks would prove nothing.
    EXPECT_LT(bubbleNames(*picker).size(), 60);
    // Answers the sheet with no choice so that it is not left open when the harness is destroyed.
    sheet->finish(std::nullopt);
}

TEST(FamilyPicturePicker, TheSheetAnswersWithTheTappedPictureOrNone) {
    tessaly::test::WidgetHarness h(new QWidget, QSize(1280, 720));
    // A tap on a picture.
    {
        bool finished = false;
        std::optional<FamilyVisual> result;
        // The lambda is a coroutine that reaches its captures through the closure, so it is held
        // in a named variable that lives until the task has finished. Calling a temporary would
        // leave it with dangling references.
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await chooseFamilyPicture(h.widget(), false, QStringLiteral("Pizza night"));
            finished = true;
        };
        // A QCoro task starts running when it is called and stops at its first real wait. The
        // sheet is therefore already open when it is looked up below.
        auto task = run();
        auto* sheet = h.widget()->window()->findChild<ZovuSheet*>("family-picture-sheet");
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->findChild<QWidget*>("family-picture-picker") != nullptr);
        auto* pizza = sheet->findChild<FamilyBubble*>("picture-reward_pizza");
        ASSERT_NE(pizza, nullptr);
        tessaly::test::pump();
        // Lightness runs from 0 to 255, so a value under 128 means a dark background, on which the
        // bubble can choose light text.
        EXPECT_LT(pizza->palette().color(QPalette::Window).lightness(), 128)
            << "light titles on the dark sheet";
        pizza->click();
        ASSERT_TRUE(tessaly::test::waitUntil([&] { return finished; }));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->visualId, "reward_pizza");
    }
    // Closed with the close button.
    {
        bool finished = false;
        // Starts with a value on purpose. Closing must overwrite it with nothing, so an answer
        // that never arrived cannot pass as an empty one.
        std::optional<FamilyVisual> result = FamilyVisualLibrary::fallback(true);
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await chooseFamilyPicture(h.widget(), true, QString());
            finished = true;
        };
        auto task = run();
        auto* sheet = h.widget()->window()->findChild<ZovuSheet*>("family-picture-sheet");
        ASSERT_NE(sheet, nullptr);
        // A chore without a title suggests chore_help. The first block's sheet suggested pizza, so
        // finding this bubble also shows that the lookup returned the new sheet.
        EXPECT_EQ(sheet->findChild<FamilyBubble*>("picture-chore_help") != nullptr, true);
        auto* close = sheet->findChild<QAbstractButton*>("zovu-sheet-close");
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(tessaly::test::waitUntil([&] { return finished; }));
        EXPECT_FALSE(result.has_value());
    }
}

TEST(FamilyPicturePicker, SpeaksTheInterfaceLanguageButKeepsTheCatalogueEnglish) {
    struct Case {
        bool afrikaans;
        const char* search;
        const char* suggested;
        const char* all;
        const char* emptyTitle;
        const char* emptyMessage;
    };
    // The picker takes its language as a flag, while the sheet at the end of this test takes it
    // from the page's locale, so both ways in are covered.
    for (const Case& c : {Case{false, "Search pictures", "Suggested", "All", "Try another word",
                               "You can always choose a picture from All."},
                          Case{true, "Soek prente", "Voorgestel", "Alles", "Probeer ’n ander woord",
                               "Jy kan altyd ’n prent onder Alles kies."}}) {
        // The callback is left empty, so no bubble is tapped in this test.
        auto* picker = new FamilyPicturePicker(true, QString(), {}, c.afrikaans);
        tessaly::test::WidgetHarness h(picker, QSize(720, 900));
        EXPECT_EQ(h.find<QLineEdit>("family-picture-search")->placeholderText(), c.search);
        EXPECT_EQ(h.find<QPushButton>("family-picture-chip-Suggested")->text(), c.suggested);
        EXPECT_EQ(h.find<QPushButton>("family-picture-chip-All")->text(), c.all);
        // Suggested and All are translated, but a category name such as Home stays as the
        // catalogue has it.
        EXPECT_EQ(h.find<QPushButton>("family-picture-chip-Home")->text(), "Home");
        EXPECT_EQ(bubbleNames(*picker), QStringList{"picture-chore_help"});
        EXPECT_EQ(picker->bubbles()->bubbles().front()->input().title, "Help out");
        // The filter takes the English key in both languages; "Alles" is just the text on the
        // button.
        picker->setFilter("All");
        picker->setQuery("zzz");
        tessaly::test::pump();
        EXPECT_TRUE(h.visibleText().contains(QString::fromUtf8(c.emptyTitle))) << c.afrikaans;
        EXPECT_TRUE(h.visibleText().contains(QString::fromUtf8(c.emptyMessage))) << c.afrikaans;
    }
    // The sheet's title follows the page's language.
    tessaly::test::WidgetHarness h(afrikaansPage(), QSize(1280, 720));
    ZovuSheet* sheet = openFamilyPicturePicker(h.widget(), false, QStringLiteral("Pizza night"));
    // The title label is found by its text among all labels of the sheet, so the test does not
    // depend on its object name.
    bool titled = false;
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        titled |= label->text() == QStringLiteral("Kies ’n prent");
    EXPECT_TRUE(titled);
    sheet->finish(std::nullopt);
}
