/*
 * Entry point of the rimeway-edit command line: it declares the subcommands with their options,
 * parses the arguments, then hands over to the command that was named. Parsing fills the local
 * variables bound to the options, and the run functions take their values from those. The result
 * of the chosen command becomes the exit code of the process, and usage errors return 2.
 */
#include "CookCommand.h"
#include "DresserTools.h"
#include "EditCommands.h"
#include "app/GameComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Printable.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    Engine::PrintableErrors printable;
    CLI::App app("Rimeway's level authoring: lays out and checks the content of scene files.\n"
                 "Templates are read from $RIMEWAY_CONTENT_DIR, else the source tree's content folder.",
                 "rimeway-edit");
    app.set_version_flag("--version", "rimeway-edit " RIMEWAY_VERSION);
    // Exactly one subcommand must be given, which the last return of this function relies on.
    app.require_subcommand(1);

    std::string placeScene;
    uint64_t seed = 1;
    CLI::App* place = app.add_subcommand(
        "place-obstacles", "lay out a course of obstacles, coin stacks and the ending platform under the "
                           "scene's level generator, and save it in the file");
    place->add_option("SCENE", placeScene, "the scene file")->required();
    place->add_option("--seed", seed, "seed of the random generator (default 1)")->option_text("S");

    std::string clearScene;
    CLI::App* clear =
        app.add_subcommand("clear", "remove the course under the scene's level generator, and save the file");
    clear->add_option("SCENE", clearScene, "the scene file")->required();

    std::vector<std::string> validateScenes;
    bool all = false;
    CLI::App* validate = app.add_subcommand(
        "validate", "check scenes against the content contracts; each breach is one line naming the object");
    // Not marked required, because --all can take its place; RunValidate rejects both or neither.
    validate->add_option("SCENE", validateScenes, "scene files");
    validate->add_flag("--all", all, "every scene of the build list");

    std::string cookDirectory;
    CLI::App* cook = app.add_subcommand(
        "cook", "write the compact form of every content JSON file, which the game reads while it is fresh");
    cook->add_option("DIR", cookDirectory, "the folder of the forms")->required();

    AddDresserTools(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Requests for help or the version arrive as exceptions too, with a success code; exit
        // prints their text and returns 0.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::cerr << "rimeway-edit: " << e.what() << " (see rimeway-edit --help)\n";
        return 2;
    }

    // Done after parsing, so help and usage errors return without it.
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    // A result of -1 means no dresser command was parsed, and control falls through to the others.
    if (int code = RunDresserTools(std::cout, std::cerr); code >= 0) return code;
    if (place->parsed()) return RunPlaceObstacles(placeScene, seed, std::cout, std::cerr);
    if (clear->parsed()) return RunClear(clearScene, std::cout, std::cerr);
    if (cook->parsed()) return RunCook(cookDirectory, std::cout, std::cerr);
    return RunValidate(validateScenes, all, std::cout, std::cerr);
}
