// The print job's view of the engine: a window's buffer as the text to print, and the header and
// footer macro "PRINT^TRANSHF" run for each page with the job's records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/runtime/address_space.h"
#include "engine/shell/print_layout.h"

namespace kov::runtime {
class Runtime;
}

namespace kov::shell {

// The macro run once per printed page.
inline constexpr const char* kPageTextsMacro = "PRINT^TRANSHF";

// The buffer of a window, read through the text store (more of its file is read as the pages
// reach it).
class BufferPrintText final : public PrintText
{
public:
    explicit BufferPrintText(int window) : window_(window) {}
    bool Line(std::int32_t n, std::string& text) override;
    std::optional<std::int32_t> WholeLineCount() override;
    std::int64_t FileSize() override;
    std::int64_t BytesRead() override;
    std::int32_t LinesRead() override;
    PrintBlock Block() override;
    std::string PageBreakString() override;

private:
    int window_;
};

// A record a macro handed the engine by the address of its data, as a structure the macro can
// be handed back: the macro's own structure when the address is one (its size word two bytes
// before), else a registered copy that lives as long as this object.
class MacroStructure
{
public:
    MacroStructure(runtime::AddressSpace& addresses, const void* data, std::size_t bytes);
    ~MacroStructure();
    MacroStructure(const MacroStructure&) = delete;
    MacroStructure& operator=(const MacroStructure&) = delete;

    // The far address of the structure's size word; 0 when it could not be registered.
    runtime::FarAddress Address() const { return address_; }

private:
    runtime::AddressSpace& addresses_;
    std::vector<std::uint8_t> copy_;
    runtime::FarAddress address_ = 0;
    bool registered_ = false;
};

// Runs the page texts macro for one page: the print dialog record's and the settings record's
// structure addresses and the page record's are pushed in that order, the macro runs keeping
// results, and the value stack is put back to its height before the pushes.
void RunPageTextsMacro(runtime::Runtime& rt, runtime::FarAddress printDialog,
                       runtime::FarAddress settings, PageInfoRecord& page);

} // namespace kov::shell
