#!/usr/bin/env bash
# scripts/check-screens passes on the tree and on a planted tree whose screens are built only by
# their registration, and fails on one that builds a registered screen by hand.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check-screens"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

"$check" "$source_dir" >/dev/null

mkdir -p "$tree/app/feature" "$tree/app/main"
mkdir -p "$tree/app/ui"
cat >"$tree/app/ui/screen_builders.h" <<'CPP'
// A helper template that builds its argument: what it builds in a registration is registered.
template <class Screen, class... Args> QWidget* makeScreen(const ui::ScreenContext& c, Args&&... a) {
    return new Screen(c, std::forward<Args>(a)...);
}
CPP
cat >"$tree/app/feature/feature_screens.cpp" <<'CPP'
void registerFeatureScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("Shelf"), [](const ui::ScreenContext& c, const QVariantMap& o) {
        return makeScreen<feature::ShelfScreen>(c, o);
    });
    registry.add(QStringLiteral("Atlas"), &makeScreen<AtlasPage>);
    registry.add(QStringLiteral("RosterScreen"), [](const ui::ScreenContext& c, const QVariantMap&) {
        return new feature::RosterScreen(c);
    });
    registry.addPushedOnly(QStringLiteral("PickRouter"),
                           [](const ui::ScreenContext& c, const QVariantMap&) {
                               return new PickRouter(c);
                           });
    registry.add(QStringLiteral("Dashboard"), [](const ui::ScreenContext& c, const QVariantMap&) {
        return new StudentBoard(c);
    });
}

// Not a registration: a page nobody registered may still be built here.
void helper() { auto* w = new HelperPage(nullptr); }
CPP
cat >"$tree/app/main/composition.cpp" <<'CPP'
// A comment may say new RosterScreen( without building one.
void open() { auto* w = new HelperPage(nullptr); }
CPP
"$check" "$tree" >/dev/null || { echo "a clean planted tree failed the check" >&2; exit 1; }

cat >>"$tree/app/main/composition.cpp" <<'CPP'
void openRoster(Navigator* nav) {
    nav->push([] { return new feature::RosterScreen(context); });
}
void openPick(Navigator* nav) { nav->push([] { return new PickRouter(context); }); }
auto board = std::make_unique<StudentBoard>(context);
auto roster = std::make_unique<feature::RosterScreen>(context);
void openShelf() { auto* shelf = new ShelfScreen(context, {}); }
QWidget* atlas() { return makeScreen<AtlasPage>(context); }
CPP
if output="$("$check" "$tree" 2>&1)"; then
  echo "a registered screen built by hand passed the check" >&2
  exit 1
fi
for expected in "composition.cpp:4: RosterScreen" "composition.cpp:6: PickRouter" \
  "composition.cpp:7: StudentBoard" "composition.cpp:8: RosterScreen" \
  "composition.cpp:9: ShelfScreen" "composition.cpp:10: AtlasPage"; do
  grep -qF "$expected" <<<"$output" || { echo "missing \"$expected\" in: $output" >&2; exit 1; }
done
echo "check-screens: planted examples behave"
