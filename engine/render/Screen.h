#pragma once

namespace Kestrune::Engine {

/// Size of the screen picture in pixels: the headless surface, or the letterboxed
/// 9:16 area of the window. Without a renderer it reports the default 540 × 960.
class Screen {
public:
    static int width();
    static int height();
};

} // namespace Kestrune::Engine
