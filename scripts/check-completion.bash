# check-completion.bash COMPLETION_FILE: sourced by check-package.sh's bash with quiravel-cli on
# PATH; completes a few command lines and fails on a wrong answer.
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
source "$1"
status=0
expect() {
    local line=$1 want=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quiravel_cli quiravel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    if [[ "${COMPREPLY[*]}" != "$want" ]]; then
        echo "completion of \"$line\": \"${COMPREPLY[*]}\", expected \"$want\"" >&2
        status=1
    fi
}
expect "quiravel-cli s" "scan search"
expect "quiravel-cli --v" "--version"
expect "quiravel-cli export --format " "xls html xml mdb"
expect "quiravel-cli export --format=x" "xls xml"
expect "quiravel-cli scan --types gp,t" "gp,tg gp,tef"
expect "quiravel-cli search --match b" "begins"
expect "quiravel-cli scan --t" "--types"
expect "quiravel-cli archive --db tabs.db3 --f" "--field --filenames --flat"
exit $status
