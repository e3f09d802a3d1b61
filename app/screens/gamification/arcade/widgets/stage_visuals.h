#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tessaly::arcade {

// Zero to three earned stars in a row; hidden from screen readers.
class ArcadeStars : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeStars(int earned, int size = 18, QWidget* parent = nullptr);
    // The stars drawn filled: the earned count held within 0..3.
    int filled() const { return filled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int filled_;
};

// The English/Afrikaans chooser of the arcade: a pill opening a menu of the two languages.
class ArcadeLanguageButton : public QPushButton {
    Q_OBJECT
public:
    ArcadeLanguageButton(QString language, std::function<void(QString code)> onChanged,
                         bool enabled = true, QWidget* parent = nullptr);
    // Opens the menu (none while not enabled); the chosen code goes to onChanged.
    void choose();
    // Opens no menu: as if `code` were chosen from it (tests, keyboard shortcuts).
    void pick(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString language_;
    std::function<void(QString)> onChanged_;
    bool reacts_;
};

// A confetti burst for a newly unlocked stage, drawn only strictly between 0 and 1.
class ArcadeUnlockBurst : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeUnlockBurst(double progress = 0, QWidget* parent = nullptr);
    void setProgress(double progress);
    // The centres of the 32 pieces on an area, none outside 0 < progress < 1.
    static QList<QPointF> pieceCentres(double progress, QSizeF area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
};

// The dark gradient with a fixed star field behind the stage pages.
class ArcadeLaunchBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeLaunchBackdrop(QWidget* child = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* child_;
    QPixmap drawn_;
};

// The banner that counts up the practice XP just earned, once; nothing below 1 XP.
class ArcadePracticeXpBurst : public QWidget {
    Q_OBJECT
public:
    ArcadePracticeXpBurst(qint64 amount, bool afrikaans, QWidget* parent = nullptr);
    double flight() const { return flight_; }
    // "+12 practice XP", the figure as it counts up.
    QString shownText() const;
    QString label() const;
    // Jumps to the end when the platform now asks for less motion.
    void settingsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 amount_;
    bool afrikaans_;
    double flight_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace tessaly::arcade
