#pragma once
// The sound output the sound service plays through. Sounds are decoded once
// into the backend and named by a handle; a voice is one player with its own
// sound, volume, pitch and loop flag. Handles are positive; 0 means none.
// Every call comes from the main thread, but for decode_wav, which may run on
// any thread so that a file's decoding keeps off the frame.
//
//   SoundHandle s = backend.load_wav(bytes);
//   std::optional<DecodedSound> d = backend.decode_wav(bytes);  // a worker
//   SoundHandle t = backend.load_decoded(std::move(*d));        // the main thread
//   VoiceHandle v = backend.create_voice();
//   backend.set_sound(v, s); backend.set_volume_db(v, -6); backend.play(v);
//   ... every frame: backend.update();   // raises playback_finished

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/Signal.h"

namespace veldar {

using SoundHandle = int;
using VoiceHandle = int;

// A sound file as decode_wav leaves it for load_decoded: what the backend
// plays (a backend with nothing to decode keeps the file's bytes).
struct DecodedSound {
    std::vector<std::uint8_t> data;
    int channels = 0;
    int rate = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Decodes a whole WAV file held in memory; 0 when the bytes are not a WAV
    // file the backend can play.
    virtual SoundHandle load_wav(std::string_view bytes) = 0;
    // load_wav in two halves. The first touches nothing of the backend and
    // may run on any thread; nullopt when the bytes are not a WAV file the
    // backend can play. The second takes its result on the main thread.
    virtual std::optional<DecodedSound> decode_wav(std::string_view bytes) const {
        return DecodedSound{{bytes.begin(), bytes.end()}};
    }
    virtual SoundHandle load_decoded(DecodedSound sound) {
        return load_wav({reinterpret_cast<const char*>(sound.data.data()), sound.data.size()});
    }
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
