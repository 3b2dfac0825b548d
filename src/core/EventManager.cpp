/*
 * Turns each public raise function into one pass through Raise, which traces the event, tells the
 * listener and then walks the subscriber list. The pass is synchronous: a raise function returns
 * after its last handler has, and a handler that raises another event nests that raise inside the
 * current one. Clearing goes through ForEachEvent, so it reaches the events listed there.
 */
#include "core/EventManager.h"

#include "platform/core/Object.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/render/VirtualCamera.h"

namespace Managers {

namespace {

// Overload resolution picks the trace form of each payload value, so a new payload type needs an
// overload here. Without this one a bool would promote to int and be traced as a number.
void TraceArg(Engine::Trace::Line& line, bool value) {
    line.ArgBool(value);
}
void TraceArg(Engine::Trace::Line& line, int value) {
    line.ArgInt(value);
}
void TraceArg(Engine::Trace::Line& line, float value) {
    line.ArgNum(value);
}
void TraceArg(Engine::Trace::Line& line, Vec2 value) {
    line.ArgNum(value.x).ArgNum(value.y);
}
void TraceArg(Engine::Trace::Line& line, Vec3 value) {
    line.ArgNum(value.x).ArgNum(value.y).ArgNum(value.z);
}
void TraceArg(Engine::Trace::Line& line, const Engine::Object& object) {
    line.ArgStr(object.name);
}
void TraceArg(Engine::Trace::Line& line, const Engine::VirtualCamera& camera) {
    line.ArgStr(camera.object().name);
}

} // namespace

// Holds one listener at a time for the whole class: a second call replaces the first, and null
// switches the notice off.
void EventManager::SetRaiseListener(RaiseListener* listener) {
    raiseListener_ = listener;
}

// The identity wrapper keeps the arguments out of deduction, so the event alone fixes Args. An
// Engine::Object& payload thus stays a reference instead of clashing with a deduced
// Engine::Object.
template <class... Args>
void EventManager::Raise(BusEvent<Args...>& event, std::type_identity_t<Args>... args) {
    if (Engine::Trace& trace = world().trace(); trace.Enabled()) {
        // The line object lives only in this block, so it is gone before a handler can raise a
        // nested event and begin a line of its own.
        auto line = trace.Begin("event");
        line.Str("name", event.name()).BeginArgs();
        (TraceArg(line, args), ...);
        line.EndArgs();
    }
    // Told even when the event has no subscribers, since Invoke checks for an empty list only
    // afterwards.
    if (raiseListener_) raiseListener_->Raised(event.name());
    event.Invoke(args...);
}

void EventManager::OnONLevelEnd(bool isSuccess) {
    Raise(ONLevelEnd, isSuccess);
}
void EventManager::OnONLevelStart() {
    Raise(ONLevelStart);
}
void EventManager::ONOnWinCondition() {
    Raise(OnWinCondition);
}
void EventManager::ONOnGameOver() {
    Raise(OnGameOver);
}
void EventManager::OnONPlayParticleHere(Vec3 position) {
    Raise(ONPlayParticleHere, position);
}
void EventManager::ONOnPlayerJump() {
    Raise(OnPlayerJump);
}
void EventManager::ONOnPlayerLand() {
    Raise(OnPlayerLand);
}
void EventManager::ONOnBoostPickUp() {
    Raise(OnBoostPickUp);
}
void EventManager::ONOnPointPositionChange(Vec3 pos) {
    Raise(OnPointPositionChange, pos);
}
void EventManager::ONOnSpeedBoost(bool b) {
    Raise(OnSpeedBoost, b);
}
void EventManager::ONOnCoinPickUp() {
    Raise(OnCoinPickUp);
}
void EventManager::ONOnSetEndPoint(Engine::Object& t) {
    Raise(OnSetEndPoint, t);
}
void EventManager::ONOnSetProgress(int index, float f) {
    Raise(OnSetProgress, index, f);
}
void EventManager::ONOnSpeedChange(float f) {
    Raise(OnSpeedChange, f);
}
void EventManager::ONOnMultiplierHit() {
    Raise(OnMultiplierHit);
}
void EventManager::ONOnSetPlayerTransform(Engine::Object& t) {
    Raise(OnSetPlayerTransform, t);
}
void EventManager::ONOnSetPlayerCamera(Engine::VirtualCamera& cam) {
    Raise(OnSetPlayerCamera, cam);
}
void EventManager::ONOnSendCoinInfo(int i) {
    Raise(OnSendCoinInfo, i);
}
void EventManager::ONOnSendMultiplierInfo(int i) {
    Raise(OnSendMultiplierInfo, i);
}
void EventManager::ONOnShowSummary() {
    Raise(OnShowSummary);
}
void EventManager::ONOnOpponentWin() {
    Raise(OnOpponentWin);
}
void EventManager::ONOnPlayerLead(bool b) {
    Raise(OnPlayerLead, b);
}
void EventManager::ONOnOpponentDeath() {
    Raise(OnOpponentDeath);
}
void EventManager::ONOnAddCoin(int i) {
    Raise(OnAddCoin, i);
}
void EventManager::ONOnPointerDown(Vec2 pos) {
    Raise(OnPointerDown, pos);
}
void EventManager::ONOnPointerUp(Vec2 pos) {
    Raise(OnPointerUp, pos);
}

// The lambda is generic because each payload gives BusEvent a different type. The raise listener
// is not a subscriber and stays registered.
void EventManager::NextLevelReset() {
    ForEachEvent([](auto& event) { event.Clear(); });
}

// A raise after this point reaches no handler unless something subscribes again.
void EventManager::OnApplicationQuit() {
    NextLevelReset();
}

} // namespace Managers
