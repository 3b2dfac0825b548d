/*
 * Ties the names that content uses to the track's component types, and hands the content checks to
 * ContentValidator. The two calls are separate: `registry` receives the name and type, while the
 * checks go to the validator itself and not through `registry`. A type that appears only in a
 * Register call gets no check of its own here.
 */
#include "track/TrackComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "track/CoinStack.h"
#include "track/Collectible.h"
#include "track/ContentValidator.h"
#include "track/EndPlatform.h"
#include "track/EndPoint.h"
#include "track/EndingMultiplier.h"
#include "track/FinishLine.h"
#include "track/FlameControl.h"
#include "track/InteractableGenerator.h"
#include "track/LevelGenerator.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"
#include "track/PlayerCollisionController.h"
#include "track/RangeViewer.h"
#include "track/Rotator.h"
#include "track/ScaleUp.h"
#include "track/SmokeControl.h"
#include "track/WreckingBallMovement.h"

// A new component needs a Register call here under the exact name its content uses. If it has a
// Validate, give it an Add call too, as its neighbours have.
void RegisterTrackComponents(Engine::ComponentRegistry& registry) {
    registry.Register<LevelGenerator>("LevelGenerator");
    ContentValidator::Add<LevelGenerator>();
    registry.Register<ObstacleParent>("ObstacleParent");
    registry.Register<CoinStack>("CoinStack");
    // Obstacle's base class: it is given a check but no name here.
    ContentValidator::Add<Interactable>();
    registry.Register<Obstacle>("Obstacle");
    ContentValidator::Add<Obstacle>();
    registry.Register<Collectible>("Collectible");
    ContentValidator::Add<Collectible>();
    registry.Register<EndPoint>("EndPoint");
    registry.Register<FinishLine>("FinishLine");
    ContentValidator::Add<FinishLine>();
    registry.Register<EndPlatform>("EndPlatform");
    ContentValidator::Add<EndPlatform>();
    registry.Register<PlayerCollisionController>("PlayerCollisionController");
    registry.Register<EndingMultiplier>("EndingMultiplier");
    ContentValidator::Add<EndingMultiplier>();
    registry.Register<WreckingBallMovement>("WreckingBallMovement");
    ContentValidator::Add<WreckingBallMovement>();
    // The name leaves out the Utilities namespace, so content writes plain "Rotator".
    registry.Register<Utilities::Rotator>("Rotator");
    registry.Register<FlameControl>("FlameControl");
    registry.Register<SmokeControl>("SmokeControl");
    registry.Register<Utilities::ScaleUp>("ScaleUp");
    registry.Register<Utilities::RangeViewer>("RangeViewer");
    ContentValidator::Add<Utilities::RangeViewer>();
    registry.Register<InteractableGenerator>("InteractableGenerator");
}
