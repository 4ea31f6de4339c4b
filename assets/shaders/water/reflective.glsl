// Water that mirrors the scene above it and shows the scene below it through the surface, mixed
// by the angle of view, with a sun glint. WATER_SIMPLE draws only its colours; WATER_REFLECTIVE
// adds the mirrored picture; WATER_REFRACTIVE also the picture beneath. Both pictures are drawn
// from the viewing camera, so a point of the surface reads them where it lies on the screen.
#lod 200
#tag WaterMode Refractive
#keywords WATER_SIMPLE WATER_REFLECTIVE WATER_REFRACTIVE
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform mat4 _WaveMatrix;
uniform mat4 _WaveMatrix2;
uniform sampler2D _ReflectionTex;
uniform sampler2D _RefractionTex;
uniform float _ReflDistort;   // screen uv moved per unit of wave slope
uniform float _RefrDistort;
uniform float _WaveStrength;  // slope of the waves
uniform vec4 _Color;          // the water's own colour, seen straight down
uniform vec4 _HorizonColor;   // seen at a grazing angle, without a reflection
uniform vec4 _RefrColor;      // tint of what is seen through the water
uniform float _Shininess;
#pass
#vertex
in vec3 aPosition;
in vec2 aUV;
out vec3 vWorld;
out vec4 vClip;
out vec2 vWave;
out vec2 vWave2;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vWave = (_WaveMatrix * vec4(aUV, 0.0, 1.0)).xy;
  vWave2 = (_WaveMatrix2 * vec4(aUV, 0.0, 1.0)).xy;
  vClip = uViewProjection * world;
  gl_Position = vClip;
}
#fragment
#include water_waves
in vec3 vWorld;
in vec4 vClip;
in vec2 vWave;
in vec2 vWave2;
out vec4 fragColor;
void main() {
  vec3 up = normalize(mat3(uModel) * vec3(0.0, 1.0, 0.0));
  vec3 n = waveNormal(vWave, vWave2, _WaveStrength);
  // The waves are in the surface's own frame; a surface that is not level tilts them along.
  if (up.y < 0.999) n = normalize(n + (up - vec3(0.0, 1.0, 0.0)));
  vec3 v = normalize(uCameraPosition - vWorld);
  float facing = clamp(dot(v, n), 0.0, 1.0);
  float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
  vec2 screen = vClip.xy / vClip.w * 0.5 + 0.5;
  vec3 color;
#if defined(WATER_REFRACTIVE)
  vec3 refl = texture(_ReflectionTex, screen + n.xz * _ReflDistort).rgb;
  vec3 refr = texture(_RefractionTex, screen - n.xz * _RefrDistort).rgb * _RefrColor.rgb;
  color = mix(refr, refl, clamp(fresnel + 0.25, 0.0, 1.0));
#elif defined(WATER_REFLECTIVE)
  vec3 refl = texture(_ReflectionTex, screen + n.xz * _ReflDistort).rgb;
  color = mix(_Color.rgb, refl, clamp(fresnel + 0.45, 0.0, 1.0));
#else
  color = mix(_Color.rgb * (uAmbient + uLightColor * max(uLightDirection.y, 0.0)), _HorizonColor.rgb, fresnel);
#endif
  vec3 h = normalize(uLightDirection + v);
  color += uLightColor * pow(max(dot(n, h), 0.0), _Shininess) * 0.8;
  fragColor = vec4(color, 1.0);
}
