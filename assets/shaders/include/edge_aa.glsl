// Shared steps of the edge antialiasing shaders: a blend of a pixel with its
// neighbours across and along an edge where the local contrast is high enough.
#include color

// minContrast: contrast always ignored; relContrast: fraction of the brightest neighbour below
// which the contrast is ignored; reach: texels sampled along the edge.
vec4 EdgeBlend(sampler2D t, vec2 uv, float minContrast, float relContrast, float reach) {
  vec2 px = 1.0 / vec2(textureSize(t, 0));
  vec4 c = texture(t, uv);
  float lc = Luma(c.rgb);
  float ln = Luma(texture(t, uv + vec2(0.0, px.y)).rgb), ls = Luma(texture(t, uv - vec2(0.0, px.y)).rgb);
  float le = Luma(texture(t, uv + vec2(px.x, 0.0)).rgb), lw = Luma(texture(t, uv - vec2(px.x, 0.0)).rgb);
  float hi = max(lc, max(max(ln, ls), max(le, lw))), lo = min(lc, min(min(ln, ls), min(le, lw)));
  float contrast = hi - lo;
  if (contrast < max(minContrast, hi * relContrast)) return c;
  vec2 grad = vec2(le - lw, ln - ls);
  vec2 across = normalize(grad + vec2(1e-5)) * px * 0.5;
  vec2 along = vec2(-across.y, across.x) * 2.0 * reach;
  vec4 a = (texture(t, uv + across) + texture(t, uv - across)) * 0.5;
  vec4 b = (texture(t, uv + along) + texture(t, uv - along)) * 0.5;
  float w = clamp(contrast * 1.5, 0.0, 1.0);
  return mix(c, (a + b) * 0.5, w);
}
