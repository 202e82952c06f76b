/*
 * Checks how SDL key and pad codes become the application's own keys, how the command line becomes
 * AppOptions, and how a headless App behaves from start() to the exit code of run(). The
 * command-line cases go through parse(), which gives back an empty optional and fills an error
 * string when a value is refused. The App cases fill AppOptions by hand, and start() has to
 * succeed before they read the tree, the display or the result of run(). Frame count and fixed
 * step together decide how much tree time a run covers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "platform/App.h"

namespace veldar {
namespace {

// Builds the argc and argv that main would receive. The program name goes in before the loop,
// because an insert can move the strings and leave pointers taken earlier dangling. The pointers
// refer to this function's own copy of args, so they hold only until it returns.
std::optional<AppOptions> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "veldar");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parse_app_options(static_cast<int>(argv.size()), argv.data(), error);
}

// The window backend is the one place that knows SDL's key numbers.
TEST(AppKeys, SdlKeycodesBecomeThePlatformsKeys) {
    // The last two rows are codes without a counterpart: they must give Key::Unknown, not a
    // neighbouring key. Keypad Enter keeps its own key, apart from Return.
    const struct {
        std::int32_t sdl;
        Key key;
    } cases[] = {{SDLK_a, Key::A},           {SDLK_z, Key::Z},         {SDLK_0, Key::Num0},
                 {SDLK_9, Key::Num9},        {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::KeypadEnter},
                 {SDLK_ESCAPE, Key::Escape}, {SDLK_SPACE, Key::Space}, {SDLK_BACKSPACE, Key::Backspace},
                 {SDLK_DELETE, Key::Delete}, {SDLK_LEFT, Key::Left},   {SDLK_RIGHT, Key::Right},
                 {SDLK_HOME, Key::Home},     {SDLK_END, Key::End},     {SDLK_F11, Key::F11},
                 {SDLK_LSHIFT, Key::Unknown}, {SDLK_KP_5, Key::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(key_from_sdl(c.sdl), c.key) << c.sdl;
}

TEST(AppKeys, APadsButtonsAndStickAreTheGamesKeys) {
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Key::Left);
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Key::Right);
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_A), Key::Enter);
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_START), Key::Pause);
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_B), Key::Escape);
    EXPECT_EQ(key_from_pad_button(SDL_CONTROLLER_BUTTON_Y), Key::Unknown);

    // The answer depends on the previous direction. From rest 0.5 is still 0 and 0.6 gives 1, but
    // once at 1 a weaker 0.4 holds it and 0.25 lets go, so a stick resting near one threshold does
    // not flicker. The hold works on its own side only: from -1, a push of 0.4 gives 0, while 0.9
    // goes straight to 1.
    const struct {
        int previous;
        float x;
        int direction;
    } stick[] = {{0, 0.0f, 0},  {0, 0.5f, 0},   {0, 0.6f, 1},  {1, 0.4f, 1},   {1, 0.25f, 0},
                 {0, -0.6f, -1}, {-1, -0.4f, -1}, {-1, 0.4f, 0}, {-1, 0.9f, 1}, {1, -1.0f, -1}};
    for (const auto& c : stick) EXPECT_EQ(stick_direction(c.previous, c.x), c.direction) << c.previous << " " << c.x;
}

TEST(AppOptions, TakesTheAutomationFlagsAndLeavesTheRest) {
    std::string error;
    auto o = parse({"--showcase", "--window", "540x960", "--fixed-dt", "0.02", "--frames", "30", "--headless",
                    "--screenshot", "out.png", "--script", "s.jsonl", "--assets", "/tmp/a", "--bench-warmup", "0"},
                   error);
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->window_w, 540);
    EXPECT_EQ(o->window_h, 960);
    EXPECT_DOUBLE_EQ(o->fixed_dt, 0.02);
    EXPECT_EQ(o->frames, 30);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->screenshot, "out.png");
    EXPECT_EQ(o->script, "s.jsonl");
    EXPECT_EQ(o->assets_dir, "/tmp/a");
    EXPECT_EQ(o->bench_warmup, 0);
    // A flag the parser does not know is kept in extra and is no error.
    EXPECT_EQ(o->extra, std::vector<std::string>{"--showcase"});
}

TEST(AppOptions, RejectsMalformedValues) {
    // The rows cover a missing value, text that is no number, fractions where a whole count is
    // due, and numbers out of range. "10x10" is well formed but too small, and a fixed step of 2
    // is too long.
    const std::vector<std::vector<std::string>> bad{
        {"--window", "720"}, {"--window", "10x10"}, {"--window"},       {"--fixed-dt", "0"},
        {"--fixed-dt", "abc"}, {"--fixed-dt", "2"}, {"--frames", "-3"}, {"--frames", "2.5"},
        {"--bench", "0"},    {"--script"},        {"--bench-warmup", "-1"}, {"--bench-warmup", "1.5"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so a message left by an earlier one cannot satisfy the check below.
        std::string error;
        EXPECT_FALSE(parse(args, error)) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
}

TEST(AppOptions, TheCanvasFits720By1280AndGrowsAlongTheLongerSide) {
    // A window narrower than 9:16 keeps the 720 px column and gains height.
    const struct {
        // The scale is the smaller of w / 720 and h / 1280, and the viewport is the window divided
        // by it. For 1080x2340 that is min(1.5, 1.83) = 1.5, giving 720 by 1560; for 1920x1080 it
        // is 0.84375, giving 2275.56 by 1280.
        int w, h;
        Vec2 viewport;
        float scale;
    } cases[] = {{720, 1280, {720, 1280}, 1},      {360, 640, {720, 1280}, 0.5f},   {1080, 960, {1440, 1280}, 0.75f},
                 {504, 896, {720, 1280}, 0.7f},    {1080, 2340, {720, 1560}, 1.5f}, {1920, 1080, {2275.5556f, 1280}, 0.84375f}};
    for (const auto& c : cases) {
        AppOptions o;
        o.headless = true;
        o.window_w = c.w;
        o.window_h = c.h;
        App app(o);
        ASSERT_TRUE(app.start());
        EXPECT_NEAR(app.tree().viewport_size().x, c.viewport.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(app.tree().viewport_size().y, c.viewport.y, 0.01f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(app.pixel_scale(), c.scale);
    }
}

TEST(AppOptions, AHeadlessAppRunsTheTreeWithoutAWindow) {
    AppOptions o;
    o.headless = true;
    o.window_w = 1440;
    o.window_h = 1280;
    o.frames = 10;
    o.fixed_dt = 0.05;
    App app(o);
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.renderer(), nullptr);
    EXPECT_EQ(app.tree().viewport_size(), Vec2(1440, 1280));  // a wider window gives a wider viewport
    EXPECT_EQ(app.display().usable_area().w, 1440);
    EXPECT_EQ(app.run(), 0);
    // 10 frames of 0.05 s.
    EXPECT_NEAR(app.tree().time(), 0.5, 1e-9);

    o.fixed_dt = 0.25;  // longer than the stall clamp: still exact
    // Four steps of 0.25 s make 1.0; a clamped step would leave the tree's time short of that.
    o.frames = 4;
    App slow(o);
    ASSERT_TRUE(slow.start());
    EXPECT_EQ(slow.run(), 0);
    EXPECT_NEAR(slow.tree().time(), 1.0, 1e-9);
}

// Without a window there is nothing to wait for: the start-up work runs
// here, after the viewport is set, and what it throws reaches the caller.
TEST(AppOptions, AHeadlessAppRunsItsStartUpWorkHereOnceTheViewportIsSet) {
    AppOptions o;
    o.headless = true;
    App app(o);
    // A default id matches no running thread, so the comparison below also fails if the work never
    // ran.
    std::thread::id ran_on;
    Vec2 seen;
    int runs = 0;
    ASSERT_TRUE(app.start([&] {
        ran_on = std::this_thread::get_id();
        seen = app.tree().viewport_size();
        ++runs;
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_EQ(seen, Vec2(720, 1280));

    App failing(o);
    EXPECT_THROW(failing.start([] { throw std::runtime_error("the content is broken"); }), std::runtime_error);
}

TEST(AppOptions, AScriptStepTheRunNeverReachedFailsTheRun) {
    // The process id keeps test processes running side by side from sharing one script.
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("veldar_late_" + std::to_string(::getpid()) + ".jsonl");
    // The run covers 10 × 0.05 = 0.5 s, so a step at 0.1 is reached and one at 5 is not. A step
    // left over makes run() return non-zero, unless the script's own quit ended the run.
    const struct {
        const char* lines;
        bool ok;
    } cases[] = {
        {"{\"at\": 0.1, \"key\": \"left\"}\n{\"at\": 5, \"key\": \"right\"}\n", false},  // past the 10th frame
        {"{\"at\": 0.1, \"quit\": true}\n{\"at\": 5, \"key\": \"right\"}\n", true},       // the script stopped itself
        {"{\"at\": 0.1, \"key\": \"left\"}\n", true},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the App reads it. Opening it again replaces the previous row's script.
        std::ofstream(script) << c.lines;
        AppOptions o;
        o.headless = true;
        o.frames = 10;
        o.fixed_dt = 0.05;
        o.script = script.string();
        App app(o);
        ASSERT_TRUE(app.start());
        EXPECT_EQ(app.run() == 0, c.ok) << c.lines;
    }
    std::filesystem::remove(script);
}

// F11 and Alt+Enter belong to the window, press and release alike; a held
// key does not flicker between the two modes, and plain Enter still deals.
TEST(AppOptions, F11AndAltEnterToggleFullScreenBeforeTheTreeSeesThem) {
    AppOptions o;
    o.headless = true;
    App app(o);
    ASSERT_TRUE(app.start());
    // One App serves all rows, so the full-screen state carries over and their order matters. Only
    // a fresh press toggles: repeats and releases are taken but change nothing. The last three
    // rows are left for the tree.
    const struct {
        Key key;
        bool alt, pressed, repeat;
        bool taken, fullscreen_after;
    } steps[] = {
        {Key::F11, false, true, false, true, true},
        {Key::F11, false, true, true, true, true},  // auto-repeat
        {Key::F11, false, false, false, true, true},
        {Key::Enter, true, true, false, true, false},
        {Key::Enter, true, false, false, true, false},
        {Key::KeypadEnter, true, true, false, true, true},
        {Key::Enter, false, true, false, false, true},
        {Key::F10, false, true, false, false, true},
        {Key::Space, true, true, false, false, true},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(app.take_window_key(s.key, s.alt, s.pressed, s.repeat), s.taken);
        EXPECT_EQ(app.display().is_fullscreen(), s.fullscreen_after);
    }
}

}  // namespace
}  // namespace veldar
