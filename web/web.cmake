# The libraries of the browser build: the static wasm builds that
# scripts/install-web-deps.sh leaves in VELDAR_WEB_DEPS, Emscripten's own
# OpenAL, WebGL 2 and fetch, and the header-only libraries of the host.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VELDAR_WEB needs the Emscripten toolchain: configure with emcmake (or run make web)")
endif()

if(NOT VELDAR_WEB_DEPS)
  if(DEFINED ENV{VELDAR_WEB_DEPS})
    set(VELDAR_WEB_DEPS "$ENV{VELDAR_WEB_DEPS}")
  else()
    set(VELDAR_WEB_DEPS "$ENV{HOME}/.cache/veldar-web-deps")
  endif()
endif()
set(_prefix "${VELDAR_WEB_DEPS}/prefix")
foreach(lib SDL2 freetype harfbuzz zip z nettle hogweed)
  if(NOT EXISTS "${_prefix}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing from ${_prefix}: run scripts/install-web-deps.sh")
  endif()
endforeach()

# nlohmann-json and stb are header-only: their host folders are reached
# through links of their own so the rest of /usr/include stays out of sight.
set(_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_host_headers}")
if(NOT EXISTS "${_host_headers}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${_host_headers}/nlohmann" SYMBOLIC)
endif()
if(NOT EXISTS /usr/include/stb/stb_image.h)
  message(FATAL_ERROR "stb's headers are missing: run scripts/install-deps.sh")
endif()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_host_headers}")

add_library(veldar_web_stb INTERFACE)
target_include_directories(veldar_web_stb SYSTEM INTERFACE /usr/include/stb)

# The window, text and resources: SDL2, FreeType, HarfBuzz and libzip.
add_library(veldar_web_media INTERFACE)
target_include_directories(veldar_web_media SYSTEM INTERFACE
  "${_prefix}/include" "${_prefix}/include/SDL2" "${_prefix}/include/freetype2" "${_prefix}/include/harfbuzz")
target_link_libraries(veldar_web_media INTERFACE
  "${_prefix}/lib/libSDL2.a" "${_prefix}/lib/libharfbuzz.a" "${_prefix}/lib/libfreetype.a"
  "${_prefix}/lib/libzip.a" "${_prefix}/lib/libz.a" veldar_web_stb)

# SHA-256 of the update packs and the Ed25519 check of their manifests
# (hogweed carries mini-gmp, so there is no GMP to link).
add_library(veldar_web_nettle INTERFACE)
target_include_directories(veldar_web_nettle SYSTEM INTERFACE "${_prefix}/include")
target_link_libraries(veldar_web_nettle INTERFACE "${_prefix}/lib/libhogweed.a" "${_prefix}/lib/libnettle.a")

# In the browser the packaged folders are preloaded at the root of the
# in-memory file system; the binaries look there.
set(VELDAR_ASSETS_SOURCE_DIR "${VELDAR_SOURCE_ASSETS}")
set(VELDAR_SHADERS_SOURCE_DIR "${VELDAR_SOURCE_SHADERS}")
set(VELDAR_SOURCE_ASSETS "/assets")
set(VELDAR_SOURCE_SHADERS "/shaders")

# Exceptions are caught only where the code catches one: the content
# loader's safety net. Everywhere else a call stays a plain call, which the
# main loop needs: it leaves main() by a browser exception, and a call made
# catchable would free main()'s stack (the app and the scene live there) on
# its way out.
set(VELDAR_WEB_CATCHING "_ZN6veldar12CardDatabase4loadERKNS_14ResourceSourceERNSt3__26vectorINS_12ContentErrorENS4_9allocatorIS6_EEEE")
add_compile_options("SHELL:-sEXCEPTION_CATCHING_ALLOWED=[${VELDAR_WEB_CATCHING}]")
add_link_options("SHELL:-sEXCEPTION_CATCHING_ALLOWED=[${VELDAR_WEB_CATCHING}]")
