#pragma once
// The app loop: one main thread, one window, one GL context.
//
//   AppOptions opts = parse_app_options(argc, argv, error);  // --window, --fixed-dt, ...
//   App app(opts);
//   if (!app.start()) return 1;
//   build_my_scene(app.tree());
//   return app.run();
//
// Each frame: events → input → tree.step(dt) (tweens, timers, per-frame
// callbacks, updates, deferred calls, layout) → draw → swap (vsync). dt is
// the time since the last frame, clamped to MAX_FRAME_DT so a stall does not
// teleport animations, or exactly --fixed-dt (platform/app/FrameClock.h).
// The logical viewport is 1280 high and as wide as the window's aspect
// gives; drawing is at the window's real pixel size. --headless runs
// everything but the window and drawing.
//
// The implementation: platform/app/App.cpp (start, frames, the loops),
// Options.cpp (the arguments), SdlInput.cpp (events, keys, pads).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Renderer.h"
#include "platform/SceneTree.h"
#include "platform/app/FrameClock.h"

namespace veldar {

class FrameBench;
class ScriptRunner;

// The canvas the layout is made for. A window is scaled so that this fits:
// by its height, or by its width when it is narrower than 9:16 (a tall
// phone), which then gives the canvas more height instead of a narrower column.
inline constexpr float LOGICAL_HEIGHT = 1280.0f;
inline constexpr float LOGICAL_WIDTH = 720.0f;

struct AppOptions {
    int window_w = 720, window_h = 1280;
    bool window_given = false;
    double fixed_dt = 0;        // 0: real time
    long frames = -1;           // quit after this many frames (-1: never)
    bool headless = false;
    std::string screenshot;     // PNG of the last frame
    std::string script;         // JSON Lines automation
    std::string assets_dir;     // overrides the packaged assets folder
    std::string shaders_dir;
    std::string title = "Veldar ve Zımral";
    bool vsync = true;
    long bench_frames = 0;      // --bench N: measure N frames after a warm-up, report, quit
    long bench_warmup = 60;     // --bench-warmup N: frames run before the measured ones
    bool bench_alloc_trace = false;  // --bench-alloc-trace: where the measured frames allocate
    std::string bench_json;     // --bench-json PATH: the report's JSON line also goes here
    std::string bench_frame_log;  // --bench-frames PATH: one line of figures per measured frame
    std::string bench_label = "showcase";  // the scene, as the report names it
    std::vector<std::string> extra;  // arguments the platform did not consume
};

// The platform's key for an SDL keycode: the one place SDL's key numbers are
// known. Keys the game has no name for become Key::Unknown.
Key key_from_sdl(std::int32_t sdl_keycode);

// A game controller's button as a key: the pad's arrows steer (and move
// selections), A and Start accept, B is Escape (back, close). Other buttons
// are Key::Unknown.
Key key_from_pad_button(int sdl_controller_button);
// The left stick as the arrows, with hysteresis so a stick resting near a
// threshold does not chatter: -1 left, 0 centre, 1 right, from the previous
// direction and the stick's x in -1..1.
int stick_direction(int previous, float x);

// Takes the platform's arguments; what it does not know goes to `extra`.
// Returns nullopt and sets `error` on a malformed value.
std::optional<AppOptions> parse_app_options(int argc, char** argv, std::string& error);

struct FrameTiming {
    double update_ms = 0, submit_ms = 0;
    double gpu_wait_ms = 0;  // benchmark only: waiting for the frame to be rasterised
    double frame_ms = 0;     // benchmark only: the whole frame, swap and rasterising included
    int draw_calls = 0;
    int captures_drawn = 0;  // effect captures redrawn (a still element's is kept)
    int texture_uploads = 0, atlas_uploads = 0, programs_built = 0;
    double repainted_share = 0;  // of the window's pixels drawn again (the rest kept)
    double shaded_windows = 0;   // pixels all draws covered, in windows' worth
    long allocations = -1;   // heap allocations in the frame (-1: not counted)
    // Something new showed: a node was built or destroyed, a text or picture
    // changed, or a picture or new glyphs went to the GPU. Frames without are steady.
    bool showed_new = false;
};

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Mounts the resources, then opens the window and GL (unless headless).
    // `alongside`, when given, is start-up work that needs the resources but
    // neither the window nor the tree's viewport (the game's services): it
    // runs on a worker while the window and GL open, which the window
    // system and the driver take most of start-up's time over, and it has
    // finished when start returns (an exception it throws is thrown here).
    // Until then this thread touches neither the tree nor the resources.
    bool start(const std::function<void()>& alongside = {});
    // Runs until quit; returns the exit code (non-zero when a script step failed).
    int run();
    // Runs exactly one frame with the given dt (tests).
    void run_frame(double dt);
    void quit(int code = 0);
    bool is_quitting() const { return quitting_; }

    SceneTree& tree() { return tree_; }
    Display& display() { return *display_; }
    Renderer* renderer() { return renderer_.get(); }
    const AppOptions& options() const { return options_; }
    float pixel_scale() const { return scale_; }
    // Window points (CSS pixels in a browser) per logical unit of the tree.
    float css_pixels_per_unit() const;
    bool screenshot(const std::string& path);

    // F11, or Alt with Enter, switches a desktop window between the window and
    // the whole screen; the viewport follows and the scene re-lays itself out.
    // The app takes these keys before the tree sees them (the key's release
    // too): true when it took this one.
    bool take_window_key(Key key, bool alt, bool pressed, bool repeat);
    void toggle_fullscreen();
    // While the window is minimised nothing is drawn; the tree
    // still steps and hears of it (SceneTree::window_minimised).
    bool is_minimised() const { return minimised_; }

    // Per-frame timing of the last frame, and a hook called after each frame.
    // With --bench N the app measures N frames after a warm-up, prints the
    // report (platform/FrameBench.h) and quits; the scene only sets it going.
    const FrameTiming& last_timing() const { return timing_; }
    // Milliseconds from the process start to the first frame on screen (0 before it).
    double first_frame_ms() const { return first_frame_ms_; }
    std::function<void(const FrameTiming&)> on_frame_done;
    // Called when the window loses the keyboard focus (the player went elsewhere).
    std::function<void()> on_focus_lost;

private:
    // platform/app/SdlInput.cpp
    void pump_events();
    void sync_viewport();
    Vec2 window_to_logical(float x, float y) const;
    void draw_frame();
    void finish_bench();
    bool bench_reported_ = false;

    AppOptions options_;
    SceneTree tree_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<FrameBench> bench_;
    double first_frame_ms_ = 0;
    std::vector<std::string> pending_shots_;
    void* window_ = nullptr;   // SDL_Window
    void* gl_context_ = nullptr;
    int pixel_w_ = 0, pixel_h_ = 0;
    float scale_ = 1;
    bool quitting_ = false;
    bool minimised_ = false;
    std::vector<void*> pads_;  // SDL_GameController, open while plugged in
    int stick_dir_ = 0;        // the left stick's steering, as stick_direction gives it
    bool script_quit_ = false;  // the script itself asked to stop
    int exit_code_ = 0;
    long frame_index_ = 0;
    FrameClock clock_;
    std::int64_t allocations_seen_ = 0;
    std::uint64_t scene_changes_seen_ = 0;
    long trim_due_frame_ = -1;  // when the heap's freed pages go back to the system, after loading settles
    FrameTiming timing_;
};

}  // namespace veldar
