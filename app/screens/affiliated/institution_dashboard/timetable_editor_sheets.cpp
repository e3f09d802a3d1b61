/*
 * Builds the modal forms for editing a timetable: sheets that rise from the bottom edge for a
 * class session, a teaching space and a roster time, and a centred dialog for one special session.
 * The sheets share a base that supplies the scrolling panel, the placement and helpers that append
 * widgets to one column in the order they are called. Constructors copy a starting draft into the
 * widgets; save reads the widgets back, has an editors function validate them, puts a message by
 * each bad field and goes on when all are good. Finishing with nullopt means closed without
 * saving, finishing with 1 means saved. The roster sheet opens the special session form through a
 * callback, awaits it in a coroutine and edits a working list that reaches the result when the
 * sheet itself is saved.
 */
#include "app/screens/affiliated/institution_dashboard/timetable_editor_sheets.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/affiliated/institution_dashboard/timetable_editors_copy.h"
#include "app/ui/screen_task.h"
#include "app/widgets/flow_layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::institution {

using affiliated::TimetableSpecialSession;
using editors::FieldError;

namespace {

// Shared by the sheet panel and the special session box. The rules match on object names, so a
// widget gets its look from the name set on it; renaming an object here or in the code without the
// other drops the styling.
const char* kEditorSheetStyle = R"(
#timetable-editor-panel { background: #111827; border-top-left-radius: 24px;
  border-top-right-radius: 24px; }
#timetable-editor-panel QLabel, #special-session-box QLabel { color: #F4FBFF;
  background: transparent; }
#timetable-editor-panel QScrollArea, #timetable-editor-content { background: transparent;
  border: none; }
QLabel#editor-heading { font-size: 20px; font-weight: 700; color: #FFFFFF; }
QLabel#editor-line { color: rgba(244,251,255,0.78); }
QLabel#editor-subheading { font-weight: 700; }
QLabel#editor-field-label { font-weight: 600; font-size: 12px; }
QLabel#editor-field-error { color: #FCA5A5; font-size: 12px; }
QLineEdit, QComboBox { border: 1px solid rgba(255,255,255,0.22); border-radius: 10px;
  padding: 8px; color: #F9FAFB; background: rgba(255,255,255,0.06); }
QComboBox QAbstractItemView { color: #111827; background: #FFFFFF; }
QPushButton#editor-primary { background: #6C63FF; color: #FFFFFF; border: none;
  border-radius: 14px; padding: 10px 18px; font-weight: 700; }
QPushButton#editor-secondary { background: transparent; color: #F4FBFF;
  border: 1px solid rgba(255,255,255,0.5); border-radius: 14px; padding: 9px 18px;
  font-weight: 600; }
QPushButton#editor-row-action { background: rgba(255,255,255,0.10); color: #F4FBFF;
  border: 1px solid rgba(255,255,255,0.16); border-radius: 11px; padding: 4px 10px; }
#special-session-row { background: rgba(255,255,255,0.06); border-radius: 12px; }
#special-session-box { background: #1F2937; border-radius: 22px; }
QScrollBar:vertical { width: 10px; background: transparent; border: none; margin: 0; }
QScrollBar::handle:vertical { background: rgba(255,255,255,0.28); border-radius: 5px;
  min-height: 28px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;
  background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";

// A round chip of one colour, ringed with a bold light border when it is the chosen one.
class SwatchChip : public QAbstractButton {
public:
    SwatchChip(QColor colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }
    // The repaint has to be requested here, since changing the flag alone leaves the old border on
    // screen.
    void setRinged(bool ringed) {
        ringed_ = ringed;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal ring = ringed_ ? 3.0 : 1.0;
        p.setPen(QPen(ringed_ ? QColor(Qt::white) : QColor(255, 255, 255, 64), ring));
        p.setBrush(colour_);
        // A pen is centred on the outline it draws, so half its width falls outside. Insetting by
        // the full pen width keeps the border within the widget: with a ring of 3 the circle is 30
        // pixels across in the 36 pixel chip and its stroke ends 1.5 pixels from the edge.
        p.drawEllipse(QRectF(rect()).adjusted(ring, ring, -ring, -ring));
    }

private:
    QColor colour_;
    bool ringed_ = false;
};

QComboBox* editorChoiceBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// The fixed choices, with a stored value that is none of them first, so it stays as it was
// unless the user picks another.
void fillEditorChoices(QComboBox* box, const QStringList& choices, const QString& current) {
    // A stored value outside the fixed choices has to become an item, or the findData below would
    // miss it and the box would look unset.
    if (!current.isEmpty() && !choices.contains(current))
        box->addItem(current, current);
    for (const QString& c : choices)
        box->addItem(c, c);
    // Set explicitly because a combo box selects its first item by itself when it is filled. An
    // empty value that is not among the choices gives -1 from findData, which leaves the box blank
    // instead of showing a choice nobody made.
    box->setCurrentIndex(box->findData(current));
}

QLabel* editorFieldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("editor-field-label"));
    return l;
}

} // namespace

// ---- field ------------------------------------------------------------------------------------

EditorField::EditorField(const QString& label, const QString& hint, bool numeric, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(editorFieldLabel(label, this));
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(hint);
    edit_->setAccessibleName(label);
    // This is a hint to on-screen keyboards, not a filter. Letters can still be typed or pasted,
    // so the text of a numeric field has to be validated like any other.
    if (numeric)
        edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(edit_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("editor-field-error"));
    error_->hide();
    column->addWidget(error_);
    // A message goes with the text it was about.
    connect(edit_, &QLineEdit::textChanged, this, [this] { setError(QString()); });
}

QString EditorField::text() const {
    return edit_->text();
}

void EditorField::setText(const QString& text) {
    edit_->setText(text);
}

// An empty message hides the label, so a caller can pass the outcome of every check straight
// through: one call both shows a new error and clears an old one.
void EditorField::setError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

// isHidden looks at the label's own state. isVisible would also be false while the sheet around it
// is not shown, and a message already set would then be reported as missing.
QString EditorField::error() const {
    return error_->isHidden() ? QString() : error_->text();
}

// ---- swatches ---------------------------------------------------------------------------------

SwatchRow::SwatchRow(QStringList colours, std::function<void(const QString&)> onPick,
                     QWidget* parent)
    : QWidget(parent), colours_(std::move(colours)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const QString& colour : colours_) {
        auto* chip = new SwatchChip(editors::_parseHexColor(colour), this);
        // Drops the first character of the colour, so #5FBF3F gives the name swatch-5FBF3F.
        chip->setObjectName(QStringLiteral("swatch-") + colour.mid(1));
        chip->setAccessibleName(colour);
        chip->setToolTip(colour);
        // A click only reports the colour; the chip does not ring itself. The owner answers by
        // calling setCurrent, directly or through a change in its colour field, so the ring
        // follows the owner's value.
        connect(chip, &QAbstractButton::clicked, this, [onPick, colour] {
            if (onPick)
                onPick(colour);
        });
        row->addWidget(chip);
        // chips_ and colours_ run in parallel: chip i shows colour i. setCurrent depends on this
        // order.
        chips_ << chip;
    }
    row->addStretch(1);
    setCurrent(QString());
}

// Rings the chip whose colour text equals the argument exactly and unrings the others. A colour
// that is not in the row leaves all chips plain and ringed_ empty, which is how a custom hex value
// appears.
void SwatchRow::setCurrent(const QString& colour) {
    ringed_.clear();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const bool ringed = colours_[i] == colour;
        if (ringed)
            ringed_ = colours_[i];
        // The cast holds because the constructor puts nothing but SwatchChip objects into chips_.
        static_cast<SwatchChip*>(chips_[i])->setRinged(ringed);
    }
}

// ---- sheet ------------------------------------------------------------------------------------

TimetableEditorSheet::TimetableEditorSheet(QWidget* page, bool afrikaans, const QString& objectName)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 0x88), true, true}),
      copy_(timetableEditorsCopy(afrikaans)) {
    setObjectName(objectName);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("timetable-editor-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QString::fromUtf8(kEditorSheetStyle));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // placeContent gives the content the same width as the panel, so the sheet is meant to scroll
    // only up and down. Long text has to wrap, as addHeading arranges.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget(scroll);
    content_->setObjectName(QStringLiteral("timetable-editor-content"));
    body_ = new QVBoxLayout(content_);
    body_->setContentsMargins(24, 22, 24, 22);
    body_->setSpacing(10);
    scroll->setWidget(content_);
    outer->addWidget(scroll);
    // The header row is the first thing in the body, so it scrolls with the form. The stretch and
    // the close button go in now, and addTitle later inserts the title in front of them.
    header_ = new QHBoxLayout;
    header_->setSpacing(12);
    body_->addLayout(header_);
    auto* close = new QPushButton(QStringLiteral("✕"), content_);
    close->setObjectName(QStringLiteral("editor-close"));
    close->setFixedSize(36, 36);
    close->setAccessibleName(copy_.text("field.close"));
    close->setToolTip(copy_.text("field.close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: "
                                        "rgba(255,255,255,0.1); border: none; border-radius: "
                                        "18px; padding: 0; min-width: 0; min-height: 0; }"));
    header_->addStretch(1);
    header_->addWidget(close, 0, Qt::AlignVCenter);
    connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
}

// Sizes the panel to its content and rests it on the bottom edge, centred. It must be called again
// whenever the height of the content changes while the sheet is open, for example when rows or
// error messages come or go.
void TimetableEditorSheet::placeContent() {
    if (!panel_)
        return;
    const int w = std::min(width(), 720);
    content_->setFixedWidth(w);
    content_->adjustSize();
    const int wanted = content_->sizeHint().height() + 4;
    // The content gets the height it wants up to 92 percent of the layer and never less than 120.
    // In a layer 1000 wide and 800 high, a wanted height of 500 gives a panel 720 by 500 at x 140,
    // y 300; a wanted height of 904 is cut to 736 and the rest is reached by scrolling.
    const int h = std::max(120, std::min(wanted, height() * 92 / 100));
    const QRect target((width() - w) / 2, height() - h, w, h);
    // Only a placement made before the sheet is visible slides in. Later ones, such as after a
    // resize or a new error line, move the panel at once, as does a platform setting for reduced
    // motion.
    if (isVisible() || platform::reduceMotion()) {
        panel_->setGeometry(target);
        return;
    }
    // The panel starts one panel height lower, just below the bottom edge: a target y of 300 with
    // height 500 starts at 800. The size is already final, so only the position is animated.
    panel_->setGeometry(target.translated(0, target.height()));
    auto* slide = new QPropertyAnimation(panel_, "pos", panel_);
    slide->setDuration(220);
    // No start value is set, so the animation begins from the position the panel has just been
    // given. That makes the setGeometry call above part of the animation.
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(target.topLeft());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QLabel* TimetableEditorSheet::addTitle(const QString& text) {
    auto* l = new QLabel(text, content_);
    l->setObjectName(QStringLiteral("editor-heading"));
    // Index 0 puts the title left of the stretch and the close button that the constructor added.
    header_->insertWidget(0, l, 1, Qt::AlignVCenter);
    return l;
}

// Appends to the body, so the order of the add calls is the order on screen. The name picks the
// style rule, for instance editor-subheading for bold text.
QLabel* TimetableEditorSheet::addHeading(const QString& text, const char* name) {
    auto* l = new QLabel(text, content_);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    body_->addWidget(l);
    return l;
}

// Differs from addHeading only in intent; the look comes wholly from the name passed in.
QLabel* TimetableEditorSheet::addLine(const QString& text, const char* name) {
    return addHeading(text, name);
}

EditorField* TimetableEditorSheet::addField(const QString& label, const QString& hint, bool numeric,
                                            const char* name) {
    auto* f = new EditorField(label, hint, numeric, content_);
    f->setObjectName(QString::fromLatin1(name));
    body_->addWidget(f);
    return f;
}

QPushButton* TimetableEditorSheet::addButton(const QString& text, const char* name, bool primary) {
    auto* b = new QPushButton(text, content_);
    // The object name is taken up by the style rule for filled or outlined buttons, so the
    // caller's own name for the button is kept in the role property instead. Looking a button up
    // by object name will not find it under that name.
    b->setObjectName(primary ? QStringLiteral("editor-primary")
                             : QStringLiteral("editor-secondary"));
    b->setProperty("role", QString::fromLatin1(name));
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    body_->addWidget(b);
    return b;
}

// Turns a validation result into text in the sheet's language. none gives an empty string, which
// setError takes as a request to hide the message, so save methods can pass each result on without
// a test.
QString TimetableEditorSheet::message(FieldError error) const {
    switch (error) {
    case FieldError::none:
        return {};
    case FieldError::enterName:
        return copy_.text("error.enterName");
    case FieldError::enterCode:
        return copy_.text("error.enterCode");
    case FieldError::maxCode:
        return copy_.text("error.maxCode");
    case FieldError::validDuration:
        return copy_.text("error.validDuration");
    case FieldError::hexColour:
        return copy_.text("error.hexColour");
    case FieldError::chooseSpace:
        return copy_.text("error.chooseSpace");
    case FieldError::validCapacity:
        return copy_.text("error.validCapacity");
    case FieldError::useClock:
        return copy_.text("error.useClock");
    case FieldError::enterDuration:
        return copy_.text("error.enterDuration");
    case FieldError::enterTitle:
        return copy_.text("error.enterTitle");
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that warns about missing cases can point out a newly added error kind.
    return {};
}

// Finishes the sheet as saved on a later turn of the event loop, after the click handler that
// asked for it has returned. The result has to be stored before this is called, as
// RosterTimeSheet::save does.
void TimetableEditorSheet::closeSavedLater() {
    QPointer<TimetableEditorSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        // The sheet may be destroyed or closed by its close button before the timer fires. Both
        // tests are needed so that it is not touched after its end or finished twice.
        if (self && !self->isFinished())
            self->finish(1);
    });
}

// ---- class session editor ---------------------------------------------------------------------

ClassSessionEditorSheet::ClassSessionEditorSheet(QWidget* page, editors::SessionEditorStart start,
                                                 bool afrikaans)
    : RecordEditorSheet(page, afrikaans, QStringLiteral("class-session-editor")),
      start_(std::move(start)) {
    const support::CopyLookup& t = copy();
    const bool editing = start_.editing;
    const editors::SessionDraft& d = start_.draft;
    // These three are held apart from the combo boxes and are what draft returns. A stored value
    // therefore survives even when the box cannot show it. They must be set before the boxes below
    // are filled from them.
    languageKey_ = d.languageKey;
    levelCode_ = d.levelCode;
    spaceSlug_ = d.teachingSpaceSlug;

    title_ = addTitle(t.text(editing ? "session.editTitle" : "session.createTitle"));
    addLine(t.text(editing ? "session.editLine" : "session.createLine"), "editor-line");
    name_ = addField(t.text("session.name"), QString(), false, "session-name");
    name_->setText(d.name);
    code_ = addField(t.text("session.code"), QString(), false, "session-code");
    code_->setText(d.code);
    duration_ = addField(t.text("field.duration"), QString(), true, "session-duration");
    duration_->setText(d.duration);
    colour_ =
        addField(t.text("field.colourHex"), QStringLiteral("#5FBF3F"), false, "session-colour");
    colour_->setText(d.colour);
    addHeading(t.text("field.swatches"), "editor-subheading");
    // Picking a chip only writes the text field. The field's textChanged signal then clears any
    // error and moves the ring, so typed and picked colours take the same path. setCurrent does
    // not report a pick, so the two cannot call each other in a loop.
    swatches_ = new SwatchRow(
        editors::timetableSwatches(), [this](const QString& c) { colour_->setText(c); }, this);
    body()->addWidget(swatches_);
    connect(colour_->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { swatches_->setCurrent(text.trimmed()); });
    // The field was filled before the signal was connected, so the first ring has to be set by
    // hand. Trimming lets a colour with stray spaces still match its chip.
    swatches_->setCurrent(d.colour.trimmed());

    body()->addWidget(editorFieldLabel(t.text("session.space"), this));
    space_ = editorChoiceBox(this, "session-space");
    for (const contract::TeachingSpace& s : start_.spaces)
        space_->addItem(s.name, s.slug.trimmed());
    // With no stored space, or one that is no longer listed, the index is -1 and the box stays
    // blank instead of showing the first space. An unlisted slug remains in spaceSlug_ until the
    // user picks another.
    space_->setCurrentIndex(spaceSlug_ ? space_->findData(*spaceSlug_) : -1);
    // activated is sent for a choice by the user, not for setCurrentIndex, so filling the box
    // above cannot overwrite the stored slug. The old error goes with the new choice, as it does
    // in a text field.
    connect(space_, &QComboBox::activated, this, [this](int index) {
        const QString slug = space_->itemData(index).toString();
        spaceSlug_ = slug;
        spaceError_->hide();
    });
    body()->addWidget(space_);
    spaceError_ = new QLabel(this);
    spaceError_->setObjectName(QStringLiteral("editor-field-error"));
    spaceError_->hide();
    body()->addWidget(spaceError_);

    body()->addWidget(editorFieldLabel(t.text("session.language"), this));
    language_ = editorChoiceBox(this, "session-language");
    fillEditorChoices(language_, editors::classSessionLanguages(), languageKey_);
    connect(language_, &QComboBox::activated, this, [this](int index) {
        const QString key = language_->itemData(index).toString();
        // An item without a key is ignored, so the last usable language stays in place. The level
        // box below does the same.
        if (!key.isEmpty())
            languageKey_ = key;
    });
    body()->addWidget(language_);
    body()->addWidget(editorFieldLabel(t.text("session.level"), this));
    level_ = editorChoiceBox(this, "session-level");
    fillEditorChoices(level_, editors::classSessionLevels(), levelCode_);
    connect(level_, &QComboBox::activated, this, [this](int index) {
        const QString code = level_->itemData(index).toString();
        if (!code.isEmpty())
            levelCode_ = code;
    });
    body()->addWidget(level_);

    save_ =
        addButton(t.text(editing ? "session.saveButton" : "session.createButton"), "session-save");
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    // Takes up spare height below the button, so the fields are not spread apart when the panel is
    // taller than they need.
    body()->addStretch(1);
}

QString ClassSessionEditorSheet::title() const {
    return title_->text();
}

QString ClassSessionEditorSheet::spaceError() const {
    return spaceError_->isHidden() ? QString() : spaceError_->text();
}

// Gathers the form as it stands, valid or not. Texts are passed on untrimmed; the trimming
// elsewhere only serves the swatch ring.
editors::SessionDraft ClassSessionEditorSheet::draft() const {
    editors::SessionDraft d;
    d.name = name_->text();
    d.code = code_->text();
    d.duration = duration_->text();
    d.colour = colour_->text();
    d.teachingSpaceSlug = spaceSlug_;
    d.languageKey = languageKey_;
    d.levelCode = levelCode_;
    return d;
}

// Every field is given its result on each attempt, so all mistakes show together and those put
// right since the last attempt disappear.
void ClassSessionEditorSheet::save() {
    const editors::SessionDraft d = draft();
    const editors::SessionErrors e = editors::validateSession(d);
    name_->setError(message(e.name));
    code_->setError(message(e.code));
    duration_->setError(message(e.duration));
    colour_->setError(message(e.colour));
    // The space message sits in a bare label, not in an EditorField, so its text and visibility
    // are set separately here.
    spaceError_->setText(message(e.teachingSpace));
    spaceError_->setVisible(e.teachingSpace != FieldError::none);
    // The lambda builds the record from the draft that was just validated, not from a second
    // reading of the widgets. It holds a reference to a local variable, so it must not be kept and
    // called after save returns.
    settle(e.ok(), [&d] { return editors::sessionValues(d); });
}

// ---- teaching space editor --------------------------------------------------------------------

TeachingSpaceEditorSheet::TeachingSpaceEditorSheet(QWidget* page, editors::SpaceEditorStart start,
                                                   bool afrikaans)
    : RecordEditorSheet(page, afrikaans, QStringLiteral("teaching-space-editor")) {
    // The start value is used only while the form is being built and is not stored. From then on
    // the widgets hold the whole state of the form.
    const support::CopyLookup& t = copy();
    const bool editing = start.editing;
    title_ = addTitle(t.text(editing ? "space.editTitle" : "space.createTitle"));
    addLine(t.text(editing ? "space.editLine" : "space.createLine"), "editor-line");
    name_ = addField(t.text("space.name"), QString(), false, "space-name");
    name_->setText(start.draft.name);
    capacity_ = addField(t.text("space.capacity"), QString(), true, "space-capacity");
    capacity_->setText(start.draft.capacity);
    colour_ = addField(t.text("field.colourHex"), QStringLiteral("#673AB7"), false, "space-colour");
    colour_->setText(start.draft.colour);
    addHeading(t.text("field.swatches"), "editor-subheading");
    // The same arrangement as in the class session editor: the pick goes into the text field, and
    // the field's change signal moves the ring.
    swatches_ = new SwatchRow(
        editors::timetableSwatches(), [this](const QString& c) { colour_->setText(c); }, this);
    body()->addWidget(swatches_);
    connect(colour_->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { swatches_->setCurrent(text.trimmed()); });
    swatches_->setCurrent(start.draft.colour.trimmed());
    save_ = addButton(t.text(editing ? "space.saveButton" : "space.createButton"), "space-save");
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    body()->addStretch(1);
}

QString TeachingSpaceEditorSheet::title() const {
    return title_->text();
}

// Reads the three fields once, and both the validation and the record work from that one draft.
// Capacity goes in as typed text, so text that is not a number is for validateSpace to report.
void TeachingSpaceEditorSheet::save() {
    editors::SpaceDraft d;
    d.name = name_->text();
    d.capacity = capacity_->text();
    d.colour = colour_->text();
    const editors::SpaceErrors e = editors::validateSpace(d);
    name_->setError(message(e.name));
    capacity_->setError(message(e.capacity));
    colour_->setError(message(e.colour));
    settle(e.ok(), [&d] { return editors::spaceValues(d); });
}

// ---- roster time sheet ------------------------------------------------------------------------

RosterTimeSheet::RosterTimeSheet(QWidget* page, editors::RosterTimeStart start,
                                 std::optional<QString> linkedSpaceName, OpenSpecial openSpecial,
                                 Suggest suggest, bool afrikaans)
    : TimetableEditorSheet(page, afrikaans, QStringLiteral("roster-time-sheet")),
      openSpecial_(std::move(openSpecial)), suggest_(std::move(suggest)), colour_(start.colour),
      working_(start.specialSessions) {
    const support::CopyLookup& t = copy();
    addTitle(t.text("time.title"));
    // A present name puts the linked space into the line; without one the centre-wide wording is
    // used.
    owner_ = addLine(linkedSpaceName ? t.text("time.linked").arg(*linkedSpaceName)
                                     : t.text("time.centreWide"),
                     "editor-line");
    start_ = addField(t.text("time.start"), QStringLiteral("08:00"), false, "roster-time-start");
    start_->setText(start.startTime);
    duration_ =
        addField(t.text("field.duration"), QStringLiteral("45"), true, "roster-time-duration");
    duration_->setText(start.duration);
    addHeading(t.text("time.preview"), "editor-subheading");
    // There is no hex field here, so the callback itself keeps the colour and moves the ring. It
    // runs on a click, by which time swatches_ has been assigned.
    swatches_ = new SwatchRow(
        editors::timetableSwatches(),
        [this](const QString& c) {
            colour_ = c;
            swatches_->setCurrent(colour_);
        },
        this);
    // A starting colour outside the swatches shows no ring, but it stays in colour_ and is saved
    // unless a chip is picked.
    swatches_->setCurrent(colour_);
    body()->addWidget(swatches_);
    addLine(t.text("time.specialsLine"), "editor-line");
    rows_ = new QWidget(this);
    rowColumn_ = new QVBoxLayout(rows_);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setSpacing(6);
    body()->addWidget(rows_);
    addSpecial_ = addButton(t.text("time.addSpecial"), "roster-time-add", false);
    connect(addSpecial_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, addSpecialSession()); });
    save_ = addButton(t.text("time.save"), "roster-time-save");
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    body()->addStretch(1);
    // Comes last because it needs rowColumn_ to exist. It also fills the row texts for the list
    // the sheet starts with.
    fillRows();
}

QString RosterTimeSheet::ownerLine() const {
    return owner_->text();
}

QStringList RosterTimeSheet::rowTexts() const {
    return rowTexts_;
}

// An index out of range gives a null pointer. That includes row 0 of an empty list, which has a
// line of text but no buttons; deleteButton behaves the same way.
QPushButton* RosterTimeSheet::editButton(int row) const {
    return edits_.value(row);
}

QPushButton* RosterTimeSheet::deleteButton(int row) const {
    return deletes_.value(row);
}

// Throws away all rows and builds them again from working_. Each change to working_ is followed by
// a call to this, which keeps the row numbers captured by the buttons in step with the list.
void RosterTimeSheet::fillRows() {
    while (QLayoutItem* item = rowColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // This can run inside the clicked signal of a delete button in one of these rows, so
            // the row must outlive the call and is deleted later. Hiding it takes it off the
            // screen straight away.
            w->hide();
            w->deleteLater();
        }
        // A layout item does not own its widget, so the item is deleted separately from the row.
        delete item;
    }
    // The lists still point at buttons that are about to be deleted, so they are emptied before
    // new ones are added.
    edits_.clear();
    deletes_.clear();
    rowTexts_.clear();
    const support::CopyLookup& t = copy();
    if (working_.isEmpty()) {
        auto* none = new QLabel(t.text("time.noSpecials"), rows_);
        none->setObjectName(QStringLiteral("editor-line"));
        rowColumn_->addWidget(none);
        rowTexts_ << none->text();
    }
    for (qsizetype i = 0; i < working_.size(); ++i) {
        const TimetableSpecialSession& s = working_[i];
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("special-session-row"));
        row->setAttribute(Qt::WA_StyledBackground);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(10);
        auto* mark = new QLabel(row);
        mark->setFixedSize(14, 14);
        // The stored text is parsed and written out again, so the style sheet receives a
        // well-formed colour and not the raw string. HexArgb keeps the alpha part, giving
        // #AARRGGBB.
        mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;")
                                .arg(editors::_parseHexColor(s.colour).name(QColor::HexArgb)));
        line->addWidget(mark);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        auto* title = new QLabel(s.title, row);
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        // Each arg call fills the lowest-numbered marker left in the text, so the start time must
        // come before the duration.
        const QString when = t.text("time.specialRow").arg(s.startTime).arg(s.durationMinutes);
        auto* detail = new QLabel(when, row);
        words->addWidget(title);
        words->addWidget(detail);
        line->addLayout(words, 1);
        auto* edit = new QPushButton(QStringLiteral("✎"), row);
        edit->setObjectName(QStringLiteral("editor-row-action"));
        edit->setAccessibleName(t.text("field.edit"));
        edit->setToolTip(t.text("field.edit"));
        edit->setCursor(Qt::PointingHandCursor);
        auto* remove = new QPushButton(QStringLiteral("🗑"), row);
        remove->setObjectName(QStringLiteral("editor-row-action"));
        remove->setAccessibleName(t.text("field.delete"));
        remove->setToolTip(t.text("field.delete"));
        remove->setCursor(Qt::PointingHandCursor);
        // The index is copied into the handler. It is right for as long as this set of rows
        // exists, because a changed list gets new rows with new handlers.
        connect(edit, &QPushButton::clicked, this,
                [this, i] { ui::runOn(this, editSpecialSession(i)); });
        // Removes the entry at once, without asking, but only from the working list. Closing the
        // sheet without saving drops the removal along with any other change.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            working_ = editors::withoutSpecialSession(working_, i);
            fillRows();
        });
        line->addWidget(edit);
        line->addWidget(remove);
        rowColumn_->addWidget(row);
        edits_ << edit;
        deletes_ << remove;
        // Keeps the words of the row as plain text, title first, then a bar, then the time line,
        // so rowTexts can answer without searching the widgets.
        rowTexts_ << s.title + u'|' + when;
    }
    // More or fewer rows change the height the panel needs. Before the sheet is shown this is
    // skipped, since placeContent would then start the opening slide.
    if (isVisible())
        placeContent();
}

// A snapshot of the form without any check. save takes it after validation, but addSpecialSession
// hands it to suggest_ at any moment, so that callback has to cope with empty or unfinished text.
RosterTimeValues RosterTimeSheet::current() const {
    RosterTimeValues v;
    v.startTime = start_->text();
    v.duration = duration_->text();
    v.colour = colour_;
    v.specialSessions = working_;
    return v;
}

async::OwnedTask RosterTimeSheet::addSpecialSession() {
    // The suggestion is worked out from what is on the form now, including unsaved times and
    // sessions, and before the dialog opens.
    const std::optional<QString> suggestion =
        suggest_ ? std::optional<QString>(suggest_(current())) : std::nullopt;
    if (!openSpecial_)
        co_return;
    // No existing session in the first argument means a new one is wanted. editSpecialSession does
    // the reverse: it passes the session and no suggestion.
    auto open = openSpecial_(std::nullopt, suggestion);
    const std::optional<TimetableSpecialSession> added = co_await std::move(open);
    // An empty result means the dialog was left without saving. The sheet can also have finished
    // while the dialog was open, and its list must not change after that.
    if (!added || isFinished())
        co_return;
    // No index is passed, which marks the session as an addition and not a replacement.
    working_ = editors::withSpecialSession(working_, std::nullopt, *added);
    fillRows();
}

async::OwnedTask RosterTimeSheet::editSpecialSession(qsizetype index) {
    if (!openSpecial_ || index < 0 || index >= working_.size())
        co_return;
    // The entry is remembered as it was, so a list changed meanwhile is not written over.
    const TimetableSpecialSession before = working_[index];
    auto open = openSpecial_(before, std::nullopt);
    const std::optional<TimetableSpecialSession> edited = co_await std::move(open);
    if (!edited || isFinished())
        co_return;
    // The list may have changed during the wait, so the row number is tested again. With A, B and
    // C and B being edited at 1, removing A puts C at 1; C differs from the remembered B and the
    // edit is dropped. If C had never been there, 1 would be past the end, which is why the size
    // is tested first.
    if (index >= working_.size() || !(working_[index] == before))
        co_return;
    working_ = editors::withSpecialSession(working_, index, *edited);
    fillRows();
}

// Checks the two typed fields only. On failure it returns before the result is written, leaving
// the sheet open with its messages. On success the values are stored first and the closing is
// scheduled after.
void RosterTimeSheet::save() {
    const editors::RosterTimeErrors e =
        editors::validateRosterTime(start_->text(), duration_->text());
    start_->setError(message(e.startTime));
    duration_->setError(message(e.duration));
    // Messages that appear or disappear change the height of the form, so the panel is fitted
    // again before the early return below.
    if (isVisible())
        placeContent();
    if (!e.ok())
        return;
    *values_ = current();
    closeSavedLater();
}

// ---- special session dialog -------------------------------------------------------------------

SpecialSessionDialog::SpecialSessionDialog(QWidget* page, editors::SpecialSessionDraft start,
                                           bool editing, std::optional<QString> suggestedStartTime,
                                           bool afrikaans)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 0x88), true, true}),
      copy_(timetableEditorsCopy(afrikaans)), colour_(start.colour) {
    setObjectName(QStringLiteral("special-session-dialog"));
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("special-session-box"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QString::fromUtf8(kEditorSheetStyle));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(10);
    heading_ = new QLabel(copy_.text(editing ? "special.editTitle" : "special.addTitle"), box_);
    heading_->setObjectName(QStringLiteral("editor-heading"));
    column->addWidget(heading_);
    title_ =
        new EditorField(copy_.text("special.title"), copy_.text("special.titleHint"), false, box_);
    title_->setText(start.title);
    column->addWidget(title_);
    start_ = new EditorField(copy_.text("time.start"), QStringLiteral("10:00"), false, box_);
    start_->setText(start.startTime);
    column->addWidget(start_);
    suggestion_ = new QLabel(box_);
    suggestion_->setObjectName(QStringLiteral("editor-line"));
    // The suggested time is only displayed. Nothing here copies it into the start field, which
    // keeps the time from the starting draft.
    if (suggestedStartTime)
        suggestion_->setText(copy_.text("special.suggested").arg(*suggestedStartTime));
    suggestion_->setVisible(suggestedStartTime.has_value());
    column->addWidget(suggestion_);
    duration_ = new EditorField(copy_.text("field.duration"), QStringLiteral("15"), true, box_);
    duration_->setText(start.duration);
    column->addWidget(duration_);
    column->addWidget(editorFieldLabel(copy_.text("special.colour"), box_));
    // As in the roster sheet, the colour has no text field, so the callback stores it and moves
    // the ring.
    swatches_ = new SwatchRow(
        editors::specialSessionSwatches(),
        [this](const QString& c) {
            colour_ = c;
            swatches_->setCurrent(colour_);
        },
        box_);
    swatches_->setCurrent(colour_);
    column->addWidget(swatches_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(copy_.text("special.cancel"), box_);
    cancel_->setObjectName(QStringLiteral("editor-secondary"));
    save_ = new QPushButton(copy_.text("special.save"), box_);
    save_->setObjectName(QStringLiteral("editor-primary"));
    for (QPushButton* b : {cancel_, save_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(buttons);
}

QString SpecialSessionDialog::title() const {
    return heading_->text();
}

// Empty when no suggestion was given, because the label is then hidden.
QString SpecialSessionDialog::suggestionLine() const {
    return suggestion_->isHidden() ? QString() : suggestion_->text();
}

// Validates what was typed and keeps the dialog open with messages if anything fails. Otherwise
// the draft is stored before finish is called, so it is in place when the dialog reports 1.
void SpecialSessionDialog::save() {
    editors::SpecialSessionDraft d;
    d.title = title_->text();
    d.startTime = start_->text();
    d.duration = duration_->text();
    d.colour = colour_;
    const editors::SpecialSessionErrors e = editors::validateSpecialSession(d);
    // The dialog is not a TimetableEditorSheet and so has no message method to call. Only these
    // three kinds have a text here; another kind would come out blank and its field would show no
    // reason, so a new check needs a case of its own.
    const auto says = [this](FieldError error) {
        switch (error) {
        case FieldError::enterTitle:
            return copy_.text("error.enterTitle");
        case FieldError::useClock:
            return copy_.text("error.useClock");
        case FieldError::enterDuration:
            return copy_.text("error.enterDuration");
        default:
            return QString();
        }
    };
    title_->setError(says(e.title));
    start_->setError(says(e.startTime));
    duration_->setError(says(e.duration));
    // Error lines make the box taller, so it is measured and centred again while it is on screen.
    if (isVisible())
        placeContent();
    if (!e.ok())
        return;
    *draft_ = d;
    finish(1);
}

// Centres the box with at least 16 pixels free on each side and no animation. A layer 1000 wide
// gives a box of 460 at x 270; one 400 wide gives 368 at x 16. The height follows the content up
// to the layer's height less 32.
void SpecialSessionDialog::placeContent() {
    const int w = std::min(460, width() - 32);
    // In a layer narrower than 32 pixels w is negative, so it is raised to 0 before it is used as
    // a size.
    box_->setFixedWidth(std::max(0, w));
    const int h = std::min(box_->sizeHint().height() + 10, height() - 32);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

} // namespace tessaly::institution
