/*
 * Turns a station button's identifier into a route with arguments and opens it. A click on a
 * button from quickRunButton calls runQuickRun, which gets the run from quickRunFor and either
 * pushes the route and returns, or leaves it to runQuickRunAwaited to wait for the close and
 * refresh the dashboard. The identifier ties the steps together: it is the button's object name,
 * part of its tooltip key and the choice of branch, so its spelling must agree everywhere.
 */
#include "app/screens/student_dashboard/student_dashboard_quick_runs.h"

#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_actions_copy.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"

#include <QDialog>
#include <QToolButton>

namespace tessaly::screens {

using student_dashboard::StudentDashboardState;

namespace {

// A missing value becomes an invalid QVariant, which the receiver can tell from an empty string;
// the argument's key is still sent.
QVariant orNull(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

bool blank(const std::optional<QString>& value) {
    return !value || value->isEmpty();
}

// An empty label counts as missing, and the story itself then stands in for it.
QString labelOrStory(const StudentDashboardState& st) {
    return blank(st.selectedStoryLabel) ? st.selectedStory.value_or(QString())
                                        : *st.selectedStoryLabel;
}

// Dereferences the selected story unchecked, so the caller must have ruled out a blank one first.
QuickRun perceptSpelling(const QString& route, const StudentDashboardState& st) {
    return {route,
            {{s("language"), st.selectedLanguage},
             {s("story"), *st.selectedPerceptSpellingStory},
             {s("spellingMs"), qint64(st.perceptSpellingMs)},
             {s("student"), st.student}},
            false};
}

} // namespace

// Both texts must match exactly, including case. Any other pair gives an empty path, and the
// hangman run is still started with it.
QString StudentDashboard::hangmanPath(const QString& language, const QString& level) {
    const bool primary = level == u"Primary School";
    const bool high = level == u"High School";
    if (language == u"Afrikaans" && primary)
        return s("assets/HANGL/LIST.TXT");
    if (language == u"English" && primary)
        return s("assets/HANGL/LISTE.TXT");
    if (language == u"Afrikaans" && high)
        return s("assets/HANGH/LIST.TXT");
    if (language == u"English" && high)
        return s("assets/HANGH/LISTE.TXT");
    return QString();
}

std::optional<QuickRun> quickRunFor(const QString& id, const StudentDashboardState& st,
                                    const std::optional<QString>& pickedTicketGroup) {
    if (id == u"play_reading") {
        // This test must come before the dereference below; returning no run is what makes the
        // button do nothing.
        if (blank(st.selectedStory))
            return std::nullopt;
        return QuickRun{s("/reading"),
                        {{s("story"), *st.selectedStory},
                         {s("storyLabel"), labelOrStory(st)},
                         {s("mode"), st.readingModeCode},
                         {s("readingMode"), st.readingModeCode},
                         {s("reading_mode"), st.readingModeCode},
                         {s("readingWpm"), st.selectedReadingWpm},
                         {s("language"), st.selectedLanguage},
                         {s("level"), st.selectedLevel},
                         {s("student"), st.student},
                         {s("txtPath"), orNull(st.selectedTxt)},
                         {s("bgpPath"), orNull(st.selectedBgp)}},
                        false};
    }
    if (id == u"play_spelling") {
        if (blank(st.selectedStory))
            return std::nullopt;
        // Awaited, so the results are refreshed once the activity reports completion.
        return QuickRun{s("/spelling"),
                        {{s("language"), st.selectedLanguage},
                         {s("level"), st.selectedLevel},
                         {s("story"), *st.selectedStory},
                         {s("storyLabel"), labelOrStory(st)},
                         {s("splPath"), orNull(st.selectedSpl)},
                         {s("spellingMs"), st.spellingFlashSpeedMs},
                         {s("student"), st.student}},
                        true};
    }
    if (id == u"play_percept_reading") {
        // Unlike the other story runs, this one starts without a selection and then passes an
        // empty story.
        return QuickRun{s("/perceptReading"),
                        {{s("story"), st.selectedPerceptReadingStory.value_or(QString())},
                         {s("student_slug"), st.student.value(s("slug"))},
                         {s("readingWpm"), st.selectedPerceptWpm},
                         {s("ms"), st.selectedPerceptWpm != 0 ? 1 : 0},
                         {s("student"), st.student}},
                        true};
    }
    // The two identifiers share story and speed and differ only in the route. The section's button
    // further down opens the same advanced route with its own story and speed.
    if (id == u"play_percept_spelling" || id == u"play_percept_spelling_advanced") {
        if (blank(st.selectedPerceptSpellingStory))
            return std::nullopt;
        return perceptSpelling(id == u"play_percept_spelling" ? s("/perceptSpelling")
                                                              : s("/perceptSpellingAdvanced"),
                               st);
    }
    if (id == u"play_percept_spelling_advanced_section") {
        if (blank(st.selectedPerceptSpellingAdvStory))
            return std::nullopt;
        return QuickRun{s("/perceptSpellingAdvanced"),
                        {{s("language"), st.selectedLanguage},
                         {s("story"), *st.selectedPerceptSpellingAdvStory},
                         {s("spellingMs"), st.advSpellingFlashSpeedMs},
                         {s("student"), st.student}},
                        false};
    }
    if (id == u"play_hangman") {
        return QuickRun{s("/hangman"),
                        {{s("hangmanPath"), StudentDashboard::hangmanPath(st.selectedLanguage,
                                                                          st.selectedHangmanLevel)},
                         {s("student"), st.student}},
                        false};
    }
    if (id == u"play_ticket_mode") {
        // An empty picked group counts as none picked, and the state's group is used.
        const QString group = pickedTicketGroup && !pickedTicketGroup->isEmpty()
                                  ? *pickedTicketGroup
                                  : st.selectedTicketGroup;
        return QuickRun{s("/ticket"),
                        {{s("group"), group},
                         {s("ticketMs"), st.ticketSpeedMs},
                         {s("mode"), st.selectedTicketMode},
                         {s("student"), st.student}},
                        false};
    }
    return std::nullopt;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A new identifier also needs its branch in quickRunFor, or its button does nothing.
const QStringList& StudentDashboard::quickRunIdentifiers() {
    static const QStringList ids{s("play_reading"),
                                 s("play_spelling"),
                                 s("play_percept_reading"),
                                 s("play_percept_spelling"),
                                 s("play_percept_spelling_advanced"),
                                 s("play_percept_spelling_advanced_section"),
                                 s("play_hangman"),
                                 s("play_ticket_mode")};
    return ids;
}

void StudentDashboard::runQuickRun(const QString& identifier) {
    // The ticket reads the controller's state fresh; the others read what the screen shows,
    // which here is the same value.
    const std::optional<QuickRun> run = quickRunFor(identifier, state(), pickedTicketGroup_);
    if (!run)
        return;
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    // Nothing is refreshed after a run that is not awaited; the returned handle is dropped.
    if (!run->awaited) {
        navigator->pushNamed(run->route, run->arguments);
        return;
    }
    ui::runOn(this, runQuickRunAwaited(run->route, run->arguments));
}

// Route and arguments are taken by value because the run they come from is a local of runQuickRun,
// gone while this coroutine waits. The navigator is used unchecked: the caller has to make sure
// there is one.
async::OwnedTask StudentDashboard::runQuickRunAwaited(QString route, QVariantMap arguments) {
    const auto controller = controller_;
    const app::RouteHandle activity = app::Navigator::of(this)->pushNamed(route, arguments);
    auto closed = activity.result();
    const QVariant result = co_await std::move(closed);
    // This route refreshes whatever the activity returned. The student's reload is awaited before
    // the results' refresh starts, so the two run one after the other.
    if (route == u"/perceptReading") {
        auto reload = controller->refreshStudentFromDb();
        co_await std::move(reload);
        auto results = controller->refreshResults();
        co_await std::move(results);
        co_return;
    }
    // Completion is either a plain true or a map whose "completed" is true. The type checks matter
    // because toBool() also converts other types: a result of 1 does not count, nor does a close
    // without a result.
    const bool completed = (result.typeId() == QMetaType::Bool && result.toBool()) ||
                           (result.typeId() == QMetaType::QVariantMap &&
                            result.toMap().value(s("completed")).typeId() == QMetaType::Bool &&
                            result.toMap().value(s("completed")).toBool());
    if (!completed)
        co_return;
    const QString slug = slugOfState();
    // The rows read here serve the log only. Catching a failure lets the refresh at the end run
    // all the same.
    try {
        auto read = services_->store->resultsBySlug(slug);
        const QList<QVariantMap> rows = co_await std::move(read);
        int spell = 0;
        int comp = 0;
        for (const QVariantMap& row : rows) {
            const QString type = row.value(s("type")).toString().toLower();
            // A type containing both words adds to both counts and one with neither adds to none,
            // so spell and comp need not add up to the total.
            spell += type.contains(u"spell") ? 1 : 0;
            comp += type.contains(u"comp") ? 1 : 0;
        }
        // The explicit qsizetype is needed because std::min takes two values of one type, and 5 is
        // an int. With three rows the loop runs three times, with none not at all.
        for (int i = 0; i < std::min<qsizetype>(5, rows.size()); ++i)
            debugLog(QStringLiteral("[student.dashboard] recent result: ") +
                     rows.at(i).value(s("type")).toString() + u' ' +
                     rows.at(i).value(s("date_taken")).toString());
        debugLog(QStringLiteral("[student.dashboard] results spell=%1 comp=%2 total=%3")
                     .arg(spell)
                     .arg(comp)
                     .arg(rows.size()));
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] results read failed: ") +
                 logErrorText(std::current_exception()));
    }
    auto results = controller->refreshResults();
    co_await std::move(results);
}

QWidget* StudentDashboard::quickRunButton(const QString& identifier, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(identifier);
    QString symbol = QStringLiteral("\u25B6");
    // The exact names are tested before the prefix, which then covers both advanced identifiers.
    // The remaining runs keep the triangle.
    if (identifier == u"play_spelling" || identifier == u"play_percept_spelling")
        symbol = QStringLiteral("abc\u2713");
    else if (identifier.startsWith(QStringLiteral("play_percept_spelling_advanced")))
        symbol = QStringLiteral("\u26A1");
    button->setText(symbol);
    // constData() points into this array, so it has to live through the call. For "play_hangman"
    // the key is "run.play_hangman".
    const QByteArray key = (QStringLiteral("run.") + identifier).toUtf8();
    button->setToolTip(actionText(key.constData()));
    button->setAccessibleName(button->toolTip());
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    // The radius of 22 is half the fixed size of 44, which makes the button round; change the two
    // together.
    button->setStyleSheet(QStringLiteral("QToolButton{border-radius:22px;background:#3B5BDB;"
                                         "color:white;font-weight:bold;}"
                                         "QToolButton:hover{background:#4C6EF5;}"));
    // The pointer turns null when the screen is destroyed. The identifier is captured by value,
    // since the parameter is only a reference and the click comes long after this call.
    const QPointer<StudentDashboard> screen(this);
    connect(button, &QToolButton::clicked, this, [screen, identifier] {
        if (screen)
            screen->runQuickRun(identifier);
    });
    return button;
}

} // namespace tessaly::screens
