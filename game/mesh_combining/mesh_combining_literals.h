#pragma once
// The texts of the mesh-combining components: the names given to what they make and the type
// they look for.
namespace game::literals {

inline constexpr const char* combinedObjectName = "Combined Mesh";
inline constexpr const char* combinedMeshName = "Combined Mesh";
inline constexpr const char* meshRendererTypeName = "MeshRenderer";

}  // namespace game::literals
