#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Kestrune::Engine {

/// The packaged DejaVu Sans faces (assets/fonts), opened once per pixel size and
/// weight. Main thread only.
class Fonts {
public:
    /// The font at that size; null when SDL2_ttf cannot start or the file is
    /// missing (logged once per file).
    static TTF_Font* Get(int pixelSize, bool bold);
    /// Closes every font and SDL2_ttf (the last render system going away).
    static void CloseAll();
    static std::string FilePath(bool bold);
};

} // namespace Kestrune::Engine
