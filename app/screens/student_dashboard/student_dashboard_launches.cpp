// The dashboard's launches and crew actions: the lesson, save & close, the evaluation, the
// reports, a lesson sent home and the arcade; the guide's keys, reveal and start; the ticket
// station's saves.

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/student_rows.h"
#include "app/features/affiliated/institution_dashboard/services/centre_dashboard_services.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"
#include "app/screens/report_cards/student_reports_page.h"
#include "app/screens/shell_screens.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_actions_copy.h"
#include "app/screens/student_dashboard/student_dashboard_layout.h"
#include "app/screens/student_dashboard/student_dashboard_saves.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/lesson_sections.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <chrono>
#include <stdexcept>

namespace tessaly::screens {

using student_dashboard::StudentDashboardState;

namespace {

// A missing key and a stored null both come out as the same invalid QVariant, so callers need one
// isValid() test, and toString() on the result gives empty text.
QVariant valueOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return v.isValid() && !v.isNull() ? v : QVariant();
}

// A stored ticket choice: a flag as it is, a number when not 0, text 1, true or yes.
bool ticketSelected(const QVariant& value) {
    // Null and missing both mean not chosen. Text is trimmed and lowered before the comparison, so
    // " Yes " becomes yes and counts as chosen, while another word, such as on, does not.
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Numbers go by their value and not by the word list: 2 and -1 are both chosen, 0 is not.
    if (isNumberValue(value))
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed().toLower();
    return text == u"1" || text == u"true" || text == u"yes";
}

QCoro::Task<void> endOfFrame() {
    co_await async::NextTurn{};
}

// The way into revealGuideSection for a callback that may outlive the dashboard. The screen comes
// as a QPointer, which turns null when the widget is destroyed, so a late call ends without
// touching it.
QCoro::Task<void> revealOn(QPointer<StudentDashboard> screen, QString section) {
    if (!screen)
        co_return;
    auto reveal = screen->revealGuideSection(std::move(section));
    co_await std::move(reveal);
}

QCoro::Task<void> fullGuide(QPointer<StudentDashboard> screen,
                            onboarding::StudentDashboardGuideTargets targets) {
    if (!screen)
        co_return;
    auto run = onboarding::runStudentDashboardGuide(screen.data(), std::move(targets));
    co_await std::move(run);
}

// Runs a help action through runReadOnlyGuide, so that it shares guideRunning_ with the start
// guide: while one is under way, the other ends at once without running. An empty action is
// dropped here because the lambda wrapped around it would no longer count as empty there.
QCoro::Task<void> helpInTurn(QPointer<StudentDashboard> screen,
                             std::function<QCoro::Task<void>(QWidget*)> action, QWidget* context) {
    if (!screen || !action)
        co_return;
    std::function<QCoro::Task<void>()> body = [action, context] { return action(context); };
    auto run = screen->runReadOnlyGuide(std::move(body));
    co_await std::move(run);
}

// The seven anchors the screen's own named keys serve.
const std::vector<std::pair<QString, QString>>& fixedAnchors() {
    // Pairs a guide anchor with the label passed to namedKey(). The layout binds widgets such as
    // the statistics and the hero under the same labels, so a label changed on one side alone
    // leaves the guide with a key that has no widget.
    static const std::vector<std::pair<QString, QString>> anchors{
        {s("avatar"), s("studentDashboardAvatar")},
        {s("stats"), s("studentDashboardStats")},
        {s("play"), s("studentDashboardPlay")},
        {s("save"), s("studentDashboardSave")},
        {s("home"), s("studentDashboardSendOnline")},
        {s("evaluate"), s("studentDashboardEvaluate")},
        {s("report"), s("studentDashboardReport")},
    };
    return anchors;
}

} // namespace

QString StudentDashboard::actionText(const char* key) const {
    return studentDashboardActionsCopy(support::CopyLookup::afrikaansFor(this)).text(key);
}

// services_->now replaces the system clock when it is set. The session id and the day of a lesson
// sent home both come from here, so a fixed clock fixes both.
QDateTime StudentDashboard::now() const {
    return services_->now ? services_->now() : QDateTime::currentDateTime();
}

QString StudentDashboard::slugOfState() const {
    return mapText(state().student, "slug");
}

// ---- The lesson ----

QVariantMap StudentDashboard::lessonOverrides(const StudentDashboardState& state,
                                              const std::optional<QString>& pickedTicketGroup) {
    const QVariantMap& st = state.student;
    // Stored settings go in unchanged, and a field the learner lacks keeps its key with an invalid
    // value. The ticket group picked on this screen goes first: a pick of B over A in the state
    // sends B, while an absent or empty pick falls back to A.
    QVariantMap o{
        {s("level"), valueOf(st, "online_level")},
        {s("story"), valueOf(st, "online_story")},
        {s("reading_speed"), valueOf(st, "online_reading_speed")},
        {s("reading_method"), valueOf(st, "online_reading_method")},
        {s("tested_speed"), valueOf(st, "tested_reading_speed")},
        {s("spelling_speed"), valueOf(st, "online_spelling_speed")},
        {s("percep_reading"), valueOf(st, "online_percep_reading")},
        {s("percep_reading_speed"), valueOf(st, "online_percep_reading_speed")},
        {s("percep_reading_method"), valueOf(st, "online_percep_reading_method")},
        {s("percep_spelling_speed"), valueOf(st, "online_percep_spelling_speed")},
        {s("percep_spelling"), valueOf(st, "online_percep_spelling")},
        {s("ticketGroup"), pickedTicketGroup && !pickedTicketGroup->isEmpty()
                               ? *pickedTicketGroup
                               : state.selectedTicketGroup},
        {s("ticketSpeedMs"), qint64(state.ticketSpeedMs)},
        {s("ticketMode"), state.selectedTicketMode},
        {s("ticketSelected"), ticketSelected(st.value(s("online_ticket_selected"))) ? 1 : 0},
    };
    // There are three outcomes. With nothing stored the key lessonSections is left out; a value
    // that parses gives the list of ids; a value that does not parse gives the key with an invalid
    // value. contains() tells the first from the third.
    const QVariant sections = valueOf(st, "online_lesson_sections");
    if (sections.isValid()) {
        const std::optional<QStringList> ids = play::parseLessonSections(sections);
        o.insert(s("lessonSections"), ids ? QVariant(*ids) : QVariant());
    }
    return o;
}

// launching_ goes up before the coroutine starts, so a second press during the save or while the
// lesson is open is ignored. runPlay lowers it on both of its ways out, each time followed by
// syncJourneyBoxes().
void StudentDashboard::play() {
    if (launching_)
        return;
    launching_ = true;
    syncJourneyBoxes();
    ui::runOn(this, runPlay());
}

async::OwnedTask StudentDashboard::runPlay() {
    const auto controller = controller_;
    try {
        // The session id is the time in milliseconds since the epoch, as text: 1000 seconds after
        // the epoch gives "1000000". It is taken before the save, so a slow save does not shift
        // it.
        const QString sessionId = QString::number(now().toMSecsSinceEpoch());
        stageJourneySelection();
        auto quick = controller->saveSettingsQuick(nameField_->text());
        const bool saved = co_await std::move(quick);
        app::Navigator* navigator = app::Navigator::of(this);
        if (saved && navigator) {
            // The state is copied once the save is done, so the lesson gets the values as they
            // stand then. The copy and the slug taken from it stay the same while the lesson is
            // open, whatever happens to the controller's state.
            const StudentDashboardState state = controller->state();
            const QString slug = mapText(state.student, "slug");
            QVariantMap arguments{
                {s("studentId"), slug},
                {s("sessionId"), sessionId},
                {s("isDoAtHome"), false},
                {s("lessonOverrides"), lessonOverrides(state, pickedTicketGroup_)},
            };
            // A missing label and an empty one both fall back to the story itself: label "" with
            // story "The Fox" gives "The Fox". When neither has text, storyLabel is left out of
            // the arguments.
            const QString label = state.selectedStoryLabel.value_or(QString()).isEmpty()
                                      ? state.selectedStory.value_or(QString())
                                      : *state.selectedStoryLabel;
            if (!label.isEmpty())
                arguments.insert(s("storyLabel"), label);
            // The handle's result is awaited until the lesson's route closes, which keeps
            // launching_ up for the whole lesson and not just for the save.
            const app::RouteHandle hub = navigator->pushNamed(s("/play"), arguments);
            auto closed = hub.result();
            const QVariant result = co_await std::move(closed);
            // The route's result decides what is refreshed. A real true reloads the learner and
            // then the results; a map holding testedWpm starts a separate task that stores the
            // speed; false, no result or another type changes nothing here.
            if (result.typeId() == QMetaType::Bool && result.toBool()) {
                auto reload = controller->refreshStudentFromDb();
                co_await std::move(reload);
                auto results = controller->refreshResults();
                co_await std::move(results);
            } else if (result.typeId() == QMetaType::QVariantMap &&
                       result.toMap().contains(s("testedWpm"))) {
                ui::runOn(this, storeTestedWpm(slug, result.toMap().value(s("testedWpm"))));
            }
        }
    } catch (...) {
        // The flag is lowered before the exception goes on. Otherwise one failed save or launch
        // would make play() ignore every later press on this dashboard.
        launching_ = false;
        syncJourneyBoxes();
        throw;
    }
    launching_ = false;
    syncJourneyBoxes();
}

// Two try blocks keep the halves apart: when storing the speed fails, that is logged and the
// learner is still looked up and reloaded. Neither failure leaves this method or shows a notice.
async::OwnedTask StudentDashboard::storeTestedWpm(QString slug, QVariant value) {
    const auto controller = controller_;
    try {
        // A missing repository is raised as an exception so that it takes the same logged path as
        // a save that fails.
        if (!services_->settings)
            throw std::runtime_error("no settings repository");
        Json settings = Json::object();
        settings["testedReadingSpeed"] = db::jsonFromVariant(value);
        auto save = services_->settings->saveAndSync(slug, settings);
        co_await std::move(save);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] tested speed not stored: ") +
                 logErrorText(std::current_exception()));
    }
    try {
        // The learner is reloaded only when the store has a row under this slug; with no row the
        // state on screen stays as it is.
        auto find = services_->store->studentByNumber(slug);
        const std::optional<db::LearnerRow> row = co_await std::move(find);
        if (row) {
            auto reload = controller->refreshStudentFromDb();
            co_await std::move(reload);
        }
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] reload after the lesson failed: ") +
                 logErrorText(std::current_exception()));
    }
}

// ---- Crew actions ----

void StudentDashboard::save() {
    ui::runOn(this, runSave());
}

// Closing depends on the save: when saveSettings() gives false, the dashboard stays open.
async::OwnedTask StudentDashboard::runSave() {
    auto saving = saveSettings();
    const bool saved = co_await std::move(saving);
    if (saved)
        ui::runOn(this, closeDashboard());
}

// Tries schoolGrade first, then the extra field grade. "Grade 7" gives 7 from its first run of
// digits, and an empty schoolGrade with grade "10" gives 10. Text without digits that is not grade
// R moves on to the next source; when neither can be read, the result is 1.
int StudentDashboard::evaluationGrade(const db::LearnerRow& student) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (const QString& grade :
         {db::LearnerRow::text(student.schoolGrade), mapText(student.extra, "grade")}) {
        const QString text = grade.trimmed();
        if (text.isEmpty())
            continue;
        // Grade R is grade 0 of the evaluations.
        if (utils::DropdownSafe::parseGradeToCanonical(text) == QStringLiteral("R"))
            return 0;
        const QRegularExpressionMatch m = digits.match(text);
        if (m.hasMatch())
            return m.captured(0).toInt();
    }
    return 1;
}

void StudentDashboard::evaluate() {
    ui::runOn(this, runEvaluate());
}

async::OwnedTask StudentDashboard::runEvaluate() {
    // A centre goes through its own evaluation dialog first, which needs a slug. Only an answer of
    // true carries on to the save below; false and no answer both end here.
    if (openedByCentre_) {
        const QString slug = mapText(state().student, "slug").trimmed();
        if (slug.isEmpty())
            co_return;
        QString name = mapText(state().student, "name");
        if (name.isEmpty())
            name = actionText("student");
        if (!services_->centreEvaluations) {
            debugLog(QStringLiteral("[student.dashboard] the centre's evaluations are not here"));
            co_return;
        }
        auto dialog = services_->centreEvaluations(this, name, slug);
        const std::optional<bool> record = co_await std::move(dialog);
        if (record != true)
            co_return;
    }
    // Both ways in save before the evaluation opens, and a failed save stops it. The slug is then
    // read from the state as it stands after the save, and an empty one is reported to the user.
    auto saving = saveSettings();
    const bool saved = co_await std::move(saving);
    if (!saved)
        co_return;
    const QString slug = slugOfState();
    if (slug.isEmpty()) {
        showNotice(actionText("evaluate.noSlug"));
        co_return;
    }
    if (app::Navigator* navigator = app::Navigator::of(this))
        navigator->pushNamed(
            s("/evaluate"),
            QVariantMap{{s("studentId"), slug},
                        {s("grade"), evaluationGrade(db::LearnerRow::fromRow(state().student))}});
}

void StudentDashboard::reportCard() {
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    const QString slug = slugOfState();
    if (openedByCentre_) {
        // The learner's report workspace; its assessments are this dashboard's evaluation.
        // The workspace keeps this dashboard's look; without it the page would open classic.
        const shared::DashboardViewMode look = page_ ? page_->viewMode()
                                               : services_->look
                                                   ? services_->look->mode()
                                                   : shared::DashboardViewMode::colourful;
        QVariantMap options{{s("studentData"), state().student},
                            {s("dashboardViewMode"), shared::dashboardViewModeName(look)}};
        // The callback is handed to another screen, so it holds a QPointer and does nothing once
        // this dashboard is gone. While it is there, the call takes the same path as the evaluate
        // action, dialog and save included.
        const QPointer<StudentDashboard> self(this);
        ui::putScreenArgument(
            options, report_cards::kOpenAssessmentsArgument,
            report_cards::OpenAssessments([self](const report_cards::ReportStudent&) {
                if (self)
                    self->evaluate();
            }));
        navigator->pushScreen(s("StudentReportsPage"), options);
        return;
    }
    navigator->pushNamed(s("/reportCard"), QVariantMap{{s("studentId"), slug}});
}

void StudentDashboard::markOnlineStudent() {
    ui::runOn(this, runMarkOnline());
}

// Works strictly in order: save, check slug and centre, find a guardian, build the payload, create
// the task, add the catch-up request, reload. A step that fails stops those after it, so a refused
// task gets no catch-up request.
async::OwnedTask StudentDashboard::runMarkOnline() {
    auto saving = saveSettings();
    const bool saved = co_await std::move(saving);
    if (!saved)
        co_return;
    // A copy taken after the save; the steps below keep working on this learner even if the state
    // changes during one of the waits.
    const QVariantMap student = state().student;
    const QString slug = mapText(student, "slug");
    const QString centre = mapText(student, "franchise_id");
    if (slug.isEmpty() || centre.isEmpty()) {
        showNotice(actionText("home.missing"));
        co_return;
    }
    const QString day = now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const auto controller = controller_;
    try {
        if (!services_->centreDashboard || !services_->centreDashboard->makeFacade)
            throw std::runtime_error("no centre dashboard services");
        const std::shared_ptr<institution::InstitutionDashboardFacade> facade =
            services_->centreDashboard->makeFacade();
        QString guardian;
        // The first key with text wins, so guardian_slug goes before parent_slug and both go
        // before the camel-case pair. If all are blank the facade is asked, and if that finds
        // nobody the task is created with nullopt for the guardian, not with empty text.
        for (const char* key : {"guardian_slug", "parent_slug", "guardianSlug", "parentSlug"}) {
            guardian = mapText(student, key).trimmed();
            if (!guardian.isEmpty())
                break;
        }
        if (guardian.isEmpty()) {
            auto resolve = facade->resolveGuardianSlugForStudent(slug);
            const std::optional<QString> found = co_await std::move(resolve);
            guardian = found.value_or(QString()).trimmed();
        }
        auto build = facade->lessonPayloadFromSavedStudent(day, centre, s("Online"),
                                                           s("online_lesson"), slug);
        const Json payload = co_await std::move(build);
        auto create = facade->createInstitutionHomeTask(
            centre, guardian.isEmpty() ? std::nullopt : std::optional<QString>(guardian), payload,
            slug, s("Online lesson"));
        const api::InstitutionApiResult<QString> created = co_await std::move(create);
        // A refusal arrives as an ordinary result and not as an exception. Its own message is
        // shown when it has one, otherwise the general text; exceptions go to the catch below.
        if (!created.success) {
            const QString refusal = created.error.value_or(QString()).trimmed();
            showNotice(refusal.isEmpty() ? actionText("home.failed") : refusal);
            co_return;
        }
        auto record =
            facade->addCatchupRequest(centre, day, s("Online"), slug, true, true, s("home"));
        co_await std::move(record);
        auto reload = controller->refreshStudentFromDb();
        co_await std::move(reload);
        showNotice(actionText("home.sent"));
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        debugLog(QStringLiteral("[student.dashboard] sending home failed: ") + logErrorText(e));
        showNotice(actionText("home.error") + userErrorText(e));
    }
}

void StudentDashboard::openArcade(ArcadeTab tab) {
    ui::runOn(this, runOpenArcade(tab));
}

async::OwnedTask StudentDashboard::runOpenArcade(ArcadeTab tab) {
    const QVariantMap learner = state().student;
    // The state's slug is preferred, with the one the screen was opened with as the fallback. An
    // empty slug, or one such as "__new_12", belongs to a learner not yet saved and gets a notice
    // instead of the arcade.
    QString slug = mapText(learner, "slug").trimmed();
    if (slug.isEmpty())
        slug = args_.slug.trimmed();
    if (slug.isEmpty() || slug.startsWith(QStringLiteral("__new_"))) {
        showNotice(actionText("arcade.unsaved"));
        co_return;
    }
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator)
        co_return;
    arcade::ArcadeScreenFields fields;
    fields.playerSlug = slug;
    fields.playerName = valueOf(learner, "name").toString();
    fields.avatar = valueOf(learner, "avatar").toString();
    QVariantMap options{{s("initialTab"), arcade::arcadeTabName(tab)}};
    ui::putScreenArgument(options, arcade::kArcadePlayer,
                          arcade::arcadeRoutePlayer(learner, fields));
    const app::RouteHandle arcade = navigator->pushScreen(s("ArcadeScreen"), options);
    auto closed = arcade.result();
    co_await std::move(closed);
    // Play and purchases can change the learner's rewards, so both providers for this slug are
    // invalidated after the arcade has closed. The local shared_ptr keeps the loader alive through
    // the two calls.
    if (const std::shared_ptr<gamification::RewardsDisplayLoader> rewards = services_->rewards) {
        rewards->ziridudUzudaDiririDirevodi(slug)->invalidate();
        rewards->studentGameSummaryProvider(slug)->invalidate();
    }
}

// ---- Guide ----

onboarding::TargetKey StudentDashboard::guideControl(const QString& name) {
    // Finds or creates the key, so the guide and the widget get the same one whichever asks first.
    // Keys are returned by value and bound through such a copy, so this code relies on copies of a
    // TargetKey sharing their target.
    auto it = guideControls_.find(name);
    if (it == guideControls_.end())
        it = guideControls_.insert(name, onboarding::TargetKey());
    return it.value();
}

onboarding::TargetKey StudentDashboard::guidePanel(const QString& name) {
    auto it = guidePanels_.find(name);
    if (it == guidePanels_.end())
        it = guidePanels_.insert(name, onboarding::TargetKey());
    return it.value();
}

onboarding::TargetKey StudentDashboard::namedKey(const QString& label) {
    auto it = namedKeys_.find(label);
    if (it == namedKeys_.end())
        it = namedKeys_.insert(label, onboarding::TargetKey());
    return it.value();
}

onboarding::StudentDashboardGuideTargets StudentDashboard::guideTargets() {
    onboarding::StudentDashboardGuideTargets targets;
    for (const auto& [anchor, label] : fixedAnchors())
        targets.keys.emplace(anchor, namedKey(label));
    // The fixed anchors went in first, and an id that is already there is skipped. An anchor such
    // as save therefore keeps its named key and is not replaced by an unbound control key.
    for (const QString& id : onboarding::studentDashboardGuideControlIds()) {
        if (targets.keys.find(id) == targets.keys.end())
            targets.keys.emplace(id, guideControl(id));
    }
    const QPointer<StudentDashboard> screen(this);
    targets.revealSection = [screen](QString section) {
        return revealOn(screen, std::move(section));
    };
    return targets;
}

QCoro::Task<void> StudentDashboard::revealGuideSection(QString section) {
    const QPointer<StudentDashboard> alive(this);
    QWidget* panel = nullptr;
    // The crew and reading sections are reached through named keys. Another section counts only
    // when guidePanels_ already has it; asking guidePanel() instead would add an unbound key for
    // an unknown name.
    if (section == u"crew")
        panel = namedKey(s("studentDashboardMissionControl")).widget();
    else if (section == u"reading")
        panel = namedKey(s("studentDashboardSettings")).widget();
    else if (!section.isEmpty() && guidePanels_.contains(section))
        panel = guidePanels_.value(section).widget();
    // A station opens itself through its own reveal; one that is not on screen is skipped.
    if (panel)
        QMetaObject::invokeMethod(panel, "reveal");
    auto frame = endOfFrame();
    co_await std::move(frame);
    // The dashboard may have been destroyed during the wait, hence the check. With reduced motion
    // the method ends here; otherwise it allows 200 ms more before the guide goes on.
    if (!alive || platform::reduceMotion())
        co_return;
    auto settle = async::delay(std::chrono::milliseconds(200));
    co_await std::move(settle);
}

QCoro::Task<void> StudentDashboard::runReadOnlyGuide(std::function<QCoro::Task<void>()> run) {
    // One guide at a time: a call made while another guide runs returns without running or
    // queueing its own. The flag is lowered after success and after an exception, each time only
    // if the dashboard still exists, because it is a member.
    if (guideRunning_ || !run)
        co_return;
    const QPointer<StudentDashboard> alive(this);
    guideRunning_ = true;
    try {
        auto sequence = run();
        co_await std::move(sequence);
    } catch (...) {
        if (alive)
            guideRunning_ = false;
        throw;
    }
    if (alive)
        guideRunning_ = false;
}

void StudentDashboard::maybeRunStudentDashboardGuide() {
    if (guideStarted_)
        return;
    bool asked = false;
    if (const auto route = app::Navigator::settingsOf(this)) {
        // The route has to carry a real bool; the text "true" does not start the guide.
        const QVariant flag = route->arguments.toMap().value(s("startStudentDashboardGuide"));
        asked = flag.typeId() == QMetaType::Bool && flag.toBool();
    }
    // consume() is called before the test below, so it takes place even when the route has already
    // asked for the guide.
    const bool pending = onboarding::PendingStudentGuide::consume();
    if (!asked && !pending)
        return;
    // Set just when a guide is really started, so a call that found no request does not block a
    // later one.
    guideStarted_ = true;
    ui::runOn(this, runGuideStart());
}

async::OwnedTask StudentDashboard::runGuideStart() {
    const QPointer<StudentDashboard> screen(this);
    onboarding::StudentDashboardGuideTargets targets = guideTargets();
    std::function<QCoro::Task<void>()> body = [screen, targets] {
        return fullGuide(screen, targets);
    };
    auto run = runReadOnlyGuide(std::move(body));
    co_await std::move(run);
}

std::vector<support::VessaScreenHelpAction> StudentDashboard::studentDashboardHelpActions() {
    const QPointer<StudentDashboard> screen(this);
    std::vector<support::VessaScreenHelpAction> actions;
    for (support::VessaScreenHelpAction action :
         onboarding::studentDashboardHelpActions(guideTargets(), onboarding::toursCopy(this))) {
        // The original action is copied out before it is overwritten, since the wrapper has to
        // call it. Through the wrapper each help action takes its turn with the start guide.
        std::function<QCoro::Task<void>(QWidget*)> inner = action.action;
        action.action = [screen, inner](QWidget* context) {
            return helpInTurn(screen, inner, context);
        };
        actions.push_back(std::move(action));
    }
    return actions;
}

// ---- Ticket saves ----

LatestValueSaves& StudentDashboard::ticketSaves() {
    // Created on first use and then kept, so all ticket changes go through one LatestValueSaves.
    // Its save function holds a copy of controller_ and not this, so it does not depend on the
    // widget.
    if (!ticketSaves_) {
        const auto controller = controller_;
        ticketSaves_ = std::make_shared<LatestValueSaves>(
            [controller] { return controller->saveTicketSettings(); });
    }
    return *ticketSaves_;
}

// For callers that need to wait until the save is done; the two methods below detach the same
// request instead.
QCoro::Task<void> StudentDashboard::saveTicketSettingsInTurn() {
    auto save = ticketSaves().request();
    co_await std::move(save);
}

void StudentDashboard::changeTicketSpeed(int ms) {
    // The request carries no value, and the save works from what the controller holds. The setter
    // must therefore come first, or the old speed would be stored.
    controller_->setTicketSpeed(ms);
    async::detach(QStringLiteral("student.dashboard.ticket"), ticketSaves().request());
}

void StudentDashboard::pickTicketGroup(const QString& group) {
    // The pick is kept on the screen as well as in the controller, because lessonOverrides()
    // prefers the screen's pick to the group in the state.
    setPickedTicketGroup(group);
    controller_->setTicketGroup(group);
    async::detach(QStringLiteral("student.dashboard.ticket"), ticketSaves().request());
}

} // namespace tessaly::screens
