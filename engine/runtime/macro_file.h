// The compiled macro file's directory as the engine reads it: the layout the vocabulary defines,
// under the names the runtime uses. The loader keeps its own checks of every entry against the
// file's size.
#pragma once

#include "vocabulary/compiled_file.h"

namespace kov::runtime {

using vocabulary::DecodeDirEntry;
using vocabulary::kCodeHeaderMark;
using vocabulary::kCodeHeaderSize;
using vocabulary::kDirEntrySize;
using vocabulary::kEntryMark;
using vocabulary::kFlagDump;
using vocabulary::kFlagHasRun;
using vocabulary::kFlagNoBreak;
using vocabulary::kFlagNoSwap;
using vocabulary::kFlagParams;
using vocabulary::kFlagTrans;
using vocabulary::kFlagTrans2;
using vocabulary::kMaxMacroName;
using vocabulary::MacroDirEntry;

} // namespace kov::runtime
