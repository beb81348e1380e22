#!/usr/bin/env bash
# Completes a command line of fragora-stats in a shell as a user's shell finds and runs
# the completion that was installed, and prints the candidates, one a line.
#   bash: bash-completion's own loader, from the folders of XDG_DATA_DIRS;
#   fish: fish's own completion, from the folders of XDG_DATA_DIRS;
#   zsh:  the completion function of the given file, run with zsh's completion builtins
#         standing in (a zsh without a terminal offers no completion).
# The last word of the line is the one completed; a line ending in a blank completes a
# new word.
# Usage: complete_command.sh bash|fish LINE
#        complete_command.sh zsh FILE LINE
set -euo pipefail
shell="$1"
shift
case "$shell" in
    bash)
        bash --norc --noprofile -c '
            source /usr/share/bash-completion/bash_completion
            __load_completion fragora-stats || exit 1
            read -ra COMP_WORDS <<< "$1"
            [[ $1 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$1
            COMP_POINT=${#1}
            function=$(complete -p fragora-stats | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
            # (compopt says that no completion is running; the candidates are the same.)
            "$function" fragora-stats "${COMP_WORDS[COMP_CWORD]}" \
                "${COMP_WORDS[COMP_CWORD - 1]}" 2> /dev/null
            printf "%s\n" "${COMPREPLY[@]}"' bash "$1" < /dev/null
        ;;
    fish)
        fish -c 'complete -C $argv[1] | cut -f1' "$1" < /dev/null
        ;;
    zsh)
        zsh -f -c '
            file=$1
            line=$2
            compadd() { print -rl -- "${@[${@[(i)--]}+1,-1]}" }
            _files() { print -r -- "(files)" }
            _directories() { print -r -- "(directories)" }
            compset() { PREFIX=${PREFIX#*=} }
            words=(${(z)line})
            [[ $line == *" " ]] && words+=("")
            CURRENT=${#words}
            PREFIX=${words[-1]}
            source $file' zsh "$1" "$2" < /dev/null
        ;;
    *)
        echo "usage: $0 bash|fish LINE | zsh FILE LINE" >&2
        exit 2
        ;;
esac
