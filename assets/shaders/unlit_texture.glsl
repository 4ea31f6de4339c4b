// A texture tinted by the material's colour, unlit.
#lod 100
#instancing
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
#pass
#vertex
#ifdef INSTANCED
in mat4 aInstanceModel;
#define MODEL aInstanceModel
#else
#define MODEL uModel
#endif
in vec3 aPosition;
in vec2 aUV;
out vec2 vUV;
void main() {
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * (MODEL * vec4(aPosition, 1.0));
}
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * _Color; }
