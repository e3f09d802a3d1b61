/*
 * Holds the sign-in texts in one static table, each row giving a key, the English and the
 * Afrikaans, and adds that table to a copy catalogue as "auth". The header's authCopy builds its
 * lookup over the same rows, so a changed text reaches both uses. Keys are plain strings that
 * callers spell out, as the restore code does with "sessionExpired" and "couldNotStart", so
 * renaming one here means changing its callers too.
 */
#include "app/screens/sign_in/auth_copy.h"

namespace tessaly::screens {

// Returns a reference to a table that lives until the program ends, which lets callers keep its
// address. Returning a copy instead would leave registerAuthCopy without a lasting object to point
// to.
const std::vector<ui::CopyRow>& authCopyRows() {
    // Built on the first call and shared afterwards. Some rows depend on others: "registerIntro"
    // quotes the "tabLogin" label, "resetNeedsEmail" quotes "forgotPassword", and
    // "passwordMinimum" and "passwordTooShort" both state 8 characters, so they should change
    // together. Equal texts under different keys, such as "tabRegister" and "createAccount", are
    // separate rows, and editing one leaves the other alone. Adjacent literals join without a gap,
    // so a text split over lines needs its space inside the quotes; the "\n\n" in
    // "centrePasswordHelpText" separates its two paragraphs.
    static const std::vector<ui::CopyRow> rows{
        {"restoring", "Checking your saved sign-in…", "Ons kyk na jou gestoorde aanmelding…"},
        {"welcomeBack", "Welcome back", "Welkom terug"},
        {"createYourAccount", "Create your account", "Skep jou rekening"},
        {"tabLogin", "Log in", "Meld aan"},
        {"tabRegister", "Create account", "Skep rekening"},
        {"resetSavedSignIn", "Reset saved sign-in", "Stel gestoorde aanmelding terug"},
        {"progressReset", "Sending reset instructions…", "Stuur herstelinstruksies…"},
        {"progressClearing", "Clearing saved sign-in…", "Vee gestoorde aanmelding uit…"},
        {"progressSigningIn", "Signing in…", "Meld tans aan…"},
        // Registration has no progress text of its own: the register tab's action names it.
        {"progressCreating", "Create account", "Skep rekening"},
        {"email", "Email", "E-pos"},
        {"emailHint", "you@example.com", "jy@voorbeeld.co.za"},
        {"password", "Password", "Wagwoord"},
        {"passwordHint", "••••••••", "••••••••"},
        {"showPassword", "Show password", "Wys wagwoord"},
        {"hidePassword", "Hide password", "Versteek wagwoord"},
        {"centrePasswordHelp", "Centre password help", "Hulp met sentrumwagwoord"},
        {"forgotPassword", "Forgot password?", "Wagwoord vergeet?"},
        {"logIn", "Log in", "Meld aan"},
        {"orContinueWith", "or continue with", "of gaan voort met"},
        {"continueWithGoogle", "Continue with Google", "Gaan voort met Google"},
        {"loginAsStudent", "Login as student", "Meld aan as leerder"},
        {"registerIntro",
         "Create a Tessaly account, or choose Log in to use your existing Vessa Dravek Reading "
         "Centre account.",
         "Skep 'n Tessaly-rekening, of kies Meld aan om jou bestaande Vessa Dravek Reading "
         "Centre-rekening te gebruik."},
        {"registerNearest", "Register via nearest franchise", "Registreer by die naaste franchise"},
        {"orRegisterWithEmail", "or register with email", "of registreer met e-pos"},
        {"displayName", "Display name (optional)", "Vertoonnaam (opsioneel)"},
        {"displayNameHint", "e.g. Sam", "bv. Sam"},
        {"passwordMinimum", "Minimum 8 characters", "Minstens 8 karakters"},
        {"confirmPassword", "Confirm password", "Bevestig wagwoord"},
        {"createAccount", "Create account", "Skep rekening"},
        {"emailPasswordRequired", "Email and password required", "E-pos en wagwoord word benodig"},
        {"invalidEmail", "Please enter a valid email", "Voer asseblief 'n geldige e-posadres in"},
        {"sessionExpired", "Your session has expired. Please sign in again.",
         "Jou sessie het verval. Meld asseblief weer aan."},
        {"savedSignInReset",
         "Saved sign-in was reset. Log in again. Your students and saved settings were kept.",
         "Gestoorde aanmelding is teruggestel. Meld weer aan. Jou leerders en gestoorde "
         "instellings is behou."},
        {"savedLoginInvalid", "Your saved login is no longer valid. Please log in again.",
         "Jou gestoorde aanmelding is nie meer geldig nie. Meld asseblief weer aan."},
        {"couldNotStart", "Tessaly could not finish starting. Please retry or log in again.",
         "Tessaly kon nie klaar begin nie. Probeer weer of meld weer aan."},
        {"registerRequired", "Email and password are required", "E-pos en wagwoord word benodig"},
        {"passwordTooShort", "Password must be at least 8 characters",
         "Wagwoord moet minstens 8 karakters lank wees"},
        {"passwordsDiffer", "Passwords do not match", "Wagwoorde stem nie ooreen nie"},
        {"alreadyRegistered", "This email is already registered. Please log in.",
         "Hierdie e-posadres is reeds geregistreer. Meld asseblief aan."},
        {"registrationTimedOut", "Registration timed out. Please try again.",
         "Registrasie het te lank geneem. Probeer asseblief weer."},
        {"resetNeedsEmail", "Enter your email first, then tap Forgot password.",
         "Voer eers jou e-posadres in en tik dan op Wagwoord vergeet."},
        {"resetSent",
         "If this email has a Tessaly password account, check your inbox for reset instructions.",
         "As hierdie e-posadres 'n Tessaly-wagwoordrekening het, kyk in jou inkassie vir "
         "herstelinstruksies."},
        {"centrePasswordHelpText",
         "This login uses your Vessa Dravek Reading Centre account. Ask your centre to reset your "
         "password, then choose Vessa Dravek Reading Centre when signing in.\n\nA Tessaly "
         "password-reset email does not change your centre password.",
         "Hierdie aanmelding gebruik jou Vessa Dravek Reading Centre-rekening. Vra jou sentrum om "
         "jou wagwoord terug te stel en kies dan Vessa Dravek Reading Centre wanneer jy aanmeld."
         "\n\n'n Tessaly-e-pos om jou wagwoord terug te stel, verander nie jou "
         "sentrumwagwoord nie."},
        {"gotIt", "Got it", "Reg so"},
    };
    return rows;
}

// Hands the catalogue the table's address together with its name. This is sound only because the
// rows are static; a pointer to a local vector would dangle as soon as the function returned.
void registerAuthCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("auth"), &authCopyRows()});
}

} // namespace tessaly::screens
