#include "platform/App.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Automation.h"
#include "platform/FrameBench.h"
#include "platform/GL.h"
#include "platform/ResourceFS.h"

namespace veldar {
namespace {

// SDL names its platform as a string, so the match is by exact text. A name other than the three
// tested counts as a desktop, which also decides whether the fullscreen keys are taken.
PlatformKind platform_kind() {
    const char* p = SDL_GetPlatform();
    if (std::strcmp(p, "Android") == 0 || std::strcmp(p, "iOS") == 0) return PlatformKind::Phone;
    if (std::strcmp(p, "Emscripten") == 0) return PlatformKind::Web;
    return PlatformKind::Desktop;
}

// Forwards to SDL on a window it does not own: App destroys the window, and this object must not
// be called after that.
class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(SDL_Window* w) : window_(w) {}
    PlatformKind platform() const override { return platform_kind(); }
    IntRect usable_area() const override {
        SDL_Rect r{0, 0, 0, 0};
        // SDL returns a negative index when it cannot tell which display holds the window; the
        // first display is used then. If the usable bounds are unavailable, the display's full
        // bounds take their place.
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayUsableBounds(index, &r) != 0) SDL_GetDisplayBounds(index, &r);
        return {r.x, r.y, r.w, r.h};
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this one test
    // recognises the mode that set_fullscreen asks for.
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
    // Both rectangles start at the requested size, but later size and position calls change rect_
    // alone. The usable area therefore stays constant however the window is moved or resized.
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

// Accepts text only if strtod consumes all of it and the result is finite. "12x" stops at the x,
// "" leaves end at s, and "inf", "nan" and "1e999" fail the finite test. Since out is written even
// on failure, callers must check the return value before using it.
bool parse_number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s && std::isfinite(out);
}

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
    // A dynamic_cast of null gives null, so a missing node and a found node that is not a Control
    // both end in the same "null" answer.
    const auto* control = dynamic_cast<const Control*>(node);
    if (!control) return out.c_str();
    const Rect2 r = control->global_rect();
    const float k = page_app->css_pixels_per_unit();
    nlohmann::json j = {{"x", r.position.x * k}, {"y", r.position.y * k}, {"w", r.size.x * k}, {"h", r.size.y * k},
                        {"text", control->text_for_dump()}, {"disabled", control->disabled}};
    // The replace handler turns invalid UTF-8 in the node's text into the replacement character.
    // The default handler would throw, and the exception would leave through a C function called
    // by the page.
    out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out.c_str();
}
#endif

// scale_ is drawable pixels per logical unit; the factor ww / pixel_w_ turns those into window
// points. With a 360-point-wide window and a 720x1280 drawable, scale_ is 1 and the result is 0.5.
// Without a window ww equals pixel_w_, so the result is scale_ itself, as it is for a zero width,
// where dividing would be undefined.
float App::css_pixels_per_unit() const {
    int ww = pixel_w_, wh = pixel_h_;
    if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    return pixel_w_ > 0 ? scale_ * static_cast<float>(ww) / static_cast<float>(pixel_w_) : scale_;
}

Key key_from_sdl(std::int32_t sdl_keycode) {
    // SDL keycodes of letters, digits and the control characters are their ASCII codes.
    if ((sdl_keycode >= 'a' && sdl_keycode <= 'z') || (sdl_keycode >= '0' && sdl_keycode <= '9'))
        return static_cast<Key>(sdl_keycode);
    // These keycodes need naming one by one because Key has its own values for them. Punctuation
    // and the keypad's digits are not listed, so they become Unknown here; typed characters reach
    // the tree separately through SDL_TEXTINPUT.
    switch (sdl_keycode) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_PAUSE: return Key::Pause;
    default: return Key::Unknown;
    }
}

Key key_from_pad_button(int sdl_controller_button) {
    switch (sdl_controller_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_START: return Key::Pause;
    case SDL_CONTROLLER_BUTTON_B: return Key::Escape;
    default: return Key::Unknown;
    }
}

// A direction starts at 0.55 and is held until the stick falls to 0.3. From 0, x = 0.4 gives 0;
// from 1, the same 0.4 still gives 1. From 1, x = -0.4 gives 0 because the sign differs, while x =
// -0.6 goes straight to -1 without passing through the centre.
int stick_direction(int previous, float x) {
    constexpr float PUSH = 0.55f, RELEASE = 0.3f;
    if (x <= -PUSH) return -1;
    if (x >= PUSH) return 1;
    // Between the thresholds the stick keeps what it had until it nears the centre.
    if (previous != 0 && std::fabs(x) > RELEASE && (x < 0) == (previous < 0)) return previous;
    return 0;
}

// Reads from argv[1] on and stops at the first malformed value. The caller should pass an empty
// error: the general messages below are set only when it is empty, so that the more specific
// "needs a value" text from the helper survives.
std::optional<AppOptions> parse_app_options(int argc, char** argv, std::string& error) {
    AppOptions o;
    auto value = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return nullptr;
        }
        // Advancing the caller's index consumes the value, so the loop does not read it again as a
        // flag. The next argument is taken whatever it looks like: "--script --headless" makes
        // "--headless" the script path.
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double num = 0;
        if (a == "--window") {
            const char* v = value(i, "--window");
            int w = 0, h = 0;
            // Each side must lie between 64 and 16384, both ends included. A missing value fails
            // first, before sscanf could be handed a null pointer.
            if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
                if (error.empty()) error = "--window wants WIDTHxHEIGHT, e.g. 720x1280";
                return std::nullopt;
            }
            o.window_w = w, o.window_h = h, o.window_given = true;
        } else if (a == "--fixed-dt") {
            const char* v = value(i, "--fixed-dt");
            if (!v || !parse_number(v, num) || num <= 0 || num > 1) {
                if (error.empty()) error = "--fixed-dt wants seconds per frame in (0, 1]";
                return std::nullopt;
            }
            o.fixed_dt = num;
        } else if (a == "--frames" || a == "--bench") {
            const char* v = value(i, a.c_str());
            // Comparing with the floor rejects fractions: 2.5 becomes 2 and differs. Exponent
            // notation passes, so 1e3 means 1000 frames.
            if (!v || !parse_number(v, num) || num < 1 || num != std::floor(num)) {
                if (error.empty()) error = a + " wants a whole number of frames";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : o.bench_frames) = static_cast<long>(num);
        } else if (a == "--bench-warmup") {
            const char* v = value(i, "--bench-warmup");
            // Unlike the frame counts above, zero is valid here and means measuring without a
            // warm-up.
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
        } else if (a == "--screenshot" || a == "--script" || a == "--assets" || a == "--shaders" || a == "--bench-json") {
            const char* v = value(i, a.c_str());
            if (!v) return std::nullopt;
            (a == "--screenshot" ? o.screenshot
             : a == "--script"   ? o.script
             : a == "--assets"   ? o.assets_dir
             : a == "--shaders"  ? o.shaders_dir
                                 : o.bench_json) = v;
        } else {
            // Unknown arguments are kept in order rather than rejected, and their values follow
            // them: "--foo 7" adds both "--foo" and "7". The caller can then parse this list
            // itself.
            o.extra.push_back(a);
        }
    }
    return o;
}

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.bench_frames > 0) {
        // Fixed steps and no vsync: the figures are the work, not the refresh.
        options_.frames = -1;
        // A step given with --fixed-dt is kept; 1/60 fills in only when there is none. With frames
        // set to -1 above, the run's length is decided by the FrameBench and not by a --frames
        // limit.
        if (options_.fixed_dt <= 0) options_.fixed_dt = 1.0 / 60.0;
        options_.vsync = false;
        bench_ = std::make_unique<FrameBench>(options_.bench_frames, options_.bench_warmup, options_.bench_alloc_trace);
    }
}

App::~App() {
#ifdef __EMSCRIPTEN__
    if (page_app == this) page_app = nullptr;
#endif
    // Nodes may own GPU objects (effects): they go while the context lives.
    tree_.clear();
    // The teardown order matters: the renderer goes while its GL context is current, the context
    // before its window, and the controllers before their subsystem shuts down. The null checks
    // let this also clean up after a start that failed halfway or a headless run.
    renderer_.reset();
    if (gl_context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Returns false at the first step that is required and fails, leaving what was already created to
// the destructor. The steps depend on each other: the renderer needs the context, the context
// needs the window, and sync_viewport needs the window to ask for its drawable size.
bool App::start() {
    ResourceFS& fs = ResourceFS::instance();
    const std::filesystem::path assets = options_.assets_dir.empty() ? default_assets_dir() : std::filesystem::path(options_.assets_dir);
    const std::filesystem::path shaders = options_.shaders_dir.empty() ? ResourceFS::default_shaders_dir() : std::filesystem::path(options_.shaders_dir);
    // A failed mount ends the start only when the folder was named explicitly. With the default
    // folder, start-up carries on without it.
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
            // A headless run has no renderer, so the script gets false instead of a request that
            // could not be met. Otherwise run_frame saves the queued paths after drawing and
            // empties the list.
            if (!renderer_) return false;
            pending_shots_.push_back(path);
            return true;
        };
        script_->quit = [this] {
            // Records that the stop was the script's own wish. Without this flag, run would count
            // the steps still pending as never run and return a failure code.
            script_quit_ = true;
            quit(0);
        };
    }

    if (options_.headless) {
        // No SDL subsystem is started on this path, and window_ and renderer_ stay null. Event
        // pumping, drawing and swapping test those pointers and do nothing, while scripts and tree
        // steps run as usual at the requested size.
        display_ = std::make_unique<HeadlessDisplay>(options_.window_w, options_.window_h);
        pixel_w_ = options_.window_w;
        pixel_h_ = options_.window_h;
        sync_viewport();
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
    // SDL reads the GL attributes when it creates the window and the context, so all of them must
    // be set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* w = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options_.window_w, options_.window_h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    // Stored before the remaining steps that can fail, so that the destructor destroys the window
    // if the context or the renderer does not start.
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
    // The swap interval belongs to the current context, so this has to follow
    // SDL_GL_CreateContext, which makes the new context current.
    SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->init()) {
        std::fprintf(stderr, "the renderer could not start\n");
        return false;
    }
    mark_startup("renderer ready");
    display_ = std::make_unique<SdlDisplay>(w);
    SDL_StopTextInput();  // only while a text field has focus
    tree_.on_text_input_wanted = [this](bool wanted, Rect2 where) {
        if (!wanted) {
            SDL_StopTextInput();
            return;
        }
        // The input method places its window in window points, not drawable pixels.
        int ww = pixel_w_, wh = pixel_h_;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
        const float k = pixel_w_ > 0 ? scale_ * static_cast<float>(ww) / static_cast<float>(pixel_w_) : scale_;
        // The rectangle arrives in logical units, and k is window points per unit, as in
        // css_pixels_per_unit. With k = 0.5, a field at x = 200 that is 300 wide is reported to
        // SDL at 100 with width 150.
        SDL_Rect r{static_cast<int>(where.position.x * k), static_cast<int>(where.position.y * k),
                   static_cast<int>(where.size.x * k), static_cast<int>(where.size.y * k)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    };
    sync_viewport();
    // The first real-time step is measured from here, so it includes the time the caller spends
    // building the scene; the MAX_FRAME_DT clamp in run bounds it.
    last_counter_ = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
    page_app = this;
#endif
    return true;
}

// Height alone sets the scale, and the logical width follows from it. A 1080x1920 drawable gives
// scale 1.5 and a 720x1280 viewport; 1920x1080 gives 0.84375 and a width of about 2276. A drawable
// with a zero side returns early and keeps the previous scale, so later divisions by scale_ do not
// meet zero.
void App::sync_viewport() {
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pixel_w_, &pixel_h_);
    if (pixel_h_ <= 0 || pixel_w_ <= 0) return;
    scale_ = static_cast<float>(pixel_h_) / LOGICAL_HEIGHT;
    tree_.set_viewport_size({static_cast<float>(pixel_w_) / scale_, LOGICAL_HEIGHT});
}

// Goes from window points to drawable pixels, then to logical units. With a 360x640 window over a
// 720x1280 drawable, scale_ is 1 and px is 2, so x = 180 becomes 360. A zero window size falls
// back to a ratio of 1 instead of dividing by zero.
Vec2 App::window_to_logical(float x, float y) const {
    int ww = pixel_w_, wh = pixel_h_;
    if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    const float px = ww > 0 ? static_cast<float>(pixel_w_) / static_cast<float>(ww) : 1.0f;
    const float py = wh > 0 ? static_cast<float>(pixel_h_) / static_cast<float>(wh) : 1.0f;
    return {x * px / scale_, y * py / scale_};
}

// Empties SDL's queue at the start of each frame, so the script and the tree step that follow see
// the input that has arrived. Without a window there is nothing to poll.
void App::pump_events() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A script owns the pointer: a real one resting over the window (other
        // windows opening over it on a shared test display) must not move its hover.
        const bool pointer_event = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                                   e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
        if (script_ && pointer_event) continue;
        switch (e.type) {
        case SDL_QUIT: quit(0); break;
        case SDL_WINDOWEVENT: {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) sync_viewport();
            // Read from the flags, as window managers differ in which events
            // they send on the way back (restored, shown, maximised).
            const auto flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window_));
            minimised_ = (flags & SDL_WINDOW_MINIMIZED) != 0;
            tree_.set_window_minimised(minimised_);
            break;
        }
        // Touch arrives as SDL's synthesised primary mouse, so a finger drags like the pointer.
        case SDL_MOUSEBUTTONDOWN: tree_.pointer_down(window_to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button); break;
        case SDL_MOUSEBUTTONUP: tree_.pointer_up(window_to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button); break;
        case SDL_MOUSEMOTION: tree_.pointer_move(window_to_logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))); break;
        case SDL_MOUSEWHEEL: {
            // Positive is down the page; "natural" scrolling reports itself flipped.
            const float dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
            tree_.wheel(tree_.pointer_position(), dy);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index, as SDL_GameControllerOpen expects. For
            // a removed one it is the joystick's instance ID, so the handler below compares
            // instance IDs and not positions in pads_.
            if (SDL_IsGameController(e.cdevice.which))
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](void* pad) {
                auto* p = static_cast<SDL_GameController*>(pad);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
                // Closed inside the predicate, just before erase_if drops the pointer, so that the
                // destructor does not close the same controller again.
                SDL_GameControllerClose(p);
                return true;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const Key key = key_from_pad_button(e.cbutton.button); key != Key::Unknown)
                tree_.key(key, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const int dir = stick_direction(stick_dir_, static_cast<float>(e.caxis.value) / 32767.0f);
                if (dir != stick_dir_) {
                    // Only a change of direction sends keys, and the old key is released before
                    // the new one is pressed. A flick from left to right sends Left up, then Right
                    // down, so the tree does not see both held or one stuck.
                    if (stick_dir_ != 0) tree_.key(stick_dir_ < 0 ? Key::Left : Key::Right, false);
                    if (dir != 0) tree_.key(dir < 0 ? Key::Left : Key::Right, true);
                    stick_dir_ = dir;
                }
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = key_from_sdl(e.key.keysym.sym);
            const bool pressed = e.type == SDL_KEYDOWN;
            // The window shortcuts are tried first; a key they take does not reach the tree. The
            // repeat flag passed on is limited to presses, so a release is not reported as a
            // repeat.
            if (take_window_key(key, (e.key.keysym.mod & KMOD_ALT) != 0, pressed, e.key.repeat != 0)) break;
            tree_.key(key, pressed, pressed && e.key.repeat != 0);
            break;
        }
        case SDL_TEXTINPUT: tree_.text_input(e.text.text); break;
        case SDL_TEXTEDITING: tree_.text_editing(e.edit.text, e.edit.start); break;
        default: break;
        }
    }
}

// Releases and auto-repeats of the shortcut are taken too but do nothing, so holding F11 toggles
// once and the tree gets no release for a press it did not see. Off the desktop it returns false
// and the key goes to the tree as usual.
bool App::take_window_key(Key key, bool alt, bool pressed, bool repeat) {
    const bool toggle = key == Key::F11 || (alt && (key == Key::Enter || key == Key::KeypadEnter));
    if (!toggle || !display_ || !display_->is_desktop()) return false;
    if (pressed && !repeat) toggle_fullscreen();
    return true;
}

void App::toggle_fullscreen() {
    if (display_) display_->set_fullscreen(!display_->is_fullscreen());
}

void App::draw_frame() {
    // A minimised window is still drawn when a script has asked for a screenshot, because the
    // saved picture must show the current state.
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

// Steps and times one frame. The tree steps before drawing, so the picture shows this frame's
// state, and the counters are read after drawing, when the renderer has filled them.
void App::run_frame(double dt) {
    pump_events();
    const auto t0 = std::chrono::steady_clock::now();
    // The script acts before the tree steps, so what it does takes effect in the same frame and
    // shows in that frame's picture.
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
    }
    ++frame_index_;
    // Saved before the swap, since the contents of a window's back buffer are undefined once it
    // has been swapped.
    for (const std::string& path : pending_shots_) screenshot(path);
    pending_shots_.clear();
    // frame_index_ has already been raised, so with --frames 3 this turns true in the third frame.
    // A quit from an event, the script or the tree also counts, which lets the final screenshot be
    // taken in either case.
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
    // A negative total means allocations are not being counted, and the timing keeps its -1.
    // Otherwise the frame's figure is the growth since the previous reading: 1200 after 1150 gives
    // 50.
    if (const std::int64_t allocs = FrameBench::allocations_so_far(); allocs >= 0) {
        timing_.allocations = static_cast<long>(allocs - allocations_seen_);
        allocations_seen_ = allocs;
    }
    const std::uint64_t changes = Node::scene_changes();
    timing_.showed_new = changes != scene_changes_seen_ || timing_.texture_uploads > 0 || timing_.atlas_uploads > 0;
    scene_changes_seen_ = changes;
    if (on_frame_done) on_frame_done(timing_);
    // A full set of measured frames reports here unless a quit is already under way. That case
    // falls to the check below, where bench_reported_ prevents a second report, as finish_bench
    // itself sets quitting_.
    if (bench_ && bench_->add(timing_) && !quitting_) finish_bench();
    // A script that quits before the frames are all in (a season played to
    // its end) still gets its figures, over the frames it ran.
    if (bench_ && quitting_ && !bench_reported_ && bench_->frames_kept() > 0) finish_bench();
    // This is where reaching the --frames limit ends the run; setting it last leaves the hook and
    // benchmark above to handle the final frame first.
    if (last) quitting_ = true;
}

// Prints the report, writes the optional JSON line and then quits. A JSON file that cannot be
// opened is reported on stderr but does not change the exit code.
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
            double dt = app.options_.fixed_dt;
            if (dt <= 0) {
                const std::uint64_t now = SDL_GetPerformanceCounter();
                // A counter of zero means no earlier reading exists, so the first step is taken as
                // 1/60 of a second instead of the time since the counter's origin.
                dt = app.last_counter_ ? static_cast<double>(now - app.last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency()) : 1.0 / 60.0;
                app.last_counter_ = now;
                dt = std::min(dt, MAX_FRAME_DT);
            }
            app.run_frame(dt);
            if (!app.quitting_) return;
            emscripten_cancel_main_loop();
            int code = app.exit_code_;
            // The script is judged here because the checks after the desktop loop are not reached
            // in a browser. Unrun steps count unless the script itself quit; failed steps count
            // either way. An exit code already set is kept, and otherwise it becomes 2.
            if (app.script_ && ((!app.script_quit_ && app.script_->pending() > 0) || app.script_->errors() > 0)) {
                std::fprintf(stderr, "script: %zu step(s) never ran, %d failed\n", app.script_quit_ ? 0 : app.script_->pending(), app.script_->errors());
                if (code == 0) code = 2;
            }
            // The page learns the game has ended (tests and benchmarks wait for it).
            EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, code);
        },
        this, 0, 1);
#endif
    // Pacing applies only to a window running in real time. Fixed steps, benchmarks and headless
    // runs go as fast as they can.
    const bool real_time = options_.fixed_dt <= 0 && options_.bench_frames <= 0 && window_;
    while (!quitting_) {
        const std::uint64_t frame_start = SDL_GetPerformanceCounter();
        double dt = options_.fixed_dt;
        if (dt <= 0) {
            const std::uint64_t now = SDL_GetPerformanceCounter();
            dt = last_counter_ ? static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency()) : 1.0 / 60.0;
            last_counter_ = now;
            // Headless runs ignore the measured time and advance by 1/60 a frame, so animations
            // progress equally on fast and slow machines.
            if (options_.headless && !window_) dt = 1.0 / 60.0;
            dt = std::min(dt, MAX_FRAME_DT);  // a stall does not teleport animations
        }
        run_frame(dt);  // a fixed step is exact, however long
        if (real_time) {
            // Where the swap does not wait for the display (no vsync, a virtual
            // screen), hold the loop near 60 frames a second instead of spinning.
            const double took = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                                static_cast<double>(SDL_GetPerformanceFrequency());
            // A frame under about 8.3 ms suggests the swap did not wait. One that took 4 ms leaves
            // 12.67 of the 16.67 ms budget, and the cast truncates that to a 12 ms delay. The
            // threshold also keeps the difference positive, which the unsigned conversion needs.
            if (took < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - took) * 1000.0));
        }
    }
    // Steps the run ended before (too few frames) were never checked: as bad as failed ones.
    if (script_ && !script_quit_ && script_->pending() > 0) {
        std::fprintf(stderr, "script: %zu step(s) never ran before the last frame\n", script_->pending());
        // A code passed to quit outranks the script's 2, so the more specific cause of the exit is
        // the one reported.
        return exit_code_ != 0 ? exit_code_ : 2;
    }
    if (script_ && script_->errors() > 0) {
        std::fprintf(stderr, "script: %d step(s) failed\n", script_->errors());
        return exit_code_ != 0 ? exit_code_ : 2;
    }
    return exit_code_;
}

// Only raises the flag; the loop ends after the current frame. A later zero does not erase an
// earlier failure: quit(3) followed by quit(0) still exits with 3.
void App::quit(int code) {
    quitting_ = true;
    if (code != 0) exit_code_ = code;
}

}  // namespace veldar
