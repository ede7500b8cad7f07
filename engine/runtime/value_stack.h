// The value stack shared by every macro run and by engine code that passes values to macros.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/address_space.h"
#include "engine/runtime/long_string.h"
#include "engine/runtime/real48.h"

namespace kov::runtime {

// Tags of string entries, kept in the entry's top byte.
enum StringTag : std::uint8_t
{
    kTagValue = 0,      // the characters, u16 length, tag
    kTagLongString = 1, // far address of a long string
    kTagLiteral = 2,    // far address of a length-prefixed string (a literal in a code image)
    kTagVmHandle = 3,   // far address of a text-store handle holding a long string
};

// Error numbers raised by pops that find too little on the stack.
enum StackError : std::uint8_t
{
    kUnderflowBuiltinInt = 12,
    kUnderflowString = 13,
    kUnderflowInterpInt = 14,
};

// What the stack reports when a pop fails or it cannot grow; the interpreter implements it.
class StackFaultSink
{
public:
    virtual ~StackFaultSink() = default;
    // A pop found too little data: the run stops before its next instruction with this error.
    virtual void DeferError(std::uint8_t code) = 0;
    // The stack could not grow: the push was dropped.
    virtual void NoStackMemory() = 0;
};

// A byte block addressed by 16-bit offsets; entries are untyped except strings.
class ValueStack
{
public:
    static constexpr std::uint32_t kInitialCapacity = 5200;
    static constexpr std::uint32_t kMaxCapacity = 65535;

    ValueStack(const AddressSpace& addresses, StackFaultSink& faults);

    std::uint32_t Height() const { return top_; }
    std::uint32_t Capacity() const { return capacity_; }
    bool Empty() const { return top_ == 0; }
    // Cuts the stack back to an earlier height (never raises it).
    void CutTo(std::uint32_t height);

    // The block itself, for the interpreter's fetch loop: it keeps the height in a register
    // while it runs INT operations inline and hands it back with SetHeight before anything
    // else uses the stack. The block moves only when a push makes it grow.
    std::uint8_t* Data() const { return data_; }
    void SetHeight(std::uint32_t height) { top_ = height; }

    void PushInt(std::int32_t value)
    {
        if (capacity_ - top_ > 14) {
            std::memcpy(data_ + top_, &value, 4);
            top_ += 4;
            return;
        }
        PushIntSlow(value);
    }
    // Pops an INT; on underflow defers the given error and returns 0.
    std::int32_t PopInt(std::uint8_t underflowError = kUnderflowBuiltinInt)
    {
        if (top_ >= 4) {
            top_ -= 4;
            std::int32_t value;
            std::memcpy(&value, data_ + top_, 4);
            return value;
        }
        return Underflow(underflowError);
    }
    // The INT on top, or nothing when fewer than 4 bytes are there.
    bool PeekInt(std::int32_t& value) const;

    void PushReal(const Real48& value);
    Real48 PopReal();

    // Pushes characters by value, cut to the longest string.
    void PushString(std::string_view text);
    // Pushes a reference to a long string (tag 1) or a literal (tag 2); address 0 is empty.
    void PushStringRef(FarAddress address, StringTag tag)
    {
        if (capacity_ - top_ > kRefSize + 10) {
            std::memcpy(data_ + top_, &address, 4);
            data_[top_ + 4] = 0;
            data_[top_ + 5] = tag;
            top_ += kRefSize;
            return;
        }
        PushStringRefSlow(address, tag);
    }

    // The string entry on top when it is a reference (tags 1 to 3): its address and tag.
    bool TopStringRef(FarAddress& address, StringTag& tag) const
    {
        if (top_ < kRefSize) {
            return false;
        }
        const std::uint8_t t = data_[top_ - 1];
        if (t == kTagValue || t > kTagVmHandle) {
            return false;
        }
        std::memcpy(&address, data_ + top_ - kRefSize, 4);
        tag = static_cast<StringTag>(t);
        return true;
    }

    // Pops a string into dst (at most capacity characters); returns the length copied.
    std::uint16_t PopString(char* dst, std::uint16_t capacity);
    // Pops a string into a long string, cut to its capacity.
    void PopString(TextString& dst);
    // Pops a string of at most capacity characters.
    std::string PopString(std::uint16_t capacity = kMaxString);
    // Pops and drops one string entry.
    void DropString()
    {
        // A reference entry has one size whatever it names.
        if (top_ >= kRefSize && data_[top_ - 1] != kTagValue && data_[top_ - 1] <= kTagVmHandle) {
            top_ -= kRefSize;
            return;
        }
        DropStringSlow();
    }

private:
    static_assert(std::endian::native == std::endian::little, "entries are little-endian");
    // Size of a reference entry: far address, a zero byte, the tag.
    static constexpr std::uint32_t kRefSize = 6;
    void PushIntSlow(std::int32_t value);
    void PushStringRefSlow(FarAddress address, StringTag tag);
    void DropStringSlow();
    std::int32_t Underflow(std::uint8_t error);
    bool Reserve(std::uint32_t need, std::uint32_t margin);
    // Reads the string on top without popping: its characters and the entry's size.
    bool TopString(std::string_view& text, std::uint32_t& entrySize) const;

    const AddressSpace& addresses_;
    StackFaultSink& faults_;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t* data_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t top_ = 0;
};

} // namespace kov::runtime
