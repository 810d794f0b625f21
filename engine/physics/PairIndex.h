#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestrune::Engine {

/// Maps a contact pair's key (never 0) to its place in a list: open addressing
/// with linear probing in one flat array, so looking a pair up while the world
/// steps costs no allocation and usually one cache line.
class PairIndex {
public:
    /// The value stored under `key`, or null.
    std::uint32_t* Find(std::uint64_t key) {
        if (_count == 0) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & _mask) {
            if (_slots[i].key == key) return &_slots[i].value;
            if (_slots[i].key == 0) return nullptr;
        }
    }

    /// Adds `key` (which must not be present).
    void Insert(std::uint64_t key, std::uint32_t value) {
        if ((_count + 1) * 2 > _slots.size()) Grow();
        std::size_t i = Home(key);
        while (_slots[i].key != 0) i = (i + 1) & _mask;
        _slots[i] = {key, value};
        ++_count;
    }

    void Erase(std::uint64_t key) {
        if (_count == 0) return;
        std::size_t i = Home(key);
        while (_slots[i].key != key) {
            if (_slots[i].key == 0) return;
            i = (i + 1) & _mask;
        }
        // Backward shift: pull later entries of the probe run into the hole so
        // that no lookup stops early at it.
        for (std::size_t j = (i + 1) & _mask; _slots[j].key != 0; j = (j + 1) & _mask) {
            const std::size_t home = Home(_slots[j].key);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            _slots[i] = _slots[j];
            i = j;
        }
        _slots[i] = {};
        --_count;
    }

    void Clear() {
        _slots.assign(_slots.size(), Slot{});
        _count = 0;
    }

    std::size_t size() const { return _count; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0;
    };

    std::size_t Home(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & _mask;
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        _mask = _slots.size() - 1;
        _count = 0;
        for (const Slot& s : old)
            if (s.key != 0) Insert(s.key, s.value);
    }

    std::vector<Slot> _slots;
    std::size_t _mask = 0;
    std::size_t _count = 0;
};

} // namespace Kestrune::Engine
