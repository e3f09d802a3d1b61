/*
 * Supplies the English and Afrikaans texts for the help launcher, the help popup, the Learning
 * Worlds guide, the support chat notice and a finished lesson. One function builds the table on
 * its first call and returns the same one from then on; the other puts its address into a copy
 * catalog. The launcher and popup code looks rows up by keys written as string literals, so a
 * renamed key has to change there too.
 */
#include "app/screens/support/support_copy.h"

namespace tessaly::support {

const std::vector<ui::CopyRow>& supportCopyRows() {
    // Columns run key, English, Afrikaans. Long texts are split into adjacent literals that the
    // compiler joins with nothing between, so a space between words has to sit inside one of the
    // pieces, and a comma dropped between the languages would merge them into one text.
    // lesson.finished starts with a space so that it can follow a name. A sentence that opens with
    // the Afrikaans article 'n keeps it small and puts the capital on the next word.
    static const std::vector<ui::CopyRow> rows{
        {"launcher.ask", "Ask Reze", "Vra Reze"},
        {"launcher.tooltip", "How To · Chat with Reze", "Hoe om · Gesels met Reze"},
        {"launcher.buddy", "Your robot buddy", "Jou robotmaatjie"},
        {"launcher.greeting", "Hi! Need a hand?", "Hallo! Kan ek help?"},
        {"popup.search", "Search help", "Soek hulp"},
        {"popup.empty", "No help matches your search.", "Geen hulp pas by jou soektog nie."},
        {"popup.close", "Close", "Maak toe"},
        {"guide.button", "Reze: how Learning Worlds work", "Reze: hoe Leerwêrelde werk"},
        {"guide.title", "How Learning Worlds work", "Hoe Leerwêrelde werk"},
        {"guide.what",
         "A Learning World is a place where a child reads, plays and grows. Each one brings its "
         "own "
         "stories, games and activities, matched to the child's level and language.",
         "'n Leerwêreld is 'n plek waar 'n kind lees, speel en groei. Elkeen bring sy eie stories, "
         "speletjies en aktiwiteite, afgestem op die kind se vlak en taal."},
        {"guide.accounts",
         "You sign in with a family account or with the account your reading centre gave you. "
         "Your progress is kept with that account, so you can pick up where you left off.",
         "Jy meld aan met 'n gesinsrekening of met die rekening wat jou leessentrum vir jou gegee "
         "het. Jou vordering word by daardie rekening bewaar, sodat jy kan aangaan waar jy "
         "opgehou het."},
        {"guide.connect",
         "After signing in, a family or centre account can connect other available Learning "
         "Worlds, so one sign-in opens all of them.",
         "Ná aanmelding kan 'n gesins- of sentrumrekening ander beskikbare Leerwêrelde koppel, "
         "sodat een aanmelding hulle almal oopmaak."},
        {"guide.close", "Got it", "Reg so"},
        {"chat.button", "Help & support", "Hulp en ondersteuning"},
        {"chat.title", "Help & support", "Hulp en ondersteuning"},
        {"chat.unavailable", "Support chat is not in this version of Tessaly.",
         "Ondersteuningsklets is nie in hierdie weergawe van Tessaly nie."},
        {"lesson.student", "Student", "Leerder"},
        {"lesson.finished", " finished a lesson", " het 'n les voltooi"},
        {"lesson.accuracy", "Accuracy", "Akkuraatheid"},
        {"lesson.wpm", "Words per minute", "Woorde per minuut"},
        {"lesson.xp", "XP", "XP"},
        {"lesson.razur", "Razur", "Razur"},
        {"lesson.sections", "Section scores", "Afdelingtellings"},
        {"lesson.close", "Close", "Maak toe"},
        {"chat.instead", "Until then, your reading centre can help you with your account.",
         "Tot dan kan jou leessentrum jou met jou rekening help."},
    };
    return rows;
}

void registerSupportCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("support"), &supportCopyRows()});
}

} // namespace tessaly::support
