#pragma once

#include "app/widgets/flow_layout.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::play {

// The lesson look shared by every activity page and the play hub.
namespace LessonPalette {
inline const QColor navy{0x1F, 0x2A, 0x56};
inline const QColor purple{0x6C, 0x4A, 0xD6};
inline const QColor mint{0x3C, 0xCB, 0x9A};
inline const QColor page{0xEE, 0xF4, 0xFF};
inline const QColor lilac{0xB9, 0xA2, 0xFF};
inline const QColor sky{0x6E, 0xC6, 0xFF};
inline const QColor amber{0xFF, 0xC1, 0x5E};
inline const QColor slate{0x4A, 0x55, 0x78};
inline const QColor darkCard{0x1E, 0x24, 0x46};
inline const QColor blueGrey{0xB8, 0xC4, 0xE0};
inline const QColor paleGreyBlue{0xC9, 0xD3, 0xE6};
inline const QColor paleViolet{0xD9, 0xCC, 0xFF};
inline const QColor paleBlue{0xD6, 0xE6, 0xFF};
inline const QColor violet{0x7B, 0x4D, 0xE8};
inline const QColor blue{0x3F, 0x7C, 0xF0};
} // namespace LessonPalette

// "Kids" for display texts, "Sen" for body and figures; sizes in logical pixels, scaled by the
// user's text size setting.
QFont lessonFont(const QString& family, double pixelSize, int weight = 400);

// Marks the control a tall panel must keep on screen (its closing action): a lesson viewport
// or dialog that has to scroll scrolls as little as shows it, instead of cutting it off below.
void keepInView(QWidget* control);
// Scrolls `area` by as little as shows the last marked control of its content, if it has one.
void showKeptInView(QScrollArea* area);

// The sections' accents in turn: lilac, sky, mint, amber for numbers 1, 2, 3, 4, 5, ...
QColor stepAccent(int number);

using widgets::FlowLayout;

// A rounded bar whose value moves smoothly, or at once when the platform asks for less motion.
class LessonProgressBar : public QWidget {
    Q_OBJECT
public:
    LessonProgressBar(int height, int radius, QColor fill, QColor track, QWidget* parent = nullptr);
    void setValue(double value); // 0..1
    double value() const { return target_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double shown_ = 0;
    double target_ = 0;
    QColor fill_;
    QColor track_;
    int radius_;
    QVariantAnimation* animation_ = nullptr;
};

// The page frame of every activity: pale blue page, optional top and bottom bars.
class LessonScaffold : public QWidget {
    Q_OBJECT
public:
    LessonScaffold(QWidget* body, QWidget* topBar = nullptr, QWidget* bottomBar = nullptr,
                   QWidget* parent = nullptr);
    // A navy top bar with a "Kids" title, for callers that need no other bar.
    static QWidget* topBarWithTitle(const QString& title);
    // The navy bar of an activity: a back arrow with its tooltip, the "Kids" title (left out
    // when empty) and room for actions at the right.
    static QWidget* backBar(const QString& title, const QString& backTooltip,
                            std::function<void()> onBack, QWidget* actions = nullptr);
};

// A scrollable, padded holder that centres one panel no wider than `maxWidth`.
class LessonViewport : public QWidget {
    Q_OBJECT
public:
    LessonViewport(QWidget* child, double maxWidth, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scroll_;
    QWidget* content_;
    QWidget* child_;
};

// The card a word or picture is flashed in; a sparkle between flashes.
class LessonFlashPanel : public QFrame {
    Q_OBJECT
public:
    LessonFlashPanel(bool showWord, QString word = {}, QWidget* picture = nullptr,
                     QWidget* parent = nullptr);
    bool showsSparkle() const;
    QString shownWord() const; // empty unless the word is on show

private:
    bool showWord_;
    QString word_;
    QWidget* picture_;
};

// Caption, "<round> / <total>" and the bar of the words finished before this one.
class LessonRoundHeader : public QWidget {
    Q_OBJECT
public:
    LessonRoundHeader(int round, int totalRounds, const QString& caption,
                      QWidget* parent = nullptr);
    static double progressFor(int round, int totalRounds);
    double progress() const;

private:
    LessonProgressBar* bar_;
};

// One box per expected letter, filled with the typed user-perceived characters.
class LessonLetterSlots : public QWidget {
    Q_OBJECT
public:
    LessonLetterSlots(int letterCount, const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    int filled() const { return filled_; }
    int letterCount() const { return letterCount_; }
    // The grapheme clusters of a text, in order.
    static QStringList characters(const QString& text);

private:
    int letterCount_;
    int filled_ = 0;
    QList<QLabel*> slots_;
};

// The typed answer: prompt, letter slots, field and check button. One panel per word.
class LessonAnswerPanel : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        int letterCount = 1;
        QString initialText;
        QString prompt;
        QString submitLabel;
        bool autoSubmit = false;
        std::function<void(const QString&)> onChanged;
        std::function<QCoro::Task<void>()> onSubmit;
    };
    explicit LessonAnswerPanel(Inputs inputs, QWidget* parent = nullptr);

    // Runs the submit steps; a failure of the check is passed on once the panel is free again.
    QCoro::Task<void> submit();
    bool submitting() const { return submitting_; }
    QLineEdit* field() const { return field_; }
    QPushButton* checkButton() const { return button_; }
    LessonLetterSlots* letterSlots() const { return slots_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runSubmit(QPointer<LessonAnswerPanel> panel,
                                       std::function<QCoro::Task<void>()> check);
    void textChanged(const QString& text);
    void refresh();
    void submitWithoutWaiting();

    Inputs inputs_;
    bool submitting_ = false;
    LessonLetterSlots* slots_;
    QLineEdit* field_;
    QLabel* counter_;
    QPushButton* button_;
};

// The hub's card for one activity of the lesson.
class LessonStepCard : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString description;
        QString primaryLabel;
        QIcon icon;
        int number = 1;
        bool completed = false;
        bool busy = false;
        std::function<void()> onStart;
        std::function<void()> onDetails;
    };
    explicit LessonStepCard(Inputs inputs, QWidget* parent = nullptr);
    QColor accent() const { return accent_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* detailsButton() const { return details_; }

private:
    QColor accent_;
    QPushButton* start_;
    QPushButton* details_;
};

// The hub's header: greeting, story and lesson progress.
class LessonJourneyHeader : public QFrame {
    Q_OBJECT
public:
    LessonJourneyHeader(QWidget* avatar, const QString& firstName, const QString& storyTitle,
                        const QString& subtitle, int completedCount, int totalCount,
                        QWidget* parent = nullptr);
    double progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LessonProgressBar* bar_;
};

} // namespace tessaly::play
