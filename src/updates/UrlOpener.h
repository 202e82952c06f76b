#pragma once
// Opens an address in the system's web browser. The game hands the update
// service the platform's SystemBrowser through UrlOpenerOf; tests hand a
// recorder.

#include <string>

namespace veldar {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no browser could be asked.
    virtual bool open_url(const std::string& url) = 0;
};

// Forwards to anything with open_url under that name; it must outlive this.
template <typename Opener>
class UrlOpenerOf final : public UrlOpener {
public:
    explicit UrlOpenerOf(Opener& opener) : opener_(opener) {}
    bool open_url(const std::string& url) override { return opener_.open_url(url); }

private:
    Opener& opener_;
};

}  // namespace veldar
