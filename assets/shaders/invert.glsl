// An image effect: pass 0 inverts the colours of _MainTex, pass 1 keeps only their brightness.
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
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(1.0 - c.rgb, c.a);
}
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
void main() {
  vec4 c = texture(_MainTex, vUV);
  float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(y, y, y, c.a);
}
