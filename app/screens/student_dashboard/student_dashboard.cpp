/*
 * Runs one learner's dashboard: it watches a controller for the learner's state, keeps a page
 * widget in step with it, and loads the story and word lists the page offers. State changes arrive
 * in onState, which updates the name field, starts loads for a new language or level and then
 * syncs the page. Lists are cached by language, or language and level, and listsChanged tells the
 * page when they arrive. Leaving goes through routeMayClose, the exit dialog and an optional save
 * before closeDashboard pops the screen. Work that waits is done in coroutines, so code after a
 * co_await must allow for changed state or a screen that has gone.
 */
#include "app/screens/student_dashboard/student_dashboard.h"

#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/screens/student_dashboard/student_dashboard_copy.h"
#include "app/screens/student_dashboard/student_dashboard_layout.h"
#include "app/screens/student_dashboard/student_dashboard_saves.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/lesson_sections.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <stdexcept>

namespace tessaly::screens {

using student_dashboard::StudentDashboardArgs;
using student_dashboard::StudentDashboardState;

namespace {

// Milliseconds: each notice is shown for four seconds.
constexpr int kNoticeMs = 4000;

// A later turn of the event loop, as a task a screen's coroutine can await.
QCoro::Task<void> laterTurn() {
    co_await async::NextTurn{};
}

// Qt reads a single & in a button label as the mark for a shortcut key and hides it. Doubling it
// shows it as typed: "Save & exit" becomes "Save && exit" and appears as "Save & exit".
QString buttonText(const QString& text) {
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

} // namespace

StudentDashboard::StudentDashboard(std::shared_ptr<const StudentDashboardScreenServices> services,
                                   QVariantMap studentData, bool openedByCentre,
                                   const QString& openingLanguage, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      studentData_(db::LearnerRow::fromRow(studentData)), openedByCentre_(openedByCentre) {
    // Tests the member, since the parameter was moved from in the initialiser list. The
    // controllers and the store are used below without further checks, so a missing one has to
    // stop construction here.
    if (!services_ || !services_->controllers || !services_->store)
        throw std::invalid_argument("StudentDashboard needs its controllers and learner store");
    // The page is heavy: built once, in the language of the scope it is about to join.
    ui::opensInLanguage(this, openingLanguage);
    setObjectName(QStringLiteral("studentDashboardRoot"));

    const QVariantMap copy = studentData;
    QString slug = db::LearnerRow::text(studentData_.slug);
    // A learner without a slug gets a made-up one: the member's address in hex, then the clock in
    // microseconds. An address of 8000 starts it as "__new_1f40_". This keeps two unsaved learners
    // from sharing the same controller arguments. studentData_ keeps its empty slug, so
    // ensureLocalStudentRow does not take the made-up one for a real key.
    if (slug.isEmpty())
        slug = QStringLiteral("__new_") + QString::number(quintptr(&studentData_), 16) +
               QLatin1Char('_') +
               QString::number(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
    args_ = StudentDashboardArgs{slug, copy};
    pickedTicketGroup_.reset();

    // The page, and over it the blocker that holds input back while a save runs.
    auto* layers = new widgets::OverlayLayout(this);
    pageColumn_ = new QVBoxLayout;
    pageColumn_->setContentsMargins(0, 0, 0, 0);
    layers->addLayout(pageColumn_);
    // The name every save stores; the page shows the learner's name, not this field.
    nameField_ = new QLineEdit(this);
    // Hidden but in use: onState writes changed names into it and saveSettings reads the name to
    // store from it.
    nameField_->setObjectName(QStringLiteral("studentDashboardName"));
    nameField_->setText(db::LearnerRow::text(studentData_.name));
    nameField_->hide();

    blocker_ = new QWidget(this);
    blocker_->setObjectName(QStringLiteral("studentDashboardInputBlocker"));
    // Leaves the background unpainted, so the page stays visible beneath while the blocker takes
    // the mouse input.
    blocker_->setAttribute(Qt::WA_NoSystemBackground);
    blocker_->hide();
    savingOverlay_ = new QLabel(blocker_);
    savingOverlay_->setObjectName(QStringLiteral("studentDashboardSavingOverlay"));
    savingOverlay_->setAlignment(Qt::AlignCenter);
    savingOverlay_->hide();
    (new widgets::OverlayLayout(blocker_))->addWidget(savingOverlay_);
    layers->addWidget(blocker_);

    controller_ = services_->controllers->watch(args_);
    // The callback captures this, so the destructor has to unlisten. It can run from here on,
    // before there is a page, which is why onState tests page_.
    listener_ =
        controller_->listen([this](const StudentDashboardState& previous,
                                   const StudentDashboardState& next) { onState(previous, next); });
    // Both loads are started before the page is built, so currentStories_ and sightWordLanguage_
    // already fit the state when the page first reads them.
    ensureStoryFilesFuture();
    ensurePerceptFutures();
    buildPage(support::CopyLookup::afrikaansFor(this));
    // Built again only when the language really changes.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) { buildPage(copy.isAfrikaans()); });
    // Last, and it yields a turn before its first read, so the constructor has finished by the
    // time the store is asked.
    ui::runOn(this, ensureLocalStudentRow());
}

// Makes the page for one language and swaps it in for the old one. State, caches and the name
// field belong to this class, so they survive the swap.
void StudentDashboard::buildPage(bool afrikaans) {
    // The constructor and the language binding both come here; a call for the language already on
    // show costs nothing.
    if (page_ && pageAfrikaans_ == afrikaans)
        return;
    StudentDashboardLayout* old = page_;
    pageAfrikaans_ = afrikaans;
    page_ = new StudentDashboardLayout(*this, this);
    if (old) {
        // The new page takes the old one's place in the column. The old one is hidden at once but
        // deleted on a later turn, since the language change may have come from one of its own
        // handlers, still on the stack.
        pageColumn_->replaceWidget(old, page_);
        old->hide();
        old->deleteLater();
    } else {
        pageColumn_->addWidget(page_);
    }
    // A newly made child widget is stacked above its siblings, so the blocker must be lifted again
    // or the new page would receive input during a save.
    blocker_->raise();
}

void StudentDashboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown; exchange returns the old
    // flag, so only the first one goes on.
    if (std::exchange(shownOnce_, true))
        return;
    // A zero timer lets this show event finish before the guide starts. With this as its context
    // object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { maybeRunStudentDashboardGuide(); });
}

StudentDashboard::~StudentDashboard() {
    // The controller's callback holds this; left registered, it would call into a destroyed
    // screen.
    if (controller_)
        controller_->unlisten(listener_);
}

// A reference into the controller: copy what is needed before a co_await, as the state may be
// another by the time the coroutine resumes.
const StudentDashboardState& StudentDashboard::state() const {
    return controller_->state();
}

QString StudentDashboard::text(const char* key) const {
    return studentDashboardCopy(support::CopyLookup::afrikaansFor(this)).text(key);
}

// The text is also kept in lastNotice_. If no snack bar host is found for this widget, one is made
// with the screen as its parent.
void StudentDashboard::showNotice(const QString& message) {
    lastNotice_ = message;
    ui::SnackBarHost* host = ui::SnackBarHost::of(this);
    if (!host)
        host = new ui::SnackBarHost(this);
    host->showNotice(message, kNoticeMs);
}

// Saving implies blocking: (false, true) still shows the blocker, because the overlay is its child
// and would be invisible without it. (true, false) holds input back without the saving text, as
// the exit dialog needs. The text is set on each call so that it follows the language.
void StudentDashboard::setBlocking(bool blocking, bool saving) {
    blocker_->setVisible(blocking || saving);
    blocker_->raise();
    savingOverlay_->setText(text("saving"));
    savingOverlay_->setVisible(saving);
}

void StudentDashboard::onState(const StudentDashboardState& previous,
                               const StudentDashboardState& next) {
    // Only a changed learner name reaches the field, so what is typed there survives other edits.
    const QString name = mapText(next.student, "name");
    // All three tests matter. If the learner is "Ann" before and after a level change, a typed
    // "Ann B" stays; if the stored name changes to "Beth", the field becomes "Beth". An empty name
    // does not clear it.
    if (!name.isEmpty() && name != mapText(previous.student, "name") && name != nameField_->text())
        nameField_->setText(name);
    // Going from no language to the first one is the initial load, not a switch, so it does not
    // remap the word list. The previous list is passed on because the mapping starts from what was
    // chosen under the old language.
    if (!previous.selectedLanguage.isEmpty() && next.selectedLanguage != previous.selectedLanguage)
        ui::runOn(this,
                  followLanguage(next.selectedLanguage, previous.selectedPerceptSpellingAdvStory));
    // Called for every change; it returns early unless the language or level differs from the last
    // call.
    ensureStoryFilesFuture();
    if (page_)
        page_->sync();
}

// Moves the chosen sight word list over to a new language. The arguments are copies because the
// states given to onState need not last until this resumes.
async::OwnedTask StudentDashboard::followLanguage(QString language,
                                                  std::optional<QString> previousList) {
    auto lists = sightWordsFor(language);
    co_await std::move(lists);
    // Switched after the load, so sightWordList goes on giving the old language's list meanwhile
    // instead of reporting that nothing is loaded.
    sightWordLanguage_ = language;
    controller_->setAdvPerceptStory(mapSightWordsFileForLanguage(previousList, language));
    Q_EMIT listsChanged();
}

// Makes sure the local store has a row for this learner: it looks one up, and inserts the row the
// screen was opened with only when none is found. A row already there is left as it is.
async::OwnedTask StudentDashboard::ensureLocalStudentRow() {
    co_await laterTurn();
    // The key is the first that is not empty of the slug, the extra "student_slug" and the student
    // number. With none of them there is nothing to look up, and the row is not inserted.
    QString key = db::LearnerRow::text(studentData_.slug);
    if (key.isEmpty())
        key = mapText(studentData_.extra, "student_slug");
    if (key.isEmpty())
        key = db::LearnerRow::text(studentData_.studentNumber);
    if (key.trimmed().isEmpty())
        co_return;
    auto read = services_->store->studentByNumber(key);
    const std::optional<db::LearnerRow> row = co_await std::move(read);
    if (row)
        co_return;
    QString centre = db::LearnerRow::text(studentData_.franchiseId);
    if (centre.isEmpty())
        centre = mapText(studentData_.extra, "franchiseId");
    auto insert = services_->store->upsertStudentFromApi(studentData_.toRow(), centre);
    co_await std::move(insert);
    // The controller has to read the learner again, since the row was inserted through the store
    // and not through it.
    auto reload = controller_->refreshStudentFromDb();
    co_await std::move(reload);
}

// ---- Journey selection ----

void StudentDashboard::setPendingJourneySelection(std::optional<QStringList> sections) {
    // No value drops the pending choice, and journeySections goes back to the stored or default
    // sections.
    pendingJourney_ = std::move(sections);
}

// The first source that has an answer wins: the choice pending on this screen, then the sections
// stored with the learner, then all section ids. A pending empty list is still a choice and is
// returned as it is, without falling through.
QStringList StudentDashboard::journeySections() const {
    if (pendingJourney_)
        return *pendingJourney_;
    if (const auto stored = play::parseLessonSections(
            state().student.value(QStringLiteral("online_lesson_sections"))))
        return *stored;
    return play::lessonSectionIds();
}

void StudentDashboard::stageJourneySelection() {
    controller_->setLessonSections(journeySections());
}

// ---- Saving, refreshing, leaving ----

QCoro::Task<bool> StudentDashboard::saveSettings() {
    // The screen can be destroyed during either wait. The guarded pointer tells whether members
    // may still be touched, and the local controller copy is used in place of the member after the
    // first wait.
    QPointer<StudentDashboard> alive(this);
    const auto controller = controller_;
    // Before the save, so that the controller has the current journey sections when it stores the
    // settings.
    stageJourneySelection();
    auto save = controller->saveSettings(nameField_->text());
    const student_dashboard::SaveSettingsResult result = co_await std::move(save);
    if (!alive)
        co_return result.success;
    // A group picked on this screen goes before the one in the state. This step runs even when the
    // settings save reported failure; an empty group skips it.
    const QString group = pickedTicketGroup_.value_or(controller->state().selectedTicketGroup);
    if (!group.isEmpty()) {
        controller->setTicketGroup(group);
        // In turn with the ticket station's own saves.
        auto ticket = ticketSaves().request();
        co_await std::move(ticket);
    }
    // Tested again because the ticket request was a second wait in which the screen may have gone.
    if (alive && !result.success)
        showNotice(text("save.failed"));
    // Remembered for the whole visit: closeDashboard then returns true even if a later save fails
    // or the user discards further edits.
    if (alive && result.success)
        savedThisVisit_ = true;
    co_return result.success;
}

void StudentDashboard::refreshDashboard() {
    ui::runOn(this, runRefresh());
}

async::OwnedTask StudentDashboard::runRefresh() {
    // A second request during a running refresh is dropped, not queued.
    if (refreshing_)
        co_return;
    refreshing_ = true;
    // Cleared at the start, so a failed refresh leaves the tooltip at its idle text and not at
    // "done" from an earlier run.
    refreshed_ = false;
    Q_EMIT flagsChanged();
    try {
        auto sync = controller_->refreshDashboardSync();
        co_await std::move(sync);
        refreshed_ = true;
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] refresh failed: ") +
                 logErrorText(std::current_exception()));
        showNotice(text("refresh.failed"));
    }
    // Reached after success and failure alike, since the catch above does not rethrow; otherwise
    // refreshing_ would stay set and block later refreshes.
    refreshing_ = false;
    Q_EMIT flagsChanged();
}

QString StudentDashboard::refreshTooltip() const {
    if (refreshing_)
        return text("refresh.busy");
    return refreshed_ ? text("refresh.done") : text("refresh.idle");
}

// Refuses the first attempt to leave and opens the exit dialog instead. Once closeDashboard has
// set closing_, the pop it makes is let through; without that flag the dialog would come up again.
bool StudentDashboard::routeMayClose() {
    if (closing_)
        return true;
    requestExit();
    return false;
}

void StudentDashboard::requestExit() {
    ui::runOn(this, runExit());
}

async::OwnedTask StudentDashboard::runExit() {
    // One exit flow at a time, and none while a launch is under way: a second back press while the
    // dialog is open does nothing.
    if (exitInProgress_ || launching_)
        co_return;
    exitInProgress_ = true;
    setBlocking(true, false);

    // Not deleted on close: that deletion would run before the queued resumption of its
    // finished signal, so the flow would wait for good with the screen's input blocked.
    auto* dialog = new QDialog(this);
    exitDialog_ = dialog;
    dialog->setObjectName(QStringLiteral("studentDashboardExitDialog"));
    dialog->setModal(true);
    // Takes away the title bar's close button, so the mouse has to go through one of the three
    // choices.
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog->setWindowTitle(text("exit.title"));
    auto* box = new QVBoxLayout(dialog);
    auto* title = new QLabel(text("exit.title"), dialog);
    title->setObjectName(QStringLiteral("studentDashboardExitTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto* body = new QLabel(text("exit.body"), dialog);
    body->setWordWrap(true);
    box->addWidget(title);
    box->addWidget(body);
    auto* row = new QHBoxLayout();
    const auto addButton = [dialog, row](const QString& name, const QString& label,
                                         ExitChoice choice, bool emphasised) {
        auto* b = new QPushButton(buttonText(label), dialog);
        b->setObjectName(name);
        b->setDefault(emphasised);
        // The choice travels as the dialog's result code: done() emits finished with that int, and
        // the co_await below returns it.
        QObject::connect(b, &QPushButton::clicked, dialog,
                         [dialog, choice] { dialog->done(int(choice)); });
        row->addWidget(b);
    };
    row->addStretch(1);
    addButton(QStringLiteral("studentDashboardKeepEditing"), text("exit.keep"),
              ExitChoice::keepEditing, false);
    addButton(QStringLiteral("studentDashboardLeave"), text("exit.discard"), ExitChoice::discard,
              false);
    addButton(QStringLiteral("studentDashboardSaveExit"), text("exit.save"), ExitChoice::save,
              true);
    box->addLayout(row);
    dialog->open();
    const int answer = co_await qCoro(dialog, &QDialog::finished);
    // Safe to schedule now, because the wait on finished has ended.
    dialog->deleteLater();

    // Other answers, keep editing among them, match neither branch and fall through to the reset
    // at the end, which leaves the screen open.
    if (answer == int(ExitChoice::discard)) {
        ui::runOn(this, closeDashboard());
    } else if (answer == int(ExitChoice::save)) {
        savingOnExit_ = true;
        setBlocking(true, true);
        try {
            auto save = saveSettings();
            const bool saved = co_await std::move(save);
            // A result of false keeps the screen open with the edits in place; saveSettings has
            // already shown the notice for it.
            if (saved)
                ui::runOn(this, closeDashboard());
        } catch (...) {
            debugLog(QStringLiteral("[student.dashboard] save on exit failed: ") +
                     logErrorText(std::current_exception()));
            showNotice(text("save.error"));
        }
    }
    // Runs on every path out of the dialog, also when the screen is about to close. closeDashboard
    // yields a turn before it pops, which leaves room for this reset first.
    exitInProgress_ = false;
    savingOnExit_ = false;
    setBlocking(false, false);
}

async::OwnedTask StudentDashboard::closeDashboard() {
    // Set before the wait, so a close request that arrives in between passes routeMayClose without
    // opening another dialog.
    closing_ = true;
    co_await laterTurn();
    // The opener gets true if something was saved during this visit and an invalid QVariant if
    // not, so it can tell whether its own data may be out of date.
    const QVariant result = savedThisVisit_ ? QVariant(true) : QVariant();
    // Emitted whether or not a navigator is found, so an owner that shows the screen without one
    // still learns that it has finished.
    Q_EMIT closed(result);
    if (app::Navigator* navigator = app::Navigator::of(this))
        navigator->pop(result);
}

// ---- Saved-settings status ----

SettingsStatusTexts settingsStatusTexts(const StudentDashboardState& state, bool afrikaans) {
    const support::CopyLookup copy = studentDashboardCopy(afrikaans);
    const QString& source = state.settingsSource;
    // Where the settings in use came from is a separate question from where copies exist. With
    // source "local" and gatewaySettingsAvailable true, the label names the device, the summary is
    // the shared one, and the online part of the availability line says ready.
    const bool online = source == u"firestore" || source == u"gateway";
    const bool remote = state.firestoreSettingsAvailable || state.gatewaySettingsAvailable;
    SettingsStatusTexts t;
    if (online) {
        t.sourceLabel = copy.text("source.online");
        t.summary = copy.text("summary.online");
    } else if (source == u"local") {
        t.sourceLabel = copy.text("source.device");
        t.summary = remote ? copy.text("summary.shared") : copy.text("summary.local");
    } else {
        t.sourceLabel = copy.text("source.none");
        t.summary = copy.text("summary.none");
    }
    t.availability =
        copy.text("availability.device") +
        (state.localSettingsAvailable ? copy.text("availability.ready")
                                      : copy.text("availability.deviceNotReady")) +
        copy.text("availability.online") +
        (remote ? copy.text("availability.ready") : copy.text("availability.onlineMissing"));
    // A missing or blank reason leaves syncStatus empty, so there is no status line without a
    // cause behind it.
    const QString reason = state.settingsCloudFailureReason.value_or(QString()).trimmed();
    if (!reason.isEmpty())
        t.syncStatus = copy.text("sync.status") + reason;
    return t;
}

// This and the getters below work the texts out afresh on each call, so they follow both the state
// and the current language.
QString StudentDashboard::settingsSourceLabel() const {
    return settingsStatusTexts(state(), support::CopyLookup::afrikaansFor(this)).sourceLabel;
}

QString StudentDashboard::settingsStatusSummary() const {
    return settingsStatusTexts(state(), support::CopyLookup::afrikaansFor(this)).summary;
}

QString StudentDashboard::settingsAvailabilitySummary() const {
    return settingsStatusTexts(state(), support::CopyLookup::afrikaansFor(this)).availability;
}

bool StudentDashboard::remoteSettingsAvailable() const {
    return state().firestoreSettingsAvailable || state().gatewaySettingsAvailable;
}

std::optional<QString> StudentDashboard::settingsCloudFailureReason() const {
    return state().settingsCloudFailureReason;
}

QString StudentDashboard::syncStatusLine() const {
    return settingsStatusTexts(state(), support::CopyLookup::afrikaansFor(this)).syncStatus;
}

void StudentDashboard::showSavedSettingsTip() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("studentDashboardTipDialog"));
    // This dialog may delete itself on close, unlike the exit dialog, because no coroutine waits
    // for its finished signal.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text("tip.title"));
    auto* box = new QVBoxLayout(dialog);
    auto* title = new QLabel(text("tip.title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto* body = new QLabel(text("tip.body"), dialog);
    body->setWordWrap(true);
    // A wrapped label can shrink to a narrow, tall column; the minimum width keeps the lines
    // readable.
    body->setMinimumWidth(420);
    auto* close = new QPushButton(text("tip.close"), dialog);
    close->setObjectName(QStringLiteral("studentDashboardTipClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    box->addWidget(title);
    box->addWidget(body);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(close);
    box->addLayout(row);
    dialog->open();
}

// ---- Lists ----

QCoro::Task<QStringList> StudentDashboard::assetKeys() {
    if (services_->assetKeys) {
        auto read = services_->assetKeys();
        const QStringList keys = co_await std::move(read);
        co_return keys;
    }
    auto read = utils::AssetManifestCache::assetKeys();
    const QStringList keys = co_await std::move(read);
    co_return keys;
}

// The controller's current value goes first, then the row the screen was opened with. Both are
// trimmed, so a value of spaces counts as missing.
QString StudentDashboard::studentFranchiseId() const {
    const QString own = mapText(state().student, "franchise_id").trimmed();
    if (!own.isEmpty())
        return own;
    return db::LearnerRow::text(studentData_.franchiseId).trimmed();
}

// Points currentStories_ at the list for the current language and level and starts what is still
// to be loaded. Two loads can run for one pair: the built-in list, and a merged list that adds the
// centre's stories and replaces it.
void StudentDashboard::ensureStoryFilesFuture() {
    const QString language = state().selectedLanguage;
    const QString level = state().selectedLevel;
    // storyStarted_ is needed for the first call: the language and level may both be empty then
    // and would equal the initial values.
    if (storyStarted_ && language == lastLanguage_ && level == lastLevel_)
        return;
    storyStarted_ = true;
    lastLanguage_ = language;
    lastLevel_ = level;
    // One key for each pair, such as "English|3"; the caches and the sets below all use it.
    const QString key = language + u'|' + level;
    if (storyCache_.contains(key))
        currentStories_ = storyCache_.value(key);
    else
        currentStories_.reset();
    // storyLoading_ prevents a second read when the user leaves a level and comes back before the
    // first has finished.
    if (!storyCache_.contains(key) && !storyLoading_.contains(key)) {
        storyLoading_.insert(key);
        ui::runOn(this, loadStoryList(language, level, key));
    }
    // Marked before the start, so the centre's stories are asked for once for each pair in the
    // life of this screen, whether the request succeeds or not.
    if (!refreshedKeys_.contains(key)) {
        refreshedKeys_.insert(key);
        ui::runOn(this, refreshCentreStories(language, level, key));
    }
}

async::OwnedTask StudentDashboard::loadStoryList(QString language, QString level, QString key) {
    auto read = assetKeys();
    const QStringList keys = co_await std::move(read);
    storyLoading_.remove(key);
    // The two loads finish in either order. Without this test a late built-in list would overwrite
    // the merged one and drop the centre's stories.
    if (mergedKeys_.contains(key))
        co_return; // the merged list came first
    const StoryFileMap map = builtInStoryFiles(keys, language, level);
    storyCache_.insert(key, map);
    // The user may have moved to another level during the read. The result is cached for its own
    // key either way, but shown only if that key is still the current one.
    if (key == lastLanguage_ + u'|' + lastLevel_) {
        currentStories_ = map;
        Q_EMIT listsChanged();
    }
}

QCoro::Task<StoryFileMap> StudentDashboard::getAllStoryFilesMerged(QString language,
                                                                   QString level) {
    QPointer<StudentDashboard> alive(this);
    // Services and centre id are taken before the first wait, so the merge works with the values
    // from when it was asked for. The local repo pointer below keeps the repository alive while
    // the merge holds the raw one.
    const std::shared_ptr<const StudentDashboardScreenServices> services = services_;
    const QString franchise = studentFranchiseId();
    auto read = assetKeys();
    const QStringList keys = co_await std::move(read);
    StoryFileMap builtIn = builtInStoryFiles(keys, language, level);
    const std::shared_ptr<stories::CentreStoryRepo> repo = services->centreStories;
    auto merge = mergeCentreStories(std::move(builtIn), repo.get(), franchise, language, level);
    StoryFileMap merged = co_await std::move(merge);
    co_return merged;
}

async::OwnedTask StudentDashboard::refreshCentreStories(QString language, QString level,
                                                        QString key) {
    try {
        // The merge has a time limit. A timeout or error ends in the catch, where it is logged
        // without a notice, and the built-in list stays in use.
        auto merge =
            async::withTimeout(getAllStoryFilesMerged(language, level), services_->centreMergeLimit,
                               QStringLiteral("centre stories"));
        const StoryFileMap merged = co_await std::move(merge);
        storyCache_.insert(key, merged);
        // Tells loadStoryList that this key already has its fuller list.
        mergedKeys_.insert(key);
        if (key == lastLanguage_ + u'|' + lastLevel_) {
            currentStories_ = merged;
            Q_EMIT listsChanged();
        }
    } catch (...) {
        debugLog(QStringLiteral("Centre stories refresh skipped: ") +
                 logErrorText(std::current_exception()));
    }
}

// No value while the list is loading; after that, the answer comes from matching the loaded list
// against the state.
std::optional<QString> StudentDashboard::effectiveReadingStory() const {
    if (!currentStories_)
        return std::nullopt;
    return resolveEffectiveReadingStory(*currentStories_, state());
}

// The lists are loaded once for each screen. The language is noted here for the first load; later
// changes come through followLanguage.
void StudentDashboard::ensurePerceptFutures() {
    if (perceptStarted_)
        return;
    perceptStarted_ = true;
    sightWordLanguage_ = state().selectedLanguage;
    ui::runOn(this, loadPerceptLists());
}

async::OwnedTask StudentDashboard::loadPerceptLists() {
    auto read = assetKeys();
    const QStringList keys = co_await std::move(read);
    perceptReading_ = perceptReadingStories(keys);
    perceptSpelling_ = perceptSpellingStories(keys);
    auto sight = sightWordsFor(sightWordLanguage_);
    co_await std::move(sight);
    // Sent once, after all three lists are in, so the page does not redraw for each of them.
    Q_EMIT listsChanged();
}

// Gives the sight word lists for a language, from the cache when it has been asked for before. Two
// calls for a new language may both read; they store the same key.
QCoro::Task<QStringList> StudentDashboard::sightWordsFor(QString language) {
    QPointer<StudentDashboard> alive(this);
    if (sightWords_.contains(language)) {
        const QStringList cached = sightWords_.value(language);
        co_return cached;
    }
    auto read = assetKeys();
    const QStringList keys = co_await std::move(read);
    const QStringList lists = sightWordLists(keys, language);
    // The cache is a member, so it is written only if the screen still exists; the caller gets its
    // lists in both cases.
    if (alive)
        sightWords_.insert(language, lists);
    co_return lists;
}

// No value means the language is not loaded yet; an empty list means it was loaded and has no
// lists.
std::optional<QStringList> StudentDashboard::sightWordList() const {
    if (!sightWords_.contains(sightWordLanguage_))
        return std::nullopt;
    return sightWords_.value(sightWordLanguage_);
}

// Saves the speed, the story or both. A missing argument leaves the controller's present value
// alone, so (500, none) changes the speed and keeps the story. Both are set before the one persist
// call, which stores them together.
QCoro::Task<void> StudentDashboard::saveAdvPercepSettings(std::optional<int> ms,
                                                          std::optional<QString> story) {
    const auto controller = controller_;
    if (story)
        controller->setAdvPerceptStory(*story);
    if (ms)
        controller->setAdvPerceptSpeed(*ms);
    auto persist = controller->persistAdvPercepSelection();
    co_await std::move(persist);
}

} // namespace tessaly::screens
