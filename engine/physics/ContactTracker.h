#pragma once
#include "engine/physics/PairIndex.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrune::Engine {

class Behaviour;
class Component;
class Collider2D;
class GameObject;

/// Turns Box2D's begin/end contact events into the OnTrigger* and OnCollision*
/// callbacks of behaviours.
///
/// While the world steps it only counts touching fixture pairs per collider pair
/// (Box2D calls it inside Step, and also outside when a fixture or body is
/// destroyed). After Step, Dispatch walks the pairs as plain data: trigger enter,
/// trigger stay, collision enter, collision stay, then exits. Callbacks may
/// create, move, deactivate and destroy anything: pairs are only removed after
/// the last pass, and each side is checked through life tokens before every call.
///
/// Who hears what:
/// - Each side's callbacks go to the active, enabled behaviours of the collider's
///   object and, when the collider is a shape of a body on another object (a
///   collider on a child), of the body's object too: game code keeps its contact
///   rules on the object with the rigid body.
/// - A side whose collider was destroyed, or whose object is inactive, hears
///   nothing more. Nothing is reported about a destroyed collider either (its
///   memory may be gone by the next step): the survivor of a pair whose other
///   collider was destroyed gets no exit. A collider that was only deactivated
///   still gives its partner an exit.
/// - A pair that stops and touches again before the next dispatch (a collider
///   switched off and on between two steps, a shape rebuilt) goes on with stays,
///   without an exit and a new enter.
class ContactTracker final : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    /// The callbacks of one physics step.
    void Dispatch();
    /// Forgets every pair without callbacks (the world is going away).
    void Clear();

    std::size_t touchingPairCount() const;

private:
    struct Side {
        Collider2D* collider = nullptr;
        std::shared_ptr<bool> colliderAlive;
        /// The body's object when it is not the collider's own, else null.
        GameObject* bodyObject = nullptr;
        std::shared_ptr<bool> bodyObjectAlive;
    };
    struct Pair {
        Side a, b;
        std::uint64_t key = 0;
        int touching = 0;      ///< fixture contacts of the pair now touching
        bool fresh = true;     ///< began in this step: enter, not stay
        bool reported = false; ///< enter was dispatched: an exit is owed
    };
    /// A contact callback and its BehaviourCallback bit: only behaviours whose
    /// class overrides it are called.
    struct Callback {
        void (Behaviour::*fn)(Collider2D*);
        std::uint16_t bit;
    };

    static std::uint64_t KeyOf(const Collider2D* a, const Collider2D* b);
    static Side SideOf(Collider2D* c);
    void Pass(std::vector<Pair>& pairs, bool entering, Callback callback);
    void Exits(std::vector<Pair>& pairs, Callback callback);
    void Prune(std::vector<Pair>& pairs);
    /// Calls `callback(other)` on the behaviours of one side of a pair.
    void Deliver(const Pair& pair, const Side& self, const Side& other, Callback callback, bool needTouching);
    void Send(GameObject* object, const std::shared_ptr<bool>* objectAlive, const Pair& pair, const Side& self,
              const Side& other, Callback callback, bool needTouching);

    // Sensor pairs and solid pairs apart: each pass walks only its own kind.
    std::vector<Pair> _triggers;
    std::vector<Pair> _collisions;
    /// key -> index, with the top bit set for a sensor pair.
    PairIndex _index;
};

} // namespace Kestrune::Engine
