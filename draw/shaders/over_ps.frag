#version 450
#extension GL_GOOGLE_include_directive : require
#include "window.inc"
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    result = texture(sampler2D(tex, smp), uv);
}
