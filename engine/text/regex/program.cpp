// Translation of pattern code into matcher instructions.
#include "engine/text/regex/program.h"

#include <string_view>

namespace kov::text::regex {

namespace {

// Builds the instructions of one pattern code.
class Builder
{
public:
    Builder(std::string_view bytes, Program& program) : bytes_(bytes), p_(program) {}

    // Emits the items between pos and limit one after another. Item calls back into it for a group
    // body, so nesting in the pattern becomes recursion, while pos stays an offset into the whole
    // pattern code at each depth.
    void Sequence(std::size_t pos, std::size_t limit)
    {
        while (pos < limit) {
            const std::size_t size = ItemSize(bytes_, pos, limit);
            if (size == 0) {
                return; // pattern code from CompilePattern always holds whole items
            }
            Item(pos, size);
            pos += size;
        }
    }

    // Turns fewest-first closures that nothing follows into most-first ones, since such a
    // closure takes as many characters as it can, and marks line ends that more code follows.
    void Finish()
    {
        // On a fewest-first split x is the exit, so the swap puts the body first. For the code * ?
        // the list is 0 Split x=3 y=1, 1 Any, 2 Jump 0, 3 Match; the exit is Match itself, so the
        // split becomes x=1 y=3.
        for (int split : fewestSplits_) {
            Inst& s = p_.insts[static_cast<std::size_t>(split)];
            if (ReachesMatch(s.x)) {
                std::swap(s.x, s.y);
            }
        }
        for (std::size_t i = 0; i < p_.insts.size(); ++i) {
            if (p_.insts[i].op == InstOp::LineEnd) {
                // i + 1 is a valid index because the last instruction is Match, not a line end.
                p_.insts[i].goesOn = !ReachesMatch(static_cast<int>(i) + 1);
            }
        }
    }

private:
    int Here() const { return static_cast<int>(p_.insts.size()); }

    // Returns an index rather than a reference because a later push_back may move the
    // instructions. For the same reason a reference from At must not be kept across another Emit.
    int Emit(InstOp op)
    {
        Inst inst;
        inst.op = op;
        p_.insts.push_back(inst);
        return Here() - 1;
    }

    Inst& At(int index) { return p_.insts[static_cast<std::size_t>(index)]; }

    // True when the instructions from pc reach Match without consuming anything and without
    // looping back: only group ends and forward jumps lie between.
    bool ReachesMatch(int pc) const
    {
        for (;;) {
            const Inst& inst = p_.insts[static_cast<std::size_t>(pc)];
            if (inst.op == InstOp::Match) {
                return true;
            }
            // A forward jump ends the left side of an alternative. A backward one closes a star
            // loop, whose body may run again, so what precedes it is not last. Following only
            // forward jumps also makes pc grow each round, so the walk ends.
            if (inst.op == InstOp::Save) {
                ++pc;
            } else if (inst.op == InstOp::Jump && inst.x > pc) {
                pc = inst.x;
            } else {
                return false;
            }
        }
    }

    void Item(std::size_t pos, std::size_t size)
    {
        const char c = bytes_[pos];
        switch (c) {
        case code::kChar:
            At(Emit(InstOp::Char)).ch = bytes_[pos + 1];
            return;
        case code::kAny:
            Emit(InstOp::Any);
            return;
        case code::kLineStart:
            Emit(InstOp::LineStart);
            return;
        case code::kLineEnd:
            Emit(InstOp::LineEnd);
            return;
        case code::kClass:
        case code::kNotClass: {
            std::bitset<256> set;
            // Members start after the operator and the count byte. The cast keeps characters from
            // 128 up from becoming negative indexes.
            for (std::size_t i = pos + 2; i < pos + size; ++i) {
                set[static_cast<unsigned char>(bytes_[i])] = true;
            }
            if (c == code::kNotClass) {
                set.flip();
            }
            // The size is read before the push_back below, so it is the index of the set about to
            // be added.
            At(Emit(InstOp::Class)).arg = static_cast<int>(p_.classes.size());
            p_.classes.push_back(set);
            return;
        }
        case code::kGroup: {
            // Group 3 gets slot 2 * (3 - 1) = 4 for its start and 5 for its end.
            const int slot = 2 * (static_cast<unsigned char>(bytes_[pos + 1]) - 1);
            At(Emit(InstOp::Save)).arg = slot;
            Sequence(pos + code::kGroupHeader, pos + size);
            At(Emit(InstOp::Save)).arg = slot + 1;
            return;
        }
        case code::kAlternative: {
            const std::size_t left = ReadCode16(bytes_, pos + 3);
            const std::size_t right = ReadCode16(bytes_, pos + 5);
            const int split = Emit(InstOp::Split);
            // For a or b the list is 0 Split x=1 y=3, 1 Char a, 2 Jump 4, 3 Char b. Targets are
            // filled in as they become known. Each side is a single item, hence Item and not
            // Sequence.
            At(split).x = Here();
            Item(pos + code::kAlternativeHeader, left);
            const int jump = Emit(InstOp::Jump);
            At(split).y = Here();
            Item(pos + code::kAlternativeHeader + left, right);
            At(jump).x = Here();
            return;
        }
        case code::kStarFewest:
        case code::kStarMost: {
            // loop: split(exit, body) or split(body, exit); body; jump loop; exit:
            const int split = Emit(InstOp::Split);
            const int body = Here();
            Item(pos + 1, size - 1);
            At(Emit(InstOp::Jump)).x = split;
            // Here() is the exit only once the Jump is emitted; taken earlier it would name the
            // Jump and leaving would loop.
            Closure(c == code::kStarFewest, split, body, Here());
            return;
        }
        case code::kPlusFewest:
        case code::kPlusMost: {
            // body: ...; split(exit, body) or split(body, exit); exit:
            const int body = Here();
            // The body is emitted ahead of the split, so it runs once before the choice to repeat
            // or leave.
            Item(pos + 1, size - 1);
            const int split = Emit(InstOp::Split);
            Closure(c == code::kPlusFewest, split, body, Here());
            return;
        }
        default:
            return;
        }
    }

    void Closure(bool fewest, int split, int body, int exit)
    {
        At(split).x = fewest ? exit : body;
        At(split).y = fewest ? body : exit;
        // Only these are candidates for the swap in Finish; most-first splits already try the body
        // first.
        if (fewest) {
            fewestSplits_.push_back(split);
        }
    }

    std::string_view bytes_;
    Program& p_;
    std::vector<int> fewestSplits_;
};

// The characters a match can start with, or none when it may start without consuming one.
std::optional<std::bitset<256>> FirstChars(const Program& p)
{
    // Follows the paths from instruction 0 up to the first consuming instruction on each. For a
    // star over a followed by b, the split leads to both Char a and Char b, so the set is a and b.
    std::bitset<256> chars;
    std::vector<bool> seen(p.insts.size());
    std::vector<int> todo{0};
    while (!todo.empty()) {
        const int pc = todo.back();
        todo.pop_back();
        // A star's Jump leads back to its Split, so without this test the walk would not end.
        if (seen[static_cast<std::size_t>(pc)]) {
            continue;
        }
        seen[static_cast<std::size_t>(pc)] = true;
        const Inst& inst = p.insts[static_cast<std::size_t>(pc)];
        switch (inst.op) {
        case InstOp::Char:
            chars[static_cast<unsigned char>(inst.ch)] = true;
            break;
        case InstOp::Any:
            chars.set();
            break;
        case InstOp::Class:
            chars |= p.classes[static_cast<std::size_t>(inst.arg)];
            break;
        case InstOp::Split:
            todo.push_back(inst.y);
            todo.push_back(inst.x);
            break;
        case InstOp::Jump:
            todo.push_back(inst.x);
            break;
        case InstOp::Save:
            todo.push_back(pc + 1);
            break;
        case InstOp::LineStart:
        case InstOp::LineEnd:
        case InstOp::Match:
            return std::nullopt;
        }
    }
    return chars;
}

} // namespace

Program BuildProgram(const PatternCode& pattern)
{
    Program program;
    program.ignoreCase = pattern.ignoreCase;
    program.groupCount = pattern.groupCount;
    Builder builder(pattern.bytes, program);
    builder.Sequence(0, pattern.bytes.size());
    Inst match;
    match.op = InstOp::Match;
    program.insts.push_back(match);
    // Must follow the push of Match: ReachesMatch has no bounds check and relies on Match to stop
    // it.
    builder.Finish();
    program.firstChars = FirstChars(program);
    return program;
}

} // namespace kov::text::regex
