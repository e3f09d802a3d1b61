/*
 * Stores a bool, an int, a string and a list in an ini file through one preferences object, then
 * reads them through a second object made on the same path after the first has left its scope.
 * Setters and remove are tasks that must be run; getters answer directly.
 */
#include "app/core/preferences.h"
#include "tests/support/coro.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;

TEST(Preferences, SettingsFileKeepsTypedValuesAcrossInstances) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        auto p = makeSettingsPreferences(file);
        EXPECT_TRUE(test::runTask(p->setBool(QStringLiteral("flag"), true)));
        EXPECT_TRUE(test::runTask(p->setInt(QStringLiteral("n"), 5)));
        EXPECT_TRUE(test::runTask(p->setString(QStringLiteral("s"), QStringLiteral("ë"))));
        EXPECT_TRUE(test::runTask(p->setStringList(QStringLiteral("l"), {QStringLiteral("one")})));
    }
    auto p = makeSettingsPreferences(file);
    EXPECT_EQ(p->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(p->getInt(QStringLiteral("n")), 5);
    EXPECT_EQ(p->getString(QStringLiteral("s")), u"ë");
    EXPECT_EQ(p->getStringList(QStringLiteral("l")), QStringList{QStringLiteral("one")});
    EXPECT_TRUE(test::runTask(p->remove(QStringLiteral("s"))));
    EXPECT_FALSE(p->containsKey(QStringLiteral("s")));
    // nullopt keeps a missing key apart from a stored false.
    EXPECT_EQ(p->getBool(QStringLiteral("missing")), std::nullopt);
}
