#include "framework/util/ScreenShotUtil.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/util/TextureScaleUtil.h"

#include <memory>
#include <string_view>

namespace Kestrune::Util {

using namespace Kestrune::Engine;

ScreenShotUtil::EOutputPostProcessing ScreenShotUtil::PostProcessingFor(int outputSize) {
    return outputSize < 1024 ? EOutputPostProcessing::ChangeScale : EOutputPostProcessing::None;
}

void ScreenShotUtil::SaveScene(const std::string& folder, const std::string& fileName, Camera* camera, int outputSize) {
    if (folder.empty()) {
        Log::Error("[ScreenShotUtil.SaveScene] 폴더 경로가 정상적이지 않습니다.");
        return;
    }
    if (!DirectoryExists(folder) && !CreateDirectories(folder)) {
        Log::Error("[ScreenShotUtil.SaveScene] 폴더를 만들지 못했습니다. " + folder);
        return;
    }
    std::string dir = folder;
    if (dir.back() == '/') dir.pop_back();

    if (fileName.empty()) {
        Log::Error("[ScreenShotUtil.SaveScene] 파일 이름이 지정되지 않았습니다.");
        return;
    }
    std::string name = fileName;
    if (name.find(".png") == std::string::npos) name += ".png";

    if (!camera || !camera->IsAlive()) {
        Log::Error("[ScreenShotUtil.SaveScene] 카메라가 지정되지 않았습니다.");
        return;
    }
    // A picture needs at least one pixel; nothing sensible is made of less.
    if (outputSize < 1) {
        Log::Error("[ScreenShotUtil.SaveScene] 출력 크기가 정상적이지 않습니다. " + std::to_string(outputSize));
        return;
    }

    // Without a renderer nothing can be drawn or read back: a blank file would be
    // saved and reported as the screen.
    if (!Renderer::Current()) {
        Log::Error("[ScreenShotUtil.SaveScene] 렌더러가 없어 화면을 저장할 수 없습니다.");
        return;
    }

    std::shared_ptr<RenderTexture> target = camera->targetTexture();
    if (!target) {
        target = std::make_shared<RenderTexture>(outputSize, outputSize, 0, RenderTextureFormat::ARGB32);
        target->wrapMode = TextureWrapMode::Clamp;
        target->filterMode = FilterMode::Bilinear;
        camera->SetTargetTexture(target);
        camera->Render();
    }
    RenderTexture::active = target.get();

    // A target of the camera's own that is smaller than the picture leaves the rest
    // transparent: the read never goes past the target's edge.
    Texture2D texture(outputSize, outputSize, TextureFormat::ARGB32, false);
    texture.wrapMode = TextureWrapMode::Clamp;
    texture.filterMode = FilterMode::Bilinear;
    texture.ReadPixels(Rect(0.f, 0.f, static_cast<float>(outputSize), static_cast<float>(outputSize)), 0, 0);
    texture.Apply();

    if (PostProcessingFor(outputSize) == EOutputPostProcessing::ChangeScale)
        TextureScaleUtil::ChangeScale(&texture, outputSize, outputSize, true);

    const std::string path = dir + "/" + name;
    const std::vector<std::uint8_t> png = texture.EncodeToPNG();
    const bool written =
        !png.empty() && WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));

    RenderTexture::active = nullptr;
    camera->SetTargetTexture(nullptr);

    // A picture that did not reach the disk has already said why; it is not reported saved.
    if (written) Log::Info("<color=#00ff55>화면 저장을 완료했습니다.</color>\n" + path);
}

} // namespace Kestrune::Util
