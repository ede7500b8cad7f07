// The map file of a compile: source lines and local variables of each macro by code offset,
// and the global variables of the file, for finding run-time errors in the source.
#pragma once

#include <string>
#include <vector>

namespace kov::compiler {

class MapWriter
{
public:
    // Starts a macro: "/MACRO=" name "/SOURCEFILE=" source on a new line.
    void BeginMacro(const std::string& name, const std::string& sourceFile);
    // Records "@" offset "=" line when the line differs from the last one recorded.
    void Line(std::size_t offset, int line);
    // Records "@" name "=" class "," slot.
    void Variable(const std::string& name, int variableClass, int slot);
    // Ends the macro with "/ENDMACRO".
    void EndMacro();
    // Ends the file: "/GLOBALS" and one line per global, "name = type".
    void Globals(const std::vector<std::pair<std::string, int>>& globals);

    // The lines written so far.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Add(const std::string& item);
    void Flush();

    std::vector<std::string> lines_;
    std::string buffer_;
    int lastLine_ = -1;
};

} // namespace kov::compiler
