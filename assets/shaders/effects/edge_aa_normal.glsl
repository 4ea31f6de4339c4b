// Edge antialiasing along the edge's normal: the luminance gradient gives a direction across
// the edge and the pixel is averaged with taps along it, weighted by the edge's strength.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 px = 1.0 / vec2(textureSize(_MainTex, 0));
  float tl = Luma(texture(_MainTex, vUV + vec2(-px.x, px.y)).rgb), tr = Luma(texture(_MainTex, vUV + px).rgb);
  float bl = Luma(texture(_MainTex, vUV - px).rgb), br = Luma(texture(_MainTex, vUV + vec2(px.x, -px.y)).rgb);
  vec2 n = vec2((tr + br) - (tl + bl), (tl + tr) - (bl + br));
  float strength = clamp(length(n), 0.0, 1.0);
  vec2 d = normalize(n + vec2(1e-5)) * px * 0.75;
  vec4 c = texture(_MainTex, vUV);
  vec4 s = (texture(_MainTex, vUV + d) + texture(_MainTex, vUV - d) + c * 2.0) * 0.25;
  fragColor = mix(c, s, strength);
}
