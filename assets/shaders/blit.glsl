// Copies _MainTex over the whole target.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
