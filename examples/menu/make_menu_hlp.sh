#!/usr/bin/env bash
# Writes menu.hlp, the example help screen that F1 shows behind the menu:
# one 80 x 25 screen, 4000 bytes, each cell a character byte (ASCII here, so
# the same in CP895) followed by its attribute. The example menu's window
# covers columns 2-47 of rows 1-13, so the text there keeps to the right of
# it and to the rows below it. Row 14 names the setting Alt keys need in
# tmux on an xterm whose Alt sets the eighth bit (where tmux does not pass
# the menu's request on). Rows 20, 23 and 24 give the second keys, for
# terminals that cannot send a Ctrl or Alt key, and the mouse.
set -euo pipefail
cd "$(dirname "$0")"

declare -a ch at
for ((i = 0; i < 2000; ++i)); do ch[i]=' '; at[i]=7; done

# put ROW COL ATTR TEXT
put() {
  local r=$1 c=$2 a=$3 t=$4 k
  for ((k = 0; k < ${#t} && c + k < 80; ++k)); do
    ch[r * 80 + c + k]=${t:k:1}
    at[r * 80 + c + k]=$a
  done
}
# key ROW COL KEY TEXT: the key in yellow, its meaning in grey.
key() { put "$1" "$2" 14 "$3"; put "$1" $(($2 + ${#3} + 1)) 7 "$4"; }

put 0 0 30 "$(printf '%-80s' ' Menu help   (F1 hides it; with wendix --talk, Shift-F1 edits it)')"
put 1 49 11 'Menu'
key 3 49 'Up/Down' 'choose a line'
key 4 49 'Enter  ' 'run the line'
key 5 49 'Alt+X  ' 'the line with hot key X'
key 6 49 'PgUp   ' 'green: Alt+X runs it'
key 7 49 'PgDn   ' 'brown: Alt+X selects it'
key 8 49 'Esc    ' 'look under the menu'
key 9 49 'F2     ' 'save the menu'
key 10 49 'Ctrl-F5' 'move and resize'
key 11 49 'Alt+Q  ' 'quit'
put 12 49 2 'command'; put 12 57 5 'reference'; put 12 67 8 'comment'
put 13 49 7 'dark grey background: the span'
put 14 0 11 'Alt in tmux'
put 14 12 7 '- on xterm, if Alt+X types a letter: set XTerm*metaSendsEscape: true'
put 15 0 11 'Editing a line'
put 15 15 7 '- type into the chosen line; the first key replaces the span.'
key 16 2 'Insert       ' 'insert / overwrite'
key 16 40 'Alt+Insert   ' 'type reference text'
key 17 2 'Ctrl+Insert  ' 'type comment text'
key 17 40 'Ctrl+Home/End' 'span starts / ends here'
key 18 2 'Alt+Home, X  ' 'hot key of the line'
key 18 40 'Alt+End, X   ' 'line to go to after it'
key 19 2 'Alt+X        ' "insert line X's span"
key 19 40 'Esc / Enter  ' 'undo / keep the edit'
key 20 2 'Alt+0 / Alt+-' 'Ctrl+Insert / Alt+Insert'
key 20 42 'Alt+, / Alt+.' 'Alt+Home / Alt+End'
put 21 0 11 'Ctrl-F5'
put 21 8 7 '- arrows move the window, Ctrl+arrows its width and lines; Enter ends.'
put 22 0 11 'Shift-F1'
put 22 9 7 '- arrows, typing, Ctrl+arrows colours; F2 saves menu.hlp, Esc leaves.'
put 23 0 11 'Other keys'
put 23 11 7 '- Alt+4 6 8 2 Ctrl+arrows, Alt+7 1 Ctrl+Home/End, Alt+5 Ctrl-F5,'
put 24 11 7 '  Alt+/ Shift-F1. Mouse: click, again to run; wheel; drag the frame.'

{
  for ((i = 0; i < 2000; ++i)); do
    printf -v c '%03o' "'${ch[i]}"
    printf -v a '%03o' "${at[i]}"
    printf "\\$c\\$a"
  done
} > menu.hlp
