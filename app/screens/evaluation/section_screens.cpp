/*
 * Builds the pages on which an evaluation is filled in: a general frame for scored sections with
 * an optional countdown, the spelling details, the dominance and eye-movement choices, and the
 * start page of the graded reading test. A page shows the values it was given and reports edits
 * through callbacks without storing them itself; new values come back through setData or
 * setValues, which redraw it. Typing is followed through textEdited, which Qt does not emit for
 * setText, so redrawing a field does not report a change. Most pages change language by
 * relabelling their widgets, while the section frame is torn down and built again.
 */
#include "app/screens/evaluation/section_screens.h"

#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/features/evaluation/journey/section_models.h"
#include "app/screens/evaluation/section_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessaly::evaluation {

namespace w = section_widgets;

namespace {

// Ties the lookup to the section table; the dominance and graded reading pages pass their own
// tables to evaluationText.
QString sectionText(const char* key, AppLanguage language) {
    return evaluationText(evaluation_copy::section(), key, language);
}

QLineEdit* outlinedField(QWidget* parent, const QString& objectName) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setMinimumHeight(38);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #9aa8b6; border-radius: 8px; padding: 4px 10px; "
        "background: white; } QLineEdit:focus { border: 2px solid #0f766e; }"));
    return field;
}

// The style has a separate disabled colour because the timer buttons and the reading start button
// are switched off while they do not apply.
QPushButton* actionButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setMinimumHeight(36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #0f766e; color: white; border: none; border-radius: 8px; "
        "padding: 6px 16px; font-weight: bold; } QPushButton:disabled { background: #b7c4cf; }"));
    return b;
}

} // namespace

// ---- the section frame ------------------------------------------------------------------------

EvaluationSectionScreen::EvaluationSectionScreen(EvaluationSectionData data,
                                                 const EvaluationSectionDefinition& definition,
                                                 AppLanguage language, Callbacks callbacks,
                                                 SectionTickerFactory tickers,
                                                 std::function<void()> alert, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), definition_(definition), language_(language),
      callbacks_(std::move(callbacks)), alert_(std::move(alert)),
      countdown_(new SectionCountdown(std::move(tickers), this)) {
    // build() has to come first, since refresh() and fillFields() write into widgets it creates.
    // The countdown is connected here and not in build(), which runs again on a language change
    // and would connect its signals twice.
    setObjectName(QStringLiteral("section-screen-") + nameOf(definition_.type));
    build();
    connect(countdown_, &SectionCountdown::changed, this, &EvaluationSectionScreen::refreshTimer);
    connect(countdown_, &SectionCountdown::expired, this, &EvaluationSectionScreen::onExpired);
    refresh();
    fillFields();
}

// Lays the page out from definition_, for the constructor and again for setData once the old
// widgets are deleted. The status, subtotal, warning and complete button are left without their
// final text, which refresh() supplies.
void EvaluationSectionScreen::build() {
    const w::ScrollColumn page = w::scrollColumn(this);
    area_ = page.area;
    QVBoxLayout* column = page.column;
    const QString title = definition_.title(language_);

    auto* head = new QHBoxLayout;
    title_ = w::heading(title, 18, this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("section-status"));
    head->addWidget(title_, 1);
    head->addWidget(status_);
    column->addLayout(head);

    subtotal_ = new QLabel(this);
    subtotal_->setObjectName(QStringLiteral("section-subtotal"));
    column->addWidget(subtotal_);

    warning_ = new QFrame(this);
    warning_->setObjectName(QStringLiteral("section-warning"));
    warning_->setStyleSheet(QStringLiteral("QFrame#section-warning { background: #fff4d6; "
                                           "border: 1px solid #f2b33d; border-radius: 10px; }"));
    auto* warnRow = new QHBoxLayout(warning_);
    warnRow->addWidget(new QLabel(QStringLiteral("⚠"), warning_));
    warningLabel_ = new QLabel(warning_);
    warningLabel_->setWordWrap(true);
    warnRow->addWidget(warningLabel_, 1);
    column->addWidget(warning_);

    // An untimed section gets no timer card, and refreshTimer() returns early when timer_ is null.
    if (definition_.timed) {
        timer_ = w::card(this);
        timer_->setObjectName(QStringLiteral("section-timer"));
        // QLayout itself has no addLayout, hence the cast. It relies on w::card using a
        // QVBoxLayout, as do the same casts further down.
        auto* layout = static_cast<QVBoxLayout*>(timer_->layout());
        auto* top = new QHBoxLayout;
        timerIcon_ = new QLabel(timer_);
        top->addWidget(timerIcon_);
        top->addWidget(w::heading(sectionText("timerTitle", language_), 13, timer_), 1);
        layout->addLayout(top);
        seconds_ = new QLabel(timer_);
        seconds_->setObjectName(QStringLiteral("section-timer-seconds"));
        seconds_->setAlignment(Qt::AlignCenter);
        QFont f = seconds_->font();
        f.setPointSizeF(48);
        f.setBold(true);
        seconds_->setFont(f);
        layout->addWidget(seconds_);
        auto* under = new QLabel(sectionText("secondsLeft", language_), timer_);
        under->setAlignment(Qt::AlignCenter);
        layout->addWidget(under);
        auto* buttons = new QHBoxLayout;
        start_ = actionButton(QStringLiteral("▶ ") + sectionText("start", language_),
                              QStringLiteral("section-timer-start"), timer_);
        stop_ = actionButton(QStringLiteral("■ ") + sectionText("stop", language_),
                             QStringLiteral("section-timer-stop"), timer_);
        buttons->addStretch(1);
        buttons->addWidget(start_);
        buttons->addWidget(stop_);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        column->addWidget(timer_);
        // The running check keeps a second click from starting the countdown again halfway.
        connect(start_, &QPushButton::clicked, this, [this] {
            if (!countdown_->running())
                countdown_->start();
        });
        connect(stop_, &QPushButton::clicked, this, [this] {
            if (!countdown_->running())
                return;
            // After a stop the cursor goes to the first field, so the result can be typed at once.
            // A section may have no fields, so the list is checked first.
            countdown_->stop();
            if (!fields_.isEmpty())
                fields_.first()->setFocus(Qt::OtherFocusReason);
        });
        // Moves the point size of the seconds between its normal and urgent value over 160 ms.
        // refreshTimer() sets both ends and starts it.
        grow_ = new QVariantAnimation(this);
        grow_->setDuration(160);
        connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            QFont font = seconds_->font();
            font.setPointSizeF(v.toDouble());
            seconds_->setFont(font);
        });
    }

    if (definition_.usesExistingScreen) {
        auto* note = new QLabel(
            sectionText("existingNote", language_).replace(QStringLiteral("{title}"), title), this);
        note->setWordWrap(true);
        column->addWidget(note);
        // The section is entered on its own screen; this page only points there.
        column->addWidget(actionButton(
            sectionText("existingButton", language_).replace(QStringLiteral("{title}"), title),
            QStringLiteral("section-open-existing"), this));
    }

    const std::optional<QString> hint = sectionHintText(definition_);
    for (int i = 0; i < definition_.inputCount; ++i) {
        // A single field carries the section title alone. Several fields are numbered from 1 for
        // the reader, while object names and onChanged count from 0, so the field labelled 2
        // reports index 1.
        auto* label = new QLabel(definition_.inputCount == 1
                                     ? title
                                     : sectionText("fieldLabel", language_)
                                           .replace(QStringLiteral("{title}"), title)
                                           .replace(QStringLiteral("{n}"), QString::number(i + 1)),
                                 this);
        QLineEdit* field = outlinedField(this, QStringLiteral("section-input-%1").arg(i));
        field->setAccessibleName(label->text());
        if (hint)
            field->setPlaceholderText(*hint);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The pattern and readSectionField depend on the same roundToWhole flag, so what may be
        // typed matches how it is read. Change them together.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(sectionFieldPattern(definition_.roundToWhole)), field));
        field->installEventFilter(this);
        // Reports the parsed value and leaves data_ alone; the total and the warning follow when
        // the owner calls setData.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (callbacks_.onChanged)
                callbacks_.onChanged(i, readSectionField(text, definition_.roundToWhole));
        });
        // With a validator set, Qt emits returnPressed only for acceptable text, so Enter on an
        // unfinished entry leaves the countdown running.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (countdown_->running())
                countdown_->stop();
        });
        column->addWidget(label);
        column->addWidget(field);
        fields_.append(field);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // Created without text because its wording depends on whether the section is completed.
    complete_ = actionButton(QString(), QStringLiteral("section-complete"), this);
    connect(complete_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onComplete)
            callbacks_.onComplete();
    });
    bottom->addWidget(complete_);
    column->addLayout(bottom);
    column->addStretch(1);
}

// Takes new data and redraws what depends on it. With the language unchanged the fields are left
// alone, so an entry being typed is not rewritten under the cursor.
void EvaluationSectionScreen::setData(EvaluationSectionData data, AppLanguage language) {
    data_ = std::move(data);
    if (language != language_) {
        // Only a session loaded in the other language changes it: lay the page out afresh.
        language_ = language;
        // Deleting the direct children takes everything inside them along. The layout goes next,
        // because a widget accepts no new layout while it still has one.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        delete layout();
        // The pointers now lead to deleted fields and must go before build() appends new ones.
        // Otherwise field 0 would still be the old one.
        fields_.clear();
        timer_ = nullptr;
        // The animation is a QObject and not a widget, so the sweep above missed it. Left alive,
        // it would stay beside the new one that build() makes.
        delete grow_;
        grow_ = nullptr;
        // The new card starts in the normal look, so the record of the shown state starts there
        // too.
        urgentShown_ = false;
        build();
        fillFields();
    }
    refresh();
}

// Brings everything that depends on the data up to date except the input fields, which
// fillFields() handles.
void EvaluationSectionScreen::refresh() {
    status_->setText(data_.completed() ? QStringLiteral("✔") : QStringLiteral("⏳"));
    status_->setStyleSheet(data_.completed() ? QStringLiteral("color: #2e7d32; font-size: 20px;")
                                             : QStringLiteral("color: #ef6c00; font-size: 20px;"));
    // The symbols mean little to a screen reader, so the state is also given in words.
    status_->setAccessibleName(data_.completed() ? QStringLiteral("completed")
                                                 : QStringLiteral("pending"));
    // Two decimals are always shown: 12.5 appears as 12.50.
    subtotal_->setText(sectionText("subtotal", language_) + QStringLiteral(": ") +
                       QString::number(data_.total(), 'f', 2));
    const std::optional<QString> warning = sectionWarningText(definition_, data_, language_);
    warningLabel_->setText(warning.value_or(QString()));
    // The frame is hidden along with its icon when there is no warning, so no empty box remains.
    warning_->setVisible(warning.has_value());
    complete_->setText(QStringLiteral("✓ ") +
                       sectionText(data_.completed() ? "completed" : "markCompleted", language_));
    refreshTimer();
}

// Runs on each change of the countdown and at the end of refresh(). The number and the buttons are
// updated every time, the styling only when urgency changes.
void EvaluationSectionScreen::refreshTimer() {
    if (!timer_)
        return;
    const bool running = countdown_->running();
    seconds_->setText(QString::number(countdown_->secondsLeft()));
    timerIcon_->setText(running ? QStringLiteral("⏱") : QStringLiteral("◷"));
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    const bool urgentNow = urgent();
    // The "styled" mark lives on the card itself, so a freshly built card gets its first style
    // even though urgency has not changed. Later ticks stop here, which keeps the animation from
    // restarting each second.
    if (urgentNow == urgentShown_ && timer_->property("styled").toBool())
        return;
    urgentShown_ = urgentNow;
    timer_->setProperty("styled", true);
    timer_->setStyleSheet(
        urgentNow ? QStringLiteral("QFrame#section-timer { background: #fdecea; "
                                   "border: 2px solid #d32f2f; border-radius: 12px; }")
                  : QStringLiteral("QFrame#section-timer { background: #ffffff; "
                                   "border: 1px solid #dde3ea; border-radius: 12px; }"));
    seconds_->setStyleSheet(urgentNow ? QStringLiteral("color: #c62828;")
                                      : QStringLiteral("color: #1b2a3a;"));
    grow_->stop();
    // Starting from the current size avoids a jump when the state flips in mid-animation. At 51
    // points on the way up to 54, a return to normal shrinks from 51 to 48.
    grow_->setStartValue(seconds_->font().pointSizeF());
    grow_->setEndValue(urgentNow ? 54.0 : 48.0);
    grow_->start();
}

// Depends on the seconds alone, running or not: 11 is normal, 10 is urgent, and so is 0 after the
// time has run out.
bool EvaluationSectionScreen::urgent() const {
    return countdown_->secondsLeft() <= 10;
}

// Writes the stored inputs into the fields and blanks those without one. With two fields and one
// stored input, the second becomes empty.
void EvaluationSectionScreen::fillFields() {
    for (int i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(i < data_.inputs().size() ? displayValue(data_.inputs()[i])
                                                      : QString());
}

// Calls the alert if one was given, then moves the cursor to the first field, as the stop button
// does.
void EvaluationSectionScreen::onExpired() {
    if (alert_)
        alert_();
    // The desktop has no haptic pulse to give.
    if (!fields_.isEmpty())
        fields_.first()->setFocus(Qt::OtherFocusReason);
}

// A show from the window system, such as restoring a minimised window, is spontaneous and leaves
// the fields alone. When the program itself shows the page, they are filled afresh from the data.
void EvaluationSectionScreen::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        fillFields();
    QWidget::showEvent(event);
}

// Minimising the window is a spontaneous hide, so the countdown keeps running then.
void EvaluationSectionScreen::hideEvent(QHideEvent* event) {
    // Leaving the page closes it: the countdown does not run on behind another page.
    if (!event->spontaneous())
        countdown_->stop();
    QWidget::hideEvent(event);
}

// Scrolls a field into view when it gains focus, with 180 pixels of room above and below. The zero
// timer delays this until the focus event has been handled. The event is not consumed, so the
// field still receives it.
bool EvaluationSectionScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, this,
                               [this, field] { area_->ensureWidgetVisible(field, 0, 180); });
    }
    return QWidget::eventFilter(watched, event);
}

QString EvaluationSectionScreen::subtotalText() const {
    return subtotal_->text();
}

// isVisibleTo asks whether the frame would show if this page did. A plain isVisible would give an
// empty text whenever the page is hidden, even with a warning set.
QString EvaluationSectionScreen::warningText() const {
    return warning_->isVisibleTo(this) ? warningLabel_->text() : QString();
}

QString EvaluationSectionScreen::completeText() const {
    return complete_->text();
}

// ---- spelling ---------------------------------------------------------------------------------

SpellingSectionScreen::SpellingSectionScreen(Values values, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), callbacks_(std::move(callbacks)) {
    // The labels and chips are created without text; relabel() and refresh() at the end fill them
    // from values_.
    setObjectName(QStringLiteral("spelling-section"));
    const w::ScrollColumn page = w::scrollColumn(this);
    title_ = w::heading(QString(), 18, this);
    page.column->addWidget(title_);

    QFrame* gradeCard = w::card(this);
    gradeLabel_ = new QLabel(gradeCard);
    grade_ = outlinedField(gradeCard, QStringLiteral("spelling-grade"));
    gradeCard->layout()->addWidget(gradeLabel_);
    gradeCard->layout()->addWidget(grade_);
    page.column->addWidget(gradeCard);

    QFrame* termCard = w::card(this);
    termLabel_ = new QLabel(termCard);
    term_ = outlinedField(termCard, QStringLiteral("spelling-term"));
    termCard->layout()->addWidget(termLabel_);
    termCard->layout()->addWidget(term_);
    page.column->addWidget(termCard);

    QFrame* wilkinsCard = w::card(this);
    wilkinsLabel_ = w::heading(QString(), 12, wilkinsCard);
    yes_ = w::chip(QString(), QStringLiteral("spelling-wilkins-yes"), wilkinsCard);
    no_ = w::chip(QString(), QStringLiteral("spelling-wilkins-no"), wilkinsCard);
    auto* chips = new QHBoxLayout;
    chips->addWidget(yes_);
    chips->addWidget(no_);
    chips->addStretch(1);
    wilkinsCard->layout()->addWidget(wilkinsLabel_);
    static_cast<QVBoxLayout*>(wilkinsCard->layout())->addLayout(chips);
    page.column->addWidget(wilkinsCard);
    page.column->addStretch(1);

    // Set before the connections are made, so the first texts are in place when the handlers are.
    grade_->setText(values_.grade);
    term_->setText(values_.term);
    connect(grade_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (callbacks_.onGrade)
            callbacks_.onGrade(text);
    });
    connect(term_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (callbacks_.onTerm)
            callbacks_.onTerm(text);
    });
    // The click does not change values_. The owner may call setValues from the callback; refresh()
    // then sets both chips from values_, so a choice that was not taken over is not left marked.
    connect(yes_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onWilkins)
            callbacks_.onWilkins(true);
        refresh();
    });
    connect(no_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onWilkins)
            callbacks_.onWilkins(false);
        refresh();
    });
    relabel();
    refresh();
}

// The languages are compared before the move, because afterwards the old one is gone. Labels are
// rewritten only when it differs, the values every time.
void SpellingSectionScreen::setValues(Values values) {
    const bool relanguage = values.language != values_.language;
    values_ = std::move(values);
    if (relanguage)
        relabel();
    refresh();
}

// Covers the texts that depend on the language alone. The accessible names are copied from the
// labels and so must be set after them.
void SpellingSectionScreen::relabel() {
    const AppLanguage l = values_.language;
    title_->setText(sectionText("spellingTitle", l));
    gradeLabel_->setText(sectionText("spellingGrade", l));
    termLabel_->setText(sectionText("spellingTerm", l));
    wilkinsLabel_->setText(sectionText("wilkins", l));
    yes_->setText(sectionText("yes", l));
    no_->setText(sectionText("no", l));
    grade_->setAccessibleName(gradeLabel_->text());
    term_->setAccessibleName(termLabel_->text());
}

void SpellingSectionScreen::refresh() {
    w::keepText(grade_, values_.grade);
    w::keepText(term_, values_.term);
    // The answer has three states: with no value neither chip is selected, so an open question
    // does not look like a no.
    w::setChipSelected(yes_, values_.wilkins == std::optional<bool>(true));
    w::setChipSelected(no_, values_.wilkins == std::optional<bool>(false));
}

// ---- dominance and eye movement ---------------------------------------------------------------

DominanceEyeMovementSectionScreen::DominanceEyeMovementSectionScreen(Values values,
                                                                     Callbacks callbacks,
                                                                     QWidget* parent)
    : QWidget(parent), values_(std::move(values)), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("dominance-section"));
    const w::ScrollColumn page = w::scrollColumn(this);
    title_ = w::heading(QString(), 18, this);
    page.column->addWidget(title_);
    // The order matters: the switch below, rows_ and refresh() all go by these positions, with
    // "cross" last. The same words are keys into the text table and parts of the object names.
    const char* keys[] = {"eye", "ear", "hand", "cross"};
    for (int i = 0; i < 4; ++i) {
        QFrame* c = w::card(this);
        QLabel* label = w::heading(QString(), 12, c);
        const QString name = QString::fromLatin1(keys[i]);
        QPushButton* first = w::chip(QString(), QStringLiteral("dominance-%1-first").arg(name), c);
        QPushButton* second =
            w::chip(QString(), QStringLiteral("dominance-%1-second").arg(name), c);
        auto* chips = new QHBoxLayout;
        chips->addWidget(first);
        chips->addWidget(second);
        chips->addStretch(1);
        c->layout()->addWidget(label);
        static_cast<QVBoxLayout*>(c->layout())->addLayout(chips);
        page.column->addWidget(c);
        // The row keeps a pointer to the key. The array ends with the constructor, but the string
        // literals it points to last as long as the program.
        rows_.append({label, keys[i], first, second});
        // Turns a click into the callback for its row. The first chip means "R" for eye, ear and
        // hand and true for cross; the second means "L" or false. Both connections hold their own
        // copy, so it may outlive this loop pass.
        auto send = [this, i](bool firstChosen) {
            switch (i) {
            case 0:
                if (callbacks_.onEye)
                    callbacks_.onEye(firstChosen ? QStringLiteral("R") : QStringLiteral("L"));
                break;
            case 1:
                if (callbacks_.onEar)
                    callbacks_.onEar(firstChosen ? QStringLiteral("R") : QStringLiteral("L"));
                break;
            case 2:
                if (callbacks_.onHand)
                    callbacks_.onHand(firstChosen ? QStringLiteral("R") : QStringLiteral("L"));
                break;
            default:
                if (callbacks_.onCross)
                    callbacks_.onCross(firstChosen);
                break;
            }
            // Both chips are set again from values_, which only setValues changes.
            refresh();
        };
        connect(first, &QPushButton::clicked, this, [send] { send(true); });
        connect(second, &QPushButton::clicked, this, [send] { send(false); });
    }
    QFrame* movement = w::card(this);
    movementLabel_ = w::heading(QString(), 12, movement);
    note_ = outlinedField(movement, QStringLiteral("dominance-note"));
    // Later updates of the note go through refresh(), as for the chips.
    note_->setText(values_.note);
    movement->layout()->addWidget(movementLabel_);
    movement->layout()->addWidget(note_);
    page.column->addWidget(movement);
    page.column->addStretch(1);
    connect(note_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (callbacks_.onNote)
            callbacks_.onNote(text);
    });
    relabel();
    refresh();
}

// Compares the languages before values_ is replaced, as on the spelling page.
void DominanceEyeMovementSectionScreen::setValues(Values values) {
    const bool relanguage = values.language != values_.language;
    values_ = std::move(values);
    if (relanguage)
        relabel();
    refresh();
}

// Rewrites the texts for the current language, taking each row's heading from the table by its
// key.
void DominanceEyeMovementSectionScreen::relabel() {
    const auto& table = evaluation_copy::dominance();
    const AppLanguage l = values_.language;
    title_->setText(evaluationText(table, "title", l));
    for (const Row& row : rows_) {
        row.label->setText(evaluationText(table, row.key, l));
        // The comparison is by content through string_view; comparing the pointers would not be
        // reliable. The cross row asks a yes or no question, the others offer right and left.
        const bool cross = std::string_view(row.key) == "cross";
        row.first->setText(evaluationText(table, cross ? "yes" : "r", l));
        row.second->setText(evaluationText(table, cross ? "no" : "l", l));
    }
    movementLabel_->setText(evaluationText(table, "movement", l));
    note_->setPlaceholderText(evaluationText(table, "hint", l));
    note_->setAccessibleName(movementLabel_->text());
}

// Eye, ear and hand hold a text, so a missing value or one other than "R" and "L" selects neither
// chip. Cross holds an optional bool and is handled apart from the loop, as row 3.
void DominanceEyeMovementSectionScreen::refresh() {
    const std::optional<QString> sides[] = {values_.eye, values_.ear, values_.hand};
    for (int i = 0; i < 3; ++i) {
        w::setChipSelected(rows_[i].first, sides[i] == std::optional<QString>(QStringLiteral("R")));
        w::setChipSelected(rows_[i].second,
                           sides[i] == std::optional<QString>(QStringLiteral("L")));
    }
    w::setChipSelected(rows_[3].first, values_.cross == std::optional<bool>(true));
    w::setChipSelected(rows_[3].second, values_.cross == std::optional<bool>(false));
    w::keepText(note_, values_.note);
}

// ---- graded reading ---------------------------------------------------------------------------

namespace {

// One decimal, so 212.44 shows as 212.4; a dash stands for a missing value and keeps it apart from
// 0.0.
QString oneDecimal(std::optional<double> value) {
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("-");
}

} // namespace

GradeReadingSection::GradeReadingSection(std::function<void()> onStart, QWidget* parent)
    : QWidget(parent), onStart_(std::move(onStart)) {
    // Only the frame is built here. The title, the note, the start button's text and the figures
    // wait for the first setValues call.
    setObjectName(QStringLiteral("grade-reading-section"));
    const w::ScrollColumn page = w::scrollColumn(this);
    title_ = w::heading(QString(), 18, this);
    page.column->addWidget(title_);
    note_ = new QFrame(this);
    note_->setObjectName(QStringLiteral("grade-reading-note"));
    note_->setStyleSheet(QStringLiteral("QFrame#grade-reading-note { background: #fff3e0; "
                                        "border: 1px solid #fb8c00; border-radius: 10px; }"));
    auto* noteRow = new QHBoxLayout(note_);
    noteRow->addWidget(new QLabel(QStringLiteral("ℹ"), note_));
    noteLabel_ = new QLabel(note_);
    noteLabel_->setWordWrap(true);
    noteRow->addWidget(noteLabel_, 1);
    page.column->addWidget(note_);

    auto* startRow = new QHBoxLayout;
    start_ = actionButton(QString(), QStringLiteral("grade-reading-start"), this);
    spinner_ = new QLabel(this);
    spinner_->setObjectName(QStringLiteral("grade-reading-spinner"));
    spinner_->hide();
    startRow->addWidget(spinner_);
    startRow->addWidget(start_);
    startRow->addStretch(1);
    page.column->addLayout(startRow);
    // The button is also disabled while a test runs; the check on running_ keeps onStart_ from
    // being called twice in that state.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (!running_ && onStart_)
            onStart_();
    });
    spin_ = new QTimer(this);
    spin_->setInterval(120);
    connect(spin_, &QTimer::timeout, this, [this] {
        static const QString phases[] = {QStringLiteral("◐"), QStringLiteral("◓"),
                                         QStringLiteral("◑"), QStringLiteral("◒")};
        // Four signs at 120 ms each make a full turn in 480 ms. The modulo picks the sign, so
        // phase 5 shows the second one.
        spinner_->setText(phases[spinPhase_++ % 4]);
    });

    QFrame* figures = w::card(this);
    // The order must match setValues, which fills figures_ by position: speed, comprehension,
    // level.
    const QString labels[] = {QStringLiteral("WPM"), QStringLiteral("Comprehension %"),
                              QStringLiteral("Reading Level Used")};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(labels[i], figures));
        row->addStretch(1);
        auto* value = new QLabel(QStringLiteral("-"), figures);
        value->setObjectName(QStringLiteral("grade-reading-figure-%1").arg(i));
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        row->addWidget(value);
        static_cast<QVBoxLayout*>(figures->layout())->addLayout(row);
        figures_.append(value);
    }
    page.column->addWidget(figures);
    page.column->addStretch(1);
}

// Redraws the whole page from the session and the running state, including all its texts, so a
// change of language needs no separate step.
void GradeReadingSection::setValues(const EvaluationSession& session, bool testRunning) {
    language_ = session.language();
    running_ = testRunning;
    const auto& table = evaluation_copy::journey();
    title_->setText(evaluationText(table, "gradeReadingTitle", language_));
    noteLabel_->setText(evaluationText(table, "basicSkillsNote", language_));
    // The note applies to the basic skills path alone.
    note_->setVisible(session.path() == EvaluationPath::basicSkills);
    start_->setText((testRunning ? QString() : QStringLiteral("▶ ")) +
                    evaluationText(table, "startTest", language_));
    start_->setEnabled(!testRunning);
    spinner_->setVisible(testRunning);
    // Starting a QTimer that is already active restarts its interval, so frequent calls could hold
    // the spinner still. It is therefore started only when idle.
    if (testRunning && !spin_->isActive())
        spin_->start();
    else if (!testRunning)
        spin_->stop();
    figures_[0]->setText(oneDecimal(session.gradedReadingSpeed()));
    figures_[1]->setText(oneDecimal(session.comprehensionScore()));
    const std::optional<int> level = session.readingLevelUsed();
    // The level is a whole number but uses the same format as the other figures, so 3 shows as
    // 3.0.
    figures_[2]->setText(level ? oneDecimal(double(*level)) : QStringLiteral("-"));
}

// QList::value gives a null pointer for a row outside the list, so such a row yields an empty text
// and the index below is reached only for rows that exist.
QString GradeReadingSection::figureText(int row) const {
    return figures_.value(row) ? figures_[row]->text() : QString();
}

} // namespace tessaly::evaluation
