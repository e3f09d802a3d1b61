/*
 * Builds the styled Qt pieces that evaluation pages are put together from: cards, headings, chips,
 * a scrolling body, a field for a total and a top bar. The free functions create widgets and
 * return pointers, leaving the caller to fill layouts and connect signals. ManualTotalField adds
 * behaviour: setters push language, maximum and total in, and typed text that parses comes out
 * through its callback. Updates from code are kept apart from user edits, so refreshing a page
 * does not report an edit.
 */
#include "app/screens/evaluation/section_widgets.h"

#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/features/evaluation/journey/section_models.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::evaluation::section_widgets {

QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("evaluation-card"));
    // The selector names the object because QLabel derives from QFrame; a bare QFrame rule would
    // also draw the border around labels inside the card. Renaming the object drops the style.
    frame->setStyleSheet(
        QStringLiteral("QFrame#evaluation-card { background: #ffffff; border: 1px solid #dde3ea; "
                       "border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    return frame;
}

QLabel* heading(const QString& text, double points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #1b2a3a;"));
    return label;
}

// Being checkable, a chip flips its own state on each click, even when already selected. Nothing
// here makes chips exclusive, so callers restore the intended state with setChipSelected.
QPushButton* chip(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumSize(44, 34);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #eef2f6; color: #1b2a3a; border: 1px solid #c9d3dd; "
        "border-radius: 16px; padding: 4px 12px; }"
        "QPushButton:checked { background: #0f766e; color: white; border-color: #0f766e; "
        "font-weight: bold; }"));
    return b;
}

// Setting the state from code emits toggled but not clicked, so handlers connected to clicked do
// not run again during a refresh.
void setChipSelected(QPushButton* chip, bool selected) {
    if (chip->isChecked() != selected)
        chip->setChecked(selected);
}

// The page must not have a layout yet, since Qt refuses to install a second one. Callers add their
// content to the returned column.
ScrollColumn scrollColumn(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(page);
    // Lets the body follow the viewport's width; otherwise it would keep its own size when the
    // page is resized.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Needs no parent here because setWidget below hands ownership to the scroll area. Its layout
    // is installed before that call, as QScrollArea expects.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("evaluation-page-body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);
    area->setWidget(body);
    outer->addWidget(area);
    return {area, column};
}

// Rewriting equal text would move the cursor to the end and clear the undo history. With "12" in
// the field and the cursor after the 1, setting "12" again leaves the cursor there.
void keepText(QLineEdit* field, const QString& text) {
    if (field->text() == text)
        return;
    field->setText(text);
    field->setCursorPosition(int(text.size()));
}

ManualTotalField::ManualTotalField(AppLanguage language, int max, bool absentAsZero,
                                   std::function<void(int)> onTotal, const QString& objectName,
                                   QWidget* parent)
    : QWidget(parent), language_(language), max_(max), absentAsZero_(absentAsZero),
      onTotal_(std::move(onTotal)), label_(new QLabel(this)), field_(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    field_->setObjectName(objectName);
    // Only a hint to on-screen keyboards. Other characters can still be typed or pasted, so the
    // text is parsed before it is reported.
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->setMinimumHeight(36);
    field_->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #9aa8b6; border-radius: 8px; padding: 4px 8px; "
        "background: white; }"));
    layout->addWidget(label_);
    layout->addWidget(field_);
    relabel();
    // textEdited fires for user edits but not for setText, so setTotal does not loop back into
    // onTotal_. Text that yields no total is not reported and stays in the field. onTotal_ must
    // hold a function, as calling an empty one throws.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<int> total = parseManualTotal(text))
            onTotal_(*total);
    });
}

void ManualTotalField::setLanguage(AppLanguage language) {
    language_ = language;
    relabel();
}

// Updates the label alone; the text already in the field is left as it is.
void ManualTotalField::setMax(int max) {
    max_ = max;
    relabel();
}

// Going through keepText means that echoing a total back while the user types does not disturb the
// cursor when the text matches.
void ManualTotalField::setTotal(std::optional<int> total) {
    keepText(field_, manualTotalText(total, absentAsZero_));
}

QString ManualTotalField::labelText() const {
    return label_->text();
}

// Runs after every change of language or maximum, as both are part of the text: a maximum of 20
// ends the label in " / 20". The accessible name is set from the same text so the two stay equal.
void ManualTotalField::relabel() {
    label_->setText(evaluationText(evaluation_copy::domains(), "enterTotal", language_) +
                    QStringLiteral(" / ") + QString::number(max_));
    field_->setAccessibleName(label_->text());
}

// The name prefixes each object name: "report" gives "report-app-bar", "report-back" and
// "report-title". The back button is returned unconnected.
PageBar pageBar(const QString& name, const QString& backTooltip, const QString& title,
                QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(name + QStringLiteral("-app-bar"));
    // Reads the object name back into the selector, so the name must be set first and must be
    // valid as a style sheet identifier.
    bar->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; "
                                      "border-bottom: 1px solid #dde3ea; }")
                           .arg(bar->objectName()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(name + QStringLiteral("-back"));
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(backTooltip);
    // The button shows only an arrow, so the tooltip text also serves as its name for screen
    // readers.
    back->setAccessibleName(backTooltip);
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; "
                                       "color: #1b2a3a; padding: 4px 8px; }"));
    auto* heading = new QLabel(title, bar);
    heading->setObjectName(name + QStringLiteral("-title"));
    QFont f = heading->font();
    f.setPointSizeF(16);
    f.setBold(true);
    heading->setFont(f);
    row->addWidget(back);
    // The stretch gives the title the spare width, so widgets the caller appends to the row later
    // sit at the far end.
    row->addWidget(heading, 1);
    return {bar, row, back, heading};
}

} // namespace tessaly::evaluation::section_widgets
