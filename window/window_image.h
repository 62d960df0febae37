// The window image: the off-screen copy of the whole framed window, what lies
// under it, and the procedures that build, show, hide, change, read back and
// recolour it. During a run the image is the working copy of the Items.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "screen/console.h"
#include "screen/screen_access.h"
#include "window/window_cells.h"

// 30 rows of 56 cells, addressed in window coordinates (i, j), i = -1..28,
// j = -2..53. Reading outside gives a blank cell and writing outside does
// nothing, whatever a caller passes. Original marks the cells saved from the
// screen in their original form (SaveBackground); Set clears the mark.
struct WindowBuffer {
  static constexpr int kRows = 30;
  static constexpr int kCols = 56;
  Cell Cells[kRows][kCols];
  uint8_t Original[kRows][kCols] = {};
  Cell Get(int i, int j) const;
  bool IsOriginal(int i, int j) const;
  void Set(int i, int j, Cell cell);
  void SetSaved(int i, int j, Cell cell, bool original);
};

// The records of one run.
extern WindowBuffer gWindowImage;       // the working copy of the menu
extern WindowBuffer gWindowBackground;  // the screen cells the window covers
extern ScreenImage gScreenCopy;         // the screen as it was when last shown
extern CursorMode gCursorMode;          // the editing cursor, and the class typed

constexpr char kTitleBanner[] = "(Grallo) 23.10.94";

// Starts a run: a fresh help screen, the screen facts read, the image built.
void StartMenuWindow();

// ---- Building the image from the bound block (nothing drawn) ----
void BuildWindowImage();
uint8_t CharAttribute(int i, int j);
void DrawAnchorMark();
void EraseAnchorMark();

// ---- Showing and hiding ----
void SaveBackground();
void PutWindowArea(const WindowBuffer& buffer);
void ShowWindow();
void HideWindow();
void ShowWindowAgain();  // after a size change: hidden, placed anew, shown

// ---- Changing the shown window: image and screen together ----
void SetCursorMode(CursorMode mode);
void PutCell(int i, int j, Cell cell);
void PutCurrentRowChar(uint8_t ch, uint8_t attr, int j);

// ---- The image back into the block; the colours after JustExec changed ----
void CellToItemChar(MenuBlock& b, int i, int j, Cell cell);
void ImageToBlock();
void RecolourWindow();

// The spans of b's Items as a window that shows every column keeps them,
// so as ImageToBlock reads them back before the menu composes or saves:
// each kept to the text's 1..HSize, one with no position there 1..1.
void KeepSpansInWidth(MenuBlock& b);
