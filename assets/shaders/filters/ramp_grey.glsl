// Greys the picture, then colours the grey through the ramp texture, moved along by the offset.
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _RampTex;
uniform float _RampOffset;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float grey = clamp(Luma(c.rgb) + _RampOffset, 0.0, 1.0);
  fragColor = vec4(texture(_RampTex, vec2(grey, 0.5)).rgb, c.a);
}
