// links: kestrune_engine
// Headless frame rendering at 1080 x 1920: 500 sprites (pins, balls, rotated
// blocks, glows) and 20 texts (UI and world), two of which change every frame like
// a HUD counter. Goal: under 8 ms per frame.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Kestrune::Engine;

namespace {

// Plain pointers to the objects the timed loop changes; Scene frees nothing, so they hold only
// while the host that was current during Build lives.
struct Scene {
    std::vector<Text*> counters;
    std::vector<GameObject*> spinning;
};

// Needs a live Host, since CreateGameObject is given no world. Fills the scene with camera,
// sprites, canvas labels and world texts, and returns just the parts that change per frame.
Scene Build(int rotatedPercent) {
    Scene scene;
    GameObject* cam = CreateGameObject("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->SetOrthographicSize(9.6f);
    const char* kinds[] = {GeneratedSprites::Circle, GeneratedSprites::Ring, GeneratedSprites::Square,
                           GeneratedSprites::Glow};
    for (int i = 0; i < 500; ++i) {
        GameObject* o = CreateGameObject("Sprite");
        o->transform.localPosition = {Random::Range(-5.f, 5.f), Random::Range(-9.f, 9.f), 0.f};
        // Every tenth sprite is large, 50 in all. Multiples of ten are even, so i % 4 below gives
        // them only Circle or Square: i = 10 picks Square, i = 20 Circle.
        const float size = i % 10 == 0 ? 1.5f : Random::Range(0.3f, 0.6f);
        o->transform.localScale = {size, size, 1.f};
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->SetSprite(GeneratedSprites::Get(kinds[i % 4]));
        sr->SetColor(Color{Random::Range(0.3f, 1.f), Random::Range(0.3f, 1.f), Random::Range(0.3f, 1.f), 1.f});
        // Three orders against four kinds, so each kind is spread over all the orders.
        sr->SetSortingOrder(i % 3);
        // Drawn per sprite, so the share is approximate: 20 turns about 100 of the 500, while 0
        // turns none.
        if (Random::Range(0, 100) < rotatedPercent) {
            o->transform.localRotation = Random::Range(0.f, 360.f);
            scene.spinning.push_back(o);
        }
    }
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 10; ++i) {
        GameObject* o = CreateGameObject("Label", canvas);
        // Steps of 120 with a height of 80 leave 40 between labels: y runs from -60 to -1140.
        RectTransform::Of(o)->Place({0.5f, 1.f}, {900.f, 80.f}, {0.f, -60.f - 120.f * static_cast<float>(i)});
        if (i % 2 == 0) o->AddComponent<Image>()->SetColor(Color{0.f, 0.f, 0.f, 0.3f});
        auto* t = o->AddComponent<Text>();
        t->SetFontSize(48);
        t->SetText("Label number " + std::to_string(i));
        if (i < 2) scene.counters.push_back(t);
    }
    for (int i = 0; i < 10; ++i) {
        GameObject* o = CreateGameObject("+1");
        o->transform.localPosition = {Random::Range(-4.f, 4.f), Random::Range(-8.f, 8.f), 0.f};
        auto* t = o->AddComponent<TextRenderer>();
        t->SetText("+1");
        t->SetColor(Color{1.f, 1.f, 1.f, 0.7f});
    }
    return scene;
}

void Frame(benchmark::State& state) {
    Log::SetMuted(true);
    Host host(HostConfig{});
    RenderConfig rc;
    rc.width = 1080;
    rc.height = 1920;
    RenderSystem render(rc);
    host.AddSystem(&render);
    Scene scene = Build(static_cast<int>(state.range(0)));
    // One full host frame before timing, so first-frame work stays out of the result.
    host.RunFrame();
    long long n = 0;
    for (auto _ : state) {
        ++n;
        // n grows on each iteration, so both labels get a new string every time and their text
        // can't be reused from the frame before.
        for (Text* t : scene.counters) t->SetText(std::to_string(n));
        for (GameObject* o : scene.spinning) o->transform.localRotation += 3.f;
        // Draws directly instead of through RunFrame, so the rest of the host's frame isn't
        // measured; the text and rotation changes above are.
        render.DrawFrame();
    }
    Log::SetMuted(false);
}

} // namespace

// The argument is the share of sprites (percent) that are rotated and keep turning.
BENCHMARK(Frame)->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
