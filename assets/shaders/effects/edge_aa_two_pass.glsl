// Edge antialiasing in two steps. Pass 0 stores each pixel's luminance in alpha. Pass 1 blends
// across edges found in that alpha; pass 2 does the same reaching twice as far along them.
#lod 100
#common
uniform sampler2D _MainTex;
vec4 EdgeFromAlpha(vec2 uv, float reach) {
  vec2 px = 1.0 / vec2(textureSize(_MainTex, 0));
  vec4 c = texture(_MainTex, uv);
  float ln = texture(_MainTex, uv + vec2(0.0, px.y)).a, ls = texture(_MainTex, uv - vec2(0.0, px.y)).a;
  float le = texture(_MainTex, uv + vec2(px.x, 0.0)).a, lw = texture(_MainTex, uv - vec2(px.x, 0.0)).a;
  float hi = max(c.a, max(max(ln, ls), max(le, lw))), lo = min(c.a, min(min(ln, ls), min(le, lw)));
  if (hi - lo < 0.1) return vec4(c.rgb, 1.0);
  vec2 g = normalize(vec2(le - lw, ln - ls) + vec2(1e-5));
  vec2 across = g * px * 0.5, along = vec2(-g.y, g.x) * px * reach;
  vec4 s = texture(_MainTex, uv + across) + texture(_MainTex, uv - across) + texture(_MainTex, uv + along) +
           texture(_MainTex, uv - along);
  return vec4(mix(c.rgb, s.rgb * 0.25, clamp((hi - lo) * 1.5, 0.0, 1.0)), 1.0);
}
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(c.rgb, Luma(c.rgb));
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = EdgeFromAlpha(vUV, 1.0); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = EdgeFromAlpha(vUV, 2.0); }
