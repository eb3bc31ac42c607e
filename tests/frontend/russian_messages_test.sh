#!/bin/sh
# The programs' messages under a Russian locale are Russian, and English under others. The
# Russian locale is made here with localedef (from the locales package) when the system has
# none, so that the test needs no root; without localedef it is skipped, saying why.
# usage: russian_messages_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/zorvo-ru-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "russian_messages_test: $*" >&2; exit 1; }

if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\{0,1\}8'; then
    russian="LANG=ru_RU.UTF-8"
elif command -v localedef >/dev/null 2>&1 && localedef -i ru_RU -f UTF-8 "$work/ru_RU.UTF-8" >/dev/null 2>&1; then
    russian="LOCPATH=$work LANG=ru_RU.UTF-8"
else
    echo "russian_messages_test: skipped: no Russian locale, and localedef (package locales) cannot make one"
    exit 77
fi

# run ENVIRONMENT PROGRAM ARGS...: the program's standard output and error together.
run() {
    environment=$1
    shift
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u LANG $environment "$@" 2>&1 || true
}
expect() {
    case $2 in *"$3"*) ;; *) fail "$1: expected '$3' in: $2" ;; esac
}

# A base of one record whose correct letter is upper case, for qzb's messages.
cd "$work"
printf 'q\r\na\r\nb\r\nc\r\nd\r\nA' >base1.qzb

# name|arguments|English|Russian
while IFS='|' read -r name args english russian_text; do
    program=$build/${args%% *}
    rest=${args#* }
    # shellcheck disable=SC2086
    expect "$name in English" "$(run LANG=C.UTF-8 $program $rest)" "$english"
    # shellcheck disable=SC2086
    expect "$name in Russian" "$(run "$russian" $program $rest)" "$russian_text"
    # LANGUAGE chooses the language where the locale is not plain C.
    # shellcheck disable=SC2086
    expect "$name with LANGUAGE=ru" "$(run "LANG=C.UTF-8 LANGUAGE=ru" $program $rest)" "$russian_text"
done <<'CASES'
zorvo unknown option|zorvo --frobnicate|zorvo: unrecognized option '--frobnicate'|zorvo: неизвестный параметр «--frobnicate»
zorvo usage hint|zorvo --frobnicate|Try 'zorvo --help' for more information.|Подробнее: «zorvo --help».
basedit help|basedit --help|show this help and exit|показать эту справку и выйти
basedit bad value|basedit --scale=blurry|invalid --scale 'blurry'|неверное значение --scale «blurry»
zorvo-replay missing script|zorvo-replay --editor|zorvo-replay: a script is needed|zorvo-replay: нужен сценарий
zorvo-replay help|zorvo-replay --help|Exit status: the program's own|Код завершения: код самой программы
qzb unknown command|qzb verify x.qzb|qzb: unknown command "verify"|qzb: неизвестная команда «verify»
qzb help|qzb --help|Usage: qzb COMMAND|Использование: qzb КОМАНДА
qzb check|qzb check base1.qzb|base1.qzb:6: record 1 (byte 15): error: the correct letter is "A"|base1.qzb:6: запись 1 (байт 15): ошибка: верная буква "A"
qzb check summary|qzb check base1.qzb|base1.qzb: 1 record, 2 errors, 1 warning|base1.qzb: 1 запись, 2 ошибки, 1 предупреждение
qzb stats|qzb stats base1.qzb|(round 1: the game holds 300, the editor 300)|(тур 1: игра держит 300, редактор 300)
qzb import|qzb import missing.tsv -o base2.qzb|missing.tsv: error: cannot read|missing.tsv: ошибка: не удаётся прочитать
CASES

# The C locale has no Russian letters: the messages stay English there, whatever LANGUAGE says.
expect "qzb under LANG=C" "$(run "LANG=C LANGUAGE=ru" "$build/qzb" verify)" 'unknown command "verify"'
echo "russian_messages_test: ok"
