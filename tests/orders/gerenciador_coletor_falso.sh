#!/bin/sh
# Stand-in for the field-collector service manager in the tests. Called as
# the real one is: letter first, then the letter's arguments. Each call is
# logged to chamadas.txt beside it ("E|24070001.EOS|5|O|"). It then leaves
# its end marker beside itself: the next line of respostas.txt when that
# file exists ("-" leaves none), else "000". Letter M writes the monitoring
# marker instead: empty, or the text of monitoramento.txt beside it when
# that file exists ("-" there leaves no marker).
dir=$(dirname "$0")
linha=""
for a in "$@"; do linha="$linha$a|"; done
printf '%s\n' "$linha" >> "$dir/chamadas.txt"
if [ "$1" = "M" ]; then
    if [ -f "$dir/monitoramento.txt" ]; then
        [ "$(cat "$dir/monitoramento.txt")" = "-" ] || cp "$dir/monitoramento.txt" "$dir/MonitoramentoOnlineFim.txt"
    else
        : > "$dir/MonitoramentoOnlineFim.txt"
    fi
    exit 0
fi
fim="000"
if [ -s "$dir/respostas.txt" ]; then
    fim=$(head -n 1 "$dir/respostas.txt")
    tail -n +2 "$dir/respostas.txt" > "$dir/respostas.tmp"
    mv "$dir/respostas.tmp" "$dir/respostas.txt"
fi
[ "$fim" = "-" ] || printf '%s\r\n' "$fim" > "$dir/NurvexFim.txt"
exit 0
