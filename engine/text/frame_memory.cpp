// Frame buffers in chunks: a free mask per chunk, huge pages where the system offers them.
#include "engine/text/frame_memory.h"

#include <bit>
#include <cstddef>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kov::text {
namespace {

constexpr int kChunkFrames = 64;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The aligned operator delete needs the alignment the block was allocated with. Working it out
// from the byte count gives both sides the same value without storing it: 64 frames of 32768 bytes
// make exactly 2 MB and get 2 MB alignment, 64 frames of 4096 bytes get the default.
std::size_t Alignment(std::size_t bytes)
{
    return bytes >= kHugePage ? kHugePage : alignof(std::max_align_t);
}

} // namespace

void FrameMemory::Reset(std::uint32_t frameBytes)
{
    // The chunk sizes come from the old frameBytes_, so the new size is stored only after this
    // loop. Entries with a null base were given back earlier.
    for (Chunk& c : chunks_)
        if (c.base)
            ::operator delete(c.base,
                              std::align_val_t(Alignment(std::size_t(c.frames) * frameBytes_)));
    chunks_.clear();
    hint_ = 0;
    spare_ = -1;
    frameBytes_ = frameBytes;
}

bool FrameMemory::NewChunk(int frames)
{
    const std::size_t bytes = std::size_t(frames) * frameBytes_;
    auto* base = static_cast<std::uint8_t*>(
        ::operator new(bytes, std::align_val_t(Alignment(bytes)), std::nothrow));
    if (!base)
        return false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage)
        (void)madvise(base, bytes, MADV_HUGEPAGE);
#endif
    // Shifting a 64-bit one by 64 is undefined, so a full chunk gets its mask separately. A chunk
    // of one frame gets (1 << 1) - 1 = 1.
    const Chunk chunk{base, frames,
                      frames == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << frames) - 1};
    // Callers hold chunk indexes, so entries are not removed when their memory goes; an emptied
    // entry is refilled here instead.
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        if (!chunks_[i].base) {
            chunks_[i] = chunk;
            hint_ = static_cast<int>(i);
            return true;
        }
    chunks_.push_back(chunk);
    hint_ = static_cast<int>(chunks_.size() - 1);
    return true;
}

std::uint8_t* FrameMemory::Take(int& chunk)
{
    if (hint_ >= static_cast<int>(chunks_.size()) || chunks_[hint_].free == 0) {
        hint_ = -1;
        for (std::size_t i = 0; i < chunks_.size() && hint_ < 0; ++i)
            if (chunks_[i].free != 0)
                hint_ = static_cast<int>(i);
        // A whole chunk when memory allows, else a single frame.
        if (hint_ < 0 && !NewChunk(kChunkFrames) && !NewChunk(1))
            return nullptr;
    }
    Chunk& c = chunks_[hint_];
    if (hint_ == spare_)
        spare_ = -1;
    // The lowest set bit is the frame taken: a mask of binary 1100 gives slot 2 and leaves 1000.
    const int slot = std::countr_zero(c.free);
    c.free &= ~(std::uint64_t(1) << slot);
    chunk = hint_;
    return c.base + std::size_t(slot) * frameBytes_;
}

void FrameMemory::Give(std::uint8_t* frame, int chunk)
{
    Chunk& c = chunks_[chunk];
    // The slot follows from the distance to the chunk's start: with 4096-byte frames, a frame
    // 12288 bytes in is slot 3.
    const auto slot = static_cast<int>(std::size_t(frame - c.base) / frameBytes_);
    c.free |= std::uint64_t(1) << slot;
    const std::uint64_t all =
        c.frames == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << c.frames) - 1;
    // One empty chunk is kept, so that a frame made and freed again and again does not go to
    // the system each time.
    if (c.free == all && spare_ >= 0 && spare_ != chunk) {
        ::operator delete(c.base, std::align_val_t(Alignment(std::size_t(c.frames) * frameBytes_)));
        // The entry stays in place with a free mask of 0, so Take's search passes over it.
        c = Chunk{};
        return;
    }
    if (c.free == all)
        spare_ = chunk;
    if (chunks_[static_cast<std::size_t>(hint_)].free == 0)
        hint_ = chunk;
}

} // namespace kov::text
