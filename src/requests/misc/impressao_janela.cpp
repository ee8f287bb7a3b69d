/*
 * Manages a window's turn at the shared work table around a save, and prints the slip of the saved
 * request. The turn is taken before the work table is used and given up afterwards, or within the
 * save's own transaction when the form will not need the table. The window owns the hold through
 * `vez`, which these functions fill, reuse or empty.
 */
#include "requests/misc/impressao_janela.h"

#include "common/cedente.h"
#include "common/consultas.h"
#include "common/estado/estado.h"
#include "requests/misc/impressao.h"

namespace rq::diversos {

void SeguraVezReq5(std::unique_ptr<db::Reserva> &vez, const db::Connection &req)
{
    if (vez && vez->segura("ctrl_TemporarioReq5", "BloqReg = 1", {}, {}, true))
        return;
    // No kept hold, or the table's row is missing: the full take adds it.
    vez = SeguraTemporarioReq5(req);
}

void LiberaVezReq5(std::unique_ptr<db::Reserva> &vez)
{
    if (!vez)
        return;
    try {
        vez->libera();
    } catch (...) {
        // A hold that cannot be given up cleanly is dropped with its connection.
        vez.reset();
        // The caller still learns of the failure, and since `vez` is now empty the next
        // SeguraVezReq5 opens a new hold.
        throw;
    }
}

bool UsaTemporarioReq5(const QString &emiteRequerimento)
{
    // Blank counts as "N"; any other value means that the form is printed.
    const QString emite = emiteRequerimento.trimmed();
    return !emite.isEmpty() && emite != "N";
}

void LiberaVezReq5NaGravacao(std::unique_ptr<db::Reserva> &vez, db::Connection &c, const QString &emiteRequerimento)
{
    if (vez && !UsaTemporarioReq5(emiteRequerimento))
        vez->liberaNa(c);
}

void ImprimeContaRequerimento(rpt::Relatorio &r, db::Connection &req, const ContaImpressa &c)
{
    const Estado &e = estado();
    ContaReq k;
    k.numero = c.numero;
    k.dataRef = c.dataRef;
    k.natureza = c.natureza;
    k.pasta = e.DirExe_Requerimento;
    if (e.ParamControle006) {
        // "00123-4" gives 123. Text that is not a number gives 0, and the inscription is then
        // printed as " - ".
        const qint32 cod = c.codLigacao.left(5).toInt();
        if (cod > 0)
            Busca_InscricaoCad(0, cod, 0, QString(), k.inscricao);
        else
            k.inscricao = " - ";
    } else {
        k.inscricao = "-";
    }
    DadosRequerente d = Limpa_DadosRequerente();
    d.NumRequerimento = c.numero;
    d.DataRef = c.dataRef;
    k.usaDados = Busca_DadosRequerente(d);
    k.nome = d.Nome;
    k.rg = d.RG;
    k.cpf = d.CPF;
    k.cnpj = d.CNPJ;
    if (e.TriggerSeqConta == "S") {
        k.fichaComp = true;
        k.modelo = Define_RelatorioFichaComp(12, &req);
    }
    ConfiguraConta(r, k);
    r.setDestination(c.destino);
    r.PrintReport();
}

} // namespace rq::diversos
