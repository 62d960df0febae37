// The MenuBlock the Controller owns: 1887 bytes at offset 0 of a memfd, so
// kesto and grallo map the same bytes from the inherited descriptor.
#pragma once

struct MenuBlock;

// Creates the memfd (closed on exec; the Controller keeps it open for
// kesto and grallo only) and maps the block, all zero. Returns the block
// and its descriptor in fd, or nullptr.
MenuBlock* OwnMenuBlock(int& fd);
