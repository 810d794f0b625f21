#pragma once
#include <string>

namespace Kestrune::Engine {
class Camera;
}

namespace Kestrune::Util {

/// Saves what a camera sees as a square PNG file.
class ScreenShotUtil {
public:
    /// What is done to a captured image before it is saved; SaveScene picks it
    /// by the output size.
    enum class EOutputPostProcessing { None = 0, ChangeScale = 1 };

    /// Renders `camera` into an `outputSize` × `outputSize` picture (or takes the
    /// picture of the target texture it already has, without rendering) and writes
    /// it as PNG to `folder` + "/" + `fileName`, creating the folder and adding
    /// ".png" to a name without it. Pictures below 1024 pixels are resampled once
    /// bilinearly onto their own size. Afterwards the camera has no target texture.
    /// Misuse (no folder, file name or camera, a size below 1) and a host without a
    /// renderer log one error line and write nothing.
    static void SaveScene(const std::string& folder, const std::string& fileName, Engine::Camera* camera,
                          int outputSize);

    /// The post-processing SaveScene applies to a picture of that size.
    static EOutputPostProcessing PostProcessingFor(int outputSize);
};

} // namespace Kestrune::Util
