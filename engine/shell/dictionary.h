// The spelling dictionaries: seven slots of word-list files read through a block cache, with
// lookup, walking in file order and the search for similar words (the page-28 built-ins).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/buffered_file.h"
#include "engine/shell/packed_words.h"

namespace kov::shell {

// The largest cache block, and the one taken when a caller asks for 0 or more.
inline constexpr std::uint32_t kMaxDictionaryBlock = 65000;

// One open dictionary file: a text list (extension TXT, one word per line) or a packed list,
// read through a cache that keeps every block it has read until the file is closed.
class Dictionary
{
public:
    // Opens fileName for reading with blocks of blockSize bytes (1..65000); with useIndex set,
    // a packed list's letter index is loaded from the start of the file. Null when the file
    // does not exist, cannot be opened or no memory can be had.
    static std::unique_ptr<Dictionary> Open(std::string_view fileName, bool useIndex,
                                            std::uint32_t blockSize);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    bool IsText() const { return text_; }
    bool HasIndex() const { return !index_.empty(); }
    std::uint32_t BlockSize() const { return blockSize_; }
    std::size_t BlockCount() const { return blocks_.size(); }
    // How many blocks have been read into the cache so far.
    std::size_t CachedBlocks() const;
    // Whether the 1-based block has been read into the cache.
    bool IsBlockCached(std::size_t block) const;

    // Places the reader at position bytes after the start of the word data.
    void Seek(std::uint32_t position);
    // The word data position at which the index entry for word's first letters points (0 for a
    // damaged entry before the data). The dictionary must have an index; word is not empty.
    std::uint32_t IndexPosition(std::string_view word) const;
    // Reads the next word into word (which holds the previous word, against which packed
    // entries are coded); false at the end of the data, leaving word unchanged.
    bool ReadWord(std::string& word);

private:
    struct Block
    {
        std::unique_ptr<std::uint8_t[]> data; // null until first read
        std::uint32_t filled = 0;             // bytes read into it
    };

    template <typename Source> friend bool DecodePackedWord(Source& source, std::string& word);

    Dictionary(DosHandle file, bool text, std::uint32_t blockSize, std::size_t blockCount);
    // The next byte of the word data (0..255), or -1 at its end.
    int NextByte()
    {
        return readOffset_ < currentFilled_ ? currentData_[readOffset_++] : NextByteFromBlock();
    }
    int NextByteFromBlock();
    // Steps back over the byte just read.
    void UnreadByte() { --readOffset_; }
    bool LoadBlock(Block& block, std::size_t number);
    bool ReadTextWord(std::string& word);

    DosHandle file_;
    bool text_;
    std::uint32_t blockSize_;
    std::vector<Block> blocks_;
    std::size_t currentBlock_ = 1; // 1-based
    std::uint32_t readOffset_ = 0;
    // The current block's bytes while it is cached (filled 0 forces a look at the block).
    const std::uint8_t* currentData_ = nullptr;
    std::uint32_t currentFilled_ = 0;
    std::uint32_t dataStart_ = 0;
    std::vector<std::uint8_t> index_; // the 2704-byte letter index, or empty
};

// A similar word offered by NextMatch, with its score (the value for RETURN_INT).
struct SpellMatch
{
    std::string word; // empty when none was found
    std::int32_t score = 0;
};

// The seven dictionary slots and the engine-wide current word. Each member function serves one
// page-28 built-in and takes the macro arguments as they come; results are those the built-ins
// return. No message is ever shown: bad slots and failures only give 0 or the empty string.
class DictionarySet
{
public:
    static constexpr int kSlotCount = 7;

    // SPELL_OPEN_DIC(file name, slot, use index, block size): 1 opened, 2 the slot is already
    // open (it is left as it was), 0 for a bad slot, a missing file or no memory. A block size
    // of 0, or outside 1..65000, means 65000.
    int OpenDic(std::string_view fileName, std::int32_t slot, std::int32_t useIndex,
                std::int32_t blockSize);
    // SPELL_CLOSE_DIC(slot): closes the file and frees its cache; always 0.
    int CloseDic(std::int32_t slot);
    // SPELL_LOOKUP_WORD(word, slot): 1 when the word is in the dictionary (case-sensitive),
    // else 0. The reader stays where the scan stopped. An empty word counts as found and
    // places the reader at the start of the words with the current word "a".
    int LookupWord(std::string_view word, std::int32_t slot);
    // SPELL_NEXT_WORD(slot): the next word at the reader, or the empty string when none is left.
    std::string NextWord(std::int32_t slot);
    // SPELL_NEXT_MATCH(word, slot): reads on from the reader to the next word similar enough to
    // word, while the current word does not begin beyond word's first character; the empty
    // string with score 0 when none is found (or word is empty).
    SpellMatch NextMatch(std::string_view word, std::int32_t slot);

    // The last word read from any dictionary.
    const std::string& CurrentWord() const { return currentWord_; }
    // The open dictionary in slot, or null.
    const Dictionary* Slot(std::int32_t slot) const;
    // Closes every slot.
    void CloseAll();

private:
    Dictionary* OpenSlot(std::int32_t slot);

    std::array<std::unique_ptr<Dictionary>, kSlotCount> slots_;
    std::string currentWord_;
};

// The engine's dictionary slots.
DictionarySet& EngineDictionaries();

} // namespace kov::shell
