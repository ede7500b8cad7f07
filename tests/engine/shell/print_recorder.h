// Test support for print jobs: a device that records every page it is given as rows of text by
// their position, with failures and a cancel it can be told to make, and a text held in lines.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/print_layout.h"

namespace kov::shell::testing {

// One page as the device got it: its progress figures and the texts by position.
struct RecordedPage
{
    std::int32_t page = 0;
    std::int32_t firstLine = 0;
    std::map<std::pair<int, int>, std::string> texts; // (y, x) -> text
};

class RecordingDevice : public PrintDevice
{
public:
    PrintMetrics Measure() override { return metrics; }
    bool StartDoc() override
    {
        log += "doc,";
        return !failStartDoc;
    }
    bool EndDoc() override
    {
        log += "enddoc,";
        return !failEndDoc;
    }
    bool StartPage() override
    {
        if (static_cast<int>(pages.size()) + 1 == failStartPage) {
            log += "nopage,";
            return false;
        }
        pages.emplace_back();
        log += "page,";
        return true;
    }
    bool EndPage() override
    {
        log += "endpage,";
        if (static_cast<int>(pages.size()) == cancelAfterPage) {
            cancelled = true;
        }
        return static_cast<int>(pages.size()) != failEndPage;
    }
    void Progress(std::int32_t page, std::int32_t line) override
    {
        pages.back().page = page;
        pages.back().firstLine = line;
    }
    void PageTexts(PageInfoRecord& page) override
    {
        if (pageTexts) {
            pageTexts(page);
        }
    }
    void Text(int x, int y, std::string_view text) override
    {
        pages.back().texts[{y, x}] = std::string(text);
    }
    bool Cancelled() override { return cancelled; }

    // The texts of a page at x, top to bottom.
    std::vector<std::string> Column(std::size_t page, int x) const
    {
        std::vector<std::string> column;
        for (const auto& [at, text] : pages.at(page).texts) {
            if (at.second == x) {
                column.push_back(text);
            }
        }
        return column;
    }

    PrintMetrics metrics{10, 20, 800, 1000};
    std::function<void(PageInfoRecord&)> pageTexts;
    bool failStartDoc = false;
    bool failEndDoc = false;
    int failStartPage = 0; // the page (counted from 1) whose start fails; 0 none
    int failEndPage = 0;
    int cancelAfterPage = 0;
    bool cancelled = false;
    std::string log;
    std::vector<RecordedPage> pages;
};

} // namespace kov::shell::testing
