// The sky: a gradient from below the horizon through it to the top, by view direction. Drawn
// at the far plane after opaque geometry, so the depth test leaves covered pixels alone.
#lod 100
#common
uniform mat4 uInverseViewProjection;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyBottom;
#pass
#zwrite off
#ztest lequal
#cull off
#vertex
in vec3 aPosition;
out vec2 vNdc;
void main() {
  vNdc = aPosition.xy;
  gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
#fragment
in vec2 vNdc;
out vec4 fragColor;
void main() {
  vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec4 up = mix(_SkyHorizon, _SkyTop, pow(clamp(y, 0.0, 1.0), 0.6));
  vec4 down = mix(_SkyHorizon, _SkyBottom, pow(clamp(-y, 0.0, 1.0), 0.4));
  fragColor = y >= 0.0 ? up : down;
}
