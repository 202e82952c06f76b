/*
 * Holds a fragment shader's source with its named parameters and answers what the current values
 * mean for drawing. The constructor searches the source for marker comments that declare time
 * steps, switches and time gates; moves_with_time() and switched_off() later compare those names
 * with the parameters set so far. The markers are thus part of the shader's behaviour, and
 * rewording one in a shader file turns its effect off.
 */
#include "platform/Effect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/ResourceFS.h"

namespace veldar {

ShaderEffect::ShaderEffect(std::string name, std::string source) : name_(std::move(name)), source_(std::move(source)) {
    // A plain text search, so a mention of the name in a comment counts too.
    reads_time_ = source_.find("u_time") != std::string::npos;
    reads_in_place_ = source_.find("// reads its picture where it draws") != std::string::npos;
    static constexpr std::string_view STEP = "// time moves in steps of ";
    if (const std::size_t at = source_.find(STEP); reads_time_ && at != std::string::npos) {
        const float step = std::strtof(source_.c_str() + at + STEP.size(), nullptr);
        // Text that is not a number parses as 0 and fails this test, like a step above one second,
        // and the time then stays unstepped by this marker.
        if (step > 0 && step <= 1) time_step_ = step;
    }
    static constexpr std::string_view SWITCHES = "// compiled out ";
    if (const std::size_t at = source_.find(SWITCHES); at != std::string::npos) {
        const std::size_t eol = std::min(source_.find('\n', at), source_.size());
        const std::string line = source_.substr(at + SWITCHES.size(), eol - at - SWITCHES.size());
        const std::size_t colon = line.find(':');
        float within = -1;
        // Two forms are accepted: "at zero: a b" and "within 0.01 of zero: a b". In any other form
        // within stays -1 and no switches are taken.
        if (line.rfind("at zero:", 0) == 0) within = 0;
        else if (line.rfind("within ", 0) == 0 && colon != std::string::npos && colon >= 15 &&
                 line.compare(colon - 8, 8, " of zero") == 0) {
            char* end = nullptr;
            within = std::strtof(line.c_str() + 7, &end);
            // Written as a negation so that a NaN is refused as well as a negative number.
            if (end == line.c_str() + 7 || !(within >= 0)) within = -1;
        }
        if (within >= 0 && colon != std::string::npos) {
            std::istringstream names(line.substr(colon + 1));
            // Names only: each goes into a pattern that finds its declaration.
            const auto is_name = [](const std::string& n) {
                return !std::isdigit(static_cast<unsigned char>(n[0])) &&
                       std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
            };
            // At most 32 names, one for each bit of the mask from switched_off(). A word that is
            // not a name is skipped and uses up no bit.
            for (std::string name; names >> name && switches_.size() < 32;)
                if (is_name(name)) switches_.push_back(name);
            switched_off_within_ = within;
        }
    }
    static constexpr std::string_view GATE = "// still unless above ";
    const std::size_t at = source_.find(GATE);
    if (!reads_time_ || at == std::string::npos) return;
    const std::size_t eol = std::min(source_.find('\n', at), source_.size());
    std::istringstream line(source_.substr(at + GATE.size(), eol - at - GATE.size()));
    std::string value;
    if (!std::getline(line, value, ':')) return;
    char* end = nullptr;
    const float above = std::strtof(value.c_str(), &end);
    // Without a readable threshold no gates are stored, and moves_with_time() then treats the
    // effect as moving all the time.
    if (end == value.c_str()) return;
    for (std::string param; line >> param;) time_gates_.push_back(param);
    time_gate_above_ = above;
}

bool ShaderEffect::moves_with_time() const {
    if (!reads_time_) return false;
    if (time_gates_.empty()) return true;
    // One gate above the threshold is enough. A gate parameter never set counts as not above it.
    for (const std::string& gate : time_gates_)
        if (const Param* p = get(gate); p && p->v[0] > time_gate_above_) return true;
    return false;
}

// Bit i stands for switches_[i]. With three switches at tolerance 0, the first unset, the second 1
// and the third 0, the result is binary 101, or 5. A parameter that is not a float sets no bit
// once it has a value.
std::uint32_t ShaderEffect::switched_off() const {
    std::uint32_t off = 0;
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const Param* p = get(switches_[i]);
        // A parameter never set is the uniform's own zero.
        if (!p || (p->type == Type::Float && std::abs(p->v[0]) <= switched_off_within_)) off |= 1u << i;
    }
    return off;
}

double ShaderEffect::shown_time(double time) const {
    // Rounds down to a whole step: with a step of 0.25, time 1.6 shows as 1.5.
    return time_step_ > 0 ? std::floor(time / time_step_) * time_step_ : time;
}

std::shared_ptr<ShaderEffect> ShaderEffect::load(std::string_view name) {
    // Each instance reads its file; the renderer compiles one program per name.
    std::string path = "shaders/" + std::string(name) + ".frag";
    // A failed read still gives an effect, with an empty source, so the caller gets no null to
    // test for.
    auto src = ResourceFS::instance().read(path);
    return std::make_shared<ShaderEffect>(std::string(name), src ? std::move(*src) : std::string());
}

std::shared_ptr<ShaderEffect> ShaderEffect::from_source(std::string name, std::string fragment_source) {
    return std::make_shared<ShaderEffect>(std::move(name), std::move(fragment_source));
}

// Finds the parameter or adds it, so each name has one entry. Setting a name with another type
// changes that entry and resets its location.
ShaderEffect::Param& ShaderEffect::slot(std::string_view param, Type type) {
    for (auto& p : params_)
        if (p.name == param) {
            if (p.type != type) {
                p.type = type;
                p.location = -2;
            }
            return p;
        }
    Param p;
    p.name = std::string(param);
    p.type = type;
    params_.push_back(std::move(p));
    return params_.back();
}

void ShaderEffect::set(std::string_view param, float value) { slot(param, Type::Float).v[0] = value; }

void ShaderEffect::set(std::string_view param, Vec2 value) {
    Param& p = slot(param, Type::Vec2);
    p.v[0] = value.x;
    p.v[1] = value.y;
}

void ShaderEffect::set(std::string_view param, Color value) {
    Param& p = slot(param, Type::Vec4);
    p.v[0] = value.r, p.v[1] = value.g, p.v[2] = value.b, p.v[3] = value.a;
}

// Null tells a parameter never set from one set to zero, a difference switched_off() and
// get_float() rely on.
const ShaderEffect::Param* ShaderEffect::get(std::string_view param) const {
    for (const auto& p : params_)
        if (p.name == param) return &p;
    return nullptr;
}

float ShaderEffect::get_float(std::string_view param, float fallback) const {
    const Param* p = get(param);
    // The type is not checked: for a colour this is its red part.
    return p ? p->v[0] : fallback;
}

}  // namespace veldar
