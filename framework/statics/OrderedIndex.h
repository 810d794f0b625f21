#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestrune::Statics {

/// A map that keeps its entries in insertion order and finds them by key through an
/// open-addressing table of entry positions: one flat array instead of one heap node
/// per entry, which is what a table of thousands of rows spends most of its parse on.
/// Keys are `int` or `std::string`; string keys are found by `std::string_view`.
template <class Key, class Value>
class OrderedIndex {
public:
    using LookupKey = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

    const std::vector<std::pair<Key, Value>>& entries() const { return _entries; }
    std::size_t size() const { return _entries.size(); }

    /// Room for `more` further entries without rehashing.
    void Reserve(std::size_t more) {
        _entries.reserve(_entries.size() + more);
        std::size_t want = 16;
        while (want < (_entries.size() + more) * 2) want <<= 1;
        if (want > _slots.size()) Rehash(want);
    }

    /// Adds the entry unless the key is present already; true when it was added.
    bool Insert(Key key, Value value) {
        if ((_entries.size() + 1) * 2 > _slots.size()) Rehash(_slots.empty() ? 16 : _slots.size() * 2);
        const LookupKey lookup(key);
        std::size_t slot = Probe(lookup);
        if (_slots[slot] != 0) return false;
        _entries.emplace_back(std::move(key), std::move(value));
        _slots[slot] = static_cast<std::uint32_t>(_entries.size());
        return true;
    }

    /// The value stored under `key`, or null.
    const Value* Find(LookupKey key) const {
        if (_slots.empty()) return nullptr;
        const std::uint32_t at = _slots[Probe(key)];
        return at == 0 ? nullptr : &_entries[at - 1].second;
    }

private:
    static std::size_t Hash(LookupKey key) {
        if constexpr (std::is_same_v<LookupKey, std::string_view>) {
            return std::hash<std::string_view>{}(key);
        } else {
            // Fibonacci hashing spreads consecutive ids over the whole table.
            return static_cast<std::size_t>(
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ull >> 16);
        }
    }

    // The slot holding `key`, or the empty slot where it would go.
    std::size_t Probe(LookupKey key) const {
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t at = _slots[slot];
            if (at == 0 || LookupKey(_entries[at - 1].first) == key) return slot;
        }
    }

    void Rehash(std::size_t slots) {
        _slots.assign(slots, 0);
        const std::size_t mask = slots - 1;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            std::size_t slot = Hash(LookupKey(_entries[i].first)) & mask;
            while (_slots[slot] != 0) slot = (slot + 1) & mask;
            _slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<std::pair<Key, Value>> _entries;
    std::vector<std::uint32_t> _slots; // 0 = empty, else entry position + 1
};

} // namespace Kestrune::Statics
