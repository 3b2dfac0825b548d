/*
 * Runs particle emission and motion over a pool whose first `alive_` entries are the live ones.
 * Play opens emission; Update then hands the frame time to Simulate, which steps the existing
 * particles before it spawns new ones, so a newborn is first moved in the next step. Emission
 * stops through Stop or at the end of a one-shot cycle, and stepping continues until the pool has
 * no live particles.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/NameId.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kGravity = 9.81f;

// This system, then those on active descendants, each once.
template <class System, class Fn> void ForEachSystem(System& self, bool withChildren, Fn&& fn) {
    // The starting system is visited even if its object is inactive, but an inactive child hides
    // its whole subtree.
    fn(self);
    if (!withChildren) return;
    auto visit = [&](auto&& visitSelf, const Transform& t) -> void {
        for (Transform* child : t.children()) {
            Object& o = child->object();
            if (!o.activeInHierarchy()) continue;
            for (const auto& c : o.components())
                if (auto* ps = dynamic_cast<System*>(c.get())) fn(*ps);
            visitSelf(visitSelf, *child);
        }
    };
    visit(visit, self.transform());
}

} // namespace

void ParticleSystem::Describe(FieldList<ParticleSystem>& f) {
    DescribeRenderer(f);
    f.Add("playOnAwake", &ParticleSystem::playOnAwake)
        .Add("looping", &ParticleSystem::looping)
        .Add("duration", &ParticleSystem::duration)
        .Add("emissionRate", &ParticleSystem::emissionRate)
        .AddInRange("burstCount", &ParticleSystem::burstCount, 0, kMaxParticles)
        .Add("startLifetime", &ParticleSystem::startLifetime)
        .Add("startSpeed", &ParticleSystem::startSpeed)
        .Add("startSize", &ParticleSystem::startSize)
        .Add("endSize", &ParticleSystem::endSize)
        .Add("startColor", &ParticleSystem::startColor)
        .Add("endColor", &ParticleSystem::endColor)
        .Add("gravityModifier", &ParticleSystem::gravityModifier)
        .Add("spreadAngle", &ParticleSystem::spreadAngle)
        .Add("shapeRadius", &ParticleSystem::shapeRadius)
        .AddInRange("maxParticles", &ParticleSystem::maxParticles, 0, kMaxParticles)
        .Add("seed", &ParticleSystem::seed);
}

void ParticleSystem::Awake() {
    // Seed in the upper half, name hash in the lower. The hash goes through uint32_t because a
    // negative int would sign-extend and overwrite the seed's bits. Seeding must precede Play,
    // whose opening burst already draws numbers.
    random_.Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 32 |
                 static_cast<uint32_t>(NameId(object().name)));
    // Filled now, while the scene loads, so a first play in the race allocates nothing.
    pool_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxParticles)));
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    // Most of a course's systems sit idle most of the race (a coin's sparkle until it is taken):
    // leave before reaching for the clock.
    if (alive_ == 0 && !emitting_) return;
    Simulate(world().time().deltaTime);
}

void ParticleSystem::EnsurePool() {
    if (poolFixed_) return;
    // A size set after waking still counts at the first play; the pool only changes then.
    size_t size = static_cast<size_t>(std::clamp(maxParticles, 0, kMaxParticles));
    // Resizing loses no particles: spawning happens only after this method has run, and an unfixed
    // pool is still empty of live ones.
    if (pool_.size() != size) pool_.resize(size);
    // A pool of size zero is not fixed, so raising maxParticles later still takes effect.
    poolFixed_ = !pool_.empty();
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(*this, withChildren, [](ParticleSystem& ps) {
        ps.EnsurePool();
        ps.playing_ = true;
        // Playing a system that already emits neither restarts its cycle nor repeats the burst. A
        // one-shot that has finished emitting does start again, even with old particles still
        // alive.
        if (ps.emitting_) return;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.emissionDebt_ = 0;
        ps.StartCycle();
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(*this, withChildren, [clear](ParticleSystem& ps) {
        // Without `clear`, live particles keep moving after this, because Update checks `alive_`
        // and not `playing_`.
        ps.playing_ = false;
        ps.emitting_ = false;
        if (clear) ps.alive_ = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(*this, withChildren, [](ParticleSystem& ps) { ps.alive_ = 0; });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    ForEachSystem(*this, withChildren,
                  [&alive](const ParticleSystem& ps) { alive = alive || ps.alive_ > 0 || ps.emitting_; });
    return alive;
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    for (int i = 0; i < count && alive_ < capacity(); ++i)
        Spawn();
}

void ParticleSystem::StartCycle() {
    Emit(burstCount);
}

void ParticleSystem::Spawn() {
    if (alive_ >= capacity()) return;
    Particle& p = pool_[static_cast<size_t>(alive_++)];
    p.age = 0;
    p.lifetime = std::max(startLifetime, 1e-4f);
    // A direction inside the cone, even over its solid angle.
    float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180;
    // Equal steps of the cosine cover equal areas of a sphere. A spread of 25 degrees draws from
    // about 0.906 to 1; 180 degrees draws from -1 and covers all directions.
    float cosTheta = random_.Float(std::cos(spread), 1);
    float phi = random_.Float(0, 2 * std::numbers::pi_v<float>);
    float u = 0, a = 0, depth = 0;
    if (shapeRadius > 0) {
        u = random_.Float(-1, 1);
        a = random_.Float(0, 2 * std::numbers::pi_v<float>);
        depth = random_.Float(0, 1);
    }
    // All random draws stay above this check, so drawn and undrawn systems consume the same
    // numbers. The entry may be a reused one with old position and colour, hence the size of 0.
    p.placed = world().meshesRead();
    if (!p.placed) {
        p.size = 0;
        return;
    }
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const Transform& t = transform();
    Vec3 dir = t.forward() * cosTheta + (t.right() * std::cos(phi) + t.up() * std::sin(phi)) * sinTheta;
    Vec3 offset;
    if (shapeRadius > 0) {
        float ring = std::sqrt(std::max(0.0f, 1 - u * u));
        // The cube root spreads the points evenly through the ball: a depth of 0.125 lands at half
        // the radius, which encloses an eighth of the volume.
        offset = Vec3(ring * std::cos(a), u, ring * std::sin(a)) * (shapeRadius * std::cbrt(depth));
    }
    p.position = t.position() + offset;
    p.velocity = dir * startSpeed;
    p.size = startSize;
    p.color = startColor;
}

void ParticleSystem::Age(float dt) {
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle moved into this slot is aged in the same pass.
            p = pool_[static_cast<size_t>(--alive_)]; // the last live one takes the place
            continue;
        }
        ++i;
    }
}

void ParticleSystem::Move(float dt) {
    Vec3 fall = Vec3::Down() * (kGravity * gravityModifier * dt);
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<size_t>(--alive_)];
            continue;
        }
        ++i;
        if (!p.placed) continue;
        // Velocity changes before position, so this step's fall already counts in the movement.
        // Age must expire particles exactly as this loop does, or the number of live ones would
        // depend on whether the world is drawn.
        p.velocity += fall;
        p.position += p.velocity * dt;
        float k = p.age / p.lifetime;
        p.size = startSize + (endSize - startSize) * k;
        p.color = Rgba::Lerp(startColor, endColor, k);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0 || (alive_ == 0 && !emitting_)) return;
    if (world().meshesRead())
        Move(dt);
    else
        Age(dt);
    if (emitting_) {
        time_ += dt;
        float cycle = std::max(duration, 1e-3f);
        // A one-shot system is owed only the time left in its cycle. With duration 1, 0.9 seconds
        // elapsed and a step of 0.25, it gets 0.1 seconds, which is one particle at rate 10.
        float owed = emissionRate * (looping ? dt : std::min(dt, std::max(0.0f, cycle - (time_ - dt))));
        emissionDebt_ += std::max(owed, 0.0f);
        for (; emissionDebt_ >= 1 && alive_ < capacity(); emissionDebt_ -= 1)
            Spawn();
        // With 2.6 owed and one free entry, one particle spawns, 1.6 remains and 0.6 is carried
        // over.
        emissionDebt_ -= std::floor(emissionDebt_); // what a full pool could not take is dropped
        // One long step can finish several cycles: with a cycle of 1 and `time_` at 2.3, two
        // bursts fire and 0.3 remains. The lower bound on `cycle` keeps this loop finite.
        while (time_ >= cycle && emitting_) {
            if (looping) {
                time_ -= cycle;
                StartCycle();
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && alive_ == 0) playing_ = false;
}

} // namespace Engine
