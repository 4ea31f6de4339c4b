// The sky: a gradient from below the horizon through it to the top, by view direction. Drawn
// at the far plane after opaque geometry, so the depth test leaves covered pixels alone. The
// view ray is made at the corners: from the near to the far plane it is linear across the
// screen, so each pixel only normalises it and takes one power.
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
out vec3 vRay;
void main() {
  vec4 a = uInverseViewProjection * vec4(aPosition.xy, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(aPosition.xy, 1.0, 1.0);
  vRay = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
#fragment
in vec3 vRay;
out vec4 fragColor;
void main() {
  float y = normalize(vRay).y;
  bool above = y >= 0.0;
  float t = pow(min(abs(y), 1.0), above ? 0.6 : 0.4);
  fragColor = mix(_SkyHorizon, above ? _SkyTop : _SkyBottom, t);
}
