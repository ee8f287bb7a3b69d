/*
 * Seeds the two databases the write-off tests run on and builds the numbers a clerk would type or
 * scan. Parameters, agencies and the audit trail go through contas(); requests, guides and covers
 * go through req(). A request and its guide are tied by the request number and the reference, so
 * both writers default to kRef. The other defaults agree as well, which lets a test name just what
 * it changes, and linhaGuia, capas and auditorias read the outcome back.
 */
#pragma once
// Fixture of the write-off tests: the parameter row, two agencies, request
// types, and writers of requests, guides, billing lines and covers.

#include "common/caixa.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "finance/writeoff/lancamento.h"

namespace rqtest {

// Year then month; numero() turns it round, "03" before "2024".
inline const QString kRef = "202403";

class BaixaTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The requests' last closing, 202402, is the month before kRef, so default requests fall
        // after it. The ident_empresa value is the company barras() writes unless told otherwise.
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", "202005"}, {"Data_ult_fech_Requerimento", "202402"},
                {"ident_empresa", "1234"}, {"imp_cod_barra", "S"}, {"tipo_autarquia", "2"}});
        agencia(1, 123, "BANCO UM", "CENTRO");
        agencia(104, 45, "CAIXA", "NORTE");
        // 10: transferred automatically, no work order; 20: not automatic;
        // 30: automatic but issues work orders.
        tipo(10, "A", "N", 2);
        tipo(20, "M", "N", 2);
        tipo(30, "A", "S", 2);
    }
    void agencia(int banco, int ag, const char *nome, const char *nomeAg)
    {
        insere(contas(), "Banco",
               {{"cod_banco", banco}, {"cod_agencia", ag}, {"nome_banco", nome}, {"nome_agencia", nomeAg}});
    }
    void tipo(int cod, const char *informa, const char *emiteOS, int familia)
    {
        insere(req(), "Tipo_Requerimento",
               {{"cod_requerimento", cod}, {"descricao", QString("TIPO %1").arg(cod)}, {"tipo", familia},
                {"Informa_Contas_e_Consumo", informa}, {"emite_os", emiteOS}});
    }
    void requerimento(qint32 num, int situacao = 1, int tipoReq = 10, qint32 lig = 77, const QString &ref = kRef)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"dv_requerimento", 3},
                {"situacao", situacao}, {"tipo_requerimento", tipoReq}, {"cod_ligacao", lig},
                {"nome_requerente", " MARIA DA SILVA "}, {"telefone_celular_requerente", "11999998888"},
                {"EmailRequerente", "maria@exemplo.com.br"}, {"data_requerimento", dia(1, 3, 2024)}});
    }
    // A guide of kind 5 (request slip) with check digit `dv`.
    void guia(qint32 num, int indice, const char *valor, int dv = 7, const char *sit = "0", const QString &ref = kRef)
    {
        // Unpaid and in no batch: both payment dates hold the server's zero date, and bank,
        // agency, batch and sequence are 0 rather than null.
        insere(req(), "espelho_conta",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"tipo", 5}, {"indice", indice},
                {"valor", valor}, {"dv_guia", dv}, {"situacao", sit}, {"dt_venc", dia(10, 4, 2024)},
                {"dt_pagto", rq::kDataZeroServidor}, {"dt_credito", rq::kDataZeroServidor}, {"cod_banco", 0},
                {"cod_agencia", 0}, {"lote", 0}, {"sequencia", 0}});
    }
    // The typed number of a guide: kind 5, index, number, month, year, digit.
    static QString numero(qint32 num, int indice = 1, int dv = 7)
    {
        // Widths 1+2+5+2+4+1 give 15 digits: request 1 becomes 501000010320247. A request number
        // above 99999 would widen its field and shift what follows.
        return QString("5%1%2%3%4%5")
            .arg(indice, 2, 10, QChar('0'))
            .arg(num, 5, 10, QChar('0'))
            .arg(kRef.mid(4, 2), kRef.left(4))
            .arg(dv);
    }
    // A 44-digit request-slip bar code ("01" at 20-21, digit at 44).
    static QString barras(qint32 num, const QString &empresa = "1234", const QString &especie = "01", int dv = 7,
                          int indice = 1)
    {
        // The 15 fixed digits and 4 of company put the kind at 20-21; 8 zeros and the 15 digits of
        // numero() then end at 44. An argument of another length moves everything behind it.
        return "826000000012345" + empresa + especie + "00000000" + numero(num, indice, dv);
    }
    rq::baixa::Lote lote(int n = 5, int diasAtras = 1, int banco = 1, int ag = 123) const
    {
        // The date follows the day the test runs. Two lots that differ only in n share date, bank
        // and agency, so one update of that date meets both.
        return {QDate::currentDate().addDays(-diasAtras), banco, ag, n};
    }
    db::Row linhaGuia(qint32 num, int indice = 1)
    {
        // The reference is not part of the condition: a test that writes the same number and index
        // under two references cannot tell which row it gets.
        const db::Rows r = req().query("SELECT * FROM espelho_conta WHERE num_requerimento = ? AND indice = ?",
                                       {num, indice});
        return r.isEmpty() ? db::Row() : r.front();
    }
    // Every audit row fails from now on: the last write of an insert or an update.
    void falhaNaAuditoria()
    {
        // PostgreSQL needs a function behind the trigger, while SQLite takes the body inline.
        // After the failure PostgreSQL refuses further statements until a rollback; SQLite's ABORT
        // undoes just the failing statement and leaves the transaction open, so the caller has to
        // roll back itself.
        if (usaPostgres()) {
            contas().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; "
                          "END $$ LANGUAGE plpgsql");
            contas().exec("CREATE TRIGGER falha_aud BEFORE INSERT ON auditoria FOR EACH ROW EXECUTE FUNCTION falha_teste()");
        } else {
            contas().exec("CREATE TRIGGER falha_aud BEFORE INSERT ON auditoria BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
        }
    }
    int capas() { return req().scalar("SELECT COUNT(*) FROM capa_lote").toInt(); }
    int auditorias(const QString &op)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = ?", {op.toInt()}).toInt();
    }
    void capa(const rq::baixa::Lote &l, int qtde, const char *valor, int situacao = 0)
    {
        // Midnight of the payment day, used for the credit date too.
        const QDateTime d(l.dtPagto, QTime(0, 0));
        insere(req(), "capa_lote",
               {{"dt_pagto", d}, {"dt_credito", d}, {"cod_banco", l.banco}, {"cod_agencia", l.agencia},
                {"lote", l.lote}, {"Qtde_guia", qtde}, {"Valor_lote", valor}, {"Situacao", situacao}});
    }
};

} // namespace rqtest
