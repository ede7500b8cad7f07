// The status window the engine writes the cursor position and messages to. Without a window
// system the default records what it was told, so that tests can read it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov::platform {

class StatusWindow
{
public:
    virtual ~StatusWindow() = default;
    // Shows line and column (without a page).
    virtual void LineColumn(std::int32_t line, std::int32_t column) = 0;
    // Shows page and line (a document in page mode).
    virtual void PageLine(std::int32_t page, std::int32_t line) = 0;
    virtual void Line(std::int32_t line) = 0;
    virtual void Column(std::int32_t column) = 0;
    virtual void Message(std::string_view text) = 0;
};

// The status window used when no platform installed one: it keeps the last values.
class RecordedStatusWindow final : public StatusWindow
{
public:
    void LineColumn(std::int32_t l, std::int32_t c) override
    {
        kind = 'L';
        line = l;
        column = c;
        ++updates;
    }
    void PageLine(std::int32_t p, std::int32_t l) override
    {
        kind = 'P';
        page = p;
        line = l;
        ++updates;
    }
    void Line(std::int32_t l) override
    {
        line = l;
        ++updates;
    }
    void Column(std::int32_t c) override
    {
        column = c;
        ++updates;
    }
    void Message(std::string_view text) override
    {
        message.assign(text);
        ++updates;
    }

    // The last position shown: kind 'L' line and column, 'P' page and line.
    char kind = 0;
    std::int32_t page = 0;
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string message;
    int updates = 0;
};

// The recording default of the platform record.
RecordedStatusWindow& RecordedStatus();

} // namespace kov::platform
