#pragma once

#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QPainter;
class QProgressBar;
class QVBoxLayout;

namespace tessaly::student_dashboard {

// The accents the dashboard's Lumarok pieces share.
namespace lumarok {
inline const QColor kTeal{0x2E, 0xC4, 0xB6};
inline const QColor kYellow{0xFF, 0xD1, 0x66};
inline const QColor kViolet{0x9B, 0x7B, 0xFF};
inline const QColor kPink{0xFF, 0x7E, 0xB6};
inline constexpr quint32 kClassicSurface = 0xFFFFFDF8;
inline constexpr quint32 kColourfulSurface = 0xFF17233D;
inline constexpr int kStationMs = 180;
} // namespace lumarok

// The panel colour of the dashboard's Lumarok pieces: cream in the classic look, navy otherwise.
QColor lumarokSurface(QWidget* context);
bool lumarokClassic(QWidget* context);
// A duration, or none when the platform asks for less motion.
int lumarokMotionMs(int ms);

// Paints the rounded Lumarok panel (surface, palette border) behind its children.
class LumarokPanel : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    explicit LumarokPanel(QWidget* parent = nullptr);
    // A fixed fill instead of the look's surface (the always-dark pieces).
    void setFill(std::optional<QColor> fill);
    void dashboardLookChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Text colours follow the look; called on every look change.
    virtual void restyle() {}

private:
    std::optional<QColor> fill_;
};

// What the dashboard sits on: a plain light fill in the classic look; in the colourful look the
// space garden under a darkening gradient.
using arcade::LumarokBackdrop;

// The filled yellow "Join Play Journey" button; while busy disabled with a spinner.
class LumarokJourneyButton : public QPushButton {
    Q_OBJECT
public:
    LumarokJourneyButton(std::function<void()> action, bool busy, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The spinner's angle while busy (tests, the paint).
    double spin() const { return spin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    std::function<void()> action_;
    bool busy_;
    double spin_ = 0;
    QVariantAnimation spinner_;
    QString go_, wait_;
};

// An icon and a text on a dark chip; the text wraps in the width it gets.
class LumarokChip : public QWidget {
    Q_OBJECT
public:
    LumarokChip(QString icon, QString text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_;
    QLabel* text_;
};

// Small spaced capitals, in the given colour or the look's secondary text.
class LumarokEyebrow : public QLabel, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    explicit LumarokEyebrow(QString text, std::optional<QColor> colour = std::nullopt,
                            QWidget* parent = nullptr);
    void dashboardLookChanged() override { restyle(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    std::optional<QColor> colour_;
};

// The eyebrow, title and subtitle over the settings stations.
class LumarokSectionHeading : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    // The dashboard's own texts.
    explicit LumarokSectionHeading(QWidget* parent = nullptr);
    LumarokSectionHeading(QString eyebrow, QString title, QString subtitle,
                          QWidget* parent = nullptr);
    QString titleText() const;
    QString subtitleText() const;
    void dashboardLookChanged() override { restyle(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void restyle();
    LumarokEyebrow* eyebrow_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// The dashboard's top block: the adventure title, the learner's level and story, the journey
// button, and the screen's identity panel above the learner's identity (always colourful).
class LumarokHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    struct Inputs {
        QString name;
        QString storyLabel;
        QString level;
        std::function<void()> play;
        bool busy = false;
        QWidget* identityPanel = nullptr; // taken over
        QWidget* identity = nullptr;      // taken over; drawn in the colourful look
    };
    explicit LumarokHero(Inputs inputs, QWidget* parent = nullptr);

    bool wide() const { return wide_; }
    QString titleText() const;
    QString greetingText() const;
    QStringList chipTexts() const;
    int titlePixels() const;
    LumarokJourneyButton* journeyButton() const { return button_; }
    void setName(const QString& name);
    void setStoryLabel(const QString& storyLabel);
    void setLevel(const QString& level);
    void setBusy(bool busy);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The width the identity column has in a hero of the given width: 5 of 11 parts beside the
    // text, the whole inner width when stacked.
    static int identityWidthFor(int width);

Q_SIGNALS:
    // The identity column's width changed (the screen sizes its avatar by it).
    void identityWidthChanged(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);
    void retext();
    QString shownName() const;

    Inputs in_;
    int identityWidth_ = -1;
    bool afrikaans_ = false;
    bool wide_ = false;
    bool arranged_ = false;
    QBoxLayout* row_;
    QWidget* text_;
    QWidget* identityColumn_;
    QLabel* eyebrow_;
    QLabel* title_;
    QLabel* vessa_;
    QLabel* greeting_;
    LumarokChip* levelChip_;
    LumarokChip* storyChip_;
    LumarokJourneyButton* button_;
};

// The header of a settings station, a button that tells whether its station is open.
class LumarokStationHeader : public QAbstractButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    LumarokStationHeader(QString title, QString subtitle, QString eyebrow, QString icon,
                         QColor accent, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }
    // The chevron's turn, 0 closed to 1 open.
    double turn() const { return turn_; }
    QSize sizeHint() const override;
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, subtitle_, eyebrow_, icon_;
    QColor accent_;
    bool expanded_ = false;
    double turn_ = 0;
    QVariantAnimation chevron_;
};

// A collapsible settings station. Its body is built the first time it opens and kept, hidden
// with its animations paused, while the station is closed, so edits survive closing it.
class LumarokSettingsPanel : public LumarokPanel {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString subtitle;
        QString eyebrow;
        QString icon;
        QColor accent = lumarok::kTeal;
        std::function<QWidget*()> body;
        QWidget* headerExtra = nullptr; // taken over; always shown under the header
    };
    explicit LumarokSettingsPanel(Inputs inputs, QWidget* parent = nullptr);

    // What a tap on the header does.
    void toggle();
    bool isExpanded() const { return expanded_; }
    bool bodyBuilt() const { return bodyBuilt_; }
    QWidget* body() const { return body_; }
    LumarokStationHeader* header() const { return header_; }
    // The height the body area has now (it grows and shrinks).
    int bodyAreaHeight() const;

public slots:
    // Opens a closed station (building its body if needed); an open one stays as it is.
    void reveal();

signals:
    void expandedChanged(bool expanded);

private:
    void apply();
    void settle();

    Inputs in_;
    bool expanded_ = false;
    bool bodyBuilt_ = false;
    LumarokStationHeader* header_;
    QWidget* area_;
    QWidget* body_ = nullptr;
    QVariantAnimation grow_;
};

// One statistics tile: icon, label, value (with a bar for a percentage) and caption.
class LumarokMetricTile : public LumarokPanel {
    Q_OBJECT
public:
    LumarokMetricTile(QString value, QString label, QString caption, QString icon, QColor accent,
                      QWidget* parent = nullptr);

    // "--" and "N/A" are shown as "—".
    static QString shownValue(const QString& value);
    // The bar's fill for a value ending in "%" whose number parses, clamped to 0..1.
    static std::optional<double> progressOf(const QString& value);

    QString valueText() const;
    QString labelText() const;
    QString captionText() const;
    QColor accent() const { return accent_; }
    QProgressBar* bar() const { return bar_; }

protected:
    void restyle() override;

private:
    QColor accent_;
    QLabel* icon_;
    QLabel* label_;
    QLabel* value_;
    QProgressBar* bar_ = nullptr;
    QLabel* caption_;
};

} // namespace tessaly::student_dashboard
