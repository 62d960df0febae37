#!/usr/bin/env bash
# Writes menu.hlp, the example help screen that F1 shows behind the menu:
# one 80 x 25 screen, 4000 bytes, each cell a character byte (ASCII here, so
# the same in CP895) followed by its attribute. The example menu's window
# covers columns 2-47 of rows 1-14, so the text there keeps to the right of
# it and to the rows below it.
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

put 0 0 30 "$(printf '%-80s' ' Napoveda k menu   (F1 ji skryje, Shift-F1 s wendix --talk ji upravi)')"
put 1 49 11 'Menu'
key 3 49 'Sipky  ' 'vyber radku'
key 4 49 'Enter  ' 'spusti radek'
key 5 49 'Alt+X  ' 'radek s klavesou X'
key 6 49 'PgUp   ' 'zelene: Alt+X spusti'
key 7 49 'PgDn   ' 'hnede: Alt+X vybere'
key 8 49 'Esc    ' 'pohled pod menu'
key 9 49 'F2     ' 'ulozi menu'
key 10 49 'Ctrl-F5' 'presun a velikost'
key 11 49 'Alt+Q  ' 'konec'
put 13 49 2 'prikaz'; put 13 56 5 'odkaz'; put 13 62 8 'komentar'
put 14 49 7 'tmave sede pozadi: rozsah'
put 16 0 11 'Uprava radku'
put 16 13 7 '- piste do vybraneho radku; prvni znak nahradi rozsah.'
key 17 2 'Insert       ' 'vkladani / prepis'
key 17 40 'Alt+Insert   ' 'psat odkaz'
key 18 2 'Ctrl+Insert  ' 'psat komentar'
key 18 40 'Ctrl+Home/End' 'zacatek / konec rozsahu'
key 19 2 'Alt+Home, X  ' 'klavesa radku'
key 19 40 'Alt+End, X   ' 'kam po spusteni'
key 20 2 'Alt+X        ' 'vlozi rozsah radku X'
key 20 40 'Esc / Enter  ' 'zrusit / ponechat'
put 22 0 11 'Ctrl-F5'
put 22 8 7 '- sipky posunou okno, Ctrl+sipky meni sirku a pocet radku, Enter konci.'
put 23 0 11 'Shift-F1'
put 23 9 7 '- sipky, psani, Ctrl+sipky barvy; F2 ulozi menu.hlp, Esc zrusi.'

{
  for ((i = 0; i < 2000; ++i)); do
    printf -v c '%03o' "'${ch[i]}"
    printf -v a '%03o' "${at[i]}"
    printf "\\$c\\$a"
  done
} > menu.hlp
