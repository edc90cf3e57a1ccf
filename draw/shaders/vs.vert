#version 450
#extension GL_GOOGLE_include_directive : require
// The game's vertices: the console's screen position with q = 1/z, drawn perspective-correct.
#include "frame.inc"

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv_in;
layout(location = 2) in vec4 base_in;
layout(location = 3) in vec4 offset_in;
layout(location = 4) in uint flags_in;

layout(location = 0) out vec2 uv;
layout(location = 1) smooth out vec4 base_smooth;
layout(location = 2) smooth out vec4 offset_smooth;
layout(location = 3) flat out vec4 base_flat;
layout(location = 4) flat out vec4 offset_flat;
layout(location = 5) flat out uint flags;
layout(location = 6) noperspective out float q;

void main() {
    float qq = max(position.z, 1e-12);
    float x = position.x * frame.xf.x + frame.xf.z;
    float y = position.y * frame.xf.y + frame.xf.w;
    gl_Position = vec4(x / qq, -y / qq, frame.misc.x, 1.0 / qq);
    uv = uv_in;
    base_smooth = base_in;
    offset_smooth = offset_in;
    base_flat = base_in;
    offset_flat = offset_in;
    flags = flags_in;
    q = qq;
}
