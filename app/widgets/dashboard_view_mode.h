#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}

namespace tessaly::shared {

enum class DashboardViewMode { colourful, classic };

QString dashboardViewModeName(DashboardViewMode mode);
// "DashboardViewMode." and the name.
QString dashboardViewModeText(DashboardViewMode mode);

// One of the two fixed colour sets of the dashboards. Colours are ARGB.
struct DashboardPalette {
    DashboardViewMode mode;
    QColor pageTop, pageBottom, veilTop, veilBottom;
    double watermarkOpacity;
    QColor cardSurface, panelSurface, panelBorder, shadow;
    QColor textPrimary, textSecondary, textMuted;
    QColor inputFill, inputBorder, hint, barIcon;
    QColor highlightBlue, highlightPurple, chipSurface, glow, accent;

    static const DashboardPalette& colourful();
    static const DashboardPalette& classic();
    static const DashboardPalette& forMode(DashboardViewMode mode);

    QColor surfaceFor(const QColor& colour, double alpha = 0.16) const;
    QColor borderFor(const QColor& colour, double opacity) const;
    QColor chipForeground() const;
    QColor orbSurfaceFor(const QColor& colour) const;
};

// Source-over compositing of a colour at the given opacity onto a background.
QColor compositeOver(const QColor& colour, double opacity, const QColor& background);

// A component that redraws itself in a new look when its scope's mode changes.
class DashboardLookDependent {
public:
    virtual ~DashboardLookDependent() = default;
    virtual void dashboardLookChanged() = 0;
};

// What a component reads of its scope.
struct DashboardLook {
    DashboardViewMode mode;
    const DashboardPalette* palette;
};

// Placed above a screen's content: hands the look to every component below it.
class DashboardViewScope : public QWidget {
    Q_OBJECT
public:
    DashboardViewScope(DashboardViewMode mode, QWidget* child, QWidget* parent = nullptr);

    DashboardViewMode mode() const { return mode_; }
    const DashboardPalette& palette() const { return *palette_; }
    // A new look; dependents hear of it only when the mode differs from the old one.
    void install(DashboardViewMode mode, const DashboardPalette& palette);

    // The nearest scope above the component (the component is registered as its dependent), or
    // the stand-alone colourful scope, with which nothing is registered.
    static DashboardLook of(QWidget* component);
    static const DashboardPalette& paletteOf(QWidget* component);

signals:
    void modeChanged(DashboardViewMode mode);

private:
    DashboardViewMode mode_;
    const DashboardPalette* palette_;
    QList<QPointer<QWidget>> dependents_;
};

// The user's choice of look, kept under "dashboard_view_mode_v1". Starts colourful and reads
// the stored choice at once.
class DashboardViewModeController : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("dashboard_view_mode_v1");

    // The store is required.
    explicit DashboardViewModeController(std::function<Preferences&()> preferences,
                                         QObject* parent = nullptr);

    DashboardViewMode mode() const { return mode_; }
    QCoro::Task<void> setMode(DashboardViewMode mode);
    QCoro::Task<void> toggle();

signals:
    void changed(DashboardViewMode mode);

private:
    void apply(DashboardViewMode mode);
    std::function<Preferences&()> preferences_;
    DashboardViewMode mode_ = DashboardViewMode::colourful;
};

} // namespace tessaly::shared
