#pragma once

#include "app/screens/quandra/hangman_screen.h"

#include <memory>

namespace tessaly::app {

// The word game's services over the process-wide database, arcade cloud and audio services and
// preferences.
std::shared_ptr<const screens::HangmanServices> hangmanServices();

} // namespace tessaly::app
