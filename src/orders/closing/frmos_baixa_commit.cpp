// The closing commit's window side: the boxes gathered into the closing's
// value, the checks and questions the routines of baixa_fechamento ask,
// their refusals shown, then the save (one transaction, see
// baixa::GravaFechamento) and the follow-ups (remote queue, transfer,
// printing) and the window's reset.
//
// Nothing is written before the transaction, so a refusal or an error leaves
// no row in either database. Questions that need nothing written (next
// inspection, each follow-up request) are asked before it begins; the
// cancellation question comes up inside it, and is asked after its
// rollback, the save done again with the answer. Inside a caller's
// transaction (the batch returns) the save's own is a savepoint and ends
// nothing of the caller's.

#include "orders/closing/baixa_commit.h"
#include "orders/closing/baixa_conclusao.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/returns/critica.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace rq {

namespace {

baixa::Digitado digitado(const QLineEdit *c) { return {TextoDigitado(c), c->text()}; }

void escreve(QLineEdit *c, const baixa::Digitado &d)
{
    if (c->text() != d.texto)
        c->setText(d.texto);
}

} // namespace

void FrmOS_Baixa::inserirRelatorioCritica(const QString &os, const QString &texto, int grupo, const QString &tipoReq)
{
    Protecao p;
    p([&] { retorno::inserirRelatorioCritica(*this, os, texto, grupo, tipoReq); });
}

void FrmOS_Baixa::recusaCommit(const QString &critica, const QString &texto, int aba, QWidget *foco, bool beep,
                               const QString &osCritica)
{
    baixa::Recusa r;
    r.critica = critica;
    r.texto = texto;
    r.aba = aba;
    r.beep = beep;
    r.osCritica = osCritica;
    mostraRecusa(r, foco);
}

void FrmOS_Baixa::mostraRecusa(const baixa::Recusa &r, QWidget *foco)
{
    if (r.beep)
        caixa::Beep();
    if (!r.critica.isEmpty() && modoRemoto()) {
        inserirRelatorioCritica(r.osCritica.isNull() ? MskNum_OS->text() : r.osCritica, r.critica, 99, " ");
        vErroBaixaRemota = true;
    } else if (!r.texto.isEmpty()) {
        caixa::MsgBox(r.texto, r.estilo, r.titulo);
    }
    if (r.erroRemoto)
        vErroBaixaRemota = true;
    if (r.fechaTab)
        Fecha_Tab();
    if (r.aba >= 0)
        Tabela->setCurrentIndex(r.aba);
    if (r.recomeca)
        MskNum_OS_GotFocus();
    if (!foco && !r.caixa.isEmpty())
        foco = findChild<QWidget *>(r.caixa);
    if (!foco)
        return;
    if (auto *l = qobject_cast<QLineEdit *>(foco); l && r.limpa)
        l->clear();
    foco->setFocus(Qt::OtherFocusReason);
}

baixa::Conversa FrmOS_Baixa::conversaCommit()
{
    return {[](const baixa::Pergunta &p) { return caixa::MsgBox(p.texto, caixa::SimNao, p.titulo) == caixa::Yes; },
            [](const baixa::Pergunta &p) { return caixa::InputBox(p.texto, p.titulo); },
            [this](const baixa::Recusa &r) { mostraRecusa(r); }};
}

void FrmOS_Baixa::cmdAtualizar_Click()
{
    Ampulheta ampulheta;
    vAvisoReligacao = false;
    const auto esquece = qScopeGuard([this] {
        vControle26Commit.reset();
        vInformaContasCommit.reset();
    });
    baixa::ApoioGravacao apoio{vTransacao, objectName(), [this](const QString &t) {
                                   inserirRelatorioCritica(MskNum_OS->text(), t, 99, " ");
                                   vErroBaixaRemota = true;
                               }, vCargaMapa};
    apoio.satelitesGravados = [this](const baixa::ResultadoSatelites &s) { mostraSatelitesGravados(s); };
    baixa::PassosFechamento p;
    p.confere = [this](baixa::Fechamento &f, baixa::Decisoes &d) { return validaCommit(f, d); };
    p.outrasAbas = [this](baixa::Fechamento &f) {
        f.satelites = colheSatelites();
        f.vistoria = colheVistoria();
        f.dadosHidrometro = colheDadosHidrometro();
    };
    p.mostra = [this](const baixa::Recusa &r) { mostraRecusa(r); };
    p.recarrega = [this] { Ve_se_existe(); };
    p.gravacao = [this](const baixa::ResultadoGravacao &r) {
        if (r.servicosGravados)
            LstServicos_e_Materiais->clearSelection();
        if (r.gravado)
            vInformaContasCommit = r.informaContas;
    };
    p.religacao = [this] { avisaReligacao(); };
    // Tab 0 and an empty window for the next order (the services tab is not
    // laid out on the way: nothing of it is shown).
    p.limpa = [this] {
        Tabela->setCurrentIndex(0);
        MskNum_OS_GotFocus();
    };
    p.imprime = [this](const QString &numero) { executaAcaoValor("FrmOS_Impressao", numero); };
    p.osRemota = vOSRemota;
    baixa::ConcluiFechamento(*estado().Conexao_Requerimento, *estado().Conexao_Contas, *this, conversaCommit(),
                             ganchosCommit, apoio, p);
}

// The closing as the boxes give it.
baixa::Fechamento FrmOS_Baixa::colheFechamento() const
{
    baixa::Fechamento f;
    f.numOS = vNumOS;
    f.textoOS = MskNum_OS->text();
    f.executada = CmbDeferimento->currentText().trimmed() != u("NÃO");
    f.observacao = digitado(TxtObservacao);
    if (Cmbimpedimentos->currentIndex() >= 0)
        f.impedimento = codigoItem(Cmbimpedimentos, Cmbimpedimentos->currentIndex(), 4);
    f.porEquipe = OptPorEquipe->isChecked();
    for (int i = 0; i < LstEquipeExec->count(); ++i)
        if (LstEquipeExec->item(i)->isSelected())
            f.equipe << codigoItem(LstEquipeExec->item(i));
    f.dataExecutado = digitado(MskData_OS_Executado);
    f.dataTermino = digitado(MskData_OS_Termino);
    f.horaInicio = digitado(mskHoraInicio);
    f.horaTermino = digitado(mskHoraTermino);
    if (CmbVeiculo->currentIndex() >= 0)
        f.veiculo = codigoItem(CmbVeiculo, CmbVeiculo->currentIndex());
    f.veiculoKm = digitado(MskVeiculoKm);
    f.lacreHD = digitado(TxtLacreHD);
    f.duracao = digitado(TxtDuracao);
    f.hidrometro = TxtNum_hidrometro->text();
    f.diametroHidr = txtdiametro_hidr->currentText();
    f.leitura = digitado(MskLeitura_hidrometro);
    f.leituraAnterior = digitado(MskLeitura_hidrometroAnt);
    f.comMestre = !oculto(CmdAddHidrom_Mestre);
    f.ligacaoMestre = digitado(mskCodLigacao_HidromMestre);
    f.comMapa = !oculto(Txtquadrante_zona);
    f.zona = Txtquadrante_zona->text();
    f.subQuadra = Txtsub_quadra->text();
    f.subLote = Txtsub_lote->text();
    f.subRota = digitado(Msksub_quadrante_rota);
    f.setor = digitado(Msksetor);
    f.quadra = digitado(Mskquadra);
    f.lote = digitado(Msklote);
    f.sequencia = digitado(MskSequencia);
    // From the map boxes just gathered, not read again.
    f.mapa = baixa::TextoMapaCadastral(vTipoRotaLeit, f.zona, f.subRota.digitado, f.setor.digitado,
                                       f.quadra.digitado, f.subQuadra, f.lote.digitado, f.subLote,
                                       f.sequencia.digitado);
    f.economias = {digitado(MskEconomia_domiciliar), digitado(MskTipo_Domiciliar), digitado(MskEconomia_Comercial),
                   digitado(MskTipo_Comercial),      digitado(MskEconomia_Industria), digitado(MskTipo_Industria),
                   digitado(MskEconomia_Publica),    digitado(MskTipo_Publica),     digitado(MskEconomia_Outros),
                   digitado(MskTipo_Outros)};
    for (int i = 0; i < LstOS_Classif->count(); ++i)
        if (LstOS_Classif->item(i)->isSelected())
            f.classificacoes << codigoItem(LstOS_Classif->item(i), 2);
    // A line's code from its item, whole; the text only shows it.
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i) {
        const QListWidgetItem *it = LstServicos_e_Materiais->item(i);
        baixa::LinhaServico l = baixa::LeLinhaServico(it->text());
        if (const QVariant codigo = it->data(Qt::UserRole); codigo.isValid())
            l.codigo = codigo.toLongLong();
        f.servicos << l;
    }
    f.altEconomias = ChkAlt_Economias->isChecked();
    f.economiasAlt = {digitado(MskEconomia_dom2), digitado(msktipo_dom), digitado(MskEconomia_com2), digitado(msktipo_com),
                      digitado(MskEconomia_ind2), digitado(msktipo_ind), digitado(MskEconomia_pub2), digitado(msktipo_pub),
                      digitado(MskEconomia_out2), digitado(msktipo_out)};
    f.altServico = ChkAlt_Servico->isChecked();
    f.servicoEscolhido = CmbServico->currentIndex() >= 0;
    f.altCobranca = ChkAlt_TipoCobranca->isChecked();
    f.cobrancaEscolhida = Cmb_AltTipo_Cobranca->currentIndex() >= 0;
    f.seguintesAtivos = lstTipo_RequerimentoOS->isEnabled();
    for (int i = 0; i < lstTipo_RequerimentoOS->count(); ++i) {
        const QListWidgetItem *it = lstTipo_RequerimentoOS->item(i);
        f.seguintes << baixa::LeSeguinte(it->text(), int(tipoSeguinte(it)));
    }
    if (const QListWidgetItem *marcada = lstTipo_RequerimentoOS->currentItem(); marcada && marcada->isSelected())
        f.seguinteMarcado = marcada->text();
    f.adicionais = colheDadosAdicionais();
    f.cargas = {vCargaFeita, &vCargaAltCad, &vCargaAdic07, &vCargaPedidoLigacao};
    return f;
}

// Steps 1 to 14: the checks; nothing is written. The hours and the boxes'
// column limits are checked on the boxes, the rest on the closing's value.
bool FrmOS_Baixa::validaCommit(baixa::Fechamento &f, baixa::Decisoes &d)
{
    if (const auto r = baixa::ConfereChave(vNumOS)) {
        mostraRecusa(*r);
        return false;
    }
    // The hours setting, and the dates' one when the reset after the closing
    // will look at it, in one round trip.
    const bool leDatas = !chkManterData->isChecked();
    const QStringList controles =
        LeControles(estado().Sistema_Requerimento, "CONTROLE", leDatas ? QList<int>{30, 26} : QList<int>{30});
    if (leDatas)
        vControle26Commit = controles.value(1);
    if (!Verifica_HorasOS(controles.value(0)))
        return false;
    // A typed value its column cannot hold is refused here, never by the database.
    QList<QLineEdit *> caixas{MskVeiculoKm, TxtLacreHD, TxtDuracao, MskLeitura_hidrometro, MskLeitura_hidrometroAnt,
                              TxtObservacao};
    for (QLineEdit *caixa : caixas + caixasNumericas_) {
        if (const QString recusa = recusaDaCaixa(caixa); !recusa.isEmpty()) {
            recusaCommit(recusa, recusa, 0, caixa, true);
            return false;
        }
    }
    if (!TextoDigitado(MskData_OS_Termino).trimmed().isEmpty() && CmbDeferimento->currentIndex() < 0 &&
        CmbDeferimento->count() > 0) {
        CmbDeferimento->setCurrentIndex(0);
        CmbDeferimento_Click();
    }
    f = colheFechamento();
    const std::optional<baixa::Recusa> r =
        baixa::ValidaFechamento(*estado().Conexao_Contas, *this, f, conversaCommit(), d);
    // The registration-change economies left empty show the "000" stored.
    const baixa::Economias &a = f.economiasAlt;
    for (const auto &[caixa, valor] : {std::pair{MskEconomia_dom2, &a.dom}, {msktipo_dom, &a.tipoDom},
                                       {MskEconomia_com2, &a.com}, {msktipo_com, &a.tipoCom},
                                       {MskEconomia_ind2, &a.ind}, {msktipo_ind, &a.tipoInd},
                                       {MskEconomia_pub2, &a.pub}, {msktipo_pub, &a.tipoPub},
                                       {MskEconomia_out2, &a.out}, {msktipo_out, &a.tipoOut}})
        escreve(caixa, *valor);
    if (r) {
        mostraRecusa(*r);
        return false;
    }
    // 14: the additional fields checked (and their question asked) before any row is held.
    if (vTemDadosAdicionais && !Confere_DadosAdicionais(f.adicionais))
        return false;
    return true;
}

QVariant FrmOS_Baixa::mapaDasCaixas() const
{
    return baixa::TextoMapaCadastral(vTipoRotaLeit, Txtquadrante_zona->text(), TextoDigitado(Msksub_quadrante_rota),
                                     TextoDigitado(Msksetor), TextoDigitado(Mskquadra), Txtsub_quadra->text(),
                                     TextoDigitado(Msklote), Txtsub_lote->text(), TextoDigitado(MskSequencia));
}

db::Rows FrmOS_Baixa::lidoComOS(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    return baixa::LidoComOS(*this, c, sql, binds);
}

} // namespace rq
