// Key decoding: every key form of the platform's key table, whole and split
// at every byte; the Esc wait and ESCDELAY; Alt+letter; unknown sequences;
// replies; mouse reports and the start of a paste; UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "screen/screen_access.h"
#include "terminal/key_decoder.h"
#include "terminal/terminfo_keys.h"
#include "tests/support/test_files.h"

namespace {

struct Case {
  const char* Bytes;
  KeyCode Key;
};

// The key table as the platform states it, written out independently of the
// decoder's own table.
const Case kPlatformKeys[] = {
    {"\x1b[A", 0xE048}, {"\x1b[B", 0xE050}, {"\x1b[C", 0xE04D}, {"\x1b[D", 0xE04B},
    {"\x1bOA", 0xE048}, {"\x1bOB", 0xE050}, {"\x1bOC", 0xE04D}, {"\x1bOD", 0xE04B},
    {"\x1b[H", 0xE047}, {"\x1b[F", 0xE04F}, {"\x1bOH", 0xE047}, {"\x1bOF", 0xE04F},
    {"\x1b[1~", 0xE047}, {"\x1b[4~", 0xE04F}, {"\x1b[7~", 0xE047}, {"\x1b[8~", 0xE04F},
    {"\x1b[2~", 0xE052}, {"\x1b[3~", 0xE053}, {"\x1b[5~", 0xE049}, {"\x1b[6~", 0xE051},
    {"\x1b[1;5A", 0xE08D}, {"\x1b[1;5B", 0xE091}, {"\x1b[1;5D", 0xE073}, {"\x1b[1;5C", 0xE074},
    {"\x1b[1;5H", 0xE077}, {"\x1b[1;5F", 0xE075}, {"\x1b[2;5~", 0xE092},
    {"\x1b[2;3~", 0x00A2}, {"\x1b[1;3H", 0x0097}, {"\x1b[1;3F", 0x009F},
    {"\x1bOP", 0x003B}, {"\x1bOQ", 0x003C}, {"\x1bOR", 0x003D}, {"\x1bOS", 0x003E},
    {"\x1b[11~", 0x003B}, {"\x1b[12~", 0x003C}, {"\x1b[13~", 0x003D}, {"\x1b[14~", 0x003E},
    {"\x1b[15~", 0x003F}, {"\x1b[17~", 0x0040}, {"\x1b[18~", 0x0041}, {"\x1b[19~", 0x0042},
    {"\x1b[20~", 0x0043}, {"\x1b[21~", 0x0044}, {"\x1b[24~", 0x0086},
    {"\x1b[1;2P", 0x0054}, {"\x1b[15;5~", 0x0062},
    {"\r", 0x0D1C}, {"\x1bOM", 0x0DE0}, {"\n", 0x0DE0},
    {"\x7f", 0x080E}, {"\x08", 0x080E}, {"\t", 0x090F},
    // typed characters: CP895 byte x 256 + US scan code
    {"a", 0x611E}, {"A", 0x411E}, {"1", 0x3102}, {" ", 0x2039}, {"~", 0x7E29}, {"\x01", 0x011E},
    {"\xc4\x8d", 0x8700},      // č
    {"\xc5\xbd", 0x9200},      // Ž
    {"\xe2\x96\xba", 0x1000},  // ► types code 16
};

const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Feeds bytes one arrival at a time, cut at `cut`; returns the decode once
// the whole form is there, failing if the first part already decoded.
KeyDecode FeedSplit(const KeyDecoder& d, const std::string& bytes, size_t cut) {
  KeyDecode first = d.Decode(U(bytes.data()), cut, 0);
  EXPECT_EQ(first.Kind, KeyDecodeKind::kNeedMore) << "decided after " << cut << " bytes";
  return d.Decode(U(bytes.data()), bytes.size(), 0);
}

TEST(KeyDecoder, EveryPlatformKeyWholeAndSplitAtEveryByte) {
  KeyDecoder d;
  for (const Case& c : kPlatformKeys) {
    std::string bytes = c.Bytes;
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.Key);
    KeyDecode whole = d.Decode(U(bytes.data()), bytes.size(), 0);
    EXPECT_EQ(whole.Kind, KeyDecodeKind::kKey);
    EXPECT_EQ(whole.Key, c.Key);
    EXPECT_EQ(whole.Length, bytes.size());
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecode split = FeedSplit(d, bytes, cut);
      EXPECT_EQ(split.Key, c.Key);
      EXPECT_EQ(split.Length, bytes.size());
    }
    // What follows the form is left for the next key.
    std::string twice = bytes + "x";
    EXPECT_EQ(d.Decode(U(twice.data()), twice.size(), 0).Length, bytes.size());
  }
}

TEST(KeyDecoder, TableHasNoDuplicateAndNoRowHidesAnother) {
  for (size_t i = 0; i < kKeyTableSize; ++i) {
    for (size_t j = 0; j < kKeyTableSize; ++j) {
      if (i == j) continue;
      const char* a = kKeyTable[i].Bytes;
      const char* b = kKeyTable[j].Bytes;
      EXPECT_FALSE(std::strncmp(a, b, std::strlen(a)) == 0)
          << "row " << i << " is the same as or a prefix of row " << j;
    }
  }
}

// The hot keys a user may name, as the decoder gives them; the keys the
// menu needs itself, and anything else, are no such name.
TEST(KeyDecoder, KeysByName) {
  KeyDecoder d;
  const struct {
    const char* Name;
    const char* Bytes;  // nullptr: no key of that name
  } cases[] = {
      {"F12", "\x1b[24~"}, {"f12", "\x1b[24~"}, {"F3", "\x1bOR"},    {"F10", "\x1b[21~"},
      {"Ctrl-]", "\x1d"},  {"C-]", "\x1d"},     {"^]", "\x1d"},      {"ctrl-t", "\x14"},
      {"C-\\", "\x1c"},    {"^_", "\x1f"},      {"^^", "\x1e"},      {"C-g", "\x07"},
      {"F1", nullptr},      {"F2", nullptr},      {"F11", nullptr},     {"F13", nullptr},
      {"F03", nullptr},     {"F", nullptr},       {"C-m", nullptr},     {"^J", nullptr},
      {"C-i", nullptr},     {"C-h", nullptr},     {"C-[", nullptr},     {"C-1", nullptr},
      {"Ctrl-", nullptr},   {"Alt-m", nullptr},   {"", nullptr},        {"x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyCode key = 0;
    ASSERT_EQ(KeyOfName(c.Name, key), c.Bytes != nullptr);
    if (c.Bytes == nullptr) continue;
    const KeyDecode k = d.Decode(U(c.Bytes), std::strlen(c.Bytes), 0);
    EXPECT_EQ(k.Kind, KeyDecodeKind::kKey);
    EXPECT_EQ(k.Key, key);
  }
  KeyCode key = 0;
  EXPECT_FALSE(KeyOfName(nullptr, key));
}

TEST(KeyDecoder, LoneEscIsEscOnlyAfterTheWait) {
  KeyDecoder d;
  EXPECT_EQ(d.Decode(U("\x1b"), 1, kEscWaitMs - 1).Kind, KeyDecodeKind::kNeedMore);
  KeyDecode k = d.Decode(U("\x1b"), 1, kEscWaitMs);
  EXPECT_EQ(k.Kind, KeyDecodeKind::kKey);
  EXPECT_EQ(k.Key, 0x1B01);
  EXPECT_EQ(k.Length, 1u);
  // ESC [ and ESC O with nothing behind them are Alt+[ and Alt+O after all.
  EXPECT_EQ(d.Decode(U("\x1b["), 2, kEscWaitMs - 1).Kind, KeyDecodeKind::kNeedMore);
  EXPECT_EQ(d.Decode(U("\x1b["), 2, kEscWaitMs).Key, 0x001A);
  EXPECT_EQ(d.Decode(U("\x1bO"), 2, kEscWaitMs).Key, 0x0018);
  // ESC ESC: the first is Esc at once.
  EXPECT_EQ(d.Decode(U("\x1b\x1b"), 2, 0).Key, 0x1B01);
  EXPECT_EQ(d.Decode(U("\x1b\x1b"), 2, 0).Length, 1u);
}

TEST(KeyDecoder, EscDelaySetsTheWaitAsInCursesPrograms) {
  struct Case {
    const char* Value;
    int Ms;
  } cases[] = {
      {nullptr, kEscWaitMs}, {"", kEscWaitMs},   {"250", 250},  {"0", 0},
      {"abc", kEscWaitMs},   {"-5", kEscWaitMs}, {"12x", kEscWaitMs},
      {"99999999999999", kEscWaitMaxMs},
  };
  for (const Case& c : cases) EXPECT_EQ(EscWaitOf(c.Value), c.Ms) << (c.Value ? c.Value : "(unset)");
  // The wait given decides: an arrow whose bytes come 80 ms apart is still
  // an arrow with a wait of 250 ms.
  KeyDecoder d;
  EXPECT_EQ(d.Decode(U("\x1b"), 1, 80, 250).Kind, KeyDecodeKind::kNeedMore);
  EXPECT_EQ(d.Decode(U("\x1b[B"), 3, 80, 250).Key, 0xE050);
  EXPECT_EQ(d.Decode(U("\x1b"), 1, 250, 250).Key, 0x1B01);
}

TEST(KeyDecoder, EscLetterIsAltWithTheScanCodeOfTheAltTable) {
  KeyDecoder d;
  int letters = 0;
  for (int scan = 16; scan <= 50; ++scan) {
    uint8_t letter = AltKeyLetter(static_cast<KeyCode>(scan));
    if (letter == 7) continue;
    ++letters;
    for (int lower = 0; lower < 2; ++lower) {
      uint8_t c = lower && letter >= 'A' && letter <= 'Z' ? letter + 32 : letter;
      uint8_t bytes[2] = {0x1B, c};
      // ESC [ and ESC O begin sequences: as Alt keys they are known only
      // once the wait is over.
      bool introducer = c == '[' || c == 'O';
      KeyDecode k = d.Decode(bytes, 2, introducer ? kEscWaitMs : 0);
      EXPECT_EQ(k.Kind, KeyDecodeKind::kKey) << c;
      EXPECT_EQ(k.Key, scan) << c;
      EXPECT_EQ(k.Length, 2u);
    }
  }
  EXPECT_EQ(letters, 32);
  EXPECT_EQ(d.Decode(U("\x1b" "d"), 2, 0).Key, 0x0020);  // Alt+D
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  KeyDecoder d;
  const char* unknown[] = {"\x1b[1;2A", "\x1b[99~", "\x1b[201~", "\x1bOx", "\x1b[5;2c"};
  for (const char* u : unknown) {
    std::string s = std::string(u) + "q";
    KeyDecode k = d.Decode(U(s.data()), s.size(), 0);
    EXPECT_EQ(k.Kind, KeyDecodeKind::kSwallowed) << u + 1;
    EXPECT_EQ(k.Length, std::strlen(u)) << u + 1;
    EXPECT_EQ(d.Decode(U(s.data()) + k.Length, 1, 0).Key, 0x7110);  // then q
  }
  // A sequence cut off: waits, and after the wait is dropped, never typed.
  EXPECT_EQ(d.Decode(U("\x1b[1;"), 4, 0).Kind, KeyDecodeKind::kNeedMore);
  KeyDecode cut = d.Decode(U("\x1b[1;"), 4, kEscWaitMs);
  EXPECT_EQ(cut.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(cut.Length, 4u);
  // A sequence broken by a control byte ends before it.
  KeyDecode broken = d.Decode(U("\x1b[1\r"), 4, 0);
  EXPECT_EQ(broken.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(broken.Length, 3u);
}

TEST(KeyDecoder, TerminalRepliesAreNotKeys) {
  KeyDecoder d;
  KeyDecode cpr = d.Decode(U("\x1b[12;40R"), 8, 0);
  EXPECT_EQ(cpr.Kind, KeyDecodeKind::kCursorReport);
  EXPECT_EQ(cpr.Row, 11);
  EXPECT_EQ(cpr.Col, 39);
  EXPECT_EQ(cpr.Length, 8u);
  EXPECT_FALSE(cpr.Marked);
  // DECXCPR's answer, with and without the page.
  for (const char* marked : {"\x1b[?12;40R", "\x1b[?12;40;1R"}) {
    KeyDecode m = d.Decode(U(marked), std::strlen(marked), 0);
    EXPECT_EQ(m.Kind, KeyDecodeKind::kCursorReport) << marked + 1;
    EXPECT_TRUE(m.Marked);
    EXPECT_EQ(m.Row, 11);
    EXPECT_EQ(m.Col, 39);
    EXPECT_EQ(m.Length, std::strlen(marked));
  }
  EXPECT_EQ(d.Decode(U("\x1b[12;40;1R"), 11, 0).Kind, KeyDecodeKind::kSwallowed);  // a page: marked only
  KeyDecode mode = d.Decode(U("\x1b[?1036;2$y"), 11, 0);
  EXPECT_EQ(mode.Kind, KeyDecodeKind::kModeReport);
  EXPECT_EQ(mode.Mode, 1036);
  EXPECT_EQ(mode.ModeValue, 2);
  KeyDecode da = d.Decode(U("\x1b[?62;22c"), 9, 0);
  EXPECT_EQ(da.Kind, KeyDecodeKind::kDeviceReport);
  EXPECT_EQ(da.Length, 9u);
}

// Every kind of reply a terminal gives, named by Decode (which never reads
// a string: ESC P is Alt+P) and by DecodeReply (which reads them too), and
// never a key; what no reply is, or one not yet whole.
TEST(KeyDecoder, EveryReplyIsNamed) {
  const KeyDecodeKind kNoString = KeyDecodeKind::kKey;  // Decode's Alt+] / Alt+P
  struct Case {
    const char* Bytes;
    KeyDecodeKind Reply;  // from DecodeReply, and from Decode unless a string
    bool Surely;          // IsSurelyReply
  } cases[] = {
      {"\x1b[12;40R", KeyDecodeKind::kCursorReport, true},
      {"\x1b[1;5R", KeyDecodeKind::kCursorReport, false},  // also Ctrl-F3
      {"\x1b[?1;5R", KeyDecodeKind::kCursorReport, true},
      {"\x1b[?1036;2$y", KeyDecodeKind::kModeReport, true},
      {"\x1b[20;1$y", KeyDecodeKind::kModeReport, true},
      {"\x1b[?62;22c", KeyDecodeKind::kDeviceReport, true},
      {"\x1b[>0;136;0c", KeyDecodeKind::kSecondaryDeviceReport, true},
      {"\x1b[0n", KeyDecodeKind::kStatusReport, true},
      {"\x1b[?10n", KeyDecodeKind::kStatusReport, true},
      {"\x1b[8;25;80t", KeyDecodeKind::kWindowReport, true},
      {"\x1b[2;1;1;120;120;1;0x", KeyDecodeKind::kParameterReport, true},
      {"\x1b[?0u", KeyDecodeKind::kKeyboardReport, true},
      {"\x1b[I", KeyDecodeKind::kFocusReport, true},
      {"\x1b[O", KeyDecodeKind::kFocusReport, true},
      {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\", KeyDecodeKind::kStringReport, true},
      {"\x1b]12;rgb:0000/0000/0000\x07", KeyDecodeKind::kStringReport, true},
      {"\x1bP1$r2 q\x1b\\", KeyDecodeKind::kStringReport, true},
      {"\x1b_Gi=1;OK\x1b\\", KeyDecodeKind::kStringReport, true},
  };
  KeyDecoder d;
  for (const Case& c : cases) {
    const std::string bytes = std::string(c.Bytes) + "q";
    const size_t length = std::strlen(c.Bytes);
    KeyDecode r = DecodeReply(U(bytes.data()), bytes.size());
    EXPECT_EQ(r.Kind, c.Reply) << c.Bytes + 1;
    EXPECT_EQ(r.Length, length) << c.Bytes + 1;
    EXPECT_EQ(IsSurelyReply(r), c.Surely) << c.Bytes + 1;
    for (size_t cut = 0; cut < length; ++cut) {
      EXPECT_EQ(DecodeReply(U(bytes.data()), cut).Kind, KeyDecodeKind::kNeedMore) << c.Bytes + 1 << " cut at " << cut;
    }
    KeyDecode k = d.Decode(U(bytes.data()), bytes.size(), 0);
    if (c.Reply == KeyDecodeKind::kStringReport) {
      EXPECT_EQ(k.Kind, kNoString) << c.Bytes + 1;
    } else {
      EXPECT_EQ(k.Kind, c.Reply) << c.Bytes + 1;
      EXPECT_EQ(k.Length, length) << c.Bytes + 1;
    }
  }
  KeyDecode osc = DecodeReply(U("\x1b]11;rgb:1/2/3\x07"), 17);
  EXPECT_EQ(osc.StringKind, ']');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(U("\x1b]11;rgb:1/2/3\x07")) + osc.BodyStart, osc.BodyLength),
            "11;rgb:1/2/3");
  EXPECT_EQ(DecodeReply(U("\x1b[0n"), 4).Status, 0);
  EXPECT_EQ(DecodeReply(U("\x1b[3n"), 4).Status, 3);
  // BEL ends an OSC string only: a DCS goes on.
  EXPECT_EQ(DecodeReply(U("\x1bPabc\x07" "def"), 9).Kind, KeyDecodeKind::kNeedMore);
  // No reply: keys, strings cancelled or cut by another sequence, a control
  // inside, a string past the limit.
  const std::string tooLong = "\x1bP" + std::string(kMaxStringReply, 'x') + "\x1b\\";
  for (const std::string& no : {std::string("\x1b[A"), std::string("a"), std::string("\x1bOP"), std::string("\x1b[<0;1;1M"),
                                std::string("\x1b]0;t\x18"), std::string("\x1b]0;t\x1b[A"),
                                std::string("\x1b[1\n;2R"), tooLong}) {
    EXPECT_EQ(DecodeReply(U(no.data()), no.size()).Kind, KeyDecodeKind::kNoReply) << testing::PrintToString(no);
  }
}

// Mouse reports in the SGR form and in the old X10 one: whole, never typed;
// what the menu has no use for comes as Kind None.
TEST(KeyDecoder, MouseReportsAreEventsNeverKeys) {
  struct Case {
    const char* Bytes;
    MouseKind Kind;
    int Button, Row, Col;
    bool Modified;
  } cases[] = {
      {"\x1b[<0;10;5M", MouseKind::kPress, 0, 4, 9, false},
      {"\x1b[<0;10;5m", MouseKind::kRelease, 0, 4, 9, false},
      {"\x1b[<2;1;1M", MouseKind::kPress, 2, 0, 0, false},
      {"\x1b[<32;11;6M", MouseKind::kDrag, 0, 5, 10, false},
      {"\x1b[<64;3;2M", MouseKind::kWheelUp, 0, 1, 2, false},
      {"\x1b[<65;3;2M", MouseKind::kWheelDown, 0, 1, 2, false},
      {"\x1b[<4;10;5M", MouseKind::kPress, 0, 4, 9, true},     // Shift
      {"\x1b[<16;10;5M", MouseKind::kPress, 0, 4, 9, true},    // Ctrl
      {"\x1b[<66;3;2M", MouseKind::kNone, 0, 1, 2, false},     // wheel to the side
      {"\x1b[<35;3;2M", MouseKind::kNone, 0, 1, 2, false},     // motion, no button
      {"\x1b[<128;3;2M", MouseKind::kNone, 0, 1, 2, false},    // button 8
      {"\x1b[<0;300;120M", MouseKind::kPress, 0, 119, 299, false},
      {"\x1b[M *&", MouseKind::kPress, 0, 5, 9, false},        // X10: 32 + button, 32 + column, 32 + row
      {"\x1b[M#*&", MouseKind::kRelease, 0, 5, 9, false},
      {"\x1b[M`!!", MouseKind::kWheelUp, 0, 0, 0, false},
  };
  KeyDecoder d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes + 1);
    std::string bytes = c.Bytes;
    KeyDecode m = d.Decode(U(bytes.data()), bytes.size(), 0);
    EXPECT_EQ(m.Kind, KeyDecodeKind::kMouseReport);
    EXPECT_EQ(m.Length, bytes.size());
    EXPECT_EQ(m.Mouse.Kind, c.Kind);
    if (c.Kind == MouseKind::kNone) continue;
    EXPECT_EQ(m.Mouse.Button, c.Button);
    EXPECT_EQ(m.Mouse.Row, c.Row);
    EXPECT_EQ(m.Mouse.Col, c.Col);
    EXPECT_EQ(m.Mouse.Modified, c.Modified);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      EXPECT_EQ(d.Decode(U(bytes.data()), cut, 0).Kind, KeyDecodeKind::kNeedMore) << cut;
    }
  }
  // An X10 report cut short is dropped after the wait, never typed.
  KeyDecode cut = d.Decode(U("\x1b[M *"), 5, kEscWaitMs);
  EXPECT_EQ(cut.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(cut.Length, 5u);
}

TEST(KeyDecoder, BracketedPasteStartIsNoKey) {
  KeyDecoder d;
  KeyDecode p = d.Decode(U("\x1b[200~x"), 7, 0);
  EXPECT_EQ(p.Kind, KeyDecodeKind::kPasteStart);
  EXPECT_EQ(p.Length, 6u);
}

TEST(KeyDecoder, TypedCharacterWithoutCp895FormIsDropped) {
  KeyDecoder d;
  KeyDecode euro = d.Decode(U("\xe2\x82\xac"), 3, 0);  // €
  EXPECT_EQ(euro.Kind, KeyDecodeKind::kNoCp895);
  EXPECT_EQ(euro.Length, 3u);
  EXPECT_EQ(d.Decode(U("\xe2\x82"), 2, 0).Kind, KeyDecodeKind::kNeedMore);
  KeyDecode stray = d.Decode(U("\x80z"), 2, 0);  // a lone continuation byte
  EXPECT_EQ(stray.Kind, KeyDecodeKind::kSwallowed);
  EXPECT_EQ(stray.Length, 1u);
}

TEST(KeyDecoder, TerminfoFormsAreAddedButNeverOverrideTheTable) {
  TempDir tmp("terminfo-test");
  ASSERT_FALSE(tmp.Path.empty());
  const std::string& dir = tmp.Path;
  std::string src = dir + "/fake.src";
  FILE* f = std::fopen(src.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // F1 as the Linux console sends it; Home clashing with the table's Up.
  std::fputs("fakeconsole|test terminal,\n\tkf1=\\E[[A, khome=\\E[A, kf5=\\E[[E, kLFT5=\\E[5D,\n", f);
  std::fclose(f);
  std::string cmd = std::string("tic -x -o ") + dir + " " + src + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "tic is not available";
  setenv("TERMINFO", dir.c_str(), 1);
  KeyDecoder d;
  EXPECT_GE(LoadTerminfoKeys("fakeconsole", d), 3);
  unsetenv("TERMINFO");
  EXPECT_EQ(d.Decode(U("\x1b[[A"), 4, 0).Key, 0x003B);
  EXPECT_EQ(d.Decode(U("\x1b[["), 3, 0).Kind, KeyDecodeKind::kNeedMore);
  EXPECT_EQ(d.Decode(U("\x1b[[E"), 4, 0).Key, 0x003F);
  EXPECT_EQ(d.Decode(U("\x1b[5D"), 4, 0).Key, 0xE073);
  EXPECT_EQ(d.Decode(U("\x1b[A"), 3, 0).Key, 0xE048);
  EXPECT_EQ(LoadTerminfoKeys("../etc/passwd", d), 0);
}

// What LoadTerminfoKeys gives for term in a child, so that a read that
// waits for a FIFO's writer cannot hang the tests: -1 when the child was
// still reading after the deadline (and was killed).
int LoadTerminfoKeysApart(const char* term, int deadlineMs) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    KeyDecoder d;
    ::_exit(LoadTerminfoKeys(term, d));
  }
  int status = 0;
  for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= deadlineMs) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    ::usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An entry is a regular file of at most 1 MiB, opened without waiting: a
// FIFO (TERMINFO is the user's to set, and ~/.terminfo theirs to fill) or a
// sparse file of gigabytes in its place is passed over, and the search goes
// on to the next directory.
TEST(KeyDecoder, ATerminfoEntryThatIsNoRegularFileIsPassedOver) {
  TempDir tmp("terminfo-test");
  const std::string first = tmp.Path + "/first", second = tmp.Path + "/second";
  ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
  const std::string src = tmp.Path + "/fake.src";
  std::ofstream(src) << "fakeconsole|test terminal,\n\tkf1=\\E[[A, kf5=\\E[[E, kLFT5=\\E[5D,\n";
  const std::string cmd = "tic -x -o " + second + " " + src + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "tic is not available";
  ASSERT_EQ(::mkdir((first + "/f").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((first + "/66").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((first + "/f/fakeconsole").c_str(), 0600), 0);
  const int sparse = ::open((first + "/66/fakeconsole").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_EQ(::ftruncate(sparse, 4LL << 30), 0);
  ::close(sparse);
  setenv("TERMINFO", first.c_str(), 1);
  setenv("TERMINFO_DIRS", second.c_str(), 1);
  EXPECT_EQ(LoadTerminfoKeysApart("fakeconsole", 10000), 3);
  ::unlink((first + "/f/fakeconsole").c_str());  // the sparse file alone
  EXPECT_EQ(LoadTerminfoKeysApart("fakeconsole", 10000), 3);
  unsetenv("TERMINFO");
  unsetenv("TERMINFO_DIRS");
}

}  // namespace
