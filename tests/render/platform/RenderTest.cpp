#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <stdexcept>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/ResourceFS.h"
#include "platform/Text.h"
#include "platform/Widgets.h"
#include "platform/render/RendererState.h"  // an effect's capture slots

namespace veldar {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    bool load(const fs::path& path) {
        int n = 0;
        stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(data);
        return true;
    }
    // Colour at a logical point of a canvas 1280 high.
    Color at(float lx, float ly) const {
        const float k = static_cast<float>(h) / 1280.0f;
        const int x = static_cast<int>(lx * k), y = static_cast<int>(ly * k);
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

fs::path temp_file(const std::string& name) {
    return fs::temp_directory_path() / ("veldar_" + std::to_string(::getpid()) + "_" + name);
}

void expect_colour(const Color& got, const Color& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// Writes a w×h PNG whose pixel (x, y) `paint` fills in (RGBA, 0..255).
bool write_png(const fs::path& file, int w, int h, const std::function<void(int x, int y, std::uint8_t* rgba)>& paint) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paint(x, y, &px[(static_cast<std::size_t>(y) * w + x) * 4]);
    return stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

// A real 360×640 window run for `frames` fixed steps of 1/60 s.
AppOptions small_window(long frames, const std::string& assets_dir = {}) {
    AppOptions o;
    o.assets_dir = assets_dir;
    o.window_w = 360;
    o.window_h = 640;
    o.frames = frames;
    o.fixed_dt = 1.0 / 60;
    o.vsync = false;
    return o;
}

// A picture that also draws a dot in its corner: under an effect it is two
// items, so it is drawn through a capture rather than read in place.
struct PictureAndDot : ImageRect {
    using ImageRect::ImageRect;
    void draw(Renderer& r) override {
        ImageRect::draw(r);
        r.draw_rect({{0, 0}, {2, 2}}, Color::black());
    }
};

// An effect that shows its capture as it is.
constexpr const char* COPY_EFFECT = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
void main() { frag_color = texture(u_texture, v_uv) * v_color; }
)";

// A red 200×200 box at (100, 100) under the copy effect, named "Fx".
ColorRect& add_copied_box(SceneTree& tree) {
    auto& fx = tree.root().add<ColorRect>("Fx", Color{1, 0, 0, 1});
    fx.set_rect(100, 100, 200, 200);
    fx.effect = ShaderEffect::from_source("test_copy", COPY_EFFECT);
    return fx;
}

// Draws a scene for a few frames in a real 360×640 window and loads the last
// one; `build` gets the app, to watch its frames too.
Picture render_app(const std::function<void(App&)>& build, const std::string& assets_dir = {}) {
    AppOptions o = small_window(3, assets_dir);
    o.screenshot = temp_file("scene.png").string();
    Picture pic;
    {
        App app(o);
        if (!app.start()) {
            ADD_FAILURE() << "no window (is DISPLAY set?)";
            return pic;
        }
        build(app);
        EXPECT_EQ(app.run(), 0);
    }
    EXPECT_TRUE(pic.load(o.screenshot));
    fs::remove(o.screenshot);
    return pic;
}

Picture render(const std::function<void(SceneTree&)>& build, const std::string& assets_dir = {}) {
    return render_app([&](App& app) { build(app.tree()); }, assets_dir);
}

TEST(Render, BoxBordersFillsCornersLabelsAndClips) {
    const Color bg = Color::hex("203040"), border = Color::hex("30C060"), text = Color::hex("F04030");
    const Picture pic = render([&](SceneTree& tree) {
        auto& back = tree.root().add<ColorRect>("Back", Color::black());
        back.set_anchors_preset(Preset::FullRect);
        auto box = make_box(bg, 0);
        box->border = {8, 30, 8, 8};  // a thick left side
        box->border_color = border;
        tree.root().add<Panel>("Box", box).set_rect(40, 40, 300, 200);

        tree.root().add<Panel>("Round", make_box(Color::white(), 60)).set_rect(400, 40, 200, 200);

        auto& label = tree.root().add<Label>("Big", "██");
        label.font_size = 120;
        label.color = text;
        label.set_rect(40, 300, 400, 160);

        auto& clip = tree.root().add<Control>("Clip");
        clip.set_rect(40, 520, 100, 100);
        clip.clip_children = true;
        clip.add<ColorRect>("Wide", Color::white()).set_rect(0, 0, 400, 100);
    });
    ASSERT_GT(pic.w, 0);
    expect_colour(pic.at(55, 140), border, 0.03f, "thick left border");
    expect_colour(pic.at(190, 44), border, 0.03f, "top border");
    expect_colour(pic.at(190, 140), bg, 0.03f, "fill");
    expect_colour(pic.at(80, 140), bg, 0.03f, "fill just past the left border");
    expect_colour(pic.at(402, 42), Color::black(), 0.05f, "outside the rounded corner");
    expect_colour(pic.at(500, 140), Color::white(), 0.02f, "inside the rounded box");
    expect_colour(pic.at(90, 570), Color::white(), 0.02f, "inside the clip");
    expect_colour(pic.at(200, 570), Color::black(), 0.02f, "clipped away");

    // The label's colour shows somewhere in its block glyphs.
    float best = 1e9f;
    for (float y = 300; y < 460; y += 4)
        for (float x = 40; x < 400; x += 4) {
            const Color c = pic.at(x, y);
            best = std::min(best, std::abs(c.r - text.r) + std::abs(c.g - text.g) + std::abs(c.b - text.b));
        }
    EXPECT_LT(best, 0.06f);
}

// Start-up work given to start runs on a worker while the window and GL
// open, has finished when start returns, and what it throws reaches the caller.
TEST(Render, StartUpWorkBesideTheWindowIsDoneOnAWorkerBeforeStartReturns) {
    const AppOptions o = small_window(1);
    {
        App app(o);
        std::thread::id ran_on;
        std::atomic<bool> done{false};
        ASSERT_TRUE(app.start([&] {
            ran_on = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // longer than the window takes
            done = true;
        })) << "no window (is DISPLAY set?)";
        EXPECT_TRUE(done) << "start returned before the work was done";
        EXPECT_NE(ran_on, std::this_thread::get_id());
        EXPECT_NE(app.renderer(), nullptr);
    }
    App failing(o);
    EXPECT_THROW(failing.start([] { throw std::runtime_error("the content is broken"); }), std::runtime_error);
}

// A box under an opaque one drawn later leaves out the middle that one
// hides, and so does an effect's picture on it: the same picture with fewer
// pixels drawn. The cover may be turned a little, or squeezed as a card is
// in its flip. See-through, turned far or nearly edge-on, it hides nothing
// or too little to cut, and everything is drawn.
TEST(Render, ABoxUnderALaterOpaqueOneLeavesOutWhatItHides) {
    struct Run {
        Picture pic;
        double shaded = -1;
    };
    // The effect's colour follows v_uv, so a part drawn with the wrong
    // share of the quad's coordinates shows.
    const char* gradient = "#version 330 core\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 frag_color;\n"
                           "void main() { frag_color = vec4(v_uv.x, v_uv.y, 0.5, 1.0) * v_color; }\n";
    const auto run = [&](bool covered, float cover_alpha, float cover_turn, float cover_width) {
        Run out;
        out.pic = render_app([&](App& app) {
            Control& root = app.tree().root();
            auto under_box = make_box(Color::hex("C03030"), 20);
            under_box->shadow_color = {0, 0, 0, 0.5f};
            under_box->shadow_size = 16;
            auto& under = root.add<Panel>("Under", under_box);
            under.set_rect(60, 220, 400, 500);
            under.rotation = 0.03f;  // turned a little against the cover, as a deck is
            under.scale = {0.9f, 0.9f};
            auto& art = under.add<ColorRect>("UnderArt", Color::white());
            art.set_rect(20, 20, 360, 460);
            art.effect = ShaderEffect::from_source("test_gradient", gradient);
            auto& over = root.add<Panel>("Over", make_box(Color::hex("3060C0"), 26));
            over.set_rect(70, 200, 420, 520);
            over.pivot_at_center = true;
            over.rotation = cover_turn;
            over.scale = {cover_width, 1};
            over.modulate.a = cover_alpha;
            if (covered) under.covered_by = art.covered_by = &over;
            // The first frame draws everything; later ones only what changed.
            app.on_frame_done = [&out, &app](const FrameTiming&) {
                if (out.shaded < 0) out.shaded = app.renderer()->stats().shaded_pixels;
            };
        });
        return out;
    };
    const auto most_apart = [](const Picture& a, const Picture& b) {
        int most = a.rgba.size() == b.rgba.size() ? 0 : 255;
        for (std::size_t i = 0; most < 255 && i < a.rgba.size(); ++i)
            most = std::max(most, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
        return most;
    };
    const struct {
        float alpha, turn, width;
        double most_drawn;  // of the pixels drawn whole; 1: all of them
    } cases[] = {{1.0f, 0.0f, 1.0f, 0.7},  {1.0f, -0.02f, 1.0f, 0.7}, {1.0f, 0.0f, 0.5f, 0.85},
                 {0.6f, 0.0f, 1.0f, 1.0},  {1.0f, 0.9f, 1.0f, 1.0},   {1.0f, 0.0f, 0.05f, 1.0}};
    for (const auto& c : cases) {
        const Run whole = run(false, c.alpha, c.turn, c.width), cut = run(true, c.alpha, c.turn, c.width);
        ASSERT_GT(whole.shaded, 0);
        EXPECT_LE(most_apart(whole.pic, cut.pic), 1) << "alpha " << c.alpha << " turn " << c.turn << " width " << c.width;
        if (c.most_drawn < 1)
            EXPECT_LT(cut.shaded, whole.shaded * c.most_drawn) << "alpha " << c.alpha << " turn " << c.turn << " width " << c.width;
        else
            EXPECT_EQ(cut.shaded, whole.shaded) << "alpha " << c.alpha << " turn " << c.turn << " width " << c.width;
    }
}

// Quads of one kind batch across the screen past anything they do not
// overlap; whatever overlaps keeps the order it was drawn in.
TEST(Render, BatchingAcrossPanelsKeepsEveryOverlapInOrder) {
    AppOptions o = small_window(3);
    o.screenshot = temp_file("batching.png").string();
    int calls = 0;
    {
        App app(o);
        ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
        Control& root = app.tree().root();
        // A row of panels, each with a mark on it: two draw calls, not eight.
        for (int i = 0; i < 4; ++i) {
            auto& panel = root.add<Panel>("Panel" + std::to_string(i), make_box(Color::hex("203040"), 6));
            panel.set_rect(20 + 170.0f * static_cast<float>(i), 40, 150, 150);
            panel.add<ColorRect>("Mark", Color::hex("F0C040")).set_rect(50, 50, 50, 50);
        }
        // A stack: box, rectangle over it, box over both.
        root.add<Panel>("Under", make_box(Color::hex("C03030"), 0)).set_rect(40, 300, 300, 300);
        root.add<ColorRect>("Middle", Color::hex("30C030")).set_rect(90, 350, 200, 200);
        root.add<Panel>("Over", make_box(Color::hex("3030C0"), 0)).set_rect(140, 400, 100, 100);
        // Boxes that draw different parts (a border, a shadow, neither) batch
        // apart, and still in the order they overlap.
        auto bordered = make_box(Color::hex("C0C030"), 0);
        bordered->border = {6, 6, 6, 6};
        bordered->border_color = Color::hex("F0F0F0");
        root.add<Panel>("Bordered", bordered).set_rect(400, 300, 300, 300);
        root.add<Panel>("Plain", make_box(Color::hex("30C0C0"), 0)).set_rect(450, 350, 200, 200);
        auto shadowed = make_box(Color::hex("C030C0"), 0);
        shadowed->shadow_color = {0, 0, 0, 0.6f};
        shadowed->shadow_size = 12;
        root.add<Panel>("Shadowed", shadowed).set_rect(500, 400, 100, 100);
        app.on_frame_done = [&](const FrameTiming& t) { calls = t.draw_calls; };
        EXPECT_EQ(app.run(), 0);
    }
    Picture pic;
    ASSERT_TRUE(pic.load(o.screenshot));
    fs::remove(o.screenshot);
    for (int i = 0; i < 4; ++i) {
        expect_colour(pic.at(95 + 170.0f * static_cast<float>(i), 115), Color::hex("F0C040"), 0.03f, "mark on its panel");
        expect_colour(pic.at(40 + 170.0f * static_cast<float>(i), 60), Color::hex("203040"), 0.03f, "panel");
    }
    expect_colour(pic.at(60, 320), Color::hex("C03030"), 0.03f, "under");
    expect_colour(pic.at(110, 370), Color::hex("30C030"), 0.03f, "middle over under");
    expect_colour(pic.at(190, 450), Color::hex("3030C0"), 0.03f, "over on top");
    expect_colour(pic.at(402, 450), Color::hex("F0F0F0"), 0.03f, "the bordered box's border");
    expect_colour(pic.at(425, 450), Color::hex("C0C030"), 0.03f, "the bordered box under the rest");
    expect_colour(pic.at(470, 450), Color::hex("30C0C0"), 0.03f, "the plain box over it");
    expect_colour(pic.at(550, 450), Color::hex("C030C0"), 0.03f, "the shadowed box on top");
    EXPECT_LT(pic.at(550, 503).g, 0.70f) << "its shadow darkens the plain box (0.75 green)";
    // Panels, marks and the two stacks' layers: at most eight batches.
    EXPECT_LE(calls, 8);
}

TEST(Render, ATextInputShowsTheInputMethodsCompositionBeforeItIsCommitted) {
    const Color ink = Color::hex("F04030");
    const Picture pic = render([&](SceneTree& tree) {
        auto& back = tree.root().add<ColorRect>("Back", Color::black());
        back.set_anchors_preset(Preset::FullRect);
        auto& input = tree.root().add<TextInput>("Name");
        input.set_rect(40, 40, 600, 160);
        input.font_size = 100;
        input.color = ink;
        input.caret_color = Color::black();
        tree.set_focus(&input);
        tree.text_editing("██", 2);
        EXPECT_EQ(input.text(), "");
    });
    ASSERT_GT(pic.w, 0);
    float best = 1e9f;
    for (float y = 40; y < 200; y += 4)
        for (float x = 40; x < 640; x += 4) {
            const Color c = pic.at(x, y);
            best = std::min(best, std::abs(c.r - ink.r) + std::abs(c.g - ink.g) + std::abs(c.b - ink.b));
        }
    EXPECT_LT(best, 0.06f);
}

TEST(Render, AdditiveBlendingBrightensAndEffectsTakeNamedParameters) {
    const Picture pic = render([](SceneTree& tree) {
        auto& back = tree.root().add<ColorRect>("Back", Color{0.3f, 0.3f, 0.3f, 1});
        back.set_anchors_preset(Preset::FullRect);
        auto& glow = tree.root().add<ColorRect>("Glow", Color{0.4f, 0.2f, 0.1f, 1});
        glow.blend = BlendMode::Additive;
        glow.set_rect(40, 40, 200, 200);
        auto& veil = tree.root().add<ColorRect>("Veil", Color{0, 0, 0, 0.5f});
        veil.set_rect(300, 40, 200, 200);

        auto& fx = tree.root().add<ColorRect>("Fx", Color::white());
        fx.set_rect(40, 300, 200, 200);
        fx.effect = ShaderEffect::from_source("test_tint", R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
uniform vec4 tint;
uniform float amount;
void main() { frag_color = vec4(texture(u_texture, v_uv).rgb * tint.rgb * amount, 1.0) * v_color; }
)");
        fx.effect->set("tint", Color{1, 0.5f, 0.25f, 1});
        fx.effect->set("amount", 0.8f);
    });
    ASSERT_GT(pic.w, 0);
    expect_colour(pic.at(140, 140), {0.7f, 0.5f, 0.4f, 1}, 0.02f, "additive");
    expect_colour(pic.at(400, 140), {0.15f, 0.15f, 0.15f, 1}, 0.02f, "normal blend");
    expect_colour(pic.at(140, 400), {0.8f, 0.4f, 0.2f, 1}, 0.02f, "effect parameters");
}

TEST(Render, AnEffectWhoseFileAPackReplacedIsCompiledAgain) {
    const auto solid = [](const char* rgb) {
        return std::string("#version 330 core\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 frag_color;\n"
                           "void main() { frag_color = vec4(") + rgb + ", 1.0) * v_color; }\n";
    };
    const Picture pic = render([&](SceneTree& tree) {
        auto& fx = tree.root().add<ColorRect>("Fx", Color::white());
        fx.set_rect(40, 300, 200, 200);
        fx.effect = ShaderEffect::from_source("test_swap", solid("1.0, 0.0, 0.0"));
        // After two frames drew the red one, the assets change and the
        // same effect now has a green source.
        tree.after(0.04, [&fx, solid] {
            ResourceFS::instance().assets_changed.emit();
            fx.effect = ShaderEffect::from_source("test_swap", solid("0.0, 1.0, 0.0"));
        });
    });
    ASSERT_GT(pic.w, 0);
    expect_colour(pic.at(140, 400), {0, 1, 0, 1}, 0.02f, "the new source");
}

// A float parameter the shader names as a switch is built out of its
// program while it is near enough zero, and in again when it is up. The
// shader here breaks the rule that it must draw the same near zero (green
// for any glow not zero), which shows which program drew.
TEST(Render, AnEffectIsBuiltWithoutTheSwitchesThatAreOff) {
    const struct {
        const char* line;
        std::vector<std::string> names;
    } directives[] = {
        {"// compiled out at zero: glow rim\n", {"glow", "rim"}},
        {"// compiled out within 0.01 of zero: glow\n", {"glow"}},
        {"// compiled out within : glow\n", {}},
        {"// compiled out within 0.01 zero: glow\n", {}},
        {"// compiled out at zero: a(b glow 2x\n", {"glow"}},  // a name goes into a pattern: names only
    };
    for (const auto& d : directives)
        EXPECT_EQ(ShaderEffect::from_source("test_switch", std::string("#version 330 core\n") + d.line)->switches(), d.names) << d.line;

    std::vector<int> built;
    Picture frame;
    std::vector<Color> shown;
    {
        App app(small_window(4));
        ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
        auto& fx = app.tree().root().add<ColorRect>("Fx", Color::white());
        fx.set_rect(40, 300, 200, 200);
        fx.effect = ShaderEffect::from_source("test_switch", R"(#version 330 core
// compiled out within 0.01 of zero: glow
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform float glow;
void main() { frag_color = vec4(glow > 0.01 ? 1.0 : 0.0, glow != 0.0 ? 1.0 : 0.0, 0.5, 1.0) * v_color; }
)");
        const float glow[] = {0.005f, 0.5f, 0.005f, 0.0f};
        int n = 0;
        fx.effect->set("glow", glow[0]);
        app.on_frame_done = [&](const FrameTiming&) {
            built.push_back(app.renderer()->stats().programs_built);
            ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
            shown.push_back(frame.at(140, 400));
            if (++n < 4) fx.effect->set("glow", glow[n]);
        };
        EXPECT_EQ(app.run(), 0);
    }
    ASSERT_EQ(shown.size(), 4u);
    expect_colour(shown[0], {0, 0, 0.5f, 1}, 0.02f, "glow near zero: built without it");
    expect_colour(shown[1], {1, 1, 0.5f, 1}, 0.02f, "glow up: built with it");
    expect_colour(shown[2], {0, 0, 0.5f, 1}, 0.02f, "near zero again");
    expect_colour(shown[3], {0, 0, 0.5f, 1}, 0.02f, "zero");
    EXPECT_EQ(built[0] + built[1] + built[2] + built[3], 2) << "each program is built once";
}

// A shader that fails to compile, or compiles and fails to link, leaves its
// element drawn plainly, as the passthrough shows its capture.
TEST(Render, AnEffectThatDoesNotBuildDrawsItsElementPlainly) {
    const Picture pic = render([](SceneTree& tree) {
        auto& broken = tree.root().add<ColorRect>("Broken", Color{1, 0, 0, 1});
        broken.set_rect(40, 300, 100, 100);
        broken.effect = ShaderEffect::from_source("test_broken", "#version 330 core\nvoid main() { not glsl }\n");
        auto& unlinked = tree.root().add<ColorRect>("Unlinked", Color{0, 0, 1, 1});
        unlinked.set_rect(200, 300, 100, 100);
        unlinked.effect = ShaderEffect::from_source("test_unlinked", "#version 330 core\nout vec4 frag_color;\nvec4 missing();\n"
                                                                     "void main() { frag_color = missing(); }\n");
    });
    ASSERT_GT(pic.w, 0);
    expect_colour(pic.at(90, 350), {1, 0, 0, 1}, 0.02f, "the element under the broken shader");
    expect_colour(pic.at(250, 350), {0, 0, 1, 1}, 0.02f, "the element under the unlinked shader");
}

// A capture is kept while its element stays still and redrawn once it changes,
// so what shows is never stale by more than the one frame captures lag.
TEST(Render, AStillEffectKeepsItsCaptureAndAChangedOneShowsTheChange) {
    AppOptions o = small_window(9);
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    ColorRect& fx = add_copied_box(app.tree());
    std::vector<int> drawn;
    std::vector<Color> shown;
    app.on_frame_done = [&](const FrameTiming&) {
        drawn.push_back(app.renderer()->stats().captures_drawn);
        Picture frame;
        ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
        shown.push_back(frame.at(200, 200));  // the middle of Fx
        if (drawn.size() == 4) fx.color = {0, 0, 1, 1};
    };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 0}));
    expect_colour(shown[3], {1, 0, 0, 1}, 0.02f, "still, kept");
    expect_colour(shown[6], {0, 0, 1, 1}, 0.02f, "changed, redrawn");
    expect_colour(shown[8], {0, 0, 1, 1}, 0.02f, "still again, kept");
}

// A ground over the whole window, a translucent panel and an additive glow:
// the backdrop and the layer above it of the partial-repaint tests.
void add_ground_panel_and_glow(SceneTree& tree) {
    tree.root().add<ColorRect>("Ground", Color{0.1f, 0.3f, 0.2f, 1}).set_anchors_preset(Preset::FullRect);
    tree.root().add<ColorRect>("Panel", Color{0.8f, 0.8f, 0.9f, 0.7f}).set_rect(40, 500, 300, 300);
    auto& glow = tree.root().add<ColorRect>("Glow", Color{0.4f, 0.2f, 0.1f, 1});
    glow.blend = BlendMode::Additive;
    glow.set_rect(400, 200, 200, 200);
}

// Plays `frames` frames of a scene built by `build`, moving it on with
// `step(tree, frames done)` after each, and draws the scene as it ends whole
// in a fresh window: the figures of each frame, its last picture and that
// whole drawing, to compare.
struct PlayedFrames {
    Picture shown, whole;
    std::vector<long> repainted;
    std::vector<int> calls, copies;
    long differing_bytes() const {
        long n = 0;
        for (std::size_t i = 0; i < shown.rgba.size() && i < whole.rgba.size(); ++i) n += shown.rgba[i] != whole.rgba[i];
        return n;
    }
};

template <class Build, class Step>
PlayedFrames play_then_draw_whole(int frames, const Build& build, const Step& step) {
    PlayedFrames out;
    {
        App app(small_window(frames));
        EXPECT_TRUE(app.start()) << "no window (is DISPLAY set?)";
        build(app.tree());
        app.on_frame_done = [&](const FrameTiming&) {
            out.repainted.push_back(app.renderer()->stats().repainted_pixels);
            out.calls.push_back(app.renderer()->stats().draw_calls);
            out.copies.push_back(app.renderer()->stats().picture_copies);
            EXPECT_TRUE(app.renderer()->read_pixels(out.shown.w, out.shown.h, out.shown.rgba));
            step(app.tree(), static_cast<int>(out.repainted.size()));
        };
        EXPECT_EQ(app.run(), 0);
    }
    App app(small_window(3));
    EXPECT_TRUE(app.start());
    build(app.tree());
    step(app.tree(), frames);
    app.on_frame_done = [&](const FrameTiming&) {
        EXPECT_TRUE(app.renderer()->read_pixels(out.whole.w, out.whole.h, out.whole.rgba));
    };
    EXPECT_EQ(app.run(), 0);
    return out;
}

// Only what changed is drawn again, over the picture the last frame left:
// a frame that moves one box, drops one and recolours a panel ends up
// exactly as the same scene drawn whole in a fresh window, and a still
// frame draws nothing again.
TEST(Render, AFrameDrawsAgainOnlyWhatChangedAndEndsAsIfDrawnWhole) {
    const auto build = [](SceneTree& tree) {
        tree.root().add<ColorRect>("Ground", Color{0.1f, 0.3f, 0.2f, 1}).set_rect(0, 0, 400, 1280);
        tree.root().add<ColorRect>("Panel", Color{0.8f, 0.8f, 0.9f, 0.7f}).set_rect(40, 500, 300, 300);
        tree.root().add<ColorRect>("Gone", Color{0.9f, 0.2f, 0.1f, 1}).set_rect(60, 900, 80, 80);
        tree.root().add<ColorRect>("Mover", Color{0.2f, 0.4f, 1, 0.6f}).set_rect(20, 450, 90, 90);
        add_copied_box(tree);
    };
    const auto final_state = [](SceneTree& tree, int frame) {
        auto* mover = dynamic_cast<ColorRect*>(tree.root().find("Mover"));
        auto* panel = dynamic_cast<ColorRect*>(tree.root().find("Panel"));
        ASSERT_TRUE(mover && panel);
        mover->set_rect(20.0f + 13.5f * static_cast<float>(std::min(frame, 6)), 450, 90, 90);
        if (frame >= 3)
            if (Node* gone = tree.root().find("Gone")) gone->queue_free();
        if (frame >= 5) panel->color = {0.3f, 0.9f, 0.5f, 0.8f};
    };
    const PlayedFrames played = play_then_draw_whole(10, build, final_state);
    const Picture& shown = played.shown;
    const std::vector<long>& repainted = played.repainted;
    ASSERT_EQ(repainted.size(), 10u);
    const long window = static_cast<long>(shown.w) * shown.h;
    EXPECT_EQ(repainted[0], window) << "the first frame is drawn whole";
    EXPECT_EQ(repainted[1], window) << "and again into the picture kept for the next";
    for (int f = 2; f < 7; ++f) {
        EXPECT_GT(repainted[static_cast<std::size_t>(f)], 0) << "frame " << f;
        EXPECT_LT(repainted[static_cast<std::size_t>(f)], window / 2) << "frame " << f;
    }
    EXPECT_EQ(repainted[8], 0) << "a still frame draws nothing again";
    EXPECT_EQ(repainted[9], 0);
    ASSERT_EQ(shown.rgba.size(), played.whole.rgba.size());
    EXPECT_EQ(played.differing_bytes(), 0);
}

// Over a ground that covers the window, the items above it are kept in a
// layer of their own: a frame where only the ground changes draws the ground
// and lays that layer over it, drawing none of the items again; one where an
// item above moves draws only around it; and the last frame looks exactly as
// the same scene drawn whole, additive light included.
TEST(Render, AChangingBackdropLeavesTheItemsAboveItAloneAndEndsAsIfDrawnWhole) {
    const auto build = [](SceneTree& tree) {
        add_ground_panel_and_glow(tree);
        tree.root().add<ColorRect>("Mover", Color{0.2f, 0.4f, 1, 0.6f}).set_rect(20, 450, 90, 90);
        add_copied_box(tree);
    };
    const auto final_state = [](SceneTree& tree, int frame) {
        auto* ground = dynamic_cast<ColorRect*>(tree.root().find("Ground"));
        auto* mover = dynamic_cast<ColorRect*>(tree.root().find("Mover"));
        ASSERT_TRUE(ground && mover);
        // The ground's first change makes the layer above; its second is laid over.
        if (frame == 10) ground->color = {0.25f, 0.2f, 0.1f, 1};
        if (frame >= 11) ground->color = {0.3f, 0.2f, 0.1f, 1};
        mover->set_rect(20.0f + 13.5f * static_cast<float>(std::clamp(frame - 12, 0, 2)), 450, 90, 90);
    };
    // The layers are made once the screen has been calm for a few frames.
    const PlayedFrames played = play_then_draw_whole(16, build, final_state);
    const Picture& shown = played.shown;
    const std::vector<long>& repainted = played.repainted;
    const std::vector<int>& calls = played.calls;
    ASSERT_EQ(repainted.size(), 16u);
    const long window = static_cast<long>(shown.w) * shown.h;
    EXPECT_EQ(repainted[10], window) << "the ground changed under everything";
    EXPECT_EQ(repainted[11], window) << "and again";
    EXPECT_EQ(calls[11], 3) << "the ground, the layer above and the picture shown: no item above is drawn again";
    EXPECT_EQ(played.copies[11], 1) << "the ground's picture, copied under the layer";
    for (int f = 13; f < 15; ++f) {
        EXPECT_GT(repainted[static_cast<std::size_t>(f)], 0) << "frame " << f;
        EXPECT_LT(repainted[static_cast<std::size_t>(f)], window / 4) << "frame " << f;
    }
    EXPECT_EQ(repainted[15], 0) << "a still frame draws nothing again";
    expect_colour(shown.at(500, 300), {0.7f, 0.4f, 0.2f, 1}, 0.02f, "additive light over the changed ground");
    ASSERT_EQ(shown.rgba.size(), played.whole.rgba.size());
    EXPECT_EQ(played.differing_bytes(), 0);
}

// Until the backdrop first moves, and once it has stood still for a while,
// what moves above it is drawn straight over a copy of it, with no layer: a mover's frame draws
// only around it, and when the backdrop changes again the layers come back.
// Each way, the last frame looks exactly as the same scene drawn whole.
TEST(Render, OverAStillBackdropOnlyTheMoverIsDrawnAndTheFrameEndsAsIfDrawnWhole) {
    const auto build = [](SceneTree& tree) {
        add_ground_panel_and_glow(tree);
        // A box, so it is not batched in with the ground's rectangles.
        tree.root().add<Panel>("Mover", make_box(Color{0.2f, 0.4f, 1, 0.6f}, 8)).set_rect(20, 450, 90, 90);
    };
    const struct {
        int frames, ground_changes_at;
        const char* what;
    } cases[] = {{46, -1, "the backdrop still"}, {52, 47, "the backdrop changing after"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto step = [&](SceneTree& tree, int frame) {
            auto* ground = dynamic_cast<ColorRect*>(tree.root().find("Ground"));
            auto* mover = dynamic_cast<Panel*>(tree.root().find("Mover"));
            ASSERT_TRUE(ground && mover);
            if (c.ground_changes_at >= 0 && frame >= c.ground_changes_at) ground->color = {0.3f, 0.2f, 0.1f, 1};
            const float hop = frame >= 10 && frame < 13 ? 6.0f * static_cast<float>(frame - 9) : 0.0f;
            mover->set_rect(20.0f + hop + 13.5f * static_cast<float>(std::clamp(frame - 40, 0, 4)), 450, 90, 90);
        };
        const PlayedFrames played = play_then_draw_whole(c.frames, build, step);
        const long window = static_cast<long>(played.shown.w) * played.shown.h;
        ASSERT_EQ(played.repainted.size(), static_cast<std::size_t>(c.frames));
        // A backdrop that has not moved yet needs no layer either.
        EXPECT_EQ(played.calls[11], 2) << "frame 11: the mover and the picture shown, no layer";
        for (int f = 41; f < 44; ++f) {
            EXPECT_GT(played.repainted[static_cast<std::size_t>(f)], 0) << "frame " << f;
            EXPECT_LT(played.repainted[static_cast<std::size_t>(f)], window / 4) << "frame " << f;
            EXPECT_EQ(played.calls[static_cast<std::size_t>(f)], 2) << "frame " << f << ": the mover and the picture shown, no layer";
            EXPECT_EQ(played.copies[static_cast<std::size_t>(f)], 1) << "frame " << f << ": over the backdrop's copy";
        }
        if (c.ground_changes_at >= 0)
            EXPECT_EQ(played.repainted[static_cast<std::size_t>(c.ground_changes_at)], window) << "the ground changed";
        EXPECT_EQ(played.repainted.back(), 0) << "a still frame draws nothing again";
        expect_colour(played.shown.at(500, 300),
                      c.ground_changes_at >= 0 ? Color{0.7f, 0.4f, 0.2f, 1} : Color{0.5f, 0.5f, 0.3f, 1}, 0.02f,
                      "additive light over the ground");
        ASSERT_EQ(played.shown.rgba.size(), played.whole.rgba.size());
        EXPECT_EQ(played.differing_bytes(), 0);
    }
}

// An effect that moves with time is drawn again every frame, unless it says
// its time moves in steps: then only on the frames where a step is reached.
TEST(Render, AnEffectWhoseTimeMovesInStepsIsDrawnAgainOnlyAtItsSteps) {
    const struct {
        const char* step_line;
        int fewest, most;
    } cases[] = {{"", 9, 9}, {"// time moves in steps of 0.05 s\n", 2, 4}};
    for (const auto& c : cases) {
        AppOptions o = small_window(12);
        App app(o);
        ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
        auto& fx = app.tree().root().add<ColorRect>("Fx", Color::white());
        fx.set_rect(100, 100, 200, 200);
        fx.effect = ShaderEffect::from_source("test_clock", std::string("#version 330 core\n") + c.step_line + R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
uniform float u_time;
void main() { frag_color = vec4(fract(u_time * 3.0), texture(u_texture, v_uv).g, 0.0, 1.0) * v_color; }
)");
        int drawn_again = 0, frame = 0;
        app.on_frame_done = [&](const FrameTiming&) {
            if (++frame > 3 && app.renderer()->stats().repainted_pixels > 0) ++drawn_again;
        };
        EXPECT_EQ(app.run(), 0);
        EXPECT_GE(drawn_again, c.fewest) << c.step_line;
        EXPECT_LE(drawn_again, c.most) << c.step_line;
    }
}

// An element swinging between two sizes (a beat across a capture size step)
// keeps a capture of each and redraws neither, until what it shows changes.
TEST(Render, AnElementSwingingBetweenTwoSizesKeepsACaptureOfEach) {
    AppOptions o = small_window(9);
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    ColorRect& fx = add_copied_box(app.tree());
    std::vector<int> drawn;
    Color shown;
    app.on_frame_done = [&](const FrameTiming&) {
        drawn.push_back(app.renderer()->stats().captures_drawn);
        fx.scale = drawn.size() % 2 ? Vec2{1.2f, 1.2f} : Vec2{1, 1};
        if (drawn.size() == 4) fx.color = {0, 0, 1, 1};
        Picture frame;
        ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
        shown = frame.at(150, 150);  // inside Fx at either size
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(drawn, (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 0, 0}));
    expect_colour(shown, {0, 0, 1, 1}, 0.02f, "the changed colour at both sizes");
}

// Once the element has held its new look for a couple of seconds, the
// capture of the old one goes; the new one keeps drawing unchanged.
TEST(Render, AnElementThatStopsSwingingLetsItsOlderCaptureGo) {
    AppOptions o = small_window(140);
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    ColorRect& fx = add_copied_box(app.tree());
    std::vector<int> textures, drawn;
    Color shown;
    app.on_frame_done = [&](const FrameTiming&) {
        const ShaderEffect::GpuState* g = fx.effect->gpu();
        textures.push_back((g && g->tex[0] ? 1 : 0) + (g && g->tex[1] ? 1 : 0));
        drawn.push_back(app.renderer()->stats().captures_drawn);
        if (textures.size() == 2) fx.scale = {1.2f, 1.2f};
        if (textures.size() == 139) {
            Picture frame;
            ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
            shown = frame.at(150, 150);
        }
    };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(textures.size(), 140u);
    EXPECT_EQ(textures[1], 1);
    EXPECT_EQ(textures[3], 2) << "both looks while it may swing back";
    EXPECT_EQ(textures[139], 1) << "the old look's capture went";
    EXPECT_EQ(std::count(drawn.begin() + 4, drawn.end(), 0), 136) << "the kept capture is not drawn again";
    expect_colour(shown, {1, 0, 0, 1}, 0.02f, "the element as it was");
}

TEST(Render, ImagesCoverCropAndSvgIconsTakeTheirTint) {
    const fs::path dir = temp_file("assets");
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "icons");
    // 200×100: the left half red, the right half blue.
    ASSERT_TRUE(write_png(dir / "pics/halves.png", 200, 100, [](int x, int, std::uint8_t* p) {
        p[0] = x < 100 ? 255 : 0, p[1] = 0, p[2] = x < 100 ? 0 : 255, p[3] = 255;
    }));
    std::ofstream(dir / "icons/square.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
           "<rect x='2' y='2' width='6' height='6' fill='#ffffff'/></svg>";

    const Picture pic = render(
        [](SceneTree& tree) {
            tree.root().add<ColorRect>("Back", Color::black()).set_anchors_preset(Preset::FullRect);
            auto& cover = tree.root().add<ImageRect>("Cover", Image::load("assets/pics/halves.png"));
            cover.stretch = StretchMode::Cover;
            cover.set_rect(40, 40, 200, 400);  // tall: the middle quarter of the picture shows
            auto& stretch = tree.root().add<ImageRect>("Stretch", Image::load("assets/pics/halves.png"));
            stretch.set_rect(300, 40, 100, 400);
            auto& icon = tree.root().add<ImageRect>("Icon", Image::load("assets/icons/square.svg"));
            icon.tint = Color::hex("30E060");
            icon.set_rect(440, 40, 200, 200);
            EXPECT_TRUE(asset_exists("assets/icons/square.svg"));
            EXPECT_FALSE(asset_exists("assets/icons/missing.svg"));
        },
        dir.string());
    ASSERT_GT(pic.w, 0);
    expect_colour(pic.at(60, 240), Color::hex("FF0000"), 0.05f, "cover: left of the middle");
    expect_colour(pic.at(220, 240), Color::hex("0000FF"), 0.05f, "cover: right of the middle");
    expect_colour(pic.at(320, 240), Color::hex("FF0000"), 0.05f, "stretch: left half");
    expect_colour(pic.at(390, 240), Color::hex("0000FF"), 0.05f, "stretch: right half");
    expect_colour(pic.at(540, 140), Color::hex("30E060"), 0.05f, "tinted icon");
    expect_colour(pic.at(455, 55), Color::black(), 0.05f, "outside the icon's square");
    fs::remove_all(dir);
}

// One untinted picture under an effect is read in place, with no capture,
// and shows exactly as the same picture through a capture: the crop of a
// Cover fit, the effect's 0..1 coordinates and a half-transparent part.
TEST(Render, APictureUnderAnEffectIsReadInPlaceAndLooksAsThroughACapture) {
    const fs::path dir = temp_file("direct");
    fs::create_directories(dir / "pics");
    // 200×100 in four bands: red, green, blue at half opacity, white. A tall
    // Cover fit shows the middle quarter: green on the left, blue on the right.
    ASSERT_TRUE(write_png(dir / "pics/bands.png", 200, 100, [](int x, int, std::uint8_t* p) {
        const int band = x / 50;
        p[0] = band == 0 || band == 3 ? 255 : 0, p[1] = band == 1 || band == 3 ? 255 : 0;
        p[2] = band >= 2 ? 255 : 0, p[3] = band == 2 ? 128 : 255;
    }));
    // The lower half of the element is darkened through v_uv.
    const char* shade = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
void main() { vec4 c = texture(u_texture, v_uv); frag_color = vec4(c.rgb * (v_uv.y > 0.5 ? 0.5 : 1.0), c.a) * v_color; }
)";
    AppOptions o = small_window(3, dir.string());
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    SceneTree& tree = app.tree();
    tree.root().add<ColorRect>("Back", Color::black()).set_anchors_preset(Preset::FullRect);
    // Each row: the picture read in place on the left, the same through a
    // capture on the right; the lower row is tinted.
    const Color tints[2] = {Color::white(), Color{0.6f, 1, 0.8f, 0.7f}};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 2; ++i) {
            const std::string name = "Pic" + std::to_string(row) + std::to_string(i);
            ImageRef bands = Image::load("assets/pics/bands.png");
            ImageRect& pic = i == 0 ? tree.root().add<ImageRect>(name, bands) : tree.root().add<PictureAndDot>(name, bands);
            pic.stretch = StretchMode::Cover;
            pic.set_rect(40 + 320.0f * i, 40 + 440.0f * row, 200, 400);
            pic.tint = tints[row];
            pic.effect = ShaderEffect::from_source("test_shade", shade);
        }
    std::vector<int> captures;
    Picture shot;
    app.on_frame_done = [&](const FrameTiming&) {
        captures.push_back(app.renderer()->stats().captures_drawn);
        ASSERT_TRUE(app.renderer()->read_pixels(shot.w, shot.h, shot.rgba));
    };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(captures[0], 2) << "only the pictures with a second item are captured";
    const struct { float x, y; Color want; const char* what; } points[] = {
        {60, 140, Color::hex("00FF00"), "left of the middle, upper half"},
        {220, 140, Color{0, 0, 0.5f, 1}, "right, half transparent over black"},
        {60, 380, Color{0, 0.5f, 0, 1}, "left, lower half darkened"},
        {220, 380, Color{0, 0, 0.25f, 1}, "right, lower half"},
    };
    for (const auto& pt : points) {
        expect_colour(shot.at(pt.x, pt.y), pt.want, 0.03f, pt.what);
        for (int row = 0; row < 2; ++row)
            expect_colour(shot.at(pt.x + 320, pt.y + 440.0f * row), shot.at(pt.x, pt.y + 440.0f * row), 0.02f, pt.what);
    }
    expect_colour(shot.at(60, 140 + 440), Color{0, 0.7f, 0, 1}, 0.03f, "the tint's green at its alpha, in place");
    fs::remove_all(dir);
}

// A capture is redrawn when a picture it reads is replaced (GL may give the
// new texture the old one's name), and not when some other picture is freed.
TEST(Render, ACaptureIsRedrawnWhenItsOwnPictureIsReplacedAndOnlyThen) {
    const fs::path dir = temp_file("replaced");
    fs::create_directories(dir / "pics");
    for (const auto& [name, rgb] : {std::pair{"red", 0xFF0000}, {"green", 0x00FF00}, {"blue", 0x0000FF}}) {
        ASSERT_TRUE(write_png(dir / "pics" / (std::string(name) + ".png"), 64, 64, [rgb = rgb](int, int, std::uint8_t* p) {
            p[0] = (rgb >> 16) & 255, p[1] = (rgb >> 8) & 255, p[2] = rgb & 255, p[3] = 255;
        }));
    }
    // Mesa hands out new names unless told to reuse freed ones, as other drivers do.
    ::setenv("force_gl_names_reuse", "true", 1);
    AppOptions o = small_window(10, dir.string());
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    SceneTree& tree = app.tree();
    auto& fx = tree.root().add<PictureAndDot>("Fx", Image::load("assets/pics/red.png"));
    fx.set_rect(100, 100, 200, 200);
    fx.effect = ShaderEffect::from_source("test_copy", COPY_EFFECT);
    auto& other = tree.root().add<ImageRect>("Other", Image::load("assets/pics/green.png"));
    other.set_rect(400, 100, 200, 200);
    std::vector<int> drawn;
    Color shown;
    app.on_frame_done = [&](const FrameTiming&) {
        drawn.push_back(app.renderer()->stats().captures_drawn);
        if (drawn.size() == 3) other.image = nullptr;  // its texture goes next frame
        if (drawn.size() == 6) fx.image = Image::load("assets/pics/blue.png");
        Picture frame;
        ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
        shown = frame.at(200, 200);  // the middle of Fx
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    expect_colour(shown, {0, 0, 1, 1}, 0.02f, "the new picture");
    fs::remove_all(dir);
}

// Sprites of mixed sizes share the atlas without overlapping, keep their
// pixels, and a full atlas is wiped and placed into again.
TEST(Atlas, MixedSpritesPackWithoutOverlapAndAFullAtlasStartsAgain) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    struct Placed { int x, y, w, h; std::uint8_t shade; };
    std::vector<Placed> placed;
    std::uint32_t generation = atlas.generation();
    const int sizes[][2] = {{180, 200}, {18, 22}, {60, 64}, {9, 30}, {300, 40}, {22, 22}, {120, 96}};
    for (int i = 0; i < 70; ++i) {
        const int w = sizes[i % 7][0], h = sizes[i % 7][1];
        const auto shade = static_cast<std::uint8_t>(1 + i % 250);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, shade);
        int x = -1, y = -1;
        ASSERT_TRUE(atlas.add_image(w, h, rgba.data(), x, y)) << i;
        if (atlas.generation() != generation) {
            // Wiped for room (an atlas already well filled): what came before is gone.
            placed.clear();
            generation = atlas.generation();
        }
        placed.push_back({x, y, w, h, shade});
    }
    ASSERT_GT(placed.size(), 20u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 1) << "the white pixel's row stays free";
        EXPECT_LE(a.x + a.w, GlyphAtlas::WIDTH);
        EXPECT_LE(a.y + a.h, atlas.height());
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j << " overlap";
        }
        const std::size_t corner = (static_cast<std::size_t>(a.y + a.h - 1) * GlyphAtlas::WIDTH + a.x + a.w - 1) * 4;
        EXPECT_EQ(atlas.pixels()[corner], a.shade) << i;
    }
    // Fill it up: the atlas wipes itself and the sprite still gets a place.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(GlyphAtlas::MAX_IMAGE) * GlyphAtlas::MAX_IMAGE * 4, 7);
    const std::uint32_t before = atlas.generation();
    for (int i = 0; i < 64 && atlas.generation() == before; ++i) {
        int x = -1, y = -1;
        ASSERT_TRUE(atlas.add_image(GlyphAtlas::MAX_IMAGE, GlyphAtlas::MAX_IMAGE, big.data(), x, y));
        EXPECT_LE(y + GlyphAtlas::MAX_IMAGE, GlyphAtlas::MAX_HEIGHT);
    }
    EXPECT_NE(atlas.generation(), before) << "a full atlas is wiped";
}

// Glyphs of many sizes fill the table past its first size: it grows, and
// every glyph already placed keeps its sprite and the atlas its generation.
TEST(Atlas, GlyphsStayPlacedWhileTheTableGrows) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    auto font = Font::default_font();
    ASSERT_TRUE(font);
    struct Seen { FaceInstance* face; std::uint32_t glyph; float size; GlyphSprite sprite; };
    std::vector<Seen> seen;
    std::uint32_t generation = atlas.generation();
    for (int size = 8; size < 48 && seen.size() < 1500; ++size) {
        FaceInstance* face = font->instance(0, static_cast<float>(size));
        ASSERT_NE(face, nullptr);
        for (std::uint32_t glyph = 3; glyph < 43; ++glyph) {
            const GlyphSprite sprite = atlas.get(face, glyph, static_cast<float>(size), 0);
            if (atlas.generation() != generation) {  // an atlas already well filled started again
                seen.clear();
                generation = atlas.generation();
            }
            seen.push_back({face, glyph, static_cast<float>(size), sprite});
        }
    }
    ASSERT_GT(seen.size(), 1100u) << "enough glyphs to outgrow the first table";
    for (const Seen& s : seen) {
        const GlyphSprite& again = atlas.get(s.face, s.glyph, s.size, 0);
        EXPECT_EQ(again.valid, s.sprite.valid);
        EXPECT_EQ(again.atlas_x, s.sprite.atlas_x) << s.size << " " << s.glyph;
        EXPECT_EQ(again.atlas_y, s.sprite.atlas_y) << s.size << " " << s.glyph;
        EXPECT_EQ(again.w, s.sprite.w);
    }
    EXPECT_EQ(atlas.generation(), generation) << "looking glyphs up again placed nothing new";
}

// Once the atlas is as tall as it gets, the GPU keeps its only copy: text
// placed after that, text placed again after a wipe, and text in a new
// window (whose texture starts empty) all draw as in a fresh atlas.
TEST(Atlas, ATallAtlasLeftToTheGpuDrawsTextAsAFreshOne) {
    const auto build = [](SceneTree& tree) {
        tree.root().add<ColorRect>("Back", Color::black()).set_anchors_preset(Preset::FullRect);
        auto& label = tree.root().add<Label>("Words", "Yazı 1907 · ğüşİ");
        label.set_rect(40, 40, 640, 120);
    };
    const Picture fresh = render(build);
    ASSERT_GT(fresh.w, 0);
    GlyphAtlas& atlas = GlyphAtlas::instance();
    std::vector<std::uint8_t> filler(300u * 300u * 4, 90);
    const auto fill_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 64 && !done(); ++i) {
            int x = 0, y = 0;
            ASSERT_TRUE(atlas.add_image(300, 300, filler.data(), x, y));
        }
    };

    AppOptions o = small_window(8);
    o.screenshot = temp_file("tall-atlas.png").string();
    bool dropped = false, wiped = false;
    {
        App app(o);
        ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
        app.tree().root().add<ColorRect>("Back", Color::black()).set_anchors_preset(Preset::FullRect);
        int frame = 0;
        app.on_frame_done = [&](const FrameTiming&) {
            ++frame;
            if (frame == 1) fill_until([&] { return atlas.height() == GlyphAtlas::MAX_HEIGHT; });
            if (frame == 3) {
                dropped = !atlas.holds_pixels();
                auto& label = app.tree().root().add<Label>("Words", "Yazı 1907 · ğüşİ");
                label.set_rect(40, 40, 640, 120);
            }
            if (frame == 5) {
                const std::uint32_t before = atlas.generation();
                fill_until([&] { return atlas.generation() != before; });
                wiped = atlas.generation() != before && !atlas.holds_pixels();
            }
        };
        EXPECT_EQ(app.run(), 0);
    }
    EXPECT_TRUE(dropped) << "the full-height atlas lives on the GPU alone";
    EXPECT_TRUE(wiped) << "and was wiped there";
    Picture shown;
    ASSERT_TRUE(shown.load(o.screenshot));
    fs::remove(o.screenshot);
    EXPECT_TRUE(shown.rgba == fresh.rgba) << "text placed again after the wipe";
    const Picture again = render(build);
    EXPECT_TRUE(again.rgba == fresh.rgba) << "a new window's empty texture";
}

int run_veldar_dev(const std::string& args) {
    const std::string cmd = std::string(VELDAR_DEV_BINARY) + " " + args + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A large picture goes to the GPU at the size it is drawn and is decoded
// again, once, when it is drawn larger; what shows is the picture throughout.
TEST(Render, ALargePictureDrawnLargerLaterIsDecodedAgainAtThatSize) {
    const fs::path dir = temp_file("large");
    fs::create_directories(dir / "pics");
    // 1024×1024: a white frame 64 px wide round red (left) and blue (right).
    ASSERT_TRUE(write_png(dir / "pics/big.png", 1024, 1024, [](int x, int y, std::uint8_t* p) {
        const bool frame = x < 64 || y < 64 || x >= 960 || y >= 960;
        p[0] = frame || x < 512 ? 255 : 0, p[1] = frame ? 255 : 0, p[2] = frame || x >= 512 ? 255 : 0, p[3] = 255;
    }));

    AppOptions o = small_window(8, dir.string());
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    auto& pic = app.tree().root().add<ImageRect>("Big", Image::load("assets/pics/big.png"));
    pic.set_rect(0, 0, 100, 100);  // 50 device pixels: a small copy will do
    std::vector<int> uploads;
    std::vector<Color> middle_left, corner;
    app.on_frame_done = [&](const FrameTiming&) {
        uploads.push_back(app.renderer()->stats().texture_uploads);
        Picture frame;
        ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
        const float side = pic.size().x;
        middle_left.push_back(frame.at(side * 0.3f, side * 0.5f));
        corner.push_back(frame.at(side * 0.02f, side * 0.02f));
        if (uploads.size() == 3) pic.set_rect(0, 0, 700, 700);  // now 350 device pixels
    };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(uploads.size(), 8u);
    EXPECT_EQ(uploads, (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0}));
    for (std::size_t i : {2u, 7u}) {
        expect_colour(middle_left[i], Color::hex("FF0000"), 0.05f, "red half");
        expect_colour(corner[i], Color::white(), 0.05f, "white frame");
    }
    fs::remove_all(dir);
}

// A large JPEG is already halved while it decodes, towards the window's
// size; drawn larger than that later, it is decoded again at the new size.
TEST(Render, ALargeJpegIsHalvedAsItDecodesAndDecodedAgainWhenDrawnLarger) {
    const fs::path dir = temp_file("large-jpeg");
    fs::create_directories(dir / "pics");
    // 2048×2048: a white frame 128 px wide round red (left) and blue (right).
    std::vector<std::uint8_t> px(2048u * 2048u * 3);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * 2048 + x) * 3];
            const bool frame = x < 128 || y < 128 || x >= 1920 || y >= 1920;
            p[0] = frame || x < 1024 ? 255 : 0, p[1] = frame ? 255 : 0, p[2] = frame || x >= 1024 ? 255 : 0;
        }
    ASSERT_TRUE(stbi_write_jpg((dir / "pics/big.jpg").c_str(), 2048, 2048, 3, px.data(), 95));

    AppOptions o = small_window(8, dir.string());
    App app(o);
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    const ImageRef image = Image::load("assets/pics/big.jpg");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().x, 2048);
    // A 360×640 window: halved once, to 1024 (not again: 1024 < 2 × 640).
    EXPECT_EQ(image->pixels_width(), 1024);
    EXPECT_EQ(image->pixels_height(), 1024);
    auto& pic = app.tree().root().add<ImageRect>("Big", image);
    pic.set_rect(0, 0, 100, 100);  // 50 device pixels
    std::vector<int> uploads, widths;
    std::vector<Color> middle_left, middle_right, corner;
    app.on_frame_done = [&](const FrameTiming&) {
        uploads.push_back(app.renderer()->stats().texture_uploads);
        widths.push_back(image->gl_width);
        Picture frame;
        ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba));
        const float side = pic.size().x;
        middle_left.push_back(frame.at(side * 0.3f, side * 0.5f));
        middle_right.push_back(frame.at(side * 0.7f, side * 0.5f));
        corner.push_back(frame.at(side * 0.02f, side * 0.02f));
        if (uploads.size() == 3) pic.set_rect(0, 0, 700, 700);  // now 350 device pixels
    };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(uploads.size(), 8u);
    EXPECT_EQ(uploads, (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0}));
    // At 50 pixels the upload halves on to 64; at 350 the file gives 512.
    EXPECT_EQ(widths[0], 64);
    EXPECT_EQ(widths[7], 512);
    for (std::size_t i : {2u, 7u}) {
        expect_colour(middle_left[i], Color::hex("FF0000"), 0.06f, "red half");
        expect_colour(middle_right[i], Color::hex("0000FF"), 0.06f, "blue half");
        expect_colour(corner[i], Color::white(), 0.06f, "white frame");
    }
    fs::remove_all(dir);
}

// A JPEG given to an element already laid out is halved while it decodes,
// for the size it is drawn at, to the very pixels the renderer's own halving
// of the whole picture gives; laid out larger before it is first drawn, it
// is decoded again for that size.
TEST(Render, AJpegDecodedForItsDrawnSizeDrawsTheSamePixelsAsAWholeDecode) {
    const fs::path dir = temp_file("drawn-jpeg");
    fs::create_directories(dir / "pics");
    // 1200×1200 of fine detail, where any other way of reducing would show.
    std::vector<std::uint8_t> px(1200u * 1200u * 3);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * 1200 + x) * 3];
            p[0] = static_cast<std::uint8_t>((x * 7) ^ (y * 3)), p[1] = static_cast<std::uint8_t>(x + y * 5), p[2] = static_cast<std::uint8_t>((x * y) >> 6);
        }
    for (const char* name : {"whole.jpg", "sized.jpg", "grown.jpg"})
        ASSERT_TRUE(stbi_write_jpg((dir / "pics" / name).c_str(), 1200, 1200, 3, px.data(), 90));

    App app(small_window(4, dir.string()));
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    // 300 logical units are 150 device pixels in a 360×640 window.
    auto& whole = app.tree().root().add<ImageRect>("Whole", Image::load("assets/pics/whole.jpg"));
    whole.set_rect(0, 0, 300, 300);
    auto& sized = app.tree().root().add<ImageRect>("Sized");
    sized.set_rect(360, 0, 300, 300);
    sized.set_path("assets/pics/sized.jpg");
    auto& grown = app.tree().root().add<ImageRect>("Grown");
    grown.set_rect(0, 400, 100, 100);
    grown.set_path("assets/pics/grown.jpg");
    grown.set_rect(0, 400, 300, 300);
    EXPECT_EQ(whole.image->pixels_width(), 1200) << "nothing knew its size: decoded whole";
    EXPECT_EQ(sized.image->pixels_width(), 150) << "1200 halved three times, as the renderer would";
    EXPECT_EQ(grown.image->pixels_width(), 75) << "halved for 50 pixels";
    Picture frame;
    app.on_frame_done = [&](const FrameTiming&) { ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba)); };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(whole.image->gl_width, 150);
    EXPECT_EQ(sized.image->gl_width, 150);
    EXPECT_EQ(grown.image->gl_width, 150) << "decoded again for its new size";
    ASSERT_EQ(frame.w, 360);
    // The same pixels in the three places (150×150 from device (0, 0), (180, 0) and (0, 200)).
    int differing_sized = 0, differing_grown = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150 * 4; ++x) {
            const auto at = [&](int dx, int dy) { return frame.rgba[(static_cast<std::size_t>(y + dy) * frame.w) * 4 + dx * 4 + x]; };
            differing_sized += at(0, 0) != at(180, 0);
            differing_grown += at(0, 0) != at(0, 200);
        }
    EXPECT_EQ(differing_sized, 0);
    EXPECT_EQ(differing_grown, 0);
    fs::remove_all(dir);
}

// How a picture with mip levels is read, from the quads that draw it: by
// nearest texel when its texels land on the pixels one for one, from its
// first level while it is drawn at no more than about 1.35 texels a pixel,
// and as its texture says (choosing a level) when it is drawn smaller.
TEST(Render, APictureIsReadByNearestTexelOnlyWhenDrawnTexelForPixel) {
    using render::TexelRead;
    Renderer::Impl m;
    m.mip_pictures[7] = {64, 32};
    // A quad of the picture's part uv (u0, v0)–(u1, v1), a w×h rectangle at
    // (x, y) turned by `turn` radians about its first corner.
    const auto quad = [](float x, float y, float w, float h, float turn, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        std::array<render::Vertex, 4> v{};
        const float c = std::cos(turn), s = std::sin(turn);
        const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {0, h, u0, v1}, {w, h, u1, v1}};
        for (int i = 0; i < 4; ++i)
            render::set4(v[static_cast<std::size_t>(i)].pos_uv, x + corners[i][0] * c - corners[i][1] * s,
                         y + corners[i][0] * s + corners[i][1] * c, corners[i][2], corners[i][3]);
        return v;
    };
    const struct {
        const char* what;
        std::array<render::Vertex, 4> v;
        TexelRead want;
    } cases[] = {
        {"one for one at whole pixels", quad(10, 20, 64, 32, 0), TexelRead::nearest},
        {"a part of it one for one", quad(10, 20, 32, 16, 0, 0.25f, 0.5f, 0.75f, 1), TexelRead::nearest},
        {"one for one half a pixel over", quad(10.5f, 20, 64, 32, 0), TexelRead::first_level},
        {"a part whose texels fall between pixels", quad(10, 20, 32, 16, 0, 0.26f, 0.5f, 0.76f, 1), TexelRead::first_level},
        {"twice as large", quad(0, 0, 128, 64, 0), TexelRead::first_level},
        {"1.25 texels a pixel", quad(0, 0, 51.2f, 25.6f, 0), TexelRead::first_level},
        {"turned at its own size", quad(40, 40, 64, 32, 0.5f), TexelRead::first_level},
        {"1.6 texels a pixel", quad(0, 0, 40, 20, 0), TexelRead::as_set},
        {"squeezed one way only", quad(0, 0, 64, 16, 0), TexelRead::as_set},
    };
    for (const auto& c : cases) EXPECT_EQ(render::texel_read(m, 7, c.v.data(), 1), c.want) << c.what;
    EXPECT_EQ(render::texel_read(m, 8, quad(10, 20, 64, 32, 0).data(), 1), TexelRead::as_set) << "a texture without levels";
    // Several quads read the most careful way any of them needs.
    std::array<render::Vertex, 8> two{};
    const auto a = quad(10, 20, 64, 32, 0), b = quad(100, 20, 40, 20, 0);
    std::copy(a.begin(), a.end(), two.begin());
    std::copy(b.begin(), b.end(), two.begin() + 4);
    EXPECT_EQ(render::texel_read(m, 7, two.data(), 2), TexelRead::as_set);
}

// The reads chosen above draw what the texture's own filtering draws: a
// picture of single-texel checks, read in place by an effect that says it
// reads where it draws, shows its texels exactly one for one, blends them
// half a pixel over, and turns an even grey from its next level when drawn
// at 1.6 texels a pixel.
TEST(Render, APictureOfChecksDrawsItsTexelsAtItsSizeAndAGreyFromItsNextLevelWhenSmaller) {
    const fs::path dir = temp_file("checks");
    fs::create_directories(dir / "pics");
    ASSERT_TRUE(write_png(dir / "pics/checks.png", 64, 64, [](int x, int y, std::uint8_t* p) {
        p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0, p[3] = 255;
    }));
    App app(small_window(3, dir.string()));
    ASSERT_TRUE(app.start()) << "no window (is DISPLAY set?)";
    // Logical units are half a device pixel in a 360×640 window.
    app.tree().root().add<ColorRect>("Back", Color::black()).set_anchors_preset(Preset::FullRect);
    const struct { const char* name; float x, y, side; } placed[] = {
        {"Exact", 20, 20, 128}, {"HalfOver", 201, 20, 128}, {"Smaller", 20, 300, 80}};
    const char* in_place = "#version 330 core\n// reads its picture where it draws\nin vec2 v_uv;\nin vec4 v_color;\n"
                           "out vec4 frag_color;\nuniform sampler2D u_texture;\n"
                           "void main() { frag_color = texture(u_texture, v_uv) * v_color; }\n";
    for (const auto& p : placed) {
        auto& pic = app.tree().root().add<ImageRect>(p.name, Image::load("assets/pics/checks.png"));
        pic.set_rect(p.x, p.y, p.side, p.side);
        pic.effect = ShaderEffect::from_source("test_in_place", in_place);
    }
    Picture frame;
    app.on_frame_done = [&](const FrameTiming&) { ASSERT_TRUE(app.renderer()->read_pixels(frame.w, frame.h, frame.rgba)); };
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(frame.w, 360);
    const auto grey = [&](int x, int y) { return static_cast<int>(frame.rgba[(static_cast<std::size_t>(y) * frame.w + x) * 4 + 1]); };
    int wrong_exact = 0, lo_half = 255, hi_half = 0, lo_small = 255, hi_small = 0;
    for (int y = 4; y < 60; ++y)
        for (int x = 4; x < 60; ++x) {
            wrong_exact += grey(10 + x, 10 + y) != ((x + y) % 2 ? 255 : 0);
            lo_half = std::min(lo_half, grey(101 + x, 10 + y)), hi_half = std::max(hi_half, grey(101 + x, 10 + y));
            if (x < 36 && y < 36) lo_small = std::min(lo_small, grey(10 + x, 150 + y)), hi_small = std::max(hi_small, grey(10 + x, 150 + y));
        }
    EXPECT_EQ(wrong_exact, 0) << "texel for pixel, each texel as it is";
    EXPECT_GT(lo_half, 100) << "half a pixel over, each pixel blends two texels";
    EXPECT_LT(hi_half, 155);
    EXPECT_GT(lo_small, 110) << "smaller, the averaged level: an even grey";
    EXPECT_LT(hi_small, 145);
    fs::remove_all(dir);
}

TEST(Render, TheShowcaseDraws) {
    const fs::path shot = temp_file("showcase.png");
    ASSERT_EQ(run_veldar_dev("--showcase --window 360x640 --fixed-dt 0.016 --frames 40 --no-vsync --screenshot " + shot.string()), 0);
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    EXPECT_EQ(pic.w, 360);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < pic.rgba.size(); i += 4 * 7)
        colours.insert(pic.rgba[i] | pic.rgba[i + 1] << 8 | pic.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 500u);
    // The gold title over the dark stadium.
    float gold = 0;
    for (float x = 160; x < 560; x += 2) gold = std::max(gold, pic.at(x, 62).r - pic.at(x, 62).b);
    EXPECT_GT(gold, 0.3f);
    fs::remove(shot);
}

TEST(Render, AScriptScreenshotShowsTheFrameOfItsStep) {
    const fs::path script = temp_file("shot.jsonl"), before = temp_file("before.png"), after = temp_file("after.png");
    // Typed and shot in the same step: the picture must already hold the text.
    std::ofstream(script) << "{\"at\": 0.1, \"screenshot\": \"" << before.string() << "\"}\n"
                             "{\"at\": 0.2, \"type\": {\"node\": \"NameInput\", \"text\": \"WWWWWWWWWWWW\"}}\n"
                             "{\"at\": 0.2, \"screenshot\": \"" << after.string() << "\"}\n"
                             "{\"at\": 0.25, \"quit\": true}\n";
    ASSERT_EQ(run_veldar_dev("--showcase --window 360x640 --fixed-dt 0.05 --frames 100 --no-vsync --script " + script.string()), 0);
    Picture a, b;
    ASSERT_TRUE(a.load(before));
    ASSERT_TRUE(b.load(after));
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    // The name field, whose placeholder gives way to the typed text.
    float changed = 0;
    for (float y = 630; y < 666; y += 2)
        for (float x = 40; x < 680; x += 2) {
            const Color ca = a.at(x, y), cb = b.at(x, y);
            changed += std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b);
        }
    EXPECT_GT(changed, 20.0f);
    for (const auto& f : {script, before, after}) fs::remove(f);
}

TEST(Render, ScriptsDriveTheShowcaseAndFailOnMissingNodes) {
    const fs::path script = temp_file("script.jsonl"), dump = temp_file("dump.json");
    std::ofstream(script) << "{\"at\": 0.1, \"click\": \"BurstButton\"}\n"
                             "{\"at\": 0.2, \"type\": {\"node\": \"NameInput\", \"text\": \"Fatih\"}}\n"
                             "{\"at\": 0.3, \"dump\": \"" << dump.string() << "\"}\n"
                             "{\"at\": 0.4, \"quit\": true}\n";
    ASSERT_EQ(run_veldar_dev("--showcase --headless --fixed-dt 0.05 --frames 100 --script " + script.string()), 0);
    std::ifstream in(dump);
    const auto tree = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(tree.is_discarded());
    const std::string text = tree.dump();
    EXPECT_NE(text.find("\"name\":\"Burst\""), std::string::npos);  // the click fired a burst
    EXPECT_NE(text.find("\"text\":\"Fatih\""), std::string::npos);

    std::ofstream(script) << "{\"at\": 0, \"click\": \"NoSuchButton\"}\n";
    EXPECT_NE(run_veldar_dev("--showcase --headless --fixed-dt 0.05 --frames 5 --script " + script.string()), 0);
    EXPECT_EQ(run_veldar_dev("--no-such-option"), 2);  // an unknown option prints the usage
    fs::remove(script);
    fs::remove(dump);
}

}  // namespace
}  // namespace veldar
