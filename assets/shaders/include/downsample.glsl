// A 2x2 downsample by four bilinear taps half a texel of the source out from uv: drawn into a
// target of half the size, each tap falls on the middle of a 2x2 block.
#ifndef DOWNSAMPLE_GLSL
#define DOWNSAMPLE_GLSL 1
// The mean of the four taps.
vec4 Downsample(sampler2D tex, vec2 uv) {
  vec2 t = 0.5 / vec2(textureSize(tex, 0));
  return (texture(tex, uv + vec2(t.x, t.y)) + texture(tex, uv + vec2(-t.x, t.y)) + texture(tex, uv + vec2(t.x, -t.y)) +
          texture(tex, uv + vec2(-t.x, -t.y))) * 0.25;
}
// The mean colour, with the largest alpha of the four, so a thin amount kept in alpha survives.
vec4 DownsampleKeepingAlpha(sampler2D tex, vec2 uv) {
  vec2 t = 0.5 / vec2(textureSize(tex, 0));
  vec4 a = texture(tex, uv + t), b = texture(tex, uv - t);
  vec4 c = texture(tex, uv + vec2(t.x, -t.y)), d = texture(tex, uv + vec2(-t.x, t.y));
  return vec4((a.rgb + b.rgb + c.rgb + d.rgb) * 0.25, max(max(a.a, b.a), max(c.a, d.a)));
}
// A 4x4 downsample in one pass, for a target of a quarter of the size: four bilinear taps a
// whole texel out from uv each fall on the middle of a 2x2 block, so the mean equals two 2x2
// downsamples in turn.
vec4 Downsample4x4(sampler2D tex, vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex, 0));
  return (texture(tex, uv + vec2(t.x, t.y)) + texture(tex, uv + vec2(-t.x, t.y)) + texture(tex, uv + vec2(t.x, -t.y)) +
          texture(tex, uv + vec2(-t.x, -t.y))) * 0.25;
}
#endif
