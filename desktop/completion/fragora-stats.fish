# fish completion for fragora-stats, as its bash completion completes: the commands and
# each command's options from the program's own help, the values of --format and --sort,
# data sources, database files, the game folder of import and, after an option that takes
# a nickname, the nicknames of the database that the line names (or the program's own).

# Whether the option takes a value, as the help text shows it ("--winner NICK").
function __fragora_stats_takes_value -a option
    string match -q -- '--*' $option
    and string match -qr -- "(^|[^a-z-])$option [A-Z]" $argv[2..-1]
end

# The nicknames of the database, one a line; the CSV's quotes taken off.
function __fragora_stats_nicks
    $argv nicks --format csv 2>/dev/null | tail -n +2 | string trim -r -c \r |
        string replace -r '^"(.*)"$' '$1' | string replace -a '""' '"'
end

# The values that may follow `option`; the database options follow the program.
function __fragora_stats_values -a option current program
    switch $option
        case --format
            printf '%s\n' table csv json
        case --sort
            printf '%s\n' skill kills deaths suicides last-seen nick
        case --database
            __fish_complete_path $current
        case --dsn
            odbcinst -q -s 2>/dev/null | string replace -rf '^\[(.*)\]$' '$1'
        case --winner --loser --victims-of --default-nick
            __fragora_stats_nicks $program $argv[4..-1]
    end
end

function __fragora_stats_candidates
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l program $tokens[1]
    set -l help ($program --help 2>/dev/null); or return
    set -l command
    set -l operand
    set -l database
    set -l count (count $tokens)
    set -l i 2
    while test $i -le $count
        set -l word $tokens[$i]
        set -l name (string split -m1 = -- $word)[1]
        if __fragora_stats_takes_value $name $help
            set -l value (string split -m1 = -- $word)[2]
            if not string match -q -- '*=*' $word
                set i (math $i + 1)
                test $i -le $count; and set value $tokens[$i]
            end
            contains -- $name --dsn --database; and set -a database $name $value
        else if string match -q -- '-*' $word
        else if test -z "$command"
            set command $word
            set help ($program $command --help 2>/dev/null); or return
        else
            set operand $word
        end
        set i (math $i + 1)
    end

    set -l previous $tokens[-1]
    set -l prefix
    # "--format=c": the option and its value in one word.
    if string match -q -- '--*=*' $current
        set previous (string split -m1 = -- $current)[1]
        set current (string split -m1 = -- $current)[2]
        set prefix $previous=
    end
    if __fragora_stats_takes_value $previous $help
        __fragora_stats_values $previous "$current" $program $database | string replace -r '^' -- "$prefix"
    else if string match -q -- '-*' $current
        string match -ar -- '--[a-z][a-z-]*' $help | sort -u
    else if test -z "$command"
        string join \n -- $help | sed -n '/^Commands:/,/^Options:/s/^  \([a-z][a-z-]*\).*/\1/p'
    else if test "$command" = import -a -z "$operand"
        __fish_complete_directories $current
    end
end

complete -c fragora-stats -f -a '(__fragora_stats_candidates)'
