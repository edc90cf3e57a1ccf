#version 450
#extension GL_GOOGLE_include_directive : require
// The UI toolkit's shapes as signed distances, anti-aliased over one pixel; colours are
// premultiplied.
#include "window.inc"
#include "push.inc"
layout(location = 0) in vec2 uv;
layout(location = 1) flat in vec4 P;
layout(location = 2) in vec4 col1;
layout(location = 3) in vec4 col2;
layout(location = 4) flat in uint kind;
layout(location = 5) in float band_y;
layout(location = 0) out vec4 result;

float sat(float x) {
    return clamp(x, 0.0, 1.0);
}

vec4 over(vec4 top, vec4 bottom) {
    return top + bottom * (1.0 - top.a);
}

float rounded_box(vec2 at) {
    vec2 q = abs(at) - P.xy + P.z;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - P.z;
}

vec4 unpack_word(uint word) {
    return vec4(float((word >> 16) & 0xFFu), float((word >> 8) & 0xFFu), float(word & 0xFFu), float(word >> 24)) /
           255.0;
}

void main() {
    vec2 f = max(fwidth(uv), vec2(1e-6));
    float a = max(length(f) * 0.70710677, 1e-6);
    vec4 texel = texture(sampler2D(tex, smp), uv);
    vec4 c = vec4(0.0);
    if (kind == 0u) {
        c = col1 * sat((uv.x - P.x) / f.x + 0.5) * sat((P.z - uv.x) / f.x + 0.5) * sat((uv.y - P.y) / f.y + 0.5) *
            sat((P.w - uv.y) / f.y + 0.5);
    } else if (kind == 1u) {
        c = texel * col1;
    } else if (kind == 2u) {
        float s = texel.r;
        vec3 b = col1.a > 0.0 ? col1.rgb / col1.a : vec3(0.0);
        float k = sat(4.0 * (0.75 - dot(b, vec3(0.30, 0.59, 0.11))));
        float g = s * (k + 1.0) / (s * k + 1.0);
        float l = dot(b, vec3(0.25, 0.5, 0.25));
        float g2 = g + g * (1.0 - g) * ((0.0367250 * l - 0.2227750) * g + 0.3661000 * l - 0.0808500);
        c = col1 * sat(g2);
    } else if (kind == 3u) {
        c = col1 * texel.g;
    } else if (kind == 4u || kind == 15u) {
        // The diamond's or the disc's distance from its edge, in pixels.
        float d = (kind == 4u ? (abs(uv.x) + abs(uv.y) - P.x) * 0.70710677 : length(uv) - P.x) / a;
        float hb = P.y / a / 2.0, gl = P.z / a;
        if (P.z > 0.0 && 1.0 - hb < d && d < hb + gl) {
            float t = d <= hb ? 1.0 : 1.0 - (d - hb) / gl;
            c = vec4(1.0) * P.w * t * t;
        }
        if (d < 0.5 - hb) c = over(col1 * sat(0.5 - hb - d), c);
        if (abs(d) < hb + 0.5) c = over(col2 * sat(hb - abs(d) + 0.5), c);
    } else if (kind == 5u) {
        vec2 q = uv / a;
        float e = abs(length(q) - P.x / a);
        c = col1 * sat(P.y / a / 2.0 - e + 0.5);
        if (P.z == 1.0) c *= sat(0.5 - q.y);
        if (P.z == 2.0) c *= sat(-q.y - abs(q.x) + 0.5);
    } else if (kind == 6u) {
        float d = rounded_box(uv);
        float t = P.w < 0.5 ? (uv.x + P.x) / (2.0 * P.x) : (uv.y + P.y) / (2.0 * P.y);
        c = mix(col1, col2, sat(t)) * sat(0.5 - d / a);
    } else if (kind == 7u) {
        float d = rounded_box(uv);
        c = col1 * sat(0.5 - d / a) * sat(0.5 + (d + P.w) / a);
    } else if (kind == 8u) {
        float d = rounded_box(uv);
        float g = sat(1.0 - d / P.w);
        c = col1 * g * g * sat(0.5 + d / a);
    } else if (kind == 9u) {
        float d = rounded_box(uv);
        float g = sat(1.0 + d / P.w);
        c = col1 * g * g * sat(0.5 - d / a);
    } else if (kind == 10u) {
        c = col1 * sat(1.0 - length(uv) / P.x);
    } else if (kind == 11u) {
        c = col1 * sat(0.5 - (length(vec2(max(abs(uv.x) - P.x, 0.0), uv.y)) - P.y) / a);
    } else if (kind == 13u || kind == 16u) {
        float d = (kind == 13u ? (abs(uv.x) + abs(uv.y) - P.x) * 0.70710677 : length(uv) - P.x) / a;
        float t = sat((uv.y + P.x) / (2.0 * P.x));
        vec4 col3 = unpack_word(floatBitsToUint(P.y));
        vec4 colour = t < P.z ? mix(col1, col3, t / P.z) : mix(col3, col2, (t - P.z) / (1.0 - P.z));
        c = colour * sat(0.5 - d);
    } else if (kind == 14u) {
        float d = rounded_box(uv);
        c = mix(col1, col2, sat((uv.x + P.x) / (2.0 * P.x))) * sat(0.5 - d / a) * sat(0.5 + (d + P.w) / a);
    } else {
        // 12 and any unknown kind: a five-pointed star, point up.
        vec2 p = vec2(abs(uv.x), -uv.y);
        const vec2 k1 = vec2(0.809017, -0.587785), k2 = vec2(-0.809017, -0.587785);
        p -= 2.0 * max(dot(k1, p), 0.0) * k1;
        p -= 2.0 * max(dot(k2, p), 0.0) * k2;
        p.x = abs(p.x);
        p.y -= P.x;
        vec2 e = P.y * vec2(0.587785, 0.809017) - vec2(0.0, 1.0);
        float h = clamp(dot(p, e) / dot(e, e), 0.0, P.x);
        float d = length(p - e * h) * sign(p.y * e.x - p.x * e.y);
        c = col1 * sat(0.5 - d / a);
        if (P.z > 0.0) c = over(col2 * sat(0.5 - (abs(d) - P.z / 2.0) / a), c);
    }
    c.rgb = mix(c.rgb, push.fade.rgb * c.a, push.fade.w);
    if (band_y < 1e29) {
        if (push.band.y > 0.0) c *= sat((band_y - push.band.x) / push.band.y);
        if (push.band.w > 0.0) c *= sat((push.band.z - band_y) / push.band.w);
    }
    result = c;
}
