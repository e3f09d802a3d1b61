/*
 * Builds the settings panel of each dashboard station and keeps it in line with the dashboard
 * state. A builder creates the widgets, stores raw pointers to them in a per-station struct and
 * connects the user's picks to the controller or the dashboard. The way back is sync, which
 * listsChanged triggers: it reads state and lists again and sets the widgets of the bodies built
 * so far. The handlers of lists, tick boxes and mode buttons use signals that Qt emits for user
 * input alone, so sync can set these widgets without writing to the state. Where a list shows a
 * default that the state lacks, its sync queues one deferred write through afterFrame.
 */
#include "app/screens/student_dashboard/student_dashboard_stations.h"

#include "app/core/detach.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/screens/student_dashboard/student_dashboard_layout_copy.h"
#include "app/utils/dropdown_safe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::screens {

using student_dashboard::StudentDashboardState;
namespace DropdownSafe = utils::DropdownSafe;

namespace {

// Passes the names through the shared duplicate filter with an empty second argument, where
// languageChoices gives its canonical form. Just the values are kept, since namesChoice shows a
// name as its own label.
QStringList uniqueNames(const QStringList& names) {
    QStringList out;
    for (const DropdownSafe::DropdownItem& item : DropdownSafe::buildUniqueItems(names, {}))
        out.append(item.value);
    return out;
}

// Drops the fraction, then limits the result to 10..maximum: with a maximum of 1000, 5 gives 10
// and 1200 gives 1000. A 0 would also become 10, so callers must handle the test speed 0 first.
// The maximum must not be below 10, which std::clamp requires.
int clampSpeed(double value, int maximum) {
    return std::clamp(int(value), 10, maximum);
}

// A choice list whose items are replaced only when they change, so an open list keeps its
// place while other settings move.
void fillChoice(QComboBox* box, const StationChoices& choices) {
    // Values and labels are both compared, so a new label for an unchanged value also causes a
    // refill. The size test comes first and keeps the loop from reading past the end of the new
    // items.
    bool same = box->count() == choices.items.size();
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemData(i).toString() == choices.items[i].value &&
               box->itemText(i) == choices.items[i].label;
    if (!same) {
        box->clear();
        for (const StationChoice& c : choices.items)
            box->addItem(c.label, c.value);
    }
    // The selection is set after the refill because Qt selects row 0 when the first item enters an
    // empty box. An absent or unknown value gives -1, which leaves the box with nothing selected.
    // Neither step emits activated, so no handler runs.
    const int at = choices.shown ? box->findData(*choices.shown) : -1;
    if (box->currentIndex() != at)
        box->setCurrentIndex(at);
}

// Value and label are the same name here. With a non-empty list something is always shown, since
// shownOf falls back to the first name; the shown name can therefore differ from the one in the
// state.
StationChoices namesChoice(const QStringList& names, const std::optional<QString>& value) {
    StationChoices c;
    for (const QString& n : names)
        c.items.append({n, n});
    c.shown = shownOf(names, value);
    return c;
}

QComboBox* stationChoiceBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Together with the minimum length below, this sizes the box for about 12 characters instead
    // of its longest item, so long story or list names don't widen the panel.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    scrollPastUnlessFocused(box);
    return box;
}

QLabel* stationCaption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A labelled choice: the label above its list.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    // Adding the control to this layout makes the new widget its parent, whatever parent it was
    // created with. Callers place, or bind to the guide, the returned wrapper, so that label and
    // list go together.
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(stationCaption(label, w));
    v->addWidget(control);
    return w;
}

// A list that may still load: a progress bar, a message, or the choice.
struct ListArea {
    // The page numbers used below follow the order in which listArea adds the pages: 0 the
    // progress bar, 1 the message, 2 the labelled choice. Change both together.
    QStackedWidget* stack = nullptr;
    QLabel* message = nullptr;
    QComboBox* box = nullptr;

    void loading() { stack->setCurrentIndex(0); }
    void say(const QString& text) {
        message->setText(text);
        stack->setCurrentIndex(1);
    }
    void choose() { stack->setCurrentIndex(2); }
};

// Creates the three pages and returns plain pointers to them; the stack owns the pages and the
// parent owns the stack. The message gets the box's object name plus "Message", so both can be
// found by name.
ListArea listArea(QWidget* parent, const QString& label, const QString& boxName) {
    ListArea a;
    a.stack = new QStackedWidget(parent);
    auto* bar = new QProgressBar(a.stack);
    // A range of 0 to 0 makes Qt draw a busy indicator without a percentage, as the length of the
    // load isn't known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    a.stack->addWidget(bar);
    a.message = stationCaption({}, a.stack);
    a.message->setObjectName(boxName + QStringLiteral("Message"));
    a.stack->addWidget(a.message);
    a.box = stationChoiceBox(a.stack, boxName);
    a.stack->addWidget(labelled(label, a.box, a.stack));
    return a;
}

QVBoxLayout* bodyLayout(QWidget* body) {
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    return v;
}

// Every speed of the stations: the dashboard's control, carrying its guide key.
SpeedControl* speedControl(StudentDashboard& d, int divisions, const QString& name,
                           const QString& label, int maximum, std::function<void(int)> onChanged,
                           const QString& unit, int value, bool enabled = true,
                           std::function<void(int)> onChangeEnd = {}) {
    // The cast is unchecked: it relies on buildSpeedControl returning a SpeedControl. Callers keep
    // the pointer so that sync can call setValue on it later.
    return static_cast<SpeedControl*>(d.buildSpeedControl(divisions, d.guideControl(name), label,
                                                          maximum, std::move(onChanged), unit,
                                                          value, enabled, std::move(onChangeEnd)));
}

} // namespace

// ---- Choices ----

StationChoices languageChoices(const QString& selectedLanguage) {
    StationChoices c;
    for (const DropdownSafe::DropdownItem& item :
         DropdownSafe::buildUniqueItems({QStringLiteral("English"), QStringLiteral("Afrikaans")},
                                        DropdownSafe::canonicalLanguage))
        c.items.append({item.value, item.label});
    // An unrecognised language is shown as "English", but this affects the display alone; the
    // state keeps its value until the user picks a language.
    c.shown = DropdownSafe::canonicalLanguage(selectedLanguage).value_or(QStringLiteral("English"));
    return c;
}

// Duplicates are judged by the normalized key, and the first one in map order wins. The item still
// carries the original key, because the pick handler and syncStory look the story up in the map by
// that exact key.
StationChoices storyChoices(const StoryFileMap& stories, const std::optional<QString>& effective) {
    StationChoices c;
    QSet<QString> seen;
    for (const auto& [key, entry] : stories.items()) {
        const QString k = DropdownSafe::normalizeKey(key);
        if (k.isEmpty() || seen.contains(k))
            continue;
        seen.insert(k);
        QString label = entry.value(QStringLiteral("DISPLAY"));
        if (label.isEmpty())
            label = entry.value(QStringLiteral("LABEL"));
        if (label.isEmpty())
            label = key;
        c.items.append({key, label});
    }
    // The effective story is compared exactly, not by normalized key. If no item matches, nothing
    // is shown as chosen; unlike shownOf, there is no fallback to the first item here.
    if (effective)
        for (const StationChoice& item : c.items)
            if (item.value == *effective)
                c.shown = item.value;
    return c;
}

// Filters by the first two characters of the name, ignoring case. With category "letters" and
// group "3", a name starting "l3" becomes "L3" and is kept, while "N3" and "L4" are dropped.
QStringList perceptSpellingChoices(const QStringList& lists, const QString& category,
                                   const QString& group) {
    const QChar first = category == u"numbers" ? u'N' : u'L';
    QStringList kept;
    for (const QString& name : uniqueNames(lists)) {
        const QString upper = name.toUpper();
        // The size test must come first, since at(1) on a shorter name is out of range. One
        // character is compared with the whole group string, so a group of two or more characters
        // would match nothing.
        if (upper.size() >= 2 && upper.at(0) == first && QString(upper.at(1)) == group)
            kept.append(name);
    }
    return kept;
}

// Sorts a copy, leaving the caller's list as it was. QString compares by character code, so
// capitals come before small letters: "Zoo" sorts ahead of "apple".
QStringList sightWordChoices(const QStringList& lists) {
    QStringList sorted = lists;
    std::sort(sorted.begin(), sorted.end());
    return uniqueNames(sorted);
}

// Tries the state's value first, then the first item. The fallback is returned, not stored; the
// sync methods decide whether it also goes into the state.
std::optional<QString> shownOf(const QStringList& items, const std::optional<QString>& value) {
    if (const auto safe = DropdownSafe::safeValue(value, items))
        return safe;
    if (!items.isEmpty())
        return items.first();
    return std::nullopt;
}

// ---- Station bodies ----

struct StudentDashboardStations::Story {
    // These pointers don't own the widgets, which belong to the body that buildStory returns. The
    // body must therefore stay alive for as long as sync or a handler can run.
    QComboBox* language = nullptr;
    QComboBox* level = nullptr;
    ListArea stories;
    QLabel* speedLine = nullptr;
    QCheckBox* test = nullptr;
    SpeedControl* speed = nullptr;
    QLabel* modeLine = nullptr;
    QButtonGroup* modes = nullptr;
    // True while a deferred default waits in afterFrame. Sync can run again before that step does,
    // and this flag keeps it from queueing a second write. The step clears it first. The other
    // structs with this flag use it the same way.
    bool defaultPending = false;
};
struct StudentDashboardStations::Spelling {
    SpeedControl* speed = nullptr;
};
struct StudentDashboardStations::PerceptReading {
    ListArea files;
    QLabel* speedLine = nullptr;
    QCheckBox* test = nullptr;
    SpeedControl* speed = nullptr;
    bool defaultPending = false;
};
struct StudentDashboardStations::PerceptSpelling {
    ListArea files;
    QComboBox* category = nullptr;
    QComboBox* group = nullptr;
    SpeedControl* speed = nullptr;
    bool defaultPending = false;
};
struct StudentDashboardStations::Sight {
    ListArea files;
    SpeedControl* speed = nullptr;
    bool defaultPending = false;
};
struct StudentDashboardStations::Hangman {
    QComboBox* level = nullptr;
};
struct StudentDashboardStations::Ticket {
    QComboBox* mode = nullptr;
    QComboBox* group = nullptr;
    SpeedControl* speed = nullptr;
};

// The dashboard is both the QObject parent and the source of the state, so this object lives no
// longer than the dashboard it refers to.
StudentDashboardStations::StudentDashboardStations(StudentDashboard& dashboard)
    : QObject(&dashboard), dashboard_(dashboard) {
    connect(&dashboard, &StudentDashboard::listsChanged, this, &StudentDashboardStations::sync);
}

// Defined here, where the station structs are complete: unique_ptr can't delete the types that the
// header merely declares.
StudentDashboardStations::~StudentDashboardStations() = default;

// The language is looked up on each call, so a line that sync writes again uses the copy that
// applies at that moment.
QString StudentDashboardStations::text(const char* key) const {
    return studentDashboardLayoutCopy(support::CopyLookup::afrikaansFor(&dashboard_)).text(key);
}

// Used by the sync methods to store a default without changing the state while they are still
// reading it. The zero timer runs the step once control is back in the event loop.
void StudentDashboardStations::afterFrame(std::function<void()> step) {
    QPointer<StudentDashboard> alive(&dashboard_);
    // Passing this as context cancels the timer if the stations object is destroyed, so a step may
    // use its members. The guide is checked when the timer fires, not when the step is queued.
    QTimer::singleShot(0, this, [alive, step = std::move(step)] {
        if (alive && !alive->guideRunning())
            step();
    });
}

// The body comes back without a parent, so the caller must place or delete it. Build a station
// once: a second call would replace its struct, and the earlier body would no longer be synced.
QWidget* StudentDashboardStations::buildBody(Station station) {
    switch (station) {
    case Station::eyes: {
        // This station has a text and no settings, so it needs no struct and sync has nothing to
        // do for it.
        auto* body = new QWidget;
        bodyLayout(body)->addWidget(stationCaption(text("eyes.body"), body));
        return body;
    }
    case Station::story:
        return buildStory();
    case Station::spelling:
        return buildSpelling();
    case Station::perceptReading:
        return buildPerceptReading();
    case Station::perceptSpelling:
        return buildPerceptSpelling();
    case Station::sight:
        return buildSight();
    case Station::hangman:
        return buildHangman();
    case Station::ticket:
        return buildTicket();
    }
    // Reached just for a value outside the enum, since each station returns above.
    return nullptr;
}

// Can be called at any time: a station that hasn't been built is skipped by its null struct. Word
// workshop has a speed and no list, so it is handled here without a method of its own.
void StudentDashboardStations::sync() {
    syncStory();
    if (spelling_)
        spelling_->speed->setValue(dashboard_.state().spellingFlashSpeedMs, true);
    syncPerceptReading();
    syncPerceptSpelling();
    syncSight();
    syncHangman();
    syncTicket();
}

// Story planet.

QWidget* StudentDashboardStations::buildStory() {
    story_ = std::make_unique<Story>();
    Story& s = *story_;
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    StudentDashboard& d = dashboard_;

    s.language = stationChoiceBox(body, QStringLiteral("studentDashboardLanguage"));
    QWidget* language = labelled(text("language.label"), s.language, body);
    d.guideControl(QStringLiteral("language")).bind(language);
    v->addWidget(language);
    // The signal activated fires for a user's pick and not for setCurrentIndex; with
    // currentIndexChanged, syncStory would trigger this handler itself.
    connect(s.language, &QComboBox::activated, this, [this](int index) {
        const QString language = story_->language->itemData(index).toString();
        // Copied before setLanguage, so the mapping starts from the sight-word file chosen under
        // the old language, whatever that call changes. The second call then moves the sight-word
        // station to the matching file of the new language.
        const std::optional<QString> previous = dashboard_.state().selectedPerceptSpellingAdvStory;
        dashboard_.controller().setLanguage(language);
        dashboard_.controller().setAdvPerceptStory(
            mapSightWordsFileForLanguage(previous, language));
    });

    s.level = stationChoiceBox(body, QStringLiteral("studentDashboardLevel"));
    QWidget* level = labelled(text("level.label"), s.level, body);
    d.guideControl(QStringLiteral("level")).bind(level);
    v->addWidget(level);
    connect(s.level, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setLevel(story_->level->itemData(index).toString());
        // The old story belongs to the old level, so its five values are emptied together. With
        // the label empty, syncStory finds a difference from the story it shows and stores that
        // one as the new default.
        dashboard_.controller().setStorySelection(std::nullopt, std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt);
    });

    s.stories = listArea(body, text("story.label"), QStringLiteral("studentDashboardStory"));
    d.guideControl(QStringLiteral("story")).bind(s.stories.stack);
    v->addWidget(s.stories.stack);
    connect(s.stories.box, &QComboBox::activated, this, [this](int index) {
        const QString key = story_->stories.box->itemData(index).toString();
        // The map is fetched again at the moment of the pick, because the lists may have been
        // reloaded since the box was filled. A key that is no longer there changes nothing. The
        // entry points into this local map and must not outlive it.
        const std::optional<StoryFileMap> stories = dashboard_.currentStories();
        const StoryEntry* entry = stories ? stories->find(key) : nullptr;
        if (!entry)
            return;
        const QString label = story_->stories.box->itemText(index);
        dashboard_.controller().setStorySelection(entry->value(QStringLiteral("BGP")),
                                                  entry->value(QStringLiteral("SPL")), key,
                                                  entry->value(QStringLiteral("TXT")), label);
    });

    s.speedLine = stationCaption({}, body);
    s.speedLine->setObjectName(QStringLiteral("studentDashboardReadingSpeedLine"));
    v->addWidget(s.speedLine);
    s.test = new TickBox(text("test.speed"), body);
    s.test->setObjectName(QStringLiteral("studentDashboardReadingTest"));
    d.guideControl(QStringLiteral("readingTest")).bind(s.test);
    v->addWidget(s.test);
    // A speed of 0 stands for the test speed. Ticking stores 0; unticking stores 10, the lowest
    // speed, and not the one set before. The signal clicked, unlike toggled, stays silent when
    // syncStory calls setChecked.
    connect(s.test, &QCheckBox::clicked, this,
            [this](bool on) { dashboard_.controller().setReadingWpm(on ? 0 : 10); });
    // The 10 at the end is a starting value; syncStory sets the real speed before this body is
    // returned.
    s.speed = speedControl(
        d, 990, QStringLiteral("readingSpeed"), text("reading.speed"), 1000,
        [this](int wpm) { dashboard_.controller().setReadingWpm(wpm); }, text("unit.wpm"), 10);
    v->addWidget(s.speed);

    s.modeLine = stationCaption({}, body);
    s.modeLine->setObjectName(QStringLiteral("studentDashboardReadingModeLine"));
    auto* modes = new QWidget(body);
    modes->setObjectName(QStringLiteral("studentDashboardReadingModes"));
    auto* row = new QVBoxLayout(modes);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(s.modeLine);
    s.modes = new QButtonGroup(modes);
    // Each pair holds the copy key and the mode name as the state stores it. The stored name stays
    // the same in both languages, and syncStory compares it to find the button to check, so it
    // must not be translated.
    const std::pair<const char*, const char*> choices[] = {{"mode.full", "Full"},
                                                           {"mode.word", "Word-for-word"},
                                                           {"mode.line.choice", "Line-by-line"}};
    int id = 0;
    for (const auto& [key, value] : choices) {
        auto* b = new QRadioButton(text(key), modes);
        b->setObjectName(QStringLiteral("studentDashboardMode") + QString::fromLatin1(value));
        b->setProperty("modeValue", QString::fromLatin1(value));
        s.modes->addButton(b, id++);
        row->addWidget(b);
    }
    d.guideControl(QStringLiteral("readingMode")).bind(modes);
    v->addWidget(modes);
    connect(s.modes, &QButtonGroup::idClicked, this, [this](int which) {
        const QString value = story_->modes->button(which)->property("modeValue").toString();
        // At the test speed "Full" is the one mode allowed. The same rule disables the other
        // buttons in syncStory; this test keeps it for the state as well.
        if (dashboard_.state().selectedReadingWpm == 0 && value != u"Full")
            return;
        dashboard_.controller().setReadingModeLabel(value);
    });
    syncStory();
    return body;
}

// Sets language and level first, as they don't depend on the stories, then the story area, and
// last the speed and mode. The story part can queue a write, but it never changes the state
// directly.
void StudentDashboardStations::syncStory() {
    if (!story_)
        return;
    Story& s = *story_;
    const StudentDashboardState& st = dashboard_.state();
    fillChoice(s.language, languageChoices(st.selectedLanguage));
    const LevelChoices levels = levelChoices(st.selectedLevel, st.selectedLanguage);
    StationChoices level;
    for (const auto& [value, label] : levels.items)
        level.items.append({value, label});
    level.shown = levels.selected;
    fillChoice(s.level, level);

    const std::optional<StoryFileMap> stories = dashboard_.currentStories();
    // No map means the stories are still loading, while an empty map means that none exist. The
    // two cases show different pages, so the learner isn't told too early that there are no
    // stories.
    if (!stories) {
        s.stories.loading();
    } else if (stories->isEmpty()) {
        s.stories.say(text("story.empty"));
    } else {
        const std::optional<QString> effective = dashboard_.effectiveReadingStory();
        fillChoice(s.stories.box, storyChoices(*stories, effective));
        s.stories.choose();
        const StoryEntry* entry = effective ? stories->find(*effective) : nullptr;
        if (entry && !s.defaultPending) {
            const QString label = s.stories.box->currentText();
            // Two cases call for a write: the stored label differs from the one shown, or the
            // stored SPL is empty although the entry has one. Once both are stored, neither test
            // holds and the next sync queues nothing. An entry without an SPL doesn't count as
            // missing, which would otherwise repeat the write on every sync.
            const bool relabel = st.selectedStoryLabel.value_or(QString()) != label;
            const bool noSpl = st.selectedSpl.value_or(QString()).isEmpty() &&
                               !entry->value(QStringLiteral("SPL")).isEmpty();
            if (relabel || noSpl) {
                s.defaultPending = true;
                // The step runs later, so it takes copies: the entry points into the local map,
                // which is gone by then, and the stored story is kept for comparison.
                const std::optional<QString> built = st.selectedStory;
                const QString key = *effective;
                const StoryEntry chosen = *entry;
                afterFrame([this, built, key, chosen, label] {
                    story_->defaultPending = false;
                    // If the story has changed since the step was queued, for example by a pick of
                    // the learner, that choice stands and the default is dropped. With no story
                    // stored then or now, both sides are empty and the default is written.
                    if (dashboard_.state().selectedStory != built)
                        return;
                    dashboard_.controller().setStorySelection(
                        chosen.value(QStringLiteral("BGP")), chosen.value(QStringLiteral("SPL")),
                        key, chosen.value(QStringLiteral("TXT")), label);
                });
            }
        }
    }

    const int wpm = st.selectedReadingWpm;
    // Zero is tested before the clamp, which would turn it into 10. So 0 shows the test text, 5
    // shows "10" and 1200 shows "1000"; the state itself isn't corrected.
    s.speedLine->setText(text("reading.line") +
                         (wpm == 0 ? text("test.speed") : QString::number(clampSpeed(wpm, 1000))));
    s.test->setChecked(wpm == 0);
    s.speed->setValue(wpm, wpm != 0);
    s.modeLine->setText(text("mode.line") + st.readingModeLabel.toLower());
    for (QAbstractButton* b : s.modes->buttons()) {
        const QString value = b->property("modeValue").toString();
        // The buttons form an exclusive group, where Qt ignores unchecking the checked button.
        // Checking the matching one is what clears the others.
        b->setChecked(value == st.readingModeLabel);
        b->setEnabled(value == u"Full" || wpm != 0);
    }
}

// Word workshop.

QWidget* StudentDashboardStations::buildSpelling() {
    // The starting speed comes straight from the state, so this builder needs no sync call at its
    // end.
    spelling_ = std::make_unique<Spelling>();
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    spelling_->speed = speedControl(
        dashboard_, 498, QStringLiteral("spellingSpeed"), text("spelling.speed"), 2500,
        [this](int ms) { dashboard_.controller().setSpellingFlashSpeed(ms); }, text("unit.ms"),
        dashboard_.state().spellingFlashSpeedMs);
    v->addWidget(spelling_->speed);
    return body;
}

// Eagle-eye station.

QWidget* StudentDashboardStations::buildPerceptReading() {
    perceptReading_ = std::make_unique<PerceptReading>();
    PerceptReading& p = *perceptReading_;
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    StudentDashboard& d = dashboard_;
    // The guide key is bound to the whole stack and not to the box, so it covers the loading and
    // message pages too.
    p.files = listArea(body, text("perceptReading.label"),
                       QStringLiteral("studentDashboardPerceptReadingFile"));
    d.guideControl(QStringLiteral("perceptReadingFile")).bind(p.files.stack);
    v->addWidget(p.files.stack);
    connect(p.files.box, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setPerceptReadingStory(
            perceptReading_->files.box->itemData(index).toString());
    });
    p.speedLine = stationCaption({}, body);
    p.speedLine->setObjectName(QStringLiteral("studentDashboardPerceptSpeedLine"));
    v->addWidget(p.speedLine);
    p.test = new TickBox(text("test.speed"), body);
    p.test->setObjectName(QStringLiteral("studentDashboardPerceptTest"));
    d.guideControl(QStringLiteral("perceptReadingTest")).bind(p.test);
    v->addWidget(p.test);
    // Works as in the story station, but on the percept speed: ticked stores 0, unticked stores
    // 10. The two reading speeds are independent of each other.
    connect(p.test, &QCheckBox::clicked, this,
            [this](bool on) { dashboard_.controller().setPerceptWpm(on ? 0 : 10); });
    p.speed = speedControl(
        d, 990, QStringLiteral("perceptReadingSpeed"), text("perceptReading.speed"), 1000,
        [this](int wpm) { dashboard_.controller().setPerceptWpm(wpm); }, text("unit.wpm"), 10);
    v->addWidget(p.speed);
    syncPerceptReading();
    return body;
}

// The list part and the speed part are separate, so the speed is updated even while the list is
// still loading or is empty.
void StudentDashboardStations::syncPerceptReading() {
    if (!perceptReading_)
        return;
    PerceptReading& p = *perceptReading_;
    const StudentDashboardState& st = dashboard_.state();
    const std::optional<QStringList> list = dashboard_.perceptReadingList();
    if (!list) {
        p.files.loading();
    } else if (list->isEmpty()) {
        p.files.say(text("perceptReading.empty"));
    } else {
        const QStringList names = uniqueNames(*list);
        const StationChoices choices = namesChoice(names, st.selectedPerceptReadingStory);
        fillChoice(p.files.box, choices);
        p.files.choose();
        // The first name is shown when nothing is stored, and this writes it to the state so that
        // both agree. A stored name that isn't empty is left alone here.
        if (st.selectedPerceptReadingStory.value_or(QString()).isEmpty() && choices.shown &&
            !p.defaultPending) {
            p.defaultPending = true;
            const QString shown = *choices.shown;
            afterFrame([this, shown] {
                perceptReading_->defaultPending = false;
                // Checked again because the learner may have picked a list between the sync and
                // this step; that pick must not be overwritten.
                if (dashboard_.state().selectedPerceptReadingStory.value_or(QString()).isEmpty())
                    dashboard_.controller().setPerceptReadingStory(shown);
            });
        }
    }
    const int wpm = st.selectedPerceptWpm;
    p.speedLine->setText(text("perceptReading.line") +
                         (wpm == 0 ? text("test.speed") : QString::number(clampSpeed(wpm, 1000))));
    p.test->setChecked(wpm == 0);
    p.speed->setValue(wpm, wpm != 0);
}

// Memory meteors.

QWidget* StudentDashboardStations::buildPerceptSpelling() {
    perceptSpelling_ = std::make_unique<PerceptSpelling>();
    PerceptSpelling& p = *perceptSpelling_;
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    StudentDashboard& d = dashboard_;
    p.files = listArea(body, text("perceptSpelling.label"),
                       QStringLiteral("studentDashboardPerceptSpellingFile"));
    d.guideControl(QStringLiteral("perceptSpellingFile")).bind(p.files.stack);
    v->addWidget(p.files.stack);
    connect(p.files.box, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setPerceptSpellingStory(
            perceptSpelling_->files.box->itemData(index).toString());
    });

    auto* row = new QWidget(body);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    p.category = stationChoiceBox(row, QStringLiteral("studentDashboardPerceptCategory"));
    // The item data holds fixed names that don't depend on the language. perceptSpellingChoices
    // tests for "numbers", so changing that word would make both categories select the letter
    // lists.
    p.category->addItem(text("category.letters"), QStringLiteral("letters"));
    p.category->addItem(text("category.numbers"), QStringLiteral("numbers"));
    QWidget* category = labelled(text("category.label"), p.category, row);
    d.guideControl(QStringLiteral("perceptCategory")).bind(category);
    h->addWidget(category, 1);
    p.group = stationChoiceBox(row, QStringLiteral("studentDashboardPerceptGroup"));
    // The group is kept as a string because it is compared with the second character of a list
    // name. One digit is the limit of that test.
    for (int n = 1; n <= 7; ++n)
        p.group->addItem(text("group.item") + QString::number(n), QString::number(n));
    QWidget* group = labelled(text("group.label"), p.group, row);
    d.guideControl(QStringLiteral("perceptGroup")).bind(group);
    h->addWidget(group, 1);
    v->addWidget(row);
    connect(p.category, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setPerceptCategory(
            perceptSpelling_->category->itemData(index).toString());
    });
    connect(p.group, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setPerceptGroup(
            perceptSpelling_->group->itemData(index).toString());
    });

    p.speed = speedControl(
        d, 498, QStringLiteral("perceptSpellingSpeed"), text("perceptSpelling.speed"), 2500,
        [this](int ms) { dashboard_.controller().setPerceptSpellingMs(ms); }, text("unit.ms"),
        int(dashboard_.state().perceptSpellingMs));
    v->addWidget(p.speed);
    syncPerceptSpelling();
    return body;
}

// Category, group and speed are set before the list is looked at, since the returns below would
// otherwise leave them out of date during a load.
void StudentDashboardStations::syncPerceptSpelling() {
    if (!perceptSpelling_)
        return;
    PerceptSpelling& p = *perceptSpelling_;
    const StudentDashboardState& st = dashboard_.state();
    // These items never change after the build, so fillChoice isn't needed. A value without an
    // item gives -1 and an empty box.
    p.category->setCurrentIndex(p.category->findData(st.perceptCategory));
    p.group->setCurrentIndex(p.group->findData(st.perceptGroup));
    p.speed->setValue(int(st.perceptSpellingMs), true);
    const std::optional<QStringList> list = dashboard_.perceptSpellingList();
    if (!list) {
        p.files.loading();
        return;
    }
    if (list->isEmpty()) {
        p.files.say(text("perceptSpelling.empty"));
        return;
    }
    const QStringList kept = perceptSpellingChoices(*list, st.perceptCategory, st.perceptGroup);
    // Lists exist here, but none fits the category and group, hence a message of its own. Both
    // selectors lie outside the list area and stay usable, so the learner can choose another pair.
    if (kept.isEmpty()) {
        p.files.say(text("perceptSpelling.none"));
        return;
    }
    const StationChoices choices = namesChoice(kept, st.selectedPerceptSpellingStory);
    fillChoice(p.files.box, choices);
    p.files.choose();
    const QString current = st.selectedPerceptSpellingStory.value_or(QString());
    // A stored name also counts as missing when the filter no longer keeps it. With an "L1" list
    // stored and group "2" picked, kept holds just "L2" names, so the first of them is shown and
    // then stored.
    if ((current.isEmpty() || !kept.contains(current)) && choices.shown && !p.defaultPending) {
        p.defaultPending = true;
        const QString shown = *choices.shown;
        afterFrame([this, shown] {
            perceptSpelling_->defaultPending = false;
            dashboard_.controller().setPerceptSpellingStory(shown);
        });
    }
}

// Sight-word stars.

QWidget* StudentDashboardStations::buildSight() {
    sight_ = std::make_unique<Sight>();
    Sight& s = *sight_;
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    StudentDashboard& d = dashboard_;
    s.files = listArea(body, text("sight.label"), QStringLiteral("studentDashboardSightFile"));
    d.guideControl(QStringLiteral("sightFile")).bind(s.files.stack);
    v->addWidget(s.files.stack);
    // A pick goes through saveAdvPercepSettings, not through the controller as in the other list
    // stations. The call takes a speed and a file; the one that didn't change is passed as
    // nullopt.
    connect(s.files.box, &QComboBox::activated, this, [this](int index) {
        const QString file = sight_->files.box->itemData(index).toString();
        async::detach(QStringLiteral("student.dashboard.sight"),
                      dashboard_.saveAdvPercepSettings(std::nullopt, file));
    });
    // Two callbacks share the work: the first updates the state through the controller as the
    // value changes, the second saves once the change ends. This keeps a drag from starting a save
    // for each value it passes.
    s.speed = speedControl(
        d, 498, QStringLiteral("sightSpeed"), text("sight.speed"), 2500,
        [this](int ms) { dashboard_.controller().setAdvPerceptSpeed(ms); }, text("unit.ms"),
        dashboard_.state().advSpellingFlashSpeedMs, true,
        [this](int ms) {
            async::detach(QStringLiteral("student.dashboard.sight"),
                          dashboard_.saveAdvPercepSettings(ms, std::nullopt));
        });
    v->addWidget(s.speed);
    syncSight();
    return body;
}

void StudentDashboardStations::syncSight() {
    if (!sight_)
        return;
    Sight& s = *sight_;
    const StudentDashboardState& st = dashboard_.state();
    // Set ahead of the returns below, so the speed is right even while the list loads.
    s.speed->setValue(st.advSpellingFlashSpeedMs, true);
    const std::optional<QStringList> list = dashboard_.sightWordList();
    if (!list) {
        s.files.loading();
        return;
    }
    if (list->isEmpty()) {
        s.files.say(text("sight.empty"));
        return;
    }
    // The names are sorted before the default is chosen, so the fallback is the first in sorted
    // order and not the first delivered.
    const StationChoices choices =
        namesChoice(sightWordChoices(*list), st.selectedPerceptSpellingAdvStory);
    fillChoice(s.files.box, choices);
    s.files.choose();
    if (st.selectedPerceptSpellingAdvStory.value_or(QString()).isEmpty() && choices.shown &&
        !s.defaultPending) {
        s.defaultPending = true;
        const QString shown = *choices.shown;
        // The default goes to the controller alone and isn't passed to saveAdvPercepSettings,
        // which the learner's own pick uses. The state is tested again so that a file chosen in
        // the meantime stays.
        afterFrame([this, shown] {
            sight_->defaultPending = false;
            if (dashboard_.state().selectedPerceptSpellingAdvStory.value_or(QString()).isEmpty())
                dashboard_.controller().setAdvPerceptStory(shown);
        });
    }
}

// Word rescue.

QWidget* StudentDashboardStations::buildHangman() {
    hangman_ = std::make_unique<Hangman>();
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    hangman_->level = stationChoiceBox(body, QStringLiteral("studentDashboardHangmanLevel"));
    // The text shown is translated, while the item data is the value kept in the state.
    // syncHangman finds the item by this exact value, so both strings must stay as the state
    // writes them.
    hangman_->level->addItem(text("hangman.primary"), QStringLiteral("Primary School"));
    hangman_->level->addItem(text("hangman.high"), QStringLiteral("High School"));
    QWidget* level = labelled(text("hangman.label"), hangman_->level, body);
    dashboard_.guideControl(QStringLiteral("hangmanLevel")).bind(level);
    v->addWidget(level);
    connect(hangman_->level, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setHangmanLevel(hangman_->level->itemData(index).toString());
    });
    syncHangman();
    return body;
}

// A stored level that matches neither item gives -1, which shows an empty box and leaves the state
// as it is.
void StudentDashboardStations::syncHangman() {
    if (hangman_)
        hangman_->level->setCurrentIndex(
            hangman_->level->findData(dashboard_.state().selectedHangmanLevel));
}

// Ticket to the Lumarok.

QWidget* StudentDashboardStations::buildTicket() {
    ticket_ = std::make_unique<Ticket>();
    Ticket& t = *ticket_;
    auto* body = new QWidget;
    QVBoxLayout* v = bodyLayout(body);
    StudentDashboard& d = dashboard_;
    t.mode = stationChoiceBox(body, QStringLiteral("studentDashboardTicketMode"));
    t.mode->addItem(text("ticket.words"), QStringLiteral("words"));
    t.mode->addItem(text("ticket.pictures"), QStringLiteral("pictures"));
    QWidget* mode = labelled(text("ticket.mode"), t.mode, body);
    d.guideControl(QStringLiteral("ticketMode")).bind(mode);
    v->addWidget(mode);
    connect(t.mode, &QComboBox::activated, this, [this](int index) {
        dashboard_.controller().setTicketMode(ticket_->mode->itemData(index).toString());
    });
    t.group = stationChoiceBox(body, QStringLiteral("studentDashboardTicketGroup"));
    // Groups 1 to 6 are stored as strings, the form in which syncTicket looks them up.
    for (int n = 1; n <= 6; ++n)
        t.group->addItem(QString::number(n), QString::number(n));
    QWidget* group = labelled(text("ticket.group"), t.group, body);
    d.guideControl(QStringLiteral("ticketGroup")).bind(group);
    v->addWidget(group);
    connect(t.group, &QComboBox::activated, this, [this](int index) {
        const QString group = ticket_->group->itemData(index).toString();
        // Group and speed go through methods of the dashboard, while the mode goes straight to the
        // controller. Keep these routes when changing a handler, as the dashboard calls may do
        // more than set the state.
        dashboard_.pickTicketGroup(group);
    });
    t.speed = speedControl(
        d, 498, QStringLiteral("ticketSpeed"), text("ticket.speed"), 2500,
        [this](int ms) { dashboard_.changeTicketSpeed(ms); }, text("unit.ms"),
        int(dashboard_.state().ticketSpeedMs));
    v->addWidget(t.speed);
    syncTicket();
    return body;
}

// The choices are fixed, so there is no loading page and no default to store: the three widgets
// simply take the state's values.
void StudentDashboardStations::syncTicket() {
    if (!ticket_)
        return;
    const StudentDashboardState& st = dashboard_.state();
    ticket_->mode->setCurrentIndex(ticket_->mode->findData(st.selectedTicketMode));
    ticket_->group->setCurrentIndex(ticket_->group->findData(st.selectedTicketGroup));
    ticket_->speed->setValue(int(st.ticketSpeedMs), true);
}

} // namespace tessaly::screens
