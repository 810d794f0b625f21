#pragma once
#include "engine/core/GameObject.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestrune::Engine {

/// The local values of an object and of its ancestors (up to, not including, a
/// stop object), as they were when a body and its transforms last agreed.
///
/// Every physics step compares every body's chain with its transforms; that needs
/// no trigonometry and, for the usual one or two levels, no memory beyond the
/// chain itself and the transforms, which keeps hundreds of resting pins cheap.
class PoseChain {
public:
    enum class State { Same, Moved, Reparented };

    void Capture(const GameObject* object, const GameObject* stop) {
        _depth = 0;
        _overflow.clear();
        for (const GameObject* o = object; o && o != stop; o = o->parent()) Push(o);
    }

    State Compare(const GameObject* object, const GameObject* stop) const {
        // Bits, not float equality: one branch per level, and a NaN the game
        // stored compares equal to itself instead of moving the body every step.
        std::uint32_t moved = 0;
        std::size_t i = 0;
        const GameObject* o = object;
        for (; o != stop; o = o->parent(), ++i) {
            if (!o || i == _depth) return State::Reparented;
            const Level& l = i < kInline ? _inline[i] : _overflow[i - kInline];
            if (l.object != o) return State::Reparented;
            const Transform& t = o->transform;
            moved |= (l.x ^ Bits(t.localPosition.x)) | (l.y ^ Bits(t.localPosition.y)) |
                     (l.rotation ^ Bits(t.localRotation)) | (l.scaleX ^ Bits(t.localScale.x)) |
                     (l.scaleY ^ Bits(t.localScale.y));
        }
        if (i != _depth) return State::Reparented;
        return moved ? State::Moved : State::Same;
    }

    /// After the body wrote the innermost object's pose into its transform.
    void UpdateInnermost() {
        if (_depth == 0) return;
        Level& l = _inline[0];
        const Transform& t = l.object->transform;
        l.x = Bits(t.localPosition.x);
        l.y = Bits(t.localPosition.y);
        l.rotation = Bits(t.localRotation);
    }

    void Clear() {
        _depth = 0;
        _overflow.clear();
    }

private:
    struct Level {
        const GameObject* object = nullptr;
        std::uint32_t x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0; ///< float bits
    };
    static constexpr std::size_t kInline = 3;

    static std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    void Push(const GameObject* o) {
        const Transform& t = o->transform;
        Level l{o,
                Bits(t.localPosition.x),
                Bits(t.localPosition.y),
                Bits(t.localRotation),
                Bits(t.localScale.x),
                Bits(t.localScale.y)};
        if (_depth < kInline)
            _inline[_depth] = l;
        else
            _overflow.push_back(l);
        ++_depth;
    }

    std::size_t _depth = 0;
    std::array<Level, kInline> _inline {};
    std::vector<Level> _overflow; ///< levels beyond the inline ones (deep hierarchies)
};

} // namespace Kestrune::Engine
