#pragma once
// A SoundCues that remembers every cue in order instead of playing it, and can
// pass each one on as it arrives. The rules console prints them among the
// events; tests read them back.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rules/SoundCues.h"

namespace veldar {

struct SoundCall {
    std::string operation;   // "play_sfx", "play_match_gong", ..., "duck_music"
    std::string key;         // play_sfx only
    double volume_db = 0.0;  // play_sfx only
    double pitch_scale = 0.0;
    double jitter = 0.0;
    bool duck = false;       // duck_music only

    friend bool operator==(const SoundCall&, const SoundCall&) = default;
};

class RecordingSoundCues final : public SoundCues {
public:
    std::vector<SoundCall> calls;
    std::function<void(const SoundCall&)> on_call;

    void play_sfx(const std::string& key, double volume_db, double pitch_scale, double jitter) override {
        record({"play_sfx", key, volume_db, pitch_scale, jitter, false});
    }
    void play_match_gong() override { record(named("play_match_gong")); }
    void play_crowd_cheer() override { record(named("play_crowd_cheer")); }
    void play_danger() override { record(named("play_danger")); }
    void play_whistle() override { record(named("play_whistle")); }
    void play_trophy() override { record(named("play_trophy")); }
    void play_gameover() override { record(named("play_gameover")); }
    void duck_music(bool duck) override {
        SoundCall call = named("duck_music");
        call.duck = duck;
        record(std::move(call));
    }

    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.operation);
        return out;
    }

private:
    static SoundCall named(const char* operation) {
        SoundCall call;
        call.operation = operation;
        return call;
    }
    void record(SoundCall call) {
        if (on_call) on_call(call);
        calls.push_back(std::move(call));
    }
};

}  // namespace veldar
