// Which file a sound is read from: the page ships its sounds as Ogg Vorbis next to
// (or instead of) the desktop's WAV files.
#include "engine/audio/AudioService.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Paths.h"
#include "game/GameAudio.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace Kestrune::Game::Testing {

using namespace Engine;

TEST(GameSoundsTest, AnOggFileIsTakenBeforeTheWavOfTheSameName) {
    Kestrune::Testing::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/sounds");
    Kestrune::Testing::WriteBytes(assets.path() + "/sounds/button.wav", "RIFF button");
    Kestrune::Testing::WriteBytes(assets.path() + "/sounds/button.ogg", "OggS button");
    Kestrune::Testing::WriteBytes(assets.path() + "/sounds/launch.wav", "RIFF launch");
    Kestrune::Testing::WriteBytes(assets.path() + "/sounds/music.ogg", "OggS music");
    HostContext environment;
    HostContext::Bind bind(environment);
    Paths::SetAssetsPath(assets.path());
    auto recording = std::make_unique<RecordingAudio>();
    RecordingAudio* audio = recording.get();
    Audio::Set(std::move(recording));
    Kestrune::Testing::LogCapture log;
    GameSounds::Reset();
    GameSounds::Load();
    EXPECT_EQ(audio->loadedBytes["button"], "OggS button");
    EXPECT_EQ(audio->loadedBytes["launch"], "RIFF launch"); // only a WAV: that one
    EXPECT_EQ(audio->loadedBytes["music"], "OggS music");   // only an Ogg: that one
    EXPECT_FALSE(audio->loadedSounds.contains("wheel"));    // neither: silent, with an error line
    EXPECT_THAT(log.Errors(), ::testing::Contains(::testing::HasSubstr("sounds/wheel.wav (or .ogg) is missing")));
    Audio::Set(nullptr);
}

} // namespace Kestrune::Game::Testing
