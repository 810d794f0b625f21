#pragma once
#include <string>

namespace Kestrune::Engine {

/// Tells a player who started the game from a desktop, with no terminal to read,
/// why it will not start: a plain message window that waits for OK. Returns at once
/// where no window can be shown (no display, a page).
void ShowErrorBox(const std::string& title, const std::string& text);

} // namespace Kestrune::Engine
