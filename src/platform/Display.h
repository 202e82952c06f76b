#pragma once
// Facts about the display and control of the window, for the portrait rule.
// In a headless run there is no window: the usable area is the size asked for
// with --window and the window calls change only the recorded size.

#include <cstdint>

#include "foundation/Signal.h"
#include "platform/Geometry.h"

namespace veldar {

enum class PlatformKind { Desktop, Phone, Web };

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Display {
public:
    virtual ~Display() = default;
    virtual PlatformKind platform() const = 0;
    bool is_desktop() const { return platform() == PlatformKind::Desktop; }
    // The area of the screen holding the window, less task bars and docks.
    virtual IntRect usable_area() const = 0;
    virtual bool is_fullscreen() const = 0;
    virtual void set_windowed() = 0;
    // The whole screen at the desktop's own resolution (no mode change), or
    // back to the window as it was.
    virtual void set_fullscreen(bool on) = 0;
    virtual void set_window_size(int w, int h) = 0;
    virtual void set_window_position(int x, int y) = 0;
    virtual IntRect window_rect() const = 0;
};

}  // namespace veldar
