// The development back-end's stage content is what the client accepts, for every stage.
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "tools/dev_backend/dev_arcade_stages.h"

#include <gtest/gtest.h>

using tessaly::Json;
using tessaly::arcade::ArcadeNativeContent;
using tessaly::devbackend::DevArcadeStages;

// Runs 3 games, 2 languages, 5 levels, 3 stages and 2 bank choices, which makes 180 requests. The
// selection sent to the service is also handed to the client's parser, so an answer for another
// selection than the one asked can be noticed.
TEST(DevArcadeStages, IssuedContentPassesTheClientsChecks) {
    const DevArcadeStages service;
    DevArcadeStages::Caller caller;
    // This callback decides which learners the caller may read. It knows one slug, which is why
    // the last request of the test, for "maya", is refused.
    caller.sees = [](const QString& slug) { return slug == QLatin1String("kiran-naidoo"); };
    caller.schoolGrade = [](const QString&) { return QStringLiteral("3"); };
    const QString path =
        QStringLiteral("/v1/app/arcade/students/kiran-naidoo/factory/v1/native-content");
    for (const char* game : {"hangman", "spelling_bee", "word_rocket"})
        for (const char* language : {"en", "af"})
            for (int level = 1; level <= 5; ++level)
                for (int stage = 1; stage <= 3; ++stage)
                    for (bool bank : {false, true}) {
                        Json selection{{"game", game},
                                       {"language", language},
                                       {"level", level},
                                       {"stage", stage}};
                        // The two bank keys travel together. The grade asked, 3, agrees with the
                        // school grade the caller reports for the learner.
                        if (bank) {
                            selection["gameBankVersion"] = 1;
                            selection["contentGrade"] = 3;
                        }
                        const DevArcadeStages::Answer a =
                            service.handle(QStringLiteral("POST"), path, selection, caller);
                        ASSERT_EQ(a.status, 200);
                        ASSERT_EQ(a.body["contractVersion"], 1);
                        try {
                            const ArcadeNativeContent c = ArcadeNativeContent::parse(
                                a.body["item"], selection, QStringLiteral("recordings.invalid"));
                            // The parsed grade mirrors the request: 3 when a bank was asked for,
                            // and no value at all, rather than 0, when it was not.
                            EXPECT_EQ(c.contentGrade(),
                                      bank ? std::optional<int>(3) : std::nullopt);
                        } catch (const tessaly::arcade::ArcadeFormatError&) {
                            // A format error is recorded without leaving the loops, so one run
                            // names each combination that fails. The two ASSERTs above end the
                            // test at once, since there is no item to parse without a good answer.
                            ADD_FAILURE() << game << " " << language << " " << level << ":" << stage
                                          << (bank ? " bank" : "");
                        }
                    }
    // A game without issued stage content gets a null item, not an error status.
    const Json memory{{"game", "memory_match"}, {"language", "en"}, {"level", 1}, {"stage", 1}};
    EXPECT_TRUE(
        service.handle(QStringLiteral("POST"), path, memory, caller).body["item"].is_null());
    // The body is the one just sent; the slug in the path alone turns the answer into 403.
    EXPECT_EQ(service
                  .handle(QStringLiteral("POST"),
                          QStringLiteral("/v1/app/arcade/students/maya/factory/v1/native-content"),
                          memory, caller)
                  .status,
              403);
}

// Checks how a learner's track is chosen, then sends one bank request to differently scripted
// services.
TEST(DevArcadeStages, ProgressionAndScripts) {
    DevArcadeStages::Caller caller;
    caller.sees = [](const QString&) { return true; };
    caller.schoolGrade = [](const QString&) { return QStringLiteral("3"); };
    const DevArcadeStages service;
    const auto progression = [&](const char* game) {
        return service
            .handle(QStringLiteral("GET"),
                    QStringLiteral("/v1/app/arcade/students/kiran-naidoo/rewards/progression/") +
                        QString::fromLatin1(game),
                    Json::object(), caller)
            .body;
    };
    // The whole text is compared, so the order of the keys counts as well as their values. Track 3
    // matches the school grade "3" given by the caller.
    EXPECT_EQ(progression("hangman").dump(),
              R"({"version":3,"game":"hangman","kind":"grade","track":3,"stars":{},"passed":[]})");
    // For this game the track is a difficulty. It starts at 1 although the learner's school grade
    // is 3.
    EXPECT_EQ(progression("space_scan")["kind"], "difficulty");
    EXPECT_EQ(progression("space_scan")["track"], 1);

    const QString path =
        QStringLiteral("/v1/app/arcade/students/kiran-naidoo/factory/v1/native-content");
    // The plain service accepts this selection in the test above, so the differing answers below
    // come from the scripts.
    const Json bank{{"game", "hangman"}, {"language", "en"},     {"level", 1},
                    {"stage", 1},        {"gameBankVersion", 1}, {"contentGrade", 3}};
    EXPECT_EQ(DevArcadeStages(DevArcadeStages::Script::nobank)
                  .handle(QStringLiteral("POST"), path, bank, caller)
                  .status,
              400);
    EXPECT_TRUE(DevArcadeStages(DevArcadeStages::Script::none)
                    .handle(QStringLiteral("POST"), path, bank, caller)
                    .body["item"]
                    .is_null());
    EXPECT_EQ(DevArcadeStages(DevArcadeStages::Script::unauthorized)
                  .handle(QStringLiteral("POST"), path, bank, caller)
                  .status,
              401);
    // The delay is read as a figure from the answer.
    EXPECT_GT(DevArcadeStages(DevArcadeStages::Script::slow)
                  .handle(QStringLiteral("POST"), path, bank, caller)
                  .delayMs,
              8000);
}
