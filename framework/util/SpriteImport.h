#pragma once
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Engine {
class Sprite;
}

namespace Kestrune::Util {

/// A list of named sprites (a sprite sheet's frames) that can be searched by name
/// and sorted by name, each sort flipping between ascending and descending order.
class SpriteImport : public Engine::Behaviour {
public:
    /// Per-sprite data kept with the sheet (read by no operation here).
    struct SpriteInfo {
        std::string name;
        float scale_x = 1.f;
        float scale_y = 1.f;
    };

    /// The frames, in playing order, and their names (same index).
    std::vector<std::shared_ptr<Engine::Sprite>> m_Sprites;
    std::vector<std::string> m_Names;
    std::vector<SpriteInfo> m_SpriteInfoList;

    /// The sprite whose name equals `name` exactly (first match), or null when the
    /// name is not listed or has no sprite at its index.
    std::shared_ptr<Engine::Sprite> GetSprite(const std::string& name);
    /// Sorts names and sprites together by name, in the text order of the current
    /// locale: ascending on the first call, then descending, then ascending again.
    void Sort();
    /// "" before the first Sort, " ▲" after an ascending one, " ▼" after a descending one.
    std::string GetSortSymbol() const;

    /// Index found by the last GetSprite (-1: not found).
    int lastIndex() const { return _index; }

protected:
    int _index = -1;
    bool _ascending = true;
    std::optional<bool> _ascendingSymbol;
};

} // namespace Kestrune::Util
