#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace tessaly::family {

struct KidWalletInput {
    std::optional<qint64> zovu;
    std::optional<qint64> xp;
    std::optional<QString> razurText; // already formatted (DodarAderur::formatUnits)
    bool stale = false;               // the last confirmed values, not refreshable now
    bool compact = false;
    std::function<void()> onTap; // the whole card is tappable when given
};

// The Razur coin picture, `height` pixels square; decorative.
QLabel* familyRazurCoin(int height, QWidget* parent = nullptr);

// The child's "My rewards" card: XP and the Razur box.
class KidWallet : public QFrame {
    Q_OBJECT
public:
    explicit KidWallet(KidWalletInput input, QWidget* parent = nullptr);
    void setInput(KidWalletInput input);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();

    KidWalletInput input_;
    bool builtAfrikaans_ = false;
};

// A one-line Razur chip. Its texts are not translated.
class FamilyBalance : public QFrame {
    Q_OBJECT
public:
    explicit FamilyBalance(std::optional<qint64> units, bool saved = false,
                           QWidget* parent = nullptr);
    void setBalance(std::optional<qint64> units, bool saved);
    // "12.5 Razur · saved", "Razur unavailable".
    static QString labelFor(std::optional<qint64> units, bool saved);

private:
    QLabel* label_;
};

// Shrinks while held down; the duration follows the platform's motion setting.
class FamilyPressScale : public QObject {
    Q_OBJECT
public:
    FamilyPressScale(QWidget* target, double pressedScale, int milliseconds);
    void setPressed(bool pressed);
    bool pressed() const { return pressed_; }
    double scale() const { return scale_; }
    // The duration the last change ran with.
    int lastDuration() const { return lastDuration_; }

private:
    QWidget* target_;
    double pressedScale_;
    int milliseconds_;
    bool pressed_ = false;
    double scale_ = 1.0;
    int lastDuration_ = 0;
    QVariantAnimation* animation_;
};

struct FamilyPlayTileInput {
    QString title;
    QString subtitle; // may be empty
    QIcon icon;
    std::function<void()> onTap; // without one the tile does not react
    QColor color = QColor(0x65, 0x50, 0xA1);
    bool compact = false;
};

// A pressable action tile: filled with its colour on a light page, tinted on a dark one.
class FamilyPlayTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit FamilyPlayTile(FamilyPlayTileInput input, QWidget* parent = nullptr);
    void setInput(FamilyPlayTileInput input);
    const FamilyPlayTileInput& input() const { return input_; }
    const FamilyPressScale& press() const { return *press_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override {}

private:
    void refresh();

    FamilyPlayTileInput input_;
    FamilyPressScale* press_;
};

// A full-width violet gradient card: icon and small label, title, message.
class FamilySparkHeader : public QFrame {
    Q_OBJECT
public:
    FamilySparkHeader(QString title, QString message, QString label, QIcon icon = {},
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A loading placeholder: the message, announced whenever it changes, over three pale bars.
class FamilyLoadingPanel : public QFrame {
    Q_OBJECT
public:
    explicit FamilyLoadingPanel(QString message, QWidget* parent = nullptr);
    void setMessage(QString message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* message_;
    QWidget* bars_;
};

struct FamilyBubbleInput {
    QString title;
    std::optional<QString> subtitle;
    QIcon icon;
    std::function<void()> onTap; // without one the bubble is disabled
    QColor color = QColor(0xB6, 0xA0, 0xFF);
    int diameter = 96;
    QWidget* picture = nullptr; // replaces the icon; the bubble takes it over
    bool selected = false;
    bool attention = false;
    std::optional<QString> updateText; // only read out, with attention
};

// A circular, pressable entry with its title and subtitle below.
class FamilyBubble : public QAbstractButton {
    Q_OBJECT
public:
    explicit FamilyBubble(FamilyBubbleInput input, QWidget* parent = nullptr);
    ~FamilyBubble() override;
    void setInput(FamilyBubbleInput input);
    const FamilyBubbleInput& input() const { return input_; }
    const FamilyPressScale& press() const { return *press_; }
    // How long a change of the circle's decoration takes now.
    int decorationDuration() const;

    // The title, subtitle and, with attention, the update text (or "New activity"), joined with
    // ". ".
    static QString accessibleLabel(const FamilyBubbleInput& input);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void checkStateSet() override {}
    void nextCheckState() override {}

private:
    void refresh();
    int circleDiameter() const;
    QRectF circleRect() const;
    void placeChildren();

    FamilyBubbleInput input_;
    FamilyPressScale* press_;
    QWidget* badge_ = nullptr;
    bool hovered_ = false;
    double emphasis_ = 0.0; // 0 quiet .. 1 selected or asking for attention
    QVariantAnimation* decoration_;
    // Its heights at the last few widths, for the title font they were measured in.
    mutable QFont heightsFont_;
    mutable QList<QPair<int, int>> heights_;
};

// The grid of bubbles: as many columns of the minimum cell width (60 more with large text) as
// fit, one to four, wrapping and centred.
class FamilyBubbleGroup : public QWidget {
    Q_OBJECT
public:
    explicit FamilyBubbleGroup(std::vector<FamilyBubble*> bubbles, int minCellWidth = 140,
                               QWidget* parent = nullptr);

    int columns() const { return columns_; }
    int cellWidth() const { return cellWidth_; }
    const std::vector<FamilyBubble*>& bubbles() const { return bubbles_; }
    // Shows `bubbles` in that order, in the focus chain as they stand; one it showed and not now
    // is hidden and stays its child. A bubble made inside the group is not styled again.
    void setBubbles(std::vector<FamilyBubble*> bubbles);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int arrange(int width, bool apply);

    std::vector<FamilyBubble*> bubbles_;
    int minCellWidth_;
    int columns_ = 1;
    int cellWidth_ = 0;
};

} // namespace tessaly::family
