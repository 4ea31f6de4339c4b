// Blur taps weighted by the circle of confusion kept in alpha: a sharp pixel (alpha 0) lends
// nothing to its blurred neighbours, so focused things do not bleed into the blur around them.
const vec2 kDiscTaps[12] = vec2[12](vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457),
                                    vec2(-0.203, 0.621), vec2(0.962, -0.195), vec2(0.473, -0.480),
                                    vec2(0.519, 0.767), vec2(0.185, -0.893), vec2(0.507, 0.064),
                                    vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));
vec4 DiscBlur(sampler2D t, vec2 uv, vec2 radius, int taps) {
  vec4 centre = texture(t, uv);
  vec3 sum = centre.rgb;
  float weight = 1.0;
  for (int i = 0; i < taps; ++i) {
    vec4 s = texture(t, uv + kDiscTaps[i] * radius * centre.a);
    float w = s.a;
    sum += s.rgb * w;
    weight += w;
  }
  return vec4(sum / weight, centre.a);
}
