/*
 * Small value types whose operations mostly return a new value and leave their operands alone.
 * Vec2 is the base: a Rect2 is a position and a size, and Transform2D maps points and directions
 * given as Vec2. Transforms are composed by multiplication with the right-hand one applied first,
 * and inverse leads back from the outer space to the local one. Color stands apart, with blending
 * helpers and a parser for hexadecimal text. Factors and channels are not clamped, so keeping them
 * in range is up to the caller.
 */
#pragma once
// Plain value types of the 2D layer: points, rectangles, colours and affine
// transforms. Units are logical pixels (y grows downward), angles radians.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace veldar {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Multiplies component by component; this is not a dot product.
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // A zero vector comes back as zero instead of dividing by its length and giving NaN.
    Vec2 normalized() const {
        const float l = length();
        return l > 0 ? Vec2{x / l, y / l} : Vec2{};
    }
    // As y grows downward, a positive angle turns clockwise on screen: (1, 0) turned by a quarter
    // turn becomes (0, 1), which points down.
    Vec2 rotated(float angle) const {
        const float c = std::cos(angle), s = std::sin(angle);
        return {x * c - y * s, x * s + y * c};
    }
};

// A t outside 0..1 extrapolates: from 0 to 10, t 1.5 gives 15.
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Rect2 {
    Vec2 position;
    Vec2 size;
    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5f; }
    // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to one of them. A rectangle without area holds no point.
    constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool operator==(const Rect2&) const = default;
    // Rectangles that do not meet give a size of 0, not a negative one: spans 0..10 and 20..30
    // give x 20 and width 10 - 20, raised to 0.
    Rect2 intersection(const Rect2& o) const {
        const float x0 = std::max(position.x, o.position.x), y0 = std::max(position.y, o.position.y);
        const float x1 = std::min(end().x, o.end().x), y1 = std::min(end().y, o.end().y);
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    // Keeps the centre. A negative amount shrinks and is not stopped at zero: a width of 10 grown
    // by -6 becomes -2.
    Rect2 grown(float by) const { return {position.x - by, position.y - by, size.x + 2 * by, size.y + 2 * by}; }
};

// Channels are reals from 0 to 1, not premultiplied.
struct Color {
    // Opaque white by default, which leaves the other colour unchanged in operator*.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Six hexadecimal digits ("E6B846", with or without '#'), opaque. Eight
    // digits add alpha last. Anything else gives opaque magenta so a typo shows.
    static constexpr Color hex(std::string_view text);
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    // Moves each channel the share f of its way to white: 0.4 at f 0.5 becomes 0.7. Alpha is kept.
    constexpr Color lightened(float f) const { return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a}; }
    constexpr Color darkened(float f) const { return {r * (1 - f), g * (1 - f), b * (1 - f), a}; }
    // Blends alpha like the other channels; the colours are not weighted by it.
    constexpr Color mixed(const Color& d, float w) const {
        return {r + (d.r - r) * w, g + (d.g - g) * w, b + (d.b - b) * w, a + (d.a - a) * w};
    }
    // Replaces alpha rather than scaling it.
    constexpr Color scaled(float k, float alpha) const { return {r * k, g * k, b * k, alpha}; }
};

constexpr Color Color::hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Checked before the loop, so the digit pairs read there cannot run past the end of the text.
    if (text.size() != 6 && text.size() != 8) return {1, 0, 1, 1};
    // Alpha starts at 1 and is overwritten only by a fourth pair, so six digits stay opaque.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return {1, 0, 1, 1};
        // "E6" is 14 * 16 + 6 = 230, which gives about 0.902.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

inline Color lerp(const Color& a, const Color& b, float t) { return a.mixed(b, t); }

// Row-major 2x3 affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform2D translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Transform2D scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Transform2D rotation(float angle) {
        const float co = std::cos(angle), si = std::sin(angle);
        return {co, si, -si, co, 0, 0};
    }
    // Translate to position, then scale and rotate about pivot (local units).
    static Transform2D local(Vec2 position, Vec2 pivot, Vec2 scale, float angle) {
        // Read from right to left. With position (100, 50), pivot (10, 10), scale 2 and no
        // rotation, the pivot lands on (110, 60) and the local origin on (90, 40).
        return translation(position + pivot) * rotation(angle) * scaling(scale) * translation(-pivot);
    }
    // The result applies o first, then this transform; swapping the operands generally changes it.
    Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, as a direction or a distance has no place.
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Transform2D inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the all-zero result sends points to
        // the origin instead of yielding infinities. A uniform scale below about 1e-6 counts as
        // flat, since the determinant is its square.
        if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
        const float id = 1.0f / det;
        const float na = d * id, nb = -b * id, nc = -c * id, nd = a * id;
        // The offset is carried through the inverted axes and negated. For scale 2 and tx 10 it is
        // -5: x 3 maps to 16, and 16 * 0.5 - 5 is 3 again.
        return {na, nb, nc, nd, -(na * tx + nc * ty), -(nb * tx + nd * ty)};
    }
    // Length of a unit vector after the transform, the geometric mean of the
    // two axes: the factor by which text and icons must be rasterised.
    float uniform_scale() const { return std::sqrt(std::abs(a * d - b * c)); }
    // Mirroring and half turns pass; a quarter turn does not, although it maps the axes onto each
    // other.
    bool is_axis_aligned() const { return std::abs(b) < 1e-6f && std::abs(c) < 1e-6f; }
};

}  // namespace veldar
