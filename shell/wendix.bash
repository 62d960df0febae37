# wendix for bash: source this file from ~/.bashrc.
#
#   wendix [ARGUMENT]...  runs the menu; on the way out the shell changes
#                         into the directory the last command ended in.
#   Alt-M                 shows the menu once and puts the command of the
#                         Item chosen on the command line at the cursor, to
#                         edit and run with Enter (Quit leaves the line as
#                         it was). Another key:
#                           bind -x '"\C-x\C-m": __wendix_insert_command'

wendix() {
  local file dir code
  file=$(mktemp "${TMPDIR:-/tmp}/wendix-cwd.XXXXXX") || return
  command wendix --cwd-file "$file" "$@"
  code=$?
  # The file holds the directory's bytes alone; the x keeps a name's own
  # line feeds at its end from command substitution.
  dir=$(cat -- "$file" && printf x)
  dir=${dir%x}
  rm -f -- "$file"
  if [ -n "$dir" ] && [ "$dir" != "$PWD" ]; then
    cd -- "$dir" || :
  fi
  return "$code"
}

__wendix_insert_command() {
  local cmd
  cmd=$(command wendix --print) || return 0
  READLINE_LINE=${READLINE_LINE:0:READLINE_POINT}$cmd${READLINE_LINE:READLINE_POINT}
  READLINE_POINT=$((READLINE_POINT + ${#cmd}))
}

if [[ $- == *i* ]]; then
  bind -m emacs -x '"\em": __wendix_insert_command'
  bind -m vi-insert -x '"\em": __wendix_insert_command'
fi
