// The MenuBlock's address on Linux: an inherited file descriptor (the
// "segment") and a byte offset inside that file. The block is mapped shared,
// so every write is in the file at once.
#pragma once
#include <string>

struct MenuBlock;

// Maps the 1887 bytes at offset of descriptor fd. On failure returns nullptr
// and says why in `why` (one line in the user's language, UTF-8, no line
// end); the file is never touched.
MenuBlock* MapMenuBlock(int fd, long offset, std::string& why);
