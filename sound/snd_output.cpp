// The sound output thread: it owns Windows' default render endpoint through WASAPI (shared
// mode, event driven, 44100 Hz 16-bit stereo) and keeps the device's buffer filled from the
// mixer. It follows default-device changes (held still during an online match), reopens after
// errors, and while no device is open it mixes on its own 10 ms clock, unheard, so that the
// game's sounds and music stay in time with the game.
#include "sound/snd_internal.h"

#include "base/log.h"
#include "base/run_words.h"

#include <windows.h>
#include <mmdeviceapi.h>
#include <audioclient.h>

// A single thread does the WASAPI work here: each pass of its loop first decides whether to reopen
// the endpoint, then either refills the device's buffer from snd_mix or, with no device open,
// steps a clock. The device, client and render pointers belong to that thread alone and need no
// lock. Other threads reach it through atomic flags and one event: a flag is written first and the
// event set afterwards, so the woken thread finds the reason for its wake.
SoundOutputStats snd_output_stats = {0, 0, 0xFFFFFFFF, 0};
uint32_t snd_output_thread_id;

enum : uint32_t {
    // Event callback, PCM auto-conversion and default-quality rate conversion.
    OUTPUT_STREAM_FLAGS = 0x88040000,
    OUTPUT_BUFFER_100NS = 400000, // 40 ms
    OUTPUT_RETRY_MS = 2000,
    // The wait's upper limit: the loop looks at its flags again after this time even if nothing
    // sets the event.
    OUTPUT_WAIT_MS = 200,
    CLOCK_WAIT_MS = 10,
    CLOCK_MAX_FRAMES = SND_RATE / 10,
};

// An auto-reset event shared by the device's data requests, the change notice, the end of a hold
// and the stop, so a wake alone does not say which happened. It is null until the thread has
// created it.
static HANDLE g_wake;
// Raised by the notification and cleared only when the thread reopens, so a change seen during a
// hold stays pending until the hold ends.
static LONG g_device_changed;
static LONG g_hold;
static LONG g_started;
static LONG g_stop;
static void* g_thread;
static IMMDevice* g_device;
static IAudioClient* g_client;
static IAudioRenderClient* g_render;
static uint32_t g_buffer_frames;
static int16_t g_scratch[2 * CLOCK_MAX_FRAMES];

static HANDLE snd_wake_event(void) {
    return (HANDLE)__atomic_load_n(&g_wake, __ATOMIC_ACQUIRE);
}

static HRESULT STDMETHODCALLTYPE snd_default_output_changed(void*, EDataFlow flow, ERole role, LPCWSTR) {
    // Windows reports a default for each role; only the one that snd_open_output asks for matters.
    if (flow == eRender && role == eConsole) {
        InterlockedExchange(&g_device_changed, 1);
        HANDLE wake = snd_wake_event();
        if (wake) SetEvent(wake);
    }
    return S_OK;
}

// The notification client: one static object with IMMNotificationClient's operations in
// their slot order. It is never freed, so AddRef and Release only answer 1.
struct SoundNotifyOps {
    HRESULT(STDMETHODCALLTYPE* query_interface)(void* self, REFIID iid, void** out);
    ULONG(STDMETHODCALLTYPE* add_ref)(void* self);
    ULONG(STDMETHODCALLTYPE* release)(void* self);
    HRESULT(STDMETHODCALLTYPE* device_state_changed)(void* self, LPCWSTR id, DWORD state);
    HRESULT(STDMETHODCALLTYPE* device_added)(void* self, LPCWSTR id);
    HRESULT(STDMETHODCALLTYPE* device_removed)(void* self, LPCWSTR id);
    HRESULT(STDMETHODCALLTYPE* default_device_changed)(void* self, EDataFlow flow, ERole role, LPCWSTR id);
    HRESULT(STDMETHODCALLTYPE* property_value_changed)(void* self, LPCWSTR id, const PROPERTYKEY key);
};
// A COM interface pointer points at an object whose first field is its function table, which is
// why g_notify can be cast to IMMNotificationClient*. The ops pointer must stay first.
struct SoundNotifyClient {
    const SoundNotifyOps* ops;
};

static HRESULT STDMETHODCALLTYPE snd_notify_query_interface(void* self, REFIID iid, void** out) {
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE snd_notify_count(void*) {
    return 1;
}
static HRESULT STDMETHODCALLTYPE snd_notify_state(void*, LPCWSTR, DWORD) {
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE snd_notify_device(void*, LPCWSTR) {
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE snd_notify_property(void*, LPCWSTR, const PROPERTYKEY) {
    return S_OK;
}

static const SoundNotifyOps g_notify_ops = {snd_notify_query_interface, snd_notify_count,   snd_notify_count,
                                            snd_notify_state,           snd_notify_device,  snd_notify_device,
                                            snd_default_output_changed, snd_notify_property};
static SoundNotifyClient g_notify = {&g_notify_ops};

static IMMNotificationClient* snd_notify_client(void) {
    return reinterpret_cast<IMMNotificationClient*>(&g_notify);
}

// Ending a hold with a change pending wakes the thread, so the move need not wait for the next
// data request or timeout. A hold delays only default-device changes; an error still reopens the
// output.
void snd_hold_output_changes(int flag) {
    InterlockedExchange(&g_hold, flag ? 1 : 0);
    if (!flag && __atomic_load_n(&g_device_changed, __ATOMIC_ACQUIRE)) {
        HANDLE wake = snd_wake_event();
        if (wake) SetEvent(wake);
    }
}

// Copes with a half-finished opening, since each pointer is tested. Setting them to null makes a
// second call harmless, and a null g_client is how the loop knows that no device is open.
static void snd_close_output(void) {
    if (g_client) g_client->Stop();
    if (g_render) g_render->Release();
    if (g_client) g_client->Release();
    if (g_device) g_device->Release();
    g_render = nullptr;
    g_client = nullptr;
    g_device = nullptr;
}

static void snd_log_session_volume(void) {
    ISimpleAudioVolume* volume = nullptr;
    if (FAILED(g_client->GetService(__uuidof(ISimpleAudioVolume), (void**)&volume)) || !volume) return;
    float level = 1.0f;
    BOOL muted = FALSE;
    // The limit agrees with the rounding below: 0.994 prints as 99%, while 0.995 and above would
    // print as 100% and is not worth a line.
    if (SUCCEEDED(volume->GetMasterVolume(&level)) && SUCCEEDED(volume->GetMute(&muted)) &&
        (level < 0.995f || muted)) {
        log_line("sound: Windows' volume mixer has this program at %d%%%s", (int)(level * 100.0f + 0.5f),
                 muted ? ", muted" : "");
    }
    volume->Release();
}

// Returns 1 with the client running, or 0 with all three pointers null. Close any earlier output
// first, because the pointers are overwritten without a release.
static int snd_open_output(IMMDeviceEnumerator* enumerator) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = SND_RATE;
    format.nAvgBytesPerSec = SND_RATE * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    UINT32 frames = 0;
    // The order matters: each step needs the one before it, and an event-driven client must have
    // its event handle before Start. The first failure skips the rest.
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &g_device)) ||
        FAILED(g_device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, (void**)&g_client)) ||
        FAILED(g_client->Initialize(AUDCLNT_SHAREMODE_SHARED, OUTPUT_STREAM_FLAGS, OUTPUT_BUFFER_100NS, 0,
                                    &format, nullptr)) ||
        FAILED(g_client->SetEventHandle(g_wake)) || FAILED(g_client->GetBufferSize(&frames)) || frames == 0 ||
        FAILED(g_client->GetService(__uuidof(IAudioRenderClient), (void**)&g_render))) {
        snd_close_output();
        return 0;
    }
    snd_log_session_volume();
    // A client that does not run would never ask for data: as good as no device.
    if (FAILED(g_client->Start())) {
        snd_close_output();
        return 0;
    }
    g_buffer_frames = frames;
    snd_output_stats.buffer_frames = frames;
    return 1;
}

static double snd_ms_since(uint64_t start) {
    return (double)(snd_counter() - start) * 1000.0 / (double)snd_counter_frequency();
}

// One refill of the device's buffer when it wants data.
static void snd_refill(uint64_t* clock, int* error) {
    UINT32 padding = 0;
    HRESULT hr = g_client->GetCurrentPadding(&padding);
    if (FAILED(hr)) {
        log_line("sound: the output device went (error %08lX), frame %llu", (unsigned long)hr,
                 (unsigned long long)app_loop_frames());
        *clock = snd_counter();
        *error = 1;
        return;
    }
    // A full buffer has nothing to fill; past this test the unsigned subtraction below cannot
    // wrap.
    if (padding >= g_buffer_frames) return;
    SoundOutputStats& s = snd_output_stats;
    s.refills++;
    // The first 20 refills are left out of the low-water figures, as the stream starts with an
    // empty buffer.
    if (s.refills > 20) {
        if (padding == 0) s.found_empty++;
        if (padding < s.least_left) s.least_left = padding;
    }
    // Padding is what is still queued: with 1764 frames of buffer and 441 queued, 1323 are mixed.
    uint32_t frames = g_buffer_frames - padding;
    BYTE* data = nullptr;
    if (FAILED(g_render->GetBuffer(frames, &data))) return;
    snd_mix((int16_t*)data, frames);
    g_render->ReleaseBuffer(frames, 0);
}

// Without a device: the frames due since the clock's last step, mixed and dropped.
static void snd_clock_step(uint64_t* clock) {
    // This wait paces the clock, and a device change cuts it short.
    WaitForSingleObject(g_wake, CLOCK_WAIT_MS);
    uint64_t frequency = snd_counter_frequency();
    uint64_t now = snd_counter();
    // With a 10 MHz counter, 10 ms is 100000 ticks, which gives 441 frames. A clock ahead of now
    // gives 0 instead of wrapping.
    uint64_t frames = now > *clock ? (now - *clock) * SND_RATE / frequency : 0;
    // g_scratch holds no more than this.
    if (frames > CLOCK_MAX_FRAMES) frames = CLOCK_MAX_FRAMES;
    // The clock stays put, so time too short for one frame counts towards the next step.
    if (frames < 1) return;
    snd_mix(g_scratch, (uint32_t)frames);
    *clock += frames * frequency / (double)SND_RATE;
    // Drops a backlog of over a tenth of a second: after a 1 s stall, 0.1 s is mixed and the other
    // 0.9 s is skipped rather than caught up in a burst.
    if (now > *clock && now - *clock > frequency / 10) *clock = now;
}

unsigned snd_output_thread(void*) {
    __atomic_store_n(&snd_output_thread_id, (uint32_t)GetCurrentThreadId(), __ATOMIC_RELEASE);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Created before the callback is registered and before the first opening, which hands it to
    // the client.
    __atomic_store_n(&g_wake, CreateEventA(nullptr, FALSE, FALSE, nullptr), __ATOMIC_RELEASE);
    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), (void**)&enumerator))) {
        log_line("sound: no output device (Windows' list of devices not had)");
        return 0;
    }
    // Registered before the first opening, so a change during it is flagged and handled by the
    // loop.
    enumerator->RegisterEndpointNotificationCallback(snd_notify_client());
    if (snd_open_output(enumerator)) {
        log_line("sound: WASAPI output, %u frames of buffer (%.1f ms)", g_buffer_frames,
                 g_buffer_frames * 1000.0 / (double)SND_RATE);
    } else {
        log_line("sound: no output device (the game's sounds go on unheard until one is the default)");
    }
    uint64_t clock = snd_counter();
    uint64_t retry = GetTickCount64();
    int error = 0, held_change_logged = 0;
    while (!__atomic_load_n(&g_stop, __ATOMIC_ACQUIRE)) {
        int changed = __atomic_load_n(&g_device_changed, __ATOMIC_ACQUIRE);
        int held = __atomic_load_n(&g_hold, __ATOMIC_ACQUIRE);
        // Reopens for a change that is not held, for a refill error even during a hold, or every
        // two seconds while there is no device.
        if ((changed && !held) || error || (!g_client && GetTickCount64() - retry >= OUTPUT_RETRY_MS)) {
            // Cleared before the opening: a change that arrives meanwhile raises it again and
            // brings another pass, where clearing it afterwards would lose that change.
            InterlockedExchange(&g_device_changed, 0);
            int had_device = g_client != nullptr;
            uint64_t start = snd_counter();
            snd_close_output();
            int opened = snd_open_output(enumerator);
            retry = GetTickCount64();
            if (opened) {
                log_line(
                    "sound: the output %s Windows' default device, %u frames of buffer (%.1f ms; opened in "
                    "%.1f ms, frame %llu)",
                    had_device ? "moved to" : "opened on", g_buffer_frames,
                    g_buffer_frames * 1000.0 / (double)SND_RATE, snd_ms_since(start),
                    (unsigned long long)app_loop_frames());
            } else if (had_device) {
                // Logged only when a device was lost, so the repeated retries do not fill the log.
                log_line("sound: no output device now (frame %llu): the game's sounds go on unheard",
                         (unsigned long long)app_loop_frames());
            }
            // Starts the unheard clock from now, so time spent with a device or in opening one is
            // not mixed again.
            clock = snd_counter();
            error = 0;
            held_change_logged = 0;
        } else if (changed && held && !held_change_logged) {
            log_line(
                "sound: Windows' output device changed or went, frame %llu: kept as it is until the online "
                "match is over",
                (unsigned long long)app_loop_frames());
            held_change_logged = 1;
        }
        if (!g_client) {
            snd_clock_step(&clock);
            continue;
        }
        WaitForSingleObject(g_wake, OUTPUT_WAIT_MS);
        // The wake may have been the change notice itself: go back and move first instead of
        // filling the old device.
        if (__atomic_load_n(&g_device_changed, __ATOMIC_ACQUIRE) &&
            !__atomic_load_n(&g_hold, __ATOMIC_ACQUIRE)) {
            continue;
        }
        snd_refill(&clock, &error);
    }
    // Ends the callbacks while the enumerator still exists; the COM pointers must then be released
    // before CoUninitialize.
    enumerator->UnregisterEndpointNotificationCallback(snd_notify_client());
    snd_close_output();
    enumerator->Release();
    CoUninitialize();
    return 0;
}

// The exchange lets only one caller start the thread. A failed start puts the flag back so that a
// later call can try again.
void snd_output_start(void) {
    if (InterlockedCompareExchange(&g_started, 1, 0) != 0) return;
    if (!snd_start_thread(snd_output_thread, nullptr, &g_thread)) {
        log_line("sound: the output thread could not be started");
        InterlockedExchange(&g_started, 0);
    }
}

void snd_output_stop(void) {
    if (!__atomic_load_n(&g_started, __ATOMIC_ACQUIRE)) return;
    __atomic_store_n(&g_stop, 1, __ATOMIC_RELEASE);
    if (!g_thread) return;
    // Until the thread itself has ended, not only left its loop: under Wine a thread still on
    // its way out when the process exits can make the exit fault.
    for (int waited = 0; waited < 5000; waited++) {
        // Fetched and set on every turn, because the thread may not have created the event yet, or
        // may have used up an earlier signal.
        HANDLE wake = snd_wake_event();
        if (wake) SetEvent(wake);
        if (WaitForSingleObject((HANDLE)g_thread, 1) == WAIT_OBJECT_0) break;
    }
    CloseHandle((HANDLE)g_thread);
    g_thread = nullptr;
}
