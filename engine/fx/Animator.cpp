/*
 * Plays keyframed clips on an object and puts the object back afterwards. SetTrigger only records
 * a request; the next Advance turns it into a running clip through Begin, which captures the rest
 * pose. Later Advance calls sample the clip and Apply the pose until Finish writes the rest pose
 * back. The captured rest values mean something only while _playing is set. Position and
 * SetPosition choose the same field, so a rest position returns to where it was read.
 */
#include "engine/fx/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
Vector3 Blend(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
} // namespace

// Takes the largest time rather than the last key's, so it also holds for keys that never went
// through SetClip's sort.
float AnimationClip::length() const {
    float end = 0.f;
    for (const auto& k : keys) end = std::max(end, k.time);
    return end;
}

AnimationKeyframe AnimationClip::Sample(float time) const {
    if (keys.empty()) return AnimationKeyframe{};
    if (time <= keys.front().time) return keys.front();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimationKeyframe& a = keys[i - 1];
        const AnimationKeyframe& b = keys[i];
        // A time equal to b's belongs to the next pair, so two keys at one time make a hard step.
        // With keys at 0, 0.2 and 0.6, time 0.3 skips the first pair and blends the second with t
        // = 0.1 / 0.4 = 0.25.
        if (time >= b.time) continue;
        const float span = b.time - a.time;
        const float t = span > 0.f ? (time - a.time) / span : 1.f;
        AnimationKeyframe out;
        out.time = time;
        out.position = Blend(a.position, b.position, t);
        out.scale = Blend(a.scale, b.scale, t);
        out.alpha = a.alpha + (b.alpha - a.alpha) * t;
        return out;
    }
    return keys.back();
}

void Animator::SetClip(const std::string& trigger, AnimationClip clip) {
    // Keys out of order would make the blend jump back and forth.
    std::stable_sort(clip.keys.begin(), clip.keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    _clips[trigger] = std::move(clip);
}

bool Animator::HasClip(const std::string& trigger) const { return _clips.count(trigger) != 0; }

void Animator::SetTrigger(const std::string& trigger) {
    if (!HasClip(trigger)) {
        Log::Warning("[Animator.SetTrigger] no clip for the trigger \"" + trigger + "\" on " +
                     (gameObject() ? gameObject()->name : std::string("?")));
        return;
    }
    // There is one slot: a second trigger set before the next Advance replaces the first.
    _pending = trigger;
}

void Animator::ResetTrigger(const std::string& trigger) {
    if (_pending && *_pending == trigger) _pending.reset();
}

Vector3 Animator::Position() const {
    // A UI element is placed by its anchored position; its transform position is
    // not used for layout.
    if (auto* rect = gameObject()->GetComponent<RectTransform>()) return Vector3(rect->anchoredPosition);
    return transform().localPosition;
}

void Animator::SetPosition(Vector3 position) {
    if (auto* rect = gameObject()->GetComponent<RectTransform>()) {
        // An anchored position has only x and y, so the z of a key is dropped here.
        rect->anchoredPosition = position.xy();
        return;
    }
    transform().localPosition = position;
}

// Walks the whole subtree once per clip, so a picture added below the object while the clip plays
// is not faded.
void Animator::CollectAlphaTargets(GameObject* object) {
    for (const auto& c : object->components()) {
        if (!c->IsAlive()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()))
            _alphaTargets.push_back({Ref<Component>(c.get()), g, nullptr, g->color().a});
        else if (auto* s = dynamic_cast<SpriteRenderer*>(c.get()))
            _alphaTargets.push_back({Ref<Component>(c.get()), nullptr, s, s->color().a});
    }
    for (GameObject* child : object->children()) CollectAlphaTargets(child);
}

void Animator::Begin(const std::string& trigger) {
    // A restart during a clip must keep the first capture. If scale 1 had been animated to 1.3 at
    // that moment, capturing again would make 1.3 the idle scale for good.
    if (!_playing) {
        _restPosition = Position();
        _restScale = transform().localScale;
        _alphaTargets.clear();
        CollectAlphaTargets(gameObject());
    }
    _playing = trigger;
    _time = 0.f;
}

void Animator::Apply(const AnimationKeyframe& pose, const AnimationClip& clip) {
    if (clip.animatePosition) SetPosition(pose.position);
    if (clip.animateScale) transform().localScale = pose.scale;
    if (!clip.animateAlpha) return;
    for (AlphaTarget& t : _alphaTargets) {
        // The raw graphic and sprite pointers may be used only after this test, since a component
        // can be destroyed while the clip plays.
        if (!t.owner) continue;
        // Multiplying keeps relative transparency: a rest alpha of 0.8 under a pose alpha of 0.5
        // gives 0.4.
        const float a = t.restAlpha * pose.alpha;
        if (t.graphic) {
            Color c = t.graphic->color();
            c.a = a;
            t.graphic->SetColor(c);
        } else if (t.sprite) {
            Color c = t.sprite->color();
            c.a = a;
            t.sprite->SetColor(c);
        }
    }
}

void Animator::Finish() {
    if (!_playing) return;
    const auto it = _clips.find(*_playing);
    if (it != _clips.end()) {
        // The rest pose goes through the clip's own channel flags, so a channel it does not
        // animate keeps what other code wrote meanwhile. Alpha 1 gives each target its rest alpha.
        AnimationKeyframe rest;
        rest.position = _restPosition;
        rest.scale = _restScale;
        rest.alpha = 1.f;
        Apply(rest, it->second);
    }
    _playing.reset();
    _time = 0.f;
    _alphaTargets.clear();
}

void Animator::Advance(float dt) {
    if (_pending) {
        // Copied before the reset, because Begin takes the name by reference. The new clip starts
        // at time 0 without this step's dt, so its first pose is shown.
        const std::string trigger = *_pending;
        _pending.reset();
        Begin(trigger);
    } else if (_playing) {
        _time += dt;
    } else {
        return;
    }
    const AnimationClip& clip = _clips.at(*_playing);
    // Reaching the end goes straight to the rest pose, so the last key is approached but not held.
    // The second test lets a clip of length 0 show its pose until a step with a positive dt.
    if (_time >= clip.length() && _time > 0.f) {
        Finish();
        return;
    }
    Apply(clip.Sample(_time), clip);
}

void Animator::OnDeactivated() {
    // An object hidden halfway through a clip comes back in its idle pose.
    _pending.reset();
    Finish();
    FxComponent::OnDeactivated();
}

} // namespace Kestrune::Engine
