#pragma once
// Opens an address in the system's web browser.

#include <string>

namespace veldar {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no browser could be asked.
    virtual bool open_url(const std::string& url) = 0;
};

}  // namespace veldar
