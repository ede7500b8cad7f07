// Pushes and pops of the value stack, with its growth rule and underflow reporting.
#include "engine/runtime/value_stack.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kov::runtime {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace

ValueStack::ValueStack(const AddressSpace& addresses, StackFaultSink& faults)
    : addresses_(addresses), faults_(faults)
{
    bytes_.resize(kInitialCapacity);
    data_ = bytes_.data();
    capacity_ = kInitialCapacity;
}

void ValueStack::CutTo(std::uint32_t height)
{
    if (height < top_) {
        top_ = height;
    }
}

// Makes room for a push of need bytes: the free count must exceed need + margin; otherwise
// the block grows by the larger of the shortfall and 500 bytes, plus 100.
bool ValueStack::Reserve(std::uint32_t need, std::uint32_t margin)
{
    const std::uint32_t capacity = Capacity();
    const std::uint32_t free = capacity - top_;
    if (free > need + margin) {
        return true;
    }
    const std::uint32_t shortfall = need + margin + 1 - free;
    std::uint32_t grown = capacity + std::max<std::uint32_t>(shortfall, 500) + 100;
    if (grown > kMaxCapacity) {
        grown = kMaxCapacity;
    }
    if (grown - top_ < need) {
        faults_.NoStackMemory();
        return false;
    }
    std::vector<std::uint8_t> block;
    try {
        block.resize(grown);
    } catch (const std::bad_alloc&) {
        faults_.NoStackMemory();
        return false;
    }
    std::memcpy(block.data(), bytes_.data(), top_);
    bytes_.swap(block);
    data_ = bytes_.data();
    capacity_ = static_cast<std::uint32_t>(bytes_.size());
    return true;
}

void ValueStack::PushIntSlow(std::int32_t value)
{
    if (!Reserve(4, 10)) {
        return;
    }
    WriteU32(&bytes_[top_], static_cast<std::uint32_t>(value));
    top_ += 4;
}

std::int32_t ValueStack::Underflow(std::uint8_t error)
{
    top_ = 0;
    faults_.DeferError(error);
    return 0;
}

bool ValueStack::PeekInt(std::int32_t& value) const
{
    if (top_ < 4) {
        return false;
    }
    value = static_cast<std::int32_t>(ReadU32(&bytes_[top_ - 4]));
    return true;
}

void ValueStack::PushReal(const Real48& value)
{
    if (!Reserve(6, 254)) {
        return;
    }
    std::memcpy(&bytes_[top_], value.data(), 6);
    top_ += 6;
}

Real48 ValueStack::PopReal()
{
    Real48 r{};
    if (top_ < 6) {
        top_ = 0;
        faults_.DeferError(kUnderflowInterpInt);
        return r;
    }
    top_ -= 6;
    std::memcpy(r.data(), &bytes_[top_], 6);
    return r;
}

void ValueStack::PushString(std::string_view text)
{
    if (text.size() > kMaxString) {
        text = text.substr(0, kMaxString);
    }
    const auto n = static_cast<std::uint32_t>(text.size());
    if (!Reserve(n + 3, 10)) {
        return;
    }
    if (n > 0) {
        std::memmove(&bytes_[top_], text.data(), n);
    }
    bytes_[top_ + n] = static_cast<std::uint8_t>(n);
    bytes_[top_ + n + 1] = static_cast<std::uint8_t>(n >> 8);
    bytes_[top_ + n + 2] = kTagValue;
    top_ += n + 3;
}

// The push when the stack may have to grow first.
void ValueStack::PushStringRefSlow(FarAddress address, StringTag tag)
{
    if (!Reserve(kRefSize, 10)) {
        return;
    }
    WriteU32(&bytes_[top_], address);
    bytes_[top_ + 4] = 0;
    bytes_[top_ + 5] = tag;
    top_ += kRefSize;
}

// Reads the string entry on top. A reference that no longer names a live block of the right
// kind reads as the empty string, so a stale or forged reference never reaches memory.
bool ValueStack::TopString(std::string_view& text, std::uint32_t& entrySize) const
{
    text = {};
    if (top_ < 2) {
        return false;
    }
    const std::uint8_t tag = bytes_[top_ - 1];
    if (tag == kTagValue) {
        if (top_ < 3) {
            return false;
        }
        const std::uint32_t n = bytes_[top_ - 3] | (bytes_[top_ - 2] << 8);
        if (n + 3 > top_ || n > kMaxString) {
            return false;
        }
        text = {reinterpret_cast<const char*>(&bytes_[top_ - 3 - n]), n};
        entrySize = n + 3;
        return true;
    }
    if (top_ < kRefSize || tag > kTagVmHandle) {
        return false;
    }
    entrySize = kRefSize;
    const FarAddress address = ReadU32(&bytes_[top_ - kRefSize]);
    if (SegmentOf(address) == 0) {
        return true; // the null reference is the empty string
    }
    if (tag == kTagLongString) {
        const Region* r = addresses_.FindStart(address, RegionKind::LongString);
        if (r != nullptr) {
            const auto* s = TextString::At(r->base);
            text = {s->Data(), std::min(s->Length(), s->Capacity())};
        }
    } else if (tag == kTagLiteral) {
        const std::uint8_t* length = addresses_.Resolve(address, 1);
        if (length != nullptr && addresses_.Resolve(address, 1u + *length) != nullptr) {
            text = {reinterpret_cast<const char*>(length + 1), *length};
        }
    }
    // FIXME: text-store handles (tag 3) read as empty until the text store hands them out.
    return true;
}

std::uint16_t ValueStack::PopString(char* dst, std::uint16_t capacity)
{
    std::string_view text;
    std::uint32_t size = 0;
    if (!TopString(text, size)) {
        top_ = 0;
        faults_.DeferError(kUnderflowString);
        return 0;
    }
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), capacity));
    if (n > 0) {
        std::memmove(dst, text.data(), n);
    }
    top_ -= size;
    return n;
}

void ValueStack::PopString(TextString& dst)
{
    dst.SetLength(PopString(dst.Data(), dst.Capacity()));
}

std::string ValueStack::PopString(std::uint16_t capacity)
{
    std::string_view text;
    std::uint32_t size = 0;
    if (!TopString(text, size)) {
        top_ = 0;
        faults_.DeferError(kUnderflowString);
        return {};
    }
    std::string result(text.substr(0, capacity));
    top_ -= size;
    return result;
}

// The drop of a value entry, or of an entry that is not a string.
void ValueStack::DropStringSlow()
{
    std::string_view text;
    std::uint32_t size = 0;
    if (!TopString(text, size)) {
        top_ = 0;
        faults_.DeferError(kUnderflowString);
        return;
    }
    top_ -= size;
}

} // namespace kov::runtime
