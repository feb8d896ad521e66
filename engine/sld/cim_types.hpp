#pragma once

#include <string_view>

namespace stylvane::sld {

// CIM symbol layer types that more than one writer matches.
inline constexpr std::string_view SOLID_STROKE = "CIMSolidStroke";
inline constexpr std::string_view SOLID_FILL = "CIMSolidFill";
inline constexpr std::string_view VECTOR_MARKER = "CIMVectorMarker";
inline constexpr std::string_view PICTURE_MARKER = "CIMPictureMarker";
inline constexpr std::string_view GLTF_MARKER = "CIMglTFMarker3D";
inline constexpr std::string_view CHARACTER_MARKER = "CIMCharacterMarker";
// The geometric effect that shifts a stroke sideways.
inline constexpr std::string_view OFFSET_EFFECT = "CIMGeometricEffectOffset";
// The geometric effect that dashes a stroke.
inline constexpr std::string_view DASH_EFFECT = "CIMGeometricEffectDashes";

}  // namespace stylvane::sld
