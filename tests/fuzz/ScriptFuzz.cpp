// The automation script parser, and the run of what it accepts against a
// small tree: a bad line is an error of that line, never a crash.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "FuzzSupport.h"
#include "foundation/JsonLimits.h"
#include "platform/Automation.h"
#include "platform/Widgets.h"

using namespace veldar;

namespace {

// A "dump" step writes a file wherever the script says; the harness never
// runs a script that holds one.
bool writes_files(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("dump")) return true;
    }
    return false;
}

// The nesting pre-scan against the parser: a line the scan lets through is
// never nested deeper than the cap once parsed (strings, escapes and broken
// text included). The input's first byte also wraps it in that many levels
// around the cap, so that the bound itself is reached and passed.
void check_nesting(const std::string& text, std::uint8_t wrap) {
    const int levels = MAX_JSON_NESTING - 3 + wrap % 7;
    std::string line = std::string(static_cast<std::size_t>(levels), '[') + text + std::string(static_cast<std::size_t>(levels), ']');
    for (const std::string& candidate : {text, line}) {
        int deepest = 0;
        const nlohmann::json::parser_callback_t note = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start)
                deepest = std::max(deepest, depth + 1);
            return true;
        };
        if (json_text_problem(candidate, MAX_JSON_LINE_BYTES)) continue;
        const auto parsed = nlohmann::json::parse(candidate, note, false);
        if (!parsed.is_discarded() && deepest > MAX_JSON_NESTING) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    fuzz::QuietStderr quiet;
    if (size > 0) check_nesting(text.substr(1), data[0]);
    ScriptRunner runner;
    runner.warn_duplicate_names = true;
    runner.screenshot = [](const std::string&) { return false; };
    bool quit = false;
    runner.quit = [&] { quit = true; };
    runner.load_text(text);
    if (writes_files(text)) return 0;

    SceneTree tree;
    tree.set_viewport_size({720, 1280});
    auto& play = tree.root().add<Button>("PlayButton", "Oyna");
    play.position = {100, 100};
    play.resize_to({200, 80});
    auto& name = tree.root().add<TextInput>("NameInput");
    name.position = {100, 300};
    name.resize_to({300, 60});
    auto& twin = tree.root().add<Button>("PlayButton", "İkinci");
    twin.position = {400, 100};
    twin.resize_to({200, 80});
    // Steps far apart, so that every action time a script can give is reached.
    for (int i = 0; i < 8 && !runner.done() && !quit; ++i) {
        runner.step(tree);
        tree.step(i < 4 ? 0.25 : 1e6);
    }
    return 0;
}
