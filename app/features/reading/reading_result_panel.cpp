/*
 * Builds the card that closes a lesson: title, headline and message, then the optional reward
 * line, score or metric, details and a button per action. Headline and message texts the spec
 * leaves out depend on the language and on whether the score is perfect. A click passes the action
 * to press(), which keeps the button disabled until the task ends, and the handler detaches that
 * task instead of waiting for it. The card comes back without a parent, and the widgets added to
 * its column belong to it.
 */
#include "app/features/reading/reading_result_panel.h"

#include "app/core/detach.h"
#include "app/features/play/lesson_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::reading {

namespace P = play::LessonPalette;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QString rgb(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QLabel* text(const QString& t, const QFont& font, const QColor& colour) {
    auto* l = new QLabel(t);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgb(colour)));
    return l;
}

QWidget* metricBox(const QString& value, const QString& label) {
    auto* box = new QFrame;
    box->setObjectName(s("resultMetric"));
    // The id selector keeps the white box off the labels inside, which are QFrames too.
    box->setStyleSheet(s("#resultMetric { background: white; border-radius: 18px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 18, 16, 18);
    column->setSpacing(4);
    column->addWidget(text(value, play::lessonFont(s("Sen"), 30, 900), P::navy));
    column->addWidget(text(label, play::lessonFont(s("Sen"), 14, 700), P::slate));
    return box;
}

// Runs the press steps: disabled while they run, free again before a failure is passed on.
QCoro::Task<void> press(QPointer<QPushButton> button, std::function<QCoro::Task<void>()> run) {
    // The arguments are held by value in the coroutine's frame, so they outlast the click handler.
    // A button that is gone or already running its steps ends the press here.
    if (!button || !button->isEnabled())
        co_return;
    button->setEnabled(false);
    std::exception_ptr failure;
    try {
        // run() can throw before it gives a task, so the call stands inside the try as well.
        auto task = run();
        co_await std::move(task);
    } catch (...) {
        // Kept and passed on later, so the button is enabled again on success and failure alike.
        failure = std::current_exception();
    }
    // The button may have been deleted while the steps ran, and the QPointer is then null.
    if (button)
        button->setEnabled(true);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<void> runNow(std::function<void()> step) {
    // Gives a plain step the task form that press() awaits. The step runs to its end without
    // suspending, and an empty one gives a finished task.
    if (step)
        step();
    co_return;
}

QIcon glyphIcon(const QString& glyph, const QColor& colour) {
    QPixmap pm(48, 48);
    // A new pixmap holds undefined pixels, and the glyph covers only part of it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QWidget* buildResultPanel(ResultPanelSpec spec) {
    auto* card = new QFrame;
    card->setObjectName(s("lessonResultPanel"));
    card->setStyleSheet(s("#lessonResultPanel { border: 2px solid %1; border-radius: 30px;"
                          " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2,"
                          " stop:1 %3); }")
                            .arg(rgb(P::violet), rgb(P::blue), rgb(P::navy)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);
    auto* title = text(spec.title, play::lessonFont(s("Sen"), 14, 800), P::mint);
    title->setObjectName(s("resultTitle"));
    column->addWidget(title);
    column->addSpacing(18);

    // A total of 0 counts as no score, which keeps zero out of the accuracy's divisor.
    const bool hasScore = spec.correct && spec.total && *spec.total >= 1;
    // Without a score this is false, so the default texts are the encouraging ones.
    const bool perfect = hasScore && *spec.correct == *spec.total;
    const QString headline = spec.headline.value_or(
        perfect ? (spec.afrikaans ? s("Koei-tasties!") : s("Moo-velous!"))
                : (spec.afrikaans ? s("Hou aan groei!") : s("Keep growing!")));
    const QString message = spec.message.value_or(
        perfect
            ? (spec.afrikaans ? s("Elke antwoord reg. Mooi gekonsentreer!")
                              : s("Every answer correct. Great focus!"))
            : (spec.afrikaans ? s("Oefen \u2019n bietjie. Groei \u2019n bietjie. Jy kan dit doen!")
                              : s("A little practice. A little progress. You\u2019ve got this!")));
    auto* head = text(headline, play::lessonFont(s("Kids"), 36), Qt::white);
    head->setObjectName(s("resultHeadline"));
    column->addWidget(head);
    column->addSpacing(10);
    auto* sentence = text(message, play::lessonFont(s("Sen"), 16), P::paleBlue);
    sentence->setObjectName(s("resultMessage"));
    column->addWidget(sentence);
    column->addSpacing(22);

    if (spec.rewardFeedback) {
        auto* line =
            text(spec.rewardFeedback->message(), play::lessonFont(s("Sen"), 15, 700), P::mint);
        line->setObjectName(s("resultRewardLine"));
        column->addWidget(line);
        column->addSpacing(14);
    }

    // A score wins over a metric value; the metric box appears only without a score.
    if (hasScore) {
        // 7 of 9 gives about 0.778, shown as 77.8%. With more correct answers than the total, the
        // bar and percentage stop at full, while the box shows the raw counts.
        const double accuracy = std::clamp(double(*spec.correct) / double(*spec.total), 0.0, 1.0);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(
            metricBox(QString::number(*spec.correct) + s(" / ") + QString::number(*spec.total),
                      spec.afrikaans ? s("Korrek") : s("Correct")));
        row->addWidget(metricBox(QString::number(accuracy * 100, 'f', 1) + s("%"),
                                 spec.afrikaans ? s("Akkuraatheid") : s("Accuracy")));
        column->addLayout(row);
        column->addSpacing(14);
        auto* bar = new play::LessonProgressBar(8, 8, P::mint, QColor(255, 255, 255, 31));
        bar->setValue(accuracy);
        column->addWidget(bar);
        column->addSpacing(22);
    } else if (spec.metricValue) {
        column->addWidget(metricBox(*spec.metricValue, spec.metricLabel.value_or(QString())));
        column->addSpacing(22);
    }

    if (spec.details) {
        // The layout makes the card the parent of this widget, so the card deletes it along with
        // itself.
        column->addWidget(spec.details);
        column->addSpacing(20);
    }

    for (qsizetype i = 0; i < spec.actions.size(); ++i) {
        const ResultActionSpec& a = spec.actions[i];
        auto* button = new QPushButton(a.icon, a.label);
        button->setObjectName(a.objectName);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(22, 22));
        button->setFont(play::lessonFont(s("Sen"), 16, 800));
        button->setMinimumHeight(54);
        button->setStyleSheet(
            s("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
              " padding: 15px 16px; } QPushButton:disabled { color: %3; }")
                .arg(rgb(a.secondary ? P::slate : P::mint), a.secondary ? s("white") : rgb(P::navy),
                     rgb(P::blueGrey)));
        button->setProperty("secondary", a.secondary);
        QPointer<QPushButton> guard(button);
        // A copy, since the spec ends with this function while the button lives on.
        const auto run = a.onPressed;
        QObject::connect(button, &QPushButton::clicked, button, [guard, run] {
            if (run)
                async::detach(s("reading.resultAction"), press(guard, run));
        });
        if (i > 0)
            column->addSpacing(10);
        column->addWidget(button);
    }
    return card;
}

} // namespace tessaly::reading
