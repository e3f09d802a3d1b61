#pragma once

#include "app/db_helper/learner_row.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QCheckBox>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace tessaly::gamification {
template <class T> class RewardsDisplayState;
}
namespace tessaly::ui {
class TextLabel;
} // namespace tessaly::ui
namespace tessaly::widgets {
struct LearnerComponentServices;
class PlayerAvatar;
} // namespace tessaly::widgets

namespace tessaly::screens {

using WalletState = gamification::RewardsDisplayState<arcade::DodarAderur>;

// Lets the page scroll over a choice list or a slider: the wheel changes it only once it has
// the keyboard focus (taken by a click or the keyboard, never by the wheel), so scrolling past
// a station does not change the learner's settings.
void scrollPastUnlessFocused(QWidget* control);

// The stations' checkbox: the style sheet fills a ticked box with the accent, and this draws the
// tick on it, dark on a light accent and white on a dark one.
class TickBox : public QCheckBox, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    explicit TickBox(const QString& text, QWidget* parent = nullptr);
    void dashboardLookChanged() override { update(); }
    // The tick's colour on a box filled with the accent.
    static QColor tickColour(const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A narrow numeric entry with its unit inside: digits only; Enter applies the text clamped to
// minimum..maximum (not a number: the current value again). Leaving the field applies nothing;
// its text goes back to the value at the next setValue while it has no focus.
class NumericEntryField : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 94;
    NumericEntryField(int value, int minimum, int maximum, const QString& unit,
                      std::function<void(int)> onChanged, std::function<void(int)> onChangeEnd,
                      QWidget* parent = nullptr);

    // The value from outside; typed text survives only while the field has the focus.
    void setValue(int value);
    int value() const { return value_; }
    QLineEdit* edit() const { return edit_; }
    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int value_;
    int minimum_;
    int maximum_;
    std::function<void(int)> onChanged_;
    std::function<void(int)> onChangeEnd_;
    QLineEdit* edit_;
};

// A speed setting: "<label>: <value> <unit>", a slider in the given number of steps over
// 10..maximum and a numeric entry beside it, both reporting whole values within the bounds.
class SpeedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimum = 10;
    SpeedControl(int divisions, const QString& label, int maximum,
                 std::function<void(int)> onChanged, const QString& unit, int value, bool enabled,
                 std::function<void(int)> onChangeEnd, QWidget* parent = nullptr);

    void setValue(int value, bool enabled);
    void setControlEnabled(bool enabled) { setValue(shown_, enabled); }
    int shownValue() const { return shown_; }
    QString heading() const;
    QSlider* slider() const { return slider_; }
    NumericEntryField* entry() const { return entry_; }
    // The value a slider position stands for.
    int valueAt(int position) const;

private:
    int positionOf(int value) const;
    void refresh();

    int divisions_;
    QString label_;
    int maximum_;
    QString unit_;
    int shown_ = kMinimum;
    bool enabled_ = true;
    bool updating_ = false;
    std::function<void(int)> onChanged_;
    std::function<void(int)> onChangeEnd_;
    QLabel* heading_;
    QSlider* slider_;
    NumericEntryField* entry_;
};

// The level choice of the story station: "0" to "6" ("Level 4", or "Vlak 4" when the language is
// exactly "Afrikaans"). A stored level outside them is offered as its own item and shown selected,
// so it is saved unchanged until another level is chosen.
struct LevelChoices {
    QList<QPair<QString, QString>> items; // value, label
    QString selected;
};
LevelChoices levelChoices(const QString& selectedLevel, const QString& language);

// The lines the identity block's Razur part shows for a wallet.
struct RazurLines {
    qint64 earnedUnits = 0;
    bool available = true;
    QString line;
};
RazurLines razurLines(const arcade::DodarAderur& wallet, bool afrikaans);

// The large avatar of the learner with its blue edit badge at the lower right.
class BigAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 92;
    BigAvatar(const widgets::LearnerComponentServices* services, const db::LearnerRow& student,
              std::function<void()> onEdit, QWidget* parent = nullptr);
    QToolButton* badge() const { return badge_; }
    widgets::PlayerAvatar* avatar() const { return avatar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    widgets::PlayerAvatar* avatar_ = nullptr;
    QLabel* letter_ = nullptr;
    QToolButton* badge_;
};

// The head of mission control: the large avatar and the name, then the learner's Razur (one row
// from 560 wide, else the Razur below).
class MissionControlIdentity : public QFrame, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 560;
    MissionControlIdentity(const widgets::LearnerComponentServices* services,
                           const db::LearnerRow& student, std::shared_ptr<WalletState> wallet,
                           std::function<void()> onEdit, QWidget* parent = nullptr);

    void setStudent(const db::LearnerRow& student);
    QString nameText() const;
    QString razurText() const;
    bool wide() const { return wide_; }
    BigAvatar* avatar() const { return avatar_; }
    void dashboardLookChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showWallet();
    void arrange();
    bool afrikaans() const;

    const widgets::LearnerComponentServices* services_;
    db::LearnerRow student_;
    std::shared_ptr<WalletState> wallet_;
    std::function<void()> onEdit_;
    QBoxLayout* row_ = nullptr;
    BigAvatar* avatar_ = nullptr;
    ui::TextLabel* name_ = nullptr;
    QFrame* divider_ = nullptr;
    QWidget* razur_ = nullptr;
    QBoxLayout* razurBox_ = nullptr;
    bool wide_ = true;
};

} // namespace tessaly::screens
