/*
 * Keeps one table of texts in English and Afrikaans and gives it out in two ways: whole, to a copy
 * catalogue under the name "parent_home", or one text at a time by its English key. Both ways read
 * the same rows, which are built on first use and do not change afterwards. A lookup needs an
 * exact key and then picks one of the row's two languages. A text without a row comes back as it
 * went in, so a gap in the table shows the English words and not an empty label.
 */
#include "app/features/parent_dashboard/parent_home_copy.h"

#include <QByteArray>

namespace tessaly::parent {

// Callers share this one table and may keep the reference. When an English text changes, its key
// and its English column change together, since parentHomeText finds the row by the key alone.
const std::vector<ui::CopyRow>& parentHomeCopyRows() {
    // Built once, on the first call, which C++ guards against other threads. A row is key,
    // English, Afrikaans. Spaces, line breaks and capitals belong to the key: "From " keeps its
    // last space so that a name can follow, and "Your child" and "your child" need a row each.
    // Where a long text is split over source lines the compiler joins the pieces, so the space at
    // the end of a piece has to stay.
    static const std::vector<ui::CopyRow> rows{
        // The family home.
        {"Your child", "Your child", "Jou kind"},
        {"your child", "your child", "jou kind"},
        {"Tessaly player", "Tessaly player", "Tessaly-speler"},
        {"New report for ", "New report for ", "Nuwe verslag vir "},
        {"A shared invoice is available", "A shared invoice is available",
         "’n Gedeelde faktuur is beskikbaar"},
        {"A schedule update for ", "A schedule update for ", "’n Roosterbywerking vir "},
        {"A home lesson for ", "A home lesson for ", "’n Tuisles vir "},
        {"Upcoming activity", "Upcoming activity", "Komende aktiwiteit"},
        {"Couldn’t refresh. Showing your last loaded details.",
         "Couldn’t refresh. Showing your last loaded details.",
         "Kon nie verfris nie. Jou laaste gelaaide besonderhede word gewys."},
        {"Couldn’t load your family. Please try again.",
         "Couldn’t load your family. Please try again.",
         "Kon nie jou gesin laai nie. Probeer asseblief weer."},
        {"Player connections & devices", "Player connections & devices",
         "Spelerkoppelings en toestelle"},
        {"Manage existing family links and connected devices.",
         "Manage existing family links and connected devices.",
         "Bestuur bestaande gesinskakels en gekoppelde toestelle."},
        {"Connected · No learners linked yet", "Connected · No learners linked yet",
         "Gekoppel · Nog geen leerders gekoppel nie"},
        {"child connected", "child connected", "kind gekoppel"},
        {"children connected", "children connected", "kinders gekoppel"},
        {"Learning, reports & lesson times", "Learning, reports & lesson times",
         "Leer, verslae en lestye"},
        {"Family schedule", "Family schedule", "Gesinsrooster"},
        {"Shared lesson times", "Shared lesson times", "Gedeelde lestye"},
        {"Provider invoices", "Provider invoices", "Verskafferfakture"},
        {"From ", "From ", "Van "},
        {"Provider details & connections", "Provider details & connections",
         "Verskafferbesonderhede en koppelings"},
        {"Contacts, enrolment and existing options", "Contacts, enrolment and existing options",
         "Kontakte, inskrywing en bestaande opsies"},
        {"Your account", "Your account", "Jou rekening"},
        {"Account & settings", "Account & settings", "Rekening en instellings"},
        {"Your profile, preferences and sign out", "Your profile, preferences and sign out",
         "Jou profiel, voorkeure en afmeld"},
        {"Add a child", "Add a child", "Voeg ’n kind by"},
        {"Create a player or connect a learner", "Create a player or connect a learner",
         "Skep ’n speler of koppel ’n leerder"},
        {"Your parent profile", "Your parent profile", "Jou ouerprofiel"},
        {"Your captain and parent ID", "Your captain and parent ID", "Jou kaptein en ouer-ID"},
        {"Connect to Learning Worlds", "Connect to Learning Worlds", "Koppel aan Leerwêrelde"},
        {"Connect your first provider or explore more Learning Worlds",
         "Connect your first provider or explore more Learning Worlds",
         "Koppel jou eerste verskaffer of verken meer Leerwêrelde"},
        {"How rewards work", "How rewards work", "Hoe belonings werk"},
        {"Razur, XP and achievements", "Razur, XP and achievements", "Razur, XP en prestasies"},
        {"Your learning provider", "Your learning provider", "Jou leerverskaffer"},
        // The reading-centre card.
        {"Vessa Dravek Reading Centre logo", "Vessa Dravek Reading Centre logo",
         "Vessa Dravek-leessentrum se logo"},
        {"READERS ARE ACHIEVERS", "READERS ARE ACHIEVERS", "LESERS IS PRESTEERDERS"},
        {"Vessa Dravek\nReading Centre", "Vessa Dravek\nReading Centre",
         "Vessa Dravek\nLeessentrum"},
        {"A world of confident readers.", "A world of confident readers.",
         "’n Wêreld van selfversekerde lesers."},
        {"Discover your child’s strengths. Build their reading confidence, one step at a time.",
         "Discover your child’s strengths. Build their reading confidence, one step at a time.",
         "Ontdek jou kind se sterk punte. Bou hul leesvertroue, een tree op ’n slag."},
        {"Why choose Vessa Dravek?", "Why choose Vessa Dravek?", "Hoekom Vessa Dravek kies?"},
        {"Scientific Evaluation", "Scientific Evaluation", "Wetenskaplike evaluering"},
        {"Every learner receives a comprehensive assessment to identify their unique reading "
         "challenges and strengths.",
         "Every learner receives a comprehensive assessment to identify their unique reading "
         "challenges and strengths.",
         "Elke leerder kry ’n omvattende assessering wat hul unieke leesuitdagings en sterk "
         "punte uitwys."},
        {"Personalised Programme", "Personalised Programme", "Persoonlike program"},
        {"Custom-designed lessons that adapt to each child's learning pace and style for maximum "
         "progress.",
         "Custom-designed lessons that adapt to each child's learning pace and style for maximum "
         "progress.",
         "Pasgemaakte lesse wat by elke kind se leertempo en -styl aanpas vir die meeste "
         "vordering."},
        {"Qualified Therapists", "Qualified Therapists", "Gekwalifiseerde terapeute"},
        {"Our trained reading therapists are passionate about helping every child become a "
         "confident reader.",
         "Our trained reading therapists are passionate about helping every child become a "
         "confident reader.",
         "Ons opgeleide leesterapeute is passievol daaroor om elke kind ’n selfversekerde leser "
         "te maak."},
        {"Proven Results", "Proven Results", "Bewese resultate"},
        {"Thousands of success stories from learners who now love reading and excel "
         "academically.",
         "Thousands of success stories from learners who now love reading and excel "
         "academically.",
         "Duisende suksesverhale van leerders wat nou lief is vir lees en akademies uitblink."},
        {"Visit website", "Visit website", "Besoek webwerf"},
        {"Enrol through app — coming soon", "Enrol through app — coming soon",
         "Skryf in deur die toep — binnekort"},
        {"Could not open the website. Please try again.",
         "Could not open the website. Please try again.",
         "Kon nie die webwerf oopmaak nie. Probeer asseblief weer."},
        // The new-player start sheet.
        {"YOUR NEXT ADVENTURE", "YOUR NEXT ADVENTURE", "JOU VOLGENDE AVONTUUR"},
        {"Close", "Close", "Sluit"},
        {"Ready for lift-off?", "Ready for lift-off?", "Gereed vir lansering?"},
        {"A new player. A new world. Choose where your adventure begins.",
         "A new player. A new world. Choose where your adventure begins.",
         "’n Nuwe speler. ’n Nuwe wêreld. Kies waar jou avontuur begin."},
        {"Create a game player", "Create a game player", "Skep ’n spelspeler"},
        {"Create a fun player profile for arcade and word games. No evaluation needed.",
         "Create a fun player profile for arcade and word games. No evaluation needed.",
         "Skep ’n prettige spelerprofiel vir arkade- en woordspeletjies. Geen evaluering nodig "
         "nie."},
        {"PLAY & EXPLORE", "PLAY & EXPLORE", "SPEEL EN VERKEN"},
        {"Connect to a Vadevera Varuv", "Connect to a Vadevera Varuv",
         "Koppel aan ’n Vadevera Varuv"},
        {"Find your learning provider, or connect to another world.",
         "Find your learning provider, or connect to another world.",
         "Vind jou leerverskaffer, of koppel aan ’n ander wêreld."},
        {"LEARN & GROW", "LEARN & GROW", "LEER EN GROEI"},
    };
    // The vector has static storage, so the reference outlives the call; a plain local vector
    // would leave callers with a dangling one.
    return rows;
}

// Needed only for lookups through the catalogue: parentHomeText reads the rows directly and works
// without this call.
void registerParentHomeCopy(ui::CopyCatalog& catalog) {
    // What is passed is the table's address, so the vector must stay where it is for as long as
    // the catalogue may read it. The static in parentHomeCopyRows ensures that.
    catalog.add({QStringLiteral("parent_home"), &parentHomeCopyRows()});
}

// Reads the rows from the top and stops at the first match, so a second row with the same key
// would never be reached. "Close" gives "Sluit" when afrikaans is true and "Close" when it is
// false; "close" has no row and gives "close" both times.
QString parentHomeText(const QString& english, bool afrikaans) {
    // Encoded once, before the loop, because the rows are UTF-8 text. The match is exact: a curly
    // and a straight apostrophe make different keys, and nothing is trimmed, so "From" misses the
    // row "From ".
    const QByteArray key = english.toUtf8();
    // The language chooses the column to return and plays no part in finding the row.
    for (const ui::CopyRow& row : parentHomeCopyRows())
        if (key == row.key)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // Also reached by a text with a name already joined on, such as "From Anna", which then stays
    // English even when Afrikaans was asked for. Look up the fixed part first and join the rest to
    // the result.
    return english;
}

} // namespace tessaly::parent
