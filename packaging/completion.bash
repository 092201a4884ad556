# bash completion for kobaltmuehle95: its options, the values they take, and
# the key names after --key WHEN:.

_kobaltmuehle95_options=(--headless --key --time-limit --frames --trace --record --record-size
  --record-format --shot --record-from --until --quiet --refresh --aspect --scale --fullscreen --help --version)

_kobaltmuehle95_formats=(gif mp4 webm apng png)

_kobaltmuehle95_keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z
  0 1 2 3 4 5 6 7 8 9 f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12
  space enter esc tab backspace minus equals lbracket rbracket semicolon apostrophe
  grave backslash comma period slash up down left right home end pgup pgdn ins del)

_kobaltmuehle95_modifiers=(shift+ ctrl+ alt+)

# The word being completed and the one before it, taken from the command line
# itself, because bash splits words at ':' ("--key 2s:sp" is three words to it).
_kobaltmuehle95_words() {
  local line=${COMP_LINE:0:COMP_POINT}
  local -a words
  read -r -a words <<<"$line"
  if [[ $line == *[[:space:]] ]]; then
    words+=("")
  fi
  _kobaltmuehle95_current=${words[-1]}
  _kobaltmuehle95_previous=
  ((${#words[@]} > 1)) && _kobaltmuehle95_previous=${words[-2]}
}

# Key names for the part after WHEN: of `current`: the modifiers not yet held,
# then a key (or break, with ctrl+ held).
_kobaltmuehle95_key_names() {
  local current=$1
  local when=${current%%:*}
  local name=${current#*:}
  local held=
  [[ $name == *+* ]] && held=${name%+*}+
  local -a names=("${_kobaltmuehle95_keys[@]}")
  local modifier
  for modifier in "${_kobaltmuehle95_modifiers[@]}"; do
    [[ +$held == *"+$modifier"* ]] || names+=("$modifier")
  done
  [[ +$held == *+ctrl+* ]] && names+=(break)
  local candidate
  for candidate in "${names[@]}"; do
    [[ $held$candidate == "$name"* ]] && printf '%s\n' "$when:$held$candidate"
  done
}

_kobaltmuehle95() {
  _kobaltmuehle95_words
  local current=$_kobaltmuehle95_current previous=$_kobaltmuehle95_previous
  local -a matches=()
  case $previous in
    --key)
      if [[ $current == *:* ]]; then
        mapfile -t matches < <(_kobaltmuehle95_key_names "$current")
      fi
      ;;
    --refresh) mapfile -t matches < <(compgen -W "vga host" -- "$current") ;;
    --aspect) mapfile -t matches < <(compgen -W "4:3 1:1" -- "$current") ;;
    --record-format)
      [[ $current == *:* ]] ||
        mapfile -t matches < <(compgen -W "${_kobaltmuehle95_formats[*]}" -- "$current")
      ;;
    --frames) mapfile -t matches < <(compgen -d -- "$current") ;;
    --trace | --record) mapfile -t matches < <(compgen -f -- "$current") ;;
    --time-limit | --scale | --record-size | --shot | --record-from | --until) ;;
    *) mapfile -t matches < <(compgen -W "${_kobaltmuehle95_options[*]}" -- "$current") ;;
  esac
  # bash replaces only the part after the last ':' of the word.
  if [[ $current == *:* ]]; then
    local prefix=${current%:*}:
    matches=("${matches[@]#"$prefix"}")
  fi
  COMPREPLY=("${matches[@]}")
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *+ ]] && compopt -o nospace
  [[ $previous == --frames || $previous == --trace || $previous == --record ]] &&
    compopt -o filenames
  return 0
}

complete -F _kobaltmuehle95 kobaltmuehle95
