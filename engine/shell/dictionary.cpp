// Dictionary slots, the block cache and the word reader, lookup and the similar-word search.
#include "engine/shell/dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>

#include "common/file_system.h"
#include "common/paths.h"
#include "engine/shell/similar_words.h"
#include "engine/shell/spell_format.h"

namespace kov::shell {

namespace {

// Reads word lists through a block cache and answers lookups, walks and similarity searches over
// them. A DictionarySet call picks the slot's Dictionary, whose ReadWord pulls single bytes; when
// the current block has none left, NextByteFromBlock finds or loads the next one. Each dictionary
// has its own reader position, but the slots share one currentWord_. Packed words are decoded
// against the previous word, so that string and the reader have to move together: LookupWord sets
// both, and NextWord and NextMatch carry on from there.
unsigned char FirstByte(std::string_view word)
{
    return word.empty() ? 0 : static_cast<unsigned char>(word[0]);
}

bool HasTextExtension(std::string_view fileName)
{
    std::string extension = PathExtension(fileName);
    StrUpper(extension);
    return extension == "TXT";
}

} // namespace

// ---- Dictionary ----

Dictionary::Dictionary(DosHandle file, bool text, std::uint32_t blockSize, std::size_t blockCount)
    : file_(file), text_(text), blockSize_(blockSize), blocks_(blockCount)
{}

Dictionary::~Dictionary()
{
    DosClose(file_);
}

std::unique_ptr<Dictionary> Dictionary::Open(std::string_view fileName, bool useIndex,
                                             std::uint32_t blockSize)
{
    if (blockSize == 0 || blockSize > kMaxDictionaryBlock) {
        blockSize = kMaxDictionaryBlock;
    }
    if (FileExists(fileName) != 1) {
        return nullptr;
    }
    DosHandle handle = kNoHandle;
    if (DosOpen(fileName, kModeRead, handle) != 0) {
        return nullptr;
    }
    std::int32_t size = 0;
    if (DosSeekEnd(handle, &size) != 0 || size < 0) {
        DosClose(handle);
        return nullptr;
    }
    const bool text = HasTextExtension(fileName);
    std::unique_ptr<Dictionary> dictionary;
    try {
        // The extra block covers a partial tail. A file of exactly 130000 bytes with 65000-byte
        // blocks gets 3, the last of which reads as empty.
        dictionary.reset(new Dictionary(handle, text, blockSize,
                                        static_cast<std::uint32_t>(size) / blockSize + 1));
        if (useIndex && !text) {
            // A packed list too short to hold the index reads as an empty list.
            dictionary->index_.assign(kIndexSize, 0);
            std::uint32_t got = 0;
            if (DosSeek(handle, kSeekBegin, 0) != 0 ||
                DosRead(handle, dictionary->index_.data(), kIndexSize, got) != 0) {
                return nullptr; // the destructor closes the file
            }
            dictionary->dataStart_ = static_cast<std::uint32_t>(kIndexSize);
        }
    } catch (const std::exception&) {
        // The handle belongs to the Dictionary once it is constructed. If allocation failed before
        // that, no destructor will run and the handle has to be closed here.
        if (!dictionary) {
            DosClose(handle);
        }
        return nullptr;
    }
    return dictionary;
}

std::size_t Dictionary::CachedBlocks() const
{
    return static_cast<std::size_t>(std::count_if(
        blocks_.begin(), blocks_.end(), [](const Block& b) { return b.data != nullptr; }));
}

bool Dictionary::IsBlockCached(std::size_t block) const
{
    return block >= 1 && block <= blocks_.size() && blocks_[block - 1].data != nullptr;
}

// Only moves the reader; nothing is loaded yet. With 65000-byte blocks, position 65010 becomes
// block 2, offset 10. Zeroing currentFilled_ makes the next NextByte go through NextByteFromBlock,
// so it can't read from the block that was current before.
void Dictionary::Seek(std::uint32_t position)
{
    currentBlock_ = position / blockSize_ + 1;
    readOffset_ = position % blockSize_;
    currentData_ = nullptr;
    currentFilled_ = 0;
}

std::uint32_t Dictionary::IndexPosition(std::string_view word) const
{
    const std::size_t at = IndexEntryOffset(word);
    // The entry is a little-endian offset from the start of the file, while Seek counts from the
    // end of the index, hence the subtraction of dataStart_ below.
    const std::uint32_t offset = static_cast<std::uint32_t>(index_[at]) |
                                 static_cast<std::uint32_t>(index_[at + 1]) << 8 |
                                 static_cast<std::uint32_t>(index_[at + 2]) << 16 |
                                 static_cast<std::uint32_t>(index_[at + 3]) << 24;
    return offset < dataStart_ ? 0 : offset - dataStart_;
}

bool Dictionary::LoadBlock(Block& block, std::size_t number)
{
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[blockSize_]);
    if (!data) {
        return false;
    }
    // Computed in 64 bits so that the range check below sees the true value before it is narrowed
    // to the signed 32-bit offset DosSeek takes.
    const std::uint64_t position = dataStart_ + static_cast<std::uint64_t>(number - 1) * blockSize_;
    std::uint32_t got = 0;
    if (position > 0x7FFFFFFF ||
        DosSeek(file_, kSeekBegin, static_cast<std::int32_t>(position)) != 0 ||
        DosRead(file_, data.get(), blockSize_, got) != 0) {
        return false;
    }
    // The block is filled in only after the read succeeded; after a failure its data stays null
    // and a later access tries again.
    block.data = std::move(data);
    block.filled = got;
    return true;
}

int Dictionary::NextByteFromBlock()
{
    // Stays 0 on every -1 return, so further NextByte calls come back here instead of using a
    // stale pointer.
    currentFilled_ = 0;
    for (;;) {
        if (currentBlock_ < 1 || currentBlock_ > blocks_.size()) {
            return -1;
        }
        Block& block = blocks_[currentBlock_ - 1];
        if (!block.data && !LoadBlock(block, currentBlock_)) {
            return -1;
        }
        if (readOffset_ < block.filled) {
            currentData_ = block.data.get();
            currentFilled_ = block.filled;
            return currentData_[readOffset_++];
        }
        // A block filled short of blockSize_ marks the end of the data. The reader moves on only
        // when the offset has reached the full block size and another block exists.
        if (readOffset_ < blockSize_ || currentBlock_ == blocks_.size()) {
            return -1;
        }
        ++currentBlock_;
        readOffset_ = 0;
    }
}

bool Dictionary::ReadTextWord(std::string& word)
{
    int b = NextByte();
    if (b < 0) {
        return false;
    }
    std::string next;
    while (b >= 0 && b != '\r' && b != '\n') {
        // Characters beyond the maximum are dropped but still consumed, so the rest of a long line
        // is not taken for another word.
        if (next.size() < kMaxWordLength) {
            next += static_cast<char>(b);
        }
        b = NextByte();
    }
    if (b == '\r') {
        const int after = NextByte();
        // CR, LF and CR LF each end one line. At the end of the data no byte was consumed, so
        // there is nothing to step back over. Otherwise the byte came from the current block,
        // which keeps readOffset_ at 1 or more.
        if (after >= 0 && after != '\n') {
            UnreadByte();
        }
    }
    word = std::move(next);
    return true;
}

bool Dictionary::ReadWord(std::string& word)
{
    return text_ ? ReadTextWord(word) : DecodePackedWord(*this, word);
}

// ---- DictionarySet ----

Dictionary* DictionarySet::OpenSlot(std::int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    return slots_[slot].get();
}

const Dictionary* DictionarySet::Slot(std::int32_t slot) const
{
    return const_cast<DictionarySet*>(this)->OpenSlot(slot);
}

int DictionarySet::OpenDic(std::string_view fileName, std::int32_t slot, std::int32_t useIndex,
                           std::int32_t blockSize)
{
    if (slot < 0 || slot >= kSlotCount) {
        return 0;
    }
    if (slots_[slot]) {
        return 2;
    }
    const std::uint32_t size =
        blockSize <= 0 || blockSize > static_cast<std::int32_t>(kMaxDictionaryBlock)
            ? kMaxDictionaryBlock
            : static_cast<std::uint32_t>(blockSize);
    slots_[slot] = Dictionary::Open(fileName, useIndex != 0, size);
    return slots_[slot] ? 1 : 0;
}

int DictionarySet::CloseDic(std::int32_t slot)
{
    if (slot >= 0 && slot < kSlotCount) {
        slots_[slot].reset();
    }
    return 0;
}

void DictionarySet::CloseAll()
{
    for (auto& slot : slots_) {
        slot.reset();
    }
}

int DictionarySet::LookupWord(std::string_view word, std::int32_t slot)
{
    Dictionary* dictionary = OpenSlot(slot);
    if (dictionary == nullptr) {
        return 0;
    }
    if (word.empty()) {
        dictionary->Seek(0);
        currentWord_.assign(1, 'a');
        return 1;
    }
    if (dictionary->HasIndex()) {
        dictionary->Seek(dictionary->IndexPosition(word));
        // Decoding starts in the middle of the list, so the word's first letter stands in for the
        // previous word.
        currentWord_.assign(1, word[0]);
    } else {
        dictionary->Seek(0);
        currentWord_.clear();
    }
    const unsigned char letter = FoldAccent(FirstByte(word));
    while (dictionary->ReadWord(currentWord_)) {
        if (currentWord_ == word) {
            return 1;
        }
        // The scan relies on the list being ordered by accent-folded first letter. Looking up
        // "cat" passes the other words in c and gives up at the first one in d, which then remains
        // the current word.
        if (FoldAccent(FirstByte(currentWord_)) > letter) {
            return 0;
        }
    }
    return 0;
}

std::string DictionarySet::NextWord(std::int32_t slot)
{
    Dictionary* dictionary = OpenSlot(slot);
    if (dictionary == nullptr || !dictionary->ReadWord(currentWord_)) {
        return std::string();
    }
    return currentWord_;
}

SpellMatch DictionarySet::NextMatch(std::string_view word, std::int32_t slot)
{
    Dictionary* dictionary = OpenSlot(slot);
    if (dictionary == nullptr || word.empty()) {
        return SpellMatch{};
    }
    const int threshold = SimilarityThreshold(word);
    const int tolerance = LengthTolerance(word);
    const unsigned char letter = FirstByte(word);
    // The current word is tested before the read, so one already beyond the letter ends the search
    // without moving the reader. An empty current word counts as 0 and lets the search begin.
    // After a match, the next call resumes with the word behind it.
    while (FirstByte(currentWord_) <= letter && dictionary->ReadWord(currentWord_)) {
        // Signed, because the sizes are unsigned and 3 minus 5 would wrap around instead of giving
        // -2.
        const long difference =
            static_cast<long>(word.size()) - static_cast<long>(currentWord_.size());
        if (std::labs(difference) > tolerance) {
            continue;
        }
        const int score = SimilarityScore(word, currentWord_);
        if (score >= threshold) {
            return SpellMatch{currentWord_, score};
        }
    }
    return SpellMatch{};
}

DictionarySet& EngineDictionaries()
{
    static DictionarySet set;
    return set;
}

} // namespace kov::shell
