// Line sources over memory and the case-insensitive in-memory file set.
#include "compiler/source.h"

namespace kov::compiler {

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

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
    return std::make_unique<MemoryLineSource>(it->second);
}

} // namespace kov::compiler
