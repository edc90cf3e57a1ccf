#version 450
#extension GL_GOOGLE_include_directive : require
// One direction of a Gaussian blur, two taps merged into one linear sample.
#include "window.inc"
#include "push.inc"
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

vec4 sample_at(vec2 s) {
    return texture(sampler2D(tex, smp), clamp(s, push.window.zw, push.window.xy - push.window.zw));
}

void main() {
    vec2 s = clamped_uv(uv);
    float sigma = min(push.place.z, 64.0); // the loop runs ceil(3 sigma) steps
    vec4 sum = sample_at(s);
    float weights = 0.0;
    if (sigma > 0.05) {
        int n = int(ceil(3.0 * sigma));
        float spread = 2.0 * sigma * sigma;
        for (int i = 1; i <= n; i += 2) {
            float w1 = exp(-float(i * i) / spread);
            float w2 = exp(-float((i + 1) * (i + 1)) / spread);
            float offset = (float(i) * w1 + float(i + 1) * w2) / (w1 + w2);
            vec2 d = push.place.xy * offset;
            sum += (sample_at(s + d) + sample_at(s - d)) * (w1 + w2);
            weights += w1 + w2;
        }
    }
    result = sum / (1.0 + 2.0 * weights);
}
