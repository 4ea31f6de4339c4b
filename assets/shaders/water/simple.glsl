// Water without helper pictures: its colour by day light, brighter at grazing angles, with two
// scrolling wave layers laid out in the world's x and z and a sun glint.
#lod 100
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform mat4 _WaveMatrix;
uniform mat4 _WaveMatrix2;
uniform float _WaveStrength;
uniform vec4 _Color;
uniform vec4 _HorizonColor;
uniform float _Shininess;
#pass
#vertex
in vec3 aPosition;
out vec3 vWorld;
out vec2 vWave;
out vec2 vWave2;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vWave = (_WaveMatrix * vec4(world.xz, 0.0, 1.0)).xy;
  vWave2 = (_WaveMatrix2 * vec4(world.xz, 0.0, 1.0)).xy;
  gl_Position = uViewProjection * world;
}
#fragment
#include water_waves
in vec3 vWorld;
in vec2 vWave;
in vec2 vWave2;
out vec4 fragColor;
void main() {
  vec3 n = waveNormal(vWave, vWave2, _WaveStrength);
  vec3 v = normalize(uCameraPosition - vWorld);
  float fresnel = pow(1.0 - clamp(dot(v, n), 0.0, 1.0), 4.0);
  vec3 color = mix(_Color.rgb * (uAmbient + uLightColor * max(uLightDirection.y, 0.0)), _HorizonColor.rgb, fresnel);
  vec3 h = normalize(uLightDirection + v);
  color += uLightColor * pow(max(dot(n, h), 0.0), _Shininess) * 0.8;
  fragColor = vec4(color, 1.0);
}
