/*
 * Keeps the family screens' wording in English and Afrikaans and turns an English text into the
 * one to show. Two constant tables feed everything: one pairs English with Afrikaans, the other
 * swaps a parent's English for a child's English. Lookups use hashes built from those tables on
 * first use and kept until the program ends, while the copy catalog gets the same pairs as rows in
 * table order. A child's text passes through the child table first and the Afrikaans table second,
 * so the replacement English must itself be a key in the pair table. A text that is not found
 * comes back unchanged rather than as an error.
 */
#include "app/features/family_core/family_copy_table.h"

#include <QHash>

namespace tessaly::family {
namespace {

// English first: the English text is the key itself.
struct FamilyCopyPair {
    // Lookups compare this text exactly, including case, spaces, the curly apostrophe, the
    // ellipsis character and the middle dot. "You’re all caught up" typed with a straight
    // apostrophe finds no row and stays English in Afrikaans mode. Changing the English here
    // therefore changes the key: callers that pass the old text miss, and so does a row of
    // kFamilyChildWordings that still names it. A long text split over several adjacent literals
    // is joined into one key, so the space at the end of a piece is part of the key.
    const char* english;
    // Placeholders such as {count} must keep the same names here as in the English text, because
    // familyFormat fills them by name after translation; their position is free. In "{count} in
    // stock" and "{count} beskikbaar" the name matches, so both languages get the number. A
    // translated name would stay in the text with its braces. Some rows, such as "Zovu", hold the
    // same text on both sides: familyText would return that text without the row too, but the row
    // also puts it in familyCopyRows.
    const char* afrikaans;
};

// Grouped by screen; the order is kept so that the table reads like the screens.
const FamilyCopyPair kFamilyCopyPairs[] = {
    // The parent's family home: greeting, menu, interface sounds, updates and schedule.
    {"A little progress, every day.", "Elke dag ’n bietjie vordering."},
    {"Hello, {name}", "Hallo, {name}"},
    {"Full schedule", "Volledige skedule"},
    {"More options", "Meer opsies"},
    {"Report a problem", "Rapporteer ’n probleem"},
    {"Turn interface sounds off", "Skakel koppelvlakklanke af"},
    {"Turn interface sounds on", "Skakel koppelvlakklanke aan"},
    {"Couldn’t save sound preference. Try again.",
     "Kon nie die klankvoorkeur stoor nie. Probeer weer."},
    {"Your saved details will appear as they load.",
     "Jou gestoorde besonderhede sal verskyn soos hulle laai."},
    {"Please try again. Your saved learning is safe.",
     "Probeer asseblief weer. Jou gestoorde leerwerk is veilig."},
    {"Updates couldn’t refresh", "Kon nie opdaterings herlaai nie"},
    {"Your players and saved learning are still here. Open updates to try again.",
     "Jou spelers en gestoorde leerwerk is steeds hier. Maak opdaterings oop om weer te probeer."},
    {"Checking for updates…", "Kyk tans vir opdaterings…"},
    {"You’re all caught up", "Jy is op hoogte"},
    {"Schedule couldn’t refresh. Saved times are shown where available.",
     "Kon nie die skedule herlaai nie. Gestoorde tye word gewys waar beskikbaar."},
    {"Getting your upcoming schedule…", "Kry tans jou komende skedule…"},
    {"No centre classes in the next seven days.",
     "Geen sentrumklasse in die volgende sewe dae nie."},
    {"Try again", "Probeer weer"},

    // The child's wording of the learning story.
    {"Your learning galaxy", "Jou leersterrestelsel"},
    {"My learning galaxy", "My leersterrestelsel"},
    {"Every round is a new adventure. Explore your games and choose what to try next.",
     "Elke rondte is ’n nuwe avontuur. Verken jou speletjies en kies wat jy volgende wil probeer."},
    {"Your practice galaxy", "Jou oefensterrestelsel"},
    {"Tap a colour or skill to explore your games.",
     "Tik op ’n kleur of vaardigheid om jou speletjies te verken."},
    {"Your galaxy is ready to explore.", "Jou sterrestelsel is gereed om te verken."},
    {"Your finished games will appear here. Try another time range or play an adventure.",
     "Jou voltooide speletjies sal hier verskyn. Probeer ’n ander tydperk of speel ’n avontuur."},
    {"Look what you’ve been practising", "Kyk wat jy geoefen het"},
    {"Each round adds to your story. Keep exploring at your own pace.",
     "Elke rondte dra tot jou verhaal by. Verken verder teen jou eie pas."},
    {"Your rounds · your discoveries · your next adventure",
     "Jou rondtes · jou ontdekkings · jou volgende avontuur"},
    {"Try this next", "Probeer dit volgende"},
    {"Explore your rounds", "Verken jou rondtes"},
    {"Take a break if you need one. Try this level again and ask your grown-up for help with a "
     "tricky part.",
     "Rus ’n bietjie as jy wil. Probeer hierdie vlak weer en vra jou grootmens om met ’n moeilike "
     "deel te help."},
    {"Nice effort! Tell your grown-up how you worked it out. Try this level again to practise your "
     "strategy.",
     "Mooi probeer! Vertel jou grootmens hoe jy dit uitgewerk het. Probeer hierdie vlak weer om "
     "jou plan te oefen."},
    {"Try another round at this level. Can you explain how you worked out one answer?",
     "Probeer nog ’n rondte op hierdie vlak. Kan jy verduidelik hoe jy een antwoord uitgewerk "
     "het?"},
    {"These are your practice rounds. They help you explore what to try next.",
     "Dit is jou oefenrondtes. Hulle help jou besluit wat om volgende te probeer."},
    {"Your story is growing", "Jou verhaal groei"},
    {"Each slice counts your practice rounds. It is not a school mark.",
     "Elke skyf tel jou oefenrondtes. Dit is nie ’n skoolpunt nie."},

    // The child's learning, missions and Razur entry points.
    {"Tap a colour. Explore your games, rounds and discoveries.",
     "Tik op ’n kleur. Verken jou speletjies, rondtes en ontdekkings."},
    {"My learning missions", "My leermissies"},
    {"Missions from your centre", "Missies van jou sentrum"},
    {"Your centre lesson", "Jou sentrumles"},
    {"Your teacher or therapist chose these games for you. Try the rounds at your own pace.",
     "Jou onderwyser of terapeut het hierdie speletjies vir jou gekies. Probeer die rondtes teen "
     "jou eie pas."},
    {"No centre game missions yet. You can still explore your favourite games.",
     "Nog geen sentrumspeletjiemissies nie. Jy kan steeds jou gunstelingspeletjies verken."},
    {"Mission rounds completed", "Missierondtes voltooi"},
    {"Play, practise and collect your usual game rewards.",
     "Speel, oefen en versamel jou gewone speletjiebelonings."},
    {"Razur & XP discoveries", "Razur- en XP-ontdekkings"},
    {"Choose your own adventure", "Kies jou eie avontuur"},
    {"These are ideas to explore. You choose what to play.",
     "Dit is idees om te verken. Jy kies wat jy speel."},
    {"See what you practised and choose your next step.",
     "Kyk wat jy geoefen het en kies jou volgende stap."},
    {"Existing family missions", "Bestaande gesinsmissies"},
    {"Existing family rewards", "Bestaande gesinsbelonings"},
    {"Existing family rewards and Zovu balance", "Bestaande gesinsbelonings en Zovu-saldo"},
    {"Your saved family rewards are still here.", "Jou gestoorde gesinsbelonings is steeds hier."},
    {"Your saved Zovu purchases and requests", "Jou gestoorde Zovu-aankope en -versoeke"},
    {"Your practice choice · play at your own pace", "Jou oefenkeuse · speel teen jou eie pas"},
    {"Your saved practice pick · choose your own pace",
     "Jou gestoorde oefenkeuse · kies jou eie pas"},
    {"No centre missions yet", "Nog geen sentrummissies nie"},
    {"You can explore games while your grown-up connects a Vadevera Varuv.",
     "Jy kan speletjies verken terwyl jou grootmens ’n Leerwêreld koppel."},
    {"From your centre · plus your own practice choices",
     "Van jou sentrum · plus jou eie oefenkeuses"},
    {"That adventure could not open. Try again when you are ready.",
     "Daardie avontuur kon nie oopmaak nie. Probeer weer wanneer jy gereed is."},
    {"Your saved practice picks", "Jou gestoorde oefenkeuses"},
    {"Optional practice picked with your grown-up. You can also choose any game.",
     "Opsionele oefening wat jy saam met jou grootmens gekies het. Jy kan ook enige speletjie "
     "kies."},
    {"Play, discover and choose rewards with your Razur.",
     "Speel, ontdek en kies belonings met jou Razur."},

    // The parents' learning story and learning plan.
    {"Progress", "Vordering"},
    {"Choose the current child to explore their progress.",
     "Kies die huidige kind om sy of haar vordering te verken."},
    {"Other recorded practice", "Ander aangetekende oefening"},
    {"Explore your learning story", "Verken jou leerverhaal"},
    {"What these games practise", "Wat hierdie speletjies oefen"},
    {"What changed · what it means · what to try",
     "Wat het verander · wat dit beteken · wat om te probeer"},
    {"These are recorded game results. School marks and formal assessments have their own records.",
     "Dit is aangetekende speletjieresultate. Skoolpunte en formele assesserings het hul eie "
     "rekords."},
    {"Small steps. A bigger picture.", "Klein treetjies. ’n Groter prentjie."},
    {"See what your child explored, notice changes and choose a useful next step.",
     "Kyk wat jou kind verken het, merk veranderinge op en kies ’n nuttige volgende stap."},
    {"Active days", "Aktiewe dae"},
    {"Showing your last received results while refreshing.",
     "Wys jou jongste ontvangde resultate terwyl dit herlaai."},
    {"Their practice mix", "Hul oefenmengsel"},
    {"Where recorded practice went. Tap a colour or skill to explore.",
     "Waarheen aangetekende oefening gegaan het. Tik op ’n kleur of vaardigheid om te verken."},
    {"Every learning story starts somewhere.", "Elke leerverhaal begin êrens."},
    {"No practice results in this view yet. Try another period or explore the game history.",
     "Nog geen oefenresultate in hierdie aansig nie. Probeer ’n ander tydperk of verken die "
     "speletjiegeskiedenis."},
    {"{skill}: {count} rounds. Explore results.", "{skill}: {count} rondtes. Verken resultate."},
    {"The slices show practice counts, not strengths, weaknesses or school grades.",
     "Die skywe wys oefentellings, nie sterk punte, swak punte of skoolpunte nie."},
    {"This view contains the latest 50 received records. Earlier activity may be missing.",
     "Hierdie aansig bevat die jongste 50 ontvangde rekords. Vroeër aktiwiteit kan ontbreek."},
    {"What’s changing?", "Wat verander?"},
    {"A few comparable rounds will help show changes. There is no score to guess.",
     "’n Paar vergelykbare rondtes sal help om veranderinge te wys. Daar is geen telling om te "
     "raai nie."},
    {"Building a clearer picture", "Bou ’n duideliker prentjie"},
    {"{change} percentage points across matching rounds",
     "{change} persentasiepunte oor ooreenstemmende rondtes"},
    {"Explore the results and next step", "Verken die resultate en volgende stap"},
    {"All results & device history", "Alle resultate en toestelgeskiedenis"},
    {"Games in this area practise reading, words and language. Explore each game at its recorded "
     "level and language.",
     "Speletjies in hierdie area oefen lees, woorde en taal. Verken elke speletjie op sy "
     "aangetekende vlak en taal."},
    {"Games in this area practise numbers and mathematical thinking. Look at the same level before "
     "comparing results.",
     "Speletjies in hierdie area oefen getalle en wiskundige denke. Kyk na dieselfde vlak voordat "
     "jy resultate vergelyk."},
    {"Games in this area practise noticing and matching visual details. Game results describe "
     "these activities, not eyesight.",
     "Speletjies in hierdie area oefen om visuele besonderhede raak te sien en te pas. "
     "Speletjieresultate beskryf hierdie aktiwiteite, nie sig nie."},
    {"Games in this area practise listening and responding to sounds or spoken information.",
     "Speletjies in hierdie area oefen luister en reageer op klanke of gesproke inligting."},
    {"Games in this area practise remembering information and following an order.",
     "Speletjies in hierdie area oefen om inligting te onthou en ’n volgorde te volg."},
    {"Games in this area practise following rules and choosing a response. These results are not a "
     "diagnosis.",
     "Speletjies in hierdie area oefen om reëls te volg en ’n antwoord te kies. Hierdie resultate "
     "is nie ’n diagnose nie."},
    {"Games in this area practise spotting patterns and working through a problem.",
     "Speletjies in hierdie area oefen om patrone raak te sien en ’n probleem deur te werk."},
    {"Reports, marks, symbols and observations — alongside their game progress.",
     "Rapporte, punte, simbole en waarnemings — langs hul speletjievordering."},
    {"Your game results could not refresh. Your other learning tools are still available.",
     "Jou speletjieresultate kon nie herlaai nie. Jou ander leerhulpmiddels is steeds beskikbaar."},
    {"Choose the next adventure", "Kies die volgende avontuur"},
    {"Explore suggested practice or choose a favourite game.",
     "Verken voorgestelde oefening of kies ’n gunstelingspeletjie."},
    {"From your Vadevera Varuv", "Van jou Leerwêreld"},
    {"Centre lessons and games deliberately assigned by your teacher or therapist.",
     "Sentrumlesse en speletjies wat jou onderwyser of terapeut doelbewus toegeken het."},
    {"A little practice, a new discovery.", "’n Bietjie oefening, ’n nuwe ontdekking."},
    {"These are optional suggestions based on recorded play on this device. You choose what fits "
     "today.",
     "Dit is opsionele voorstelle gebaseer op aangetekende spel op hierdie toestel. Jy kies wat "
     "vandag pas."},
    {"Your saved practice choices", "Jou gestoorde oefenkeuses"},
    {"This is work a teacher or therapist has sent. Playing a game on your own does not create an "
     "assignment.",
     "Dit is werk wat ’n onderwyser of terapeut gestuur het. Om self ’n speletjie te speel, skep "
     "nie ’n opdrag nie."},
    {"Centre lessons, reports & schedule", "Sentrumlesse, verslae en skedule"},
    {"Open the work and updates shared by your linked Vadevera Varuv.",
     "Maak die werk en opdaterings oop wat jou gekoppelde Leerwêreld gedeel het."},
    {"Open your Vadevera Varuv from your child’s profile for centre lessons, reports and lesson "
     "times.",
     "Maak jou Leerwêreld oop vanaf jou kind se profiel vir sentrumlesse, verslae en lestye."},
    {"Practice next", "Oefen volgende"},
    {"Games your centre assigned", "Speletjies wat jou sentrum toegeken het"},
    {"Each assignment names who sent it, the game and the rounds to complete. Results appear after "
     "matching play is recorded.",
     "Elke opdrag noem wie dit gestuur het, die speletjie en die rondtes om te voltooi. Resultate "
     "verskyn nadat ooreenstemmende spel aangeteken is."},

    // Child cards and their actions on the parent's family home.
    {"Every child. Their own learning story.", "Elke kind. Hul eie leerverhaal."},
    {"Choose a child to explore progress, understand their practice and see what comes next.",
     "Kies ’n kind om vordering te verken, hul oefening te verstaan en te sien wat volgende kom."},
    {"A new centre lesson is ready", "’n Nuwe sentrumles is gereed"},
    {"Explore progress", "Verken vordering"},
    {"Profile & learning worlds", "Profiel en leerwêrelde"},
    {"Their practice mix, changes and next steps",
     "Hul oefenmengsel, veranderinge en volgende stappe"},
    {"Player connections & devices", "Spelerkoppelings en toestelle"},
    {"Manage existing family links and connected devices.",
     "Bestuur bestaande gesinskakels en gekoppelde toestelle."},
    {"Opening learning plan…", "Maak tans leerplan oop…"},
    {"Choose the family for this learning plan", "Kies die gesin vir hierdie leerplan"},
    {"Grade / group", "Graad / groep"},
    {"School / preschool progress", "Skool- / voorskoolse vordering"},
    {"School & preschool", "Skool en voorskool"},
    {"Reports, marks, symbols and observations", "Rapporte, punte, simbole en waarnemings"},
    {"Reports, marks, symbols and developmental observations.",
     "Rapporte, punte, simbole en ontwikkelingswaarnemings."},
    {"Add school reports, marks, symbols and preschool observations.",
     "Voeg skoolrapporte, punte, simbole en voorskoolse waarnemings by."},
    {"Their learning story, at every stage.", "Hul leerverhaal, in elke fase."},

    // School and preschool records.
    {"Keep original school marks, symbols, report files and preschool observations together. "
     "Tessaly practice and formal assessments stay separate.",
     "Hou oorspronklike skoolpunte, simbole, rapportlêers en voorskoolse waarnemings bymekaar. "
     "Tessaly-oefening en formele assesserings bly apart."},
    {"Add marks, symbols or report", "Voeg punte, simbole of ’n rapport by"},
    {"Parent-entered evidence", "Bewyse deur die ouer ingevoer"},
    {"No Vadevera Varuv link is needed to keep records. Currently authorised staff at linked "
     "Learning Worlds can view saved records to support your child.",
     "Jy het geen Leerwêreld-skakel nodig om rekords te hou nie. Personeel wat tans gemagtig is by "
     "gekoppelde Leerwêrelde kan gestoorde rekords sien om jou kind te ondersteun."},
    {"Read-only school evidence shared by the family. Review the original context with the parent "
     "before planning support.",
     "Skoolbewyse wat die gesin gedeel het, slegs om te lees. Hersien die oorspronklike konteks "
     "saam met die ouer voordat jy ondersteuning beplan."},
    {"Your access changed. Reopen this child’s profile.",
     "Jou toegang het verander. Maak hierdie kind se profiel weer oop."},
    {"School uploads need the service update. You can prepare a private draft on this device; it "
     "is not shared yet.",
     "Skooloplaaisels het die diensopdatering nodig. Jy kan ’n private konsep op hierdie toestel "
     "voorberei; dit is nog nie gedeel nie."},
    {"This record changed. Refresh to review it; the original pending request is retained.",
     "Hierdie rekord het verander. Herlaai om dit te hersien; die oorspronklike hangende versoek "
     "word behou."},
    {"The saved file or response could not be verified. Keep your original report and try again.",
     "Die gestoorde lêer of antwoord kon nie geverifieer word nie. Hou jou oorspronklike rapport "
     "en probeer weer."},
    {"Could not save or refresh right now. Any confirmed records shown are from the last refresh. "
     "Check your connection and available storage.",
     "Kon nie nou stoor of herlaai nie. Enige bevestigde rekords wat gewys word, kom van die "
     "laaste herlaai. Gaan jou verbinding en beskikbare berging na."},
    {"Retry refresh", "Probeer weer herlaai"},
    {"Saved on this device · awaiting confirmation",
     "Op hierdie toestel gestoor · wag vir bevestiging"},
    {"Archive record", "Argiveer rekord"},
    {"Retry sends the same record and file. It does not create another copy.",
     "’n Herpoging stuur dieselfde rekord en lêer. Dit skep nie nog ’n kopie nie."},
    {"Retry saving", "Probeer weer stoor"},
    {"Remove local draft", "Verwyder plaaslike konsep"},
    {"Remove this local draft? Any server record already received will remain.",
     "Verwyder hierdie plaaslike konsep? Enige bedienerrekord wat reeds ontvang is, sal bly."},
    {"Progress in context", "Vordering in konteks"},
    {"Compare the same school, stage, grade, language, subject and scale. Symbols and observations "
     "keep their original meaning. These records do not prove a diagnosis or a game’s effect.",
     "Vergelyk dieselfde skool, fase, graad, taal, vak en skaal. Simbole en waarnemings behou hul "
     "oorspronklike betekenis. Hierdie rekords bewys nie ’n diagnose of ’n speletjie se effek "
     "nie."},
    {"More records are available. Load them before treating this view as a complete history.",
     "Meer rekords is beskikbaar. Laai hulle voordat jy hierdie aansig as ’n volledige geskiedenis "
     "beskou."},
    {"Start with one report or observation. Add another period later to see comparable changes.",
     "Begin met een rapport of waarneming. Voeg later nog ’n tydperk by om vergelykbare "
     "veranderinge te sien."},
    {"Records & reports", "Rekords en rapporte"},
    {"Include archived & corrected", "Sluit geargiveerde en gekorrigeerde in"},
    {"Preschool", "Voorskool"},
    {"School", "Skool"},
    {"Corrected · retained in history", "Gekorrigeer · in geskiedenis behou"},
    {"Archived", "Geargiveer"},
    {"File not uploaded yet", "Lêer nog nie opgelaai nie"},
    {"Saved & available to authorised Learning Worlds",
     "Gestoor en beskikbaar vir gemagtigde Leerwêrelde"},
    {"Open original report", "Maak oorspronklike rapport oop"},
    {"Correct record", "Korrigeer rekord"},
    {"Archive", "Argiveer"},
    {"Archive this record? It stays in family history and leaves the shared progress view.",
     "Argiveer hierdie rekord? Dit bly in die gesinsgeskiedenis en verlaat die gedeelde "
     "vorderingsaansig."},
    {"Load more records", "Laai meer rekords"},
    {"{change} percentage points since the previous dated record.",
     "{change} persentasiepunte sedert die vorige gedateerde rekord."},
    {"{change} marks since the previous dated record on the same total.",
     "{change} punte sedert die vorige gedateerde rekord met dieselfde totaal."},
    {"Showing the latest eight entries in this context. All originals remain in Records & reports.",
     "Wys die jongste agt inskrywings in hierdie konteks. Alle oorspronklikes bly in Rekords en "
     "rapporte."},
    {"Add another comparable dated record and discuss observations with your child’s teacher.",
     "Voeg nog ’n vergelykbare gedateerde rekord by en bespreek waarnemings met jou kind se "
     "onderwyser."},
    {"A lower recorded mark is a prompt to review the report and ask which topic needs support. "
     "Choose targeted practice together.",
     "’n Laer aangetekende punt is ’n aansporing om die rapport te hersien en te vra watter "
     "onderwerp ondersteuning nodig het. Kies saam doelgerigte oefening."},
    {"Celebrate the recorded improvement. Ask which strategies helped, then agree on the next "
     "practice focus.",
     "Vier die aangetekende verbetering. Vra watter strategieë gehelp het, en stem dan saam oor "
     "die volgende oefenfokus."},
    {"The recorded mark is unchanged. Use the teacher’s notes to decide what to practise next.",
     "Die aangetekende punt is onveranderd. Gebruik die onderwyser se notas om te besluit wat om "
     "volgende te oefen."},
    {"Add school / preschool record", "Voeg skool- / voorskoolrekord by"},
    {"Correct school / preschool record", "Korrigeer skool- / voorskoolrekord"},
    {"1 · Set the context", "1 · Stel die konteks"},
    {"Learning stage", "Leerfase"},
    {"Record title", "Rekordtitel"},
    {"School / preschool (optional)", "Skool / voorskool (opsioneel)"},
    {"Grade / group (optional)", "Graad / groep (opsioneel)"},
    {"Report language", "Rapporttaal"},
    {"Term / reporting period", "Kwartaal / rapporteringstydperk"},
    {"Report date (YYYY-MM-DD)", "Rapportdatum (JJJJ-MM-DD)"},
    {"Curriculum / assessment context (optional)", "Kurrikulum- / assesseringskonteks (opsioneel)"},
    {"2 · Attach the original report", "2 · Heg die oorspronklike rapport aan"},
    {"PDF or photo · up to 10 MB. Enter marks below as shown on the report; file text is not "
     "extracted automatically.",
     "PDF of foto · tot 10 MB. Voer punte hieronder in soos op die rapport; teks in die lêer word "
     "nie outomaties uitgehaal nie."},
    {"PDF or photo · up to 10 MB. On iPhone and Mac, marks are read automatically on this device. "
     "Review them, then save to update progress graphs.",
     "PDF of foto · tot 10 MB. Op iPhone en Mac word punte outomaties op hierdie toestel gelees. "
     "Hersien hulle en stoor dan om vorderingsgrafieke by te werk."},
    {"Reviewed marks added. Check the report date, reporting period and any symbol scales before "
     "saving.",
     "Hersiene punte bygevoeg. Gaan die rapportdatum, rapporteringstydperk en enige simboolskale "
     "na voordat jy stoor."},
    {"Choosing file…", "Kies tans lêer…"},
    {"Choose report or photo", "Kies rapport of foto"},
    {"Remove file", "Verwyder lêer"},
    {"The original report remains with the earlier record. Attach a file here if this correction "
     "has its own report.",
     "Die oorspronklike rapport bly by die vroeëre rekord. Heg hier ’n lêer aan as hierdie "
     "korreksie sy eie rapport het."},
    {"3 · Add marks, symbols or observations", "3 · Voeg punte, simbole of waarnemings by"},
    {"Use the school’s scale. Preschool observations can describe progress without a mark.",
     "Gebruik die skool se skaal. Voorskoolse waarnemings kan vordering sonder ’n punt beskryf."},
    {"Development area / skill", "Ontwikkelingsarea / vaardigheid"},
    {"Subject", "Vak"},
    {"Record type", "Rekordsoort"},
    {"Percentage", "Persentasie"},
    {"Mark out of a total", "Punt uit ’n totaal"},
    {"School symbol", "Skoolsimbool"},
    {"Preschool observation", "Voorskoolse waarneming"},
    {"Observation", "Waarneming"},
    {"Not yet observed", "Nog nie waargeneem nie"},
    {"Developing with practice", "Ontwikkel met oefening"},
    {"Consistently observed", "Deurlopend waargeneem"},
    {"not-yet", "Nog nie waargeneem nie"},
    {"practising", "Ontwikkel met oefening"},
    {"consistent", "Deurlopend waargeneem"},
    {"Symbol exactly as reported", "Simbool presies soos gerapporteer"},
    {"Mark", "Punt"},
    {"Out of", "Uit"},
    {"Scale / what these labels mean", "Skaal / wat hierdie etikette beteken"},
    {"Teacher / parent notes (optional)", "Onderwyser- / ouernotas (opsioneel)"},
    {"Remove entry", "Verwyder inskrywing"},
    {"Add subject or observation", "Voeg vak of waarneming by"},
    {"Overall notes / next steps (optional)", "Algemene notas / volgende stappe (opsioneel)"},
    {"Saved records are visible to currently authorised staff at linked Learning Worlds. "
     "Independent children can keep records too. No XP or Razur is changed.",
     "Gestoorde rekords is sigbaar vir personeel wat tans gemagtig is by gekoppelde Leerwêrelde. "
     "Onafhanklike kinders kan ook rekords hou. Geen XP of Razur word verander nie."},
    {"Saving…", "Stoor tans…"},
    {"Save record & upload report", "Stoor rekord en laai rapport op"},
    {"Required", "Verpligtend"},
    {"Parent observations", "Ouerwaarnemings"},
    {"Choose a PDF, PNG or JPEG up to 10 MB.", "Kies ’n PDF, PNG of JPEG van tot 10 MB."},
    {"Could not preserve this draft. Check available device storage and try again.",
     "Kon nie hierdie konsep bewaar nie. Gaan beskikbare toestelberging na en probeer weer."},
    {"Check the date, subject names, marks, symbols and scales. Add at least one entry or a "
     "report.",
     "Gaan die datum, vakname, punte, simbole en skale na. Voeg minstens een inskrywing of ’n "
     "rapport by."},
    {"The report image could not be opened.", "Die rapportbeeld kon nie oopgemaak word nie."},
    {"The file could not open. Reconnect and refresh access.",
     "Die lêer kon nie oopmaak nie. Koppel weer en herlaai toegang."},

    // The learning progress panel and the guidance shared with a centre.
    {"Your learning picture", "Jou leerprentjie"},
    {"Notice the effort. Understand the progress. Choose what comes next.",
     "Sien die moeite raak. Verstaan die vordering. Kies wat volgende kom."},
    {"7 days", "7 dae"},
    {"30 days", "30 dae"},
    {"Recent 50", "Onlangse 50"},
    {"Practice rounds", "Oefenrondtes"},
    {"Days with practice", "Dae met oefening"},
    {"Games explored", "Speletjies verken"},
    {"Synced Arcade activity only. This is not a school grade or a formal assessment.",
     "Slegs gesinkroniseerde Arcade-aktiwiteit. Dit is nie ’n skoolpunt of ’n formele assessering "
     "nie."},
    {"Latest activity: {date}", "Jongste aktiwiteit: {date}"},
    {"Showing previously received results while refresh is unavailable or in progress.",
     "Wys voorheen ontvangde resultate terwyl herlaai onbeskikbaar of aan die gang is."},
    {"Only the latest 50 synced records are available here. Period totals may be incomplete.",
     "Slegs die jongste 50 gesinkroniseerde rekords is hier beskikbaar. Tydperktotale kan "
     "onvolledig wees."},
    {"Some records could not be compared safely and were left out of this summary.",
     "Sommige rekords kon nie veilig vergelyk word nie en is uit hierdie opsomming gelaat."},
    {"A fresh page in the learning story", "’n Nuwe bladsy in die leerverhaal"},
    {"No synced activity in this period. Try Recent 50, or open device history. Missing records do "
     "not mean no learning happened.",
     "Geen gesinkroniseerde aktiwiteit in hierdie tydperk nie. Probeer Onlangse 50, of maak "
     "toestelgeskiedenis oop. Ontbrekende rekords beteken nie dat geen leer plaasgevind het nie."},
    {"Small steps this week", "Klein treetjies hierdie week"},
    {"Recorded practice rounds per day · last 7 days",
     "Aangetekende oefenrondtes per dag · laaste 7 dae"},
    {"Skills explored", "Vaardighede verken"},
    {"Activity counts show what was practised, not how strong or weak a skill is.",
     "Aktiwiteitstellings wys wat geoefen is, nie hoe sterk of swak ’n vaardigheid is nie."},
    {"All skills", "Alle vaardighede"},
    {"Reading & Language", "Lees en taal"},
    {"Numbers & Maths", "Getalle en wiskunde"},
    {"Visual Skills", "Visuele vaardighede"},
    {"Listening & Auditory", "Luister en ouditief"},
    {"Memory & Sequencing", "Geheue en volgorde"},
    {"Attention & Self-Regulation", "Aandag en selfregulering"},
    {"Patterns & Reasoning", "Patrone en redenering"},
    {"Progress you can explain", "Vordering wat jy kan verduidelik"},
    {"Each comparison keeps the same game, language, level, content, measurement and number of "
     "attempts. Adaptive rounds stay separate.",
     "Elke vergelyking hou dieselfde speletjie, taal, vlak, inhoud, meting en aantal pogings. "
     "Aanpasbare rondtes bly apart."},
    {"No practice evidence for this selection yet. This is an invitation to explore, not a "
     "learning gap.",
     "Nog geen oefenbewyse vir hierdie keuse nie. Dit is ’n uitnodiging om te verken, nie ’n "
     "leergaping nie."},
    {"{count} recorded checks", "{count} aangetekende kontroles"},
    {"Checks keep their own protocols. They are not mixed into practice trends or school marks.",
     "Kontroles hou hul eie protokolle. Hulle word nie met oefentendense of skoolpunte gemeng "
     "nie."},
    {"Explore all results and device history", "Verken alle resultate en toestelgeskiedenis"},
    {"{date}: {count} practice rounds", "{date}: {count} oefenrondtes"},
    {"{count} recorded rounds", "{count} aangetekende rondtes"},
    {"Building a picture", "Bou ’n prentjie"},
    {"Recent accuracy is higher", "Onlangse akkuraatheid is hoër"},
    {"Recent accuracy is lower", "Onlangse akkuraatheid is laer"},
    {"Recent accuracy is similar", "Onlangse akkuraatheid is soortgelyk"},
    {"Accuracy across up to three latest matching rounds.",
     "Akkuraatheid oor tot drie jongste ooreenstemmende rondtes."},
    {"Adaptive or unverified mode: no comparable trend.",
     "Aanpasbare of ongeverifieerde modus: geen vergelykbare tendens nie."},
    {"{change} percentage points: latest 3 rounds compared with the previous 3.",
     "{change} persentasiepunte: jongste 3 rondtes vergeleke met die vorige 3."},
    {"A trend needs six comparable fixed rounds. One great or difficult round is only one "
     "observation.",
     "’n Tendens het ses vergelykbare vaste rondtes nodig. Een uitstekende of moeilike rondte is "
     "net een waarneming."},
    {"Matching rounds · oldest to newest · accuracy 0–100%",
     "Ooreenstemmende rondtes · oudste tot nuutste · akkuraatheid 0–100%"},
    {"A useful next step", "’n Nuttige volgende stap"},
    {"Try the same level again when your child is rested. Ask which part felt tricky; discuss "
     "repeated difficulty with your learning provider.",
     "Probeer weer dieselfde vlak wanneer jou kind uitgerus is. Vra watter deel moeilik gevoel "
     "het; bespreek herhaalde probleme met jou leerverskaffer."},
    {"Celebrate the effort and ask your child to explain their strategy. Keep practising at this "
     "level; a higher level remains a deliberate choice.",
     "Vier die moeite en vra jou kind om sy of haar strategie te verduidelik. Oefen verder op "
     "hierdie vlak; ’n hoër vlak bly ’n doelbewuste keuse."},
    {"Keep the next round at the same level and language to build a clearer comparison. Ask your "
     "child to explain one answer.",
     "Hou die volgende rondte op dieselfde vlak en taal om ’n duideliker vergelyking te bou. Vra "
     "jou kind om een antwoord te verduidelik."},
    {"Practise this level", "Oefen hierdie vlak"},
    {"See the evidence", "Sien die bewyse"},
    {"Content", "Inhoud"},
    {"Measurement", "Meting"},
    {"Individual answers and assistance are not recorded in this format. Repeated content may "
     "affect accuracy.",
     "Individuele antwoorde en hulp word nie in hierdie formaat aangeteken nie. Herhaalde inhoud "
     "kan akkuraatheid beïnvloed."},
    {"{date}: {value}% accuracy", "{date}: {value}% akkuraatheid"},
    {"{count} incorrect", "{count} verkeerd"},
    {"{seconds} seconds recorded", "{seconds} sekondes aangeteken"},
    {"Median response: {ms} ms", "Mediaanrespons: {ms} ms"},
    {"Results could not refresh. Your learning choices are still available; retry to see synced "
     "progress.",
     "Resultate kon nie herlaai nie. Jou leerkeuses is steeds beskikbaar; probeer weer om "
     "gesinkroniseerde vordering te sien."},
    {"Retry results", "Probeer resultate weer"},
    {"Refresh results", "Herlaai resultate"},
    {"Share guidance with your linked Centre", "Deel leiding met jou gekoppelde sentrum"},
    {"Educational activity observations only. You can turn sharing off.",
     "Slegs waarnemings van opvoedkundige aktiwiteite. Jy kan deel afskakel."},
    {"No shared guidance yet", "Nog geen gedeelde leiding nie"},
    {"The parent can share this learner’s Tessaly practice observations.",
     "Die ouer kan hierdie leerder se Tessaly-oefenwaarnemings deel."},
    {"This activity needs an app update.",
     "Hierdie aktiwiteit het ’n toepassingsopdatering nodig."},

    // Learning plan sections and assigned Arcade practice.
    {"Your children’s learning", "Jou kinders se leerwerk"},
    {"Learning plan", "Leerplan"},
    {"Learn, explore and grow with Razur and XP.", "Leer, verken en groei met Razur en XP."},
    {"Assigned work, recommended practice and recent activity.",
     "Toegekende werk, aanbevole oefening en onlangse aktiwiteit."},
    {"Recent results", "Onlangse resultate"},
    {"See practice observations and comparable progress.",
     "Sien oefenwaarnemings en vergelykbare vordering."},
    {"Explore games", "Verken speletjies"},
    {"Choose freely in Daveve Dezodo.", "Kies vrylik in Daveve Dezodo."},
    {"Razur & XP", "Razur en XP"},
    {"Your Razur store, achievements and discoveries.",
     "Jou Razur-winkel, prestasies en ontdekkings."},
    {"From your centre", "Van jou sentrum"},
    {"Assigned learning", "Toegekende leerwerk"},
    {"Open your centre lesson, reports and schedule.",
     "Maak jou sentrumles, verslae en skedule oop."},
    {"Recommended practice", "Aanbevole oefening"},
    {"Explore this skill at your own step", "Verken hierdie vaardigheid teen jou eie tempo"},
    {"Optional exploration based on activity recorded on this device. These are not assessments or "
     "assigned tasks.",
     "Opsionele verkenning gebaseer op aktiwiteit wat op hierdie toestel aangeteken is. Dit is nie "
     "assesserings of toegekende take nie."},
    {"Parent-selected practice", "Oefening deur die ouer gekies"},
    {"Saved family choices. These are separate from automated suggestions and centre assignments.",
     "Gestoorde gesinskeuses. Dit is apart van outomatiese voorstelle en sentrumopdragte."},
    {"Detailed results", "Gedetailleerde resultate"},
    {"Device history and synced observations, kept separate from formal assessments.",
     "Toestelgeskiedenis en gesinkroniseerde waarnemings, apart gehou van formele assesserings."},
    {"Normal game rewards stay the same. XP is progress, not spending money.",
     "Gewone speletjiebelonings bly dieselfde. XP is vordering, nie sakgeld nie."},
    {"Existing family missions and rewards", "Bestaande gesinsmissies en -belonings"},
    {"Assigned Arcade practice", "Toegekende Arcade-oefening"},
    {"Refresh assignments", "Herlaai opdragte"},
    {"Assign practice", "Ken oefening toe"},
    {"Assigned practice", "Toegekende oefening"},
    {"Assignment title", "Opdragtitel"},
    {"Game", "Speletjie"},
    {"Level", "Vlak"},
    {"Language", "Taal"},
    {"Completed rounds", "Voltooide rondtes"},
    {"Message (optional)", "Boodskap (opsioneel)"},
    {"Add due date (optional)", "Voeg sperdatum by (opsioneel)"},
    {"Remove due date", "Verwyder sperdatum"},
    {"Preview assignment", "Voorskou opdrag"},
    {"Preview", "Voorskou"},
    {"Edit", "Wysig"},
    {"Close", "Maak toe"},
    {"Due", "Sperdatum"},
    {"rounds", "rondtes"},
    {"correct", "reg"},
    {"assigned", "toegeken"},
    {"completed", "voltooi"},
    {"cancelled", "gekanselleer"},
    {"Play assigned game", "Speel toegekende speletjie"},
    {"View results", "Bekyk resultate"},
    {"Cancel assignment", "Kanselleer opdrag"},
    {"Cancel this assignment?", "Kanselleer hierdie opdrag?"},
    {"Keep", "Hou"},
    {"Retry saved assignment", "Probeer gestoorde opdrag weer"},
    {"Showing recent assignments. Earlier records are preserved.",
     "Onlangse opdragte word gewys. Vroeëre rekords bly bewaar."},
    {"Your account changed. Reopen this player.",
     "Jou rekening het verander. Maak hierdie speler weer oop."},
    {"Centre Arcade assignments need the service update. Existing centre lessons remain "
     "available.",
     "Sentrum se Arcade-opdragte het die diensopdatering nodig. Bestaande sentrumlesse bly "
     "beskikbaar."},
    {"Learning assignments are not available to this account.",
     "Leeropdragte is nie vir hierdie rekening beskikbaar nie."},
    {"Could not refresh assigned practice. Try again when connected.",
     "Kon nie toegekende oefening herlaai nie. Probeer weer wanneer jy gekoppel is."},
    {"Assignment not confirmed. Retry the saved request; do not create a second copy.",
     "Opdrag nie bevestig nie. Probeer die gestoorde versoek weer; moenie ’n tweede kopie skep "
     "nie."},
    {"The centre service refused this assignment. Refresh to see the current list.",
     "Die sentrumdiens het hierdie opdrag geweier. Herlaai om die huidige lys te sien."},
    {"No assigned Arcade practice yet. You can still explore games.",
     "Nog geen toegekende Arcade-oefening nie. Jy kan steeds speletjies verken."},
    {"Ask the parent to enable Arcade guidance sharing in Synced activity.",
     "Vra die ouer om die deel van Arcade-leiding aan te skakel in Gesinkroniseerde aktiwiteit."},
    {"Normal game rewards only. No extra XP or Razur for completing the assignment.",
     "Slegs gewone speletjiebelonings. Geen ekstra XP of Razur vir die voltooiing van die opdrag "
     "nie."},
    {"Only matching completed practice after assignment counts. Normal game rewards stay "
     "unchanged.",
     "Slegs ooreenstemmende voltooide oefening ná die toekenning tel. Gewone speletjiebelonings "
     "bly onveranderd."},

    // Calendar, schedule and Kid Mode home labels, mission kinds, the Zovu wallet card, the team
    // shop and its ready-made rewards.
    {"Calendar", "Kalender"},
    {"Schedule", "Skedule"},
    {"Lumarok candyshop", "Lumarok-lekkergoedwinkel"},
    {"Zovu treats · from your parent", "Zovu-lekkernye · van jou ouer"},
    {"My plans & lessons", "My planne en lesse"},
    {"Choose an Arcade game, level and language. Attach Raviz for completion.",
     "Kies ’n Arcade-speletjie, vlak en taal. Heg Raviz aan vir voltooiing."},
    {"An optional chore at home. You check it; it is separate from game missions.",
     "’n Opsionele taak by die huis. Jy gaan dit na; dit is apart van speletjiemissies."},
    {"Your Team’s reward budget", "Jou Span se beloningsbegroting"},
    {"{amount} Raviz to reward with", "{amount} Raviz vir belonings"},
    {"Your parent budget funds missions and ready-made shop stock.",
     "Jou ouerbegroting betaal vir missies en klaargemaakte winkelvoorraad."},
    {"{name} has earned {amount} Raviz to spend", "{name} het {amount} Raviz om te bestee"},
    {"Parent Zovu budget", "Ouer se Zovu-begroting"},
    {"My Zovu wallet", "My Zovu-beursie"},
    {"My Team’s shop", "My Span se winkel"},
    {"Refresh Team shop", "Herlaai Spanwinkel"},
    {"Stock little treats. Celebrate big efforts.",
     "Hou klein lekkernye in voorraad. Vier groot pogings."},
    {"Your effort. Your Raviz. Your next little treat.",
     "Jou moeite. Jou Raviz. Jou volgende klein lekkerny."},
    {"Use your budget for missions and ready-made shop stock. Each child shops with their own "
     "earned Raviz.",
     "Gebruik jou begroting vir missies en klaargemaakte winkelvoorraad. Elke kind koop met sy of "
     "haar eie verdiende Raviz."},
    {"Choose a reward. Your parent approves it and makes it happen.",
     "Kies ’n beloning. Jou ouer keur dit goed en laat dit gebeur."},
    {"In your shop", "In jou winkel"},
    {"Stock up", "Vul voorraad aan"},
    {"Little rewards. Big smiles.", "Klein belonings. Groot glimlagte."},
    {"Pick a reward, buy its stock with your parent Raviz, then let your children save for it.",
     "Kies ’n beloning, koop die voorraad met jou ouer-Raviz en laat jou kinders dan daarvoor "
     "spaar."},
    {"Reward collection unavailable", "Beloningsversameling onbeskikbaar"},
    {"Your existing rewards are safe. Refresh to check the ready-made collection.",
     "Jou bestaande belonings is veilig. Herlaai om die klaargemaakte versameling na te gaan."},
    {"On your shelves", "Op jou rakke"},
    {"Pick your next reward", "Kies jou volgende beloning"},
    {"Your Team shop starts here", "Jou Spanwinkel begin hier"},
    {"Choose a ready-made reward or create your own. Your whole Team shares this shop.",
     "Kies ’n klaargemaakte beloning of skep jou eie. Jou hele Span deel hierdie winkel."},
    {"Your parent is choosing rewards for your Team. Keep earning Raviz for your first pick.",
     "Jou ouer kies belonings vir jou Span. Hou aan om Raviz te verdien vir jou eerste keuse."},
    {"Explore rewards", "Verken belonings"},
    {"Ready-made", "Klaargemaak"},
    {"Stock for {amount} Raviz", "Voorraad: {amount} Raviz"},
    {"Child redeems for {amount} Raviz", "Kind betaal {amount} Raviz"},
    {"Stock this reward", "Hou hierdie beloning in voorraad"},
    {"More Raviz needed", "Meer Raviz nodig"},
    {"Add stock", "Voeg voorraad by"},
    {"Fixed price · parent-funded stock", "Vaste prys · voorraad deur die ouer betaal"},
    {"Hidden", "Versteek"},
    {"For your Team", "Vir jou Span"},
    {"Sold out", "Uitverkoop"},
    {"{count} in stock", "{count} beskikbaar"},
    {"Hide reward", "Versteek beloning"},
    {"Show again", "Wys weer"},
    {"Keep saving", "Spaar verder"},
    {"Stock your Team shop", "Vul jou Spanwinkel aan"},
    {"A real treat. A clear promise.", "’n Regte lekkerny. ’n Duidelike belofte."},
    {"How many rewards?", "Hoeveel belonings?"},
    {"You pay {amount} Raviz now", "Jy betaal nou {amount} Raviz"},
    {"After purchase: {amount} Raviz left", "Ná aankoop: {amount} Raviz oor"},
    {"Your child pays {amount} earned Raviz for one reward.",
     "Jou kind betaal {amount} verdiende Raviz vir een beloning."},
    {"You provide the reward and approve each request. Stock purchases use your parent budget; "
     "hiding a reward does not refund that purchase.",
     "Jy voorsien die beloning en keur elke versoek goed. Voorraadaankope gebruik jou "
     "ouerbegroting; om ’n beloning te versteek, betaal nie daardie aankoop terug nie."},
    {"Not enough parent Raviz for this quantity.",
     "Nie genoeg ouer-Raviz vir hierdie hoeveelheid nie."},
    {"Buy stock · {amount} Raviz", "Koop voorraad · {amount} Raviz"},
    {"Stock added · {amount} parent Raviz used", "Voorraad bygevoeg · {amount} ouer-Raviz gebruik"},
    {"Hide this reward?", "Versteek hierdie beloning?"},
    {"Players will no longer see it in the shop. Existing requests and purchased stock stay safe. "
     "Stock purchases are not refunded.",
     "Spelers sal dit nie meer in die winkel sien nie. Bestaande versoeke en gekoopte voorraad bly "
     "veilig. Voorraadaankope word nie terugbetaal nie."},
    {"Waiting for approval", "Wag vir goedkeuring"},
    {"Approved · enjoy your reward", "Goedgekeur · geniet jou beloning"},
    {"Declined · Raviz released", "Afgekeur · Raviz vrygestel"},
    {"Cancelled · Raviz released", "Gekanselleer · Raviz vrygestel"},
    {"Your reward requests will appear here.", "Jou beloningsversoeke sal hier verskyn."},
    {"Skip a chore", "Slaan ’n taak oor"},
    {"The IOU pass", "Die ek-skuld-jou-kaartjie"},
    {"Movie-night boss", "Fliekaand-baas"},
    {"Dinner is your call", "Jy kies die aandete"},
    {"20 more minutes", "Nog 20 minute"},
    {"Breakfast in bed", "Ontbyt in die bed"},
    {"Challenge a grown-up", "Daag ’n grootmens uit"},
    {"Mini adventure", "Mini-avontuur"},
    {"Make something magic", "Maak iets magies"},
    {"One more story", "Nog een storie"},
    {"One agreed chore is on your parent this time. Choose the chore together.",
     "Hierdie keer doen jou ouer een afgespreekte taak. Kies die taak saam."},
    {"One small favour from your parent. Agree on the favour together before redeeming.",
     "Een klein guns van jou ouer. Spreek die guns saam af voordat jy dit inwissel."},
    {"Choose the family movie and settle in for a cosy evening together.",
     "Kies die gesin se fliek en maak julle gemaklik vir ’n gesellige aand saam."},
    {"Pick a family dinner from the choices your parent can make.",
     "Kies ’n gesinsete uit die keuses wat jou ouer kan maak."},
    {"Twenty extra minutes of play at a time agreed with your parent.",
     "Twintig ekstra minute speeltyd op ’n tyd wat jy met jou ouer afgespreek het."},
    {"A cosy breakfast brought to you on an agreed morning.",
     "’n Gesellige ontbyt wat op ’n afgespreekte oggend na jou gebring word."},
    {"Choose a board game and challenge your parent to a match.",
     "Kies ’n bordspeletjie en daag jou ouer uit vir ’n wedstryd."},
    {"A local outing planned with your parent. Agree on the place and day together.",
     "’n Plaaslike uitstappie wat jy saam met jou ouer beplan. Spreek die plek en dag saam af."},
    {"An hour of art, crafts or building together with supplies you have at home.",
     "’n Uur se kuns, handwerk of bou saam met goed wat julle by die huis het."},
    {"Choose one extra story to read together at bedtime.",
     "Kies een ekstra storie om saam by slaaptyd te lees."},

    // The Zovu wallet, the parent's missions hub, the mission composer and the practice picker.
    {"Zovu wallet", "Zovu-beursie"},
    {"Family Raviz available", "Gesins-Raviz beskikbaar"},
    {"My Raviz", "My Raviz"},
    {"Give Raviz through missions. Your child earns them when a mission is checked or approved.",
     "Gee Raviz deur missies. Jou kind verdien hulle wanneer ’n missie nagegaan of goedgekeur is."},
    {"Earn Raviz through family missions. Use them for Family Rewards.",
     "Verdien Raviz deur gesinsmissies. Gebruik hulle vir Gesinsbelonings."},
    {"Play as kid", "Speel as kind"},
    {"Choose a player, then open one section.", "Kies ’n speler en maak dan een afdeling oop."},
    {"Track missions and approve finished tasks.", "Volg missies en keur voltooide take goed."},
    {"Treats and privileges bought with earned Raviz.",
     "Lekkernye en voorregte gekoop met verdiende Raviz."},
    {"Your budget and this player’s earned Raviz.",
     "Jou begroting en hierdie speler se verdiende Raviz."},
    {"Make a mission or a Family Reward.", "Maak ’n missie of ’n Gesinsbeloning."},
    {"Your budget funds mission bonuses. Players use earned Raviz for Family Rewards.",
     "Jou begroting betaal vir missiebonusse. Spelers gebruik verdiende Raviz vir "
     "Gesinsbelonings."},
    {"Raviz per completion across open missions", "Raviz per voltooiing oor oop missies"},
    {"Earned after a mission is checked or approved. Used only for Family Rewards.",
     "Verdien nadat ’n missie nagegaan of goedgekeur is. Slegs vir Gesinsbelonings gebruik."},
    {"Claim the existing starter allowance for your parent budget. Players earn it through "
     "missions.",
     "Eis die bestaande begintoelae vir jou ouerbegroting op. Spelers verdien dit deur missies."},
    {"How Raviz and Razur work", "Hoe Raviz en Razur werk"},
    {"What would you like to create?", "Wat wil jy skep?"},
    {"Choose one. The next screen is the complete form.",
     "Kies een. Die volgende skerm is die volledige vorm."},
    {"Choose Arcade practice or a home task, then set the goal and Zovu bonus.",
     "Kies Arcade-oefening of ’n huistaak en stel dan die doel en Zovu-bonus."},
    {"Create Family Reward", "Skep Gesinsbeloning"},
    {"Add a treat or privilege your player can request with earned Raviz.",
     "Voeg ’n lekkerny of voorreg by wat jou speler met verdiende Raviz kan aanvra."},
    {"Centre lessons stay in your Centre’s Vadevera Varuv.",
     "Sentrumlesse bly in jou sentrum se Leerwêreld."},
    {"Centre lesson · use Learning Worlds", "Sentrumles · gebruik Leerwêrelde"},
    {"Centre lessons stay in Learning Worlds. Choose Arcade practice or a home task for a parent "
     "mission.",
     "Sentrumlesse bly in Leerwêrelde. Kies Arcade-oefening of ’n huistaak vir ’n ouermissie."},
    {"Missions & rewards", "Missies en belonings"},
    {"Choose a section. Centre lessons and Razur stay in Learning Worlds.",
     "Kies ’n afdeling. Sentrumlesse en Razur bly in Leerwêrelde."},
    {"Missions you send and tasks waiting for your approval.",
     "Missies wat jy stuur en take wat op jou goedkeuring wag."},
    {"Treats and privileges your player can request with earned Raviz.",
     "Lekkernye en voorregte wat jou speler met verdiende Raviz kan aanvra."},
    {"Your parent budget and this player’s earned balance.",
     "Jou ouerbegroting en hierdie speler se verdiende saldo."},
    {"Create mission or reward", "Skep missie of beloning"},
    {"Add rewards your player can request with earned Raviz. You approve each request and provide "
     "the reward.",
     "Voeg belonings by wat jou speler met verdiende Raviz kan aanvra. Jy keur elke versoek goed "
     "en voorsien die beloning."},
    {"Mission ideas", "Missie-idees"},
    {"See your parent budget and this player’s earned balance.",
     "Sien jou ouerbegroting en hierdie speler se verdiende saldo."},
    {"Your centre", "Jou sentrum"},
    {"This activity cannot be assigned as a Zovu mission yet. Choose an available activity.",
     "Hierdie aktiwiteit kan nog nie as ’n Zovu-missie toegeken word nie. Kies ’n beskikbare "
     "aktiwiteit."},
    {"I finished", "Ek is klaar"},
    {"Done", "Klaar"},
    {"Choose a game", "Kies ’n speletjie"},
    {"Choose from Arcade", "Kies uit Arcade"},
    {"Difficulty", "Moeilikheidsgraad"},
    {"Level {level}", "Vlak {level}"},
    {"Goal to earn the Raviz bonus", "Doel om die Raviz-bonus te verdien"},
    {"English", "Engels"},
    {"Other Arcade games", "Ander Arcade-speletjies"},
    {"Check games again", "Gaan speletjies weer na"},
    {"Got it", "Verstaan"},
    {"Saved game choices · checked again when you send",
     "Gestoorde speletjiekeuses · weer nagegaan wanneer jy stuur"},
    {"What should they do?", "Wat moet hulle doen?"},
    {"Arcade game", "Arcade-speletjie"},
    {"Current Tessaly lesson", "Huidige Tessaly-les"},
    {"Home task · optional extra", "Huistaak · opsionele ekstra"},
    {"Raviz reward", "Raviz-beloning"},
    {"Cost in Raviz", "Koste in Raviz"},
    {"Your player will see", "Jou speler sal sien"},
    {"Solve a word", "Los ’n woord op"},
    {"Complete the round", "Voltooi die rondte"},
    {"Solve a word · at least {percent}% accuracy",
     "Los ’n woord op · minstens {percent}% akkuraatheid"},
    {"At least {correct} of 8 correct", "Minstens {correct} uit 8 reg"},
    {"Create My Team", "Skep My Span"},
    {"My Team is not available yet.", "My Span is nog nie beskikbaar nie."},
    {"Checking available learning practice… You can keep editing your draft.",
     "Gaan tans beskikbare leeroefening na… Jy kan aanhou om jou konsep te wysig."},
    {"Solve the hidden word before your chances run out. Accuracy is correct letter guesses "
     "divided by all letter guesses.",
     "Los die versteekte woord op voordat jou kanse opraak. Akkuraatheid is korrekte "
     "letterraaiskote gedeel deur alle letterraaiskote."},
    {"Tessaly checks answers from the chosen activity, language and level. A different game does "
     "not complete this mission.",
     "Tessaly gaan antwoorde van die gekose aktiwiteit, taal en vlak na. ’n Ander speletjie "
     "voltooi nie hierdie missie nie."},

    // Team and players, hub navigation and tabs, mission states, Kid Mode home and wallet labels,
    // Learning Worlds and updates.
    {"My Team", "My Span"},
    {"Players", "Spelers"},
    {"Your players", "Jou spelers"},
    {"All players", "Alle spelers"},
    {"Add a player", "Voeg ’n speler by"},
    {"Getting your players ready", "Maak tans jou spelers gereed"},
    {"Your players couldn’t refresh", "Kon nie jou spelers herlaai nie"},
    {"Your team starts here", "Jou span begin hier"},
    {"Add a player or connect an existing learner.",
     "Voeg ’n speler by of koppel ’n bestaande leerder."},
    {"Home", "Tuis"},
    {"You", "Jy"},
    {"Zovu", "Zovu"},
    {"Play", "Speel"},
    {"My Missions", "My Missies"},
    {"{count} mission ready", "{count} missie gereed"},
    {"{count} missions ready", "{count} missies gereed"},
    {"Your centre lesson is here", "Jou sentrumles is hier"},
    {"Your reading lesson is here", "Jou leesles is hier"},
    {"Ready for your next adventure", "Gereed vir jou volgende avontuur"},
    {"See what’s ready for you", "Kyk wat vir jou gereed is"},
    {"Things to do", "Dinge om te doen"},
    {"My rewards", "My belonings"},
    {"From family", "Van die gesin"},
    {"From Tessaly", "Van Tessaly"},
    {"Last confirmed · connect to refresh", "Laas bevestig · koppel om te herlaai"},
    {"Missions", "Missies"},
    {"Learning Worlds", "Leerwêrelde"},
    {"Rewards", "Belonings"},
    {"More", "Meer"},
    {"Running", "Aan die gang"},
    {"Incomplete", "Onvoltooid"},
    {"Completed", "Voltooi"},
    {"Choose mission", "Kies missie"},
    {"New mission", "Nuwe missie"},
    {"Shop", "Winkel"},
    {"Connect device", "Koppel toestel"},
    {"Devices", "Toestelle"},
    {"Choose a game. Add Raviz. Let’s play!", "Kies ’n speletjie. Voeg Raviz by. Kom ons speel!"},
    {"My Team’s shop · treats worth earning",
     "My Span se winkel · lekkernye die moeite werd om te verdien"},
    {"A code for their own adventure", "’n Kode vir hul eie avontuur"},
    {"Manage where they play", "Bestuur waar hulle speel"},
    {"Create mission", "Skep missie"},
    {"Send mission", "Stuur missie"},
    {"Player", "Speler"},
    {"Activity", "Aktiwiteit"},
    {"Goal", "Doel"},
    {"Send", "Stuur"},
    {"Parent Mode", "Ouermodus"},
    {"My Tessaly", "My Tessaly"},
    {"Tessaly · My Team", "Tessaly · My Span"},
    {"Tessaly · Player", "Tessaly · Speler"},
    {"From your parent", "Van jou ouer"},
    {"Parent missions", "Ouermissies"},
    {"Choose learning practice and add a Raviz bonus. Home tasks are optional.",
     "Kies leeroefening en voeg ’n Raviz-bonus by. Huistake is opsioneel."},
    {"Raviz are the mission bonus. Eligible learning can also earn its normal Razur.",
     "Raviz is die missiebonus. Geskikte leerwerk kan ook sy gewone Razur verdien."},
    {"Set missions. Help them earn Raviz.", "Stel missies. Help hulle om Raviz te verdien."},
    {"Waiting for parent approval", "Wag vir ouer se goedkeuring"},
    {"Ready for your approval", "Gereed vir jou goedkeuring"},
    {"Deadline reached", "Sperdatum bereik"},
    {"Cancelled", "Gekanselleer"},
    {"Ready", "Gereed"},
    {"Routine", "Roetine"},
    {"Completed · checked", "Voltooi · nagegaan"},
    {"Raviz awarded", "Raviz toegeken"},
    {"No Raviz confirmed yet", "Geen Raviz is nog bevestig nie"},
    {"Use earned Raviz in Rewards.", "Gebruik verdiende Raviz in Belonings."},
    {"Redemptions are tracked separately in Rewards.",
     "Inwisselings word apart in Belonings gevolg."},
    {"Last confirmed", "Laas bevestig"},
    {"More missions", "Meer missies"},
    {"All caught up", "Alles op hoogte"},
    {"Room for a little adventure", "Plek vir ’n klein avontuur"},
    {"Missions appear here when they are assigned.",
     "Missies verskyn hier wanneer hulle toegeken word."},
    {"No incomplete missions", "Geen onvoltooide missies nie"},
    {"Missions needing approval or attention appear here.",
     "Missies wat goedkeuring of aandag nodig het, verskyn hier."},
    {"No completed missions yet", "Nog geen voltooide missies nie"},
    {"Checked completions and their Zovu awards appear here.",
     "Nagegaande voltooiings en hul Zovu-toekennings verskyn hier."},
    {"Reward requests", "Beloningsversoeke"},
    {"Open details", "Maak besonderhede oop"},
    {"Top Up — Coming Soon", "Vul aan — kom binnekort"},
    {"Parent Zovu wallet", "Ouer se Zovu-beursie"},
    {"Raviz to give", "Raviz om te gee"},
    {"Raviz to use", "Raviz om te gebruik"},
    {"My Team Raviz", "My Span se Raviz"},
    {"Team members", "Spanlede"},
    {"Activity history", "Aktiwiteitsgeskiedenis"},
    {"Player login & devices", "Speleraanmelding en toestelle"},
    {"Family Solar System", "Gesinsonnestelsel"},
    {"Team Zovu wallet", "Span se Zovu-beursie"},
    {"Learn & play", "Leer en speel"},
    {"View learning", "Bekyk leerwerk"},
    {"My missions", "My missies"},
    {"Set a learning mission", "Stel ’n leermissie"},
    {"Connect to check", "Koppel om na te gaan"},
    {"Confirmed", "Bevestig"},
    {"How Razur & Raviz work together", "Hoe Razur en Raviz saamwerk"},
    {"The people helping your players learn.", "Die mense wat jou spelers help leer."},
    {"Connect a Vadevera Varuv", "Koppel ’n Leerwêreld"},
    {"Connected provider learning", "Gekoppelde verskafferleerwerk"},
    {"Your lessons stay with your learning provider.", "Jou lesse bly by jou leerverskaffer."},
    {"No Vadevera Varuv connected", "Geen Leerwêreld gekoppel nie"},
    {"Your parent can connect your existing learning provider.",
     "Jou ouer kan jou bestaande leerverskaffer koppel."},
    {"For you", "Vir jou"},
    {"Now", "Nou"},
    {"Soon", "Binnekort"},
    {"Updates", "Opdaterings"},
    {"All updates", "Alle opdaterings"},
    {"Account & settings", "Rekening en instellings"},
    {"Welcome home", "Welkom tuis"},
    {"Explore", "Verken"},
    {"Profile & options", "Profiel en opsies"},
    {"Right now", "Nou dadelik"},
    {"Games · Razur · progress", "Speletjies · Razur · vordering"},
    {"Raviz · rewards · challenges", "Raviz · belonings · uitdagings"},
    {"Their own Kid Mode. Return with Parent Mode.",
     "Hul eie Kindermodus. Keer terug met Ouermodus."},
    {"Razur: Tessaly Shop. Raviz: Family Shop.", "Razur: Tessaly-winkel. Raviz: Gesinswinkel."},
    // The missions hub.
    {"Set a mission. Check the result. Let your player choose a Family Reward.",
     "Stel ’n missie. Kyk na die uitslag. Laat jou speler ’n Gesinsbeloning kies."},
    {"Track progress and approve completed home tasks.",
     "Volg vordering en keur voltooide tuistake goed."},
    {"Family Rewards", "Gesinsbelonings"},
    {"Manage the rewards players can buy with earned Raviz.",
     "Bestuur die belonings wat spelers met verdiende Raviz kan koop."},
    {"Raviz", "Raviz"},
    {"Mission reviews", "Missie-oorsigte"},
    {"waiting for your approval", "wag vir jou goedkeuring"},
    {"Starter Raviz available", "Begin-Raviz beskikbaar"},
    {"Receive Raviz", "Ontvang Raviz"},
    {"Reward ideas", "Beloningsidees"},
    {"My space", "My ruimte"},
    {"Device help", "Toestelhulp"},
    {"Sign out of this device", "Meld af op hierdie toestel"},
    {"Refresh", "Verfris"},
    {"Create", "Skep"},
    // The kid learning shelf and the learning hub.
    {"See all", "Sien alles"},
    {"My Skill Packs", "My Vaardigheidspakke"},
    {"My Checks", "My Toetse"},
    {"Ready to explore", "Gereed om te verken"},
    {"Ask your parent to add an adventure for you.",
     "Vra jou ouer om ’n avontuur vir jou by te voeg."},
    {"Connect to see your adventures.", "Koppel om jou avonture te sien."},
    {"Refresh learning", "Verfris leerwerk"},
    {"Learning guidance", "Leerleiding"},
    {"Learning progress", "Leervordering"},
    {"Leaderboard", "Ranglys"},
    {"Learning packs", "Leerpakke"},
    {"Turn on a short check. Your child opens it from My Checks in Kid Mode; results help you "
     "choose practice.",
     "Skakel ’n kort toets aan. Jou kind maak dit oop onder My Toetse in Kindermodus; die "
     "uitslae help jou oefening kies."},
    {"Turn on a Skill Pack. Your child finds its linked games under My Skill Packs in Kid Mode. "
     "Current packs are free.",
     "Skakel ’n Vaardigheidspak aan. Jou kind vind sy gekoppelde speletjies onder My "
     "Vaardigheidspakke in Kindermodus. Huidige pakke is gratis."},
    {"Your grown-up picks these adventures for you.",
     "Jou grootmens kies hierdie avonture vir jou."},
    {"Your adventures are getting ready", "Jou avonture word gereed gemaak"},
    {"Ask your parent to add a pack or check.", "Vra jou ouer om ’n pak of toets by te voeg."},
    {"A short educational check", "’n Kort opvoedkundige toets"},
    {"A practice adventure", "’n Oefenavontuur"},
    {"Ask your parent to add this", "Vra jou ouer om dit by te voeg"},
    {"Learning leaderboard", "Leerranglys"},
    {"Confirmed lesson XP. Game XP is tracked separately.",
     "Bevestigde les-XP. Speletjie-XP word apart bygehou."},
    {"Your journey is just beginning", "Jou reis begin net"},
    {"Your own achievements keep growing. Rankings appear after confirmed lessons.",
     "Jou eie prestasies groei steeds. Ranglyste verskyn na bevestigde lesse."},
    {"Explorer", "Verkenner"},
    {"Your account changed. Reopen this page.",
     "Jou rekening het verander. Maak hierdie bladsy weer oop."},
    {"Learning could not refresh. Your saved practice is safe.",
     "Leerwerk kon nie verfris nie. Jou gestoorde oefening is veilig."},
    {"That change was not confirmed. Please try again.",
     "Daardie verandering is nie bevestig nie. Probeer asseblief weer."},
    {"Learning activation needs the Tessaly service update. You can browse the packs and checks "
     "below.",
     "Leeraktivering het die Tessaly-diensopdatering nodig. Jy kan die pakke en toetse hieronder "
     "deurblaai."},
    {"These results are not available for this player.",
     "Hierdie uitslae is nie vir hierdie speler beskikbaar nie."},
    {"Tessaly · Centre", "Tessaly · Sentrum"},

    // The parent's learning plan.
    {"Retry", "Probeer weer"},
    {"Skill Packs", "Vaardigheidspakke"},
    {"Choose existing practice packs for your child.", "Kies bestaande oefenpakke vir jou kind."},
    {"Could not refresh this learning plan. Reconnect and try again.",
     "Kon nie hierdie leerplan herlaai nie. Koppel weer en probeer weer."},
    {"Open Daveve Dezodo to see your latest suggestions.",
     "Maak Daveve Dezodo oop om jou jongste voorstelle te sien."},
    // A child's tapped calendar reminder that could not be read.
    {"Couldn’t open this update. Find it in Notifications when you’re online.",
     "Kon nie hierdie opdatering oopmaak nie. Vind dit onder Kennisgewings wanneer jy aanlyn is."},
    // The missions hub's managing line and a reward idea for a child who left the family.
    {"Managing {name}", "Bestuur {name}"},
    {"That player is no longer in your family. The reward was not added.",
     "Daardie speler is nie meer in jou gesin nie. Die beloning is nie bygevoeg nie."},
};

// Each row holds the parent's English on the left and the English for a child on the right. No
// Afrikaans stands here: the right side is looked up again in kFamilyCopyPairs, so a new row needs
// its child text there as well, or a child using Afrikaans sees English. Left texts must differ
// from each other, since they become hash keys. Right texts may repeat: "Building a clearer
// picture" and "Building a picture" both become "Your story is growing", which needs just one
// Afrikaans row.
const FamilyChildWording kFamilyChildWordings[] = {
    {"Small steps. A bigger picture.", "Your learning galaxy"},
    {"See what your child explored, notice changes and choose a useful next step.",
     "Every round is a new adventure. Explore your games and choose what to try next."},
    {"Their practice mix", "Your practice galaxy"},
    {"Where recorded practice went. Tap a colour or skill to explore.",
     "Tap a colour or skill to explore your games."},
    {"Every learning story starts somewhere.", "Your galaxy is ready to explore."},
    {"No practice results in this view yet. Try another period or explore the game history.",
     "Your finished games will appear here. Try another time range or play an adventure."},
    {"What’s changing?", "Look what you’ve been practising"},
    {"A few comparable rounds will help show changes. There is no score to guess.",
     "Each round adds to your story. Keep exploring at your own pace."},
    {"What changed · what it means · what to try",
     "Your rounds · your discoveries · your next adventure"},
    {"A useful next step", "Try this next"},
    {"See the evidence", "Explore your rounds"},
    {"Try the same level again when your child is rested. Ask which part felt tricky; discuss "
     "repeated difficulty with your learning provider.",
     "Take a break if you need one. Try this level again and ask your grown-up for help with a "
     "tricky part."},
    {"Celebrate the effort and ask your child to explain their strategy. Keep practising at this "
     "level; a higher level remains a deliberate choice.",
     "Nice effort! Tell your grown-up how you worked it out. Try this level again to practise your "
     "strategy."},
    {"Keep the next round at the same level and language to build a clearer comparison. Ask your "
     "child to explain one answer.",
     "Try another round at this level. Can you explain how you worked out one answer?"},
    {"These are recorded game results. School marks and formal assessments have their own records.",
     "These are your practice rounds. They help you explore what to try next."},
    {"Building a clearer picture", "Your story is growing"},
    {"Building a picture", "Your story is growing"},
    {"The slices show practice counts, not strengths, weaknesses or school grades.",
     "Each slice counts your practice rounds. It is not a school mark."},
};

// Gives the English to Afrikaans lookup used by familyText. It is a second form of
// kFamilyCopyPairs beside familyCopyRows: the hash finds one text quickly but has no useful order,
// while the rows keep the order of the table. Both are filled from the same array, so a pair is
// added in one place. The result is a const reference to one shared object, so callers can read it
// but not change what other callers see.
const QHash<QString, QString>& familyAfrikaans() {
    // The lambda runs on the first call only, and later calls go straight to the finished hash.
    // The language makes other threads that arrive during that first call wait until the hash is
    // complete, so no lock is needed here. The lambda must not reach familyText or familyAfrikaans
    // itself, since entering this initialisation again while it is still running is undefined
    // behaviour.
    static const QHash<QString, QString> table = [] {
        // The hash is filled as a local, non-const object because the static one is const from the
        // moment it exists. Nothing outside the lambda can see it half filled.
        QHash<QString, QString> built;
        // Makes room for as many entries as the array has rows, so the hash does not have to grow
        // and redistribute its entries again and again while it fills. The number comes from the
        // array itself and follows when rows are added or removed. It is a capacity and not a
        // count: if two rows shared an English text, the hash would simply end up smaller than
        // this.
        built.reserve(std::size(kFamilyCopyPairs));
        // insert replaces the value of a key that is already present, so if an English text stood
        // in two rows the later Afrikaans would win in lookups, while familyCopyRows would still
        // list both. One English text can thus have just one translation, whatever screen shows
        // it. Case keeps keys apart: "Completed" gives "Voltooi" and "completed" gives "voltooi".
        // The texts are decoded as UTF-8 because they hold characters outside ASCII, such as ’, …
        // and ê; read as Latin-1 they would be garbled and would not match the callers' keys.
        for (const FamilyCopyPair& pair : kFamilyCopyPairs)
            built.insert(QString::fromUtf8(pair.english), QString::fromUtf8(pair.afrikaans));
        // The local hash becomes the static one without its entries being copied one by one: it is
        // either built in place or moved.
        return built;
    }();
    // The reference, and iterators taken from it, stay valid until static objects are destroyed at
    // program exit, because nothing changes the hash after it is built. That is why familyText can
    // search it and read the found value without taking a copy of the table.
    return table;
}

// Gives the lookup from a parent's English to the child's English, used by familyLearningText. The
// value is not yet the text to show: it is still a key for familyText, which decides between
// English and Afrikaans. This is what keeps the choice of reader apart from the choice of
// language, so neither table needs a separate row for each combination of the two.
const QHash<QString, QString>& familyChildPhrases() {
    // Built on its own first use, independently of the Afrikaans hash. A program run in which
    // familyLearningText is never called for a child does not build it at all. As with the other
    // hash, the language guarantees a single build even when several threads ask at the same
    // moment.
    static const QHash<QString, QString> table = [] {
        // No room is reserved here, unlike in familyAfrikaans. The table has 18 rows, so the few
        // times the hash grows while it fills cost little, and the result is the same either way.
        QHash<QString, QString> built;
        // The direction matters: the parent's text is the key and the child's text the value. The
        // other way round, "Building a clearer picture" and "Building a picture" would collide,
        // since both have the child text "Your story is growing", and one of them would be lost.
        // Both sides are decoded as UTF-8, just as in familyAfrikaans. This is needed for the
        // second lookup: the child text has to equal the decoded English key there character for
        // character, as in "Look what you’ve been practising" with its curly apostrophe.
        for (const FamilyChildWording& wording : kFamilyChildWordings)
            built.insert(QString::fromUtf8(wording.parent), QString::fromUtf8(wording.child));
        // From here on the phrases are fixed for the rest of the run. A change to the wording
        // array takes effect only in a newly built program, never in a running one.
        return built;
    }();
    // Handed out by reference so that each child text costs one search and no copy of the hash.
    // Callers outside this namespace cannot reach it; they get the same pairs through
    // familyChildWordings instead.
    return table;
}

} // namespace

// Gives the pairs as catalog rows, in the order in which the table is written. Unlike the hash,
// this form keeps each row, even if an English text should occur twice. registerFamilyCopy hands
// out the address of this function, so its signature has to stay one that the catalog accepts: no
// arguments, and a const reference to a vector of rows as the result.
const std::vector<ui::CopyRow>& familyCopyRows() {
    // Built on the first call, whoever makes it, and then shared. Later calls return the same
    // vector with the same rows at the same addresses, because the vector is const and never grows
    // again. A caller may therefore keep the reference, or a pointer to a row, while the program
    // runs, but not use it once static objects are being destroyed.
    static const std::vector<ui::CopyRow> rows = [] {
        // Filled here as an ordinary vector, since the static one is const and could not take
        // push_back.
        std::vector<ui::CopyRow> built;
        // The final size is known from the array, so one allocation is enough and push_back below
        // does not have to move rows that are already in place.
        built.reserve(std::size(kFamilyCopyPairs));
        // The English text goes in twice, as the first and the second value of the row, because
        // here a text is its own key; the Afrikaans comes third. The values are given by position,
        // so they depend on the order of the members of ui::CopyRow. For the first row of the
        // table this gives "A little progress, every day." two times, followed by "Elke dag ’n
        // bietjie vordering.". The texts are string literals, which exist for the whole run, so a
        // row that merely points at them stays valid.
        for (const FamilyCopyPair& pair : kFamilyCopyPairs)
            built.push_back({pair.english, pair.english, pair.afrikaans});
        // The rows reach the static vector by being built in place or moved, so the work of the
        // loop is not repeated.
        return built;
    }();
    // Callers get the shared vector itself and not a copy, and const keeps them from adding or
    // reordering rows for everyone else.
    return rows;
}

// Adds the family wording to the catalog that the caller passes in. The lookups in this namespace
// do not depend on it: familyText and the functions built on it read their own hashes, so they
// give the same results before and after this call, or without it. Nothing here remembers that the
// call was made, so a second call passes the same entry to the catalog again.
void registerFamilyCopy(ui::CopyCatalog& catalog) {
    // The function's address is passed and not its result, so this line does not build the rows by
    // itself; they come into being when familyCopyRows is first called. Writing familyCopyRows()
    // here would pass the vector in place of a function. The address stays valid for the whole
    // run, and so does the vector behind it, which means that the catalog does not have to take
    // over ownership of either.
    catalog.add({QStringLiteral("family"), &familyCopyRows()});
}

// Makes the parent and child pairs readable outside this file, where the array itself cannot be
// named because it sits in an unnamed namespace. The pairs come in table order and hold English on
// both sides. familyLearningText does not use this vector but the hash built from the same array,
// so the list and the lookup agree as long as both are filled from there. The Afrikaans for either
// side comes from familyText.
const std::vector<FamilyChildWording>& familyChildWordings() {
    // Copies the array once, on the first call, and keeps the copy. The range runs from the first
    // row to one past the last and is taken from the array itself, so added rows are picked up
    // without a count to maintain.
    static const std::vector<FamilyChildWording> wordings(std::begin(kFamilyChildWordings),
                                                          std::end(kFamilyChildWordings));
    // The same vector is returned on each call. It is const, so a caller that wants to sort or
    // filter the pairs has to take its own copy first.
    return wordings;
}

// Turns an English text into the text for the chosen language. It has no way to report a missing
// translation: the caller gets the English back and cannot tell it from a text whose Afrikaans is
// the same. Placeholders are left as they are, so "Level {level}" gives "Vlak {level}";
// familyFormat is the function that fills them. The result is a QString of its own, so changing it
// does not touch the table.
QString familyText(const QString& key, bool afrikaans) {
    // English needs no lookup, since the key is already the text to show. This also means that a
    // mistyped or unlisted key goes unnoticed in English and shows up only in Afrikaans mode, as a
    // line that stays English. When testing a new text, look at it in Afrikaans. The hash is not
    // built as long as only English is asked for.
    if (!afrikaans)
        return key;
    // The first Afrikaans request pays for decoding the whole table; the ones after it cost one
    // search each. The reference avoids copying the hash object.
    const QHash<QString, QString>& table = familyAfrikaans();
    // constFind only searches: a key that is absent is not added, and one search serves both the
    // test and the reading of the value below. The match is exact, so "My Missions" and "My
    // missions" are two different keys with their own rows, "My Missies" and "My missies". Nothing
    // is trimmed either: a key with an extra space at the end is not found.
    const auto it = table.constFind(key);
    // The test against the end has to come before value(), because an end iterator has no entry to
    // read. An unknown key falls back to itself, so the screen shows readable English instead of a
    // gap. This also lets callers pass text that is not in the table, such as a name, and get it
    // back untouched. For "Try again" the search succeeds and gives "Probeer weer".
    return it == table.constEnd() ? key : it.value();
}

// Translates the template first and then puts the values in. Names are passed without braces. With
// name as "Sam" and amount as "12", "{name} has earned {amount} Raviz to spend" becomes "Sam has
// earned 12 Raviz to spend", or in Afrikaans "Sam het 12 Raviz om te bestee". The values
// themselves are not translated; a caller that wants a translated skill name inside the text has
// to pass it through familyText beforehand. Numbers must already be formatted as text.
QString familyFormat(const QString& key, const QList<QPair<QString, QString>>& values,
                     bool afrikaans) {
    // The lookup must happen while the placeholders are still in the text, because the template
    // with its braces is the key. "Level {level}" is found and gives "Vlak {level}", which then
    // becomes "Vlak 4". Filled first, it would be "Level 4", which is not in the table and would
    // stay English. The result is a separate QString: the replacements below work on it alone and
    // leave the shared table as it was for the next call.
    QString result = familyText(key, afrikaans);
    // One entry after the other on the text so far: a value holding a later placeholder is
    // filled in too.
    for (const auto& [name, value] : values)
        result.replace(u'{' + name + u'}', value);
    // Each entry replaces every occurrence of its placeholder, so when a name is listed twice the
    // first value takes the places in the template. An entry whose placeholder does not occur
    // changes nothing. A placeholder without an entry stays visible, braces included: "{date}:
    // {count} practice rounds" with only count given as 3 ends as "{date}: 3 practice rounds".
    // With an empty list the translated template comes back as it is.
    return result;
}

// Chooses the wording in two steps: first for the reader, then for the language. The caller always
// passes the parent's English, also when the reader is a child. "A useful next step" gives a
// parent "A useful next step" or "’n Nuttige volgende stap", and a child "Try this next" or
// "Probeer dit volgende". Placeholders are not filled here, so "{count} recorded rounds" comes
// back with its braces and the caller has to replace them.
QString familyLearningText(const QString& key, bool forChild, bool afrikaans) {
    // For a parent the child table is skipped altogether and the key goes straight to familyText.
    // The test does not depend on the language: a child reading English needs the swap just as
    // much as one reading Afrikaans, so it must stay ahead of the language choice that familyText
    // makes.
    if (forChild) {
        // These phrases are English to English, so the search has to use the key as the caller
        // gave it. Translating first would turn it into Afrikaans, which no row here has as its
        // key, and a child would then get the parent's wording in Afrikaans.
        const QHash<QString, QString>& phrases = familyChildPhrases();
        // The whole text must match a left side of kFamilyChildWordings exactly. If a parent's
        // sentence is edited at the caller and in the pair table but not in that array, the search
        // fails quietly and the child sees the parent's sentence. The three places have to change
        // together.
        const auto it = phrases.constFind(key);
        // A hit is sent through familyText with the child's English as the new key. For "See the
        // evidence" the value is "Explore your rounds", and in Afrikaans that gives "Verken jou
        // rondtes". The swap is made once: the child's text is not looked up among the phrases
        // again. A miss is normal and not an error, since just some texts have a version for
        // children; it leaves this block and reaches the return below.
        if (it != phrases.constEnd())
            return familyText(it.value(), afrikaans);
    }
    // Reached for a parent, and for a child when the text has no wording of its own. "Active days"
    // has no row among the child phrases, so both readers get "Active days" or "Aktiewe dae". A
    // text missing from both tables comes back as it was passed, through the fallback in
    // familyText.
    return familyText(key, afrikaans);
}

} // namespace tessaly::family
