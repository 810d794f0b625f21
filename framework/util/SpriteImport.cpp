#include "framework/util/SpriteImport.h"

#include "engine/render/Sprite.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

namespace Kestrune::Util {

namespace {

// The text order of the platform's culture: the process's global locale when the
// app installed one, else the environment's, else plain byte order ("C").
std::locale CultureLocale() {
    std::locale global;
    if (global.name() != "C") return global;
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

} // namespace

std::shared_ptr<Engine::Sprite> SpriteImport::GetSprite(const std::string& name) {
    const auto it = std::find(m_Names.begin(), m_Names.end(), name);
    _index = it == m_Names.end() ? -1 : static_cast<int>(it - m_Names.begin());
    if (_index != -1 && _index < static_cast<int>(m_Sprites.size())) return m_Sprites[static_cast<std::size_t>(_index)];
    return nullptr;
}

void SpriteImport::Sort() {
    std::vector<std::string> sorted = m_Names;
    const std::locale locale = CultureLocale();
    const auto& collate = std::use_facet<std::collate<char>>(locale);
    const int sign = _ascending ? 1 : -1;
    // A stable merge sort stays in bounds even if a locale's order is inconsistent.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
        return sign * collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
    });
    _ascendingSymbol = _ascending;
    _ascending = !_ascending;

    // Looked up in the old lists, so each sprite travels with its name.
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    sprites.reserve(sorted.size());
    for (const std::string& name : sorted) sprites.push_back(GetSprite(name));
    m_Sprites = std::move(sprites);
    m_Names = std::move(sorted);
}

std::string SpriteImport::GetSortSymbol() const {
    if (!_ascendingSymbol) return {};
    return *_ascendingSymbol ? " \xE2\x96\xB2" : " \xE2\x96\xBC"; // ▲ / ▼
}

} // namespace Kestrune::Util
