#pragma once
// The one GL header of the platform: OpenGL 3.3 core through libepoxy on the
// desktop, OpenGL ES 3.0 (WebGL 2) in the browser. Shaders are written in
// GLSL 330 so that only their version line differs: glsl_for_context gives
// the source the running context compiles.

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace veldar {

// The desktop source as it is; in the browser "#version 330 core" becomes
// "#version 300 es" with default precisions (high for floats, as the effects
// do arithmetic on time and screen positions that medium would band).
inline std::string glsl_for_context(const char* source) {
#ifdef __EMSCRIPTEN__
    std::string s(source);
    const std::string desktop = "#version 330 core";
    const std::size_t at = s.find(desktop);
    const char* es = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;";
    if (at == std::string::npos) return std::string(es) + "\n" + s;
    return s.replace(at, desktop.size(), es);
#else
    return source;
#endif
}

}  // namespace veldar
