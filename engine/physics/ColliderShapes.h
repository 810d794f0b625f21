#pragma once

class b2Body;

namespace Kestrune::Engine {

class Collider2D;

/// Turns a collider's pieces into Box2D fixtures and takes them off again. The
/// pieces are built in the frame of the collider's body (its owner's world
/// position and rotation, without scale); a piece Box2D cannot use (a degenerate
/// polygon, a zero radius, a point that is not a number) is left out with an error
/// line that names the object.
class ColliderShapes {
public:
    /// Adds the collider's fixtures to `target`: its body, or one of the body's
    /// copies in another world. The collider must be attached to a body.
    static void Build(Collider2D* collider, b2Body* target);
    /// Adds fixtures shaped as the collider is now, in world space, to a body at the
    /// origin that the collider does not know (a ScratchWorld's ground): they are
    /// not the collider's, so its own fixtures and contacts stay as they are.
    static void BuildCopy(const Collider2D& collider, b2Body* target);
    /// Destroys every fixture of the collider, on its body and on the copies; each
    /// ends its touching contacts through the contact listener.
    static void Destroy(Collider2D* collider);
    /// The collider's body went with its fixtures (Box2D freed them): it forgets them.
    static void Forget(Collider2D* collider);
};

} // namespace Kestrune::Engine
