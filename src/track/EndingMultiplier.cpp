/*
 * Sets the win's multiplier by the height at which the watched player object reaches the wall, and
 * breaks the panel there. The win event arms Update, which waits for the crossing, raises the hit,
 * schedules the summary and calls Shatter with the panel that CheckMultiplier picks. Shatter frees
 * the fragments and sets falling_, camera_ and stillFor_ together; FixedUpdate works from these
 * until each piece is frozen again.
 */
#include "track/EndingMultiplier.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/VibrateController.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/sequence/Invoker.h"
#include "track/ContentValidator.h"

#include <algorithm>

namespace {

// BandFloor and CheckMultiplier spell out the same five bands, and multipliers is indexed by
// panel, so a change here has to be carried through all three.
constexpr int kPanels = 5;

// Nothing behind the eye is drawn: a fragment all of whose box is behind the camera's plane.
bool Behind(const Engine::Camera& camera, const Engine::Collider& collider) {
    const Engine::Transform& eye = camera.transform();
    Engine::Bounds box = collider.bounds();
    float radius = box.extents.Length();
    // The dot product is the box centre's signed distance along the view direction, and radius
    // that of a sphere enclosing the box. With radius 5, a centre 6 units behind the plane counts
    // as behind and one 4 units behind does not, whichever way the box is turned.
    return Vec3::Dot(box.center - eye.position(), eye.forward()) < -radius;
}

// The lowest height of panel i's band; panel 0 reaches down for ever, panel 4 up.
float BandFloor(int i) {
    // Gives 1.5, 4.5, 7.5 and 10.5 for panels 1 to 4, the thresholds in CheckMultiplier. Validate
    // skips the lower limit for panel 0 and the upper one for the last panel.
    return 1.5f + 3.0f * static_cast<float>(i - 1);
}

void ValidateFragment(const Engine::Object& fragment, ContentReport& report) {
    const auto* renderer = fragment.GetComponent<Engine::Renderer>();
    const auto* collider = fragment.GetComponent<Engine::Collider>();
    const auto* body = fragment.GetComponent<Engine::Rigidbody>();
    if (!renderer || !collider || !body) {
        report.Breach(fragment, "a glass fragment needs a renderer, a collider and a rigid body");
        return;
    }
    // This is the state that Shatter reverses, piece by piece, when the panel breaks.
    if (renderer->enabled() || collider->enabled() || !body->isKinematic())
        report.Breach(fragment,
                      "a glass fragment must start hidden, with its collider off and its body kinematic");
}

} // namespace

void EndingMultiplier::Validate(const EndingMultiplier& wall, ContentReport& report) {
    const Engine::Transform& t = wall.transform();
    if (t.childCount() != kPanels)
        report.Breach(wall.object(), "the multiplier wall needs exactly 5 panels as its children, but has " +
                                         std::to_string(t.childCount()));
    if (wall.colors.size() < static_cast<size_t>(t.childCount()))
        report.Breach(wall.object(),
                      "colors has " + std::to_string(wall.colors.size()) + " entries; every panel needs one");
    // A wrong panel count does not end the check: up to five of the panels present are still
    // examined.
    for (int i = 0; i < std::min(t.childCount(), kPanels); ++i) {
        const Engine::Object& panel = t.GetChild(i)->object();
        float y = panel.transform().position().y;
        // A band includes its floor but not the next one: panel 2 may stand from 4.5 up to, but
        // not at, 7.5.
        bool inBand = (i == 0 || y >= BandFloor(i)) && (i == kPanels - 1 || y < BandFloor(i + 1));
        if (!inBand)
            report.Breach(panel, "panel " + std::to_string(i) + " stands at height " + std::to_string(y) +
                                     ", outside the band of its multiplier");
        if (!panel.GetComponent<Engine::Renderer>())
            report.Breach(panel, "a panel needs a renderer for its pane");
        if (panel.transform().childCount() < 2) {
            report.Breach(
                panel, "a panel needs the part hidden on breaking as child 0 and its fragments as child 1");
            continue;
        }
        const Engine::Transform& fragments = *panel.transform().GetChild(1);
        if (fragments.childCount() == 0)
            report.Breach(fragments.object(), "a panel's fragment group is empty");
        for (const Engine::Transform* fragment : fragments.children())
            ValidateFragment(fragment->object(), report);
    }
}

void EndingMultiplier::Start() {
    auto& bus = Managers::EventManager::Instance();
    bus.OnSetPlayerTransform.Subscribe(this, &EndingMultiplier::SetPlayerTransform);
    bus.OnWinCondition.Subscribe(this, &EndingMultiplier::Activate);
    SetColors();
    // Sized before the wall breaks, which happens in play.
    size_t most = 0;
    for (const Engine::Transform* panel : transform().children())
        if (const Engine::Transform* fragments = panel->GetChild(1))
            most = std::max(most, static_cast<size_t>(fragments->childCount()));
    // Room for the largest fragment group lets Shatter fill the list without allocating, whichever
    // panel breaks.
    stillFor_.reserve(most);
}

void EndingMultiplier::Update() {
    if (!isActive) return;
    Engine::Object* watched = player.Get();
    // Tests for reaching or passing the wall's z, since a frame rarely lands exactly on it.
    // Without a live player object the wall stays armed and looks again next frame.
    if (!watched || watched->transform().position().z < transform().position().z) return;
    // Cleared before the events go out, so one win breaks one panel.
    isActive = false;
    Managers::EventManager::Instance().ONOnMultiplierHit();
    // The delay puts the summary after the multiplier, which CheckMultiplier sends later in this
    // same call.
    Engine::Invoke(*this, "ShowSummary", &EndingMultiplier::ShowSummary, 1.0f);
    // Read after the hit: its handlers hand the skater over to the ragdoll first.
    Shatter(CheckMultiplier(watched->transform().position().y));
}

void EndingMultiplier::FixedUpdate() {
    if (falling_) FreezeSettled();
}

// Glass lying on the road would otherwise keep touching it and its neighbours at every step
// until the level ends, for no change anyone could see; glass the camera has passed, the same
// wherever it falls.
void EndingMultiplier::FreezeSettled() {
    float dt = world().time().fixedDeltaTime;
    const Engine::Camera* eye = camera_.Get();
    bool anyLoose = false;
    for (int k = 0; k < falling_->childCount(); ++k) {
        Engine::Object& piece = falling_->GetChild(k)->object();
        auto* body = piece.GetComponent<Engine::Rigidbody>();
        // Frozen pieces are kinematic, so each later step passes over them.
        if (!body || body->isKinematic()) continue;
        // Slot k belongs to child k, so the fragment group must keep its order and size while
        // pieces fall.
        float& still = stillFor_[static_cast<size_t>(k)];
        bool slow = body->velocity().SqrLength() < kSettleSpeed * kSettleSpeed &&
                    body->angularVelocity().SqrLength() < kSettleTurn * kSettleTurn;
        // One faster step sets the time back to 0, so a piece that is slow for a moment at the top
        // of a bounce is not frozen in the air.
        still = slow ? still + dt : 0;
        const auto* collider = piece.GetComponent<Engine::Collider>();
        // Passing behind the camera freezes a piece at once, with no settling time. If there is no
        // camera, stillness alone decides.
        if (still >= kSettleSeconds || (eye && collider && Behind(*eye, *collider)))
            body->SetKinematic(true);
        else
            anyLoose = true;
    }
    // Once no piece is loose, this ends the work in FixedUpdate.
    if (!anyLoose) falling_ = nullptr;
}

void EndingMultiplier::SetPlayerTransform(Engine::Object& t) {
    player = t.weak();
}

void EndingMultiplier::Activate() {
    isActive = true;
}

int EndingMultiplier::CheckMultiplier(float f) {
    // Tested from the top down, so the first match is the highest band reached: height 8 fails
    // 10.5, passes 7.5 and gives panel 3. Anything under 1.5 gives panel 0.
    int i = f >= 10.5f ? 4 : f >= 7.5f ? 3 : f >= 4.5f ? 2 : f >= 1.5f ? 1 : 0;
    // Each call raises the event, so this is not a query to repeat freely.
    Managers::EventManager::Instance().ONOnSendMultiplierInfo(multipliers[static_cast<size_t>(i)]);
    return i;
}

void EndingMultiplier::SetColors() {
    int panels = transform().childCount();
    blocks.resize(static_cast<size_t>(panels));
    // Bounded by both lists: panels beyond the last colour keep the look of their material.
    for (int i = 0; i < panels && static_cast<size_t>(i) < colors.size(); ++i) {
        Engine::MaterialPropertyBlock& block = blocks[static_cast<size_t>(i)];
        block.SetColor(Engine::Material::kColor, colors[static_cast<size_t>(i)]);
        Engine::Transform& panel = *transform().GetChild(i);
        if (auto* pane = panel.object().GetComponent<Engine::Renderer>()) pane->SetPropertyBlock(block);
        // The first fragment keeps its material's own colour, so a broken pane shows some contrast.
        if (Engine::Transform* fragments = panel.GetChild(1))
            for (int k = 1; k < fragments->childCount(); ++k)
                if (auto* r = fragments->GetChild(k)->object().GetComponent<Engine::Renderer>())
                    r->SetPropertyBlock(block);
    }
}

void EndingMultiplier::Shatter(int index) {
    Managers::AudioManager::Instance().PlayGlassShatter();
    Utilities::VibrateController::VibrateSinglePop();
    Engine::Transform* panel = transform().GetChild(index);
    // Sound and pulse have already played by now, so a missing panel still gives the player
    // feedback.
    if (!panel) return;
    if (Engine::Transform* hidden = panel->GetChild(0)) hidden->object().SetActive(false);
    if (auto* pane = panel->object().GetComponent<Engine::Renderer>()) pane->SetEnabled(false);
    Engine::Transform* fragments = panel->GetChild(1);
    if (!fragments) return;
    for (Engine::Transform* fragment : fragments->children()) {
        Engine::Object& piece = fragment->object();
        if (auto* r = piece.GetComponent<Engine::Renderer>()) r->SetEnabled(true);
        // Walked in place rather than copied out, as the wall breaks in play; by index, so the walk
        // stays valid whatever an enable does to the list.
        const auto& components = piece.components();
        // Goes through the whole component list because a piece may carry more than one collider.
        for (size_t k = 0; k < components.size(); ++k)
            if (auto* c = dynamic_cast<Engine::Collider*>(components[k].get()); c && !c->destroyed())
                c->SetEnabled(true);
        if (auto* body = piece.GetComponent<Engine::Rigidbody>()) body->SetKinematic(false);
    }
    // From here on FixedUpdate watches these fragments, with their still times starting at zero.
    falling_ = fragments;
    camera_ = Engine::WeakRef(Engine::Camera::Main(world()));
    stillFor_.assign(static_cast<size_t>(fragments->childCount()), 0.0f);
}

void EndingMultiplier::ShowSummary() {
    Managers::EventManager::Instance().ONOnShowSummary();
}
