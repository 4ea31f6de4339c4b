// One directional light and the ambient colour over a texture tinted by _Color. With SPECULAR
// a soft highlight follows the viewer.
#lod 200
#fallback unlit_texture
#keywords SPECULAR
#instancing
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float _Gloss;
#pass
#vertex
#ifdef INSTANCED
in mat4 aInstanceModel;
#define MODEL aInstanceModel
#else
#define MODEL uModel
#endif
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
void main() {
  vec4 world = MODEL * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(MODEL) * aNormal;
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * world;
}
#fragment
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uLightDirection), 0.0);
  vec4 albedo = texture(_MainTex, vUV) * _Color;
  vec3 light = uAmbient + uLightColor * diffuse;
  vec3 color = albedo.rgb * light;
#ifdef SPECULAR
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 h = normalize(uLightDirection + v);
  float power = mix(8.0, 96.0, clamp(_Gloss, 0.0, 1.0));
  color += uLightColor * pow(max(dot(n, h), 0.0), power) * 0.5 * step(0.0, diffuse);
#endif
  fragColor = vec4(color, albedo.a);
}
