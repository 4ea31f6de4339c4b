// Bokeh: one sprite per low-resolution pixel (the meshes of the sprite builders), grown into
// a bright disc where the pixel is bright and out of focus, added onto the target. _MainTex is
// the low-resolution picture with its blur amount in alpha; _BokehParams: x size in view
// heights, y intensity, z contrast threshold, w luminance threshold.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _BokehParams;
#pass
#zwrite off
#ztest always
#cull off
#blend additive
#vertex
in vec3 aPosition;
in vec2 aUV;
in vec2 aUV2;
out vec2 vCorner;
out vec3 vColor;
void main() {
  vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
  vec4 c = textureLod(_MainTex, aUV2 + texel * 0.5, 0.0);
  vec4 around = (textureLod(_MainTex, aUV2 + texel * vec2(2.5, 0.5), 0.0) + textureLod(_MainTex, aUV2 - texel * vec2(1.5, -0.5), 0.0)) * 0.5;
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  float contrast = lum - dot(around.rgb, vec3(0.299, 0.587, 0.114));
  float on = step(_BokehParams.w, lum) * step(_BokehParams.z, contrast) * step(0.2, c.a);
  float size = _BokehParams.x * c.a * on * 0.05;
  vCorner = aUV * 2.0 - 1.0;
  // The light above the threshold, spread over the disc: a wide disc is dimmer, as it is in a lens.
  float pixels = size * float(textureSize(_MainTex, 0).y);
  vColor = c.rgb * (max(lum - _BokehParams.w, 0.0) / max(lum, 1e-4)) * _BokehParams.y * 4.0 / max(1.0, pixels * pixels);
  vec2 pixel = (aUV2 + texel * 0.5) * 2.0 - 1.0;
  gl_Position = vec4(pixel + vCorner * vec2(size * float(textureSize(_MainTex, 0).y) / float(textureSize(_MainTex, 0).x), size), 0.0, 1.0);
}
#fragment
in vec2 vCorner;
in vec3 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float disc = smoothstep(1.0, 0.8, r) * (0.75 + 0.25 * smoothstep(0.6, 0.95, r));  // a brighter rim
  fragColor = vec4(vColor * disc, 1.0);
}
