/*
 * Builds the learner-facing controls of the student dashboard and the screen methods that create
 * and feed them. The sliders, number fields and tick boxes mostly show what their owner sets and
 * report user input through callbacks or signals, so a change travels from the control to the
 * owner and back through a setter. The identity block draws its reward lines from a wallet state
 * shared with the screen and rebuilds them when that state or the dashboard look changes. Avatar
 * edits run as a coroutine that saves first, then reloads the student. Callbacks that may outlive
 * the screen hold it through a QPointer and check it before use.
 */
#include "app/screens/student_dashboard/student_dashboard_identity.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_actions_copy.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/lesson_sections.h"
#include "app/widgets/edit_student_avatar_dialog.h"
#include "app/widgets/player_portrait.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSet>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace tessaly::screens {

namespace {

// A missing key gives an invalid QVariant, so absent and null values both come back as nullopt. A
// stored empty string is still a value, which lets the avatar dialog tell "not set" from "set to
// nothing".
std::optional<QString> optionalText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Hands a wheel over an unfocused control on to what holds it.
class WheelPastFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the wheel from the control, and ignoring the event makes Qt offer it to
    // the parent widget next, where a scroll area can use it. With only one of the two, either the
    // control would change or the scrolling would stop here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* control = qobject_cast<QWidget*>(watched);
            if (control && !control->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// StrongFocus takes focus by click or Tab but not by wheel; with WheelFocus the first wheel turn
// would focus the control and defeat the filter. The filter is a child of the control and is
// deleted with it.
void scrollPastUnlessFocused(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelPastFilter(control));
}

// ---- Checkbox ----

TickBox::TickBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

// The weights are applied straight to the 0..1 channels and add up to 1. Yellow (1, 1, 0) gives
// 0.2126 + 0.7152 = 0.9278 and takes the dark tick; pure blue gives 0.0722 and takes white.
// Exactly 0.5 also takes white.
QColor TickBox::tickColour(const QColor& accent) {
    // Relative luminance: a light accent (yellow, teal) takes a dark tick.
    const double luminance =
        0.2126 * accent.redF() + 0.7152 * accent.greenF() + 0.0722 * accent.blueF();
    return luminance > 0.5 ? QColor(0x10, 0x18, 0x34) : QColor(Qt::white);
}

// The base class paints the box and label first; the tick goes on top of that, so the order
// matters. Unchecked and partially checked boxes get no tick from here.
void TickBox::paintEvent(QPaintEvent* event) {
    QCheckBox::paintEvent(event);
    if (checkState() != Qt::Checked)
        return;
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style is asked where it puts the indicator, so the tick follows style sheet sizes and
    // right-to-left layouts instead of assuming a position.
    const QRectF box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    if (box.width() < 6 || box.height() < 6)
        return;
    QColor ink = tickColour(shared::DashboardViewScope::paletteOf(this).accent);
    if (!isEnabled())
        ink.setAlphaF(0.55);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the box but keeps a minimum width: a box 10 wide would give 1.6 and is
    // raised to 1.8, one 20 wide gives 3.2.
    p.setPen(
        QPen(ink, std::max(1.8, box.width() * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The points are fractions of the indicator. In a 20 by 20 box at the origin the stroke runs
    // from (4.4, 10.4) down to (8.4, 14.4) and up to (15.6, 6).
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    p.drawPath(tick);
}

// ---- Numeric entry ----

NumericEntryField::NumericEntryField(int value, int minimum, int maximum, const QString& unit,
                                     std::function<void(int)> onChanged,
                                     std::function<void(int)> onChangeEnd, QWidget* parent)
    : QFrame(parent), value_(value), minimum_(minimum), maximum_(maximum),
      onChanged_(std::move(onChanged)), onChangeEnd_(std::move(onChangeEnd)) {
    setObjectName(QStringLiteral("numericEntryField"));
    setFixedWidth(kWidth);
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    edit_ = new QLineEdit(QString::number(value), this);
    edit_->setObjectName(QStringLiteral("numericEntry"));
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setFrame(false);
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The pattern also accepts an empty text. QLineEdit emits returnPressed only for acceptable
    // input, so Enter in an emptied field still reaches submit(), which then restores the current
    // value.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    // This filter sees the focus changes of the edit; while the edit has focus, the same object
    // also filters the whole application for mouse presses.
    edit_->installEventFilter(this);
    auto* suffix = new QLabel(unit, this);
    suffix->setObjectName(QStringLiteral("numericEntryUnit"));
    row->addWidget(edit_, 1);
    row->addWidget(suffix);
    // Only Enter applies: leaving the field keeps the value as it was.
    connect(edit_, &QLineEdit::returnPressed, this, &NumericEntryField::submit);
}

// One filter does two jobs: it follows the edit's focus, and between focus in and focus out it
// watches presses anywhere in the application. It passes events on to the base class rather than
// consuming them, so a click that ends the entry still works on the widget it hit.
bool NumericEntryField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusIn) {
        // Selecting is put off to the next event loop turn, because the mouse press that brought
        // the focus would otherwise place the cursor afterwards and clear the selection.
        QTimer::singleShot(0, edit_, &QLineEdit::selectAll);
        // A press anywhere else takes the focus away, applying nothing.
        qApp->installEventFilter(this);
    } else if (watched == edit_ && event->type() == QEvent::FocusOut) {
        // The application-wide filter is needed only during entry; leaving it installed would send
        // every event of the program through here.
        qApp->removeEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonPress && edit_->hasFocus()) {
        // Application filters also see objects that are not widgets, such as the native window,
        // hence the cast. Presses on the edit, this frame or its unit label keep the focus; a
        // press elsewhere drops it, even on a widget that takes no focus itself.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != edit_ && widget != this && !isAncestorOf(widget))
            edit_->clearFocus();
    }
    return QFrame::eventFilter(watched, event);
}

// The value is stored at once, but the text is left alone during typing. If the user has typed "2"
// on the way to "250" and the owner refreshes with 120, the "2" stays and value() already returns
// 120.
void NumericEntryField::setValue(int value) {
    value_ = value;
    const QString shown = QString::number(value);
    if (!edit_->hasFocus() && edit_->text() != shown)
        edit_->setText(shown);
}

// With bounds 10..400, "7" applies 10 and "999" applies 400. An empty text, or digits too large
// for an int, makes toInt fail, and the current value is applied again.
void NumericEntryField::submit() {
    bool ok = false;
    const int typed = edit_->text().trimmed().toInt(&ok);
    const int applied = std::clamp(ok ? typed : value_, minimum_, maximum_);
    edit_->setText(QString::number(applied));
    // Text and value are settled before the callbacks run, so a callback that calls setValue() or
    // value() meets a consistent field. Enter counts as both a change and its end, so both
    // callbacks get the same number.
    value_ = applied;
    if (onChanged_)
        onChanged_(applied);
    if (onChangeEnd_)
        onChangeEnd_(applied);
}

// ---- Speed control ----

SpeedControl::SpeedControl(int divisions, const QString& label, int maximum,
                           std::function<void(int)> onChanged, const QString& unit, int value,
                           bool enabled, std::function<void(int)> onChangeEnd, QWidget* parent)
    : QWidget(parent), divisions_(std::max(1, divisions)), label_(label),
      maximum_(std::max(maximum, kMinimum + 1)), unit_(unit), onChanged_(std::move(onChanged)),
      onChangeEnd_(std::move(onChangeEnd)) {
    // The initialisers raise divisions to at least 1 and the maximum to at least kMinimum + 1,
    // that is 11. valueAt() divides by the first and positionOf() by a step built from the second,
    // so neither can be zero.
    setObjectName(QStringLiteral("speedControl"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("speedControlHeading"));
    column->addWidget(heading_);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("speedControlSlider"));
    // The slider holds positions 0..divisions_, not speeds; valueAt() and positionOf() convert
    // between the two.
    slider_->setRange(0, divisions_);
    slider_->setSingleStep(1);
    slider_->setPageStep(std::max(1, divisions_ / 20));
    scrollPastUnlessFocused(slider_);
    // The entry reports through the same callbacks; the control itself only shows its value.
    entry_ =
        new NumericEntryField(kMinimum, kMinimum, maximum_, unit, onChanged_, onChangeEnd_, this);
    row->addWidget(slider_, 1);
    row->addWidget(entry_);
    column->addLayout(row);
    // valueChanged also fires when refresh() moves the handle, and updating_ keeps that from being
    // reported as user input. The handler leaves shown_ alone: the heading and entry follow only
    // when the owner passes the new value back through setValue().
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (updating_ || !enabled_)
            return;
        if (onChanged_)
            onChanged_(valueAt(position));
    });
    // Reports the final value once when the handle is let go, after onChanged_ has seen the steps
    // of the drag.
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (enabled_ && onChangeEnd_)
            onChangeEnd_(valueAt(slider_->value()));
    });
    // This comes last because refresh() uses the heading, slider and entry, which must exist by
    // then.
    setValue(value, enabled);
}

int SpeedControl::valueAt(int position) const {
    const double step = double(maximum_ - kMinimum) / divisions_;
    const int value = int(kMinimum + position * step + 1e-9);
    return std::clamp(value, kMinimum, maximum_);
}

// Picks the nearest position rather than the one below, which undoes the cut in valueAt(): with
// steps of 2.5, value 17 is 7 / 2.5 + 0.5 = 3.3, so position 3 again. Values out of range end at
// the first or last position.
int SpeedControl::positionOf(int value) const {
    const double step = double(maximum_ - kMinimum) / divisions_;
    return std::clamp(int((value - kMinimum) / step + 0.5), 0, divisions_);
}

// The way in for the owner: out-of-range values are clamped and neither callback is called, so an
// owner may call it from within onChanged_ without starting a loop.
void SpeedControl::setValue(int value, bool enabled) {
    shown_ = std::clamp(value, kMinimum, maximum_);
    enabled_ = enabled;
    refresh();
}

QString SpeedControl::heading() const {
    return label_ + QStringLiteral(": ") + QString::number(shown_) + u' ' + unit_;
}

// The slider may be coarser than the value. With maximum 110 and 40 divisions, 18 lands on
// position 3, which stands for 17; without updating_ raised around the move, the slider would
// report 17 and overwrite the 18.
void SpeedControl::refresh() {
    updating_ = true;
    heading_->setText(heading());
    // During a drag the handle belongs to the user; moving it to a rounded or late value would
    // pull it from under the mouse.
    if (!slider_->isSliderDown())
        slider_->setValue(positionOf(shown_));
    slider_->setEnabled(enabled_);
    slider_->setToolTip(QString::number(shown_) + u' ' + unit_);
    entry_->setValue(shown_);
    entry_->setEnabled(enabled_);
    updating_ = false;
}

// ---- Level choice ----

LevelChoices levelChoices(const QString& selectedLevel, const QString& language) {
    const QString prefix =
        language == u"Afrikaans" ? QStringLiteral("Vlak ") : QStringLiteral("Level ");
    LevelChoices choices;
    for (int level = 0; level <= 6; ++level)
        choices.items.append({QString::number(level), prefix + QString::number(level)});
    const std::optional<QString> canonical =
        utils::DropdownSafe::parseLevelToCanonical(selectedLevel);
    // A level that cannot be parsed selects "0", and no extra item is added for it.
    if (!canonical) {
        choices.selected = QStringLiteral("0");
        return choices;
    }
    for (const auto& item : choices.items) {
        if (item.first == *canonical) {
            choices.selected = item.first;
            return choices;
        }
    }
    // Kept as stored: showing it as "Level 0" would save 0 over it.
    const QString stored = selectedLevel.trimmed();
    // The value is the stored text and the label shows the parsed level. If "Level 9" parses to
    // "9", the added item saves "Level 9" and reads "Level 9", or "Vlak 9" in Afrikaans.
    choices.items.append({stored, prefix + *canonical});
    choices.selected = stored;
    return choices;
}

// ---- Razur lines ----

RazurLines razurLines(const arcade::DodarAderur& wallet, bool afrikaans) {
    // An unavailable wallet is tested first, so no balance is shown for it, even when it uses a
    // reward account. The copy text is joined directly to the amount, so any space between them
    // has to come from the copy row.
    const support::CopyLookup copy = studentDashboardActionsCopy(afrikaans);
    RazurLines lines;
    lines.earnedUnits = wallet.earnedUnits();
    lines.available = !wallet.unavailable();
    if (wallet.unavailable())
        lines.line = copy.text("razur.connect");
    else if (wallet.usesRewardAccount())
        lines.line =
            arcade::DodarAderur::formatUnits(wallet.balanceUnits()) + copy.text("razur.preview");
    else
        lines.line = wallet.formattedBalance() + copy.text("razur.spend");
    return lines;
}

// ---- Large avatar ----

BigAvatar::BigAvatar(const widgets::LearnerComponentServices* services,
                     const db::LearnerRow& student, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("studentDashboardBigAvatar"));
    // The widget is 100 square, the picture 84 at offset 8 and the ring 92 at offset 4, so the
    // ring surrounds the picture with a small gap. The size is set first because the badge
    // position below is computed from width() and height().
    setFixedSize(kSize + 8, kSize + 8);
    // The slug is looked up in three places in turn: the row's own slug, "student_slug" among the
    // extra values, then the student number. It can still be empty after that.
    QString slug = db::LearnerRow::text(student.slug);
    if (slug.isEmpty())
        slug = mapText(student.extra, "student_slug");
    if (slug.isEmpty())
        slug = db::LearnerRow::text(student.studentNumber);
    const QString name = db::LearnerRow::text(student.name);
    // Without services there is no PlayerAvatar and avatar() stays null. A label then shows the
    // name's first letter, or "?" for an empty name, and its radius of 42 on 84 pixels makes it a
    // circle.
    if (services) {
        avatar_ =
            new widgets::PlayerAvatar(*services, slug, student.avatar.value, name, kSize - 8, this);
        avatar_->move(8, 8);
    } else {
        letter_ = new QLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), this);
        letter_->setAlignment(Qt::AlignCenter);
        letter_->setStyleSheet(QStringLiteral("color:white;font-size:30px;font-weight:bold;"
                                              "background:#3B5BDB;border-radius:%1px;")
                                   .arg((kSize - 8) / 2));
        letter_->setGeometry(8, 8, kSize - 8, kSize - 8);
    }
    badge_ = new QToolButton(this);
    badge_->setObjectName(QStringLiteral("studentDashboardAvatarEdit"));
    badge_->setText(QStringLiteral("\u270E"));
    // The tooltip is looked up inside the callback from the language it is handed, so the language
    // at construction is not baked in.
    ui::bindLanguage(badge_, [badge = badge_](const ui::TessalyCopy& copy) {
        badge->setToolTip(studentDashboardActionsCopy(copy.isAfrikaans()).text("avatar.edit"));
    });
    badge_->setCursor(Qt::PointingHandCursor);
    badge_->setFixedSize(30, 30);
    badge_->setStyleSheet(QStringLiteral("QToolButton{background:#2F6FED;color:white;border:2px "
                                         "solid white;border-radius:15px;font-size:14px;}"));
    // At 68, 68 the 30 pixel badge ends 2 pixels from the lower right edge. It is created after
    // the picture, so it lies above it and receives the clicks there.
    badge_->move(width() - 32, height() - 32);
    connect(badge_, &QToolButton::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit)
            onEdit();
    });
}

void BigAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB3, 0xBD, 0xE9), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, kSize, kSize));
}

// ---- Identity block ----

MissionControlIdentity::MissionControlIdentity(const widgets::LearnerComponentServices* services,
                                               const db::LearnerRow& student,
                                               std::shared_ptr<WalletState> wallet,
                                               std::function<void()> onEdit, QWidget* parent)
    : QFrame(parent), services_(services), student_(student), wallet_(std::move(wallet)),
      onEdit_(std::move(onEdit)) {
    setObjectName(QStringLiteral("studentDashboardAvatar"));
    row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row_->setContentsMargins(16, 14, 16, 14);
    row_->setSpacing(16);
    auto* who = new QWidget(this);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(14);
    avatar_ = new BigAvatar(services_, student_, onEdit_, who);
    // The name comes from outside: two lines at most, its marks kept on their line.
    name_ = new ui::TextLabel(ui::TextLabel::Outside{2}, who);
    name_->setObjectName(QStringLiteral("missionControlName"));
    whoRow->addWidget(avatar_);
    whoRow->addWidget(name_, 1);
    divider_ = new QFrame(this);
    divider_->setFrameShape(QFrame::VLine);
    divider_->setFixedWidth(1);
    razur_ = new QWidget(this);
    razur_->setObjectName(QStringLiteral("mission-control-razur"));
    razurBox_ = new QVBoxLayout(razur_);
    razurBox_->setContentsMargins(0, 0, 0, 0);
    razurBox_->setSpacing(4);
    row_->addWidget(who, 1);
    row_->addWidget(divider_);
    row_->addWidget(razur_, 1);
    setStudent(student_);
    // The connection has this block as its context and ends with it, while the shared pointer
    // keeps the wallet state alive as long as the block. A null wallet is allowed.
    if (wallet_)
        connect(wallet_.get(), &gamification::RewardsDisplayStateBase::changed, this,
                &MissionControlIdentity::showWallet);
    showWallet();
    dashboardLookChanged();
}

bool MissionControlIdentity::afrikaans() const {
    return support::CopyLookup::afrikaansFor(this);
}

// Replaces the row and the name text only; the BigAvatar was given its row in the constructor and
// is not touched here.
void MissionControlIdentity::setStudent(const db::LearnerRow& student) {
    student_ = student;
    name_->setOutsideText(nameText());
}

QString MissionControlIdentity::nameText() const {
    const QString name = db::LearnerRow::text(student_.name);
    return name.isEmpty() ? studentDashboardActionsCopy(afrikaans()).text("student") : name;
}

// Empties the box and rebuilds it for one of three states: a value, a failure, or still waiting. A
// value wins over the others, so an amount already known stays visible during a reload or after a
// failed one.
void MissionControlIdentity::showWallet() {
    while (QLayoutItem* item = razurBox_->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both are released separately.
        // The trailing stretch has no widget. deleteLater() spares a widget that may still be
        // handling an event.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const support::CopyLookup copy = studentDashboardActionsCopy(afrikaans());
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    const std::optional<arcade::DodarAderur> shown =
        wallet_ ? wallet_->value() : std::optional<arcade::DodarAderur>();
    if (shown) {
        const RazurLines lines = razurLines(*shown, afrikaans());
        auto* caption = new QLabel(copy.text("razur.caption"), razur_);
        caption->setObjectName(QStringLiteral("missionControlRazurCaption"));
        caption->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:bold;"
                                              "letter-spacing:1px;")
                                   .arg(palette.textSecondary.name(QColor::HexArgb)));
        // The first argument is a whole-number division: 2750 earned units pass 2 there and the
        // exact 2750 beside it.
        auto* amount = new arcade::RederIruzav(lines.earnedUnits / 1000, lines.earnedUnits,
                                               lines.available, 20, razur_);
        amount->setObjectName(QStringLiteral("missionControlRazurAmount"));
        auto* line = new QLabel(lines.line, razur_);
        line->setObjectName(QStringLiteral("missionControlRazurLine"));
        line->setWordWrap(true);
        line->setStyleSheet(
            QStringLiteral("color:%1;").arg(palette.textSecondary.name(QColor::HexArgb)));
        razurBox_->addWidget(caption);
        razurBox_->addWidget(amount);
        razurBox_->addWidget(line);
    } else if (wallet_ && !wallet_->loading() && wallet_->error()) {
        auto* failed = new QLabel(copy.text("razur.unavailable"), razur_);
        failed->setObjectName(QStringLiteral("missionControlRazurLine"));
        razurBox_->addWidget(failed);
    } else {
        // Reached while loading, before a first result, and when the block has no wallet. A range
        // of 0 to 0 turns the bar into a busy indicator without a percentage.
        auto* ring = new QProgressBar(razur_);
        ring->setObjectName(QStringLiteral("missionControlRazurLoading"));
        ring->setRange(0, 0);
        ring->setTextVisible(false);
        ring->setFixedSize(28, 6);
        razurBox_->addWidget(ring);
    }
    razurBox_->addStretch(1);
}

// Collects the labels anywhere below the Razur part, nested ones included, one per line. Empty and
// hidden labels are left out, and the loading bar adds nothing as it is not a QLabel.
QString MissionControlIdentity::razurText() const {
    QStringList parts;
    for (const QLabel* label : razur_->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && !label->isHidden())
            parts << label->text();
    }
    return parts.join(u'\n');
}

// Runs on every resize, so it returns early unless the width has crossed kWideFrom; this avoids
// invalidating the layout again from within a resize. The divider is a vertical line and makes
// sense only between columns, so it is hidden when the parts are stacked.
void MissionControlIdentity::arrange() {
    const bool wide = width() >= kWideFrom;
    if (wide == wide_ &&
        row_->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    wide_ = wide;
    row_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    divider_->setVisible(wide);
}

void MissionControlIdentity::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrange();
}

// Fetches the look again on each show, so the block does not depend on what applied when it was
// constructed or last visible.
void MissionControlIdentity::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    dashboardLookChanged();
}

void MissionControlIdentity::dashboardLookChanged() {
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    const shared::DashboardPalette& palette = *look.palette;
    const QString background = look.mode == shared::DashboardViewMode::classic
                                   ? palette.cardSurface.name(QColor::HexArgb)
                                   : QStringLiteral("rgba(255,255,255,18)");
    // The selector names this block's object name, so background and border stay off its children.
    // Renaming the object in the constructor without changing it here would lose the style.
    setStyleSheet(QStringLiteral("#studentDashboardAvatar{background:%1;border:1px solid %2;"
                                 "border-radius:18px;}")
                      .arg(background, palette.panelBorder.name(QColor::HexArgb)));
    divider_->setStyleSheet(
        QStringLiteral("background:%1;").arg(palette.panelBorder.name(QColor::HexArgb)));
    name_->setStyleSheet(QStringLiteral("color:%1;font-size:22px;font-weight:bold;")
                             .arg(palette.textPrimary.name(QColor::HexArgb)));
    // The Razur labels carry palette colours in their own style sheets, so they are rebuilt to
    // take the new ones.
    showWallet();
}

// ---- The screen's identity block, avatar, speed entry and journey boxes ----

std::shared_ptr<WalletState> StudentDashboard::walletState() {
    // Returns null when there is no rewards service or no slug. Otherwise one state is kept per
    // slug and handed to each caller, so blocks for the same learner share it; another slug
    // replaces it, while older blocks hold on to theirs.
    const QString slug = mapText(state().student, "slug").trimmed();
    if (!services_->rewards || slug.isEmpty())
        return nullptr;
    if (!wallet_ || wallet_->slug() != slug)
        wallet_ = services_->rewards->ziridudUzudaDiririDirevodi(slug);
    return wallet_;
}

QWidget* StudentDashboard::missionControlIdentity(QWidget* parent) {
    // The edit callback lives in the block, which may outlast the screen under another parent; the
    // QPointer turns a late click into nothing.
    const QPointer<StudentDashboard> screen(this);
    auto* block = new MissionControlIdentity(
        services_->learnerComponents.get(), db::LearnerRow::fromRow(state().student), walletState(),
        [screen] {
            if (screen)
                screen->editAvatar();
        },
        parent);
    namedKey(QStringLiteral("studentDashboardAvatar")).bind(block);
    return block;
}

QWidget* StudentDashboard::bigAvatar(QWidget* parent) {
    const QPointer<StudentDashboard> screen(this);
    return new BigAvatar(
        services_->learnerComponents.get(), db::LearnerRow::fromRow(state().student),
        [screen] {
            if (screen)
                screen->editAvatar();
        },
        parent);
}

void StudentDashboard::editAvatar() {
    const QVariantMap student = state().student;
    const QString slug = mapText(student, "slug");
    // A missing slug is something the user gets told, since nothing could be saved without it.
    // Missing services are only logged.
    if (slug.isEmpty()) {
        showNotice(actionText("avatar.noSlug"));
        return;
    }
    if (!services_->learnerComponents) {
        debugLog(QStringLiteral("[student.dashboard] the avatar dialog has no services"));
        return;
    }
    widgets::EditStudentAvatarDialog::Inputs in;
    in.slug = slug;
    in.avatar = optionalText(student, "avatar");
    in.name = optionalText(student, "name");
    in.onlineLevel = optionalText(student, "online_level");
    in.learningLanguage = optionalText(student, "learning_language");
    in.birthDate = optionalText(student, "birth_date");
    in.schoolGrade = optionalText(student, "school_grade");
    const QPointer<StudentDashboard> screen(this);
    // The dialog reports through this callback and the saving runs as a task tied to the screen,
    // so the dialog does not wait for it.
    in.onSaved = [screen](const widgets::EditedStudent& edited) {
        if (screen)
            ui::runOn(screen, screen->runEditedAvatar(edited));
    };
    auto* dialog =
        new widgets::EditStudentAvatarDialog(*services_->learnerComponents, std::move(in), this);
    dialog->setObjectName(QStringLiteral("studentDashboardAvatarDialog"));
    // open() returns at once, so the dialog cannot live on the stack; it deletes itself on
    // closing, or with the screen as its parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Takes the values by copy: the caller passes a reference that may be gone once the coroutine
// suspends, whereas a parameter lives in the coroutine's frame.
async::OwnedTask StudentDashboard::runEditedAvatar(widgets::EditedStudent edited) {
    auto apply = applyEditedAvatar(std::move(edited));
    co_await std::move(apply);
}

QCoro::Task<void> StudentDashboard::applyEditedAvatar(widgets::EditedStudent edited) {
    // Everything needed across the waits is copied before the first co_await, because the screen
    // can be destroyed during one. After each wait the QPointer is checked before a member is
    // used.
    const QPointer<StudentDashboard> alive(this);
    const auto controller = controller_;
    const auto settings = services_->settings;
    const QString slug = slugOfState();
    Json data = Json::object();
    // Only values that are present enter the object, so the saved data names just those fields. An
    // empty string counts as present, except for the avatar path, which is checked separately
    // below.
    const auto put = [&data](const char* key, const std::optional<QString>& value) {
        if (value)
            data[key] = value->toStdString();
    };
    // Without a picture the other values are still stored.
    if (edited.selectedAvatarPath && !edited.selectedAvatarPath->isEmpty())
        put("avatar", edited.selectedAvatarPath);
    put("name", edited.name);
    put("level", edited.level);
    put("language", edited.language);
    put("birth_date", edited.birthDate);
    put("school_grade", edited.schoolGrade);
    // With nothing to store or no learner to store it for, the coroutine ends without a notice.
    if (data.empty() || slug.isEmpty())
        co_return;
    try {
        if (!settings)
            throw std::runtime_error("no settings repository");
        // Saving comes before the reload, as the reload reads the student back from the database
        // and would otherwise bring in the old values. A missing repository is thrown above so
        // that it takes the same failure path.
        auto save = settings->saveAndSync(slug, data);
        co_await std::move(save);
        // If the screen went away meanwhile, the save has still been done; just the reload and the
        // notice are dropped.
        if (!alive)
            co_return;
        auto reload = controller->refreshStudentFromDb();
        co_await std::move(reload);
        if (alive)
            showNotice(actionText("avatar.updated"));
    } catch (...) {
        // The log line is written even when the screen is gone; the notice needs the screen and
        // uses the wording meant for users.
        const std::exception_ptr e = std::current_exception();
        debugLog(QStringLiteral("[student.dashboard] avatar not stored: ") + logErrorText(e));
        if (alive)
            showNotice(actionText("avatar.failed") + userErrorText(e));
    }
}

QWidget* StudentDashboard::buildSpeedControl(int divisions, onboarding::TargetKey key,
                                             const QString& label, int maximum,
                                             std::function<void(int)> onChanged,
                                             const QString& unit, int value, bool enabled,
                                             std::function<void(int)> onChangeEnd,
                                             QWidget* parent) {
    // The control does not adopt what it reports, so the caller's onChanged has to lead to a
    // setValue() for the heading to follow.
    auto* control = new SpeedControl(divisions, label, maximum, std::move(onChanged), unit, value,
                                     enabled, std::move(onChangeEnd), parent);
    key.bind(control);
    return control;
}

QCheckBox* StudentDashboard::journeyCheckbox(const QString& sectionId, QWidget* parent) {
    // A known id is replaced by its canonical form and label; an unknown one serves as both id and
    // label, so the box still appears.
    const std::optional<play::LessonSection> section = play::lessonSectionFromId(sectionId);
    const QString id = section ? play::lessonSectionId(*section) : sectionId;
    const QString label = section ? play::lessonSectionLabel(*section) : sectionId;
    auto* box = new TickBox(QString(actionText("journey.include")).arg(label), parent);
    box->setObjectName(QStringLiteral("journey-section-") + id);
    box->setProperty("journeySection", id);
    const QPointer<StudentDashboard> screen(this);
    // clicked fires only on user action. syncJourneyBoxes() uses setChecked(), which emits toggled
    // but not clicked, so syncing never loops back into setJourneySection().
    connect(box, &QCheckBox::clicked, this, [screen, id](bool ticked) {
        if (screen)
            screen->setJourneySection(id, ticked);
    });
    // The box is added to the list before the sync, which is what gives it its first tick and
    // enabled state.
    journeyBoxes_.append(box);
    syncJourneyBoxes();
    return box;
}

// Works on a set, so ticking a section twice changes nothing. The result is stored as the pending
// selection, then shown again on the boxes.
void StudentDashboard::setJourneySection(const QString& sectionId, bool ticked) {
    QSet<QString> set;
    for (const QString& id : journeySections())
        set.insert(id);
    if (ticked)
        set.insert(sectionId);
    else
        set.remove(sectionId);
    // At least one section has to stay. The click has already cleared the box on screen, so the
    // sync puts the tick back.
    if (set.isEmpty()) {
        showNotice(actionText("journey.keepOne"));
        syncJourneyBoxes();
        return;
    }
    // The order comes from lessonSectionIds(), not from the order of the clicks; ids it does not
    // list are not passed on.
    QStringList ordered;
    for (const QString& id : play::lessonSectionIds()) {
        if (set.contains(id))
            ordered << id;
    }
    setPendingJourneySelection(ordered);
    syncJourneyBoxes();
}

// Brings the boxes in line with the current selection and locks them during a launch or exit.
// Boxes already destroyed leave null pointers in the list and are skipped.
void StudentDashboard::syncJourneyBoxes() {
    const QStringList ticked = journeySections();
    const bool enabled = !launching_ && !exitInProgress_;
    for (const QPointer<QCheckBox>& box : journeyBoxes_) {
        if (!box)
            continue;
        box->setChecked(ticked.contains(box->property("journeySection").toString()));
        box->setEnabled(enabled);
    }
    // Emitted on every call, changed or not, so a directly connected slot must not call this
    // method again or it would recurse.
    Q_EMIT journeyChanged();
}

} // namespace tessaly::screens
