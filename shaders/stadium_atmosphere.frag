#version 330 core
// Stadium atmosphere: the background photograph tinted toward the mood of the
// moment: accent_tint colours it, matchday_mix lights it like a floodlit
// match night, danger_mix makes it beat red, swipe_bias lights the side the
// card leans to. Only the danger beat moves with time, in steps: each one
// draws the whole window again, so a still mood costs nothing.
// still unless above 0.002: danger_mix
// time moves in steps of 0.05 s
// reads its picture where it draws
// compiled out within 0.002 of zero: matchday_mix danger_mix swipe_bias

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

uniform sampler2D u_texture;
uniform float u_time;

uniform vec4 accent_tint;
uniform float matchday_mix;  // 0 .. 1
uniform float danger_mix;    // 0 .. 1
uniform float swipe_bias;    // -1 .. 1

void main() {
    vec3 base = texture(u_texture, v_uv).rgb;
    float luma = dot(base, vec3(0.299, 0.587, 0.114));

    // Accent tint: a dark duotone that keeps the picture's light and shade.
    vec3 tint = accent_tint.rgb;
    vec3 col = mix(base * 0.55, tint * (0.35 + 1.6 * luma), 0.55);

    // Matchday: warm floodlight cones from the upper corners and a brighter,
    // warmer picture. A mood too weak to move a colour by a step of 1/255 is
    // skipped, and while it is that weak the pass is built without it (most
    // frames have none), so the full-screen pass pays only for what shows.
    float md = clamp(matchday_mix, 0.0, 1.0);
    vec2 p = v_uv;
    if (md > 0.002) {
        vec2 dl = (p - vec2(0.12, -0.05)) * vec2(1.4, 0.9) / 0.55;
        vec2 dr = (p - vec2(0.88, -0.05)) * vec2(1.4, 0.9) / 0.55;
        float flood = exp(-dot(dl, dl)) + exp(-dot(dr, dr));
        vec3 warm = vec3(1.0, 0.86, 0.55);
        col = mix(col, col * 1.25 + warm * luma * 0.35, md);
        col += warm * flood * 0.32 * md;
    }

    // Danger: a red vignette that beats like a pulse.
    float dg = clamp(danger_mix, 0.0, 1.0);
    if (dg > 0.002) {
        float beat = 0.6 + 0.4 * sin(u_time * 5.2);
        float edge = smoothstep(0.25, 0.95, length((p - 0.5) * vec2(1.15, 0.9)) * 1.35);
        vec3 red = vec3(0.85, 0.08, 0.1);
        col = mix(col, red * (0.25 + luma), dg * (0.18 + 0.6 * edge) * beat);
    }

    // Swipe bias: light gathers on the side of the lean.
    float bias = clamp(swipe_bias, -1.0, 1.0);
    if (abs(bias) > 0.002) {
        float side = bias >= 0.0 ? smoothstep(0.35, 1.0, p.x) : smoothstep(0.65, 0.0, p.x);
        vec3 lean = bias >= 0.0 ? vec3(0.45, 0.95, 0.7) : vec3(1.0, 0.78, 0.42);
        col += lean * side * abs(bias) * 0.22;
    }

    // Vignette, always: the eye stays on the column in the middle.
    float vig = smoothstep(1.05, 0.35, length((p - vec2(0.5, 0.45)) * vec2(1.1, 0.95)));
    col *= mix(0.55, 1.0, vig);

    frag_color = vec4(col, 1.0) * v_color;
}
