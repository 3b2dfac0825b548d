#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Sequence.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Component;
class World;
struct Time;

// Names one started sequence; reads as not running once it has ended for any reason. Valid
// within the world that started it.
class SequenceHandle {
public:
    SequenceHandle() = default;
    [[nodiscard]] bool running() const;
    explicit operator bool() const { return running(); }
    void Stop();

private:
    friend class Sequencer;
    SequenceHandle(Sequencer* sequencer, uint64_t id) : sequencer_(sequencer), id_(id) {}
    Sequencer* sequencer_ = nullptr;
    uint64_t id_ = 0;
};

// Runs the world's timed sequences (see Sequence.h) in its AfterUpdate phase, before delayed
// calls and tweens. Owns every started coroutine frame and destroys it when the sequence ends;
// a sequence that stops itself, or its owner, runs on to its next wait and ends there.
//
// Once a scene's objects have started (the AfterUpdate of its first frame), the free frames are
// topped up to kSpareFrames beyond those its routines hold, so what the level starts later (an
// end screen's fade) finds a frame waiting.
class Sequencer : public FrameSystem {
public:
    static constexpr int kOrder = 100;
    static constexpr int kSpareFrames = 8;

    explicit Sequencer(World& world);
    ~Sequencer() override;

    [[nodiscard]] int Order() const override { return kOrder; }
    void AfterUpdate() override;
    void SceneUnloaded() override;

    // Runs `sequence` now up to its first wait. An owner whose object is inactive starts nothing
    // and gets a handle that is not running.
    SequenceHandle Start(Component& owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(const Component& owner);
    [[nodiscard]] bool IsRunning(SequenceHandle handle) const;
    [[nodiscard]] int runningCount() const;

    [[nodiscard]] const Time& time() const;

private:
    struct Entry {
        uint64_t id = 0;
        Weak<Component> owner;
        Sequence::Handle frame; // null once ended
        bool resuming = false;  // its code is on the stack: destroy it when it next suspends
        bool stopAsked = false;
    };

    [[nodiscard]] Entry* FindEntry(uint64_t id);
    [[nodiscard]] const Entry* FindEntry(uint64_t id) const;
    // Resumes entries_[index] and ends it when it finished or was stopped meanwhile.
    void Resume(size_t index);
    void End(Entry& entry);
    [[nodiscard]] bool Due(const Sequence::promise_type& promise) const;
    [[nodiscard]] static bool OwnerGone(const Entry& entry);
    void Compact();

    World& world_;
    std::vector<Entry> entries_; // in start order
    uint64_t nextId_ = 1;
    int passDepth_ = 0; // entries are compacted only outside a pass
    bool sceneStarting_ = true;
};

// The sequence API that components call.
SequenceHandle StartSequence(Component& owner, Sequence sequence);
void StopSequence(SequenceHandle handle);
void StopAllSequences(Component& owner);

} // namespace Engine
