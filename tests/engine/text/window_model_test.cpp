// A randomised model test of the window table: windows are created, deleted, linked, unlinked,
// erased, loaded, edited and undone in random order, and after every step the table is checked
// against a plain model of which text each window shows. Run under the sanitizers it catches a
// buffer freed while a window still shows it. KOV_WINDOW_MODEL_SECONDS=n runs fresh seeds for n
// seconds instead of the fixed ones.
#include "engine/text/undo.h"
#include "tests/engine/text/test_support.h"

#include <chrono>
#include <cstdlib>
#include <map>

namespace kov::text::testing {
namespace {

// The model: for each window number the id of the text it shows, and each text's lines.
struct Model
{
    std::vector<int> shows; // index: window number 0..count
    std::map<int, std::vector<std::string>> texts;
    int current = 0;
    int nextId = 0;

    int Fresh()
    {
        texts[++nextId] = {};
        return nextId;
    }
    int Count() const { return static_cast<int>(shows.size()) - 1; }
    bool Shared(int window) const
    {
        int n = 0;
        for (int id : shows)
            n += id == shows[window] ? 1 : 0;
        return n > 1;
    }
    std::vector<std::string>& Text() { return texts[shows[current]]; }
    void Select(int n)
    {
        if (n > Count())
            n = Count() > 0 ? 1 : 0;
        if (n <= 0)
            n = Count();
        current = n;
    }
};

class WindowModelTest : public BufferTest
{
protected:
    // Starts again from window 0 and one empty window 1, in the engine and the model.
    void Restart()
    {
        ShutdownWindowTable();
        CloseFilePool();
        InitWindowTable();
        ASSERT_TRUE(NewWindow());
        model = Model{};
        model.shows = {model.Fresh(), model.Fresh()};
        model.current = 1;
    }

    // One random step on the engine and the model alike; returns its name for the failure
    // message.
    std::string Step(std::mt19937& random)
    {
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const int count = model.Count();
        const int op = pick(0, 13);
        switch (op) {
        case 0:
            if (count < 12 && NewWindow()) {
                model.shows.push_back(model.Fresh());
                model.current = model.Count();
            }
            return "create";
        case 1: {
            const int n = model.current;
            DeleteWindow();
            if (n == 0) {
                model.shows[0] = model.Fresh();
            } else {
                model.shows.erase(model.shows.begin() + n);
                model.Select(n);
            }
            return "delete " + std::to_string(n);
        }
        case 2: {
            const int other = pick(-1, count + 1);
            const bool valid = other > 0 && other <= count && other != model.current;
            EXPECT_EQ(LinkWindow(other), valid);
            if (valid)
                model.shows[model.current] = model.shows[other];
            return "link " + std::to_string(other);
        }
        case 3:
            if (model.Shared(model.current))
                model.shows[model.current] = model.Fresh();
            UnlinkWindow();
            return "unlink";
        case 4:
            EraseBuffer(model.current);
            model.Text().clear();
            return "erase";
        case 5: {
            const int n = pick(0, count);
            SwitchToWindow(n);
            model.Select(n);
            return "switch " + std::to_string(n);
        }
        case 6:
        case 7: {
            const int line = pick(1, 12);
            const std::string text = "w" + std::to_string(model.current) + "l" +
                                     std::to_string(line) + "s" + std::to_string(pick(0, 99));
            EXPECT_TRUE(PutLine(text, LineNumber(line), model.current, true));
            auto& lines = model.Text();
            if (static_cast<int>(lines.size()) < line)
                lines.resize(static_cast<std::size_t>(line));
            lines[static_cast<std::size_t>(line - 1)] = text;
            return "put " + std::to_string(line);
        }
        case 8: {
            const int line = pick(1, 8), n = pick(1, 3);
            auto& lines = model.Text();
            DeleteLines(LineNumber(line), n, model.current, true, true);
            for (int i = 0; i < n && line <= static_cast<int>(lines.size()); ++i)
                lines.erase(lines.begin() + (line - 1));
            return "delete lines " + std::to_string(line);
        }
        case 9: {
            const int line = pick(1, 8), n = pick(1, 3);
            EXPECT_TRUE(InsertLines(LineNumber(line), n, model.current, true));
            auto& lines = model.Text();
            if (static_cast<int>(lines.size()) < line - 1)
                lines.resize(static_cast<std::size_t>(line - 1));
            lines.insert(lines.begin() + (line - 1), static_cast<std::size_t>(n), "");
            return "insert lines " + std::to_string(line);
        }
        case 10: {
            // Undo goes back to a state the model does not keep: it takes what the buffer now
            // holds, and the other checks still hold every window showing it to the same text.
            Undo();
            model.Text() = ReadAll(model.current);
            return "undo";
        }
        case 11:
            if (pick(0, 1) == 0)
                BeginUndoGroup(model.current);
            else
                EndUndoGroup(model.current);
            return "undo group";
        default: {
            std::vector<std::string> lines;
            // Now and then a file longer than one read, so that it stays partly loaded.
            const int n = pick(0, 9) == 0 ? pick(250, 600) : pick(0, 40);
            std::string bytes;
            for (int i = 0; i < n; ++i) {
                lines.push_back("f" + std::to_string(i) + "x" + std::to_string(pick(0, 9)));
                bytes += lines.back() + "\r\n";
            }
            const std::string name = scratch.File("f" + std::to_string(pick(0, 3)) + ".txt");
            WriteWhole(name, bytes);
            const int now = pick(0, 2) == 0 ? 0 : pick(1, 300);
            EXPECT_TRUE(LoadFile(name, now, false));
            model.Text() = lines;
            return "load " + std::to_string(n) + " now " + std::to_string(now);
        }
        }
    }

    // Every line of window n's buffer, reading the rest of a partly loaded file first.
    std::vector<std::string> ReadAll(int n)
    {
        while (!Buffer(n)->eofInMemory && ReadMoreLines(n, 500)) {
        }
        std::vector<std::string> lines;
        for (int i = 1; i <= Buffer(n)->lineCount; ++i)
            lines.push_back(GetLineText(LineNumber(i), n));
        return lines;
    }

    // The engine agrees with the model: the same windows, the same sharing, the same texts.
    void Check(const std::string& step)
    {
        ASSERT_TRUE(LinkCountsAgree()) << step;
        ASSERT_EQ(Windows().count, model.Count()) << step;
        ASSERT_EQ(Windows().currentNumber, model.current) << step;
        ASSERT_EQ(Windows().currentBuffer, Windows().current->buffer) << step;
        for (int i = 0; i <= model.Count(); ++i)
            for (int j = 0; j <= model.Count(); ++j)
                ASSERT_EQ(Buffer(i) == Buffer(j), model.shows[i] == model.shows[j])
                    << step << ": windows " << i << " and " << j;
        for (int i = 0; i <= model.Count(); ++i)
            ASSERT_EQ(ReadAll(i), model.texts[model.shows[i]]) << step << ": window " << i;
    }

    void RunSeed(std::uint32_t seed, int steps)
    {
        Restart();
        std::mt19937 random(seed);
        for (int i = 0; i < steps; ++i) {
            const std::string step = Step(random);
            Check("seed " + std::to_string(seed) + " step " + std::to_string(i) + " " + step);
            if (HasFailure())
                return;
        }
    }

    Model model;
};

TEST_F(WindowModelTest, LinkCountsAndTextsFollowEveryOperation)
{
    const char* seconds = std::getenv("KOV_WINDOW_MODEL_SECONDS");
    if (!seconds) {
        for (std::uint32_t seed : {1u, 2u, 3u, 4u})
            RunSeed(seed, 600);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    std::uint32_t seed = static_cast<std::uint32_t>(std::random_device{}());
    int runs = 0;
    while (std::chrono::steady_clock::now() < end && !HasFailure()) {
        RunSeed(seed++, 1500);
        ++runs;
    }
    std::printf("window model: %d seeds of 600 steps\n", runs);
}

// The sequence that once freed a shown buffer: erasing a linked window reset the link count, so
// deleting the window afterwards freed the text window 1 still showed.
TEST_F(WindowModelTest, ErasingALinkedWindowKeepsTheBufferShared)
{
    Fill({"one"});
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(LinkWindow(1));
    EraseBuffer(2);
    EXPECT_EQ(Buffer(1)->linkCount, 1);
    DeleteWindow();
    EXPECT_TRUE(LinkCountsAgree());
    SelectWindow(1);
    ASSERT_TRUE(PutLine("still here", LineNumber(1), 1, true));
    EXPECT_EQ(GetLineText(LineNumber(1), 1), "still here");
}

} // namespace
} // namespace kov::text::testing
