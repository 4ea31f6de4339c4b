// Blends _Overlay over the picture by _Intensity. Pass 0: overlay blend. Pass 1: multiply.
// Pass 2: screen. Pass 3: add. Pass 4: alpha over.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _Overlay;
uniform float _Intensity;
vec4 Base(vec2 uv) { return texture(_MainTex, uv); }
vec4 Over(vec2 uv) { return texture(_Overlay, uv); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 b = Base(vUV), o = Over(vUV);
  vec3 lo = 2.0 * b.rgb * o.rgb, hi = 1.0 - 2.0 * (1.0 - b.rgb) * (1.0 - o.rgb);
  vec3 blend = mix(lo, hi, step(0.5, b.rgb));
  fragColor = vec4(mix(b.rgb, blend, _Intensity), b.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 b = Base(vUV);
  fragColor = vec4(mix(b.rgb, b.rgb * Over(vUV).rgb, _Intensity), b.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 b = Base(vUV);
  fragColor = vec4(1.0 - (1.0 - b.rgb) * (1.0 - Over(vUV).rgb * _Intensity), b.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 b = Base(vUV);
  fragColor = vec4(b.rgb + Over(vUV).rgb * _Intensity, b.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 b = Base(vUV), o = Over(vUV);
  fragColor = vec4(mix(b.rgb, o.rgb, o.a * _Intensity), b.a);
}
