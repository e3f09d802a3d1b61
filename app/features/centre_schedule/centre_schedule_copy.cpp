#include "app/features/centre_schedule/centre_schedule_copy.h"

namespace tessaly::centre_schedule {

const std::vector<ui::CopyRow>& centreScheduleCopyRows() {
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
    };
    return rows;
}

void registerCentreScheduleCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("centre_schedule"), &centreScheduleCopyRows()});
}

QString centreScheduleText(const QString& english, bool afrikaans) {
    if (!afrikaans)
        return english;
    const QByteArray key = english.toUtf8();
    for (const ui::CopyRow& row : centreScheduleCopyRows())
        if (key == row.key)
            return QString::fromUtf8(row.afrikaans);
    return english;
}

} // namespace tessaly::centre_schedule
