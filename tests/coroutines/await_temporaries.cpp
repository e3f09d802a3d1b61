// Which temporaries in the full-expression of a co_await the compiler mishandles. Each shape runs
// in a child process of its own and counts the objects it makes and destroys: a shape passes
// when every object made is destroyed exactly once and the awaited value arrives, both when the
// awaited task suspends and when it is done at once. A crash counts as a fault.
//
//   await_temporaries              every shape; fails when a shape the coroutine rule allows
//                                  faults
//   await_temporaries --forbidden  only the shapes the rule forbids; fails when one faults
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool suspends = true;

struct Counts {
    int made = 0;
    int destroyed = 0;
    int strays = 0; // destroyed while not alive: a second destruction
};
Counts counts;

std::set<const void*>& alive() {
    static std::set<const void*> objects;
    return objects;
}

struct Probe {
    int value = 1;
    Probe() { made(); }
    Probe(const Probe& other) : value(other.value) { made(); }
    Probe(Probe&& other) noexcept : value(other.value) { made(); }
    Probe& operator=(const Probe&) = default;
    Probe& operator=(Probe&&) = default;
    ~Probe() {
        if (alive().erase(this) == 1)
            ++counts.destroyed;
        else
            ++counts.strays;
        value = -1;
    }

private:
    void made() {
        alive().insert(this);
        ++counts.made;
    }
};

QCoro::Task<void> pause() {
    if (!suspends)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

template <class F> QCoro::Task<int> callLater(F f) {
    auto wait = pause();
    co_await std::move(wait);
    co_return f();
}

QCoro::Task<int> callFunction(std::function<int()> f) {
    auto wait = pause();
    co_await std::move(wait);
    co_return f();
}

// Not a coroutine: hands the callable on, as the queues' run() does.
template <class F> QCoro::Task<int> handOn(F f) {
    return callLater(std::move(f));
}

QCoro::Task<int> takeProbe(Probe probe) {
    auto wait = pause();
    co_await std::move(wait);
    co_return probe.value;
}

QCoro::Task<int> takeRef(const Probe& probe) {
    auto wait = pause();
    co_await std::move(wait);
    co_return probe.value;
}

// g++ 12 refuses an initializer list in a co_await expression at compile time ("array used as
// initializer"), so those shapes are built by other compilers only.
#if defined(__clang__) || !defined(__GNUC__) || __GNUC__ != 12
QCoro::Task<int> takeProbes(std::vector<Probe> probes) {
    auto wait = pause();
    co_await std::move(wait);
    co_return static_cast<int>(probes.size());
}
#endif

QCoro::Task<int> takeText(QString text) {
    auto wait = pause();
    co_await std::move(wait);
    co_return static_cast<int>(text.size());
}

QCoro::Task<int> takeStdText(std::string text) {
    auto wait = pause();
    co_await std::move(wait);
    co_return static_cast<int>(text.size());
}

#if defined(__clang__) || !defined(__GNUC__) || __GNUC__ != 12
QCoro::Task<int> takeTexts(QStringList texts) {
    auto wait = pause();
    co_await std::move(wait);
    co_return static_cast<int>(texts.size());
}
#endif

// An options record of the kind the services take, handed over by value.
struct Options {
    Probe probe;
    QString text;
    std::function<int()> read;
};

QCoro::Task<int> takeOptions(Options options) {
    auto wait = pause();
    co_await std::move(wait);
    const int read = options.read ? options.read() : 1;
    co_return options.probe.value == 1 && options.text.size() == 40 && read == 1 ? 1 : 0;
}

QCoro::Task<int> takeNumber(int n) {
    auto wait = pause();
    co_await std::move(wait);
    co_return n;
}

// ---- the shapes: each answers what it awaited ------------------------------------------------

QCoro::Task<int> namedTaskWithCapturingLambda() {
    Probe probe;
    auto task = callLater([probe] { return probe.value; });
    const int v = co_await std::move(task);
    co_return v;
}

QCoro::Task<int> capturingLambda() {
    Probe probe;
    const int v = co_await callLater([probe] { return probe.value; });
    co_return v;
}

QCoro::Task<int> capturingLambdaIntoFunction() {
    Probe probe;
    const int v = co_await callFunction([probe] { return probe.value; });
    co_return v;
}

QCoro::Task<int> capturingLambdaHandedOn() {
    Probe probe;
    const int v = co_await handOn([probe] { return probe.value; });
    co_return v;
}

QCoro::Task<int> capturingLambdaInCoReturn() {
    Probe probe;
    co_return co_await callLater([probe] { return probe.value; });
}

QCoro::Task<int> namedLambdaByName() {
    Probe probe;
    auto f = [probe] { return probe.value; };
    const int v = co_await callLater(f);
    co_return v;
}

QCoro::Task<int> captureLessLambda() {
    const int v = co_await callLater([] { return 1; });
    co_return v;
}

QCoro::Task<int> objectArgument() {
    const int v = co_await takeProbe(Probe{});
    co_return v;
}

QCoro::Task<int> objectBoundToReference() {
    const int v = co_await takeRef(Probe{});
    co_return v;
}

QCoro::Task<int> objectMemberArgument() {
    const int v = co_await takeNumber(Probe{}.value);
    co_return v;
}

#if defined(__clang__) || !defined(__GNUC__) || __GNUC__ != 12
QCoro::Task<int> initializerListOfObjects() {
    const int v = co_await takeProbes({Probe{}, Probe{}});
    co_return v == 2 ? 1 : 0;
}
#define TESSALY_OBJECT_LISTS 1
#endif

QCoro::Task<int> textArgument() {
    const int v = co_await takeText(QString(40, u'x'));
    co_return v == 40 ? 1 : 0;
}

QCoro::Task<int> stdTextArgument() {
    const int v = co_await takeStdText(std::string(40, 'x'));
    co_return v == 40 ? 1 : 0;
}

#ifdef TESSALY_OBJECT_LISTS
QCoro::Task<int> initializerListOfTexts() {
    const int v = co_await takeTexts({QString(40, u'x'), QString(40, u'y')});
    co_return v == 2 ? 1 : 0;
}
#endif

QCoro::Task<int> namedAggregateArgument() {
    const int v = co_await takeOptions(Options{.probe = Probe{}, .text = QString(40, u'x')});
    co_return v;
}

QCoro::Task<int> bracedAggregateArgument() {
    const int v = co_await takeOptions({.probe = Probe{}, .text = QString(40, u'x')});
    co_return v;
}

QCoro::Task<int> aggregateHoldingANamedLambda() {
    Probe probe;
    auto read = [probe] { return probe.value; };
    const int v = co_await takeOptions({.text = QString(40, u'x'), .read = read});
    co_return v;
}

QCoro::Task<int> namedAggregate() {
    Options options{.probe = Probe{}, .text = QString(40, u'x')};
    const int v = co_await takeOptions(std::move(options));
    co_return v;
}

struct Shape {
    const char* name;
    QCoro::Task<int> (*run)();
    bool allowed; // by the coroutine rule
};

const Shape kShapes[] = {
    {"named task holding a lambda with captures", namedTaskWithCapturingLambda, true},
    {"lambda with captures", capturingLambda, false},
    {"lambda with captures into a std::function", capturingLambdaIntoFunction, false},
    {"lambda with captures through a plain function", capturingLambdaHandedOn, false},
    {"lambda with captures in co_return", capturingLambdaInCoReturn, false},
    {"named lambda passed by copy", namedLambdaByName, true},
    {"lambda without captures", captureLessLambda, true},
    {"temporary object argument", objectArgument, true},
    {"temporary bound to a const reference", objectBoundToReference, true},
    {"member of a temporary", objectMemberArgument, true},
#ifdef TESSALY_OBJECT_LISTS
    {"initializer list of objects", initializerListOfObjects, true},
#endif
    {"temporary QString argument", textArgument, true},
    {"aggregate named by its type", namedAggregateArgument, false},
    {"braced aggregate with designators", bracedAggregateArgument, false},
    {"braced aggregate holding a named lambda", aggregateHoldingANamedLambda, false},
    {"named aggregate moved in", namedAggregate, true},
    {"temporary std::string argument", stdTextArgument, true},
#ifdef TESSALY_OBJECT_LISTS
    {"initializer list of QStrings", initializerListOfTexts, true},
#endif
};

QCoro::Task<void> drive(const Shape& shape, int& result, bool& done, QEventLoop& loop) {
    auto run = shape.run();
    result = co_await std::move(run);
    done = true;
    loop.quit();
}

// In the child: 0 when the shape is sound, 1 when its counts or value are wrong.
int runShape(const Shape& shape, int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int result = 0;
    bool done = false;
    {
        QEventLoop loop;
        auto driving = drive(shape, result, done, loop);
        if (!done) {
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    } // every frame of the shape is gone here
    const bool sound = done && result == 1 && counts.made == counts.destroyed &&
                       counts.strays == 0 && alive().empty();
    if (!sound)
        std::printf("      made %d, destroyed %d, destroyed again %d, value %d%s\n", counts.made,
                    counts.destroyed, counts.strays, result, done ? "" : ", never finished");
    std::fflush(stdout);
    return sound ? 0 : 1;
}

// In the parent: whether the shape ran soundly in its child.
bool sound(const Shape& shape, int argc, char** argv) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        _exit(runShape(shape, argc, argv));
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        std::printf("      crashed (signal %d)\n", WTERMSIG(status));
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool forbiddenOnly = argc > 1 && std::strcmp(argv[1], "--forbidden") == 0;
    int failures = 0;
    for (const bool suspending : {true, false}) {
        suspends = suspending;
        std::printf("awaited task %s:\n", suspending ? "suspends" : "is done at once");
        for (const Shape& shape : kShapes) {
            if (forbiddenOnly && shape.allowed)
                continue;
            std::printf("  %-48s %s\n", shape.name, shape.allowed ? "(allowed)" : "(forbidden)");
            const bool ok = sound(shape, argc, argv);
            std::printf("      %s\n", ok ? "sound" : "FAULT");
            if (!ok && (forbiddenOnly || shape.allowed))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
