#pragma once
#include "engine/platform/DateTime.h"
#include "engine/platform/HostContext.h"

#include <boost/describe/class.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrune::Engine {
class FileOps;
}

namespace Kestrune::Core {

/// The player's lasting progress: a static facade over one record per environment
/// (see Engine::HostContext), stored in
/// the persistent data directory under the name EncodeToBase64("UserData")
/// ("VQBzAGUAcgBEAGEAdABhAA==") as Base64 text of the record's compact JSON in
/// UTF-16 little-endian bytes. Main thread only.
///
/// `Init` loads the record once per environment; properties read it and every change
/// marks it changed; `Save` writes when something changed. A save never leaves a
/// torn file: it replaces the file atomically and keeps the previous one as
/// name + ".bak". A stored file that does not decode, or is no plain file of at
/// most Engine::FileCaps::Profile bytes (a link, a pipe, an endless device), is kept
/// aside as name + ".corrupt" (".corrupt.2", ... beside older copies) and the backup
/// is loaded instead; an unusable backup is kept aside the same way before a new
/// record is made. A failed save is reported to Engine::SaveHealth.
class User {
public:
    /// The stored record. Field order is the order of the keys in the file.
    class UserData {
    public:
        int color = -1;
        int skin = -1;
        int item = -1;
        int coin = 0;
        int key = 0;
        int stage = 1;
        std::string nick_name;
        std::string country = "US";
        std::string createTime;
        std::string updateTime;
        std::vector<int> skin_piece_cnt;
        std::vector<bool> skin_unlock;
        std::vector<bool> skin_find;
        bool is_country_unlocked = false;
        bool is_reward_shown = false;
        /// The game's own section (User::GameValue): stored under "game" after the
        /// fields above, and only when it holds something.
        nlohmann::json game = nlohmann::json::object();

        /// The stored profile, or a new record that has just been written (see User).
        static std::unique_ptr<UserData> LoadFromLocal();
        /// Stamps `updateTime` and writes the record. False when the write failed (an
        /// error line is logged; the file keeps its previous content).
        bool SaveToLocal();

        /// The record as the compact JSON object the file holds (15 members, and
        /// "game" when the game's section holds anything).
        std::string ToJson() const;
        /// A record read from a profile file's content; none when the text is not
        /// Base64, the bytes are not UTF-16LE text or the text is not a JSON object
        /// (`whyNot` tells which). Members that are missing, or whose JSON type does
        /// not fit the field, keep a new record's values.
        static std::unique_ptr<UserData> FromFileText(std::string_view text, std::string* whyNot = nullptr);

    private:
        /// A new record: the values above, 101 entries per skin array, `createTime` now.
        UserData();
        /// The stored record, the backup when the stored file is damaged, or a new
        /// record, written at once; `writePending` when that write did not happen.
        static std::unique_ptr<UserData> LoadOrCreate(bool& writePending);
        friend class User;

        BOOST_DESCRIBE_CLASS(UserData, (),
                             (color, skin, item, coin, key, stage, nick_name, country, createTime, updateTime,
                              skin_piece_cnt, skin_unlock, skin_find, is_country_unlocked, is_reward_shown),
                             (), ())
    };

    /// Loads the profile on the first call of the process; later calls do nothing.
    static void Init();
    /// True once `Init` has loaded the profile.
    static bool IsInitialize();
    /// Writes the profile when anything changed since the last successful write. A
    /// failed write keeps the change pending, so the next `Save` tries again.
    static void Save();

    // Properties. Every assignment marks the profile changed, even with the same
    // value. Before `Init` they read 0 / false / "" and assignments are refused with
    // an error line.
    static int Coin();
    /// A negative value is stored as 0; then `RefreshCoinHud` runs if attached.
    static void SetCoin(int value);
    static int Key();
    /// A negative value is stored as 0.
    static void SetKey(int value);
    static int Stage();
    static void SetStage(int value);
    static std::string NickName();
    static void SetNickName(std::string value);
    static std::string Country();
    static void SetCountry(std::string value);
    static int Skin();
    static void SetSkin(int value);
    static int Item();
    static void SetItem(int value);
    static bool IsCountryUnlocked();
    static void SetIsCountryUnlocked(bool value);
    static int Color();
    static void SetColor(int value);
    static bool IsRewardShown();
    static void SetIsRewardShown(bool value);

    // Skins, by id (0 or more). Reads beyond an array give 0 / false; changes grow
    // the array they touch (and only that one) to skinID + 1 entries.
    static int GetSkinCnt(int skinID);
    static bool IsSkinFound(int skinID);
    static bool IsSkinUnlocked(int skinID);
    /// Adds `val` (may be negative; the sum stops at the int range).
    static void IncreaseSkinCnt(int skinID, int val);
    static void SetSkinFound(int skinID);
    static void SetSkinUnlocked(int skinID);
    /// Every existing entry of the unlocked array becomes true; none is added.
    static void SetSkinUnlockedAll();

    /// The game's own progress, beside the record's fields and stored with them (the
    /// same atomic write, backup and quarantine): one JSON value per key, which the
    /// framework keeps and never reads. Null for a key never set, or before `Init`.
    static nlohmann::json GameValue(const std::string& key);
    /// Sets (or, with null, removes) a key of the game's section and marks the
    /// profile changed. A value that would take the stored record past
    /// Engine::FileCaps::Profile is refused with an error line (false), as a larger
    /// file could not be read back.
    static bool SetGameValue(const std::string& key, nlohmann::json value);

    /// Runs after every assignment to Coin; a coin display may attach to it.
    static inline Engine::ContextValue<std::function<void()>, Engine::ContextScope::Environment> RefreshCoinHud;
    static inline Engine::ContextValue<int, Engine::ContextScope::Environment> LastRank;
    /// When the last advertisement closed (never stored). The first use of User in
    /// an environment sets it to the current local time unless it was assigned before.
    static inline Engine::ContextValue<Engine::DateTime, Engine::ContextScope::Environment> LastAdTime;

    /// The profile file's full path.
    static std::string FilePath();

    /// Tests: the file steps used by every write (null: the real ones).
    static void SetFileOpsForTests(Engine::FileOps* ops);
    /// Tests: forgets the loaded record and the class state, as a process restart does.
    static void ResetForTests();

private:
    static constexpr int SKIN_ID_MAX = 100;
    static void StartClass();
    static UserData* Loaded(const char* operation);
    static void MarkChanged();
};

} // namespace Kestrune::Core
