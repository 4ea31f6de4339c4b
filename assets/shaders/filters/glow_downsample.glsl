// What glows, at a quarter of the size: the bright part of each pixel, plus the share of the
// whole picture that the tint's alpha asks for, tinted.
#common
uniform sampler2D _MainTex;
uniform vec4 _Color;  // tint, alpha a quarter of the tint's
uniform vec4 _TapOffset0, _TapOffset1, _TapOffset2, _TapOffset3;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = 0.25 * (texture(_MainTex, vUV + _TapOffset0.xy) + texture(_MainTex, vUV + _TapOffset1.xy) +
                   texture(_MainTex, vUV + _TapOffset2.xy) + texture(_MainTex, vUV + _TapOffset3.xy));
  float bright = max(max(c.r, c.g), c.b);
  float glow = clamp((bright - 0.6) / 0.4, 0.0, 1.0) + 4.0 * _Color.a;
  fragColor = vec4(c.rgb * _Color.rgb * glow, 1.0);
}
