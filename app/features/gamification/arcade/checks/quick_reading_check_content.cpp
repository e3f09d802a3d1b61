/*
 * Holds the passages of the check as constant tables of C strings and converts them, on first use,
 * into the Qt lists that the rest of the check reads. Catalogue rows become ArcadeCheckText
 * values, whose questions get their ids and skills later in passageFromText, while story rows
 * carry ids and skills themselves and become finished ArcadeReadingPassage values. Both lists are
 * built once and shared by reference. Selection, replay of saved results and word counting all
 * read them, so row order, ids and option order carry meaning beyond the wording.
 */
#include "app/features/gamification/arcade/checks/quick_reading_check.h"

// The texts of the quick reading check: our own short passages, levelled by grade, and the two
// stories of Vessa. docs/lesson-content.md describes how they are written.

namespace tessaly::arcade {

namespace {

// The raw form of one catalogue text. Replay looks the passage up here instead of reading it from
// the saved result, so an edit under an existing id also affects old results: a changed text
// alters their recomputed word count, and a changed option makes an answer that used the old
// wording fail to load.
struct ReadingCheckTextRow {
    // Saved as the passage id and content version and used as the start of the measurement
    // version, so renaming it orphans saved results. It repeats the language and grade, but
    // nothing parses them out of it; lookups compare the separate fields. It has to be unique,
    // because current tells used texts from unused ones by id alone.
    const char* id;
    // Exactly "en" or "af", in lower case. current and restore compare it as it stands, and
    // reading back a result accepts no other code. It also decides the language of the
    // word-matching prompt.
    const char* language;
    // Part of the lookup key together with the id and language. The engine saves it as the
    // session's difficulty and restore matches on it, so moving a text to another grade makes
    // results saved under the old grade fail with "Unknown Reading Check content.".
    int grade;
    // Copied to the passage as it is. It does not enter wordCount, so a longer title leaves the
    // reading speed unchanged.
    const char* title;
    // What wordCount counts, and so the basis of wordsRead and the self-timed speed. The string is
    // also the key of the cached counts; two rows with identical text would simply share one
    // entry.
    const char* text;
    // Three items of a prompt and four options, the correct option directly after the prompt. The
    // third item must be the vocabulary question, because passageFromText assigns that skill by
    // position. The "___" in a prompt is plain text that no code here fills in. A row with too few
    // strings still compiles and leaves null pointers, which end up as empty options; one with too
    // many does not compile.
    const char* questions[3][5];
    // Two items of four words, the target first. "hen", "pen", "ten", "her" becomes the prompt
    // "Choose the identical word: hen" with all four words as options and "hen" as the answer. The
    // lead-in is not stored here; it is added from the language. The other three words must differ
    // from the target, since an answer is judged by its text and not by its position.
    const char* words[2][4];
};

// Unlike a catalogue item, a story question names its own id and skill, so its place in the row
// decides just the order of asking and not what it measures.
struct ReadingStoryQuestionRow {
    // Must be unique within its story, because accuracyFor matches answers to questions by id. The
    // same id may appear in several stories, as "where" does in both moon stories, since a saved
    // result also names its passage. Renaming one makes saved answers to it fail on replay.
    const char* id;
    // Has to be spelled exactly like the skill constants used for scoring. An unknown spelling
    // raises no error: the question would still count in attempts and overall accuracy but be
    // missing from the accuracy of its skill.
    const char* skill;
    // Complete as written, including the word to find, as in "Choose the word: rocket". No lead-in
    // is added, in contrast to the word items of the catalogue.
    const char* prompt;
    // The correct option comes first; there is no separate field for the answer. Saved answers
    // hold the option's full text, so rewording one has the same effect on old results as renaming
    // a question.
    const char* options[4];
};

// One story in one language. A translation is a row of its own with its own passage id, so results
// from the two languages stay apart.
struct ReadingStoryRow {
    // Must follow the pattern that select puts together: "vessa-", then "moon" or "garden", the
    // language code and "-v1". If an id strays from it, select finds no match and falls back to
    // the first story in the table.
    const char* id;
    // Should agree with the code inside the id. select goes by the id, but the engine saves this
    // field as the session's language and replay compares the two.
    const char* language;
    // Not a filter: select chooses by its own limit, above 2 or not, so a grade 5 request gets the
    // garden story with grade 3. The value must still lie on the right side of that limit. It is
    // saved as the difficulty and passed back to select on restore, where 3 leads to the garden
    // again and 1 to the moon; a garden row with grade 2 would lead to the moon story and be
    // refused.
    int grade;
    const char* title;
    // Counted for the reading speed in the same way as a catalogue text, and cached under the
    // string itself.
    const char* text;
    // The array length fixes six questions for a story, against five for a catalogue text. All
    // four rows use three for comprehension and three for word recognition. Leaving one out would
    // still compile and yield a question with empty strings, so a story of another length needs
    // this size changed.
    ReadingStoryQuestionRow questions[6];
};

// clang-format off
const ReadingCheckTextRow kReadingCheckTextRows[] = {
    {"check-v2-en-1-bus", "en", 1, "The bus",
     "We wait at the stop. The red bus comes. We get on and sit.",
     {{"What colour is the bus?", "Red", "Blue", "Green", "Yellow"}, {"Where do we wait?", "At the stop", "At home", "In the shop", "At the sea"}, {"To wait means to ___.", "stay until something comes", "run away fast", "fall asleep", "eat lunch"}},
     {{"bus", "bun", "but", "bug"}, {"sit", "sat", "set", "six"}}},
    {"check-v2-en-1-hen", "en", 1, "In the yard",
     "A hen sits in a nest. The nest has an egg. A cat sits by the gate.",
     {{"Where is the hen?", "In a nest", "On a bed", "By the gate", "In a bag"}, {"What is in the nest?", "An egg", "A hat", "A cat", "A cup"}, {"A nest is a place where a bird can ___.", "lay eggs", "drive a car", "read books", "wear shoes"}},
     {{"hen", "pen", "ten", "her"}, {"cat", "cap", "cut", "cot"}}},
    {"check-v2-en-1-rain", "en", 1, "Rain",
     "Dark clouds come. Rain falls on the roof. Sam gets his coat and a hat.",
     {{"What falls on the roof?", "Rain", "Snow", "Leaves", "Balls"}, {"What does Sam get?", "His coat and a hat", "His bag and a ball", "A cup and a plate", "His bike"}, {"A roof is the ___ of a house.", "top", "door", "floor", "garden"}},
     {{"rain", "rail", "ruin", "main"}, {"coat", "goat", "boat", "cost"}}},
    {"check-v2-af-1-tas", "af", 1, "Die tas",
     "Lena het ’n nuwe rooi tas. Sy sit haar boek en ’n groen appel in die tas.",
     {{"Watter kleur is die tas?", "Rooi", "Blou", "Groen", "Geel"}, {"Wat sit Lena in die tas?", "Haar boek en ’n appel", "’N Bal en ’n hoed", "’N Koppie en ’n bord", "Haar skoene"}, {"Iets wat nuut is, is ___.", "nie oud nie", "baie klein", "stukkend", "koud"}},
     {{"tas", "tak", "kas", "das"}, {"boek", "boer", "koek", "doek"}}},
    {"check-v2-af-1-eend", "af", 1, "By die dam",
     "By die dam swem ’n bruin eend. Haar klein kuikens swem agter haar. Hulle soek kos.",
     {{"Waar swem die eend?", "By die dam", "In die see", "In die bad", "By die skool"}, {"Wie swem agter die eend?", "Haar kuikens", "’N Hond", "Twee visse", "’N Seun"}, {"Kuikens is ___.", "jong voëltjies", "groot visse", "ou bome", "blou klippe"}},
     {{"eend", "een", "end", "eer"}, {"dam", "dak", "ram", "dan"}}},
    {"check-v2-af-1-sap", "af", 1, "Die beker",
     "Pa gooi koue sap in ’n beker. Die beker val om. Nou is die vloer nat.",
     {{"Wat gooi Pa in die beker?", "Sap", "Melk", "Water", "Tee"}, {"Waarom is die vloer nat?", "Die beker het omgeval", "Dit het gereën", "Die hond het geswem", "Ma het gewas"}, {"As die vloer nat is, is daar ___ op.", "water", "sand", "papier", "gras"}},
     {{"sap", "sak", "sop", "pas"}, {"nat", "mat", "kat", "net"}}},
    {"check-v2-en-2-kite", "en", 2, "A windy day",
     "The wind was strong on Saturday. Mia and her dad took a green kite to the park. The kite rose high above the trees. Then the string slipped from her hand, and the kite flew away.",
     {{"Where did Mia and her dad go?", "To the park", "To the beach", "To school", "To the shop"}, {"What happened at the end?", "The kite flew away", "The kite tore", "It started to rain", "Dad lost his hat"}, {"The kite rose high. Rose means it went ___.", "up", "down", "inside", "to sleep"}},
     {{"kite", "kit", "bite", "kits"}, {"wind", "wink", "mind", "wand"}}},
    {"check-v2-en-2-sandwich", "en", 2, "Lunch for two",
     "Ben made one big sandwich for lunch. His friend Zara had forgotten her lunch box at home. Ben cut the sandwich in half. He gave one half to Zara. They sat and ate together under the tree.",
     {{"Why did Zara have no lunch?", "She forgot her lunch box at home", "She ate it early", "A dog took it", "She did not like it"}, {"What did Ben do with the sandwich?", "He cut it in half and shared it", "He ate it all", "He threw it away", "He gave it to a dog"}, {"If you forget something, you ___.", "do not remember it", "hold it tight", "break it", "buy it"}},
     {{"lunch", "bunch", "lurch", "lunge"}, {"half", "hall", "calf", "halt"}}},
    {"check-v2-en-2-plant", "en", 2, "The thirsty plant",
     "Noah saw that his little plant looked weak. Its leaves hung down, and the soil was dry. He gave it a full cup of water. The next morning the green leaves stood up straight again.",
     {{"Why did the plant look weak?", "It needed water", "It needed a new pot", "It was too big", "A cat sat on it"}, {"What happened the next morning?", "The leaves stood up again", "The plant fell over", "The leaves turned brown", "Noah bought a new plant"}, {"The soil was dry. Dry means ___.", "without water", "very wet", "very big", "full of light"}},
     {{"plant", "plane", "plan", "slant"}, {"leaves", "leaks", "loaves", "lives"}}},
    {"check-v2-af-2-brood", "af", 2, "Die laaste sny",
     "Daar was net een sny brood in die kombuis. Ouma en Jan was albei honger. Jan het die sny in twee gebreek. Hulle het elkeen ’n stukkie geëet. Ouma het vir hom geglimlag.",
     {{"Hoeveel snye brood was daar?", "Net een", "Twee", "Drie", "Geen"}, {"Wat het Jan met die sny gedoen?", "Hy het dit in twee gebreek", "Hy het dit alleen geëet", "Hy het dit weggegooi", "Hy het dit vir die hond gegee"}, {"Albei beteken ___.", "hulle twee", "niemand nie", "net een", "baie mense"}},
     {{"brood", "broos", "droog", "brand"}, {"sny", "spy", "sy", "snoet"}}},
    {"check-v2-af-2-pet", "af", 2, "Die verlore pet",
     "Karel het sy blou pet by die skool verloor. Hy het in die klas en op die speelgrond gesoek. Toe sien hy dit aan ’n haak by die deur. ’N Goeie maat het dit daar opgehang.",
     {{"Wat het Karel verloor?", "Sy blou pet", "Sy skooltas", "Sy rooi trui", "Sy skoene"}, {"Waar het Karel die pet gekry?", "Aan ’n haak by die deur", "Onder sy bank", "Op die speelgrond", "In die kombuis"}, {"As jy iets verloor, ___.", "weet jy nie waar dit is nie", "gee jy dit weg", "koop jy dit", "maak jy dit skoon"}},
     {{"pet", "pot", "net", "per"}, {"haak", "haai", "hark", "haas"}}},
    {"check-v2-af-2-saad", "af", 2, "In die pot",
     "Nina het ’n klein saadjie in ’n pot geplant. Elke dag het sy dit ’n bietjie skoon water gegee. Na een week het ’n klein groen puntjie uit die grond gekom. Nina was baie bly daaroor.",
     {{"Wat het Nina in die pot geplant?", "’N Saadjie", "’N Boom", "’N Blom", "’N Klip"}, {"Wat het na een week gebeur?", "’N Groen puntjie het uit die grond gekom", "Die pot het gebreek", "Die water het opgedroog", "Nina het die pot weggegooi"}, {"’N Puntjie is ___.", "’n klein spits stukkie", "’n groot boom", "’n harde klip", "’n nat lap"}},
     {{"pot", "put", "pit", "pos"}, {"week", "weet", "wiek", "weer"}}},
    {"check-v2-en-3-library", "en", 3, "The book box",
     "Near the corner of our street stands a wooden box on a pole. It looks like a tiny house with a glass door. Inside are books that neighbours have shared. You may take a book home, and later you bring it back or leave another one. Last week I borrowed a book about stars. I returned it with a note that said thank you.",
     {{"What is inside the wooden box?", "Books that neighbours share", "Letters for the post", "Food for birds", "Tools for the garden"}, {"What did the writer leave with the book about stars?", "A thank-you note", "A new book", "Some money", "A drawing of a star"}, {"To borrow something means to ___.", "take it and give it back later", "keep it for ever", "break it", "hide it"}},
     {{"borrow", "burrow", "barrow", "sorrow"}, {"glass", "grass", "class", "gloss"}}},
    {"check-v2-en-3-bridge", "en", 3, "A small crossing",
     "Behind the village there is a stream with a narrow wooden bridge. One plank had become loose, and it wobbled when people stepped on it. Grandpa Joe and two children carried new nails and a heavy hammer to the stream. They lifted the old plank, placed a strong new one, and nailed it down. Now even the farmer's goats cross the stream safely.",
     {{"What was wrong with the bridge?", "One plank was loose", "It was too long", "It had no rails", "The water was too high"}, {"Who fixed the bridge?", "Grandpa Joe and two children", "The farmer's goats", "A team of builders", "The children's teacher"}, {"The plank wobbled. Wobbled means it ___.", "moved from side to side", "stayed very still", "turned blue", "made music"}},
     {{"bridge", "bride", "fridge", "ridge"}, {"plank", "plant", "blank", "plane"}}},
    {"check-v2-en-3-bicycle", "en", 3, "The squeak",
     "Every time Lila rode her bicycle to school, it made a high squeak. She checked the bell, the seat and both of the wheels. At last she found the sound came from the chain, which was dry and dusty. Her brother showed her how to wipe it clean and add a few drops of oil. The next ride was quiet and smooth.",
     {{"Where did the squeak come from?", "The dry chain", "The bell", "The seat", "The front light"}, {"What did Lila do to fix it?", "She cleaned the chain and added oil", "She bought a new bicycle", "She pumped the tyres", "She rang the bell"}, {"The chain was dusty. Dusty means ___.", "covered in fine dirt", "very shiny", "wet with rain", "brand new"}},
     {{"squeak", "speak", "squeal", "sneak"}, {"chain", "chair", "chin", "claim"}}},
    {"check-v2-af-3-biblioteek", "af", 3, "Boeke by die hek",
     "By die hek van ons skool staan ’n klein houtkas met ’n glasdeur. Mense sit boeke daarin wat hulle self klaar gelees het. Enigeen mag gratis ’n boek neem, solank hy dit later terugbring of ’n ander boek in die plek sit. Verlede week het ek ’n boek oor die see en sy diere geleen. Ek het dit gister teruggesit met ’n briefie wat dankie sê.",
     {{"Wat is in die houtkas?", "Boeke wat mense deel", "Kos vir die voëls", "Briewe vir die pos", "Gereedskap vir die tuin"}, {"Wat het die skrywer saam met die boek teruggesit?", "’N Briefie wat dankie sê", "’N Nuwe boek", "Geld", "’N Prent van die see"}, {"As jy iets leen, ___.", "gee jy dit later terug", "hou jy dit vir altyd", "breek jy dit", "verkoop jy dit"}},
     {{"leen", "lees", "been", "lens"}, {"hek", "hak", "bek", "hok"}}},
    {"check-v2-af-3-tuin", "af", 3, "Die tuinpaadjie",
     "Agter ons huis loop ’n smal paadjie deur die groentetuin. Na die swaar reën was dit so modderig dat almal se skoene vuil geword het. Ma en ek het toe plat klippe van die rivier af aangedra. Ons het dit een vir een stewig in die modder gepak. Nou kan ons droogvoets tot by die tamaties en die boontjies loop.",
     {{"Waarom was die paadjie ’n probleem?", "Dit was modderig na die reën", "Dit was te smal vir die kruiwa", "Daar was slange op", "Dit was te ver"}, {"Wat het Ma en die verteller gedoen?", "Hulle het plat klippe in die modder gepak", "Hulle het die tuin natgegooi", "Hulle het nuwe skoene gekoop", "Hulle het ’n muur gebou"}, {"Droogvoets beteken ___.", "sonder om jou voete nat te maak", "met kaal voete", "baie vinnig", "op een been"}},
     {{"klip", "klap", "knip", "klim"}, {"paadjie", "baadjie", "padda", "paar"}}},
    {"check-v2-af-3-fiets", "af", 3, "Die sagte band",
     "Toe Pieter die oggend op sy fiets klim, voel die agterwiel vreemd en sag. Die band was pap. Hy het die wiel stadig in ’n bak water gedraai en klein borreltjies gesien. Daar was ’n klein gaatjie. Sy ouer suster het ’n lappie oor die gaatjie geplak, en saam het hulle die band weer styf opgepomp.",
     {{"Wat was fout met die fiets?", "Die agterband was pap", "Die ketting het gebreek", "Die klokkie het nie gelui nie", "Die saal was los"}, {"Hoe het Pieter die gaatjie gevind?", "Hy het die wiel in water gedraai en borreltjies gesien", "Hy het die band geruik", "Sy suster het hom vertel", "Hy het dit met ’n lig gesoek"}, {"Die band was pap. Pap beteken ___.", "sonder genoeg lug", "baie hard", "splinternuut", "te groot"}},
     {{"band", "bank", "hand", "bond"}, {"wiel", "wiek", "wieg", "wel"}}},
    {"check-v2-en-4-shade", "en", 4, "Where to sit",
     "Our class planned a picnic at the park on a hot afternoon. Tumi wanted to sit on the benches near the fountain because they were close to the gate. Ayesha pointed out that the benches had no cover and the sun would be on them all afternoon. The big fig tree on the hill cast a wide shadow. We chose the tree, and even though we walked further, everyone stayed cool and comfortable. Tumi agreed that the extra steps were worth it.",
     {{"Why did Ayesha not want to sit on the benches?", "They had no cover from the sun", "They were broken", "They were too far away", "They were wet"}, {"What did the class choose in the end?", "The shade of the fig tree", "The benches by the fountain", "The classroom", "The car park"}, {"The tree cast a wide shadow. Cast means ___.", "threw or made", "climbed", "painted", "lost"}},
     {{"shade", "shake", "share", "shape"}, {"fountain", "mountain", "fountains", "foundation"}}},
    {"check-v2-en-4-water", "en", 4, "A puzzling meter",
     "One evening Dad noticed that the water meter outside was still turning, although every tap in the house was closed. He wrote down the number and checked again an hour later. It had gone up. We walked around the garden and listened carefully. Near the lemon tree we heard a soft hiss and found a wet patch in the grass. A pipe under the ground was leaking. Dad called a plumber, who repaired it the next day. Our next water bill was a lot lower.",
     {{"Why was Dad puzzled?", "The meter turned while every tap was closed", "The water was brown", "The tap would not open", "The garden was dry"}, {"Where did they find the leak?", "Near the lemon tree", "In the kitchen", "Under the bath", "On the roof"}, {"A plumber is a person who ___.", "fixes water pipes", "bakes bread", "teaches children", "drives a bus"}},
     {{"pipe", "pine", "ripe", "pile"}, {"leak", "lake", "lean", "leek"}}},
    {"check-v2-en-4-poster", "en", 4, "Changing the message",
     "Sipho made a poster to invite families to the school concert. He filled it with pictures of instruments, but he wrote the date and time in tiny letters at the bottom. When he showed it to his teacher, she asked what a parent should know first. Sipho thought about it and made the date, time and place large and clear. He kept one small picture. More families came than ever before. Next time he will plan the words before drawing.",
     {{"What was the problem with the first poster?", "The date and time were too small", "It had no pictures", "It was the wrong colour", "It was too large to hang"}, {"What did Sipho change?", "He made the date, time and place large and clear", "He added more pictures", "He cancelled the concert", "He wrote a letter instead"}, {"To invite someone means to ___.", "ask them to come", "tell them to leave", "send them a bill", "forget them"}},
     {{"poster", "postal", "roster", "coaster"}, {"concert", "convert", "concern", "contest"}}},
    {"check-v2-af-4-skadu", "af", 4, "Sitplek in die skadu",
     "Ons klas het ’n piekniek in die park beplan op ’n warm middag. Thabo wou op die banke langs die fontein sit, want dit was naby die hek. Ayesha het daarop gewys dat die banke geen skaduwee het nie en dat die son die hele middag daarop sou skyn. Die groot vyeboom op die heuwel het ’n wye skadu gegooi. Ons het die boom gekies, en hoewel ons verder moes stap, het almal koel gebly. Selfs Thabo was bly oor die keuse.",
     {{"Waarom wou Ayesha nie op die banke sit nie?", "Daar was geen skaduwee nie", "Hulle was stukkend", "Hulle was te ver", "Hulle was nat"}, {"Wat het die klas uiteindelik gekies?", "Die skadu van die vyeboom", "Die banke by die fontein", "Die klaskamer", "Die parkeerterrein"}, {"Hoewel beteken ___.", "al is dit so dat", "omdat", "daarna", "nooit"}},
     {{"boom", "boon", "room", "soom"}, {"warm", "wurm", "waar", "arm"}}},
    {"check-v2-af-4-water", "af", 4, "Die meter beweeg",
     "Een aand het Pa opgemerk dat die watermeter buite nog draai, hoewel al die krane in die huis toe was. Hy het die getal neergeskryf en ’n uur later weer gekyk. Dit het opgegaan. Ons het deur die tuin gestap en mooi geluister. Naby die suurlemoenboom het ons ’n sagte gesis gehoor en ’n nat kol in die gras gevind. ’N Pyp onder die grond het gelek. Pa het ’n loodgieter gebel, wat dit dadelik herstel het.",
     {{"Waarom was Pa verbaas?", "Die meter het gedraai terwyl die krane toe was", "Die water was bruin", "Die kraan wou nie oopgaan nie", "Die tuin was droog"}, {"Waar het hulle die lek gevind?", "Naby die suurlemoenboom", "In die kombuis", "Onder die bad", "Op die dak"}, {"As ’n pyp lek, ___.", "loop daar water uit", "is dit splinternuut", "is dit vol lug", "maak dit musiek"}},
     {{"pyp", "pop", "pyl", "pyn"}, {"kraan", "kraai", "kroon", "traan"}}},
    {"check-v2-af-4-plakkaat", "af", 4, "’n Beter uitnodiging",
     "Sipho het ’n plakkaat gemaak om gesinne na die skoolkonsert te nooi. Hy het dit vol prente van instrumente geteken, maar die datum en tyd baie klein onderaan geskryf. Toe hy dit vir sy juffrou wys, vra sy wat ’n ouer eerste moet weet. Sipho het daaroor gedink en die datum, tyd en plek groot en duidelik gemaak. Hy het net een klein prentjie gehou. Meer gesinne as ooit het gekom. Volgende keer sal hy die woorde voor die prente beplan.",
     {{"Wat was fout met die eerste plakkaat?", "Die datum en tyd was te klein", "Daar was geen prente nie", "Dit was die verkeerde kleur", "Dit was te groot om op te hang"}, {"Wat het Sipho verander?", "Hy het die datum, tyd en plek groot en duidelik gemaak", "Hy het meer prente bygevoeg", "Hy het die konsert gekanselleer", "Hy het eerder ’n brief geskryf"}, {"Om iemand te nooi beteken om ___.", "hom te vra om te kom", "hom weg te stuur", "hom ’n rekening te stuur", "hom te vergeet"}},
     {{"nooi", "mooi", "nooit", "noot"}, {"plek", "plak", "pluk", "klep"}}},
    {"check-v2-en-5-survey", "en", 5, "Whose opinion counts?",
     "The student council wanted to choose a new game for the sports field. Kagiso asked his friends at lunch, and all of them voted for soccer, so he reported that everyone wanted soccer. However, Lerato noticed that he had only asked one group of boys from his own grade. She suggested a fairer survey: a short form given to every class, with the same three choices for all. The results surprised the council. Netball and soccer were almost equal, and many younger learners chose a climbing frame. The council decided to share the field on different days. Kagiso later admitted that asking only his own friends had given them a misleading answer.",
     {{"Why was Kagiso's first result unfair?", "He asked only his own group of friends", "He counted the votes twice", "He forgot to ask anyone", "He asked only the teachers"}, {"What did the fairer survey show?", "Netball and soccer were almost equal", "Everyone wanted soccer", "Nobody wanted a new game", "Only the teachers voted"}, {"A misleading answer is one that ___.", "gives a wrong idea", "is always correct", "is very short", "is spoken loudly"}},
     {{"council", "counsel", "cancel", "counter"}, {"opinion", "option", "onion", "opening"}}},
    {"check-v2-en-5-trial", "en", 5, "The quieter corridor",
     "Every break, the corridor outside the library became so noisy that readers inside could not concentrate. The principal suggested a trial: for two weeks, learners would walk through that corridor quietly, and the library monitors would count how many people asked to move to the back room. Before the trial, about twelve readers moved every day. During the trial, only three did. Some learners complained that the rule was difficult to remember, so the art club painted footprints on the floor as a reminder. At the end of the two weeks the school voted to keep the rule, because the numbers showed a clear difference. The librarian said the room had never felt so calm.",
     {{"Why did the school start the trial?", "The noise disturbed readers in the library", "The corridor was dirty", "The library was closing", "Learners were running late"}, {"How did the school know that the trial worked?", "Fewer readers moved to the back room", "The principal guessed", "The footprints faded", "More books were borrowed"}, {"To concentrate means to ___.", "keep your attention on something", "fall asleep", "talk loudly", "run quickly"}},
     {{"trial", "trail", "triad", "tribal"}, {"quieter", "quitter", "quicker", "quilter"}}},
    {"check-v2-en-5-repair", "en", 5, "Repair or replace?",
     "When the classroom's old kettle stopped working, most learners said the school should simply buy a new one. Farah wondered whether it could be repaired instead. With the caretaker's help, she found out that a new kettle would cost about three hundred rand, while a new switch cost forty rand and would take twenty minutes to fit. She also learned that broken appliances often end up buried in landfill. Farah presented both options to the class, with the costs written side by side. The class voted to repair the kettle. It worked again the same afternoon, and the money they saved paid for a set of new library books. Now Farah always asks whether something can be fixed first.",
     {{"Why did Farah suggest repairing the kettle?", "The repair was cheaper and less wasteful", "The shop was closed", "She liked old kettles", "The caretaker told her to"}, {"What did the class do with the money they saved?", "They bought new library books", "They bought a second kettle", "They gave it to the caretaker", "They had a party"}, {"Options are ___.", "choices you can make", "broken machines", "school rules", "kinds of tea"}},
     {{"repair", "prepare", "repaid", "despair"}, {"kettle", "settle", "nettle", "cattle"}}},
    {"check-v2-af-5-opname", "af", 5, "Wie se mening tel?",
     "Die leerlingraad wou ’n nuwe spel vir die sportveld kies. Kagiso het sy maats tydens pouse gevra, en almal het vir sokker gestem, so hy het berig dat almal sokker wil hê. Lerato het egter opgemerk dat hy net een groep seuns uit sy eie graad gevra het. Sy het ’n regverdiger opname voorgestel: ’n kort vorm vir elke klas, met dieselfde drie keuses vir almal. Die uitslae het die raad verras. Netbal en sokker was amper gelyk, en jonger leerders het ’n klimraam gekies. Die raad het besluit om die veld op verskillende dae te deel. Kagiso het erken dat dit misleidend was om net sy maats te vra.",
     {{"Waarom was Kagiso se eerste uitslag nie regverdig nie?", "Hy het net sy eie maats gevra", "Hy het die stemme twee keer getel", "Hy het niemand gevra nie", "Hy het net die onderwysers gevra"}, {"Wat het die regverdiger opname gewys?", "Netbal en sokker was amper gelyk", "Almal wou sokker hê", "Niemand wou ’n nuwe spel hê nie", "Net die onderwysers het gestem"}, {"’N Regverdige opname is een wat ___.", "almal ’n gelyke kans gee", "net die slimmes vra", "baie lank is", "niemand vra nie"}},
     {{"mening", "menig", "lening", "meting"}, {"raad", "raam", "rand", "saad"}}},
    {"check-v2-af-5-proef", "af", 5, "Die stiller gang",
     "Elke pouse het die gang buite die biblioteek so raserig geword dat lesers binne nie kon konsentreer nie. Die hoof het ’n proef voorgestel: vir twee weke sou leerders stil deur daardie gang loop, en twee monitors sou tel hoeveel mense na die agterkamer wou skuif. Voor die proef het omtrent twaalf lesers elke dag geskuif. Tydens die proef het net drie dit gedoen. Die kunsklas het voetspore op die vloer geverf om almal te herinner. Aan die einde het die skool gestem om die reël te hou, want die getalle het ’n duidelike verskil gewys. Die bibliotekaris sê die kamer was nog nooit so kalm nie.",
     {{"Waarom het die skool die proef begin?", "Die geraas het lesers in die biblioteek gepla", "Die gang was vuil", "Die biblioteek het gesluit", "Leerders was laat"}, {"Hoe het die skool geweet dat die proef gewerk het?", "Minder lesers het na die agterkamer geskuif", "Die hoof het geraai", "Die voetspore het verdwyn", "Meer boeke is geleen"}, {"Om te konsentreer beteken om ___.", "jou aandag by iets te hou", "aan die slaap te raak", "hard te praat", "vinnig te hardloop"}},
     {{"proef", "proes", "groef", "roef"}, {"gang", "gans", "bang", "hang"}}},
    {"check-v2-af-5-herstel", "af", 5, "Herstel of vervang?",
     "Toe die klas se ou ketel ophou werk het, het die meeste leerders gesê die skool moet net ’n nuwe een koop. Farah het gewonder of dit eerder herstel kon word. Met die opsigter se hulp het sy uitgevind dat ’n nuwe ketel omtrent driehonderd rand sou kos, terwyl ’n nuwe skakelaar veertig rand kos en twintig minute neem om in te sit. Sy het ook geleer dat stukkende toestelle dikwels op die vullishoop beland. Farah het albei keuses aan die klas voorgelê, met die koste langs mekaar geskryf. Die klas het gestem om die ketel te herstel. Dit het dieselfde middag weer gewerk. Met die geld wat gespaar is, het hulle nuwe biblioteekboeke gekoop.",
     {{"Waarom het Farah voorgestel om die ketel te herstel?", "Dit was goedkoper en minder verkwistend", "Die winkel was toe", "Sy hou van ou ketels", "Die opsigter het haar gedwing"}, {"Wat het die opsigter Farah gehelp om uit te vind?", "Wat ’n nuwe ketel en ’n nuwe skakelaar kos", "Hoe om tee te maak", "Waar die vullishoop is", "Wie die ketel gebreek het"}, {"Keuses is ___.", "dinge waaruit jy kan kies", "stukkende masjiene", "skoolreëls", "soorte tee"}},
     {{"ketel", "kegel", "kelder", "kewer"}, {"herstel", "bestel", "opstel", "herfs"}}},
};

// The English moon story has to stay first, as select returns the front of the list when no id
// matches. A further row is not offered by being added here: select can build just these four ids,
// so its rule would have to grow with the table.
const ReadingStoryRow kReadingStoryRows[] = {
    {"vessa-moon-en-v1", "en", 1, "Vessa on the moon",
     "Vessa flies her rocket to the moon. She has three apples. She eats one apple. Then she draws a star in her book.",
     {{"where", "comprehension", "Where does Vessa fly?", {"To the moon", "To the sea", "To school", "To the farm"}},
      {"apples", "comprehension", "How many apples remain after Vessa eats one?", {"Two", "Three", "One", "Four"}},
      {"drawing", "comprehension", "What does Vessa draw in her book?", {"A star", "A cat", "A tree", "A boat"}},
      {"recognise-rocket", "word_recognition", "Choose the word: rocket", {"rocket", "pocket", "racket", "rock"}},
      {"recognise-book", "word_recognition", "Choose the word: book", {"book", "look", "boot", "cook"}},
      {"recognise-star", "word_recognition", "Choose the word: star", {"star", "stir", "scar", "start"}}}},
    {"vessa-moon-af-v1", "af", 1, "Vessa op die maan",
     "Vessa vlieg met haar vuurpyl na die maan. Sy het drie appels. Sy eet een appel. Dan teken sy ’n ster in haar boek.",
     {{"where", "comprehension", "Waarheen vlieg Vessa?", {"Na die maan", "Na die see", "Na die skool", "Na die plaas"}},
      {"apples", "comprehension", "Hoeveel appels bly oor nadat Vessa een geëet het?", {"Twee", "Drie", "Een", "Vier"}},
      {"drawing", "comprehension", "Wat teken Vessa in haar boek?", {"’N Ster", "’N Kat", "’N Boom", "’N Boot"}},
      {"recognise-rocket", "word_recognition", "Kies die woord: vuurpyl", {"vuurpyl", "vuurpyle", "vuurwerk", "vuurhoutjie"}},
      {"recognise-book", "word_recognition", "Kies die woord: boek", {"boek", "boer", "koek", "doek"}},
      {"recognise-star", "word_recognition", "Kies die woord: ster", {"ster", "stert", "sterk", "stel"}}}},
    {"vessa-garden-en-v1", "en", 3, "Vessa’s space garden",
     "On the space station, Vessa planted a small garden in a row of glass boxes. The lamps were bright, but the soil dried out quickly, so she added extra water every morning. After a week, tiny green shoots appeared. Vessa wrote her discovery in the station log so that the next crew would know how to care for the plants. In the evening she showed the garden to her friends.",
     {{"place", "comprehension", "Where did Vessa plant the garden?", {"In glass boxes on the space station", "On the moon", "In a park on Earth", "Inside her rocket's engine"}},
      {"cause", "comprehension", "Why did Vessa add extra water?", {"The soil dried out quickly", "The plants were too big", "She spilled the first cup", "The lamps were broken"}},
      {"purpose", "comprehension", "Why did Vessa write her discovery?", {"So the next crew would know how to care for the plants", "To win a prize", "Because she was bored", "To send it to her teacher"}},
      {"recognise-discovery", "word_recognition", "Choose the word: discovery", {"discovery", "discover", "recovery", "delivery"}},
      {"recognise-garden", "word_recognition", "Choose the word: garden", {"garden", "warden", "harden", "gardens"}},
      {"recognise-evening", "word_recognition", "Choose the word: evening", {"evening", "even", "event", "opening"}}}},
    {"vessa-garden-af-v1", "af", 3, "Vessa se ruimtetuin",
     "Op die ruimtestasie het Vessa ’n klein tuin in ’n ry bakke van glas geplant. Die lampe was helder, maar die grond het vinnig uitgedroog, so sy het elke oggend ekstra water gegee. Na ’n week het klein groen lootjies verskyn. Vessa het haar ontdekking in die stasie se logboek geskryf sodat die volgende bemanning sou weet hoe om na die plante om te sien. Saans het sy die tuin vir haar vriende gewys.",
     {{"place", "comprehension", "Waar het Vessa die tuin geplant?", {"In bakke van glas op die ruimtestasie", "Op die maan", "In ’n park op Aarde", "In haar vuurpyl se enjin"}},
      {"cause", "comprehension", "Waarom het Vessa ekstra water gegee?", {"Die grond het vinnig uitgedroog", "Die plante was te groot", "Sy het die eerste koppie gemors", "Die lampe was stukkend"}},
      {"purpose", "comprehension", "Waarom het Vessa haar ontdekking neergeskryf?", {"Sodat die volgende bemanning sou weet hoe om na die plante om te sien", "Om ’n prys te wen", "Omdat sy verveeld was", "Om dit vir haar juffrou te stuur"}},
      {"recognise-discovery", "word_recognition", "Kies die woord: ontdekking", {"ontdekking", "ontdekkings", "ontdek", "ontwikkeling"}},
      {"recognise-garden", "word_recognition", "Kies die woord: ruimtestasie", {"ruimtestasie", "ruimtevaart", "ruimteskip", "ruimtetuig"}},
      {"recognise-evening", "word_recognition", "Kies die woord: bemanning", {"bemanning", "beplanning", "bewaring", "benaming"}}}},
};
// clang-format on

QString readingUtf8(const char* text) {
    // The literals hold characters outside ASCII, such as the "ë" in "geëet" (two bytes in UTF-8)
    // and the "’" in "’n" (three bytes). Reading them as Latin-1 would turn these into two and
    // three wrong characters. The source must be compiled with UTF-8 literals for this to hold. A
    // null pointer gives a null string, so a gap in a table does not stop the program.
    return QString::fromUtf8(text);
}

} // namespace

// Hands out one shared list. current collects pointers to its elements while it sorts, which works
// because the list is not rebuilt or changed after the first call.
const QList<ArcadeCheckText>& arcadeCheckTexts() {
    // A local static is initialised once, on the first call, even if several threads arrive
    // together; later calls skip the conversion. The initialiser must not call wordCount(),
    // because the static table in that method is itself filled from this list and the two would
    // wait on each other's initialisation.
    static const QList<ArcadeCheckText> all = [] {
        QList<ArcadeCheckText> out;
        // Keeps the order of the table, which decides between equally fresh texts. A learner with
        // no history in grade 1 English gets "check-v2-en-1-bus"; once that id is in the history,
        // "check-v2-en-1-hen" comes next.
        for (const ReadingCheckTextRow& row : kReadingCheckTextRows) {
            // Declared inside the loop so that its two item lists start empty; a shared object
            // would pile the questions of earlier rows onto later ones.
            ArcadeCheckText t;
            t.id = readingUtf8(row.id);
            t.language = readingUtf8(row.language);
            t.title = readingUtf8(row.title);
            t.text = readingUtf8(row.text);
            // Copied as a plain number. Nothing checks it against the digit in the id, so the two
            // have to be kept in step in the table.
            t.grade = row.grade;
            // Bound by reference so that item stays an array of five pointers. Taken by value it
            // would decay to a bare pointer, which the inner loop could not walk.
            for (const auto& item : row.questions) {
                // Collects the prompt and options in table order. passageFromText later takes the
                // front as the prompt and the entry after it as the answer, so this list must not
                // be sorted or shuffled. The fixed row width guarantees the two entries that it
                // reads without checking.
                QStringList texts;
                for (const char* text : item)
                    texts.append(readingUtf8(text));
                t.questionItems.append(texts);
            }
            // Works like the loop above, but there is no prompt in front: the first of the four
            // strings is both the target and an option.
            for (const auto& item : row.words) {
                QStringList words;
                for (const char* word : item)
                    words.append(readingUtf8(word));
                // The position of the list gives the later question id: the first word item
                // becomes "match-0", the second "match-1".
                t.wordItems.append(words);
            }
            // Copies the finished text. Qt strings and lists share their data on copy, so the
            // characters themselves are not duplicated.
            out.append(t);
        }
        return out;
    }();
    // The reference stays good until the program's statics are destroyed, so callers may hold on
    // to it or to its elements during normal running.
    return all;
}

// Produces finished passages, so stories do not pass through passageFromText. select returns a
// copy of an element, which the engine can own without touching the shared list.
const QList<ArcadeReadingPassage>& arcadeDefaultReadingStories() {
    // Built once like the catalogue list, and under the same restriction: wordCount() reads this
    // list while filling its own static table, so it must not be called from here.
    static const QList<ArcadeReadingPassage> all = [] {
        QList<ArcadeReadingPassage> out;
        // Table order matters at the front alone, for the fallback in select; the other stories
        // are found by id.
        for (const ReadingStoryRow& row : kReadingStoryRows) {
            ArcadeReadingPassage p;
            // Becomes the passage id that select compares with the one it has built and that
            // restore compares with the saved one, both exactly and with regard to case.
            p.passageId = readingUtf8(row.id);
            p.language = readingUtf8(row.language);
            // Taken from the row, not from the grade a learner asked for, so the difficulty saved
            // with a story is that of the story.
            p.grade = row.grade;
            p.title = readingUtf8(row.title);
            p.text = readingUtf8(row.text);
            // The order here is the order of asking. The engine finds the next question by the
            // number of answers so far, and replay expects saved answers in the same sequence, so
            // swapping two questions breaks results already saved.
            for (const ReadingStoryQuestionRow& q : row.questions) {
                // A new object for each question, because the options are appended below; reusing
                // one would carry over the options of the question before, and with them the wrong
                // front entry.
                ArcadeReadingQuestion question;
                question.id = readingUtf8(q.id);
                // Taken over unchecked, so a misspelled skill shows up later as a missing share in
                // the scores and not as an error at this point.
                question.skill = readingUtf8(q.skill);
                question.prompt = readingUtf8(q.prompt);
                // Appends in table order, which the next step depends on.
                for (const char* option : q.options)
                    question.options.append(readingUtf8(option));
                // Must come after the loop, since front() needs a list that is not empty. For "How
                // many apples remain after Vessa eats one?" the options are "Two", "Three", "One",
                // "Four", so the answer becomes "Two", which fits the three apples in the text
                // less the one eaten.
                question.correctAnswer = question.options.front();
                p.questions.append(question);
            }
            // The passage is complete at this point, questions included; later changes to p would
            // not reach the copy in the list.
            out.append(p);
        }
        return out;
    }();
    // Being const, the shared list cannot be altered through this reference, so a caller that
    // wants a changed story has to work on its own copy.
    return all;
}

} // namespace tessaly::arcade
