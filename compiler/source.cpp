// Line sources over memory and the case-insensitive in-memory file set.
#include "compiler/source.h"

#include <algorithm>
#include <cstring>

#include "common/short_string.h"

namespace kov::compiler {

// Hands out text one line at a time, from a string in memory or from a byte stream read in blocks,
// and keeps a set of in-memory files opened by name. Both readers split lines longer than
// kMaxLineLength. The block reader moves pos_ towards end_ inside block_ and calls Refill when the
// two meet, so one line may be put together from several blocks.
bool MemoryLineSource::ReadLine(std::string& line)
{
    if (pos_ >= text_.size()) {
        return false;
    }
    std::size_t end = text_.find('\n', pos_);
    std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) {
        end = text_.size();
    }
    if (end - pos_ > kMaxLineLength) {
        end = pos_ + kMaxLineLength;
        next = end;
    } else if (end > pos_ && text_[end - 1] == '\r') {
        --end;
    }
    line.assign(text_.substr(pos_, end - pos_));
    pos_ = next;
    return true;
}

// A block size of 0 becomes 1, since a read with no capacity would look like the end of the
// stream.
BlockLineSource::BlockLineSource(std::unique_ptr<ByteStream> stream, std::size_t blockSize)
    : stream_(std::move(stream)), block_(blockSize == 0 ? 1 : blockSize, '\0')
{}

// Reads the next block; false at the end of the stream or after a read error.
bool BlockLineSource::Refill()
{
    pos_ = 0;
    end_ = 0;
    if (finished_) {
        return false;
    }
    std::size_t got = 0;
    if (!stream_->Read(block_.data(), block_.size(), got)) {
        failed_ = true;
    }
    if (failed_ || got == 0) {
        finished_ = true;
        return false;
    }
    end_ = got;
    return true;
}

bool BlockLineSource::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (pos_ == end_ && !Refill()) {
            if (failed_) {
                return false;
            }
            if (!line.empty() && line.back() == '\x1A') {
                line.pop_back();
            }
            if (line.empty()) {
                return false;
            }
            break;
        }
        // The scan is limited by the room left in the line and by the bytes left in the block:
        // with 2000 characters held and 100 in the block, 48 are looked at.
        const std::size_t room = std::min(kMaxLineLength - line.size(), end_ - pos_);
        const char* start = block_.data() + pos_;
        const void* hit = std::memchr(start, '\n', room);
        const std::size_t n =
            hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - start) : room;
        line.append(start, n);
        pos_ += n;
        if (hit != nullptr) {
            ++pos_;
            break;
        }
        if (line.size() >= kMaxLineLength) {
            break;
        }
    }
    while (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

void MemorySources::Add(const std::string& name, std::string text)
{
    files_[UpperCase(name)] = std::move(text);
}

std::unique_ptr<LineSource> MemorySources::Open(const std::string& name)
{
    auto it = files_.find(UpperCase(name));
    if (it == files_.end()) {
        return nullptr;
    }
    // The source only views the stored text, so this object must outlive it, and the same name
    // must not be added again while it is open.
    return std::make_unique<MemoryLineSource>(it->second);
}

} // namespace kov::compiler
