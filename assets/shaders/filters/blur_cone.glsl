// The mean of the taps (four around each pixel): one step of a box blur or a downsample.
#common
uniform sampler2D _MainTex;
uniform vec4 _TapOffset0, _TapOffset1, _TapOffset2, _TapOffset3;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = 0.25 * (texture(_MainTex, vUV + _TapOffset0.xy) + texture(_MainTex, vUV + _TapOffset1.xy) +
                      texture(_MainTex, vUV + _TapOffset2.xy) + texture(_MainTex, vUV + _TapOffset3.xy));
}
