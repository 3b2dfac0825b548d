#pragma once

#include "opponent/SharedArray.h"
#include "opponent/TextAsset.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <string>

namespace Engine {
class World;
}

// Fills the process-wide name and flag tables for its level when it starts: the name list split
// on newlines and shuffled becomes NameDatabase's table, the flag sprites shuffled in place
// become FlagDatabase's. Splitting keeps every entry as the text has it: a carriage return stays
// part of its name, and text ending in a newline gives an empty last name.
//
// The racer labels draw from the tables in their own start, so they must see this level's
// tables: each label asks the scene's generator to fill them first (FillTablesOf), and the
// generator's own start then finds the work done. One generator per level scene.
class NameGenerator : public Engine::Component {
public:
    SharedArray<std::string> flagsArray; // sprite names; shared with FlagDatabase once started
    TextAsset namesListTextAsset;        // one name per line
    SharedArray<std::string> namesArray; // shared with NameDatabase once started

    static void Describe(Engine::FieldList<NameGenerator>& f) {
        f.Add("flagsArray", &NameGenerator::flagsArray)
            .Add("namesListTextAsset", &NameGenerator::namesListTextAsset);
    }

    void Start() override;

    // Runs the start work of the world's active generator now, unless it has run; a world without
    // one keeps the tables as they are.
    static void FillTablesOf(Engine::World& world);

private:
    void FillTables();

    bool filled_ = false;
};
