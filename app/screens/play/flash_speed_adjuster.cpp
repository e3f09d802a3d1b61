/*
 * Lets the user set a duration in whole milliseconds through a typed field, three subtract buttons
 * or a slider, and keeps them in step. Buttons and slider go through setSpeed, which clamps the
 * value and rewrites the field, while typing goes through typed, which accepts only numbers in
 * range and leaves the text alone. Both paths end in syncSlider and the onChanged callback. ms_
 * holds the last accepted value, so it can differ from the field while the text is invalid.
 */
#include "app/screens/play/flash_speed_adjuster.h"

#include "app/screens/play/lesson_widgets.h"
#include "app/ui/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::play {
namespace {

constexpr int kSteps[] = {3, 5, 10};

// An empty text, or digits too large for an int, give nullopt; the field's validator lets both
// through.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

FlashSpeedAdjuster::FlashSpeedAdjuster(int initialMs, std::function<void(int)> onChanged,
                                       QWidget* parent)
    : QWidget(parent), ms_(std::clamp(initialMs, kMinMs, kMaxMs)),
      onChanged_(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* caption = new QLabel(QStringLiteral("Flash speed"));
    caption->setFont(lessonFont(QStringLiteral("Sen"), 13, 600));
    column->addWidget(caption);
    auto* fieldRow = new QHBoxLayout;
    field_ = new QLineEdit(QString::number(ms_));
    field_->setObjectName(QStringLiteral("flash-speed-field"));
    field_->setAccessibleName(QStringLiteral("Flash speed"));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only digits get in; anything else is dropped as it is typed.
    field_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    field_->setFont(lessonFont(QStringLiteral("Sen"), 16));
    field_->setMinimumWidth(160);
    fieldRow->addWidget(field_);
    auto* suffix = new QLabel(QStringLiteral("ms"));
    suffix->setFont(lessonFont(QStringLiteral("Sen"), 15));
    fieldRow->addWidget(suffix);
    fieldRow->addStretch(1);
    column->addLayout(fieldRow);
    helper_ = new QLabel(QStringLiteral("10\u20132500 ms. Lower is quicker."));
    helper_->setFont(lessonFont(QStringLiteral("Sen"), 12));
    column->addWidget(helper_);
    auto* errorText = new ui::TextLabel(QStringLiteral("Enter a speed from 10 to 2500 ms."));
    error_ = errorText;
    error_->setObjectName(QStringLiteral("flash-speed-error"));
    error_->setFont(lessonFont(QStringLiteral("Sen"), 12));
    errorText->setInk(QColor::fromRgb(0xC62828));
    // Hidden explicitly, so showing the parent does not reveal it; showError later swaps it with
    // the helper line.
    error_->hide();
    column->addWidget(error_);

    column->addSpacing(8);
    auto* stepsHolder = new QWidget;
    auto* stepsRow = new FlowLayout(8, 8, Qt::AlignLeft, stepsHolder);
    for (const int step : kSteps) {
        auto* b = new QPushButton(QStringLiteral("-%1 ms").arg(step));
        b->setObjectName(QStringLiteral("flash-speed-minus-%1").arg(step));
        b->setFont(lessonFont(QStringLiteral("Sen"), 14, 600));
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: #6C4AD6; border: 1px solid #6C4AD6;"
            " border-radius: 12px; padding: 8px 14px; min-height: 0; min-width: 0; }"));
        // Subtracts from the number in the field even when it is out of range, and from ms_ when
        // there is none. With 3000 typed, the 10 button gives 2990, which setSpeed clamps to 2500;
        // an empty field with ms_ at 200 gives 190.
        connect(b, &QPushButton::clicked, this, [this, step] {
            interacted_ = true;
            setSpeed(wholeNumber(field_->text()).value_or(ms_) - step);
        });
        stepsRow->addWidget(b);
        steps_.append(b);
    }
    column->addWidget(stepsHolder);

    auto* sliderRow = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("flash-speed-slider"));
    slider_->setRange(kMinMs, kMaxMs);
    // 2490 / 498 makes a single step of 5 ms, and a page step is ten of those, 50 ms.
    slider_->setSingleStep((kMaxMs - kMinMs) / kDivisions);
    slider_->setPageStep(10 * ((kMaxMs - kMinMs) / kDivisions));
    slider_->setMinimumWidth(240);
    sliderRow->addWidget(slider_, 1);
    sliderValue_ = new QLabel;
    sliderValue_->setFont(lessonFont(QStringLiteral("Sen"), 13, 600));
    sliderValue_->setMinimumWidth(70);
    sliderRow->addWidget(sliderValue_);
    column->addLayout(sliderRow);
    syncSlider();

    // textEdited fires for the user's edits only, so the setText in setSpeed does not come back
    // through typed.
    connect(field_, &QLineEdit::textEdited, this, &FlashSpeedAdjuster::typed);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The slider moves in steps of 5 ms from 10; a typed value in between stays until then.
        const int step = (kMaxMs - kMinMs) / kDivisions;
        // Rounds to the nearest step counted from 10: 13 gives lround(0.6) = 1 and so 15, while 12
        // gives 0 and so 10.
        const int snapped = kMinMs + int(std::lround(double(value - kMinMs) / step)) * step;
        interacted_ = true;
        setSpeed(snapped);
    });
}

// Matches the object names given in the constructor; a step other than 3, 5 or 10 gives nullptr.
QPushButton* FlashSpeedAdjuster::stepButton(int step) const {
    for (QPushButton* b : steps_)
        if (b->objectName() == QStringLiteral("flash-speed-minus-%1").arg(step))
            return b;
    return nullptr;
}

// Judges the text in the field, not ms_, which may still hold an older accepted value.
QString FlashSpeedAdjuster::errorText() const {
    const auto v = wholeNumber(field_->text());
    if (!v || *v < kMinMs || *v > kMaxMs)
        return QStringLiteral("Enter a speed from 10 to 2500 ms.");
    return {};
}

bool FlashSpeedAdjuster::validate() {
    interacted_ = true;
    showError(!errorText().isEmpty());
    return errorText().isEmpty();
}

void FlashSpeedAdjuster::showError(bool show) {
    error_->setVisible(show);
    helper_->setVisible(!show);
    field_->setStyleSheet(show ? QStringLiteral("QLineEdit { border: 2px solid #C62828; }")
                               : QString());
}

void FlashSpeedAdjuster::syncSlider() {
    // Without the blocker, setValue would run the valueChanged handler, which snaps: a typed 13
    // would turn into 15 in the field.
    const QSignalBlocker block(slider_);
    slider_->setValue(ms_);
    sliderValue_->setText(QStringLiteral("%1 ms").arg(ms_));
}

void FlashSpeedAdjuster::setSpeed(int value) {
    ms_ = std::clamp(value, kMinMs, kMaxMs);
    // The field is rewritten before errorText() reads it, so the check sees the clamped value and
    // clears an old error.
    field_->setText(QString::number(ms_));
    field_->setCursorPosition(int(field_->text().size()));
    syncSlider();
    if (interacted_)
        showError(!errorText().isEmpty());
    if (onChanged_)
        onChanged_(ms_);
}

void FlashSpeedAdjuster::typed(const QString& text) {
    interacted_ = true;
    // Typing 300 into an empty field shows the error at 3, then reports 30 and 300. Rejected text
    // leaves ms_ and the slider as they were and reports nothing.
    const auto v = wholeNumber(text);
    if (v && *v >= kMinMs && *v <= kMaxMs) {
        ms_ = *v;
        syncSlider();
        showError(false);
        if (onChanged_)
            onChanged_(ms_);
        return;
    }
    showError(true);
}

} // namespace tessaly::play
