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
// Rounds of that blur along one direction done at once: w holds the seven-tap weights,
// normalised, convolved with themselves once a round (w[0] the centre, then the taps each side).
vec4 RoundsBlur(sampler2D tex, vec2 uv, float w[13], int side) {
  vec4 c = texture(tex, uv) * w[0];
  for (int i = 1; i <= side; ++i) {
    vec2 o = _BlurOffsets.xy * float(i);
    c += (texture(tex, uv + o) + texture(tex, uv - o)) * w[i];
  }
  return c;
}
