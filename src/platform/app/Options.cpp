// The platform's command-line options.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/App.h"

namespace veldar {
namespace {

// Succeeds only when the whole of `s` is one finite number. An empty string leaves `end` at `s`,
// "12abc" leaves it on the 'a', and "inf", "nan" or an overflowing "1e999" fail the finite test.
// `out` is written even on failure, so use it only after true.
bool parse_number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s && std::isfinite(out);
}

}  // namespace

// Walks the words after the program name and stops at the first bad one with nullopt and a message
// in `error`. Pass `error` in empty, as the messages about a malformed value are written only
// then.
std::optional<AppOptions> parse_app_options(int argc, char** argv, std::string& error) {
    AppOptions o;
    auto value = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return nullptr;
        }
        // `i` is the loop's own index, so taking the value also steps the loop past it.
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double num = 0;
        if (a == "--window") {
            const char* v = value(i, "--window");
            int w = 0, h = 0;
            // The null test comes first, as sscanf must not be given a missing value. "720x1280"
            // fills both numbers, "720" only one and is refused.
            if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
                if (error.empty()) error = "--window wants WIDTHxHEIGHT, e.g. 720x1280";
                return std::nullopt;
            }
            o.window_w = w, o.window_h = h, o.window_given = true;
        } else if (a == "--fixed-dt") {
            const char* v = value(i, "--fixed-dt");
            // Zero is refused, since FrameClock reads a step of 0 as none set.
            if (!v || !parse_number(v, num) || num <= 0 || num > 1) {
                if (error.empty()) error = "--fixed-dt wants seconds per frame in (0, 1]";
                return std::nullopt;
            }
            o.fixed_dt = num;
        } else if (a == "--frames" || a == "--bench") {
            const char* v = value(i, a.c_str());
            // The floor test turns away fractions: "2.5" fails, while "1e3" passes as 1000.
            if (!v || !parse_number(v, num) || num < 1 || num != std::floor(num)) {
                if (error.empty()) error = a + " wants a whole number of frames";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : o.bench_frames) = static_cast<long>(num);
        } else if (a == "--bench-warmup") {
            const char* v = value(i, "--bench-warmup");
            // Unlike the frame counts above, 0 is allowed here.
            if (!v || !parse_number(v, num) || num < 0 || num != std::floor(num)) {
                if (error.empty()) error = "--bench-warmup wants a whole number of frames";
                return std::nullopt;
            }
            o.bench_warmup = static_cast<long>(num);
        } else if (a == "--bench-alloc-trace") {
            o.bench_alloc_trace = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--screenshot" || a == "--script" || a == "--assets" || a == "--shaders" || a == "--bench-json" ||
                   a == "--bench-frames") {
            const char* v = value(i, a.c_str());
            if (!v) return std::nullopt;
            (a == "--screenshot" ? o.screenshot
             : a == "--script"   ? o.script
             : a == "--assets"   ? o.assets_dir
             : a == "--shaders"  ? o.shaders_dir
             : a == "--bench-json" ? o.bench_json
                                 : o.bench_frame_log) = v;
        } else {
            // An unknown word is not an error here. It is kept in order in `extra`, a misspelt
            // option included.
            o.extra.push_back(a);
        }
    }
    return o;
}

}  // namespace veldar
