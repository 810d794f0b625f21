#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/FxComponent.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Engine {

class Graphic;
class SpriteRenderer;

/// One pose of an animation clip: where the object sits (local position, or the
/// anchored position of a UI element), its local scale, and an alpha factor for
/// its pictures and texts.
struct AnimationKeyframe {
    float time = 0.f; ///< seconds from the start of the clip
    Vector3 position{};
    Vector3 scale = Vector3::One();
    float alpha = 1.f;
};

/// Keyframes in time order, blended linearly. A clip writes only the channels it
/// animates; the others keep what the object has.
struct AnimationClip {
    std::vector<AnimationKeyframe> keys;
    bool animatePosition = true;
    bool animateScale = true;
    bool animateAlpha = true;

    /// Time of the last key (0 for an empty clip).
    float length() const;
    /// The pose at `time`: the first key before it, the last key after it, a
    /// linear blend of the two keys around it in between.
    AnimationKeyframe Sample(float time) const;
};

/// Plays a clip when one of its named triggers is set, then returns to idle. Idle
/// is the pose the object had when the clip began: at the end of the clip the
/// position, scale and alphas come back to it.
///
/// Alpha multiplies the alpha of every UI image, UI text and sprite renderer on
/// the object and under it, each relative to the alpha it had when the clip began.
/// A trigger set during a clip restarts its clip from the beginning (from the same
/// idle pose). Triggers are taken at the next animator step, after LateUpdate.
class Animator : public FxComponent {
public:
    /// Registers (or replaces) the clip that `trigger` plays.
    void SetClip(const std::string& trigger, AnimationClip clip);
    bool HasClip(const std::string& trigger) const;

    /// Asks for the clip of `trigger`; an unknown trigger logs a warning.
    void SetTrigger(const std::string& trigger);
    /// Withdraws a trigger that was set but not taken yet.
    void ResetTrigger(const std::string& trigger);

    bool isPlaying() const { return _playing.has_value(); }
    /// Trigger of the clip that plays, empty when idle.
    std::string currentTrigger() const { return _playing.value_or(std::string()); }
    /// Seconds into the playing clip.
    float clipTime() const { return _time; }

    void Advance(float dt) override;

protected:
    void OnDeactivated() override;

private:
    struct AlphaTarget {
        Ref<Component> owner;
        Graphic* graphic = nullptr;
        SpriteRenderer* sprite = nullptr;
        float restAlpha = 1.f;
    };

    void Begin(const std::string& trigger);
    void Apply(const AnimationKeyframe& pose, const AnimationClip& clip);
    void Finish();
    void CollectAlphaTargets(GameObject* object);
    Vector3 Position() const;
    void SetPosition(Vector3 position);

    std::map<std::string, AnimationClip> _clips;
    std::optional<std::string> _pending;
    std::optional<std::string> _playing;
    float _time = 0.f;
    Vector3 _restPosition{};
    Vector3 _restScale = Vector3::One();
    std::vector<AlphaTarget> _alphaTargets;
};

} // namespace Kestrune::Engine
