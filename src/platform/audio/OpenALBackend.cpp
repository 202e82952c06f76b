/*
 * Plays sounds through OpenAL, with SDL decoding the WAV bytes to 16-bit samples. Decoded samples
 * go into an OpenAL buffer and each voice owns one source; callers hold only handles, which are
 * positions in two growing lists plus one. When no device opens, the calls still work in silence:
 * loading and creating voices return handles, but nothing plays or finishes. The owner has to call
 * update() regularly, as the end of a sound is found by polling there.
 */
#include "platform/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace veldar {

// Twenty decibels are a factor of ten in amplitude: -20 dB gives 0.1, and -6 dB gives 10 to the
// power -0.3, about 0.501.
double gain_from_db(double volume_db) { return std::pow(10.0, volume_db / 20.0); }

namespace {

// SDL reads every WAV encoding it knows; the result is converted to 16-bit mono
// or stereo (signed, native order), the two layouts every OpenAL
// implementation plays. Safe on any thread: SDL keeps its error text per thread.
bool decode_to_pcm(std::string_view bytes, DecodedSound& out) {
    // Reads the caller's bytes in place without copying, so they must stay put until the load
    // below is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 has SDL close `rw` whether or not the load succeeds, so the early return leaves
    // nothing open.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return false;

    // Files with more than two channels are folded down to stereo. The rate is the same on both
    // sides of the conversion, so nothing is resampled here.
    const Uint8 channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq);
    // Below zero the conversion is impossible, 0 means the samples are already in the wanted form,
    // and above zero a conversion has to run.
    if (built < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
    // bytes of 8-bit samples need 2000 as 16-bit.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    if (built > 0) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        // The converted length can be smaller than the working room, and the rest is not sound.
        work.resize(static_cast<std::size_t>(cvt.len_cvt));
    } else {
        work.resize(length);
    }
    // An odd tail byte or half a frame would make OpenAL refuse the buffer.
    const std::size_t frame = static_cast<std::size_t>(channels) * 2;
    // A frame is 2 bytes in mono and 4 in stereo, so 1003 stereo bytes are cut to 1000.
    work.resize(work.size() - work.size() % frame);
    if (work.empty()) return false;
    out.data = std::move(work);
    out.channels = channels;
    out.rate = spec.freq;
    return true;
}

}  // namespace

// What the backend holds. Entries are added but not removed before destruction, so a handle keeps
// naming the same sound or voice.
struct OpenALBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> buffers;  // index = handle - 1; 0 when silent
    struct Voice {
        ALuint source = 0;
        bool started = false;  // played and not stopped: watched for its end
        bool paused = false;
    };
    std::vector<Voice> voices;

    // The constructor keeps a context only once it is current, so this one test covers device and
    // context alike.
    bool live() const { return context != nullptr; }
    // Handle 1 is index 0; a handle outside the list gives null. The pointer goes stale when
    // create_voice grows the list, so don't keep it across calls.
    Voice* voice(VoiceHandle handle) {
        if (handle <= 0 || static_cast<std::size_t>(handle) > voices.size()) return nullptr;
        return &voices[static_cast<std::size_t>(handle - 1)];
    }
    const Voice* voice(VoiceHandle handle) const { return const_cast<Impl*>(this)->voice(handle); }
    ALuint buffer(SoundHandle handle) const {
        if (handle <= 0 || static_cast<std::size_t>(handle) > buffers.size()) return 0;
        return buffers[static_cast<std::size_t>(handle - 1)];
    }
    bool playing(const Voice& v) const {
        if (!live() || v.source == 0) return false;
        // Starts as stopped, so a query that fails counts as not playing.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
};

// An empty name asks for the system's default device. Failure at any step ends with both pointers
// null, which is the silent state and not an error.
OpenALBackend::OpenALBackend(const std::string& device_name) : impl_(std::make_unique<Impl>()) {
    impl_->device = alcOpenDevice(device_name.empty() ? nullptr : device_name.c_str());
    if (!impl_->device) return;
    impl_->context = alcCreateContext(impl_->device, nullptr);
    if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
        if (impl_->context) alcDestroyContext(impl_->context);
        impl_->context = nullptr;
        alcCloseDevice(impl_->device);
        impl_->device = nullptr;
    }
}

// The order matters. OpenAL refuses to delete a buffer still attached to a source, so the sources
// go first; the context is released before it is destroyed, and the device closes last.
OpenALBackend::~OpenALBackend() {
    if (impl_->live()) {
        for (auto& v : impl_->voices) {
            if (v.source == 0) continue;
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        for (ALuint b : impl_->buffers)
            if (b != 0) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl_->context);
    }
    if (impl_->device) alcCloseDevice(impl_->device);
}

bool OpenALBackend::has_device() const { return impl_->live(); }

std::string OpenALBackend::device_name() const {
    if (!impl_->live()) return {};
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

SoundHandle OpenALBackend::load_wav(std::string_view bytes) {
    std::optional<DecodedSound> wav = decode_wav(bytes);
    return wav ? load_decoded(std::move(*wav)) : 0;
}

// Touches none of the backend's state, which is what lets a worker thread call it.
std::optional<DecodedSound> OpenALBackend::decode_wav(std::string_view bytes) const {
    DecodedSound wav;
    if (!decode_to_pcm(bytes, wav)) return std::nullopt;
    return wav;
}

SoundHandle OpenALBackend::load_decoded(DecodedSound wav) {
    // A default DecodedSound has 0 channels and a rate of 0, so it is refused here.
    if (wav.data.empty() || (wav.channels != 1 && wav.channels != 2) || wav.rate <= 0) return 0;
    ALuint buffer = 0;
    if (impl_->live()) {
        // Clears any error left by an earlier call, so the checks below speak only for this
        // buffer.
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(buffer, wav.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, wav.data.data(),
                     static_cast<ALsizei>(wav.data.size()), wav.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
    }
    // Without a device the entry is 0, yet the sound still gets a positive handle, so callers can
    // tell it from a failed load.
    impl_->buffers.push_back(buffer);
    return static_cast<SoundHandle>(impl_->buffers.size());
}

VoiceHandle OpenALBackend::create_voice() {
    Impl::Voice v;
    if (impl_->live()) {
        alGetError();
        alGenSources(1, &v.source);
        // A source that can't be had leaves a silent voice: its handle is valid and the calls on
        // it pass quietly.
        if (alGetError() != AL_NO_ERROR) v.source = 0;
    }
    impl_->voices.push_back(v);
    return static_cast<VoiceHandle>(impl_->voices.size());
}

void OpenALBackend::set_sound(VoiceHandle voice, SoundHandle sound) {
    auto* v = impl_->voice(voice);
    if (!v) return;
    v->started = false;
    v->paused = false;
    if (!impl_->live() || v->source == 0) return;
    // OpenAL does not let a playing or paused source change its buffer, so the stop has to come
    // first. An unknown sound gives buffer 0, which detaches the old one.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(impl_->buffer(sound)));
}

void OpenALBackend::set_volume_db(VoiceHandle voice, double volume_db) {
    auto* v = impl_->voice(voice);
    if (!v || !impl_->live() || v->source == 0) return;
    alSourcef(v->source, AL_GAIN, static_cast<ALfloat>(gain_from_db(volume_db)));
}

void OpenALBackend::set_pitch_scale(VoiceHandle voice, double pitch_scale) {
    auto* v = impl_->voice(voice);
    // Written as a negated test so that NaN is refused along with zero and negative pitches.
    if (!v || !impl_->live() || v->source == 0 || !(pitch_scale > 0.0)) return;
    alSourcef(v->source, AL_PITCH, static_cast<ALfloat>(pitch_scale));
}

void OpenALBackend::set_looping(VoiceHandle voice, bool looping) {
    auto* v = impl_->voice(voice);
    if (!v || !impl_->live() || v->source == 0) return;
    // A looping source does not stop by itself, so update() has no end to report for it.
    alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::play(VoiceHandle voice) {
    auto* v = impl_->voice(voice);
    if (!v || !impl_->live() || v->source == 0) return;
    ALint buffer = 0;
    alGetSourcei(v->source, AL_BUFFER, &buffer);
    // A voice without a sound is not marked as started, or the next update() would report it
    // finished.
    if (buffer == 0) return;
    // Playing a paused source would carry on from where it was held; the rewind makes it start
    // from the beginning.
    alSourceRewind(v->source);
    alSourcePlay(v->source);
    v->started = true;
    v->paused = false;
}

void OpenALBackend::stop(VoiceHandle voice) {
    auto* v = impl_->voice(voice);
    if (!v) return;
    // Clearing the flag is what keeps update() from taking this stop for a natural end.
    v->started = false;
    v->paused = false;
    if (impl_->live() && v->source != 0) alSourceStop(v->source);
}

void OpenALBackend::pause(VoiceHandle voice) {
    auto* v = impl_->voice(voice);
    if (!v || !v->started || v->paused) return;
    // `started` stays true, so the voice is still watched after resume; meanwhile update() passes
    // over it because of this flag.
    v->paused = true;
    if (impl_->live() && v->source != 0) alSourcePause(v->source);
}

void OpenALBackend::resume(VoiceHandle voice) {
    auto* v = impl_->voice(voice);
    if (!v || !v->paused) return;
    v->paused = false;
    // On a paused source OpenAL's play continues from the held position, so there is no rewind as
    // in play().
    if (impl_->live() && v->source != 0) alSourcePlay(v->source);
}

bool OpenALBackend::is_playing(VoiceHandle voice) const {
    const auto* v = impl_->voice(voice);
    return v && impl_->playing(*v);
}

// A voice has finished when it was started, is not paused and its source no longer plays. The loop
// goes by index because a listener may create voices, which can move the list.
void OpenALBackend::update() {
    for (std::size_t i = 0; i < impl_->voices.size(); ++i) {
        auto& v = impl_->voices[i];
        if (!v.started || v.paused || impl_->playing(v)) continue;
        // Cleared before the signal, so each end is raised once and a listener may play the same
        // voice again: clearing it afterwards would wipe out that new start.
        v.started = false;
        playback_finished.emit(static_cast<VoiceHandle>(i + 1));
    }
}

}  // namespace veldar
