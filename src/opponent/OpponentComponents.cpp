/*
 * Ties each opponent component class to the name under which content refers to it, then adds the
 * flag pictures and the content checks. A new opponent component needs its own line here, and
 * changing a string breaks content that still uses the old name.
 */
#include "opponent/OpponentComponents.h"

#include "opponent/FlagPictures.h"
#include "opponent/NameGenerator.h"
#include "opponent/OpponentAnimation.h"
#include "opponent/OpponentCollisionController.h"
#include "opponent/OpponentController.h"
#include "opponent/OpponentInfoSetter.h"
#include "opponent/OpponentPace.h"
#include "opponent/OpponentRandomizer.h"
#include "opponent/OpponentRoadHandler.h"
#include "opponent/OpponentRoadVisualizer.h"
#include "opponent/OpponentSkateTrails.h"
#include "opponent/OutfitPart.h"
#include "opponent/PlayerInfoController.h"
#include "platform/core/ComponentRegistry.h"
#include "track/ContentValidator.h"

void RegisterOpponentComponents(Engine::ComponentRegistry& registry) {
    registry.Register<OpponentRoadHandler>("OpponentRoadHandler");
    registry.Register<OpponentRoadVisualizer>("OpponentRoadVisualizer");
    registry.Register<OpponentController>("OpponentController");
    registry.Register<OpponentCollisionController>("OpponentCollisionController");
    registry.Register<OpponentAnimation>("OpponentAnimation");
    registry.Register<OpponentSkateTrails>("OpponentSkateTrails");
    registry.Register<NameGenerator>("NameGenerator");
    registry.Register<OpponentRandomizer>("OpponentRandomizer");
    registry.Register<OutfitPart>("OutfitPart");
    registry.Register<OpponentInfoSetter>("OpponentInfoSetter");
    registry.Register<PlayerInfoController>("PlayerInfoController");
    registry.Register<OpponentPace>("OpponentPace");
    // The flag pictures are added once however often this runs, as Register ignores a second call.
    FlagPictures::Register();
    // Only the road and the pace have content checks added here; the pace's are in
    // OpponentPace::Validate.
    ContentValidator::Add<OpponentRoadHandler>();
    ContentValidator::Add<OpponentPace>();
}
