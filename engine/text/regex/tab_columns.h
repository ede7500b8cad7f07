// Conversion between the in-editing form of a line (a tab followed by filler bytes up to its
// tab stop) and the stored form (the tab alone), and between their columns.
#pragma once

#include "engine/text/regex/line_source.h"

#include <string>
#include <string_view>

namespace kov::text::regex {

// The stored form: every filler byte that follows a tab or a filler is dropped.
std::string StoredForm(std::string_view editing);
// As StoredForm, into stored (whose storage is reused).
void StoredFormInto(std::string_view editing, std::string& stored);

// The stored column of in-editing column col; a column inside a tab's fillers maps to the
// character after the tab. Columns past the end stay past the end by the same amount.
int EditingToStored(std::string_view editing, int col);

// The in-editing column of stored column col.
int StoredToEditing(std::string_view editing, int col);

// Presents the lines of another source in stored form.
class StoredFormLines : public LineSource
{
public:
    explicit StoredFormLines(LineSource& editing) : editing_(editing) {}

    bool GetLine(std::int32_t n, std::string& text) override;
    bool RecordMode() const override { return editing_.RecordMode(); }
    std::string_view Terminator() const override { return editing_.Terminator(); }
    Screened Screen(std::int32_t n, std::string_view text, bool, std::int32_t most,
                    std::int32_t& after) override
    {
        return editing_.Screen(n, text, true, most, after);
    }

private:
    LineSource& editing_;
    std::string scratch_;
};

} // namespace kov::text::regex
