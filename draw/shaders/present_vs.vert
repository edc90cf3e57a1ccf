#version 450
#extension GL_GOOGLE_include_directive : require
// One triangle over the viewport with uv 0..1 across it.
layout(location = 0) out vec2 uv;

void main() {
    uv = vec2(float((gl_VertexIndex * 2) & 2), float(gl_VertexIndex & 2));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
