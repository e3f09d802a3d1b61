/*
 * Keeps the lesson history's texts in one table of key, English and Afrikaans, and serves it three
 * ways. The whole table goes to the copy catalog by address, a lookup reads single texts by key in
 * one language, and lessonHistoryShown turns finished English lines into Afrikaans. That last path
 * uses the rows whose keys start with "value." or "part.", so those prefixes are part of the logic
 * and not just naming. The other keys are asked for by name, so renaming one means changing its
 * callers too.
 */
#include "app/screens/report_cards/lesson_history_copy.h"

namespace tessaly::report_cards {

// The table is built on the first call and then lives until the program ends, so references and
// pointers to it stay valid. Texts are UTF-8, while the keys are plain ASCII; lessonHistoryShown
// relies on both when it compares and converts them.
const std::vector<ui::CopyRow>& lessonHistoryCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"title", "Lesson history & results", "Lesgeskiedenis en uitslae"},
        {"refresh", "Refresh history", "Verfris geskiedenis"},
        {"back", "Back", "Terug"},
        {"error", "History could not be loaded. Tap refresh to retry.",
         "Die geskiedenis kon nie gelaai word nie. Tik op verfris om weer te probeer."},
        {"learner", "Learner", "Leerder"},
        {"learner.line", "Learner: ", "Leerder: "},
        {"note.loading", "Refreshing online results; saved records shown.",
         "Aanlyn uitslae word verfris; gestoorde rekords word gewys."},
        {"note.partial",
         "Some sources could not be loaded. Available saved records shown; history may be "
         "incomplete.",
         "Sommige bronne kon nie gelaai word nie. Beskikbare gestoorde rekords word gewys; die "
         "geskiedenis is dalk onvolledig."},
        {"note.ready", "Available recorded results", "Beskikbare aangetekende uitslae"},
        {"context.All", "All", "Alle"},
        {"context.At home", "At home", "By die huis"},
        {"context.In class", "In class", "In die klas"},
        {"context.Not recorded", "Not recorded", "Nie aangeteken nie"},
        {"context.Conflicting records", "Conflicting records", "Teenstrydige rekords"},
        {"contexts", " contexts", " kontekste"},
        {"range.to", " to ", " tot "},
        {"dates", "Date range", "Datumreeks"},
        {"dates.clear", "Clear dates", "Vee datums uit"},
        {"dates.title", "Choose the dates", "Kies die datums"},
        {"dates.from", "From", "Van"},
        {"dates.until", "To", "Tot"},
        {"dates.apply", "Apply", "Pas toe"},
        {"dates.cancel", "Cancel", "Kanselleer"},
        {"print", "Print / save PDF", "Druk / stoor PDF"},
        {"print.busy", "Preparing\u2026", "Berei voor\u2026"},
        {"print.one", "Print this session", "Druk hierdie sessie"},
        {"print.failed", "Could not prepare the report. Please try again.",
         "Kon nie die verslag voorberei nie. Probeer asseblief weer."},
        {"count", "%1 sessions \u00b7 %2", "%1 sessies \u00b7 %2"},
        {"empty", "No recorded lesson sessions match these filters.",
         "Geen aangetekende lessessies pas by hierdie filters nie."},
        {"entries", " recorded activity entries", " aangetekende aktiwiteitinskrywings"},
        {"level", "Level: ", "Vlak: "},
        {"level.none", "Not recorded", "Nie aangeteken nie"},
        {"session", "Session: ", "Sessie: "},
        {"session.none", "Session ID not recorded", "Sessie-ID nie aangeteken nie"},
        {"summary.only", "Only the session summary was recorded; activity details are unavailable.",
         "Slegs die sessie-opsomming is aangeteken; aktiwiteitbesonderhede is nie beskikbaar nie."},
        {"closing",
         "Home/class describes the recorded lesson context. Older records may not include this "
         "information. Unscored activities show completion only.",
         "Huis/klas beskryf die aangetekende leskonteks. Ouer rekords sluit dalk nie hierdie "
         "inligting in nie. Aktiwiteite sonder punte wys slegs voltooiing."},
        {"scope.title", "Lesson history", "Lesgeskiedenis"},
        {"scope.changed", "Account or centre changed. Reopen this learner\u2019s history.",
         "Rekening of sentrum het verander. Maak hierdie leerder se geskiedenis weer oop."},
        // Whole values of the sessions' lines.
        {"value.At home", "At home", "By die huis"},
        {"value.In class", "In class", "In die klas"},
        {"value.Not recorded", "Not recorded", "Nie aangeteken nie"},
        {"value.Conflicting records", "Conflicting records", "Teenstrydige rekords"},
        {"value.Completed", "Completed", "Voltooi"},
        {"value.Partially completed", "Partially completed", "Gedeeltelik voltooi"},
        {"value.Recorded activities", "Recorded activities", "Aangetekende aktiwiteite"},
        {"value.Not completed", "Not completed", "Nie voltooi nie"},
        {"value.Lesson session", "Lesson session", "Lessessie"},
        {"value.Unlinked activity", "Unlinked activity", "Ongekoppelde aktiwiteit"},
        {"value.No numeric result recorded", "No numeric result recorded",
         "Geen numeriese uitslag aangeteken nie"},
        {"value.Reading", "Reading", "Lees"},
        {"value.Comprehension", "Comprehension", "Begrip"},
        {"value.Spelling", "Spelling", "Spelling"},
        {"value.Perceptual reading", "Perceptual reading", "Perseptuele lees"},
        {"value.Perceptual spelling", "Perceptual spelling", "Perseptuele spelling"},
        {"value.Sight words (K.I.T.O.s)", "Sight words (K.I.T.O.s)", "Sigwoorde (K.I.T.O.s)"},
        {"value.Eye kinetics", "Eye kinetics", "Oogkinetika"},
        {"value.Writing words", "Writing words", "Woorde skryf"},
        {"value.Practice spelling", "Practice spelling", "Oefenspelling"},
        {"value.Ticket", "Ticket", "Kaartjie"},
        // Pieces of longer lines, replaced in this order.
        {"part.1", "Date/time not recorded", "Datum/tyd nie aangeteken nie"},
        {"part.2", " (zone not recorded)", " (sone nie aangeteken nie)"},
        {"part.3", "Recorded session score: ", "Aangetekende sessiepunt: "},
        {"part.4", "Perceptual reading: ", "Perseptuele lees: "},
        {"part.5", "Reading: ", "Lees: "},
        {"part.6", "Session: ", "Sessie: "},
        {"part.7", " correct", " korrek"},
        {"part.8", " Mar ", " Mrt "},
        {"part.9", " May ", " Mei "},
        {"part.10", " Oct ", " Okt "},
        {"part.11", " Dec ", " Des "},
    };
    return rows;
}

void registerLessonHistoryCopy(ui::CopyCatalog& catalog) {
    // The catalog is given the table's address. This works because the rows are a function-local
    // static; a vector local to this function would leave a dangling pointer.
    catalog.add({QStringLiteral("lesson_history"), &lessonHistoryCopyRows()});
}

// Picks the language once for the returned lookup. A caller whose language changes has to ask for
// a new one.
support::CopyLookup lessonHistoryCopy(bool afrikaans) {
    return support::CopyLookup(lessonHistoryCopyRows(), afrikaans);
}

// Tries the line as one whole value first and only then replaces pieces inside it. "Completed"
// finds the row "value.Completed" and becomes "Voltooi"; "Perceptual reading: 7 correct" has no
// such row, so its pieces are replaced and it becomes "Perseptuele lees: 7 korrek".
QString lessonHistoryShown(QString english, bool afrikaans) {
    // The English line is already what the screen shows, so it goes back untouched, as does an
    // empty one.
    if (!afrikaans || english.isEmpty())
        return english;
    const std::vector<ui::CopyRow>& rows = lessonHistoryCopyRows();
    // The prefix keeps the search among the "value." rows. A recorded line reading "title" becomes
    // "value.title", which matches nothing, instead of hitting the screen's own "title" text.
    const QString whole = QStringLiteral("value.") + english;
    // A whole match returns at once, so the piece rows are not applied to it. The comparison is
    // exact, including case and spaces.
    for (const ui::CopyRow& row : rows)
        if (whole == QLatin1String(row.key))
            return QString::fromUtf8(row.afrikaans);
    // Rows run in table order, each replacing every occurrence in what the rows before it left.
    // Matching is case-sensitive, so "Reading: " does not touch "Perceptual reading: ". The month
    // rows carry a space on both sides: "5 Mar 2024" becomes "5 Mrt 2024", while a word such as
    // "Mars" stays whole.
    for (const ui::CopyRow& row : rows)
        if (qstrncmp(row.key, "part.", 5) == 0)
            english.replace(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
    // A line without any known piece comes back as it was given.
    return english;
}

} // namespace tessaly::report_cards
