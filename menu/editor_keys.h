// The Item editor's key tables: grey keys (character byte E0h), extended
// keys (character byte 00h) and the character keys with a meaning of their
// own. A grey key missing from its table beeps; an extended one is ignored.
#pragma once
#include <cstddef>

#include "screen/console.h"

enum class EditAction {
  None,          // extended key not in the table: ignored
  Refuse,        // grey key not in the table: Beep
  Right,
  Left,
  CtrlRight,
  CtrlLeft,
  Home,
  End,
  ToggleInsert,
  Delete,
  CommentTyping,    // Ctrl+Insert
  ReferenceTyping,  // Alt+Insert
  SpanStart,        // Ctrl+Home
  SpanEnd,          // Ctrl+End
  CopySpan,         // Alt + a letter key from W to M
  HotKey,           // Alt+Home
  MoveKey,          // Alt+End
  Backspace,
  Escape,
  Enter,
  Type,
};

struct EditKey {
  KeyCode Key;
  EditAction Action;
};

constexpr EditKey kGreyEditKeys[] = {
    {0xE04D, EditAction::Right},        {0xE04B, EditAction::Left},
    {0xE074, EditAction::CtrlRight},    {0xE073, EditAction::CtrlLeft},
    {0xE047, EditAction::Home},         {0xE04F, EditAction::End},
    {0xE052, EditAction::ToggleInsert}, {0xE053, EditAction::Delete},
    {0xE092, EditAction::CommentTyping}, {0xE077, EditAction::SpanStart},
    {0xE075, EditAction::SpanEnd},
};

constexpr EditKey kExtendedEditKeys[] = {
    {0x00A2, EditAction::ReferenceTyping},
    {0x0097, EditAction::HotKey},
    {0x009F, EditAction::MoveKey},
};

// Alt with a letter-row key from W (11h) to M (32h); Alt+Q (10h) is left
// out, so the QuitRow's "Q" never becomes a copy source.
constexpr KeyCode kFirstCopyKey = 0x0011;
constexpr KeyCode kLastCopyKey = 0x0032;

// What the editor does with key.
constexpr EditAction EditActionOf(KeyCode key) {
  const int ch = key >> 8;
  if (ch == 0xE0) {
    for (const EditKey& k : kGreyEditKeys) {
      if (k.Key == key) return k.Action;
    }
    return EditAction::Refuse;
  }
  if (ch == 0x00) {
    if (key >= kFirstCopyKey && key <= kLastCopyKey) return EditAction::CopySpan;
    for (const EditKey& k : kExtendedEditKeys) {
      if (k.Key == key) return k.Action;
    }
    return EditAction::None;
  }
  switch (ch) {
    case 0x08: return EditAction::Backspace;
    case 0x1B: return EditAction::Escape;
    case 0x0D: return EditAction::Enter;
    default: return EditAction::Type;
  }
}
