// The memory of the store's frames, taken from the system in chunks of many frames.
#pragma once

#include <cstdint>
#include <vector>

namespace kov::text {

// Hands out frame buffers of one size. Frames come from chunks of up to 64, so that the system
// is asked once for many; on Linux a chunk is aligned to 2 MB and offered for huge pages, so
// that filling it costs one page fault instead of hundreds. A chunk goes back to the system
// when its last frame comes back, except one kept spare.
class FrameMemory
{
public:
    FrameMemory() = default;
    ~FrameMemory() { Reset(0); }
    FrameMemory(const FrameMemory&) = delete;
    FrameMemory& operator=(const FrameMemory&) = delete;

    // Frees every chunk (every frame must have come back) and sets the frame size.
    void Reset(std::uint32_t frameBytes);
    // A frame buffer and the chunk it belongs to; null when memory ran out.
    std::uint8_t* Take(int& chunk);
    // Gives a frame buffer back.
    void Give(std::uint8_t* frame, int chunk);

private:
    struct Chunk
    {
        std::uint8_t* base = nullptr;
        int frames = 0;
        std::uint64_t free = 0; // bit i: frame i is free
    };
    bool NewChunk(int frames);

    std::uint32_t frameBytes_ = 0;
    std::vector<Chunk> chunks_;
    int hint_ = 0;   // a chunk that may have a free frame
    int spare_ = -1; // the empty chunk kept
};

} // namespace kov::text
