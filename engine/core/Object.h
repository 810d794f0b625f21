#pragma once
#include <memory>
#include <string>

namespace Kestrune::Engine {

/// Base of everything that lives in a scene (game objects and components). Each
/// object carries a life token that turns false the moment it is destroyed, so a
/// `Ref` to it reads as null from then on, even before its memory is freed at the
/// end of the frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    int GetInstanceID() const { return _id; }
    /// False from the moment Destroy was called on it.
    bool IsAlive() const { return *_alive; }
    const std::shared_ptr<bool>& LifeToken() const { return _alive; }

protected:
    void MarkDestroyed() { *_alive = false; }

private:
    int _id;
    std::shared_ptr<bool> _alive;
};

/// A non-owning reference that knows when its target has been destroyed.
/// Use it wherever a pointer may outlive its object (sequences, statics across
/// scene loads, lists of spawned objects).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _p(p), _alive(p ? p->LifeToken() : nullptr) {}

    T* get() const { return (_p && _alive && *_alive) ? _p : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* _p = nullptr;
    std::shared_ptr<bool> _alive;
};

} // namespace Kestrune::Engine
