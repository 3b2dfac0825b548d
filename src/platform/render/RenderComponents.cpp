/*
 * Ties the drawing side's component types to the names content uses for them, in one pass over the
 * registry it is given.
 */
#include "platform/render/RenderComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"

namespace Engine {

// The names are written out as strings, so renaming a class leaves existing content readable as
// long as its string stays. Changing a string instead cuts off content that still uses the old
// name.
void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<CameraBrain>("CameraBrain");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<TextMesh3D>("TextMesh3D");
    registry.Register<SceneEnvironment>("SceneEnvironment");
}

} // namespace Engine
