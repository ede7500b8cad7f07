// Holds the change observer in force.
#include "engine/text/change_observer.h"

namespace kov::text {
namespace {

ChangeObserver quiet;
ChangeObserver* current = &quiet;

} // namespace

ChangeObserver& Changes()
{
    return *current;
}

void ObserveChanges(ChangeObserver* observer)
{
    current = observer ? observer : &quiet;
}

} // namespace kov::text
