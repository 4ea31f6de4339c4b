// Edge antialiasing with its thresholds set by the effect: _EdgeThresholdMin (contrast always
// ignored), _EdgeThreshold (relative to the brightest neighbour) and _EdgeSpan (texels along).
#lod 100
#common
uniform sampler2D _MainTex;
uniform float _EdgeThresholdMin;
uniform float _EdgeThreshold;
uniform float _EdgeSpan;
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = EdgeBlend(_MainTex, vUV, _EdgeThresholdMin, _EdgeThreshold, _EdgeSpan * 0.5); }
