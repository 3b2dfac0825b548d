/*
 * Lays out a course of obstacles, coin stacks and an ending platform from random template draws,
 * removes it again, and picks a sky on creation. Check reads each template's kind or boost flag
 * into a catalogue and gathers breaches; Validate reports them, while PlaceObstacles refuses to
 * start if there are any. The later draws rely on a passing check: it ensures that their catalogue
 * lookups succeed and that their redraw loops can end. One z cursor runs through the whole layout,
 * and one boost count is shared by its coin-stack draws.
 */
#include "track/LevelGenerator.h"

#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/storage/PreferenceStore.h"
#include "track/CoinStack.h"
#include "track/ContentValidator.h"
#include "track/CourseContract.h"
#include "track/ObstacleParent.h"

#include <algorithm>

namespace {

constexpr const char* kSkyboxKey = "Skybox";

std::string Item(const char* list, size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string Quoted(const Engine::Prefab& prefab) {
    return "template '" + prefab.path() + "'";
}

// Turns the result into a bool so that PlaceObstacles can stop at the first obstacle that fails to
// build. The object goes under `group`, unrotated.
bool Place(const Engine::Prefab& prefab, Vec3 position, Engine::Transform& group) {
    return Engine::Instantiate(prefab, position, Quat::Identity(), &group) != nullptr;
}

// Reads what the root component C of each template in `list` says into `out`, keyed by template.
template <class C, class V, class Read>
void ReadTemplates(const Engine::Object& owner, const char* list, const char* component,
                   const std::vector<Engine::Prefab>& templates,
                   std::unordered_map<const Engine::PrefabData*, V>& out, Read read, ContentReport& report) {
    for (size_t i = 0; i < templates.size(); ++i) {
        const Engine::Prefab& prefab = templates[i];
        if (!prefab.valid()) {
            report.Breach(owner, Item(list, i) + " is not set");
            continue;
        }
        // A template listed twice is read once. One that failed is never recorded, so a further
        // entry of it is inspected and reported again.
        if (out.contains(prefab.data())) continue;
        std::string error;
        // Stays false when the template builds but its root lacks C, which keeps that breach apart
        // from a failed build.
        bool hasRoot = false;
        bool built = ContentValidator::InspectTemplate(
            prefab,
            [&](const Engine::Object& root) {
                if (const C* c = root.GetComponent<C>()) {
                    out[prefab.data()] = read(*c);
                    hasRoot = true;
                }
            },
            error);
        if (!built)
            report.Breach(owner, Item(list, i) + ": " + Quoted(prefab) + " does not build: " + error);
        else if (!hasRoot)
            report.Breach(owner,
                          Item(list, i) + ": " + Quoted(prefab) + " has no " + component + " at its root");
    }
}

} // namespace

void LevelGenerator::Describe(Engine::FieldList<LevelGenerator>& f) {
    f.Add("obstacleParent", &LevelGenerator::obstacleParent)
        .Add("interactableParent", &LevelGenerator::interactableParent)
        .Add("obstacles", &LevelGenerator::obstacles)
        .Add("coinStacks", &LevelGenerator::coinStacks)
        .Add("endingPlatform", &LevelGenerator::endingPlatform)
        .Add("skyboxes", &LevelGenerator::skyboxes)
        .Add("movingObstacleCount", &LevelGenerator::movingObstacleCount)
        .Add("tunnelObstacleCount", &LevelGenerator::tunnelObstacleCount)
        .Add("hammerObstacleCount", &LevelGenerator::hammerObstacleCount)
        .Add("totalObstacleCount", &LevelGenerator::totalObstacleCount)
        .Add("totalBoostCount", &LevelGenerator::totalBoostCount);
}

void LevelGenerator::Awake() {
    SetRandomSkybox();
}

void LevelGenerator::SetRandomSkybox() {
    int n = static_cast<int>(skyboxes.size());
    if (n == 0) return; // nothing to choose: the scene keeps the sky it has
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    int stored = prefs.GetIntIn(kSkyboxKey, 0, n - 1, 0);
    // The draw never reaches the last index. With fewer than three skyboxes the stored index may
    // be the only one left; the pick then repeats it instead of drawing for ever.
    int drawable = n - 1;
    bool canDiffer = drawable >= 2 || (drawable == 1 && stored != 0);
    int i = RandomInt(0, n - 1);
    // With four skyboxes and 1 stored, the draw gives 0 to 2 and is repeated on 1, which leaves 0
    // or 2.
    while (canDiffer && i == stored)
        i = RandomInt(0, n - 1);
    Engine::SceneEnvironment::Of(world()).skybox = skyboxes[static_cast<size_t>(i)];
    // Stored so that the next level's pick can avoid this sky.
    prefs.SetInt(kSkyboxKey, i);
}

// Shared by Validate and PlaceObstacles, so both apply the same limits. It carries on after a
// breach, so one run lists all it finds, and it fills `catalogue` along the way.
void LevelGenerator::Check(const LevelGenerator& generator, Catalogue& catalogue, ContentReport& report) {
    const Engine::Object& owner = generator.object();
    int children = generator.transform().childCount();
    if (children < 2)
        report.Breach(owner,
                      "needs the obstacle group as child 0 and the coin-stack group as child 1, but has " +
                          std::to_string(children) + (children == 1 ? " child" : " children"));

    // Zero is allowed for each count. With a total of 0 the placing loop never runs and the ending
    // platform stands at the root's own z.
    const std::pair<const char*, int32_t> counts[] = {{"movingObstacleCount", generator.movingObstacleCount},
                                                      {"tunnelObstacleCount", generator.tunnelObstacleCount},
                                                      {"hammerObstacleCount", generator.hammerObstacleCount},
                                                      {"totalObstacleCount", generator.totalObstacleCount},
                                                      {"totalBoostCount", generator.totalBoostCount}};
    for (const auto& [name, value] : counts)
        if (value < 0)
            report.Breach(owner,
                          std::string(name) + " is " + std::to_string(value) + "; it must be 0 or more");

    if (generator.obstacles.empty()) {
        report.Breach(owner, "obstacles is empty; a course starts with a stable obstacle");
    } else {
        // The breach count before reading shows whether any template failed to be read. If one
        // did, it might have been the stable one, so the missing-stable breach below is held back
        // until the list reads without errors.
        size_t before = report.breaches().size();
        ReadTemplates<ObstacleParent>(
            owner, "obstacles", "ObstacleParent", generator.obstacles, catalogue.obstacleTypes,
            [](const ObstacleParent& p) { return p.Type(); }, report);
        bool stable = std::any_of(catalogue.obstacleTypes.begin(), catalogue.obstacleTypes.end(),
                                  [](const auto& entry) { return entry.second == ObstacleType::stable; });
        if (!stable && report.breaches().size() == before)
            report.Breach(
                owner, "obstacles holds no stable template; the first slot of a course takes nothing else");
    }

    if (generator.coinStacks.empty()) {
        report.Breach(owner, "coinStacks is empty; every slot takes a coin stack");
    } else {
        // Same rule as for the obstacles: the missing plain variant is reported only when every
        // entry could be read.
        size_t before = report.breaches().size();
        ReadTemplates<CoinStack>(
            owner, "coinStacks", "CoinStack", generator.coinStacks, catalogue.hasBoost,
            [](const CoinStack& s) { return s.hasBoost; }, report);
        bool plain = std::any_of(catalogue.hasBoost.begin(), catalogue.hasBoost.end(),
                                 [](const auto& entry) { return !entry.second; });
        if (!plain && report.breaches().size() == before)
            report.Breach(owner,
                          "coinStacks holds no variant without a boost; once the boost budget is spent "
                          "nothing else fits");
    }

    if (!generator.endingPlatform.valid()) {
        report.Breach(owner, "endingPlatform is not set");
    } else {
        // No component is required at the platform's root, so the callback is empty and only the
        // build result counts.
        std::string error;
        if (!ContentValidator::InspectTemplate(
                generator.endingPlatform, [](const Engine::Object&) {}, error))
            report.Breach(owner, "endingPlatform: " + Quoted(generator.endingPlatform) +
                                     " does not build: " + error);
    }

    if (generator.skyboxes.size() < 3)
        report.Breach(owner, "skyboxes holds " + std::to_string(generator.skyboxes.size()) +
                                 (generator.skyboxes.size() == 1 ? " entry" : " entries") +
                                 "; the pick needs at least three, to avoid both the last one and the one "
                                 "played before");
    for (size_t i = 0; i < generator.skyboxes.size(); ++i)
        if (!generator.skyboxes[i]) report.Breach(owner, Item("skyboxes", i) + " is not set");
}

void LevelGenerator::Validate(const LevelGenerator& generator, ContentReport& report) {
    Catalogue catalogue;
    Check(generator, catalogue, report);
    const Engine::Transform& t = generator.transform();
    // Check has already reported the missing groups, and the comparisons below need both children.
    if (t.childCount() < 2) return;
    const Engine::Object& owner = generator.object();
    const Engine::Object* groups[] = {&t.GetChild(0)->object(), &t.GetChild(1)->object()};
    // An unset reference passes, since SetParents fills both whenever a command needs them. Only
    // one that points at another object is a breach.
    const Engine::Object* refs[] = {generator.obstacleParent.Get(), generator.interactableParent.Get()};
    const char* names[] = {"obstacleParent", "interactableParent"};
    for (int g = 0; g < 2; ++g)
        if (refs[g] && refs[g] != groups[g])
            report.Breach(owner, std::string(names[g]) + " is '" + refs[g]->Path() + "', not child " +
                                     std::to_string(g) + " '" + groups[g]->Path() + "'");
    // A child in either group counts as a course, even if only coin stacks are left.
    bool hasCourse = groups[0]->transform().childCount() > 0 || groups[1]->transform().childCount() > 0;
    if (hasCourse && t.childCount() < 3)
        report.Breach(owner, "holds a course but no ending platform at child 2");
    CheckBoostRunUps(generator, report);
    CheckKindRuns(generator, report);
}

// Only the height depends on the kind, and moving and stable obstacles share the height 3. The z
// is used as given, so any extra room around a tunnel has to be added by the caller.
Vec3 LevelGenerator::SlotOf(ObstacleType kind, float z) {
    switch (kind) {
    case ObstacleType::tunnel:
        return {kCourseX, -3, z};
    case ObstacleType::hammer:
        return {kCourseX, -0.7f, z};
    default:
        return {kCourseX, 3, z};
    }
}

// Walks z forward slot by slot, drawing a random template for each. It adds to whatever the groups
// already hold, so replacing a course means clearing the old one first.
bool LevelGenerator::PlaceObstacles(std::string& error) {
    ContentReport report;
    Catalogue catalogue;
    Check(*this, catalogue, report);
    if (!report.empty()) {
        error = report.Summary();
        return false;
    }
    // Kept only after a check without breaches, when every entry of both lists has been recorded;
    // the at() lookups in the draws depend on that.
    catalogue_ = std::move(catalogue);

    SetParents();
    // The boost budget is per course, so a second run of the command must not inherit the first
    // one's count.
    currentBoostCount = 0;
    Engine::Transform& group = obstacleParent->transform();
    // Starts half the nominal length before the root, at 40 units a slot. Ten obstacles start 200
    // before it, and without tunnels the platform ends up 200 beyond it; each tunnel pushes the
    // platform 60 further.
    float z = transform().position().z + static_cast<float>(totalObstacleCount) * -40 * 0.5f;
    // The per-kind counts are caps, not quotas: the random draw may place fewer of a kind, and
    // stable obstacles fill the remaining slots.
    int placed = 0, moving = 0, tunnel = 0, hammer = 0;
    bool built = true;
    // A rejected draw places nothing and draws again; the stable template guarantees an end.
    while (placed < totalObstacleCount && built) {
        currentObstacle = GetRandomObstacle();
        if (CheckType(ObstacleType::moving)) {
            // Rejecting every other kind while nothing is placed is what makes the first obstacle
            // stable. The cursor has not moved yet, so the redraw fills the same slot.
            if (placed == 0 || moving >= movingObstacleCount) continue;
            built = Place(currentObstacle, SlotOf(ObstacleType::moving, z), group);
            PutCoinStack(z, 20);
            ++moving;
            ++placed;
            z += 40;
        } else if (CheckType(ObstacleType::tunnel)) {
            if (placed == 0 || tunnel >= tunnelObstacleCount) continue;
            // A tunnel takes 100 units instead of 40. From a cursor at 0 it stands at 30, its
            // coins at 80, and the next slot begins at 100.
            z += 30;
            PutCoinStack(z, 50);
            built = Place(currentObstacle, SlotOf(ObstacleType::tunnel, z), group);
            ++tunnel;
            ++placed;
            z += 70;
        } else if (CheckType(ObstacleType::hammer)) {
            if (placed == 0 || hammer >= hammerObstacleCount) continue;
            PutCoinStack(z, 20);
            built = Place(currentObstacle, SlotOf(ObstacleType::hammer, z), group);
            ++hammer;
            ++placed;
            z += 40;
        } else {
            // Reached by any kind not handled above and never rejected, which is why a stable
            // template ends the redraws.
            PutCoinStack(z, 20);
            built = Place(currentObstacle, SlotOf(ObstacleType::stable, z), group);
            ++placed;
            z += 40;
        }
    }
    // Parented to the root itself, not to a group, because ClearObstacles and Validate look for
    // the platform at child 2.
    if (built) built = Place(endingPlatform, PlatformAt(z), transform());
    // The catalogue serves one run only; CheckType and the coin-stack draw must not be called
    // after this.
    catalogue_ = Catalogue{};
    // PutCoinStack drops the results of its placements, so the world's failure text is checked as
    // well as `built`. What was placed before a failure stays under the root.
    if (!built || !world().failure().empty()) {
        error = "a template failed to build while the course was laid out: " + world().failure();
        return false;
    }
    return true;
}

bool LevelGenerator::ClearObstacles(std::string& error) {
    if (transform().childCount() < 2) {
        error = "object '" + object().Path() +
                "': has no obstacle group (child 0) and coin-stack group (child 1)";
        return false;
    }
    SetParents();
    // Collected first, so nothing shifts under the loop whenever the objects really go.
    std::vector<Engine::Object*> doomed;
    for (Engine::Object* groupObject : {obstacleParent.Get(), interactableParent.Get()})
        for (Engine::Transform* child : groupObject->transform().children())
            doomed.push_back(&child->object());
    for (Engine::Object* o : doomed)
        world().Destroy(*o);
    // Without a platform there is no child 2, and clearing an already empty course still succeeds.
    if (transform().childCount() > 2) world().Destroy(transform().GetChild(2)->object());
    return true;
}

// The upper bound of the draw is exclusive, so every entry can come up, and listing a template
// twice doubles its chance. The list must not be empty.
Engine::Prefab LevelGenerator::GetRandomObstacle() const {
    return obstacles[static_cast<size_t>(RandomInt(0, static_cast<int>(obstacles.size())))];
}

bool LevelGenerator::CheckType(ObstacleType type) const {
    return catalogue_.obstacleTypes.at(currentObstacle.data()) == type;
}

// Draws once and places the result in both lanes, so neither racer gets a better stack.
// `increment` is the distance from the cursor to the coins: 20 past most obstacles, 50 past a
// tunnel.
void LevelGenerator::PutCoinStack(float nextPos, float increment) {
    Engine::Prefab variant = GetRandomCoinStackVariant();
    Engine::Transform& group = interactableParent->transform();
    Place(variant, {0, 1, nextPos + increment}, group);
    Place(variant, {-7, 1, nextPos + increment}, group);
}

Engine::Prefab LevelGenerator::GetRandomCoinStackVariant() {
    Engine::Prefab variant;
    bool boost = false;
    do {
        variant = coinStacks[static_cast<size_t>(RandomInt(0, static_cast<int>(coinStacks.size())))];
        boost = catalogue_.hasBoost.at(variant.data());
    } while (boost && currentBoostCount >= totalBoostCount);
    if (boost) ++currentBoostCount;
    return variant;
}

// Both children must exist: PlaceObstacles relies on Check for that, and ClearObstacles tests it
// itself.
void LevelGenerator::SetParents() {
    obstacleParent = transform().GetChild(0)->object().weak();
    interactableParent = transform().GetChild(1)->object().weak();
}
