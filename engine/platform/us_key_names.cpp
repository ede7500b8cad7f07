// The key names of a US keyboard, from tables of its scan codes.
#include "engine/platform/key_input.h"
#include "engine/platform/key_names.h"

#include <array>

namespace kov::platform {

namespace {

// Scan codes a US keyboard gives each virtual key (0: none).
constexpr std::array<std::uint8_t, 256> MakeScanCodes()
{
    // Every entry starts at zero, so a virtual key not assigned below keeps 0, which Name takes to
    // mean that the keyboard has no such key.
    std::array<std::uint8_t, 256> scan{};
    scan[kVkBack] = 0x0E;
    scan[kVkTab] = 0x0F;
    scan[kVkReturn] = 0x1C;
    scan[kVkShift] = 0x2A;
    scan[kVkControl] = 0x1D;
    scan[kVkMenu] = 0x38;
    scan[0x13] = 0x45; // VK_PAUSE
    scan[kVkCapital] = 0x3A;
    scan[kVkEscape] = 0x01;
    scan[kVkSpace] = 0x39;
    scan[kVkPrior] = 0x49;
    scan[kVkNext] = 0x51;
    scan[kVkEnd] = 0x4F;
    scan[kVkHome] = 0x47;
    scan[kVkLeft] = 0x4B;
    scan[kVkUp] = 0x48;
    scan[kVkRight] = 0x4D;
    scan[kVkDown] = 0x50;
    scan[0x2C] = 0x54; // VK_SNAPSHOT
    scan[kVkInsert] = 0x52;
    scan[kVkDelete] = 0x53;
    // Set apart from the loop because 0 comes after 9 on the keyboard: its code follows 9's 0x0A,
    // where the loop's formula would give 0x01, the code of Esc.
    scan['0'] = 0x0B;
    for (int d = 1; d <= 9; ++d) {
        scan['0' + d] = static_cast<std::uint8_t>(0x01 + d);
    }
    // Letters stand in keyboard order because scan codes run on along a row. rows and rowStart go
    // together by index.
    const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const std::uint8_t rowStart[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i] != 0; ++i) {
            // A letter's virtual key is its capital character. 'E' is at index 2 of the first row,
            // so it gets 0x10 + 2 = 0x12, which kPlainNames lists as E.
            scan[static_cast<std::uint8_t>(rows[r][i])] =
                static_cast<std::uint8_t>(rowStart[r] + i);
        }
    }
    scan[0x5B] = 0x5B; // VK_LWIN
    scan[0x5C] = 0x5C; // VK_RWIN
    scan[0x5D] = 0x5D; // VK_APPS
    // Indexed by digit. Apart from 0x4C for 5, these codes repeat those of the navigation keys
    // above, such as 0x47 for both 7 and Home, so only the extended flag tells the two apart in
    // Name.
    const std::uint8_t keypad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int d = 0; d <= 9; ++d) {
        scan[kVkNumpad0 + d] = keypad[d];
    }
    scan[kVkMultiply] = 0x37;
    scan[kVkAdd] = 0x4E;
    scan[kVkSubtract] = 0x4A;
    scan[kVkDecimal] = 0x53;
    scan[kVkDivide] = 0x35;
    // F1 to F10 run from 0x3B to 0x44. The next codes belong to Pause, Num Lock and Scroll Lock,
    // so F11 and F12 are set on their own.
    for (int f = 0; f < 10; ++f) {
        scan[kVkF1 + f] = static_cast<std::uint8_t>(0x3B + f);
    }
    scan[kVkF1 + 10] = 0x57;
    scan[kVkF1 + 11] = 0x58;
    // Shares its code with Pause: Name gives "Num Lock" only when extended is true, and "Pause"
    // otherwise.
    scan[0x90] = 0x45; // VK_NUMLOCK
    scan[0x91] = 0x46; // VK_SCROLL
    scan[0xA0] = 0x2A; // VK_LSHIFT
    scan[0xA1] = 0x36; // VK_RSHIFT
    scan[0xA2] = 0x1D; // VK_LCONTROL
    scan[0xA3] = 0x1D; // VK_RCONTROL
    scan[0xA4] = 0x38; // VK_LMENU
    scan[0xA5] = 0x38; // VK_RMENU
    scan[0xBA] = 0x27; // ;
    scan[0xBB] = 0x0D; // =
    scan[0xBC] = 0x33; // ,
    scan[0xBD] = 0x0C; // -
    scan[0xBE] = 0x34; // .
    scan[0xBF] = 0x35; // /
    scan[0xC0] = 0x29; // `
    scan[0xDB] = 0x1A; // [
    scan[0xDC] = 0x2B; // backslash
    scan[0xDD] = 0x1B; // ]
    scan[0xDE] = 0x28; // '
    scan[0xE2] = 0x56; // the extra key of 102-key keyboards
    return scan;
}

constexpr std::array<std::uint8_t, 256> kScanCodes = MakeScanCodes();

struct ScanName
{
    std::uint8_t scan;
    const char* name;
};

// Names of scan codes without the extended-key bit.
constexpr ScanName kPlainNames[] = {
    {0x01, "Esc"},   {0x02, "1"},           {0x03, "2"},       {0x04, "3"},
    {0x05, "4"},     {0x06, "5"},           {0x07, "6"},       {0x08, "7"},
    {0x09, "8"},     {0x0A, "9"},           {0x0B, "0"},       {0x0C, "-"},
    {0x0D, "="},     {0x0E, "Backspace"},   {0x0F, "Tab"},     {0x10, "Q"},
    {0x11, "W"},     {0x12, "E"},           {0x13, "R"},       {0x14, "T"},
    {0x15, "Y"},     {0x16, "U"},           {0x17, "I"},       {0x18, "O"},
    {0x19, "P"},     {0x1A, "["},           {0x1B, "]"},       {0x1C, "Enter"},
    {0x1D, "Ctrl"},  {0x1E, "A"},           {0x1F, "S"},       {0x20, "D"},
    {0x21, "F"},     {0x22, "G"},           {0x23, "H"},       {0x24, "J"},
    {0x25, "K"},     {0x26, "L"},           {0x27, ";"},       {0x28, "'"},
    {0x29, "`"},     {0x2A, "Shift"},       {0x2B, "\\"},      {0x2C, "Z"},
    {0x2D, "X"},     {0x2E, "C"},           {0x2F, "V"},       {0x30, "B"},
    {0x31, "N"},     {0x32, "M"},           {0x33, ","},       {0x34, "."},
    {0x35, "/"},     {0x36, "Right Shift"}, {0x37, "Num *"},   {0x38, "Alt"},
    {0x39, "Space"}, {0x3A, "Caps Lock"},   {0x3B, "F1"},      {0x3C, "F2"},
    {0x3D, "F3"},    {0x3E, "F4"},          {0x3F, "F5"},      {0x40, "F6"},
    {0x41, "F7"},    {0x42, "F8"},          {0x43, "F9"},      {0x44, "F10"},
    {0x45, "Pause"}, {0x46, "Scroll Lock"}, {0x47, "Num 7"},   {0x48, "Num 8"},
    {0x49, "Num 9"}, {0x4A, "Num -"},       {0x4B, "Num 4"},   {0x4C, "Num 5"},
    {0x4D, "Num 6"}, {0x4E, "Num +"},       {0x4F, "Num 1"},   {0x50, "Num 2"},
    {0x51, "Num 3"}, {0x52, "Num 0"},       {0x53, "Num Del"}, {0x54, "Sys Req"},
    {0x56, "\\"},    {0x57, "F11"},         {0x58, "F12"},
};

// Names of scan codes with the extended-key bit; other extended codes take the plain name.
constexpr ScanName kExtendedNames[] = {
    {0x1C, "Num Enter"}, {0x1D, "Right Ctrl"},   {0x35, "Num /"},         {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"}, {0x45, "Num Lock"},     {0x46, "Break"},         {0x47, "Home"},
    {0x48, "Up"},        {0x49, "Page Up"},      {0x4B, "Left"},          {0x4D, "Right"},
    {0x4F, "End"},       {0x50, "Down"},         {0x51, "Page Down"},     {0x52, "Insert"},
    {0x53, "Delete"},    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
};

// Returns null rather than an empty string when the code is absent, which lets Name go on from the
// extended table to the plain one.
template <std::size_t N> const char* Lookup(const ScanName (&table)[N], std::uint8_t scan)
{
    for (const ScanName& entry : table) {
        if (entry.scan == scan) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace

std::uint8_t UsScanCode(std::uint8_t virtualKey)
{
    return kScanCodes[virtualKey];
}

// Tells which keys need extended set to get their own name when no key message supplies the flag.
// The range test relies on the paging, End, Home and arrow keys having consecutive virtual keys.
// Return is left out because the main and keypad Enter share one virtual key, so it reads as the
// main one.
bool NaturallyExtended(std::uint8_t vk)
{
    return (vk >= kVkPrior && vk <= kVkDown) || vk == kVkInsert || vk == kVkDelete ||
           vk == kVkDivide || vk == 0x90 || vk == 0xA3 || vk == 0xA5 || (vk >= 0x5B && vk <= 0x5D);
}

std::string UsKeyNames::Name(std::uint8_t virtualKey, bool extended)
{
    const std::uint8_t scan = kScanCodes[virtualKey];
    if (scan == 0) {
        return {};
    }
    // The extended table goes first because it holds only the codes whose name changes. Scan code
    // 0x47 gives "Home" when extended and "Num 7" when not; an extended 0x1E is not listed and
    // falls back to "A".
    const char* name = extended ? Lookup(kExtendedNames, scan) : nullptr;
    if (name == nullptr) {
        name = Lookup(kPlainNames, scan);
    }
    // A code can lack a plain name: 0x5B without the flag ends here with null, which must not
    // reach the std::string constructor.
    return name != nullptr ? name : "";
}

} // namespace kov::platform
