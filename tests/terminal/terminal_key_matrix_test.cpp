// Every action's key on every terminal the menu is used on: for xterm, a VTE
// terminal, kitty, rxvt/urxvt, the Linux console, tmux and screen, the bytes
// their keys send (in the modes the console sets: normal cursor keys, Alt as
// ESC), decoded with TERM's family and a terminfo entry holding what the
// real entry says of those keys. Every key some action needs comes out of
// the terminal's own forms or of a second key; forms of keys without a use
// in the menu never come out as one of those keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/key_codes.h"
#include "terminal/key_decoder.h"
#include "terminal/terminfo_keys.h"
#include "tests/support/test_files.h"

namespace {

// The keys of the menu's actions: the main loop, the editor, the move mode
// and the help editor (the Alt letters stand for all of them).
struct ActionKey {
  KeyCode Key;
  const char* Name;
};
const ActionKey kActionKeys[] = {
    {kKeyUp, "Up"},           {kKeyDown, "Down"},           {kKeyLeft, "Left"},
    {kKeyRight, "Right"},     {kKeyHome, "Home"},           {kKeyEnd, "End"},
    {kKeyInsert, "Insert"},   {kKeyDelete, "Delete"},       {kKeyPgUp, "PgUp"},
    {kKeyPgDn, "PgDn"},       {kKeyCtrlUp, "Ctrl+Up"},      {kKeyCtrlDown, "Ctrl+Down"},
    {kKeyCtrlLeft, "Ctrl+Left"}, {kKeyCtrlRight, "Ctrl+Right"}, {kKeyCtrlHome, "Ctrl+Home"},
    {kKeyCtrlEnd, "Ctrl+End"}, {kKeyCtrlInsert, "Ctrl+Insert"}, {kKeyAltInsert, "Alt+Insert"},
    {kKeyAltHome, "Alt+Home"}, {kKeyAltEnd, "Alt+End"},     {kKeyF1, "F1"},
    {kKeyF2, "F2"},           {kKeyShiftF1, "Shift-F1"},    {kKeyCtrlF5, "Ctrl-F5"},
    {kKeyEnter, "Enter"},     {kKeyEsc, "Esc"},             {kKeyBackspace, "Backspace"},
    {kKeySpace, "Space"},     {kKeyAltD, "Alt+D"},          {0x611E, "a"},
};

bool IsActionKey(KeyCode k) {
  for (const ActionKey& a : kActionKeys) {
    if (a.Key == k) return true;
  }
  return false;
}

struct Form {
  KeyCode Key;
  const char* Bytes;
};

// The second keys, the same bytes on every terminal.
const Form kSecondKeys[] = {
    {kKeyCtrlLeft, "\x1b" "4"},   {kKeyCtrlRight, "\x1b" "6"}, {kKeyCtrlUp, "\x1b" "8"},
    {kKeyCtrlDown, "\x1b" "2"},   {kKeyCtrlHome, "\x1b" "7"},  {kKeyCtrlEnd, "\x1b" "1"},
    {kKeyCtrlInsert, "\x1b" "0"}, {kKeyCtrlF5, "\x1b" "5"},    {kKeyAltInsert, "\x1b" "-"},
    {kKeyAltHome, "\x1b" ","},    {kKeyAltEnd, "\x1b" "."},    {kKeyShiftF1, "\x1b" "/"},
};

// The keys every terminal sends alike.
const std::vector<Form> kCommon = {
    {kKeyUp, "\x1b[A"}, {kKeyDown, "\x1b[B"}, {kKeyRight, "\x1b[C"}, {kKeyLeft, "\x1b[D"},
    {kKeyInsert, "\x1b[2~"}, {kKeyDelete, "\x1b[3~"}, {kKeyPgUp, "\x1b[5~"}, {kKeyPgDn, "\x1b[6~"},
    {kKeyEnter, "\r"}, {kKeyEsc, "\x1b"}, {kKeyBackspace, "\x7f"}, {kKeySpace, " "},
    {kKeyAltD, "\x1b" "d"}, {0x611E, "a"},
};

// xterm's forms of the modified keys; tmux sends them too, and screen passes
// them on from the terminal it runs in.
const std::vector<Form> kXtermModified = {
    {kKeyCtrlUp, "\x1b[1;5A"},   {kKeyCtrlDown, "\x1b[1;5B"},  {kKeyCtrlRight, "\x1b[1;5C"},
    {kKeyCtrlLeft, "\x1b[1;5D"}, {kKeyCtrlHome, "\x1b[1;5H"},  {kKeyCtrlEnd, "\x1b[1;5F"},
    {kKeyCtrlInsert, "\x1b[2;5~"}, {kKeyAltInsert, "\x1b[2;3~"}, {kKeyAltHome, "\x1b[1;3H"},
    {kKeyAltEnd, "\x1b[1;3F"},   {kKeyShiftF1, "\x1b[1;2P"},   {kKeyCtrlF5, "\x1b[15;5~"},
    {kKeyF1, "\x1bOP"},          {kKeyF2, "\x1bOQ"},
};

std::vector<Form> Join(std::initializer_list<std::vector<Form>> parts) {
  std::vector<Form> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The capabilities of each entry that the tests rely on, as the real
// entries give them.
constexpr char kCup[] = "cup=\\E[%i%p1%d;%p2%dH, ";
const std::string kXtermKeys =
    std::string(kCup) +
    "colors#256, kbs=^?, kcub1=\\EOD, kcud1=\\EOB, kcuf1=\\EOC, kcuu1=\\EOA, kdch1=\\E[3~, kend=\\EOF, "
    "kent=\\EOM, kf1=\\EOP, kf2=\\EOQ, kf5=\\E[15~, kf11=\\E[23~, kf13=\\E[1;2P, kf29=\\E[15;5~, "
    "khome=\\EOH, kich1=\\E[2~, knp=\\E[6~, kpp=\\E[5~, kDN5=\\E[1;5B, kEND3=\\E[1;3F, kEND5=\\E[1;5F, "
    "kHOM3=\\E[1;3H, kHOM5=\\E[1;5H, kIC3=\\E[2;3~, kIC5=\\E[2;5~, kLFT5=\\E[1;5D, kRIT5=\\E[1;5C, "
    "kUP5=\\E[1;5A,\n";

struct TerminalCase {
  const char* Name;
  const char* Term;
  std::string Entry;             // terminfo source of TERM's entry; empty: none is read
  std::vector<Form> Forms;       // what its keys send
  std::vector<const char*> NoAction;  // forms of keys with no use in the menu
};

const std::vector<const char*> kXtermNoAction = {"\x1b[23~", "\x1b[1;2A", "\x1b[15;2~", "\x1b[1;3A", "\x1b[24~"};

std::vector<TerminalCase> Terminals() {
  const std::vector<Form> xtermHomeEnd = {{kKeyHome, "\x1b[H"}, {kKeyEnd, "\x1b[F"}};
  const std::vector<Form> vt220HomeEnd = {{kKeyHome, "\x1b[1~"}, {kKeyEnd, "\x1b[4~"}};
  const std::vector<Form> rxvt = {
      {kKeyHome, "\x1b[7~"},       {kKeyEnd, "\x1b[8~"},         {kKeyCtrlUp, "\x1bOa"},
      {kKeyCtrlDown, "\x1bOb"},    {kKeyCtrlRight, "\x1bOc"},    {kKeyCtrlLeft, "\x1bOd"},
      {kKeyCtrlHome, "\x1b[7^"},   {kKeyCtrlEnd, "\x1b[8^"},     {kKeyCtrlInsert, "\x1b[2^"},
      {kKeyAltInsert, "\x1b\x1b[2~"}, {kKeyAltHome, "\x1b\x1b[7~"}, {kKeyAltEnd, "\x1b\x1b[8~"},
      {kKeyF1, "\x1b[11~"},        {kKeyF2, "\x1b[12~"},         {kKeyShiftF1, "\x1b[23~"},
      {kKeyCtrlF5, "\x1b[15^"},
  };
  const std::vector<const char*> rxvtNoAction = {
      "\x1b[25~",  // Shift-F3 (terminfo's F13, xterm's Shift-F1)
      "\x1b[24~", "\x1b[11^", "\x1b[2$", "\x1b[7$", "\x1b[2@", "\x1b\x1b[3~", "\x1b\x1b[A", "\x1b[a", "\x1b[23$",
  };
  return {
      {"xterm", "xterm-256color", "xterm-256color|xterm's keys, " + kXtermKeys,
       Join({kCommon, xtermHomeEnd, kXtermModified}), kXtermNoAction},
      {"a VTE terminal", "xterm-256color", "xterm-256color|xterm's keys, " + kXtermKeys,
       Join({kCommon, xtermHomeEnd, kXtermModified}), kXtermNoAction},
      {"kitty", "xterm-kitty", "xterm-kitty|kitty's keys, " + kXtermKeys,
       Join({kCommon, xtermHomeEnd, kXtermModified}), kXtermNoAction},
      {"urxvt", "rxvt-unicode-256color",
       std::string("rxvt-unicode-256color|urxvt's keys, ") + kCup +
           "colors#256, kbs=^?, kcub1=\\E[D, kcud1=\\E[B, kcuf1=\\E[C, kcuu1=\\E[A, kdch1=\\E[3~, "
           "kend=\\E[8~, kent=\\EOM, kf1=\\E[11~, kf2=\\E[12~, kf5=\\E[15~, kf11=\\E[23~, kf12=\\E[24~, "
           "kf13=\\E[25~, khome=\\E[7~, kich1=\\E[2~, knp=\\E[6~, kpp=\\E[5~, kDN5=\\EOb, kEND5=\\E[8\\^, "
           "kHOM5=\\E[7\\^, kIC5=\\E[2\\^, kLFT5=\\EOd, kRIT5=\\EOc, kUP5=\\EOa,\n",
       Join({kCommon, rxvt}), rxvtNoAction},
      // rxvt's forms come from TERM alone, with or without an entry.
      {"rxvt without an entry", "rxvt", "", Join({kCommon, rxvt}), rxvtNoAction},
      {"the Linux console", "linux",
       std::string("linux|the console's keys, ") + kCup +
           "colors#8, kbs=^?, kcub1=\\E[D, kcud1=\\E[B, kcuf1=\\E[C, kcuu1=\\E[A, kdch1=\\E[3~, "
           "kend=\\E[4~, kf1=\\E[[A, kf2=\\E[[B, kf3=\\E[[C, kf4=\\E[[D, kf5=\\E[[E, kf11=\\E[23~, "
           "kf12=\\E[24~, kf13=\\E[25~, kf14=\\E[26~, khome=\\E[1~, kich1=\\E[2~, knp=\\E[6~, kpp=\\E[5~,\n",
       // Shift-F1 is F13 with the usual keymap, F11 with the kernel's own;
       // Ctrl and Alt with the grey keys and Ctrl-F5 come as the plain keys
       // or not at all: only their second keys reach their actions.
       Join({kCommon, vt220HomeEnd,
             {{kKeyF1, "\x1b[[A"}, {kKeyF2, "\x1b[[B"}, {kKeyShiftF1, "\x1b[25~"}, {kKeyShiftF1, "\x1b[23~"}}}),
       {"\x1b[26~", "\x1b[28~", "\x1b[[E", "\x1b[[C"}},
      {"tmux", "tmux-256color", "tmux-256color|tmux's keys, " + kXtermKeys,
       Join({kCommon, vt220HomeEnd, kXtermModified}), kXtermNoAction},
      {"screen", "screen",
       std::string("screen|screen's keys, ") + kCup +
           "colors#8, kbs=^?, kcub1=\\EOD, kcud1=\\EOB, kcuf1=\\EOC, kcuu1=\\EOA, kdch1=\\E[3~, "
           "kend=\\E[4~, kf1=\\EOP, kf2=\\EOQ, kf11=\\E[23~, khome=\\E[1~, kich1=\\E[2~, knp=\\E[6~, "
           "kpp=\\E[5~,\n",
       Join({kCommon, vt220HomeEnd, kXtermModified}), kXtermNoAction},
  };
}

const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// The entries compiled into a terminfo directory of their own.
class TerminalKeyMatrix : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Dir.Path.empty());
    std::string src = Dir.Path + "/entries.src";
    FILE* f = std::fopen(src.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> seen;
    for (const TerminalCase& t : Terminals()) {
      bool again = false;
      for (const std::string& s : seen) again = again || s == t.Term;
      if (t.Entry.empty() || again) continue;
      seen.push_back(t.Term);
      std::fputs(t.Entry.c_str(), f);
    }
    std::fclose(f);
    std::string cmd = "tic -x -o " + Dir.Path + " " + src + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "tic is not available";
    setenv("TERMINFO", Dir.Path.c_str(), 1);
    setenv("TERMINFO_DIRS", Dir.Path.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
  }

  // The decoder the console sets up for t.
  KeyDecoder DecoderFor(const TerminalCase& t) {
    KeyDecoder d;
    d.SetFamily(KeyFamilyOf(t.Term));
    if (!t.Entry.empty()) {
      TerminfoFacts facts;
      LoadTerminfo(t.Term, &d, facts);
      EXPECT_TRUE(facts.Found) << t.Term;
    }
    return d;
  }

  TempDir Dir{"key-matrix"};
};

// The whole form decodes to key; every cut of it before its end waits for more.
void ExpectForm(const KeyDecoder& d, const std::string& bytes, KeyCode key) {
  const bool lone = bytes == "\x1b";  // Esc: known only once the wait is over
  KeyDecode whole = d.Decode(U(bytes.data()), bytes.size(), lone ? kEscWaitMs : 0);
  EXPECT_EQ(whole.Kind, KeyDecodeKind::kKey);
  EXPECT_EQ(whole.Key, key) << std::hex << whole.Key;
  EXPECT_EQ(whole.Length, bytes.size());
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_EQ(d.Decode(U(bytes.data()), cut, 0).Kind, KeyDecodeKind::kNeedMore) << "decided after " << cut;
  }
}

TEST_F(TerminalKeyMatrix, EveryActionsKeyComesFromEveryTerminal) {
  for (const TerminalCase& t : Terminals()) {
    SCOPED_TRACE(t.Name);
    KeyDecoder d = DecoderFor(t);
    for (const Form& f : t.Forms) {
      SCOPED_TRACE(testing::Message() << "own form of " << std::hex << f.Key);
      ExpectForm(d, f.Bytes, f.Key);
    }
    for (const Form& f : kSecondKeys) {
      SCOPED_TRACE(testing::Message() << "second key of " << std::hex << f.Key);
      ExpectForm(d, f.Bytes, f.Key);
    }
    for (const ActionKey& a : kActionKeys) {
      bool reached = false;
      for (const Form& f : t.Forms) reached = reached || f.Key == a.Key;
      for (const Form& f : kSecondKeys) reached = reached || f.Key == a.Key;
      EXPECT_TRUE(reached) << a.Name << " cannot be reached";
    }
    for (const char* bytes : t.NoAction) {
      KeyDecode k = d.Decode(U(bytes), std::strlen(bytes), 0);
      EXPECT_NE(k.Kind, KeyDecodeKind::kNeedMore) << bytes + 1;
      EXPECT_EQ(k.Length, std::strlen(bytes)) << bytes + 1 << ": swallowed whole";
      EXPECT_FALSE(k.Kind == KeyDecodeKind::kKey && IsActionKey(k.Key))
          << bytes + 1 << " gives the key " << std::hex << k.Key;
    }
  }
}

// Only rxvt doubles the ESC for Alt: elsewhere ESC ESC is Esc at once, and
// rxvt's Ctrl forms are unknown sequences, swallowed.
TEST_F(TerminalKeyMatrix, RxvtFormsOnlyWhereTermSaysRxvt) {
  KeyDecoder xterm;
  EXPECT_EQ(xterm.Decode(U("\x1b\x1b[2~"), 6, 0).Key, kKeyEsc);
  EXPECT_EQ(xterm.Decode(U("\x1b\x1b[2~"), 6, 0).Length, 1u);
  KeyDecode ctrl = xterm.Decode(U("\x1b[15^"), 5, 0);
  EXPECT_EQ(ctrl.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(ctrl.Length, 5u);
  EXPECT_EQ(KeyFamilyOf("rxvt-unicode-256color"), KeyFamily::kRxvt);
  EXPECT_EQ(KeyFamilyOf("urxvt"), KeyFamily::kRxvt);
  EXPECT_EQ(KeyFamilyOf("linux-16color"), KeyFamily::kLinux);
  EXPECT_EQ(KeyFamilyOf("xterm-kitty"), KeyFamily::kXterm);
  EXPECT_EQ(KeyFamilyOf(nullptr), KeyFamily::kXterm);
  // In rxvt, ESC ESC alone is Esc once the wait is over, and the second ESC
  // decodes on its own; ESC ESC and a letter is Esc, then Alt+letter.
  KeyDecoder rxvt;
  rxvt.SetFamily(KeyFamily::kRxvt);
  EXPECT_EQ(rxvt.Decode(U("\x1b\x1b"), 2, 0).Kind, KeyDecodeKind::kNeedMore);
  KeyDecode esc = rxvt.Decode(U("\x1b\x1b"), 2, kEscWaitMs);
  EXPECT_EQ(esc.Key, kKeyEsc);
  EXPECT_EQ(esc.Length, 1u);
  KeyDecode letter = rxvt.Decode(U("\x1b\x1b" "d"), 3, 0);
  EXPECT_EQ(letter.Key, kKeyEsc);
  EXPECT_EQ(letter.Length, 1u);
  // Shift with a grey key ends in "$": whole, and what follows is a key.
  KeyDecode shifted = rxvt.Decode(U("\x1b[2$q"), 5, 0);
  EXPECT_EQ(shifted.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(shifted.Length, 4u);
}

TEST_F(TerminalKeyMatrix, EntryFactsCursorAddressingAndColours) {
  std::string src = Dir.Path + "/facts.src";
  FILE* f = std::fopen(src.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("nocup|no cursor addressing, colors#8, kf1=\\EOP,\n", f);
  std::fputs("plain|cursor but no colours, cup=\\E[%i%p1%d;%p2%dH,\n", f);
  std::fputs("direct|24-bit colour numbers, cup=\\E[%i%p1%d;%p2%dH, colors#0x1000000,\n", f);
  std::fclose(f);
  std::string cmd = "tic -x -o " + Dir.Path + " " + src + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  struct Case {
    const char* Term;
    bool Found, Cup;
    int Colours;
  } cases[] = {
      {"nocup", true, false, 8},
      {"plain", true, true, -1},
      {"direct", true, true, 0x1000000},
      {"linux", true, true, 8},
      {"no-such-terminal", false, false, -1},
      {"", false, false, -1},
      {nullptr, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Term == nullptr ? "(none)" : c.Term);
    TerminfoFacts facts;
    LoadTerminfo(c.Term, nullptr, facts);
    EXPECT_EQ(facts.Found, c.Found);
    EXPECT_EQ(facts.CursorAddressing, c.Cup);
    EXPECT_EQ(facts.Colours, c.Colours);
  }
}

}  // namespace
