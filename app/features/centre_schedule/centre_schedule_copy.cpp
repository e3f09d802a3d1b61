/*
 * Holds the timetable page's wording in English and Afrikaans and looks up the Afrikaans for an
 * English text. The English sentence itself is the key, so code elsewhere passes plain English
 * around and translates it only when it is shown. The same table serves two routes:
 * registerCentreScheduleCopy hands it to the shared catalog, and centreScheduleText searches it
 * directly. A text without a row is not an error and stays in English.
 */
#include "app/features/centre_schedule/centre_schedule_copy.h"

#include "app/features/centre_schedule/fridge_roster_copy.h"

namespace tessaly::centre_schedule {

// Each row gives the key, the English text and the Afrikaans text, in that order. Keys are whole
// texts or fragments to be joined to others, so spaces at their ends count: "Room · " keeps its
// last space and " The centre has not supplied an end time." its first. The possessive shows why
// fragments are translated as a unit: "’s lessons" becomes " se lesse", which brings its own space
// because Afrikaans sets the word apart from the name.
const std::vector<ui::CopyRow>& centreScheduleCopyRows() {
    // Static, so the rows are built once, on the first call, and stay at one address until the
    // program ends; the catalog is given a pointer to them. Long texts are split over several
    // literals that the language joins with nothing between, so each piece must carry its own
    // space at the break. When a wording changes, its key has to change together with the text the
    // code passes in, such as kToldAttending or kResponseFailed in the controller, or the lookup
    // no longer finds it.
    static const std::vector<ui::CopyRow> rows{
        {"You marked can’t make it", "You marked can’t make it",
         "Jy het aangedui: kan nie kom nie"},
        {"You marked attending", "You marked attending", "Jy het aangedui: sal bywoon"},
        {"Home lesson approved", "Home lesson approved", "Tuisles goedgekeur"},
        {"Home lesson requested", "Home lesson requested", "Tuisles aangevra"},
        {"Your request was declined", "Your request was declined", "Jou versoek is afgewys"},
        {"Your request was rejected", "Your request was rejected", "Jou versoek is verwerp"},
        {"Your request was cancelled", "Your request was cancelled", "Jou versoek is gekanselleer"},
        {"Your request was canceled", "Your request was canceled", "Jou versoek is gekanselleer"},
        {"Parent: Attending", "Parent: Attending", "Ouer: Woon by"},
        {"Parent: Can’t make it", "Parent: Can’t make it", "Ouer: Kan nie kom nie"},
        {"Parent: Home requested", "Parent: Home requested", "Ouer: Tuis aangevra"},
        {"Home requested · Approved", "Home requested · Approved", "Tuis aangevra · Goedgekeur"},
        {"Reading lesson", "Reading lesson", "Leesles"},
        {"At home", "At home", "By die huis"},
        {"Your centre", "Your centre", "Jou sentrum"},
        {"Repeats every week at your centre’s South African time. Check with your centre for "
         "holidays and timetable changes; update this calendar series if your booking changes.",
         "Repeats every week at your centre’s South African time. Check with your centre for "
         "holidays and timetable changes; update this calendar series if your booking changes.",
         "Herhaal elke week op jou sentrum se Suid-Afrikaanse tyd. Vra jou sentrum oor vakansies "
         "en roosterveranderinge; werk hierdie kalenderreeks by as jou bespreking verander."},
        {" The centre has not supplied an end time.", " The centre has not supplied an end time.",
         " Die sentrum het nie ’n eindtyd gegee nie."},
        {"Schedule session changed", "Schedule session changed",
         "Die rooster se sessie het verander"},
        {"Attendance changed while loading", "Attendance changed while loading",
         "Bywoning het verander terwyl dit gelaai het"},
        {"Schedule changed while loading", "Schedule changed while loading",
         "Die rooster het verander terwyl dit gelaai het"},
        {"Invalid centre schedule response", "Invalid centre schedule response",
         "Ongeldige antwoord oor die sentrumrooster"},
        {"Invalid centre lesson", "Invalid centre lesson", "Ongeldige sentrumles"},
        {"Account changed", "Account changed", "Rekening het verander"},
        {"Centre schedule unavailable", "Centre schedule unavailable",
         "Sentrumrooster is nie beskikbaar nie"},
        {"Schedule could not finish refreshing", "Schedule could not finish refreshing",
         "Die rooster kon nie klaar verfris nie"},
        {"Attendance responses require a parent", "Attendance responses require a parent",
         "Net ’n ouer kan op bywoning antwoord"},
        {"YOUR WEEK", "YOUR WEEK", "JOU WEEK"},
        {"Show week", "Show week", "Wys week"},
        {"Cancelled", "Cancelled", "Gekanselleer"},
        {"Completed", "Completed", "Voltooi"},
        {"At your centre", "At your centre", "By jou sentrum"},
        {"TODAY", "TODAY", "VANDAG"},
        {"Room · ", "Room · ", "Lokaal · "},
        {"Let your centre know your plans for this lesson.",
         "Let your centre know your plans for this lesson.",
         "Laat jou sentrum weet wat jou planne vir hierdie les is."},
        {"Attending", "Attending", "Woon by"},
        {"Request home lesson", "Request home lesson", "Vra ’n tuisles aan"},
        {"A request lets your centre arrange the home lesson.",
         "A request lets your centre arrange the home lesson.",
         "’n Versoek laat jou sentrum die tuisles reël."},
        {"lessons", "lessons", "lesse"},
        {"Centre Schedule", "Centre Schedule", "Sentrumrooster"},
        {"Refresh schedule", "Refresh schedule", "Verfris rooster"},
        {"Back", "Back", "Terug"},
        {"Your account changed. Reopen your class schedule.",
         "Your account changed. Reopen your class schedule.",
         "Jou rekening het verander. Maak jou klasrooster weer oop."},
        {"’s lessons", "’s lessons", " se lesse"},
        {"Your family’s lessons", "Your family’s lessons", "Jou gesin se lesse"},
        {"Your centre’s class times. Tap a day to filter.",
         "Your centre’s class times. Tap a day to filter.",
         "Jou sentrum se klastye. Tik op ’n dag om te filtreer."},
        {"This week", "This week", "Hierdie week"},
        {"Next week", "Next week", "Volgende week"},
        {"We couldn’t load the centre roster", "We couldn’t load the centre roster",
         "Ons kon nie die sentrumrooster laai nie"},
        {"Check your connection to refresh. Any bookings shown below are the last saved copy; "
         "attendance is paused until refreshed.",
         "Check your connection to refresh. Any bookings shown below are the last saved copy; "
         "attendance is paused until refreshed.",
         "Kontroleer jou verbinding om te verfris. Besprekings hieronder is die laaste gestoorde "
         "kopie; bywoning is gestaak totdat dit verfris is."},
        {"Try again", "Try again", "Probeer weer"},
        {"Generate fridge roster", "Generate fridge roster", "Maak yskasrooster"},
        {"Export weekly schedule (.ics)", "Export weekly schedule (.ics)",
         "Voer weeklikse rooster uit (.ics)"},
        {"Calendar entries repeat every week at your centre’s South African time. Update them for "
         "holidays or timetable changes.",
         "Calendar entries repeat every week at your centre’s South African time. Update them for "
         "holidays or timetable changes.",
         "Kalenderinskrywings herhaal elke week op jou sentrum se Suid-Afrikaanse tyd. Werk hulle "
         "by vir vakansies of roosterveranderinge."},
        // Where a centre lesson's time is, on the family home's schedule lines.
        {"South Africa", "South Africa", "Suid-Afrika"},
        {"Your centre’s lessons will appear here for your linked children.",
         "Your centre’s lessons will appear here for your linked children.",
         "Jou sentrum se lesse sal hier vir jou gekoppelde kinders verskyn."},
        {"Your saved attendance responses aren’t available right now. Refresh to try again.",
         "Your saved attendance responses aren’t available right now. Refresh to try again.",
         "Jou gestoorde bywoningsantwoorde is nou nie beskikbaar nie. Verfris om weer te probeer."},
        {"No lessons scheduled this week", "No lessons scheduled this week",
         "Geen lesse hierdie week geskeduleer nie"},
        {"Your centre hasn’t added any bookings for this week. If you were expecting a lesson, "
         "please check with your centre.",
         "Your centre hasn’t added any bookings for this week. If you were expecting a lesson, "
         "please check with your centre.",
         "Jou sentrum het nog geen besprekings vir hierdie week bygevoeg nie. As jy ’n les verwag "
         "het, vra asseblief jou sentrum."},
        {"No lessons on this day", "No lessons on this day", "Geen lesse op hierdie dag nie"},
        {"Google Calendar", "Google Calendar", "Google Calendar"},
        {"Your centre has been told you’re attending.",
         "Your centre has been told you’re attending.", "Jou sentrum is laat weet dat jy bywoon."},
        {"Your home lesson request has been sent to your centre.",
         "Your home lesson request has been sent to your centre.",
         "Jou tuislesversoek is na jou sentrum gestuur."},
        {"Your response couldn’t be sent. Check your connection and try again.",
         "Your response couldn’t be sent. Check your connection and try again.",
         "Jou antwoord kon nie gestuur word nie. Kontroleer jou verbinding en probeer weer."},
        {"Couldn’t open your calendar. Try exporting the weekly schedule instead.",
         "Couldn’t open your calendar. Try exporting the weekly schedule instead.",
         "Kon nie jou kalender oopmaak nie. Probeer eerder die weeklikse rooster uitvoer."},
        {"Couldn’t export your calendar. Please try again.",
         "Couldn’t export your calendar. Please try again.",
         "Kon nie jou kalender uitvoer nie. Probeer asseblief weer."},
        {"Couldn’t generate your fridge roster. Please try again.",
         "Couldn’t generate your fridge roster. Please try again.",
         "Kon nie jou yskasrooster maak nie. Probeer asseblief weer."},
        {"Weekly schedule saved to ", "Weekly schedule saved to ", "Weeklikse rooster gestoor in "},
        {"Open", "Open", "Maak oop"},
        {"Couldn’t open the saved file.", "Couldn’t open the saved file.",
         "Kon nie die gestoorde lêer oopmaak nie."},
    };
    // Returned by reference: a copy made here would leave registerCentreScheduleCopy without a
    // lasting address to hand over.
    return rows;
}

// Registers the roster's wording along with the schedule's, so one call covers both groups. The
// rows are passed by address and not copied at this point, which is why the functions that supply
// them return references to lasting tables.
void registerCentreScheduleCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("centre_schedule"), &centreScheduleCopyRows()});
    // This group is reached through the catalog only; centreScheduleText does not search it, so a
    // text found just in the roster's table comes back from there in English.
    catalog.add({QStringLiteral("fridge_roster"), &fridgeRosterCopyRows()});
}

// Matches the complete text exactly, including case, spaces and the curly apostrophe. "Attending"
// gives "Woon by", while "attending" or "Attending " finds nothing and is returned as it came.
// That is also why "Your request was cancelled" and "Your request was canceled" have a row each
// with the same translation. A name or number must be joined on after the lookup, since a text
// that already contains one would not match.
QString centreScheduleText(const QString& english, bool afrikaans) {
    // English needs no lookup, so the text is returned unchanged whether or not it has a row.
    if (!afrikaans)
        return english;
    // The rows hold UTF-8 bytes, so the text is converted once before the loop and not again for
    // each row.
    const QByteArray key = english.toUtf8();
    // Goes through the rows in order and stops at the first match, so a second row with the same
    // key would never be used here. The cost grows with the table, and a text without a row is
    // compared with every key.
    for (const ui::CopyRow& row : centreScheduleCopyRows())
        if (key == row.key)
            return QString::fromUtf8(row.afrikaans);
    // Reached by texts the table cannot know beforehand, such as the server's own words from a 409
    // answer, which the controller passes on as a notice. Showing them in English keeps the
    // message; an empty result would lose it.
    return english;
}

} // namespace tessaly::centre_schedule
