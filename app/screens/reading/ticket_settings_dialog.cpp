/*
 * Builds the dialog that edits a ride's group, card kind, flash time and train sounds, and hands
 * the result back through a shared Outcome. The controls write into values_, a working copy; after
 * a change of group or mode, refresh() derives the note, the chips and the save label from it. The
 * constructor puts the opening values into the outcome and finish() replaces them on a save alone,
 * so a cancel or a press beside the card leaves the opening ones there.
 */
#include "app/screens/reading/ticket_settings_dialog.h"

#include "app/core/utf8_text.h"
#include "app/screens/play/flash_speed_adjuster.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/reading/perception_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::reading {

namespace P = play::LessonPalette;

namespace {

QString chipStyle() {
    return s("QPushButton { background: #EEF4FF; color: #1F2A56; border: 1px solid #B8C4E0;"
             " border-radius: 16px; padding: 6px 14px; }"
             " QPushButton:checked { background: #6C4AD6; color: white; border-color: #6C4AD6; }");
}

play::LessonDialog::Options dialogOptions() {
    play::LessonDialog::Options o;
    o.maxWidth = 520;
    return o;
}

} // namespace

// The press is mapped into the content's own coordinates: with the content at (100, 80), a press
// at (30, 40) becomes (-70, -40) and lies outside. With no content set, any press dismisses.
// dismissed() goes out before close(), so directly connected listeners run while the dialog is
// still open.
void DismissibleLessonDialog::mousePressEvent(QMouseEvent* event) {
    const QWidget* c = content();
    if (!c || !c->rect().contains(c->mapFrom(this, event->pos()))) {
        Q_EMIT dismissed();
        close();
    }
    // Accepted in either case, so that the press does not travel on to the parent widget.
    event->accept();
}

// The random test comes first, so "Random 2" gives "6". Otherwise " 007 " gives "7", while "blue",
// an empty text or a number too large for 64 bits fails to parse and comes back untrimmed.
QString TicketSettingsDialog::normalisedGroup(const QString& group) {
    if (group.contains(s("random"), Qt::CaseInsensitive))
        return s("6");
    bool ok = false;
    const qint64 n = group.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : group;
}

TicketSettingsDialog::TicketSettingsDialog(QWidget* page, Values values, bool rideComplete,
                                           std::shared_ptr<Outcome> outcome)
    : DismissibleLessonDialog(page, dialogOptions()), values_(std::move(values)),
      rideComplete_(rideComplete), outcome_(std::move(outcome)) {
    setObjectName(s("ticketSettings"));
    // Normalised before opening_ is taken, so that a ride opened with "03" matches the list's "3"
    // and does not count as a changed group.
    values_.group = normalisedGroup(values_.group);
    opening_ = values_.group;
    outcome_->values = values_;

    auto* card = new QFrame;
    card->setObjectName(s("ticketSettingsCard"));
    card->setStyleSheet(s("#ticketSettingsCard { background: white; border-radius: 20px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(
        lessonLabel(s("Ticket settings"), play::lessonFont(s("Kids"), 22), P::navy, Qt::AlignLeft));

    column->addWidget(lessonLabel(s("Ticket group"), play::lessonFont(s("Sen"), 13, 700), P::slate,
                                  Qt::AlignLeft));
    group_ = new QComboBox;
    group_->setObjectName(s("ticket-settings-group"));
    group_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int n = 1; n <= 5; ++n)
        group_->addItem(s("Group ") + QString::number(n), QString::number(n));
    group_->addItem(s("Group 6 \u00B7 Random"), s("6"));
    // A group the list does not name is shown as it is, above the six.
    if (group_->findData(values_.group) < 0)
        group_->insertItem(0, s("Group ") + values_.group, values_.group);
    group_->setCurrentIndex(group_->findData(values_.group));
    // activated comes from the user's choice, not from setCurrentIndex(), so chooseGroup() can
    // move the list without being called again.
    connect(group_, &QComboBox::activated, this,
            [this](int index) { chooseGroup(group_->itemData(index).toString()); });
    column->addWidget(group_);
    note_ = lessonLabel(QString(), play::lessonFont(s("Sen"), 13), P::purple, Qt::AlignLeft);
    note_->setObjectName(s("ticketGroupNote"));
    column->addWidget(note_);

    column->addWidget(lessonLabel(s("Show on the flash ticket"),
                                  play::lessonFont(s("Sen"), 13, 700), P::slate, Qt::AlignLeft));
    auto* chips = new QHBoxLayout;
    pictures_ = new QPushButton(s("\U0001F5BC  Pictures"));
    pictures_->setObjectName(s("ticketChipPictures"));
    letters_ = new QPushButton(s("\U0001F524  Letters"));
    letters_->setObjectName(s("ticketChipLetters"));
    for (QPushButton* chip : {pictures_, letters_}) {
        // A click on the chip already chosen unchecks it first; refresh(), reached through
        // chooseMode(), checks it again, so one of the two stays lit.
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setStyleSheet(chipStyle());
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    connect(pictures_, &QPushButton::clicked, this, [this] { chooseMode(s("pictures")); });
    connect(letters_, &QPushButton::clicked, this, [this] { chooseMode(s("words")); });
    column->addLayout(chips);

    speed_ =
        new play::FlashSpeedAdjuster(values_.flashMs, [this](int ms) { values_.flashMs = ms; });
    column->addWidget(speed_);

    sounds_ = new QCheckBox(s("Train sounds"));
    sounds_->setObjectName(s("ticketTrainSounds"));
    sounds_->setChecked(values_.sounds);
    connect(sounds_, &QCheckBox::toggled, this, [this](bool on) { values_.sounds = on; });
    column->addWidget(sounds_);
    column->addWidget(lessonLabel(s("Choo choo when a ride is complete"),
                                  play::lessonFont(s("Sen"), 12), P::slate, Qt::AlignLeft));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(s("Cancel"));
    cancel_->setObjectName(s("ticketSettingsCancel"));
    save_ = new QPushButton;
    save_->setObjectName(s("ticketSettingsSave"));
    save_->setStyleSheet(s("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 14px; padding: 8px 16px; font-weight: 700; }")
                             .arg(P::mint.name()));
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
    // When validate() answers false the dialog stays open and the outcome is untouched.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (speed_->validate())
            finish(true);
    });
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    column->addLayout(actions);
    setContent(card);
    // Comes last, since it writes to the note, both chips and the save button.
    refresh();
}

QString TicketSettingsDialog::noteText() const {
    if (values_.group == opening_)
        return {};
    return rideComplete_
               ? s("Start a new ride with this group. Your completed lesson result stays saved.")
               : s("Changing group starts a new ride and clears the unfinished answers.");
}

// Opened on "2", choosing "4" gives "Start new group"; going back to "2" restores the label that
// depends on rideComplete_.
QString TicketSettingsDialog::saveLabel() const {
    if (values_.group != opening_)
        return s("Start new group");
    return rideComplete_ ? s("Save & keep riding") : s("Save & play");
}

// The text is stored as given, not normalised, so callers pass the list's own form, such as "4". A
// group that is not in the list is kept in values_ while the list stays where it was.
void TicketSettingsDialog::chooseGroup(const QString& group) {
    values_.group = group;
    const int index = group_->findData(group);
    if (index >= 0 && group_->currentIndex() != index)
        group_->setCurrentIndex(index);
    refresh();
}

void TicketSettingsDialog::chooseMode(const QString& mode) {
    values_.mode = mode;
    refresh();
}

// setChecked() does not emit clicked, so setting the chips here does not lead back into
// chooseMode().
void TicketSettingsDialog::refresh() {
    const QString note = noteText();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    pictures_->setChecked(values_.mode == s("pictures"));
    letters_->setChecked(values_.mode == s("words"));
    // "&&": a lone "&" on a button is read as a shortcut mark.
    save_->setText(saveLabel().replace(QLatin1Char('&'), s("&&")));
}

// The outcome is written before close(), so whoever reads it once the dialog closes finds the
// final values.
void TicketSettingsDialog::finish(bool saved) {
    outcome_->saved = saved;
    if (saved)
        outcome_->values = values_;
    close();
}

} // namespace tessaly::reading
