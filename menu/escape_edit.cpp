#include "menu/item_editor.h"

void EscapeEdit(ItemEditor& e) {
  // One Esc undoes the latest span copy; without one it undoes the whole
  // edit, the first key's replacement included, and ends it.
  if (e.CopyPending) {
    PutRowSnapshotBack(e.CopySnapshot);
  } else {
    PutRowSnapshotBack(e.EntrySnapshot);
    e.Done = true;
  }
  e.CopyPending = false;
  TakeWorkingSpan(e);
}
