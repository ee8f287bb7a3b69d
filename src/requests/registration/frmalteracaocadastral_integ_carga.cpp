// Reopening a saved registration-change request: the request row held from
// the load until the save, the consultation, the time-out, the reset or
// another load; every change row shown in its item's controls.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/avisos.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/carga.h"
#include "requests/misc/diversos.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/altcad_usuario.h"
#include "requests/registration/carga_altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace rq {

namespace {

const char *kTituloCargaAC = "Controle de Dados";

// Selects the first entry equal to the text and appends the text when there is none, so a saved
// value missing from the list is still shown. The entries are trimmed for the comparison but the
// text is not, so callers should pass it trimmed.
void escolheTextoAC(QComboBox *c, const QString &texto)
{
    int i = -1;
    for (int k = 0; k < c->count() && i < 0; ++k)
        if (c->itemText(k).trimmed() == texto)
            i = k;
    if (i < 0) {
        c->addItem(texto);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// Writes the boxes a saved request fills, by their names.
void escreveCaixas(FrmAlteracaoCadastral_Integ &j, const altcadinteg::TextosCaixas &textos)
{
    for (const auto &[nome, texto] : textos) {
        auto *caixa = j.findChild<QLineEdit *>(nome);
        // The names must match line edits of this window. A wrong name stops a debug build, while
        // a release build skips that box.
        Q_ASSERT(caixa);
        if (caixa)
            caixa->setText(texto);
    }
}

// The request's service place and header as saved.
void mostraCabecalhoSalvo(FrmAlteracaoCadastral_Integ &j, const db::Row &req)
{
    // Anything other than "S" shows as NÃO here, whereas the deferimento box below shows SIM for
    // anything other than "N".
    j.CmbOSConfirmada->setCurrentIndex(j.CmbOSConfirmada->findText(req.text("OSconfirmada") == "S" ? "SIM" : u("NÃO")));
    const altcadinteg::CabecalhoSalvo c = altcadinteg::LeCabecalhoSalvo(req, j.config.tipoRotaLeit);
    // The tick is set but not cleared here, so the reset before the load has to leave the box as
    // it should be for a request without a map.
    if (c.mapaCadastral)
        j.ChkMapaCadastral->setChecked(true);
    escreveCaixas(j, c.mapa);
    j.Busca_Logradouro(req.integer("end_servico"), 4);
    j.CmbDeferimento->setCurrentIndex(j.CmbDeferimento->findText(req.text("deferimento") == "N" ? u("NÃO") : "SIM"));
    escreveCaixas(j, c.textos);
}

// The charge, the budget and its slips as saved, and what may still change.
void mostraCobrancaSalva(FrmAlteracaoCadastral_Integ &j, const db::Row &req, const altcadinteg::RequerimentoSalvo &s)
{
    // Works in two stages: first the stored charge and budget go into the controls, then the
    // decisions of CobrancaDoSalvo overwrite or lock some of them. The second stage has to stay
    // last.
    const int situacao = j.vSituacaoAberta;
    j.vTipoRequerimentoAberto = req.integer("Tipo_requerimento");
    j.Define_TipoCobranca(2);
    const qint64 tipoCobranca = req.integer("Tipo_Cobranca");
    // Codes 0 to 3 have a text to select; with any other code the selection is left as it stands.
    if (tipoCobranca >= 0 && tipoCobranca <= 3)
        escolheTextoAC(j.CmbTipo_Cobranca, diversos::TextoCobranca(int(tipoCobranca)));

    const db::Dinheiro desconto = db::Dinheiro::deVariant(req.value("desconto"));
    if (desconto > db::Dinheiro())
        j.Txtdesconto->setText(diversos::FormataValor(desconto));
    j.TxtParcelas->setText(zeros(req.integer("parcelas"), 3));
    db::Dinheiro entrada, parcelada;
    // The list is emptied when the request has budget rows to replace its content; without rows it
    // is left alone.
    if (!s.orcamento.isEmpty())
        j.LstServicos_e_Materiais->clear();
    // Adds up the first instalment and the financed value over the rows, and rewrites both boxes
    // on each pass, so the last pass leaves the totals. Two rows with first instalments of 100.00
    // and 50.00 show 100.00, then 150.00.
    for (const db::Row &o : s.orcamento) {
        entrada += db::Dinheiro::deVariant(o.value("Valor_PrimeiraParc"));
        parcelada += db::Dinheiro::deVariant(o.value("valor_parcelado"));
        j.TxtValorEntrada->setText(diversos::FormataValor(entrada));
        j.TxtVr_parcelas->setText(diversos::FormataValor(parcelada));
        db::Dinheiro qtde = db::Dinheiro::deVariant(o.value("qtde"));
        j.AjustaExibe_Orcamento(u("Exibição"), qint16(o.integer("cod_servico_e_outros")), qtde,
                                db::Dinheiro::deVariant(o.value("valor")), true, db::Dinheiro());
    }

    // From here on the button updates the loaded request instead of inserting a new one, and the
    // type of change can no longer be switched.
    j.CmdDiversos->setEnabled(true);
    j.CmdDiversos->setText("A&tualizar");
    j.CmbTipo_Alteracao->setEnabled(false);
    // The first slip with a value gives the due date shown.
    if (s.vencimento)
        j.MskDt_venc->setText(s.vencimento->toString("dd/MM/yyyy"));
    // The situation and the saved rows decide together what may still be edited. An absent
    // optional value or an empty title below means that the control keeps what it already shows.
    const altcadinteg::CobrancaSalva c = altcadinteg::CobrancaDoSalvo(situacao, s);
    if (!c.localiza)
        j.CmdLocalizarUsuario->setEnabled(false);
    if (c.valorPago)
        j.vValorPago = *c.valorPago;
    if (!c.tituloPago.isEmpty())
        j.Frame_1->setTitle(c.tituloPago);
    // Replaces the financed total written by the budget loop, so it has to come after that loop.
    if (c.ultimaParcela)
        j.TxtVr_parcelas->setText(diversos::FormataValor(*c.ultimaParcela));
    if (c.avisoQuitacao)
        caixa::MsgBox(*c.avisoQuitacao, caixa::Exclamacao, "Controle de dados");
    j.vAlteraOrcamento = c.edicao.orcamento;
    j.vAlteraParcelas = c.edicao.parcelas;
    // Applied only while the box is enabled, so a box that was already locked is not opened again
    // by this flag.
    if (j.CmbOSConfirmada->isEnabled())
        j.CmbOSConfirmada->setEnabled(c.osConfirmadaLivre);
    // The general setting comes first and the item lock second; the other way round, the first
    // call could undo the lock.
    j.Habilita_Opcoes(0);
    if (c.travaItens)
        j.Habilita_Opcoes(2);
    // Has to follow the lines above that enable the update button, or a cancelled request could
    // still be updated.
    if (c.avisoCancelado) {
        caixa::MsgBox(*c.avisoCancelado, caixa::Informacao, kTituloCargaAC);
        j.CmdDiversos->setEnabled(false);
        j.cmdCancelar->setEnabled(false);
    }
}

} // namespace

// Having a reservation object is not enough: it must also still be active, since a hold can be
// lost while the object remains.
bool FrmAlteracaoCadastral_Integ::seguraRequerimento() const
{
    return reservaReq_ && reservaReq_->ativa();
}

// While a reservation object exists its own connection is used, so work done through it goes over
// the same connection as the hold; otherwise it falls back to the ordinary request connection.
db::Connection &FrmAlteracaoCadastral_Integ::conexaoDaCarga()
{
    return reservaReq_ ? reservaReq_->conexao() : ConexaoRequerimento();
}

// Confirms the hold and then drops it, after which conexaoDaCarga returns the ordinary connection.
// Without a hold the call does nothing.
void FrmAlteracaoCadastral_Integ::confirmaCarga()
{
    if (!reservaReq_)
        return;
    reservaReq_->confirma();
    reservaReq_.reset();
}

void FrmAlteracaoCadastral_Integ::avisaPerda(const QString &motivo)
{
    // The number is built now and captured by value, because the callback reloads the window and
    // the reload replaces the members it comes from. The callback writes it to the box first,
    // since Ve_se_existe reads the request number from there.
    const QString texto = ligacao::NumeroMostrado(vNumRequerimento, vRefRequerimento.trimmed());
    AvisaReservaPerdida(motivo, [this, texto] {
        Txtnum_Requerimento->setText(texto);
        Ve_se_existe();
    }, kTituloCargaAC);
}

// Loads the request whose number is on screen. It resets the window, takes the hold, checks the
// type and its family, moves the hold into the window and then shows the request. A refusal before
// that move drops the new hold on return.
void FrmAlteracaoCadastral_Integ::Ve_se_existe()
{
    // Read before the reset, which may clear the box.
    const QString texto = Txtnum_Requerimento->text();
    Limpar_Variaveis(0);
    Frame_1->setTitle({});
    vValorPago = {};
    Estado &e = estado();
    // The hand-over lists of another request must not reach this one.
    e.vArrayPrazoCorte.clear();
    e.vArrayInscricaoAltCad.clear();
    e.vArrayConsumoFixo = {};

    Protecao p;
    bool falhou = false;
    altcad::RequerimentoSeguro seguro = altcad::SeguraMostrado(p, texto, falhou);
    if (!seguro.reserva) {
        // Without a reservation there is nothing to show; the further reset is made only when the
        // attempt is flagged as failed.
        if (falhou)
            Limpar_Variaveis(1);
        return;
    }
    // Owned locally until the request is accepted, so the early returns below release it without
    // touching reservaReq_.
    std::unique_ptr<db::Reserva> reserva = std::move(seguro.reserva);
    const db::Row &req = seguro.req;
    const db::Rows &tipo = seguro.tipo;
    const qint32 numero = seguro.numero;
    const QString ref = seguro.ref;
    const qint64 codTipo = req.integer("Tipo_requerimento");
    if (tipo.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(altcadinteg::TextoTipoNaoEncontrado(codTipo), caixa::Critico, kTituloCargaAC);
        return;
    }
    // No value means the family is accepted. A value refuses the request, and an empty text
    // refuses it without a message.
    if (const std::optional<QString> recusa = altcadinteg::RecusaDaFamilia(int(tipo.front().integer("tipo")))) {
        if (!recusa->isEmpty())
            caixa::MsgBox(*recusa, caixa::Critico, kTituloCargaAC);
        Limpar_Variaveis(1);
        return;
    }
    // A hold found lost is told at once, with the request shown as stored
    // now (taken again when free).
    reserva->aoPerder([this](const QString &motivo) {
        // During a save this callback stays quiet, so the window is not reloaded in the middle of
        // the save.
        if (!salvando_)
            avisaPerda(motivo);
    });
    // The hold and these three members must be in place before mostraRequerimento, which reads the
    // number, reference and situation from them.
    reservaReq_ = std::move(reserva);
    vNumRequerimento = numero;
    vRefRequerimento = ref;
    vSituacaoAberta = int(req.integer("Situacao"));
    mostrandoSalvo_ = true;
    bool mostrado = false;
    {
        // The guard clears the flag when the block is left, on failure too, so it is already false
        // when the reset below runs.
        const auto fim = qScopeGuard([this] { mostrandoSalvo_ = false; });
        mostrado = p([&] { mostraRequerimento(req, tipo.front()); });
    }
    // A display that failed halfway is wiped, so no partly filled request is left on screen to be
    // saved.
    if (!mostrado) {
        Limpar_Variaveis(1);
        return;
    }
}

// Shows the request in layers: header and requester, the customer's present data, the saved
// changes, and finally the charge with its locks. It has no error handling of its own; the
// caller's Protecao deals with a failure.
void FrmAlteracaoCadastral_Integ::mostraRequerimento(const db::Row &req, const db::Row &tipo)
{
    const qint32 n = vNumRequerimento;
    const QString r = vRefRequerimento;
    const int situacao = vSituacaoAberta;
    const qint64 cod = req.integer("Cod_ligacao");
    // The saved rows are read before the first control is written, so a failure in this read
    // leaves the controls as the reset left them.
    const altcadinteg::RequerimentoSalvo salvo =
        altcadinteg::LeRequerimentoSalvo(ConexaoRequerimento(), ConexaoContas(), n, r);

    Liga_Desliga_Relogio(true, false);
    vRelogioArmado = true;
    TxtCod_Ligacao->setText(zeros(cod, 5));

    // The active-debt lookup runs only when no slip is open; with open slips divida is false
    // without a query.
    const bool divida = salvo.guiasAbertas == 0 && Verifica_InscricaoDividaAtiva(1, false, n, r);
    TxtSituacao->setText(diversos::TextoSituacao(situacao, salvo.guiasAbertas, divida).value_or(QString()));
    escolheTextoAC(CmbTipo_Alteracao, tipo.text("Descricao").trimmed());

    Busca_Logradouro(req.integer("end_requerente"), 1);
    escreveCaixas(*this, altcadinteg::RequerenteSalvo(req));
    const QString livre = diversos::EnderecoLivreGravado(ConexaoContas(), n, r, 2);
    // A free-form address takes the place of the three ordinary address controls. Both directions
    // are set, so a request without one brings the ordinary controls back after a request that had
    // one.
    const bool temLivre = !livre.isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente})
        w->setVisible(!temLivre);
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->setVisible(temLivre);
    txtArray_EndRequerente->setText(livre);
    if (temLivre)
        lstEndRequerente_Personalizado->addItems(LinhasEnderecoPersonalizado(Le_EnderecoPersonalizado(livre)));

    // The present data and the grid come before the change rows, so that the saved changes are
    // what remains where both write to the same control.
    Busca_DadosUsuario();
    if (!TxtCod_Ligacao->text().isEmpty() && tabela->isTabVisible(4)) {
        MontaGrid_Recad();
        PreencheGrid_Recad();
    }

    for (const db::Row &l : salvo.alteracoes)
        mostraAlteracao(int(l.integer("tipo_altCad")), l.value("alteracao"), cod);

    // These come last because the charge step locks options and buttons, and the steps above still
    // write to the controls.
    mostraCabecalhoSalvo(*this, req);
    mostraCobrancaSalva(*this, req, salvo);
}

namespace {

// Group k fills boxes 2k and 2k+1, so group 3 goes to boxes 6 and 7. The five groups need ten
// boxes in that order, and an empty group leaves its pair untouched.
void mostraEconomias(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    const QVector<QStringList> g = altcad::LeEconomias(v);
    const QVector<QLineEdit *> caixas = j.economiasVerif();
    for (int k = 0; k < 5; ++k)
        if (!g[k].isEmpty()) {
            caixas[2 * k]->setText(g[k][0]);
            caixas[2 * k + 1]->setText(g[k][1]);
        }
    j.ChkAlt_Economias->setChecked(true);
}

void mostraHidrometro(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    const QStringList h = altcad::LeHidrometro(v);
    j.TxtHidrometro->setText(h[0]);
    j.TxtDiametro_Hidr->setText(h[1]);
    j.ChkAlt_Hidrometro->setChecked(true);
    // When the configuration has meters, a registered meter locks the diameter, and an
    // unregistered one leaves the box as it was. Without that configuration the diameter is opened
    // for typing.
    if (j.config.existeHidrometro) {
        if (altcadinteg::HidrometroCadastrado(ConexaoContas(), j.TxtHidrometro->text()))
            j.TxtDiametro_Hidr->setEnabled(false);
    } else {
        j.TxtDiametro_Hidr->setEnabled(true);
    }
    if (j.config.hidrEconomias)
        j.ChkAlt_Economias->setChecked(true);
}

void mostraServicosAux(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    j.selecionaServicosAux(altcad::LeServicosAux(v));
    j.ChkAlt_ServicoAux->setChecked(true);
}

// Rebuilds the list from the stored pairs: the first part gives the term and the second the
// agreement code. The code is also kept as the entry's data, so it can be read without parsing the
// text.
void mostraConvenios(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    j.CmbAlt_Convenio->clear();
    // The agreement dialog finds these entries: the same builder as its own.
    for (const QStringList &c : altcad::LeConvenios(v))
        j.CmbAlt_Convenio->addItem(
            EntradaConvenio(PrazoEntradaConvenio(c[0]), ItemConvenio(Busca_NomeConvenio(c[1]), c[1].toLongLong())),
            c[1].toLongLong());
    if (j.CmbAlt_Convenio->count() > 0)
        j.CmbAlt_Convenio->setCurrentIndex(0);
    j.ChkAlt_Convenio->setChecked(true);
}

// The stored value has two forms, chosen by ParamControle148. When it is off, the value is a
// single text for one box; when it is on, it is a list that goes to the shared vArrayPrazoCorte,
// with a summary on screen.
void mostraPrazosCorte(FrmAlteracaoCadastral_Integ &j, const QString &v, qint64 codLigacao)
{
    j.ChkAlt_PrazoCorte->setChecked(true);
    if (!estado().ParamControle148) {
        j.MskAlt_PrazoCorte->setText(v.trimmed());
        return;
    }
    QVector<PrazoCorte> &lista = estado().vArrayPrazoCorte;
    lista.clear();
    const QVector<QStringList> prazos = altcad::LePrazosCorte(v);
    // Entries have five positions: the connection code, the first stored part, two blanks and the
    // second stored part. Code that reads the shared list depends on this order.
    for (const QStringList &b : prazos)
        lista.append({QString::number(codLigacao), b[0], QString(), QString(), b[1]});
    // The summary is worked out from the text already in the box, so that text must be there
    // beforehand. Without a result the box is not changed.
    if (const std::optional<QString> resumo = altcad::ResumoPrazosCorte(j.TxtPrazoCorte->text(), prazos))
        j.TxtPrazoCorte->setText(*resumo);
}

void mostraInscricoes(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    j.CmbAlt_InscricaoCad->clear();
    estado().vArrayInscricaoAltCad = altcad::LeInscricoes(v, j.config.tabelaLixo);
    // A value without '#' is a single registration and is shown as it is, trimmed. With '#', the
    // second field of each parsed entry is shown. The shared list is filled from the parser in
    // both cases.
    if (!v.contains('#'))
        j.CmbAlt_InscricaoCad->addItem(v.trimmed());
    else
        for (const QStringList &l : estado().vArrayInscricaoAltCad)
            j.CmbAlt_InscricaoCad->addItem(l[1]);
    if (j.CmbAlt_InscricaoCad->count() > 0)
        j.CmbAlt_InscricaoCad->setCurrentIndex(0);
    j.ChkAlt_InscricaoCad->setChecked(true);
}

void mostraDco(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    // The first three characters give the bank, whose mask gives the account length needed to
    // split the value. A value starting with 'C' skips that lookup, and a length of zero falls
    // back to 14.
    const int banco = int(fixo::ValorNumerico(v.left(3)));
    const int tamanho = v.startsWith('C') ? 0 : Busca_MascaraConta(banco);
    const altcad::DcoLido d = altcad::LeDco(v, tamanho > 0 ? tamanho : 14);
    j.ChkAlt_DCO->setChecked(true);
    if (d.cancelamento) {
        j.ChkCancela_DCO->setChecked(true);
        // The text is set before the search, so a reason missing from the list is still shown; a
        // listed one is then selected as well.
        j.cmbMotivoCancelamentoDCO->setEditText(d.motivo);
        const int i = j.cmbMotivoCancelamentoDCO->findText(d.motivo);
        if (i >= 0)
            j.cmbMotivoCancelamentoDCO->setCurrentIndex(i);
        // A cancellation carries no account to show, so the bank, the account and the registration
        // tick are left alone.
        return;
    }
    QStringList bancos;
    for (int k = 0; k < j.cmbBanco_Agencia->count(); ++k)
        bancos << j.cmbBanco_Agencia->itemText(k);
    j.cmbBanco_Agencia->setCurrentIndex(altcadinteg::LinhaBancoAgencia(bancos, d.banco, d.agencia));
    // The length used to split the account is kept in the window, with the same fallback of 14, so
    // that both agree.
    j.vTamanhoContaCorrente = qint16(tamanho > 0 ? tamanho : 14);
    j.txtContaCorrente->setText(d.conta);
    j.txtDvContaCorrente->setText(d.dv);
    j.ChkCad_DCO->setChecked(true);
}

void mostraConsumoFixo(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    const QStringList f = altcad::LeConsumoFixo(v);
    // An empty result means that no fixed consumption is stored: the item is unticked, and the
    // shared array stays as Ve_se_existe emptied it.
    if (f.isEmpty()) {
        j.ChkConsumoFixo->setChecked(false);
        j.txtConsumoFixo->clear();
        return;
    }
    j.ChkConsumoFixo->setChecked(true);
    j.txtConsumoFixo->setText(altcad::TextoConsumoFixo(v, j.Busca_DescricaoOcorrencia(int(fixo::ValorNumerico(f[5])))));
    // An update that leaves the item alone writes it again as stored.
    estado().vArrayConsumoFixo = {f[0], f[1], f[2], f[3], f[4], f[5]};
}

void mostraRecadastro(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    // An empty or one-character value holds no answers, and without the visible tab there is no
    // grid to fill.
    if (v.size() > 1 && j.tabela->isTabVisible(4))
        j.gradeRecad.MostraSalvos(altcad::LeRecadastro(v));
}

// The free-form counterpart of item 3: it hides the three controls that item 3 fills and shows the
// list instead. Both forms set the same tick.
void mostraEnderecoLivreCorr(FrmAlteracaoCadastral_Integ &j, const QString &v)
{
    for (QWidget *w : std::initializer_list<QWidget *>{j.CmbEnd_corr, j.MskNum_Corr, j.TxtCompl_Corr})
        w->hide();
    j.ChkAlt_EndCorr->setChecked(true);
    j.txtArray_EndCorresp->setText(v);
    j.lstEndCorresp_Personalizado->clear();
    j.lstEndCorresp_Personalizado->show();
    j.lstEndCorresp_Personalizado->addItems(LinhasEnderecoPersonalizado(Le_EnderecoPersonalizado(v)));
}

} // namespace

// Shows one stored change by its item code. Items whose controls are exactly a check box followed
// by a line edit are handled first and return, so they do not reach the switch; codes unknown to
// both are ignored.
void FrmAlteracaoCadastral_Integ::mostraAlteracao(int codigo, const QVariant &bruto, qint64 codLigacao)
{
    const QString v = bruto.toString();
    // An item of a tick and one text box, as the permission table lists it.
    const QList<QWidget *> ws = controlesItem_.value(codigo);
    if (ws.size() == 2)
        if (auto *caixa = qobject_cast<QCheckBox *>(ws[0]))
            if (auto *campo = qobject_cast<QLineEdit *>(ws[1])) {
                campo->setText(v.trimmed());
                caixa->setChecked(true);
                return;
            }
    switch (codigo) {
    case 2:
    case 3: {
        const altcad::EnderecoLido e = altcad::LeEndereco(v);
        // The second argument tells Busca_Logradouro which address to fill. This file passes 1 for
        // the requester, 2 and 3 for these two items, and 4 for the service place.
        Busca_Logradouro(e.rua, codigo == 2 ? 2 : 3);
        (codigo == 2 ? MskNum_imo : MskNum_Corr)->setText(e.numero);
        (codigo == 2 ? TxtCompl_imo : TxtCompl_Corr)->setText(e.complemento);
        (codigo == 2 ? ChkAlt_EndImo : ChkAlt_EndCorr)->setChecked(true);
        break;
    }
    case 5: mostraEconomias(*this, v); break;
    case 6: {
        const QStringList d = altcad::LeVencimento(v);
        MskVencimento_Dia->setText(d[0]);
        CmbVencimento_Ref->setCurrentIndex(CmbVencimento_Ref->findText(d[1]));
        ChkAlt_Vencimento->setChecked(true);
        break;
    }
    case 9: mostraHidrometro(*this, v); break;
    case 10:
        CmbServico->setCurrentIndex(CmbServico->findText(altcad::LeServico(v)));
        ChkAlt_Servico->setChecked(true);
        break;
    case 11: {
        // Compared as numbers, so a stored "2" finds an entry starting with "02". With no match
        // the index stays at -1 and nothing is selected, though the item is still ticked.
        int i = -1;
        for (int k = 0; k < Cmb_AltTipo_Cobranca->count() && i < 0; ++k)
            if (fixo::ValorNumerico(Cmb_AltTipo_Cobranca->itemText(k).left(2)) == fixo::ValorNumerico(v))
                i = k;
        Cmb_AltTipo_Cobranca->setCurrentIndex(i);
        ChkAlt_TipoCobranca->setChecked(true);
        break;
    }
    case 13:
        // Tested on the raw value because its string form is empty for null as well as for an
        // empty text. A null leaves the item unticked.
        if (!bruto.isNull())
            mostraServicosAux(*this, v);
        break;
    case 17: mostraConvenios(*this, v); break;
    case 18: mostraPrazosCorte(*this, v, codLigacao); break;
    case 19: {
        const QString t = altcad::LeTipoEntregaConta(v);
        // An empty text clears the selection directly, without searching the list for an empty
        // entry.
        CmbTipoEntregaConta->setCurrentIndex(t.isEmpty() ? -1 : CmbTipoEntregaConta->findText(t));
        ChkAlt_TipoEntregaConta->setChecked(true);
        break;
    }
    case 20: mostraInscricoes(*this, v); break;
    case 21: mostraEnderecoLivreCorr(*this, v); break;
    case 32: mostraDco(*this, v); break;
    case 33: mostraConsumoFixo(*this, v); break;
    case 39:
        if (config.tabelaLixo == 2) {
            CmbCobrarResiduo->setCurrentIndex(CmbCobrarResiduo->findText(v.trimmed()));
            ChkCobrarResiduo->setChecked(true);
        }
        break;
    case 40: mostraRecadastro(*this, v); break;
    case 41: {
        const QStringList l = altcad::LeLigacao(v);
        // Either part may be missing, and its control then keeps what it shows; the tick is set in
        // both cases.
        if (!l[0].isEmpty())
            CmbLigacao->setCurrentIndex(CmbLigacao->findText(l[0]));
        if (!l[1].isEmpty())
            MskDataExpiracao->setText(l[1]);
        ChkAlt_Ligacao->setChecked(true);
        break;
    }
    case 90:
        if (v.size() <= 1)
            break;
        // Cuts the value after each '}' and loads the pieces one by one. For "{a}{b}" the first
        // piece is positions 0 to 2 and the second 3 to 5; the next search finds nothing and ends
        // the loop. Text after the last '}' is ignored.
        for (qsizetype inicio = 0, fim = v.indexOf('}'); fim >= 0; inicio = fim + 1, fim = v.indexOf('}', inicio))
            CarregaDadoAdicional(v.mid(inicio, fim - inicio + 1));
        break;
    default: break;
    }
}

// Expects a single entry with its closing brace. Only the first parsed item is loaded, and an
// entry that yields none is skipped.
void FrmAlteracaoCadastral_Integ::CarregaDadoAdicional(const QString &entrada)
{
    const QVector<altcad::DadoAdicional> d = altcad::LeDadosAdicionais(entrada);
    if (!d.isEmpty())
        gradeDados.Carrega(d.front());
}

void FrmAlteracaoCadastral_Integ::Checa_Modificacoes(db::Connection &c)
{
    // The audit needs the row held since the load, so it must run before confirmaCarga drops the
    // reservation; without one nothing is audited.
    if (reservaReq_)
        altcadinteg::AuditaModificacoes(c, reservaReq_->linhas().front(), vNumRequerimento, vRefRequerimento,
                                        CmbTipo_Alteracao->currentText());
}

// Selects the rows that belong to the given codes and returns their names. It adds to the present
// selection and does not clear rows chosen earlier.
QStringList FrmAlteracaoCadastral_Integ::selecionaServicosAux(const QStringList &codigos)
{
    QStringList linhas, nomes;
    for (int l = 0; l < lstservico_aux->count(); ++l)
        linhas << lstservico_aux->item(l)->text();
    for (int l : altcadinteg::LinhasServicosAux(linhas, codigos)) {
        lstservico_aux->item(l)->setSelected(true);
        // The last five characters of a row are cut off to leave the name: "ABC 00012" has nine,
        // so the first four remain and trimming gives "ABC".
        nomes << linhas[l].left(linhas[l].size() - 5).trimmed();
    }
    // Removes the current row without touching the selection just made; NoUpdate is what keeps the
    // selected rows.
    lstservico_aux->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    return nomes;
}

} // namespace rq
