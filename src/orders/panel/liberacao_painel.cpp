// The panel's liberation of its grid rows and the collector work list.

#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estados.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QComboBox>

namespace rq::painel {

namespace {

const char *const kTituloLib = "Controle de Dados";

// The code is the number in the first two characters of the trimmed item text: an item "07 - X"
// gives 7. Text that does not begin with a number gives 0, and no selection gives an empty list.
QList<int> codigosSelecionadosLib(const QListWidget *lista)
{
    QList<int> l;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->isSelected())
            l << lista->item(i)->text().trimmed().left(2).toInt();
    return l;
}

} // namespace

// Copies the choices on screen and the settings for row `r` without touching the database. The
// request row, the numbering fields and the results keep their defaults here; Libera_NumeraOS adds
// `lidos` and `situacaoVista` before the context is used.
ContextoLiberacao FrmTelaMonitoramento::contextoLiberacao(int r) const
{
    ContextoLiberacao ctx;
    ctx.textoLinhaGrade = modeloGrade->celula(r, 6);
    ctx.gruposImpressao = codigosSelecionadosLib(LstOrigem_OS);
    ctx.subgruposImpressao = codigosSelecionadosLib(LstSubOrigem_OS);
    ctx.porGrupoBairro = ChkPorGrupoBairro->isChecked();
    // With nothing chosen in the combo the text is empty and the code becomes 0.
    ctx.grupoBairro = CmbGrupoOSBairro->currentText().left(2).toInt();
    ctx.vOS_divide_natureza = cfg.vOS_divide_natureza;
    ctx.vVistoriaPorGrupo = cfg.vVistoriaPorGrupo;
    ctx.vEnviaSMS = vEnviaSMS;
    ctx.vEnviaEmail = vEnviaEmail;
    ctx.vDataRefAtual = cfg.vDataRefAtual;
    return ctx;
}

// Releases the request of the current row: reads its state, asks the clerk if an account is open,
// runs LiberaRequerimento and then updates the grid. The members are reset first, so after a
// return they tell the caller what happened: vFalhaProcesso true means a failure, while false with
// vNumeroOS still 0 means nothing was released, for instance because the clerk declined.
void FrmTelaMonitoramento::Libera_NumeraOS()
{
    vNumRequerimentoFmt.clear();
    vNumeroOS = 0;
    vDigitoOS = 0;
    vFalhaProcesso = false;
    vContaAberta = false;
    const int r = linhaAtual();
    if (r < kPrimeiraLinha || r >= modeloGrade->rowCount() || modeloGrade->linhasDados() == 0)
        return;
    const ChaveRequerimento k = ChaveRequerimento::deColuna(modeloGrade->celula(r, 11));
    db::Connection &cr = *estado().Conexao_Requerimento;
    Protecao p;

    // Only the two waiting states are read again from the database. For the others `situacaoVista`
    // stays empty, so no earlier state is handed on for comparison.
    const EstadoLinha e = modeloGrade->linhaDados(r).estado;
    std::optional<int> situacaoVista;
    if (e == EstadoLinha::AguardandoGeracaoOS || e == EstadoLinha::AguardandoPagto) {
        SituacaoLiberacao lido;
        if (!p([&] { lido = LeSituacaoLiberacao(cr, k.num, k.ref); })) {
            vFalhaProcesso = true;
            return;
        }
        vContaAberta = lido.contaAberta;
        // A request that is not found ends quietly: vFalhaProcesso stays false and
        // vNumRequerimentoFmt stays empty.
        if (!lido.encontrado)
            return;
        situacaoVista = lido.situacao;
        // Both conditions are needed to skip the question: situacao 1 and an observation that
        // begins with this text. With the same text at situacao 2 and an open account, the clerk
        // is still asked. vContaAberta keeps what was read either way.
        const bool liberadaAMao = lido.situacao == 1 && lido.observacao.startsWith(u("* Liberação da OS"));
        if (!liberadaAMao && vContaAberta &&
            caixa::MsgBox(u("Atenção!!!\r\nExiste(m) conta(s) em aberto para este requerimento. Deseja prosseguir "
                            "com a liberação da OS?"),
                          caixa::SimNao, kTituloLib) != caixa::Yes)
            return;
    }
    // Column 5 is filled further down after a successful release, so a second call on the same row
    // stops here instead of creating another order.
    if (!modeloGrade->celula(r, 5).trimmed().isEmpty()) {
        caixa::MsgBox(u("Ordem de serviço já liberada.Verifique!"), caixa::Informacao, kTituloLib);
        return;
    }
    vNumRequerimentoFmt = k.formatado();

    ContextoLiberacao ctx = contextoLiberacao(r);
    ctx.lidos = lidosLote_;
    ctx.situacaoVista = situacaoVista;
    FimLiberacao fim = FimLiberacao::Falha;
    QString mudou;
    // A failure rolls the transaction back before the translator asks.
    const bool ok = p([&] {
        fim = db::repeteImpasse([&] {
            // The step can run more than once, so each attempt starts with an empty list;
            // otherwise messages of an abandoned attempt would be shown along with those of the
            // next.
            ctx.avisos.clear();
            try {
                return LiberaRequerimento(cr, ctx, k.num, k.ref, relogio(), vConfirmaOS, &memoriaNumeracao_);
            } catch (const estados::EstadoMudou &e) {
                // Caught inside the repeated step, so it ends the repetition and does not reach
                // `p` as an error. Only the text is kept; its box opens after the database work
                // has ended.
                mudou = e.texto();
                return FimLiberacao::Falha;
            }
        });
    });
    // Comes before the outcome is judged, so messages gathered by a failed attempt still reach the
    // clerk.
    MostraAvisosLiberacao(ctx);
    if (!mudou.isEmpty())
        caixa::MsgBox(mudou, caixa::Exclamacao, kTituloLib);
    if (!ok || !mudou.isEmpty()) {
        vFalhaProcesso = true;
        return;
    }
    switch (fim) {
    case FimLiberacao::Liberada:
        break;
    case FimLiberacao::ForaAgenda:
        caixa::MsgBox(u("Atenção...! O(s) Requerimento(s) selecionado(s) não está(ão) no prazo para a impressão de "
                        "acordo com a data de agendamento da OS. Verifique...!"),
                      caixa::Exclamacao, kTituloLib);
        vFalhaProcesso = true;
        return;
    case FimLiberacao::SemContador:
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!"),
                      caixa::Critico, kTituloLib);
        vFalhaProcesso = true;
        return;
    case FimLiberacao::SemFechamento:
        AvisaSemFechamentoPainel();
        vFalhaProcesso = true;
        return;
    case FimLiberacao::Falha:
        vFalhaProcesso = true;
        return;
    // These outcomes release nothing but are not failures: the row stays as it was and
    // vFalhaProcesso stays false.
    case FimLiberacao::SemOS:
    case FimLiberacao::OSAberta:
    case FimLiberacao::NaoEncontrado:
        return;
    }

    // Not reset on entry, so it gathers the orders of successive calls, parted by a carriage
    // return: "A" followed by "B" becomes "A\rB".
    vOSGeradas += (vOSGeradas.trimmed().isEmpty() ? QString() : QString(QChar(13))) + ctx.vOSGeradas;
    vNumeroOS = ctx.vNumeroOS;
    vAnoDaOS = ctx.vAnoDaOS;
    vDigitoOS = ctx.vDigitoOS;
    // Must precede PreencheTemporario below, which takes the order number from this cell.
    modeloGrade->defineCelula(r, 5, TextoNumOS(vNumeroOS, vAnoDaOS, vDigitoOS));
    modeloGrade->linhaDados(r).estado = EstadoLinha::Liberada;
    modeloGrade->avisaLinha(r);
    const int aguardando = contadores.qtd[int(EstadoLinha::AguardandoGeracaoOS)];
    lblAguardandoGeracaoOS->setText(u("Aguardando geração da OS: ") +
                                    (aguardando == 1 ? QString("-") : QString::number(aguardando)));
    lblOSliberadas->setText("OS liberadas: " + QString::number(contadores.qtd[int(EstadoLinha::Liberada)] + 1));

    // The collector mode ends here, so vImprimeAposGerar has no effect while it is on.
    if (vModoColetor) {
        PreencheTemporario();
        return;
    }
    if (vImprimeAposGerar) {
        const QString pedido = k.paraImpressao();
        // Inside a print, this one waits until that print is done: both
        // use the one work table.
        if (profundidadeImpressao_ > 0)
            impressoesPendentes_ << pedido;
        else
            Imprime_UmaOS(pedido, false, 0, 0);
    }
}

// Blanks column 1 of the current row and then releases it. Libera_NumeraOS is called even when the
// row is out of range; it repeats the range check and then only resets its members.
void FrmTelaMonitoramento::CriarNova_OS()
{
    const int r = linhaAtual();
    if (r >= kPrimeiraLinha && r < modeloGrade->rowCount()) {
        defineAtual(r, 1);
        modeloGrade->defineCelula(r, 1, QString());
    }
    Libera_NumeraOS();
}

void FrmTelaMonitoramento::Limpa_TabelaTemporaria()
{
    painel::Limpa_TabelaTemporaria(*estado().Conexao_Requerimento, vTabelaTemporaria);
}

// Works on the current row alone, so the caller must have made the wanted row current and its
// column 5 must already hold the order number.
void FrmTelaMonitoramento::PreencheTemporario()
{
    const int r = linhaAtual();
    defineAtual(r, 5);
    painel::PreencheTemporario(*estado().Conexao_Requerimento, vTabelaTemporaria, modeloGrade->celula(r, 5),
                               vQtdeOSArquivo);
}

// Looks only at rows marked "x" that have an order number. The flag is set and never cleared here,
// and the current cell moves along with the scan, ending on the last row.
void FrmTelaMonitoramento::Marca_OSOnline()
{
    db::Connection &cr = *estado().Conexao_Requerimento;
    for (int r = kPrimeiraLinha; r < modeloGrade->rowCount() && modeloGrade->linhasDados() > 0; ++r) {
        defineAtual(r, 0);
        const QString os = modeloGrade->celula(r, 5);
        if (modeloGrade->celula(r, 0) != "x" || os.trimmed().isEmpty())
            continue;
        if (OSEnviadaOnLine(cr, os)) {
            modeloGrade->linhaDados(r).retornoColetor = true;
            modeloGrade->avisaLinha(r);
        }
    }
}

} // namespace rq::painel
