// The macro error box: error texts, caption and text, and the Ctrl-Break question.
#include "engine/runtime/runtime.h"

namespace kov::runtime {

// Builds and shows the macro error box. ShowMacroError stops the macro, has FormatMacroError make
// the caption and text, with the wording from MacroErrorText, and passes both to the host. Number
// 1000 is a question, and answering no to it lets the macro go on. A number without a text still
// gets a box, showing just the title and PC above an empty message.
std::string_view MacroErrorText(int number)
{
    switch (number) {
    case 2:
        return "RET without matching CALL";
    case 3:
        return "Divide by zero";
    case 4:
        return "INT_R out of range";
    case 5:
        return "Attempt to nest > 10 keystroke macros";
    case 6:
        return "REAL value out of range";
    case 7:
        return "Corrupt macro code";
    case 8:
        return "Array index out of range";
    case 9:
        return "Memory address outside the engine's blocks";
    case 11:
        return "Module not installed";
    case 12:
    case 13:
    case 14:
    case 15:
        return "Macro stack underflow";
    case 20:
        return "Invalid MENU handle";
    case 21:
        return "No MENU handles left";
    case 101:
        return "Error loading transient macro";
    case 102:
    case 103:
    case 104:
        return "No memory";
    case 110:
        return "Out of stack space";
    case 1000:
        return "Ctrl-Break was hit.  Do you wish to abort this macro (unexpected results could "
               "occur)?";
    default:
        return {};
    }
}

void FormatMacroError(int number, int pc, std::string_view title, std::string& caption,
                      std::string& text)
{
    caption = "MACRO ERROR #" + std::to_string(number);
    if (caption.size() > 80) {
        caption.resize(80);
    }
    // Title "SETUP" with pc 258 gives "SETUP   PC = 258"; a title over 16 characters is cut.
    text = std::string(title.substr(0, 16));
    text += "   PC = ";
    text += std::to_string(pc);
    text += "\r\n\n";
    text += MacroErrorText(number);
    if (text.size() > 255) {
        text.resize(255);
    }
}

bool ShowMacroError(Runtime& rt, int number, int pc, std::string_view title)
{
    if (number == 1000) {
        rt.ctrlBreak = 0;
    }
    // Set before the box opens, and taken back only by a no to question 1000.
    rt.stop = true;
    rt.Host().Beep();
    std::string caption;
    std::string text;
    FormatMacroError(number, pc, title, caption, text);
    ++rt.errorBoxes;
    // Above zero only while a box is open; errorBoxes keeps the running total.
    ++rt.errorBoxesOpen;
    const bool yes = rt.Host().MacroErrorBox(caption, text, number == 1000);
    --rt.errorBoxesOpen;
    if (number == 1000) {
        if (!yes) {
            rt.stop = false;
            // Cleared again so that a break noted while the question was open does not outlast the
            // answer.
            rt.ctrlBreak = 0;
        } else {
            rt.Host().Beep();
        }
    }
    return rt.stop;
}

} // namespace kov::runtime
