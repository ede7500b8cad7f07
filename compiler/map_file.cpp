// Collects map items in a line buffer of at most 100 characters, written out as a line when it
// holds more than 70 characters and at each macro's end.
#include "compiler/map_file.h"

namespace kov::compiler {

void MapWriter::Add(const std::string& item)
{
    if (buffer_.size() + item.size() > 100) {
        Flush();
    }
    buffer_ += item;
    if (buffer_.size() > 70) {
        Flush();
    }
}

void MapWriter::Flush()
{
    if (!buffer_.empty()) {
        lines_.push_back(buffer_);
        buffer_.clear();
    }
}

void MapWriter::BeginMacro(const std::string& name, const std::string& sourceFile)
{
    Flush();
    Add("/MACRO=" + name + "/SOURCEFILE=" + sourceFile);
    lastLine_ = -1;
}

void MapWriter::Line(std::size_t offset, int line)
{
    if (line == lastLine_) {
        return;
    }
    lastLine_ = line;
    Add("@" + std::to_string(offset) + "=" + std::to_string(line) + " ");
}

void MapWriter::Variable(const std::string& name, int variableClass, int slot)
{
    Add("@" + name + "=" + std::to_string(variableClass) + "," + std::to_string(slot) + " ");
}

void MapWriter::EndMacro()
{
    Add("/ENDMACRO");
    Flush();
}

void MapWriter::Globals(const std::vector<std::pair<std::string, int>>& globals)
{
    Flush();
    lines_.push_back("/GLOBALS");
    for (const auto& [name, type] : globals) {
        lines_.push_back(name + " = " + std::to_string(type));
    }
}

} // namespace kov::compiler
