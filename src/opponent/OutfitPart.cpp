/*
 * Switches on each piece that still exists, skipping empty references.
 */
#include "opponent/OutfitPart.h"

#include "platform/core/Object.h"

void OutfitPart::OnEnable() {
    for (const auto& piece : pieces)
        if (Engine::Object* o = piece.Get()) o->SetActive(true);
}
