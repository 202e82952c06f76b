#version 330 core
// Liquid meter: the pillar icon filled like a glass up to fill_level, with a
// gently moving surface; the empty part in empty_color; a warning glow that
// grows with danger_level; a flash that fades with flash_amount.

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

uniform sampler2D u_texture;
uniform float u_time;

uniform float fill_level;   // 0 .. 1
uniform vec4 accent_color;
uniform vec4 fill_color;
uniform vec4 empty_color;
uniform float danger_level; // 0 .. 1
uniform float flash_amount; // 0 .. 1
uniform vec4 flash_color;

void main() {
    vec4 tex = texture(u_texture, v_uv);
    if (tex.a <= 0.002) discard;

    float level = clamp(fill_level, 0.0, 1.0);
    // The surface: two slow waves whose height fades out at empty and full.
    float calm = smoothstep(0.0, 0.06, level) * (1.0 - smoothstep(0.94, 1.0, level));
    float wave = (0.022 * sin(v_uv.x * 11.0 + u_time * 2.6) +
                  0.012 * sin(v_uv.x * 23.0 - u_time * 3.7)) * calm;
    float surface = 1.0 - level + wave;  // uv.y grows downward
    float aa = fwidth(v_uv.y) * 1.5;
    float filled = smoothstep(surface - aa, surface + aa, v_uv.y);

    // Liquid: cream near the surface, the pillar colour in the depth.
    float depth = clamp((v_uv.y - surface) / max(level, 0.05), 0.0, 1.0);
    vec3 liquid = mix(fill_color.rgb, mix(fill_color.rgb, accent_color.rgb, 0.55), depth);
    float meniscus = exp(-pow((v_uv.y - surface) / 0.035, 2.0)) * calm;
    liquid += vec3(1.0, 0.98, 0.9) * meniscus * 0.45;

    vec4 col = mix(empty_color, vec4(liquid, 1.0), filled);

    // Danger: the empty glass glows crimson and beats; stronger as it drains.
    float danger = clamp(danger_level, 0.0, 1.0);
    float beat = 0.55 + 0.45 * sin(u_time * 8.0);
    vec3 warn = vec3(0.95, 0.22, 0.22);
    col.rgb = mix(col.rgb, warn, danger * (1.0 - filled) * (0.35 + 0.4 * beat));
    col.a = mix(col.a, 1.0, danger * (1.0 - filled) * 0.45);
    col.rgb = mix(col.rgb, warn * 1.1, danger * filled * 0.25 * beat);

    // Flash: the whole icon lights up in the flash colour.
    float flash = clamp(flash_amount, 0.0, 1.0);
    col.rgb = mix(col.rgb, flash_color.rgb * 1.25 + 0.1, flash * 0.75);
    col.a = mix(col.a, 1.0, flash);

    frag_color = vec4(col.rgb, col.a * tex.a) * v_color;
}
