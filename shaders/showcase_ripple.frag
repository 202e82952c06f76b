#version 330 core
// Showcase effect: a gentle ripple across the picture and a glow at its rim,
// both scaled by `ripple` (0..1); the rim takes `glow_color`.

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

uniform sampler2D u_texture;
uniform float u_time;
uniform vec2 u_size;
uniform float ripple;
uniform vec4 glow_color;

void main() {
    vec2 uv = v_uv;
    float wave = sin(uv.y * 18.0 + u_time * 3.0) * 0.008 * ripple;
    uv.x = clamp(uv.x + wave, 0.0, 1.0);
    vec4 tex = texture(u_texture, uv);

    // Distance to the nearest edge in pixels, for a rim that keeps its width.
    vec2 px = uv * u_size;
    float edge = min(min(px.x, u_size.x - px.x), min(px.y, u_size.y - px.y));
    float rim = (1.0 - smoothstep(0.0, 14.0, edge)) * ripple;
    vec3 col = mix(tex.rgb, glow_color.rgb, rim * 0.75);
    col += glow_color.rgb * rim * 0.25;
    frag_color = vec4(col, tex.a) * v_color;
}
