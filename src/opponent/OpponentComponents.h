#pragma once

namespace Engine {
class ComponentRegistry;
}

// The opponent's content types under their class names: its road and AI, its controller and
// companions, the racer labels, the outfit and the name generator. Also paints the flag pictures
// into the picture library, so content can name them as sprites.
void RegisterOpponentComponents(Engine::ComponentRegistry& registry);
