/*
 * Builds the card that tells a child whether a word was spelled correctly and shows it in a dialog
 * over the page. The awaiting caller resumes once that dialog has closed. Enter and the card's
 * button end in the same close step, which tells an application-wide key filter how the dialog was
 * closed before closing it. The filter outlives the dialog for a moment, so the Enter that
 * dismissed the card can't also act on the page underneath.
 */
#include "app/screens/play/presentation/lesson_word_feedback.h"

#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_dialog.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::play {

namespace P = LessonPalette;

namespace {

const QColor kFeedbackGrey{0x6B, 0x72, 0x80};
const QColor kRed{0xDC, 0x26, 0x26};
// As long as a dialog takes to leave the screen: an Enter pressed again in that time still
// belongs to it.
constexpr int kClosingGraceMs = 250;

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Makes a wrapping label owned by `parent`; the caller still has to put it in a layout. The
// transparent background lets the card's own colour show through.
QLabel* feedbackText(const QString& value, const QFont& font, const QColor& colour,
                     QWidget* parent) {
    auto* l = new QLabel(value, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexRgb)));
    return l;
}

// Returns a pixmap of the requested size even when the picture can't be loaded; it is then fully
// transparent, so the headline beside it keeps its place.
QPixmap roundGuide(int size) {
    const QPixmap source(
        QDir(utils::AssetManifestCache::bundleFolder()).filePath(utils::kGuideAvatar));
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    if (source.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    // Scaling by expanding fills the whole circle and keeps the proportions. A 100x200 source at
    // size 56 becomes 56x112, and drawing from the top left keeps its upper half.
    p.drawPixmap(
        0, 0, source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}

// Holds every Enter key event while the dialog is open, closing it on a press; after it closed,
// keeps holding repeats, anything within the closing grace, and the release of a key still
// down, then removes itself.
class EnterKeyHold : public QObject {
public:
    // Parented to the application rather than the dialog, because it must go on filtering after
    // the dialog is gone. Installed on the application, it sees key events before the widget they
    // are meant for.
    EnterKeyHold(std::function<void()> close) : QObject(qApp), close_(std::move(close)) {
        qApp->installEventFilter(this);
    }
    // Starts the grace period. Only the first call counts, so a later `closed(false)` can't
    // overwrite that a key did the closing.
    void closed(bool byKey) {
        if (closed_)
            return;
        closed_ = true;
        held_ = byKey;
        since_.start();
        // With the key still down the timer leaves the filter in place, and the release removes it
        // instead.
        QTimer::singleShot(kClosingGraceMs, this, [this] {
            if (!held_)
                finish();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key))
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        // `close_` may call back into `closed()` before it returns, so `held_` is set first.
        // Releases are swallowed here too, including that of an Enter pressed before the dialog
        // opened.
        if (!closed_) {
            if (press) {
                held_ = true;
                if (close_)
                    close_();
            }
            return true;
        }
        const bool inGrace = since_.elapsed() < kClosingGraceMs;
        // Repeats are swallowed even past the grace: a key held for 600 ms keeps sending them, and
        // none may reach the page.
        if (key->isAutoRepeat())
            return true;
        if (press) {
            if (inGrace) {
                // Pressed again at 200 ms and released at 300 ms, the key is still down when the
                // timer fires at 250 ms, so the release ends the hold.
                held_ = true;
                return true;
            }
            // A new press after the dialog has gone belongs to the page.
            finish();
            return false;
        }
        // A release within the grace only clears the flag; the pending timer then removes the
        // filter.
        held_ = false;
        if (!inGrace)
            finish();
        return true;
    }

private:
    void finish() {
        // Deletion waits for the event loop, so the filter is taken off at once to stop it seeing
        // further keys.
        qApp->removeEventFilter(this);
        deleteLater();
    }
    std::function<void()> close_;
    QElapsedTimer since_;
    bool closed_ = false;
    bool held_ = false;
};

} // namespace

LessonWordFeedback::LessonWordFeedback(LessonWordFeedbackInputs in,
                                       std::function<void()> onContinue, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("lessonWordFeedback"));
    // The id selector keeps this background and radius off the child widgets.
    setStyleSheet(QStringLiteral("#lessonWordFeedback { background: %1; border-radius: 28px; }")
                      .arg(P::page.name(QColor::HexRgb)));
    const bool af = in.afrikaans;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* guide = new QLabel(this);
    guide->setFixedSize(56, 56);
    guide->setPixmap(roundGuide(56));
    guide->setAccessibleName(QString());
    top->addWidget(guide);
    const QString headline =
        in.correct ? (af ? QStringLiteral("Mooi gespel!") : QStringLiteral("Well spelled!"))
                   : (af ? QStringLiteral("Hou aan oefen!") : QStringLiteral("Keep practising!"));
    auto* title = feedbackText(headline, lessonFont(QStringLiteral("Kids"), 26), P::navy, this);
    title->setObjectName(QStringLiteral("wordFeedbackHeadline"));
    top->addWidget(title, 1);
    column->addLayout(top);

    column->addSpacing(20);
    column->addWidget(
        feedbackText(af ? QStringLiteral("Korrekte woord") : QStringLiteral("Correct word"),
                     lessonFont(QStringLiteral("Sen"), 14), kFeedbackGrey, this));
    column->addSpacing(6);
    auto* word = feedbackText(in.word, lessonFont(QStringLiteral("Sen"), 28, 800), P::navy, this);
    word->setObjectName(QStringLiteral("wordFeedbackWord"));
    column->addWidget(word);
    // The child's own spelling appears only after a mistake; an empty answer gets a wording of its
    // own instead of a blank line.
    if (!in.correct) {
        column->addSpacing(14);
        auto* spelled =
            feedbackText(af ? QStringLiteral("Jy het gespel") : QStringLiteral("You spelled"),
                         lessonFont(QStringLiteral("Sen"), 14), kFeedbackGrey, this);
        spelled->setObjectName(QStringLiteral("wordFeedbackSpelledLabel"));
        column->addWidget(spelled);
        column->addSpacing(6);
        const QString typed = in.answer.isEmpty() ? (af ? QStringLiteral("Geen antwoord")
                                                        : QStringLiteral("No answer"))
                                                  : in.answer;
        auto* answer = feedbackText(typed, lessonFont(QStringLiteral("Sen"), 22), kRed, this);
        answer->setObjectName(QStringLiteral("wordFeedbackAnswer"));
        column->addWidget(answer);
    }
    column->addSpacing(24);
    const QString next =
        in.isLastWord ? (af ? QStringLiteral("Sien uitslae") : QStringLiteral("See results"))
                      : (af ? QStringLiteral("Volgende woord") : QStringLiteral("Next word"));
    button_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), next, this);
    button_->setObjectName(QStringLiteral("wordFeedbackContinue"));
    button_->setMinimumSize(48, 52);
    // Without keyboard focus the button can't be triggered by keys, which leaves Enter to the key
    // filter.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFont(lessonFont(QStringLiteral("Sen"), 16, 800));
    button_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 16px; padding: 14px 16px; }")
            .arg(P::purple.name(QColor::HexRgb)));
    connect(button_, &QPushButton::clicked, this, [onContinue] {
        if (onContinue)
            onContinue();
    });
    column->addWidget(button_);
    column->addSpacing(8);
    auto* hint = feedbackText(af ? QStringLiteral("Druk Enter of tik om voort te gaan")
                                 : QStringLiteral("Press Enter or tap to continue"),
                              lessonFont(QStringLiteral("Sen"), 13), kFeedbackGrey, this);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
}

// The inputs are taken by value, so they belong to the coroutine and don't depend on the caller's
// copy.
QCoro::Task<void> showLessonWordFeedback(QWidget* page, LessonWordFeedbackInputs inputs) {
    LessonDialog::Options options;
    options.insets = QMargins(20, 24, 20, 24);
    options.maxWidth = 440;
    options.escapeCloses = false;
    auto* dialog = new LessonDialog(page, options);
    dialog->setObjectName(QStringLiteral("lessonWordFeedbackDialog"));
    // Shared by both close callbacks. The guarded pointers own nothing and turn null when their
    // object is destroyed, so a late callback finds null instead of a dangling pointer.
    struct Parts {
        QPointer<LessonDialog> dialog;
        QPointer<EnterKeyHold> hold;
    };
    auto parts = std::make_shared<Parts>();
    parts->dialog = dialog;
    // The single way out for key and button. A second request while the dialog is closing does
    // nothing. The hold is told first, so `byKey` is recorded before the fallback call after the
    // wait can run.
    auto close = [parts](bool byKey) {
        if (!parts->dialog || parts->dialog->isClosing())
            return;
        if (parts->hold)
            parts->hold->closed(byKey);
        parts->dialog->close();
    };
    // Created after `close`, which works because the callback looks up `parts->hold` only when it
    // runs.
    parts->hold = new EnterKeyHold([close] { close(true); });
    dialog->setContent(new LessonWordFeedback(std::move(inputs), [close] { close(false); }));
    dialog->open();
    auto closed = LessonDialog::waitClosed(dialog->state());
    co_await std::move(closed);
    // Closed without its own way (the page went): the hold lets go after its grace.
    if (parts->hold)
        parts->hold->closed(false);
}

} // namespace tessaly::play
