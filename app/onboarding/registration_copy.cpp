/*
 * Holds the registration's English and Afrikaans wording and picks the language for a widget. Two
 * static tables carry it: screen texts, found by key, and messages, found by their English text
 * because the flow's rules answer in English. registrationText() serves the first,
 * registrationMessage() the second, and both read the tables directly while
 * registerRegistrationCopy() also hands them to the catalog. Since English wording is the lookup
 * key for messages, a change to it here must be matched where the message is produced, or
 * Afrikaans users will see it in English.
 */
#include "app/onboarding/registration_copy.h"

#include "app/ui/tessaly_copy.h"

#include <cstring>

namespace tessaly::onboarding {

// Each row is key, English, Afrikaans. Spaces at the ends of a text matter because callers join
// pieces: "Step ", "2", " of " and "4" become "Step 2 of 4", and "Parent: " is followed directly
// by a name. Keys should be unique, as registrationText() stops at the first match. The table is
// built on the first call and lives until the program ends, so references and pointers to it stay
// valid.
const std::vector<ui::CopyRow>& registrationCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"flow.title", "Corvanta Registration", "Corvanta-registrasie"},
        {"flow.step", "Step ", "Stap "},
        {"flow.of", " of ", " van "},
        {"step.location", "Location", "Ligging"},
        {"step.parent", "Parent", "Ouer"},
        {"step.students", "Students", "Leerders"},
        {"step.review", "Review", "Hersien"},
        {"back", "Back", "Terug"},
        {"continue", "Continue", "Gaan voort"},
        {"location.intro",
         "Share location to find your nearest Corvanta franchise and registration link.",
         "Deel jou ligging om jou naaste Corvanta-franchise en registrasieskakel te vind."},
        {"phone", "Phone number", "Telefoonnommer"},
        {"phone.hint", "+27 82 000 0000", "+27 82 000 0000"},
        {"location.find", "Use location and find franchise", "Gebruik ligging en vind franchise"},
        {"location.finding", "Finding nearest franchise...", "Soek naaste franchise..."},
        {"location.found", "Nearest franchise: ", "Naaste franchise: "},
        {"location.continue", "Continue to Parent Details", "Gaan voort na Ouerbesonderhede"},
        {"parent.title", "Parent information", "Ouerinligting"},
        {"parent.intro", "These details will be used for the franchise application form.",
         "Hierdie besonderhede sal vir die franchise se aansoekvorm gebruik word."},
        {"name", "Name", "Naam"},
        {"surname", "Surname", "Van"},
        {"email", "Email", "E-pos"},
        {"confirm.email", "Confirm email", "Bevestig e-pos"},
        {"students.title", "Students / Players", "Leerders / Spelers"},
        {"students.add", "Add", "Voeg by"},
        {"students.intro", "Add one or more students that should be included in the application.",
         "Voeg een of meer leerders by wat by die aansoek ingesluit moet word."},
        {"student.title", "Student ", "Leerder "},
        {"student.remove", "Remove student", "Verwyder leerder"},
        {"student.label", "Player label (e.g. Grade 3 / Player 1)",
         "Spelerbyskrif (bv. Graad 3 / Speler 1)"},
        {"review.title", "Review and confirm", "Hersien en bevestig"},
        {"review.franchise", "Nearest franchise", "Naaste franchise"},
        {"review.parent", "Parent details", "Ouerbesonderhede"},
        {"review.students", "Students / players", "Leerders / spelers"},
        {"review.confirm", "I confirm the details are correct and ready for submission.",
         "Ek bevestig dat die besonderhede korrek is en gereed is om in te dien."},
        {"review.open", "Open Application Form", "Open aansoekvorm"},
        {"review.missing", "Franchise link missing. Go back and find your nearest franchise again.",
         "Franchise-skakel ontbreek. Gaan terug en vind jou naaste franchise weer."},
        {"draft.missing", "Missing franchise link. Go back and retry.",
         "Franchise-skakel ontbreek. Gaan terug en probeer weer."},
        // The application screen.
        {"app.title", "Centre application", "Sentrumaansoek"},
        {"app.intro",
         "Complete your centre application in your browser. Your entered details remain "
         "available here.",
         "Voltooi jou sentrumaansoek in jou blaaier. Jou ingevoerde besonderhede bly hier "
         "beskikbaar."},
        {"app.open", "Open registration in browser", "Open registrasie in blaaier"},
        {"app.view", "View entered details", "Bekyk ingevoerde besonderhede"},
        {"app.copy", "Copy entered details", "Kopieer ingevoerde besonderhede"},
        {"app.open.failed", "The registration page could not be opened. Please try again.",
         "Die registrasiebladsy kon nie oopgemaak word nie. Probeer asseblief weer."},
        {"app.copied", "Registration details copied to clipboard.",
         "Registrasiebesonderhede na knipbord gekopieer."},
        {"details.title", "Registration Details", "Registrasiebesonderhede"},
        {"details.parent", "Parent: ", "Ouer: "},
        {"details.email", "Email: ", "E-pos: "},
        {"details.phone", "Phone: ", "Telefoon: "},
        {"details.students", "Students", "Leerders"},
        {"return.text",
         "After your provider confirms registration, sign in with your Vadevera Varuv details. "
         "Opening or submitting the form does not connect your account.",
         "Nadat jou verskaffer die registrasie bevestig, teken in met jou Vadevera "
         "Varuv-besonderhede. Om die vorm oop te maak of in te dien koppel nie jou rekening nie."},
        {"return.signin", "Sign in to your Vadevera Varuv", "Teken in by jou Vadevera Varuv"},
        {"return.failed", "Could not open sign-in. Please try again.",
         "Kon nie aanmelding oopmaak nie. Probeer asseblief weer."},
    };
    return rows;
}

// The English column must equal the produced message letter for letter, full stop included. The
// lookupFailed row ends in a space, so whatever follows is simply joined on; the
// serviceUnreachable row has neither a space nor a full stop at its end, because the text after it
// brings its own. registrationMessage() depends on that difference when it decides whether a row
// fits the start of a longer message.
const std::vector<ui::CopyRow>& registrationMessageRows() {
    // The last two lead a longer message (a cause or a status follows them).
    static const std::vector<ui::CopyRow> rows{
        {"phoneRequired", "Phone number is required.", "Telefoonnommer word benodig."},
        {"phoneInvalid", "Enter a valid phone number with country code if possible.",
         "Voer 'n geldige telefoonnommer in, met die landkode indien moontlik."},
        {"nameInvalid", "Enter a valid name.", "Voer 'n geldige naam in."},
        {"surnameInvalid", "Enter a valid surname.", "Voer 'n geldige van in."},
        {"emailInvalid", "Enter a valid email address.", "Voer 'n geldige e-posadres in."},
        {"emailsDiffer", "Email addresses do not match.", "Die e-posadresse stem nie ooreen nie."},
        {"emailConfirm", "Confirm your email address.", "Bevestig jou e-posadres."},
        {"studentsNone", "Add at least one student.", "Voeg ten minste een leerder by."},
        {"labelMissing", "Enter a label for this player.",
         "Voer 'n byskrif vir hierdie speler in."},
        {"approvalMissing", "Please confirm that all information is correct before continuing.",
         "Bevestig asseblief dat al die inligting korrek is voordat jy voortgaan."},
        {"locationOff", "Location services are disabled on this device.",
         "Liggingsdienste is op hierdie toestel afgeskakel."},
        {"locationDeniedForGood",
         "Location permission is permanently denied. Enable it in app settings.",
         "Liggingtoestemming is permanent geweier. Skakel dit in die toep se instellings aan."},
        {"locationDenied", "Location permission is required to find your nearest franchise.",
         "Liggingtoestemming word benodig om jou naaste franchise te vind."},
        {"locationTimedOut", "Timed out while fetching your location. Please try again.",
         "Dit het te lank geneem om jou ligging te kry. Probeer asseblief weer."},
        {"locationNoFix", "Could not fetch your current location. Please try again.",
         "Kon nie jou huidige ligging kry nie. Probeer asseblief weer."},
        {"answerUnexpected", "Registration service returned an unexpected response.",
         "Die registrasiediens het 'n onverwagte antwoord gegee."},
        {"answerIncomplete", "The registration response is missing the nearest franchise or URL.",
         "Die registrasieantwoord bevat nie die naaste franchise of die URL nie."},
        {"answerBadUrl", "The registration URL returned by the server is invalid.",
         "Die registrasie-URL wat die bediener gestuur het, is ongeldig."},
        {"lookupFailed", "Could not determine nearest franchise. ",
         "Kon nie die naaste franchise bepaal nie. "},
        {"serviceUnreachable", "Failed to contact registration service",
         "Kon nie die registrasiediens bereik nie"},
    };
    return rows;
}

// The catalog gets the addresses of the two static tables, not of local copies, so the pointers
// remain good after this returns.
void registerRegistrationCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("registration"), &registrationCopyRows()});
    catalog.add({QStringLiteral("registration.messages"), &registrationMessageRows()});
}

// Translates a whole message or, failing that, its known beginning and then the rest by calling
// itself. "Could not determine nearest franchise. Failed to contact registration service." matches
// lookupFailed first; the rest matches serviceUnreachable and leaves ".", which no row knows and
// which comes back as it is. The result is both Afrikaans sentences with the full stop kept. The
// rest is shorter at each call, so the recursion ends.
QString registrationMessage(const QWidget* context, const QString& english) {
    // The input is already English, so no search is needed.
    if (!ui::TessalyCopy::of(context).isAfrikaans())
        return english;
    for (const ui::CopyRow& row : registrationMessageRows()) {
        const QString known = QString::fromUtf8(row.english);
        // The exact match comes first. It also protects the test below: a text that starts with
        // the row but differs from it is longer, so the character at known.size() exists.
        if (english == known)
            return QString::fromUtf8(row.afrikaans);
        // A row fits as a beginning only at a word's end: it ends in a space itself, or a space or
        // full stop follows. "Failed to contact registration service (503)" fits and keeps "
        // (503)", while a longer word starting with the same letters would not.
        if (english.startsWith(known) && (known.endsWith(u' ') || english[known.size()] == u' ' ||
                                          english[known.size()] == u'.'))
            return QString::fromUtf8(row.afrikaans) +
                   registrationMessage(context, english.mid(known.size()));
    }
    return english;
}

// A straight search by key, which must not be null because strcmp() reads it. The language is
// asked for on each call, so a caller that runs again later gets the language in force then.
QString registrationText(const QWidget* context, const char* key) {
    const bool afrikaans = ui::TessalyCopy::of(context).isAfrikaans();
    for (const ui::CopyRow& row : registrationCopyRows())
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // An unknown key is shown as itself, so a mistyped one appears on the screen instead of
    // leaving a blank.
    return QString::fromUtf8(key);
}

} // namespace tessaly::onboarding
