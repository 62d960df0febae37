// The start-up steps and small services that the loader and the menu share:
// the caller check and block binding, Talk messages, the environment, the
// menu directory, the working configuration path and the frame colour.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "common/text.h"

// The four characters agreed between the Controller and both programs.
constexpr char kCallerMarker[] = "WnDx";

// Program-wide values, one set per run.
struct StartUp {
  MenuBlock* Block = nullptr;  // the bound MenuBlock
  Text MenuDir;                // set by ResolveMenuDir
  Text ConfigPath;             // set by ResolveConfigPath
  uint8_t FrameColour = 6;     // set by SetFrameColour
  int ArgCount = 0;            // command-line words, parameter 1 first
  Text Args[64];               // as CP895; words beyond 64 are not kept
};

extern StartUp gStartUp;

// Gives the bound block. Valid only after BindMenuBlock (or UseMenuBlock).
inline MenuBlock& Block() { return *gStartUp.Block; }

// Checks parameter 1 against the CallerMarker and binds the block named by
// parameters 2 and 3 (descriptor and offset, decimal, 0..65535). Ends the
// program with exit code 1 and its refusal when the caller is wrong, and with
// one line saying why when the parameters name no block (not numbers, a
// descriptor not open for reading and writing, a file too short). argv is
// the host's: argv[1] is parameter 1. A wrong caller's refusal is followed
// by byHand, when given: one line saying who starts the program (a text
// looked up in the user's language, as the refusal is).
void BindMenuBlock(int argc, char** argv, const char* byHand = nullptr);

// Binds a block in memory; for tests and in-process tools.
void UseMenuBlock(MenuBlock& block);

// Text and CR LF (TalkLine) or text alone (TalkText) on standard output,
// only while Talk is set. Given a message id (UTF-8), they say it in the
// user's language (TrCp895), and look it up only while Talk is set.
void TalkLine(const Text& text);
void TalkLine(const char* id);
void TalkText(const Text& text);
void TalkText(const char* id);

// Gives the value of an environment variable: the name's first 31
// characters, a-z taken as A-Z; empty when not set.
Text EnvValue(const Text& name);
Text EnvValue(const char* name);

void ResolveMenuDir();
void ResolveConfigPath();
void SetFrameColour();
