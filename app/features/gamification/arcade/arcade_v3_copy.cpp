/*
 * Looks up the arcade's English and Afrikaans texts by key and fills in named placeholders. Three
 * constant tables hold the general texts, the hub page texts and the skill labels; each gets a
 * hash index, built on first use, that points back into its table. The ArcadeV3Copy methods join a
 * prefix with an id or name, take the matching row, and otherwise fall back to the caller's own
 * text or to the key. afrikaans_ picks the column, and registerArcadeV3Copy passes the same tables
 * to the copy catalogue.
 */
#include "app/features/gamification/arcade/arcade_v3_copy.h"

#include <QHash>

namespace tessaly::arcade {

namespace {

// Each row is key, English, Afrikaans. Many keys are put together at run time: "game." or "set."
// with an id, plus ".summary" for the longer line, and "section." or "category." with a name, so a
// search for the full key may find no use of it. Names in braces must be spelt alike in both
// languages, because one set of values serves either text. A key without a row comes back from
// text() as the key itself.
const std::vector<ui::CopyRow> kRows{
    // The child's game library.
    {"kid.adventure", "Choose your adventure", "Kies jou avontuur"},
    {"kid.retry", "Try again", "Probeer weer"},
    {"kid.preparing", "Checking your saved progress…", "Ons kyk na jou gestoorde vordering…"},
    {"kid.gettingReady", "Getting ready", "Maak gereed"},
    {"kid.unavailable", "Not ready yet", "Nog nie gereed nie"},
    {"kid.comingSoon", "More adventures · coming soon", "Meer avonture · binnekort"},
    {"kid.inDevelopment", "These games are still being built.", "Ons bou nog hierdie speletjies."},
    {"kid.game.word_rocket", "Match & launch", "Pas en lanseer"},
    {"kid.game.hangman", "Crack the secret word", "Ontsyfer die geheime woord"},
    {"kid.game.spelling_bee", "Listen & spell", "Luister en spel"},
    {"kid.game.memory_match", "Find the matching pairs", "Vind die bypassende pare"},
    {"kid.game.cargo_recall", "Remember the cargo", "Onthou die vrag"},
    {"kid.game.space_radar", "Spot the friendly signal", "Kry die vriendelike sein"},
    {"kid.game.meteor_maths", "Solve & soar", "Los op en vlieg"},
    {"kid.game.alien_riddles", "Find what comes next", "Vind wat volgende kom"},
    {"kid.game.colour_clash", "Switch your colour rule", "Verander jou kleurreël"},
    {"kid.game.mission_supplies", "Plan your space mission", "Beplan jou ruimtemissie"},
    {"kid.game.space_scan", "Find the matching shape", "Vind die bypassende vorm"},
    {"kid.game.story_detective", "Read & discover the clue", "Lees en ontdek die leidraad"},
    {"kid.choose", "Pick a game. Your next adventure starts here.",
     "Kies ’n speletjie. Jou volgende avontuur begin hier."},
    {"kid.all", "All games", "Alle speletjies"},
    // Categories.
    {"category.reading", "Reading", "Lees"},
    {"category.words", "Words", "Woorde"},
    {"category.memory", "Memory", "Geheue"},
    {"category.focus", "Focus", "Fokus"},
    {"category.maths", "Maths", "Wiskunde"},
    {"category.wordProblems", "Word Problems", "Woordprobleme"},
    {"category.logic", "Logic", "Logika"},
    {"category.brain", "Brain Skills", "Denkvaardighede"},
    {"category.visual", "Visual Skills", "Visuele vaardighede"},
    {"category.auditory", "Listening", "Luister"},
    // Hub titles and navigation.
    {"arcade", "Tessaly Arcade", "Tessaly Arcade"},
    {"home", "Home", "Tuis"},
    {"play", "Play", "Speel"},
    {"listenSpell", "Listen & Spell", "Luister en spel"},
    {"sets", "Skill Sets", "Oefen"},
    {"checks", "Skill Checks", "Toetse"},
    {"progress", "My Progress", "My vordering"},
    {"parentView", "Parent view · Progress and practice", "Oueraansig · Vordering en oefening"},
    // Rewards on the game detail sheet.
    {"gamePracticeRewards",
     "Practice progress saves on this device. This mode does not earn account XP or spendable "
     "Razur.",
     "Oefenvordering word op hierdie toestel gestoor. Hierdie modus verdien nie rekening-XP of "
     "besteebare Razur nie."},
    {"gameVerifiedRewards",
     "Eligible rounds can earn XP and Razur. Eligibility is checked when you start; rewards "
     "appear after confirmation and share your Tessaly earning limits.",
     "Kwalifiserende rondes kan XP en Razur verdien. Geskiktheid word by aanvang nagegaan; "
     "belonings verskyn ná bevestiging en deel jou Tessaly-verdienlimiete."},
    // Skill sets and availability.
    {"setsIntro",
     "Short activities that practise a skill. Open a set and play at your own pace; a Mission "
     "is optional.",
     "Kort aktiwiteite om ’n vaardigheid te oefen. Maak ’n stel oop en speel teen jou eie pas; "
     "’n Missie is opsioneel."},
    {"openSet", "Open Skill Set", "Begin oefen"},
    {"setSessions", "{count} sessions completed", "{count} sessies voltooi"},
    {"available", "Available", "Beskikbaar"},
    {"comingSoon", "Coming soon", "Binnekort beskikbaar"},
    {"plannedDetail", "Coming soon. Vessa is preparing this mission.",
     "Binnekort beskikbaar. Vessa berei hierdie missie voor."},
    {"wrongLanguage", "Not available in this language", "Nie in hierdie taal beskikbaar nie"},
    {"wrongScope", "This content is not available for this player.",
     "Hierdie inhoud is nie vir hierdie speler beskikbaar nie."},
    // Checks.
    {"checksIntro", "Short, friendly activities to understand how play is going.",
     "Kort, vriendelike aktiwiteite om te sien hoe dit met speel gaan."},
    {"checksDisclaimer",
     "Skill Checks describe these activities. They are not professional evaluations, diagnoses "
     "or age-based scores.",
     "Vaardigheidstoetse beskryf hierdie aktiwiteite. Dit is nie professionele evaluerings, "
     "diagnoses of ouderdomsgebaseerde tellings nie."},
    {"practiceSet", "Practise with a Skill Set", "Oefen met ’n vaardigheidstel"},
    {"checkHistory", "Saved Skill Checks", "Gestoorde vaardigheidstoetse"},
    // Skill insights.
    {"insightsTitle", "Skills through play", "Vaardighede deur speel"},
    {"insightsIntro", "Real rounds. Useful next steps.", "Regte rondtes. Nuttige volgende stappe."},
    {"insightsDisclaimer",
     "Based on saved Arcade play on this device. Results describe each game; they are not "
     "diagnoses or scores for a child’s ability.",
     "Gebaseer op gestoorde Arcade-spel op hierdie toestel. Resultate beskryf elke speletjie; "
     "dit is nie diagnoses of tellings vir ’n kind se vermoë nie."},
    {"insufficientEvidence", "More evidence needed", "Meer bewyse nodig"},
    {"evidenceHelp", "How to read this", "Hoe om dit te lees"},
    {"evidenceLimits",
     "Compare the same game, language, content and difficulty. Scores can improve when content "
     "becomes familiar or someone helps. The journal does not record who helped or how many "
     "different items were practised, so we do not assign developmental strength ratings. "
     "Adaptive rounds show only the latest accuracy, without a trend.",
     "Vergelyk dieselfde speletjie, taal, inhoud en moeilikheidsgraad. Tellings kan verbeter "
     "wanneer inhoud bekend raak of iemand help. Die joernaal teken nie aan wie gehelp het of "
     "hoeveel verskillende items geoefen is nie, daarom ken ons nie ontwikkelingsgraderings toe "
     "nie. Aanpasbare rondtes wys slegs die jongste akkuraatheid, sonder ’n tendens."},
    {"buildingEvidence", "Building evidence", "Versamel bewyse"},
    {"needsAttention", "Needs attention", "Benodig aandag"},
    {"insufficientDetail",
     "Play a few more matching rounds before drawing conclusions. No skill rating yet.",
     "Speel nog ’n paar vergelykbare rondtes voordat jy gevolgtrekkings maak. Nog geen "
     "vaardigheidsgradering nie."},
    {"buildingDetail",
     "We have matching rounds to review. A game score does not prove a skill is mastered.",
     "Ons het vergelykbare rondtes om te hersien. ’n Speletjietelling bewys nie dat ’n "
     "vaardigheid bemeester is nie."},
    {"attentionDetail",
     "Reading checks have remained difficult after regular recorded practice. Review the saved "
     "checks together; a professional can help decide what support is appropriate.",
     "Leestoetse bly moeilik ná gereelde aangetekende oefening. Hersien die gestoorde toetse "
     "saam; ’n professionele persoon kan help besluit watter ondersteuning gepas is."},
    {"noRounds", "No measured rounds in this area yet.",
     "Nog geen gemete rondtes in hierdie area nie."},
    {"rounds", "{count} matching rounds · step {step} · {language}",
     "{count} vergelykbare rondtes · stap {step} · {language}"},
    {"adaptiveRound", "{count} adaptive rounds · latest round shown · {language}",
     "{count} aanpasbare rondtes · jongste rondte gewys · {language}"},
    {"accuracy", "{accuracy}% game accuracy", "{accuracy}% speletjie-akkuraatheid"},
    {"trend", "{change} points across matching rounds", "{change} punte oor vergelykbare rondtes"},
    {"lastPlayed", "Last played {date}", "Laas gespeel {date}"},
    {"savedChecks", "{count} saved Skill Checks", "{count} gestoorde vaardigheidstoetse"},
    {"continuePractice", "Continue practice", "Oefen verder"},
    {"tryCheck", "Try a Skill Check", "Doen ’n kort toets"},
    {"addMission", "Create a Mission", "Skep ’n Missie"},
    // Support.
    {"professionalSupport", "Discuss professional support", "Bespreek professionele ondersteuning"},
    {"providerBridge", "Connected Learning Worlds", "Gekoppelde Leerwêrelde"},
    {"providerSupport",
     "Your connected Vadevera Varuv or a qualified professional can discuss appropriate "
     "educational support. A Skill Check remains separate from a professional evaluation.",
     "Jou gekoppelde Leerwêreld of ’n gekwalifiseerde professionele persoon kan gepaste "
     "leerondersteuning bespreek. ’n Vaardigheidstoets bly afsonderlik van ’n professionele "
     "evaluering."},
    {"getProfessionalSupport", "Get professional support", "Kry professionele ondersteuning"},
    {"professionalAssessment", "Professional assessment", "Professionele evaluering"},
    {"professionalGuide",
     "Open your parent account to choose a connected provider or request an evaluation. You "
     "decide whether to share your performance summary. Arcade Skill Checks are not "
     "professional evaluations.",
     "Maak jou ouerrekening oop om ’n gekoppelde verskaffer te kies of ’n evaluering aan te vra. "
     "Jy besluit of jy jou prestasie-opsomming deel. Arcade-vaardigheidstoetse is nie "
     "professionele evaluerings nie."},
    {"openParentEnrolment", "Open parent enrolment", "Maak ouerinskrywing oop"},
    {"close", "Close", "Sluit"},
    {"providerBridgeDetail",
     "Arcade observations can inform a conversation with your provider. Nothing here changes a "
     "lesson or shares family information. Provider sharing and additions to an existing "
     "Zavedovudu require a separately authorised connection.",
     "Arcade-waarnemings kan ’n gesprek met jou verskaffer help. Niks hier verander ’n les of "
     "deel gesinsinligting nie. Deling met ’n verskaffer en toevoegings tot ’n bestaande "
     "Speelskerm vereis ’n afsonderlik gemagtigde verbinding."},
    {"insightsAction", "View play insights", "Bekyk spelinsigte"},
    // The skill set screen.
    {"mySetProgress", "My Skill Set progress", "My oefenvordering"},
    {"setProgress", "YOUR PROGRESS", "JOU VORDERING"},
    {"setSummary", "{sessions} sessions completed · {minutes} minutes",
     "{sessions} sessies voltooi · {minutes} minute"},
    {"practiceDays", "{count} practice days", "{count} oefendae"},
    {"session", "Session {count}", "Sessie {count}"},
    {"setSchedule",
     "Suggested practice: {sessions} sessions a week for {weeks} weeks. Take breaks when you "
     "need.",
     "Voorgestelde oefening: {sessions} sessies per week vir {weeks} weke. Neem pouses wanneer "
     "jy dit nodig het."},
    {"skillsTrained", "SKILLS PRACTISED", "WAT JY OEFEN"},
    {"activities", "ACTIVITIES", "AKTIWITEITE"},
    {"saved", "Saved", "Gestoor"},
    {"roundThenReturn", "Complete one round, then return here",
     "Voltooi een rondte en kom dan hierheen terug"},
    {"minutes", "About {minutes} minutes. Your pace may vary.",
     "Ongeveer {minutes} minute. Jou pas kan verskil."},
    {"saving", "Saving progress…", "Stoor vordering…"},
    {"startSession", "Start session", "Begin sessie"},
    {"continueSession", "Continue session", "Gaan voort met sessie"},
    {"setCheck", "Skill Check · Before or after practice", "Kort toets · Voor of ná oefen"},
    {"checkCompare",
     "A check describes these activities, not a diagnosis. Compare the same language, content "
     "and difficulty.",
     "’n Toets beskryf hierdie aktiwiteite, nie ’n diagnose nie. Vergelyk dieselfde taal, "
     "inhoud en moeilikheidsgraad."},
    {"setLoadError", "Could not load Skill Set progress. Reopen Arcade and try again.",
     "Kon nie die vaardigheidstel se vordering laai nie. Maak Arcade weer oop en probeer weer."},
    {"setTrend.unknown", "Keep practising to build a trend", "Hou aan oefen om ’n tendens te vorm"},
    {"setTrend.improving", "Improving across matching rounds", "Verbeter oor vergelykbare rondtes"},
    {"setTrend.practice", "More practice in this activity may help",
     "Meer oefening in hierdie aktiwiteit kan help"},
    {"setTrend.steady", "Steady across matching rounds", "Bestendig oor vergelykbare rondtes"},
    {"setAccuracy", "Matching activity accuracy: {before}% → {after}%",
     "Vergelykbare aktiwiteit-akkuraatheid: {before}% → {after}%"},
    // Sections.
    {"section.language", "Reading & Language", "Lees en taal"},
    {"section.maths", "Numbers & Maths", "Getalle en somme"},
    {"section.visual", "Visual Skills", "Kyk en herken"},
    {"section.auditory", "Listening & Auditory", "Luister"},
    {"section.memory", "Memory & Sequencing", "Geheue en volgorde"},
    {"section.attention", "Attention & Self-Regulation", "Fokus en beheer"},
    {"section.reasoning", "Patterns & Reasoning", "Patrone en dink"},
    // Games.
    {"game.word_rocket", "Word Rocket", "Woordvuurpyl"},
    {"game.word_rocket.summary", "Match words to their meanings and launch your rocket.",
     "Pas woorde by hul betekenisse en lanseer jou vuurpyl."},
    {"game.hangman", "Quan-dra Words", "Quan-drawoorde"},
    {"game.hangman.summary", "Help Duvorur decode a secret signal, one letter at a time.",
     "Help Duvorur om ’n geheime sein letter vir letter te ontsyfer."},
    {"game.spelling_bee", "Spelling Bee", "Spelby"},
    {"game.spelling_bee.summary", "Listen, spell and send words into orbit.",
     "Luister, spel en stuur woorde in ’n wentelbaan."},
    {"game.memory_match", "Daroru Vera", "Geheueruit"},
    {"game.memory_match.summary", "Find matching cargo and practise remembering.",
     "Vind bypassende vrag en oefen om te onthou."},
    {"game.cargo_recall", "Cargo Recall", "Onthou die vrag"},
    {"game.cargo_recall.summary", "Remember which shape was in a particular position.",
     "Onthou watter vorm op ’n spesifieke plek was."},
    {"game.space_radar", "Space Radar", "Ruimteradar"},
    {"game.space_radar.summary", "Spot friendly signals and pause for distractions.",
     "Kry vriendelike seine en wag by afleidings."},
    {"game.colour_clash", "Colour Clash", "Kleurstryd"},
    {"game.colour_clash.summary", "Follow the colour rule and practise switching.",
     "Volg die kleurreël en oefen om te wissel."},
    {"game.meteor_maths", "Meteor Maths", "Meteoorwiskunde"},
    {"game.meteor_maths.summary", "Solve number questions for your space journey.",
     "Los getalvrae op vir jou ruimtereis."},
    {"game.mission_supplies", "Mission Supplies", "Missievoorrade"},
    {"game.mission_supplies.summary", "Use everyday maths to plan mission supplies.",
     "Gebruik alledaagse wiskunde om missievoorrade te beplan."},
    {"game.alien_riddles", "Alien Patterns", "Ruimtepatrone"},
    {"game.alien_riddles.summary", "Continue a shape pattern or number sequence.",
     "Voltooi ’n vormpatroon of getalreeks."},
    {"game.space_scan", "Space Scan", "Ruimtesoek"},
    {"game.space_scan.summary", "Match a shown shape to the same shape.",
     "Pas die gegewe vorm by dieselfde vorm."},
    {"game.story_detective", "Story Detective", "Storiedetektief"},
    {"game.story_detective.summary", "Follow clues to understand a short story.",
     "Volg leidrade om ’n kort storie te verstaan."},
    {"game.quick_reading_check", "Quick Reading Check", "Kort leestoets"},
    {"game.quick_reading_check.summary", "Read a short story, answer questions and match words.",
     "Lees ’n kort storie, beantwoord vrae en pas woorde."},
    {"game.memory_check", "Memory Check", "Geheuetoets"},
    {"game.memory_check.summary", "A short activity remembering cargo positions.",
     "’n Kort aktiwiteit om vrag se posisies te onthou."},
    {"game.attention_profile", "Focus & Switching Check", "Fokus-en-wisseltoets"},
    {"game.attention_profile.summary", "Two activities about noticing signals and switching rules.",
     "Twee aktiwiteite oor seine raaksien en reëls wissel."},
    {"game.maths_profile", "Numbers & Maths Check", "Getalle-en-wiskundetoets"},
    {"game.maths_profile.summary", "Explore arithmetic and everyday number questions.",
     "Verken rekenkunde en alledaagse getalvrae."},
    // Skill packs.
    {"set.reading_booster", "Reading Booster", "Leesversterker"},
    {"set.reading_booster.summary", "Practise words, spelling and story understanding.",
     "Oefen woorde, spelling en storiebegrip."},
    {"set.memory_booster", "Memory Booster", "Geheueversterker"},
    {"set.memory_booster.summary", "Remember positions and match pairs.",
     "Onthou posisies en pas pare."},
    {"set.focus_booster", "Focus Booster", "Fokusversterker"},
    {"set.focus_booster.summary", "Notice signals, pause and switch between rules.",
     "Sien seine raak, wag en wissel tussen reëls."},
    {"set.spelling_booster", "Spelling Booster", "Spellingversterker"},
    {"set.spelling_booster.summary", "Build words and connect spelling with meaning.",
     "Bou woorde en verbind spelling met betekenis."},
    {"set.maths_booster", "Maths Booster", "Wiskundeversterker"},
    {"set.maths_booster.summary", "Practise numbers and everyday maths problems.",
     "Oefen getalle en alledaagse wiskundeprobleme."},
};

// The hub's pages beside the hub's own texts: their titles, lines and headings, the store
// button and the "More Arcade options" menu (keyed by the menu's English entry).
const std::vector<ui::CopyRow> kPageRows{
    {"page.findMission", "Find your next mission", "Vind jou volgende missie"},
    {"page.findMissionNote", "Choose a skill. Discover something new.",
     "Kies \u2019n vaardigheid. Ontdek iets nuuts."},
    {"page.assignedMission", "Play your assigned mission", "Speel jou toegewysde missie"},
    {"page.assignedMissionNote",
     "These games can count for this assigned mission. Razur follows normal rules; return to "
     "Family to confirm Stars.",
     "Hierdie speletjies kan vir hierdie toegewysde missie tel. Razur volg die gewone re\u00ebls; "
     "gaan terug na Gesin om Sterre te bevestig."},
    {"page.searchGames", "Search games", "Soek speletjies"},
    {"page.allSections", "All", "Alles"},
    {"page.starTrail", "Vessa\u2019s Star Trail", "Vessa se Sterrepad"},
    {"page.starTrailNote", "A little reading. A clever puzzle. A new discovery.",
     "\u2019n Bietjie lees. \u2019n Slim raaisel. \u2019n Nuwe ontdekking."},
    {"page.readyForSchool", "Ready for School", "Gereed vir skool"},
    {"page.readyForSchoolNote", "Explore foundations one skill at a time.",
     "Verken die grondslae een vaardigheid op \u2019n slag."},
    {"page.stats", "My Stats", "My statistiek"},
    {"page.statsNote", "Every small step counts.", "Elke klein treetjie tel."},
    {"page.milestones", "Your mission milestones", "Jou missie-mylpale"},
    {"page.bests", "Personal bests", "Persoonlike beste"},
    {"page.recent", "Recent missions", "Onlangse missies"},
    {"page.skills", "My Skills", "My vaardighede"},
    {"page.skillsNote", "Growing through practice.", "Groei deur oefening."},
    {"page.badges", "Badges", "Kentekens"},
    {"page.store", "Make space your own", "Maak die ruimte joune"},
    {"page.storeBalance", "{balance} Razur in your existing wallet",
     "{balance} Razur in jou bestaande beursie"},
    {"page.razur", "My Razur", "My Razur"},
    {"page.razurNote", "Your collection. Your choices.", "Jou versameling. Jou keuses."},
    {"page.discoveries", "Your discoveries", "Jou ontdekkings"},
    {"page.discoveriesNote", "{count} badges earned through play",
     "{count} kentekens deur speel verdien"},
    {"card.soon", "Soon", "Binnekort"},
    {"card.new", "NEW", "NUUT"},
    {"card.footer", "{minutes} min \u00b7 {availability}", "{minutes} min \u00b7 {availability}"},
    {"availability.playable", "PLAYABLE", "SPEELBAAR"},
    {"availability.limited", "LIMITED CONTENT", "BEPERKTE INHOUD"},
    {"availability.planned", "COMING SOON / PLANNED", "BINNEKORT / BEPLAN"},
    {"parentInformation", "Information for parents", "Inligting vir ouers"},
    {"stats.savedPerSkill", "Your practice is saved separately for each skill and language.",
     "Jou oefening word apart vir elke vaardigheid en taal gestoor."},
    {"stats.chooseSkill", "Choose a skill to begin exploring.",
     "Kies \u2019n vaardigheid om te begin verken."},
    {"stats.progressRow", "{status} \u00b7 {step} \u00b7 {count} rounds \u00b7 {language}",
     "{status} \u00b7 {step} \u00b7 {count} rondes \u00b7 {language}"},
    {"stats.games", "{count} games", "{count} speletjies"},
    {"stats.minutes", "{count} minutes played", "{count} minute gespeel"},
    {"stats.streak", "{count} day streak", "{count} dae aaneen"},
    {"stats.bestStreak", "Best streak {count}", "Beste reeks {count}"},
    {"stats.practiceLevel", "Practice level {level} \u00b7 {name}",
     "Oefenvlak {level} \u00b7 {name}"},
    {"stats.practiceXp", "{xp} practice XP \u00b7 {missing} to your next practice level",
     "{xp} oefen-XP \u00b7 {missing} tot jou volgende oefenvlak"},
    {"stats.practiceNote",
     "Practice XP tracks these missions. Account XP and spendable Razur use your existing "
     "verified rewards.",
     "Oefen-XP volg hierdie missies. Rekening-XP en besteebare Razur gebruik jou bestaande "
     "geverifieerde belonings."},
    {"stats.firstMilestone", "Complete a mission to begin your first milestone.",
     "Voltooi \u2019n missie om jou eerste mylpaal te begin."},
    {"stats.firstBest", "Your first completed mission will start your story.",
     "Jou eerste voltooide missie begin jou storie."},
    {"stats.firstRecent", "Ready for your first mission?", "Gereed vir jou eerste missie?"},
    {"stats.deviceHistory",
     "This device\u2019s Arcade history. Account XP and Razur stay in your existing Tessaly "
     "rewards account.",
     "Hierdie toestel se Arcade-geskiedenis. Rekening-XP en Razur bly in jou bestaande "
     "Tessaly-beloningsrekening."},
    // The built-in cosmetics by id, their names and lines.
    {"cosmetic.lumarok_duvorur", "Duvorur", "Duvorur"},
    {"cosmetic.lumarok_duvorur.note", "Your Memory & Sequencing companion.",
     "Jou metgesel vir geheue en volgorde."},
    {"cosmetic.lumarok_reze", "Reze", "Reze"},
    {"cosmetic.lumarok_reze.note", "A bright spark for Patterns & Reasoning.",
     "\u2019n Helder vonk vir patrone en redenering."},
    {"cosmetic.lumarok_lumi", "Lumi", "Lumi"},
    {"cosmetic.lumarok_lumi.note", "Discover the wonder in every detail.",
     "Ontdek die wonder in elke detail."},
    {"cosmetic.lumarok_pip", "Rud", "Rud"},
    {"cosmetic.lumarok_pip.note", "Every number begins an adventure.",
     "Elke getal begin \u2019n avontuur."},
    {"cosmetic.lumarok_star_explorer", "Vessa \u2014 Star Explorer",
     "Vessa \u2014 Sterreverkenner"},
    {"cosmetic.lumarok_star_explorer.note", "An earned golden explorer glow.",
     "\u2019n Verdiende goue verkennersgloed."},
    {"cosmetic.lumarok_memory_fragment", "Memory Key Fragment", "Geheuesleutel-fragment"},
    {"cosmetic.lumarok_memory_fragment.note", "The first piece of your Memory Key.",
     "Die eerste stuk van jou Geheuesleutel."},
    {"cosmetic.badge_none", "No collectible badge", "Geen versamelkenteken nie"},
    {"cosmetic.badge_none.note", "Your earned learning achievements always remain separate.",
     "Jou verdiende leerprestasies bly altyd apart."},
    {"cosmetic.avatar_profile", "Vessa", "Vessa"},
    {"cosmetic.avatar_profile.note", "Your first Lumarok friend. Vessa is always yours, for free.",
     "Jou eerste Lumarok-vriend. Vessa is altyd joune, gratis."},
    {"cosmetic.avatar_captain", "Cosmic Captain", "Kosmiese Kaptein"},
    {"cosmetic.avatar_captain.note", "Your golden cow captain, everywhere you play.",
     "Jou goue koei-kaptein, oral waar jy speel."},
    {"cosmetic.avatar_fox", "Astro Fox", "Astro-jakkals"},
    {"cosmetic.avatar_fox.note", "A bright-eyed explorer for every adventure.",
     "\u2019n Helder verkenner vir elke avontuur."},
    {"cosmetic.avatar_dragon", "Moon Dragon", "Maandraak"},
    {"cosmetic.avatar_dragon.note", "A little lunar magic for your player profile.",
     "\u2019n Bietjie maanmagie vir jou spelerprofiel."},
    {"cosmetic.frame_classic", "Classic", "Klassiek"},
    {"cosmetic.frame_classic.note", "Your original explorer frame.",
     "Jou oorspronklike verkennersraam."},
    {"cosmetic.theme_starlight", "Starlight", "Sterlig"},
    {"cosmetic.theme_starlight.note", "A little purple stardust.",
     "\u2019n Bietjie pers sterrestof."},
    {"cosmetic.title_cadet", "Space Cadet", "Ruimtekadet"},
    {"cosmetic.title_cadet.note", "Every adventure starts here.", "Elke avontuur begin hier."},
    {"cosmetic.frame_orbit", "Golden orbit", "Goue wentelbaan"},
    {"cosmetic.frame_orbit.note", "A golden ring for your player portrait.",
     "\u2019n Goue ring vir jou spelerportret."},
    {"cosmetic.title_moon", "Moon Explorer", "Maanverkenner"},
    {"cosmetic.title_moon.note", "Wear your new title in the arcade and student dashboards.",
     "Dra jou nuwe titel in die arcade en op die leerderpanele."},
    {"cosmetic.frame_nebula", "Nebula glow", "Newelgloed"},
    {"cosmetic.frame_nebula.note", "Give your portrait a violet glow.",
     "Gee jou portret \u2019n violet gloed."},
    {"cosmetic.theme_mint", "Mint galaxy", "Mint-sterrestelsel"},
    {"cosmetic.theme_mint.note", "A fresh mint glow for your arcade.",
     "\u2019n Vars mintgloed vir jou arcade."},
    {"cosmetic.title_captain", "Cosmic Captain", "Kosmiese Kaptein"},
    {"cosmetic.title_captain.note", "A title for your next great adventure.",
     "\u2019n Titel vir jou volgende groot avontuur."},
    {"cosmetic.theme_sunset", "Sunset orbit", "Sonsondergang-wentelbaan"},
    {"cosmetic.theme_sunset.note", "Warm peach and gold among the stars.",
     "Warm perske en goud tussen die sterre."},
    {"library.skillPacks", "My Skill Packs", "My Vaardigheidspakke"},
    {"library.checks", "My Checks", "My Toetse"},
    {"library.store", "Tessaly shop", "Tessaly-winkel"},
    {"library.stats", "Learning progress", "Leervordering"},
    {"library.arcade", "Tessaly Arcade", "Tessaly Arcade"},
    {"library.play", "Play", "Speel"},
    {"page.gettingReady", "Your Arcade is getting ready.", "Jou Arcade word gereed gemaak."},
    {"page.back", "Back", "Terug"},
    {"store", "Store", "Winkel"},
    {"menu.Ready for School", "Ready for School", "Gereed vir skool"},
    {"menu.Adventures", "Adventures", "Avonture"},
    {"menu.My Skills", "My Skills", "My vaardighede"},
    {"menu.Achievements", "Achievements", "Prestasies"},
    {"menu.My Razur", "My Razur", "My Razur"},
    {"menu.For parents", "For parents", "Vir ouers"},
};

// The key is the English label itself, so the first two columns are equal and skill() can return
// its argument unchanged in English. The exact spelling, capitals included, therefore acts as an
// identifier: a caller passing "Word Problems" instead of "Word problems" would miss the row and
// get no Afrikaans. A new label needs the same text in both columns.
const std::vector<ui::CopyRow> kSkillLabels{
    {"Word recognition", "Word recognition", "Woordherkenning"},
    {"Vocabulary", "Vocabulary", "Woordeskat"},
    {"Spelling", "Spelling", "Spelling"},
    {"Comprehension", "Comprehension", "Begrip"},
    {"Visual memory", "Visual memory", "Visuele geheue"},
    {"Working memory", "Working memory", "Werkgeheue"},
    {"Sequential recall", "Sequential recall", "Onthou volgorde"},
    {"Selective attention", "Selective attention", "Selektiewe aandag"},
    {"Response inhibition", "Response inhibition", "Wag voor jy reageer"},
    {"Visual scanning", "Visual scanning", "Visuele soek"},
    {"Spelling recall", "Spelling recall", "Onthou spelling"},
    {"Word construction", "Word construction", "Woordbou"},
    {"Arithmetic", "Arithmetic", "Rekenkunde"},
    {"Number patterns", "Number patterns", "Getalpatrone"},
    {"Word problems", "Word problems", "Woordprobleme"},
};

using Index = QHash<QString, const ui::CopyRow*>;

// Maps each key to the address of its row, without copying the texts. The vector passed in must
// outlive the index and must not grow or be reassigned, since either could leave the stored
// pointers dangling; the constant tables above meet this.
Index indexOf(const std::vector<ui::CopyRow>& rows) {
    Index index;
    // Taking the row by reference matters: the address of a loop copy would be the same for each
    // entry and useless after the loop. If a key stood twice in a table, insert would replace the
    // first entry and the later row would win.
    for (const ui::CopyRow& row : rows)
        index.insert(QString::fromUtf8(row.key), &row);
    return index;
}

// The index of the general texts. It is built by the first call, and the language takes no part in
// it because a row carries both languages, so one index serves English and Afrikaans objects
// alike.
const Index& table() {
    // Initialisation of a local static runs once, even when several threads make the first call.
    // That first call must come after kRows has been constructed, so it does not belong in the
    // initialiser of a global in another source file, where the order of construction is not
    // fixed.
    static const Index index = indexOf(kRows);
    return index;
}

// Kept apart from table(), so has() and text() do not see page keys, and hasPage() and page() do
// not see the general ones. A row moved from one table to the other has to be asked for through
// the other pair of methods.
const Index& hubPageTable() {
    static const Index index = indexOf(kPageRows);
    return index;
}

// The key's text in the language, or the key itself; then the values put in.
QString arcadeCopyText(const Index& index, bool afrikaans, const QString& key,
                       const ArcadeV3Copy::Values& values) {
    // For an unknown key value() returns a default-constructed pointer, which is null, so a
    // missing row needs no separate contains() call.
    const ui::CopyRow* row = index.value(key);
    // The texts hold characters beyond Latin-1, such as the ellipsis and curly apostrophe, so they
    // are decoded as UTF-8. Falling back to the key keeps a missing text visible and easy to
    // trace, where an empty string would just leave a gap.
    QString out = row ? QString::fromUtf8(afrikaans ? row->afrikaans : row->english) : key;
    // Each name is replaced wherever it occurs in braces: "{sessions} sessions completed ·
    // {minutes} minutes" with sessions 3 and minutes 45 gives "3 sessions completed · 45 minutes".
    // A placeholder without a value stays in the text as written, and a value without a
    // placeholder has no effect. The replacements run one after another over the same string, so a
    // value that itself contains a later name in braces is expanded too.
    for (const auto& [name, value] : values)
        out.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return out;
}

// The index of the skill labels, keyed by the English label. Only skill() reads it, and only for
// Afrikaans, so it is not built until an Afrikaans label is first asked for.
const Index& skillTable() {
    static const Index index = indexOf(kSkillLabels);
    return index;
}

} // namespace

// Gives the general texts only, in table order; the hub page rows and the skill labels are not
// part of it. The reference is to the table itself, so it remains usable after the ArcadeV3Copy
// object is gone.
const std::vector<ui::CopyRow>& ArcadeV3Copy::rows() {
    return kRows;
}

// Tells whether a general text exists, whatever the language. The methods below ask this before
// text(), because text() answers an unknown key with the key and so gives no clear sign that a row
// is missing.
bool ArcadeV3Copy::has(const QString& key) const {
    return table().contains(key);
}

// The language is read from afrikaans_ on each call and nothing is cached per language. Callers
// that may pass an unknown key have to test it with has() first if they want a fallback other than
// the key.
QString ArcadeV3Copy::text(const QString& key, const Values& values) const {
    return arcadeCopyText(table(), afrikaans_, key, values);
}

// The built-in cosmetics have their names in the hub page table, keyed by id, so hasPage() and
// page() are used here, not has() and text().
QString ArcadeV3Copy::cosmeticName(const ArcadeCosmetic& item) const {
    const QString key = QStringLiteral("cosmetic.") + item.id;
    // An item marked serverItem keeps the name it came with, even if its id equals a built-in one,
    // so a local row cannot hide that name. A built-in item without a row also keeps its own name.
    // As && binds tighter than the conditional operator, both conditions must hold for the row to
    // be used.
    return !item.serverItem && hasPage(key) ? page(key) : item.name;
}

// Follows the same rule as cosmeticName, with ".note" added to the key. The two rows are looked up
// separately, so an item with a name row but no note row shows a translated name beside its own
// description.
QString ArcadeV3Copy::cosmeticDescription(const ArcadeCosmetic& item) const {
    const QString key = QStringLiteral("cosmetic.") + item.id + QStringLiteral(".note");
    return !item.serverItem && hasPage(key) ? page(key) : item.description;
}

// The counterpart of has() for the hub page table. A general key such as "home" gives false here
// although text() knows it.
bool ArcadeV3Copy::hasPage(const QString& key) const {
    return hubPageTable().contains(key);
}

// Works like text() on the hub page table, with the same placeholder rule and the same return of
// the key when there is no row. For example "page.discoveriesNote" with count 4 gives "4 badges
// earned through play" in English.
QString ArcadeV3Copy::page(const QString& key, const Values& values) const {
    return arcadeCopyText(hubPageTable(), afrikaans_, key, values);
}

// The row is preferred to the definition's title because it exists in both languages. For the id
// "hangman" the key is "game.hangman", which gives "Quan-dra Words" or, in Afrikaans,
// "Quan-drawoorde".
QString ArcadeV3Copy::game(const ArcadeGameDefinition& definition) const {
    const QString key = QStringLiteral("game.") + definition.id;
    // A game without a row shows its own title, the same one in either language, instead of a bare
    // key. Adding a game therefore works before its texts are written, but it stays untranslated
    // until a row is added.
    return has(key) ? text(key) : definition.title;
}

// Tries three sources in turn: the translated summary row, the activity description in the
// developmental catalogue, and last the game definition's own description. Only the first depends
// on the language; the other two are returned as they stand.
QString ArcadeV3Copy::gameSummary(const ArcadeGameDefinition& definition) const {
    const QString key = QStringLiteral("game.") + definition.id + QStringLiteral(".summary");
    if (has(key))
        return text(key);
    // The repository is asked first because its byId returns a pointer that can be tested, while
    // the catalogue's byId returns a reference and so cannot report an unknown id with null. An id
    // the repository does not know skips the catalogue and goes straight to the definition's
    // description.
    if (ArcadeGameRepository::byId(definition.id)) {
        const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(definition.id);
        // The description is optional, so an activity without one falls through to the last source
        // and the empty optional is not dereferenced.
        if (activity.description)
            return *activity.description;
    }
    return definition.description;
}

// Gives a game's title as it should read under one section heading. The section changes the result
// for a single game; for the others this equals game().
QString ArcadeV3Copy::gameInSection(const ArcadeGameDefinition& definition,
                                    DevelopmentalSection section) const {
    // Under the listening section the spelling game is called "Listen & Spell" and elsewhere
    // "Spelling Bee". Both the id and the section have to match, and the text comes from its own
    // row, "listenSpell", so changing "game.spelling_bee" leaves this title as it was.
    if (definition.id == QLatin1String("spelling_bee") && section == DevelopmentalSection::auditory)
        return text(QStringLiteral("listenSpell"));
    return game(definition);
}

// Skill pack texts use the prefix "set.", not "pack.": the id "memory_booster" leads to
// "set.memory_booster" and "Memory Booster" or "Geheueversterker". A pack without a row keeps its
// own title in both languages.
QString ArcadeV3Copy::pack(const SkillPackDefinition& pack) const {
    const QString key = QStringLiteral("set.") + pack.id;
    return has(key) ? text(key) : pack.title;
}

// The summary has its own row and its own test, so a pack with a translated title but no
// ".summary" row shows its untranslated description. Unlike gameSummary, there is no catalogue
// step in between.
QString ArcadeV3Copy::packSummary(const SkillPackDefinition& pack) const {
    const QString key = QStringLiteral("set.") + pack.id + QStringLiteral(".summary");
    return has(key) ? text(key) : pack.description;
}

// There is no fallback text for a section, so each name that developmentalSectionName returns
// needs a "section." row. Without one the heading would read as the raw key, for example
// "section.memory".
QString ArcadeV3Copy::section(DevelopmentalSection section) const {
    return text(QStringLiteral("section.") + developmentalSectionName(section));
}

// Depends on arcadeCategoryName giving exactly the part after "category." in the table, such as
// "wordProblems" with its capital P. A category without a row would show its key, as there is no
// other text to use.
QString ArcadeV3Copy::category(ArcadeCategory category) const {
    return text(QStringLiteral("category.") + arcadeCategoryName(category));
}

// The argument serves as both key and English text, so a label can be passed straight in without
// first being turned into an id.
QString ArcadeV3Copy::skill(const QString& label) const {
    // English skips the lookup, since the label already is the English text. In Afrikaans "Working
    // memory" gives "Werkgeheue".
    const ui::CopyRow* row = afrikaans_ ? skillTable().value(label) : nullptr;
    // A null row means either English or a label outside the table, and both return the label
    // unchanged, so an unlisted skill appears in English on an Afrikaans screen.
    return row ? QString::fromUtf8(row->afrikaans) : label;
}

// These names form the second half of the "section." keys, so they are identifiers and not display
// text. Renaming one without its row in kRows would make section() return a key instead of a
// heading.
QString developmentalSectionName(DevelopmentalSection section) {
    // Without a default label, compilers that check enum switches can warn when a new section is
    // added but not handled here.
    switch (section) {
    case DevelopmentalSection::language:
        return QStringLiteral("language");
    case DevelopmentalSection::maths:
        return QStringLiteral("maths");
    case DevelopmentalSection::visual:
        return QStringLiteral("visual");
    case DevelopmentalSection::auditory:
        return QStringLiteral("auditory");
    case DevelopmentalSection::memory:
        return QStringLiteral("memory");
    case DevelopmentalSection::attention:
        return QStringLiteral("attention");
    case DevelopmentalSection::reasoning:
        return QStringLiteral("reasoning");
    }
    // Reached only by a value outside the cases above, such as a cast integer. The empty name then
    // makes section() look up "section.", which has no row, so that bare prefix is what it
    // returns.
    return QString();
}

// Hands over all three tables, including the two that rows() leaves out. A table added to this
// file needs its own line here as well, because nothing collects the tables automatically.
void registerArcadeV3Copy(ui::CopyCatalog& catalog) {
    // Each group goes in as a name and the address of its table. The tables have static storage
    // and are constant, so the addresses hold for the rest of the program's run. The catalogue
    // gets the rows themselves and not the hash indexes, so registration neither builds an index
    // nor has to come before the first lookup through ArcadeV3Copy.
    catalog.add({QStringLiteral("arcade_v3"), &kRows});
    catalog.add({QStringLiteral("arcade_skill_labels"), &kSkillLabels});
    catalog.add({QStringLiteral("arcade_hub_pages"), &kPageRows});
}

} // namespace tessaly::arcade
