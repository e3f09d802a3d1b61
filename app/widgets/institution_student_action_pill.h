#pragma once

#include "app/core/copy_tables.h"
#include "app/ui/target_key.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/player_portrait.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QVariantAnimation;

namespace tessaly::ui {
class TextLabel;
}

namespace tessaly::institution {

// The texts of the pills and row menus; the centre dashboard's table "centre_widgets" holds them.
const std::vector<ui::CopyRow>& actionPillCopyRows();

// Changes of pills, orbs and chips take this long; none when the system asks for less motion.
int pillAnimationMs();

// The look a component was last styled in. Showing a row again restyles it only when its scope's
// look moved meanwhile: new style sheets would lay the whole row out again.
class AppliedLook {
public:
    // Whether the component's scope has a look other than the one marked last.
    bool differs(QWidget* component) const;
    void mark(QWidget* component);

private:
    const shared::DashboardPalette* palette_ = nullptr;
    shared::DashboardViewMode mode_ = shared::DashboardViewMode::colourful;
};

// A rounded label in a colour (status, counts).
class InstitutionLabelChip : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    InstitutionLabelChip(QString label, QColor colour, bool dense, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    void setLabel(QString label);
    const QColor& colour() const { return colour_; }
    void setColour(const QColor& colour);
    bool dense() const { return dense_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont chipFont() const;
    QString label_;
    QColor colour_;
    bool dense_;
    mutable QList<std::pair<QString, QSize>> hints_; // by label
};

// A round action button with a tooltip.
class InstitutionActionOrb : public QAbstractButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    InstitutionActionOrb(QColor colour, QString icon, std::function<void()> onPressed,
                         QString tooltip, int size, int iconSize, QWidget* parent = nullptr);

    const QColor& colour() const { return colour_; }
    int diameter() const { return size_; }
    QSize sizeHint() const override { return {size_, size_}; }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    QString icon_;
    int size_;
    int iconSize_;
    double ripple_ = 0;
    QPointF rippleAt_;
    QVariantAnimation* animation_;
};

// The round selection marker of a pill.
class PillSelectMarker : public QAbstractButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    PillSelectMarker(bool selected, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {26, 26}; }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

// One learner or report as a full-width card with its details and actions. Three layouts by
// the width it gets and the system's text size: wide, medium and narrow.
class InstitutionWorkspaceRow : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    enum class Layout { wide, medium, narrow };
    struct Inputs {
        QString name;
        QString learnerKey;
        std::optional<QString> avatar;
        QString title;
        QString subtitle;
        QWidget* badgeChip = nullptr;
        QList<QWidget*> badges;
        QList<QWidget*> actions;
        std::optional<onboarding::TargetKey> actionsKey;
        bool selected = false;
        std::function<void()> onSelect;
    };

    InstitutionWorkspaceRow(const widgets::LearnerComponentServices& services, Inputs inputs,
                            QWidget* parent = nullptr);

    static Layout layoutFor(int width, double textScale);
    Layout layoutMode() const { return layout_; }
    bool selected() const { return in_.selected; }
    QCheckBox* checkbox() const { return check_; }
    QWidget* actionsArea() const { return actions_; }
    QWidget* divider() const { return divider_; }
    QWidget* identityBlock() const { return identity_; }
    QWidget* detailsBlock() const { return details_; }
    void dashboardLookChanged() override;

    // A kept row shown again for another learner or report: texts, the selection and the
    // identity change, the rest of its widgets stay. No (and nothing changed) where the row was
    // made without the title's or the subtitle's label.
    bool setDetails(const QString& title, const QString& subtitle);
    void setLearner(const QString& learnerKey, const std::optional<QString>& avatar,
                    const QString& name);
    void setRowSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange(Layout layout);
    widgets::LearnerComponentServices services_;
    widgets::PlayerAvatar* avatar_ = nullptr;
    widgets::PlayerIdentity* identityLine_ = nullptr;
    struct KeptIdentity {
        QString key;
        widgets::PlayerAvatar* avatar = nullptr;
        widgets::PlayerIdentity* identity = nullptr;
    };
    QString identityKey_; // of the shown portrait and honours line
    QList<KeptIdentity> keptIdentities_;
    QString selectPattern_; // the checkbox's accessible name before the learner's name
    AppliedLook look_;

    Inputs in_;
    Layout layout_ = Layout::narrow;
    bool arranged_ = false;
    QCheckBox* check_ = nullptr;
    QWidget* identity_ = nullptr;
    QWidget* details_ = nullptr;
    ui::TextLabel* title_ = nullptr;
    ui::TextLabel* subtitle_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* divider_ = nullptr;
};

// A learner as a compact rounded pill with round action orbs, or, in list mode, as a workspace
// row. The one learner row of the centre screens.
class InstitutionStudentActionPill : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        QString learnerKey;
        QColor accent = QColor::fromRgba(0xFF673AB7);
        QString subtitle;
        std::optional<QString> avatar;
        QString badgeLabel;
        std::optional<QColor> badgeColour;
        QList<QWidget*> badges;
        QList<QWidget*> actions;
        bool selected = false;
        std::function<void()> onSelect;
        std::optional<onboarding::TargetKey> actionsKey;
        bool listMode = false;
        QString title;
    };

    InstitutionStudentActionPill(const widgets::LearnerComponentServices& services, Inputs inputs,
                                 QWidget* parent = nullptr);

    // The rounded label chip; the pill and the catch-up board's count use the larger one.
    static InstitutionLabelChip* buildChip(const QString& label, const QColor& colour,
                                           bool dense = true);
    static InstitutionLabelChip* _buildChip(const QString& label, const QColor& colour, bool dense);
    static InstitutionActionOrb* buildActionOrb(const QColor& colour, const QString& icon,
                                                std::function<void()> onPressed,
                                                const QString& tooltip, int size = 44,
                                                int iconSize = 22);

    // Beside the identity with fewer than 5 actions from 430 wide; otherwise under it.
    static bool actionsBeside(int actionCount, int width);

    const Inputs& inputs() const { return in_; }
    bool actionsShownBeside() const { return beside_; }
    // The row of list mode; null for a pill.
    InstitutionWorkspaceRow* row() const { return row_; }
    InstitutionLabelChip* badgeChip() const { return badge_; }
    PillSelectMarker* marker() const { return marker_; }
    QWidget* actionsArea() const { return actions_; }
    double borderWidth() const { return border_; }
    // Shows the new selection with the pill's animation.
    void setSelected(bool selected);
    void dashboardLookChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange(bool beside);
    QLabel* subtitle_ = nullptr;
    widgets::PlayerIdentity* identityLine_ = nullptr;
    AppliedLook look_;

    Inputs in_;
    InstitutionWorkspaceRow* row_ = nullptr;
    InstitutionLabelChip* badge_ = nullptr;
    PillSelectMarker* marker_ = nullptr;
    QWidget* identity_ = nullptr;
    QWidget* actions_ = nullptr;
    bool beside_ = false;
    bool arranged_ = false;
    double border_ = 1.1;
    QVariantAnimation* animation_ = nullptr;
};

// A style-sheet push button that paints its face once for each look, size, text and state and
// then copies it: laying out the text and decoding an emoji on every paint costs more than the
// whole rest of a row. Buttons that look alike share one picture.
class KeptFacePushButton : public QPushButton {
    Q_OBJECT
public:
    explicit KeptFacePushButton(QWidget* parent = nullptr);
    KeptFacePushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    const QString& lookKey();
    QString lookKey_; // what the style, sheets, palette and font make of it; empty until asked
};

// A text button among a report row's actions.
class InstitutionRowAction : public KeptFacePushButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    InstitutionRowAction(QString label, QString icon, std::function<void()> onPressed,
                         bool primary = false, bool destructive = false, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    bool primary() const { return primary_; }
    bool destructive() const { return destructive_; }
    void dashboardLookChanged() override { restyle(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    QString label_;
    bool primary_;
    bool destructive_;
    AppliedLook look_;
};

struct InstitutionMenuAction {
    QString label;
    QString icon; // a glyph
    std::function<void()> onSelected;
    bool destructive = false;
};

// "More" with a pop-up menu of the row's further actions.
class InstitutionRowMenu : public QToolButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    explicit InstitutionRowMenu(QList<InstitutionMenuAction> actions, QWidget* parent = nullptr);
    const QList<InstitutionMenuAction>& entries() const { return actions_; }
    // New entries; the menu is filled again only when their labels changed.
    void setEntries(QList<InstitutionMenuAction> actions);
    // What choosing the entry at the index does.
    void choose(int index);
    void dashboardLookChanged() override { restyle(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    void fillMenu();
    QList<InstitutionMenuAction> actions_;
    AppliedLook look_;
};

// A glyph drawn as an icon.
QIcon glyphIcon(const QString& glyph, const QColor& colour, int size);

} // namespace tessaly::institution
