// GUI boxes, buttons and pictures: texture times the vertex colour, in pixels from the top-left.
#lod 100
#queue overlay
#common
uniform mat4 uProjection;
uniform sampler2D _MainTex;
#pass
#blend alpha
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
#fragment
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
