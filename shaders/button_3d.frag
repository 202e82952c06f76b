#version 330 core
// Button face: a sheen that travels across the face now and then, a gloss on
// the upper half, a brightening under the pointer and a darkening when pressed.
// Only the button's own pixels change; transparent corners stay transparent.

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

uniform sampler2D u_texture;
uniform float u_time;
uniform vec2 u_size;

uniform float sheen_intensity;
uniform float gloss_strength;
uniform float sheen_speed;
uniform float hover_boost;
uniform float press_darken;

void main() {
    vec4 base = texture(u_texture, v_uv);
    if (base.a <= 0.002) discard;
    vec3 col = base.rgb;
    float aspect = u_size.x / max(u_size.y, 1.0);

    // Gloss: a soft light on the upper part of the face, strongest near the top.
    float gloss = smoothstep(0.62, 0.0, v_uv.y) * (0.55 + 0.45 * smoothstep(0.0, 0.18, v_uv.y));
    col += vec3(1.0, 0.97, 0.9) * gloss * gloss_strength * 0.42;

    // Sheen: a slanted band crossing the face once per cycle, then a rest.
    float cycle = fract(u_time * sheen_speed * 0.42);
    float travel = cycle * 2.6 - 0.8;
    float s = v_uv.x + (0.5 - v_uv.y) * 0.55 / max(aspect, 0.4);
    float band = exp(-pow((s - travel) / 0.09, 2.0));
    col += vec3(1.0, 0.98, 0.92) * band * sheen_intensity * 0.85;

    // Hover brightens, press darkens and deepens the face.
    col = mix(col, col * 1.18 + vec3(0.05), clamp(hover_boost, 0.0, 1.0));
    col *= 1.0 - clamp(press_darken, 0.0, 1.0) * 0.55;

    frag_color = vec4(col, base.a) * v_color;
}
