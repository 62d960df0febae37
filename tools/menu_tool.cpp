/*
 * Loads, lists and converts menu files from the command line. ParseMenuToolArgs turns argv into a
 * command or a Problem text, and RunMenuTool acts on it, reading the whole input once and handing
 * the bytes to Check, Show, ToUtf8 or ToCp895. Check and Show both load through LoadAsKesto, which
 * makes their block the current one and gathers the loader's reports through Collect. Show also
 * sets a DOS environment of its own while it composes the Items' commands. Results go to
 * descriptor 1, while refusals and the reports of Show and ToCp895 go to descriptor 2, so
 * redirected output holds no messages.
 */
#include "tools/menu_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "controller/menu_reload.h"
#include "controller/run_controller.h"
#include "controller/user_config_dir.h"
#include "loader/loader.h"
#include "menu/compose_command.h"
#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "platform/dos_file.h"
#include "platform/menu_encoding.h"
#include "platform/messages.h"
#include "platform/program_help.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "window/window_image.h"

// xgettext:no-c-format
const char* const kMenuToolHelp = TrId(
    "Usage: wendix-menu COMMAND [ARGUMENTS]\n"
    "\n"
    "Checks, shows and converts the menu files that wendix loads.\n"
    "\n"
    "Commands:\n"
    "  check FILE [PARAM ...]\n"
    "      Load FILE as kesto does and list every report with the file's line\n"
    "      and position: lines ignored, characters dropped or lost, values\n"
    "      reduced; as warnings also text beyond HSize, %NAME% replaced at\n"
    "      load in command or comment text, a line the condition '?' leaves\n"
    "      out, and UTF-8 in a file read as CP895. Exit code 1 when FILE has an\n"
    "      error (a line the loader ignores, or a header that stops it).\n"
    "  show FILE [PARAM ...]\n"
    "      List the Items as the menu window shows them, with the class of each\n"
    "      character (C command, R reference, - comment), the span (^) and the\n"
    "      command each Item runs, composed as the menu composes it, with the\n"
    "      variables of this environment and those wendix adds (MenuCfg naming\n"
    "      FILE, as `wendix &FILE` saves it there; Grallo and MenuCfg where you\n"
    "      set none).\n"
    "  to-utf8 [--signature] [FILE]\n"
    "      Write FILE (CP895 or UTF-8) to standard output in UTF-8, with the\n"
    "      signature EF BB BF first when --signature is given.\n"
    "  to-cp895 [FILE]\n"
    "      Write FILE to standard output in CP895. A character CP895 has no form\n"
    "      for becomes '?' and is listed on standard error (exit code 1).\n"
    "  --help\n"
    "      Show this help and exit.\n"
    "  --version\n"
    "      Show the version and exit.\n"
    "\n"
    "FILE \"-\", or no FILE for the conversions, is standard input. PARAM are the\n"
    "positional parameters that %1 to %7 insert, as wendix passes them to kesto\n"
    "(wendix &FILE PARAM ...).\n"
    "\n"
    "A file is read as UTF-8 when it starts with the signature EF BB BF, or when\n"
    "it is valid UTF-8 throughout and holds at least one character of the menu's\n"
    "code page (a Czech letter, a marker such as \u00bb \u00ab \u2588 \u2584 \u2580); any other\n"
    "file is read byte for byte as CP895. Converting a CP895 file to UTF-8 and\n"
    "back gives the same bytes. F2 in the menu writes a file back in the encoding\n"
    "it was read in. The format is described in wendix-menu(5).\n"
    "\n"
    "Exit codes: 0 done; 1 the file has an error, or to-cp895 lost characters;\n"
    "2 wrong usage, or a file that cannot be read.\n");

// ---- The command line ----

namespace {

struct CommandName {
  const char* Name;
  MenuToolCommand Command;
};

// Several words may lead to one command, as "--help", "-h" and "help" do. The match is exact, and
// since the names are distinct at most one row fits.
constexpr CommandName kCommands[] = {
    {"check", MenuToolCommand::kCheck},     {"show", MenuToolCommand::kShow},
    {"to-utf8", MenuToolCommand::kToUtf8},  {"to-cp895", MenuToolCommand::kToCp895},
    {"--help", MenuToolCommand::kHelp},     {"-h", MenuToolCommand::kHelp},
    {"help", MenuToolCommand::kHelp},       {"--version", MenuToolCommand::kVersion},
};

}  // namespace

// Nothing is printed here: a bad command line comes back with its reason in Problem, which
// RunMenuTool tests before anything else. An empty Problem means the other members can be used.
MenuToolArgs ParseMenuToolArgs(int argc, char** argv) {
  MenuToolArgs a;
  if (argc < 2) {
    a.Problem = Tr("no command given");
    return a;
  }
  bool known = false;
  for (const CommandName& c : kCommands) {
    if (std::strcmp(argv[1], c.Name) == 0) {
      a.Command = c.Command;
      known = true;
    }
  }
  if (!known) {
    a.Problem = std::string(Tr("unknown command '")) + argv[1] + "'";
    return a;
  }
  // argc is at least 2 by now, so argv + 2 is at most the end of the array, and rest is empty when
  // the command stands alone.
  std::vector<std::string> rest(argv + 2, argv + argc);
  switch (a.Command) {
    // Further words after these commands are ignored.
    case MenuToolCommand::kHelp:
    case MenuToolCommand::kVersion:
      break;
    case MenuToolCommand::kCheck:
    case MenuToolCommand::kShow:
      if (rest.empty()) {
        a.Problem = std::string(argv[1]) + Tr(" needs a FILE");
        break;
      }
      // The first word is the FILE whatever it looks like, and the rest are passed on as PARAM
      // even when they start with '-', so these two commands take no options.
      a.File = rest[0];
      a.Params.assign(rest.begin() + 1, rest.end());
      break;
    case MenuToolCommand::kToUtf8:
    case MenuToolCommand::kToCp895: {
      int files = 0;
      // The loop goes on after a problem, so the last one found is the one reported: "to-cp895
      // --signature a b" ends with the complaint about one FILE.
      for (const std::string& word : rest) {
        // With to-cp895 this test fails and the word falls through to the unknown options. A lone
        // "-" has size 1, so it passes the option test too and counts as a FILE.
        if (word == "--signature" && a.Command == MenuToolCommand::kToUtf8) {
          a.Signature = true;
        } else if (word.size() > 1 && word[0] == '-') {
          a.Problem = Tr("unknown option '") + word + "'";
        } else if (++files > 1) {
          a.Problem = std::string(argv[1]) + Tr(" takes one FILE");
        } else {
          a.File = word;
        }
      }
      break;
    }
  }
  return a;
}

// ---- Files and output ----

namespace {

// A file's text in a listing or a report is shown, never obeyed.
void Print(int fd, const std::string& s) { WriteHostText(fd, s); }

// The name reports give the file.
std::string FileName(const std::string& path) { return path == "-" ? Tr("standard input") : path; }

// The whole file (standard input for "-"), read by the file rules as kesto
// reads a menu file, within its bound; false with the reason.
bool ReadInput(const std::string& path, std::string& bytes, std::string& why) {
  // An empty path is how standard input is asked for, so "-" is turned into one here.
  FileBytes read = ReadUsersHostFile(path == "-" ? std::string() : path, kMaxMenuFileBytes);
  if (!read.Opened) {
    // A refusal by the file rules has its own text; otherwise the host's error is named. EACCES
    // stands in when there is no host error, as strerror(0) would describe a success.
    why = Tr("cannot open ") + path + ": " +
          (read.Why != FileRefusal::kNone ? FileRefusalText(read.Why)
                                          : std::strerror(read.HostError != 0 ? read.HostError : EACCES));
    return false;
  }
  // Tested ahead of the general case below, which would otherwise catch this code too and give
  // just its number.
  if (read.Error == kErrTooLarge) {
    why = Tr("cannot read ") + FileName(path) + ": " + Tr(kMenuFileTooLarge);
    return false;
  }
  if (read.Error != 0) {
    why = Tr("cannot read ") + FileName(path) + Tr(": DOS error ") + std::to_string(read.Error);
    return false;
  }
  // Reached on success alone, so after a false return bytes is as the caller left it.
  bytes.assign(read.Bytes.begin(), read.Bytes.end());
  return true;
}

std::string Glyphs(const uint8_t* bytes, size_t n) { return Cp895ToUtf8(bytes, n, /*glyphs=*/true); }
std::string Glyphs(const Text& t) { return Glyphs(t.Chars, t.Len); }
std::string Glyph(uint8_t c) { return Glyphs(&c, 1); }

// At least four digits, more when needed: 0x41 gives U+0041 and 0x1F600 gives U+1F600. The longest
// result, "U+" with eight digits and the final zero, takes 11 of the 16 bytes.
std::string CodePoint(char32_t u) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
  return hex;
}

// ---- Loading as kesto does ----

// A load's outcome: the block, the encoding, the reports, and a stop.
struct ToolLoad {
  MenuEncoding Encoding = MenuEncoding::kCp895;
  LoadStop Stop;
  // Errors and Warnings count the entries of this list by kind, so whoever adds a report must also
  // raise one of them, as Collect and ReportUtf8Forms do.
  std::vector<LoadReport> Reports;
  int Errors = 0;
  int Warnings = 0;
};

// The callback for LoadNotes. context must be the ToolLoad that LoadAsKesto put into
// notes.Context; the conditional picks which of its two counters is raised.
void Collect(void* context, const LoadReport& r) {
  ToolLoad& load = *static_cast<ToolLoad*>(context);
  load.Reports.push_back(r);
  ++(r.Error ? load.Errors : load.Warnings);
}

// Loads bytes into b, a fresh block as the Controller gives kesto (Talk
// off: the reports are collected instead), with kesto's further arguments.
ToolLoad LoadAsKesto(const std::string& bytes, const std::vector<std::string>& params, MenuBlock& b) {
  // Check and Show pass static blocks, so whatever an earlier load left is cleared first. The
  // block is also made the current one, so it should outlive this call.
  b = MenuBlock{};
  UseMenuBlock(b);
  // kesto's own reading of its arguments, from its fourth parameter on.
  std::vector<char*> argv = {const_cast<char*>("kesto"), const_cast<char*>(kCallerMarker),
                             const_cast<char*>("0"), const_cast<char*>("0")};
  // The parameters follow the four fixed words: with params A and B, argc is 6 and argv[4] is A.
  // The pointers lead into the strings of params, which must stay unchanged while argv is in use.
  for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
  static KestoArgs args;
  CollectArguments(static_cast<int>(argv.size()), argv.data(), args);
  ToolLoad load;
  LoadNotes notes;
  // These two members route the loader's reports to Collect, and from there into load. They must
  // be set before LoadConfiguration runs.
  notes.Report = Collect;
  notes.Context = &load;
  const MenuFile file = MakeMenuFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  load.Stop = LoadConfiguration(b, file, args, &notes);
  // After a stop the block is left as it is. Callers test Stop.Code before they read Items or
  // sizes from it.
  if (load.Stop.Code == 0) FixYCur(b);
  load.Encoding = file.Encoding;
  return load;
}

// "FILE:LINE:POS: error: what", the line as read and a mark under the
// position.
std::string FormatReport(const std::string& file, const LoadReport& r) {
  std::string s = file;
  if (r.Line > 0) s += ":" + std::to_string(r.Line);
  if (r.Line > 0 && r.Pos > 0) s += ":" + std::to_string(r.Pos);
  s += r.Error ? Tr(": error: ") : Tr(": warning: ");
  // 0xFFFD comes first because it is also non-zero and would otherwise be printed as a character.
  // Char 0 means the report is about no single character, and What stands alone.
  if (r.Char == 0xFFFD) {
    s += Tr("a byte that is not UTF-8 became '?'");
  } else if (r.Char != 0) {
    std::string c;
    AppendUtf8(c, r.Char);
    s += "'" + c + "' " + CodePoint(r.Char) + ": " + Tr(r.What);
  } else {
    s += Tr(r.What);
  }
  s += "\n";
  if (r.LineText.Len > 0) {
    s += "    " + Glyphs(r.LineText) + "\n";
    // Pos counts from 1: position 1 puts no blank before the mark, position 5 puts four, after the
    // same indent as the line above. The test for 0 matters, since Pos - 1 would turn into a huge
    // length.
    if (r.Pos > 0) s += "    " + std::string(r.Pos - 1, ' ') + "^\n";
  }
  return s;
}

// The number n and the word's form for it (TrPlural).
std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word; }

// CP895 leaves the switch and takes the last return, which gives the function a result for a value
// outside the enumeration too.
const char* EncodingWords(MenuEncoding e) {
  switch (e) {
    case MenuEncoding::kUtf8:
      return "UTF-8";
    case MenuEncoding::kUtf8Signature:
      return Tr("UTF-8 with its signature");
    case MenuEncoding::kCp895:
      break;
  }
  return "CP895";
}

// ---- check ----

// The text of warnings of the tool's own.
constexpr const char* kUtf8ReadAsCp895 =
    TrId("read as CP895, as the file holds no character of the code page in UTF-8: in UTF-8 these "
         "bytes are this character, which the code page lacks (a file that starts with the signature "
         "EF BB BF is read as UTF-8)");

// The multi-byte UTF-8 characters of a file read as CP895, as warnings on
// their lines (the line as read, cut as the loader cuts it).
void ReportUtf8Forms(ToolLoad& load, const std::string& bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const LostChar& c : Utf8FormsReadAsCp895(p, bytes.size())) {
    LoadReport r;
    r.Line = c.Line;
    r.Pos = c.Column;
    r.Char = c.Char;
    r.What = kUtf8ReadAsCp895;
    // Offset counts from the start of the file and Column from 1 within the line, so the
    // difference is where the line begins: offset 42 in column 3 gives 40.
    const size_t start = c.Offset - (c.Column - 1);
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n' && end - start < kTextMax - 1) ++end;
    // The loop above stops at a CR, an LF, the end of the file or kTextMax - 1 bytes, whichever
    // comes first, so the text excludes the line end.
    r.LineText = MakeText(p + start, end - start);
    // Appended after the loader's reports. The stable sort below then keeps the loader's first
    // where both have the same line.
    load.Reports.push_back(r);
    ++load.Warnings;
  }
  // In the order of the file's lines, as the loader's own come.
  std::stable_sort(load.Reports.begin(), load.Reports.end(),
                   [](const LoadReport& a, const LoadReport& b) { return a.Line < b.Line; });
}

int Check(const MenuToolArgs& args, const std::string& bytes) {
  static MenuBlock b;
  ToolLoad load = LoadAsKesto(bytes, args.Params, b);
  // Has to come before the printing and the summary, so that its warnings are listed in line order
  // and counted in the total.
  ReportUtf8Forms(load, bytes);
  const std::string file = FileName(args.File);
  for (const LoadReport& r : load.Reports) Print(1, FormatReport(file, r));
  std::string summary = file + Tr(": read as ") + EncodingWords(load.Encoding) + "; ";
  // After a stop the number of Items would mean nothing, so the exit code takes its place in the
  // summary.
  if (load.Stop.Code != 0) {
    summary += Tr("kesto stops with exit code ") + std::to_string(load.Stop.Code);
  } else {
    summary += Plural(b.VSize, TrPlural("Item", "Items", b.VSize));
  }
  summary += "; " + Plural(load.Errors, TrPlural("error", "errors", load.Errors)) + ", " +
             Plural(load.Warnings, TrPlural("warning", "warnings", load.Warnings)) + "\n";
  Print(1, summary);
  // Warnings alone leave the result at kToolOk; one error or a stop changes it.
  return load.Errors > 0 || load.Stop.Code != 0 ? kToolFileError : kToolOk;
}

// ---- show ----

// What a composition reports, kept for the listing.
class ListedReports : public ComposeReports {
 public:
  // The refusal of an insertion arrives as an ordinary Talk line and is recognised by its text, in
  // the current translation and in CP895. If the composer's wording stopped matching
  // kComposeTooLong, the line would land in Said and ShowRun would no longer report the cut.
  void Talk(const Text& line) override {
    if (SameText(line, TrCp895(kComposeTooLong))) {
      TooLong = true;
    } else {
      Said.push_back(Glyphs(line));
    }
  }
  void Bell() override {}
  void CircularReference(uint8_t hotKey) override {
    Circular = true;
    At = hotKey;
  }
  bool TooLong = false;            // an insertion was refused by the 249 rule
  bool Circular = false;
  // Has a meaning when Circular is set; ShowRun reads it in that case alone.
  uint8_t At = ' ';
  std::vector<std::string> Said;   // the menu's other Talk lines
};

// The lines of show about what an Item runs (looked up as they are said).
constexpr const char* kRunsLine = TrId("    runs: ");
// Ends in a blank because ShowRun puts the hot key's glyph straight after it.
constexpr const char* kRunsNothingCircular = TrId("    runs nothing: a circular reference at ");
constexpr const char* kRunsNothingTooLong =
    TrId("    runs nothing: an Item's span would make the command longer than 249 characters");
constexpr const char* kRunsNothingBlank = TrId("    runs nothing: the command is blank");
// Unlike the texts before it, this one follows a command that does run, though shortened.
constexpr const char* kRunsCut =
    TrId("    cut: a variable's value would make the command longer than 249 characters; it stops "
         "there");
constexpr const char* kMenuSays = TrId("    with Talk the menu says: ");

// The environment the menu composes with when wendix shows file (`wendix
// &FILE`): this one, with what wendix adds where the user has set nothing
// (Grallo, the per-user menu directory; MenuCfg, the per-user menu file),
// and MenuCfg naming the file itself when it is F2's target (its absolute
// path, as wendix names it). Nothing is made or checked but that target.
std::vector<std::string> ShowEnvironment(const std::string& file) {
  std::vector<std::string> env = HostEnvironment();
  std::string base, problem;
  // When no base directory can be found, neither default is added and the environment stays as the
  // user has it.
  if (UserConfigBase(env, base, problem)) {
    // A base of "/" is dropped so that the result is "/wendix" and not "//wendix"; a base of "/a"
    // gives "/a/wendix".
    const std::string dir = (base == "/" ? std::string() : base) + "/wendix";
    // Either of two variables holds back each default: GRALLO or WENDIXDIR for the directory,
    // MENUCFG or TMP for the file.
    if (!EnvIsSet(env, "GRALLO") && !EnvIsSet(env, "WENDIXDIR")) SetEnvEntry(env, "GRALLO", dir + "/menu");
    if (!EnvIsSet(env, "MENUCFG") && !EnvIsSet(env, "TMP")) SetEnvEntry(env, "MENUCFG", dir + "/menu.cfg");
  }
  // Standard input has no path that could be a save target.
  if (file == "-") return env;
  LoadNote named;
  named.Loaded = named.Named = true;
  named.Path = file;
  // A relative name is joined to the working directory: m.cfg in /a becomes /a/m.cfg. If getcwd
  // fails, the name stays as given.
  if (file[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) named.Path = std::string(cwd) + "/" + file;
  }
  const std::string target = ChooseSaveTarget(named, env, FindExampleMenuDir(SelfDirectory()));
  // Written when the target differs from what env already leads to, so a setting that gives the
  // same path is not replaced. This relies on the defaults above being in env already.
  if (target != MenuTargetPath(env)) SetEnvEntry(env, "MENUCFG", target);
  return env;
}

std::string FlagList(uint8_t flag) {
  const std::string s = FlagWords(flag);
  return s.empty() ? Tr("none") : s;
}

// What Item n of b (its spans as the window keeps them) runs: composed as
// the menu composes it, the line left in CommandLine as the menu leaves it,
// and taken from there as wendix takes it.
std::string ShowRun(const MenuBlock& b, int n) {
  ListedReports reports;
  // Composition reports its trouble in two ways: c.Failed says there is no usable line, while
  // reports holds the reason and the Talk lines.
  const Composition c = ComposeCommand(b, n, EnvValue, reports);
  static MenuBlock run;
  // A copy, because the command line is written into the block and b is const. Length and
  // characters must be in place before PutCommandSwitch and TakeCommand work on the copy.
  run = b;
  run.CommandLineLen = c.Line.Len;
  std::memcpy(run.CommandLine, c.Line.Chars, c.Line.Len);
  PutCommandSwitch(run);
  std::string command = TakeCommand(run);
  while (!command.empty() && command.back() == ' ') command.pop_back();  // the text's blanks at the end
  std::string s;
  // Asked first, so that a circular reference is named with its hot key even if the composition
  // also counts as failed.
  if (reports.Circular) {
    s += Tr(kRunsNothingCircular) + Glyph(reports.At) + "\n";
  } else if (c.Failed) {
    s += std::string(Tr(kRunsNothingTooLong)) + "\n";
  } else if (command.empty()) {
    // Trailing blanks are gone by now, so a command of blanks alone ends up here as well.
    s += std::string(Tr(kRunsNothingBlank)) + "\n";
  } else {
    s += Tr(kRunsLine) + command + "\n";
    // The composition did not fail here, so a refused insertion means a variable's value was cut
    // and the command still runs.
    if (reports.TooLong) s += std::string(Tr(kRunsCut)) + "\n";
  }
  for (const std::string& said : reports.Said) s += Tr(kMenuSays) + said + "\n";
  return s;
}

// Item n as the window lists it, its classes, span and command (from runs,
// the block as the menu composes it).
std::string ShowItem(const MenuBlock& b, const MenuBlock& runs, int n) {
  const int h = UsedWidth(b);
  const ItemRecord& r = Item(b, n);
  const bool current = b.YCur == n;
  std::string text, classes, span;
  int last = 0;  // the last position worth marking
  for (int j = 1; j <= h; ++j) {
    const uint8_t c = ItemChar(b, n, j);
    const uint8_t k = GetCharClass(b, n, j);
    const bool inSpan = r.SpanStart <= j && j <= r.SpanEnd;
    text += Glyph(c);
    // The class is the index into the string: 0 gives C, 1 gives R, 2 gives '-'.
    classes += "CR-"[k];
    span += inSpan ? '^' : ' ';
    // A blank counts when it has another class than Command or lies in the span. For "dir /w" with
    // span 5..6 in ten columns, last ends at 6, so the class line is "CCCCCC" and the span line
    // four blanks and "^^".
    if (c != ' ' || k != kCommand || inSpan) last = j;
  }
  // last never exceeds h, so both calls can only shorten. For an Item with nothing to mark it is
  // 0, and the class line is printed empty.
  classes.resize(static_cast<size_t>(last));
  span.resize(static_cast<size_t>(last));
  while (!span.empty() && span.back() == ' ') span.pop_back();

  // The text keeps its full width, trailing blanks included, so that the move keys line up from
  // Item to Item.
  std::string s = " " + Glyph(HotKey(b, n)) + " " + (current ? "\u25ba" : " ") + text +
                  (current ? "\u25c4" : " ") + " " + Glyph(MoveKey(b, n)) + "\n";
  s += "    " + classes + "\n";
  if (!span.empty()) s += "    " + span + "\n";

  // The command comes from runs, with its spans held to the width, while the lines above show the
  // spans of b as loaded.
  s += ShowRun(runs, n);
  return s;
}

int Show(const MenuToolArgs& args, const std::string& bytes) {
  static MenuBlock b;
  ToolLoad load = LoadAsKesto(bytes, args.Params, b);
  const std::string file = FileName(args.File);
  for (const LoadReport& r : load.Reports) Print(2, FormatReport(file, r));
  // Reports have gone out by now; a stop adds its exit code and ends before anything is listed on
  // standard output.
  if (load.Stop.Code != 0) {
    Print(2, file + Tr(": kesto stops with exit code ") + std::to_string(load.Stop.Code) + "\n");
    return kToolFileError;
  }
  char flag[8];
  std::snprintf(flag, sizeof flag, "$%02X", b.Flag);
  std::string s = file + ": " + EncodingWords(load.Encoding) + "; " +
                  Plural(b.VSize, TrPlural("Item", "Items", b.VSize)) + ", " + std::to_string(b.HSize) +
                  Tr(" columns; margins ") + std::to_string(b.HMargin) + Tr(" and ") + std::to_string(b.VMargin) +
                  Tr("; Flag ") + flag + ": " + FlagList(b.Flag) + "\n";
  s += Tr("Hot key, text and move key of each Item; below it the class of each character\n"
          "(C command, R reference, - comment), the span (^) and the command it runs.\n");
  s += "\n";
  // The menu composes after the window's Items went back into the block.
  static MenuBlock runs;
  // A separate copy, so that holding the spans to the width does not alter the ones ShowItem marks
  // from b.
  runs = b;
  KeepSpansInWidth(runs);
  std::vector<std::string> env = ShowEnvironment(args.File);
  std::vector<const char*> entries;
  // The pointers borrow from the strings in env, so env must not change or go away while entries
  // is in use. The null added after the loop ends the list.
  for (const std::string& e : env) entries.push_back(e.c_str());
  entries.push_back(nullptr);
  SetDosEnvironment(entries.data());
  for (int n = 1; n <= UsedItems(b); ++n) s += ShowItem(b, runs, n);
  // Reset once the last Item is composed, before entries and env go out of scope.
  SetDosEnvironment(nullptr);
  // The Quit row is current when YCur lies past the last Item, such as 5 with VSize 3, or is 0.
  const bool quit = b.YCur > b.VSize || b.YCur == 0;
  s += " Q " + std::string(quit ? "\u25ba" : " ") + "Quit\n";
  Print(1, s);
  return kToolOk;
}

// ---- Converting ----

int ToUtf8(const MenuToolArgs& args, std::string bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const MenuEncoding e = DetectMenuEncoding(p, bytes.size());
  std::string out;
  if (e == MenuEncoding::kCp895) {
    out = EncodeMenuFile(p, bytes.size(),
                         args.Signature ? MenuEncoding::kUtf8Signature : MenuEncoding::kUtf8);
  } else {
    // UTF-8 already: as it is.
    out = bytes;
    // A file that already has the signature does not get a second one. Without --signature a
    // signature already there is kept, since the bytes are copied unchanged.
    if (args.Signature && e != MenuEncoding::kUtf8Signature) out.insert(0, "\xEF\xBB\xBF");
  }
  Print(1, out);
  return kToolOk;
}

int ToCp895(const MenuToolArgs& args, std::string bytes) {
  // Taking the address of element 0 is valid for an empty string too, where it is the terminating
  // zero.
  uint8_t* p = reinterpret_cast<uint8_t*>(&bytes[0]);
  if (DetectMenuEncoding(p, bytes.size()) == MenuEncoding::kCp895) {
    Print(1, bytes);  // CP895 already
    return kToolOk;
  }
  std::vector<LostChar> lost;
  // The conversion works in place and returns the new length, and the resize then cuts off what is
  // left of the longer UTF-8 form. bytes is a copy of the caller's, so the change stays here.
  bytes.resize(MenuUtf8ToCp895(p, bytes.size(), lost));
  Print(1, bytes);
  const std::string file = FileName(args.File);
  for (const LostChar& c : lost) {
    LoadReport r;
    r.Line = c.Line;
    r.Pos = c.Column;
    r.Char = c.Char;
    r.What = TrId("the character has no form in CP895 and became '?'");
    Print(2, FormatReport(file, r));
  }
  // The converted text has been written in either case; the exit code alone tells a script that
  // characters were lost.
  return lost.empty() ? kToolOk : kToolFileError;
}

}  // namespace

// ---- The run ----

int RunMenuTool(const MenuToolArgs& args) {
  if (!args.Problem.empty()) {
    Print(2, "wendix-menu: " + args.Problem + "\n" + Tr("Try 'wendix-menu --help'.") + "\n");
    return kToolUsage;
  }
  // Help and version are answered before ReadInput, so they neither need a file nor wait for
  // standard input.
  if (args.Command == MenuToolCommand::kHelp) {
    Print(1, Tr(kMenuToolHelp));
    return kToolOk;
  }
  if (args.Command == MenuToolCommand::kVersion) {
    PrintVersion("wendix-menu");
    return kToolOk;
  }
  std::string bytes, why;
  if (!ReadInput(args.File, bytes, why)) {
    Print(2, "wendix-menu: " + why + "\n");
    // A file that cannot be read shares the exit code of wrong usage; kToolFileError is kept for
    // files that were read.
    return kToolUsage;
  }
  switch (args.Command) {
    case MenuToolCommand::kCheck:
      return Check(args, bytes);
    case MenuToolCommand::kShow:
      return Show(args, bytes);
    case MenuToolCommand::kToUtf8:
      return ToUtf8(args, bytes);
    case MenuToolCommand::kToCp895:
      return ToCp895(args, bytes);
    // Both were answered above and cannot arrive here; they are listed so that the switch names
    // every command.
    case MenuToolCommand::kHelp:
    case MenuToolCommand::kVersion:
      break;
  }
  return kToolOk;
}
