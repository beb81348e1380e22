# bash completion for fragora-stats.
#
# The commands and each command's options are read from the program's own help, so they
# follow the program the line names. Besides them: the values of --format and --sort,
# data sources, database files, the game folder of import and, after an option that takes
# a nickname, the nicknames of the database that the line names (or the program's own).

# Whether `option` takes a value, as the help text shows it ("--winner NICK").
_fragora_stats_takes_value()
{
    local help=$1 option=$2
    [[ $option == --* ]] && grep -qE -- "(^|[^a-z-])$option [A-Z]" <<< "$help"
}

# The nicknames of the database, one a line; the CSV's quotes taken off.
_fragora_stats_nicks()
{
    local line
    "$@" nicks --format csv 2> /dev/null | tail -n +2 | while IFS= read -r line; do
        line=${line%$'\r'}
        if [[ $line == \"*\" ]]; then
            line=${line:1:${#line}-2}
            line=${line//\"\"/\"}
        fi
        printf '%s\n' "$line"
    done
}

_fragora_stats()
{
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--format=c" comes as three words: the option, "=" and what is typed.
    if [[ $prev == = && COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == = ]]; then
        cur=
    fi
    # A nickname or a file begun with a quote is matched without it.
    cur=${cur#[\"\']}
    local help
    help=$("$program" --help 2> /dev/null) || return
    local command= operand= i word
    local -a database=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if _fragora_stats_takes_value "$help" "$word"; then
            [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
            [[ $word == --dsn || $word == --database ]] && database+=("$word" "${COMP_WORDS[i + 1]}")
            ((i++))
        elif [[ $word == -* ]]; then
            continue
        elif [[ -z $command ]]; then
            command=$word
            help=$("$program" "$command" --help 2> /dev/null) || return
        else
            operand=$word
        fi
    done

    local -a candidates=()
    if _fragora_stats_takes_value "$help" "$prev"; then
        case $prev in
            --format) candidates=(table csv json) ;;
            --sort) candidates=(skill kills deaths suicides last-seen nick) ;;
            --database)
                compopt -o filenames
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return
                ;;
            --dsn) mapfile -t candidates < <(odbcinst -q -s 2> /dev/null | sed -n 's/^\[\(.*\)\]$/\1/p') ;;
            --winner | --loser | --victims-of | --default-nick)
                local nick
                COMPREPLY=()
                # Matched as the program matches them: without regard to letter case.
                while IFS= read -r nick; do
                    [[ ${nick,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$nick")")
                done < <(_fragora_stats_nicks "$program" "${database[@]}")
                return
                ;;
        esac
    elif [[ $cur == -* ]]; then
        mapfile -t candidates < <(grep -oE -- '--[a-z][a-z-]*' <<< "$help" | sort -u)
    elif [[ -z $command ]]; then
        mapfile -t candidates < <(sed -n '/^Commands:/,/^Options:/s/^  \([a-z][a-z-]*\).*/\1/p' <<< "$help")
    elif [[ $command == import && -z $operand ]]; then
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -W "${candidates[*]}" -- "$cur")
}

complete -F _fragora_stats fragora-stats
