#pragma once
#include <string>

namespace Kestrune::Core {

/// Where the error reporter posts: the chat service's bot token, the channel that
/// receives the reports and the service's base URL (scheme and host, no path).
/// They are read at run time, never built in: from "reporter.json" in the data
/// directory ({"token": ..., "channel": ..., "host": ..., "upload": "form" or
/// "external"}), each overridden by its environment variable when that is set
/// (KESTRUNE_REPORT_TOKEN, KESTRUNE_REPORT_CHANNEL, KESTRUNE_REPORT_HOST,
/// KESTRUNE_REPORT_UPLOAD).
///
/// None of the three values may reach a log line or an error text: whatever text
/// from outside is logged goes through Scrub first.
struct ReporterSettings {
    /// How the screenshot reaches the thread: the one-call multipart upload, or the
    /// service's three-step external upload (ask for an upload URL, send the bytes
    /// there, complete the upload into the channel and thread).
    enum class Upload { Form, External };

    std::string token;
    std::string channel;
    std::string host;
    Upload upload = Upload::Form;

    static constexpr const char* FILE_NAME = "reporter.json";

    /// Reads the settings file of the data directory, then the environment.
    static ReporterSettings Load();

    /// Token, channel and host are all set, and the host is an http(s) URL.
    bool IsComplete() const;
    /// `text` with every occurrence of the token, the channel id and the host
    /// replaced by a placeholder.
    std::string Scrub(std::string text) const;
};

} // namespace Kestrune::Core
