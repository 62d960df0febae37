#!/usr/bin/env bash
# Writes the example menus, in UTF-8 with LF line ends, as a user writes a
# menu in an editor: standard.cfg (English labels), the menu wendix starts
# with, and cesky.cfg, the same menu with Czech labels (wendix &cesky.cfg).
# docs/menu-format.md explains every part of them.
#
# In the text of a menu line: ▀ starts comment text (shown only), █ command
# text, ▄ reference text (an Item's hot key, or %NAME%); » and « mark the
# span, the part that typing replaces and that other Items insert.
set -euo pipefail
cd "$(dirname "$0")"

# header WIDTH ITEMS: the six header values and their legends.
header() {
  printf '  2  HMargin      ▀ - chr(223)\n'
  printf '%3d  HSize        █ - chr(219)\n' "$1"
  printf '  1  VMargin      ▄ - chr(220)\n'
  printf '%3d  VSize        » - chr(175)\n' "$2"
  printf '  1  YCur         « - chr(174)\n'
  # JustExec (a hot key runs its Item at once), Insert, LastLeft, LastUp.
  printf '$0F  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\n'
}

# menu LABEL...: eight labels of 15 characters, in the order of the Items.
menu() {
  header 40 8
  # The span "~" is the directory: type another one over it.
  printf '01=D D ▀%s █ls -la »~«\n' "$1"
  # ▄D inserts Item D's span, so both search the directory D names; the
  # span of each is what it looks for.
  printf "02=F F ▀%s █find ▄D█ -name »'*.txt'«\n" "$2"
  printf '03=G G ▀%s █grep -rn »TODO« ▄D\n' "$3"
  printf '04=U U ▀%s █df -h »/«\n' "$4"
  # The host is the span; afterwards the selection goes to D (move key).
  printf '05=P D ▀%s █ping -c 3 »localhost«\n' "$5"
  # %HOME% as reference text is looked up when the Item runs.
  printf '06=H H ▀%s █ls »-la« ▄%%HOME%%\n' "$6"
  # The file this menu was loaded from and F2 saves to; wendix loads it
  # again when the editor has changed it.
  printf '07=E E ▀%s █»${EDITOR:-vi}« ▄%%MenuCfg%%\n' "$7"
  # "?": only added when no Item bears S yet.
  printf '08=S?S ▀%s █»${SHELL:-sh}«\n' "$8"
}

menu 'Directory      ' 'Find files     ' 'Search text    ' 'Free space     ' \
     'Ping a host    ' 'Home directory ' 'Edit this menu ' 'Shell          ' > standard.cfg
menu 'Adresář        ' 'Najít soubory  ' 'Hledat text    ' 'Volné místo    ' \
     'Ping na stroj  ' 'Domovský adr.  ' 'Upravit menu   ' 'Příkazový řádek' > cesky.cfg
