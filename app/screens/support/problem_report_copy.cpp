/*
 * Keeps the problem report page's texts in English and Afrikaans in one shared table, and hands
 * that table to a copy catalog under the name problem_report.
 */
#include "app/screens/support/problem_report_copy.h"

namespace tessaly::support {

const std::vector<ui::CopyRow>& problemReportCopyRows() {
    // Static, because callers get a reference and the catalog entry a pointer: a plain local would
    // leave both dangling. Each row is key, English, Afrikaans. The space that ends report.where
    // is part of the text and keeps whatever is joined to it apart.
    static const std::vector<ui::CopyRow> rows{
        {"report.title", "Report a problem", "Meld ’n probleem aan"},
        {"report.back", "Back", "Terug"},
        {"report.where", "You were on: ", "Jy was op: "},
        {"report.hint",
         "Tell us what happened and what you expected instead. Please leave out passwords and "
         "other private details.",
         "Vertel ons wat gebeur het en wat jy eerder verwag het. Moet asseblief nie wagwoorde of "
         "ander private besonderhede insluit nie."},
        {"report.placeholder", "What went wrong?", "Wat het verkeerd geloop?"},
        {"report.send", "Send report", "Stuur verslag"},
        {"report.sending", "Sending…", "Word gestuur…"},
        {"report.empty", "Describe the problem first.", "Beskryf eers die probleem."},
        {"report.failed", "Couldn’t send your report. Check your connection and try again.",
         "Kon nie jou verslag stuur nie. Gaan jou verbinding na en probeer weer."},
        {"report.sent", "Thanks. Your report was sent.", "Dankie. Jou verslag is gestuur."},
    };
    return rows;
}

void registerProblemReportCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("problem_report"), &problemReportCopyRows()});
}

} // namespace tessaly::support
