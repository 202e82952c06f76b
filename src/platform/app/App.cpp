// The app: its displays, start-up (resources, window, GL), each frame's
// step, draw and timing, and the desktop and browser loops.

#include "platform/App.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Automation.h"
#include "platform/FrameBench.h"
#include "platform/GL.h"
#include "platform/Image.h"
#include "platform/ResourceFS.h"
#include "platform/VectorImage.h"

namespace veldar {
namespace {

PlatformKind platform_kind() {
    const char* p = SDL_GetPlatform();
    if (std::strcmp(p, "Android") == 0 || std::strcmp(p, "iOS") == 0) return PlatformKind::Phone;
    if (std::strcmp(p, "Emscripten") == 0) return PlatformKind::Web;
    return PlatformKind::Desktop;
}

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(SDL_Window* w) : window_(w) {}
    PlatformKind platform() const override { return platform_kind(); }
    IntRect usable_area() const override {
        SDL_Rect r{0, 0, 0, 0};
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayUsableBounds(index, &r) != 0) SDL_GetDisplayBounds(index, &r);
        return {r.x, r.y, r.w, r.h};
    }
    bool is_fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    void set_windowed() override { SDL_SetWindowFullscreen(window_, 0); }
    void set_fullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
    void set_window_size(int w, int h) override { SDL_SetWindowSize(window_, w, h); }
    void set_window_position(int x, int y) override { SDL_SetWindowPosition(window_, x, y); }
    IntRect window_rect() const override {
        IntRect r;
        SDL_GetWindowPosition(window_, &r.x, &r.y);
        SDL_GetWindowSize(window_, &r.w, &r.h);
        return r;
    }

private:
    SDL_Window* window_;
};

// No window: the usable area is the size asked for, and the window calls only record.
class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(int w, int h) : rect_{0, 0, w, h}, usable_{0, 0, w, h} {}
    PlatformKind platform() const override { return platform_kind(); }
    IntRect usable_area() const override { return usable_; }
    bool is_fullscreen() const override { return fullscreen_; }
    void set_windowed() override { fullscreen_ = false; }
    void set_fullscreen(bool on) override { fullscreen_ = on; }
    void set_window_size(int w, int h) override { rect_.w = w, rect_.h = h; }
    void set_window_position(int x, int y) override { rect_.x = x, rect_.y = y; }
    IntRect window_rect() const override { return rect_; }

private:
    IntRect rect_, usable_;
    bool fullscreen_ = false;
};

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

#ifdef __EMSCRIPTEN__
// The app the page runs, for veldar_find_node.
App* page_app = nullptr;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's view of the scene, for its tests and tools: where the first
// visible node of a name is, in CSS pixels of the canvas, as a JSON object
// ({"x":..,"y":..,"w":..,"h":..,"text":..,"disabled":..}), or "null" when none
// shows. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* veldar_find_node(const char* name) {
    static std::string out;
    out = "null";
    if (!page_app || !name) return out.c_str();
    const Node* node = page_app->tree().root().find_visible(name);
    const auto* control = dynamic_cast<const Control*>(node);
    if (!control) return out.c_str();
    const Rect2 r = control->global_rect();
    const float k = page_app->css_pixels_per_unit();
    nlohmann::json j = {{"x", r.position.x * k}, {"y", r.position.y * k}, {"w", r.size.x * k}, {"h", r.size.y * k},
                        {"text", control->text_for_dump()}, {"disabled", control->disabled}};
    out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out.c_str();
}
#endif

float App::css_pixels_per_unit() const {
    int ww = pixel_w_, wh = pixel_h_;
    if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    return pixel_w_ > 0 ? scale_ * static_cast<float>(ww) / static_cast<float>(pixel_w_) : scale_;
}

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.bench_frames > 0) {
        // Fixed steps and no vsync: the figures are the work, not the refresh.
        options_.frames = -1;
        if (options_.fixed_dt <= 0) options_.fixed_dt = 1.0 / 60.0;
        options_.vsync = false;
        bench_ = std::make_unique<FrameBench>(options_.bench_frames, options_.bench_warmup, options_.bench_alloc_trace);
    }
    clock_ = FrameClock(options_.fixed_dt, !options_.headless);
}

App::~App() {
#ifdef __EMSCRIPTEN__
    if (page_app == this) page_app = nullptr;
#endif
    // Nodes may own GPU objects (effects): they go while the context lives.
    tree_.clear();
    renderer_.reset();
    if (gl_context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

namespace {

// Start-up work run beside the window's opening, on a worker where there
// are threads and a window to wait for; met at the latest when it goes out
// of scope, on every way out of start.
class Alongside {
public:
    Alongside(const std::function<void()>& work, bool on_worker) : work_(work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        on_worker = false;
#endif
        if (!work_ || !on_worker) return;
        worker_ = std::thread([this] {
            try {
                work_();
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }
    Alongside(const Alongside&) = delete;
    Alongside& operator=(const Alongside&) = delete;
    ~Alongside() {
        if (worker_.joinable()) worker_.join();
    }
    // The work done: waited for, or run here when there is no worker.
    // Rethrows what it threw.
    void meet() {
        if (worker_.joinable()) worker_.join();
        else if (work_) work_();
        work_ = nullptr;
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    std::function<void()> work_;
    std::thread worker_;
    std::exception_ptr failure_;
};

}  // namespace

bool App::start(const std::function<void()>& alongside) {
    ResourceFS& fs = ResourceFS::instance();
    const std::filesystem::path assets = options_.assets_dir.empty() ? default_assets_dir() : std::filesystem::path(options_.assets_dir);
    const std::filesystem::path shaders = options_.shaders_dir.empty() ? ResourceFS::default_shaders_dir() : std::filesystem::path(options_.shaders_dir);
    if (!fs.mount_packaged(assets, shaders) && !options_.assets_dir.empty()) {
        std::fprintf(stderr, "cannot mount the assets folder %s\n", assets.c_str());
        return false;
    }
    mark_startup("resources mounted");

    if (!options_.script.empty()) {
        script_ = std::make_unique<ScriptRunner>();
        script_->load_file(options_.script);
        // Taken once this frame is drawn, so the picture shows the script's state.
        script_->screenshot = [this](const std::string& path) {
            if (!renderer_) return false;
            pending_shots_.push_back(path);
            return true;
        };
        script_->quit = [this] {
            script_quit_ = true;
            quit(0);
        };
    }

    Alongside services(alongside, !options_.headless);
    if (options_.headless) {
        display_ = std::make_unique<HeadlessDisplay>(options_.window_w, options_.window_h);
        pixel_w_ = options_.window_w;
        pixel_h_ = options_.window_h;
        sync_viewport();
        services.meet();
        return true;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return false;
    }
    mark_startup("video started");
    // Pads are optional: without the subsystem the keyboard and pointer still play.
    // Connected pads arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) std::fprintf(stderr, "no game controllers: %s\n", SDL_GetError());
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Nothing draws with depth or stencil. Without them a software
    // rasteriser may copy and blend plain pictures into the window on its
    // fast path for them, at about half the cost of a drawn pass.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* w = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options_.window_w, options_.window_h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    window_ = w;
    // Resizable, but never so small that the column's text stops being legible.
    SDL_SetWindowMinimumSize(w, 270, 480);
    mark_startup("window open");
    gl_context_ = SDL_GL_CreateContext(w);
    if (!gl_context_) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    mark_startup("GL context");
    // The icons' rasteriser loads on a worker while GL gets ready and the
    // title's services start: from here on this thread loads no libraries
    // for a while, and a library loading here would wait for it.
    vector_image::preload();
    SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->init()) {
        std::fprintf(stderr, "the renderer could not start\n");
        return false;
    }
    mark_startup("renderer ready");
    services.meet();
    display_ = std::make_unique<SdlDisplay>(w);
    SDL_StopTextInput();  // only while a text field has focus
    tree_.on_text_input_wanted = [this](bool wanted, Rect2 where) {
        if (!wanted) {
            SDL_StopTextInput();
            return;
        }
        // The input method places its window in window points, not drawable pixels.
        const float k = css_pixels_per_unit();
        SDL_Rect r{static_cast<int>(where.position.x * k), static_cast<int>(where.position.y * k),
                   static_cast<int>(where.size.x * k), static_cast<int>(where.size.y * k)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    };
    sync_viewport();
    clock_.restart(SDL_GetPerformanceCounter());
#ifdef __EMSCRIPTEN__
    page_app = this;
#endif
    return true;
}

void App::sync_viewport() {
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pixel_w_, &pixel_h_);
    if (pixel_h_ <= 0 || pixel_w_ <= 0) return;
    // No picture needs more pixels than the window shows.
    if (window_) Image::set_decode_limit(pixel_w_, pixel_h_);
    scale_ = std::min(static_cast<float>(pixel_h_) / LOGICAL_HEIGHT, static_cast<float>(pixel_w_) / LOGICAL_WIDTH);
    if (window_) Image::set_display_scale(scale_);
    tree_.set_viewport_size({static_cast<float>(pixel_w_) / scale_, static_cast<float>(pixel_h_) / scale_});
}
void App::draw_frame() {
    if (!renderer_ || (minimised_ && pending_shots_.empty())) return;
    renderer_->begin_frame(pixel_w_, pixel_h_, scale_, tree_.time(), Color::hex("0B1116"));
    tree_.draw(*renderer_);
    renderer_->end_frame();
}

bool App::screenshot(const std::string& path) {
    if (!renderer_) return false;
    const bool ok = renderer_->save_png(path);
    if (!ok) std::fprintf(stderr, "could not write the screenshot %s\n", path.c_str());
    return ok;
}

void App::run_frame(double dt) {
    pump_events();
    const auto t0 = std::chrono::steady_clock::now();
    if (script_) script_->step(tree_);
    tree_.step(dt);
    timing_.update_ms = ms_since(t0);
    if (frame_index_ == 0) mark_startup("first frame stepped");
    const auto t1 = std::chrono::steady_clock::now();
    draw_frame();
    timing_.submit_ms = ms_since(t1);
    if (frame_index_ == 0) mark_startup("first frame submitted");
    timing_.draw_calls = renderer_ ? renderer_->stats().draw_calls : 0;
    if (renderer_) {
        const RenderStats& rs = renderer_->stats();
        timing_.captures_drawn = rs.captures_drawn;
        timing_.texture_uploads = rs.texture_uploads;
        timing_.atlas_uploads = rs.atlas_uploads;
        timing_.programs_built = rs.programs_built;
        const double window = static_cast<double>(pixel_w_) * static_cast<double>(pixel_h_);
        timing_.repainted_share = window > 0 ? static_cast<double>(rs.repainted_pixels) / window : 0;
        timing_.shaded_windows = window > 0 ? rs.shaded_pixels / window : 0;
    }
    ++frame_index_;
    for (const std::string& path : pending_shots_) screenshot(path);
    pending_shots_.clear();
    const bool last = quitting_ || (options_.frames > 0 && frame_index_ >= options_.frames);
    if (last && !options_.screenshot.empty()) {
        if (!screenshot(options_.screenshot) && options_.headless)
            std::fprintf(stderr, "--screenshot needs a window; none in a headless run\n");
    }
    if (window_ && !minimised_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    // A benchmark waits for the rasteriser outside the measured time, so the
    // next frame's submission figure is our CPU work, not the driver's backlog.
    if (window_ && bench_) {
        const auto t2 = std::chrono::steady_clock::now();
        glFinish();
        timing_.gpu_wait_ms = ms_since(t2);
    }
    timing_.frame_ms = ms_since(t0);
    if (frame_index_ == 1) {
        first_frame_ms_ = ms_since_process_start();
        mark_startup("first frame shown");
    }
    if (const std::int64_t allocs = FrameBench::allocations_so_far(); allocs >= 0) {
        timing_.allocations = static_cast<long>(allocs - allocations_seen_);
        allocations_seen_ = allocs;
    }
    const std::uint64_t changes = Node::scene_changes();
    timing_.showed_new = changes != scene_changes_seen_ || timing_.texture_uploads > 0 || timing_.atlas_uploads > 0;
    scene_changes_seen_ = changes;
    // Loading (pictures decoded, shaders compiled, a screen built) leaves
    // freed pages scattered through the heap; once a second has passed with
    // nothing new loaded they go back to the system.
    if (frame_index_ == 1 || timing_.texture_uploads > 0 || timing_.programs_built > 0) trim_due_frame_ = frame_index_ + 60;
    if (frame_index_ == trim_due_frame_) {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        trim_due_frame_ = -1;
    }
    if (on_frame_done) on_frame_done(timing_);
    if (bench_ && bench_->add(timing_) && !quitting_) finish_bench();
    // A script that quits before the frames are all in (a season played to
    // its end) still gets its figures, over the frames it ran.
    if (bench_ && quitting_ && !bench_reported_ && bench_->frames_kept() > 0) finish_bench();
    if (last) quitting_ = true;
}

void App::finish_bench() {
    bench_reported_ = true;
    const BenchFigures f = bench_->figures(options_.bench_label, first_frame_ms_, peak_rss_mb());
    std::fputs(bench_report(f).c_str(), stdout);
    if (options_.bench_alloc_trace) std::fputs(bench_->allocation_trace(400).c_str(), stdout);
    std::fflush(stdout);
    if (!options_.bench_json.empty()) {
        if (FILE* out = std::fopen(options_.bench_json.c_str(), "w")) {
            std::fprintf(out, "%s\n", bench_json(f).c_str());
            std::fclose(out);
        } else {
            std::fprintf(stderr, "could not write %s\n", options_.bench_json.c_str());
        }
    }
    if (!options_.bench_frame_log.empty() && !bench_->write_frames(options_.bench_frame_log))
        std::fprintf(stderr, "could not write %s\n", options_.bench_frame_log.c_str());
    quit(0);
}

int App::run() {
    if (frame_index_ == 0) mark_startup("scene built");
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: a frame at each of its animation frames, and
    // this call never returns (main's stack, and what lives on it, stays).
    emscripten_set_main_loop_arg(
        [](void* self) {
            App& app = *static_cast<App*>(self);
            app.run_frame(app.clock_.next_dt(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()));
            if (!app.quitting_) return;
            emscripten_cancel_main_loop();
            int code = app.exit_code_;
            if (app.script_ && ((!app.script_quit_ && app.script_->pending() > 0) || app.script_->errors() > 0)) {
                std::fprintf(stderr, "script: %zu step(s) never ran, %d failed\n", app.script_quit_ ? 0 : app.script_->pending(), app.script_->errors());
                if (code == 0) code = 2;
            }
            // The page learns the game has ended (tests and benchmarks wait for it).
            EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, code);
        },
        this, 0, 1);
#endif
    const bool real_time = options_.fixed_dt <= 0 && options_.bench_frames <= 0 && window_;
    while (!quitting_) {
        const std::uint64_t frame_start = SDL_GetPerformanceCounter();
        run_frame(clock_.next_dt(frame_start, SDL_GetPerformanceFrequency()));
        if (real_time) {
            // Where the swap does not wait for the display (no vsync, a virtual
            // screen), hold the loop near 60 frames a second instead of spinning.
            const double took = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                                static_cast<double>(SDL_GetPerformanceFrequency());
            if (took < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - took) * 1000.0));
        }
    }
    // Steps the run ended before (too few frames) were never checked: as bad as failed ones.
    if (script_ && !script_quit_ && script_->pending() > 0) {
        std::fprintf(stderr, "script: %zu step(s) never ran before the last frame\n", script_->pending());
        return exit_code_ != 0 ? exit_code_ : 2;
    }
    if (script_ && script_->errors() > 0) {
        std::fprintf(stderr, "script: %d step(s) failed\n", script_->errors());
        return exit_code_ != 0 ? exit_code_ : 2;
    }
    return exit_code_;
}

void App::quit(int code) {
    quitting_ = true;
    if (code != 0) exit_code_ = code;
}

}  // namespace veldar
