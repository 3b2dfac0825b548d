#pragma once

#include "platform/core/Component.h"

// A bare marker that track content may carry; it does nothing.
class InteractableGenerator : public Engine::Component {};
