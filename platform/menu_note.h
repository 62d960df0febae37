// The note that kesto and grallo leave for the Controller about the menu's
// file: which file was loaded and in what encoding, the first error that
// keeps it from loading, and the file F2 saved. The note is a memfd of the
// Controller's, named "wendix-menu-note", whose descriptor number kesto and
// grallo find in WENDIX_MENU_NOTE. Started by any other caller they find
// no such descriptor and write nothing.
//
// The other way, the Controller hands the next grallo one line of its own
// that the user must read (why the menu shown is not the one asked for) in
// WENDIX_NOTICE; grallo shows it over the screen until the first key.
//
// A record is fields divided by tabs and ended by a zero byte (a path, the
// last field, may hold any other byte):
//   loaded ENCODING PATH   kesto loaded the file at PATH (host form; empty
//                          for standard input)
//   default                kesto found no file and set the empty menu
//   error LINE TEXT        the first error of the load, at the file's LINE
//                          (0 when it has none), in English
//   saved ENCODING PATH    F2 wrote the menu to PATH
#pragma once
#include <string>
#include <vector>

constexpr char kMenuNoteVar[] = "WENDIX_MENU_NOTE";
constexpr char kMenuNoteName[] = "wendix-menu-note";
constexpr char kMenuNoticeVar[] = "WENDIX_NOTICE";

// ---- kesto and grallo ----

// Appends one record of the given fields to the note; nothing when the
// environment names no note descriptor (a number whose descriptor is the
// Controller's memfd of that name).
void WriteMenuNote(const std::vector<std::string>& fields);

// ---- The Controller ----

// A new, empty note (a memfd, closed on exec); -1 when none can be had.
int CreateMenuNote();

// Empties the note before a child starts.
void ClearMenuNote(int fd);

// The records a child left, each as its fields. A record is split at its
// first tabs only, into at most maxFields fields, so that a path stays whole.
std::vector<std::vector<std::string>> ReadMenuNote(int fd, size_t maxFields = 3);

// ---- The Controller's line for the menu ----

// The line WENDIX_NOTICE holds (UTF-8), empty when it is not set.
std::string ControllerNotice();
