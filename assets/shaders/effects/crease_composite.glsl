// Crease shading: where a pixel lies deeper than the blurred depth of its surroundings it sits
// in a crease or behind an edge, and is darkened by _Strength times how much deeper it lies.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _DepthTex;
uniform sampler2D _BlurredTex;
uniform float _Strength;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float d = texture(_DepthTex, vUV).r, around = texture(_BlurredTex, vUV).r;
  float deeper = max(d - around, 0.0) / max(d, 1e-4);  // relative, so far creases count as much
  float sky = step(0.999, d);  // the sky lies in no crease
  fragColor = vec4(c.rgb * (1.0 - clamp(deeper * _Strength * 4.0, 0.0, 0.6) * (1.0 - sky)), c.a);
}
