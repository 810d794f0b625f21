#pragma once
#include "engine/platform/Http.h"
#include "engine/sequence/Sequence.h"
#include "framework/core/ReporterSettings.h"
#include "framework/util/JsonNode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrune::Engine {
class Texture2D;
}

namespace Kestrune::Core {

/// The remote error reporter of development builds: every distinct stack trace
/// that reaches it is posted once to the team's chat channel as a message with
/// coloured attachments, and a screenshot is uploaded into that message's thread.
/// Reports run as sequences on the bootstrap object, so they survive scene loads.
///
/// Where to post comes from ReporterSettings (read when the reporter is made);
/// without complete settings nothing is sent.
class SlackLogger {
public:
    SlackLogger();
    explicit SlackLogger(ReporterSettings settings);
    ~SlackLogger();

    /// Hashes of the stack traces already reported in this process; only grows.
    std::vector<std::int32_t> reportHashValue;
    /// Extra attachments, sent after the two fixed ones, in the order added.
    std::vector<Util::JsonNode> additionalDataList;
    /// Platform tag of the message text.
    std::string os;

    /// Starts a report unless this stack trace was already reported; returns at once.
    void SendToRemote(const std::string& inCondition, const std::string& inStackTrace);
    /// The report sequence (not started).
    Engine::Sequence UploadScreenShot(std::string inCondition, std::string inStackTrace);
    void SetupAdditionalData(const std::string& inTitle, const std::string& inContents);
    void SetIcon(std::string imoji) { _imoji = std::move(imoji); }
    void SetDeveloper(std::string developer) { _developer = std::move(developer); }

    const ReporterSettings& settings() const { return _settings; }

    /// The 32-bit hash that tells stack traces apart (FNV-1a).
    static std::int32_t HashOf(std::string_view text);

    /// Reads the whole current screen into a new RGB texture. Replaceable so that
    /// a run without a renderer (or a test) can supply the picture; null: no picture.
    using ScreenCapture = std::function<std::unique_ptr<Engine::Texture2D>()>;
    static void SetScreenCapture(ScreenCapture capture);
    /// Encodes a captured picture as PNG (replaceable for the same reason).
    using PngEncoder = std::function<std::string(const Engine::Texture2D&)>;
    static void SetPngEncoder(PngEncoder encoder);

    /// The file every report's screenshot goes through.
    static std::string ScreenShotPath();

    /// The most of a reply or an error text that reaches the log.
    static constexpr std::size_t kMaxLoggedReply = 512;

private:
    /// Logs a reply or an error text as a plain line, with the settings scrubbed out.
    void LogReply(const Engine::HttpRequest& request) const;
    /// `text` scrubbed and cut to kMaxLoggedReply (with its full length noted).
    std::string ShortScrubbed(std::string_view text) const;

    ReporterSettings _settings;
    std::string _imoji;
    std::string _developer;
    /// One report at a time between capture and upload: they share one file.
    std::shared_ptr<bool> _screenBusy = std::make_shared<bool>(false);
};

} // namespace Kestrune::Core
