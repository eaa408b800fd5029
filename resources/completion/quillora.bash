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
  # --option=VALUE: bash splits it into "--option" "=" "VALUE" when '=' is in
  # COMP_WORDBREAKS (the default), else it is one word.
  local valuePrefix=""
  if [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
    prev="${COMP_WORDS[COMP_CWORD-2]}"
  elif [ "$cur" = "=" ]; then
    cur=""
  else
    case "$cur" in --*=*) prev="${cur%%=*}"; valuePrefix="${prev}="; cur="${cur#*=}" ;; esac
  fi
  local command="" i operands=0 wantsValue=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    local w="${COMP_WORDS[i]}"
    if [ -z "$command" ]; then
      case "$w" in -*) ;; *) command="$w" ;; esac
      continue
    fi
    case "$w" in
      --in|--out|-o|--type|--out-type|--encoding|--tab-width|--app|--print-entry) wantsValue=1 ;;
      # The value after "--option" "=" is no operand; "--option=VALUE" is one word.
      =) wantsValue=1 ;;
      -*) wantsValue=0 ;;
      *) [ "$wantsValue" = 1 ] && wantsValue=0 || operands=$((operands + 1)) ;;
    esac
  done

  if [ -z "$command" ]; then
    COMPREPLY=($(compgen -W "run list defaults menu install-desktop uninstall-desktop open-location --help --version --bus" -- "$cur"))
    return
  fi

  case "$command" in
    run)
      case "$prev" in
        --type) COMPREPLY=($(compgen -P "$valuePrefix" -W "plain rtf rtfd none" -- "$cur")); return ;;
        --out-type) COMPREPLY=($(compgen -P "$valuePrefix" -W "plain rtf rtfd rtfd-data" -- "$cur")); return ;;
        --encoding) COMPREPLY=($(compgen -P "$valuePrefix" -W "utf-8 utf-16 latin1 windows-1252 windows-1251 macintosh iso-8859-15 shift_jis" -- "$cur")); return ;;
        --tab-width) COMPREPLY=($(compgen -P "$valuePrefix" -W "2 4 8" -- "$cur")); return ;;
        --app|--in-place|-i) return ;;
        --in|--out|-o) COMPREPLY=($(compgen -P "$valuePrefix" -f -- "$cur")); return ;;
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
        COMPREPLY=($(compgen -W "read write delete --help" -- "$cur"))
      elif [ "$operands" = 1 ]; then
        COMPREPLY=($(compgen -W "TabulatorWidth AdditionalPlainTextExtensions SummarySentences" -- "$cur"))
      fi
      ;;
    install-desktop)
      case "$prev" in
        --print-entry) COMPREPLY=($(compgen -P "$valuePrefix" -c -- "$cur")); return ;;
      esac
      COMPREPLY=($(compgen -W "--print-entry --help" -- "$cur")) ;;
    uninstall-desktop) COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
    open-location)
      case "$cur" in
        -*) COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
        *) [ "$operands" = 0 ] && COMPREPLY=($(compgen -f -- "$cur")) ;;
      esac
      ;;
  esac
}

complete -o filenames -F _quillora quillora
