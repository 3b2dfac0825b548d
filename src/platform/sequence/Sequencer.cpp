/*
 * Owns the frames of started sequences and resumes them. Start runs a sequence to its first wait,
 * where Suspend notes in the promise when it is due; AfterUpdate then resumes the due ones in
 * start order. End destroys a frame and leaves an empty entry, which Compact erases once no pass
 * is running, so indices hold while a body starts or stops others.
 */
#include "platform/sequence/Sequencer.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"

#include <algorithm>

namespace Engine {

// Runs inside the co_await and reads `sequencer`, so Start must set that before the first resume.
// The due time is absolute: waiting 0.5 seconds at 2.0 stores 2.5.
void Sequence::promise_type::Suspend(Wait kind, float seconds) {
    const Time& t = sequencer->time();
    wait = kind;
    suspendedFrame = t.frameCount;
    if (kind == Wait::GameSeconds)
        dueAt = t.time + seconds;
    else if (kind == Wait::UnscaledSeconds)
        dueAt = t.unscaledTime + seconds;
    else
        dueAt = 0;
}

bool SequenceHandle::running() const {
    return sequencer_ && sequencer_->IsRunning(*this);
}

void SequenceHandle::Stop() {
    if (sequencer_) sequencer_->Stop(*this);
}

namespace {
// Marks a pass over the entries, so nothing compacts them under a running loop.
class PassScope {
public:
    // A count rather than a flag, because a body resumed by AfterUpdate may call Start, which
    // opens a pass inside the pass.
    explicit PassScope(int& depth) : depth_(depth) { ++depth_; }
    ~PassScope() { --depth_; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    int& depth_;
};
} // namespace

Sequencer::Sequencer(World& world) : world_(world) {
    entries_.reserve(64);
}

Sequencer::~Sequencer() {
    for (Entry& entry : entries_)
        if (entry.frame) entry.frame.destroy();
}

const Time& Sequencer::time() const {
    return world_.time();
}

SequenceHandle Sequencer::Start(Component& owner, Sequence sequence) {
    Sequence::Handle frame = sequence.Release();
    if (!frame) return {};
    // The body has not run yet, so on an inactive object none of it takes effect and the caller
    // gets an empty handle.
    if (!owner.object().activeInHierarchy()) {
        frame.destroy();
        return {};
    }
    frame.promise().sequencer = this;
    uint64_t id = nextId_++;
    // Listed before it first runs, so the body can already be found and stopped.
    entries_.push_back(Entry{id, WeakRef(&owner), frame, false, false});
    PassScope pass(passDepth_);
    Resume(entries_.size() - 1);
    return {this, id};
}

// Takes an index, not a reference, as the entry may move while the body runs.
void Sequencer::Resume(size_t index) {
    Sequence::Handle frame = entries_[index].frame;
    entries_[index].resuming = true;
    frame.resume();
    // The body may have started sequences: the vector may have moved.
    Entry& entry = entries_[index];
    entry.resuming = false;
    // Copied out because End destroys the promise that holds it. Rethrowing comes last, when the
    // entry is already cleaned up.
    std::exception_ptr error = frame.promise().error;
    if (frame.done() || entry.stopAsked) End(entry);
    if (error) std::rethrow_exception(error);
}

// A coroutine cannot be destroyed while it executes. One that stops itself is only marked, runs on
// to its next wait or its end, and is then ended by Resume.
void Sequencer::End(Entry& entry) {
    if (!entry.frame) return;
    if (entry.resuming) {
        entry.stopAsked = true;
        return;
    }
    // The entry is emptied before the frame goes, so a destructor in the frame that stops this
    // sequence again finds nothing to end.
    Sequence::Handle frame = std::exchange(entry.frame, {});
    entry.owner.Reset();
    frame.destroy();
}

bool Sequencer::OwnerGone(const Entry& entry) {
    Component* owner = entry.owner.Get();
    return !owner || owner->object().destroyPending() || !owner->object().activeInHierarchy();
}

bool Sequencer::Due(const Sequence::promise_type& promise) const {
    const Time& t = world_.time();
    // A sequence started earlier in this frame is not resumed by the same frame's AfterUpdate,
    // even after a wait of 0 seconds.
    if (t.frameCount <= promise.suspendedFrame) return false;
    switch (promise.wait) {
    case Sequence::Wait::NextFrame:
        return true;
    case Sequence::Wait::GameSeconds:
        return t.time + kWaitSlack >= promise.dueAt;
    case Sequence::Wait::UnscaledSeconds:
        return t.unscaledTime + kWaitSlack >= promise.dueAt;
    }
    return true;
}

void Sequencer::AfterUpdate() {
    {
        PassScope pass(passDepth_);
        // Sequences started during the pass have run already and wait for the next frame.
        size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& entry = entries_[i];
            if (!entry.frame || entry.resuming) continue;
            if (OwnerGone(entry)) {
                End(entry);
                continue;
            }
            if (Due(entry.frame.promise())) Resume(i);
        }
    }
    // Must follow the closing of the scope above, as Compact does nothing while a pass is counted.
    Compact();
    if (sceneStarting_) {
        // Tops up the spares after the new scene's first pass, once its opening sequences have
        // taken their blocks.
        internal::ReserveSequenceFrames(kSpareFrames);
        sceneStarting_ = false;
    }
}

// A sequence that is executing right now is passed over; if its owner is gone, the next
// AfterUpdate ends it.
void Sequencer::SceneUnloaded() {
    sceneStarting_ = true;
    // Free the frames of the outgoing scene now rather than on the next frame.
    for (Entry& entry : entries_)
        if (entry.frame && !entry.resuming && !entry.owner) End(entry);
    Compact();
}

void Sequencer::Compact() {
    if (passDepth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.frame; });
}

// An ended entry can linger until the next Compact; its empty frame makes it count as not found.
Sequencer::Entry* Sequencer::FindEntry(uint64_t id) {
    for (Entry& entry : entries_)
        if (entry.id == id) return entry.frame ? &entry : nullptr;
    return nullptr;
}

const Sequencer::Entry* Sequencer::FindEntry(uint64_t id) const {
    return const_cast<Sequencer*>(this)->FindEntry(id);
}

void Sequencer::Stop(SequenceHandle handle) {
    if (handle.sequencer_ != this) return;
    if (Entry* entry = FindEntry(handle.id_)) End(*entry);
}

// As with calls, the address must match and the owner still be alive. A sequence that stops its
// own owner's sequences still runs to its next wait.
void Sequencer::StopAll(const Component& owner) {
    for (Entry& entry : entries_)
        if (entry.frame && entry.owner.GetUnchecked() == &owner && entry.owner) End(entry);
}

// A sequence that asked to stop counts as ended at once, though its frame lives until it suspends.
bool Sequencer::IsRunning(SequenceHandle handle) const {
    if (handle.sequencer_ != this) return false;
    const Entry* entry = FindEntry(handle.id_);
    return entry && !entry->stopAsked;
}

int Sequencer::runningCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return e.frame && !e.stopAsked; }));
}

SequenceHandle StartSequence(Component& owner, Sequence sequence) {
    return owner.world().System<Sequencer>().Start(owner, std::move(sequence));
}

void StopSequence(SequenceHandle handle) {
    handle.Stop();
}

// Without a Sequencer in the world no sequence was started, so there is nothing to stop.
void StopAllSequences(Component& owner) {
    if (Sequencer* sequencer = owner.world().FindSystem<Sequencer>()) sequencer->StopAll(owner);
}

} // namespace Engine
