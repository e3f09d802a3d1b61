// The stations' settings: what each choice offers and shows, the deferred defaults, the language
// change carrying the sight-word list, and ticket saves one at a time.

#include "app/screens/student_dashboard/student_dashboard_stations.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::screens;

namespace {

QString s(const char* t) {
    return QString::fromUtf8(t);
}

QStringList labels(const StationChoices& c) {
    QStringList out;
    for (const StationChoice& i : c.items)
        out << i.label;
    return out;
}

} // namespace

TEST(StationChoicesTest, LevelsShowTheLearnersLanguageAndKeepAStoredLevelOutsideThem) {
    struct Case {
        const char* language;
        const char* level;
        const char* shown;
        const char* first; // the first item's label
        int items;
    };
    const Case cases[] = {
        {"English", "4", "4", "Level 0", 7},
        {"Afrikaans", "4", "4", "Vlak 0", 7},
        {"afrikaans", "Level 4", "4", "Level 0", 7}, // only exactly "Afrikaans" says Vlak
        {"English", "12", "12", "Level 12", 8},      // kept as its own item, saved unchanged
        {"Afrikaans", "Vlak 9", "Vlak 9", "Vlak 9", 8},
        {"English", "", "0", "Level 0", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.level);
        const StationChoices choices = levelChoices(s(c.language), s(c.level));
        ASSERT_TRUE(choices.shown);
        EXPECT_EQ(*choices.shown, s(c.shown));
        EXPECT_EQ(choices.items.size(), c.items);
        EXPECT_EQ(choices.items.first().label, s(c.first));
        EXPECT_EQ(choices.items.last().value, s("6"));
    }
    EXPECT_EQ(labels(levelChoices(s("Afrikaans"), s("4"))).at(4), s("Vlak 4"));
}

TEST(StationChoicesTest, ListsOfferWhatTheirRulesKeep) {
    const QStringList spelling{s("L1ABC"), s("l2x"), s("N1Y"), s("L"), s("l1abc"), s("DA1")};
    struct Case {
        const char* category;
        const char* group;
        QStringList kept;
    };
    const Case cases[] = {{"letters", "1", {s("L1ABC")}},
                          {"letters", "2", {s("l2x")}},
                          {"numbers", "1", {s("N1Y")}},
                          {"numbers", "3", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(perceptSpellingChoices(spelling, s(c.category), s(c.group)), c.kept)
            << c.category << c.group;

    EXPECT_EQ(sightWordChoices({s("DE3"), s("DE1"), s("de1"), s("DE2")}),
              (QStringList{s("DE1"), s("DE2"), s("DE3")}));
    EXPECT_EQ(shownOf({s("DE1"), s("DE2")}, s(" de2 ")), s("DE2"));
    EXPECT_EQ(shownOf({s("DE1"), s("DE2")}, std::nullopt), s("DE1"));
    EXPECT_FALSE(shownOf({}, s("DE1")));

    EXPECT_EQ(*languageChoices(s("afr")).shown, s("Afrikaans"));
    EXPECT_EQ(*languageChoices(s("Zulu")).shown, s("English"));
    EXPECT_EQ(labels(languageChoices(s("English"))), (QStringList{s("English"), s("Afrikaans")}));

    StoryFileMap stories;
    stories.add(s("CAT"), {{s("LABEL"), s("Cat")}, {s("DISPLAY"), s("Cat (Centre)")}});
    stories.add(s("DOG"), {{s("LABEL"), s("Dog")}});
    stories.add(s("EGG"), {});
    stories.add(s("cat"), {{s("LABEL"), s("Again")}});
    const StationChoices story = storyChoices(stories, s("DOG"));
    EXPECT_EQ(labels(story), (QStringList{s("Cat (Centre)"), s("Dog"), s("EGG")}));
    EXPECT_EQ(*story.shown, s("DOG"));
}
