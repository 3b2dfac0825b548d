/*
 * Carries out the commands that lay out a course, remove it and check scenes against the content
 * rules. The two editing commands follow one path: open the scene into a world, find its single
 * generator, change the course in memory, then save through the generator's object. A failed step
 * returns 2 at once, so the save is reached only after a successful edit. Validation saves
 * nothing: it opens the files in turn and folds their results into one exit code.
 */
#include "EditCommands.h"

#include "SceneFile.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "track/ContentValidator.h"
#include "track/CourseContract.h"
#include "track/LevelGenerator.h"

#include <filesystem>
#include <ostream>

namespace {

// Counts the children of the generator's child at `index`. A generator with too few children gives
// 0, so callers can ask about a group that does not exist.
int ChildrenOf(const LevelGenerator& generator, int index) {
    const Engine::Transform& t = generator.transform();
    return index < t.childCount() ? t.GetChild(index)->childCount() : 0;
}

// The scene's one generator; null, with the reason on `err`, when it has none or several.
LevelGenerator* TheGenerator(SceneFile& file, std::ostream& err) {
    std::vector<LevelGenerator*> found;
    file.world().FindObjectsOfType(found, true);
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        err << file.path() << ": no LevelGenerator in the scene\n";
    } else {
        err << file.path() << ": " << found.size() << " LevelGenerators in the scene (";
        for (size_t i = 0; i < found.size(); ++i)
            err << (i ? ", " : "") << "'" << found[i]->object().Path() << "'";
        err << "); the commands work on one\n";
    }
    return nullptr;
}

} // namespace

int RunPlaceObstacles(const std::string& scene, uint64_t seed, std::ostream& out, std::ostream& err) {
    SceneFile file;
    std::string error;
    if (!file.Open(scene, error)) {
        err << error << "\n";
        return 2;
    }
    LevelGenerator* generator = TheGenerator(file, err);
    if (!generator) return 2;
    // Read before placing, which adds children itself and would make a fresh generator look as if
    // it had held a course.
    bool hadCourse = ChildrenOf(*generator, 0) > 0 || ChildrenOf(*generator, 1) > 0;
    // Seeded after loading, so the course depends on the seed alone and not on what the scene's
    // creation steps drew.
    file.world().random().Seed(seed);
    if (!generator->PlaceObstacles(error)) {
        err << scene << ": " << error << "\n";
        return 2;
    }
    if (!file.Save(generator->object(), error)) {
        err << error << "\n";
        return 2;
    }
    const Engine::Transform& t = generator->transform();
    // The stack figure is derived, not counted: 30 obstacles print as 60 stacks. The z is that of
    // the generator's last child, so the platform has to be the last one added.
    out << scene << ": placed " << generator->totalObstacleCount << " obstacles and "
        << generator->totalObstacleCount * 2 << " coin stacks, the ending platform at z "
        << t.GetChild(t.childCount() - 1)->position().z << "\n";
    if (hadCourse)
        err << scene
            << ": note: the generator held a course already, which stays; run clear first to replace it\n";
    return 0;
}

int RunClear(const std::string& scene, std::ostream& out, std::ostream& err) {
    SceneFile file;
    std::string error;
    if (!file.Open(scene, error)) {
        err << error << "\n";
        return 2;
    }
    LevelGenerator* generator = TheGenerator(file, err);
    if (!generator) return 2;
    // Counted before clearing, because the summary is printed once the children are gone.
    int obstacles = ChildrenOf(*generator, 0);
    int stacks = ChildrenOf(*generator, 1);
    // Children 0 and 1 hold the obstacles and the coin stacks, so a third child means there is a
    // platform.
    bool platform = generator->transform().childCount() > 2;
    if (!generator->ClearObstacles(error)) {
        err << scene << ": " << error << "\n";
        return 2;
    }
    if (!file.Save(generator->object(), error)) {
        err << error << "\n";
        return 2;
    }
    out << scene << ": removed " << obstacles << " obstacles, " << stacks << " coin stacks and "
        << (platform ? "the ending platform" : "no ending platform") << "\n";
    return 0;
}

int RunValidate(const std::vector<std::string>& scenes, bool all, std::ostream& out, std::ostream& err) {
    // The sides are equal in just the two bad cases: --all with files gives true == true, neither
    // gives false == false.
    if (all == !scenes.empty()) {
        err << "rimeway-edit validate: give scene files or --all, not both or neither\n";
        return 2;
    }
    std::vector<std::string> files = scenes;
    Engine::BuildList list;
    std::string listError;
    // Read even without --all, since levelOf needs it; a failure then only leaves the files
    // without a level.
    bool listed = Engine::SceneLoader::ReadBuildList(list, listError);
    if (all) {
        if (!listed) {
            err << listError << "\n";
            return 2;
        }
        files.clear();
        for (const std::string& path : list.paths)
            files.push_back(Engine::Content::PathOf(path));
    }
    // A level's place in the build, for the rules that ramp with it; files outside it have none.
    auto levelOf = [&](const std::string& file) {
        // Compared in canonical form, so two spellings of one file, such as a/../b.json and
        // b.json, still match.
        for (int index = 0; listed && index < list.sceneCount; ++index)
            if (std::filesystem::weakly_canonical(file) ==
                std::filesystem::weakly_canonical(Engine::Content::PathOf(list.paths[index])))
                return index;
        return -1;
    };
    int code = 0;
    for (const std::string& scene : files) {
        SceneFile file;
        std::string error;
        if (!file.Open(scene, error)) {
            err << error << "\n";
            code = 2;
            continue;
        }
        ContentReport report;
        ContentValidator::ValidateWorld(file.world(), report);
        if (levelOf(scene) >= kFirstVariedLevel)
            if (const LevelGenerator* generator = file.world().FindObjectOfType<LevelGenerator>(true))
                CheckKindCount(*generator, report);
        for (const ContentBreach& breach : report.breaches())
            out << scene << ": object '" << breach.objectPath << "': " << breach.what << "\n";
        // An earlier 2 is kept, and a later unreadable file overwrites a 1, so the worst result
        // wins in any order.
        if (!report.empty() && code == 0) code = 1;
    }
    return code;
}
