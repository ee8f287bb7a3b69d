// The record writer of FrmPedidoLigacao: gathers the controls into a plain
// record and hands it to the routines of gravacao_pedido.

#include "requests/connection/frmpedidoligacao.h"

#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace rq {

namespace {

// A list's code: the item's data, else the two digits that end its text.
std::optional<qint64> codigoListaPl(const QComboBox *c)
{
    // No selection gives an empty optional, which keeps "nothing chosen" apart from a real code of
    // 0.
    if (c->currentIndex() < 0)
        return std::nullopt;
    // The item's own data wins over its text whenever it is set. Data that is set but not numeric
    // comes out of toLongLong() as 0, not as an empty optional.
    const QVariant v = c->currentData(Qt::UserRole);
    if (v.isValid())
        return v.toLongLong();
    // With no item data, a text such as "PVC 07" is cut to "07" before conversion. A text shorter
    // than two characters is passed whole.
    return fixo::ValorNumerico(c->currentText().right(2));
}

// "Text or blank" of a masked box: its text once anything was typed.
QString textoMascaradoPl(const QLineEdit *caixa)
{
    // Digitado only decides whether the box is blank; the value returned is text(), so a filled
    // box keeps the literals of its mask, while an untouched one gives an empty string instead of
    // bare punctuation.
    return FrmPedidoLigacao::Digitado(caixa).trimmed().isEmpty() ? QString() : caixa->text();
}

} // namespace

// Walks the mask and the displayed text side by side and emits one character per '#', 'A' or '&'
// position, dropping the literals. Unfilled positions become spaces, so later characters keep
// their place: mask "##.##" showing "1_.2_" gives "1 2 ".
QString FrmPedidoLigacao::PosicoesDigitadas(const QLineEdit *caixa)
{
    // The mask is read from the dynamic property "mascara"; a box without it has no positions to
    // line up, so its plain text is returned.
    const QString mascara = caixa->property("mascara").toString();
    if (mascara.isEmpty())
        return caixa->text();
    // displayText() still shows the unfilled positions as '_', so index i here matches index i of
    // the mask.
    const QString d = caixa->displayText();
    QString out;
    // If the displayed text is shorter than the mask, the missing positions also count as spaces,
    // so the result always has as many characters as the mask has placeholders.
    for (int i = 0; i < mascara.size(); ++i)
        if (mascara[i] == '#' || mascara[i] == 'A' || mascara[i] == '&')
            out += i < d.size() && d[i] != '_' ? d[i] : QChar(' ');
    return out;
}

// Only reads the form and returns the record by value. Texts are copied as they stand, without
// validation or conversion here, so a new control must be added by hand to reach the record.
ligacao::DadosPedido FrmPedidoLigacao::DadosGravacao() const
{
    ligacao::DadosPedido d;
    // The identifying numbers and defaults come from the form's members, not from what the boxes
    // show, and the inscriptions come from the shared estado().
    d.numRequerimento = vNum_Requerimento;
    d.dataRefRequerimento = vData_ref_Requerimento;
    d.numPedido = vNum_Pedido;
    d.codRequerimento = vCod_Requerimento;
    d.tipoMapa = vTipoMapa;
    d.tabelaLixo = controle.tabelaLixo;
    d.utilizaTabAdicional = controle.utilizaTabAdicional;
    d.icmsPadrao = vIcmsPadrao;
    d.divAtivaPadrao = vDivAtivaPadrao;
    d.inscricoes = estado().vArrayInscricao;

    d.nomeRequerente = TxtNome_requerente->text();
    d.endRequerente = CodigoRua(CmbEnd_requerente);
    // The street's full line travels beside its code. The index test matters because an editable
    // combo can hold text while no item is selected.
    d.linhaRuaRequerente = CmbEnd_requerente->currentIndex() < 0 ? QString() : CmbEnd_requerente->currentText();
    d.endNumRequerente = Digitado(MskEnd_num_requerente);
    d.endComplRequerente = Txtend_compl_requerente->text();
    d.arrayEndRequerente = txtArray_EndRequerente->text();
    // Telephone numbers keep their mask punctuation, unlike the documents and dates below, which
    // go through Digitado.
    d.celRequerente = textoMascaradoPl(mskCelRequerente);
    d.emailRequerente = txtEmailRequerente->text();
    d.telefone = textoMascaradoPl(MskTelefone);
    d.telefoneCelular = textoMascaradoPl(MskTelefoneCelular);
    d.telefoneComercial = textoMascaradoPl(MskTelefoneComercial);
    d.telefoneProp = textoMascaradoPl(MskTelefone_prop);
    d.telefoneCelularProp = textoMascaradoPl(MskTelefoneCelular_prop);
    d.telefoneComercialProp = textoMascaradoPl(MskTelefoneComercial_prop);
    d.rg = TxtDoc_RG->text();
    d.cpf = Digitado(MskDoc_CIC);
    d.cnpj = Digitado(MskDoc_CNPJ);
    d.rgProp = TxtDoc_RG_prop->text();
    d.cpfProp = Digitado(MskDoc_CIC_prop);
    d.cnpjProp = Digitado(MskDoc_CNPJ_prop);
    d.email = txtEmail->text();
    d.emailProp = txtEmail_prop->text();
    d.dataNascimento = Digitado(mskDataNascimento);
    d.dataNascimentoProp = Digitado(mskDataNascimento_prop);
    d.documentos = Txtdocumentos_apresentados->text();
    d.endServico = CodigoRua(Cmbend_servico);
    d.endNumServico = Digitado(Mskend_num_servico);
    d.endComplServico = Txtend_compl_servico->text();
    d.ladoDireito = CodigoRua(Cmbend_servico_lado_direito);
    d.ladoEsquerdo = CodigoRua(Cmbend_servico_lado_esquerdo);
    d.zona = Txtquadrante_zona->text();
    d.rota = Digitado(Msksub_quadrante_rota);
    d.setor = Digitado(Msksetor);
    d.quadra = Digitado(Mskquadra);
    d.subQuadra = Txtsub_quadra->text();
    d.lote = Digitado(Msklote);
    d.subLote = Txtsub_lote->text();
    d.unidade = Digitado(MskUnidade);
    d.sequencia = Digitado(MskSequencia);
    d.observacao = Txtobservacao->text();
    d.osConfirmada = CmbOSConfirmada->currentText();
    d.dataRequerimento = Digitado(MskData_Requerimento);
    d.numProtocolo = Digitado(MskNum_Protocolo);
    d.deferimento = CmbDeferimento->currentText();
    d.deferimentoData = Digitado(Mskdeferimento_data);
    d.possuiLigacao = CmbPossuiLigacao->currentText();
    d.codLigacao = TxtCod_Ligacao->text();
    d.observacaoReq = TxtObservacaoReq->text();
    d.obsConta = TxtObsConta->text();
    d.dataAgendamento = Digitado(MskDataAgendamentoOS);
    d.tipoCobranca = CmbTipo_cobranca->currentText();
    d.desconto = Txtdesconto->text();
    d.parcelas = TxtParcelas->text();
    d.bancoAgencia = cmbbanco_agencia->currentText();
    d.contaCorrente = txtContaCorrente->text();
    d.dvContaCorrente = txtDvContaCorrente->text();
    d.inscricaoCad = CmbInscricaoCad->currentText();
    // The stored value is the item's position, so reordering this combo's items changes what is
    // recorded. With no selection the field keeps the default of DadosPedido.
    if (cmbCobrarResiduo->currentIndex() >= 0)
        d.cobrarResiduo = cmbCobrarResiduo->currentIndex();
    // The two arrays run in parallel and must keep the same order: index 2 pairs Mskeconomia_ind
    // with MskTipo_Ind, and the same index is used in the record.
    const QLineEdit *economias[] = {Mskeconomia_dom, Mskeconomia_com, Mskeconomia_ind, Mskeconomia_pub,
                                    Mskeconomia_out};
    const QLineEdit *tipos[] = {MskTipo_Dom, MskTipo_Com, MskTipo_Ind, MskTipo_Pub, MskTipo_Out};
    for (int i = 0; i < 5; ++i) {
        d.economias[i] = Digitado(economias[i]);
        d.tiposEconomia[i] = Digitado(tipos[i]);
    }
    // Takes every entry of the combo, whichever one is current.
    for (int i = 0; i < CmbConvenio->count(); ++i)
        d.convenios << CmbConvenio->itemText(i);
    d.passeio = CmbPasseio->currentText();
    d.coletaLixo = CmbColetaLixo->currentText();
    d.limpezaPub = CmbLimpezaPub->currentText();
    d.terrenoBaldio = CmbTerrenoBaldio->currentText();
    d.testada = TxtTestada->text();

    d.nomeUsuario = TxtNome_Usuario->text();
    d.nomeProprietario = TxtNome_Proprietario->text();
    d.nomeMae = txtNomeMae->text();
    d.nomePai = txtNomePai->text();
    d.nomeMaeProp = txtNomeMaePropr->text();
    d.nomePaiProp = txtNomePaiProp->text();
    d.tipoCobrancaCad = CmbTipo_cobrancaCad->currentText();
    d.saiOrdemCorte = txtsai_ordem_corte->text();
    d.sujeitaMulta = txtsujeita_multa->text();
    d.sujeitaIcms = TxtSujeita_ICMS->text();
    d.sujeitaDivAtiva = TxtSujeita_DivAtiva->text();
    d.vencimento = Digitado(MskVencimento);
    d.vencimentoRef = CmbVencimento_Ref->currentText();
    d.condominio = cmbCondominio->currentText();
    d.tipoRateio = cmbTipoRateio->currentText();
    d.tipoEntregaConta = CmbTipoEntregaConta->currentText();
    d.endCorr = CodigoRua(CmbEnd_Corr);
    d.endNumCorr = Digitado(MskEnd_Num_Corr);
    d.endComplCorr = TxtEnd_Compl_corr->text();
    d.arrayEndCorresp = txtArray_EndCorresp->text();
    // Blank positions are kept here so that each part of the lot code stays in its column.
    d.cadLote = PosicoesDigitadas(MskCadLote);
    d.obsContaLigacao = txtobs_conta->text();
    d.obsLeitura = txtobs_leitura->text();
    // Unlike the other lists copied here, only the selected rows go into the record, in row order.
    for (int i = 0; i < lstservico_aux->count(); ++i)
        if (lstservico_aux->item(i)->isSelected())
            d.servicosAux << lstservico_aux->item(i)->text();
    d.extensaoTerreno = TxtExtensao_terreno->text();
    d.areaConstruida = Txtarea_construida->text();
    d.reservatorio = Digitado(Mskreservatorio);
    d.hidrometro = txtHidrometro->text();
    d.diametroHidr = txtdiametro_hidr->currentText();
    d.ligacaoMacro = cmbLigacaoMacro->currentText();
    for (int i = 0; i < LstLigacoesMacro->count(); ++i)
        d.linhasMacro << LstLigacoesMacro->item(i)->text();
    d.macro = Digitado(MskMacro);
    // Fills one network block. A null local or referencia means the block has no such control, and
    // that field is left untouched; the other pointers are dereferenced unchecked and must be
    // valid.
    auto rede = [](ligacao::DadosRede &r, const QComboBox *lado, const QComboBox *local, const QComboBox *referencia,
                   const QLineEdit *extensao, const QLineEdit *profundidade, const QLineEdit *diametro,
                   const QComboBox *material, const QComboBox *conservacao, const QComboBox *pavimentacao) {
        r.lado = lado->currentText();
        if (local)
            r.local = codigoListaPl(local);
        if (referencia)
            r.referencia = referencia->currentText();
        r.extensao = extensao->text();
        r.profundidade = profundidade->text();
        r.diametro = diametro->text();
        r.material = codigoListaPl(material);
        r.conservacao = conservacao->currentText();
        r.pavimentacao = pavimentacao->currentText();
    };
    // The two "Rede" blocks pass a local and no referencia; the two "Ramal" blocks do the reverse.
    // Arguments are positional and several share a type, so a swapped pair would still compile.
    rede(d.redeAgua, CmbLado_Rede_Agua, CmbLoc_Rede_Agua, nullptr, TxtExtensao_Rede_Agua, TxtProfundidade_Rede_Agua,
         TxtDiametro_Rede_Agua, CmbCod_RedeMat_agua, CmbConservacao_rede_agua, CmbPavimentacao_rede_agua);
    rede(d.ramalAgua, CmbLado_Ramal_Agua, nullptr, CmbRef_Ramal_Agua, TxtExtensao_Ramal_Agua,
         txtProfundidade_Ramal_Agua, TxtDiametro_Ramal_Agua, CmbCod_RamalMat_agua, CmbConservacao_ramal_agua,
         CmbPavimentacao_ramal_agua);
    rede(d.redeEsgoto, CmbLado_Rede_Esgoto, CmbLoc_Rede_Esgo, nullptr, TxtExtensao_Rede_Esgoto,
         TxtProfundidade_Rede_Esgoto, TxtDiametro_Rede_Esgoto, CmbCod_RedeMat_esgo, CmbConservacao_rede_esgoto,
         CmbPavimentacao_rede_esgoto);
    rede(d.ramalEsgoto, CmbLado_Ramal_Esgoto, nullptr, CmbRef_Ramal_Esgoto, TxtExtensao_Ramal_Esgoto,
         TxtProfundidade_Ramal_Esgoto, TxtDiametro_Ramal_Esgoto, CmbCod_RamalMat_esgo, CmbConservacao_ramal_esgoto,
         CmbPavimentacao_ramal_esgoto);

    // The budget and connection-type lists are passed as displayed lines, so the text format of
    // their rows is part of what the writing routines receive.
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        d.linhasOrcamento << LstServicos_e_Materiais->item(i)->text();
    for (int i = 0; i < LstTipo_de_ligacao->count(); ++i)
        d.linhasTipo << LstTipo_de_ligacao->item(i)->text();
    d.valorAPagar = TxtValor_a_pagar->text();
    d.valorEntrada = TxtValorEntrada->text();
    return d;
}

// Writes according to vTipo and reports a std::exception through vErroOrcamento and vFalhaGravacao
// instead of throwing. Neither member is reset here, so a caller has to clear them beforehand to
// tell a new failure from an old one.
void FrmPedidoLigacao::Atualiza_campos(int vTipo, bool vExcluiReg)
{
    // Obtained outside the try block, so an exception raised here goes to the caller and does not
    // set the error members.
    db::Connection &c = EscritaRequerimento();
    try {
        // Type 6 never builds the record: it runs the Grava_Conta callback inside
        // ComSeqContaDesligada, or does nothing when no callback is set.
        if (vTipo == 6) {
            if (Grava_Conta)
                ligacao::ComSeqContaDesligada(c, [&] { Grava_Conta(*this, c); });
            return;
        }
        // The record is gathered afresh on each call, so it holds what the controls show at this
        // moment.
        const ligacao::Gravado g = ligacao::Atualiza_campos(c, vTipo, DadosGravacao(), vExcluiReg);
        // A code of 0 means none is known yet, so the one returned by the write is adopted; a
        // nonzero code is kept. An exception above skips this step, leaving the 0 in place.
        if (vTipo == 1 && vCod_Requerimento == 0)
            vCod_Requerimento = qint16(g.tipoRequerimento);
        // Reached only once the write has returned normally. Current row and selection are
        // separate states of the list, hence both calls.
        if (vTipo == 3) {
            LstServicos_e_Materiais->setCurrentRow(-1);
            LstServicos_e_Materiais->clearSelection();
        }
    } catch (const std::exception &e) {
        // The exception stops here, so these two members are the only sign of failure the caller
        // gets.
        vErroOrcamento = true;
        vFalhaGravacao = DescricaoFalha(e);
    }
}

} // namespace rq
