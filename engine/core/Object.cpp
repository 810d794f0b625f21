#include "engine/core/Object.h"

namespace Kestrune::Engine {

namespace {
int NextId() {
    static int next = 1;
    return next++;
}
} // namespace

Object::Object() : _id(NextId()), _alive(std::make_shared<bool>(true)) {}

Object::~Object() { *_alive = false; }

} // namespace Kestrune::Engine
