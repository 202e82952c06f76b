// The least a frame costs on this machine: a window, one shader, one
// window-filling textured quad, swap and glFinish, timed as the game's
// --bench times its frames and reported in the same JSON line, so
// `make bench` can set the game's figures beside it.
//   veldar-bare-window [--bench N] [--bench-warmup N] [--bench-json PATH] [--window WxH]

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/FrameBench.h"

namespace {

// The quad's corners are already clip coordinates, so no matrix is needed. Texture coordinates
// come from the same numbers: -1 * 0.5 + 0.5 gives 0 and 1 * 0.5 + 0.5 gives 1, which spreads the
// picture exactly once over the window.
constexpr const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
out vec2 v_uv;
void main() {
    v_uv = a_pos * 0.5 + 0.5;
    gl_Position = vec4(a_pos, 0.0, 1.0);
})";

constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 frag;
void main() { frag = texture(u_texture, v_uv); })";

struct Options {
    long frames = 900, warmup = 60;
    int width = 720, height = 1280;
    std::string json;
};

// An option counts only when a value follows it, and argv[++i] steps over that value. A lone
// --bench at the end of the line therefore falls through to the usage message.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--bench" && next) {
            o.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--bench-warmup" && next) {
            o.warmup = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--bench-json" && next) {
            o.json = argv[++i];
        } else if (a == "--window" && next && std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) == 2) {
        } else {
            // A --window value without both numbers lands here too: for "720x" sscanf returns 1,
            // so the empty branch above is not taken.
            std::fprintf(stderr, "usage: %s [--bench N] [--bench-warmup N] [--bench-json PATH] [--window WxH]\n", argv[0]);
            return false;
        }
    }
    // strtol gives 0 for text that holds no number, so "--bench abc" is turned down here.
    return o.frames > 0 && o.width > 0 && o.height > 0;
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
    }
    return s;
}

// The steady clock never steps back, so a change of the system time cannot bend a measurement.
double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window leaves the context null as well, so one check covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL 3.3 window: %s\n", SDL_GetError());
        return 1;
    }
    // Without this the swap could wait for the display's refresh, and at 60 Hz the figures would
    // sit near 16.7 ms whatever the drawing costs.
    SDL_GL_SetSwapInterval(0);
    int pw = o.width, ph = o.height;
    // On a high-DPI display the drawable has more pixels than the window has units: 720x1280 at
    // scale 2 is 1440x2560. Texture and viewport follow the pixels.
    SDL_GL_GetDrawableSize(window, &pw, &ph);

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    glLinkProgram(program);
    glUseProgram(program);
    // Sets a uniform of the program in use, so it must come after glUseProgram. Unit 0 is the
    // active unit by default, which is where glBindTexture puts the texture below.
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    // A window-sized picture, so every pixel is a texture read.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(x)) * 4];
            // Red rises with x and green with y. At a width of 720, x = 360 gives 127 and x = 719
            // gives 254.
            p[0] = static_cast<unsigned char>(x * 255 / pw);
            p[1] = static_cast<unsigned char>(y * 255 / ph);
            // A checkerboard of 32-pixel squares: (40, 10) gives 1 + 0, odd, so 160; (40, 40)
            // gives 1 + 1, even, so 0.
            p[2] = static_cast<unsigned char>(((x / 32 + y / 32) & 1) * 160);
            p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded. The default minifying filter wants mipmaps, and without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    pixels = {};

    // Strip order: bottom left, bottom right, top left, top right. The first three corners make
    // one triangle and the last three the other.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, pw, ph);

    veldar::FrameBench bench(o.frames, o.warmup);
    double first_frame_ms = 0;
    bool quit = false;
    for (long frame = 0; !quit; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        const auto t0 = std::chrono::steady_clock::now();
        veldar::FrameTiming t;
        // There is no game state to advance, so this holds little more than the cost of reading
        // the clock.
        t.update_ms = ms_since(t0);
        const auto t1 = std::chrono::steady_clock::now();
        glClearColor(0.04f, 0.07f, 0.09f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        t.submit_ms = ms_since(t1);
        t.draw_calls = 1;
        // The swap lies between the two inner timers, so its cost shows up only in frame_ms. With
        // 0.2 ms submitting, 0.5 swapping and 1.0 waiting, frame_ms is about 1.7.
        SDL_GL_SwapWindow(window);
        const auto t2 = std::chrono::steady_clock::now();
        // Blocks until the GPU has finished, so a frame's drawing is charged to that frame and not
        // to a later one.
        glFinish();
        t.gpu_wait_ms = ms_since(t2);
        t.frame_ms = ms_since(t0);
        // Taken after glFinish and counted from process start, so it includes window creation,
        // shader compiling and the texture upload.
        if (frame == 0) first_frame_ms = veldar::ms_since_process_start();
        if (bench.add(t)) quit = true;
    }

    const veldar::BenchFigures f = bench.figures("bare", first_frame_ms, veldar::peak_rss_mb());
    std::fputs(veldar::bench_report(f).c_str(), stdout);
    if (!o.json.empty()) {
        if (FILE* out = std::fopen(o.json.c_str(), "w")) {
            std::fprintf(out, "%s\n", veldar::bench_json(f).c_str());
            std::fclose(out);
        } else {
            std::fprintf(stderr, "could not write %s\n", o.json.c_str());
        }
    }
    // Deleting GL objects needs a current context, so they go before the context, and the context
    // before its window.
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
