// Making line records and following or changing their links.
#include "engine/text/line_record.h"

#include <cstring>

namespace kov::text {
namespace {

// Holds one lock on a line record for the length of a scope.
class Locked
{
public:
    // The lock may fail. The object then tests false, and operator-> must not be used before that
    // test.
    explicit Locked(const VmHandle& h)
        : handle_(h), header_(static_cast<const LineRecordHeader*>(VmLock(h)))
    {}
    ~Locked()
    {
        // Only a lock that was obtained is given back.
        if (header_)
            VmUnlock(handle_);
    }
    // A copy would release the same lock a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    const LineRecordHeader* operator->() const { return header_; }
    explicit operator bool() const { return header_ != nullptr; }

private:
    VmHandle handle_;
    const LineRecordHeader* header_;
};

// Fills a fresh record; null stays null.
LineRecordHeader* Fill(void* block, std::string_view text, std::uint8_t flags,
                       std::uint8_t attribute, const VmHandle& previous, const VmHandle& next)
{
    auto* r = static_cast<LineRecordHeader*>(block);
    if (!r)
        return nullptr;
    r->flags = flags;
    r->attribute = attribute;
    r->previous = previous;
    r->next = next;
    // The length is kept in 16 bits, so text must not be longer than 65535 characters.
    r->length = static_cast<std::uint16_t>(text.size());
    r->capacity = r->length;
    if (!text.empty())
        std::memcpy(r->Text(), text.data(), text.size());
    return r;
}

} // namespace

// The block size covers header and text: 5 characters take 18 + 5 = 23 bytes, rounded up to 24.
// When no block could be had, the null passes through Fill to the caller and there is nothing to
// unlock.
LineRecordHeader* NewLineRecordLocked(std::string_view text, std::uint8_t flags,
                                      std::uint8_t attribute, const VmHandle& previous,
                                      const VmHandle& next, VmHandle& handle)
{
    return Fill(VmAlloc(handle, LineBlockSize(static_cast<std::uint32_t>(text.size())), kTagText),
                text, flags, attribute, previous, next);
}

LineRecordHeader* NewLineRecordBeside(std::string_view text, std::uint8_t flags,
                                      std::uint8_t attribute, const VmHandle& previous,
                                      const VmHandle& next, const VmHandle& beside,
                                      VmHandle& handle)
{
    return Fill(
        VmAllocBeside(handle, LineBlockSize(static_cast<std::uint32_t>(text.size())), beside), text,
        flags, attribute, previous, next);
}

VmHandle NewLineRecord(std::string_view text, std::uint8_t flags, std::uint8_t attribute,
                       const VmHandle& previous, const VmHandle& next)
{
    VmHandle h;
    if (!NewLineRecordLocked(text, flags, attribute, previous, next, h))
        return VmHandle{};
    VmUnlock(h);
    return h;
}

VmHandle NextLine(const VmHandle& line)
{
    Locked r(line);
    // The link is copied into the result before r releases its lock. A line that cannot be locked
    // looks like one without a neighbour.
    return r ? r->next : VmHandle{};
}

VmHandle PreviousLine(const VmHandle& line)
{
    Locked r(line);
    return r ? r->previous : VmHandle{};
}

VmHandle WalkLines(const VmHandle& from, std::int32_t steps, bool forward, std::int32_t& walked)
{
    walked = 0;
    // Nothing is locked for a nil start or no steps; the start comes back with walked at 0.
    if (VmIsNil(from) || steps <= 0)
        return from;
    VmHandle at = from;
    const char* page = static_cast<const char*>(VmLock(at));
    if (!page)
        return from;
    // Stepping back by the record's offset gives the start of the page's data, from which any
    // record on the same page is reached by its own offset without another lock.
    page -= at.offset;
    VmHandle held = at;
    while (walked < steps) {
        const auto* r = reinterpret_cast<const LineRecordHeader*>(page + at.offset);
        const VmHandle to = forward ? r->next : r->previous;
        if (VmIsNil(to))
            break;
        // The new page is locked before the old one is released. If that fails, at still names the
        // last line reached and held is still the lock to give back below.
        if (to.page != held.page) {
            const char* next = static_cast<const char*>(VmLock(to));
            if (!next)
                break;
            VmUnlock(held);
            page = next - to.offset;
            held = to;
        }
        at = to;
        ++walked;
    }
    // The lock was taken through held, so it is released through held, even when at has moved
    // further along the page.
    VmUnlock(held);
    return at;
}

void SetNextLine(const VmHandle& line, const VmHandle& next)
{
    if (auto* r = static_cast<LineRecordHeader*>(VmLockForWrite(line))) {
        r->next = next;
        VmUnlock(line);
    }
}

void SetPreviousLine(const VmHandle& line, const VmHandle& previous)
{
    if (auto* r = static_cast<LineRecordHeader*>(VmLockForWrite(line))) {
        r->previous = previous;
        VmUnlock(line);
    }
}

std::uint8_t ReadLineRecord(const VmHandle& line, TextString& out)
{
    Locked r(line);
    // A line that cannot be locked reads as empty with flags 0, which the caller cannot tell from
    // an empty line without flags.
    if (!r) {
        out.Clear();
        return 0;
    }
    out.Assign(std::string_view(r->Text(), r->length));
    return r->flags;
}

bool LineContains(const VmHandle& line, std::string_view needle)
{
    // find would report an empty needle in every line, and FindLine would then count each line as
    // a page break when no page string is set.
    if (needle.empty())
        return false;
    Locked r(line);
    return r && std::string_view(r->Text(), r->length).find(needle) != std::string_view::npos;
}

} // namespace kov::text
