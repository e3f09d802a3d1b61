/*
 * Turns the facts of one mission into the sentences and labels a card shows, in English or
 * Afrikaans. Every text is worked out afresh from the facts stored at construction, so the const
 * methods can be called in any order. The activity's kind mostly picks the noun, the verification
 * tells who checks, and the stars decide whether Raviz are mentioned. The instructions bring these
 * together and test the status first, so a mission that is waiting or closed no longer tells
 * anyone how to do it.
 */
#include "app/features/family_missions/zovu_mission_copy.h"

#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <cmath>

namespace tessaly::family {

// The activity is read from mission_, not from the parameter, which has already been moved from.
// This relies on mission_ being declared before activity_ in the class, since members are
// initialised in declaration order. A mission without an activity gets an empty one, so the other
// methods can read its fields without a check.
ZovuMissionCopy::ZovuMissionCopy(ZovuMissionFacts mission, bool afrikaans)
    : mission_(std::move(mission)), activity_(mission_.activity.value_or(ZovuMissionActivity{})),
      afrikaans_(afrikaans) {}

std::optional<QString> ZovuMissionCopy::kind() const {
    return activity_.kind;
}

// False when there is no kind. The match is exact, so "arcade_practice" is not also taken for
// "arcade".
bool ZovuMissionCopy::is(const char* kind) const {
    return activity_.kind && *activity_.kind == QLatin1String(kind);
}

bool ZovuMissionCopy::parentReview() const {
    return mission_.verification == u"parent_review";
}

bool ZovuMissionCopy::appCheck() const {
    return mission_.verification == u"server_completion";
}

// The verification counts only when the kind is missing. A "lesson" that a parent reviews is
// therefore still a lesson, while a mission with no kind and "parent_review" is worded as a home
// task.
bool ZovuMissionCopy::homeTask() const {
    if (!activity_.kind)
        return parentReview();
    return is("home");
}

bool ZovuMissionCopy::targeted() const {
    return is("arcade_practice");
}

// Unconfirmed stars count as unpaid here, just like 0, so the sentences promise no Raviz in either
// case. Only reward() tells the two apart.
bool ZovuMissionCopy::paid() const {
    return mission_.stars.value_or(0) > 0;
}

QString ZovuMissionCopy::gameName() const {
    const QString game = activity_.game.value_or(QString());
    // The word game's mission id names the arcade's letter-guessing game.
    const QString id = game == u"quandra" ? QStringLiteral("hangman") : game;
    // A missing game is looked up as an empty id. The result is a pointer that is null for an id
    // the repository does not know, hence the fallback title.
    const arcade::ArcadeGameDefinition* definition = arcade::ArcadeGameRepository::byId(id);
    return definition ? definition->title : QStringLiteral("Arcade practice");
}

QString ZovuMissionCopy::type() const {
    const bool af = afrikaans_;
    if (is("home"))
        return af ? QStringLiteral("Huistaak") : QStringLiteral("Home task");
    if (is("lesson"))
        return af ? QStringLiteral("Tessaly-les") : QStringLiteral("Tessaly lesson");
    if (is("arcade"))
        return af ? QStringLiteral("Arcade-aktiwiteit") : QStringLiteral("Arcade activity");
    // The level is appended as text, so band "3" gives the game's title followed by " · Level 3".
    if (is("arcade_practice"))
        return gameName() + (af ? QStringLiteral(" · Vlak ") : QStringLiteral(" · Level ")) +
               activity_.band;
    // "home" has already returned above, so this holds only for a mission without a kind that a
    // parent reviews. Other unknown kinds get the general label below.
    if (homeTask())
        return af ? QStringLiteral("Huistaak") : QStringLiteral("Home task");
    return af ? QStringLiteral("Tessaly-aktiwiteit") : QStringLiteral("Tessaly activity");
}

QString ZovuMissionCopy::goal() const {
    const bool af = afrikaans_;
    // A missing percentage and 0 mean the same: no accuracy is asked for, only that the word or
    // the round is finished.
    const int p = activity_.minimumAccuracyPercent.value_or(0);
    const QString percent = QString::number(p);
    // Tested before the count out of 8, because the word game states its target as a percentage of
    // accuracy and not as a number of correct answers.
    if (activity_.game && *activity_.game == u"quandra") {
        if (p != 0)
            return af ? QStringLiteral("Los ’n woord met minstens ") + percent +
                            QStringLiteral("% akkuraatheid op")
                      : QStringLiteral("Solve a word with at least ") + percent +
                            QStringLiteral("% accuracy");
        return af ? QStringLiteral("Los een woord op") : QStringLiteral("Solve one word");
    }
    if (p != 0) {
        // Rounded up, so that the count shown is never below the percentage: 75 gives 6.0 and so 6
        // of 8, while 80 gives 6.4 and so 7, as 6 of 8 would be only 75%.
        const QString n = QString::number(qint64(std::ceil(double(p) * 8.0 / 100.0)));
        return af ? QStringLiteral("Kry minstens ") + n + QStringLiteral(" uit 8 reg")
                  : QStringLiteral("Get at least ") + n + QStringLiteral(" of 8 correct");
    }
    return af ? QStringLiteral("Voltooi een rondte") : QStringLiteral("Complete one round");
}

QString ZovuMissionCopy::start() const {
    const bool af = afrikaans_;
    // Goes through homeTask() and not is("home"), so that a parent-reviewed mission without a kind
    // also offers its task to read.
    if (homeTask())
        return af ? QStringLiteral("Lees taak") : QStringLiteral("Read task");
    if (is("arcade_practice"))
        return af ? QStringLiteral("Begin oefen") : QStringLiteral("Start practice");
    if (is("lesson"))
        return af ? QStringLiteral("Maak les oop") : QStringLiteral("Open lesson");
    if (is("arcade"))
        return af ? QStringLiteral("Maak Arcade oop") : QStringLiteral("Open Arcade");
    return af ? QStringLiteral("Maak aktiwiteit oop") : QStringLiteral("Open activity");
}

QString ZovuMissionCopy::checker() const {
    const bool af = afrikaans_;
    if (parentReview())
        return af ? QStringLiteral("Ouergoedkeuring") : QStringLiteral("Parent approval");
    if (appCheck())
        return af ? QStringLiteral("Deur Tessaly nagegaan") : QStringLiteral("Checked by Tessaly");
    // Reached for an empty or unknown verification, where neither the parent nor the app can be
    // named as the checker.
    return af ? QStringLiteral("Voltooiing moet nagegaan word")
              : QStringLiteral("Completion check needed");
}

QString ZovuMissionCopy::reward() const {
    const bool af = afrikaans_;
    // No stars means the amount is unknown, which must not be shown as 0, since 0 is a definite
    // statement that nothing is paid.
    if (!mission_.stars)
        return af ? QStringLiteral("Raviz is nie bevestig nie")
                  : QStringLiteral("Raviz not confirmed");
    const qint64 stars = *mission_.stars;
    // Zero is practice only, whatever the status.
    if (stars == 0)
        return af ? QStringLiteral("Slegs oefening · geen Raviz")
                  : QStringLiteral("Practice only · no Raviz");
    const QString amount = QString::number(stars);
    // Only an approved mission says "earned". In any other status the bare amount is what the
    // mission offers, so 20 reads "20 Raviz" while pending and "20 Raviz earned" once approved.
    if (mission_.status == u"APPROVED")
        return amount + (af ? QStringLiteral(" Raviz verdien") : QStringLiteral(" Raviz earned"));
    return amount + QStringLiteral(" Raviz");
}

// The order of the tests matters: first the status, then the verification, then the kind. "ACTIVE"
// and unknown statuses match none of the status tests and fall through to the how-to texts. A new
// status that should hide those needs its own test before parentReview().
QString ZovuMissionCopy::instructions(bool forChild) const {
    if (afrikaans_)
        return afrikaansInstructions(forChild);
    const bool paid = this->paid();
    const QString& status = mission_.status;
    // The parent is asked to decide, whatever the mission pays; only the child's text changes with
    // the Raviz, to make clear that they have not arrived yet.
    if (status == u"PENDING") {
        if (!forChild)
            return QStringLiteral(
                "Check the completed activity, then approve or ask your child to try again.");
        return paid ? QStringLiteral("Sent to your parent. Your Raviz have not been awarded yet.")
                    : QStringLiteral("Sent to your parent for approval.");
    }
    if (status == u"APPROVED")
        return paid ? QStringLiteral(
                          "Completed and checked. This award is saved in your Raviz history.")
                    : QStringLiteral("Practice completed and checked.");
    if (status == u"CANCELLED")
        return QStringLiteral("This mission has been cancelled.");
    if (status == u"EXPIRED")
        return QStringLiteral("The deadline for this mission has passed.");
    if (parentReview()) {
        if (forChild) {
            const QString task = homeTask()     ? QStringLiteral("Finish the home task")
                                 : is("lesson") ? QStringLiteral("Complete the lesson")
                                                : QStringLiteral("Play the Arcade activity");
            return task + QStringLiteral(", then tap I finished. Your parent checks it") +
                   (paid ? QStringLiteral(" before you earn Raviz") : QString()) +
                   QStringLiteral(".");
        }
        return QStringLiteral("Your child completes ") +
               (homeTask() ? QStringLiteral("the task") : QStringLiteral("the activity")) +
               QStringLiteral(" in Kid Mode and taps I finished. You check it") +
               (paid ? QStringLiteral(" before awarding Raviz") : QString()) + QStringLiteral(".");
    }
    // Everything below promises that Tessaly does the checking, so a mission whose verification is
    // not "server_completion" has to leave here.
    if (!appCheck())
        return QStringLiteral("Connect and refresh to confirm how this mission is checked.");
    // The language named is the one the game is played in, not the one of this text: an English
    // card can ask for a round in Afrikaans.
    if (is("arcade_practice"))
        return goal() + QStringLiteral(" in ") + gameName() + QStringLiteral(", Level ") +
               activity_.band + QStringLiteral(", ") +
               (activity_.language == u"af" ? QStringLiteral("Afrikaans")
                                            : QStringLiteral("English")) +
               QStringLiteral(". Tessaly checks your result. Keep your normal Razur and XP; return "
                              "to My Team to confirm ") +
               (paid ? QStringLiteral("the extra Raviz") : QStringLiteral("completion")) +
               QStringLiteral(".");
    // Any kind other than the two arcade ones, a missing kind included, is worded as a lesson.
    const QString first =
        is("arcade") ? QStringLiteral("Complete one Arcade mission. Other games do not finish "
                                      "this mission. Razur and XP follow normal Tessaly rules. "
                                      "Return to My Team to confirm these Raviz.")
                     : QStringLiteral("Complete your Tessaly lesson.");
    return first + QStringLiteral(" Tessaly checks completion") +
           (paid ? QStringLiteral(" before awarding Raviz") : QString()) + QStringLiteral(".");
}

// Follows the same order of tests as the English text, so a new status or verification has to be
// added in both. The wording is not a line-by-line translation: some cases distinguish fewer
// kinds.
QString ZovuMissionCopy::afrikaansInstructions(bool forChild) const {
    const bool paid = this->paid();
    const QString& status = mission_.status;
    if (status == u"PENDING") {
        if (!forChild)
            return QStringLiteral("Gaan die voltooide aktiwiteit na. Keur dit goed of vra jou "
                                  "speler om weer te probeer.");
        return QStringLiteral("Aan jou ouer gestuur vir goedkeuring.") +
               (paid ? QStringLiteral(" Jou Raviz is nog nie toegeken nie.") : QString());
    }
    if (status == u"APPROVED")
        return paid ? QStringLiteral(
                          "Voltooi en nagegaan. Die beloning is in jou Zovu-geskiedenis gestoor.")
                    : QStringLiteral("Oefening voltooi en nagegaan.");
    if (status == u"CANCELLED")
        return QStringLiteral("Hierdie missie is gekanselleer.");
    if (status == u"EXPIRED")
        return QStringLiteral("Die sperdatum vir hierdie missie is verby.");
    // Lesson and arcade missions share "die aktiwiteit" here, and the parent's text does not name
    // the home task separately.
    if (parentReview()) {
        if (forChild)
            return QStringLiteral("Voltooi ") +
                   (homeTask() ? QStringLiteral("die huistaak")
                               : QStringLiteral("die aktiwiteit")) +
                   QStringLiteral(" en tik Ek is klaar. Jou ouer gaan dit na") +
                   (paid ? QStringLiteral(" voordat jy Raviz verdien") : QString()) +
                   QStringLiteral(".");
        return QStringLiteral(
                   "Jou speler voltooi die aktiwiteit in Kindermodus en tik Ek is klaar. Jy gaan "
                   "dit na") +
               (paid ? QStringLiteral(" voordat Raviz toegeken word") : QString()) +
               QStringLiteral(".");
    }
    if (!appCheck())
        return QStringLiteral("Koppel en verfris om te bevestig hoe hierdie missie nagegaan word.");
    QString first;
    if (is("arcade_practice"))
        first =
            goal() + QStringLiteral(" in ") + gameName() + QStringLiteral(", Vlak ") +
            activity_.band + QStringLiteral(", ") +
            (activity_.language == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("Engels")) +
            QStringLiteral(".");
    else if (is("arcade"))
        first = QStringLiteral(
            "Voltooi een Arcade-missie. Ander speletjies voltooi nie hierdie missie nie.");
    else
        first = QStringLiteral("Voltooi jou Tessaly-les.");
    // This ending is shared by all app-checked kinds, lessons included. It starts with a space and
    // a new sentence, so each text put in first must end with a full stop.
    return first +
           QStringLiteral(" Tessaly gaan voltooiing na. Gewone Razur- en XP-reëls geld. Keer "
                          "terug na My Span om ") +
           (paid ? QStringLiteral("die Zovu-bonus") : QStringLiteral("voltooiing")) +
           QStringLiteral(" te bevestig.");
}

} // namespace tessaly::family
