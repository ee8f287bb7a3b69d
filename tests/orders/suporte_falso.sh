#!/bin/sh
# Stand-in for the suite's support program in the tests, copied to
# DirExe_Contas/ProgSuporteVandrel/progSuporteVandrel. Each call is logged
# as one line of chamadas.txt beside it: the arguments, each followed by
# "|", then "bd=" (sim when RQ_SENHA_BD, the database password, reached it
# through the environment, else nao) and "|webapi=" with the value of
# RQ_SENHA_WEBAPI. When busca.sql lies beside it, the fetch it holds is
# stored by the client command of cliente.txt (sqlite3 or psql, which takes
# the database password from RQ_SENHA_BD) and the file is removed, so the
# next call brings nothing unless the test prepares another fetch.
dir=$(dirname "$0")
linha=""
for a in "$@"; do linha="$linha$a|"; done
if [ -n "$RQ_SENHA_BD" ]; then bd=sim; else bd=nao; fi
printf '%sbd=%s|webapi=%s\n' "$linha" "$bd" "$RQ_SENHA_WEBAPI" >> "$dir/chamadas.txt"
if [ -f "$dir/busca.sql" ]; then
    PGPASSWORD="$RQ_SENHA_BD"
    export PGPASSWORD
    sh -c "$(cat "$dir/cliente.txt")" < "$dir/busca.sql" || exit 3
    rm -f "$dir/busca.sql"
fi
exit 0
