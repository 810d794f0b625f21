/*
 * Polls the parent zone each frame and changes the label's text, colour and scale only when the
 * amount or the aimed flag differs from what was last applied, while the glow's alpha is rewritten
 * on every Update. Awake has to run first, as Update uses the text renderer it adds.
 */
#include "game/ZoneLabel.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/BuffManager.h"
#include "game/Palette.h"

#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

void ZoneLabel::Awake() {
    _text = gameObject()->AddComponent<TextRenderer>();
    _text->SetFontSize(26);
    _text->SetBold(true);
    _text->SetColor(Palette::Background);
    _text->SetSortingOrder(3);
    // The zone's pixels are reference pixels; the text's are too.
    _text->SetPixelsPerUnit(1.f);
}

void ZoneLabel::Update() {
    GameObject* zone = gameObject()->parent();
    auto* buff = zone ? zone->GetComponent<BuffBasic>() : nullptr;
    if (buff && buff->amount != _shown) {
        _shown = buff->amount;
        _text->SetText("x" + std::to_string(_shown));
    }
    _t += Time::deltaTime();
    if (aimed != _shownAimed) {
        _shownAimed = aimed;
        _text->SetColor(aimed ? Palette::Accent : Palette::Background);
        const float k = aimed ? 1.35f : 1.f;
        transform().localScale = Vector3{k, k, 1.f};
    }
    if (GameObject* glow = zone ? zone->Find("Glow") : nullptr) {
        if (auto* r = glow->GetComponent<SpriteRenderer>()) {
            Color c = r->color();
            // The sine is brought to 0..1 first, so alpha swings between 0.35 and 0.6, roughly
            // once a second.
            c.a = 0.35f + 0.25f * (0.5f + 0.5f * std::sin(_t * 6.f));
            r->SetColor(c);
        }
    }
}

} // namespace Kestrune::Game
