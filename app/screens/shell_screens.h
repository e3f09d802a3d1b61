#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::screens {

// The name under which the plain message page is registered; options "message" and "title".
inline constexpr auto kMessagePage = "MessagePage";

// The name under which the page of a part not built yet is registered; options "route" (the
// route that was opened, if any) and "screen".
inline constexpr auto kNotBuiltPage = "NotBuiltPage";

// The shell's own screens.
void registerShellScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
