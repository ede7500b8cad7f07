// Tab filler removal and column conversion for searches over the stored form of lines.
#include "engine/text/regex/tab_columns.h"

#include "common/short_string.h"

namespace kov::text::regex {

namespace {

bool IsFiller(char c)
{
    return static_cast<unsigned char>(c) == kov::kFillerByte;
}

// True when editing[i] is a filler that the stored form drops: one that follows a tab or a filler.
bool Dropped(std::string_view editing, std::size_t i)
{
    return i > 0 && IsFiller(editing[i]) && (editing[i - 1] == '\t' || IsFiller(editing[i - 1]));
}

} // namespace

void StoredFormInto(std::string_view editing, std::string& stored)
{
    stored.clear();
    for (std::size_t i = 0; i < editing.size(); ++i) {
        if (!Dropped(editing, i)) {
            stored += editing[i];
        }
    }
}

std::string StoredForm(std::string_view editing)
{
    std::string stored;
    stored.reserve(editing.size());
    StoredFormInto(editing, stored);
    return stored;
}

int EditingToStored(std::string_view editing, int col)
{
    int stored = 1;
    const std::size_t before = static_cast<std::size_t>(col > 1 ? col - 1 : 0);
    for (std::size_t i = 0; i < before; ++i) {
        if (i >= editing.size() || !Dropped(editing, i)) {
            ++stored;
        }
    }
    return stored;
}

int StoredToEditing(std::string_view editing, int col)
{
    int stored = 0;
    for (std::size_t i = 0; i < editing.size(); ++i) {
        if (!Dropped(editing, i)) {
            ++stored;
            if (stored == col) {
                return static_cast<int>(i) + 1;
            }
        }
    }
    return static_cast<int>(editing.size()) + 1 + (col - stored - 1);
}

bool LineSource::GetStoredLine(std::int32_t n, std::string& text, std::string& scratch)
{
    if (!GetLine(n, scratch)) {
        return false;
    }
    StoredFormInto(scratch, text);
    return true;
}

bool StoredFormLines::GetLine(std::int32_t n, std::string& text)
{
    return editing_.GetStoredLine(n, text, scratch_);
}

} // namespace kov::text::regex
