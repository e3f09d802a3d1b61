#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::screens {

// The name under which the plain message page is registered; options "message" and "title".
inline constexpr auto kMessagePage = "MessagePage";

// The shell's own screens.
void registerShellScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
