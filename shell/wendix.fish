# wendix for fish: source this file from ~/.config/fish/config.fish.
#
#   wendix [ARGUMENT]...  runs the menu; on the way out the shell changes
#                         into the directory the last command ended in.
#   Alt-M                 shows the menu once and puts the command of the
#                         Item chosen into the command line at the cursor,
#                         to edit and run with Enter (Quit leaves the line
#                         as it was). Another key:
#                           bind \cx\cm __wendix_insert_command

function wendix
    set -l tmp /tmp
    set -q TMPDIR[1]; and test -n "$TMPDIR"; and set tmp $TMPDIR
    set -l file (mktemp $tmp/wendix-cwd.XXXXXX); or return
    command wendix --cwd-file $file $argv
    set -l code $status
    # The file holds the directory's bytes alone, line feeds and all.
    set -l dir (string collect -N < $file)
    rm -f -- $file
    if test -n "$dir"; and test "$dir" != "$PWD"
        cd -- $dir
    end
    return $code
end

function __wendix_insert_command
    set -l cmd (command wendix --print | string collect)
    and commandline -i -- $cmd
    commandline -f repaint
end

if status is-interactive
    bind \em __wendix_insert_command
    bind -M insert \em __wendix_insert_command
end
