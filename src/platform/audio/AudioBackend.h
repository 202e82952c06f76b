#pragma once
// The sound output the sound service plays through. Sounds are decoded once
// into the backend and named by a handle; a voice is one player with its own
// sound, volume, pitch and loop flag. Handles are positive; 0 means none.
// Every call comes from the main thread.
//
//   SoundHandle s = backend.load_wav(bytes);
//   VoiceHandle v = backend.create_voice();
//   backend.set_sound(v, s); backend.set_volume_db(v, -6); backend.play(v);
//   ... every frame: backend.update();   // raises playback_finished

#include <string_view>

#include "foundation/Signal.h"

namespace veldar {

using SoundHandle = int;
using VoiceHandle = int;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Decodes a whole WAV file held in memory; 0 when the bytes are not a WAV
    // file the backend can play.
    virtual SoundHandle load_wav(std::string_view bytes) = 0;
    virtual VoiceHandle create_voice() = 0;

    // Setting a sound stops the voice.
    virtual void set_sound(VoiceHandle voice, SoundHandle sound) = 0;
    virtual void set_volume_db(VoiceHandle voice, double volume_db) = 0;
    // 1 is the recorded pitch (and speed).
    virtual void set_pitch_scale(VoiceHandle voice, double pitch_scale) = 0;
    // Forward loop over the whole sound, first sample to last.
    virtual void set_looping(VoiceHandle voice, bool looping) = 0;
    // Starts the voice's sound from its beginning.
    virtual void play(VoiceHandle voice) = 0;
    virtual void stop(VoiceHandle voice) = 0;
    // Holds a playing voice where it is; resume carries on from there. A
    // paused voice is not playing and does not count as finished. Resuming a
    // voice that is not paused does nothing.
    virtual void pause(VoiceHandle voice) = 0;
    virtual void resume(VoiceHandle voice) = 0;
    virtual bool is_playing(VoiceHandle voice) const = 0;

    // Polls the voices; raises playback_finished for each voice whose sound
    // reached its end by itself since the last update (not for stop()).
    virtual void update() = 0;

    Signal<VoiceHandle> playback_finished;
};

// Gain factor of a volume in decibels: 0 dB is 1, -6 dB about 0.5.
double gain_from_db(double volume_db);

}  // namespace veldar
