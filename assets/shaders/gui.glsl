// GUI boxes, buttons, pictures and text, in pixels from the top-left. A picture is its texture
// times the vertex colour; with TEXT the texture is a glyph atlas whose alpha gives coverage and
// the vertex colour gives the colour.
#lod 100
#queue overlay
#keywords TEXT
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
void main() {
#ifdef TEXT
  fragColor = vec4(vColor.rgb, vColor.a * texture(_MainTex, vUV).a);
#else
  fragColor = texture(_MainTex, vUV) * vColor;
#endif
}
