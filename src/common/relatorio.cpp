/*
 * Prepares a report for printing from the shared program state. The log-on routine works on
 * whichever part the report has selected for change, giving it the connections, the printer and
 * one log-on text for each data file. The sub-report routine selects its part first, clears it,
 * repoints it and then runs that same log-on routine, so the selection must come before everything
 * else.
 */
#include "common/relatorio.h"
#include "common/caixa.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

namespace rq {

void Conecta_Relatorio(rpt::Relatorio &RptPrint)
{
    Estado &e = estado();
    RptPrint.setConexoes({e.Conexao_Contas.get(), e.Conexao_Requerimento.get()});
    RptPrint.setImpressora({e.ImpressoraNome, e.ImpressoraArquivo});
    // Every slot is cleared first, because the next loop stops at the first empty file and would
    // leave the old texts of later slots standing.
    for (int i = 0; i < rpt::kIndices; ++i)
        RptPrint.setLogonInfo(i, QString());
    for (int i = 0; i < rpt::kIndices; ++i) {
        const QString arquivo = RptPrint.DataFiles(i).trimmed();
        if (arquivo.isEmpty())
            break;
        // The database is the part before the first dot: "BASE.TABELA" gives "BASE", and a name
        // with no dot gives an empty one.
        const int ponto = int(arquivo.indexOf('.'));
        const QString banco = ponto < 0 ? QString() : arquivo.left(ponto);
        RptPrint.setLogonInfo(i, "DSN=" + e.NomeServidor + ";UID=" + e.UsuarioRelatorio + ";DSQ = " + banco);
        RptPrint.LogOnServer("pdssql.dll", e.NomeServidor, banco, e.UsuarioRelatorio);
    }
}

void Define_SubRelatorioImpressao(rpt::Relatorio &RptPrint, const QString &nome)
{
    RptPrint.setSubreportToChange(nome);
    for (int i = 0; i < rpt::kIndices; ++i)
        RptPrint.setFormula(i, QString());
    RptPrint.setDataFile(0, Monta_NomeTabela(estado().NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    // With only file 0 filled, the log-on loop stops at index 1.
    for (int i = 1; i < rpt::kIndices; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);
    RptPrint.setSelectionFormula(QString());
    RptPrint.setSubreportToChange(QString());
}

int Pergunta_DestinoImpressao(const QString &pergunta)
{
    switch (caixa::MsgBox(pergunta, caixa::Pergunta + 3, QString::fromUtf8("Controle de Impressão"))) {
    case caixa::Yes: return rpt::Relatorio::Impressora;
    case caixa::No: return rpt::Relatorio::Janela;
    default: return -1;
    }
}

} // namespace rq
