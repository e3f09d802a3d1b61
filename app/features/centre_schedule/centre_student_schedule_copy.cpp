/*
 * Holds one table of screen texts, each row with a lookup key, the English text and the Afrikaans
 * text. The same table is handed to the copy catalogue and searched directly by the lookup
 * function.
 */
#include "app/features/centre_schedule/centre_student_schedule_copy.h"

namespace tessaly::centre_schedule {

const std::vector<ui::CopyRow>& centreStudentScheduleCopyRows() {
    // Built on first use and kept until the program ends, so the pointer given to the catalogue
    // stays valid. A key must match the caller's text exactly, including the curly apostrophe; a
    // changed key makes the lookup fall back to the caller's text.
    static const std::vector<ui::CopyRow> rows{
        {"Weekly schedule", "Weekly schedule", "Weeklikse rooster"},
        {"Close schedule", "Close schedule", "Maak die rooster toe"},
        {"Student", "Student", "Leerder"},
        {"Your centre\u2019s class times. Times are local to your centre.",
         "Your centre\u2019s class times. Times are local to your centre.",
         "Jou sentrum se klastye. Die tye is plaaslike tyd by jou sentrum."},
        {"Refresh schedule", "Refresh schedule", "Verfris die rooster"},
        {"Saved schedule \u00b7 last available on this device",
         "Saved schedule \u00b7 last available on this device",
         "Gestoorde rooster \u00b7 laaste beskikbaar op hierdie toestel"},
        {"No classes scheduled.", "No classes scheduled.", "Geen klasse geskeduleer nie."},
        {"Scheduled session", "Scheduled session", "Geskeduleerde sessie"},
        {"The active account changed.", "The active account changed.",
         "Die aktiewe rekening het verander."},
        {"Your centre\u2019s schedule could not refresh.",
         "Your centre\u2019s schedule could not refresh.",
         "Jou sentrum se rooster kon nie verfris nie."},
        {"Showing the saved schedule. Connect to refresh.",
         "Showing the saved schedule. Connect to refresh.",
         "Die gestoorde rooster word gewys. Koppel aan om te verfris."},
    };
    return rows;
}

void registerCentreStudentScheduleCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("centre_student_schedule"), &centreStudentScheduleCopyRows()});
}

QString centreStudentScheduleText(const QString& english, bool afrikaans) {
    // Compares whole UTF-8 texts, case included: "Student" gives "Leerder" in Afrikaans, but
    // "student" comes back unchanged.
    const QByteArray key = english.toUtf8();
    for (const ui::CopyRow& row : centreStudentScheduleCopyRows())
        if (key == row.key)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    return english;
}

} // namespace tessaly::centre_schedule
