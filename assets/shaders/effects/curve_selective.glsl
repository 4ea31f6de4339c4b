// Selective colour: pixels close to _KeyColor take on _TargetColor, fading out with distance.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _KeyColor;
uniform vec4 _TargetColor;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float closeness = 1.0 - smoothstep(0.05, 0.35, distance(c.rgb, _KeyColor.rgb));
  fragColor = vec4(mix(c.rgb, _TargetColor.rgb, closeness), c.a);
}
