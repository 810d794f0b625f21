/*
 * Holds one player record per environment in memory and moves it between there and a Base64 text
 * file with a backup beside it. Init must come first: it loads the file, else the backup, else
 * makes a new record. From then on getters and setters reach the record through Loaded, setters
 * raise a dirty flag, and only Save turns that flag into a write. Reading and writing the JSON
 * walk the same described member list, so the two directions stay in step, while the game's
 * section is handled by hand on both sides.
 */
#include "framework/core/User.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "framework/util/ExtensionMethod.h"

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <nlohmann/json.hpp>

#include <limits>

namespace Kestrune::Core {

namespace {

using Json = nlohmann::ordered_json;

// The skin arrays grow on demand; an id beyond this is a caller's mistake, not a
// reason to write a profile of gigabytes.
constexpr int kMaxSkinId = 10000;

// The loaded profile belongs to the environment, like the data folder it came from.
struct ClassState {
    bool started = false;
    // Borrowed, not owned; null selects the real file operations. An object set here must outlive
    // every write made through it.
    Engine::FileOps* ops = nullptr;
    // Null until Init has run; IsInitialize and Loaded both test exactly this.
    std::unique_ptr<User::UserData> data;
    // True while memory holds something the file may lack. Setters raise it, Init raises it when
    // the loading write did not happen, and Save lowers it only after a successful write.
    bool dirty = false;
};

// With constinit the object is ready before any dynamic initializer runs, so code in another
// static initializer cannot meet it half built.
constinit Engine::ContextLocal<ClassState, Engine::ContextScope::Environment> gState;
ClassState& State() { return gState.Get(); }

Engine::FileOps& Ops() { return State().ops ? *State().ops : Engine::FileOps::Real(); }

std::string Timestamp() { return Engine::DateTime::Now().ToEnUsString(); }

// Calls `fn` with a descriptor (name and member pointer) per public member in the
// BOOST_DESCRIBE_CLASS list, in list order. A member left out of that list, as `game` is, is
// neither saved nor loaded unless code does it by hand.
template <class T, class Fn>
void ForEachField(Fn&& fn) {
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(fn);
}

// A stored member is taken only when its JSON type fits the field; otherwise the
// field keeps its new-record value.
bool ReadField(const Json& v, int& out) {
    // The parser keeps non-negative integers as unsigned and negative ones as signed, so each kind
    // has its own range check. 3000000000 is refused instead of wrapping to a negative int, and
    // 1.0 is refused because it is a floating-point value.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto s = v.get<std::int64_t>();
        if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(s);
        return true;
    }
    return false;
}

bool ReadField(const Json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool ReadField(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
}

// Elements go into a local list that replaces `out` only when all of them fit, so [1, "x", 3]
// leaves the field wholly at its default. A stored array also brings its own length: three entries
// stay three and are not padded to the new-record size.
template <class Item>
bool ReadField(const Json& v, std::vector<Item>& out) {
    if (!v.is_array()) return false;
    std::vector<Item> items;
    items.reserve(v.size());
    for (const Json& element : v) {
        Item item{};
        if (!ReadField(element, item)) return false;
        items.push_back(item);
    }
    out = std::move(items);
    return true;
}

// vector<bool> hands out proxies, so it reads through a plain bool.
bool ReadField(const Json& v, std::vector<bool>& out) {
    if (!v.is_array()) return false;
    std::vector<bool> items;
    items.reserve(v.size());
    for (const Json& element : v) {
        if (!element.is_boolean()) return false;
        items.push_back(element.get<bool>());
    }
    out = std::move(items);
    return true;
}

// The result tells whether `path` is now free for a new file. LoadOrCreate uses it to decide if it
// may write there.
bool KeepAside(const std::string& path) {
    if (auto target = Engine::KeepAside(path, Ops())) {
        Engine::Log::Error("[User.LoadFromLocal] 읽을 수 없는 프로필 파일을 " + *target + " 로 보관했습니다.");
        return true;
    }
    Engine::Log::Error("[User.LoadFromLocal] 읽을 수 없는 프로필 파일을 옮기지 못했습니다: " + path);
    return false;
}

// Gives the first guess at a reason from the read status; FromFileText receives the same string
// and can put a more exact reason in it when there was text to decode.
const char* WhyUnreadable(Engine::ReadStatus status) {
    switch (status) {
    case Engine::ReadStatus::NotRegular: return "not a regular file";
    case Engine::ReadStatus::TooLarge: return "too large for a profile";
    default: return "cannot be read";
    }
}

} // namespace

// ---- UserData ---------------------------------------------------------------------

User::UserData::UserData()
    : skin_piece_cnt(SKIN_ID_MAX + 1, 0), skin_unlock(SKIN_ID_MAX + 1, false), skin_find(SKIN_ID_MAX + 1, false) {
    createTime = Timestamp();
    updateTime = createTime;
}

std::string User::UserData::ToJson() const {
    Json j = Json::object();
    ForEachField<UserData>([&](auto descriptor) { j[descriptor.name] = this->*descriptor.pointer; });
    if (!game.empty()) j["game"] = game;
    // The replace handler turns invalid UTF-8, for instance in a nickname, into U+FFFD. The
    // default handler would throw, and the profile could not be saved at all.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::unique_ptr<User::UserData> User::UserData::FromFileText(std::string_view text, std::string* whyNot) {
    auto json = Util::ExtensionMethod::TryDecodeFromBase64(text, whyNot);
    if (!json) return nullptr;
    // With exceptions off, malformed text yields a discarded value, which is no object, so it ends
    // in the same check as valid JSON of another kind such as [1].
    Json parsed = Json::parse(*json, nullptr, false);
    if (!parsed.is_object()) {
        if (whyNot) *whyNot = "not a JSON object";
        return nullptr;
    }
    // Starting from a complete new record is what gives absent members their defaults: a file
    // without "stage" loads as stage 1.
    std::unique_ptr<UserData> record(new UserData());
    std::string mismatched;
    ForEachField<UserData>([&](auto descriptor) {
        auto it = parsed.find(descriptor.name);
        if (it == parsed.end()) return;
        if (!ReadField(*it, record.get()->*descriptor.pointer))
            mismatched += std::string(mismatched.empty() ? "" : ", ") + descriptor.name;
    });
    // Only an object is accepted, because GameValue and SetGameValue look keys up in it.
    if (auto it = parsed.find("game"); it != parsed.end()) {
        if (it->is_object())
            record->game = *it;
        else
            mismatched += std::string(mismatched.empty() ? "" : ", ") + "game";
    }
    // A mismatch costs only the fields named here; the rest of the profile still loads.
    if (!mismatched.empty())
        Engine::Log::Warning("[User.LoadFromLocal] 형식이 맞지 않는 항목은 기본값을 사용합니다: " + mismatched);
    return record;
}

// Tries the profile, then the backup, then a new record, so it returns a record in each case. Init
// copies `writePending` into the dirty flag, which makes the next Save write a record that has not
// reached the main file.
std::unique_ptr<User::UserData> User::UserData::LoadOrCreate(bool& writePending) {
    writePending = false;
    const std::string path = User::FilePath();
    const std::string backup = path + ".bak";
    bool mayWrite = true;
    // Read first and learn from the read whether the file exists: the usual load
    // costs one open and one read.
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    auto text = Engine::ReadDataFile(path, Engine::FileCaps::Profile, &status);
    // A missing profile is not an error and leaves nothing to set aside, but the backup below is
    // still tried before a new record is made.
    if (status != Engine::ReadStatus::Missing) {
        std::string why = WhyUnreadable(status);
        if (text) {
            if (auto record = FromFileText(*text, &why)) return record;
        }
        Engine::Log::Error("[User.LoadFromLocal] 프로필 파일이 손상되었습니다 (" + why + ")");
        // A file that cannot be moved aside is not replaced while loading either.
        mayWrite = KeepAside(path);
    }
    Engine::ReadStatus backupStatus = Engine::ReadStatus::Ok;
    auto backupText = Engine::ReadDataFile(backup, Engine::FileCaps::Profile, &backupStatus);
    if (backupStatus != Engine::ReadStatus::Missing) {
        std::string why = WhyUnreadable(backupStatus);
        if (backupText) {
            if (auto record = FromFileText(*backupText, &why)) {
                Engine::Log::Warning("[User.LoadFromLocal] 백업 파일에서 프로필을 복원했습니다.");
                // The short circuit skips the write when the damaged file is still in place. The
                // backup's own text is written, not a fresh encoding, so its `updateTime` stays as
                // stored.
                writePending = !(mayWrite && Engine::WriteFileAtomic(path, *backupText, Ops()));
                return record;
            }
        }
        Engine::Log::Error("[User.LoadFromLocal] 백업 파일도 사용할 수 없습니다 (" + why + ")");
        // The new record's saves would write over it in place: it is kept aside first.
        KeepAside(backup);
    }
    std::unique_ptr<UserData> record(new UserData());
    writePending = !(mayWrite && record->SaveToLocal());
    return record;
}

// Drops the pending flag; Init calls LoadOrCreate directly because it needs it.
std::unique_ptr<User::UserData> User::UserData::LoadFromLocal() {
    bool writePending = false;
    return LoadOrCreate(writePending);
}

bool User::UserData::SaveToLocal() {
    // Stamped before encoding so that the file carries the time of this save. After a failed write
    // the new stamp remains in memory.
    updateTime = Timestamp();
    const std::string text = Util::ExtensionMethod::EncodeToBase64(ToJson());
    const std::string path = User::FilePath();
    if (!Engine::ReplaceFileKeepingBackup(path, path + ".bak", text, Ops())) {
        Engine::Log::Error("[User.SaveToLocal] 프로필을 저장하지 못했습니다. 다음 저장 때 다시 시도합니다.");
        Engine::SaveHealth::ReportFailure("profile", "the write of " + path + " failed");
        return false;
    }
    return true;
}

// ---- User ---------------------------------------------------------------------------

std::string User::FilePath() {
    // The encoded name is constant and computed once, while the folder is asked for on each call
    // because it belongs to the environment.
    static const std::string name = Util::ExtensionMethod::EncodeToBase64("UserData");
    return Engine::Paths::PersistentDataPath() + "/" + name;
}

// Runs its body once per environment. Init, IsInitialize and Loaded all call it, so whichever
// comes first seeds LastAdTime.
void User::StartClass() {
    auto& s = State();
    if (s.started) return;
    s.started = true;
    if (LastAdTime.value() == Engine::DateTime::MinValue()) LastAdTime = Engine::DateTime::Now();
}

void User::Init() {
    StartClass();
    auto& s = State();
    if (s.data) return;
    // A folder already claimed elsewhere only causes a warning; loading goes on.
    if (!Engine::ClaimFolder(Engine::Paths::PersistentDataPath()))
        Engine::Log::Warning("[User.Init] 다른 실행 중인 게임이 같은 데이터 폴더를 쓰고 있습니다. 마지막에 저장한 쪽의 "
                             "진행만 남습니다.");
    Engine::RemoveStaleTemps(FilePath());
    bool writePending = false;
    s.data = UserData::LoadOrCreate(writePending);
    s.dirty = writePending;
}

bool User::IsInitialize() {
    StartClass();
    return State().data != nullptr;
}

void User::Save() {
    if (UserData* d = Loaded("Save")) {
        auto& s = State();
        if (s.dirty && d->SaveToLocal()) s.dirty = false;
    }
}

void User::MarkChanged() { State().dirty = true; }

// The gate for the accessors: `operation` names the caller in the error line, and a null result
// means Init has not run. The record stays owned by the state, so the pointer must not be kept
// past ResetForTests.
User::UserData* User::Loaded(const char* operation) {
    StartClass();
    auto& s = State();
    if (!s.data) Engine::Log::Error(std::string("[User.") + operation + "] Init 전에 호출되었습니다.");
    return s.data.get();
}

nlohmann::json User::GameValue(const std::string& key) {
    auto* d = Loaded("GameValue");
    if (!d) return nullptr;
    // Uses find because indexing with operator[] would insert a null entry for an unknown key. The
    // caller gets a copy, so changing it does not change the profile.
    auto it = d->game.find(key);
    return it == d->game.end() ? nlohmann::json(nullptr) : *it;
}

bool User::SetGameValue(const std::string& key, nlohmann::json value) {
    auto* d = Loaded("SetGameValue");
    if (!d) return false;
    // The limit concerns the whole record, so the change is applied first, measured, and undone
    // from this copy if too large. 100 bytes of JSON count as 200 bytes of UTF-16, and (200 + 2) /
    // 3 * 4 gives 268 Base64 characters. Non-ASCII text is overestimated, as three UTF-8 bytes
    // become only two in UTF-16.
    nlohmann::json before = d->game;
    if (value.is_null())
        d->game.erase(key);
    else
        d->game[key] = std::move(value);
    // Base64 of UTF-16: about 8/3 bytes of file per byte of JSON.
    if ((d->ToJson().size() * 2 + 2) / 3 * 4 > Engine::FileCaps::Profile) {
        // The refusal leaves the dirty flag as it was, so it causes no write by itself.
        d->game = std::move(before);
        Engine::Log::Error("[User.SetGameValue] \"" + key +
                           "\" would make the profile larger than it may be read back; "
                           "the value is not kept");
        return false;
    }
    MarkChanged();
    return true;
}

int User::Coin() {
    auto* d = Loaded("Coin");
    return d ? d->coin : 0;
}
void User::SetCoin(int value) {
    auto* d = Loaded("SetCoin");
    if (!d) return;
    d->coin = value < 0 ? 0 : value;
    MarkChanged();
    // Runs last so that a display calling Coin() sees the stored value: after SetCoin(-5) it reads
    // 0.
    if (RefreshCoinHud) RefreshCoinHud();
}
int User::Key() {
    auto* d = Loaded("Key");
    return d ? d->key : 0;
}
void User::SetKey(int value) {
    if (auto* d = Loaded("SetKey")) {
        d->key = value < 0 ? 0 : value;
        MarkChanged();
    }
}
int User::Stage() {
    auto* d = Loaded("Stage");
    return d ? d->stage : 0;
}
void User::SetStage(int value) {
    if (auto* d = Loaded("SetStage")) {
        d->stage = value;
        MarkChanged();
    }
}
std::string User::NickName() {
    auto* d = Loaded("NickName");
    return d ? d->nick_name : std::string();
}
void User::SetNickName(std::string value) {
    if (auto* d = Loaded("SetNickName")) {
        d->nick_name = std::move(value);
        MarkChanged();
    }
}
std::string User::Country() {
    auto* d = Loaded("Country");
    return d ? d->country : std::string();
}
void User::SetCountry(std::string value) {
    if (auto* d = Loaded("SetCountry")) {
        d->country = std::move(value);
        MarkChanged();
    }
}
int User::Skin() {
    auto* d = Loaded("Skin");
    return d ? d->skin : 0;
}
// Stored as given, without the clamp that coins and keys have: -1 is a new record's value for
// skin, item and color, so negatives must pass.
void User::SetSkin(int value) {
    if (auto* d = Loaded("SetSkin")) {
        d->skin = value;
        MarkChanged();
    }
}
int User::Item() {
    auto* d = Loaded("Item");
    return d ? d->item : 0;
}
void User::SetItem(int value) {
    if (auto* d = Loaded("SetItem")) {
        d->item = value;
        MarkChanged();
    }
}
bool User::IsCountryUnlocked() {
    auto* d = Loaded("IsCountryUnlocked");
    return d && d->is_country_unlocked;
}
void User::SetIsCountryUnlocked(bool value) {
    if (auto* d = Loaded("SetIsCountryUnlocked")) {
        d->is_country_unlocked = value;
        MarkChanged();
    }
}
int User::Color() {
    auto* d = Loaded("Color");
    return d ? d->color : 0;
}
void User::SetColor(int value) {
    if (auto* d = Loaded("SetColor")) {
        d->color = value;
        MarkChanged();
    }
}
bool User::IsRewardShown() {
    auto* d = Loaded("IsRewardShown");
    return d && d->is_reward_shown;
}
void User::SetIsRewardShown(bool value) {
    if (auto* d = Loaded("SetIsRewardShown")) {
        d->is_reward_shown = value;
        MarkChanged();
    }
}

namespace {

// The sign is tested before the cast, which would turn -1 into a huge index.
bool InRange(std::size_t size, int skinID) { return skinID >= 0 && static_cast<std::size_t>(skinID) < size; }

// Grows `items` to skinID + 1 entries; false (with an error line) for an id that
// no skin can have.
template <class Vec>
bool GrowFor(Vec& items, int skinID, const char* operation) {
    if (skinID < 0 || skinID > kMaxSkinId) {
        Engine::Log::Error(std::string("[User.") + operation + "] 잘못된 스킨 ID: " + std::to_string(skinID));
        return false;
    }
    // Never shrinks. A new record has entries 0 to 100, so id 150 grows the array to 151 and the
    // added entries are 0 or false. Growth can move the storage, so take references to entries
    // only afterwards.
    if (items.size() <= static_cast<std::size_t>(skinID)) items.resize(static_cast<std::size_t>(skinID) + 1);
    return true;
}

} // namespace

int User::GetSkinCnt(int skinID) {
    auto* d = Loaded("GetSkinCnt");
    return d && InRange(d->skin_piece_cnt.size(), skinID) ? d->skin_piece_cnt[static_cast<std::size_t>(skinID)] : 0;
}
bool User::IsSkinFound(int skinID) {
    auto* d = Loaded("IsSkinFound");
    return d && InRange(d->skin_find.size(), skinID) && d->skin_find[static_cast<std::size_t>(skinID)];
}
bool User::IsSkinUnlocked(int skinID) {
    auto* d = Loaded("IsSkinUnlocked");
    return d && InRange(d->skin_unlock.size(), skinID) && d->skin_unlock[static_cast<std::size_t>(skinID)];
}

void User::IncreaseSkinCnt(int skinID, int val) {
    auto* d = Loaded("IncreaseSkinCnt");
    if (!d || !GrowFor(d->skin_piece_cnt, skinID, "IncreaseSkinCnt")) return;
    MarkChanged();
    int& count = d->skin_piece_cnt[static_cast<std::size_t>(skinID)];
    // Added in 64 bits because the int sum could overflow, which is undefined: 2147483647 plus 1
    // is clamped back to 2147483647. There is no floor at zero, so 0 plus -3 stores -3.
    const long long sum = static_cast<long long>(count) + val;
    count =
        static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Found and unlocked are separate flags; setting one does not set the other.
void User::SetSkinFound(int skinID) {
    auto* d = Loaded("SetSkinFound");
    if (!d || !GrowFor(d->skin_find, skinID, "SetSkinFound")) return;
    MarkChanged();
    d->skin_find[static_cast<std::size_t>(skinID)] = true;
}

void User::SetSkinUnlocked(int skinID) {
    auto* d = Loaded("SetSkinUnlocked");
    if (!d || !GrowFor(d->skin_unlock, skinID, "SetSkinUnlocked")) return;
    MarkChanged();
    d->skin_unlock[static_cast<std::size_t>(skinID)] = true;
}

void User::SetSkinUnlockedAll() {
    auto* d = Loaded("SetSkinUnlockedAll");
    if (!d) return;
    // Covers the current size only: with a new record's array, ids 0 to 100 become true while id
    // 101 still reads as locked.
    d->skin_unlock.assign(d->skin_unlock.size(), true);
    MarkChanged();
}

void User::SetFileOpsForTests(Engine::FileOps* ops) { State().ops = ops; }

// The three public values live outside ClassState and are reset one by one; LastAdTime returns to
// MinValue so that StartClass seeds it again. Unsaved changes are dropped, files on disk stay, and
// a file operations override is cleared too, so set it again afterwards.
void User::ResetForTests() {
    RefreshCoinHud = nullptr;
    LastRank = 0;
    LastAdTime = Engine::DateTime::MinValue();
    auto& s = State();
    s.data.reset();
    s = ClassState{};
}

} // namespace Kestrune::Core
