#version 450
#extension GL_GOOGLE_include_directive : require
// The game picture as a CRT would show it: scanlines and a slot mask, each integrated over
// the pixel's footprint in the console's 640 x 480 space.
#include "window.inc"
layout(constant_id = 0) const float CRT_SCAN = 0.0;
layout(constant_id = 1) const int CRT_MASK = 0;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

float odd_lines(float t) {
    return floor(t) * 0.5 + clamp(fract(t) - 0.5, 0.0, 0.5);
}

float slot_rows(float t) {
    return floor(t) * 0.8125 + clamp(fract(t) - 0.09375, 0.0, 0.8125);
}

void main() {
    vec3 c = texture(sampler2D(tex, smp), uv).rgb;
    float y = uv.y * 480.0, x = uv.x * 640.0;
    float dy = max(abs(dFdy(y)), 1e-4), dx = max(abs(dFdx(x)), 1e-4);
    float scan = 1.0;
    if (CRT_SCAN > 0.0) {
        float h = max(dy, 0.25) / 2.0;
        float a = clamp(y - h, 0.0, 480.0) / 2.0, b = clamp(y + h, 0.0, 480.0) / 2.0;
        scan = 1.0 - CRT_SCAN * (odd_lines(b) - odd_lines(a)) / max(b - a, 1e-5);
    }
    vec3 mask = vec3(1.0);
    if (CRT_MASK > 0) {
        float cx = (x - 1.1111112) / 2.0;
        float left = cx - dx / 4.0, right = cx + dx / 4.0;
        float ry = uv.y * 633.75, rh = dy * 0.66015625;
        vec3 sum = vec3(0.0);
        int first = int(floor(left));
        for (int j = first; j < first + 3; ++j) {
            float shift = (j & 1) != 0 ? 0.5 : 0.0;
            float a = ry - rh + shift, b = ry + rh + shift;
            float rows = (slot_rows(b) - slot_rows(a)) / max(b - a, 1e-5);
            for (int k = 0; k < 3; ++k) {
                float centre = float(j) + (float(k) + 0.5) / 3.0;
                float overlap = max(min(right, centre + 0.10714286) - max(left, centre - 0.10714286), 0.0);
                sum[k] += overlap * rows;
            }
        }
        mask = (0.5 + sum * 0.5 / (dx / 2.0)) * 1.4263774;
    }
    result = vec4(clamp(c * mask * scan, 0.0, 1.0), 1.0);
}
