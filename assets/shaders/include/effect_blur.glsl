// A seven-tap Gaussian along _BlurOffsets (in uv, x and y): run once vertically and once
// horizontally for a separable blur.
uniform vec4 _BlurOffsets;
vec4 SeparableBlur(sampler2D tex, vec2 uv) {
  vec2 o = _BlurOffsets.xy;
  vec4 c = texture(tex, uv) * 0.2270270;
  c += (texture(tex, uv + o) + texture(tex, uv - o)) * 0.1945946;
  c += (texture(tex, uv + 2.0 * o) + texture(tex, uv - 2.0 * o)) * 0.1216216;
  c += (texture(tex, uv + 3.0 * o) + texture(tex, uv - 3.0 * o)) * 0.0540540;
  return c / 0.9675674;  // the weights' sum: a flat picture stays as it is
}
