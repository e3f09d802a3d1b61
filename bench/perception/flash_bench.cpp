// How long a flashed word (perceptual spelling) or ticket (Ticket Train) is really on screen for
// flash times of 10, 50 and 600 ms. Each frame's time is taken when its paint has been flushed
// to the window system; a flash lasts from the first frame that holds it to the first frame
// that no longer does. Run under a real window system (Xvfb), not offscreen:
//   DISPLAY=:85 QT_QPA_PLATFORM=xcb build/bench/bench_perception_flash [flashes]

#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/play/lesson_fonts.h"
#include "app/features/stories/story_file_loader.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/screens/reading/percept_spelling_screen.h"
#include "app/screens/reading/ticket_screen.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tessaly;
using namespace tessaly::reading;

namespace {

// Watches the window's update requests, paints each at once and stamps it once flushed.
class FrameStamps : public QObject {
public:
    // The clock and the filter start together, so frames painted before construction are not seen.
    // The predicate is kept and called again for later frames, so whatever it captures must
    // outlive this object. Both users declare the stamps after the navigator, which destroys the
    // stamps first.
    FrameStamps(QWidget* window, std::function<bool()> flashShown)
        : window_(window), shown_(std::move(flashShown)) {
        clock_.start();
        window_->installEventFilter(this);
    }
    // Closed flashes: milliseconds from the first frame holding one to the first without it.
    const QList<double>& flashes() const { return flashes_; }
    int frames() const { return frames_; }

protected:
    // The filter handles the update request itself: it sends the event on to the window, which
    // paints during that call, and then reads the clock. Returning true stops Qt from delivering
    // the same request a second time.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event sent below comes back through this same filter. The flag lets that inner pass
        // reach the window; without it the filter would call itself without end.
        if (watched != window_ || event->type() != QEvent::UpdateRequest || painting_)
            return false;
        // The state is read before the paint, because it describes what this frame is about to
        // draw. The time is read after the paint, when the frame has been handed over.
        const bool shown = shown_();
        painting_ = true;
        QCoreApplication::sendEvent(window_, event);
        painting_ = false;
        const double at = clock_.nsecsElapsed() / 1e6;
        ++frames_;
        // If the first frame with a flash is stamped at 100.0 and the first without it at 116.7,
        // the flash counts as 16.7 ms. Frames in between change nothing. Two flashes with no empty
        // frame between them count as one, and a flash still on screen at the end is not recorded.
        if (shown && onSince_ < 0)
            onSince_ = at;
        else if (!shown && onSince_ >= 0) {
            flashes_ << at - onSince_;
            onSince_ = -1;
        }
        return true;
    }

private:
    QWidget* window_;
    std::function<bool()> shown_;
    QElapsedTimer clock_;
    QList<double> flashes_;
    // Stamp of the first frame of the flash now on screen; -1 means that none is. Real stamps are
    // not negative, so the sign is enough to tell the two apart.
    double onSince_ = -1;
    int frames_ = 0;
    bool painting_ = false;
};

// The search covers the whole widget tree under the window. A visible panel that shows its sparkle
// does not count as a flash, so the measured time ends when the sparkle replaces the word.
bool flashOnShow(QWidget* window) {
    for (auto* panel : window->findChildren<play::LessonFlashPanel*>())
        if (panel->isVisible() && !panel->showsSparkle())
            return true;
    return false;
}

// Runs the event loop until the condition holds (false after the time-out).
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before any event is handled, so one that already holds returns at
    // once. Between tests the loop handles what is pending, for about 5 ms at most, and does not
    // sleep when there is nothing to do. This keeps the polling from delaying the frames being
    // timed.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Works in two waits: first for a feedback widget to become visible, then, after the click on its
// button, for it to be gone. False means that one of them ran out of time, and the callers then
// give up the round.
bool dismissFeedback(QWidget* window) {
    play::LessonWordFeedback* shown = nullptr;
    // The condition also stores what it finds, so the widget is at hand once the wait succeeds. If
    // several are visible, the last one found is taken.
    if (!waitFor([&] {
            for (auto* f : window->findChildren<play::LessonWordFeedback*>())
                if (f->isVisible())
                    shown = f;
            return shown != nullptr;
        }))
        return false;
    shown->continueButton()->click();
    return waitFor([&] { return !shown || !shown->isVisible(); });
}

struct Summary {
    double median = 0, low = 0, high = 0;
    int count = 0;
};

// The list is taken by value because it is sorted here. For an even count the median is the upper
// of the two middle values: with 30 flashes it is index 15, the sixteenth smallest. An empty list
// gives zeros.
Summary summarise(QList<double> values) {
    Summary s;
    s.count = int(values.size());
    if (values.isEmpty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.low = values.front();
    s.high = values.back();
    return s;
}

// The services are shared by the screens of both tests and call back into this object: the result
// store reaches the database through it, and the asset reader returns its word list. It must
// therefore outlive the screens, which it does because each navigator is local to one round.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir);
    std::shared_ptr<PerceptionServices> services = std::make_shared<PerceptionServices>();
    QString words;

    Bench() {
        bench::run(database->open());
        services->results = std::make_shared<StandardReadingResultStore>(
            [this]() -> db::DBHelper& { return *database; });
        services->saveSettings = [](QString, Json) -> QCoro::Task<void> { co_return; };
        // One static timer, started by the first call, serves all screens, so the readings keep
        // rising from round to round. Nanoseconds divided by 1000 give microseconds.
        services->clock = [] {
            static QElapsedTimer t;
            if (!t.isValid())
                t.start();
            return t.nsecsElapsed() / 1000;
        };
        // Looks the name up in lower case, so the case in which a screen asks for an asset does
        // not matter. A name without an entry is returned unchanged.
        services->resolveAsset = [](QString name) -> QCoro::Task<QString> {
            auto load = utils::AssetManifestCache::lowercaseIndex();
            const QHash<QString, QString> index = co_await std::move(load);
            const QString key = index.value(name.toLower(), name);
            co_return key;
        };
        // A path ending in .SPL, in any case, is answered from the word list that spelling() has
        // just set and does not touch the disk. Other paths are loaded as usual.
        services->readAsset = [this](QString path) -> QCoro::Task<QString> {
            if (path.endsWith(QLatin1String(".SPL"), Qt::CaseInsensitive)) {
                const QString text = words;
                co_return text;
            }
            auto read = stories::StoryFileLoader::loadText(path);
            const QString text = co_await std::move(read);
            co_return text;
        };
        services->preferences = makeMemoryPreferences();
    }

    // Lists of ten words (the most a list gives) at `ms`, each answered at once, until `count`
    // words were flashed.
    Summary spelling(int ms, int count) {
        QList<double> all;
        // The list number goes into the words: list 0 runs from worda0 to wordj0, list 1 from
        // worda1 to wordj1. No word comes twice in one run.
        for (int list = 0; all.size() < count; ++list) {
            QStringList ten;
            for (int i = 0; i < 10; ++i)
                ten << QStringLiteral("word") + QChar(u'a' + i) + QString::number(list);
            // Must be set before the screen is pushed, because the screen gets its words through
            // readAsset, which returns this member.
            words = ten.join(u'\n');
            app::Navigator nav([this](const app::RouteSettings& r) -> QWidget* {
                return new PerceptSpellingScreen(services, r.arguments);
            });
            nav.resize(1280, 720);
            nav.push([] { return new QWidget; }, QStringLiteral("opener"));
            nav.show();
            // Created after the window is shown but before the route is pushed, so the first flash
            // of the screen is caught as well.
            FrameStamps stamps(&nav, [&nav] { return flashOnShow(&nav); });
            nav.pushNamed(QStringLiteral("/perceptSpelling"),
                          QVariantMap{{QStringLiteral("story"), QStringLiteral("BENCH")},
                                      {QStringLiteral("spellingMs"), ms}});
            // Null if the route did not give the expected screen. The loop below is then skipped,
            // no flash is added and the outer loop ends.
            auto* screen = qobject_cast<PerceptSpellingScreen*>(nav.currentPage());
            const int before = int(all.size());
            while (screen && !screen->showsResult()) {
                if (!waitFor([screen] { return screen->awaitingInput(); }))
                    break;
                // Submitting the round's own word gives the right answer without any typing time.
                screen->submitTyped(screen->roundWords().value(screen->index()));
                if (!dismissFeedback(&nav))
                    break;
            }
            // Whole lists are kept, so the result can hold more flashes than were asked for: for
            // 35, a fourth list is run and up to 40 are summarised.
            all << stamps.flashes();
            // A list that adds no flash ends the run. Without this check a screen that shows
            // nothing would keep the outer loop going for ever.
            if (int(all.size()) == before)
                break;
        }
        return summarise(all);
    }

    // Rides of six tickets (letters, group 1) at `ms` until `count` tickets were flashed.
    Summary tickets(int ms, int count) {
        QList<double> all;
        while (all.size() < count) {
            app::Navigator nav([this](const app::RouteSettings& r) -> QWidget* {
                return new TicketScreen(services, r.arguments);
            });
            nav.resize(1280, 720);
            nav.push([] { return new QWidget; }, QStringLiteral("opener"));
            nav.show();
            FrameStamps stamps(&nav, [&nav] { return flashOnShow(&nav); });
            nav.pushNamed(QStringLiteral("/ticket"),
                          QVariantMap{{QStringLiteral("group"), QStringLiteral("1")},
                                      {QStringLiteral("mode"), QStringLiteral("words")},
                                      {QStringLiteral("ticketMs"), ms}});
            auto* screen = qobject_cast<TicketScreen*>(nav.currentPage());
            // The tickets arrive after the push, so the ride can begin once the list is filled. A
            // time-out here ends the run with the flashes gathered so far.
            if (!screen || !waitFor([screen] { return !screen->tickets().isEmpty(); }))
                break;
            screen->beginRide();
            const int before = int(all.size());
            while (!screen->roundComplete()) {
                if (!waitFor([screen] { return screen->answerOpen(); }))
                    break;
                // The expected answer is worked out from the ticket now shown, so the ride goes on
                // with right answers.
                screen->typeAnswer(ticketLetterFor(screen->tickets().value(screen->index())));
                if (!dismissFeedback(&nav))
                    break;
                // Waits for the screen's own state as well as the widget, so that the next pass
                // does not look at a round still in its feedback. A time-out here is not fatal:
                // the loop conditions decide what happens next.
                waitFor([screen] { return !screen->feedbackShowing(); });
            }
            all << stamps.flashes();
            if (int(all.size()) == before)
                break;
        }
        return summarise(all);
    }
};

void print(const char* what, int ms, const Summary& s) {
    std::printf("%-9s %4d ms: %3d flashes shown  median %7.1f ms  min %7.1f  max %7.1f\n", what, ms,
                s.count, s.median, s.low, s.high);
    // Pushes the line out at once, so results can be followed while the remaining flash times are
    // still running, even when the output goes to a pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Drops debug messages, so they neither mix with the result lines nor cost time between
    // frames.
    setDebugLogSink([](const QString&) {});
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_BENCH_DATA));
    // Without an argument 30 flashes are taken. Text that is not a number reads as 0 and is raised
    // to 1, as are negative numbers.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    Bench bench;
    for (int ms : {10, 50, 600})
        print("word", ms, bench.spelling(ms, count));
    for (int ms : {10, 50, 600})
        print("ticket", ms, bench.tickets(ms, count));
    return 0;
}
