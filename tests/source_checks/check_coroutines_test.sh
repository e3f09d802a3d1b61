#!/usr/bin/env bash
# Plants each rejected form in a scratch tree and runs scripts/check-coroutines on it: every
# planted form fails the check with its own message, and the accepted forms pass it.
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/app"
cp "$check" "$scratch/scripts/check-coroutines"
failures=0

# expect <what> <message, empty when the check passes> <file text>
expect() {
  local what="$1" message="$2"
  printf '%s\n' "$3" > "$scratch/app/planted.cpp"
  local out rc
  out="$("$scratch/scripts/check-coroutines" 2>&1)"
  rc=$?
  if [ -z "$message" ]; then
    [ "$rc" -eq 0 ] || { echo "FAIL: $what: rejected"; echo "$out"; failures=$((failures + 1)); }
  elif [ "$rc" -eq 0 ] || ! grep -qF -- "$message" <<<"$out" || ! grep -qF "planted.cpp" <<<"$out"; then
    echo "FAIL: $what: not rejected with \"$message\""; echo "$out"; failures=$((failures + 1))
  fi
}

expect "co_return of a member" "co_return of a member" '
QCoro::Task<QString> Cache::name() { co_return name_; }'
expect "a call awaited in a condition" "a call awaited in a condition" '
QCoro::Task<void> f() { if (co_await vault.locked()) co_return; }'
expect "a call awaited inside a negated condition" "a call awaited in a condition" '
QCoro::Task<void> f() { if (!(co_await vault.unchanged(token))) co_return; }'
expect "a call awaited after another operand of a condition" "a call awaited in a condition" '
QCoro::Task<void> f() {
    while (ready() ||
           !(co_await vault.unchanged(token)))
        co_return;
}'
expect "a task-returning call dropped by a bare statement" "whose task is dropped" '
QCoro::Task<void> refreshInBackground(std::shared_ptr<Notifier> notifier);
void Providers::start() {
    refreshInBackground(notifier_);
}'
expect "a task-returning member call dropped" "whose task is dropped" '
class Device { public: async::OwnedTask heartbeat(bool quiet); };
void f(Device* device) {
    if (ready())
        device->heartbeat(true);
}'
expect "a task-returning call cast away" "whose task is dropped" '
QCoro::Task<void> refreshInBackground(std::shared_ptr<Notifier> notifier);
void Providers::start() {
    static_cast<void>(refreshInBackground(notifier_));
}'
expect "a task-returning call handed to std::ignore" "whose task is dropped" '
QCoro::Task<void> refreshInBackground(std::shared_ptr<Notifier> notifier);
void Providers::start() {
    std::ignore = refreshInBackground(notifier_);
}'
expect "a named task never awaited" "held in a name and never awaited" '
QCoro::Task<void> refreshInBackground(std::shared_ptr<Notifier> notifier);
void Providers::start() {
    auto refresh = refreshInBackground(notifier_);
    ready_ = true;
}'
expect "a task of a declared type never awaited" "held in a name and never awaited" '
void Providers::start() {
    QCoro::Task<std::optional<QString>> scope = resolveScope();
}'
expect "a task stored in a member and never awaited" "stored in a member or a container" '
QCoro::Task<void> load(int id);
class Page { std::optional<QCoro::Task<void>> pending_; void start(); };
void Page::start() {
    pending_ = load(1);
}'
expect "a task put in a container and never awaited" "stored in a member or a container" '
QCoro::Task<void> load(int id);
void Page::start() {
    std::vector<QCoro::Task<void>> runs;
    for (int id : ids_)
        runs.push_back(load(id));
}'
expect "a task put in a member container by key" "stored in a member or a container" '
QCoro::Task<void> load(int id);
void Page::start(int id) {
    running_[id] = load(id);
    running_.insert(id + 1, load(id + 1));
}'
expect "a task chosen by ?: and dropped" "whose task is dropped" '
QCoro::Task<void> load(int id);
QCoro::Task<void> reload();
void Page::start(bool ready) {
    ready ? load(1) : reload();
}'
expect "a task chosen by ?: held in a name never awaited" "held in a name and never awaited" '
QCoro::Task<void> load(int id);
QCoro::Task<void> reload();
void Page::start(bool ready) {
    auto next = ready ? load(1) : reload();
    done_ = true;
}'
expect "a task chosen by ?: stored in a member never awaited" "stored in a member or a container" '
QCoro::Task<void> load(int id);
QCoro::Task<void> reload();
void Page::start(bool ready) {
    this->next_ = ready ? load(1) : reload();
}'
expect "stored and chosen tasks that are awaited or handed on" "" '
QCoro::Task<void> load(int id);
QCoro::Task<void> reload();
QCoro::Task<void> Page::all(bool ready) {
    std::vector<QCoro::Task<void>> runs;
    for (int id : ids_)
        runs.push_back(load(id));
    for (auto& run : runs)
        co_await std::move(run);
    auto next = ready ? load(1) : reload();
    co_await std::move(next);
    const int n = ready ? count(1) : 2;
    pending_ = load(n);
}
void Page::later() { async::detach(QStringLiteral("page"), std::move(pending_)); }
void collect(std::vector<QCoro::Task<void>>& into) {
    into.push_back(load(1));
}'
# Names Qt or other declarations share are seen through the class that declares the task.
expect "a shared name dropped through its class" "whose task is dropped" '
class DBHelper {
public:
    static DBHelper& instance();
    QCoro::Task<void> open();
};
bool open();
void start() {
    DBHelper::instance().open();
}'
expect "a shared name dropped on a receiver of its class" "whose task is dropped" '
class DBHelper { public: QCoro::Task<void> open(); };
bool open();
void start(DBHelper& db) {
    db.open();
}'
expect "a shared name dropped inside its own class" "whose task is dropped" '
class Attribution {
public:
    void start();
    QCoro::Task<void> read();
};
bool read();
void Attribution::start() {
    read();
}'
expect "a timer signal awaited" "timeout signal awaited" '
QCoro::Task<void> f(QTimer* t) { co_await qCoro(t, &QTimer::timeout); }'
expect "a task dropped with Q_UNUSED" "dropped with Q_UNUSED" '
void Repo::start() {
    auto run = tick();
    Q_UNUSED(run); // runs on by itself
}'
expect "a hand-written OwnerGone catch" "catch of the owner going" '
async::OwnedTask Screen::load() {
    try {
        co_await std::move(task);
    } catch (const async::detail::OwnerGone&) {
        throw;
    } catch (...) {
    }
}'
expect "a lambda with captures in a co_await" "lambda with captures" '
QCoro::Task<void> f(Queue& q, QString slug) {
    co_await q.run([slug] { return push(slug); });
}'
expect "a lambda with captures in a co_await, wrapped" "lambda with captures" '
QCoro::Task<int> f(DBHelper& db, QString slug) {
    const int n = co_await db.write(
        [&slug](db::WriteTx& tx) {
            tx.exec(QStringLiteral("DELETE FROM t WHERE slug = ?"), {slug});
            return 1;
        });
    co_return n;
}'
expect "a lambda with captures in co_return co_await" "lambda with captures" '
QCoro::Task<int> f(int x) { co_return co_await later([x]() mutable { return x; }); }'
expect "an aggregate with designators in a co_await" "aggregate with designators" '
QCoro::Task<int> f(Api& api, QString id) {
    co_return co_await api.fetch({.id = id, .retries = 2});
}'
expect "an aggregate with designators in a co_await, named by its type" "aggregate with designators" '
QCoro::Task<void> f(Api& api, QString id) {
    const auto page = co_await api.fetch(
        Request{.id = id,
                .retries = 2});
}'
expect "the accepted forms" "" '
// co_await q.run([slug] { return push(slug); }) is what the rule forbids.
QCoro::Task<int> f(Queue& q, QString slug, std::vector<Step>& steps, int i) {
    auto task = q.run([slug] { return push(slug); });
    const int n = co_await std::move(task);
    co_await later([] { return 1; });
    co_await steps[i]();
    co_await q.send(QStringLiteral("[x] y"), {slug, QString::number(n)});
    auto outer = q.run([slug]() -> QCoro::Task<int> {
        co_await q.send(slug);
        co_return 1;
    });
    co_await std::move(outer);
    Request request{.id = slug, .retries = 2};
    const bool same = co_await api.compare(n == 1, request.retries == 2);
    co_await api.fetch(std::move(request));
    co_return n;
}
QCoro::Task<void> refreshInBackground(std::shared_ptr<Notifier> notifier);
void ping(int times);
QCoro::Task<void> h(std::shared_ptr<Notifier> n, Vault& vault) {
    async::detach(QStringLiteral("refresh"), refreshInBackground(n));
    auto unchanged = vault.unchanged(token);
    if (!(co_await std::move(unchanged)))
        co_return;
    const bool same = co_await vault.unchanged(token);
    ping(2);
    // refreshInBackground(n); in a comment is no call.
}
class DBHelper { public: QCoro::Task<void> open(); };
void files(QFile& file, DBHelper& db) {
    file.open(QIODevice::ReadOnly);
    auto opening = db.open();
    async::detach(QStringLiteral("db"), std::move(opening));
}
void g(int keep) {
    Q_UNUSED(keep);
    const auto value = compute();
    Q_UNUSED(value);
}'

[ "$failures" -eq 0 ] && echo "check-coroutines: every planted form rejected, the accepted forms pass"
exit "$failures"
