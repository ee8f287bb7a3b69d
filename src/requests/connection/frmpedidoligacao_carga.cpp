// Loading a saved connection request onto the window (Ve_se_existe): the
// rows are read first (carga_pedido), then held for the update, then
// copied into the controls.

#include "requests/connection/frmpedidoligacao.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/consultas.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/erro.h"
#include "platform/db/reserva.h"
#include "requests/connection/carga_pedido.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/connection/pedidoligacao_cliente.h"
#include "search/frmlocalizar_requerente.h"
#include "search/retorno_requerimento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

namespace {

// Finds the request behind a typed order number, holds its two rows, fills the window from them
// and lets the request's situation decide what may still be changed. Ve_se_existe is the entry,
// reached from the search window's callback and from Recarrega; it passes what it read to
// mostraPedido, which finishes in aplicaEstado, and the map is placed last. The holds, the copies
// of the loaded rows and the vAltera flags stay in members, where AtualizaSalvo picks them up.
QString aparadoCg(const db::Row &r, const char *coluna) { return r.text(coluna).trimmed(); }

// "##,###,##0.00" of a positive measure; empty otherwise.
QString medidaCg(const db::Row &r, const char *coluna)
{
    const db::Dinheiro v = db::Dinheiro::deVariant(r.value(coluna));
    return v > db::Dinheiro() ? FormataNumero(v, 2, true) : QString();
}

// A date after the server's zero date as "ddMMyyyy" digits; empty otherwise.
QString dataCg(const db::Row &r, const char *coluna)
{
    const QDateTime d = ParaDataHora(r.value(coluna));
    // The limit itself is excluded: 1 January 1900 gives an empty text, while 2 January 1900 gives
    // "02011900".
    return d.isValid() && d.date() > QDate(1900, 1, 1) ? d.date().toString("ddMMyyyy") : QString();
}

// Shows a stored text even when the list does not offer it: an editable box takes it as typed
// text, a fixed one gets it as a new last item. That item stays in the list after the load.
void escolheTextoCg(QComboBox *c, const QString &texto)
{
    const int i = c->findText(texto);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(texto);
    else {
        c->addItem(texto);
        c->setCurrentIndex(c->count() - 1);
    }
}

// The first item whose last two characters have the value; none otherwise.
void escolheCodigoCg(QComboBox *c, qint64 codigo)
{
    // Codes are compared as numbers, so an item ending in "07" matches a stored 7. With two
    // characters read, a code of 100 or more finds nothing, and the -1 left here then clears the
    // selection.
    int escolhido = -1;
    for (int i = 0; i < c->count() && escolhido < 0; ++i)
        if (fixo::ValorNumerico(c->itemText(i).right(2).trimmed()) == codigo)
            escolhido = i;
    c->setCurrentIndex(escolhido);
}

} // namespace

// Loads the order whose number is in Txtnum_pedido. A failed read clears the window, an order
// without its request gives a message, and an unknown order shows nothing but still positions the
// map.
void FrmPedidoLigacao::Ve_se_existe()
{
    vCarregando = true;
    // The destructor drops vCarregando on every way out, including the early returns below, so the
    // flag cannot stay set after a load.
    struct Fim {
        FrmPedidoLigacao *j;
        ~Fim() { j->vCarregando = false; }
    } fim{this};
    // The order number is read from its box after this call, so this form of the clearing has to
    // leave the number standing. Recarrega, which uses the form with 1, saves the number and puts
    // it back.
    Limpar_Variaveis(0, 0);
    carregadoReq_.reset();
    carregadoPed_.reset();
    Frame_1->setTitle({});
    vValorPago = 0;
    Habilita_Opcoes(0);

    const QString pedido = Txtnum_pedido->text().trimmed();
    // The number is cut by position: "0001234.2024-5" gives order 1234 from the first seven
    // characters and year 2024 from the four after the point. The final digit is not used in the
    // search.
    const qint64 numPedido = fixo::ValorNumerico(pedido.left(7)), anoPedido = fixo::ValorNumerico(pedido.mid(8, 4));
    std::optional<ligacao::PedidoLido> lido;
    bool semRequerimento = false;
    Protecao p;
    // Two outcomes are kept apart: leu is false when the database work failed, while lido stays
    // empty when the work succeeded but there was no order to show.
    const bool leu = p([&] {
        const auto k = ligacao::RequerimentoDoPedido(ConexaoRequerimento(), numPedido, anoPedido);
        if (!k)
            return;
        // Held from here until the update, a consultation, the time-out or a
        // clearing. The rows are read once both holds are taken: a save
        // another workstation made while this one waited for them is shown.
        const db::Binds chave{k->first, k->second};
        // Both holds live in local pointers until the rows have been read and checked. An
        // exception or an early return destroys them here, so the members do not end up with a
        // hold on an order that was not shown.
        auto rsReq = std::make_unique<db::Reserva>(ConexaoRequerimento());
        rsReq->segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", chave, {}, true);
        auto rsPed = std::make_unique<db::Reserva>(ConexaoRequerimento());
        rsPed->segura("Pedido_ligacao", "num_requerimento = ? AND data_ref_requerimento = ?", chave, {}, true);
        lido = ligacao::LePedidoSalvo(ConexaoRequerimento(), numPedido, anoPedido, controle.tabelaLixo,
                                      controle.utilizaTabAdicional == 7, semRequerimento);
        // The order given to another request meanwhile: not the one held.
        if (lido && (lido->pedido.integer("num_requerimento") != k->first ||
                     lido->pedido.text("data_ref_requerimento").trimmed() != k->second))
            lido.reset();
        if (!lido)
            return;
        // A hold lost: the request is shown again as stored now.
        for (db::Reserva *r : {rsReq.get(), rsPed.get()})
            r->aoPerder([this](const QString &motivo) {
                AvisaReservaPerdida(motivo, [this] { Recarrega(); }, "Controle de Dados");
            });
        rsRequerimento = std::move(rsReq);
        rsPedido_ligacao = std::move(rsPed);
    });
    // Members may still carry data of a half-finished load, so the window is cleared and the map
    // is left alone.
    if (!leu) {
        Limpar_Variaveis(1, 0);
        return;
    }
    // The order exists but its request row does not. Neither hold is kept, so AtualizaSalvo would
    // answer that the order was not found.
    if (semRequerimento) {
        caixa::MsgBox(u("Erro de procura na tab. requerimento. Verifique...!"), caixa::Critico, "Controle de Dados");
        TxtNome_requerente->setFocus();
        rsRequerimento.reset();
        rsPedido_ligacao.reset();
        return;
    }
    if (lido)
        mostraPedido(*lido);
    posicionaMapaCarga();
}

// Shows the same order again as it is stored now, after a lost hold or after a save refused
// because the row had changed. The number is taken first because the clearing would otherwise
// leave nothing to search for; edits not yet saved are discarded.
void FrmPedidoLigacao::Recarrega()
{
    const QString numero = Txtnum_pedido->text();
    Limpar_Variaveis(1, 0);
    Txtnum_pedido->setText(numero);
    Ve_se_existe();
}

// Copies the rows into the controls, relying on the clearing done by Ve_se_existe: many fields are
// written only when the stored value is usable and otherwise keep their cleared state. A field
// added here without such a test must cope with null and zero itself.
void FrmPedidoLigacao::mostraPedido(const ligacao::PedidoLido &l)
{
    const db::Row &q = l.requerimento, &o = l.pedido;
    // The rows are kept as loaded, next to the controls the clerk will edit. AtualizaSalvo passes
    // both to the update, and a db::Desatualizado from there leads to Recarrega.
    carregadoReq_ = q;
    carregadoPed_ = o;
    // This number and the reference date form the key that aplicaEstado, the save and the map use
    // from here on, so they are set before the controls.
    vNum_Requerimento = qint32(q.integer("num_requerimento"));
    vData_ref_Requerimento = q.text("data_ref_requerimento").trimmed();
    vNum_Pedido = qint32(o.integer("num_pedido"));
    vSituacaoCarregada = int(q.integer("situacao"));
    Liga_Desliga_Relogio(true, true);
    vRelogioAtivo = true;

    // Requester.
    TxtNome_requerente->setText(aparadoCg(q, "nome_requerente"));
    // The second argument picks the address to fill: 1 requester, 2 service, 3 right-hand side, 4
    // left-hand side and 5 correspondence.
    Busca_Logradouro(q.integer("end_requerente"), 1);
    if (q.integer("end_num_requerente") > 0)
        MskEnd_num_requerente->setText(QString::number(q.integer("end_num_requerente")));
    Txtend_compl_requerente->setText(aparadoCg(q, "end_compl_requerente"));
    // Builds a free-form address from its row. The type passed in tells the two uses apart: 2 for
    // the requester, 0 for correspondence.
    auto personalizado = [](const db::Row &e, int tipoReg) {
        EnderecoPersonalizado a;
        a.tipo = e.text("Tipo");
        a.logradouro = e.text("Logradouro");
        a.numero = QString::number(e.integer("Numero"));
        a.bairro = e.text("Bairro");
        a.municipio = e.text("Municipio");
        a.uf = e.text("UF");
        a.complemento = e.text("complemento").trimmed();
        a.cep = e.text("Cep");
        a.tipoEndereco = QString::number(tipoReg);
        return a;
    };
    // A free-form address takes the place of the street controls, which are hidden, and is shown
    // as lines in a list. The same address is also kept as one composed text in
    // txtArray_EndRequerente.
    if (l.endRequerente) {
        const EnderecoPersonalizado a = personalizado(*l.endRequerente, 2);
        for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, Txtend_compl_requerente,
                                                           MskEnd_num_requerente, Label_7})
            w->hide();
        lstEndRequerente_Personalizado->clear();
        lstEndRequerente_Personalizado->addItems(LinhasEnderecoPersonalizado(a));
        lstEndRequerente_Personalizado->show();
        txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(a));
    }

    // Table A: customer, owner, service address.
    const std::pair<QLineEdit *, QString> textos[] = {
        {TxtNome_Usuario, aparadoCg(o, "nome_usuario")},
        {TxtDoc_RG, aparadoCg(q, "doc_Rg")},
        {txtEmail, aparadoCg(q, "Email")},
        {txtEmailRequerente, aparadoCg(q, "EmailRequerente")},
        {TxtNome_Proprietario, aparadoCg(o, "nome_proprietario")},
        {TxtDoc_RG_prop, aparadoCg(q, "doc_rg_prop")},
        {txtEmail_prop, aparadoCg(q, "Email_Prop")},
        {txtNomeMae, aparadoCg(o, "nome_mae")},
        {txtNomePai, aparadoCg(o, "nome_pai")},
        {txtNomeMaePropr, aparadoCg(o, "nome_mae_prop")},
        {txtNomePaiProp, aparadoCg(o, "nome_pai_prop")},
        {Txtdocumentos_apresentados, aparadoCg(q, "documentos_apresentados")},
    };
    for (const auto &[caixa, valor] : textos)
        caixa->setText(valor);
    // These boxes carry an input mask, so the stored value is stripped of its punctuation and
    // written through PoeDigitado with the box's own mask. All of them come from the request row,
    // none from the order.
    const std::pair<QLineEdit *, const char *> mascaradas[] = {
        {MskTelefone, "telefone"},
        {MskTelefoneCelular, "telefone_celular"},
        {MskTelefoneComercial, "Telefone_Comercial"},
        {MskDoc_CIC, "Doc_CIC"},
        {MskDoc_CNPJ, "Doc_CNPJ"},
        {mskCelRequerente, "telefone_celular_requerente"},
        {MskTelefone_prop, "telefone_prop"},
        {MskTelefoneCelular_prop, "telefone_celular_prop"},
        {MskTelefoneComercial_prop, "Telefone_Comercial_prop"},
        {MskDoc_CIC_prop, "doc_cic_prop"},
        {MskDoc_CNPJ_prop, "doc_cnpj_prop"},
    };
    for (const auto &[caixa, coluna] : mascaradas) {
        // An alphanumeric CNPJ keeps its letters.
        const QString v = aparadoCg(q, coluna);
        PoeDigitado(caixa, caixa->property("mascara").toString(),
                    caixa == MskDoc_CNPJ || caixa == MskDoc_CNPJ_prop ? Somente_LetrasDigitos(v) : Somente_Numeros(v));
    }
    Busca_Logradouro(q.integer("end_servico"), 2);
    // A zero number stands for none here and leaves the box as the clearing left it, instead of
    // showing "0".
    if (q.integer("end_num_servico") > 0)
        Mskend_num_servico->setText(QString::number(q.integer("end_num_servico")));
    Txtend_compl_servico->setText(aparadoCg(q, "end_compl_servico"));
    Busca_Logradouro(q.integer("end_servico_lado_direito"), 3);
    Busca_Logradouro(q.integer("end_servico_lado_esquerdo"), 4);

    if (l.endCorresp) {
        const EnderecoPersonalizado a = personalizado(*l.endCorresp, 0);
        for (QWidget *w : std::initializer_list<QWidget *>{TxtEnd_Compl_corr, Label_52, CmbEnd_Corr})
            w->hide();
        lstEndCorresp_Personalizado->clear();
        lstEndCorresp_Personalizado->addItems(LinhasEnderecoPersonalizado(a));
        lstEndCorresp_Personalizado->show();
        txtArray_EndCorresp->setText(Monta_EnderecoPersonalizado(a));
    }

    // Map code, by position.
    const QString mapa = q.text("mapa_cadastral").leftJustified(16, ' ');
    if (!mapa.left(2).trimmed().isEmpty()) {
        auto positivo = [](const QString &t) { return fixo::ValorNumerico(t.trimmed()) > 0; };
        Txtquadrante_zona->setText(mapa.left(2).trimmed());
        if (positivo(mapa.mid(2, 2)))
            Msksub_quadrante_rota->setText(mapa.mid(2, 2));
        // With map type 1 the last four characters are a sequence within the route, and positions
        // 4 to 11 are not shown at all.
        if (vTipoMapa.trimmed() == "1") {
            if (positivo(mapa.mid(12, 4)))
                MskSequencia->setText(mapa.mid(12, 4));
        } else {
            Msksetor->setText(mapa.mid(4, 2));
            Mskquadra->setText(mapa.mid(6, 2));
            if (!mapa.mid(8, 1).trimmed().isEmpty())
                Txtsub_quadra->setText(mapa.mid(8, 1));
            Msklote->setText(mapa.mid(9, 2));
            if (!mapa.mid(11, 1).trimmed().isEmpty())
                Txtsub_lote->setText(mapa.mid(11, 1));
            MskUnidade->setText(mapa.mid(12, 4));
        }
    }
    Txtobservacao->setText(aparadoCg(q, "Observacao"));

    // Table B: property and billing terms.
    const QString economias = o.text("economias").leftJustified(30, '0');
    QLineEdit *econ[] = {Mskeconomia_dom, Mskeconomia_com, Mskeconomia_ind, Mskeconomia_pub, Mskeconomia_out};
    QLineEdit *tipos[] = {MskTipo_Dom, MskTipo_Com, MskTipo_Ind, MskTipo_Pub, MskTipo_Out};
    for (int i = 0; i < 5; ++i) {
        const qint64 e = fixo::ValorNumerico(economias.mid(i * 6, 3)), t = fixo::ValorNumerico(economias.mid(i * 6 + 3, 3));
        if (e > 0)
            econ[i]->setText(QString::number(e));
        if (t > 0)
            tipos[i]->setText(QString::number(t));
    }
    const QString cobranca = fixo::Zeros(o.integer("Tipo_Cobranca"), 2);
    // Items are matched by their two-digit prefix, so a stored 3 looks for "03". Without a match
    // the current choice stays.
    for (int i = 0; i < CmbTipo_cobrancaCad->count() && i < 100; ++i)
        if (CmbTipo_cobrancaCad->itemText(i).left(2) == cobranca) {
            CmbTipo_cobrancaCad->setCurrentIndex(i);
            break;
        }
    txtsai_ordem_corte->setText(o.text("sai_ordem_corte"));
    txtsujeita_multa->setText(o.text("sujeita_multa"));
    TxtSujeita_ICMS->setText(o.text("sujeita_icms"));
    TxtSujeita_DivAtiva->setText(o.text("sujeita_divAtiva"));
    const QString vencimento = o.text("vencimento").trimmed();
    if (!vencimento.isEmpty()) {
        // The text holds the day in front and the reference month as its last character: "15+"
        // shows day 15 and "Mês Posterior".
        MskVencimento->setText(vencimento.left(2));
        const QString ref = vencimento.right(1);
        // -2 marks an unknown reference and leaves the box untouched. It has to differ from the -1
        // of findText, which is passed on and clears the selection.
        const int i = ref == "-" ? CmbVencimento_Ref->findText(u("Mês Anterior"))
                      : ref == "0" ? CmbVencimento_Ref->findText(u("Mês Corrente"))
                      : ref == "+" ? CmbVencimento_Ref->findText(u("Mês Posterior"))
                                   : -2;
        if (i > -2)
            CmbVencimento_Ref->setCurrentIndex(i);
    }
    const QString condominio = o.text("condominio").trimmed().right(1);
    // One stored digit feeds two boxes. A "4" gives index 1 here and sharing index 2 below, while
    // "0" and "3" set no sharing type. The empty test is needed because contains() is true for an
    // empty string.
    const int cond = condominio == "0" ? 0 : condominio == "3" ? 2 : QString("1245").contains(condominio) && !condominio.isEmpty() ? 1 : -1;
    if (cond >= 0) {
        cmbCondominio->setCurrentIndex(cond);
        const int rateio = condominio == "1" ? 0 : condominio == "2" ? 1 : condominio == "4" || condominio == "5" ? 2 : -1;
        if (rateio >= 0)
            cmbTipoRateio->setCurrentIndex(rateio);
    }

    // Macro meter.
    vCarregandoMacro = true;
    cmbLigacaoMacro->setCurrentIndex(cmbLigacaoMacro->findText(u("NÃO")));
    LstLigacoesMacro->clear();
    // A macro row marked as the request's own turns the box to "SIM", locks the list with its two
    // buttons and ends the loop; other rows are listed as linked connections.
    for (const ligacao::MacroLido &m : l.macros) {
        if (m.propria) {
            cmbLigacaoMacro->setCurrentIndex(cmbLigacaoMacro->findText("SIM"));
            for (QWidget *w : std::initializer_list<QWidget *>{LstLigacoesMacro, cmdAddRemoveMacros_0, cmdAddRemoveMacros_1})
                w->setEnabled(false);
            break;
        }
        LstLigacoesMacro->addItem(ligacao::LinhaMacro(m.codLigacao, m.dv, m.nome));
    }
    // Lowered once the box and the list are filled, so that changes made by the load can be told
    // from the clerk's.
    vCarregandoMacro = false;

    // Delivery and correspondence.
    static const char *entregas[] = {"Normal (na própria rota)", "Retida (em outra rota)", "via Correio", "via Internet"};
    const qint64 entrega = o.integer("TipoEntregaConta");
    // Null is tested apart from the range because 0 is a real choice, the normal delivery.
    if (!o.isNull("TipoEntregaConta") && entrega >= 0 && entrega <= 3)
        CmbTipoEntregaConta->setCurrentIndex(CmbTipoEntregaConta->findText(u(entregas[entrega])));
    Busca_Logradouro(o.integer("end_corr"), 5);
    if (o.integer("end_num_corr") > 0)
        MskEnd_Num_Corr->setText(QString::number(o.integer("end_num_corr")));
    TxtEnd_Compl_corr->setText(aparadoCg(o, "end_compl_corr"));
    txtobs_conta->setText(aparadoCg(o, "obs_conta"));
    txtobs_leitura->setText(aparadoCg(o, "obs_leitura"));
    const QString confirmada = q.text("OSconfirmada").trimmed();
    if (confirmada == "S")
        CmbOSConfirmada->setCurrentIndex(0);
    else if (confirmada == "Y")
        CmbOSConfirmada->setCurrentIndex(1);
    else if (confirmada == "N")
        CmbOSConfirmada->setCurrentIndex(Existe_TipoVistoria() ? 2 : 1);

    // Inscriptions.
    auto &ins = estado().vArrayInscricao;
    // Fills the array of inscriptions shared through estado(), one slot per row and no further
    // than its size. A row with a blank inscription keeps its slot but gets no item in the box, so
    // positions in the box and in the array can differ.
    if (!l.inscricoes.isEmpty()) {
        CmbInscricaoCad->clear();
        for (int i = 0; i < l.inscricoes.size() && i < ins.size(); ++i) {
            const ligacao::InscricaoLida &r = l.inscricoes[i];
            const QString inscricao = aparadoCg(r.linha, "InscricaoCad");
            if (!inscricao.isEmpty()) {
                CmbInscricaoCad->addItem(inscricao);
                CmbInscricaoCad->setCurrentIndex(CmbInscricaoCad->count() - 1);
            }
            // Each slot has eleven fields in fixed order: position, inscription, category, built
            // area and the seven property columns below.
            QStringList linha{QString::number(i), inscricao, aparadoCg(r.linha, "Categoria"),
                              FormataNumero(db::Dinheiro::deVariant(r.linha.value("Area_construida")), 2, false)};
            const char *colunas[] = {"Ocupacao", "Tipo_Pavimentacao", "Lixo", "Residuo_Saude", "Iluminacao_publ",
                                     "Pavimentacao", "Cobranca"};
            for (const char *c : colunas)
                linha << (r.imovel ? r.imovel->text(c).trimmed() : QString(" "));
            ins[i] = linha;
        }
    }

    // Agreements.
    for (const auto &[c, nome] : l.convenios)
        CmbConvenio->addItem(
            EntradaConvenio(ParaDataHora(c.value("Data_final")).date(), ItemConvenio(nome, c.integer("codConvenio"))));
    // Selects the first agreement just listed, or another item if the box already held entries.
    if (!l.convenios.isEmpty())
        CmbConvenio->setCurrentIndex(0);

    // Table C: request data.
    MskData_Requerimento->setText(ParaDataHora(q.value("data_requerimento")).date().toString("ddMMyyyy"));
    if (q.integer("Num_Protocolo") > 0)
        MskNum_Protocolo->setText(fixo::Zeros(q.integer("Num_Protocolo"), 6));
    if (o.integer("CadSetor") > 0)
        MskCadLote->setText(ligacao::TextoCadLote(o));
    const QString deferimento = q.text("deferimento").trimmed();
    if (deferimento == "S" || deferimento == "N")
        CmbDeferimento->setCurrentIndex(CmbDeferimento->findText(deferimento == "S" ? "SIM" : u("NÃO")));
    Mskdeferimento_data->setText(dataCg(q, "deferimento_data"));
    MskDataAgendamentoOS->setText(dataCg(q, "data_agendamentoOS"));
    // A value other than "S", a blank one included, is shown as "NÃO".
    CmbPossuiLigacao->setCurrentIndex(
        CmbPossuiLigacao->findText(q.text("possui_ligacao").trimmed() == "S" ? "SIM" : u("NÃO")));
    TxtCod_Ligacao->setText(fixo::Zeros(q.integer("Cod_ligacao"), 5));
    // The stored codes are compared with the last five characters of each list item, trimmed on
    // both sides. The first match is selected, and codes not in the list are passed over.
    if (!o.isNull("cod_servico_aux"))
        for (const QString &codigo : ligacao::CodigosServicoAux(o.text("cod_servico_aux")))
            for (int i = 0; i < lstservico_aux->count(); ++i)
                if (lstservico_aux->item(i)->text().right(5).trimmed() == codigo.trimmed()) {
                    lstservico_aux->item(i)->setSelected(true);
                    break;
                }
    // Takes away the current row without touching the selections just made; a plain setCurrentRow
    // could change them.
    lstservico_aux->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    TxtObservacaoReq->setText(aparadoCg(q, "observacaoReq"));
    TxtObsConta->setText(aparadoCg(q, "observacaoConta"));

    if (l.servicosLote) {
        const db::Row &s = *l.servicosLote;
        auto simNao = [&](QComboBox *c, const char *coluna) {
            // As with the connection question, whatever is not "S" counts as "Não".
            c->setCurrentIndex(c->findText(s.text(coluna).trimmed() == "S" ? "Sim" : u("Não")));
        };
        simNao(CmbPasseio, "Passeio");
        simNao(CmbColetaLixo, "ColetaLixo");
        simNao(CmbLimpezaPub, "LimpezaPub");
        simNao(CmbTerrenoBaldio, "TerrenoBaldio");
        TxtTestada->setText(FormataNumero(db::Dinheiro::deVariant(s.value("testada")), 2, true));
    }
    TxtExtensao_terreno->setText(medidaCg(o, "extensao_terreno"));
    Txtarea_construida->setText(medidaCg(o, "Area_construida"));
    if (o.integer("Reservatorio") > 0)
        Mskreservatorio->setText(fixo::Zeros(o.integer("Reservatorio"), 5));
    if (!aparadoCg(o, "Hidrometro").isEmpty())
        txtHidrometro->setText(aparadoCg(o, "Hidrometro"));

    // Table D: network and branch data.
    if (l.rede) {
        const db::Row &r = *l.rede;
        // Zero means no macro here and empties the box; other values are padded, so 7 shows as
        // "007".
        MskMacro->setText(r.integer("macro") == 0 ? QString() : fixo::Zeros(r.integer("macro"), 3));
        escolheTextoCg(CmbLado_Rede_Agua, ligacao::TextoLadoRede(aparadoCg(r, "lado_rede_agua")));
        escolheTextoCg(CmbLado_Rede_Esgoto, ligacao::TextoLadoRede(aparadoCg(r, "lado_rede_esgoto")));
        // Location and material lists end their items with the code, so they are matched by
        // number; the side, reference, condition and paving boxes are matched by the text made
        // from the stored value.
        escolheCodigoCg(CmbLoc_Rede_Agua, r.integer("Loc_Rede_Agua"));
        escolheCodigoCg(CmbLoc_Rede_Esgo, r.integer("Loc_Rede_Esgo"));
        escolheCodigoCg(CmbCod_RedeMat_agua, r.integer("Cod_RedeMat_Agua"));
        escolheCodigoCg(CmbCod_RedeMat_esgo, r.integer("Cod_RedeMat_Esgo"));
        escolheCodigoCg(CmbCod_RamalMat_agua, r.integer("Cod_RamalMat_Agua"));
        escolheCodigoCg(CmbCod_RamalMat_esgo, r.integer("Cod_RamalMat_Esgo"));
        escolheTextoCg(CmbLado_Ramal_Agua, ligacao::TextoLadoRamal(aparadoCg(r, "lado_ramal_agua")));
        escolheTextoCg(CmbLado_Ramal_Esgoto, ligacao::TextoLadoRamal(aparadoCg(r, "lado_ramal_esgoto")));
        escolheTextoCg(CmbRef_Ramal_Agua, ligacao::TextoReferenciaRamal(aparadoCg(r, "ref_ramal_agua")));
        escolheTextoCg(CmbRef_Ramal_Esgoto, ligacao::TextoReferenciaRamal(aparadoCg(r, "ref_ramal_esgoto")));
        const std::pair<QLineEdit *, const char *> medidas[] = {
            {TxtExtensao_Rede_Agua, "extensao_rede_agua"},       {TxtProfundidade_Rede_Agua, "profundidade_rede_agua"},
            {TxtDiametro_Rede_Agua, "Diametro_rede_agua"},       {TxtExtensao_Ramal_Agua, "extensao_ramal_agua"},
            {txtProfundidade_Ramal_Agua, "profundidade_ramal_agua"}, {TxtDiametro_Ramal_Agua, "Diametro_ramal_agua"},
            {TxtExtensao_Rede_Esgoto, "extensao_rede_esgoto"},   {TxtProfundidade_Rede_Esgoto, "profundidade_rede_esgoto"},
            {TxtDiametro_Rede_Esgoto, "Diametro_rede_esgoto"},   {TxtExtensao_Ramal_Esgoto, "extensao_ramal_esgoto"},
            {TxtProfundidade_Ramal_Esgoto, "profundidade_ramal_esgoto"},
            {TxtDiametro_Ramal_Esgoto, "Diametro_ramal_esgoto"},
        };
        // Measures that are zero or negative empty their box, so a load cannot tell a stored zero
        // from a value that was not filled in.
        for (const auto &[caixa, coluna] : medidas)
            caixa->setText(medidaCg(r, coluna));
        const std::pair<QComboBox *, const char *> conservacoes[] = {
            {CmbConservacao_rede_agua, "conservacao_rede_agua"},
            {CmbConservacao_ramal_agua, "conservacao_ramal_agua"},
            {CmbConservacao_rede_esgoto, "conservacao_rede_esgoto"},
            {CmbConservacao_ramal_esgoto, "conservacao_ramal_esgoto"},
        };
        for (const auto &[c, coluna] : conservacoes)
            escolheTextoCg(c, ligacao::TextoConservacao(r.integer(coluna)));
        const std::pair<QComboBox *, const char *> pavimentacoes[] = {
            {CmbPavimentacao_rede_agua, "pavimentacao_rede_agua"},
            {CmbPavimentacao_ramal_agua, "pavimentacao_ramal_agua"},
            {CmbPavimentacao_rede_esgoto, "pavimentacao_rede_esgoto"},
            {CmbPavimentacao_ramal_esgoto, "pavimentacao_ramal_esgoto"},
        };
        for (const auto &[c, coluna] : pavimentacoes)
            escolheTextoCg(c, ligacao::TextoPavimentacao(r.integer(coluna)));
    }

    // Charging terms.
    const qint64 tipoCobranca = q.integer("Tipo_Cobranca");
    // This is the request's charging type. The order has a column of the same name, which went to
    // CmbTipo_cobrancaCad above; the two must not be mixed.
    const QString textoCobranca = ligacao::TextoTipoCobranca(int(tipoCobranca));
    if (!q.isNull("Tipo_Cobranca") && !textoCobranca.isEmpty())
        escolheTextoCg(CmbTipo_cobranca, textoCobranca);
    const db::Dinheiro desconto = db::Dinheiro::deVariant(q.value("desconto"));
    if (desconto > db::Dinheiro())
        Txtdesconto->setText(FormataNumero(desconto, 2, false));
    TxtParcelas->setText(fixo::Zeros(q.integer("parcelas"), 3));

    // Budget lines and connection types.
    if (!l.orcamento.isEmpty()) {
        // The list is emptied only when the request has budget lines of its own.
        LstServicos_e_Materiais->clear();
        db::Dinheiro entrada, parcela;
        for (const db::Row &r : l.orcamento) {
            // Running totals, rewritten on each pass: first instalments of 10.00 and 5.00 leave
            // 15.00 in the down-payment box after the second line.
            entrada += db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc"));
            parcela += db::Dinheiro::deVariant(r.value("valor_parcelado"));
            TxtValorEntrada->setText(FormataNumero(entrada, 2, true));
            TxtVr_parcelas->setText(FormataNumero(parcela, 2, true));
            AjustaExibe_Orcamento(u("Exibição"), r.integer("cod_servico_e_outros"),
                                  db::Dinheiro::deVariant(r.value("qtde")), db::Dinheiro::deVariant(r.value("valor")),
                                  false, false, db::Dinheiro(), r.integer("cod_tipo_ligacao"));
        }
    }
    if (!l.tipos.isEmpty()) {
        LstTipo_de_ligacao->clear();
        for (const db::Row &t : l.tipos) {
            ligacao::LinhaTipoLigacao linha;
            linha.descricao = t.text("descricao");
            // A blank mark is stored in the line as "N", so the composed text has a value in that
            // place.
            linha.ligacao = t.text("Ligacao").trimmed().isEmpty() ? QString("N") : t.text("Ligacao").trimmed();
            linha.desmembramento = t.text("Desmembramento").trimmed() == "S";
            linha.codigo = t.integer("cod_tipo_ligacao");
            LstTipo_de_ligacao->addItem(ligacao::MontaLinhaTipoLigacao(linha));
            const QString tipo = t.text("Tipo").trimmed();
            // Type "2" counts for both water and sewage. The flags are only ever raised here, so
            // lowering them between two requests depends on the clearing.
            OrcTipoLigAgua = OrcTipoLigAgua || tipo == "A" || tipo == "2";
            OrcTipoLigEsgoto = OrcTipoLigEsgoto || tipo == "E" || tipo == "2";
        }
        // True for exactly one type that covers both services. Two separate types "A" and "E"
        // raise both flags above but leave this false, and AtualizaSalvo may then demand a
        // connection type for each budget line.
        vTipoLigacaoAguaEsgoto = l.tipos.size() == 1 && l.tipos.front().text("Tipo").trimmed() == "2";
    }
    // Comes last because the situation's rules overwrite choices made above, among them the
    // charging type.
    aplicaEstado();
}

// Turns the window from a new request into an edit of a loaded one, with the limits its situation
// sets. It needs the key and vSituacaoCarregada from mostraPedido.
void FrmPedidoLigacao::aplicaEstado()
{
    CmdDiversos->setEnabled(true);
    CmdDiversos->setText("A&tualizar");
    CmdLocalizarUsuario->setEnabled(true);
    ligacao::EstadoPedido e;
    Protecao p;
    // If the rules cannot be read the window is cleared, since it would otherwise offer changes
    // whose limits are unknown.
    if (!p([&] {
            e = ligacao::RegrasEstadoPedido(ConexaoRequerimento(), vNum_Requerimento, vData_ref_Requerimento,
                                            vSituacaoCarregada);
        })) {
        Limpar_Variaveis(1, 0);
        return;
    }
    if (e.vencimento.isValid())
        MskDt_venc->setText(e.vencimento.toString("ddMMyyyy"));
    if (e.estado8)
        CmdLocalizarUsuario->setEnabled(false);
    // These three permissions are not applied to controls here; AtualizaSalvo hands them to the
    // update.
    vAlteraOrcamento = e.orcamento;
    vAlteraParcelamento = e.parcelamento;
    vAlteraTipoLigacao = e.tipoLigacao;
    // Kept as an integer, which AtualizaSalvo turns back into money with deDecimos4.
    vValorPago = e.valorPago.decimos4();
    if (e.valorPago > db::Dinheiro())
        Frame_1->setTitle(u(" (Valor pago até a data: ") + FormataNumero(e.valorPago, 2, true) + ") ");
    // These lines are added to those mostraPedido displayed. The list is not emptied first, and
    // this loop does no summing for the two instalment boxes.
    for (const db::Row &r : e.orcamentoOrigem0)
        AjustaExibe_Orcamento(u("Exibição"), r.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(r.value("qtde")),
                              db::Dinheiro::deVariant(r.value("valor")), false, false, db::Dinheiro(),
                              r.integer("cod_tipo_ligacao"));
    // From situation 3 upwards, which includes 90 to 93, the confirmation of the service order can
    // no longer be changed.
    if (CmbOSConfirmada->isEnabled() && vSituacaoCarregada >= 3)
        CmbOSConfirmada->setEnabled(false);
    if (e.quitacao)
        caixa::MsgBox(u("Atenção...!") + "\r" + u("Este requerimento está em processo de quitação de débitos.") + "\r" +
                          u("Para realizar alterações nos valores é necessário cancelar a guia de quitação de débitos."),
                      caixa::Exclamacao, "Controle de dados");
    Habilita_Opcoes(0);
    static const std::pair<int, const char *> mensagens[] = {
        {90, "Atenção...! O pedido de ligação depende da baixa na ordem de serviço de orçamento para dar continuidade "
             "ao pedido de ligação. O sistema ainda está aguardando a emissão e baixa deste orçamento. Verifique...!"},
        {91, "Atenção...! Foi emitido uma ordem de serviço para o orçamento desta ligação. Ainda não foi dado baixa "
             "nesta OS, devendo ser possível apenas a alteração dos dados cadastrais."},
        {93, "Atenção...! Foi emitido uma ordem de serviço para o orçamento desta ligação. Este orçamento está no "
             "momento indeferido (ver detalhes na consulta ao requerimento)."},
        {92, "Atenção...! Requerimento com ORÇAMENTO REALIZADO. Para prosseguir com o requerimento clique em "
             "'Atualizar'."},
    };
    for (const auto &[estado, texto] : mensagens) {
        if (estado != vSituacaoCarregada)
            continue;
        // With the budget done (92) the first charging type is preselected and the box is not
        // locked here. The other three situations are set to "Sem cobrança" and locked.
        if (estado == 92) {
            CmbTipo_cobranca->setCurrentIndex(0);
        } else {
            escolheTextoCg(CmbTipo_cobranca, u("Sem cobrança"));
            CmbTipo_cobranca->setEnabled(false);
        }
        caixa::MsgBox(u(texto), caixa::Informacao, "Controle de Dados");
    }
    // A cancelled request stays on view, but the save button enabled at the top is switched off
    // again, and cancelling with it.
    if (vSituacaoCarregada == 7) {
        caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao,
                      "Controle de Dados");
        CmdDiversos->setEnabled(false);
        cmdCancelar->setEnabled(false);
    }
}

// Registers what the requester search does for this window: the first function handles a chosen
// row, the second puts the focus back on the requester's name.
void FrmPedidoLigacao::RegistraBuscaRequerimento()
{
    registraChamadorRequerente(
        "frmPedidoLigacao",
        {[](frmlocalizar_Requerente &d) {
             // The open window is looked up when the function runs rather than captured when it is
             // registered, so closing the window in between leaves a null to test and no stale
             // pointer.
             FrmPedidoLigacao *j = aberta();
             if (!j)
                 return;
             search::EscolhaRequerimento e;
             std::optional<db::Row> pedido;
             Protecao p;
             if (!p([&] {
                     e = search::RequerimentoDaLinha(ConexaoRequerimento(), d.Tabela->currentIndex(), d.LinhaEscolhida());
                     if (!e.requerimento)
                         return;
                     // The order is looked up by the request's key. A request of another kind
                     // returns no row, and pedido stays empty.
                     const db::Rows r = ConexaoRequerimento().query(
                         "SELECT num_pedido, ano_pedido, dv_pedido FROM Pedido_ligacao WHERE num_requerimento = ? AND "
                         "data_ref_requerimento = ?",
                         {e.requerimento->integer("num_requerimento"),
                          e.requerimento->text("data_ref_requerimento").trimmed()});
                     if (!r.isEmpty())
                         pedido = r.front();
                 }))
                 return;
             // An invalid service order, like a failed read above, returns before the search
             // window is hidden, so the clerk can choose again.
             if (e.osInvalida) {
                 caixa::MsgBox(u("Núm. OS inválida....!"), caixa::Critico, "Controle de Dados");
                 return;
             }
             d.Esconde();
             if (!e.reconhecida) {
                 j->CmdFinalizar->setFocus();
             } else if (e.requerimento && pedido) {
                 // Only a connection request has an order to load.
                 j->TxtNum_Requerimento->setText(search::NumeroRequerimentoMascara(*e.requerimento));
                 // Builds the layout that Ve_se_existe cuts by position: order 1234 of 2024 with
                 // check digit 5 becomes "0001234.2024-5". The seven digits and the one-character
                 // separator must stay as they are.
                 j->Txtnum_pedido->setText(fixo::Zeros(pedido->integer("num_pedido"), 7) + "." +
                                           QString::number(pedido->integer("ano_pedido")) + "-" +
                                           QString::number(pedido->integer("dv_pedido")));
                 j->Ve_se_existe();
             }
             j->update();
         },
         [] {
             if (FrmPedidoLigacao *j = aberta()) {
                 j->TxtNome_requerente->setFocus();
                 j->update();
             }
         }});
}

// Brings the map to the loaded request's service address, provided the map is both in use and
// switched on. It also runs when no order was found.
void FrmPedidoLigacao::posicionaMapaCarga()
{
    if (!vUsaPelvora || !vvExibirPelvora)
        return;
    // The map can be serving another window, so it is opened for this one before an action is sent
    // to it.
    if (!mapaServeEsta())
        Exibe_Mapa();
    const qint64 rua = CodigoRua(Cmbend_servico);
    // Without a service street there is no address to go to, so the map is redrawn instead.
    if (Cmbend_servico->currentText().trimmed().isEmpty()) {
        executaAcao("FrmExibePelvora.recompose");
        return;
    }
    executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                       {TxtNum_Requerimento->text(), QString::number(rua),
                        QString::number(fixo::ValorNumerico(Digitado(Mskend_num_servico).trimmed())), "1"});
}

} // namespace rq
