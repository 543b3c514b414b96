// Sound on DirectSound: one static secondary buffer per clip, duplicates that share its
// memory (so an effect's master and its two duplicates are three voices of one copy of
// the samples), volume and pan in the units the interface already uses. The simple player
// is PlaySound on the WAVE resource's bytes.
#include <windows.h>
// After windows.h, which they build on.
#include <dsound.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_window.h"

namespace zorvik {

namespace platform::win32 {

namespace {

// Plays clips in two ways: through DirectSound buffers known by handles, or with PlaySound
// straight from a WAVE resource. createAudio makes the object with or without a device; openDevice
// must succeed before createBuffer gives a handle. Each buffer sits in a Slot beside a copy of its
// samples, which duplicates share and restore writes back. Calls that take a handle look it up
// with find, so handle 0, one out of range or one whose slot is empty is turned away without
// touching DirectSound.
class Win32Audio : public Audio {
public:
    Win32Audio(IDirectSound8* d, Win32Window& w) : ds(d), window(w) {}

    ~Win32Audio() override {
        // A simple sound plays asynchronously and may still be running, so it is stopped first.
        PlaySoundW(nullptr, nullptr, 0);
        slots.clear();
        if (ds) ds->Release();
    }

    bool openDevice() override {
        if (ready) return true;
        if (!ds) return false;
        // The device belongs to the window: it is heard while that window is in front.
        HWND owner = window.handle() ? window.handle() : GetDesktopWindow();
        if (FAILED(ds->SetCooperativeLevel(owner, DSSCL_PRIORITY))) {
            std::fprintf(stderr,
                         "zorvik: the sound device refused the window; using the simple "
                         "player\n");
            return false;
        }
        // The primary buffer mixes at CD quality, so clips are not resampled down.
        DSBUFFERDESC pd{};
        // A primary buffer is described without size or format: DirectSound wants both left at
        // zero here, and the format is set afterwards with SetFormat, which needs the priority
        // level asked for above.
        pd.dwSize = sizeof pd;
        pd.dwFlags = DSBCAPS_PRIMARYBUFFER;
        IDirectSoundBuffer* primary = nullptr;
        if (SUCCEEDED(ds->CreateSoundBuffer(&pd, &primary, nullptr)) && primary) {
            WAVEFORMATEX f{};
            f.wFormatTag = WAVE_FORMAT_PCM;
            f.nChannels = 2;
            f.nSamplesPerSec = 44100;
            f.wBitsPerSample = 16;
            f.nBlockAlign = 4;
            f.nAvgBytesPerSec = 44100 * 4;
            primary->SetFormat(&f);
            primary->Release();
        }
        ready = true;
        return true;
    }

    bool buffersAvailable() const override { return ready; }

    AudioBuffer createBuffer(const PcmFormat& f, const uint8_t* samples, uint32_t size) override {
        if (!ready || !samples || size == 0) return 0;
        if (f.formatTag != 1 || f.channels == 0 || f.channels > 2 || f.samplesPerSecond == 0 ||
            (f.bitsPerSample != 8 && f.bitsPerSample != 16))
            return 0;
        const uint32_t frame = f.channels * (f.bitsPerSample / 8u);
        // A partial frame at the end is cut off, as DirectSound needs whole frames: 1003 bytes of
        // 16-bit stereo, 4 bytes a frame, become 1000. Fewer bytes than one frame leave 0, which
        // is refused next.
        size -= size % frame;
        if (size == 0) return 0;
        WAVEFORMATEX wf{};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = f.channels;
        wf.nSamplesPerSec = f.samplesPerSecond;
        wf.wBitsPerSample = f.bitsPerSample;
        wf.nBlockAlign = WORD(frame);
        wf.nAvgBytesPerSec = f.samplesPerSecond * frame;
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        // SetVolume and SetPan work on buffers created with the two CTRL flags, and duplicates
        // inherit them.
        d.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCSOFTWARE;
        d.dwBufferBytes = size;
        d.lpwfxFormat = &wf;
        IDirectSoundBuffer* b = nullptr;
        if (FAILED(ds->CreateSoundBuffer(&d, &b, nullptr)) || !b) return 0;
        auto copy = std::make_shared<std::vector<uint8_t>>(samples, samples + size);
        if (!fill(b, *copy)) {
            b->Release();
            return 0;
        }
        return addSlot(b, std::move(copy));
    }

    AudioBuffer duplicateBuffer(AudioBuffer source) override {
        Slot* s = find(source);
        if (!s) return 0;
        IDirectSoundBuffer* b = nullptr;
        if (FAILED(ds->DuplicateSoundBuffer(s->buffer, &b)) || !b) return 0;
        auto samples = s->samples;  // addSlot may move the slots
        return addSlot(b, std::move(samples));
    }

    // The slot is emptied, not erased, so the other handles keep their index. addSlot may give
    // this number to a later buffer, so the caller must drop the handle.
    void releaseBuffer(AudioBuffer h) override {
        Slot* s = find(h);
        if (!s) return;
        s->buffer->Stop();
        s->buffer->Release();
        *s = Slot{};
    }

    uint32_t status(AudioBuffer h) override {
        Slot* s = find(h);
        if (!s) return 0;
        DWORD st = 0;
        if (FAILED(s->buffer->GetStatus(&st))) return 0;
        return ((st & DSBSTATUS_PLAYING) ? kBufferPlaying : 0) |
               ((st & DSBSTATUS_BUFFERLOST) ? kBufferLost : 0);
    }

    // A lost buffer's memory is gone: it is given back and its samples written again
    // from the copy kept here.
    bool restore(AudioBuffer h) override {
        Slot* s = find(h);
        if (!s) return false;
        if (FAILED(s->buffer->Restore())) return false;
        return fill(s->buffer, *s->samples);
    }

    bool setVolume(AudioBuffer h, int32_t volume) override {
        Slot* s = find(h);
        if (!s) return false;
        // Volume is an attenuation in hundredths of a decibel, with 0 as full; DirectSound refuses
        // values out of its range, so they are clamped: 50 becomes 0.
        if (volume > 0) volume = 0;
        if (volume < kVolumeMin) volume = kVolumeMin;
        return SUCCEEDED(s->buffer->SetVolume(LONG(volume)));
    }

    bool setPan(AudioBuffer h, int32_t pan) override {
        Slot* s = find(h);
        if (!s) return false;
        if (pan > kPanRight) pan = kPanRight;
        if (pan < kPanLeft) pan = kPanLeft;
        return SUCCEEDED(s->buffer->SetPan(LONG(pan)));
    }

    bool play(AudioBuffer h, bool looping) override {
        Slot* s = find(h);
        if (!s) return false;
        return SUCCEEDED(s->buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
    }

    // Stopped means back at the start: the next play is the whole clip.
    void stop(AudioBuffer h) override {
        if (Slot* s = find(h)) {
            s->buffer->Stop();
            // Stop alone keeps the play position, and the next Play would go on from there.
            s->buffer->SetCurrentPosition(0);
        }
    }

    bool simplePlay(uint32_t resource, bool looping) override {
        Resource r = findResource("WAVE", resource);
        if (!r.found) return false;
        // SND_MEMORY makes the first argument a pointer to the WAV bytes instead of a name.
        // SND_ASYNC returns while the sound plays, so those bytes must stay in memory until it
        // ends.
        DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | (looping ? SND_LOOP : 0);
        return PlaySoundW(reinterpret_cast<LPCWSTR>(r.bytes.data()), nullptr, flags) != FALSE;
    }

    void simpleStop() override { PlaySoundW(nullptr, nullptr, 0); }

private:
    struct Slot {
        IDirectSoundBuffer* buffer = nullptr;
        std::shared_ptr<std::vector<uint8_t>> samples;
    };

    static bool fill(IDirectSoundBuffer* b, const std::vector<uint8_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // Lock may hand the memory out in two parts. With the whole buffer locked from 0, 1000
        // bytes normally come as n1 = 1000 and a null p2; the second copy handles a split, going
        // on at byte n1 of the samples.
        if (FAILED(b->Lock(0, DWORD(samples.size()), &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER)))
            return false;
        std::memcpy(p1, samples.data(), std::min<size_t>(n1, samples.size()));
        if (p2 && n2 && samples.size() > n1)
            std::memcpy(p2, samples.data() + n1, std::min<size_t>(n2, samples.size() - n1));
        return SUCCEEDED(b->Unlock(p1, n1, p2, n2));
    }

    Slot* find(AudioBuffer h) {
        if (h == 0 || h > slots.size() || !slots[h - 1].buffer) return nullptr;
        return &slots[h - 1];
    }

    AudioBuffer addSlot(IDirectSoundBuffer* b, std::shared_ptr<std::vector<uint8_t>> samples) {
        Slot s{b, std::move(samples)};
        // Released slots are filled first: with the second of three empty, the new handle is 2.
        // Otherwise push_back may move the slots, so a Slot* from find must not be used after this
        // call.
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].buffer) {
                slots[i] = std::move(s);
                return AudioBuffer(i + 1);
            }
        slots.push_back(std::move(s));
        return AudioBuffer(slots.size());
    }

    IDirectSound8* ds;
    Win32Window& window;
    bool ready = false;
    std::vector<Slot> slots;  // handle = index + 1
};

}  // namespace

Audio* createAudio(Win32Window& window) {
    IDirectSound8* ds = nullptr;
    HRESULT hr = DirectSoundCreate8(nullptr, &ds, nullptr);
    if (FAILED(hr) || !ds) {
        // PlaySound may still find an output: the simple player is kept.
        std::fprintf(stderr, "zorvik: no DirectSound device (0x%08lX); only the simple player\n",
                     static_cast<unsigned long>(hr));
        // With ds null, openDevice returns false and ready stays false, so createBuffer gives 0
        // and simplePlay is what remains.
        ds = nullptr;
    }
    return new Win32Audio(ds, window);
}

}  // namespace platform::win32

}  // namespace zorvik
