// The paid-guide register of 2.9.25 (from the twelve slots of the old
// last-paid table and the paid debt bills) and its repeated request slips
// removed at 3.5.12.
#include "upgrade/etapas_contas_29_interna.h"
#include "upgrade/frmstatus.h"

#include <QApplication>
#include <QLabel>

namespace upgrade::c29 {

void progresso(const QString &texto)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    rq::FrmStatus &j = rq::janelaStatus();
    j.PnlStatus->setText(texto);
    QCoreApplication::processEvents();
}

namespace {

using namespace schema;

const QString kColunasPagas = "cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, dt_pagto, cod_banco, "
                              "cod_agencia, valor, data_ref_pagto, guia_origem_pagto, tipo_reg";

QString s2(int i) { return QString("%1").arg(i, 2, 10, QChar('0')); }

Tabela ultimas12()
{
    QVector<Coluna> c{col("Cod_ligacao", Int(), true)};
    for (int i = 1; i <= 12; ++i)
        c << col("Num_guia" + s2(i), VarChar(20)) << col("Dt_venc" + s2(i), DateTime()) << col("Dt_pagto" + s2(i), DateTime())
          << col("cod_banco" + s2(i), Int()) << col("cod_agencia" + s2(i), Int()) << col("Vr_conta" + s2(i), Money());
    return tabela("ult_12_cont_pag", c, {"Cod_ligacao"});
}

bool lite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

// A text that is not a whole number of digits (blanks around it allowed).
QString naoNumero(db::Connection &c, const QString &expr)
{
    const QString t = "TRIM(" + expr + ")";
    return lite(c) ? "(" + t + " = '' OR " + t + " GLOB '*[^0-9]*')" : "(" + t + " !~ '^[0-9]+$')";
}

// Money to two decimals, half away from zero (SQLite keeps it as a binary
// fraction: a half cent is nudged so that it rounds up as the server's would).
QString duasCasas(db::Connection &c, const QString &expr)
{
    return lite(c) ? "ROUND(" + expr + " + (CASE WHEN " + expr + " < 0 THEN -1e-9 ELSE 1e-9 END), 2)" : "ROUND(" + expr + ", 2)";
}

QString anoMes(db::Connection &c, const QString &expr)
{
    return lite(c) ? "strftime('%Y%m', " + expr + ")" : "to_char(" + expr + ", 'YYYYMM')";
}

// Stops the step, naming the connection, when the query finds one.
void recusa(db::Connection &c, const QString &consulta, const QString &motivo)
{
    const db::Rows r = c.query(consulta + " LIMIT 1");
    if (!r.isEmpty())
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("ligação %1: %2").arg(r.front().textAt(0), motivo));
}

// One set of rows per source, each in its order (connection, then slot):
// the register numbers them as they come. The codes are checked first, so
// nothing is written when one cannot be read.
void converteUltimas12(Contexto &ctx, const QString &banco)
{
    db::Connection &c = ctx.c;
    QStringList vagas, falhas;
    for (int i = 1; i <= 12; ++i) {
        const QString g = "Num_guia" + s2(i), n = s2(i);
        const QString preenchida = " FROM ult_12_cont_pag WHERE " + g + " IS NOT NULL AND LENGTH(TRIM(" + g + ")) = 13";
        vagas << QString("SELECT Cod_ligacao AS lig, %1 AS vaga, CAST(TRIM(SUBSTR(%2, 1, 5)) AS INTEGER) AS guia, "
                         "SUBSTR(%2, 8, 4) || SUBSTR(%2, 6, 2) AS ref, CAST(SUBSTR(%2, LENGTH(%2), 1) AS INTEGER) AS dv, "
                         "Dt_venc%3 AS venc, Dt_pagto%3 AS pagto, cod_banco%3 AS banco, cod_agencia%3 AS agencia, "
                         "%4 AS valor, %5 AS mes")
                     .arg(i)
                     .arg(g, n, duasCasas(c, "Vr_conta" + n), anoMes(c, "Dt_pagto" + n)) +
                 preenchida;
        falhas << "SELECT Cod_ligacao" + preenchida + " AND (" + naoNumero(c, "SUBSTR(" + g + ", 1, 5)") + " OR " +
                      naoNumero(c, "SUBSTR(" + g + ", LENGTH(" + g + "), 1)") + ")";
    }
    progresso(QString::fromUtf8("2.9.25 ") + banco + QString::fromUtf8(" - Convertendo últimas 12 contas pagas (água) "));
    recusa(c, "SELECT * FROM (" + falhas.join(" UNION ALL ") + ") x", QString::fromUtf8("guia de conta paga que não é um número"));
    c.exec("INSERT INTO CONTASPAGAS (" + kColunasPagas + ") SELECT lig, guia, ref, 0, 0, dv, venc, pagto, banco, agencia, valor, "
           "mes, '', 0 FROM (" + vagas.join(" UNION ALL ") + ") v ORDER BY lig NULLS FIRST, vaga NULLS FIRST");

    progresso(QString::fromUtf8("2.9.25 ") + banco + QString::fromUtf8(" - Convertendo últimas contas pagas (DA) "));
    // SQLite keeps a longer text where the server would refuse it: the step refuses it itself.
    recusa(c, "SELECT Cod_ligacao FROM da_espelho_conta WHERE situacao = 'B' AND LENGTH(data_proc) > 6",
           QString::fromUtf8("data_proc com mais de 6 caracteres"));
    c.exec("INSERT INTO CONTASPAGAS (" + kColunasPagas + ") SELECT Cod_ligacao, Cod_ligacao, data_proc, tipoCta, Indice, dv_guia, "
           "Dt_venc, Dt_pagto, Cod_banco, Cod_agencia, " + duasCasas(c, "valor") + ", '', '', 0 FROM da_espelho_conta "
           "WHERE situacao = 'B' ORDER BY cod_ligacao NULLS FIRST");
}

// Equal, NULL equal to NULL.
QString igual(const QString &coluna) { return QString("(k.%1 = CONTASPAGAS.%1 OR (k.%1 IS NULL AND CONTASPAGAS.%1 IS NULL))").arg(coluna); }

} // namespace

Acao apaga(const Tabela &anterior)
{
    return {apagaTabela(anterior), [anterior](Modelo &m) {
                if (!m.tabela(anterior.nome))
                    m.tabelas << anterior;
            }};
}

Defs etapasPagas()
{
    Defs d;
    d << DefEtapa{passo("cc2925_CriaTabela_ContasPagas", "2.9.25", " - Criando tabela ContasPagas",
                        u("Erro na criação da tabela ContasPagas. BD Contas (Versão 2.9.25). ")),
                  {cria(tabela("CONTASPAGAS",
                               {col("indicetab", Identity()), col("cod_ligacao", Int(), true), col("num_guia", Int()),
                                col("data_ref", VarChar(6), true), col("tipo", SmallInt()), col("indice", SmallInt()),
                                col("dv_guia", SmallInt()), col("dt_venc", DateTime()), col("dt_pagto", DateTime()),
                                col("cod_banco", Int()), col("cod_agencia", Int()), col("valor", Money()),
                                col("data_ref_pagto", VarChar(6)), col("guia_origem_pagto", VarChar(20)), col("tipo_reg", SmallInt())},
                               {"indicetab", "cod_ligacao"}))}};
    DefEtapa conv{passo("cc2925_ConverteUltimas12ContasPagas", "2.9.25", u(" - Convertendo últimas 12 contas pagas"),
                        u("Erro na conversão da tabela Ult_12_Cont_Pag. BD Contas (Versão 2.9.25). ")),
                  {}};
    conv.acoes << dados("últimas 12 contas pagas", [](Contexto &ctx) { converteUltimas12(ctx, ctx.banco); })
               << apaga(ultimas12());
    d << conv;
    // The main accounts database only; the lowest row number of each request slip stays.
    d << DefEtapa{passo("cc3512_AjustaDuplicados_ContasPagas", "3.5.12", " - Ajusta reg. duplicados na tab. contas pagas",
                        u("Erro no ajuste da tab. contaspagas (Versão 3.5.12). ")),
                  {dados("guias de requerimento repetidas", [](Contexto &ctx) {
                      const QString nome = ctx.banco.trimmed().toUpper();
                      if (nome != "CONTAS" && nome != "CONTAS.MDB")
                          return;
                      ctx.c.exec("DELETE FROM CONTASPAGAS WHERE tipo = 5 AND EXISTS (SELECT 1 FROM CONTASPAGAS k WHERE "
                                 "k.tipo = 5 AND k.cod_ligacao = CONTASPAGAS.cod_ligacao AND " +
                                 igual("num_guia") + " AND " + igual("data_ref") + " AND " + igual("indice") +
                                 " AND k.indicetab < CONTASPAGAS.indicetab)");
                  })}};
    return d;
}

} // namespace upgrade::c29
