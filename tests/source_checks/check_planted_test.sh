#!/usr/bin/env bash
# Plants what scripts/check-globals, check-layers, check-outbox and check-records reject in a
# scratch tree: each planted form fails its check and names the planted file; the clean scratch
# tree passes.
set -uo pipefail
scripts="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fresh() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/scripts" "$scratch/tree/app/main" "$scratch/tree/app/feature" \
    "$scratch/tree/app/core"
  cp "$scripts/check-globals" "$scripts/check-layers" "$scripts/check-outbox" \
    "$scripts/check-records" "$scratch/tree/scripts/"
  printf '%s\n' '# none listed' > "$scratch/tree/scripts/record-headers.txt"
  printf '%s\n' '# path name' 'app/core/settings.h setOverride' 'set-by-root  Settings::setOverride' \
    > "$scratch/tree/scripts/static-slots.txt"
  printf '%s\n' 'app/core 1 logic' 'app/feature 2 logic' 'app/main 3 ui' > "$scratch/tree/scripts/layers.txt"
  printf '%s\n' 'struct Settings {' '    static void setOverride(int value);' '};' \
    > "$scratch/tree/app/core/settings.h"
  printf '%s\n' '#include "app/core/settings.h"' 'void start() { Settings::setOverride(1); }' \
    > "$scratch/tree/app/main/entry.cpp"
  printf '%s\n' '#include "app/core/settings.h"' 'int lesson() { return 1; }' \
    > "$scratch/tree/app/feature/lesson.cpp"
  git -C "$scratch/tree" init -q && git -C "$scratch/tree" add -A
}

# expect <what> <check> <0 when it passes, 1 when it must fail naming the file> <file>
expect() {
  local what="$1" check="$2" fails="$3" file="$4" out rc
  git -C "$scratch/tree" add -A
  out="$(cd "$scratch/tree" && "scripts/$check" 2>&1)"
  rc=$?
  if [ "$fails" -eq 0 ] && [ "$rc" -ne 0 ]; then
    echo "FAIL: $what: rejected"; echo "$out"; failures=$((failures + 1))
  elif [ "$fails" -ne 0 ] && { [ "$rc" -eq 0 ] || ! grep -qF -- "$file" <<<"$out"; }; then
    echo "FAIL: $what: not rejected"; echo "$out"; failures=$((failures + 1))
  fi
}

for check in check-globals check-layers check-outbox check-records; do
  fresh
  expect "the clean tree under $check" "$check" 0 ""
done

fresh
printf '%s\n' 'class Clock {' 'public:' '    static Clock& instance();' '};' > "$scratch/tree/app/feature/clock.h"
expect "a static accessor nobody listed" check-globals 1 "app/feature/clock.h"

fresh
printf '%s\n' '#include <functional>' 'std::function<void()>& hook() {' \
  '    static std::function<void()> h;' '    return h;' '}' > "$scratch/tree/app/feature/hook.cpp"
expect "a function-local static handler" check-globals 1 "app/feature/hook.cpp"

fresh
printf '%s\n' '#include <QCache>' 'QImage picture(const QString& key) {' \
  '    static QCache<QString, QImage> kept(16 * 1024);' '    return {};' '}' \
  > "$scratch/tree/app/feature/pictures.cpp"
expect "a function-local cache built with a size" check-globals 1 "app/feature/pictures.cpp"

fresh
printf '%s\n' 'bool& listMissing() {' '    static bool missing = false;' '    return missing;' '}' \
  'int next() {' '    static int counter = 0;' '    return ++counter;' '}' > "$scratch/tree/app/feature/flags.cpp"
expect "a function-local static bool or int" check-globals 1 "app/feature/flags.cpp"

fresh
printf '%s\n' '#pragma once' 'inline std::function<void()>& hook() {' '    static std::function<void()> h;' \
  '    return h;' '}' 'inline std::shared_ptr<Clock> shared;' > "$scratch/tree/app/feature/hook.h"
expect "a holder in a header" check-globals 1 "app/feature/hook.h"

fresh
printf '%s\n' 'class Runtime {' 'public:' '    static std::shared_ptr<Manager> sharedManager();' \
  '    static void bind(std::shared_ptr<Manager> manager);' '};' > "$scratch/tree/app/feature/runtime.h"
expect "accessors named bind and shared..." check-globals 1 "app/feature/runtime.h"

fresh
printf '%s\n' 'class Reader {' 'public:' '    static Reader immediate(std::function<std::optional<QString>()> read) {' \
  '        return Reader(std::move(read));' '    }' '    static std::optional<int> parseCurrent(const QString& text, std::optional<int> max = {});' \
  '};' 'int twice(int x) {' '    static constexpr int kFactor = 2;' '    return x * kFactor;' '}' > "$scratch/tree/app/feature/reader.h"
expect "static functions and constants in a header" check-globals 0 ""

# Slots outside classes and functions, and the static forms a line of their own may hide.
# Each row: what it is, then the planted file's text.
namespace_slots=(
  "a namespace-scope bool" $'namespace tessaly {\nbool gFlag = false;\n}'
  "an object in an anonymous namespace" $'namespace { std::shared_ptr<Clock> g; }'
  "objects built with arguments or braces" $'namespace {\nQString gName(QStringLiteral("x"));\nQTimer* gTimer{nullptr};\n}'
  "an inline object in a header" $'#pragma once\nnamespace a::b {\ninline QHash<QString, const Row*> gRows;\n}'
  "a function-local static auto" $'int next() {\n    static auto counter = start();\n    return ++counter;\n}'
  "a thread_local" $'namespace {\nthread_local int depth = 0;\n}'
)
for ((i = 0; i < ${#namespace_slots[@]}; i += 2)); do
  fresh
  printf '%s\n' "${namespace_slots[i + 1]}" > "$scratch/tree/app/feature/slots.cpp"
  expect "${namespace_slots[i]}" check-globals 1 "app/feature/slots.cpp:"
done

fresh
cat > "$scratch/tree/app/feature/plain.cpp" <<'CPP'
namespace {
constexpr int kFactor = 2;
const QString kName = QStringLiteral("a");
const char* const kNames[] = {"a", "b"};
const auto kTwice = [](int a) { return a * 2; };
using Rows = QList<Row>;
struct Row { int a = 0; QString b; };
enum class Kind { A, B };
extern int gElsewhere;
QString helper(const QString& a, int b = 3, QColor c = QColor::fromRgba(0xff));
void run(std::function<void()> done = {});
bool operator==(const Row& a, const Row& b) { return a.a == b.a; }
template <typename T = int> T pick(T a) { return a; }
Q_DECLARE_METATYPE(Row)
auto later() -> std::vector<int> { return {}; }
} // namespace
Lesson::Lesson(int a) : a_{a}, b_(a) { int x = 0; }
CPP
expect "constants, declarations and functions at namespace scope" check-globals 0 ""

fresh
printf '%s\n' 'struct Settings {' '    static void setOverride(int value);' '};' \
  'struct Other {' '    static void setOverride(int value);' '};' > "$scratch/tree/app/core/settings.h"
expect "a second slot of a listed name in the same file" check-globals 1 "app/core/settings.h:5:"

fresh
printf '%s\n' '#include "app/core/settings.h"' 'void later() { Settings::setOverride(2); }' \
  > "$scratch/tree/app/feature/lesson.cpp"
expect "a root setter called by a feature" check-globals 1 "app/feature/lesson.cpp"

fresh
printf '%s\n' 'app/feature/lesson.cpp 1 logic' >> "$scratch/tree/scripts/layers.txt"
expect "a file named in the layer table" check-layers 1 "app/feature/lesson.cpp"

fresh
printf '%s\n' '#include "app/feature/lesson.h"' > "$scratch/tree/app/core/low.cpp"
printf '%s\n' 'int lesson();' > "$scratch/tree/app/feature/lesson.h"
expect "an include of a higher layer" check-layers 1 "app/core/low.cpp"

fresh
printf '%s\n' 'const char* sql = "INSERT INTO sync_queue (id) "' '                  "VALUES (?)";' \
  > "$scratch/tree/app/feature/queue.cpp"
expect "an outbox insert outside the outbox" check-outbox 1 "app/feature/queue.cpp"

fresh
printf '%s\n' 'void stage(WriteTx& tx, const QVariantMap& row) {' \
  '    const auto table = QStringLiteral("sync_queue");' '    tx.insert(table, row);' '}' \
  > "$scratch/tree/app/feature/queue.cpp"
expect "an outbox insert through a variable holding the table" check-outbox 1 "app/feature/queue.cpp"

fresh
printf '%s\n' 'void drop(WriteTx& tx) {' '    const QString queue{QStringLiteral("sync_queue")};' \
  '    tx.exec(QStringLiteral("DELETE FROM ") + queue);' '}' > "$scratch/tree/app/feature/queue.cpp"
expect "an outbox delete built from a variable holding the table" check-outbox 1 "app/feature/queue.cpp"

# The table's name split over literals, adjacent or added.
split_names=(
  "an outbox insert into a name of adjacent literals" $'void f(WriteTx& tx) {\n    tx.exec(QStringLiteral("INSERT INTO sync_" "queue (id) VALUES (?)"), {1});\n}'
  "an outbox insert into a name of added literals" $'void f(WriteTx& tx, const QVariantMap& row) {\n    tx.insert(QStringLiteral("sync_") + "queue", row);\n}'
  "an outbox delete through a variable of added literals" $'void f(WriteTx& tx) {\n    const QString table = QStringLiteral("sync_") + QLatin1String("queue");\n    tx.exec(QStringLiteral("DELETE FROM ") + table);\n}'
  "an outbox insert into a Latin-1 name" $'void f(WriteTx& tx, const QVariantMap& row) {\n    tx.insert(QLatin1String("sync_queue"), row);\n}'
  "an outbox insert into a string literal of the _s form" $'void f(WriteTx& tx, const QVariantMap& row) {\n    tx.insert(u"sync_queue"_s, row);\n}'
  "an outbox insert through a variable of the _s form" $'void f(WriteTx& tx, const QVariantMap& row) {\n    const auto table = u"sync_queue"_s;\n    tx.insert(table, row);\n}'
  "an outbox insert into a name of added _s literals" $'void f(WriteTx& tx, const QVariantMap& row) {\n    tx.insert(u"sync_"_s + u"queue"_s, row);\n}'
)
for ((i = 0; i < ${#split_names[@]}; i += 2)); do
  fresh
  printf '%s\n' "${split_names[i + 1]}" > "$scratch/tree/app/feature/queue.cpp"
  expect "${split_names[i]}" check-outbox 1 "app/feature/queue.cpp"
done

fresh
printf '%s\n' 'bool pending(ReadTx& tx) {' '    const auto table = QStringLiteral("sync_queue");' \
  '    return tableExists(tx, table) && tx.count(QStringLiteral("SELECT * FROM ") + table) > 0;' '}' \
  > "$scratch/tree/app/feature/queue.cpp"
expect "a read of the outbox through a variable" check-outbox 0 ""

# A feature header the ui side (app/main here) includes hands records, not Json or maps.
# Each row: what it is, 1 when the check must fail, the list file, then the header's text.
records=(
  "a public Json member" 1 "" $'struct Lesson {\n    Json raw;\n};'
  "a map in a public signature" 1 "" $'class LessonStore {\npublic:\n    QList<QVariantMap> rows() const;\n};'
  "a list in a signal" 1 "" $'class Lessons : public QObject {\n    Q_OBJECT\nQ_SIGNALS:\n    void changed(QVariantList rows);\n};'
  "untyped names in comments, literals and private sections only" 0 "" $'// The Json of a lesson.
class Lesson {
    Json first_;
public:
    QString title() const { return QStringLiteral("QVariantMap"); }
private:
    QVariantMap row_;
    struct Raw { Json raw; };
};'
  "a listed header that still breaks the rule" 0 "app/features/f/lesson.h 1" $'Json lessonJson();'
  "a listed header that was mended" 1 "app/features/f/lesson.h 1" $'QString lessonTitle();'
  "a listed header that grew past its figure" 1 "app/features/f/lesson.h 1" $'Json lessonJson();\nQVariantMap lessonRow();'
  "a listed header whose figure fell" 1 "app/features/f/lesson.h 2" $'Json lessonJson();'
  "a listed header without its figure" 1 "app/features/f/lesson.h" $'Json lessonJson();'
  "a friend declared in a private section" 1 "" $'class Lesson {\n    friend Lesson readLesson(const Json& row);\n    QString title_;\n};'
  "a friend template declared in a class" 1 "" $'class Lesson {\n    template <class T>\n    friend T lessonAs(const QVariantHash& row);\n};'
  "a QJsonObject in a signature" 1 "" $'QJsonObject lessonObject();'
  "a QJsonValue member" 1 "" $'struct Lesson {\n    QJsonValue raw;\n};'
  "a QJsonArray in a signal" 1 "" $'class Lessons : public QObject {\n    Q_OBJECT\nQ_SIGNALS:\n    void changed(const QJsonArray& rows);\n};'
  "a QVariantHash in a signature" 1 "" $'void saveLesson(const QVariantHash& row);'
  "an nlohmann::json in a signature" 1 "" $'nlohmann::json lessonJson();\nnlohmann :: ordered_json lessonBody();'
  "an alias declared in a private section" 1 "" $'class LessonStore {\n    using Row = QVariantMap;\npublic:\n    Row row() const;\n};'
  "an alias of an alias" 1 "" $'using Row = QJsonObject;\ntypedef QList<Row> Rows;\nRows lessonRows();'
  "a macro of an untyped name" 1 "" $'#define LESSON_ROW(x) QVariantHash\nLESSON_ROW(1) lessonRow();'
  "an alias declared with no public use" 0 "" $'class LessonStore {\n    using Row = QVariantMap;\n    Row row_;\npublic:\n    int count() const;\n};'
)
for ((i = 0; i < ${#records[@]}; i += 4)); do
  fresh
  mkdir -p "$scratch/tree/app/features/f"
  printf '%s\n' '#pragma once' "${records[i + 3]}" > "$scratch/tree/app/features/f/lesson.h"
  printf '%s\n' '#include "app/features/f/lesson.h"' >> "$scratch/tree/app/main/entry.cpp"
  [ -n "${records[i + 2]}" ] && printf '%s\n' "${records[i + 2]}" >> "$scratch/tree/scripts/record-headers.txt"
  expect "${records[i]}" check-records "${records[i + 1]}" "app/features/f/lesson.h"
done

fresh
mkdir -p "$scratch/tree/app/features/f"
printf '%s\n' '#pragma once' 'Json lessonJson();' > "$scratch/tree/app/features/f/lesson.h"
expect "a header the ui side does not include" check-records 0 ""
printf '%s\n' '#include <app/features/f/lesson.h>' >> "$scratch/tree/app/main/entry.cpp"
expect "a header the ui side includes in angle brackets" check-records 1 "app/features/f/lesson.h"
listed="$(cd "$scratch/tree" && scripts/check-records --list)"
grep -qx "app/features/f/lesson.h 1" <<<"$listed" ||
  { echo "FAIL: check-records --list: the offending header is not listed"; echo "$listed"; failures=$((failures + 1)); }

# An alias counts where the header sees it: through a header it includes, not from elsewhere.
fresh
mkdir -p "$scratch/tree/app/features/f"
printf '%s\n' '#pragma once' 'using LessonRows = QList<QVariantMap>;' > "$scratch/tree/app/core/rows.h"
printf '%s\n' '#pragma once' 'struct LessonRows { int count = 0; };' 'LessonRows lessonRows();' \
  > "$scratch/tree/app/features/f/lesson.h"
printf '%s\n' '#include "app/features/f/lesson.h"' >> "$scratch/tree/app/main/entry.cpp"
expect "a name an alias elsewhere also declares" check-records 0 ""
printf '%s\n' '#pragma once' '#include "../../core/rows.h"' 'LessonRows lessonRows();' \
  > "$scratch/tree/app/features/f/lesson.h"
expect "an alias of an included header" check-records 1 "app/features/f/lesson.h:3: LessonRows"

# --lower lowers a figure that fell and drops a mended header, and never raises one.
fresh
mkdir -p "$scratch/tree/app/features/f"
printf '%s\n' '#pragma once' 'Json lessonJson();' > "$scratch/tree/app/features/f/lesson.h"
printf '%s\n' '#pragma once' 'Json stepJson();' 'QVariantMap stepRow();' > "$scratch/tree/app/features/f/step.h"
printf '%s\n' '#include "app/features/f/lesson.h"' '#include "app/features/f/step.h"' \
  >> "$scratch/tree/app/main/entry.cpp"
printf '%s\n' 'app/features/f/gone.h 4' 'app/features/f/lesson.h 3' 'app/features/f/step.h 1' \
  >> "$scratch/tree/scripts/record-headers.txt"
(cd "$scratch/tree" && scripts/check-records --lower >/dev/null)
lowered="$(cat "$scratch/tree/scripts/record-headers.txt")"
[ "$lowered" = "$(printf '%s\n' '# none listed' 'app/features/f/lesson.h 1' 'app/features/f/step.h 1')" ] ||
  { echo "FAIL: check-records --lower"; echo "$lowered"; failures=$((failures + 1)); }
expect "a figure --lower does not raise" check-records 1 "app/features/f/step.h: 2 untyped names, 1 allowed"

# A whole number from JSON is read through json::asWhole, never taken as signed after only
# is_number_integer(), which an unsigned value passes too. Each row: what it is, 1 when the
# check must fail, the file, then its text.
wholes=(
  "a signed number taken after only is_number_integer" 1 "app/feature/stars.cpp" $'qint64 stars(const Json& v) {\n    if (v.is_number_integer())\n        return v.get<qint64>();\n    return 0;\n}'
  "an int taken in the same condition" 1 "app/feature/stars.cpp" $'bool one(const Json& v) { return v.is_number_integer() && v.get<int>() == 1; }'
  "a long long taken in a dev back-end" 1 "tools/dev_backend/shop.cpp" $'long long price(const Json& v) {\n    return v.is_number_integer()\n               ? v.template get<long long>()\n               : 0;\n}'
  "the strict reader" 0 "app/feature/stars.cpp" $'qint64 stars(const Json& v) {\n    if (v.is_number_integer())\n        return json::asWhole<qint64>(v).value_or(0);\n    return 0;\n}'
  "an unsigned number taken after the question" 0 "app/feature/stars.cpp" $'QString text(const Json& v) {\n    if (v.is_number_integer())\n        return QString::number(v.get<quint64>());\n    return {};\n}'
  "a question and a get in comments only" 0 "app/feature/stars.cpp" $'// is_number_integer() then get<qint64>() wraps\nint none();'
  "the reader itself" 0 "app/core/json.h" $'inline qint64 raw(const Json& v) { return v.is_number_integer() ? v.get<qint64>() : 0; }'
)
for ((i = 0; i < ${#wholes[@]}; i += 4)); do
  fresh
  mkdir -p "$scratch/tree/tools/dev_backend"
  printf '%s\n' "${wholes[i + 3]}" > "$scratch/tree/${wholes[i + 2]}"
  expect "${wholes[i]}" check-records "${wholes[i + 1]}" "${wholes[i + 2]}"
done

[ "$failures" -eq 0 ] && echo "all planted forms rejected, clean trees pass"
exit "$failures"
