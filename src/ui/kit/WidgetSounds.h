#pragma once
// The sounds the widgets of play make. The game hands them the sound service
// through SoundsOf; tests hand a recorder; the default is silence.

#include <memory>

namespace veldar {

class WidgetSounds {
public:
    virtual ~WidgetSounds() = default;
    virtual void play_card_flip() = 0;
    virtual void play_card_rustle() = 0;
    virtual void play_card_tilt() = 0;
    virtual void play_card_snap() = 0;
    // dir below 0 is a swipe to the left, 0 or above to the right.
    virtual void play_swipe(int dir) = 0;
    // delta above 0 rises, below 0 falls, 0 plays nothing.
    virtual void play_meter_ping(int delta) = 0;
};

class SilentWidgetSounds final : public WidgetSounds {
public:
    void play_card_flip() override {}
    void play_card_rustle() override {}
    void play_card_tilt() override {}
    void play_card_snap() override {}
    void play_swipe(int) override {}
    void play_meter_ping(int) override {}
};

// Forwards to any sound service that has the operations under the same names;
// the service must outlive the adapter.
template <typename Service>
class SoundsOf final : public WidgetSounds {
public:
    explicit SoundsOf(Service& service) : service_(service) {}
    void play_card_flip() override { service_.play_card_flip(); }
    void play_card_rustle() override { service_.play_card_rustle(); }
    void play_card_tilt() override { service_.play_card_tilt(); }
    void play_card_snap() override { service_.play_card_snap(); }
    void play_swipe(int dir) override { service_.play_swipe(dir); }
    void play_meter_ping(int delta) override { service_.play_meter_ping(delta); }

private:
    Service& service_;
};

// The process-wide silent stand-in, for widgets built without a service.
WidgetSounds& silent_widget_sounds();

}  // namespace veldar
