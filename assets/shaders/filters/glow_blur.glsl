// One spreading step of the glow: four taps, each weighted by the colour's alpha (a quarter
// keeps the glow's strength, more makes it grow).
#common
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _TapOffset0, _TapOffset1, _TapOffset2, _TapOffset3;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 s = texture(_MainTex, vUV + _TapOffset0.xy) + texture(_MainTex, vUV + _TapOffset1.xy) +
           texture(_MainTex, vUV + _TapOffset2.xy) + texture(_MainTex, vUV + _TapOffset3.xy);
  fragColor = vec4(s.rgb * _Color.a, 1.0);
}
