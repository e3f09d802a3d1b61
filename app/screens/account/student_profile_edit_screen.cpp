/*
 * Lets a parent change a learner's grade and language and saves only what differs from the values
 * at opening. The constructor reads the student map, which may use several key names, and records
 * the session revision and scope of that moment. save() checks the form, sends the patch to the
 * gateway, then updates the local store, and compares the recorded session with the present one
 * before and after each of these awaits. While saving_ is set, render() disables the inputs and
 * goBack() refuses to leave.
 */
#include "app/screens/account/student_profile_edit_screen.h"

#include "app/api/gateway_api_client.h"
#include "app/api/path_segment.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/screens/account/account_copy.h"
#include "app/screens/account/learner_form.h"
#include "app/services/scope_changes.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"
#include "app/utils/dropdown_safe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::screens {
namespace {

using utils::DropdownSafe::canonicalLanguage;
using utils::DropdownSafe::parseGradeToCanonical;

// Invalid, null and blank values all count as absent. A number 0 is present, because its text is
// "0".
bool present(const QVariant& v) {
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
}

// The first key of the map with a value, as text.
std::optional<QString> firstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    // The order of the keys is their priority: a blank "school_grade" with a "grade" of 7 gives
    // "7". The text is returned untrimmed.
    for (const char* key : keys) {
        const QVariant v = map.value(QString::fromLatin1(key));
        if (present(v))
            return v.toString();
    }
    return std::nullopt;
}

QComboBox* choiceBox(const QStringList& values, const std::optional<QString>& current,
                     const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Each value is stored as item data as well as the visible text, and chosenGrade() and
    // chosenLanguage() read the data.
    for (const QString& v : values)
        box->addItem(v, v);
    // A value that is not among the choices shows as empty.
    box->setCurrentIndex(current ? int(values.indexOf(*current)) : -1);
    return box;
}

QLabel* text(const QString& t, QWidget* parent, const QString& name = {}, int points = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    if (!name.isEmpty())
        l->setObjectName(name);
    if (points > 0)
        ui::setTextSize(l, points);
    return l;
}

} // namespace

StudentProfileEditScreen::StudentProfileEditScreen(
    std::shared_ptr<const LearnerScreenServices> services, QVariantMap student, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("StudentProfileEditScreen needs its services");
    services_->check();
    setObjectName(QStringLiteral("student-profile-edit"));
    // A student without a usable key leaves the slug empty. The screen still opens, and save()
    // refuses to send.
    slug_ =
        firstText(student, {"slug", "student_slug", "studentNumber"}).value_or(QString()).trimmed();
    // The default stands in only for a missing or null name; an empty string is kept as it is.
    const QVariant name = student.value(QStringLiteral("name"));
    name_ =
        name.isValid() && !name.isNull() ? name.toString() : accountText(this, "edit.default.name");
    // Both originals are brought to canonical form because they are matched against the box
    // entries here and compared with the chosen values in save().
    originalGrade_ = parseGradeToCanonical(firstText(student, {"school_grade", "grade"}));
    originalLanguage_ = canonicalLanguage(firstText(student, {"learning_language", "language"}));
    // These two record the session in force at opening. They are not refreshed later, so after an
    // account change each further save from this screen fails.
    revision_ = SessionScopeChanges::revision();
    scope_ = services_->syncScope();

    // A subclass of QWidget needs this attribute for the style sheet background below to be
    // painted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#student-profile-edit { background: #0f172a; }"
                                 "QWidget#student-profile-edit QLabel { color: #e2e8f0; }"
                                 "QLabel#student-profile-error { color: #fca5a5; }"));
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(700);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    auto* layout = new QVBoxLayout(column);

    auto* header = new QHBoxLayout;
    back_ = new QPushButton(accountText(this, "edit.back"), column);
    back_->setObjectName(QStringLiteral("student-profile-back"));
    header->addWidget(back_);
    header->addWidget(
        text(accountText(this, "edit.title"), column, QStringLiteral("student-profile-title"), 16),
        1);
    layout->addLayout(header);
    connect(back_, &QPushButton::clicked, this, &StudentProfileEditScreen::goBack);

    layout->addSpacing(16);
    layout->addWidget(text(QStringLiteral("\U0001F3EB"), column, {}, 28));
    layout->addWidget(text(name_, column, QStringLiteral("student-profile-name"), 20));
    layout->addWidget(text(accountText(this, "edit.name.managed"), column));
    layout->addSpacing(16);
    layout->addWidget(text(accountText(this, "edit.details"), column, {}, 13));
    layout->addWidget(text(accountText(this, "edit.details.line"), column));

    // Adds a caption, the box and a hidden error line in that order, and hands the error label
    // back through the reference so that formValid() can show it.
    auto addChoice = [&](const char* labelKey, QComboBox* box, QLabel*& error) {
        auto* label = new QLabel(accountText(this, labelKey), column);
        layout->addWidget(label);
        layout->addWidget(box);
        error = new QLabel(accountText(this, "edit.choose") + accountText(this, labelKey) +
                               QLatin1Char('.'),
                           column);
        error->setObjectName(QStringLiteral("student-profile-error"));
        error->hide();
        layout->addWidget(error);
    };
    grade_ =
        choiceBox(schoolGrades(), originalGrade_, QStringLiteral("student-profile-grade"), column);
    language_ = choiceBox(learnerLanguages(), originalLanguage_,
                          QStringLiteral("student-profile-language"), column);
    addChoice("edit.grade", grade_, gradeError_);
    addChoice("edit.language", language_, languageError_);

    saveButton_ = new QPushButton(column);
    saveButton_->setObjectName(QStringLiteral("student-profile-save"));
    layout->addSpacing(12);
    layout->addWidget(saveButton_);
    layout->addStretch();
    // save() tests saving_ too; testing it here avoids starting a task that would return at once.
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            ui::runOn(this, save());
    });
    // Gives the save button its first text, since it was created without one.
    render();
}

QString StudentProfileEditScreen::chosenGrade() const {
    return grade_->currentIndex() < 0 ? QString() : grade_->currentData().toString();
}

QString StudentProfileEditScreen::chosenLanguage() const {
    return language_->currentIndex() < 0 ? QString() : language_->currentData().toString();
}

void StudentProfileEditScreen::render() {
    back_->setEnabled(!saving_);
    grade_->setEnabled(!saving_);
    language_->setEnabled(!saving_);
    saveButton_->setEnabled(!saving_);
    saveButton_->setText(accountText(this, saving_ ? "edit.saving" : "edit.save"));
}

// Both choices are judged before returning, so two missing values show two errors at once. The
// error lines change only here, so one stays visible until the next attempt to save.
bool StudentProfileEditScreen::formValid() {
    const bool grade = !chosenGrade().isEmpty();
    const bool language = !chosenLanguage().isEmpty();
    gradeError_->setVisible(!grade);
    languageError_->setVisible(!language);
    return grade && language;
}

void StudentProfileEditScreen::goBack() {
    if (saving_)
        return;
    closeIfShown(this);
}

void StudentProfileEditScreen::keyPressEvent(QKeyEvent* event) {
    // The key is accepted even when goBack() refuses, so it does not travel on to a parent widget
    // that might act on it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Leaving while the save runs is blocked like the back button.
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Static and fed only by its arguments, so the guard given to the store can run it without
// touching the screen.
void StudentProfileEditScreen::requireCurrent(
    int revision, const std::optional<QString>& scope,
    const std::function<std::optional<QString>()>& currentScope) {
    // One difference is enough: a new revision fails the check even if the scope reads the same as
    // before.
    if (SessionScopeChanges::credentialChangeInProgress() ||
        SessionScopeChanges::revision() != revision || currentScope() != scope)
        throw TessalyException(kAccountChanged);
}

async::OwnedTask StudentProfileEditScreen::save() {
    if (saving_ || !formValid())
        co_return;
    saving_ = true;
    render();
    // Everything the awaits depend on is copied into the coroutine frame first, so the request and
    // the local patch are built from the same slug, session and choices.
    const auto services = services_;
    const QString slug = slug_;
    const int revision = revision_;
    const std::optional<QString> scope = scope_;
    const auto current = services->syncScope;
    const QString grade = chosenGrade();
    const QString language = chosenLanguage();
    std::exception_ptr failure;
    try {
        // Checked before anything is sent, so an account change between opening and saving stops
        // the request altogether.
        requireCurrent(revision, scope, current);
        if (slug.isEmpty())
            throw TessalyException(QStringLiteral("Missing student."));
        // Holds changed values only: an original grade of "7", a chosen "8" and the same language
        // give just school_grade "8". An original that could not be read differs from any choice
        // and is sent. With nothing changed, both writes are skipped and the screen still closes
        // as saved.
        QVariantMap patch;
        if (std::optional<QString>(grade) != originalGrade_)
            patch.insert(QStringLiteral("school_grade"), grade);
        if (std::optional<QString>(language) != originalLanguage_)
            patch.insert(QStringLiteral("learning_language"), language);
        if (!patch.isEmpty()) {
            Json body = Json::object();
            for (auto it = patch.cbegin(); it != patch.cend(); ++it)
                body[json::toStd(it.key())] = json::toStd(it.value().toString());
            const QString path = QStringLiteral("/app/arcade/students/") + api::pathSegment(slug) +
                                 QStringLiteral("/profile");
            // The local pointer keeps the client alive until the request has finished.
            const std::shared_ptr<api::GatewayApiClient> gateway = services->gateway();
            auto send = gateway->postMap(path, std::move(body));
            co_await std::move(send);
            // The account may have changed while the request was under way. The gateway then has
            // the change already, but the local store must not be written for another account.
            requireCurrent(revision, scope, current);
            // Captures by value, so the store can call the same check at its own moment without
            // relying on this frame.
            auto guard = [revision, scope, current] { requireCurrent(revision, scope, current); };
            auto local = services->store->cacheStudentProfilePatch(slug, patch, guard);
            co_await std::move(local);
        }
        // Covers a change during the local write, and is the second check when there was nothing
        // to write.
        requireCurrent(revision, scope, current);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reset on success and failure alike. After a failure the form stays open with its choices, so
    // the user can try again.
    saving_ = false;
    render();
    if (failure) {
        reportSaveFailure(this, "[student-profile]", failure, accountText(this, "edit.failed"));
        co_return;
    }
    // Runs only after a full success, and before the page is popped, so the service hears of the
    // change first.
    services->learnerChanged(slug);
    Q_EMIT saved();
    closeIfShown(this, true);
}

} // namespace tessaly::screens
