// The texts of the coach marks, the centre dashboard tours, the onboarding and the guides, in
// English and Afrikaans. A key with an optional text (a source, a tip) is absent when the step
// has none.
#include "app/onboarding/tours_copy.h"

namespace tessaly::onboarding {

// Returns one table shared by every caller. The static local is built on the first call, and C++
// makes that initialisation thread-safe. Each row is key, English, Afrikaans, in that order; all
// three are written as plain string literals, so the compiler won't notice swapped languages. Long
// texts are adjacent literals joined into one string, so each piece needs its own trailing space
// at the break, and a comma lost between the two languages would fuse them. Optional keys vary by
// step: tour.evaluate.1 has a source but no tip, tour.evaluate.2 a tip but no source. Keep the
// file in UTF-8 for the curly quotes, accents and emoji.
const std::vector<ui::CopyRow>& toursCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        // The coach-mark card.
        {"card.label", "REZE’S FIELD GUIDE", "REZE SE VELDGIDS"},
        {"card.defaultTitle", "Let’s explore", "Kom ons verken"},
        {"card.source", "WHERE IT COMES FROM", "WAAR DIT VANDAAN KOM"},
        {"card.tip", "REZE’S TIP", "REZE SE WENK"},
        {"card.exit", "Exit", "Verlaat"},
        {"card.back", "Back", "Terug"},
        {"card.next", "Next", "Volgende"},
        {"card.finish", "Finish", "Klaar"},

        // Missing texts of the dashboard tours.
        {"missing.M1",
         "This control is not visible on this screen yet. Close the guide and check the selected "
         "tab, expanded section or student list.",
         "Hierdie kontrole is nog nie op hierdie skerm sigbaar nie. Maak die gids toe en kyk na "
         "die gekose oortjie, oopgemaakte afdeling of leerderlys."},
        {"missing.M2",
         "Choose a day with an assigned learner to reveal Edit. The guide does not add a student "
         "or send a lesson.",
         "Kies ’n dag met ’n toegewese leerder om Wysig te wys. Die gids voeg nie ’n leerder by "
         "of stuur ’n les nie."},
        {"missing.M3",
         "No learner row is visible for this day/session. Choose a roster with an assigned "
         "learner, then reopen this guide.",
         "Geen leerderry is vir hierdie dag/sessie sigbaar nie. Kies ’n rooster met ’n toegewese "
         "leerder en maak dan hierdie gids weer oop."},
        {"missing.M4",
         "No student action is visible. Close the guide, check the search filter and wait for a "
         "learner to load, then open this guide again.",
         "Geen leerderaksie is sigbaar nie. Maak die gids toe, kyk na die soekfilter en wag dat "
         "’n leerder laai, en maak dan hierdie gids weer oop."},
        {"missing.M5",
         "This action appears only when this section contains a matching lesson. An empty "
         "section has no row to highlight.",
         "Hierdie aksie verskyn net wanneer hierdie afdeling ’n passende les bevat. ’n Leë "
         "afdeling het geen ry om uit te lig nie."},

        // The hand-over to the student dashboard.
        {"handover.title", "Choose your explorer", "Kies jou ontdekker"},
        {"handover.body",
         "Finish this step, then open the Dashboard button for the learner you want to explore. "
         "Reze will continue the student walkthrough there.",
         "Voltooi hierdie stap en maak dan die Paneelbord-knoppie oop vir die leerder wat jy wil "
         "verken. Reze gaan daar met die leerderdeurloop voort."},
        {"handover.missing",
         "No learner row is visible. Close the guide and check the search filter or refresh the "
         "linked student list.",
         "Geen leerderry is sigbaar nie. Maak die gids toe en kyk na die soekfilter of verfris "
         "die gekoppelde leerderlys."},

        // The registry's entries.
        {"entry.fullTour.title", "Full Centre Tour", "Volledige Sentrumtoer"},
        {"entry.fullTour.description",
         "Take a guided walk through the main institution screens from roster to reports.",
         "Neem ’n begeleide wandeling deur die sentrum se hoofskerms, van rooster tot verslae."},
        {"entry.connectedData.title", "Corvanta & Tessaly", "Corvanta & Tessaly"},
        {"entry.connectedData.description",
         "Understand account records, lesson data, sync and parent links.",
         "Verstaan rekeningrekords, lesdata, sinkronisering en ouerskakels."},
        {"entry.roster.title", "Roster", "Rooster"},
        {"entry.roster.description",
         "Choose a day and teaching space, place learners, then manage missed or home lessons.",
         "Kies ’n dag en onderrigruimte, plaas leerders en bestuur dan gemiste of tuislesse."},
        {"entry.rosterSync.title", "Roster sync & weekly schedule",
         "Roostersinkronisering & weekskedule"},
        {"entry.rosterSync.description",
         "Keep spaces, sessions and times consistent across devices; preview and download the "
         "weekly roster.",
         "Hou ruimtes, sessies en tye dieselfde op alle toestelle; bekyk en laai die weekrooster "
         "af."},
        {"entry.homeLessons.title", "Send the saved lesson home",
         "Stuur die gestoorde les huis toe"},
        {"entry.homeLessons.description",
         "Preserve language, stories, speeds and activities in the parent lesson; check parent "
         "links and returned results.",
         "Behou taal, stories, spoed en aktiwiteite in die ouerles; kyk na ouerskakels en "
         "teruggestuurde uitslae."},
        {"entry.students.title", "Students", "Leerders"},
        {"entry.students.description",
         "Search learners and understand each Dashboard, Evaluate, Play and Delete action.",
         "Soek leerders en verstaan elke Paneelbord-, Evalueer-, Speel- en Skrap-aksie."},
        {"entry.studentDashboard.title", "Student Dashboard", "Leerderpaneelbord"},
        {"entry.studentDashboard.description",
         "Open a student profile and learn the dashboard, lesson settings, report card tools, and "
         "home-learning actions.",
         "Maak ’n leerderprofiel oop en leer die paneelbord, lesinstellings, "
         "rapportkaartnutsmiddels "
         "en tuisleeraksies ken."},
        {"entry.catchup.title", "Catch Up & Home Lessons", "Inhaal- & Tuislesse"},
        {"entry.catchup.description",
         "Track outstanding and completed class/home work without confusing the two.",
         "Volg uitstaande en voltooide klas-/tuiswerk sonder om die twee te verwar."},
        {"entry.readingReports.title", "Reading Reports", "Leesverslae"},
        {"entry.readingReports.description",
         "Find reports and understand draft, published and parent-visible states.",
         "Vind verslae en verstaan konsep-, gepubliseerde en ouer-sigbare toestande."},
        {"entry.evaluate.title", "Report Card Records", "Rapportkaartrekords"},
        {"entry.evaluate.description",
         "Review saved assessments and check their report-card sync status.",
         "Hersien gestoorde assesserings en kyk na hul rapportkaart-sinkroniseringstatus."},
        {"entry.uploadStories.title", "Story Builder", "Storiebouer"},
        {"entry.uploadStories.description",
         "Create centre reading text, spelling lists and comprehension questions.",
         "Skep die sentrum se leesteks, speltlyste en begripsvrae."},

        // Area summaries per tab.
        {"area.0.title", "Roster", "Rooster"},
        {"area.0.description",
         "Schedule the week, move students between lesson states, and keep the live timetable "
         "organised.",
         "Skeduleer die week, skuif leerders tussen lestoestande en hou die lewendige rooster "
         "georden."},
        {"area.1.title", "Students", "Leerders"},
        {"area.1.description",
         "Find a student and use the row icons to open the dashboard, evaluate, delete, or play "
         "the correct lesson.",
         "Vind ’n leerder en gebruik die ry se ikone om die paneelbord oop te maak, te evalueer, "
         "te skrap of die regte les te speel."},
        {"area.2.title", "Catch Up", "Inhaal"},
        {"area.2.description",
         "Track missed lessons, home lessons, and completed online work in one place.",
         "Volg gemiste lesse, tuislesse en voltooide aanlyn werk op een plek."},
        {"area.3.title", "Reports & Report Card", "Verslae & Rapportkaart"},
        {"area.3.description",
         "Manage reading reports, report-card records, parent sharing, and Corvanta-linked "
         "assessment work.",
         "Bestuur leesverslae, rapportkaartrekords, deling met ouers en Corvanta-gekoppelde "
         "assesseringswerk."},
        {"area.4.title", "Story Builder", "Storiebouer"},
        {"area.4.description", "Create local stories and guided reading content for your centre.",
         "Skep plaaslike stories en begeleide leesinhoud vir jou sentrum."},
        {"area.help.title", "Help Centre", "Hulpsentrum"},
        {"area.help.description",
         "Choose any section below and Reze will guide you through it step by step.",
         "Kies enige afdeling hieronder en Reze lei jou stap vir stap daardeur."},

        // The assistant popup's defaults.
        {"assistant.title", "Tessaly", "Tessaly"},
        {"assistant.subtitle", "Find your way around, ask a question, or get a helping hand.",
         "Vind jou pad, vra ’n vraag of kry ’n helpende hand."},

        // rosterSync
        {"tour.rosterSync.1.title", "One shared Centre roster", "Een gedeelde Sentrumrooster"},
        {"tour.rosterSync.1.body",
         "Create teaching spaces, sessions and student placements in Tessaly. Other devices and "
         "Parent read the shared Centre roster after sync. Corvanta student records and "
         "assessment links remain separate from roster placement.",
         "Skep onderrigruimtes, sessies en leerderplasings in Tessaly. Ander toestelle en Ouer "
         "lees "
         "die gedeelde Sentrumrooster ná sinkronisering. Corvanta se leerderrekords en "
         "assesseringskakels bly apart van roosterplasing."},
        {"tour.rosterSync.1.tip",
         "If devices differ, check the centre, day and teaching space, then Reload while online. "
         "Keep offline edits and app data; do not recreate students.",
         "As toestelle verskil, kyk na die sentrum, dag en onderrigruimte en laai dan aanlyn "
         "weer. Hou vanlyn wysigings en toepassingsdata; moenie leerders weer skep nie."},
        {"tour.rosterSync.2.title", "Take the weekly schedule with you",
         "Neem die weekskedule saam"},
        {"tour.rosterSync.2.body",
         "Open the weekly roster preview for the linked teaching space, check its days and "
         "sessions, then choose Download PDF. In Parent, My Team Calendar offers My Team Schedule "
         "plus Google, iPhone and calendar-file exports.",
         "Maak die weekrooster-voorskou vir die gekoppelde onderrigruimte oop, kyk na sy dae en "
         "sessies en kies dan Laai PDF af. In Ouer bied My Spankalender My Spanskedule plus "
         "Google-, iPhone- en kalenderlêer-uitvoere."},
        {"tour.rosterSync.2.tip",
         "Calendar exports create dated copies. Later edits in Tessaly do not automatically "
         "update Google or iPhone copies.",
         "Kalenderuitvoere skep gedateerde afskrifte. Latere wysigings in Tessaly werk nie "
         "outomaties die Google- of iPhone-afskrifte by nie."},

        // homeLessons
        {"tour.homeLessons.1.title", "Prepare the exact lesson", "Berei die presiese les voor"},
        {"tour.homeLessons.1.body",
         "Open Edit for the correct learner. Check language, selected story, activity choices, "
         "speeds and other lesson settings. Send home lesson saves the setup and sends a "
         "snapshot; changing the dashboard later does not rewrite an assignment already sent.",
         "Maak Wysig vir die regte leerder oop. Kyk na taal, gekose storie, aktiwiteitskeuses, "
         "spoed en ander lesinstellings. Stuur tuisles stoor die opstelling en stuur ’n "
         "momentopname; "
         "om die paneelbord later te verander, herskryf nie ’n opdrag wat reeds gestuur is nie."},
        {"tour.homeLessons.1.tip",
         "Wait for the sent confirmation. To send a revised setup, save and send fresh work, then "
         "open the current assignment in Parent / Kid Mode.",
         "Wag vir die bevestiging dat dit gestuur is. Om ’n hersiene opstelling te stuur, stoor en "
         "stuur nuwe werk en maak dan die huidige opdrag in Ouer / Kindermodus oop."},
        {"tour.homeLessons.2.title", "Check the parent connection and follow completion",
         "Kyk na die ouerkoppeling en volg voltooiing"},
        {"tour.homeLessons.2.body",
         "The home-lesson badge means a linked parent has signed in; it does not mean the parent "
         "is online right now. A missing parent-link message needs the correct linked account, "
         "not a duplicate learner. Once the parent finishes and syncs, check Catch Up and "
         "Notifications for returned work.",
         "Die tuisles-kenteken beteken ’n gekoppelde ouer het aangemeld; dit beteken nie die ouer "
         "is nou aanlyn nie. ’n Boodskap oor ’n ontbrekende ouerskakel vra die regte gekoppelde "
         "rekening, nie ’n duplikaat-leerder nie. Sodra die ouer klaar is en sinkroniseer, kyk in "
         "Inhaal en Kennisgewings vir teruggestuurde werk."},
        {"tour.homeLessons.2.tip",
         "If a lesson will not open or its setup differs, keep saved progress and note the app "
         "versions and message without learner details.",
         "As ’n les nie oopmaak nie of sy opstelling verskil, hou gestoorde vordering en skryf die "
         "toepassingsweergawes en boodskap sonder leerderbesonderhede neer."},

        // connectedData
        {"tour.connectedData.1.title", "Find the right learner first",
         "Vind eers die regte leerder"},
        {"tour.connectedData.1.body",
         "For a Corvanta-connected centre, the signed-in role and centre determine which students "
         "are fetched. A parent account sees linked children; staff use their permitted centre "
         "view. Search narrows the current list.",
         "Vir ’n Corvanta-gekoppelde sentrum bepaal die aangemelde rol en sentrum watter leerders "
         "gehaal word. ’n Ouerrekening sien gekoppelde kinders; personeel gebruik hul toegelate "
         "sentrumaansig. Soek vernou die huidige lys."},
        {"tour.connectedData.1.source",
         "Connected account records, with shared and offline Tessaly copies. Other tenants may "
         "use another provider.",
         "Gekoppelde rekeningrekords, met gedeelde en vanlyn Tessaly-afskrifte. Ander instansies "
         "kan ’n ander verskaffer gebruik."},
        {"tour.connectedData.1.tip",
         "Create or correct a Corvanta student/guardian link in Corvanta admin, then refresh. "
         "Searching cannot create a missing link.",
         "Skep of korrigeer ’n Corvanta-leerder/voog-skakel in Corvanta-admin en verfris dan. "
         "Soek kan nie ’n ontbrekende skakel skep nie."},
        {"tour.connectedData.2.title", "Records and learning have different jobs",
         "Rekords en leer het verskillende take"},
        {"tour.connectedData.2.body",
         "Corvanta-connected records identify the learner and centre. Tessaly prepares lessons, "
         "runs activities and keeps learning results. The app also syncs lesson settings and "
         "shared roster data.",
         "Corvanta-gekoppelde rekords identifiseer die leerder en sentrum. Tessaly berei lesse "
         "voor, laat aktiwiteite loop en hou leeruitslae. Die toepassing sinkroniseer ook "
         "lesinstellings en gedeelde roosterdata."},
        {"tour.connectedData.2.source",
         "A saved local copy can keep working while a remote refresh is unavailable.",
         "’n Gestoorde plaaslike afskrif kan aanhou werk terwyl ’n afgeleë verfrissing nie "
         "beskikbaar is nie."},
        {"tour.connectedData.2.tip",
         "Check offline/sync messages before assuming another device has the latest changes.",
         "Kyk na vanlyn-/sinkroniseringsboodskappe voordat jy aanneem ’n ander toestel het die "
         "nuutste veranderinge."},

        // roster
        {"tour.roster.1.title", "Set the day for your crew", "Stel die dag vir jou span"},
        {"tour.roster.1.body",
         "Tap the date to choose a day; the arrows move between days. The selected date "
         "determines which dated lesson slots and assignments you are looking at.",
         "Tik op die datum om ’n dag te kies; die pyle skuif tussen dae. Die gekose datum bepaal "
         "na watter gedateerde lesgleuwe en opdragte jy kyk."},
        {"tour.roster.1.tip",
         "Check this before moving a learner. A change for Monday is not a change for every "
         "weekday.",
         "Kyk hierna voordat jy ’n leerder skuif. ’n Verandering vir Maandag is nie ’n verandering "
         "vir elke weekdag nie."},
        {"tour.roster.2.title", "Choose the teaching space", "Kies die onderrigruimte"},
        {"tour.roster.2.body",
         "Space opens the teaching-space setup/selection. The linked space determines the roster "
         "context and its teaching sessions.",
         "Ruimte maak die opstelling/keuse van onderrigruimtes oop. Die gekoppelde ruimte bepaal "
         "die roosterkonteks en sy onderrigsessies."},
        {"tour.roster.2.source",
         "Tessaly stores teaching spaces, sessions and dated student placements in the shared "
         "Centre roster. Corvanta schedule imports no longer overwrite those placements.",
         "Tessaly stoor onderrigruimtes, sessies en gedateerde leerderplasings in die gedeelde "
         "Sentrumrooster. Corvanta-skedule-invoere oorskryf nie meer daardie plasings nie."},
        {"tour.roster.2.tip",
         "Creating or editing a space changes real setup. This guide only highlights the control.",
         "Om ’n ruimte te skep of te wysig, verander die werklike opstelling. Hierdie gids lig net "
         "die kontrole uit."},
        {"tour.roster.3.title", "Give each learner a landing spot",
         "Gee elke leerder ’n landingsplek"},
        {"tour.roster.3.body",
         "Each slot has a time, capacity and student list. Use its add-person button to choose a "
         "learner, or move an existing learner to another slot.",
         "Elke gleuf het ’n tyd, kapasiteit en leerderlys. Gebruik sy persoon-byvoeg-knoppie om ’n "
         "leerder te kies, of skuif ’n bestaande leerder na ’n ander gleuf."},
        {"tour.roster.3.source",
         "Tessaly reads the selected day/space schedule and keeps assignments in its roster "
         "workflow.",
         "Tessaly lees die gekose dag/ruimte se skedule en hou opdragte in sy roostervloei."},
        {"tour.roster.3.tip",
         "The session button chooses the session for a slot; the add-person button chooses a "
         "learner.",
         "Die sessieknoppie kies die sessie vir ’n gleuf; die persoon-byvoeg-knoppie kies ’n "
         "leerder."},
        {"tour.roster.4.title", "Prepare this learner’s lesson",
         "Berei hierdie leerder se les voor"},
        {"tour.roster.4.body",
         "Edit opens the student dashboard for this row: story, language, speeds, activities, "
         "results and home-learning tools.",
         "Wysig maak die leerderpaneelbord vir hierdie ry oop: storie, taal, spoed, aktiwiteite, "
         "uitslae en tuisleer-nutsmiddels."},
        {"tour.roster.4.tip",
         "A row must contain a learner before its Edit and Play buttons exist.",
         "’n Ry moet ’n leerder bevat voordat sy Wysig- en Speel-knoppies bestaan."},
        {"tour.roster.5.title", "Launch from the roster", "Begin vanaf die rooster"},
        {"tour.roster.5.body",
         "Play starts this learner’s lesson with the saved setup. A home lesson badge appears "
         "when a linked parent has signed in to Tessaly.",
         "Speel begin hierdie leerder se les met die gestoorde opstelling. ’n Tuisles-kenteken "
         "verskyn wanneer ’n gekoppelde ouer by Tessaly aangemeld het."},
        {"tour.roster.5.tip", "Use Edit first when you need to change the setup.",
         "Gebruik eers Wysig wanneer jy die opstelling moet verander."},
        {"tour.roster.6.title", "A missed lesson needs a plan", "’n Gemiste les het ’n plan nodig"},
        {"tour.roster.6.body",
         "Move a learner to Catch Up when the centre needs to track a class lesson still to be "
         "done. Follow it in To do in class on the Catch Up tab.",
         "Skuif ’n leerder na Inhaal wanneer die sentrum ’n klasles wat nog gedoen moet word, moet "
         "volg. Volg dit in Te doen in die klas op die Inhaal-oortjie."},
        {"tour.roster.6.tip",
         "Catch-up tracking and the normal roster are separate. Check the confirmation after a "
         "move.",
         "Inhaalopvolging en die gewone rooster is apart. Kyk na die bevestiging ná ’n skuif."},
        {"tour.roster.7.title", "Send the adventure home", "Stuur die avontuur huis toe"},
        {"tour.roster.7.body",
         "Do At Home creates the home-workflow assignment for the selected learner. Parents open "
         "the linked child’s assigned lesson in Kid Mode. After completion syncs, review the "
         "returned work in Catch Up and Notifications.",
         "Doen by die huis skep die tuisvloei-opdrag vir die gekose leerder. Ouers maak die "
         "gekoppelde kind se toegewese les in Kindermodus oop. Nadat voltooiing gesinkroniseer "
         "het, hersien die teruggestuurde werk in Inhaal en Kennisgewings."},
        {"tour.roster.7.source",
         "The connected learner/guardian relationship identifies the home-learning account.",
         "Die gekoppelde leerder/voog-verhouding identifiseer die tuisleer-rekening."},
        {"tour.roster.7.tip", "Check the learner and lesson setup before assigning work.",
         "Kyk na die leerder en lesopstelling voordat jy werk toewys."},
        {"tour.roster.8.title", "Remove a slot assignment", "Verwyder ’n gleuftoewysing"},
        {"tour.roster.8.body",
         "Remove takes the learner out of this selected roster placement. It is different from "
         "deleting the student record.",
         "Verwyder haal die leerder uit hierdie gekose roosterplasing. Dit verskil van die skrap "
         "van die leerderrekord."},
        {"tour.roster.8.tip", "Check the selected day, time and learner first.",
         "Kyk eers na die gekose dag, tyd en leerder."},

        // students
        {"tour.students.1.title", "Find your explorer", "Vind jou ontdekker"},
        {"tour.students.1.body",
         "Search narrows the current student list. Refresh asks the connected service for current "
         "records; an offline message means saved records are being shown.",
         "Soek vernou die huidige leerderlys. Verfris vra die gekoppelde diens vir huidige "
         "rekords; "
         "’n vanlyn-boodskap beteken gestoorde rekords word gewys."},
        {"tour.students.1.source",
         "Corvanta for a connected centre, or the active tenant’s configured provider.",
         "Corvanta vir ’n gekoppelde sentrum, of die aktiewe instansie se opgestelde verskaffer."},
        {"tour.students.1.tip",
         "If a learner is missing, check the account/centre link and search filter before "
         "creating a duplicate.",
         "As ’n leerder ontbreek, kyk na die rekening/sentrum-skakel en soekfilter voordat jy ’n "
         "duplikaat skep."},
        {"tour.students.2.title", "Open the learner’s mission control",
         "Maak die leerder se missiebeheer oop"},
        {"tour.students.2.body",
         "Dashboard opens this learner’s settings, progress, report card and home-learning tools.",
         "Paneelbord maak hierdie leerder se instellings, vordering, rapportkaart en "
         "tuisleer-nutsmiddels oop."},
        {"tour.students.2.tip", "Use it to prepare the next lesson before pressing Play.",
         "Gebruik dit om die volgende les voor te berei voordat jy Speel druk."},
        {"tour.students.3.title", "Start an assessment", "Begin ’n assessering"},
        {"tour.students.3.body",
         "Evaluate opens this learner’s assessment workflow. It does not publish a parent report "
         "just by opening it.",
         "Evalueer maak hierdie leerder se assesseringsvloei oop. Dit publiseer nie ’n ouerverslag "
         "net deur dit oop te maak nie."},
        {"tour.students.3.tip", "Formal assessments and game/lesson scores are different records.",
         "Formele assesserings en speletjie-/lestellings is verskillende rekords."},
        {"tour.students.4.title", "Start with the saved setup",
         "Begin met die gestoorde opstelling"},
        {"tour.students.4.body",
         "Play launches the learner’s saved lesson configuration. A home lesson badge appears when "
         "a linked parent has signed in to Tessaly.",
         "Speel begin die leerder se gestoorde lesopstelling. ’n Tuisles-kenteken verskyn wanneer "
         "’n gekoppelde ouer by Tessaly aangemeld het."},
        {"tour.students.4.tip",
         "For different story, speed or activities, change the student dashboard setup first.",
         "Vir ’n ander storie, spoed of aktiwiteite, verander eers die leerderpaneelbord se "
         "opstelling."},
        {"tour.students.5.title", "Know what Delete actually removes",
         "Weet wat Skrap regtig verwyder"},
        {"tour.students.5.body",
         "After confirmation, this action deletes the local student record and reloads the list. "
         "It is not a Corvanta enrolment-deletion control. A still-linked remote learner can "
         "appear again after refresh.",
         "Ná bevestiging skrap hierdie aksie die plaaslike leerderrekord en laai die lys weer. Dit "
         "is nie ’n kontrole om ’n Corvanta-inskrywing te skrap nie. ’n Afgeleë leerder wat nog "
         "gekoppel is, kan ná verfrissing weer verskyn."},
        {"tour.students.5.source",
         "The local app record and the connected account record are separate.",
         "Die plaaslike toepassingsrekord en die gekoppelde rekeningrekord is apart."},
        {"tour.students.5.tip",
         "Ask your centre administrator to correct the source record if the learner should no "
         "longer belong to the centre.",
         "Vra jou sentrumadministrateur om die bronrekord reg te stel as die leerder nie meer aan "
         "die sentrum behoort nie."},

        // catchup
        {"tour.catchup.1.title", "A second chance in class", "’n Tweede kans in die klas"},
        {"tour.catchup.1.body",
         "To do in class lists outstanding centre catch-up assignments, across dates. Check the "
         "assigned date and lesson before starting.",
         "Te doen in die klas lys uitstaande inhaalopdragte van die sentrum oor datums heen. Kyk "
         "na die toegewese datum en les voordat jy begin."},
        {"tour.catchup.1.source", "Tessaly’s class catch-up workflow.",
         "Tessaly se inhaalvloei vir die klas."},
        {"tour.catchup.1.tip",
         "No rows means no outstanding class assignments, not a broken Play button.",
         "Geen rye beteken geen uitstaande klasopdragte nie, nie ’n stukkende Speel-knoppie nie."},
        {"tour.catchup.2.title", "Start the catch-up lesson", "Begin die inhaalles"},
        {"tour.catchup.2.body",
         "Start class lesson opens the learner’s lesson with the catch-up assignment attached. "
         "Complete and finish the lesson so its workflow can update.",
         "Begin klasles maak die leerder se les oop met die inhaalopdrag daaraan gekoppel. Voltooi "
         "en beëindig die les sodat sy vloei kan bywerk."},
        {"tour.catchup.2.tip",
         "This button appears on an outstanding class row. It is not shown on an empty list.",
         "Hierdie knoppie verskyn op ’n uitstaande klasry. Dit word nie op ’n leë lys gewys nie."},
        {"tour.catchup.3.title", "Class work that came back", "Klaswerk wat teruggekom het"},
        {"tour.catchup.3.body",
         "Completed in class contains completed centre catch-up work. Review it before clearing "
         "it from the workflow list.",
         "Voltooi in die klas bevat voltooide inhaalwerk van die sentrum. Hersien dit voordat jy "
         "dit uit die vloeilys verwyder."},
        {"tour.catchup.3.tip",
         "There is no separate Mark Done button on this board; completion comes from the lesson "
         "workflow.",
         "Daar is geen aparte Merk as klaar-knoppie op hierdie bord nie; voltooiing kom uit die "
         "lesvloei."},
        {"tour.catchup.4.title", "Waiting for the home adventure", "Wag vir die tuisavontuur"},
        {"tour.catchup.4.body",
         "To do at home contains assigned parent-app lessons that have not been submitted as "
         "complete.",
         "Te doen by die huis bevat toegewese lesse in die ouertoepassing wat nog nie as voltooi "
         "ingedien is nie."},
        {"tour.catchup.4.source", "Tessaly home tasks for the linked learner/parent.",
         "Tessaly-tuistake vir die gekoppelde leerder/ouer."},
        {"tour.catchup.4.tip", "Sending a lesson is not the same as the parent finishing it.",
         "Om ’n les te stuur is nie dieselfde as dat die ouer dit voltooi nie."},
        {"tour.catchup.5.title", "Home work returned to the centre",
         "Tuiswerk wat na die sentrum teruggekeer het"},
        {"tour.catchup.5.body",
         "Completed at home lists lessons submitted from the parent app. A saved/offline notice "
         "means this device may not have the latest completions yet.",
         "Voltooi by die huis lys lesse wat uit die ouertoepassing ingedien is. ’n "
         "Gestoor/vanlyn-kennisgewing beteken dat hierdie toestel dalk nog nie die nuutste "
         "voltooiings het nie."},
        {"tour.catchup.5.tip",
         "Refresh when connected, then use View report to review what is available.",
         "Verfris wanneer jy gekoppel is en gebruik dan Bekyk verslag om te hersien wat "
         "beskikbaar is."},
        {"tour.catchup.6.title", "Read the learner’s report", "Lees die leerder se verslag"},
        {"tour.catchup.6.body",
         "View report opens the learner’s report workspace. It is a learner report link, not a "
         "guarantee that every score is for this one assignment.",
         "Bekyk verslag maak die leerder se verslagwerkruimte oop. Dit is ’n skakel na die "
         "leerder se verslag, nie ’n waarborg dat elke telling vir hierdie een opdrag is nie."},
        {"tour.catchup.6.tip",
         "Student details opens the dashboard. Clear from list removes workflow clutter; it does "
         "not mean redo the lesson.",
         "Leerderbesonderhede maak die paneelbord oop. Verwyder uit lys ruim die vloei op; dit "
         "beteken nie die les moet oorgedoen word nie."},

        // readingReports
        {"tour.readingReports.1.title", "Find the learning story", "Vind die leerstorie"},
        {"tour.readingReports.1.body",
         "Search the centre’s existing reading reports by the supported student/title fields.",
         "Deursoek die sentrum se bestaande leesverslae volgens die ondersteunde "
         "leerder-/titelvelde."},
        {"tour.readingReports.1.source", "Reports created in Tessaly’s reporting workflow.",
         "Verslae wat in Tessaly se verslagvloei geskep is."},
        {"tour.readingReports.1.tip",
         "A learner’s latest game score does not automatically create a new reading report.",
         "’n Leerder se jongste speletjietelling skep nie outomaties ’n nuwe leesverslag nie."},
        {"tour.readingReports.2.title", "Choose which reports to see",
         "Kies watter verslae om te sien"},
        {"tour.readingReports.2.body",
         "Use status, type and date filters to narrow the list. A filter can hide an otherwise "
         "valid report.",
         "Gebruik status-, tipe- en datumfilters om die lys te vernou. ’n Filter kan ’n andersins "
         "geldige verslag versteek."},
        {"tour.readingReports.2.tip",
         "Clear restrictive filters if a report appears to be missing.",
         "Verwyder beperkende filters as ’n verslag lyk of dit ontbreek."},
        {"tour.readingReports.3.title", "Select before you act", "Kies voordat jy optree"},
        {"tour.readingReports.3.body",
         "Select mode enables batch report actions. Check the selected reports before publishing, "
         "sharing, archiving or deleting.",
         "Kiesmodus skakel groepaksies vir verslae aan. Kyk na die gekose verslae voordat jy "
         "publiseer, deel, argiveer of skrap."},
        {"tour.readingReports.3.tip", "The guide never runs a bulk action for you.",
         "Die gids voer nooit ’n groepaksie vir jou uit nie."},
        {"tour.readingReports.4.title", "Make sharing intentional", "Deel doelbewus"},
        {"tour.readingReports.4.body",
         "Parents see a report only when it is published and visible to parents. A draft is not a "
         "shared report.",
         "Ouers sien ’n verslag net wanneer dit gepubliseer en vir ouers sigbaar is. ’n Konsep is "
         "nie ’n gedeelde verslag nie."},
        {"tour.readingReports.4.tip",
         "Review the content and recipient before publishing or sharing.",
         "Hersien die inhoud en ontvanger voordat jy publiseer of deel."},

        // evaluate
        {"tour.evaluate.1.title", "Find a saved assessment", "Vind ’n gestoorde assessering"},
        {"tour.evaluate.1.body",
         "Search the centre’s evaluation records for the learner or assessment path.",
         "Deursoek die sentrum se evalueringsrekords vir die leerder of assesseringspad."},
        {"tour.evaluate.1.source", "Completed assessments from the Tessaly evaluation workflow.",
         "Voltooide assesserings uit die Tessaly-evalueringsvloei."},
        {"tour.evaluate.2.title", "Which assessments need attention?",
         "Watter assesserings het aandag nodig?"},
        {"tour.evaluate.2.body",
         "Filter by assessment path, date and sync status. The displayed sync state is separate "
         "from whether the evaluation exists locally.",
         "Filtreer volgens assesseringspad, datum en sinkroniseringstatus. Die gewysde "
         "sinkroniseringstoestand is apart daarvan of die evaluering plaaslik bestaan."},
        {"tour.evaluate.2.tip",
         "A local result is not proof that Corvanta has received the latest report-card update.",
         "’n Plaaslike uitslag is nie bewys dat Corvanta die jongste rapportkaartbywerking "
         "ontvang het nie."},
        {"tour.evaluate.3.title", "Choose assessment records carefully",
         "Kies assesseringsrekords versigtig"},
        {"tour.evaluate.3.body",
         "Select mode exposes batch actions, including deletion. Check every selected record "
         "before using a destructive action.",
         "Kiesmodus wys groepaksies, insluitend skrap. Kyk na elke gekose rekord voordat jy ’n "
         "vernietigende aksie gebruik."},
        {"tour.evaluate.3.tip",
         "This guide explains the control without changing assessment records.",
         "Hierdie gids verduidelik die kontrole sonder om assesseringsrekords te verander."},
        {"tour.evaluate.4.title", "Review before sharing", "Hersien voordat jy deel"},
        {"tour.evaluate.4.body",
         "Use a saved evaluation’s actions to review/update report-card information, then prepare "
         "the reading report parents should see.",
         "Gebruik ’n gestoorde evaluering se aksies om rapportkaartinligting te hersien/by te werk "
         "en berei dan die leesverslag voor wat ouers moet sien."},
        {"tour.evaluate.4.source",
         "Assessment records, report-card updates and published reading reports are separate "
         "steps.",
         "Assesseringsrekords, rapportkaartbywerkings en gepubliseerde leesverslae is aparte "
         "stappe."},

        // uploadStories
        {"tour.uploadStories.1.title", "Write a new adventure", "Skryf ’n nuwe avontuur"},
        {"tour.uploadStories.1.body",
         "Story Builder opens the centre story workspace. Choose language and level, then create "
         "or edit a story with its text, spelling words and comprehension questions.",
         "Storiebouer maak die sentrum se storiewerkruimte oop. Kies taal en vlak en skep of wysig "
         "dan ’n storie met sy teks, speltwoorde en begripsvrae."},
        {"tour.uploadStories.1.source",
         "Centre-authored Tessaly content, separate from Corvanta student/account records.",
         "Tessaly-inhoud deur die sentrum geskryf, apart van Corvanta se "
         "leerder-/rekeningrekords."},
        {"tour.uploadStories.1.tip",
         "Save the story before expecting it in a learner’s story selection. The editor has its "
         "own help guides.",
         "Stoor die storie voordat jy dit in ’n leerder se storiekeuse verwag. Die redigeerder het "
         "sy eie hulpgidse."},

        // The welcome dialog and the assistant's introduction.
        {"welcome.title", "Welcome to Tessaly 👋", "Welkom by Tessaly 👋"},
        {"welcome.p1",
         "This is our new reading app, linked to your Corvanta account. The same login works for "
         "Parents, Therapists, and Franchisees.",
         "Dit is ons nuwe leestoepassing, gekoppel aan jou Corvanta-rekening. Dieselfde aanmelding "
         "werk vir Ouers, Terapeute en Franchisenemers."},
        {"welcome.p2", "Tessaly is ever-evolving — a mobile version is also in progress.",
         "Tessaly ontwikkel voortdurend — ’n mobiele weergawe is ook aan die kom."},
        {"welcome.p3",
         "This version is a marketing-driven, gamified Tessaly app where users play word and "
         "reading games. Through the app, a Parent can identify if their child might have a "
         "reading problem and contact their nearest Vessa Dravek Reading Centre for a professional "
         "reading evaluation.",
         "Hierdie weergawe is ’n bemarkingsgedrewe, gespeelde Tessaly-toepassing waar gebruikers "
         "woord- en leesspeletjies speel. Deur die toepassing kan ’n Ouer uitvind of hul kind "
         "dalk ’n leesprobleem het en hul naaste Vessa Dravek-leessentrum vir ’n professionele "
         "leesevaluering kontak."},
        {"welcome.p4",
         "If a student enrols, the Parent’s dashboard becomes affiliated with that centre, and "
         "online lessons can be sent in the same app.",
         "As ’n leerder inskryf, word die Ouer se paneelbord aan daardie sentrum gekoppel, en "
         "aanlyn lesse kan in dieselfde toepassing gestuur word."},
        {"welcome.p5", "Now let’s take a quick tour of the new Tessaly Centre app.",
         "Kom ons neem nou ’n vinnige toer deur die nuwe Tessaly-sentrumtoepassing."},
        {"welcome.skip", "Skip", "Slaan oor"},
        {"welcome.start", "Start Tour", "Begin toer"},
        {"intro.heading", "Hi! I’m Reze 👋", "Hallo! Ek is Reze 👋"},
        {"intro.text",
         "I’m Reze, the friendly robot who travels with Vessa through the Lumarok. I’m here to "
         "help you find lessons, games and reports.",
         "Ek is Reze, die vriendelike robot wat saam met Vessa deur die Lumarok reis. Ek is hier "
         "om jou te help om lesse, speletjies en verslae te vind."},
        {"intro.choose",
         "Let me show you your Centre Dashboard. Choose which menu button you want to explore "
         "first:",
         "Laat ek jou jou Sentrumpaneelbord wys. Kies watter kieslysknoppie jy eerste wil "
         "verken:"},
        {"intro.roster", "Roster", "Rooster"},
        {"intro.students", "Students", "Leerders"},
        {"intro.studentDashboard", "Student dashboard", "Leerderpaneelbord"},
        {"intro.catchup", "Catch up", "Inhaal"},
        {"intro.evaluate", "Evaluate", "Evalueer"},
        {"intro.uploadStories", "Upload stories", "Laai stories op"},

        // The lesson journey guide.
        {"lesson.missing",
         "This activity is not visible in the current lesson. Check the chosen lesson activities "
         "on the student dashboard.",
         "Hierdie aktiwiteit is nie in die huidige les sigbaar nie. Kyk na die gekose "
         "lesaktiwiteite op die leerderpaneelbord."},
        {"lesson.overview.title", "How this lesson works", "Hoe hierdie les werk"},
        {"lesson.overview.description", "Activities, completion, saved results and the arcade.",
         "Aktiwiteite, voltooiing, gestoorde uitslae en die arkade."},
        {"lesson.header.title", "Your lesson, one mission at a time",
         "Jou les, een missie op ’n slag"},
        {"lesson.header.body",
         "The counter shows completed activities out of the activities selected for this lesson. "
         "Each card opens one activity; its completion state updates as you work.",
         "Die teller wys voltooide aktiwiteite uit die aktiwiteite wat vir hierdie les gekies is. "
         "Elke kaart maak een aktiwiteit oop; sy voltooiingstoestand werk by terwyl jy werk."},
        {"lesson.header.source",
         "The saved lesson selection, or the assigned home lesson’s snapshot.",
         "Die gestoorde leskeuse, of die toegewese tuisles se momentopname."},
        {"lesson.header.tip",
         "Missing a game? A teacher can tick Include in Play Journey in that activity’s "
         "student-dashboard section. A shorter lesson may intentionally omit activities.",
         "Kort ’n speletjie? ’n Onderwyser kan Sluit in by Speelreis merk in daardie aktiwiteit se "
         "afdeling op die leerderpaneelbord. ’n Korter les kan doelbewus aktiwiteite weglaat."},
        {"lesson.details.title", "Check the setup before you start",
         "Kyk na die opstelling voordat jy begin"},
        {"lesson.details.body",
         "Lesson details shows the configuration used by this session. An activity’s own details "
         "button shows its settings and available previous results.",
         "Lesbesonderhede wys die opstelling wat hierdie sessie gebruik. ’n Aktiwiteit se eie "
         "besonderhede-knoppie wys sy instellings en beskikbare vorige uitslae."},
        {"lesson.details.tip",
         "Details may offer Mark as done. That marks completion; it does not generate correct "
         "answers or a score.",
         "Besonderhede kan Merk as klaar bied. Dit merk voltooiing; dit skep nie korrekte "
         "antwoorde of ’n telling nie."},
        {"lesson.finish.title", "Bring the adventure back home",
         "Bring die avontuur terug huis toe"},
        {"lesson.finish.body",
         "Complete and submit my lesson saves your lesson after one or more sections are done. "
         "You can submit before every activity is finished; unfinished sections stay incomplete. "
         "Earned this lesson shows confirmed XP and Razur, with pending rewards listed "
         "separately.",
         "Voltooi en dien my les in stoor jou les nadat een of meer afdelings klaar is. Jy kan "
         "indien voordat elke aktiwiteit klaar is; onvoltooide afdelings bly onvoltooid. Verdien "
         "in hierdie les wys bevestigde XP en Razur, met hangende belonings apart gelys."},
        {"lesson.finish.source",
         "Tessaly records results and handles the lesson/home-task completion workflow.",
         "Tessaly teken uitslae aan en hanteer die voltooiingsvloei van lesse/tuistake."},
        {"lesson.finish.tip",
         "Do not assume the parent or centre has received a result until submission/sync is "
         "confirmed.",
         "Moenie aanneem die ouer of sentrum het ’n uitslag ontvang voordat "
         "indiening/sinkronisering "
         "bevestig is nie."},
        {"lesson.arcade.title", "Why is the arcade locked?", "Hoekom is die arkade gesluit?"},
        {"lesson.arcade.body",
         "This screen enables the arcade when all selected activities are done, the latest lesson "
         "XP is at least 180, or two quests have been completed today. The button first runs the "
         "lesson finish/save flow, then opens the arcade.",
         "Hierdie skerm skakel die arkade aan wanneer alle gekose aktiwiteite klaar is, die "
         "jongste les-XP minstens 180 is, of twee opdragte vandag voltooi is. Die knoppie voer "
         "eers die les se afhandel-/stoorvloei uit en maak dan die arkade oop."},
        {"lesson.arcade.tip",
         "Arcade access and spendable Razur are different. Check each game’s displayed cost and "
         "availability before starting.",
         "Toegang tot die arkade en bestebare Razur is verskillend. Kyk na elke speletjie se "
         "gewysde koste en beskikbaarheid voordat jy begin."},
        {"lesson.rewards.title", "XP, Razur and scores do different jobs",
         "XP, Razur en tellings doen verskillende werk"},
        {"lesson.rewards.body",
         "This panel explains lesson Razur: completion, accuracy and eligible level progress can "
         "contribute, subject to the daily lesson limit shown here. XP tracks progress; neither "
         "XP nor Razur is an assessment mark.",
         "Hierdie paneel verduidelik les-Razur: voltooiing, akkuraatheid en kwalifiserende "
         "vlakvordering kan bydra, onderhewig aan die daaglikse leslimiet wat hier gewys word. XP "
         "volg vordering; nóg XP nóg Razur is ’n assesseringspunt."},
        {"lesson.rewards.source",
         "Tessaly’s lesson/reward system, not a Corvanta student-profile field.",
         "Tessaly se les-/beloningstelsel, nie ’n veld in ’n Corvanta-leerderprofiel nie."},
        {"lesson.rewards.tip",
         "The completion summary shows the actual reward response. Being eligible is not proof a "
         "reward has already been credited.",
         "Die voltooiingsopsomming wys die werklike beloningsantwoord. Om te kwalifiseer is nie "
         "bewys dat ’n beloning reeds gekrediteer is nie."},
        {"lesson.sectionTip",
         "Close the guide and use the activity’s launch button when ready. This walkthrough does "
         "not start or complete it.",
         "Maak die gids toe en gebruik die aktiwiteit se beginknoppie wanneer jy gereed is. "
         "Hierdie deurloop begin of voltooi dit nie."},
        {"section.eye_kinetics", "Eye Kinetics", "Oogkinetika"},
        {"section.perceptual_reading", "Perceptual Reading", "Perseptuele Lees"},
        {"section.perceptual_spelling", "Perceptual Spelling", "Perseptuele Spelling"},
        {"section.writing", "Write Words", "Skryf Woorde"},
        {"section.spelling", "Spelling", "Spelling"},
        {"section.ticket", "Ticket", "Kaartjie"},
        {"section.reading", "Reading & Comprehension", "Lees & Begrip"},
        {"section.practice_spelling", "Practice Spelling", "Oefenspelling"},
        {"section.perceptual_spelling_adv", "K.I.T.O.s (Sight Words)", "K.I.T.O.s (Sigwoorde)"},
        {"lesson.eye_kinetics.title", "Warm up those explorer eyes",
         "Maak daardie ontdekkersoë warm"},
        {"lesson.eye_kinetics.body",
         "Let’s go opens Eye Kinetics. Follow the exercises available for the current "
         "programme/week and return to the lesson when finished.",
         "Kom ons gaan maak Oogkinetika oop. Volg die oefeninge wat vir die huidige program/week "
         "beskikbaar is en keer terug na die les wanneer jy klaar is."},
        {"lesson.perceptual_reading.title", "Spot it, read it", "Sien dit, lees dit"},
        {"lesson.perceptual_reading.body",
         "Read the selected perceptual-reading file. Its file and pace are separate from the main "
         "story. A zero WPM setting uses manual timing.",
         "Lees die gekose perseptuele-leeslêer. Sy lêer en tempo is apart van die hoofstorie. ’n "
         "WPM-instelling van nul gebruik handmatige tydhouding."},
        {"lesson.perceptual_spelling.title", "Catch it in your memory", "Vang dit in jou geheue"},
        {"lesson.perceptual_spelling.body",
         "Watch the perceptual-spelling flash, then enter what you saw. The chosen file and flash "
         "time come from Memory meteors on the student dashboard.",
         "Kyk na die perseptuele-spelling-flits en tik dan in wat jy gesien het. Die gekose lêer "
         "en "
         "flitstyd kom van Geheuemeteore op die leerderpaneelbord."},
        {"lesson.writing.title", "Pencil ready?", "Potlood gereed?"},
        {"lesson.writing.body",
         "Open the writing prompt, copy the words into your book, then choose Mark as Completed "
         "when the writing is complete. This is an off-screen writing task; the app does not grade "
         "the handwriting.",
         "Maak die skryfopdrag oop, skryf die woorde in jou boek oor en kies dan Merk as voltooi "
         "wanneer die skryfwerk klaar is. Dit is ’n skryftaak weg van die skerm af; die "
         "toepassing punt nie die handskrif nie."},
        {"lesson.spelling.title", "Flash, remember, spell", "Flits, onthou, spel"},
        {"lesson.spelling.body",
         "Watch each word appear briefly, then type it and check your answer. The list is linked "
         "to this lesson’s story, and flash time comes from Word workshop.",
         "Kyk hoe elke woord kortliks verskyn, tik dit dan en kyk na jou antwoord. Die lys is aan "
         "hierdie les se storie gekoppel, en die flitstyd kom van Woordwerkswinkel."},
        {"lesson.ticket.title", "Your ticket to a quick-thinking challenge",
         "Jou kaartjie na ’n vinnigdink-uitdaging"},
        {"lesson.ticket.body",
         "Press Play or Enter in Ticket to begin. Watch the letter or picture flash, then type its "
         "matching letter. The mode, group and flash time come from Ticket’s settings.",
         "Druk Speel of Enter in Kaartjie om te begin. Kyk hoe die letter of prent flits en tik "
         "dan "
         "die passende letter. Die modus, groep en flitstyd kom van Kaartjie se instellings."},
        {"lesson.reading.title", "Read for the story, not just the speed",
         "Lees vir die storie, nie net vir die spoed nie"},
        {"lesson.reading.body",
         "Read the selected story, then answer its comprehension questions. The pace and "
         "full-page, word or line mode come from Story planet. Test Speed uses manual timing.",
         "Lees die gekose storie en beantwoord dan sy begripsvrae. Die tempo en die volbladsy-, "
         "woord- of reëlmodus kom van Storieplaneet. Toetsspoed gebruik handmatige tydhouding."},
        {"lesson.practice_spelling.title", "Practise with less pressure", "Oefen met minder druk"},
        {"lesson.practice_spelling.body",
         "Adjust & Start lets you choose a practice flash time before opening the spelling "
         "activity. This is a practice run, separate from the scored spelling activity and its "
         "dashboard results.",
         "Stel & Begin laat jou ’n oefenflitstyd kies voordat die spelaktiwiteit oopmaak. Dit is "
         "’n oefenrondte, apart van die spelaktiwiteit met punte en sy paneelborduitslae."},
        {"lesson.perceptual_spelling_adv.title", "Make familiar words feel instant",
         "Laat bekende woorde onmiddellik voel"},
        {"lesson.perceptual_spelling_adv.body",
         "Adjust & Start lets you choose the sight-word file and flash speed. Start K.I.T.O.s "
         "saves that selection, then opens the advanced perceptual-spelling activity.",
         "Stel & Begin laat jou die sigwoordlêer en flitsspoed kies. Begin K.I.T.O.s stoor daardie "
         "keuse en maak dan die gevorderde perseptuele-spelaktiwiteit oop."},

        // The student dashboard guide: topics.
        {"topic.1.title", "Start a play journey", "Begin ’n speelreis"},
        {"topic.1.description",
         "Follow the lesson from setup to activities, results and the arcade.",
         "Volg die les van opstelling tot aktiwiteite, uitslae en die arkade."},
        {"topic.2.title", "Lesson settings", "Lesinstellings"},
        {"topic.2.description",
         "Story planet: language, level, story, WPM, Test Speed and reading mode.",
         "Storieplaneet: taal, vlak, storie, WPM, Toetsspoed en leesmodus."},
        {"topic.3.title", "Word workshop · Spelling", "Woordwerkswinkel · Spelling"},
        {"topic.3.description", "Understand flash speed and the linked spelling activity.",
         "Verstaan flitsspoed en die gekoppelde spelaktiwiteit."},
        {"topic.4.title", "Eagle-eye station · Perceptual Reading",
         "Arendsoog-stasie · Perseptuele Lees"},
        {"topic.4.description", "Choose its own file, test timing and reading speed.",
         "Kies sy eie lêer, toetstydhouding en leesspoed."},
        {"topic.5.title", "Memory meteors · Perceptual Spelling",
         "Geheuemeteore · Perseptuele Spelling"},
        {"topic.5.description", "Choose the file, letters or numbers, group and flash time.",
         "Kies die lêer, letters of syfers, groep en flitstyd."},
        {"topic.6.title", "Sight-word stars · K.I.T.O.s", "Sigwoordsterre · K.I.T.O.s"},
        {"topic.6.description", "Choose sight-word content and its flash speed.",
         "Kies sigwoordinhoud en sy flitsspoed."},
        {"topic.7.title", "Word rescue · Hangman", "Woordredding · Galgie"},
        {"topic.7.description", "Choose the word list for a standalone guessing game.",
         "Kies die woordelys vir ’n losstaande raaispeletjie."},
        {"topic.8.title", "Ticket to the Lumarok", "Kaartjie na die Lumarok"},
        {"topic.8.description",
         "Understand words/pictures, groups, flash speed and lesson selection.",
         "Verstaan woorde/prente, groepe, flitsspoed en leskeuse."},
        {"topic.9.title", "Student performance", "Leerderprestasie"},
        {"topic.9.description", "Separate measured results, selected pace, XP and missing data.",
         "Skei gemete uitslae, gekose tempo, XP en ontbrekende data."},
        {"topic.10.title", "Student profile & Corvanta", "Leerderprofiel & Corvanta"},
        {"topic.10.description", "Understand connected-centre records and Tessaly learning data.",
         "Verstaan rekords van gekoppelde sentrums en Tessaly se leerdata."},
        {"topic.11.title", "Save & close", "Stoor & maak toe"},
        {"topic.11.description", "Save the setup and understand local versus synced confirmation.",
         "Stoor die opstelling en verstaan plaaslike teenoor gesinkroniseerde bevestiging."},
        {"topic.12.title", "Send home lesson", "Stuur tuisles"},
        {"topic.12.description",
         "Assign the prepared lesson to the linked parent’s home-learning flow.",
         "Wys die voorbereide les toe aan die gekoppelde ouer se tuisleervloei."},
        {"topic.13.title", "Evaluate a student", "Evalueer ’n leerder"},
        {"topic.13.description", "Open the assessment workflow for this learner.",
         "Maak die assesseringsvloei vir hierdie leerder oop."},
        {"topic.14.title", "Report card", "Rapportkaart"},
        {"topic.14.description",
         "Review the learner’s assessments and prepare parent-facing reports.",
         "Hersien die leerder se assesserings en berei verslae vir ouers voor."},
        {"guide.full.title", "Full Dashboard Guide", "Volledige Paneelbordgids"},
        {"guide.full.description",
         "A guided first lesson: learner, content, activities, progress and sharing.",
         "’n Begeleide eerste les: leerder, inhoud, aktiwiteite, vordering en deling."},
        {"point.missing",
         "This control is not visible on this screen yet. Close the guide and check the selected "
         "tab, expanded section or student list.",
         "Hierdie kontrole is nog nie op hierdie skerm sigbaar nie. Maak die gids toe en kyk na "
         "die gekose oortjie, oopgemaakte afdeling of leerderlys."},

        // The student dashboard guide: points.
        {"point.play.title", "Ready for an adventure?", "Gereed vir ’n avontuur?"},
        {"point.play.body",
         "Join Play Journey saves the current setup first. If saving succeeds, it opens My lesson "
         "with the activities ticked in Mission settings.",
         "Sluit aan by Speelreis stoor eers die huidige opstelling. As stoor slaag, maak dit My "
         "les oop met die aktiwiteite wat in Missie-instellings gemerk is."},
        {"point.play.tip",
         "The small round play buttons inside settings launch individual activities instead. Use "
         "the journey for a complete lesson.",
         "Die klein ronde speelknoppies in die instellings begin eerder enkele aktiwiteite. "
         "Gebruik die reis vir ’n volledige les."},
        {"point.builder.title", "Choose which missions appear", "Kies watter missies verskyn"},
        {"point.builder.body",
         "Tick Include in Play Journey on each settings section to choose its activities. Reading "
         "includes a separate writing checkbox; Spelling includes a separate practice checkbox. "
         "New setups start with all nine modules selected. Saved choices are kept when you "
         "return.",
         "Merk Sluit in by Speelreis op elke instellingsafdeling om sy aktiwiteite te kies. Lees "
         "het ’n aparte skryfmerkblokkie; Spelling het ’n aparte oefenmerkblokkie. Nuwe "
         "opstellings begin met al nege modules gekies. Gestoorde keuses bly wanneer jy terugkom."},
        {"point.builder.tip",
         "Hangman is a separate practice launch, not one of the lesson-builder activities.",
         "Galgie is ’n aparte oefenbegin, nie een van die lesbouer se aktiwiteite nie."},
        {"point.language.title", "Choose your story language", "Kies jou storietaal"},
        {"point.language.body",
         "English and Afrikaans load different story and word lists. Changing this choice also "
         "updates the sight-word file selection.",
         "Engels en Afrikaans laai verskillende storie- en woordelyste. Om hierdie keuse te "
         "verander, werk ook die sigwoordlêerkeuse by."},
        {"point.language.source", "Tessaly’s language-specific learning content.",
         "Tessaly se taalspesifieke leerinhoud."},
        {"point.language.tip", "Choose the language first, then check the level and story again.",
         "Kies eers die taal en kyk dan weer na die vlak en storie."},
        {"point.level.title", "Find the right challenge", "Vind die regte uitdaging"},
        {"point.level.body",
         "Select Level changes the set of stories available for this learner. It is a "
         "reading-content level, not their school grade.",
         "Kies Vlak verander die stel stories wat vir hierdie leerder beskikbaar is. Dit is ’n "
         "leesinhoudvlak, nie hul skoolgraad nie."},
        {"point.level.tip",
         "Use the learner’s assessment and recent results when choosing a level.",
         "Gebruik die leerder se assessering en onlangse uitslae wanneer jy ’n vlak kies."},
        {"point.story.title", "Pick the story for this journey",
         "Kies die storie vir hierdie reis"},
        {"point.story.body",
         "Select Story chooses the reading text, its comprehension questions and its linked "
         "spelling list where available.",
         "Kies Storie kies die leesteks, sy begripsvrae en sy gekoppelde speltlys waar "
         "beskikbaar."},
        {"point.story.source",
         "Tessaly’s story library plus centre stories available on this device.",
         "Tessaly se storiebiblioteek plus sentrumstories wat op hierdie toestel beskikbaar is."},
        {"point.story.tip",
         "Changing a story does not change the separate perceptual-reading or perceptual-spelling "
         "file.",
         "Om ’n storie te verander, verander nie die aparte perseptuele-lees- of "
         "perseptuele-spellêer nie."},
        {"point.readingTest.title", "Test their natural pace", "Toets hul natuurlike tempo"},
        {"point.readingTest.body",
         "Test Speed sets reading speed to zero for manual timing and uses Full page. The paced "
         "speed slider is disabled while this is selected.",
         "Toetsspoed stel die leesspoed op nul vir handmatige tydhouding en gebruik Volle bladsy. "
         "Die tempo-skuifbalk is af terwyl dit gekies is."},
        {"point.readingTest.tip",
         "Clear Test Speed to return to a paced lesson, then set the WPM you want.",
         "Ontmerk Toetsspoed om na ’n les met tempo terug te keer en stel dan die WPM wat jy wil "
         "hê."},
        {"point.readingSpeed.title", "Set the reading pace", "Stel die leestempo"},
        {"point.readingSpeed.body",
         "WPM means words per minute. A larger number moves through the reading faster; a smaller "
         "number gives more time.",
         "WPM beteken woorde per minuut. ’n Groter getal beweeg vinniger deur die leeswerk; ’n "
         "kleiner getal gee meer tyd."},
        {"point.readingSpeed.tip",
         "This is the lesson’s chosen pace. Measured reading results appear separately in Student "
         "performance.",
         "Dit is die les se gekose tempo. Gemete leesuitslae verskyn apart in Leerderprestasie."},
        {"point.readingMode.title", "Choose how words appear", "Kies hoe woorde verskyn"},
        {"point.readingMode.body",
         "Full page shows the text together. Word by word and Line by line guide the learner "
         "through smaller pieces at the chosen pace.",
         "Volle bladsy wys die teks saam. Woord vir woord en Reël vir reël lei die leerder deur "
         "kleiner stukke teen die gekose tempo."},
        {"point.readingMode.tip",
         "Test Speed uses Full page. Save the setup or use Join Play Journey when ready.",
         "Toetsspoed gebruik Volle bladsy. Stoor die opstelling of gebruik Sluit aan by Speelreis "
         "wanneer jy gereed is."},
        {"point.spellingSpeed.title", "Look, remember, spell!", "Kyk, onthou, spel!"},
        {"point.spellingSpeed.body",
         "This sets how long each spelling word flashes before the learner types it. Milliseconds "
         "measure display time: 1,000 ms is one second. Smaller numbers make the flash faster.",
         "Dit stel hoe lank elke speltwoord flits voordat die leerder dit tik. Millisekondes meet "
         "vertoontyd: 1 000 ms is een sekonde. Kleiner getalle maak die flits vinniger."},
        {"point.spellingSpeed.source",
         "The spelling list belongs to the selected Story planet story.",
         "Die speltlys behoort aan die gekose storie in Storieplaneet."},
        {"point.spellingSpeed.tip",
         "Use the small spelling play button for one activity; Join Play Journey uses the "
         "complete lesson selection.",
         "Gebruik die klein spel-speelknoppie vir een aktiwiteit; Sluit aan by Speelreis gebruik "
         "die volledige leskeuse."},
        {"point.perceptReadingFile.title", "A separate reading workout",
         "’n Aparte leesoefensessie"},
        {"point.perceptReadingFile.body",
         "This file supplies the perceptual-reading activity. It can differ from the main story "
         "chosen in Story planet.",
         "Hierdie lêer voorsien die perseptuele-leesaktiwiteit. Dit kan van die hoofstorie in "
         "Storieplaneet verskil."},
        {"point.perceptReadingFile.source",
         "Tessaly’s perceptual-reading files for the chosen language.",
         "Tessaly se perseptuele-leeslêers vir die gekose taal."},
        {"point.perceptReadingTest.title", "Measure a natural reading pace",
         "Meet ’n natuurlike leestempo"},
        {"point.perceptReadingTest.body",
         "Test Speed uses manual timing instead of a paced WPM value. Clear it to choose a speed.",
         "Toetsspoed gebruik handmatige tydhouding in plaas van ’n WPM-tempo. Ontmerk dit om ’n "
         "spoed te kies."},
        {"point.perceptReadingSpeed.title", "Tune this activity’s pace",
         "Stel hierdie aktiwiteit se tempo fyn"},
        {"point.perceptReadingSpeed.body",
         "This WPM controls Perceptual Reading only. Higher WPM is faster; it does not change the "
         "main story’s reading speed.",
         "Hierdie WPM beheer net Perseptuele Lees. Hoër WPM is vinniger; dit verander nie die "
         "hoofstorie se leesspoed nie."},
        {"point.perceptSpellingFile.title", "Pick the memory challenge",
         "Kies die geheue-uitdaging"},
        {"point.perceptSpellingFile.body",
         "This file is used for the perceptual-spelling activity. It is selected separately from "
         "the main spelling list.",
         "Hierdie lêer word vir die perseptuele-spelaktiwiteit gebruik. Dit word apart van die "
         "hoofspeltlys gekies."},
        {"point.perceptSpellingFile.source", "Tessaly’s perceptual-spelling content.",
         "Tessaly se perseptuele-spelinhoud."},
        {"point.perceptCategory.title", "Letters or numbers?", "Letters of syfers?"},
        {"point.perceptCategory.body",
         "This selector currently changes the displayed category only. It does not change the "
         "file passed to the spelling activity. Use Select Perceptual Spelling File above to "
         "choose the actual content.",
         "Hierdie keuse verander tans net die gewysde kategorie. Dit verander nie die lêer wat na "
         "die spelaktiwiteit gaan nie. Gebruik Kies Perseptuele Spellêer hierbo om die werklike "
         "inhoud te kies."},
        {"point.perceptGroup.title", "Choose a practice group", "Kies ’n oefengroep"},
        {"point.perceptGroup.body",
         "This selector currently changes the displayed group only. The launched activity still "
         "uses Select Perceptual Spelling File. Group changes here do not select a new exercise "
         "file.",
         "Hierdie keuse verander tans net die gewysde groep. Die aktiwiteit wat begin, gebruik "
         "steeds Kies Perseptuele Spellêer. Groepveranderinge hier kies nie ’n nuwe oefenlêer "
         "nie."},
        {"point.perceptSpellingSpeed.title", "Give their memory enough time",
         "Gee hul geheue genoeg tyd"},
        {"point.perceptSpellingSpeed.body",
         "Flash time is measured in milliseconds. Higher means a longer look; lower means a "
         "quicker flash. The round launch buttons use the selected exercise settings.",
         "Flitstyd word in millisekondes gemeet. Hoër beteken langer kyk; laer beteken ’n "
         "vinniger flits. Die ronde beginknoppies gebruik die gekose oefeninstellings."},
        {"point.sightFile.title", "Build instant word recognition",
         "Bou onmiddellike woordherkenning"},
        {"point.sightFile.body",
         "Choose the K.I.T.O.s file for the advanced perceptual-spelling activity. English and "
         "Afrikaans have their own lists.",
         "Kies die K.I.T.O.s-lêer vir die gevorderde perseptuele-spelaktiwiteit. Engels en "
         "Afrikaans het elk hul eie lyste."},
        {"point.sightFile.source", "Tessaly’s sight-word files, separate from the main story.",
         "Tessaly se sigwoordlêers, apart van die hoofstorie."},
        {"point.sightSpeed.title", "Set the sight-word flash", "Stel die sigwoordflits"},
        {"point.sightSpeed.body",
         "This flash speed belongs to the sight-word activity. Smaller millisecond values are "
         "faster. Finishing a slider adjustment saves this selection.",
         "Hierdie flitsspoed behoort aan die sigwoordaktiwiteit. Kleiner millisekondewaardes is "
         "vinniger. Om ’n skuifbalkverstelling klaar te maak, stoor hierdie keuse."},
        {"point.hangmanLevel.title", "Rescue the mystery word", "Red die geheimsinnige woord"},
        {"point.hangmanLevel.body",
         "Choose Primary School or High School to select the Hangman word list. The selected "
         "language chooses the English or Afrikaans version. Use the small play button to open "
         "Hangman.",
         "Kies Laerskool of Hoërskool om die Galgie-woordelys te kies. Die gekose taal kies die "
         "Engelse of Afrikaanse weergawe. Gebruik die klein speelknoppie om Galgie oop te maak."},
        {"point.hangmanLevel.source", "Tessaly’s bundled Hangman lists.",
         "Tessaly se ingeboude Galgie-lyste."},
        {"point.hangmanLevel.tip",
         "The Join Play Journey button still starts the configured lesson, not Hangman on its own.",
         "Die Sluit aan by Speelreis-knoppie begin steeds die opgestelde les, nie Galgie alleen "
         "nie."},
        {"point.ticketMode.title", "All aboard: words or pictures?",
         "Almal aan boord: woorde of prente?"},
        {"point.ticketMode.body",
         "The Words option flashes a letter card; Pictures flashes a picture card. After the "
         "flash, type the matching letter. Ticket accepts one letter at a time.",
         "Die Woorde-opsie flits ’n letterkaart; Prente flits ’n prentkaart. Ná die flits, tik die "
         "passende letter. Kaartjie aanvaar een letter op ’n slag."},
        {"point.ticketMode.source", "Tessaly’s Ticket activity assets.",
         "Tessaly se bates vir die Kaartjie-aktiwiteit."},
        {"point.ticketGroup.title", "Pick Ticket’s group", "Kies Kaartjie se groep"},
        {"point.ticketGroup.body",
         "Groups 1–5 use their defined letter sets. Group 6 mixes six random letters from the "
         "available sets. Changing the group requests an immediate save; it is separate from the "
         "reading level.",
         "Groepe 1–5 gebruik hul vasgestelde letterstelle. Groep 6 meng ses lukrake letters uit "
         "die beskikbare stelle. Om die groep te verander, vra dadelik ’n stoor; dit is apart van "
         "die leesvlak."},
        {"point.ticketSpeed.title", "How long is the flash?", "Hoe lank is die flits?"},
        {"point.ticketSpeed.body",
         "Ticket Speed is in milliseconds: 1,000 ms is one second. A smaller value flashes the "
         "prompt faster. This control saves Ticket’s settings when changed.",
         "Kaartjiespoed is in millisekondes: 1 000 ms is een sekonde. ’n Kleiner waarde flits die "
         "opdrag vinniger. Hierdie kontrole stoor Kaartjie se instellings wanneer dit verander."},
        {"point.builder.ticket.title", "Put Ticket in the lesson", "Sit Kaartjie in die les"},
        {"point.builder.ticket.body",
         "Tick Include Ticket in Play Journey in Ticket’s section to add it. Untick other modules "
         "for a Ticket-only lesson. Save settings or start the journey to keep your choices.",
         "Merk Sluit Kaartjie in by Speelreis in Kaartjie se afdeling om dit by te voeg. Ontmerk "
         "ander modules vir ’n les met net Kaartjie. Stoor instellings of begin die reis om jou "
         "keuses te hou."},
        {"point.builder.ticket.tip",
         "The round Ticket play button opens just Ticket. The dashboard’s journey button follows "
         "all ticked modules.",
         "Die ronde Kaartjie-speelknoppie maak net Kaartjie oop. Die paneelbord se reisknoppie "
         "volg al die gemerkte modules."},
        {"point.stats.title", "Follow their progress", "Volg hul vordering"},
        {"point.stats.body",
         "The cards combine recorded results, available tested baselines, current lesson choices "
         "and rewards. T means tested; P means the previous recorded result. A dash means no "
         "available value, not a score of zero.",
         "Die kaarte kombineer aangetekende uitslae, beskikbare getoetste basislyne, huidige "
         "leskeuses en belonings. T beteken getoets; P beteken die vorige aangetekende uitslag. ’n "
         "Strepie beteken geen beskikbare waarde nie, nie ’n telling van nul nie."},
        {"point.stats.source",
         "Results recorded through Tessaly; the chosen lesson speed and imported profile fields "
         "are separate.",
         "Uitslae wat deur Tessaly aangeteken is; die gekose lesspoed en ingevoerde profielvelde "
         "is apart."},
        {"point.stats.tip",
         "XP and Razur are rewards, not assessment marks. Look at accuracy alongside speed before "
         "increasing difficulty.",
         "XP en Razur is belonings, nie assesseringspunte nie. Kyk na akkuraatheid saam met spoed "
         "voordat jy die moeilikheid verhoog."},
        {"point.dataReading.title", "How fast did they read?", "Hoe vinnig het hulle gelees?"},
        {"point.dataReading.body",
         "Reading (WPM) is the latest recorded reading pace. T shows the tested baseline and P "
         "shows the previous result. If no reading result exists yet, the current value can use "
         "the tested baseline.",
         "Lees (WPM) is die jongste aangetekende leestempo. T wys die getoetste basislyn en P wys "
         "die vorige uitslag. As daar nog geen leesuitslag is nie, kan die huidige waarde die "
         "getoetste basislyn gebruik."},
        {"point.dataReading.tip",
         "Changing the lesson-speed slider does not create a measured reading result.",
         "Om die lesspoed-skuifbalk te verander, skep nie ’n gemete leesuitslag nie."},
        {"point.dataComp.title", "Did the story make sense?", "Het die storie sin gemaak?"},
        {"point.dataComp.body",
         "Comprehension shows the latest recorded percentage from the questions. P is the "
         "previous percentage. Read this alongside WPM: faster reading alone does not show "
         "understanding.",
         "Begrip wys die jongste aangetekende persentasie uit die vrae. P is die vorige "
         "persentasie. Lees dit saam met WPM: vinniger lees alleen wys nie begrip nie."},
        {"point.dataSpelling.title", "Spelling accuracy", "Spelakkuraatheid"},
        {"point.dataSpelling.body",
         "This percentage comes from the scored spelling activity. P is the previous score. It is "
         "separate from the flash-time setting and the unscored practice activity.",
         "Hierdie persentasie kom uit die spelaktiwiteit met punte. P is die vorige telling. Dit "
         "is apart van die flitstyd-instelling en die oefenaktiwiteit sonder punte."},
        {"point.dataPerceptReading.title", "Perceptual reading has its own pace",
         "Perseptuele lees het sy eie tempo"},
        {"point.dataPerceptReading.body",
         "This card displays perceptual-reading results in lines per minute (LPM). T is its "
         "tested baseline and P is its previous result. The settings slider is labelled WPM; this "
         "result card uses the activity’s line-based result.",
         "Hierdie kaart wys perseptuele-leesuitslae in reëls per minuut (LPM). T is sy getoetste "
         "basislyn en P sy vorige uitslag. Die instellingskuifbalk heet WPM; hierdie uitslagkaart "
         "gebruik die aktiwiteit se reëlgebaseerde uitslag."},
        {"point.dataPerceptSpelling.title", "Memory and spelling accuracy",
         "Geheue- en spelakkuraatheid"},
        {"point.dataPerceptSpelling.body",
         "This is the latest perceptual-spelling percentage, with the previous score beside P. It "
         "is separate from ordinary spelling and the K.I.T.O.s sight-word files.",
         "Dit is die jongste perseptuele-spelpersentasie, met die vorige telling langs P. Dit is "
         "apart van gewone spelling en die K.I.T.O.s-sigwoordlêers."},
        {"point.dataMissions.title", "Count the finished journeys", "Tel die voltooide reise"},
        {"point.dataMissions.body",
         "Missions completed counts distinct lesson sessions with a recorded completion. Opening "
         "an activity or earning XP alone does not add a completed lesson.",
         "Voltooide missies tel afsonderlike lessessies met ’n aangetekende voltooiing. Om ’n "
         "aktiwiteit oop te maak of net XP te verdien, voeg nie ’n voltooide les by nie."},
        {"point.dataXp.title", "Celebrate their experience", "Vier hul ervaring"},
        {"point.dataXp.body",
         "Total XP comes from the learner’s Tessaly reward summary. It measures accumulated "
         "experience, not comprehension, spelling accuracy or spendable Razur. A dash means the "
         "reward summary is not available yet.",
         "Totale XP kom uit die leerder se Tessaly-beloningsopsomming. Dit meet opgehoopte "
         "ervaring, nie begrip, spelakkuraatheid of bestebare Razur nie. ’n Strepie beteken die "
         "beloningsopsomming is nog nie beskikbaar nie."},
        {"point.avatar.title", "Who is on this adventure?", "Wie is op hierdie avontuur?"},
        {"point.avatar.body",
         "This profile identifies the learner whose lesson you are preparing. Check the learner "
         "before changing settings, starting an assessment or sending work home.",
         "Hierdie profiel identifiseer die leerder wie se les jy voorberei. Kyk na die leerder "
         "voordat jy instellings verander, ’n assessering begin of werk huis toe stuur."},
        {"point.avatar.source",
         "For a Corvanta-connected centre, student identity and centre/parent links come through "
         "the connected account system. Tessaly also keeps shared and offline copies. Other "
         "tenants may use their own provider.",
         "Vir ’n Corvanta-gekoppelde sentrum kom leerderidentiteit en sentrum-/ouerskakels deur "
         "die gekoppelde rekeningstelsel. Tessaly hou ook gedeelde en vanlyn afskrifte. Ander "
         "instansies kan hul eie verskaffer gebruik."},
        {"point.avatar.tip",
         "Editing a profile or avatar here is not proof that a parent link was changed in "
         "Corvanta. Check a missing link with the centre administrator.",
         "Om ’n profiel of avatar hier te wysig, is nie bewys dat ’n ouerskakel in Corvanta "
         "verander is nie. Kyk saam met die sentrumadministrateur na ’n ontbrekende skakel."},
        {"point.refresh.title", "Bring the dashboard up to date", "Bring die paneelbord op datum"},
        {"point.refresh.body",
         "Refresh and Sync reloads this learner’s dashboard and tries the available sync paths. "
         "Saved locally means this device has the data; it does not mean every other device has "
         "received it.",
         "Verfris en Sinkroniseer laai hierdie leerder se paneelbord weer en probeer die "
         "beskikbare sinkroniseringspaaie. Plaaslik gestoor beteken hierdie toestel het die data; "
         "dit beteken nie elke ander toestel het dit ontvang nie."},
        {"point.refresh.source",
         "Tessaly lesson settings and results sync separately from imported account records.",
         "Tessaly se lesinstellings en uitslae sinkroniseer apart van ingevoerde rekeningrekords."},
        {"point.refresh.tip",
         "Check the displayed sync result and your connection if another device still shows older "
         "information.",
         "Kyk na die gewysde sinkroniseringsuitslag en jou verbinding as ’n ander toestel steeds "
         "ouer inligting wys."},
        {"point.save.title", "Keep this setup", "Hou hierdie opstelling"},
        {"point.save.body",
         "Save & close stores the current lesson setup and closes the dashboard after a successful "
         "local save. The message distinguishes saved and synced from saved locally only.",
         "Stoor & maak toe stoor die huidige lesopstelling en maak die paneelbord toe ná ’n "
         "suksesvolle plaaslike stoor. Die boodskap onderskei gestoor en gesinkroniseer van net "
         "plaaslik gestoor."},
        {"point.save.tip",
         "Join Play Journey also saves before launching. A failed save keeps the journey from "
         "starting.",
         "Sluit aan by Speelreis stoor ook voordat dit begin. ’n Mislukte stoor keer dat die reis "
         "begin."},
        {"point.home.title", "Continue learning at home", "Leer voort by die huis"},
        {"point.home.body",
         "Send home lesson saves the settings first, then prepares a home task using this "
         "learner’s lesson setup and adds it to the home-workflow queue. The sent snapshot "
         "includes language, selected story, speeds and activity choices. Check the learner, "
         "parent link and settings first, then wait for the sent confirmation.",
         "Stuur tuisles stoor eers die instellings, berei dan ’n tuistaak voor met hierdie leerder "
         "se lesopstelling en voeg dit by die tuisvloei-tou. Die gestuurde momentopname sluit "
         "taal, "
         "gekose storie, spoed en aktiwiteitskeuses in. Kyk eers na die leerder, ouerskakel en "
         "instellings en wag dan vir die bevestiging dat dit gestuur is."},
        {"point.home.source",
         "The connected student/guardian link identifies the recipient; Tessaly creates and "
         "tracks the assigned lesson.",
         "Die gekoppelde leerder/voog-skakel identifiseer die ontvanger; Tessaly skep en volg die "
         "toegewese les."},
        {"point.home.tip",
         "Later dashboard edits do not rewrite a sent lesson. Send fresh work to update it. Review "
         "returned work in Catch Up & Home Lessons and the learner’s reports.",
         "Latere paneelbordwysigings herskryf nie ’n gestuurde les nie. Stuur nuwe werk om dit by "
         "te werk. Hersien teruggestuurde werk in Inhaal- & Tuislesse en die leerder se verslae."},
        {"point.evaluate.title", "Assess their next step", "Assesseer hul volgende stap"},
        {"point.evaluate.body",
         "Evaluate saves the current settings, then opens the assessment workflow for this "
         "learner. Complete the relevant assessment there; starting a guide creates no assessment "
         "result.",
         "Evalueer stoor die huidige instellings en maak dan die assesseringsvloei vir hierdie "
         "leerder oop. Voltooi die betrokke assessering daar; om ’n gids te begin, skep geen "
         "assesseringsuitslag nie."},
        {"point.evaluate.tip",
         "Use the assessment record and report card to review the outcome. A lesson game score is "
         "not automatically a completed formal evaluation.",
         "Gebruik die assesseringsrekord en rapportkaart om die uitkoms te hersien. ’n "
         "Lesspeletjietelling is nie outomaties ’n voltooide formele evaluering nie."},
        {"point.report.title", "Their learning story", "Hul leerstorie"},
        {"point.report.body",
         "Report card opens this learner’s report workspace. Review assessment information, lesson "
         "results and reading reports before sharing with parents.",
         "Rapportkaart maak hierdie leerder se verslagwerkruimte oop. Hersien "
         "assesseringsinligting, "
         "lesuitslae en leesverslae voordat jy met ouers deel."},
        {"point.report.source",
         "Tessaly combines available assessment and learning records; publishing and parent "
         "visibility are separate report actions.",
         "Tessaly kombineer beskikbare assesserings- en leerrekords; publiseer en sigbaarheid vir "
         "ouers is aparte verslagaksies."},
        {"point.report.tip", "Opening this guide does not generate, publish or send a report.",
         "Om hierdie gids oop te maak, skep, publiseer of stuur nie ’n verslag nie."},
    };
    // The reference stays valid until static destruction at program exit, and the vector is const,
    // so the rows never move or change after the first call. Several texts state behaviour in
    // prose that nothing here computes: lesson.arcade.body names 180 XP and two quests, and
    // point.builder.body names nine modules, matching the nine section.* keys. If such a rule
    // changes, both languages of the text must be edited by hand. Some wording is also repeated
    // under separate keys, such as missing.M1 and point.missing, so editing one leaves the other
    // as it was.
    return rows;
}

// Nothing in this file runs by itself at start-up: the texts reach a catalog only through this
// call, so it has to come before the first lookup of a tours text in that catalog. The call also
// builds the table if toursCopyRows() has not been used yet. No record is kept of earlier calls,
// so each call performs another add on the catalog it is given.
void registerToursCopy(ui::CopyCatalog& catalog) {
    // The catalog is handed the address of the table, not the rows themselves. This works because
    // toursCopyRows() returns a reference to a static, so the pointer is never null and stays good
    // after this function returns; if it returned a vector by value or a reference to a plain
    // local, the address could not be kept. "tours" is the name given to the whole set, while the
    // keys inside the rows carry no such prefix, for example "card.next".
    catalog.add({QStringLiteral("tours"), &toursCopyRows()});
}

} // namespace tessaly::onboarding
