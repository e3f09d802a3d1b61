/*
 * Holds the English and Afrikaans texts of the parents' invoice and report pages and looks them up
 * by their English wording. One table serves two uses: registerParentDocumentCopy hands its
 * address to the copy catalogue, and parentDocumentText searches it directly. The English text is
 * itself the key, so a wording changed on a page has to be changed in the table as well.
 */
#include "app/features/report_cards/parent_document_copy.h"

namespace tessaly::report_cards {

// The table is a function-local static: it is built on the first call, and later calls return the
// same object. The catalogue is given a pointer to it, so it must stay static; a vector returned
// by value would leave that pointer dangling.
const std::vector<ui::CopyRow>& parentDocumentCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"Invoices", "Invoices", "Fakture"},
        {"Refresh invoices", "Refresh invoices", "Verfris fakture"},
        {"\u2019s invoices", "\u2019s invoices", " se fakture"},
        {"Your family\u2019s invoices", "Your family\u2019s invoices", "Jou gesin se fakture"},
        {"Invoices and payment updates from your centre.",
         "Invoices and payment updates from your centre.",
         "Fakture en betalingsnuus van jou sentrum."},
        {" new ", " new ", " nuwe "},
        {"invoice", "invoice", "faktuur"},
        {"invoices", "invoices", "fakture"},
        {" to view", " to view", " om te bekyk"},
        {"Invoices will appear here when your centre shares them for a linked student.",
         "Invoices will appear here when your centre shares them for a linked student.",
         "Fakture sal hier verskyn wanneer jou sentrum dit vir \u2019n gekoppelde leerder deel."},
        {"Updating invoice details\u2026", "Updating invoice details\u2026",
         "Faktuurbesonderhede word opgedateer\u2026"},
        {"Invoices couldn\u2019t be refreshed", "Invoices couldn\u2019t be refreshed",
         "Fakture kon nie verfris word nie"},
        {"Check your connection and try again.", "Check your connection and try again.",
         "Gaan jou verbinding na en probeer weer."},
        {"Try again", "Try again", "Probeer weer"},
        {"No invoices shared yet", "No invoices shared yet", "Nog geen fakture gedeel nie"},
        {"When a new invoice is available, the Invoices bubble will show NEW until you view it.",
         "When a new invoice is available, the Invoices bubble will show NEW until you view it.",
         "Wanneer \u2019n nuwe faktuur beskikbaar is, wys die Fakture-borrel NUUT totdat jy "
         "dit bekyk."},
        {"View the invoice for payment details. Your centre can help with any questions about "
         "charges or payments.",
         "View the invoice for payment details. Your centre can help with any questions about "
         "charges or payments.",
         "Bekyk die faktuur vir betalingsbesonderhede. Jou sentrum kan help met enige vrae oor "
         "koste of betalings."},
        {"Issued", "Issued", "Uitgereik"},
        {"Partly paid", "Partly paid", "Deels betaal"},
        {"Paid", "Paid", "Betaal"},
        {"Status unavailable", "Status unavailable", "Status onbekend"},
        {"NEW", "NEW", "NUUT"},
        {"Invoice ", "Invoice ", "Faktuur "},
        {"Invoice", "Invoice", "Faktuur"},
        {"Invoice from your centre", "Invoice from your centre", "Faktuur van jou sentrum"},
        {"Invoice date \u00b7 ", "Invoice date \u00b7 ", "Faktuurdatum \u00b7 "},
        {"Amount outstanding", "Amount outstanding", "Uitstaande bedrag"},
        {"Not supplied", "Not supplied", "Nie verskaf nie"},
        {"Invoice total \u00b7 ", "Invoice total \u00b7 ", "Faktuurtotaal \u00b7 "},
        {"What this invoice covers", "What this invoice covers", "Wat hierdie faktuur dek"},
        {"Subtotal", "Subtotal", "Subtotaal"},
        {"Tax", "Tax", "Belasting"},
        {"View invoice", "View invoice", "Bekyk faktuur"},
        {"Opening\u2026", "Opening\u2026", "Maak oop\u2026"},
        {"This invoice is no longer available.", "This invoice is no longer available.",
         "Hierdie faktuur is nie meer beskikbaar nie."},
        {"We couldn\u2019t open this invoice. Check your connection and try again.",
         "We couldn\u2019t open this invoice. Check your connection and try again.",
         "Ons kon nie hierdie faktuur oopmaak nie. Gaan jou verbinding na en probeer weer."},
        {"Reports", "Reports", "Verslae"},
        {"Refresh reports", "Refresh reports", "Verfris verslae"},
        {"\u2019s reports", "\u2019s reports", " se verslae"},
        {"Updates from your centre, all in one place.",
         "Updates from your centre, all in one place.", "Nuus van jou sentrum, alles op een plek."},
        {"report", "report", "verslag"},
        {"reports", "reports", "verslae"},
        {" to read", " to read", " om te lees"},
        {"Checking for report updates\u2026", "Checking for report updates\u2026",
         "Soek na nuwe verslae\u2026"},
        {"Reports couldn\u2019t be refreshed", "Reports couldn\u2019t be refreshed",
         "Verslae kon nie verfris word nie"},
        {"Your next update will appear here", "Your next update will appear here",
         "Jou volgende nuus sal hier verskyn"},
        {"When your centre shares a report, the Reports bubble will show NEW until you open it.",
         "When your centre shares a report, the Reports bubble will show NEW until you open it.",
         "Wanneer jou sentrum \u2019n verslag deel, wys die Verslae-borrel NUUT totdat jy dit "
         "oopmaak."},
        {"FROM YOUR CENTRE", "FROM YOUR CENTRE", "VAN JOU SENTRUM"},
        {"Your child\u2019s progress report", "Your child\u2019s progress report",
         "Jou kind se vorderingsverslag"},
        {"Your child\u2019s report", "Your child\u2019s report", "Jou kind se verslag"},
        {"View report", "View report", "Bekyk verslag"},
        {"Questions about a report? Your centre can explain the feedback and suggest what to "
         "practise at home.",
         "Questions about a report? Your centre can explain the feedback and suggest what to "
         "practise at home.",
         "Vrae oor \u2019n verslag? Jou sentrum kan die terugvoer verduidelik en voorstel wat "
         "om tuis te oefen."},
        {"Term ", "Term ", "Kwartaal "},
        {"Shared", "Shared", "Gedeel"},
        {"Report date", "Report date", "Verslagdatum"},
        {"Your child", "Your child", "Jou kind"},
        {"This report is no longer shared.", "This report is no longer shared.",
         "Hierdie verslag word nie meer gedeel nie."},
        {"We couldn\u2019t open this report. Check your connection and try again.",
         "We couldn\u2019t open this report. Check your connection and try again.",
         "Ons kon nie hierdie verslag oopmaak nie. Gaan jou verbinding na en probeer weer."},
        {"Back", "Back", "Terug"},
        // The assessment request's pickers.
        {"Choose", "Choose", "Kies"},
        {"Cancel", "Cancel", "Kanselleer"},
    };
    return rows;
}

void registerParentDocumentCopy(ui::CopyCatalog& catalog) {
    // The address of the shared table is passed, not a copy, so the catalogue entry and
    // parentDocumentText read the same rows.
    catalog.add({QStringLiteral("parent_documents"), &parentDocumentCopyRows()});
}

// The search runs only for Afrikaans. A key that is missing or misspelt therefore looks right in
// English and shows up only as an English text on an Afrikaans page, with no error raised.
QString parentDocumentText(const QString& english, bool afrikaans) {
    if (!afrikaans)
        return english;
    const QByteArray key = english.toUtf8();
    // The match is exact in case, blanks and punctuation: "Try again" finds "Probeer weer", but
    // "try again" finds nothing. With two rows of the same key the first would win, so a second
    // one added further down has no effect here.
    for (const ui::CopyRow& row : parentDocumentCopyRows())
        if (key == row.key)
            return QString::fromUtf8(row.afrikaans);
    // A text without a row is returned as it came, so a name or a number passed through here stays
    // unchanged.
    return english;
}

} // namespace tessaly::report_cards
