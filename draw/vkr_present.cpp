// Handing each drawn frame to the display (acquire, compose, submit, present) with the
// recovery from every refusal, the answers the frame loop paces itself by (refresh timing,
// frame done, shown yet), the vertical-blank waiter thread and the renderer's end-of-run
// lines. Main thread, except the waiter, which shares only the refresh timing record under
// vkr_timing_lock.
#include "draw/vkr_internal.h"
#include "draw/vkr_stats.h"
#include "base/log.h"
#include <math.h>
#include <string.h>

// Set to 1 by vkr_timing_evaluate when a tenth or more of the kept refresh intervals stray from
// their mean, and back to 0 when they don't or when the waiter sees another monitor. It keeps its
// last value while there is too little to judge by. Both threads write it, so the accesses here
// are atomic.
int32_t vkr_refresh_uneven;
// Raised by the waiter at each change of monitor handle. The waiter starts from a zeroed record,
// so finding its first monitor counts too.
uint32_t vkr_monitor_changes;
VkrHandOverTimes vkr_hand_over_times;
// The waiter writes this and the main thread reads it, both under vkr_timing_lock. Its times are
// in performance counter units, not milliseconds.
VkrRefreshTiming vkr_timing;
CRITICAL_SECTION vkr_timing_lock;

namespace {

enum : uint32_t {
    LONG_PRESENT_LINES = 100,
    KEPT_LINES = 5,
    WAIT_FAILURE_SLEEP_MS = 100,
    // Must not exceed VKR_REFRESH_SAMPLES, where the count stops growing, or vkr_timing_evaluate
    // would never answer. At 60 Hz, 30 intervals take about half a second to gather.
    REFRESH_SAMPLES_NEEDED = 30,
};

// The answer is a string literal, so ask_remake can keep the pointer without copying. An acquire
// that succeeded with an index out of range also ends in the default case.
const char* refusal(VkResult r, int acquiring) {
    switch (r) {
    case VK_ERROR_OUT_OF_DATE_KHR:
        return acquiring ? "the image asked for said out of date" : "the hand-over said out of date";
    case VK_ERROR_SURFACE_LOST_KHR:
        return "the window's surface lost";
    case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
        return "full screen given up";
    case VK_ERROR_DEVICE_LOST:
        return "the graphics card lost";
    default:
        return acquiring ? "the image asked for refused" : "the hand-over refused";
    }
}

void ask_remake(const char* reason) {
    vkr.images.remake = 1;
    vkr.images.reason = reason;
}

// A negative turn means there is none yet. Only VK_NOT_READY counts as busy: a turn never
// submitted, or a fence query that fails, answers 0, so a caller polling this isn't held up by an
// error.
int fence_busy(int32_t t) {
    if (t < 0 || t >= int32_t(VKR_TURNS)) return 0;
    const RenderTurn& turn = vkr.turns[t];
    return turn.submitted && vkr_fn.GetFenceStatus(vkr.device, turn.fence) == VK_NOT_READY;
}

int timing_lock_ready;

void init_timing_lock(void) {
    // Initialising a critical section that is already in use is undefined, and two functions lead
    // here, so the flag lets only the first call through. The flag is a plain int: the first call
    // has to come before the waiter thread exists.
    if (!timing_lock_ready) {
        InitializeCriticalSection(&vkr_timing_lock);
        timing_lock_ready = 1;
    }
}

} // namespace

int64_t vkr_counter_frequency(void) {
    static int64_t frequency;
    if (!frequency) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        frequency = f.QuadPart > 0 ? f.QuadPart : 1;
    }
    return frequency;
}

int64_t vkr_counter_now(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// ---------------------------------------------------------------- present

int vkr_present(uint32_t vsync, int keep_mode) {
    // Reset before any early return, so a frame that never reaches the hand-over doesn't show the
    // previous frame's times.
    vkr_hand_over_times = VkrHandOverTimes{};
    if (!vkr.device) return 0;
    // A window that was destroyed (the run ending) has nothing to show: its surface is lost.
    if (!IsWindow(vkr.window)) return 0;
    VkrWindowImages& w = vkr.images;
    VkPresentModeKHR mode = vsync > 0 ? VK_PRESENT_MODE_FIFO_KHR : vkr.no_vsync_mode;
    // Keeping the mode means taking the one the present swapchain has, so a changed vsync wish
    // can't cause a remake here. Without a swapchain there is no mode to keep, and FIFO is used,
    // which Vulkan requires every presenting surface to support.
    if (keep_mode) mode = w.swapchain ? w.mode : VK_PRESENT_MODE_FIFO_KHR;
    // The reason is written only if the mode alone causes the remake; one already asked for keeps
    // the reason it was given.
    if (w.swapchain && !w.remake && mode != w.mode)
        w.reason = mode == VK_PRESENT_MODE_FIFO_KHR ? "vsync on" : "vsync off";
    if (!w.swapchain || w.remake || mode != w.mode) {
        if (!vkr_make_swapchain(mode)) return 0;
    }
    return vkr_hand_over();
}

// Returns 1 only if the presentation engine took the picture, suboptimal included. On 0 the
// picture is dropped: either no image was free, and the next call simply tries again, or a remake
// has been asked for, which vkr_present carries out on its next call.
int vkr_hand_over(void) {
    VkrWindowImages& w = vkr.images;
    int64_t started = vkr_counter_now();
    RenderTurn* turn = vkr_turn_begin();
    vkr_hand_over_times.turn_wait_ms = vkr_ms_since(started);

    started = vkr_counter_now();
    uint32_t index = 0;
    // The timeout of 0 makes this a poll: with no image free it answers VK_NOT_READY at once
    // instead of blocking the frame loop. In that case the acquire semaphore is not signalled, so
    // nothing has to be undone.
    VkResult r =
        vkr_fn.AcquireNextImageKHR(vkr.device, w.swapchain, 0, turn->acquire, VK_NULL_HANDLE, &index);
    vkr_hand_over_times.acquire_ms = vkr_ms_since(started);
    if (r == VK_NOT_READY || r == VK_TIMEOUT) {
        ++vkr.not_handed_over;
        return 0;
    }
    // A suboptimal acquire still delivers an image and signals the semaphore, so it goes on like a
    // success. The index is checked because it is used on the images, views and present semaphores
    // below.
    if ((r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) || index >= w.count) {
        ask_remake(refusal(r, 1));
        return 0;
    }

    started = vkr_counter_now();
    VkCommandBuffer commands = turn->commands;
    // Starting from UNDEFINED discards what the image held, so vkr_compose can't count on finding
    // an earlier picture in it.
    vkr_image_barrier(commands, w.images[index], VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                      0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    vkr_compose(commands, w.views[index], w.extent);
    vkr_image_barrier(commands, w.images[index], VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0);
    // Shifts the pair along before the new turn is recorded; vkr_gpu_busy reads the older one. If
    // the submit below fails, the turn's cleared submitted flag makes fence_busy answer 0 for it.
    vkr.turn_before_last = vkr.last_presented_turn;
    vkr.last_presented_turn = int32_t(turn - vkr.turns);
    turn->presenting = 1;
    vkr_turn_submit(turn->acquire, w.present[index]);
    vkr_hand_over_times.compose_ms = vkr_ms_since(started);
    if (!turn->submitted) {
        // The image's semaphore will never be signalled: presenting it would wait for ever,
        // and the acquire semaphore stays signalled, so the images are made again.
        ask_remake("the hand-over refused");
        return 0;
    }

    // The number is stored in w.present_id only once the hand-over is accepted. Were it stored
    // earlier, a refused present would leave vkr_picture_shown asking after a picture that never
    // went out.
    const uint64_t id = w.present_id + 1;
    VkPresentIdKHR present_id = {VK_STRUCTURE_TYPE_PRESENT_ID_KHR, nullptr, 1, &id};
    VkPresentInfoKHR present = {VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                                vkr.present_wait ? &present_id : nullptr,
                                1,
                                &w.present[index],
                                1,
                                &w.swapchain,
                                &index,
                                nullptr};
    started = vkr_counter_now();
    r = vkr_fn.QueuePresentKHR(vkr.queue, &present);
    const double present_ms = vkr_ms_since(started);
    vkr_hand_over_times.present_ms = present_ms;
    // The replaced swapchain is kept until the second accepted present on the new one. Refused
    // presents don't count, and counting stops once there is no old swapchain, because the tests
    // before the increment short-circuit.
    if ((r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) && w.old_swapchain && ++w.presents_on_new >= 2) {
        vkr_fn.DestroySwapchainKHR(vkr.device, w.old_swapchain, nullptr);
        w.old_swapchain = VK_NULL_HANDLE;
    }
    if (present_ms > 50.0 && vkr.long_present_lines < LONG_PRESENT_LINES) {
        ++vkr.long_present_lines;
        log_line("Vulkan: handing a picture over took %.1f ms (its answer %d)", present_ms, int(r));
    }
    if (r == VK_SUCCESS) {
        w.present_id = id;
        return 1;
    }
    // Suboptimal means the picture was still queued, so its number is kept and the answer is 1.
    // Images are made again only if the surface really changed; otherwise a driver that says
    // suboptimal every time would force a remake every frame.
    if (r == VK_SUBOPTIMAL_KHR) {
        w.present_id = id;
        if (vkr_surface_unchanged()) {
            // Every occurrence is counted for the end-of-run line, but only the first five are
            // logged.
            if (vkr.kept_suboptimal++ < KEPT_LINES)
                log_line(
                    "Vulkan: the hand-over said suboptimal, the window's size the same: its images kept");
        } else {
            ask_remake("the hand-over said suboptimal, the window's size or turn changed");
        }
        return 1;
    }
    ask_remake(refusal(r, 0));
    return 0;
}

// Answers 1 if the graphics card is still working on the turn presented before the last one, or on
// either of the next two turns to be used. The modulo wraps the second of those from the last slot
// to slot 0.
int vkr_gpu_busy(void) {
    if (!vkr.device) return 0;
    if (fence_busy(vkr.turn_before_last)) return 1;
    if (fence_busy(vkr.next_turn)) return 1;
    return fence_busy((vkr.next_turn + 1) % int32_t(VKR_TURNS));
}

// Polls with a timeout of 0, so it never blocks. Where it can't be known (no present wait, no
// swapchain, nothing presented yet) it answers 1, so that a caller waiting for the picture isn't
// stuck; an error from the wait answers 0, the same as not shown yet.
int vkr_picture_shown(void) {
    const VkrWindowImages& w = vkr.images;
    if (!vkr.present_wait || !vkr_fn.WaitForPresentKHR || !w.swapchain || w.present_id == 0) return 1;
    return vkr_fn.WaitForPresentKHR(vkr.device, w.swapchain, w.present_id, 0) == VK_SUCCESS;
}

// ---------------------------------------------------------------- refresh timing

void vkr_timing_clear(VkrRefreshTiming* timing) {
    timing->last = 0;
    timing->index = 0;
    timing->count = 0;
}

// Keeps a ring of recent intervals and a smoothed moment of the latest blank, which filters out
// late wake-ups of the waiter. The caller must hold the lock if the record is shared.
void vkr_timing_note_blank(VkrRefreshTiming* t, int64_t now, int64_t frequency, double period_ms) {
    const double period_counts = period_ms * double(frequency) / 1000.0;
    // An interval of 1.5 periods or more means a blank was missed and would spoil the mean. At
    // 10,000,000 counts a second and 16.667 ms the limit is about 250,000 counts: 166,700 is
    // stored, 333,300 is not, and the smoothed moment restarts at now.
    if (t->last && double(now - t->last) < 1.5 * period_counts) {
        t->samples[t->index] = now - t->last;
        t->index = (t->index + 1) % VKR_REFRESH_SAMPLES;
        if (t->count < VKR_REFRESH_SAMPLES) ++t->count;
        double sum = 0.0;
        for (uint32_t i = 0; i < t->count; ++i)
            sum += double(t->samples[i]);
        const double mean = sum / double(t->count);
        // Finds how many whole periods have passed since the smoothed moment and predicts this
        // blank from that. With a mean of 166,667, a smoothed moment of 1,000,000 and now at
        // 1,167,667, k is 1, the prediction 1,166,667 and the error 1,000.
        const double k = floor((double(now) - t->smoothed) / mean + 0.5);
        const double predicted = k * mean + t->smoothed;
        const double error = double(now) - predicted;
        // An error under 1 ms moves the prediction by a tenth of itself: in the example above by
        // 100, to 1,166,767. A larger one means the phase has shifted, so the smoothed moment
        // jumps to now.
        t->smoothed = fabs(error) < double(frequency) / 1000.0 ? predicted + error / 10.0 : double(now);
    } else {
        t->smoothed = double(now);
    }
    t->last = now;
}

int vkr_timing_evaluate(const VkrRefreshTiming* t, int64_t now, int64_t frequency, int64_t* moment,
                        double* period) {
    // No answer without a last blank, with fewer than 30 intervals, or once the last blank is 100
    // ms old or more. The outputs and vkr_refresh_uneven are then left untouched.
    if (!t->last || t->count < REFRESH_SAMPLES_NEEDED || now - t->last >= frequency / 10) return 0;
    double sum = 0.0;
    for (uint32_t i = 0; i < t->count; ++i)
        sum += double(t->samples[i]);
    const double mean = sum / double(t->count);
    // Half a millisecond in counter units; an interval further than this from the mean is an
    // outlier.
    const double limit = double(frequency) / 2000.0;
    uint32_t outliers = 0;
    for (uint32_t i = 0; i < t->count; ++i)
        if (fabs(double(t->samples[i]) - mean) > limit) ++outliers;
    // Fewer than one in ten may be outliers: of 30 intervals, 2 still pass (20 < 30) but 3 do not
    // (30 < 30 fails). The moment and period are written even when the answer is 0.
    const int even = outliers * 10 < t->count;
    __atomic_store_n(&vkr_refresh_uneven, even ? 0 : 1, __ATOMIC_RELAXED);
    *moment = int64_t(t->smoothed);
    *period = mean;
    return even;
}

int vkr_refresh_timing(int64_t* moment, double* period) {
    // Pairs with the release store in vkr_start_vblank_waiter: seeing 1 here guarantees that the
    // lock was initialised before it is entered.
    if (!__atomic_load_n(&vkr.waiter_started, __ATOMIC_ACQUIRE)) return 0;
    EnterCriticalSection(&vkr_timing_lock);
    const int even =
        vkr_timing_evaluate(&vkr_timing, vkr_counter_now(), vkr_counter_frequency(), moment, period);
    LeaveCriticalSection(&vkr_timing_lock);
    return even;
}

// ---------------------------------------------------------------- the vertical-blank waiter

int vkr_vblank_step(VkrBlankWaiter* waiter, const VkrBlankSource* source, int64_t frequency) {
    if (waiter->no_wait) return 0;
    const uintptr_t monitor = source->monitor(source->context);
    const int moved = monitor != waiter->monitor;
    // Reopening after a failed wait takes the same path as a move, but without counting a monitor
    // change or resetting the uneven flag.
    if (moved || waiter->reopen) {
        if (moved) {
            __atomic_add_fetch(&vkr_monitor_changes, 1u, __ATOMIC_RELAXED);
            __atomic_store_n(&vkr_refresh_uneven, 0, __ATOMIC_RELAXED);
        }
        waiter->monitor = monitor;
        waiter->reopen = 0;
        EnterCriticalSection(&vkr_timing_lock);
        if (!source->has_wait(source->context)) {
            waiter->no_wait = 1;
            // With the record emptied, vkr_refresh_timing answers 0 from now on, and frames aren't
            // timed by old blanks.
            vkr_timing_clear(&vkr_timing);
            LeaveCriticalSection(&vkr_timing_lock);
            if (!waiter->wait_failure_logged) {
                waiter->wait_failure_logged = 1;
                log_line("Vulkan: the monitor's blanks cannot be waited on: frames start at their moments on "
                         "the clock");
            }
            return 0;
        }
        // One adapter open at a time: the previous monitor's is closed first.
        if (waiter->adapter_open) {
            source->close_adapter(source->context, waiter->adapter);
            waiter->adapter_open = 0;
        }
        // If opening fails, adapter_open stays 0, the wait below is skipped, and the step ends in
        // the sleep and another attempt.
        if (monitor && source->open_adapter(source->context, monitor, &waiter->adapter, &waiter->source_id))
            waiter->adapter_open = 1;
        // Intervals measured on the previous monitor, or before a failure, must not mix with the
        // new ones.
        vkr_timing_clear(&vkr_timing);
        LeaveCriticalSection(&vkr_timing_lock);
    }
    // Waited on outside the lock: this blocks for up to a whole refresh, and the main thread would
    // otherwise be held in vkr_refresh_timing for as long.
    if (waiter->adapter_open && source->wait(source->context, waiter->adapter, waiter->source_id) == 0) {
        // Read straight after the wake-up and before entering the lock, so time spent waiting for
        // the lock doesn't count as lateness of the blank.
        const int64_t now = source->now(source->context);
        EnterCriticalSection(&vkr_timing_lock);
        vkr_timing_note_blank(&vkr_timing, now, frequency, vkr_refresh_period_ms());
        LeaveCriticalSection(&vkr_timing_lock);
        return 1;
    }
    if (waiter->adapter_open && !waiter->wait_failure_logged) {
        waiter->wait_failure_logged = 1;
        log_line(
            "Vulkan: the monitor's blanks cannot be waited on: frames start at their moments on the clock");
    }
    // A failed wait is not a move to another monitor: open the same monitor's adapter again.
    EnterCriticalSection(&vkr_timing_lock);
    vkr_timing_clear(&vkr_timing);
    LeaveCriticalSection(&vkr_timing_lock);
    // Without this pause a wait that fails at once would spin the loop on a time-critical thread.
    source->sleep_ms(source->context, WAIT_FAILURE_SLEEP_MS);
    waiter->reopen = 1;
    return 1;
}

namespace {

typedef UINT D3dkmtHandle;
// Passed by pointer to the system's D3DKMT functions, as are the two structs below, so the order
// and sizes of the fields must stay exactly as the system expects them.
struct D3dkmtOpenAdapterFromHdc {
    HDC hdc;
    D3dkmtHandle adapter;
    LUID luid;
    UINT source_id;
};
struct D3dkmtWaitForVerticalBlankEvent {
    D3dkmtHandle adapter;
    D3dkmtHandle device;
    UINT source_id;
};
struct D3dkmtCloseAdapter {
    D3dkmtHandle adapter;
};
typedef LONG(WINAPI* OpenAdapterFromHdc)(D3dkmtOpenAdapterFromHdc*);
typedef LONG(WINAPI* WaitForVerticalBlankEvent)(const D3dkmtWaitForVerticalBlankEvent*);
typedef LONG(WINAPI* CloseAdapter)(const D3dkmtCloseAdapter*);

struct DriverCalls {
    int looked_up;
    OpenAdapterFromHdc open;
    WaitForVerticalBlankEvent wait;
    CloseAdapter close;
};
DriverCalls g_driver;

void look_up_driver(void) {
    if (g_driver.looked_up) return;
    // Set before the lookup, so a failed one is not repeated; the pointers then stay null and
    // driver_has_wait answers 0.
    g_driver.looked_up = 1;
    HMODULE gdi = GetModuleHandleA("gdi32.dll");
    if (!gdi) gdi = LoadLibraryA("gdi32.dll");
    if (!gdi) return;
    g_driver.open = reinterpret_cast<OpenAdapterFromHdc>(
        reinterpret_cast<void*>(GetProcAddress(gdi, "D3DKMTOpenAdapterFromHdc")));
    g_driver.wait = reinterpret_cast<WaitForVerticalBlankEvent>(
        reinterpret_cast<void*>(GetProcAddress(gdi, "D3DKMTWaitForVerticalBlankEvent")));
    g_driver.close =
        reinterpret_cast<CloseAdapter>(reinterpret_cast<void*>(GetProcAddress(gdi, "D3DKMTCloseAdapter")));
}

uintptr_t driver_monitor(void*) {
    return reinterpret_cast<uintptr_t>(MonitorFromWindow(vkr.window, MONITOR_DEFAULTTONEAREST));
}

int driver_has_wait(void*) {
    look_up_driver();
    // The close function is not required: driver_close does nothing without it.
    return g_driver.open && g_driver.wait;
}

// Goes from the monitor to its device name, from that to a device context, and from there to the
// adapter and the source on it. The outputs are written only on success. driver_has_wait must have
// answered 1 before, since the open pointer is used unchecked.
int driver_open(void*, uintptr_t monitor, uint32_t* adapter, uint32_t* source_id) {
    MONITORINFOEXA info;
    memset(&info, 0, sizeof info);
    // The size tells GetMonitorInfoA that this is the extended struct; szDevice is filled in only
    // then.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(reinterpret_cast<HMONITOR>(monitor), &info)) return 0;
    HDC dc = CreateDCA(nullptr, info.szDevice, nullptr, nullptr);
    if (!dc) return 0;
    D3dkmtOpenAdapterFromHdc open = {dc, 0, {0, 0}, 0};
    const LONG status = g_driver.open(&open);
    // The context serves only to name the display for the open call, so it is released before the
    // status is checked, on success and failure alike.
    DeleteDC(dc);
    if (status != 0) return 0;
    *adapter = open.adapter;
    *source_id = open.source_id;
    return 1;
}

void driver_close(void*, uint32_t adapter) {
    if (!g_driver.close) return;
    D3dkmtCloseAdapter close = {adapter};
    g_driver.close(&close);
}

int driver_wait(void*, uint32_t adapter, uint32_t source_id) {
    D3dkmtWaitForVerticalBlankEvent wait = {adapter, 0, source_id};
    return g_driver.wait(&wait) == 0 ? 0 : 1;
}

int64_t driver_now(void*) {
    return vkr_counter_now();
}

void driver_sleep(void*, uint32_t ms) {
    Sleep(ms);
}

} // namespace

// Filled by position, so the order must follow the fields of VkrBlankSource. The context is null
// because none of these functions uses it.
const VkrBlankSource vkr_driver_blanks = {nullptr,      driver_monitor, driver_has_wait, driver_open,
                                          driver_close, driver_wait,    driver_now,      driver_sleep};

DWORD WINAPI vkr_vblank_thread(void* parameter) {
    const VkrBlankSource* source = static_cast<const VkrBlankSource*>(parameter);
    // A late wake-up would be recorded as a late blank, so the thread must run as soon as the
    // blank arrives. It spends nearly all its time waiting or asleep.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    VkrBlankWaiter waiter = {};
    const int64_t frequency = vkr_counter_frequency();
    while (vkr_vblank_step(&waiter, source, frequency)) {
    }
    return 0;
}

void vkr_start_vblank_waiter(void) {
    if (vkr.waiter_started) return;
    init_timing_lock();
    // The lock and the empty record must be ready before the thread starts, because its first step
    // uses both.
    vkr_timing_clear(&vkr_timing);
    vkr.waiter = CreateThread(nullptr, 0, vkr_vblank_thread, const_cast<VkrBlankSource*>(&vkr_driver_blanks),
                              0, nullptr);
    // Set only if the thread was created, so after a failure vkr_refresh_timing keeps answering 0
    // and a later call can try again.
    if (vkr.waiter) __atomic_store_n(&vkr.waiter_started, 1, __ATOMIC_RELEASE);
}

void vkr_timing_lock_init(void) {
    init_timing_lock();
}

// ---------------------------------------------------------------- end of the run

void vkr_log_statistics(void) {
    // Counts only the frames for which no image was free; refused acquires and presents are not in
    // it.
    if (vkr.not_handed_over)
        log_line("pictures not handed over, no window image free for them (the display behind): %u",
                 vkr.not_handed_over);
    log_line("the window's images: made again %u times; the hand-over's suboptimal with the window's size "
             "the same, "
             "the images kept: %u",
             vkr.remakes, vkr.kept_suboptimal);
    int64_t moment = 0;
    double period = 0.0;
    const double rate = 1000.0 / vkr_refresh_period_ms();
    // The period comes in counter units: 166,667 at 10,000,000 a second prints as 16.6667 ms and
    // 60.000 a second. If the blanks were uneven, too few or too old, only the set rate is logged.
    if (vkr_refresh_timing(&moment, &period) && period > 0.0) {
        const double frequency = double(vkr_counter_frequency());
        log_line("the monitor: set to %.0f Hz; its refreshes came every %.4f ms (%.3f a second)%s", rate,
                 period * 1000.0 / frequency, frequency / period, "");
    } else {
        log_line("the monitor: set to %.0f Hz; its refreshes not known evenly at the end", rate);
    }
    // Whole megabytes of 1,048,576 bytes, rounded down by the integer division.
    const uint64_t mb = 1ull << 20;
    log_line("graphics memory: the pictures take %llu MB now, %llu MB at most, of the card's %llu MB",
             (unsigned long long)(vkr.picture_bytes / mb), (unsigned long long)(vkr.picture_bytes_most / mb),
             (unsigned long long)(vkr.largest_heap / mb));
}
