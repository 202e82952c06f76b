#pragma once
// Opens an address in the system's web browser (through SDL). The update
// service reaches it as a UrlOpener:
//
//   SystemBrowser system_browser;
//   UrlOpenerOf<SystemBrowser> browser(system_browser);   // updates/UrlOpener.h
//   UpdateManager updates(settings, mounter, browser);

#include <string>

namespace veldar {

class SystemBrowser {
public:
    // False when the system has no browser to ask.
    bool open_url(const std::string& url);
};

}  // namespace veldar
