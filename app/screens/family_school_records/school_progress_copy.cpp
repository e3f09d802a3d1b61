/*
 * Keeps the English and Afrikaans texts in one constant table and serves them in two forms: rows
 * for the copy catalog and a hash for lookups by English text. Both forms are built from that
 * table on first use and kept until the program ends. The English sentence is itself the key, so
 * callers pass the words they would show, and changing a sentence here means changing it at its
 * callers as well. A text that is not in this table is passed on to the family table.
 */
#include "app/screens/family_school_records/school_progress_copy.h"

#include "app/features/family_core/family_copy_table.h"

#include <QHash>
#include <iterator>

namespace tessaly::family {
namespace {

// Both pointers refer to string literals, which last for the whole run, so nothing built from a
// pair has to care about its lifetime.
struct SchoolCopyPair {
    const char* english;
    const char* afrikaans;
};

// The English side must equal the caller's text character for character, including the curly
// apostrophe and the single-character ellipsis: "Saving..." with three dots would not find
// "Saving…". Adjacent literals are joined without a separator, so a broken sentence needs a space
// at the end of its piece. Keep each English text unique, because the hash holds one translation
// per key while the rows would list both. A pair with equal sides, such as "Afrikaans", still
// counts as found and so does not go on to the family table.
constexpr SchoolCopyPair kSchoolCopyPairs[] = {
    // The screen and its report page.
    {"School / preschool progress", "Skool- / voorskoolse vordering"},
    {"Refresh", "Herlaai"},
    {"Their learning story, at every stage.", "Hul leerverhaal, in elke fase."},
    {"Keep original school marks, symbols, report files and preschool observations "
     "together. Tessaly practice and formal assessments stay separate.",
     "Hou oorspronklike skoolpunte, simbole, rapportlêers en voorskoolse waarnemings "
     "bymekaar. Tessaly-oefening en formele assesserings bly apart."},
    {"Add marks, symbols or report", "Voeg punte, simbole of ’n rapport by"},
    {"Parent-entered evidence", "Bewyse deur die ouer ingevoer"},
    {"No Vadevera Varuv link is needed to keep records. Currently authorised staff "
     "at linked Learning Worlds can view saved records to support your child.",
     "Jy het geen Leerwêreld-skakel nodig om rekords te hou nie. Personeel wat tans "
     "gemagtig is by gekoppelde Leerwêrelde kan gestoorde rekords sien om jou kind "
     "te ondersteun."},
    {"Read-only school evidence shared by the family. Review the original context "
     "with the parent before planning support.",
     "Skoolbewyse wat die gesin gedeel het, slegs om te lees. Hersien die "
     "oorspronklike konteks saam met die ouer voordat jy ondersteuning beplan."},
    {"Your access changed. Reopen this child’s profile.",
     "Jou toegang het verander. Maak hierdie kind se profiel weer oop."},
    {"School uploads need the service update. You can prepare a private draft on "
     "this device; it is not shared yet.",
     "Skooloplaaisels het die diensopdatering nodig. Jy kan ’n private konsep op "
     "hierdie toestel voorberei; dit is nog nie gedeel nie."},
    {"This record changed. Refresh to review it; the original pending request is "
     "retained.",
     "Hierdie rekord het verander. Herlaai om dit te hersien; die oorspronklike "
     "hangende versoek word behou."},
    {"The saved file or response could not be verified. Keep your original report "
     "and try again.",
     "Die gestoorde lêer of antwoord kon nie geverifieer word nie. Hou jou "
     "oorspronklike rapport en probeer weer."},
    {"Could not save or refresh right now. Any confirmed records shown are from the "
     "last refresh. Check your connection and available storage.",
     "Kon nie nou stoor of herlaai nie. Enige bevestigde rekords wat gewys word, kom "
     "van die laaste herlaai. Gaan jou verbinding en beskikbare berging na."},
    {"Retry refresh", "Probeer weer herlaai"},
    {"Saved on this device · awaiting confirmation",
     "Op hierdie toestel gestoor · wag vir bevestiging"},
    {"Archive record", "Argiveer rekord"},
    {"Retry sends the same record and file. It does not create another copy.",
     "’n Herpoging stuur dieselfde rekord en lêer. Dit skep nie nog ’n kopie nie."},
    {"Retry saving", "Probeer weer stoor"},
    {"Remove local draft", "Verwyder plaaslike konsep"},
    {"Remove this local draft? Any server record already received will remain.",
     "Verwyder hierdie plaaslike konsep? Enige bedienerrekord wat reeds ontvang is, "
     "sal bly."},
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
    {"Archive this record? It stays in family history and leaves the shared progress "
     "view.",
     "Argiveer hierdie rekord? Dit bly in die gesinsgeskiedenis en verlaat die "
     "gedeelde vorderingsaansig."},
    {"Load more records", "Laai meer rekords"},
    {"Cancel", "Kanselleer"},
    {"Confirm", "Bevestig"},
    {"The file could not open. Reconnect and refresh access.",
     "Die lêer kon nie oopmaak nie. Koppel weer en herlaai toegang."},
    {"Report insights", "Verslaginsigte"},
    {"Original report", "Oorspronklike verslag"},
    {"The report image could not be opened.", "Die rapportbeeld kon nie oopgemaak word nie."},
    // The record editor.
    {"Add school / preschool record", "Voeg skool- / voorskoolrekord by"},
    {"Correct school / preschool record", "Korrigeer skool- / voorskoolrekord"},
    {"1 · Set the context", "1 · Stel die konteks"},
    {"Learning stage", "Leerfase"},
    {"Record title", "Rekordtitel"},
    {"School / preschool (optional)", "Skool / voorskool (opsioneel)"},
    {"Grade / group (optional)", "Graad / groep (opsioneel)"},
    {"Report language", "Rapporttaal"},
    {"English", "Engels"},
    {"Afrikaans", "Afrikaans"},
    {"Term / reporting period", "Kwartaal / rapporteringstydperk"},
    {"Report date (YYYY-MM-DD)", "Rapportdatum (JJJJ-MM-DD)"},
    {"Curriculum / assessment context (optional)", "Kurrikulum- / assesseringskonteks (opsioneel)"},
    {"2 · Attach the original report", "2 · Heg die oorspronklike rapport aan"},
    {"PDF or photo · up to 10 MB. Marks are read on this device. Review them, then "
     "save to update progress graphs.",
     "PDF of foto · tot 10 MB. Punte word op hierdie toestel gelees. Hersien hulle "
     "en stoor dan om vorderingsgrafieke by te werk."},
    {"Choose report or photo", "Kies rapport of foto"},
    {"Choosing file…", "Kies tans lêer…"},
    {"Remove file", "Verwyder lêer"},
    {"The original report remains with the earlier record. Attach a file here if "
     "this correction has its own report.",
     "Die oorspronklike rapport bly by die vroeëre rekord. Heg hier ’n lêer aan as "
     "hierdie korreksie sy eie rapport het."},
    {"3 · Add marks, symbols or observations", "3 · Voeg punte, simbole of waarnemings by"},
    {"Use the school’s scale. Preschool observations can describe progress without a "
     "mark.",
     "Gebruik die skool se skaal. Voorskoolse waarnemings kan vordering sonder ’n "
     "punt beskryf."},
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
    {"Symbol exactly as reported", "Simbool presies soos gerapporteer"},
    {"Mark", "Punt"},
    {"Out of", "Uit"},
    {"Scale / what these labels mean", "Skaal / wat hierdie etikette beteken"},
    {"Teacher / parent notes (optional)", "Onderwyser- / ouernotas (opsioneel)"},
    {"Remove entry", "Verwyder inskrywing"},
    {"Add subject or observation", "Voeg vak of waarneming by"},
    {"Overall notes / next steps (optional)", "Algemene notas / volgende stappe (opsioneel)"},
    {"Saved records are visible to currently authorised staff at linked Learning "
     "Worlds. Independent children can keep records too. No XP or Razur is changed.",
     "Gestoorde rekords is sigbaar vir personeel wat tans gemagtig is by gekoppelde "
     "Leerwêrelde. Onafhanklike kinders kan ook rekords hou. Geen XP of Razur word "
     "verander nie."},
    {"Saving…", "Stoor tans…"},
    {"Save record & upload report", "Stoor rekord en laai rapport op"},
    {"Required", "Verpligtend"},
    {"Parent observations", "Ouerwaarnemings"},
    {"Choose a PDF, PNG or JPEG up to 10 MB.", "Kies ’n PDF, PNG of JPEG van tot 10 MB."},
    {"Reviewed marks added. Check the report date, reporting period and any symbol "
     "scales before saving.",
     "Hersiene punte bygevoeg. Gaan die rapportdatum, rapporteringstydperk en enige "
     "simboolskale na voordat jy stoor."},
    {"Could not read this report. Try an unlocked PDF of up to 12 pages or a clearer "
     "photo. You can still enter marks yourself.",
     "Kon nie hierdie verslag lees nie. Probeer ’n ontsluite PDF van hoogstens 12 "
     "bladsye of ’n duideliker foto. Jy kan steeds self punte invul."},
    {"Check the date, subject names, marks, symbols and scales. Add at least one "
     "entry or a report.",
     "Gaan die datum, vakname, punte, simbole en skale na. Voeg minstens een "
     "inskrywing of ’n rapport by."},
    {"Could not preserve this draft. Check available device storage and try again.",
     "Kon nie hierdie konsep bewaar nie. Gaan beskikbare toestelberging na en "
     "probeer weer."},
    {"Some fields need attention. Fill in the ones marked Required.",
     "Sommige velde het aandag nodig. Vul dié in wat as Verpligtend gemerk is."},
    {"You can no longer change this child’s school records, so this record cannot be saved. "
     "Your entries stay on this page.",
     "Jy kan nie meer hierdie kind se skoolrekords verander nie, daarom kan hierdie rekord "
     "nie gestoor word nie. Jou inskrywings bly op hierdie bladsy."},
};

// The lookup form of the table. The hash is filled once, by the first Afrikaans lookup, so a page
// that asks for many labels does not scan the pairs for each of them.
const QHash<QString, QString>& schoolAfrikaans() {
    // A function-local static is initialised exactly once, even if two threads arrive together,
    // and being const it is not changed afterwards. References and iterators into it therefore
    // stay valid.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        // The literals hold characters outside ASCII, such as "ê" in "lêer", which take more than
        // one byte, so they are decoded as UTF-8. The same decoding applies to the keys, otherwise
        // those with a curly apostrophe or a dash would not equal the caller's text. On a repeated
        // key, insert() would keep the later translation.
        for (const SchoolCopyPair& pair : kSchoolCopyPairs)
            built.insert(QString::fromUtf8(pair.english), QString::fromUtf8(pair.afrikaans));
        return built;
    }();
    return table;
}

} // namespace

// The catalog form of the table, with the rows in the order of the pairs. It is independent of the
// hash, so registering the copy does not build the lookup table and a lookup does not build the
// rows.
const std::vector<ui::CopyRow>& schoolProgressCopyRows() {
    static const std::vector<ui::CopyRow> rows = [] {
        std::vector<ui::CopyRow> built;
        // The final size is known, so the vector is allocated once.
        built.reserve(std::size(kSchoolCopyPairs));
        // The English literal fills two fields, as the key and as the English copy. The "Refresh"
        // pair becomes "Refresh", "Refresh", "Herlaai".
        for (const SchoolCopyPair& pair : kSchoolCopyPairs)
            built.push_back({pair.english, pair.english, pair.afrikaans});
        return built;
    }();
    return rows;
}

void registerSchoolProgressCopy(ui::CopyCatalog& catalog) {
    // The catalog gets the address of the rows, not a temporary. The vector is a static that is
    // never altered after it is built, so that address holds until the program ends.
    catalog.add({QStringLiteral("school_progress"), &schoolProgressCopyRows()});
}

// English needs no lookup and comes back unchanged, even when the text is in no table. In
// Afrikaans this table is asked first, so its wording wins over the family table for a sentence
// found in both. "Refresh" gives "Herlaai", while "refresh" in lower case does not match here and
// goes on to familyText().
QString schoolProgressText(const QString& english, bool afrikaans) {
    if (!afrikaans)
        return english;
    // One search serves both the test and the value. The end iterator means the text is not in
    // this table, and it must not be dereferenced.
    const auto it = schoolAfrikaans().constFind(english);
    return it != schoolAfrikaans().constEnd() ? it.value() : familyText(english, true);
}

} // namespace tessaly::family
