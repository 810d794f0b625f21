// kestrune-profile: looks into and makes profile files (Base64 text of the profile's
// JSON in UTF-16LE bytes).
//   kestrune-profile show FILE   prints the decoded JSON
//   kestrune-profile encode      reads JSON on stdin, writes the file content on stdout
#include "engine/platform/Files.h"
#include "framework/core/ExtensionMethod.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUsage = "usage: kestrune-profile show FILE\n"
                               "       kestrune-profile encode < profile.json > FILE\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

int Show(const std::string& path) {
    // Never blocks on a pipe and never reads an endless device: a profile is small.
    auto content = Kestrune::Engine::ReadFile(path, Kestrune::Engine::FileCaps::Profile);
    if (!content) {
        std::cerr << "kestrune-profile: cannot read " << path << "\n";
        return 1;
    }
    std::string why;
    auto text = Kestrune::Core::ExtensionMethod::TryDecodeFromBase64(*content, &why);
    if (!text) {
        std::cerr << "kestrune-profile: " << path << " is not a profile file: " << why << "\n";
        return 1;
    }
    Json parsed = Json::parse(*text, nullptr, false);
    if (!parsed.is_object()) {
        std::cerr << "kestrune-profile: " << path << " is not a profile file: the decoded text is not a JSON object\n";
        return 1;
    }
    std::cout << *text << "\n";
    return 0;
}

int Encode() {
    // Read up to the cap of a profile, never an endless stream to its end.
    const std::size_t cap = Kestrune::Engine::FileCaps::Profile;
    std::string input;
    char chunk[65536];
    while (input.size() <= cap && std::cin.read(chunk, sizeof chunk).gcount() > 0)
        input.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
    if (input.size() > cap) {
        std::cerr << "kestrune-profile: standard input is larger than " << (cap >> 20)
                  << " MiB, more than a profile ever holds\n";
        return 1;
    }
    Json parsed = Json::parse(input, nullptr, false);
    if (parsed.is_discarded()) {
        std::cerr << "kestrune-profile: standard input is not valid JSON\n";
        return 1;
    }
    if (!parsed.is_object()) {
        std::cerr << "kestrune-profile: a profile is a JSON object\n";
        return 1;
    }
    // The file holds compact JSON, whatever layout the input had.
    std::cout << Kestrune::Core::ExtensionMethod::EncodeToBase64(
        parsed.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 2 && (command == "--help" || command == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (command == "show" && argc == 3) return Show(argv[2]);
    if (command == "encode" && argc == 2) return Encode();
    return Usage();
}
