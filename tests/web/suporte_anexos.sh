#!/bin/sh
# Stand-in for the suite's support program in the attachment fetch tests,
# copied to DirExe_Contas/ProgSuporteVandrel/progSuporteVandrel. Each call is
# logged as one line of chamadas.txt beside it: the arguments, each followed
# by "|", then "bd=" (sim when RQ_SENHA_BD reached it through the
# environment) and "|linhas=" with the work table's indice values (the table
# named after the "+" of the last argument), read by the client command of
# cliente.txt with the schema prefix of esquema.txt. Exits with the number in
# saida.txt (0 without it).
dir=$(dirname "$0")
linha=""
ultimo=""
for a in "$@"; do linha="$linha$a|"; ultimo="$a"; done
if [ -n "$RQ_SENHA_BD" ]; then bd=sim; else bd=nao; fi
tabela="$(cat "$dir/esquema.txt")${ultimo#*+}"
PGPASSWORD="$RQ_SENHA_BD"
export PGPASSWORD
linhas=$(echo "SELECT indice FROM $tabela ORDER BY indice;" | sh -c "$(cat "$dir/cliente.txt")" | tr '\n' ',')
printf '%sbd=%s|linhas=%s\n' "$linha" "$bd" "$linhas" >> "$dir/chamadas.txt"
if [ -f "$dir/saida.txt" ]; then exit "$(cat "$dir/saida.txt")"; fi
exit 0
