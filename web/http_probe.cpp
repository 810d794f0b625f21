// The browser's HTTP transport as the engine's sequences use it: each case awaits
// its request in a sequence of a running host and prints one line,
//   [probe] {"case": ..., "status": ..., "error": ..., "timedOut": ..., "body": ..., "frames": ...}
// then "[probe] done". tests/web/browser_test.py serves the page and the endpoints
// (same origin) and checks the lines. `?base=URL` names the server; `?refused=URL`
// a port where nothing listens.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Http.h"
#include "engine/sequence/Sequence.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

using namespace Kestrune::Engine;

namespace {

std::string g_base, g_refused;

void Report(const std::string& name, const std::shared_ptr<HttpRequest>& r, long long frames) {
    nlohmann::ordered_json j;
    j["case"] = name;
    j["status"] = r->StatusCode();
    j["error"] = r->Error();
    j["timedOut"] = r->TimedOut();
    j["succeeded"] = r->Succeeded();
    j["body"] = r->Body().size() > 2000 ? std::string("<") + std::to_string(r->Body().size()) + " bytes>" : r->Body();
    j["frames"] = frames; // frames the sequence waited
    std::printf("[probe] %s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

class Probe : public Behaviour {
public:
    void Start() override { StartSequence(Run()); }

private:
    Sequence Run() {
        const long long f0 = Time::frameCount();
        auto get = Http::Get(g_base + "/probe/hello");
        co_await get;
        Report("get", get, Time::frameCount() - f0);

        auto missing = Http::Get(g_base + "/probe/missing");
        co_await missing;
        Report("missing", missing, 0);

        auto form = Http::PostForm(g_base + "/probe/echo", {{"b", "2 & 3"}, {"a", "ü"}});
        co_await form;
        Report("form", form, 0);

        auto multi = Http::PostMultipart(g_base + "/probe/echo", {{"channel", "c1"}},
                                         HttpFilePart{"file", "shot.png", "image/png", std::string("\x89PNG\0\1", 6)});
        co_await multi;
        Report("multipart", multi, 0);

        auto raw = Http::PostBytes(g_base + "/probe/echo", "{\"x\":1}", "application/json");
        co_await raw;
        Report("raw", raw, 0);

        HttpOptions small;
        small.maxBodyBytes = 100;
        auto big = Http::Get(g_base + "/probe/big", small);
        co_await big;
        Report("too_big", big, 0);

        HttpOptions quick;
        quick.timeoutMs = 600;
        auto slow = Http::Get(g_base + "/probe/slow", quick);
        co_await slow;
        Report("slow", slow, 0);

        auto refused = Http::Get(g_refused + "/probe/hello");
        co_await refused;
        Report("refused", refused, 0);

        auto scheme = Http::Get("file:///etc/passwd");
        co_await scheme;
        Report("scheme", scheme, 0);

        auto aborted = Http::Get(g_base + "/probe/slow");
        aborted->Abort();
        co_await aborted;
        Report("aborted", aborted, 0);
        std::printf("[probe] pending %zu\n", Http::PendingCount());
        std::printf("[probe] done\n");
    }
};

Host* g_host = nullptr;

void Frame() { g_host->RunFrame(); }

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--base")
            g_base = argv[i + 1];
        else if (key == "--refused")
            g_refused = argv[i + 1];
    }
    HostConfig config;
    config.fixedClock = false;
    g_host = new Host(config); // for the page's life
    CreateGameObject("Probe")->AddComponent<Probe>();
    emscripten_set_main_loop(&Frame, 0, EM_FALSE);
    return 0;
}
