#pragma once
// The audio backend on OpenAL Soft. WAV files are decoded with SDL into 16-bit
// buffers. When no output device can be opened (a server, CI) the backend runs
// silently: sounds and voices still get handles, nothing is heard and no voice
// ever reports that it is playing.

#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace veldar {

class OpenALBackend final : public AudioBackend {
public:
    // device_name empty: the system's default output.
    explicit OpenALBackend(const std::string& device_name = {});
    ~OpenALBackend() override;
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    // False when the backend runs silently.
    bool has_device() const;
    // The name of the opened device, empty when silent.
    std::string device_name() const;

    SoundHandle load_wav(std::string_view bytes) override;
    std::optional<DecodedSound> decode_wav(std::string_view bytes) const override;
    SoundHandle load_decoded(DecodedSound sound) override;
    VoiceHandle create_voice() override;
    void set_sound(VoiceHandle voice, SoundHandle sound) override;
    void set_volume_db(VoiceHandle voice, double volume_db) override;
    void set_pitch_scale(VoiceHandle voice, double pitch_scale) override;
    void set_looping(VoiceHandle voice, bool looping) override;
    void play(VoiceHandle voice) override;
    void stop(VoiceHandle voice) override;
    void pause(VoiceHandle voice) override;
    void resume(VoiceHandle voice) override;
    bool is_playing(VoiceHandle voice) const override;
    void update() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veldar
