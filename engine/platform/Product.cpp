/*
 * Keeps one product identity per environment and hands out copies of its strings, so a caller's
 * copy stays valid when another thread sets a new one. Set checks the folder names first, replaces
 * the three strings together under the lock, then raises the counter that Generation reads.
 */
#include "engine/platform/Product.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"

#include <atomic>
#include <mutex>

namespace Kestrune::Engine {

namespace {
// Environment state, like the other product settings: every host of an environment
// is the same product. Locked, because a worker bound to the environment may read it.
struct State {
    std::mutex mutex;
    std::string name = "Kestrune";
    std::string version = "0.1.0";
    std::string organisation;
    std::atomic<unsigned> generation{0};
};
constinit ContextLocal<State, ContextScope::Environment> gState;
State& S() { return gState.Get(); }
} // namespace

// The cast to unsigned matters where char is signed: UTF-8 bytes from 0x80 up would be negative
// there and count as control characters.
bool Product::IsFolderName(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

bool Product::Set(std::string name, std::string version, std::string organisation) {
    if (!IsFolderName(name) || (!organisation.empty() && !IsFolderName(organisation))) {
        // Name() takes the mutex itself and std::mutex is not recursive, so this message must be
        // built before Set locks.
        Log::Error("[Application.SetProduct] '" + name + "' / '" + organisation +
                   "' cannot name a folder; the product stays " + Name());
        return false;
    }
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.name = std::move(name);
        s.version = std::move(version);
        s.organisation = std::move(organisation);
    }
    // Raised once the strings are in place, so a reader that sees the new count also gets the new
    // identity.
    ++s.generation;
    return true;
}

std::string Product::Name() {
    std::lock_guard lock(S().mutex);
    return S().name;
}

std::string Product::Version() {
    std::lock_guard lock(S().mutex);
    return S().version;
}

std::string Product::Organisation() {
    std::lock_guard lock(S().mutex);
    return S().organisation.empty() ? S().name : S().organisation;
}

std::string Product::Resource(std::string_view file) { return Name() + "/" + std::string(file); }

std::string Product::UserAgent() {
    std::lock_guard lock(S().mutex);
    return S().name + "/" + S().version;
}

unsigned Product::Generation() { return S().generation.load(); }

} // namespace Kestrune::Engine
