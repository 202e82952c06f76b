#pragma once
// Opens addresses in the system's web browser through SDL.

#include "services/UrlOpener.h"

namespace veldar {

class SystemBrowser final : public UrlOpener {
public:
    bool open_url(const std::string& url) override;
};

}  // namespace veldar
