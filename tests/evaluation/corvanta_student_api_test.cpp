/*
 * Runs the learner-evaluations client against a fake service and checks the requests it sends and
 * how it reads the answers. Tests that send a request take a client from the fixture, drive one
 * coroutine at a time to its end with runTask, then look at the result or at the requests the fake
 * recorded. A prepared answer, a timeout or a stored token has to be in place before the call it
 * is meant for. Two kinds of error are kept apart: StudentApiFailure carries a message with an
 * optional status, code and field errors, while StudentApiFormatError marks an item that does not
 * have the expected shape.
 */
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/corvanta_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;
using evaluation::test::CorvantaFixture;

namespace {

// The list route, also the base of the update and delete routes. Answers are queued by method and
// path, so this text must match what the client sends.
const QString kList = QStringLiteral("/v1/app/students/learner-7/corvanta-evaluations");

// Hands back a copy of the failure so that a test can check several of its parts. Exceptions of
// unrelated types pass through and fail the test.
template <class F> StudentApiFailure failureOf(F&& run) {
    try {
        run();
    } catch (const StudentApiFailure& e) {
        return e;
    }
    // Reached when the call succeeded. Throwing here keeps a missing failure from looking like one
    // with empty fields.
    throw std::runtime_error("no StudentApiFailure");
}

// False means that nothing was thrown. An unrelated exception is not turned into false but leaves
// the helper and fails the test.
template <class F> bool formatError(F&& run) {
    try {
        run();
    } catch (const StudentApiFormatError&) {
        return true;
    }
    return false;
}

evaluations::Reply answer(int status, const Json& body) {
    return evaluations::Reply::json(status, body);
}

// Builds a list item that reads without error when fields is an object. Tests spoil one part at a
// time, for example by passing an array as fields, so a refusal can be traced to that part.
Json item(const std::string& slug, Json fields, Json unassessed = nullptr) {
    return Json{{"evaluationSlug", slug},      {"name", "E"},
                {"fields", std::move(fields)}, {"grade", 3},
                {"createdAt", nullptr},        {"unassessedFields", unassessed}};
}

} // namespace

// A slug is data, so a slash inside it must not start a new path segment. The raw target is
// compared because a decoded path would show "a/b" and "a%2Fb" as the same text.
TEST(CorvantaStudentApi, SlugsTravelAsOneEncodedSegmentEach) {
    struct Case {
        QString learner;
        QString evaluation;
        QString target;
    };
    // A space becomes %20 and not a plus sign, a slash becomes %2F, and letters outside ASCII are
    // escaped byte by byte in UTF-8: "ë" is C3 AB, hence %C3%AB.
    const Case cases[] = {
        {"a b", "e f", "/v1/app/students/a%20b/corvanta-evaluations/e%20f"},
        {"a/b", "e/f", "/v1/app/students/a%2Fb/corvanta-evaluations/e%2Ff"},
        {QStringLiteral("zoë"), QStringLiteral("é"),
         "/v1/app/students/zo%C3%AB/corvanta-evaluations/%C3%A9"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with an empty request log, so the single request is
        // at index 0.
        CorvantaFixture f;
        evaluations::RemoteEvaluation e;
        e.slug = c.evaluation.toStdString();
        e.fields = {{"name", "First"}};
        // The evaluation is stored under its plain slug. The read finds it only if the escaped
        // target decodes back to the same text.
        f.service.server().add(c.learner.toStdString(), e);
        const StudentEvaluation shown = tt::runTask(f.corvanta()->show(c.learner, c.evaluation));
        EXPECT_EQ(shown.evaluationSlug, c.evaluation);
        ASSERT_EQ(f.service.http().requests().size(), 1);
        EXPECT_EQ(f.service.http().requests()[0].rawTarget, c.target);
    }
}

// One fixture serves three calls while the device id changes between them. The fixture's callback
// reads the shared string when it is run, so a new value reaches clients made from the same
// fixture.
TEST(CorvantaStudentApi, HeadersOnEveryMethodAndTheDeviceIdOnlyWhenSet) {
    CorvantaFixture f;
    // This puts the evaluation straight into the fake without an HTTP call, which is why three
    // requests are expected below and not four.
    const std::string slug = f.remote("learner-7", "First");
    *f.deviceId = QString();
    tt::runTask(f.corvanta()->list(QStringLiteral("learner-7")));
    tt::runTask(f.corvanta()->remove(QStringLiteral("learner-7"), QString::fromStdString(slug)));
    *f.deviceId = QStringLiteral("device-9");
    tt::runTask(f.corvanta()->list(QStringLiteral("learner-7")));
    const auto& sent = f.service.http().requests();
    ASSERT_EQ(sent.size(), 3);
    for (const auto& r : sent) {
        EXPECT_EQ(r.header("Accept"), QStringLiteral("application/json"));
        EXPECT_EQ(r.header("Content-Type"), QStringLiteral("application/json"));
        EXPECT_EQ(r.header("Authorization"),
                  QStringLiteral("Bearer ") + CorvantaFixture::kNodeToken);
    }
    EXPECT_EQ(sent[1].method, QStringLiteral("DELETE"));
    // An empty device id must leave the header out altogether; a header with an empty value would
    // fail here.
    EXPECT_FALSE(sent[0].header("x-device-id").has_value());
    EXPECT_FALSE(sent[1].header("x-device-id").has_value());
    EXPECT_EQ(sent[2].header("x-device-id"), QStringLiteral("device-9"));
}

// The two bodies differ in shape: create wraps the values in "fields" beside the request id, while
// update sends the changed values at the top level.
TEST(CorvantaStudentApi, BodiesOfCreateAndUpdate) {
    CorvantaFixture f;
    const StudentEvaluation made = tt::runTask(
        f.corvanta()->create(QStringLiteral("learner-7"), QStringLiteral("req-1"),
                             Json{{"name", "First"}, {"language", "english"}, {"sequence", 7}}));
    tt::runTask(f.corvanta()->update(QStringLiteral("learner-7"), made.evaluationSlug,
                                     Json{{"name", "Renamed"}, {"sequence", 8}}));
    const auto& sent = f.service.http().requests();
    ASSERT_EQ(sent.size(), 2);
    // Create names the charset in its content type, unlike the list and delete calls checked
    // above.
    EXPECT_EQ(sent[0].header("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    // Comparing the dumped text is stricter than comparing JSON values: 7 and 7.0 are equal as
    // numbers but are written differently.
    EXPECT_EQ(sent[0].json().dump(),
              Json({{"requestId", "req-1"},
                    {"fields", {{"name", "First"}, {"language", "english"}, {"sequence", 7}}}})
                  .dump());
    EXPECT_EQ(sent[1].method, QStringLiteral("PATCH"));
    EXPECT_EQ(sent[1].json().dump(), Json({{"name", "Renamed"}, {"sequence", 8}}).dump());
    // Reading the evaluation back shows that the fake took the update. This request is logged too,
    // so it comes after the count of two has been checked.
    const StudentEvaluation now =
        tt::runTask(f.corvanta()->show(QStringLiteral("learner-7"), made.evaluationSlug));
    EXPECT_EQ(now.name, QStringLiteral("Renamed"));
    // The number 8 was stored, and fieldText gives it back as text.
    EXPECT_EQ(now.fieldText(QStringLiteral("sequence")), QStringLiteral("8"));
}

// Each prepared answer serves the next learner call and is then used up, so every call below needs
// its own. They all go through one client, which also shows that a failure does not spoil it for
// later calls.
TEST(CorvantaStudentApi, AnswersAndFailuresOfTheCommonRequest) {
    CorvantaFixture f;
    const std::string slug = f.remote("learner-7", "First");
    auto api = f.corvanta();
    const QString learner = QStringLiteral("learner-7");
    const QString evaluation = QString::fromStdString(slug);

    // A successful DELETE must still answer a JSON object.
    f.service.server().answerNextLearnerCall({200, {}, QByteArray()});
    StudentApiFailure empty = failureOf([&] { tt::runTask(api->remove(learner, evaluation)); });
    EXPECT_EQ(empty.message(), CorvantaStudentApi::kUnreadable);
    // Although the service answered 200, the failure carries no status, so callers cannot take it
    // for an answer they could read.
    EXPECT_FALSE(empty.statusCode());
    // An empty object is enough for a delete; its content is not needed.
    f.service.server().answerNextLearnerCall(answer(200, Json::object()));
    EXPECT_NO_THROW(tt::runTask(api->remove(learner, evaluation)));
    // An error status whose body is no JSON cannot be read either.
    f.service.server().answerNextLearnerCall({502, {}, QByteArray("<html>bad gateway</html>")});
    EXPECT_EQ(failureOf([&] { tt::runTask(api->list(learner)); }).message(),
              CorvantaStudentApi::kUnreadable);

    // Field errors are filtered by type. From "name" the text stays and the number 5 is dropped;
    // "other" holds plain text instead of an array and disappears entirely, leaving one entry with
    // one message.
    f.service.server().answerNextLearnerCall(answer(
        422, Json{{"message", "Check the fields."},
                  {"code", "EVALUATION_FIELDS"},
                  {"errors", {{"name", Json::array({"Too long", 5})}, {"other", "plain"}}}}));
    const StudentApiFailure invalid = failureOf([&] {
        tt::runTask(api->create(learner, QStringLiteral("r"), Json{{"name", "x"}}));
    });
    EXPECT_EQ(invalid.message(), QStringLiteral("Check the fields."));
    EXPECT_EQ(invalid.statusCode(), 422);
    EXPECT_EQ(invalid.code(), QStringLiteral("EVALUATION_FIELDS"));
    EXPECT_EQ(invalid.fieldErrors(),
              (StudentApiFailure::FieldErrors{{QStringLiteral("name"), {"Too long"}}}));

    // A body that is readable JSON but has no message gets the general message and keeps its
    // status. The code 7 is a number, so it is treated as absent and not turned into text.
    f.service.server().answerNextLearnerCall(answer(500, Json{{"code", 7}}));
    const StudentApiFailure bare = failureOf([&] { tt::runTask(api->list(learner)); });
    EXPECT_EQ(bare.message(), CorvantaStudentApi::kRequestFailed);
    EXPECT_EQ(bare.statusCode(), 500);
    EXPECT_FALSE(bare.code());
    EXPECT_TRUE(bare.fieldErrors().isEmpty());
}

// A name stays in unassessedFields when the service lists it and its value passes a check for
// zero. The cases vary the list and the value separately.
TEST(CorvantaStudentApi, ReadingItemsAndTheList) {
    struct Case {
        const char* what;
        Json fields;
        Json unassessed;
        QStringList kept;
    };
    const Json three = Json::array({"speed_reading", "comprehension", "one_minute_reading"});
    // In the first case "0" as text is kept and 55 is dropped. one_minute_reading is dropped as
    // well, although it is listed and its value is 0, so being listed with a zero is not enough
    // for every field. Without a list nothing is kept, even for a zero.
    const Case cases[] = {
        {"text zero counts, 55 does not",
         {{"speed_reading", "0"}, {"comprehension", 55}, {"one_minute_reading", 0}},
         three,
         {"speed_reading"}},
        {"0.0 counts", {{"speed_reading", 0.0}}, three, {"speed_reading"}},
        {"missing value", {{"comprehension", 12}}, three, {}},
        {"null list", {{"speed_reading", 0}}, nullptr, {}},
    };
    for (const Case& c : cases) {
        const StudentEvaluation e = StudentEvaluation::fromJson(item("s", c.fields, c.unassessed));
        EXPECT_EQ(e.unassessedFields, c.kept) << c.what;
    }
    EXPECT_TRUE(formatError([] { StudentEvaluation::fromJson(item("s", Json::array())); }));
    // Types are not converted: a grade sent as the text "4" is an error, not grade 4.
    Json badGrade = item("s", Json::object());
    badGrade["grade"] = "4";
    EXPECT_TRUE(formatError([&] { StudentEvaluation::fromJson(badGrade); }));
    // item() leaves this key out and its items still read, so the status may be missing, but when
    // present it may not be a number.
    Json badStatus = item("s", Json::object());
    badStatus["corvantaStatus"] = 3;
    EXPECT_TRUE(formatError([&] { StudentEvaluation::fromJson(badStatus); }));

    // One invalid item fails the whole list, and not as a StudentApiFailure.
    CorvantaFixture f;
    // The valid item stands first, so a reader that returned what it had read before the bad one
    // would be caught.
    f.service.server().answerNextLearnerCall(answer(
        200, Json{{"student", {{"grade", 4}}},
                  {"items", Json::array({item("a", Json::object()), item("b", Json::array())})}}));
    EXPECT_TRUE(formatError([&] { tt::runTask(f.corvanta()->list(QStringLiteral("learner-7"))); }));
}

// A stored label that says something is shown as it is. Grade 0 replaces an empty label or a bare
// "0" with the preschool text, but "0" without a grade stays "0", because then nothing says that
// it means a grade.
TEST(CorvantaStudentApi, GradeLabels) {
    struct Case {
        std::optional<int> grade;
        QString stored;
        QString shown;
    };
    const Case cases[] = {{0, "", "Preschool / Grade R"},
                          {0, "0", "Preschool / Grade R"},
                          {std::nullopt, "0", "0"},
                          {3, "Grade 3", "Grade 3"},
                          {0, "Grade R", "Grade R"}};
    for (const Case& c : cases) {
        EvaluationIndex index;
        index.grade = c.grade;
        index.storedGradeLabel = c.stored;
        EXPECT_EQ(index.gradeLabel(), c.shown);
    }
    CorvantaFixture f;
    // The same rule through the service: grade 0 is a real value and must not be read as a missing
    // grade.
    f.grade("learner-7", 0, std::nullopt);
    f.remote("learner-7", "First");
    const EvaluationIndex index = tt::runTask(f.corvanta()->list(QStringLiteral("learner-7")));
    EXPECT_EQ(index.grade, 0);
    EXPECT_EQ(index.gradeLabel(), QStringLiteral("Preschool / Grade R"));
    EXPECT_EQ(index.slug, QStringLiteral("learner-7"));
    ASSERT_EQ(index.items.size(), 1);
    EXPECT_EQ(index.items[0].name, QStringLiteral("First"));
}

// A preview is accepted when it is for the evaluation that was asked about and its fingerprint is
// text of 64 lower-case hex digits. The fake's own answer meets this; the prepared ones below each
// break one condition.
TEST(CorvantaStudentApi, ThePreviewNeedsTheSameSlugAndALowerCaseFingerprint) {
    CorvantaFixture f;
    const std::string slug = f.remote("learner-7", "First");
    const QString learner = QStringLiteral("learner-7");
    const QString evaluation = QString::fromStdString(slug);
    const EvaluationReplacementPreview good =
        tt::runTask(f.corvanta()->previewReplacement(learner, evaluation));
    EXPECT_EQ(good.item.evaluationSlug, evaluation);
    EXPECT_EQ(good.replacementFingerprint.size(), 64);

    const std::string hex64(64, 'a');
    struct Case {
        const char* what;
        std::string slug;
        Json fingerprint;
    };
    // The third case has a valid fingerprint, so the slug alone causes the refusal. The last sends
    // the number 64 where text is needed.
    const Case refused[] = {{"capitals", slug, std::string(64, 'A')},
                            {"63 digits", slug, std::string(63, 'a')},
                            {"another slug", "other", hex64},
                            {"no text", slug, 64}};
    for (const Case& c : refused) {
        f.service.server().answerNextLearnerCall(
            answer(200, Json{{"item", item(c.slug, Json::object())},
                             {"replacementFingerprint", c.fingerprint}}));
        const StudentApiFailure e =
            failureOf([&] { tt::runTask(f.corvanta()->previewReplacement(learner, evaluation)); });
        EXPECT_EQ(e.message(), CorvantaStudentApi::kPreviewRefused) << c.what;
        // The service answered 200 each time. The refusal is the client's own, so it has neither a
        // status nor a code.
        EXPECT_FALSE(e.statusCode()) << c.what;
        EXPECT_FALSE(e.code()) << c.what;
    }
}

// The maximum depends on the field and, for some fields, on the grade: form_perception goes from
// 14 in grade 3 to 21 in grade 4. For the two reading speeds no value comes back, which means no
// upper limit and not a limit of zero.
TEST(CorvantaStudentApi, Maxima) {
    EXPECT_EQ(assessmentMaximum("form_perception", 3), 14);
    EXPECT_EQ(assessmentMaximum("form_perception", 4), 21);
    EXPECT_EQ(assessmentMaximum("sequence", 0), 10);
    EXPECT_EQ(assessmentMaximum("sequence", 4), 24);
    EXPECT_EQ(assessmentMaximum("spacial_relations", 5), 16);
    EXPECT_EQ(assessmentMaximum("comprehension", 1), 100);
    EXPECT_EQ(assessmentMaximum("auditory", 9), 36);
    EXPECT_FALSE(assessmentMaximum("speed_reading", 5));
    EXPECT_FALSE(assessmentMaximum("one_minute_reading", 1));
    EXPECT_EQ(assessmentMaximum("eye_hand_ear", 1), 10);
}

TEST(CorvantaStudentApi, AnAnswerThatNeverComes) {
    CorvantaFixture f;
    // Must be set before corvanta() is called, because the timeout is copied into the client's
    // options there.
    f.timeout = std::chrono::milliseconds(150);
    const QString learner = QStringLiteral("learner-7");
    const QString one = QStringLiteral("ev-1");
    struct Case {
        QString method;
        QString path;
        std::function<QCoro::Task<void>(CorvantaStudentApi&)> call;
        QString message;
        std::optional<QString> code;
    };
    // After a timeout nobody knows whether a write took effect, so the three writes report an
    // unconfirmed save while the read just reports that the service was not reached. Create alone
    // adds a code, by which a caller can tell it from the others. The lambdas are coroutines that
    // use their captures while suspended, so this array has to outlive each run.
    const Case cases[] = {
        {"GET", kList,
         [&](CorvantaStudentApi& a) -> QCoro::Task<void> {
             auto call = a.list(learner);
             co_await std::move(call);
         },
         CorvantaStudentApi::kReadUnreachable, std::nullopt},
        {"POST", kList,
         [&](CorvantaStudentApi& a) -> QCoro::Task<void> {
             auto call = a.create(learner, QStringLiteral("r"), Json::object());
             co_await std::move(call);
         },
         CorvantaStudentApi::kSaveUnconfirmed, CorvantaStudentApi::kUnconfirmedCode},
        {"PATCH", kList + "/ev-1",
         [&](CorvantaStudentApi& a) -> QCoro::Task<void> {
             auto call = a.update(learner, one, Json::object());
             co_await std::move(call);
         },
         CorvantaStudentApi::kSaveUnconfirmed, std::nullopt},
        {"DELETE", kList + "/ev-1",
         [&](CorvantaStudentApi& a) -> QCoro::Task<void> {
             auto call = a.remove(learner, one);
             co_await std::move(call);
         },
         CorvantaStudentApi::kSaveUnconfirmed, std::nullopt},
    };
    for (const Case& c : cases) {
        f.service.http().queue(c.method, c.path, tt::FakeResponse::hang());
        auto api = f.corvanta();
        const StudentApiFailure e = failureOf([&] { tt::runTask(c.call(*api)); });
        EXPECT_EQ(e.message(), c.message) << c.method.toStdString();
        EXPECT_EQ(e.code(), c.code) << c.method.toStdString();
        // No answer arrived, so there is no status to report.
        EXPECT_FALSE(e.statusCode());
    }
}

TEST(CorvantaStudentApi, TheScopeBeforeAndAfter) {
    const QString learner = QStringLiteral("learner-7");
    {
        CorvantaFixture f;
        // While credentials are being changed the client refuses at once, and the empty request
        // log below shows that nothing was sent under either account.
        SessionScopeChanges::beginCredentialChange();
        EXPECT_EQ(failureOf([&] { tt::runTask(f.corvanta()->list(learner)); }).message(),
                  CorvantaStudentApi::kSignInAgain);
        // The change is announced through static calls and not through the fixture, so it has to
        // be ended here or it would still be open for the next block.
        SessionScopeChanges::endCredentialChange({.signedIn = true});
        EXPECT_TRUE(f.service.http().requests().isEmpty());
    }
    {
        CorvantaFixture f;
        // Without the stored session token the failure has its own message and also status 401, so
        // code that looks at the status sees it as unauthorised.
        f.storage->values.remove(token_keys::nodeToken);
        const StudentApiFailure e = failureOf([&] { tt::runTask(f.corvanta()->list(learner)); });
        EXPECT_EQ(e.message(), CorvantaStudentApi::kSessionMissing);
        EXPECT_EQ(e.statusCode(), 401);
    }
    {
        // Signed out while the answer was on its way.
        CorvantaFixture f;
        tt::FakeResponse slow = tt::FakeResponse::json(
            200, Json{{"student", Json::object()}, {"items", Json::array()}});
        // The answer takes 200 ms and the session ends after 50 ms, so the change falls while the
        // call is waiting. The answer itself is valid and well within the timeout; it is discarded
        // because it belongs to the earlier session.
        slow.delayMs = 200;
        f.service.http().queue(QStringLiteral("GET"), kList, slow);
        QTimer::singleShot(50, [] { SessionScopeChanges::sessionChanged(false); });
        EXPECT_EQ(failureOf([&] { tt::runTask(f.corvanta()->list(learner)); }).message(),
                  CorvantaStudentApi::kAccountChanged);
    }
}
