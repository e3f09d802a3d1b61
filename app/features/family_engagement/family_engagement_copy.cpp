/*
 * Holds the English and Afrikaans texts of the encouragement page in one table and serves them in
 * two ways: the catalogue gets a pointer to the rows, and familyEngagementText looks them up by
 * their English text. That lookup falls back to the family client's texts, so one call covers both
 * tables.
 */
#include "app/features/family_engagement/family_engagement_copy.h"

#include "app/features/family_core/family_client_copy.h"

#include <QHash>

namespace tessaly::family {

const std::vector<ui::CopyRow>& familyEngagementCopyRows() {
    // Built on the first call and kept until the program ends, so the address that
    // registerFamilyEngagementCopy hands to the catalogue stays valid. In each row the key and the
    // English text are the same and must be changed together.
    static const std::vector<ui::CopyRow> rows{
        {"Family encouragement", "Family encouragement", "Gesinsaanmoediging"},
        {"A little love from home.", "A little love from home.",
         "\u2019n Bietjie liefde van die huis af."},
        {"A little love goes a long way.", "A little love goes a long way.",
         "\u2019n Bietjie liefde gaan \u2019n lang pad."},
        {"Messages from your grown-up.", "Messages from your grown-up.",
         "Boodskappe van jou grootmens."},
        {"For {name}", "For {name}", "Vir {name}"},
        {"Refreshing encouragement\u2026", "Refreshing encouragement\u2026",
         "Verfris tans aanmoediging\u2026"},
        {"A little pause", "A little pause", "\u2019n Klein pouse"},
        {"Little messages", "Little messages", "Klein boodskappies"},
        {"From your family", "From your family", "Van jou gesin"},
        {"Read", "Read", "Gelees"},
        {"Got it", "Got it", "Reg so"},
        {"Room for a little kindness", "Room for a little kindness",
         "Plek vir \u2019n bietjie vriendelikheid"},
        {"Encouragement will appear here.", "Encouragement will appear here.",
         "Aanmoediging sal hier verskyn."},
        {"More messages", "More messages", "Meer boodskappe"},
        {"Retry confirmation", "Retry confirmation", "Probeer weer bevestig"},
        {"Refresh", "Refresh", "Verfris"},
        {"Your session changed", "Your session changed", "Jou sessie het verander"},
        {"Reopen Family after signing in.", "Reopen Family after signing in.",
         "Maak Gesin weer oop n\u00e1 jy aangemeld het."},
        {"Encouragement sent. A little love goes a long way!",
         "Encouragement sent. A little love goes a long way!",
         "Aanmoediging gestuur. \u2019n Bietjie liefde gaan \u2019n lang pad!"},
        {"Saved successfully.", "Saved successfully.", "Suksesvol gestoor."},
        {"Your account changed. Reopen Family.", "Your account changed. Reopen Family.",
         "Jou rekening het verander. Maak Gesin weer oop."},
        {"Family encouragement could not refresh. Please try again.",
         "Family encouragement could not refresh. Please try again.",
         "Gesinsaanmoediging kon nie verfris nie. Probeer asseblief weer."},
    };
    return rows;
}

void registerFamilyEngagementCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("family_engagement"), &familyEngagementCopyRows()});
}

QString familyEngagementText(const QString& english, bool afrikaans) {
    if (!afrikaans)
        return english;
    // Filled once, on the first request for Afrikaans. If two rows had the same English text, the
    // later one would win, as QHash::insert replaces the value.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const ui::CopyRow& row : familyEngagementCopyRows())
            t.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
        return t;
    }();
    // The match is exact: "For {name}" gives "Vir {name}", so the name has to be put in after this
    // call, as a text already filled in would miss this table.
    const auto it = table.constFind(english);
    return it != table.constEnd() ? *it : familyClientText(english, afrikaans);
}

} // namespace tessaly::family
