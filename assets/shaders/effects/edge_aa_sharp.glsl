// Edge antialiasing that keeps edges crisp: _EdgeThreshold picks the edges, _EdgeSharpness
// limits how far the blend may move a pixel. Pass 0: blend. Pass 1: the same with a wider reach,
// for pictures of thin lines.
#lod 100
#common
uniform sampler2D _MainTex;
uniform float _EdgeThreshold;
uniform float _EdgeSharpness;
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec4 b = EdgeBlend(_MainTex, vUV, 0.05, _EdgeThreshold, 1.0);
  fragColor = c + clamp(b - c, -8.0 / _EdgeSharpness, 8.0 / _EdgeSharpness);
}
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec4 b = EdgeBlend(_MainTex, vUV, 0.05, _EdgeThreshold, 2.0);
  fragColor = c + clamp(b - c, -8.0 / _EdgeSharpness, 8.0 / _EdgeSharpness);
}
