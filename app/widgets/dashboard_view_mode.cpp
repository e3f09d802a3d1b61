/*
 * Gives dashboards one of two fixed looks, keeps the user's choice and tells widgets when it
 * changes. A widget asks for its look through of(), which climbs the parent chain to the nearest
 * scope and puts the widget on that scope's list. install() later walks that list, so a widget
 * that has not asked is not told. The controller reads the stored choice once when built, and
 * setMode() writes it back when it differs.
 */
#include "app/widgets/dashboard_view_mode.h"

#include "app/core/errors.h"
#include "app/core/preferences.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::shared {

namespace {

QColor argb(quint32 value) {
    // fromRgba keeps the top byte as alpha, which the QColor(QRgb) constructor would drop:
    // 0x99000000 is black at 153/255, or 60 %.
    return QColor::fromRgba(value);
}

QColor withOpacity(const QColor& colour, double opacity) {
    QColor c = colour;
    // Replaces the alpha the colour already had instead of scaling it; 0.18 gives 45.9, rounded to
    // 46.
    c.setAlpha(int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
    return c;
}

} // namespace

// setMode() stores this text and the controller's constructor compares it with "classic", so a
// changed spelling would lose stored choices.
QString dashboardViewModeName(DashboardViewMode mode) {
    return mode == DashboardViewMode::classic ? QStringLiteral("classic")
                                              : QStringLiteral("colourful");
}

QString dashboardViewModeText(DashboardViewMode mode) {
    return QStringLiteral("DashboardViewMode.") + dashboardViewModeName(mode);
}

const DashboardPalette& DashboardPalette::colourful() {
    // Values are matched to members by position, so their order must follow the struct; two
    // swapped colours would still compile. The static lasts until the program ends, which lets
    // scopes keep its address.
    static const DashboardPalette p{DashboardViewMode::colourful,
                                    argb(0xFF0F172A),
                                    argb(0xFF1E293B),
                                    argb(0x99000000),
                                    argb(0x4D000000),
                                    0.0,
                                    argb(0x1FFFFFFF),
                                    argb(0x660F172A),
                                    argb(0x29FFFFFF),
                                    argb(0x2E000000),
                                    argb(0xFFFFFFFF),
                                    argb(0xB3FFFFFF),
                                    argb(0x99FFFFFF),
                                    argb(0x14FFFFFF),
                                    argb(0x59FFFFFF),
                                    argb(0xB3FFFFFF),
                                    argb(0xFFFFFFFF),
                                    argb(0xFFBFDBFE),
                                    argb(0xFFD8B4FE),
                                    argb(0x1AFFFFFF),
                                    argb(0x4D7E22CE),
                                    argb(0xFF5EEAD4)};
    return p;
}

const DashboardPalette& DashboardPalette::classic() {
    static const DashboardPalette p{DashboardViewMode::classic, argb(0xFFF5F6F7),
                                    argb(0xFFEDEFF3),           argb(0xF7FFFFFF),
                                    argb(0xFFF1F3F6),           0.07,
                                    argb(0xFFFFFFFF),           argb(0xFFF7F8FA),
                                    argb(0xFFDDE2E8),           argb(0x14000000),
                                    argb(0xFF111111),           argb(0xFF111111),
                                    argb(0xFF111111),           argb(0xFFF8FAFC),
                                    argb(0xFFD1D5DB),           argb(0xFF111111),
                                    argb(0xFF111111),           argb(0xFF111111),
                                    argb(0xFF111111),           argb(0xFFF3F4F6),
                                    argb(0x12000000),           argb(0xFF0F766E)};
    return p;
}

const DashboardPalette& DashboardPalette::forMode(DashboardViewMode mode) {
    return mode == DashboardViewMode::classic ? classic() : colourful();
}

QColor compositeOver(const QColor& colour, double opacity, const QColor& background) {
    const double a = std::clamp(opacity, 0.0, 1.0);
    const double b = background.alphaF();
    // The colour's own alpha plays no part, and an opaque background gives 1, so the mix stays
    // opaque. Black at 0.12 over a channel of 247 gives 247 * 0.88 = 217.36, stored as 217.
    const double out = a + b * (1.0 - a);
    // Both layers are fully clear, and the channels below could not be divided by out.
    if (out <= 0.0)
        return QColor(0, 0, 0, 0);
    const auto channel = [&](double fg, double bg) {
        return int(std::lround((fg * a + bg * b * (1.0 - a)) / out * 255.0));
    };
    return QColor(channel(colour.redF(), background.redF()),
                  channel(colour.greenF(), background.greenF()),
                  channel(colour.blueF(), background.blueF()), int(std::lround(out * 255.0)));
}

QColor DashboardPalette::surfaceFor(const QColor& colour, double alpha) const {
    if (mode == DashboardViewMode::colourful)
        return withOpacity(colour, alpha);
    // Classic mixes the tint into its opaque white card. The default alpha 0.16 becomes 0.072, so
    // black gives 255 * 0.928 = 236.64, or 237.
    return compositeOver(colour, std::clamp(alpha, 0.0, 1.0) * 0.45, cardSurface);
}

QColor DashboardPalette::borderFor(const QColor& colour, double opacity) const {
    if (mode == DashboardViewMode::colourful)
        return withOpacity(colour, opacity);
    return withOpacity(colour, std::clamp(opacity, 0.0, 1.0) * 0.7);
}

QColor DashboardPalette::chipForeground() const {
    return mode == DashboardViewMode::classic ? textPrimary : withOpacity(Qt::white, 0.96);
}

QColor DashboardPalette::orbSurfaceFor(const QColor& colour) const {
    if (mode == DashboardViewMode::classic)
        return compositeOver(colour, 0.12, argb(0xFFF7F8FA));
    return withOpacity(colour, 0.18);
}

DashboardViewScope::DashboardViewScope(DashboardViewMode mode, QWidget* child, QWidget* parent)
    : QWidget(parent), mode_(mode), palette_(&DashboardPalette::forMode(mode)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // addWidget also makes the child a descendant of this scope, which is how of() finds the scope
    // from below.
    if (child)
        layout->addWidget(child);
}

// Just the palette's address is kept, so it must outlive the scope. Both fields are set before
// dependents are told, because their callbacks may read them back through of().
void DashboardViewScope::install(DashboardViewMode mode, const DashboardPalette& palette) {
    const bool changedMode = mode != mode_;
    mode_ = mode;
    palette_ = &palette;
    if (!changedMode)
        return;
    // A copy, since a callback that leads to of() can change dependents_ during the loop.
    const auto dependents = dependents_;
    for (const auto& d : dependents) {
        if (!d)
            continue;
        // DashboardLookDependent is not a QWidget, hence the dynamic_cast; widgets without it are
        // just repainted.
        if (auto* dependent = dynamic_cast<DashboardLookDependent*>(d.data()))
            dependent->dashboardLookChanged();
        d->update();
    }
    emit modeChanged(mode);
}

DashboardLook DashboardViewScope::of(QWidget* component) {
    // Starts at the parent, so a scope that asks for itself gets the one around it.
    for (QWidget* w = component ? component->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<DashboardViewScope*>(w)) {
            const bool known =
                std::any_of(scope->dependents_.cbegin(), scope->dependents_.cend(),
                            [component](const QPointer<QWidget>& d) { return d == component; });
            if (!known) {
                // Entries of destroyed widgets are cleared when a new widget registers. The check
                // above keeps a widget that asks on each repaint from being listed twice.
                scope->dependents_.removeAll(QPointer<QWidget>());
                scope->dependents_.append(component);
            }
            return {scope->mode_, scope->palette_};
        }
    return {DashboardViewMode::colourful, &DashboardPalette::colourful()};
}

const DashboardPalette& DashboardViewScope::paletteOf(QWidget* component) {
    return *of(component).palette;
}

DashboardViewModeController::DashboardViewModeController(std::function<Preferences&()> preferences,
                                                         QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)) {
    if (!preferences_)
        throw TessalyException(QStringLiteral("The dashboard look needs the preferences store."));
    // Only "classic" exactly picks the classic look.
    const QString stored = preferences_().getString(kKey).value_or(QString());
    // A stored "classic" emits changed here, before anyone can have connected, so owners must read
    // mode() after construction.
    apply(stored == QLatin1String("classic") ? DashboardViewMode::classic
                                             : DashboardViewMode::colourful);
}

void DashboardViewModeController::apply(DashboardViewMode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit changed(mode);
}

QCoro::Task<void> DashboardViewModeController::setMode(DashboardViewMode mode) {
    if (mode == mode_)
        co_return;
    // The look changes before the write is awaited. If the write throws, the awaiter gets the
    // exception and the new mode stays.
    apply(mode);
    auto write = preferences_().setString(kKey, dashboardViewModeName(mode));
    co_await std::move(write);
}

QCoro::Task<void> DashboardViewModeController::toggle() {
    // mode_ has already changed while a write is pending, so a second toggle() meanwhile flips
    // back.
    auto set = setMode(mode_ == DashboardViewMode::classic ? DashboardViewMode::colourful
                                                           : DashboardViewMode::classic);
    co_await std::move(set);
}

} // namespace tessaly::shared
