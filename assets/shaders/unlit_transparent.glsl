// A texture tinted by the material's colour, unlit, laid over what is already drawn by its alpha.
#lod 100
#queue transparent
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
#pass
#blend alpha
#zwrite off
#vertex
in vec3 aPosition;
in vec2 aUV;
out vec2 vUV;
void main() {
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * _Color; }
