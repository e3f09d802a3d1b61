// The interface copy of Tessaly in English and Afrikaans. Keys and order are fixed: both
// languages of a table hold the same keys in the same order.
#include "app/ui/copy_tables.h"

#include "app/config/build_settings.h"

#include <stdexcept>

namespace tessaly::ui {
namespace copy_tables {

// Builds the table that registerShellCopy files under "tessaly". The rows are not searched here;
// CopyCatalog::text scans them and compares whole keys, so a prefix such as "worlds." or
// "provider." only groups rows for the reader and the dots have no effect on lookup. The caller
// gets a reference to one shared table, not a copy, and must treat it as read-only.
const std::vector<CopyRow>& tessaly() {
    // A function-local static is built on the first call, with the language guaranteeing one
    // initialisation even if threads race for it, and then lives until program exit. That lifetime
    // is what lets a CopyTable hold a bare pointer to the vector. With a plain local here, the
    // returned reference and each pointer taken from it would dangle. The non-ASCII text is later
    // decoded with QString::fromUtf8, so these narrow literals have to be compiled as UTF-8 or the
    // accents, curly apostrophes and dots would come out garbled.
    static const std::vector<CopyRow> rows{
        {"team", "My Team", "My Span"},
        {"players", "Players", "Spelers"},
        {"play", "Play", "Speel"},
        {"missions", "My Missions", "My Missies"},
        {"worlds", "Learning Worlds", "Leerwêrelde"},
        {"rewards", "Rewards", "Belonings"},
        {"worlds.description",
         "Your connected learning providers. Each has its own lessons and services.",
         "Jou gekoppelde leerinstansies. Elkeen het eie lesse en dienste."},
        {"worlds.open", "Open Vadevera Varuv", "Maak Leerwêreld oop"},
        {"worlds.close", "Close", "Maak toe"},
        {"worlds.empty", "No Vadevera Varuv connected yet", "Nog geen Leerwêreld gekoppel nie"},
        {"worlds.connect", "Connect a Vadevera Varuv", "Koppel ’n Leerwêreld"},
        {"worlds.connectTo", "Connect to {provider}", "Koppel aan {provider}"},
        {"worlds.directory",
         "Connect your first Vadevera Varuv or explore more providers. Already enrolled? Sign in "
         "with your provider account.",
         "Koppel jou eerste Leerwêreld of verken meer instansies. Reeds ingeskryf? Meld met jou "
         "rekening by die instansie aan."},
        {"worlds.enrol", "Enrol with Vessa Dravek", "Skryf by Vessa Dravek in"},
        {"worlds.enrolDetail",
         "New enrolment? Open WhatsApp and send Help to " TESSALY_ENROLMENT_HELP_NUMBER_TEXT ".",
         "Nuwe inskrywing? Maak WhatsApp oop en stuur Help na " TESSALY_ENROLMENT_HELP_NUMBER_TEXT
         "."},
        {"worlds.enrolFailed",
         "Could not open WhatsApp. Send Help to " TESSALY_ENROLMENT_HELP_NUMBER_TEXT ".",
         "Kon nie WhatsApp oopmaak nie. Stuur Help na " TESSALY_ENROLMENT_HELP_NUMBER_TEXT "."},
        {"worlds.provider", "CONNECTED LEARNING PROVIDER", "GEKOPPELDE LEERINSTANSIE"},
        {"worlds.enter", "Enter this world", "Gaan hierdie wêreld binne"},
        {"worlds.return", "Back to Tessaly", "Terug na Tessaly"},
        {"worlds.unavailable", "No shared activities are available in this world yet.",
         "Daar is nog geen gedeelde aktiwiteite in hierdie wêreld nie."},
        {"worlds.changed", "Your account changed. Reopen your Vadevera Varuv.",
         "Jou rekening het verander. Maak jou Leerwêreld weer oop."},
        {"worlds.scope", "Lessons, schedules and reports stay with this learning provider.",
         "Lesse, roosters en verslae bly by hierdie leerinstansie."},
        {"worlds.connectError", "We could not load Learning Worlds. Please try again.",
         "Ons kon nie Leerwêrelde laai nie. Probeer asseblief weer."},
        {"worlds.account",
         "Use the parent or guardian account you already have with this learning provider.",
         "Gebruik die ouer- of voogrekening wat jy reeds by hierdie leerinstansie het."},
        {"worlds.email", "Provider account email", "Leerinstansie se rekening-e-pos"},
        {"password", "Password", "Wagwoord"},
        {"cancel", "Cancel", "Kanselleer"},
        {"retry", "Try again", "Probeer weer"},
        {"refresh", "Refresh", "Verfris"},
        {"worlds.signIn", "Sign in & connect", "Meld aan en koppel"},
        {"worlds.connecting", "Connecting…", "Besig om te koppel…"},
        {"worlds.enterCredentials", "Enter your email and password.",
         "Voer jou e-posadres en wagwoord in."},
        {"worlds.connectFailed", "Could not connect. Please try again.",
         "Kon nie koppel nie. Probeer asseblief weer."},
        {"worlds.availableEmpty", "No Learning Worlds are available yet.",
         "Daar is nog geen Leerwêrelde beskikbaar nie."},
        {"worlds.notAvailable", "Online connection is not available yet",
         "Aanlyn koppeling is nog nie beskikbaar nie"},
        {"worlds.connected", "Connected · use your existing provider account",
         "Gekoppel · gebruik jou bestaande rekening"},
        {"worlds.existing", "Use your existing provider account", "Gebruik jou bestaande rekening"},
        {"kid.missions", "Missions", "Missies"},
        {"kid.games", "Games & skills", "Speletjies en vaardighede"},
        {"kid.worlds", "Lessons from your provider", "Lesse van jou leerinstansie"},
        {"kid.rewards", "My rewards", "My belonings"},
        {"kid.me", "Me", "Ek"},
        {"kid.space", "MY SPACE", "MY RUIMTE"},
        {"kid.explore", "Let’s explore your Lumarok!", "Kom verken jou Lumarok!"},
        {"kid.chooseAdventure", "Choose your adventure", "Kies jou avontuur"},
        {"kid.upcoming", "See what is coming up", "Kyk wat kom"},
        {"kid.discoveries", "Your next discoveries", "Jou volgende ontdekkings"},
        {"language", "Language", "Taal"},
        {"lesson", "Lesson", "Les"},
        {"reports", "Reports", "Verslae"},
        {"schedule", "Schedule", "Rooster"},
        {"invoices", "Invoices", "Fakture"},
        {"self.play", "Play on my own", "Speel op my eie"},
        {"provider.assigned", "Assigned for {player}", "Toegewys aan {player}"},
        {"provider.progress", "Shared progress for {player}", "Gedeelde vordering vir {player}"},
        {"provider.times", "Lesson times for {player}", "Lestye vir {player}"},
        {"provider.from", "From {provider}", "Van {provider}"},
        {"provider.connected", "Connected learning", "Gekoppelde leerwerk"},
        {"provider.lessonReady", "A lesson is ready", "’n Les is gereed"},
        {"provider.update", "New learning update", "Nuwe leerwerk"},
        {"provider.savedPlayers",
         "Showing your last confirmed players. Connect to refresh linked learners.",
         "Jou laaste bevestigde spelers word gewys. Koppel om leerders te verfris."},
        {"provider.badgeHelp",
         "The small logo shows their learning provider. A glow means something new is ready.",
         "Die klein logo wys hul leerinstansie. ’n Gloed beteken iets nuuts is gereed."},
        {"provider.lesson", "Home lesson", "Tuisles"},
        {"provider.lessonDetail", "Sent by {provider} · {player}’s home lesson",
         "Van {provider} · {player} se tuisles"},
        {"player.default", "Your child", "Jou kind"},
        {"player.identity", "Your Tessaly player", "Jou Tessaly-speler"},
        {"player.tessaly", "{name}’s Tessaly", "{name} se Tessaly"},
        {"player.practiceDetail", "Choose practice, explore skills and see progress",
         "Kies oefeninge, verken vaardighede en sien vordering"},
        {"player.edit", "Edit player", "Wysig speler"},
        {"player.editDetail", "Name, avatar and learning language", "Naam, avatar en leertaal"},
        {"player.connect", "Connect a Vadevera Varuv", "Koppel ’n Leerwêreld"},
        {"player.connectDetail", "Find a centre to support their learning",
         "Vind ’n sentrum om hul leer te ondersteun"},
        {"arcade.title", "Tessaly Arcade", "Tessaly Arcade"},
        {"arcade.choose", "Choose a game", "Kies ’n speletjie"},
        {"arcade.progress", "Arcade progress", "Arcade-vordering"},
        {"arcade.progressDetail", "Games played, skills practised and confirmed XP",
         "Speletjies gespeel, vaardighede geoefen en bevestigde XP"},
        {"shop.title", "Tessaly Shop", "Tessaly-winkel"},
        {"shop.detail", "Use confirmed Razur in Tessaly", "Gebruik bevestigde Razur in Tessaly"},
        {"zovu.title", "Raviz", "Raviz"},
        {"zovu.detail", "Family missions and rewards", "Gesinsmissies en -belonings"},
        {"player.options", "More options", "Meer opsies"},
        {"player.optionsDetail", "Devices, pairing and player settings",
         "Toestelle, koppeling en spelerinstellings"},
        {"assessment.chooseProvider",
         "Open this player’s connected Vadevera Varuv to choose the correct centre.",
         "Maak hierdie speler se gekoppelde Leerwêreld oop om die regte sentrum te kies."},
        {"assessment.draft", "Prepare a request", "Berei ’n versoek voor"},
        {"assessment.localOnly",
         "Saved on this device only. Contact your learning provider to arrange an assessment; this "
         "draft is not sent automatically.",
         "Slegs op hierdie toestel gestoor. Kontak jou leerinstansie om ’n evaluering te reël; "
         "hierdie konsep word nie outomaties gestuur nie."},
        {"assessment.save", "Save request on this device", "Stoor versoek op hierdie toestel"},
        {"assessment.saved", "Request saved on this device. It has not been sent to your centre.",
         "Versoek op hierdie toestel gestoor. Dit is nie na jou sentrum gestuur nie."},
        {"assessment.date", "Preferred date & time", "Voorkeurdatum en -tyd"},
        {"assessment.pickDate", "Pick date", "Kies datum"},
        {"assessment.pickTime", "Pick time", "Kies tyd"},
        {"assessment.notes", "Notes (optional)", "Notas (opsioneel)"},
        {"parent.practiceUnavailable", "Practice is not available for this player yet.",
         "Oefening is nog nie vir hierdie speler beskikbaar nie."},
        {"self.description",
         "Tessaly practice and games at home, apart from your learning provider.",
         "Tessaly-oefening en speletjies tuis, apart van jou leerinstansie."},
    };
    // Each row above is key, English, Afrikaans, and adjacent literals join into one string. A
    // comma lost between the two languages would therefore still compile, gluing the Afrikaans
    // onto the English and leaving the third field unset by the row. Pieces of a split sentence
    // carry their own trailing space for the same reason. The help number macro has to expand to a
    // string literal, since it is joined in this way in both languages of worlds.enrolDetail and
    // worlds.enrolFailed.
    return rows;
}

// Builds the full rewards table, filed as "rewards.base". Four of its keys, guide.heroBody,
// guide.parentIntro, guide.storeBody and guide.futureBody, also occur in rewardsOverrides with
// different wording. The tables are never merged here, so editing one of those rows leaves the
// override text as it was, and both places need checking when the message changes.
const std::vector<CopyRow>& rewardsBase() {
    // The example wallet rows form one sum spread over several strings. guide.exampleStart gives
    // 100 XP and 80 Razur; guide.exampleEarned adds 20 of each, making 120 XP and 100 Razur;
    // guide.exampleSpend takes 30 Razur, which leaves the 70 Razur and 120 XP quoted in
    // guide.exampleSpent. The numbers are plain text in both languages and nothing computes them,
    // so changing one amount means changing the others by hand.
    static const std::vector<CopyRow> rows{
        {"team.title", "My Team", "My Span"},
        {"team.players", "Players", "Spelers"},
        {"team.missions", "Missions", "Missies"},
        {"team.rewards", "Rewards", "Belonings"},
        {"team.create", "Create a team", "Skep ’n span"},
        {"team.createHint", "Add your children as players to share missions and rewards.",
         "Voeg jou kinders as spelers by om missies en belonings te deel."},
        {"team.together", "Learn and celebrate together", "Leer en vier saam"},
        {"team.economies", "Each team keeps its own missions, rewards and Razur budget.",
         "Elke span hou sy eie missies, belonings en Razur-begroting."},
        {"team.checking", "Checking your team…", "Besig om jou span na te gaan…"},
        {"team.refreshFailed", "Couldn’t refresh your team.", "Kon nie jou span verfris nie."},
        {"team.refreshHint", "Showing what was last confirmed. Try again when you are online.",
         "Wys wat laas bevestig is. Probeer weer wanneer jy aanlyn is."},
        {"team.retry", "Try again", "Probeer weer"},
        {"team.empty", "No team yet", "Nog geen span nie"},
        {"team.emptyHint", "Create a team to add players, missions and rewards.",
         "Skep ’n span om spelers, missies en belonings by te voeg."},
        {"team.connect", "Connect a device", "Koppel ’n toestel"},
        {"team.lastConfirmed", "last confirmed", "laas bevestig"},
        {"team.missionsFor", "Missions for {name}", "Missies vir {name}"},
        {"team.rewardsFor", "Rewards for {name}", "Belonings vir {name}"},
        {"team.morePlayers", "More players", "Meer spelers"},
        {"team.moreTeams", "More teams", "Meer spanne"},
        {"team.devices", "Devices", "Toestelle"},
        {"team.devicesHint", "Pair a child’s device so they can play on their own.",
         "Koppel ’n kind se toestel sodat hulle self kan speel."},
        {"team.refresh", "Refresh", "Verfris"},
        {"guide.rewardsTab", "Your rewards", "Jou belonings"},
        {"guide.earnTab", "Earn & grow", "Verdien en groei"},
        {"guide.centreTab", "Centre guide", "Sentrumgids"},
        {"guide.parentTab", "Parent guide", "Ouergids"},
        {"guide.title", "TESSALY REWARDS GUIDE", "TESSALY-BELONINGSGIDS"},
        {"guide.close", "Close rewards guide", "Maak beloningsgids toe"},
        {"guide.heroTitle", "Big adventures.\nBrilliant rewards.",
         "Groot avonture.\nWonderlike belonings."},
        {"guide.heroBody", "XP shows your progress. Razur lets you choose items in the shop.",
         "XP wys jou vordering. Razur laat jou items in die winkel kies."},
        {"guide.xpTitle", "XP = your progress", "XP = jou vordering"},
        {"guide.xpBody",
         "XP records learning and practice. Confirmed account XP and local practice XP are shown "
         "separately. XP is never spent or bought. XP unlockables become available at the "
         "requirement shown on each item; reaching it does not spend your XP.",
         "XP teken leer en oefening aan. Bevestigde rekening-XP en plaaslike oefen-XP word apart "
         "gewys. XP word nooit bestee of gekoop nie. XP-items ontsluit wanneer jy die vereiste "
         "bereik wat by elke item gewys word; dit gebruik nie jou XP op nie."},
        {"guide.razurTitle", "Razur = your choices", "Razur = jou keuses"},
        {"guide.razurBody",
         "Eligible learning can earn confirmed Razur. Spend your available balance on Tessaly Shop "
         "items. Spending Razur does not remove XP. Check whether an item shows an XP unlock or a "
         "Razur price before choosing it.",
         "Kwalifiserende leer kan bevestigde Razur verdien. Bestee jou beskikbare saldo op "
         "Tessaly-winkelitems. Razur-besteding verwyder nie XP nie. Kyk of die item met XP "
         "ontsluit of teen ’n Razur-prys gekoop word voordat jy kies."},
        {"guide.zovuTitle", "Raviz = family missions", "Raviz = gesinsmissies"},
        {"guide.zovuBody",
         "Your family sets Raviz missions. Family rewards are agreed at home and stay separate "
         "from Tessaly Razur.",
         "Jou gesin stel Raviz-missies. Gesinsbelonings word tuis afgespreek en bly apart van "
         "Tessaly-Razur."},
        {"guide.bothTitle", "XP and Razur side by side", "XP en Razur langs mekaar"},
        {"guide.bothBody",
         "One activity can earn XP and Razur as separate awards. XP is never exchanged for Razur, "
         "and spending Razur never lowers your XP.",
         "Een aktiwiteit kan XP en Razur as aparte belonings verdien. XP word nooit vir Razur "
         "uitgeruil nie, en Razur-besteding verlaag nooit jou XP nie."},
        {"guide.earnTitle", "Practice, grow and celebrate", "Oefen, groei en vier"},
        {"guide.earnBody",
         "Celebrate effort, suitable challenges and progress. A score describes practice; it is "
         "not a measure of a player’s worth.",
         "Vier moeite, gepaste uitdagings en vordering. ’n Telling beskryf oefening; dit bepaal "
         "nie ’n speler se waarde nie."},
        {"guide.journeyTitle", "One learning journey", "Een leerreis"},
        {"guide.journeyBody",
         "Complete the activities assigned by your Vadevera Varuv. A journey can include reading, "
         "comprehension, spelling and perception. Its activities are not separate full-lesson "
         "rewards.",
         "Voltooi die aktiwiteite wat jou Leerwêreld toewys. ’n Reis kan lees, begrip, spelling en "
         "persepsie insluit. Die aktiwiteite is nie aparte volle lesbelonings nie."},
        {"guide.lessonXpTitle", "Lesson XP: confirmed progress", "Les-XP: bevestigde vordering"},
        {"guide.lessonXpBody",
         "Complete every assigned activity. Eligible results are checked under the existing reward "
         "rules. Opening an activity or leaving it does not complete a lesson.",
         "Voltooi elke toegewysde aktiwiteit. Kwalifiserende resultate word volgens die bestaande "
         "beloningsreëls nagegaan. Om ’n aktiwiteit oop te maak of te verlaat, voltooi nie ’n les "
         "nie."},
        {"guide.lessonRazurTitle", "Lesson Razur: a separate reward",
         "Les-Razur: ’n aparte beloning"},
        {"guide.lessonRazurBody",
         "Qualifying lessons can earn Razur after their results sync and are confirmed. "
         "Eligibility and limits depend on the current reward rules. A shorter custom journey may "
         "not qualify. Practice totals are not a confirmed wallet balance.",
         "Kwalifiserende lesse kan Razur verdien nadat resultate gesinkroniseer en bevestig is. "
         "Toelating en perke volg die huidige reëls. ’n Korter pasgemaakte reis kwalifiseer dalk "
         "nie. Oefentotale is nie ’n bevestigde beursiesaldo nie."},
        {"guide.arcadeTitle", "Tessaly Arcade practice", "Tessaly Arcade-oefening"},
        {"guide.arcadeBody",
         "Games practise different skills. Eligible completed play may earn confirmed XP and "
         "Razur; local practice XP is separate. Rewards depend on the activity and current limits. "
         "There is no automatic XP-to-Razur conversion.",
         "Speletjies oefen verskillende vaardighede. Kwalifiserende voltooide spel kan bevestigde "
         "XP en Razur verdien; plaaslike oefen-XP bly apart. Belonings volg die aktiwiteit en "
         "huidige perke. XP verander nie outomaties in Razur nie."},
        {"guide.streakTitle", "Streaks celebrate consistency", "Reekse vier volgehoue oefening"},
        {"guide.streakBody",
         "Lesson day streaks and Arcade win streaks describe different achievements. A streak does "
         "not automatically multiply Razur. Follow each activity’s confirmed reward result.",
         "Lesdagreekse en Arcade-wenreekse beskryf verskillende prestasies. ’n Reeks "
         "vermenigvuldig nie outomaties Razur nie. Kyk na elke aktiwiteit se bevestigde beloning."},
        {"guide.challengeTitle", "Daily challenges", "Daaglikse uitdagings"},
        {"guide.challengeBody",
         "A daily challenge suggests one activity for today. Finishing it is celebrated; missing "
         "it takes nothing away.",
         "’n Daaglikse uitdaging stel een aktiwiteit vir vandag voor. Om dit te voltooi word "
         "gevier; om dit te mis neem niks weg nie."},
        {"guide.centreTitle", "Your centre. Your crew.", "Jou sentrum. Jou span."},
        {"guide.parentTitle", "A little guide for grown-ups", "’n Kort gids vir grootmense"},
        {"guide.centreIntro",
         "Celebrate learning, personal improvement and every player’s place in your Vadevera "
         "Varuv.",
         "Vier leer, persoonlike verbetering en elke speler se plek in jou Leerwêreld."},
        {"guide.parentIntro", "Follow your child’s learning and celebrate their progress.",
         "Volg jou kind se leerwerk en vier hul vordering."},
        {"guide.centreProgressTitle", "Celebrate progress fairly", "Vier vordering regverdig"},
        {"guide.parentProgressTitle", "Follow the learning, too", "Volg ook die leerwerk"},
        {"guide.centreProgress",
         "Use lesson results, reading levels and personal improvement together. XP alone is not an "
         "academic ranking. Razur spending must never determine learning status. Private team "
         "rewards remain separate from Centre records.",
         "Gebruik lesresultate, leesvlakke en persoonlike verbetering saam. XP alleen is nie ’n "
         "akademiese ranglys nie. Razur-besteding mag nooit leerstatus bepaal nie. Private "
         "spanbelonings bly apart van sentrumrekords."},
        {"guide.parentProgress",
         "Ask about a new word, a tricky puzzle or a finished lesson. Use reports to understand "
         "progress. Practice XP is not a test score, and spending Razur does not undo learning.",
         "Vra oor ’n nuwe woord, ’n moeilike raaisel of ’n voltooide les. Gebruik verslae om "
         "vordering te verstaan. Oefen-XP is nie ’n toetstelling nie, en Razur-besteding maak nie "
         "leer ongedaan nie."},
        {"guide.storeTitle", "Explore the Tessaly Shop", "Verken die Tessaly-winkel"},
        {"guide.storeBody", "Spend your available Razur on items in the shop.",
         "Bestee jou beskikbare Razur op items in die winkel."},
        {"guide.achievementTitle", "Achievements are earned", "Prestasies word verdien"},
        {"guide.achievementBody",
         "Learning milestones recognise what a player has done. A purchased title is a style "
         "choice, not an earned learning achievement. Learning badges cannot be bought.",
         "Leermylpale erken wat ’n speler gedoen het. ’n Gekoopte titel is ’n stylkeuse, nie ’n "
         "verdiende leerprestasie nie. Leerkentekens kan nie gekoop word nie."},
        {"guide.futureTitle", "What is available now?", "Wat is nou beskikbaar?"},
        {"guide.futureBody", "More rewards are on the way. Keep exploring!",
         "Meer belonings is op pad. Hou aan verken!"},
        {"guide.exampleTitle", "Try an example wallet", "Probeer ’n voorbeeldbeursie"},
        {"guide.exampleBody",
         "These example awards and prices explain the wallet. The buttons change no real account, "
         "reward or mission. Actual activities can award different amounts.",
         "Hierdie voorbeeldbelonings en pryse verduidelik die beursie. Die knoppies verander geen "
         "regte rekening, beloning of missie nie. Regte aktiwiteite kan ander bedrae toeken."},
        {"guide.exampleXp", "XP · never spent", "XP · word nooit bestee nie"},
        {"guide.exampleRazur", "Razur · available", "Razur · beskikbaar"},
        {"guide.exampleStart", "Start with 100 XP and 80 available Razur.",
         "Begin met 100 XP en 80 beskikbare Razur."},
        {"guide.exampleEarned",
         "Example: add 20 XP and 20 Razur as separate awards. No XP was exchanged.",
         "Voorbeeld: voeg 20 XP en 20 Razur as aparte belonings by. Geen XP is uitgeruil nie."},
        {"guide.exampleSpent",
         "Cosmetic chosen! Your available Razur is now 70. Your 120 XP stays with you.",
         "Kosmetiese item gekies! Jou beskikbare Razur is nou 70. Jou 120 XP bly by jou."},
        {"guide.exampleEarn", "Earn 20 game XP", "Verdien 20 spel-XP"},
        {"guide.exampleSpend", "Spend 30 Razur", "Bestee 30 Razur"},
        {"guide.exampleReset", "Start again", "Begin weer"},
    };
    // The rows above can hold markup that text() passes through untouched. guide.heroTitle has a
    // line break inside both languages, so whatever shows it must cope with two lines, and
    // team.missionsFor and team.rewardsFor contain {name}, which has to keep the same spelling in
    // English and Afrikaans for one substitution to serve both.
    return rows;
}

// Builds the small table filed as "rewards.overrides". It holds replacements only, for keys that
// rewardsBase also defines, and it takes effect solely when a caller asks for this table by name.
// Nothing in the catalog looks here first and then falls back to the base table, so that order is
// up to the caller.
const std::vector<CopyRow>& rewardsOverrides() {
    // A key added here should also exist in rewardsBase; otherwise a lookup in the base table
    // would return the bare key instead of a sentence. Nothing checks this at build time or at
    // registration.
    static const std::vector<CopyRow> rows{
        {"guide.heroBody",
         "XP shows learning progress. Spend earned Razur in the Tessaly shop and discover "
         "achievements.",
         "XP wys leervordering. Gebruik verdiende Razur in die Tessaly-winkel en ontdek "
         "prestasies."},
        {"guide.parentIntro",
         "Follow assigned learning, explore optional practice and celebrate progress. Learning "
         "Worlds keep their own lessons and services.",
         "Volg toegewysde leerwerk, verken opsionele oefening en vier vordering. Leerwêrelde behou "
         "hul eie lesse en dienste."},
        {"guide.storeBody",
         "Check the item’s Razur price and your available balance. Cosmetic items do not buy XP, "
         "reading levels or academic results.",
         "Gaan die item se Razur-prys en jou beskikbare saldo na. Kosmetiese items koop nie XP, "
         "leesvlakke of akademiese resultate nie."},
        {"guide.futureBody",
         "Keep exploring, earn Razur through eligible activities and follow your XP progress. Your "
         "purchases and achievements stay in My stuff.",
         "Hou aan verken, verdien Razur deur geskikte aktiwiteite en volg jou XP-vordering. Jou "
         "aankope en prestasies bly in My goed."},
    };
    // Same lifetime rule as the other two tables: the reference stays good until exit, because the
    // vector is static and its strings are literals.
    return rows;
}

} // namespace copy_tables

// Takes the table by value so that it can be moved into the catalog. Only the small CopyTable
// record is stored. Its rows member is a pointer that the catalog neither copies nor frees, so the
// row vector must outlive the catalog or at least every lookup made through it. Both failures
// below are reported as std::logic_error, since they come from wrong registration code and not
// from user input.
void CopyCatalog::add(CopyTable table) {
    // Rejecting a null rows pointer here is what allows text() to dereference t->rows without a
    // test of its own. The check is on the pointer, not on the number of rows: an existing but
    // empty vector is accepted, and every lookup in it then simply returns the key. An empty name
    // is refused before anything is inserted, so the catalog is unchanged after this throw.
    if (table.name.isEmpty() || !table.rows)
        throw std::logic_error("a copy table needs a name and rows");
    // The name is copied before table is moved from. emplace may consume its arguments even when
    // the key already exists, so reading table.name afterwards for the error message could yield
    // an empty string.
    const QString name = table.name;
    // emplace never overwrites, and its second result is false when the name is taken. The first
    // registration therefore stays in force and the newcomer is dropped with the exception. For
    // example, a second add under "rewards.base" throws "copy table registered twice:
    // rewards.base", while lookups go on using the rows given first. Replacing a table by adding
    // it again is not possible.
    if (!tables_.emplace(name, std::move(table)).second)
        throw std::logic_error("copy table registered twice: " + name.toStdString());
}

// Looks up a table by its exact, case-sensitive name and reports an unknown one as null rather
// than by throwing, which leaves the choice of fallback to the caller; text() answers with the
// key.
const CopyTable* CopyCatalog::find(const QString& name) const {
    const auto it = tables_.find(name);
    // The pointer refers to the entry stored inside tables_, not to a copy. It must not be kept
    // beyond the life of the catalog, and it must not be deleted by the caller.
    return it == tables_.end() ? nullptr : &it->second;
}

// Collects the registered names into a new list. The result is a snapshot: tables added later do
// not appear in it, and changing the list does not touch the catalog. An empty catalog gives an
// empty list.
QStringList CopyCatalog::names() const {
    QStringList names;
    // The names come out in the iteration order of tables_, which is not tied to the order in
    // which add() was called. Code that needs registration order cannot get it from here.
    for (const auto& entry : tables_)
        names << entry.first;
    return names;
}

// Resolves one piece of copy without ever failing: Afrikaans if wanted and present, then English,
// then the key itself. With table "tessaly" and key "worlds.close" it gives "Close", or "Maak toe"
// when afrikaans is true. Placeholders such as {provider}, {player} and {name} are returned as
// written, so the caller has to fill them in. provider.lessonDetail needs two of them.
QString CopyCatalog::text(const QString& table, const QString& key, bool afrikaans) const {
    const CopyTable* t = find(table);
    // An unknown table is treated like an unknown key. A mistyped table name therefore shows up as
    // raw keys on screen and not as an error.
    if (!t)
        return key;
    // The key is converted once, ahead of the loop, so each row costs only a byte comparison with
    // its UTF-8 key instead of a new QString.
    const QByteArray k = key.toUtf8();
    // A plain front-to-back scan, so the cost grows with the position of the row: "team" is found
    // at once in "tessaly", whereas "self.description" is compared against every row before it.
    // Should a key occur twice in one table, the earlier row wins and the later one is never
    // reached. Only the named table is searched, so "guide.title" asked of "rewards.overrides"
    // comes back as "guide.title" even though "rewards.base" has a sentence for it.
    for (const CopyRow& row : *t->rows) {
        if (k != row.key)
            continue;
        // The test is for a null pointer, not for empty text. A row without an Afrikaans string
        // falls through to English, while one holding an empty string would be returned as empty.
        if (afrikaans && row.afrikaans)
            return QString::fromUtf8(row.afrikaans);
        // Reached for English requests and for Afrikaans ones with no translation. If the English
        // is null as well, the key is shown, so a half-filled row still gives a visible label.
        return QString::fromUtf8(row.english ? row.english : row.key);
    }
    // No row matched. Because the result equals the key that was passed in, a caller can compare
    // the two to notice a missing entry.
    return key;
}

// Registers the three tables of this file under the names that callers must pass to text(). It is
// meant to run once per catalog, before the first lookup: until then every lookup in these tables
// returns its key, and a second call on the same catalog throws at "tessaly" because add() refuses
// a name already in use. Separate catalogs can each be filled, and they then share the same static
// rows.
void registerShellCopy(CopyCatalog& catalog) {
    // Calling tessaly() here builds the rows if nothing has asked for them yet, so that cost falls
    // at registration and not at the first lookup. Taking the address is valid because the
    // function returns a reference to a static vector.
    catalog.add({QStringLiteral("tessaly"), &copy_tables::tessaly()});
    catalog.add({QStringLiteral("rewards.base"), &copy_tables::rewardsBase()});
    // The overrides get a name of their own because add() would reject them under "rewards.base".
    // Registering them after the base table gives them no priority; only the table name passed to
    // text() decides which wording is used.
    catalog.add({QStringLiteral("rewards.overrides"), &copy_tables::rewardsOverrides()});
}

} // namespace tessaly::ui
