// Screen images: a texture tinted by _Color, in pixels from the bottom-left.
#lod 100
#queue overlay
#common
uniform mat4 uProjection;
uniform sampler2D _MainTex;
uniform vec4 _Color;
#pass
#blend alpha
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * _Color; }
