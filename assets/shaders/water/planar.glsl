// Tiled water fed by the planar reflector: the mirrored picture distorted by small waves, mixed
// with the water's colour by the angle of view, a glint of the light whose direction the light
// component hands over, and, where the shore is near, a fade into what lies under it (from the
// camera's depth picture). WATER_VERTEX_DISPLACEMENT_ON moves the vertices in rolling waves.
#lod 300
#fallback water/simple
#queue transparent
#keywords WATER_PLANAR_REFLECTIVE WATER_EDGEBLEND_ON WATER_VERTEX_DISPLACEMENT_ON
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uProjection;
uniform vec3 uCameraPosition;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uTime;
uniform vec4 uScreenParams;
uniform sampler2D _ReflectionTex;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _WorldLightDir;   // the way the light shines
uniform vec4 _Color;           // the water's own colour
uniform vec4 _WaveSpeed;       // two wave layers' drift in world units per second
uniform float _WaveScale;      // waves per world unit
uniform float _WaveStrength;
uniform float _ReflDistort;
uniform float _Shininess;
uniform float _InvFade;        // 1 / the depth in world units over which the shore fades in
uniform vec4 _Displacement;    // amplitude, wavelength, speed, steepness of the rolling waves
#pass
#blend alpha
#zwrite off
#vertex
in vec3 aPosition;
out vec3 vWorld;
out vec4 vClip;
out vec3 vNormal;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = vec3(0.0, 1.0, 0.0);
#ifdef WATER_VERTEX_DISPLACEMENT_ON
  // Three rolling waves in different directions; the normal follows their slopes.
  const vec2 dirs[3] = vec2[3](vec2(1.0, 0.2), vec2(-0.5, 1.0), vec2(0.7, -0.8));
  float k = 6.2831853 / max(_Displacement.y, 0.01);
  vec2 slope = vec2(0.0);
  float lift = 0.0;
  for (int i = 0; i < 3; ++i) {
    vec2 d = normalize(dirs[i]);
    float a = _Displacement.x / float(i + 1);
    float f = k * float(i + 1) * 0.7;
    float phase = f * dot(d, world.xz) + uTime * _Displacement.z * float(i + 1);
    lift += a * sin(phase);
    slope += a * f * cos(phase) * d;
  }
  world.y += lift;
  normal = normalize(vec3(-slope.x * _Displacement.w, 1.0, -slope.y * _Displacement.w));
#endif
  vWorld = world.xyz;
  vNormal = normal;
  vClip = uViewProjection * world;
  gl_Position = vClip;
}
#fragment
#include water_waves
in vec3 vWorld;
in vec4 vClip;
in vec3 vNormal;
out vec4 fragColor;
void main() {
  vec2 a = vWorld.xz * _WaveScale + _WaveSpeed.xy * uTime;
  vec2 b = vWorld.xz * _WaveScale * 1.7 + _WaveSpeed.zw * uTime;
  vec3 n = normalize(vNormal + waveNormal(a, b, _WaveStrength) - vec3(0.0, 1.0, 0.0));
  vec3 v = normalize(uCameraPosition - vWorld);
  float fresnel = 0.1 + 0.9 * pow(1.0 - clamp(dot(v, n), 0.0, 1.0), 4.0);
  vec2 screen = vClip.xy / vClip.w * 0.5 + 0.5;
  vec3 base = _Color.rgb * (uAmbient + uLightColor * 0.6);
#ifdef WATER_PLANAR_REFLECTIVE
  vec3 refl = texture(_ReflectionTex, screen + n.xz * _ReflDistort).rgb;
  vec3 color = mix(base, refl, clamp(fresnel + 0.35, 0.0, 1.0));
#else
  vec3 color = mix(base, vec3(0.75, 0.82, 0.9), fresnel);
#endif
  vec3 toLight = -normalize(_WorldLightDir.xyz + vec3(0.0, 1e-4, 0.0));
  color += uLightColor * pow(max(dot(n, normalize(toLight + v)), 0.0), _Shininess);
  float alpha = 1.0;
#ifdef WATER_EDGEBLEND_ON
  // Eye depths of the scene behind this pixel and of the water itself.
  float sceneZ = texture(_CameraDepthTexture, gl_FragCoord.xy * uScreenParams.zw).r * 2.0 - 1.0;
  float sceneEye = uProjection[3][2] / (sceneZ + uProjection[2][2]);
  float waterEye = uProjection[3][2] / ((gl_FragCoord.z * 2.0 - 1.0) + uProjection[2][2]);
  alpha = clamp((sceneEye - waterEye) * _InvFade, 0.0, 1.0);
#endif
  fragColor = vec4(color, alpha * _Color.a);
}
