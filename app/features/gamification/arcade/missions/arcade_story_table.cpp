// The story mission's built-in stories. Every item exists in English and Afrikaans under the
// same short name, in the same place, with the same skill; docs/lesson-content.md describes them.
#include "app/features/gamification/arcade/missions/arcade_mission_content.h"

namespace tessaly::arcade {

namespace {

// Holds the built-in reading stories as plain C strings and turns them into ArcadeStoryItem lists.
// Two parallel tables of StoryRow, one per language, pass through itemsOf, which builds an id from
// language, position and short name, decodes the texts and puts the answer together with the wrong
// choices into one option list. ArcadeStoryContent::all joins both results once and hands out the
// same list on later calls. A row's position carries meaning, because the tier is computed from it
// and is not stored in the row. The fields are filled by position, so two swapped strings would
// still compile.
struct StoryRow {
    // Short ASCII key that becomes the last part of the item id. It stays in English in both
    // tables: "hat" also names the Afrikaans row about a "hoed", giving "en-t1-hat" and
    // "af-t1-hat". It must be unique within its table, or two rows of the same tier would end up
    // with the same id.
    const char* name;
    // One of four words in these tables: comprehension, vocabulary, sequencing or inference. It is
    // an identifier and not display text, so the Afrikaans rows keep the English word. It is read
    // as Latin-1, which means it has to stay plain ASCII.
    const char* skill;
    // UTF-8 text. Longer passages are written as several adjacent literals that the compiler joins
    // with nothing in between, so each piece but the last needs its own trailing space; without it
    // two words would run together.
    const char* passage;
    const char* question;
    // The exact text of the right choice. It is used twice, as the item's answer and as its first
    // option, so it is written here once and must not be repeated among the wrong choices.
    const char* answer;
    // Often leans on the exact passage: the "cart" row cites "the third sentence", and the "moon"
    // row quotes "At night". Adding, removing or reordering sentences in a passage therefore means
    // checking this text as well, in both languages.
    const char* explanation;
    // Exactly three texts, which with the answer make four options. A fourth initialiser would not
    // compile, but leaving one out would: the missing pointer becomes null, and QString::fromUtf8
    // turns null into an empty string, so the player's list would hold a blank option.
    const char* wrong[3];
};

// Tier 1: two sentences; tier 2: four; tier 3: three to six. Eight of each, in order.
const StoryRow kEnglishStories[] = {
    {"hat",
     "comprehension",
     "Vessa wears a blue hat. Her bag is red.",
     "What colour is Vessa’s hat?",
     "Blue",
     "The first sentence says Vessa wears a blue hat. Red describes her bag.",
     {"Red", "Green", "Yellow"}},
    {"plant",
     "comprehension",
     "Duvorur waters a small plant every morning. The plant grows by the window.",
     "Where does the plant grow?",
     "By the window",
     "The second sentence says the plant grows by the window.",
     {"Under the bed", "In the garden", "On the roof"}},
    {"book",
     "comprehension",
     "Rud reads a book about stars. The book has a yellow cover.",
     "What is Rud’s book about?",
     "Stars",
     "The first sentence says the book is about stars. Yellow describes its cover.",
     {"Fish", "Trains", "Flowers"}},
    {"moon",
     "comprehension",
     "At night Vessa looks at the moon. It is big and round.",
     "When does Vessa look at the moon?",
     "At night",
     "The story begins with “At night”, which tells us when she looks.",
     {"At lunch", "In the morning", "After school"}},
    {"key",
     "comprehension",
     "Reze lost her key in the sand. Her dog dug it up.",
     "Who found the key?",
     "Her dog",
     "The second sentence says her dog dug the key up.",
     {"Her mother", "Vessa", "A bird"}},
    {"empty",
     "vocabulary",
     "The box is empty. There is nothing inside it.",
     "What does “empty” mean here?",
     "Nothing inside",
     "The next sentence explains empty: there is nothing inside the box.",
     {"Full of toys", "Very heavy", "Brightly coloured"}},
    {"pack",
     "sequencing",
     "First Rud packs his bag. Then he walks to the rocket.",
     "What does Rud do first?",
     "He packs his bag",
     "The word first comes before packing the bag; walking to the rocket comes after.",
     {"He walks to the rocket", "He flies home", "He eats lunch"}},
    {"lamp",
     "vocabulary",
     "The lamp is dim. Vessa can hardly see her book.",
     "What does “dim” mean here?",
     "Not very bright",
     "Vessa can hardly see, so the lamp gives only a little light.",
     {"Very loud", "Brand new", "Too hot"}},

    {"cart",
     "comprehension",
     "Duvorur pushed a cart full of moon rocks. One wheel was wobbly. The cart tipped over "
     "near the gate. Rud helped him pick up every rock.",
     "Where did the cart tip over?",
     "Near the gate",
     "The third sentence says the cart tipped over near the gate.",
     {"Inside the rocket", "On the hill", "At the market"}},
    {"fragile",
     "vocabulary",
     "Vessa carried a glass jar to the lab. The label on the jar said fragile. She held it "
     "with both hands. She walked slowly so it would not break.",
     "What does “fragile” mean here?",
     "Easily broken",
     "Vessa walks slowly so the jar will not break, so fragile means easily broken.",
     {"Very heavy", "Full of water", "Bright red"}},
    {"label",
     "sequencing",
     "Reze sorted the seed packets for the garden. First she wrote a label for each packet. "
     "Then she put the packets in a box. Finally she placed the box on the shelf.",
     "What did Reze do just before she placed the box on the shelf?",
     "She put the packets in a box",
     "Then comes before finally: the packets went into the box, and the box went on the shelf.",
     {"She wrote the labels", "She planted the seeds", "She bought new seeds"}},
    {"message",
     "comprehension",
     "A message arrived at the station. It said a storm was coming on Friday. The crew tied "
     "down the solar panels on Thursday. On Friday the panels were safe.",
     "When was the storm coming?",
     "On Friday",
     "The message said the storm was coming on Friday. Thursday is when the crew got ready.",
     {"On Thursday", "On Monday", "Next month"}},
    {"mud",
     "inference",
     "Rud came inside with wet boots. There was mud on the floor behind him. His coat was "
     "dripping. He shook water from his hair.",
     "What was the weather probably like outside?",
     "Rainy",
     "Wet boots, mud, a dripping coat and wet hair are clues that it was raining.",
     {"Sunny and dry", "Snowy and frozen", "Calm and hot"}},
    {"rescue",
     "vocabulary",
     "A small bird was stuck in the net. Vessa gently cut the strings. The bird flew up into "
     "a tree. Vessa was glad she could rescue it.",
     "What does “rescue” mean here?",
     "To save from danger",
     "Vessa freed the stuck bird, so rescue means to save it from danger.",
     {"To catch and keep", "To paint a picture", "To feed a pet"}},
    {"picnic",
     "sequencing",
     "The crew prepared a picnic in the garden. First they spread a mat on the ground. Next "
     "they placed cups on the mat. Last they brought out the snacks.",
     "What happened after they spread the mat, but before they brought the snacks?",
     "They placed the cups",
     "The words first, next and last place the cups between the mat and the snacks.",
     {"They folded the mat", "They ate the snacks", "They left the garden"}},
    {"window",
     "comprehension",
     "Duvorur opened the window of the control room. A cool breeze blew in. The papers on his "
     "desk flew onto the floor. He closed the window and picked them up.",
     "Why did the papers fly onto the floor?",
     "A breeze blew in through the window",
     "The papers flew after Duvorur opened the window and a cool breeze blew in.",
     {"Rud threw them", "The desk broke", "The lights went out"}},

    {"solar",
     "inference",
     "The crew’s solar lamps charge in sunlight during the day. On Monday thick clouds covered "
     "the sky from morning until evening. That night the lamps gave only a faint glow. On "
     "Tuesday the sun shone brightly, and the lamps were bright again that night.",
     "Why were the lamps faint on Monday night?",
     "The clouds stopped them from charging fully",
     "The lamps charge in sunlight, and on Monday clouds blocked the sun all day.",
     {"Someone broke the lamps", "The lamps were turned off", "It was too hot for the lamps"}},
    {"seeds",
     "sequencing",
     "Reze wanted to grow beans in the space garden. She soaked the seeds in water overnight. "
     "The next morning she planted them in soft soil. After a week, small green shoots "
     "appeared. She then tied each shoot to a stick so it could climb.",
     "What happened after the shoots appeared?",
     "Reze tied each shoot to a stick",
     "The last sentence says she then tied the shoots to sticks, after they appeared.",
     {"Reze soaked the seeds", "Reze planted the seeds", "Reze bought more soil"}},
    {"supplies",
     "vocabulary",
     "Before the long journey, Rud checked the supplies. There was enough water, but the food "
     "was scarce. He counted only three meals for five days. He asked the station to send "
     "more food.",
     "What does “scarce” mean here?",
     "Not enough",
     "Three meals for five days is too little, so scarce means there was not enough.",
     {"Too salty", "Freshly cooked", "Very expensive"}},
    {"note",
     "inference",
     "Vessa found a note on the lab door. It said: “Back in ten minutes. Please do not touch "
     "the experiment.” A timer on the bench was still ticking. Beside it, a beaker was "
     "bubbling gently.",
     "What can Vessa conclude?",
     "Someone left the lab for a short time",
     "The note says “back in ten minutes”, and the experiment is still running, so the person "
     "will return soon.",
     {"The lab is closed for the year", "The experiment is finished",
      "Vessa must start the experiment"}},
    {"log",
     "comprehension",
     "Each evening Duvorur writes in the station log. On Wednesday he wrote that the north "
     "antenna was bent by the wind. On Thursday he wrote that Rud had repaired it. On Friday "
     "he wrote that signals were clear again.",
     "According to the log, who repaired the antenna?",
     "Rud",
     "Thursday’s log entry says Rud repaired the antenna.",
     {"Duvorur", "Vessa", "The wind"}},
    {"return",
     "sequencing",
     "The scouts finished mapping the crater and started back to base. On the way they "
     "stopped to collect a rock sample. Then a dust cloud forced them to wait behind a "
     "boulder. When the air cleared, they drove the last kilometre home.",
     "What happened just before the scouts drove the last kilometre?",
     "The dust cloud cleared",
     "They waited behind the boulder until the air cleared, and then drove home.",
     {"They mapped the crater", "They collected a rock sample", "They reached the base"}},
    {"predict",
     "vocabulary",
     "The weather team studies clouds, wind and temperature. From these clues they predict "
     "tomorrow’s weather. Today they said there would be frost in the morning. The gardeners "
     "covered the young plants before going to bed.",
     "What does “predict” mean here?",
     "To say what will probably happen",
     "The team uses clues today to say what tomorrow’s weather will probably be.",
     {"To remember what happened", "To change the weather", "To measure a plant"}},
    {"water",
     "inference",
     "Vessa filled a water tank for the garden. While she worked, she noticed a loose tap "
     "dripping onto the floor. The tank’s water level slowly fell even though nobody watered "
     "the plants. Vessa tightened the tap, and the dripping stopped. The water level then "
     "stayed steady.",
     "What would probably have happened if Vessa had left the tap loose?",
     "The tank would keep losing water",
     "The tank’s level fell while the tap dripped. Fixing the tap stopped that loss.",
     {"The tank would make more water", "The plants would move into the tank",
      "The floor would become dry by itself immediately"}},
};

// Pairs with the English table by index alone: row 0 is "hat" in both, row 23 is "water" in both.
// Nothing compares the two at compile time or at run time beyond their lengths, so a row that is
// moved, added or replaced in one table needs the same change at the same index in the other.
// Vocabulary rows ask about the Afrikaans word that stands in their own passage, such as "leeg"
// for "empty", so the passage, question and explanation of such a row have to change together.
const StoryRow kAfrikaansStories[] = {
    {"hat",
     "comprehension",
     "Vessa dra ’n blou hoed. Haar sak is rooi.",
     "Watter kleur is Vessa se hoed?",
     "Blou",
     "Die eerste sin sê Vessa dra ’n blou hoed. Rooi beskryf haar sak.",
     {"Rooi", "Groen", "Geel"}},
    {"plant",
     "comprehension",
     "Duvorur gee elke oggend water vir ’n klein plantjie. Die plantjie groei by die venster.",
     "Waar groei die plantjie?",
     "By die venster",
     "Die tweede sin sê die plantjie groei by die venster.",
     {"Onder die bed", "In die tuin", "Op die dak"}},
    {"book",
     "comprehension",
     "Rud lees ’n boek oor sterre. Die boek het ’n geel omslag.",
     "Waaroor gaan Rud se boek?",
     "Sterre",
     "Die eerste sin sê die boek gaan oor sterre. Geel beskryf die omslag.",
     {"Visse", "Treine", "Blomme"}},
    {"moon",
     "comprehension",
     "Saans kyk Vessa na die maan. Dit is groot en rond.",
     "Wanneer kyk Vessa na die maan?",
     "Saans",
     "Die storie begin met “Saans”, wat vir ons sê wanneer sy kyk.",
     {"Met middagete", "Soggens", "Ná skool"}},
    {"key",
     "comprehension",
     "Reze het haar sleutel in die sand verloor. Haar hond het dit uitgegrawe.",
     "Wie het die sleutel gekry?",
     "Haar hond",
     "Die tweede sin sê haar hond het die sleutel uitgegrawe.",
     {"Haar ma", "Vessa", "’n Voël"}},
    {"empty",
     "vocabulary",
     "Die boks is leeg. Daar is niks daarin nie.",
     "Wat beteken “leeg” hier?",
     "Niks daarin nie",
     "Die volgende sin verduidelik leeg: daar is niks in die boks nie.",
     {"Vol speelgoed", "Baie swaar", "Helder gekleur"}},
    {"pack",
     "sequencing",
     "Eers pak Rud sy sak. Dan stap hy na die vuurpyl.",
     "Wat doen Rud eerste?",
     "Hy pak sy sak",
     "Die woord eers kom voor die pak van die sak; die stap na die vuurpyl kom daarna.",
     {"Hy stap na die vuurpyl", "Hy vlieg huis toe", "Hy eet middagete"}},
    {"lamp",
     "vocabulary",
     "Die lamp is dof. Vessa kan skaars haar boek sien.",
     "Wat beteken “dof” hier?",
     "Nie baie helder nie",
     "Vessa kan skaars sien, dus gee die lamp net ’n bietjie lig.",
     {"Baie hard", "Splinternuut", "Te warm"}},

    {"cart",
     "comprehension",
     "Duvorur het ’n kar vol maanklippe gestoot. Een wiel was lendelam. Die kar het naby die "
     "hek omgeval. Rud het hom gehelp om elke klip op te tel.",
     "Waar het die kar omgeval?",
     "Naby die hek",
     "Die derde sin sê die kar het naby die hek omgeval.",
     {"In die vuurpyl", "Op die heuwel", "By die mark"}},
    {"fragile",
     "vocabulary",
     "Vessa het ’n glasfles na die laboratorium gedra. Die etiket op die fles het gesê "
     "breekbaar. Sy het dit met albei hande vasgehou. Sy het stadig geloop sodat dit nie sou "
     "breek nie.",
     "Wat beteken “breekbaar” hier?",
     "Breek maklik",
     "Vessa loop stadig sodat die fles nie breek nie, dus beteken breekbaar dat dit maklik "
     "breek.",
     {"Baie swaar", "Vol water", "Helderrooi"}},
    {"label",
     "sequencing",
     "Reze het die saadpakkies vir die tuin gesorteer. Eers het sy ’n etiket vir elke pakkie "
     "geskryf. Toe het sy die pakkies in ’n boks gesit. Laastens het sy die boks op die rak "
     "geplaas.",
     "Wat het Reze gedoen net voordat sy die boks op die rak geplaas het?",
     "Sy het die pakkies in ’n boks gesit",
     "Toe kom voor laastens: die pakkies is in die boks gesit, en die boks is op die rak "
     "geplaas.",
     {"Sy het die etikette geskryf", "Sy het die sade geplant", "Sy het nuwe sade gekoop"}},
    {"message",
     "comprehension",
     "’n Boodskap het by die stasie aangekom. Dit het gesê ’n storm kom op Vrydag. Die span "
     "het die sonpanele op Donderdag vasgemaak. Op Vrydag was die panele veilig.",
     "Wanneer sou die storm kom?",
     "Op Vrydag",
     "Die boodskap het gesê die storm kom op Vrydag. Donderdag is wanneer die span gereed "
     "gemaak het.",
     {"Op Donderdag", "Op Maandag", "Volgende maand"}},
    {"mud",
     "inference",
     "Rud het met nat stewels ingekom. Daar was modder op die vloer agter hom. Sy jas het "
     "gedrup. Hy het water uit sy hare geskud.",
     "Hoe was die weer buite waarskynlik?",
     "Reënerig",
     "Nat stewels, modder, ’n drupnat jas en nat hare is leidrade dat dit gereën het.",
     {"Sonnig en droog", "Sneeu en ys", "Stil en warm"}},
    {"rescue",
     "vocabulary",
     "’n Klein voëltjie het in die net vasgesit. Vessa het die toutjies versigtig deurgesny. "
     "Die voëltjie het in ’n boom opgevlieg. Vessa was bly sy kon dit red.",
     "Wat beteken “red” hier?",
     "Uit gevaar help",
     "Vessa het die vasgekeerde voëltjie vrygemaak, dus beteken red om dit uit gevaar te help.",
     {"Vang en hou", "’n Prent verf", "’n Troeteldier voer"}},
    {"picnic",
     "sequencing",
     "Die span het ’n piekniek in die tuin voorberei. Eers het hulle ’n mat op die grond "
     "oopgesprei. Daarna het hulle bekers op die mat gesit. Laastens het hulle die "
     "peuselhappies uitgebring.",
     "Wat het gebeur nadat hulle die mat oopgesprei het, maar voordat hulle die peuselhappies "
     "gebring het?",
     "Hulle het die bekers neergesit",
     "Die woorde eers, daarna en laastens plaas die bekers tussen die mat en die "
     "peuselhappies.",
     {"Hulle het die mat opgevou", "Hulle het die peuselhappies geëet",
      "Hulle het die tuin verlaat"}},
    {"window",
     "comprehension",
     "Duvorur het die venster van die beheerkamer oopgemaak. ’n Koel briesie het ingewaai. Die "
     "papiere op sy lessenaar het op die vloer gewaai. Hy het die venster toegemaak en hulle "
     "opgetel.",
     "Hoekom het die papiere op die vloer gewaai?",
     "’n Briesie het deur die venster ingewaai",
     "Die papiere het gewaai nadat Duvorur die venster oopgemaak het en ’n koel briesie "
     "ingewaai het.",
     {"Rud het hulle gegooi", "Die lessenaar het gebreek", "Die ligte het afgegaan"}},

    {"solar",
     "inference",
     "Die span se sonlampe laai gedurende die dag in die sonlig. Op Maandag het dik wolke die "
     "lug van die oggend tot die aand bedek. Daardie nag het die lampe net ’n dowwe gloed "
     "gegee. Op Dinsdag het die son helder geskyn, en die lampe was daardie nag weer helder.",
     "Hoekom was die lampe op Maandagaand dof?",
     "Die wolke het verhoed dat hulle ten volle laai",
     "Die lampe laai in sonlig, en op Maandag het wolke die son die hele dag weggesteek.",
     {"Iemand het die lampe gebreek", "Die lampe was afgeskakel", "Dit was te warm vir die lampe"}},
    {"seeds",
     "sequencing",
     "Reze wou bone in die ruimtetuin kweek. Sy het die sade oornag in water geweek. Die "
     "volgende oggend het sy hulle in sagte grond geplant. Ná ’n week het klein groen lote "
     "verskyn. Toe het sy elke loot aan ’n stokkie vasgebind sodat dit kon klim.",
     "Wat het gebeur nadat die lote verskyn het?",
     "Reze het elke loot aan ’n stokkie vasgebind",
     "Die laaste sin sê sy het toe die lote aan stokkies vasgebind, nadat hulle verskyn het.",
     {"Reze het die sade geweek", "Reze het die sade geplant", "Reze het meer grond gekoop"}},
    {"supplies",
     "vocabulary",
     "Voor die lang reis het Rud die voorrade nagegaan. Daar was genoeg water, maar die kos "
     "was skaars. Hy het net drie maaltye vir vyf dae getel. Hy het die stasie gevra om meer "
     "kos te stuur.",
     "Wat beteken “skaars” hier?",
     "Nie genoeg nie",
     "Drie maaltye vir vyf dae is te min, dus beteken skaars dat daar nie genoeg was nie.",
     {"Te sout", "Vars gekook", "Baie duur"}},
    {"note",
     "inference",
     "Vessa het ’n briefie op die laboratoriumdeur gekry. Dit het gesê: “Terug oor tien "
     "minute. Moet asseblief nie aan die eksperiment raak nie.” ’n Tydhouer op die werkbank "
     "het nog getik. Langsaan het ’n beker saggies geborrel.",
     "Wat kan Vessa aflei?",
     "Iemand het die laboratorium vir ’n kort rukkie verlaat",
     "Die briefie sê “terug oor tien minute”, en die eksperiment loop nog, dus kom die persoon "
     "binnekort terug.",
     {"Die laboratorium is vir die jaar gesluit", "Die eksperiment is klaar",
      "Vessa moet die eksperiment begin"}},
    {"log",
     "comprehension",
     "Elke aand skryf Duvorur in die stasie se logboek. Op Woensdag het hy geskryf dat die "
     "wind die noordelike antenna gebuig het. Op Donderdag het hy geskryf dat Rud dit herstel "
     "het. Op Vrydag het hy geskryf dat die seine weer duidelik was.",
     "Volgens die logboek, wie het die antenna herstel?",
     "Rud",
     "Donderdag se inskrywing sê Rud het die antenna herstel.",
     {"Duvorur", "Vessa", "Die wind"}},
    {"return",
     "sequencing",
     "Die verkenners het klaar die krater gekarteer en na die basis begin terugry. Op pad het "
     "hulle stilgehou om ’n klipmonster te versamel. Toe het ’n stofwolk hulle gedwing om "
     "agter ’n rotsblok te wag. Toe die lug skoon was, het hulle die laaste kilometer huis toe "
     "gery.",
     "Wat het gebeur net voordat die verkenners die laaste kilometer gery het?",
     "Die stofwolk het opgeklaar",
     "Hulle het agter die rotsblok gewag totdat die lug skoon was, en toe huis toe gery.",
     {"Hulle het die krater gekarteer", "Hulle het ’n klipmonster versamel",
      "Hulle het die basis bereik"}},
    {"predict",
     "vocabulary",
     "Die weerspan bestudeer wolke, wind en temperatuur. Met hierdie leidrade voorspel hulle "
     "môre se weer. Vandag het hulle gesê daar sal soggens ryp wees. Die tuiniers het die jong "
     "plante toegemaak voordat hulle gaan slaap het.",
     "Wat beteken “voorspel” hier?",
     "Sê wat waarskynlik gaan gebeur",
     "Die span gebruik vandag se leidrade om te sê hoe môre se weer waarskynlik sal wees.",
     {"Onthou wat gebeur het", "Verander die weer", "Meet ’n plant"}},
    {"water",
     "inference",
     "Vessa het ’n watertenk vir die tuin volgemaak. Terwyl sy gewerk het, het sy ’n los kraan "
     "opgemerk wat op die vloer drup. Die tenk se watervlak het stadig gedaal al het niemand "
     "die plante natgegooi nie. Vessa het die kraan vasgedraai, en die gedrup het opgehou. Die "
     "watervlak het toe gelyk gebly.",
     "Wat sou waarskynlik gebeur het as Vessa die kraan los gelos het?",
     "Die tenk sou aanhou water verloor",
     "Die tenk se vlak het gedaal terwyl die kraan gedrup het. Die herstel van die kraan het "
     "die verlies gestop.",
     {"Die tenk sou meer water maak", "Die plante sou in die tenk in trek",
      "Die vloer sou vanself dadelik droog word"}},
};

// Converts the first count rows of one table, in order, into items. The table arrives as a bare
// pointer, which has lost the array's length, so the caller must pass a count no larger than the
// table; there is no bounds check. A count of zero gives an empty list. The language string is
// used only as the id prefix and does not select or check the table, so the caller has to pair the
// two correctly.
QList<ArcadeStoryItem> itemsOf(const char* language, const StoryRow* rows, int count) {
    QList<ArcadeStoryItem> out;
    // The index does two jobs: it picks the row and it decides the tier in the id. That is why the
    // loop counts instead of ranging over rows, and why it has to start at the table's very first
    // row.
    for (int i = 0; i < count; ++i) {
        const StoryRow& r = rows[i];
        // A new item for each row, so no options or texts from the previous row can carry over
        // into this one.
        ArcadeStoryItem item;
        // Builds ids such as "en-t2-fragile". Integer division by eight gives the tier: indexes 0
        // to 7 give 1, 8 to 15 give 2, and 16 to 23 give 3. For "fragile" at index 9, 9 / 8 + 1 is
        // 2. Inserting a row at the front would push "lamp" from index 7 to 8 and change its id
        // from "en-t1-lamp" to "en-t2-lamp", so anything keyed on the id would no longer match.
        // The id is also the one place where this function records language and tier.
        item.id = QLatin1String(language) + QStringLiteral("-t") + QString::number(i / 8 + 1) +
                  QLatin1Char('-') + QLatin1String(r.name);
        // The display texts need UTF-8 decoding because they hold curly quotes and, in Afrikaans,
        // letters such as ê and ë. Read as Latin-1, the curly apostrophe in "Vessa’s" would turn
        // into three wrong characters, since it takes three bytes in UTF-8. The source file must
        // stay saved as UTF-8 for the same reason.
        item.passage = QString::fromUtf8(r.passage);
        item.question = QString::fromUtf8(r.question);
        // Kept separately from the options as well, so that the right choice can be recognised by
        // its text wherever it stands in the list.
        item.answer = QString::fromUtf8(r.answer);
        item.explanation = QString::fromUtf8(r.explanation);
        // Latin-1 is enough here because the skill words are ASCII, just like the language prefix
        // and the short name in the id.
        item.skill = QLatin1String(r.skill);
        // Starts the list with the right answer, copied from the decoded field so that the two
        // strings are equal character for character. For "hat" the finished list is Blue, Red,
        // Green, Yellow. The answer therefore sits at index 0 in every item this function returns;
        // nothing here mixes the order, so code that shows these options directly would always
        // show the right one first.
        item.options = {item.answer};
        // Runs over the whole fixed-size array, so every item ends up with four options, and the
        // wrong choices keep the order they have in the row.
        for (const char* wrong : r.wrong)
            item.options.append(QString::fromUtf8(wrong));
        // Appending in loop order keeps the item at position i matched to row i, which is what
        // lets the two languages line up once their lists are joined.
        out.append(item);
    }
    return out;
}

// Stops the build if either table gains or loses a row. Twenty-four is three tiers of eight, the
// split that the id calculation relies on: a twenty-fifth row at index 24 would be labelled "t4".
// Only the lengths are checked; matching names, skills and order between the languages remain the
// editor's job. Changing the number of stories means changing both tables, this check and the
// division by eight in itemsOf together.
static_assert(std::size(kEnglishStories) == 24 && std::size(kAfrikaansStories) == 24);

} // namespace

// Returns all 48 items, both languages in one list, without filtering; a caller that wants a
// single language or tier has to select it, for which the id prefix, such as "af-t3-", carries
// both. The reference points at a list that lives until the program ends, so callers may keep it,
// and being const it has to be copied before it can be shuffled or trimmed.
const QList<ArcadeStoryItem>& ArcadeStoryContent::all() {
    // Built on the first call and reused afterwards, so the decoding is done once. C++ guarantees
    // that this initialisation runs a single time even if several threads make the first call
    // together. English comes first, so an English story at index i has its Afrikaans counterpart
    // at i + 24: "cart" is at 8 and at 32. Each prefix must stay next to its own table, because
    // itemsOf cannot notice a mismatch. The counts come from the arrays themselves and so follow
    // their real size.
    static const QList<ArcadeStoryItem> items =
        itemsOf("en", kEnglishStories, int(std::size(kEnglishStories))) +
        itemsOf("af", kAfrikaansStories, int(std::size(kAfrikaansStories)));
    return items;
}

} // namespace tessaly::arcade
