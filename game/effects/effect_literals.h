/*
 * Holds the fixed parts of the messages as constants; a prefix, infix and suffix are joined in
 * that order with the names between them, while the last four texts are whole messages.
 */
#pragma once
// The log texts of the camera image effects, one text per role, each built around the names of
// the effect and shader it speaks of.
namespace game::effect_literals {

// The spaces at the inner ends separate the text from the inserted name, so they must stay.
inline constexpr const char* overrideWarningPrefix = "Image effect ";
inline constexpr const char* overrideWarningSuffix = " does not check its own resources: it runs as it is";
inline constexpr const char* autoDisableWarningPrefix = "Image effect ";
inline constexpr const char* autoDisableWarningSuffix = " is turned off: this device cannot run it";
inline constexpr const char* legacyShaderNoticePrefix = "Shader ";
inline constexpr const char* legacyShaderNoticeInfix = " of image effect ";
inline constexpr const char* legacyShaderNoticeSuffix = " is checked the old way; it is not used";
// Goes with the infix and suffix below: "No shader set on image effect A: its field b names no
// shader".
inline constexpr const char* missingShaderMessage = "No shader set on image effect ";
inline constexpr const char* missingShaderFieldInfix = ": its field ";
inline constexpr const char* missingShaderFieldSuffix = " names no shader";
inline constexpr const char* unsupportedShaderErrorPrefix = "Shader ";
inline constexpr const char* unsupportedShaderErrorInfix = " of image effect ";
inline constexpr const char* unsupportedShaderErrorSuffix = " does not run on this device: the effect is turned off";
inline constexpr const char* helperMisuseMessage =
    "ScreenEffectHelpers only holds drawing helpers for image effects; as an effect it does nothing";
inline constexpr const char* blurQualityWarning = "ScatterDepthOfFieldEffect: blurQuality must be 0, 1 or 2; using 0";
// The limits are written out in these texts, so they must change together with the checks they
// describe. The range 0 to 6 is also the one the gallery steps through.
inline constexpr const char* badMappingError = "ToneMapEffect: mapping must be 0 to 6; the image is copied";
inline constexpr const char* luminanceSizeError =
    "ToneMapEffect: luminanceSize must be at least 2 for the adaptive mappings; the image is copied";

}  // namespace game::effect_literals
