#version 440
// A picture in a box: scaled to cover the box (cropped) or to fit inside it, centred, and kept
// inside a rounded rectangle with a radius per corner and a one-pixel soft edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    vec2 pictureSize;
    vec4 radii; // top left, top right, bottom right, bottom left
    float cover;
};
layout(binding = 1) uniform sampler2D source;

void main() {
    vec2 p = qt_TexCoord0 * boxSize;
    vec2 ratio = boxSize / max(pictureSize, vec2(1.0));
    float scale = cover > 0.5 ? max(ratio.x, ratio.y) : min(ratio.x, ratio.y);
    vec2 shown = pictureSize * scale;
    vec2 uv = (p - 0.5 * (boxSize - shown)) / shown;
    float inside = step(0.0, uv.x) * step(0.0, uv.y) * step(uv.x, 1.0) * step(uv.y, 1.0);

    vec2 c = p - 0.5 * boxSize;
    float r = c.x < 0.0 ? (c.y < 0.0 ? radii.x : radii.w) : (c.y < 0.0 ? radii.y : radii.z);
    vec2 q = abs(c) - 0.5 * boxSize + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    fragColor = texture(source, clamp(uv, 0.0, 1.0)) * inside * clamp(0.5 - d, 0.0, 1.0) * qt_Opacity;
}
