// The adapted brightness eased from last frame's toward this frame's mean, kept within limits.
#common
uniform sampler2D _MainTex;  // last frame's adapted brightness
uniform sampler2D _CurTex;   // this frame's mean brightness, 1 x 1
uniform vec4 _AdaptParams;   // share of the way, lower limit, upper limit
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float previous = texture(_MainTex, vec2(0.5)).r;
  float current = texture(_CurTex, vec2(0.5)).r;
  float a = clamp(mix(previous, current, _AdaptParams.x), _AdaptParams.y, _AdaptParams.z);
  fragColor = vec4(a, a, a, 1.0);
}
