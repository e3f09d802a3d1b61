/*
 * Declares four Qt pages for an evaluation, each built as a QWidget with its data or callbacks
 * handed in from outside. Values go in through the constructor, setData or setValues, and what the
 * user does goes out through std::function callbacks whose parameters are already typed as
 * numbers, booleans or strings. Each page keeps raw pointers to its widgets. The accessors hand
 * out some of those live widgets, or text and state for reading.
 */
#pragma once

#include "app/features/evaluation/journey/section_countdown.h"
#include "app/features/evaluation/models/evaluation_section.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

// Forward declarations are enough here because these types appear only as pointers. A source file
// that calls their methods must include the Qt headers itself.
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace tessaly::evaluation {

// A section page driven by its definition: title and completion, subtotal, range warning,
// the one-minute countdown, one number field per input and the complete button. The fields
// show the stored values when the page is shown and keep what is typed afterwards.
class EvaluationSectionScreen : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(int index, double value)> onChanged;
        std::function<void()> onComplete;
    };

    // The definition is stored as a reference, not copied, so the caller must keep it alive as
    // long as the screen and must not pass a temporary.
    EvaluationSectionScreen(EvaluationSectionData data,
                            const EvaluationSectionDefinition& definition, AppLanguage language,
                            Callbacks callbacks, SectionTickerFactory tickers,
                            std::function<void()> alert, QWidget* parent = nullptr);

    // Replaces data and language only. A reference member cannot be rebound, so showing another
    // section definition takes a new screen.
    void setData(EvaluationSectionData data, AppLanguage language);

    SectionCountdown* countdown() const { return countdown_; }
    bool urgent() const;
    // The list is a copy, but its pointers lead to the page's own widgets, so changing a field
    // through it changes the page.
    QList<QLineEdit*> fields() const { return fields_; }
    QString subtotalText() const;
    // Empty while no warning shows.
    QString warningText() const;
    QString completeText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Qt calls this only for objects on which this screen was installed as an event filter.
    // Returning true stops the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshTimer();
    void fillFields();
    void onExpired();

    EvaluationSectionData data_;
    const EvaluationSectionDefinition& definition_;
    AppLanguage language_;
    Callbacks callbacks_;
    std::function<void()> alert_;
    // The one widget or object pointer in this class with no null default, so the constructor has
    // to set it before anything reads it.
    SectionCountdown* countdown_;
    QScrollArea* area_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* subtotal_ = nullptr;
    QFrame* warning_ = nullptr;
    QLabel* warningLabel_ = nullptr;
    QFrame* timer_ = nullptr;
    QLabel* timerIcon_ = nullptr;
    QLabel* seconds_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* complete_ = nullptr;
    QList<QLineEdit*> fields_;
    QVariantAnimation* grow_ = nullptr;
    bool urgentShown_ = false;
};

// The spelling page: grade and term as free text, and whether the Wilkins test was done.
class SpellingSectionScreen : public QWidget {
    Q_OBJECT
public:
    struct Values {
        AppLanguage language = AppLanguage::en;
        QString grade;
        QString term;
        // Three states: no value means unanswered, which differs from an answered false. onWilkins
        // takes a plain bool, so it can report yes or no but not a return to unanswered.
        std::optional<bool> wilkins;
    };
    struct Callbacks {
        std::function<void(const QString&)> onGrade;
        std::function<void(const QString&)> onTerm;
        std::function<void(bool)> onWilkins;
    };

    SpellingSectionScreen(Values values, Callbacks callbacks, QWidget* parent = nullptr);
    // Takes the complete set, language included. A member left out by the caller arrives as its
    // default, for example English or an empty grade, not as "unchanged".
    void setValues(Values values);

    QLineEdit* gradeField() const { return grade_; }
    QLineEdit* termField() const { return term_; }
    QPushButton* yesChip() const { return yes_; }
    QPushButton* noChip() const { return no_; }

private:
    void relabel();
    void refresh();

    Values values_;
    Callbacks callbacks_;
    QLabel* title_;
    QLabel* gradeLabel_;
    QLabel* termLabel_;
    QLabel* wilkinsLabel_;
    QLineEdit* grade_;
    QLineEdit* term_;
    QPushButton* yes_;
    QPushButton* no_;
};

// Which eye, ear and hand lead, cross dominance and a note on eye movement.
class DominanceEyeMovementSectionScreen : public QWidget {
    Q_OBJECT
public:
    struct Values {
        AppLanguage language = AppLanguage::en;
        // An absent choice is distinct from an empty string here, while the note below is a plain
        // string with no separate absent state.
        std::optional<QString> eye;
        std::optional<QString> ear;
        std::optional<QString> hand;
        std::optional<bool> cross;
        QString note;
    };
    struct Callbacks {
        std::function<void(const QString&)> onEye;
        std::function<void(const QString&)> onEar;
        std::function<void(const QString&)> onHand;
        std::function<void(bool)> onCross;
        std::function<void(const QString&)> onNote;
    };

    DominanceEyeMovementSectionScreen(Values values, Callbacks callbacks,
                                      QWidget* parent = nullptr);
    void setValues(Values values);
    QLineEdit* noteField() const { return note_; }

private:
    struct Row {
        QLabel* label;
        // Only the pointer is held, so it must refer to text that outlives the row, such as a
        // string literal.
        const char* key;
        QPushButton* first;
        QPushButton* second;
    };
    void relabel();
    void refresh();

    Values values_;
    Callbacks callbacks_;
    QLabel* title_;
    QList<Row> rows_;
    QLabel* movementLabel_;
    QLineEdit* note_;
};

// The graded reading page: the test's start button and the three figures it brought back.
class GradeReadingSection : public QWidget {
    Q_OBJECT
public:
    GradeReadingSection(std::function<void()> onStart, QWidget* parent = nullptr);
    // No session member is kept, so the page cannot look up later changes; the caller has to call
    // this again after the session or the running state changes.
    void setValues(const EvaluationSession& session, bool testRunning);

    QPushButton* startButton() const { return start_; }
    QString figureText(int row) const;

private:
    std::function<void()> onStart_;
    // English and not running are the starting state until other values are assigned.
    AppLanguage language_ = AppLanguage::en;
    bool running_ = false;
    QLabel* title_;
    QFrame* note_;
    QLabel* noteLabel_;
    QPushButton* start_;
    QLabel* spinner_;
    QTimer* spin_ = nullptr;
    QList<QLabel*> figures_;
    int spinPhase_ = 0;
};

} // namespace tessaly::evaluation
