#pragma once
// Shader effects: a fragment shader drawn over one element with named parameters.
//
//   node.effect = ShaderEffect::load("card_portrait");   // reads shaders/card_portrait.frag
//   node.effect->set("corner_radius", 0.045f);
//   node.effect->set("rim_color", Color::hex("FFE285"));
//   node.effect->set("tilt_3d", Vec2{0.2f, 0.0f});
//
// The file is a complete GLSL 330 fragment shader (only the #version line
// changes for GLSL ES 3.00). The element is first drawn as it normally would
// be (an image with its crop and tint, a box style without its shadow) into a
// texture the size of its rectangle; the effect then draws that rectangle with
//   in vec2 v_uv;              0..1 across the element's rectangle
//   in vec4 v_color;           the element's inherited opacity as (1, 1, 1, a)
//   uniform sampler2D u_texture;  the element as drawn (straight alpha)
//   uniform float u_time;         seconds of game time
//   uniform vec2 u_size;          the rectangle's size in logical pixels
// and writes `out vec4 frag_color` (straight alpha; the renderer calls the
// shader's main from one of its own, which reads that name). A box's shadow is drawn
// outside the effect, under it. Every parameter set by name is a uniform of
// that name: float, vec2 or vec4 (colours). Parameters may be set at any time;
// a name the shader does not declare is kept and ignored.
//
// The capture a frame shows is the one the previous frame made (so the GPU
// is never waited for in mid-frame): an element's own changes reach its
// effect one frame late; parameters apply at once.
//
// Each element gets its own instance (load returns a new one); the compiled
// program is shared by all instances of a file. A missing file or a shader
// that does not compile leaves the element drawn plainly (is_loaded() false).
//
// A shader that reads u_time is redrawn every frame. One whose time only
// matters while some parameter is up says so on a line of its own,
//   // still unless above 0.002: matchday_mix danger_mix
// and holds still (is not redrawn when nothing else changed) while every
// parameter named there is at or below that value. One whose motion is slow
// enough to be shown in steps says so too,
//   // time moves in steps of 0.05 s
// and sees u_time only at those steps: it is drawn again once a step, not
// every frame. One that reads its picture only at v_uv says so,
//   // reads its picture where it draws
// which lets a picture drawn at about its own size be read from its first
// level alone, without the per-pixel choice of level. One with float
// parameters that only switch a part on names them,
//   // compiled out within 0.002 of zero: matchday_mix danger_mix
// (or "compiled out at zero: ..."): while such a parameter is that near zero,
// the shader is built with it as the constant 0, so the part it gates costs
// nothing (a software rasteriser runs both sides of a branch, even one every
// pixel takes the same way). The shader must draw the same for every value
// that near zero; each set of parameters switched off is one more program.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace veldar {

class ShaderEffect {
public:
    enum class Type { Float, Vec2, Vec4 };
    struct Param {
        std::string name;
        Type type = Type::Float;
        float v[4] = {0, 0, 0, 0};
        int location = -2;  // -2: not looked up yet in the current program
    };

    // Loads shaders/<name>.frag through the resource file system.
    static std::shared_ptr<ShaderEffect> load(std::string_view name);
    // An effect from source text (tests, generated effects).
    static std::shared_ptr<ShaderEffect> from_source(std::string name, std::string fragment_source);

    const std::string& name() const { return name_; }
    bool is_loaded() const { return !source_.empty(); }
    const std::string& source() const { return source_; }

    void set(std::string_view param, float value);
    void set(std::string_view param, Vec2 value);
    void set(std::string_view param, Color value);
    // The value last set, or nullptr.
    const Param* get(std::string_view param) const;
    float get_float(std::string_view param, float fallback = 0) const;

    const std::vector<Param>& params() const { return params_; }
    // Whether the picture changes with time alone at the moment.
    bool moves_with_time() const;
    // The game time the shader is given at `time`: the last step it reached.
    double shown_time(double time) const;
    // Whether the shader reads its picture at v_uv and nowhere else.
    bool reads_in_place() const { return reads_in_place_; }
    // The parameters a program may be built without, and which of them (bit
    // i for switches()[i]) are near enough zero now to be left out.
    const std::vector<std::string>& switches() const { return switches_; }
    std::uint32_t switched_off() const;

    // Renderer-side state of this instance (offscreen target, program id).
    struct GpuState;
    GpuState* gpu() const { return gpu_.get(); }
    void set_gpu(std::unique_ptr<GpuState, void (*)(GpuState*)> state) { gpu_ = std::move(state); }
    std::vector<Param>& mutable_params() { return params_; }

    ShaderEffect(std::string name, std::string source);

private:
    Param& slot(std::string_view param, Type type);
    std::string name_;
    std::string source_;
    std::vector<Param> params_;
    bool reads_time_ = false;
    std::vector<std::string> time_gates_;  // the parameters that let time move it
    float time_gate_above_ = 0;
    float time_step_ = 0;  // 0: time moves every frame
    bool reads_in_place_ = false;
    std::vector<std::string> switches_;  // at most 32
    float switched_off_within_ = 0;
    std::unique_ptr<GpuState, void (*)(GpuState*)> gpu_{nullptr, nullptr};
};

}  // namespace veldar
