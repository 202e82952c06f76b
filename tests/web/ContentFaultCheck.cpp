// Built with the browser build's flags and run under Node.js: a fault thrown
// deep inside the content loader (the JSON library giving up, memory running
// out) is caught where the desktop catches it, in CardDatabase::load, and
// becomes a content error: the game then refuses the patch that caused it
// and reads the packaged content. Elsewhere the browser build keeps calls
// plain, so this is the one place where catching must work.

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/CardDatabase.h"

namespace {

// Throws on the n-th read, after serving nothing before it.
class FaultySource final : public veldar::ResourceSource {
public:
    FaultySource(int fault_at, bool out_of_memory) : fault_at_(fault_at), out_of_memory_(out_of_memory) {}
    std::optional<std::string> read(std::string_view) const override {
        if (++reads_ == fault_at_) {
            if (out_of_memory_) throw std::bad_alloc();
            throw std::runtime_error("parse stack exhausted");
        }
        return std::nullopt;
    }
    bool exists(std::string_view) const override { return false; }
    int reads() const { return reads_; }

private:
    int fault_at_;
    bool out_of_memory_;
    mutable int reads_ = 0;
};

int failures = 0;

void expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

}  // namespace

int main() {
    struct Case {
        const char* what;
        int fault_at;
        bool out_of_memory;
    };
    for (const Case& c : {Case{"memory runs out on the first file", 1, true},
                          Case{"the JSON library gives up on a later file", 4, false}}) {
        FaultySource source(c.fault_at, c.out_of_memory);
        std::vector<veldar::ContentError> errors;
        const auto db = veldar::CardDatabase::load(source, errors);
        bool reported = false;
        for (const auto& e : errors) reported = reported || e.rule.find("content could not be read") != std::string::npos;
        expect(!db && reported && source.reads() == c.fault_at,
               std::string(c.what) + ": caught in the loader and reported (" + std::to_string(errors.size()) + " errors)");
    }
    std::printf("content faults in the browser build: %s\n", failures ? "NOT caught" : "caught");
    return failures ? 1 : 0;
}
