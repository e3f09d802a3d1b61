/*
 * Checks the registration rules and the flow controller without any screens. The static validators
 * are run over tables of input, while the flow tests drive a controller over a fake repository and
 * read its state after each action. Lookup is a coroutine, so runTask carries it to its end before
 * the state is read. The flow goes from location to parent, learners and review, and a step
 * forward is refused while the current step's checks fail. The last test gathers the messages
 * these checks produce and puts them through the translation for an Afrikaans widget.
 */
#include "app/core/utf8_text.h"
#include "app/features/onboarding/registration_flow_controller.h"
#include "app/onboarding/registration_copy.h"
#include "tests/registration/registration_fakes.h"
#include "tests/support/coro.h"

#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using tessaly::test::runTask;

struct Flow {
    // Declared before the controller because members are initialised in order and the controller
    // is built from it. Keeping the shared pointer here lets a test swap the answer between two
    // lookups.
    std::shared_ptr<fakes::FakeRepository> repo = std::make_shared<fakes::FakeRepository>();
    CorvantaRegistrationFlowController c{repo};
    Flow() {
        repo->answer = [](const QString&) { return fakes::franchise(); };
    }
    const CorvantaRegistrationFlowState& st() const { return c.state(); }
    // Up to the learners step with valid parent details.
    void toStudents() {
        // The order matters: an invalid phone stops the lookup before it reaches the repository,
        // and without a franchise from the lookup goToParentStep stays on the location step.
        c.updateParentPhone(s("+27 82 000 0000"));
        runTask(c.lookupNearestFranchise());
        c.goToParentStep();
        c.updateParentName(s("Ann"));
        c.updateParentSurname(s("Botha"));
        c.updateParentEmail(s("ann@example.com"));
        c.updateParentConfirmEmail(s("ann@example.com"));
        // ASSERT macros return without a value on failure, which is why this helper is void.
        ASSERT_TRUE(c.continueFromParentStep());
    }
};

TEST(RegistrationRules, PhoneNumbers) {
    // The limit lies between seven digits, which fail, and eight, which pass. Spaces, dashes and a
    // leading plus are accepted, so "  082-000-0000  " is valid with its ten digits, while a plus
    // alone or letters among the digits are refused. Blank input gets the "required" message
    // instead.
    const struct {
        const char* phone;
        const char* error; // null: valid
    } cases[] = {
        {"", "Phone number is required."},
        {"   ", "Phone number is required."},
        {"1234567", "Enter a valid phone number with country code if possible."},
        {"12345678", nullptr},
        {"+27 82 000 0000", nullptr},
        {"  082-000-0000  ", nullptr},
        {"+", "Enter a valid phone number with country code if possible."},
        {"+2782abc0000", "Enter a valid phone number with country code if possible."},
    };
    for (const auto& c : cases) {
        const auto error = CorvantaRegistrationFlowController::validatePhone(s(c.phone));
        if (c.error)
            EXPECT_EQ(error, s(c.error)) << c.phone;
        else
            EXPECT_FALSE(error.has_value()) << c.phone;
    }
}

TEST(RegistrationRules, ParentDetails) {
    const struct {
        const char *name, *surname, *email, *confirm;
        std::map<QString, QString> errors;
    } cases[] = {
        {"Al", "Bo", "a@b.c", "A@B.C", {}},
        {"A",
         "  ",
         "a@b",
         "",
         {{s("parent.name"), s("Enter a valid name.")},
          {s("parent.surname"), s("Enter a valid surname.")},
          {s("parent.email"), s("Enter a valid email address.")},
          {s("parent.confirmEmail"), s("Confirm your email address.")}}},
        {"Al",
         "Bo",
         "a b@c.d",
         "a@c.d",
         {{s("parent.email"), s("Enter a valid email address.")},
          {s("parent.confirmEmail"), s("Email addresses do not match.")}}},
        {"Al",
         "Bo",
         "ann@x.org",
         "bob@x.org",
         {{s("parent.confirmEmail"), s("Email addresses do not match.")}}},
    };
    for (const auto& c : cases) {
        ParentRegistrationModel p{s(c.name), s(c.surname), s(c.email), s(c.confirm),
                                  s("+27 82 000 0000")};
        // Comparing the whole map also catches an error that should not be there.
        EXPECT_EQ(CorvantaRegistrationFlowController::validateParent(p), c.errors) << c.email;
    }
}

TEST(RegistrationFlow, LookupWithAnInvalidPhoneCallsNothingAndEitherFieldClearsIt) {
    Flow f;
    f.c.updateParentPhone(s("1234567"));
    runTask(f.c.lookupNearestFranchise());
    // The phone is checked before the repository is asked, so no number is recorded.
    EXPECT_TRUE(f.repo->phones.isEmpty());
    EXPECT_EQ(f.st().error(s("location.phone")),
              s("Enter a valid phone number with country code if possible."));
    // Editing the field drops its error at once, without another lookup.
    f.c.updateParentPhone(s("12345678"));
    EXPECT_FALSE(f.st().error(s("location.phone")));
    f.c.goToParentStep(); // no franchise yet: stays
    EXPECT_EQ(f.st().step, RegistrationFlowStep::location);
}

TEST(RegistrationFlow, ALaterFailedLookupKeepsTheFranchise) {
    Flow f;
    f.c.updateParentPhone(s("  +27 82 000 0000 "));
    runTask(f.c.lookupNearestFranchise());
    // The number is trimmed at both ends before it is sent, while the spaces inside it stay.
    EXPECT_EQ(f.repo->phones, QStringList{s("+27 82 000 0000")});
    ASSERT_TRUE(f.st().franchise);
    // A ChatBotRegistrationFailure carries text meant for the user, which becomes lookupError
    // unchanged.
    f.repo->answer = [](const QString&) -> FranchiseLookupResult {
        throw ChatBotRegistrationFailure(ChatBotRegistrationFailureType::apiFailure, s("Busy."));
    };
    runTask(f.c.lookupNearestFranchise());
    EXPECT_EQ(f.st().lookupError, s("Busy."));
    EXPECT_TRUE(f.st().franchise);
    // The loading flag must come down on the failure path as well.
    EXPECT_FALSE(f.st().isLookupLoading);
    // Any other exception type is shown behind a fixed leading sentence, so the user does not get
    // the bare "socket".
    f.repo->answer = [](const QString&) -> FranchiseLookupResult {
        throw std::runtime_error("socket");
    };
    runTask(f.c.lookupNearestFranchise());
    ASSERT_TRUE(f.st().lookupError);
    EXPECT_TRUE(f.st().lookupError->startsWith(s("Could not determine nearest franchise. ")));
}

TEST(RegistrationFlow, MismatchStaysUntilTheConfirmationIsEdited) {
    Flow f;
    f.c.updateParentPhone(s("+27 82 000 0000"));
    runTask(f.c.lookupNearestFranchise());
    f.c.goToParentStep();
    f.c.updateParentName(s("Ann"));
    f.c.updateParentSurname(s("Botha"));
    f.c.updateParentEmail(s("ann@example.com"));
    f.c.updateParentConfirmEmail(s("ann@example.org"));
    EXPECT_FALSE(f.c.continueFromParentStep());
    // The two addresses now agree, but the name "A" makes the next attempt fail. The old mismatch
    // message is still there afterwards, so a failed check adds its errors to those already held
    // and does not clear the ones that no longer apply.
    f.c.updateParentEmail(s("ann@example.org"));
    f.c.updateParentName(s("A"));
    EXPECT_FALSE(f.c.continueFromParentStep());
    EXPECT_EQ(f.st().error(s("parent.confirmEmail")), s("Email addresses do not match."));
    f.c.updateParentConfirmEmail(s("ANN@example.org"));
    f.c.updateParentName(s("Ann"));
    EXPECT_TRUE(f.c.continueFromParentStep());
    EXPECT_EQ(f.st().step, RegistrationFlowStep::students);
    EXPECT_TRUE(f.st().fieldErrors.empty());
}

TEST(RegistrationFlow, LearnersLabelsRemovalAndTheirErrors) {
    Flow f;
    f.toStudents();
    // The learners step starts with one learner, whose id is fixed and whose label is empty. Later
    // tests rely on "student_1" to address it.
    ASSERT_EQ(f.st().students.size(), 1u);
    EXPECT_EQ(f.st().students[0].id, s("student_1"));
    EXPECT_EQ(f.st().students[0].playerLabel, QString());
    f.c.removeStudent(s("student_1")); // the last one stays
    EXPECT_EQ(f.st().students.size(), 1u);
    f.c.addStudent();
    f.c.addStudent();
    ASSERT_EQ(f.st().students.size(), 3u);
    // A new learner's label comes from the count after adding: one learner plus one gives "Player
    // 2".
    EXPECT_EQ(f.st().students[1].playerLabel, s("Player 2"));
    EXPECT_EQ(f.st().students[2].playerLabel, s("Player 3"));
    EXPECT_NE(f.st().students[1].id, f.st().students[2].id);

    EXPECT_FALSE(f.c.continueFromStudentsStep());
    // The ids are copied because the removal below shifts the list. Error keys contain the id, not
    // the position, so they still point at the right learner afterwards.
    const QString second = f.st().students[1].id;
    const QString third = f.st().students[2].id;
    EXPECT_EQ(f.st().error(s("students.student_1.playerLabel")),
              s("Enter a label for this player."));
    // Removing a learner takes its errors along and leaves those of the other two.
    f.c.removeStudent(second);
    EXPECT_FALSE(f.st().error(s("students.") + second + s(".name")));
    EXPECT_EQ(f.st().error(s("students.") + third + s(".name")), s("Enter a valid name."));
    EXPECT_EQ(f.st().error(s("students.student_1.name")), s("Enter a valid name."));
    // Two learners remain, so the new one is the third and gets "Player 3" again. Labels may
    // repeat; the id is what tells learners apart.
    f.c.addStudent(); // numbered after the new count
    EXPECT_EQ(f.st().students.back().playerLabel, s("Player 3"));
}

TEST(RegistrationFlow, BackAndForthKeepsValuesAndTheTick) {
    Flow f;
    f.toStudents();
    f.c.updateStudentName(s("student_1"), s("  Tom "));
    f.c.updateStudentSurname(s("student_1"), s("Botha"));
    f.c.updateStudentLabel(s("student_1"), s("Grade 3"));
    ASSERT_TRUE(f.c.continueFromStudentsStep());
    // This call does more than answer: when the tick is missing it also records the
    // review.approval error that the screen shows.
    EXPECT_FALSE(f.c.canOpenApplicationForm());
    EXPECT_EQ(f.st().error(s("review.approval")),
              s("Please confirm that all information is correct before continuing."));
    f.c.setFinalApproval(true);
    EXPECT_FALSE(f.st().error(s("review.approval")));
    // Two steps back from review, over learners to parent. Going forward again must find the typed
    // values and the tick unchanged.
    f.c.goBack();
    f.c.goBack();
    EXPECT_EQ(f.st().step, RegistrationFlowStep::parent);
    EXPECT_EQ(f.st().parent.name, s("Ann"));
    ASSERT_TRUE(f.c.continueFromParentStep());
    ASSERT_TRUE(f.c.continueFromStudentsStep());
    EXPECT_TRUE(f.st().finalApprovalChecked);
    EXPECT_TRUE(f.c.canOpenApplicationForm());
    const auto draft = f.c.buildDraft();
    ASSERT_TRUE(draft);
    // The draft keeps the raw text and toAutofillJson does the trimming, so "  Tom " in the draft
    // becomes "Tom" in the JSON.
    EXPECT_EQ(draft->students[0].name, s("  Tom ")); // as typed
    const Json autofill = draft->toAutofillJson();
    EXPECT_EQ(autofill["students"][0]["name"], "Tom");
    EXPECT_EQ(autofill["students"][0]["id"], "student_1");
    EXPECT_EQ(autofill["parent"]["confirmEmail"], "ann@example.com");
    EXPECT_EQ(autofill["franchise"]["requestedPhoneNumber"], "+27 82 000 0000");
}

// Every message the checks and the lookup give reaches an Afrikaans screen in Afrikaans; a
// server's own text stays as it is.
TEST(RegistrationRules, EveryMessageHasItsAfrikaansRow) {
    // Messages are taken from the running checks where possible, so rewording one without its
    // translation fails here.
    QStringList messages;
    for (const char* phone : {"", "1234567"})
        messages << *CorvantaRegistrationFlowController::validatePhone(s(phone));
    // The empty model brings out the messages for missing details; this second one, with two
    // different addresses, brings out the mismatch.
    ParentRegistrationModel parent;
    parent.confirmEmail = s("x@y.co");
    parent.email = s("z@y.co");
    for (const ParentRegistrationModel& p : {ParentRegistrationModel{}, parent})
        for (const auto& [key, message] : CorvantaRegistrationFlowController::validateParent(p))
            messages << message;
    for (const auto& [key, message] : CorvantaRegistrationFlowController::validateStudents({}))
        messages << message;
    for (const auto& [key, message] :
         CorvantaRegistrationFlowController::validateStudents({{s("a"), {}, {}, {}}}))
        messages << message;
    // The approval message comes from the controller's state and not from a static validator, so
    // the flow has to be walked up to the review step.
    Flow f;
    f.toStudents();
    f.c.updateStudentName(s("student_1"), s("Tom"));
    f.c.updateStudentSurname(s("student_1"), s("Botha"));
    f.c.updateStudentLabel(s("student_1"), s("Grade 3"));
    ASSERT_TRUE(f.c.continueFromStudentsStep());
    EXPECT_FALSE(f.c.canOpenApplicationForm());
    messages << *f.st().error(s("review.approval"));
    namespace texts = registration_texts;
    messages << texts::kServiceOff << texts::kPermanentlyDenied << texts::kDenied
             << texts::kTimedOut << texts::kNoFix << texts::kUnexpected << texts::kMissing
             << texts::kInvalidUrl;
    // Some checks share a text, such as "Enter a valid name." for parents and learners.
    messages.removeDuplicates();

    QLabel afrikaans;
    afrikaans.setLocale(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
    // A text without a translation comes back unchanged, so a result that differs from the input
    // shows that a row was found.
    for (const QString& message : messages)
        EXPECT_NE(registrationMessage(&afrikaans, message), message) << message.toStdString();
    EXPECT_EQ(registrationMessage(&afrikaans, texts::kTimedOut),
              s("Dit het te lank geneem om jou ligging te kry. Probeer asseblief weer."));
    // A leading part and what follows it.
    EXPECT_EQ(registrationMessage(&afrikaans, s("Failed to contact registration service (503).")),
              s("Kon nie die registrasiediens bereik nie (503)."));
    // The remainder is translated in its own right here, whereas "(503)." above has no translation
    // and is kept as it stands.
    EXPECT_EQ(
        registrationMessage(&afrikaans, s("Could not determine nearest franchise. Phone number is "
                                          "required.")),
        s("Kon nie die naaste franchise bepaal nie. Telefoonnommer word benodig."));
    EXPECT_EQ(registrationMessage(&afrikaans, s("Centre closed today.")),
              s("Centre closed today."));
    // For an English widget the source text is already the text to show.
    QLabel english;
    english.setLocale(QLocale(QLocale::English, QLocale::SouthAfrica));
    EXPECT_EQ(registrationMessage(&english, texts::kTimedOut), texts::kTimedOut);
}

} // namespace
} // namespace tessaly::onboarding
