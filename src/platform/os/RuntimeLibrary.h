#pragma once
// A shared library opened at run time rather than linked, for the large ones
// the game needs only now and then (the SVG rasteriser, the HTTP client):
// opened once, its entry points taken by name, and kept open for the
// process's life.

#include <dlfcn.h>

#include <cstdio>

namespace veldar {

class RuntimeLibrary {
public:
    // Opens `soname`; when it cannot, says so on stderr after `what`.
    RuntimeLibrary(const char* soname, const char* what) : what_(what), handle_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
        if (!handle_) std::fprintf(stderr, "%s: %s\n", what_, dlerror());
    }

    // The function `name` (of the library or of one it depends on) into
    // `fn`; null when the library did not open.
    template <typename Fn>
    void take(Fn& fn, const char* name) {
        fn = handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
        complete_ = complete_ && fn;
    }
    // Whether the library opened and every function taken was found; a
    // missing function is said once on stderr.
    bool complete() {
        if (handle_ && !complete_ && !told_) {
            std::fprintf(stderr, "%s: the installed library lacks a function the game uses\n", what_);
            told_ = true;
        }
        return handle_ && complete_;
    }

private:
    const char* what_;
    void* handle_;
    bool complete_ = true;
    bool told_ = false;
};

}  // namespace veldar
