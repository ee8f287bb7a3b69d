// The panel's collector buttons: they hand the rows, the controls and the
// panel's own routines to the collector exchange.

#include "orders/panel/frmtelamonitoramento.h"

#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/collector/envio_painel.h"

#include <QComboBox>

namespace rq::painel {

namespace {

// Collapses the panel's states to the three the exchange tells apart. A state without a case here,
// one added to the enum later included, goes out as Outro with no warning.
coletor::EstadoLinhaColetor estadoColetorPainel(EstadoLinha e)
{
    switch (e) {
    case EstadoLinha::AguardandoPagto:
        return coletor::EstadoLinhaColetor::AguardandoPagamento;
    case EstadoLinha::Indeferida:
        return coletor::EstadoLinhaColetor::Indeferida;
    case EstadoLinha::EmArquivo:
        return coletor::EstadoLinhaColetor::EmArquivoColetor;
    default:
        return coletor::EstadoLinhaColetor::Outro;
    }
}

} // namespace

// Clears the list before filling it, so reopening does not double the teams. Database errors pass
// to the caller; the collector action below wraps this call in Protecao.
void FrmTelaMonitoramento::Carrega_ComboEquipe()
{
    cmbEquipe->clear();
    db::Connection &cr = *estado().Conexao_Requerimento;
    for (const db::Row &r : cr.query("SELECT DISTINCT cod_equipe, descricao FROM " + tabReq(cr, "equipe") +
                                     " WHERE situacao = 'A' ORDER BY cod_equipe, descricao"))
        cmbEquipe->addItem(zeros(r.integer("cod_equipe"), 3) + " - " + r.text("descricao"));
    // Qt selects the first item added to an empty combo; this undoes that, so no team is chosen by
    // default.
    cmbEquipe->setCurrentIndex(-1);
}

namespace {

// The lambdas and the two mode pointers refer straight into the window, so the returned set must
// not outlive it.
coletor::AcoesPainelColetor acoesColetorPainel(FrmTelaMonitoramento *f)
{
    coletor::AcoesPainelColetor a;
    a.Carrega_ComboEquipe = [f] {
        Protecao p;
        p([f] { f->Carrega_ComboEquipe(); });
    };
    a.AtivarObjetos = [f](bool ativa) { f->AtivarObjetos(ativa); };
    a.GeraeImpOS = [f] {
        // The mode is read when the action runs, not when the set is built. On-line sending turns
        // vModoColetor off, and both flags are cleared before the run so the value returned is not
        // left over from an earlier one.
        f->vModoOnline = estado().Coletor.EnvioOnLine;
        if (f->vModoOnline)
            f->vModoColetor = false;
        f->vArquivoGerado = false;
        f->vInterrompeEnvio = false;
        f->GeraeImpOS(false);
        return f->vInterrompeEnvio;
    };
    a.ClonaGrid = [f] { f->ClonaGrid(*f->modeloGrade, *f->GradeMonitOS_Clone); };
    a.ImprimeOuEnviaOS = &f->vModoImpressao;
    a.EnviaArquivoColetor = &f->vModoColetor;
    return a;
}

// Entry 0 is model row 2, the first below the heading and filter rows. The linhasDados test keeps
// linhaDados from being called on a model without data rows.
QVector<coletor::LinhaPainelColetor> linhasColetorPainel(const ModeloPainel &m)
{
    QVector<coletor::LinhaPainelColetor> l;
    for (int r = kPrimeiraLinha; r < m.rowCount() && m.linhasDados() > 0; ++r) {
        const LinhaPainel &d = m.linhaDados(r);
        l.push_back({m.celula(r, 0) == "x", estadoColetorPainel(d.estado), d.retornoColetor});
    }
    return l;
}

} // namespace

void FrmTelaMonitoramento::cmdColetor_Click() { coletor::cmdColetor_Click(this, acoesColetorPainel(this), vReavisoDebitos); }

void FrmTelaMonitoramento::CmdGeraArquivoColetor_Click()
{
    // Must come before the call, which is handed estado().Coletor with these options in it.
    estado().Coletor.Reaviso = opcoesReaviso();
    coletor::CmdGeraArquivoColetor_Click(this, acoesColetorPainel(this), linhasColetorPainel(*modeloGrade),
                                         estado().Coletor);
}

void FrmTelaMonitoramento::CmdEnviaOSOnline_Click()
{
    estado().Coletor.Reaviso = opcoesReaviso();
    coletor::CmdEnviaOSOnline_Click(this, acoesColetorPainel(this), linhasColetorPainel(*modeloGrade),
                                    estado().Coletor);
}

} // namespace rq::painel
