/*
 * Lets a learner pick a character and edit profile fields, then hands the result to the opener's
 * callback. The constructor shows the default and current characters at once, while loadOwned()
 * fetches the wallet and adds the owned avatars to the strip. storeAvatars_ maps an image to its
 * cosmetic id and decides how a choice is saved: images in it are equipped through the store,
 * others go back as a path. Both coroutines check closed_ after their wait, because the dialog may
 * have been closed meanwhile. saving_ locks the picker and the buttons while an equip is running.
 */
#include "app/widgets/edit_student_avatar_dialog.h"

#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/ui/snack_bar.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/dropdown_safe.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/store_asset_image.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::widgets {

namespace DS = utils::DropdownSafe;

namespace {

// Cosmetic ids that are left out of the picker even when the wallet owns them.
const QSet<QString> kRetired{"avatar_captain", "avatar_fox", "avatar_dragon"};

// One round character of the picker.
class CharacterChoice : public QWidget {
public:
    CharacterChoice(arcade::StoreAssetCache* cache, const QString& image, bool selected,
                    std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), selected_(selected), onTap_(std::move(onTap)) {
        setFixedSize(76, 76);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(image);
        auto* picture =
            new arcade::StoreAssetImage(cache, image, arcade::ImageFit::contain, 60, 60,
                                        arcade::StoreAssetImage::iconPlaceholder(), this);
        // Centres the 60 px picture in the 76 px widget: (76 - 60) / 2 = 8.
        picture->move(8, 8);
        // Without this the picture would receive the mouse events that lie over it, and a tap has
        // to reach mouseReleaseEvent() below.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(64, 55, 98));
        p.setPen(selected_ ? QPen(QColor(0, 150, 136), 4) : QPen(QColor(158, 158, 158), 1.5));
        // The inset leaves room for the thick pen: the ellipse starts at 3, and the 4 px outline
        // reaches 2 px further out, to 1, so it is not clipped.
        p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the widget and released outside does not count as a tap.
        if (isEnabled() && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    bool selected_;
    std::function<void()> onTap_;
};

// Blank text counts as no value: "  " gives none, " Ann " gives "Ann".
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

// Tries the canonical form first and falls back to the raw text when there is none. A result of
// none matters twice: the constructor then shows a default entry, and values() takes it as a
// stored value outside the choices.
std::optional<QString> levelMatch(const QString& level) {
    const auto canonical = DS::parseLevelToCanonical(level);
    return DS::safeValue(canonical ? *canonical : level, EditStudentAvatarDialog::levelOptions());
}

std::optional<QString> gradeMatch(const QString& grade) {
    const auto canonical = DS::parseGradeToCanonical(grade);
    return DS::safeValue(canonical ? *canonical : grade, EditStudentAvatarDialog::gradeOptions());
}

void fill(QComboBox* box, const QStringList& options, const QString& value) {
    box->clear();
    box->addItems(options);
    // indexOf gives -1 for a value not in the list, which max turns into the first entry. Setting
    // the index in code does not emit activated, so filling a box does not mark it as touched.
    box->setCurrentIndex(std::max(0, int(options.indexOf(value))));
}

} // namespace

QStringList EditStudentAvatarDialog::levelOptions() {
    QStringList levels;
    for (int i = 1; i <= 12; ++i)
        levels << QString::number(i);
    return levels;
}

QStringList EditStudentAvatarDialog::languageOptions() {
    return {QStringLiteral("English"), QStringLiteral("Afrikaans")};
}

QStringList EditStudentAvatarDialog::gradeOptions() {
    // With this entry first, grade n sits at index n, and "Post-Matric" follows at 13.
    QStringList grades{QStringLiteral("Pre-School")};
    for (int i = 1; i <= 12; ++i)
        grades << QString::number(i);
    grades << QStringLiteral("Post-Matric");
    return grades;
}

EditStudentAvatarDialog::EditStudentAvatarDialog(const LearnerComponentServices& services,
                                                 Inputs inputs, QWidget* parent)
    : QDialog(parent), services_(services), in_(std::move(inputs)) {
    setWindowTitle(QStringLiteral("My Lumarok character"));
    setObjectName(QStringLiteral("edit-student-avatar-dialog"));
    setMinimumWidth(460);
    picker_ << kDefaultCharacter;
    avatarPath_ = utils::resolveStudentAvatarAsset(in_.avatar);
    // Adds nothing when the current avatar is the default character, so that one is not shown
    // twice.
    append(avatarPath_);
    // Makes the default character a store avatar too: choosing it equips avatar_profile on Save
    // instead of handing back its path.
    storeAvatars_.insert(kDefaultCharacter, QStringLiteral("avatar_profile"));
    levelValue_ = in_.onlineLevel.value_or(QString());

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("My Lumarok character"), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    heading->setFont(big);
    outer->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Choose your character"), content));
    stripRow_ = new QWidget;
    stripLayout_ = new QHBoxLayout(stripRow_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    strip_ = new DesktopHorizontalScroll(stripRow_, content);
    strip_->setFixedHeight(100);
    column->addWidget(strip_);
    auto* form = new QFormLayout;
    nameField_ = new QLineEdit(in_.name.value_or(QString()), content);
    nameField_->setObjectName(QStringLiteral("edit-student-name"));
    level_ = new QComboBox(content);
    level_->setObjectName(QStringLiteral("edit-student-level"));
    language_ = new QComboBox(content);
    language_->setObjectName(QStringLiteral("edit-student-language"));
    birthDate_ = new QLineEdit(in_.birthDate.value_or(QString()), content);
    birthDate_->setObjectName(QStringLiteral("edit-student-birthdate"));
    // Typing is blocked, so new text comes from the calendar alone; the event filter opens it when
    // the field is clicked.
    birthDate_->setReadOnly(true);
    birthDate_->installEventFilter(this);
    grade_ = new QComboBox(content);
    grade_->setObjectName(QStringLiteral("edit-student-grade"));
    form->addRow(QStringLiteral("Name"), nameField_);
    form->addRow(QStringLiteral("Level"), level_);
    form->addRow(QStringLiteral("Language"), language_);
    form->addRow(QStringLiteral("Birthdate"), birthDate_);
    form->addRow(QStringLiteral("School Grade"), grade_);
    column->addLayout(form);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    cancel_->setObjectName(QStringLiteral("edit-student-cancel"));
    save_->setObjectName(QStringLiteral("edit-student-save"));
    outer->addWidget(buttons);
    notices_ = new ui::SnackBarHost(this);

    // A stored level without a match is shown as "1", but values() still returns the stored text
    // until the user picks an entry.
    fill(level_, levelOptions(), levelMatch(levelValue_).value_or(QStringLiteral("1")));
    fill(language_, languageOptions(),
         DS::safeValue(DS::canonicalLanguage(in_.learningLanguage), languageOptions())
             .value_or(QStringLiteral("English")));
    fill(grade_, gradeOptions(),
         gradeMatch(in_.schoolGrade.value_or(QString())).value_or(QStringLiteral("Pre-School")));
    // activated is sent for user picks, even when the same entry is picked again. Choosing the "1"
    // already shown therefore replaces an unmatched stored level.
    connect(level_, &QComboBox::activated, this, [this] { levelTouched_ = true; });
    connect(grade_, &QComboBox::activated, this, [this] { gradeTouched_ = true; });
    // Covers the button alone. Escape and the window's close button reach done() without this
    // check, which is why runSave() looks at closed_ after its wait.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            reject();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            runSave().start();
    });
    // Drawn before the load starts, so the strip is usable while the wallet is read and stays as
    // it is if the read fails.
    renderPicker();
    loadOwned().start();
}

QString EditStudentAvatarDialog::notice() const {
    return notices_->currentText();
}

void EditStudentAvatarDialog::append(const QString& image) {
    if (!picker_.contains(image))
        picker_ << image;
}

void EditStudentAvatarDialog::choose(const QString& image) {
    // runSave() reads avatarPath_ again after the equip, through values(), so the choice must not
    // move while saving.
    if (saving_ || !picker_.contains(image))
        return;
    avatarPath_ = image;
    // Keeps a wallet that arrives later from overwriting the user's choice.
    avatarChosen_ = true;
    renderPicker();
}

// Rebuilds the whole strip, because each choice takes its selected state when it is created. Call
// it after a change to picker_, avatarPath_ or saving_.
void EditStudentAvatarDialog::renderPicker() {
    while (QLayoutItem* item = stripLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& image : picker_) {
        auto* choice = new CharacterChoice(
            services_.artwork, image, image == avatarPath_, [this, image] { choose(image); },
            stripRow_);
        choice->setEnabled(!saving_);
        stripLayout_->addWidget(choice);
    }
    stripRow_->adjustSize();
}

// Must follow each change of saving_, since the buttons and the strip do not watch the flag
// themselves.
void EditStudentAvatarDialog::renderChoices() {
    save_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    renderPicker();
}

async::OwnedTask EditStudentAvatarDialog::loadOwned() {
    try {
        arcade::RazurStore store = services_.rewards->storeFor(in_.slug);
        auto read = store.readAppearance();
        const arcade::DodarAderur wallet = co_await std::move(read);
        // The dialog may have been closed during the read; the picker is then left alone and
        // walletLoaded is not emitted.
        if (closed_)
            co_return;
        for (const auto& item : wallet.catalogue()) {
            if (item.kind != arcade::CosmeticKind::avatar || kRetired.contains(item.id) ||
                !item.assetPath || !wallet.owns(item))
                continue;
            // If two items share an image, the later id replaces the earlier one, while append()
            // keeps a single picture.
            storeAvatars_.insert(*item.assetPath, item.id);
            append(*item.assetPath);
        }
        if (!avatarChosen_) {
            const auto selected = wallet.selected(arcade::CosmeticKind::avatar);
            // avatar_profile without an "avatar" entry in equipped() means nothing was equipped
            // explicitly. The learner's current avatar then stays selected; with such an entry,
            // the wallet's own image wins.
            const bool profileOnly = selected.id == QLatin1String("avatar_profile") &&
                                     !wallet.equipped().contains(QStringLiteral("avatar"));
            if (!profileOnly && selected.assetPath)
                avatarPath_ = *selected.assetPath;
        }
        renderPicker();
        emit walletLoaded();
    } catch (...) {
        // The default character and the current avatar stay.
    }
}

EditedStudent EditStudentAvatarDialog::values() const {
    EditedStudent v;
    // A store avatar reaches the wallet through equip(), so the path the learner came with is
    // handed back unchanged. If the input was A and store image S is chosen, S is equipped and A
    // is returned; an image outside storeAvatars_ is returned itself.
    v.selectedAvatarPath = storeAvatars_.contains(avatarPath_)
                               ? std::optional(in_.avatar.value_or(kDefaultCharacter))
                               : std::optional(avatarPath_);
    v.name = trimmedOrNone(nameField_->text());
    v.language = trimmedOrNone(language_->currentText());
    v.birthDate = trimmedOrNone(birthDate_->text());
    // A stored value that is not among the choices and that the user left alone is kept.
    const QString storedLevel = in_.onlineLevel.value_or(QString()).trimmed();
    // All three conditions are needed: once the user has touched the box, or when the stored text
    // is empty or has a match, the text shown in the box is returned instead.
    const bool keepLevel = !levelTouched_ && !storedLevel.isEmpty() && !levelMatch(storedLevel);
    v.level = keepLevel ? std::optional(storedLevel) : trimmedOrNone(level_->currentText());
    const QString storedGrade = in_.schoolGrade.value_or(QString()).trimmed();
    const bool keepGrade = !gradeTouched_ && !storedGrade.isEmpty() && !gradeMatch(storedGrade);
    v.schoolGrade = keepGrade ? std::optional(storedGrade) : trimmedOrNone(grade_->currentText());
    return v;
}

async::OwnedTask EditStudentAvatarDialog::runSave() {
    // Equips just what the user picked in this dialog; an avatar that was merely preselected from
    // the wallet is not equipped again.
    if (avatarChosen_ && storeAvatars_.contains(avatarPath_)) {
        saving_ = true;
        renderChoices();
        std::exception_ptr failure;
        try {
            arcade::RazurStore store = services_.rewards->storeFor(in_.slug);
            auto equip = store.equip(storeAvatars_.value(avatarPath_, "avatar_profile"));
            co_await std::move(equip);
        } catch (...) {
            // The failure is kept rather than handled here, so that the unlocking below runs the
            // same way after success and after an error.
            failure = std::current_exception();
        }
        // Closing during the equip ends the save here: onSaved is not called, although the equip
        // itself may have gone through.
        if (closed_)
            co_return;
        saving_ = false;
        renderChoices();
        // The dialog stays open with the user's entries, and since onSaved has not run, Save can
        // be pressed again.
        if (failure) {
            notices_->showNotice(kEquipFailed, 4000);
            co_return;
        }
    }
    if (closed_)
        co_return;
    // Read after the equip, so text typed into the form while it was running is included.
    const EditedStudent v = values();
    // Called before accept(), so the opener has the values by the time the accepted signal
    // arrives.
    if (in_.onSaved)
        in_.onSaved(v);
    accept();
}

// accept() and reject() both end here, which makes it the one place to set closed_. The flag is
// set before the base call, because that call emits signals whose handlers may already rely on it.
void EditStudentAvatarDialog::done(int result) {
    closed_ = true;
    QDialog::done(result);
}

bool EditStudentAvatarDialog::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release and consumes it. During a save the event goes on to the base class and
    // no calendar opens.
    if (watched == birthDate_ && event->type() == QEvent::MouseButtonRelease && !saving_) {
        openBirthDatePicker();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns at once with the picker open. The picker deletes itself when closed, so a caller must
// not keep the pointer beyond that.
QDialog* EditStudentAvatarDialog::openBirthDatePicker() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("edit-student-date-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("edit-student-calendar"));
    const QDate first(2000, 1, 1);
    // Runs to 1 January of next year: on any day in 2030 the last date offered is 2031-01-01.
    const QDate last(QDate::currentDate().year() + 1, 1, 1);
    calendar->setDateRange(first, last);
    // Ten characters cover the date part, so "2012-05-04T00:00:00" is read as 2012-05-04. Empty or
    // unreadable text gives an invalid date, and the calendar opens on today.
    QDate initial = QDate::fromString(birthDate_->text().trimmed().left(10), Qt::ISODate);
    if (!initial.isValid())
        initial = QDate::currentDate();
    // A stored date outside the range opens on the nearest allowed day.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Runs on OK alone, so Cancel leaves the field as it was. The text is written as yyyy-MM-dd,
    // the form that is parsed above the next time.
    connect(dialog, &QDialog::accepted, this, [this, calendar] {
        birthDate_->setText(calendar->selectedDate().toString(Qt::ISODate));
    });
    dialog->open();
    return dialog;
}

} // namespace tessaly::widgets
