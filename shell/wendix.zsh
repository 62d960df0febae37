# wendix for zsh: source this file from ~/.zshrc.
#
#   wendix [ARGUMENT]...  runs the menu; on the way out the shell changes
#                         into the directory the last command ended in.
#   Alt-M                 shows the menu once and puts the command of the
#                         Item chosen into the command line at the cursor,
#                         to edit and run with Enter (Quit leaves the line
#                         as it was). Another key:
#                           bindkey '^X^M' wendix-insert-command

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
  if [[ -n $dir && $dir != $PWD ]]; then
    cd -- "$dir" || :
  fi
  return $code
}

wendix-insert-command() {
  local cmd
  cmd=$(command wendix --print </dev/tty)
  if (( $? == 0 )); then
    LBUFFER+=$cmd
  fi
  zle reset-prompt
}

if [[ -o interactive ]]; then
  zle -N wendix-insert-command
  bindkey -M emacs '^[m' wendix-insert-command
  bindkey -M viins '^[m' wendix-insert-command
fi
