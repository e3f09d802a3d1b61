/*
 * Builds a dead-end page with two ways forward, one pushing the pairing page on top and the other
 * replacing the whole stack with the login route. The constructor makes the widgets and then
 * watches each of them for keys. The back and Escape keys are swallowed in two places: the event
 * filter while a child has the focus, and the page's own key handler otherwise.
 */
#include "app/screens/family_devices/player_reconnect_screen.h"

#include "app/features/family_core/family_devices_copy.h"
#include "app/screens/family_devices/devices_glyphs.h"
#include "app/screens/family_kit/family_look.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/tessaly_copy.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

PlayerReconnectScreen::PlayerReconnectScreen(const QString& languageCode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerReconnectScreen"));
    // Set before the copy is read below, since the texts are translated just once, here.
    ui::opensInLanguage(this, languageCode);
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    auto t = [af](const QString& english) { return familyDevicesText(english, af); };
    const QColor seed = QColor::fromRgba(FamilyLook::kSeed);

    auto* panel = new FamilyEmpty(
        t(QStringLiteral("Let\u2019s connect again")),
        t(QStringLiteral("This device needs to be connected again. Ask your grown-up for a new "
                         "code. Your saved learning stays with you.")),
        devicesGlyph(DevicesGlyph::Link, seed));
    panel->setObjectName(QStringLiteral("player-reconnect-panel"));

    auto* player = new QPushButton(t(QStringLiteral("I\u2019m a Player")));
    player->setObjectName(QStringLiteral("player-reconnect-pair"));
    player->setIcon(devicesGlyph(DevicesGlyph::Scanner, Qt::white));
    player->setCursor(Qt::PointingHandCursor);
    // The navigator is looked up at the click; with none around the page, the click does nothing.
    connect(player, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pushScreen(QStringLiteral("PlayerPairingScreen"));
    });

    auto* grownUp = new QPushButton(t(QStringLiteral("Grown-up sign in")));
    grownUp->setObjectName(QStringLiteral("player-reconnect-sign-in"));
    grownUp->setProperty("flat", true);
    grownUp->setCursor(Qt::PointingHandCursor);
    connect(grownUp, &QPushButton::clicked, this, [this] {
        // The login route with nothing under it.
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    });

    auto* frame = new FamilyLiveFrame(QStringLiteral("Tessaly"), {panel, player, grownUp}, {});
    // The frame must be in this layout before the filter loop: adding it makes it a child of the
    // page, and findChildren only walks existing descendants.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setFocusPolicy(Qt::StrongFocus);
    // The back key reaches the page from whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void PlayerReconnectScreen::keyPressEvent(QKeyEvent* event) {
    // Accepting the key stops Qt from offering it to the parent widgets.
    if (event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) {
        event->accept(); // nowhere to go back to
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PlayerReconnectScreen::eventFilter(QObject* watched, QEvent* event) {
    // The type check makes the cast valid. Returning true drops the press before the focused child
    // sees it; other keys go on to it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Back || key == Qt::Key_Escape)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::family
