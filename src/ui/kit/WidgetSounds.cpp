/*
 * Hands out one shared silent object, built on the first call.
 */
#include "ui/kit/WidgetSounds.h"

namespace veldar {

WidgetSounds& silent_widget_sounds() {
    static SilentWidgetSounds silent;
    return silent;
}

}  // namespace veldar
