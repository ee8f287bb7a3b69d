// Reference rows a fresh pair of databases needs: every counter at zero, the
// lock row of each shared work table, and the schema version of both.

#include "schema/tabelas.h"

namespace schema {

namespace {

// Counters hold one row, key indice 1, the last number drawn.
void zeraContadores(db::Connection &c, Banco banco)
{
    for (const Tabela &t : registro().tabelas()) {
        if (t.banco != banco || t.modelo || !t.nome.startsWith("UltNum_", Qt::CaseInsensitive))
            continue;
        const Coluna *contador = nullptr;
        for (const Coluna &col : t.colunas)
            if (!t.chave.contains(col.nome))
                contador = &col;
        if (contador && t.chave.size() == 1)
            c.exec(QString("INSERT INTO %1 (%2, %3) VALUES (1, 0)").arg(t.nome, t.chave.front(), contador->nome));
    }
}

// The one row a workstation holds while it fills a shared work table.
// ctrl_tempreqremoto is left empty: its first taker adds the row.
void linhasDeBloqueio(db::Connection &c, Banco banco)
{
    for (const Tabela &t : registro().tabelas()) {
        if (t.banco != banco || t.modelo || !t.nome.startsWith("ctrl_temporario", Qt::CaseInsensitive))
            continue;
        c.exec(QString("INSERT INTO %1 (BloqReg) VALUES (1)").arg(t.nome));
    }
}

} // namespace

void dadosBase(db::Connection &contas, db::Connection &requerim)
{
    zeraContadores(contas, Banco::Contas);
    zeraContadores(requerim, Banco::Requerim);
    linhasDeBloqueio(contas, Banco::Contas);
    linhasDeBloqueio(requerim, Banco::Requerim);
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 22, ?)";
    contas.exec(ins, {QString("SysKVTContas"), kVersaoAtual});
    requerim.exec(ins, {QString("SysKVTRequerimento"), kVersaoAtual});
}

} // namespace schema
