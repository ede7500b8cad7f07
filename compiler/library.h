// Macro libraries: merging compiled files into one library and splitting a library back into
// the compiled files its entries name.
#pragma once

#include "compiler/diagnostics.h"

#include <string>
#include <vector>

namespace kov::compiler {

inline constexpr std::size_t kMaxMergeInputs = 100;

class LibraryTools
{
public:
    explicit LibraryTools(ErrorReporter& errors) : errors_(errors) {}

    // Adds an input to the merge list (".MAC" added when it has no extension); false after an
    // error (more than 100 inputs).
    bool AddToMerge(const std::string& name);
    bool HasPendingMerge() const { return !inputs_.empty() || !library_.empty(); }
    // Starts a merge into library (".MCL" added when it has no extension); an existing file of
    // that name is deleted at once.
    void BeginMerge(const std::string& library);
    // Builds the library from the merge list and empties it; the inputs are deleted when
    // deleteInputs is set. Does nothing when the list is empty.
    bool Merge(bool deleteInputs);
    // Splits a library into the compiled files named in its entries, in its directory; files
    // that already exist are left alone.
    bool Split(const std::string& library);

    const std::string& Library() const { return library_; }

private:
    bool Fail(const std::string& text);
    void Show(const std::string& text);

    ErrorReporter& errors_;
    std::string library_;
    std::vector<std::string> inputs_;
};

} // namespace kov::compiler
