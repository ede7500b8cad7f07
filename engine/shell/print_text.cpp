// The text store and the macro runtime as a print job reaches them.
#include "engine/shell/print_text.h"

#include <cstring>
#include <utility>

#include "engine/runtime/runtime.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

namespace kov::shell {

// Connects print jobs to the editor's text store and macro runtime. BufferPrintText looks its
// window's buffer up afresh at each call and answers with empty or zero values when there is none,
// so it holds no pointer into the store. MacroStructure and RunPageTextsMacro make records
// reachable for macros by registering them in the address space, and both withdraw the address
// they registered.
bool BufferPrintText::Line(std::int32_t n, std::string& text)
{
    text.clear();
    if (text::Buffer(window_) == nullptr || n < 1) {
        return false;
    }
    const text::FoundLine found = text::FindLine(text::LineNumber(n), window_);
    if (text::VmIsNil(found.handle) || found.number.value != n) {
        return false;
    }
    text = text::GetLineText(text::LineNumber(n), window_);
    return true;
}

std::optional<std::int32_t> BufferPrintText::WholeLineCount()
{
    const text::BufferRecord* b = text::Buffer(window_);
    if (b == nullptr) {
        return 0;
    }
    // Until the end of the file is in memory, lineCount covers just the part read so far and must
    // not be taken for the total.
    if (b->eofInMemory == 0) {
        return std::nullopt;
    }
    return b->lineCount;
}

std::int64_t BufferPrintText::FileSize()
{
    const text::BufferRecord* b = text::Buffer(window_);
    return b ? b->fileSize : 0;
}

std::int64_t BufferPrintText::BytesRead()
{
    const text::BufferRecord* b = text::Buffer(window_);
    return b ? b->sourcePosition : 0;
}

std::int32_t BufferPrintText::LinesRead()
{
    const text::BufferRecord* b = text::Buffer(window_);
    return b ? b->lineCount : 0;
}

PrintBlock BufferPrintText::Block()
{
    PrintBlock block;
    if (const text::BufferRecord* b = text::Buffer(window_)) {
        block.kind = b->block.status;
        block.firstLine = b->block.line1.value;
        block.lastLine = b->block.line2.value;
        block.firstColumn = b->block.column1;
        block.lastColumn = b->block.column2;
        // The pass counts upwards from firstLine, so the two ends are put in ascending order.
        if (block.firstLine > block.lastLine) {
            std::swap(block.firstLine, block.lastLine);
        }
    }
    return block;
}

std::string BufferPrintText::PageBreakString()
{
    return text::StoreState().pageString;
}

MacroStructure::MacroStructure(runtime::AddressSpace& addresses, const void* data,
                               std::size_t bytes)
    : addresses_(addresses)
{
    if (data == nullptr) {
        return;
    }
    if constexpr (runtime::AddressSpace::kRealPointers) {
        // A far address is the pointer itself here: the macro's own structure starts with its
        // size word two bytes before the data.
        const auto start =
            static_cast<runtime::FarAddress>(reinterpret_cast<std::uintptr_t>(data) - 2);
        // The macro's own structure is used only if a region starts exactly at the size word and
        // has room for it and the data; otherwise the data is copied.
        if (const runtime::Region* r = addresses.FindStart(start, runtime::RegionKind::Structure)) {
            if (r->size >= 2 + bytes) {
                address_ = start;
                return;
            }
        }
    }
    copy_.resize(2 + bytes);
    // The size word counts the data without itself, low byte first: 76 bytes give 4C 00.
    copy_[0] = static_cast<std::uint8_t>(bytes);
    copy_[1] = static_cast<std::uint8_t>(bytes >> 8);
    std::memcpy(copy_.data() + 2, data, bytes);
    address_ = addresses.Register(copy_.data(), static_cast<std::uint32_t>(copy_.size()),
                                  runtime::RegionKind::Structure);
    // Address 0 means the registration failed, and the destructor then has nothing to withdraw.
    registered_ = address_ != 0;
}

MacroStructure::~MacroStructure()
{
    if (registered_) {
        addresses_.Unregister(address_);
    }
}

void RunPageTextsMacro(runtime::Runtime& rt, runtime::FarAddress printDialog,
                       runtime::FarAddress settings, PageInfoRecord& page)
{
    const runtime::FarAddress pageAddress = rt.addresses.Register(
        page.Block(), PageInfoRecord::kBlockBytes, runtime::RegionKind::Structure);
    if (pageAddress == 0) {
        return;
    }
    // Taken before the pushes, so that CutTo removes the three arguments along with whatever the
    // macro left behind.
    const std::uint32_t height = rt.stack.Height();
    rt.stack.PushInt(static_cast<std::int32_t>(printDialog));
    rt.stack.PushInt(static_cast<std::int32_t>(settings));
    rt.stack.PushInt(static_cast<std::int32_t>(pageAddress));
    runtime::RunMacro(rt, kPageTextsMacro, false, true);
    rt.stack.CutTo(height);
    // The page belongs to the caller, so its address must not stay registered after this call.
    rt.addresses.Unregister(pageAddress);
}

} // namespace kov::shell
