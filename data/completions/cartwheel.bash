# bash completion for cartwheel
_cartwheel() {
    local cur prev words cword
    _init_completion || return

    local commands="play add-game check-update update use-ares reset status saves help"
    local common="--fullscreen --no-fullscreen --details --quiet --github-api --game-page
        --ares-site --linux-releases --help --version"

    case $prev in
        --github-api | --game-page | --ares-site)
            return ;; # an address: nothing to offer
        --linux-releases)
            return ;; # OWNER/NAME
    esac

    # The command is the first word that is neither an option nor an option's value.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --github-api | --game-page | --ares-site | --linux-releases) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local extra=""
        case $command in
            play) extra="--use-existing --download" ;;
            reset) extra="--yes --saves-too" ;;
            status) extra="--json" ;;
            saves) extra="--other-game" ;;
        esac
        COMPREPLY=($(compgen -W "$common $extra" -- "$cur"))
        return
    fi

    case $command in
        "")
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            _filedir '@(z64|v64|n64|Z64|V64|N64)' # cartwheel ROM
            ;;
        help)
            [[ ${words[cword - 1]} == help ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        play | add-game)
            _filedir '@(z64|v64|n64|Z64|V64|N64)' ;;
        use-ares)
            _filedir ;;
        saves)
            if [[ ${words[cword - 1]} == saves ]]; then
                COMPREPLY=($(compgen -W "restore" -- "$cur"))
            elif [[ ${words[cword - 1]} == restore ]]; then
                # The backups' names, and "latest".
                local backups="${XDG_DATA_HOME:-$HOME/.local/share}/Rivvet64 Player/Saves backup"
                local names
                names=$(command ls -1 "$backups" 2>/dev/null | grep -E '^[0-9]{4}-')
                COMPREPLY=($(compgen -W "latest $names" -- "$cur"))
            fi ;;
    esac
}
complete -F _cartwheel cartwheel
