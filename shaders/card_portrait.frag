#version 330 core
// Card portrait: the picture of a card or crest with rounded corners, a light
// band that sweeps across, a coloured rim glow, a parallax shift and an
// apparent 3D tilt of the picture, and a darkening toward the bottom edge.
// compiled out at zero: sheen_strength rim_strength

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

uniform sampler2D u_texture;
uniform vec2 u_size;

uniform float corner_radius;   // fraction of the image size
uniform float sheen_pos;       // -0.6 before the picture, 0.5 middle, 1.9 past
uniform float sheen_strength;
uniform vec4 rim_color;
uniform float rim_strength;    // 0 .. 0.95
uniform vec2 parallax_offset;  // -1 .. 1 each axis
uniform vec2 tilt_3d;          // -1 .. 1 each axis
uniform float bottom_fade;

float rounded_box(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - half_size + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec2 size = max(u_size, vec2(1.0));
    vec2 p = (v_uv - 0.5) * size;
    float radius = corner_radius * min(size.x, size.y);
    float d = rounded_box(p, size * 0.5, radius);
    float mask = 1.0 - smoothstep(-0.75, 0.75, d);
    if (mask <= 0.0) discard;

    // Perspective of a plane turned by the tilt: the near side grows, the far
    // side shrinks. The picture is over-scanned so shifts never show its edge.
    vec2 c = v_uv * 2.0 - 1.0;
    vec2 tilt = clamp(tilt_3d, -1.0, 1.0);
    float w = 1.0 + 0.16 * (tilt.x * c.x + tilt.y * c.y);
    vec2 warped = c / w;
    vec2 shift = clamp(parallax_offset, -1.0, 1.0) * 0.035;
    vec2 uv = (warped * 0.9 + 1.0) * 0.5 - shift;
    uv = clamp(uv, 0.0, 1.0);
    vec4 tex = texture(u_texture, uv);
    vec3 col = tex.rgb;

    // A light falls from the side that tilts toward the viewer.
    float lit = 1.0 + 0.10 * dot(tilt, -c) * 0.5;
    col *= lit;

    // Bottom fade: the lower part darkens so tags and badges read over it.
    col *= 1.0 - clamp(bottom_fade, 0.0, 1.0) * smoothstep(0.35, 1.0, v_uv.y);

    // The sheen band runs diagonally, leaning with the picture. Where the
    // sheen or the rim is off (the deck's back art, a card at rest) the pass
    // is built without it, which keeps its cost off.
    if (sheen_strength > 0.0) {
        float s = (v_uv.x + 0.42 * (v_uv.y - 0.5) + 0.08 * tilt.x - sheen_pos);
        float wide = s / 0.13, narrow = s / 0.035;
        float band = exp(-wide * wide);
        float core = exp(-narrow * narrow);
        col += vec3(1.0, 0.97, 0.88) * (band * 0.55 + core * 0.45) * sheen_strength;
    }

    // Rim glow along the rounded edge, measured inward in pixels.
    float strength = clamp(rim_strength, 0.0, 1.0);
    if (strength > 0.0) {
        float inward = max(-d, 0.0);
        float edge = min(size.x, size.y);
        float glow = exp(-inward / (0.038 * edge));
        float line = exp(-inward / 2.5);
        col = mix(col, col * 0.6 + rim_color.rgb * 1.1, glow * strength * 0.85);
        col += rim_color.rgb * line * strength * 0.6;
    }

    frag_color = vec4(col, tex.a * mask) * v_color;
}
