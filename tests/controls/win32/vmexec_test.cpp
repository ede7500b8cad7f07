// The DOS session request block, byte for byte, and VMEXEC on a system without a session device.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "controls/kovtools.h"
#include "controls/vmexec_block.h"

namespace kov::controls {
namespace {

// Checks how BuildVmExecRequest turns a program record, a 32-bit base address and a 16-bit value
// into a request block, and that VMEXEC returns 0 when it cannot start a session. MakeRecord
// supplies the input, and the tests compare the block with literal bytes or read fields back
// through Get32 and Get16, low byte first.
uint32_t Get32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

struct Record
{
    uint8_t bytes[kVmExecRecordSize];
};

// Four strings sit in 128-byte fields, followed by two 32-bit values at 512 and 516 and eight
// 16-bit ones from 520. Zeroing the record first pads each string to its field's end.
Record MakeRecord(uint32_t first, uint32_t second)
{
    Record r{};
    strcpy(reinterpret_cast<char*>(r.bytes), "C:\\DOS\\SHUTTLE.EXE");
    strcpy(reinterpret_cast<char*>(r.bytes + 128), "CMD.KOV RES.KOV");
    strcpy(reinterpret_cast<char*>(r.bytes + 256), "C:\\WORK");
    strcpy(reinterpret_cast<char*>(r.bytes + 384), "SHUTTLE");
    memcpy(r.bytes + 512, &first, 4);
    memcpy(r.bytes + 516, &second, 4);
    for (int i = 0; i < 8; ++i) {
        // Runs 0x1100, 0x1201 up to 0x1807, so a swapped or misplaced pair shows up in the
        // comparison.
        const uint16_t v = static_cast<uint16_t>(0x1100 + i * 0x0101);
        memcpy(r.bytes + 520 + 2 * i, &v, 2);
    }
    return r;
}

TEST(VmExec, RequestBlockByteForByte)
{
    const Record record = MakeRecord(0x12345678, 0x00000201);
    uint8_t block[kVmExecBlockSize];
    // Any byte the builder fails to write stays 0xEE and breaks the comparison, including those
    // that should be zero.
    memset(block, 0xEE, sizeof block);
    // The base is only added to field offsets: 0x00401000 + 128 = 0x00401080, stored as 80 10 40
    // 00 and followed by 2B 00.
    BuildVmExecRequest(record.bytes, 0x00401000, 0x002B, block);

    uint8_t expected[kVmExecBlockSize] = {
        0x78, 0x56, 0x34, 0x12,                         // 0: first settings value
        0x11, 0x02, 0x00, 0x00,                         // 4: second value with 0x10 set
        0x80, 0x10, 0x40, 0x00, 0x2B, 0x00,             // 8: address of offset 128
        0x00, 0x11, 0x40, 0x00, 0x2B, 0x00,             // 14: address of offset 256
        0x80, 0x11, 0x40, 0x00, 0x2B, 0x00,             // 20: address of offset 384
        0x00, 0x11, 0x01, 0x12, 0x02, 0x13, 0x03, 0x14, // 26: eight further settings
        0x04, 0x15, 0x05, 0x16, 0x06, 0x17, 0x07, 0x18, //
        0x00, 0x00, 0x00, 0x00,                         // 42, 44: zero
    };
    memcpy(expected + 46, "C:\\DOS\\SHUTTLE.EXE", 18); // the rest of the copy is zero
    for (size_t i = 0; i < kVmExecBlockSize; ++i) {
        EXPECT_EQ(block[i], expected[i]) << "byte " << i;
    }
}

TEST(VmExec, SecondValueAlwaysHasBit10)
{
    // Covers the bit clear, already set and the only one missing. Adding instead of OR-ing would
    // turn 0x10 into 0x20.
    const uint32_t values[] = {0, 0x10, 0xFFFFFFEF, 0xFFFFFFFF, 0x80000000};
    for (uint32_t v : values) {
        const Record record = MakeRecord(7, v);
        uint8_t block[kVmExecBlockSize];
        BuildVmExecRequest(record.bytes, 0, 0, block);
        EXPECT_EQ(Get32(block + 4), v | 0x10) << std::hex << v;
        EXPECT_EQ(Get32(block), 7u);
    }
}

TEST(VmExec, ProgramNameIsCutAt127Characters)
{
    Record record = MakeRecord(0, 0);
    // The next field follows directly, so an unbounded copy would run on into its text.
    memset(record.bytes, 'A', 128); // no terminator inside the first 128 bytes
    uint8_t block[kVmExecBlockSize];
    BuildVmExecRequest(record.bytes, 0x1000, 1, block);
    EXPECT_EQ(block[46 + 126], 'A');
    EXPECT_EQ(block[46 + 127], 0) << "127 characters and the terminator";
    EXPECT_EQ(Get32(block + 8), 0x1080u);
    EXPECT_EQ(Get16(block + 12), 1u);
}

TEST(VmExec, NoSessionDeviceStartsNothing)
{
    const Record record = MakeRecord(1, 2);
    // The record is complete, so the 0 comes from the absent device and not from bad input.
    EXPECT_EQ(VMEXEC(record.bytes), 0);
    EXPECT_EQ(VMEXEC(nullptr), 0);
}

} // namespace
} // namespace kov::controls
