// Outlines from the depth texture: a pixel is on an edge where its depth, or the surface slope
// rebuilt from depth, differs from its neighbours'. _Sensitivity: x depth, y slope. Edges are
// drawn black; elsewhere the picture fades toward _BgColor by _EdgeOnly.
// Pass 0: Roberts cross (diagonal pairs). Pass 1: Sobel (the eight neighbours, thicker lines).
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _Sensitivity;
uniform float _EdgeOnly;
uniform vec4 _BgColor;
#include effect_depth
float EyeDepthAt(vec2 uv) { return LinearEyeDepth(texture(_CameraDepthTexture, uv).r); }
// 1 where the two samples lie on one surface, 0 across an edge.
float Same(float a, float b, float c) {
  float depthStep = abs(a - b) / min(a, b) * _Sensitivity.x;
  float slopeStep = abs((a - c) - (c - b)) / c * _Sensitivity.y;  // a bend between the pair
  return (depthStep < 0.1 && slopeStep < 0.05) ? 1.0 : 0.0;
}
vec4 Shade(vec2 uv, float same) {
  vec4 c = texture(_MainTex, uv);
  vec4 base = mix(c, _BgColor, _EdgeOnly);
  return vec4(base.rgb * same, c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 px = 1.0 / vec2(textureSize(_CameraDepthTexture, 0));
  float c = EyeDepthAt(vUV);
  float a = EyeDepthAt(vUV + px), b = EyeDepthAt(vUV - px);
  float d = EyeDepthAt(vUV + vec2(px.x, -px.y)), e = EyeDepthAt(vUV + vec2(-px.x, px.y));
  fragColor = Shade(vUV, Same(a, b, c) * Same(d, e, c));
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 px = 1.0 / vec2(textureSize(_CameraDepthTexture, 0));
  float c = EyeDepthAt(vUV);
  float same = 1.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      if (x == 0 && y == 0) continue;
      vec2 o = vec2(float(x), float(y)) * px;
      same *= Same(EyeDepthAt(vUV + o), EyeDepthAt(vUV - o), c);
    }
  fragColor = Shade(vUV, same);
}
