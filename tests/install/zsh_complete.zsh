# Completes a command line in a real interactive zsh, on a pseudo-terminal, with the completion
# system and the completion functions of a folder, and prints each candidate that the
# completion offers, one a line.
# Usage: zsh zsh_complete.zsh FOLDER 'COMMAND LINE'
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell "PROMPT='' RPROMPT=''; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
# Every candidate is printed as it is added; the shell ends once the completion has run. The
# markers are written split, so that the terminal's echo of these lines does not hold them.
zpty -w shell 'compadd() {
  if (( ${argv[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
  local -a added; builtin compadd -A added "$@"
  local candidate; for candidate in $added; do print -r -- "<cand""idate>$candidate"; done
  builtin compadd "$@"
}'
zpty -w shell 'end_completion() { print -r -- "<do""ne>"; exit }; comppostfuncs=(end_completion)'
zpty -w shell 'print -r -- "<re""ady>"'
output= chunk=
while zpty -r shell chunk; do output+=$chunk; [[ $output == *'<ready>'* ]] && break; done
zpty -w -n shell "$2"$'\t'
output=
while zpty -r shell chunk; do output+=$chunk; [[ $output == *'<done>'* ]] && break; done
zpty -d shell
for line in ${(f)output//$'\r'/}; do
  if [[ $line == *'<candidate>'* ]]; then print -r -- ${line##*<candidate>}; fi
done
