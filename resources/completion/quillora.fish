# fish completion for quillora: commands, services (handler names and
# aliases, also after a comma in a chain), options and their values.
# Installed as share/fish/vendor_completions.d/quillora.fish.

set -l commands run list defaults menu install-desktop uninstall-desktop open-location

function __quillora_services
    set -l token (commandline -ct)
    # What comes before the last comma of a chain stays; "" when there is
    # none, since an empty list would empty every name joined to it.
    set -l done (string match -r '^.*,' -- $token); or set done ""
    for name in (command quillora list --names 2>/dev/null)
        echo $done$name
    end
end

# The first word after "run" or "menu" that is no option: the service.
function __quillora_wants_service
    set -l words (commandline -opc)
    set -e words[1]
    set -l command ""
    set -l operands 0
    set -l value 0
    for w in $words
        if test -z "$command"
            string match -q -- '-*' $w; or set command $w
            continue
        end
        switch $w
            case --in --out -o --type --out-type --encoding --tab-width --app --print-entry
                set value 1
            case '-*'
                set value 0
            case '*'
                if test $value = 1
                    set value 0
                else
                    set operands (math $operands + 1)
                end
        end
    end
    contains -- $command run menu; and test $operands = 0
end

complete -c quillora -f
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a run -d 'transform files or standard input'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a list -d 'the services'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a defaults -d 'read or write the user defaults'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a menu -d 'transform the desktop selection'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a install-desktop -d 'add Quillora to the desktop'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a uninstall-desktop -d 'remove what install-desktop added'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -a open-location -d 'open the address of an internet-location file'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -l version -d 'output version information'
complete -c quillora -n "not __fish_seen_subcommand_from $commands" -l bus -d 'the provider on the session bus'
complete -c quillora -s h -l help -d 'display the help'

complete -c quillora -n __quillora_wants_service -a '(__quillora_services)' -d service
complete -c quillora -n "__fish_seen_subcommand_from run; and not __quillora_wants_service" -F
complete -c quillora -n "__fish_seen_subcommand_from run" -l in -r -F -d 'read FILE'
complete -c quillora -n "__fish_seen_subcommand_from run" -s o -l out -r -F -d 'write the result to FILE'
complete -c quillora -n "__fish_seen_subcommand_from run" -s i -l in-place -d 'rewrite each FILE'
complete -c quillora -n "__fish_seen_subcommand_from run" -l type -x -a 'plain rtf rtfd none' -d 'the input kind'
complete -c quillora -n "__fish_seen_subcommand_from run" -l out-type -x -a 'plain rtf rtfd rtfd-data' -d 'the output form'
complete -c quillora -n "__fish_seen_subcommand_from run" -l encoding -x -a 'utf-8 utf-16 latin1 windows-1252 windows-1251 macintosh iso-8859-15 shift_jis' -d 'the encoding of plain text'
complete -c quillora -n "__fish_seen_subcommand_from run" -l tab-width -x -a '2 4 8' -d 'the tab width for this call'
complete -c quillora -n "__fish_seen_subcommand_from run" -l strict -d 'exit with 3 when a service changes nothing'
complete -c quillora -n "__fish_seen_subcommand_from run" -l json -d 'statistics as JSON'
complete -c quillora -n "__fish_seen_subcommand_from run" -l app -x -d 'the frontmost application'
complete -c quillora -n "__fish_seen_subcommand_from menu" -l clipboard -d 'read the CLIPBOARD instead of PRIMARY'
complete -c quillora -n "__fish_seen_subcommand_from menu" -l paste -d 'paste the result over the selection'
complete -c quillora -n "__fish_seen_subcommand_from menu" -l keep-clipboard -d 'leave the result on the clipboard'
complete -c quillora -n "__fish_seen_subcommand_from list" -l json -d 'a JSON array'
complete -c quillora -n "__fish_seen_subcommand_from list" -l names -d 'the names only'
complete -c quillora -n "__fish_seen_subcommand_from defaults; and not __fish_seen_subcommand_from read write delete" -a 'read write delete'
complete -c quillora -n "__fish_seen_subcommand_from defaults; and __fish_seen_subcommand_from read write delete" -a 'TabulatorWidth AdditionalPlainTextExtensions SummarySentences'
complete -c quillora -n "__fish_seen_subcommand_from install-desktop" -l print-entry -x -a '(__fish_complete_command)' -d 'print the application entry for PROGRAM, install nothing'
complete -c quillora -n "__fish_seen_subcommand_from open-location" -F
