#version 450
#extension GL_GOOGLE_include_directive : require
// The UI toolkit's vertices: canvas pixels placed into the target, y pointing down.
#include "push.inc"
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv_in;
layout(location = 2) in vec4 shape_in;
layout(location = 3) in vec4 colour1_in;
layout(location = 4) in vec4 colour2_in;
layout(location = 5) in uint flags_in;

layout(location = 0) out vec2 uv;
layout(location = 1) flat out vec4 shape;
layout(location = 2) out vec4 colour1;
layout(location = 3) out vec4 colour2;
layout(location = 4) flat out uint kind;
layout(location = 5) out float band_y;

void main() {
    vec2 p = position.xy * push.place.xy + push.place.zw;
    float w = position.z;
    gl_Position = vec4((p.x * push.window.x - 1.0) * w, (p.y * push.window.y - 1.0) * w, 0.0, w);
    uv = uv_in;
    shape = shape_in;
    colour1 = colour1_in;
    colour2 = colour2_in;
    kind = flags_in & 0xFFFFu;
    band_y = (flags_in & 0x10000u) != 0u ? position.y : 1e30;
}
