#version 450
#extension GL_GOOGLE_include_directive : require
// The console chip's shading: texture instructions, offset colour, punch-through and fog.
#include "frame.inc"

layout(set = 0, binding = 1) uniform texture2D tex;
layout(set = 0, binding = 2) uniform sampler smp;

layout(location = 0) in vec2 uv;
layout(location = 1) smooth in vec4 base_smooth;
layout(location = 2) smooth in vec4 offset_smooth;
layout(location = 3) flat in vec4 base_flat;
layout(location = 4) flat in vec4 offset_flat;
layout(location = 5) flat in uint flags;
layout(location = 6) noperspective in float q;

layout(location = 0) out vec4 result;

int modulo(int c, int m) {
    return c - m * int(floor(float(c) / float(m)));
}

// The console's addressing of a texel coordinate: 2 clamp, 1 mirror, else repeat.
int address(int c, int size, uint mode) {
    if (mode == 2u) return clamp(c, 0, size - 1);
    if (mode == 1u) {
        int m = modulo(c, 2 * size);
        return m >= size ? 2 * size - 1 - m : m;
    }
    return modulo(c, size);
}

vec4 premultiplied_texel(ivec2 c, int level) {
    vec4 t = texelFetch(sampler2D(tex, smp), c, level);
    return vec4(t.rgb * t.a, t.a);
}

vec4 bilinear(vec2 at, int level, uint mode_u, uint mode_v) {
    ivec2 size = textureSize(sampler2D(tex, smp), level);
    vec2 t = at * vec2(size) - 0.5;
    vec2 w = fract(t);
    ivec2 i0 = ivec2(floor(t));
    int x0 = address(i0.x, size.x, mode_u), x1 = address(i0.x + 1, size.x, mode_u);
    int y0 = address(i0.y, size.y, mode_v), y1 = address(i0.y + 1, size.y, mode_v);
    vec4 top = mix(premultiplied_texel(ivec2(x0, y0), level), premultiplied_texel(ivec2(x1, y0), level), w.x);
    vec4 bottom = mix(premultiplied_texel(ivec2(x0, y1), level), premultiplied_texel(ivec2(x1, y1), level), w.x);
    return mix(top, bottom, w.y);
}

// Filtering done here for transparent replacement pictures, with the console's addressing.
vec4 shader_filtered(vec2 dx, vec2 dy) {
    vec2 s0 = vec2(textureSize(sampler2D(tex, smp), 0));
    int n = textureQueryLevels(sampler2D(tex, smp));
    vec2 ex = dx * s0, ey = dy * s0;
    float lod = clamp(0.5 * log2(max(max(dot(ex, ex), dot(ey, ey)), 1e-8)), 0.0, float(n - 1));
    int level = int(floor(lod));
    uint mode_u = (flags >> 12) & 3u, mode_v = (flags >> 14) & 3u;
    vec4 c = bilinear(uv, level, mode_u, mode_v);
    if (level + 1 < n) c = mix(c, bilinear(uv, level + 1, mode_u, mode_v), lod - float(level));
    return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}

void main() {
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    bool gouraud = (flags & 128u) != 0u;
    vec4 base = gouraud ? base_smooth : base_flat;
    vec4 offset = gouraud ? offset_smooth : offset_flat;
    if ((flags & 2u) == 0u) base.a = 1.0;
    vec4 colour = base;
    if ((flags & 1u) != 0u) {
        vec4 texel = (flags & 1024u) != 0u ? shader_filtered(dx, dy) : textureGrad(sampler2D(tex, smp), uv, dx, dy);
        if ((flags & 4u) != 0u) texel.a = 1.0;
        uint instruction = (flags >> 4) & 3u;
        if (instruction == 0u)
            colour = texel;
        else if (instruction == 1u)
            colour = vec4(base.rgb * texel.rgb, texel.a);
        else if (instruction == 2u)
            colour = vec4(mix(base.rgb, texel.rgb, texel.a), base.a);
        else
            colour = base * texel;
        if ((flags & 8u) != 0u) colour.rgb += offset.rgb;
    }
    if ((flags & 64u) != 0u && colour.a < frame.misc.y) discard;
    uint fog = (flags >> 8) & 3u;
    if (fog == 1u) {
        colour.rgb = mix(colour.rgb, frame.fog_vertex.rgb, offset.a);
    } else if (fog != 2u) {
        float z = clamp(frame.fog_colour.w * q, 1.0, 255.9999);
        float e = floor(log2(z));
        float m = z * 16.0 / exp2(e) - 16.0;
        int i = int(clamp(floor(m) + 16.0 * e, 0.0, 127.0));
        vec4 entry = frame.fog_table[i >> 1];
        vec2 pair = (i & 1) == 0 ? entry.xy : entry.zw;
        float f = mix(pair.x, pair.y, fract(m));
        if (fog == 0u)
            colour.rgb = mix(colour.rgb, frame.fog_colour.rgb, f);
        else
            colour = vec4(frame.fog_colour.rgb, f);
    }
    result = clamp(colour, 0.0, 1.0);
}
