// Half the size: each pixel the mean of the two by two (three where a side is odd) below it.
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  ivec2 size = textureSize(_MainTex, 0);
  ivec2 dst = ivec2(gl_FragCoord.xy);
  ivec2 outSize = max(size / 2, ivec2(1));
  ivec2 lo = dst * size / outSize;
  ivec2 hi = min((dst + 1) * size / outSize, size);
  vec4 sum = vec4(0.0);
  float n = 0.0;
  for (int y = lo.y; y < hi.y; ++y)
    for (int x = lo.x; x < hi.x; ++x) {
      sum += texelFetch(_MainTex, ivec2(x, y), 0);
      n += 1.0;
    }
  fragColor = sum / max(n, 1.0);
}
