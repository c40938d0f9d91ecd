// The "being edited" mark of a placed part: the attribute dialog sets it on
// the part it writes back while it closes. Walks over the circuit's parts
// (the dialog's go-to steps and value lists) pass a marked part by, and a
// copy of its attributes leaves the target's definition alone. One part at
// a time carries the mark, so it is kept as the one marked part rather than
// as a word on every part.
#pragma once

namespace orvx {

struct DrawingItem;

bool IsBeingEdited(const DrawingItem* item);
// Marks the item (null: no part is marked).
void SetBeingEdited(const DrawingItem* item);

// Marks an item for the lifetime of the guard and clears the mark after.
class ScopedBeingEdited {
 public:
  explicit ScopedBeingEdited(const DrawingItem* item) { SetBeingEdited(item); }
  ~ScopedBeingEdited() { SetBeingEdited(nullptr); }
  ScopedBeingEdited(const ScopedBeingEdited&) = delete;
  ScopedBeingEdited& operator=(const ScopedBeingEdited&) = delete;
};

}  // namespace orvx
