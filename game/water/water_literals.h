#pragma once
// The texts of the water and filter components: shader property names, keywords, tags and the
// names given to the objects they make. One text per role; the shaders in assets/shaders/water
// and assets/shaders/filters use the same names.
namespace game::literals {

// Reflective water: material properties.
inline constexpr const char* waveSpeedProperty = "_WaveSpeed";
inline constexpr const char* waveScaleProperty = "_WaveScale";
inline constexpr const char* waveOffsetProperty = "_WaveOffset";
inline constexpr const char* waveScale4Property = "_WaveScale4";
inline constexpr const char* waveMatrixProperty = "_WaveMatrix";
inline constexpr const char* waveMatrix2Property = "_WaveMatrix2";
inline constexpr const char* reflectionTextureProperty = "_ReflectionTex";
inline constexpr const char* refractionTextureProperty = "_RefractionTex";
// The shader tag that says how much a water shader can show, and its two values.
inline constexpr const char* waterModeTag = "WaterMode";
inline constexpr const char* waterModeRefractive = "Refractive";
inline constexpr const char* waterModeReflective = "Reflective";
// The global keywords of the three modes.
inline constexpr const char* waterSimpleKeyword = "WATER_SIMPLE";
inline constexpr const char* waterReflectiveKeyword = "WATER_REFLECTIVE";
inline constexpr const char* waterRefractiveKeyword = "WATER_REFRACTIVE";
// Helper targets and cameras: prefix + the water's instance id (+ infix + the camera's id).
inline constexpr const char* reflectionTexturePrefix = "__WaterReflection";
inline constexpr const char* refractionTexturePrefix = "__WaterRefraction";
inline constexpr const char* reflectionCameraPrefix = "Water Reflection Camera id";
inline constexpr const char* refractionCameraPrefix = "Water Refraction Camera id";
inline constexpr const char* helperCameraInfix = " for ";

// Planar-reflection water.
inline constexpr const char* planarReflectionProperty = "_ReflectionTex";
inline constexpr const char* lightDirectionProperty = "_WorldLightDir";
inline constexpr const char* displacementOnKeyword = "WATER_VERTEX_DISPLACEMENT_ON";
inline constexpr const char* displacementOffKeyword = "WATER_VERTEX_DISPLACEMENT_OFF";
inline constexpr const char* planarReflectiveKeyword = "WATER_PLANAR_REFLECTIVE";
inline constexpr const char* planarSimpleKeyword = "WATER_PLANAR_SIMPLE";
inline constexpr const char* edgeBlendOnKeyword = "WATER_EDGEBLEND_ON";
inline constexpr const char* edgeBlendOffKeyword = "WATER_EDGEBLEND_OFF";
// The engine numbers its layers; 4 is the water layer, never seen in a reflection.
inline constexpr int waterLayer = 4;
inline constexpr const char* reflectionCameraInfix = "ReflectionCamera";

// Filters.
inline constexpr const char* missingDownsampleShaderMessage = "GlowFilter: no downsample shader, the glow is off";
inline constexpr const char* missingNoiseShaderMessage = "FilmGrainFilter: a noise shader is missing, the grain is off";

}  // namespace game::literals
