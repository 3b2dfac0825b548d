#pragma once

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

#include <span>
#include <vector>

namespace Engine {

// One live particle, in world space.
struct Particle {
    Vec3 position;
    Vec3 velocity;      // units per second
    float age = 0;      // seconds since emission
    float lifetime = 1; // seconds it lives
    float size = 0;     // current diameter, world units
    Rgba color;         // current colour
    // Emitted while nothing drew the world, it has no place: it ages with the others, unseen.
    bool placed = true;
};

// A burst-and-stream emitter simulated on the game clock, drawn later as camera-facing quads with
// its material. Its particles live in a pool of `maxParticles` entries, made when the system wakes
// (so that playing allocates nothing), sized as `maxParticles` reads at the first play or emission
// and never grown after: when the pool is full, new particles are skipped. Particles move in world space, so
// moving the emitter leaves its particles behind. Each system draws from a generator of its own,
// seeded from `seed` and its object's name, so effects never disturb the game's random draws.
//
// Play and Stop act on the child systems too (ParticleSystems on descendant objects) unless told
// otherwise. A stopped system emits no more; its particles live out their lifetimes unless the
// stop clears them.
//
// While nothing draws the world (World::meshesRead) only the particles' ages and lifetimes run, which
// say how many live and when the system stops playing; their places, sizes and colours, read by the
// drawing alone, are left. The generator draws the same numbers either way, so the particles
// emitted once the world is drawn are those of a system drawn throughout; the ones emitted before
// stay unseen (size 0) until they die.
class ParticleSystem : public Renderer {
public:
    // The most particles one system holds or bursts; content is held to it when it loads.
    static constexpr int kMaxParticles = 10000;

    [[nodiscard]] Kind kind() const override { return Kind::Particles; }
    bool playOnAwake = false;
    bool looping = true;
    float duration = 1;        // seconds of one emission cycle
    float emissionRate = 10;   // particles per second while emitting
    int burstCount = 0;        // particles emitted at once at the start of each cycle
    float startLifetime = 1;   // seconds
    float startSpeed = 5;      // units per second along the emission direction
    float startSize = 0.2f;    // world units
    float endSize = 0.2f;      // size at the end of a particle's life
    Rgba startColor;           // colour at emission
    Rgba endColor{1, 1, 1, 0}; // colour at the end of a particle's life
    float gravityModifier = 0; // times 9.81 units per second squared, downwards
    float spreadAngle = 25;    // half-angle of the emission cone around the object's forward, degrees
    float shapeRadius = 0;     // particles start this far at most from the emitter
    int maxParticles = 100;    // pool size, read on waking and on first play
    int seed = 0;

    static void Describe(FieldList<ParticleSystem>& f);

    void Awake() override;
    void Update() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not; capped by the free pool entries.
    void Emit(int count);
    // Advances the simulation by `dt` seconds; Update calls it with the frame's game time.
    void Simulate(float dt);

    // Playing: started and not stopped, and for a one-shot system, until its last particle dies.
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isEmitting() const { return emitting_; }
    // Something is still to be seen here or in the child systems.
    [[nodiscard]] bool IsAlive(bool withChildren = true) const;
    [[nodiscard]] int particleCount() const { return alive_; }
    [[nodiscard]] std::span<const Particle> particles() const {
        return {pool_.data(), static_cast<size_t>(alive_)};
    }
    [[nodiscard]] int capacity() const { return static_cast<int>(pool_.size()); }
    // Seconds into the current emission cycle.
    [[nodiscard]] float time() const { return time_; }

private:
    void EnsurePool();
    // One step of the live particles: all of their state, or only the ages that end them.
    void Move(float dt);
    void Age(float dt);
    void Spawn();
    void StartCycle();

    std::vector<Particle> pool_; // live particles first, then free entries
    bool poolFixed_ = false;     // its size was read at a first play or emission
    int alive_ = 0;
    float time_ = 0;
    float emissionDebt_ = 0; // fractions of particles owed to the rate
    bool playing_ = false;
    bool emitting_ = false;
    Random random_;
};

} // namespace Engine
