// The text store's change notices: which lines of a window's buffer changed, when a window must
// be painted whole again and when its caption is out of date. The display observes them; until
// an observer is set they are dropped.
#pragma once

#include <cstdint>

#include "engine/text/text_types.h"

namespace kov::text {

// Receives what changed so that a view can repaint it later. Every notice defaults to nothing.
class ChangeObserver
{
public:
    virtual ~ChangeObserver() = default;
    // Line `line` of the buffer shown in window `window` changed.
    virtual void LineChanged(int /*window*/, LineNumber /*line*/) {}
    // Lines first..last (first <= last) changed.
    virtual void LinesChanged(int /*window*/, LineNumber /*first*/, LineNumber /*last*/) {}
    // Every line from `line` to the end of the buffer changed.
    virtual void LinesChangedFrom(int /*window*/, LineNumber /*line*/) {}
    // count lines were inserted; the first of them is now line `first`.
    virtual void LinesInserted(int /*window*/, LineNumber /*first*/, std::int32_t /*count*/) {}
    // count lines from line `first` on were deleted.
    virtual void LinesDeleted(int /*window*/, LineNumber /*first*/, std::int32_t /*count*/) {}
    // The whole window needs painting again.
    virtual void FullRepaint(int /*window*/) {}
    // The document window's caption needs refreshing.
    virtual void TitleRefresh(int /*window*/) {}
};

// The observer in force: the quiet one until ObserveChanges sets another.
ChangeObserver& Changes();
// Makes `observer` receive every change notice; null puts the quiet one back.
void ObserveChanges(ChangeObserver* observer);

} // namespace kov::text
