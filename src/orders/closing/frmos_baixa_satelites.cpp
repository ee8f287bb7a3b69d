// The closing's other tabs as the value the save writes (baixa::Satelites,
// baixa::GravaSatelites): the property examination, the two meter tests, the
// paving pieces, the registration-change items, the property data, the
// connection request's economies and reservoir, the condominium link and
// the technical data; and what their boxes show of what was stored.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_textos.h"
#include "orders/closing/frmos_baixa.h"

#include "common/digitos.h"
#include "common/entradas_adicionais.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace rq {

namespace {

// Only a list showing exactly "SIM" gives "S". A list with nothing chosen, a blank entry or any
// other word gives "N", so the stored value cannot tell an unanswered question from a "no".
QString stSimNao(const QComboBox *c) { return c->currentText().trimmed() == "SIM" ? "S" : "N"; }

// A box's value the Brazilian way; 0 when empty or not a number.
db::Dinheiro stValor(const QLineEdit *c) { return baixa::LeNumeroBr(c->text()); }

// Economy boxes joined as stored, an empty one as "000".
QString stEconomias(std::initializer_list<const QLineEdit *> caixas, bool aparar)
{
    QString t;
    // The joined text has no separators, so the order of the boxes in the call is what tells one
    // economy from the next; reordering a call changes the meaning of the stored text. With
    // `aparar` each piece is trimmed on its own before it is joined.
    for (const QLineEdit *c : caixas) {
        const QString e = baixa::EconomiaDaCaixa(c->text());
        t += aparar ? e.trimmed() : e;
    }
    return t;
}

} // namespace

// Drops the remembered load as a whole, so that a value kept for one order cannot be taken for the
// next one's. `vCargaTecnicos`, for one, is handed to the save by colheDadosTecnicos.
void FrmOS_Baixa::esqueceCarga()
{
    vCargaFeita = false;
    vCargaPedidoLigacao.reset();
    vCargaAdic07.reset();
    vCargaAltCad.clear();
    vCargaMapa.reset();
    vCargaTecnicos.reset();
    vCargaDadosAdic.reset();
}

// Five pairs of count and type boxes make one text, here without trimming the pieces, so ten empty
// boxes give thirty zeros. The reservoir goes as text with four decimals, and an empty box counts
// as zero.
QVector<db::Alteracao> FrmOS_Baixa::valoresPedidoLigacao() const
{
    return {{"economias", stEconomias({MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial,
                                       MskTipo_Comercial, MskEconomia_Industria, MskTipo_Industria, MskEconomia_Publica,
                                       MskTipo_Publica, MskEconomia_Outros, MskTipo_Outros},
                                      false)},
            {"reservatorio", stValor(Mskreservatorio).texto(4)}};
}

// Column and value pairs for the save. An empty frontage box is written as zero, not left out.
// These boxes are not the ones behind `passeioImovel` and `testadaImovel`, which colheSatelites
// reads from CmbPasseio2 and TxtTestada2.
QVector<db::Alteracao> FrmOS_Baixa::valoresAdic07() const
{
    return {{"Passeio", stSimNao(CmbPasseio)},
            {"ColetaLixo", stSimNao(CmbColetaLixo)},
            {"LimpezaPub", stSimNao(CmbLimpezaPub)},
            {"TerrenoBaldio", stSimNao(CmbTerrenoBaldio)},
            {"testada", stValor(TxtTestada).texto(4)}};
}

// Gives the new value of one registration-change item by its type number. colheSatelites asks for
// it only when the item's box is ticked; a number without a case gives a null string.
QString FrmOS_Baixa::valorAltCad(int tipo) const
{
    switch (tipo) {
    case 5: {
        // The pairs go in the fixed order dom, com, ind, pub, out. Inside the loop `tipo` is the
        // type box of the pair and hides the method's parameter of the same name.
        QVector<std::pair<QString, QString>> pares;
        for (const auto &[eco, tipo] : {std::pair{MskEconomia_dom2, msktipo_dom}, {MskEconomia_com2, msktipo_com},
                                        {MskEconomia_ind2, msktipo_ind}, {MskEconomia_pub2, msktipo_pub},
                                        {MskEconomia_out2, msktipo_out}})
            pares.push_back({eco->text(), tipo->text()});
        return baixa::EconomiasAltCad(pares);
    }
    case 10: {
        return baixa::CodigoServicoAltCad(CmbServico->currentText());
    }
    case 11:
        return Cmb_AltTipo_Cobranca->currentText().trimmed();
    case 17: {
        // Every entry of the list is kept, not just the one chosen.
        QStringList entradas;
        for (int i = 0; i < CmbConvenio->count(); ++i)
            entradas << CmbConvenio->itemText(i);
        return GuardaConvenios(entradas);
    }
    default:
        return {};
    }
}

// Reads the boxes into a plain value and changes neither the form nor the database, so the save
// can work without touching widgets. Parts whose tab may be hidden travel with a flag
// (`comAltCad`, `comTecnicos`) saying whether the tab was showing.
baixa::Satelites FrmOS_Baixa::colheSatelites() const
{
    baixa::Satelites s;
    s.hidrLacrado = stSimNao(CmbHidrLacrado);
    s.hidrFunc = stSimNao(CmbHidrFunc);
    s.existeFontProp = stSimNao(CmbExisteFontProp);
    s.existeRedeEsgo = stSimNao(CmbExisteRedeEsgo);
    s.imovelLigRedeEsgo = stSimNao(CmbImovelLigRedeEsgo);
    s.existeCaixaAgua = stSimNao(CmbExisteCaixaAgua);
    s.testeUtilizado = baixa::TesteUtilizado(CmbTesteUtilizado->currentText());
    s.existeVestigioVazAnt = stSimNao(CmbExisteVestigioVazAnt);
    s.usuDeclConsertoVaz = stSimNao(CmbUsuDeclConsertoVaz);
    s.conseguiuContatarVaz = baixa::ContatoVazamento(CmbConseguiuContatarVaz->currentText());
    s.houveTrocaHidr = stSimNao(CmbHouveTrocaHidr);
    s.economias = stEconomias({MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out}, true);
    // Text that is not a whole number becomes 0 here, with no notice to the clerk.
    s.numPessoas = MskNumPessoas->text().trimmed().toLongLong();
    // An empty box goes as a single space, so this value is never an empty string.
    s.tempoMoradia = TxtTempoMoradia->text().trimmed().isEmpty() ? QString(" ") : TxtTempoMoradia->text().trimmed();
    s.vlcInicial = stValor(TxtVLc_LeituraInicial);
    s.vlcFinal = stValor(TxtVLc_LeituraFinal);
    s.vlpInicial = stValor(TxtVLp_LeituraInicial);
    s.vlpFinal = stValor(TxtVLp_LeituraFinal);
    s.segundoVazao = stValor(MskSegundoVazao);
    const std::pair<QLineEdit *, const char *> afericao[] = {
        {TxtQminimoInic, "QminimoInic"},         {TxtQminimoFinal, "QminimoFinal"},
        {TxtQminimoPerc, "QminimoPerc"},         {TxtQtransicaoInic, "QtransicaoInic"},
        {TxtQtransicaoFinal, "QtransicaoFinal"}, {TxtQtransicaoPerc, "QtransicaoPerc"},
        {TxtQnominalInic, "QnominalInic"},       {TxtQnominalFinal, "QnominalFinal"},
        {TxtQnominalPerc, "QnominalPerc"}};
    // Only filled boxes add a column: with just TxtQminimoInic filled, the list holds one pair,
    // and the other eight columns are absent rather than zero. A typed 0 does count as filled and
    // goes as zero.
    for (const auto &[caixa, coluna] : afericao)
        if (!caixa->text().trimmed().isEmpty())
            s.afericao.push_back({coluna, stValor(caixa)});
    // The pieces exist only as the text of the list's lines, so whatever writes those lines must
    // keep the format LeLinhaPavimento reads.
    for (int i = 0; i < LstDimensoes->count(); ++i)
        s.pavimento << baixa::LeLinhaPavimento(LstDimensoes->item(i)->text());
    s.comAltCad = Tabela->isTabVisible(6);
    const std::pair<QCheckBox *, int> itens[] = {
        {ChkAlt_Economias, 5}, {ChkAlt_Servico, 10}, {ChkAlt_TipoCobranca, 11}, {ChkAlt_Convenio, 17}};
    // Ticked items are collected even while tab 6 is hidden; `comAltCad` carries that fact
    // separately.
    for (const auto &[marca, tipo] : itens)
        if (marca->isChecked())
            s.altCad.push_back({tipo, valorAltCad(tipo)});
    s.capacidadeReserv = TxtCapacidadeReserv->text();
    // Each box is read as a number and padded to three digits: "7" becomes "007", and an empty box
    // reads as 0 and becomes "000". mostraSatelitesGravados puts this same form back in the boxes.
    for (const QLineEdit *e : {MskEconomia_dom3, MskTipo_dom3, MskEconomia_com3, MskTipo_com3, MskEconomia_ind3,
                               MskTipo_ind3, MskEconomia_pub3, MskTipo_pub3, MskEconomia_out3, MskTipo_out3})
        s.economiasImovel += zeros(e->text().trimmed().toLongLong(), 3);
    s.areaConstruida = stValor(TxtArea_construida);
    s.testadaImovel = stValor(TxtTestada2);
    s.passeioImovel = stSimNao(CmbPasseio2);
    s.adic07 = valoresAdic07();
    s.pedidoLigacao = valoresPedidoLigacao();
    s.comTecnicos = Tabela->isTabVisible(5);
    s.tecnicos = colheDadosTecnicos();
    // The cut to five characters comes before the conversion, so "12345-6" gives 12345. Any
    // non-digit left among the five makes the whole number 0, as "123-4" does.
    s.ligacaoMestre = mskCodLigacao_HidromMestre->text().left(5).toLongLong();
    return s;
}

// What the boxes show of what the save stored.
void FrmOS_Baixa::mostraSatelitesGravados(const baixa::ResultadoSatelites &r)
{
    if (r.testeVazao) {
        // Fills only the blank boxes, so they show the zero that colheSatelites read from them;
        // what the clerk typed stays as typed.
        for (QLineEdit *l : {TxtVLc_LeituraInicial, TxtVLc_LeituraFinal, TxtVLp_LeituraInicial, TxtVLp_LeituraFinal})
            if (l->text().trimmed().isEmpty())
                l->setText("0,00");
        if (MskSegundoVazao->text().trimmed().isEmpty())
            MskSegundoVazao->setText("0");
    }
    LstDimensoes->clearSelection();
    if (r.dadosImovel) {
        Tabela->setTabVisible(8, true);
        // Repeats the padding used when the values were collected, so a box typed as "7" now reads
        // "007".
        for (QLineEdit *e : {MskEconomia_dom3, MskTipo_dom3, MskEconomia_com3, MskTipo_com3, MskEconomia_ind3,
                             MskTipo_ind3, MskEconomia_pub3, MskTipo_pub3, MskEconomia_out3, MskTipo_out3})
            e->setText(zeros(e->text().trimmed().toLongLong(), 3));
    }
}

} // namespace rq
