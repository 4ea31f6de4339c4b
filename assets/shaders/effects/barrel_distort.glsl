// Barrel distortion: each pixel reads the picture farther out the farther it lies from the
// centre, so the picture bulges: its rim is drawn in toward the middle and straight lines bow.
// _Strength is (x, y, x, y) of the bend; what falls outside the picture is black.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _Strength;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 r = (vUV - 0.5) * 2.0;
  // The bend along each axis is k = 16 * strength. Pulling in harder than k = -1/6 would fold
  // the corners (where dot(r, r) is 2) back over the picture, so it stops there: the strongest
  // pull that still reads the picture in order.
  vec2 k = max(_Strength.xy * 16.0, vec2(-1.0 / 6.0));
  vec2 bent = r * (1.0 + k * dot(r, r));
  vec2 uv = bent * 0.5 + 0.5;
  float inside = step(abs(bent.x), 1.0) * step(abs(bent.y), 1.0);
  fragColor = texture(_MainTex, uv) * inside;
}
