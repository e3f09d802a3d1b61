/*
 * Keeps the Kid Mode texts in one static table and answers lookups against it in English or
 * Afrikaans. The catalog receives a pointer to that same table, so both routes read the same rows.
 * A lookup that starts from a widget first asks the widget's copy scope for the language and then
 * goes through the plain key lookup. The icon helper at the end stands apart from the texts and
 * turns a symbol into a small pixmap.
 */
#include "app/screens/family_kid_mode/kid_mode_copy.h"

#include "app/ui/tessaly_copy.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace tessaly::family {

// A row holds the key, the English text and the Afrikaans text, in that order. The key has to stay
// byte for byte what callers pass, down to the single-character ellipsis and the curly apostrophe,
// or an Afrikaans reader gets the raw key back. A "%1" must survive in both languages, since the
// caller fills it in after the lookup.
const std::vector<ui::CopyRow>& kidModeCopyRows() {
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out stay valid.
    static const std::vector<ui::CopyRow> rows{
        {"Kid Mode", "Kid Mode", "Kindermodus"},
        {"PIN protected", "PIN protected", "Met PIN beskerm"},
        {"One-tap return", "One-tap return", "Terug met een tik"},
        {"Parent Mode", "Parent Mode", "Ouermodus"},
        {"Returning…", "Returning…", "Gaan terug…"},
        {"Finish returning to Parent Mode", "Finish returning to Parent Mode",
         "Voltooi die terugkeer na Ouermodus"},
        {"Your account stays protected. Connect to the internet, then tap Parent Mode above to try "
         "again.",
         "Your account stays protected. Connect to the internet, then tap Parent Mode above to try "
         "again.",
         "Jou rekening bly beskerm. Koppel aan die internet en tik dan bo op Ouermodus om weer te "
         "probeer."},
        {"Sign in again", "Sign in again", "Meld weer aan"},
        {"Set your parent PIN", "Set your parent PIN", "Stel jou ouer-PIN"},
        {"Back to Parent Mode", "Back to Parent Mode", "Terug na Ouermodus"},
        {"Choose six digits your child does not know. You will use this PIN to return from Kid "
         "Mode.",
         "Choose six digits your child does not know. You will use this PIN to return from Kid "
         "Mode.",
         "Kies ses syfers wat jou kind nie ken nie. Jy sal hierdie PIN gebruik om uit Kindermodus "
         "terug te keer."},
        {"Enter your six-digit parent PIN. Your child can keep playing if you cancel.",
         "Enter your six-digit parent PIN. Your child can keep playing if you cancel.",
         "Voer jou sessyfer-ouer-PIN in. Jou kind kan verder speel as jy kanselleer."},
        {"Parent PIN", "Parent PIN", "Ouer-PIN"},
        {"Confirm PIN", "Confirm PIN", "Bevestig PIN"},
        {"Connect to unlock. If you forget your PIN, sign out of Kid Mode and sign in as the "
         "parent again.",
         "Connect to unlock. If you forget your PIN, sign out of Kid Mode and sign in as the "
         "parent again.",
         "Koppel om te ontsluit. As jy jou PIN vergeet, meld af uit Kindermodus en meld weer as "
         "die ouer aan."},
        {"Cancel", "Cancel", "Kanselleer"},
        {"Save & play", "Save & play", "Stoor en speel"},
        {"Unlock", "Unlock", "Ontsluit"},
        {"Enter matching six-digit PINs.", "Enter matching six-digit PINs.",
         "Voer twee ooreenstemmende sessyfer-PIN's in."},
        {"Enter six digits.", "Enter six digits.", "Voer ses syfers in."},
        {"Play as kid", "Play as kid", "Speel as kind"},
        {"Your child plays in their own space. Your parent account stays signed in.",
         "Your child plays in their own space. Your parent account stays signed in.",
         "Jou kind speel in hul eie ruimte. Jou ouerrekening bly aangemeld."},
        {"Use a parent PIN", "Use a parent PIN", "Gebruik 'n ouer-PIN"},
        {"Use your parent PIN to come back. This keeps parent controls protected.",
         "Use your parent PIN to come back. This keeps parent controls protected.",
         "Gebruik jou ouer-PIN om terug te kom. Dit hou ouerkontroles beskerm."},
        {"Come back with one tap. Anyone holding this phone can return to Parent Mode.",
         "Come back with one tap. Anyone holding this phone can return to Parent Mode.",
         "Kom terug met een tik. Enigiemand wat hierdie foon hou, kan na Ouermodus terugkeer."},
        {"Enter without a PIN", "Enter without a PIN", "Gaan in sonder 'n PIN"},
        {"Could not safely enter Kid Mode. Connect and try again.",
         "Could not safely enter Kid Mode. Connect and try again.",
         "Kon nie veilig na Kindermodus gaan nie. Koppel en probeer weer."},
        {"Sign in again to return to your parent account.",
         "Sign in again to return to your parent account.",
         "Meld weer aan om na jou ouerrekening terug te keer."},
        {"Too many attempts. Wait 15 minutes or sign in as the parent again.",
         "Too many attempts. Wait 15 minutes or sign in as the parent again.",
         "Te veel pogings. Wag 15 minute of meld weer as die ouer aan."},
        {"That PIN was not accepted. Try again.", "That PIN was not accepted. Try again.",
         "Daardie PIN is nie aanvaar nie. Probeer weer."},
        {"Connect to return to your parent account.", "Connect to return to your parent account.",
         "Koppel om na jou ouerrekening terug te keer."},
        {"Your account changed. Sign in again.", "Your account changed. Sign in again.",
         "Jou rekening het verander. Meld weer aan."},
        // The rocket scenes; "%1" takes the child's name or what is launched.
        {"Blast off!", "Blast off!", "Lanseer!"},
        {"Launching %1…", "Launching %1…", "Lanseer %1…"},
        {"Returning to Parent Mode", "Returning to Parent Mode", "Keer terug na Ouermodus"},
        {"Flying back to your space…", "Flying back to your space…", "Vlieg terug na jou ruimte…"},
        {"Welcome back!", "Welcome back!", "Welkom terug!"},
        {"Your space is ready", "Your space is ready", "Jou ruimte is gereed"},
        {"Getting %1’s space ready…", "Getting %1’s space ready…", "Maak %1 se ruimte gereed…"},
        {"Opening %1’s space", "Opening %1’s space", "Maak %1 se ruimte oop"},
        {"your lesson", "your lesson", "jou les"},
        {"your parent mission", "your parent mission", "jou ouermissie"},
        {"your Vadevera Varuv mission", "your Vadevera Varuv mission", "jou Vadevera Varuv-missie"},
        {"your parent account", "your parent account", "jou ouerrekening"},
    };
    return rows;
}

void registerKidModeCopy(ui::CopyCatalog& catalog) {
    // The catalog gets the table's address, which works because the table is a static that does
    // not change once built.
    catalog.add({QStringLiteral("kid_mode"), &kidModeCopyRows()});
}

// Scans the rows from the top and compares UTF-8 bytes, so case and punctuation count and the
// first of two equal keys would win. With "Cancel" and afrikaans true the scan stops at that row
// and gives "Kanselleer"; with false it gives "Cancel".
QString kidModeText(const QString& key, bool afrikaans) {
    const QByteArray k = key.toUtf8();
    for (const ui::CopyRow& row : kidModeCopyRows())
        if (k == row.key)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // Messages carried by exceptions are looked up here too, and one without a row reaches the
    // user unchanged instead of as an empty text.
    return key;
}

// The context goes on untested; code that may hold a null widget uses kidModeAfrikaans in the
// phone actions, which tests it first.
QString kidModeText(const QWidget* context, const QString& key) {
    return kidModeText(key, ui::TessalyCopy::of(context).isAfrikaans());
}

} // namespace tessaly::family

namespace tessaly::family {

QIcon kidModeGlyphIcon(const QString& glyph) {
    QPixmap pixmap(40, 40);
    // A new pixmap's pixels are undefined, so it is cleared before the glyph is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    // Given in pixels, so the 30-pixel glyph keeps its proportion to the 40-pixel square whatever
    // font DPI the screen reports.
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

} // namespace tessaly::family
