#!/usr/bin/env bash
# Writes standard.cfg, the example menu, byte for byte: CP895 text, CR LF
# line ends. Octal escapes: \337 comment marker, \333 command marker,
# \334 reference marker, \257 span start, \256 span end; \240 a, \251 r,
# \207 c, \202 e, \230 y, \241 i with their Czech accents. "%%" is one "%".
set -euo pipefail
cd "$(dirname "$0")"
{
  printf '  2  HMargin      \337 - chr(223)\r\n'
  printf ' 40  HSize        \333 - chr(219)\r\n'
  printf '  1  VMargin      \334 - chr(220)\r\n'
  printf '  0  VSize        \257 - chr(175)\r\n'
  printf '  1  YCur         \256 - chr(174)\r\n'
  printf '$0F  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n'
  # Its span "ls -la" is what other Items insert when they refer to D.
  printf '01=D D \337Adres\240\251         \333\257ls -la\256\r\n'
  # A reference to D, then its own span "| less", which P inserts.
  printf '02=M M \337Po str\240nk\240ch    \333\334D\333 \257| less\256\r\n'
  # The shell's own temporary directory (TMP is seldom set on Linux, and an
  # empty %%TMP%% would list the working directory). Afterwards D becomes
  # current (move key).
  printf '03=T D \337Do\207asn\202 soubory \333ls -la ${TMPDIR:-/tmp}\r\n'
  # %%HOME%% in the Reference class stays as written; the menu expands it when
  # it composes the command, so a long home directory is never cut at the
  # window's width, and F2 saves the reference, not one user's path.
  printf '04=H H \337Domovsk\230 adr.   \333ls -la \334%%HOME%%\r\n'
  printf '05=P P \337Procesy         \333ps -ef \334M\r\n'
  printf '06=F F \337M\241sto na disku  \333df -h .\r\n'
  printf '07=G G \337Stav gitu       \333git status --short \337(zde)\r\n'
  printf '08=E E \337Upravit menu    \333${EDITOR:-vi} \334%%MenuCfg%%\r\n'
  # "?": only added when no Item bears S yet.
  printf '09=S?S \337Shell           \333\257${SHELL:-sh}\256\r\n'
} > standard.cfg
