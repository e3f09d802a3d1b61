/*
 * Supplies the statistics panel's English and Afrikaans texts from one table, which the panel
 * reads directly through a lookup and which is also added to the shared copy catalogue. Both
 * routes refer to the same static rows, so a text is changed in one place.
 */
#include "app/screens/student_dashboard/student_stats/student_stats_copy.h"

namespace tessaly::widgets {

// The rows are built on the first call and live until the program ends, so references and pointers
// to them stay valid.
const std::vector<ui::CopyRow>& studentStatsCopyRows() {
    // A row is key, English, Afrikaans. After "card." the key repeats the card's English label
    // exactly, capitals and brackets included; a label that no longer matches is shown
    // untranslated. Trailing spaces count where a value is appended: "Vlak " plus "7" gives "Vlak
    // 7", and the captions' "Previous: " is searched for with its space.
    static const std::vector<ui::CopyRow> rows{
        {"title", "Your star power", "Jou sterkrag"},
        {"subtitle", "Little steps. Real progress. A brighter Lumarok.",
         "Klein treetjies. Regte vordering. \u2019n Helderder Lumarok."},
        {"failed", "Failed to load student stats: ", "Kon nie leerderstatistiek laai nie: "},
        {"empty", "Your first adventure starts here. Complete a lesson to see your results.",
         "Jou eerste avontuur begin hier. Voltooi \u2019n les om jou uitslae te sien."},
        {"stories", "Stories & practice", "Stories en oefening"},
        {"rewards", "Rewards & activity", "Belonings en aktiwiteit"},
        {"rewards.loading", "Loading rewards\u2026", "Laai tans belonings\u2026"},
        {"rewards.retry", "Rewards unavailable. Tap to retry.",
         "Belonings nie beskikbaar nie. Tik om weer te probeer."},
        {"caption.previous", "Previous: ", "Vorige: "},
        {"caption.tested", "Tested: ", "Getoets: "},
        {"card.Missions completed", "Missions completed", "Missies voltooi"},
        {"card.Total XP", "Total XP", "Totale XP"},
        {"card.Reading (WPM)", "Reading (WPM)", "Lees (WPM)"},
        {"card.Comprehension", "Comprehension", "Begrip"},
        {"card.Spelling", "Spelling", "Spelling"},
        {"card.Perceptual reading (LPM)", "Perceptual reading (LPM)", "Perseptuele lees (LPM)"},
        {"card.Perceptual spelling", "Perceptual spelling", "Perseptuele spelling"},
        {"card.Level", "Level ", "Vlak "},
        {"card.Previous Story", "Previous Story", "Vorige storie"},
        {"card.Spelling Story", "Spelling Story", "Spelstorie"},
        {"card.Perc Read File", "Perc Read File", "Pers. leeslêer"},
        {"card.Perc Spell File", "Perc Spell File", "Pers. spellêer"},
        {"card.Sight Words File", "Sight Words File", "Sigwoordelêer"},
        {"card.Prev Sight File", "Prev Sight File", "Vorige sigwoordelêer"},
        {"card.Overall Rank", "Overall Rank ", "Algehele rang "},
        {"card.Games Played", "Games Played", "Speletjies gespeel"},
        {"card.Memory Level", "Memory Level", "Geheuevlak"},
        {"card.Game Win Streak", "Game Win Streak", "Wenreeks"},
        {"card.Last Active", "Last Active", "Laas aktief"},
        {"card.Flash ms", "Flash ms", "Flits ms"},
        {"card.Sight Words ms", "Sight Words ms", "Sigwoorde ms"},
        {"card.Lesson XP", "Lesson XP", "Les-XP"},
        {"card.Game XP", "Game XP", "Speletjie-XP"},
    };
    return rows;
}

// The catalogue receives the address of the rows, not a copy made here, which works because the
// table is static.
void registerStudentStatsCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("student_stats"), &studentStatsCopyRows()});
}

} // namespace tessaly::widgets
