/*
 * Shows the form for a new learner and saves it on the device and to the outbox. The fields of
 * CreateStudentScreen hold the state: picture, grade, language and date handlers change a field
 * and call render(), which brings the widgets back in line with it. save() is a coroutine that
 * copies its input before it first suspends, then stores the learner, queues the settings and adds
 * the optional records in turn. Its success path emits created() and closes the screen; a failure
 * leaves the form ready for another attempt.
 */
#include "app/screens/account/create_student_screen.h"

#include "app/core/json.h"
#include "app/core/user_errors.h"
#include "app/screens/account/account_copy.h"
#include "app/screens/account/learner_form.h"
#include "app/sync/node_sync_service.h"
#include "app/ui/screen_task.h"
#include "app/ui/scrolling_page.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/student_asset_utils.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::screens {

using utils::DropdownSafe::buildUniqueItems;
using utils::DropdownSafe::canonicalLanguage;
using utils::DropdownSafe::parseGradeToCanonical;
using utils::DropdownSafe::parseLevelToCanonical;
using utils::DropdownSafe::safeValue;

// A row of round pictures; a tap chooses one.
class AvatarRow : public QWidget {
public:
    // The diameter is 68, so a row 90 high leaves (90 - 68) / 2 = 11 pixels above and below each
    // circle.
    static constexpr int kRadius = 34;
    static constexpr int kGap = 8;
    static constexpr int kHeight = 90;

    // Loads one pixmap per path in the same order, since painting uses one index for both lists. A
    // picture that can't be loaded still takes its place as a null pixmap.
    AvatarRow(QStringList paths, QWidget* parent) : QWidget(parent), paths_(std::move(paths)) {
        setObjectName(QStringLiteral("create-student-avatars"));
        setFixedHeight(kHeight);
        setCursor(Qt::PointingHandCursor);
        const QDir bundle(utils::AssetManifestCache::bundleFolder());
        for (const QString& path : paths_)
            pictures_.append(QPixmap(bundle.filePath(path)));
    }

    // Compared with the paths when painting. A tap doesn't set it: the owner does so and then
    // calls update() to move the highlight.
    QString chosen;
    std::function<void(const QString&)> onChoose;

    // Circles start 76 pixels apart: the first at x = 8, the second at x = 84. Painting and hit
    // testing share this, so they can't drift apart.
    QRect circle(int i) const {
        const int d = 2 * kRadius;
        return {8 + i * (d + kGap), (kHeight - d) / 2, d, d};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < paths_.size(); ++i) {
            const QRect r = circle(i);
            QPainterPath clip;
            clip.addEllipse(r);
            // The saved state has no clip; restoring it before the ring is drawn keeps the
            // picture's clip from cutting the ring.
            p.save();
            p.setClipPath(clip);
            // A picture that failed to load is shown as a plain grey disc and can still be chosen.
            if (pictures_[i].isNull())
                p.fillRect(r, QColor(0xE2, 0xE8, 0xF0));
            else
                p.drawPixmap(r, pictures_[i]);
            p.restore();
            const bool on = paths_[i] == chosen;
            p.setPen(QPen(on ? QColor(0x0F, 0x76, 0x6E) : QColor(0xB0, 0xB7, 0xC0), on ? 4 : 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        }
    }
    // Tests the square around each circle, so its corners count as well. The gap keeps the squares
    // apart, so one press reports at most one path.
    void mousePressEvent(QMouseEvent* event) override {
        for (int i = 0; i < paths_.size(); ++i)
            if (circle(i).contains(event->position().toPoint()) && onChoose)
                onChoose(paths_[i]);
    }

private:
    QStringList paths_;
    QList<QPixmap> pictures_;
};

namespace {

QLabel* caption(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The list reduced to unique canonical entries, and the value among them (else the first).
QString fillChoices(QComboBox* box, const QStringList& values,
                    const utils::DropdownSafe::Canonicaliser& canonical, const QString& value) {
    const auto items = buildUniqueItems(values, canonical);
    QStringList texts;
    for (const auto& item : items)
        texts.append(item.value);
    // An empty list gives an empty choice, for which the index below is -1 and the box shows no
    // selection.
    const QString chosen =
        safeValue(value, texts).value_or(texts.isEmpty() ? QString() : texts.first());
    // Clearing and filling move the current index. Unblocked, that would run the box's handler,
    // which overwrites the field and calls render(), which leads back here.
    const QSignalBlocker quiet(box);
    box->clear();
    // The label is what the user sees; the canonical value travels as item data, which the
    // handlers read with currentData().
    for (const auto& item : items)
        box->addItem(item.label, item.value);
    // Positions in texts match those in the box because both were filled from items in the same
    // order.
    box->setCurrentIndex(int(texts.indexOf(chosen)));
    return chosen;
}

// Adds a midnight time part: 9 March 2015 becomes 2015-03-09T00:00:00.000.
QString birthDateText(const QDate& date) {
    return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

const QStringList& CreateStudentScreen::grades() {
    return schoolGrades();
}

// Throws on the first absent service in the order listed, naming it. The constructor calls this,
// so save() can use the store and outbox without testing them.
void LearnerScreenServices::check() const {
    const char* missing = !store            ? "store"
                          : !outbox         ? "outbox"
                          : !gateway        ? "gateway"
                          : !syncScope      ? "syncScope"
                          : !learnerChanged ? "learnerChanged"
                                            : nullptr;
    if (missing)
        throw std::invalid_argument(std::string("learner screen services lack ") + missing);
}

CreateStudentScreen::CreateStudentScreen(std::shared_ptr<const LearnerScreenServices> services,
                                         CreateStudentOptions options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)) {
    // Must come before check(), which is called through this pointer.
    if (!services_)
        throw std::invalid_argument("CreateStudentScreen needs its services");
    services_->check();
    setObjectName(QStringLiteral("create-student"));

    // Falls back from the requested language to the first offered one in canonical form, then to
    // that entry as written.
    language_ = canonicalLanguage(options_.language)
                    .value_or(canonicalLanguage(kLanguages.first()).value_or(kLanguages.first()));
    avatar_ = options_.avatar.isEmpty() ? kAvatars.first() : options_.avatar;
    // Only a starting value: the first render() replaces it if the grade list doesn't contain it.
    grade_ = parseGradeToCanonical(QStringLiteral("R")).value_or(QStringLiteral("R"));
    // A known parent starts with approval on, whether or not the box is offered. Without the box
    // nothing changes it, so such a learner is saved as "pending".
    approval_ = options_.parentId.has_value();

    const ui::ScrollingPage page = ui::addScrollingPage(this, accountText(this, "create.title"),
                                                        QStringLiteral("create-student-title"), 18);
    page.title->setWordWrap(true);
    QWidget* body = page.body;
    body->setMaximumWidth(640);
    QVBoxLayout* form = page.column;

    form->addWidget(caption(accountText(this, "create.avatar"), body));
    avatars_ = new AvatarRow(kAvatars, body);
    avatars_->chosen = avatar_;
    avatars_->onChoose = [this](const QString& path) {
        avatar_ = path;
        render();
    };
    form->addWidget(avatars_);

    form->addWidget(caption(accountText(this, "create.name"), body));
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("create-student-name"));
    name_->setPlaceholderText(accountText(this, "create.name"));
    if (!options_.screenName.isEmpty())
        name_->setText(options_.screenName);
    form->addWidget(name_);
    nameError_ = caption(accountText(this, "create.required"), body,
                         QStringLiteral("create-student-name-error"));
    nameError_->setStyleSheet(QStringLiteral("color: #b91c1c;"));
    // Hidden until formValid() finds the name blank.
    nameError_->hide();
    form->addWidget(nameError_);

    form->addWidget(caption(accountText(this, "create.grade"), body));
    gradeBox_ = new QComboBox(body);
    gradeBox_->setObjectName(QStringLiteral("create-student-grade"));
    form->addWidget(gradeBox_);
    // Refilling the box from inside its own signal works because fillChoices() blocks signals
    // meanwhile.
    connect(gradeBox_, &QComboBox::currentIndexChanged, this, [this](int) {
        grade_ = gradeBox_->currentData().toString();
        render();
    });

    // When approval isn't offered, approvalBox_ stays null, so any new use of it needs a check.
    if (options_.offerCentreApproval) {
        approvalBox_ = new QCheckBox(accountText(this, "create.approval"), body);
        approvalBox_->setObjectName(QStringLiteral("create-student-approval"));
        approvalBox_->setChecked(approval_);
        form->addWidget(approvalBox_);
        form->addWidget(caption(accountText(this, "create.approval.line"), body));
        connect(approvalBox_, &QCheckBox::stateChanged, this, [this](int state) {
            // A partly ticked box counts as ticked.
            approval_ = state != Qt::Unchecked;
        });
    }

    onlineBox_ = new QCheckBox(accountText(this, "create.online"), body);
    onlineBox_->setObjectName(QStringLiteral("create-student-online"));
    form->addWidget(onlineBox_);
    form->addWidget(caption(accountText(this, "create.online.line"), body));
    // No render() here, as no other widget depends on this choice.
    connect(onlineBox_, &QCheckBox::toggled, this, [this](bool on) { online_ = on; });

    form->addWidget(caption(accountText(this, "create.language"), body));
    languageBox_ = new QComboBox(body);
    languageBox_->setObjectName(QStringLiteral("create-student-language"));
    form->addWidget(languageBox_);
    connect(languageBox_, &QComboBox::currentIndexChanged, this, [this](int) {
        language_ = languageBox_->currentData().toString();
        render();
    });

    birthButton_ = new QPushButton(body);
    birthButton_->setObjectName(QStringLiteral("create-student-birth-date"));
    form->addWidget(birthButton_);
    connect(birthButton_, &QPushButton::clicked, this, &CreateStudentScreen::openDatePicker);

    saveButton_ = new QPushButton(accountText(this, "create.save"), body);
    saveButton_->setObjectName(QStringLiteral("create-student-save"));
    form->addWidget(saveButton_);
    form->addStretch();
    // The flag backs up the disabled button: a second save can't start from here while one is
    // suspended.
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            ui::runOn(this, save());
    });

    // The grade and language boxes are empty and the birth-date button has no text until this
    // first call.
    render();
}

// Also corrects the fields: a grade or language outside its list becomes the list's first entry,
// so box and field agree.
void CreateStudentScreen::keepChoicesConsistent() {
    grade_ = fillChoices(gradeBox_, grades(), parseGradeToCanonical, grade_);
    language_ = fillChoices(languageBox_, kLanguages, canonicalLanguage, language_);
}

// Call this after changing a field that a widget shows. During a save it disables only the save
// button; the inputs stay editable.
void CreateStudentScreen::render() {
    keepChoicesConsistent();
    avatars_->chosen = avatar_;
    avatars_->update();
    birthButton_->setText(birthDate_ ? accountText(this, "create.birth.picked") +
                                           birthDate_->toString(QStringLiteral("yyyy-MM-dd"))
                                     : accountText(this, "create.birth.pick"));
    saveButton_->setEnabled(!saving_);
}

// Returns at once, since open() doesn't wait; the date arrives later through the accepted signal.
void CreateStudentScreen::openDatePicker() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("create-student-date-picker"));
    // The dialog is made anew for each opening and deletes itself when it closes, so no pointer to
    // it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("create-student-calendar"));
    // The upper limit is today, which rules out a future birth date.
    calendar->setDateRange(kFirstBirthDate, QDate::currentDate());
    // Reopening starts from the date picked before, if there is one.
    calendar->setSelectedDate(birthDate_.value_or(kPickerStart));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok =
        buttons->addButton(accountText(this, "create.birth.ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("create-student-date-ok"));
    auto* cancel =
        buttons->addButton(accountText(this, "create.birth.cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("create-student-date-cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Only accepting writes the date; cancelling leaves an earlier choice as it was.
    connect(dialog, &QDialog::accepted, this, [this, calendar] {
        birthDate_ = calendar->selectedDate();
        render();
    });
    dialog->open();
}

// A name of spaces alone counts as blank. The label is switched both ways, so a corrected name
// clears the error at the next attempt.
bool CreateStudentScreen::formValid() {
    const bool named = !name_->text().trimmed().isEmpty();
    nameError_->setVisible(!named);
    return named;
}

async::OwnedTask CreateStudentScreen::save() {
    // Runs before the combined test so that the name error is updated even when the date or centre
    // is what is missing.
    const bool formOk = formValid();
    if (!formOk || !birthDate_ || options_.franchiseId.isEmpty()) {
        showFailureNotice(this, accountText(this, "create.missing"));
        co_return;
    }
    // Set before the first suspension, so the button is already disabled when control returns to
    // the event loop.
    saving_ = true;
    render();
    // From here on the coroutine works on copies. The form can be edited while it is suspended,
    // and reading the fields later could mix two states in one learner.
    const auto services = services_;
    const QString name = name_->text().trimmed();
    if (slug_.isEmpty())
        slug_ =
            QStringLiteral("new_student_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString slug = slug_;
    const QString centre = options_.franchiseId;
    const std::optional<qint64> parentId = options_.parentId;
    const bool online = online_;
    const QString avatar = avatar_;
    const QString language = canonicalLanguage(language_).value_or(
        canonicalLanguage(kLanguages.first()).value_or(kLanguages.first()));
    const QString grade = parseGradeToCanonical(grade_).value_or(
        parseGradeToCanonical(grades().first()).value_or(QStringLiteral("1")));
    // The level follows from the grade; a grade that yields none serves as the level itself.
    const QString level = parseLevelToCanonical(grade).value_or(grade);
    const QString birth = birthDateText(*birthDate_);
    // "pending" needs both a parent and approval. Without a parent the learner is accepted even if
    // the approval box is ticked.
    const QString status =
        parentId && approval_ ? QStringLiteral("pending") : QStringLiteral("accepted");

    // Kept for after the try block, so that success and failure both pass through the reset of
    // saving_.
    std::exception_ptr failure;
    try {
        auto resolving = utils::StudentLessonDefaults::resolve(language, level);
        const utils::StudentLessonDefaults defaults = co_await std::move(resolving);
        // Lesson defaults that don't exist become empty texts, except the reading file, which
        // falls back to "ML51".
        const QString story = defaults.story.value_or(QString());
        const QString reading = defaults.perceptReading.value_or(QStringLiteral("ML51"));
        const QString spelling = defaults.perceptSpelling.value_or(QString());
        const QString advanced = defaults.perceptSpellingAdv.value_or(QString());

        db::LearnerRow row;
        row.slug = slug;
        row.name = name;
        row.franchiseId = centre;
        row.learningLanguage = language;
        row.schoolGrade = grade;
        row.birthDate = birth;
        row.avatar = avatar;
        row.onlineAccess = online ? 1 : 0;
        row.onlineLanguage = language;
        row.onlineLevel = level;
        row.onlineStory = story;
        row.onlineReadingSpeed = QStringLiteral("0");
        row.onlineReadingMethod = QStringLiteral("full");
        row.onlineSpellingSpeed = QStringLiteral("2000");
        row.onlinePercepReading = reading;
        row.onlinePercepReadingSpeed = QStringLiteral("0");
        row.onlinePercepReadingMethod = QStringLiteral("full");
        row.onlinePercepSpelling = spelling;
        row.onlinePercepSpellingSpeed = QStringLiteral("250");
        row.onlinePercepSpellingAdv = advanced;
        row.onlinePercepSpellingAdvSpeed = QStringLiteral("50");
        // A learner without a parent is passed on with -1 here.
        row.parentId = parentId.value_or(-1);
        row.status = status;
        const std::shared_ptr<LearnerScreenStore> store = services->store;
        auto create = store->createStudent(std::move(row));
        // The learner is stored before anything is queued, so if this throws, no settings go to
        // the outbox. Should a later step throw, nothing here undoes the earlier ones; a retry
        // runs them all again with the same slug.
        co_await std::move(create);

        // Carries the values just stored, but not the centre, parent or status.
        Json payload = Json::object();
        payload["name"] = json::toStd(name);
        payload["avatar"] = json::toStd(avatar);
        payload["school_grade"] = json::toStd(grade);
        payload["birth_date"] = json::toStd(birth);
        payload["language"] = json::toStd(language);
        payload["level"] = json::toStd(level);
        payload["online_access"] = online ? 1 : 0;
        payload["story"] = json::toStd(story);
        payload["percepReadingFile"] = json::toStd(reading);
        payload["percepSpellingFile"] = json::toStd(spelling);
        payload["percepSpellingAdvFile"] = json::toStd(advanced);
        auto queue = services->outbox().sendOrQueue(
            slug, QStringLiteral("student"), sync::ops::kSaveStudentSettings, std::move(payload));
        co_await std::move(queue);

        // Skipped when the defaults name no advanced spelling file. The speed of 50 matches the
        // one put in the row above.
        if (!advanced.isEmpty()) {
            auto choose = store->upsertSelectedFile(QStringLiteral("percept_spelling_adv"),
                                                    advanced, language, slug, 50);
            co_await std::move(choose);
        }
        if (parentId && !centre.isEmpty()) {
            auto link = store->linkParentToFranchise(*parentId, centre);
            co_await std::move(link);
        }
        // An online learner also gets a request dated today by the device's clock, with a flag
        // telling whether there is a parent.
        if (online && !centre.isEmpty()) {
            auto assign = store->addCatchupRequest(
                centre, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("Online"), slug, parentId.has_value(), true, QStringLiteral("home"));
            co_await std::move(assign);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike; without it the save button would stay disabled.
    saving_ = false;
    render();
    // Leaves before created() and the closing call. slug_ keeps its value for the next attempt.
    if (failure) {
        reportSaveFailure(this, "[create-student]", failure,
                          accountText(this, "create.failed") + userErrorText(failure));
        co_return;
    }
    QVariantMap result;
    result.insert(QStringLiteral("slug"), slug);
    result.insert(QStringLiteral("franchiseId"), centre);
    // Listeners get the result before the screen is asked to close with the same map.
    Q_EMIT created(result);
    closeIfShown(this, result);
}

} // namespace tessaly::screens
