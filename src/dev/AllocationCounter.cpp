#include "dev/AllocationCounter.h"

// Sanitizer builds keep their own allocator (theirs checks that new and
// delete pair up across libraries); there the count is not kept. Nor in the
// browser build, which has no unwinder or loaded libraries for the trace to
// walk; the allocation figures come from the desktop build.
#include <atomic>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/FrameBench.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};

// The trace of where allocations come from. Recording runs inside operator
// new, so it allocates nothing: call stacks go into a fixed table, and the
// frame's allocations into a fixed list that the frame's end tallies as
// steady or building. The report afterwards may allocate freely.
namespace trace {

constexpr int DEPTH = 28;
constexpr std::size_t TABLE = 4096;      // distinct call stacks (a power of two)
constexpr std::size_t FRAME_MAX = 16384;  // allocations a frame can hold

struct Stack {
    std::uint64_t hash = 0;
    int depth = 0;
    void* pcs[DEPTH];
    std::uint64_t steady = 0, building = 0;
};

Stack g_stacks[TABLE];
std::uint32_t g_frame[FRAME_MAX];
std::size_t g_frame_count = 0;
std::uint64_t g_lost = 0;  // allocations past a full table or frame list
std::atomic<bool> g_on{false};
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
thread_local bool t_inside = false;
std::uint64_t g_frame_driver = 0;  // allocations of the frame made inside the GL driver

// The GL driver's code (a software rasteriser's shader compiler is C++ and
// allocates through our operator new): loaded segments of its libraries.
struct Range {
    std::uintptr_t lo = 0, hi = 0;
};
Range g_driver[32];
int g_driver_count = 0;

bool driver_library(const char* path) {
    return path && (std::strstr(path, "libLLVM") || std::strstr(path, "_dri.so") || std::strstr(path, "libgallium") ||
                    std::strstr(path, "libGLX_mesa") || std::strstr(path, "libglapi"));
}

void find_driver() {
    g_driver_count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!driver_library(info->dlpi_name)) return 0;
            for (int i = 0; i < info->dlpi_phnum && g_driver_count < 32; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                g_driver[g_driver_count++] = {info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
            }
            return 0;
        },
        nullptr);
}

bool in_driver(void* const* pcs, int n) {
    for (int i = 0; i < n; ++i) {
        const auto pc = reinterpret_cast<std::uintptr_t>(pcs[i]);
        for (int r = 0; r < g_driver_count; ++r)
            if (pc >= g_driver[r].lo && pc < g_driver[r].hi) return true;
    }
    return false;
}

struct Guard {
    Guard() {
        while (g_lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { g_lock.clear(std::memory_order_release); }
};

void record() {
    if (!g_on.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;  // the unwinder must not find its way back in here
    void* pcs[DEPTH];
    const int n = backtrace(pcs, DEPTH);
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) h = (h ^ reinterpret_cast<std::uintptr_t>(pcs[i])) * 1099511628211ull;
    const bool driver = in_driver(pcs, n);
    {
        Guard lock;
        if (driver) ++g_frame_driver;
        std::size_t slot = h & (TABLE - 1);
        for (std::size_t probe = 0; probe < TABLE; ++probe, slot = (slot + 1) & (TABLE - 1)) {
            Stack& s = g_stacks[slot];
            if (s.depth == 0) {
                s.hash = h;
                s.depth = n;
                std::memcpy(s.pcs, pcs, sizeof(void*) * static_cast<std::size_t>(n));
                break;
            }
            if (s.hash == h && s.depth == n && std::memcmp(s.pcs, pcs, sizeof(void*) * static_cast<std::size_t>(n)) == 0)
                break;
        }
        if (g_stacks[slot].hash != h || g_frame_count == FRAME_MAX) ++g_lost;
        else g_frame[g_frame_count++] = static_cast<std::uint32_t>(slot);
    }
    t_inside = false;
}

void start() {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder now, not inside a traced frame
    find_driver();
    g_frame_count = 0;
    g_frame_driver = 0;
    g_on.store(true);
}

long end_frame(bool steady) {
    Guard lock;
    for (std::size_t i = 0; i < g_frame_count; ++i) ++(steady ? g_stacks[g_frame[i]].steady : g_stacks[g_frame[i]].building);
    g_frame_count = 0;
    const auto driver = static_cast<long>(g_frame_driver);
    g_frame_driver = 0;
    return driver;
}

void stop() { g_on.store(false); }

std::string self_path() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// "function at file:line" for each code address, inlined callers as frames
// of their own, by addr2line from the debug information where it is on the
// machine, else the dynamic symbol's name.
std::map<void*, std::vector<std::string>> symbolise(const std::vector<void*>& pcs) {
    std::map<void*, std::vector<std::string>> out;
    std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> by_module;
    const std::string exe = self_path();
    for (void* pc : pcs) {
        Dl_info info{};
        // A return address: the call is the byte before it.
        void* call = static_cast<char*>(pc) - 1;
        if (!dladdr(call, &info) || !info.dli_fname) {
            out[pc] = {"?"};
            continue;
        }
        std::string module = info.dli_fname;
        char real[4096];
        if (module.empty() || (realpath(module.c_str(), real) && exe == real)) module = exe;
        by_module[module].push_back({pc, reinterpret_cast<std::uintptr_t>(call) - reinterpret_cast<std::uintptr_t>(info.dli_fbase)});
        if (info.dli_sname) {
            int status = 0;
            char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            out[pc] = {std::string(status == 0 && name ? name : info.dli_sname) + " in " + module.substr(module.rfind('/') + 1)};
            std::free(name);
        } else {
            out[pc] = {"? in " + module.substr(module.rfind('/') + 1)};
        }
    }
    for (const auto& [module, entries] : by_module) {
        // A path that would not stay one quoted word keeps its dynamic names.
        if (module.find('\'') != std::string::npos) continue;
        std::string cmd = "addr2line -a -C -f -i -p -e '" + module + "'";
        for (const auto& e : entries) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(e.second));
            cmd += hex;
        }
        cmd += " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) continue;
        std::vector<std::vector<std::string>> lines;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (l.rfind("0x", 0) == 0) {
                const auto colon = l.find(": ");
                lines.push_back({colon == std::string::npos ? l : l.substr(colon + 2)});
            } else if (const auto by = l.find("(inlined by) "); by != std::string::npos && !lines.empty()) {
                lines.back().push_back(l.substr(by + 13));
            }
        }
        pclose(p);
        if (lines.size() != entries.size()) continue;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (lines[i].front().rfind("??", 0) != 0 && lines[i].front().find(" at ??") == std::string::npos)
                out[entries[i].first] = lines[i];
    }
    return out;
}

// Frames of the allocator and the standard library's containers say nothing
// about who allocated: a stack is shown from its first frame of our own code.
bool plumbing(const std::string& frame) {
    return frame.rfind("operator new", 0) == 0 || frame.find("/include/c++/") != std::string::npos ||
           frame.find("AllocationCounter.cpp") != std::string::npos || frame.find("libstdc++") != std::string::npos;
}

std::string short_location(std::string frame) {
    // Paths from the source root, and no argument lists: one frame a line.
    if (const auto at = frame.find(" at /"); at != std::string::npos)
        for (const char* root : {"/src/", "/tests/", "/include/c++/"})
            if (const auto r = frame.find(root, at); r != std::string::npos) {
                frame = frame.substr(0, at + 4) + frame.substr(r + 1);
                break;
            }
    if (const auto open = frame.find('('), at = frame.find(" at "); open != std::string::npos && at != std::string::npos && open < at)
        frame = frame.substr(0, open) + frame.substr(at);
    if (frame.size() > 150) frame = frame.substr(0, 147) + "...";
    return frame;
}

constexpr int SHOWN_FRAMES = 8;

std::string report(int top) {
    std::vector<const Stack*> used;
    for (const Stack& s : g_stacks)
        if (s.depth > 0 && (s.steady || s.building)) used.push_back(&s);
    std::vector<void*> pcs;
    for (const Stack* s : used) pcs.insert(pcs.end(), s->pcs, s->pcs + s->depth);
    std::sort(pcs.begin(), pcs.end());
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    const auto names = symbolise(pcs);

    // Stacks that differ only below the frames shown are one entry.
    struct Entry {
        std::uint64_t steady = 0, building = 0;
    };
    std::map<std::string, Entry> entries;
    std::uint64_t steady = 0, building = 0;
    for (const Stack* s : used) {
        std::string shown;
        int count = 0;
        bool ours = false;
        for (int i = 0; i < s->depth && count < SHOWN_FRAMES; ++i) {
            const auto it = names.find(s->pcs[i]);
            if (it == names.end()) continue;
            for (const std::string& frame : it->second) {
                if (!ours && plumbing(frame)) continue;
                ours = true;
                shown += "      " + short_location(frame) + "\n";
                if (++count == SHOWN_FRAMES) break;
            }
        }
        Entry& e = entries[shown];
        e.steady += s->steady;
        e.building += s->building;
        steady += s->steady;
        building += s->building;
    }
    std::vector<std::pair<const std::string*, Entry>> sorted;
    for (const auto& [text, e] : entries) sorted.push_back({&text, e});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.steady != b.second.steady ? a.second.steady > b.second.steady : a.second.building > b.second.building;
    });
    if (sorted.size() > static_cast<std::size_t>(top)) sorted.resize(static_cast<std::size_t>(top));

    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "allocation trace: %llu in steady frames, %llu in frames that showed something new%s; the top %zu places\n",
                  static_cast<unsigned long long>(steady), static_cast<unsigned long long>(building),
                  g_lost ? " (some not recorded: table full)" : "", sorted.size());
    out += line;
    for (const auto& [text, e] : sorted) {
        std::snprintf(line, sizeof line, "  %6llu steady %6llu building\n", static_cast<unsigned long long>(e.steady),
                      static_cast<unsigned long long>(e.building));
        out += line;
        out += *text;
    }
    return out;
}

}  // namespace trace

void* counted(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    trace::record();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* counted_aligned(std::size_t size, std::align_val_t al) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    trace::record();
    const std::size_t a = static_cast<std::size_t>(al);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace veldar {
bool allocations_counted() { return true; }
std::uint64_t allocation_count() { return g_allocations.load(std::memory_order_relaxed); }
void register_allocation_tracer() {
    AllocationTracer t;
    t.start = trace::start;
    t.end_frame = trace::end_frame;
    t.stop = trace::stop;
    t.report = trace::report;
    FrameBench::set_allocation_tracer(t);
}
}  // namespace veldar

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t al) { return counted_aligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return counted_aligned(size, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else
namespace veldar {
bool allocations_counted() { return false; }
std::uint64_t allocation_count() { return 0; }
void register_allocation_tracer() {}
}  // namespace veldar
#endif
