// The rewards guide's copy, which also holds the family team texts, in English and Afrikaans.
// Keys and order are fixed: both languages of a table hold the same keys in the same order.
#include "app/ui/rewards_copy.h"

#include "app/core/copy_index.h"
#include "app/ui/tessaly_copy.h"

namespace tessaly::gamification {

// Each row is a key, its English text and its Afrikaans text. Long texts are several literals that
// the compiler joins without adding a space, so a piece that ends between two words has to keep
// its trailing space. The comma between the two texts matters just as much: without it, English
// and Afrikaans would run together as one string and the row would lose its third column.
// Characters such as ’, ê and … stand directly in the literals, so the file must be saved in the
// encoding the compiler reads.
const std::vector<ui::CopyRow>& rewardsBaseRows() {
    // Some texts depend on each other. The example wallet starts with 100 XP and 80 Razur; earning
    // adds 20 of each, giving 120 and 100; spending 30 Razur leaves 70, while XP stays at 120.
    // These numbers are spread over guide.exampleStart, exampleEarned, exampleSpent, exampleEarn
    // and exampleSpend, in both languages, so a changed amount has to be carried through them.
    // {name} in team.missionsFor and team.rewardsFor is a placeholder that lookups return
    // unfilled, so a translation must keep it exactly. The \n in guide.heroTitle breaks the line
    // in both languages.
    static const std::vector<ui::CopyRow> rows{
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
    // The rows are built at the first call and stay for the rest of the run, so the reference, and
    // the address that registerRewardsCopy passes on, remain valid. guide.heroBody,
    // guide.parentIntro, guide.storeBody and guide.futureBody also appear in the override table;
    // editing those four here does not change what RewardsCopy::text returns for them.
    return rows;
}

// Replacement texts for keys of the base table, in both languages. RewardsCopy::text looks here
// first, so for guide.storeBody in English it returns the text beginning "Check the item’s Razur
// price" and not the base table's "Spend your available Razur on items in the shop." Taking a row
// out brings the base text back without further change. A key added here but missing from the base
// table would still be found by text, yet baseKeys would not list it, so a new key belongs in the
// base table first.
const std::vector<ui::CopyRow>& rewardsOverrideRows() {
    // Both language columns are filled in each row. An Afrikaans lookup that found nothing here
    // would go on to the Afrikaans base text, not to the English override, so the two languages
    // would then say different things.
    static const std::vector<ui::CopyRow> rows{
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
    return rows;
}

// Puts both tables into the catalogue as separate groups, so a key such as guide.heroBody is
// present under each with its own text. The catalogue is handed pointers to static vectors, not to
// temporaries, so they stay valid after this call. Lookups through RewardsCopy do not depend on
// it: they use the two indexes below, which are built from the same rows.
void registerRewardsCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("rewards.base"), &rewardsBaseRows()});
    catalog.add({QStringLiteral("rewards.overrides"), &rewardsOverrideRows()});
}

namespace {

// The index is built at the first lookup and reused by later ones. Its initialiser calls
// rewardsBaseRows, so the rows are certain to exist before the index does, whatever order the
// program's static objects start in. The language initialises such a local static once, even when
// several threads arrive together.
const ui::CopyIndex& base() {
    static const ui::CopyIndex index(rewardsBaseRows());
    return index;
}
// Kept apart from the base index, because text has to ask it first and the four keys found in both
// tables would otherwise clash.
const ui::CopyIndex& overrides() {
    static const ui::CopyIndex index(rewardsOverrideRows());
    return index;
}

} // namespace

// The language is read once, here, from the widget's copy. The returned object keeps it as a flag
// and does not follow a later switch, so code whose texts stay on screen has to call this again,
// for example inside the callback given to bindLanguage, which runs on each change of language.
RewardsCopy RewardsCopy::of(const QWidget* context) {
    return RewardsCopy(ui::TessalyCopy::of(context).isAfrikaans());
}

QString RewardsCopy::text(const QString& key) const {
    if (auto t = overrides().find(afrikaans_, key))
        return *t;
    // English needs no step of its own here, since the last line makes that same lookup.
    if (afrikaans_) {
        if (auto t = base().find(true, key))
            return *t;
    }
    // While both columns are filled, an Afrikaans lookup reaches this line only for a key that
    // neither table has, and value_or then returns the key.
    return base().find(false, key).value_or(key);
}

// Lists one language's keys, so that the two lists can be compared to check that they match in
// content and order. The override keys are not mixed in.
QStringList RewardsCopy::baseKeys(bool afrikaans) {
    return base().keys(afrikaans);
}

// As the tables stand, this gives guide.heroBody, guide.parentIntro, guide.storeBody and
// guide.futureBody for either language, each of which is also in baseKeys.
QStringList RewardsCopy::overrideKeys(bool afrikaans) {
    return overrides().keys(afrikaans);
}

} // namespace tessaly::gamification
