// Soft round sprites added over the scene; the vertex colour carries the colour over life.
#lod 100
#queue transparent
#common
uniform mat4 uMVP;
uniform sampler2D _MainTex;
uniform vec4 _Color;
#pass
#blend additive
#zwrite off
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
  gl_Position = uMVP * vec4(aPosition, 1.0);
}
#fragment
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vUV - vec2(0.5)) * 2.0;
  float soft = clamp(1.0 - r, 0.0, 1.0);
  fragColor = texture(_MainTex, vUV) * _Color * vColor * vec4(1.0, 1.0, 1.0, soft * soft);
}
