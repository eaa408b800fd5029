# bash completion for quillora: commands, services (handler names and
# aliases, also after a comma in a chain), options and their values.
#
# Installed as share/bash-completion/completions/quillora; to try it by
# hand: source resources/completion/quillora.bash

_quillora_services() {
  # The names come from the program itself, so they always match it.
  command quillora list --names 2>/dev/null
}

_quillora() {
  local cur prev words cword
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD-1]}"
  local command="" i operands=0 wantsValue=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    local w="${COMP_WORDS[i]}"
    if [ -z "$command" ]; then
      case "$w" in -*) ;; *) command="$w" ;; esac
      continue
    fi
    case "$w" in
      --in|--out|-o|--type|--out-type|--encoding|--tab-width|--app) wantsValue=1 ;;
      -*) wantsValue=0 ;;
      *) [ "$wantsValue" = 1 ] && wantsValue=0 || operands=$((operands + 1)) ;;
    esac
  done

  if [ -z "$command" ]; then
    COMPREPLY=($(compgen -W "run list defaults menu install-desktop uninstall-desktop --help --version --bus" -- "$cur"))
    return
  fi

  case "$command" in
    run)
      case "$prev" in
        --type) COMPREPLY=($(compgen -W "plain rtf rtfd none" -- "$cur")); return ;;
        --out-type) COMPREPLY=($(compgen -W "plain rtf rtfd rtfd-data" -- "$cur")); return ;;
        --encoding) COMPREPLY=($(compgen -W "utf-8 utf-16 latin1 windows-1252 macintosh iso-8859-15 shift_jis" -- "$cur")); return ;;
        --tab-width) COMPREPLY=($(compgen -W "2 4 8" -- "$cur")); return ;;
        --app) return ;;
        --in|--out|-o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
      esac
      case "$cur" in
        -*)
          COMPREPLY=($(compgen -W "--in --out --in-place --type --out-type --encoding --tab-width --strict --json --app --help" -- "$cur"))
          return ;;
      esac
      if [ "$operands" = 0 ]; then
        # A chain: complete the name after the last comma.
        local done="" last="$cur"
        case "$cur" in *,*) done="${cur%,*},"; last="${cur##*,}" ;; esac
        COMPREPLY=($(compgen -P "$done" -W "$(_quillora_services)" -- "$last"))
        compopt -o nospace 2>/dev/null
        if [ "${#COMPREPLY[@]}" = 1 ]; then COMPREPLY[0]="${COMPREPLY[0]} "; fi
        return
      fi
      COMPREPLY=($(compgen -f -- "$cur"))
      ;;
    menu)
      case "$cur" in
        -*) COMPREPLY=($(compgen -W "--clipboard --paste --keep-clipboard --help" -- "$cur")) ;;
        *) [ "$operands" = 0 ] && COMPREPLY=($(compgen -W "$(_quillora_services)" -- "$cur")) ;;
      esac
      ;;
    list) COMPREPLY=($(compgen -W "--json --names --help" -- "$cur")) ;;
    defaults)
      if [ "$operands" = 0 ]; then
        COMPREPLY=($(compgen -W "read write --help" -- "$cur"))
      elif [ "$operands" = 1 ]; then
        COMPREPLY=($(compgen -W "TabulatorWidth" -- "$cur"))
      fi
      ;;
    install-desktop|uninstall-desktop) COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
  esac
}

complete -o filenames -F _quillora quillora
