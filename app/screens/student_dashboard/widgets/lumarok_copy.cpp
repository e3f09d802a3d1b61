/*
 * Holds the wording of the Lumarok widgets as a table of English and Afrikaans texts and gives it
 * out in two ways. registerLumarokWidgetsCopy enters the table in a catalog under a fixed name,
 * while bindLumarokCopy ties a widget to the current language and hands its callback a lookup over
 * the same rows. Both rely on lumarokWidgetsCopyRows, so the texts exist once in memory and are
 * found by their key.
 */
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"

#include "app/ui/language_scope.h"

namespace tessaly::student_dashboard {

// A row is a key, the English text and the Afrikaans text, in that order. A %1 marks the place of
// a value, so both languages of a row need the same marks. Some keys are put together at run time:
// the launchpad joins "crew.store" and ".title", so a search for the whole key finds no use of it,
// yet renaming the row would break that card's lookup.
const std::vector<ui::CopyRow>& lumarokWidgetsCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"journey.go", "Join Play Journey", "Begin Speelreis"},
        {"journey.busy", "Preparing your journey\u2026", "Berei tans jou reis voor\u2026"},
        {"hero.eyebrow", "TESSALY \u2022 A UNIVERSE OF DISCOVERY",
         "TESSALY \u2022 \u2019N HEELAL VOL ONTDEKKINGS"},
        {"hero.title", "The Adventures\nof %1", "Die Avonture\nvan %1"},
        {"hero.explorer", "Explorer", "Ontdekker"},
        {"hero.vessa", "With Vessa, the cleverest cow in the Lumarok.",
         "Saam met Vessa, die slimste koei in die Lumarok."},
        {"hero.ready", "Ready, %1?\nThere\u2019s a whole universe to learn.",
         "Gereed, %1?\nDaar\u2019s \u2019n hele heelal om te leer."},
        {"hero.level", "Level %1", "Vlak %1"},
        {"hero.noStory", "Choose your next story", "Kies jou volgende storie"},
        {"heading.eyebrow", "BUILD YOUR ADVENTURE", "BOU JOU AVONTUUR"},
        {"heading.title", "Mission settings", "Missie-instellings"},
        {"heading.subtitle",
         "Tick activities for Play Journey. Open a station to adjust its settings.",
         "Merk aktiwiteite vir Speelreis. Maak \u2019n stasie oop om sy instellings te verstel."},
        {"launchpad.eyebrow", "EXPLORER LAUNCHPAD", "ONTDEKKER-LANSEERBLAD"},
        {"launchpad.title", "Play, collect and make the Lumarok yours.",
         "Speel, versamel en maak die Lumarok joune."},
        {"launchpad.subtitle", "Choose where your next adventure begins.",
         "Kies waar jou volgende avontuur begin."},
        {"crew.play.title", "Arcade Play", "Arkadespel"},
        {"crew.play.subtitle", "Jump into games and keep building your XP.",
         "Spring in speletjies en bou aan jou XP."},
        {"crew.store.title", "Student's Store", "Leerder se Winkel"},
        {"crew.store.subtitle", "Spend Razur on avatars, skins, badges and themes.",
         "Spandeer Razur op avatars, voorkomste, kentekens en temas."},
        {"crew.wallet.title", "My Razur Wallet", "My Razur-beursie"},
        {"crew.wallet.subtitle", "See earned Razur, spending, XP and achievements.",
         "Sien verdiende Razur, besteding, XP en prestasies."},
        {"station.settings", "%1 settings", "%1-instellings"},
        {"trail.eyebrow", "YOUR READING TRAIL", "JOU LEESROETE"},
        {"trail.title", "Every adventure moves you forward.", "Elke avontuur neem jou vorentoe."},
        {"trail.line", "Recent reading results \u2022 words per minute",
         "Onlangse leesuitslae \u2022 woorde per minuut"},
        {"trail.first", "%1 WPM", "%1 WPM"},
        {"trail.latest", "Latest: %1 WPM", "Jongste: %1 WPM"},
        {"trail.accessible", "Recent reading results, oldest to newest: %1 words per minute",
         "Onlangse leesuitslae, oudste tot nuutste: %1 woorde per minuut"},
        {"collection.title", "My Lumarok Collection", "My Lumarok-versameling"},
        {"collection.visit", "Visit the store", "Besoek die winkel"},
        {"collection.exploring", "Exploring with %1", "Verken saam met %1"},
        {"collection.offline", "Connect to load your saved collection. Vessa is always yours.",
         "Koppel om jou gestoorde versameling te laai. Vessa is altyd joune."},
        {"collection.character", "My characters", "My karakters"},
        {"collection.skin", "My skins", "My voorkomste"},
        {"collection.badge", "My badges", "My kentekens"},
        {"collection.key", "My keys", "My sleutels"},
        {"collection.planet", "My planets", "My planete"},
        {"collection.gadget", "My gadgets", "My toerusting"},
        {"collection.treasureHint", "Your next treasure is waiting in Lumarok.",
         "Jou volgende skat wag in Lumarok."},
        {"collection.exploreHint", "Explore Lumarok or visit the store to grow your collection.",
         "Verken Lumarok of besoek die winkel om jou versameling te laat groei."},
        {"collection.now", "Exploring now", "Verken nou"},
        {"collection.collected", ", collected", ", versamel"},
        {"collection.active", ", active character", ", aktiewe karakter"},
        {"collection.switch", "Switch character", "Ruil karakter"},
        {"collection.note",
         "Collected badges are treasures. Learning achievements are earned separately.",
         "Versamelde kentekens is skatte. Leerprestasies word apart verdien."},
    };
    return rows;
}

void registerLumarokWidgetsCopy(ui::CopyCatalog& catalog) {
    // The catalog receives the address of the static table, so lumarokWidgetsCopyRows has to go on
    // returning a reference and not a copy.
    catalog.add({QStringLiteral("lumarok_widgets"), &lumarokWidgetsCopyRows()});
}

void bindLumarokCopy(QWidget* widget, std::function<void(const support::CopyLookup&)> apply) {
    // The callback is moved into the lambda because it is needed again at later language changes,
    // long after this call has returned. It must not be empty, since it is called without a check.
    ui::bindLanguage(widget, [apply = std::move(apply)](const ui::TessalyCopy& copy) {
        // The lookup is a temporary that ends with this statement, so the callback should read its
        // texts at once and keep no reference to it.
        apply(lumarokCopy(copy.isAfrikaans()));
    });
}

} // namespace tessaly::student_dashboard
