// Interim: replaced by paint's renderer calls and the Vulkan renderer's refresh timing.
#include "draw/paint.h"
#include "draw/vkr.h"
#include "draw/draw_interim.h"

DrawInterim draw_interim = {0, 0, 0.0, 1, 1000.0 / 60.0, 0, 0, 0, 0, 0, 0, 0.0};
int32_t vkr_refresh_uneven;
uint32_t vkr_monitor_changes;
double vkr_frame_gpu_ms = -1.0;

int paint_refresh_timing(int64_t* moment, double* period) {
    if (!draw_interim.timing_known) return 0;
    *moment = draw_interim.vblank;
    *period = draw_interim.period;
    return 1;
}
int paint_picture_shown(void) {
    return draw_interim.picture_shown;
}
void paint_present(int vsync) {
    draw_interim.present_calls++;
    draw_interim.present_last_vsync = vsync;
}
double paint_refresh_period_ms(void) {
    return draw_interim.period_ms;
}
void paint_note_refreshes_shown(uint32_t refreshes, uint32_t expected) {
    draw_interim.refreshes_calls++;
    draw_interim.refreshes_last = refreshes;
    draw_interim.refreshes_expected_last = expected;
}
void paint_note_input_latency(double ms) {
    draw_interim.latency_calls++;
    draw_interim.latency_last_ms = ms;
}
