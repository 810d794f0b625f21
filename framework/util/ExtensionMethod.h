#pragma once
#include "framework/util/RecordMapping.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrune::Engine {
class GameObject;
class Transform;
} // namespace Kestrune::Engine

/// The framework's small tools on texts, numbers, lists and scene nodes; each takes
/// the value it works on first. The record mapping (DecodeTo, EncodeToJsonClass,
/// Obj2String, ConvertClassString) lives in RecordMapping.h, in the same namespace.
///
/// Texts are UTF-8; lengths and escapes count UTF-16 code units. A "missing" text
/// is a null `const std::string*` where the result differs from the empty text's
/// (`Short`, `Join` items); elsewhere a missing text gives what the empty text
/// gives, so those take a `std::string_view` and the caller passes "".
namespace Kestrune::Util::ExtensionMethod {

// ---- Colour tags -------------------------------------------------------------

/// "<color=" + color + ">" + o + "</color>", or the empty text when `o` is empty.
std::string Color(std::string_view o, std::string_view color);
std::string Red(std::string_view o);     ///< #ff0000
std::string Green(std::string_view o);   ///< #00ff00
std::string Blue(std::string_view o);    ///< #0000ff
std::string Yellow(std::string_view o);  ///< #ffff00
std::string Magenta(std::string_view o); ///< #ff00ff
std::string Cyan(std::string_view o);    ///< #00ffff
std::string Orange(std::string_view o);  ///< #ffa500

// ---- Texts and numbers ---------------------------------------------------------

/// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string Md5Sum(std::string_view strToEncrypt);

/// `o` as a number in the format of the current global locale (its decimal and
/// group separators): blanks around it, a sign, group separators among the integer
/// digits, one decimal separator, an exponent. 0 when it does not parse or does not
/// fit the type.
float FloatValue(std::string_view o);
double DoubleValue(std::string_view o);
/// `o` as a decimal integer (blanks around it, one optional sign); 0 when it does
/// not parse or is out of range.
int IntValue(std::string_view o);
std::int64_t LongValue(std::string_view o);

/// True for a missing or empty text and for exactly "null" (case-sensitive).
bool IsNullOrEmpty(std::string_view str);
bool IsNullOrEmpty(const std::string* str);

/// `o` unchanged when it has at most `length` UTF-16 code units; otherwise its
/// first `length` units and "...". A cut through a surrogate pair leaves U+FFFD for
/// the half character. A negative `length` counts as 0.
std::string Short(std::string_view o, int length);
/// The same; a missing `o` gives a missing result.
std::optional<std::string> Short(const std::string* o, int length);

/// Standard Base64 (with padding) of the text's UTF-16 little-endian bytes.
std::string EncodeToBase64(std::string_view txt);
/// The reverse. Text that is not Base64 logs an error and gives the empty text; an
/// odd trailing byte or an unpaired surrogate reads as U+FFFD.
std::string DecodeFromBase64(std::string_view base64);
/// The strict reverse, for stored data: none (and the reason in `whyNot`) when the
/// text is not Base64, the bytes are not whole UTF-16 code units, or they hold an
/// unpaired surrogate. Logs nothing.
std::optional<std::string> TryDecodeFromBase64(std::string_view base64, std::string* whyNot = nullptr);

/// The text through the platform's default encoding (UTF-8) and back: `o` itself
/// for valid UTF-8; invalid sequences become U+FFFD.
std::string Unicode(std::string_view o);
/// An ASCII escape: code units 32..126 are copied, every other unit becomes "\u"
/// and four lower-case hexadecimal digits (one escape per surrogate).
std::string UTF8(std::string_view str);

/// The items joined by `delemiter`; the empty text for no items.
std::string Join(const std::vector<std::string>& list, std::string_view delemiter);
/// An array whose items may be missing (null): a missing item counts as the empty
/// text. A missing array is passed as an empty one and gives the empty text.
std::string Join(const std::vector<const std::string*>& list, std::string_view delemiter);

// ---- Shuffles, in place, with the engine's shared random generator ------------

/// Half-swap shuffle: with h = n / 2, five passes of, for j in 0..h-1, exchanging
/// item j with item h + r, r drawn from [0, h). Fewer than 2 items stay; with an
/// odd count the last item never moves. For arrays and lists alike.
void ShuffleStringList(std::span<std::string> list);
void ShuffleIntList(std::span<int> list);
/// The half-swap shuffle for 4 or more items; with 2 or 3 items one exchange of
/// items 0 and 1 (the position is drawn from [1, n - 1)); fewer than 2 stay.
void ShuffleIntArray(std::span<int> list);

// ---- Scene searches: pre-order, the start node first ------------------------------

/// `ShearchChildWith` from `gobj`'s node; none for a null `gobj`.
Engine::Transform* GetChildWith(Engine::GameObject* gobj, std::string_view name);
/// The first node, in pre-order, whose name equals `name` exactly, inactive ones
/// included; none when there is none.
Engine::Transform* ShearchChildWith(Engine::Transform* gT, std::string_view name);
/// A new list filled by `ShearchChildNamesWith` from `gobj`.
std::vector<std::string> GetChildNames(Engine::GameObject* gobj, std::string_view name, bool isActiveOnly);
/// Appends the names that contain `name`, each with every occurrence of `name`
/// removed, skipping texts already in `list`. With `isActiveOnly` a node whose own
/// active flag is off is skipped with its whole subtree. An empty `name` logs an
/// error and appends nothing.
void ShearchChildNamesWith(std::vector<std::string>& list, Engine::Transform* gT, std::string_view name,
                           bool isActiveOnly);
/// A new list filled by `ShearchChildsWithName` from `gobj`.
std::vector<Engine::Transform*> GetChildsWithName(Engine::GameObject* gobj, std::string_view name, bool isActiveOnly);
/// Appends every node whose name equals `name` exactly (`isActiveOnly` as above).
void ShearchChildsWithName(std::vector<Engine::Transform*>& list, Engine::Transform* gT, std::string_view name,
                           bool isActiveOnly);

} // namespace Kestrune::Util::ExtensionMethod
