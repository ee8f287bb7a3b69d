// What the closing's other tabs write, in the commit's transaction: the
// property examination, the two meter tests, the paving pieces, the
// registration-change items, the property data, the lot services, the new
// meter, the connection request's economies and reservoir, and the
// condominium link (accounts database, through the same connection).

#include "orders/closing/baixa_entrada.h"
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

QString stSimNao(const QComboBox *c) { return c->currentText().trimmed() == "SIM" ? "S" : "N"; }

int stTesteUtilizado(const QString &t)
{
    const QString opcoes[] = {u("SUCÇÃO"), u("BAIXA DO NÍVEL DO RESERV."), u("MOV. PONTEIRO"),
                              u("CINZA NO VAZO SANITÁRIO"), u("REGISTRO")};
    for (int i = 0; i < 5; ++i)
        if (t.trimmed() == opcoes[i])
            return i + 1;
    return 0;
}

QString stContato(const QString &t)
{
    const QString v = t.trimmed();
    return v == "SIM" ? "S" : v == u("VISÍVEL") ? "V" : v == u("INVISÍVEL") ? "I" : "N";
}

// A box's value the Brazilian way; 0 when empty or not a number.
db::Dinheiro stValor(const QLineEdit *c) { return baixa::LeNumeroBr(c->text()); }

// Economy boxes joined as stored, an empty one as "000".
QString stEconomias(std::initializer_list<const QLineEdit *> caixas, bool aparar)
{
    QString t;
    for (const QLineEdit *c : caixas) {
        const QString e = baixa::EconomiaDaCaixa(c->text());
        t += aparar ? e.trimmed() : e;
    }
    return t;
}

// A registration-change economy box as step 12 stores it: an empty box
// "000", the type of an economy of "000" too.
QString stAltEconomias(std::initializer_list<std::pair<const QLineEdit *, const QLineEdit *>> pares)
{
    QString t;
    for (const auto &[eco, tipo] : pares) {
        const QString e = eco->text().trimmed().isEmpty() ? QString("000") : eco->text().trimmed();
        const QString k = e == "000" || tipo->text().trimmed().isEmpty() ? QString("000") : tipo->text().trimmed();
        t += e + k;
    }
    return t;
}

} // namespace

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

FrmOS_Baixa::LinhaCarregada FrmOS_Baixa::lembraLinha(const QString &tabela, const QString &onde,
                                                      const db::Binds &chave, const db::Row &linha,
                                                      const QVector<db::Alteracao> &tela,
                                                      const QMap<QString, QString> &rotulos, const QString &banco)
{
    LinhaCarregada l{db::Retrato(tabela, onde, chave, banco), {}, onde, chave};
    QStringList colunas;
    for (const db::Alteracao &a : tela) {
        colunas << a.coluna;
        l.tela.insert(a.coluna, a.valor);
    }
    if (temLinha(linha))
        l.linha.lembra(linha, colunas);
    for (auto i = rotulos.begin(); i != rotulos.end(); ++i)
        l.linha.rotulo(i.key(), i.value());
    return l;
}

void FrmOS_Baixa::gravaMudadas(db::Connection &c, const LinhaCarregada &l, const QVector<db::Alteracao> &novos)
{
    QVector<db::Alteracao> mudou, comoGrava;
    for (const db::Alteracao &a : novos) {
        if (!db::mesmoValor(a.valor, l.tela.value(a.coluna)))
            mudou << a;
        else if (!db::mesmoValor(a.valor, l.linha.carregada(a.coluna)))
            comoGrava << a;
    }
    // An untouched box that shows a stored value in its own way (an empty
    // choice as "N", a number with its decimals) stores it so only while
    // nobody else changed the column since the load.
    if (!comoGrava.isEmpty()) {
        const QStringList fora = l.linha.mudadas(l.linha.rele(c));
        for (const db::Alteracao &a : comoGrava)
            if (!fora.contains(a.coluna, Qt::CaseInsensitive))
                mudou << a;
    }
    // Boxes as loaded: nothing read or written, another workstation's
    // change since stays.
    if (!mudou.isEmpty())
        l.linha.grava(c, mudou);
}

QVector<db::Alteracao> FrmOS_Baixa::valoresPedidoLigacao() const
{
    return {{"economias", stEconomias({MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial,
                                       MskTipo_Comercial, MskEconomia_Industria, MskTipo_Industria, MskEconomia_Publica,
                                       MskTipo_Publica, MskEconomia_Outros, MskTipo_Outros},
                                      false)},
            {"reservatorio", stValor(Mskreservatorio).texto(4)}};
}

QVector<db::Alteracao> FrmOS_Baixa::valoresAdic07() const
{
    return {{"Passeio", stSimNao(CmbPasseio)},
            {"ColetaLixo", stSimNao(CmbColetaLixo)},
            {"LimpezaPub", stSimNao(CmbLimpezaPub)},
            {"TerrenoBaldio", stSimNao(CmbTerrenoBaldio)},
            {"testada", stValor(TxtTestada).texto(4)}};
}

QString FrmOS_Baixa::valorAltCad(int tipo) const
{
    switch (tipo) {
    case 5:
        return stAltEconomias({{MskEconomia_dom2, msktipo_dom},
                               {MskEconomia_com2, msktipo_com},
                               {MskEconomia_ind2, msktipo_ind},
                               {MskEconomia_pub2, msktipo_pub},
                               {MskEconomia_out2, msktipo_out}});
    case 10: {
        const QString s = CmbServico->currentText().trimmed();
        return s == u("ÁGUA") ? "1" : s == u("ÁGUA E ESGOTO") ? "2" : "3";
    }
    case 11:
        return Cmb_AltTipo_Cobranca->currentText().trimmed();
    case 17: {
        QStringList entradas;
        for (int i = 0; i < CmbConvenio->count(); ++i)
            entradas << CmbConvenio->itemText(i);
        return GuardaConvenios(entradas);
    }
    default:
        return {};
    }
}

bool FrmOS_Baixa::Grava_Satelites(db::Connection &c)
{
    const db::Binds chave{numOS(), anoOS()};
    const qint32 num = qint32(rsRequerimento.integer("num_requerimento"));
    const QString ref = rsRequerimento.text("data_ref_requerimento");

    // 31.1
    c.write("UPDATE OS_Adicional01 SET HidrLacrado = ?, HidrFunc = ?, ExisteFontProp = ?, ExisteRedeEsgo = ?, "
           "ImovelLigRedeEsgo = ?, ExisteCaixaAgua = ?, TesteUtilizado = ?, ExisteVestigioVazAnt = ?, "
           "UsuDeclConsertoVaz = ?, ConseguiuContatarVaz = ?, HouveTrocaHidr = ?, economias = ?, NumPessoas = ?, "
           "tempoMoradia = ? WHERE num_os = ? AND ano_os = ?",
           db::Binds{stSimNao(CmbHidrLacrado), stSimNao(CmbHidrFunc), stSimNao(CmbExisteFontProp),
                     stSimNao(CmbExisteRedeEsgo), stSimNao(CmbImovelLigRedeEsgo), stSimNao(CmbExisteCaixaAgua),
                     stTesteUtilizado(CmbTesteUtilizado->currentText()), stSimNao(CmbExisteVestigioVazAnt),
                     stSimNao(CmbUsuDeclConsertoVaz), stContato(CmbConseguiuContatarVaz->currentText()),
                     stSimNao(CmbHouveTrocaHidr),
                     stEconomias({MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out}, true),
                     MskNumPessoas->text().trimmed().toLongLong(),
                     TxtTempoMoradia->text().trimmed().isEmpty() ? QString(" ") : TxtTempoMoradia->text().trimmed()} +
               chave);

    // 31.2
    if (!lidoComOS(c, kExisteAdicional02, chave).isEmpty()) {
        for (QLineEdit *l : {TxtVLc_LeituraInicial, TxtVLc_LeituraFinal, TxtVLp_LeituraInicial, TxtVLp_LeituraFinal})
            if (l->text().trimmed().isEmpty())
                l->setText("0,00");
        if (MskSegundoVazao->text().trimmed().isEmpty())
            MskSegundoVazao->setText("0");
        c.write("UPDATE OS_Adicional02 SET VLc_LeituraInicial = ?, VLc_LeituraFinal = ?, VLp_LeituraInicial = ?, "
               "VLp_LeituraFinal = ?, SegundoVazao = ? WHERE num_os = ? AND ano_os = ?",
               db::Binds{stValor(TxtVLc_LeituraInicial).texto(4), stValor(TxtVLc_LeituraFinal).texto(4),
                         stValor(TxtVLp_LeituraInicial).texto(4), stValor(TxtVLp_LeituraFinal).texto(4),
                         stValor(MskSegundoVazao).texto(4)} +
                   chave);
    }

    // 31.3: a box left empty keeps its column.
    {
        const std::pair<QLineEdit *, const char *> caixas[] = {
            {TxtQminimoInic, "QminimoInic"},         {TxtQminimoFinal, "QminimoFinal"},
            {TxtQminimoPerc, "QminimoPerc"},         {TxtQtransicaoInic, "QtransicaoInic"},
            {TxtQtransicaoFinal, "QtransicaoFinal"}, {TxtQtransicaoPerc, "QtransicaoPerc"},
            {TxtQnominalInic, "QnominalInic"},       {TxtQnominalFinal, "QnominalFinal"},
            {TxtQnominalPerc, "QnominalPerc"}};
        QStringList sets;
        db::Binds b;
        for (const auto &[caixa, coluna] : caixas)
            if (!caixa->text().trimmed().isEmpty()) {
                sets << QString(coluna) + " = ?";
                b << stValor(caixa).texto(4);
            }
        if (!sets.isEmpty())
            c.write("UPDATE OS_Adicional06 SET " + sets.join(", ") + " WHERE num_os = ? AND ano_os = ?", b + chave);
    }

    // 31.4: item 0 stays.
    c.write("DELETE FROM OS_Adicional03 WHERE num_os = ? AND ano_os = ? AND Indice <> 0", chave);
    for (int i = 0; i < LstDimensoes->count(); ++i) {
        const baixa::LinhaPavimento p = baixa::LeLinhaPavimento(LstDimensoes->item(i)->text());
        c.write("INSERT INTO OS_Adicional03 (num_os, ano_os, Indice, Local, TipoPiso, Dimensao01, Dimensao02) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               chave + db::Binds{i + 1, p.rua ? 1 : 2, p.tipoPiso.trimmed(), p.dimensao1.texto(4), p.dimensao2.texto(4)});
    }
    LstDimensoes->clearSelection();

    // 31.5: each ticked item, only what its boxes changed since the load.
    if (Tabela->isTabVisible(6)) {
        const std::pair<QCheckBox *, int> itens[] = {
            {ChkAlt_Economias, 5}, {ChkAlt_Servico, 10}, {ChkAlt_TipoCobranca, 11}, {ChkAlt_Convenio, 17}};
        for (const auto &[marca, tipo] : itens) {
            if (!marca->isChecked())
                continue;
            const QString valor = valorAltCad(tipo);
            if (!vCargaFeita)
                c.write("UPDATE Requerimento_AltCad SET alteracao = ? WHERE num_requerimento = ? AND "
                        "data_ref_requerimento = ? AND Tipo_AltCad = ?",
                        {valor, num, ref, tipo});
            else if (vCargaAltCad.contains(tipo))
                gravaMudadas(c, vCargaAltCad[tipo], {{"alteracao", valor}});
        }
    }

    // 31.6
    if (!lidoComOS(c, kExisteAdicional07, chave).isEmpty()) {
        Tabela->setTabVisible(8, true);
        QString econ;
        for (QLineEdit *e : {MskEconomia_dom3, MskTipo_dom3, MskEconomia_com3, MskTipo_com3, MskEconomia_ind3, MskTipo_ind3,
                             MskEconomia_pub3, MskTipo_pub3, MskEconomia_out3, MskTipo_out3}) {
            e->setText(zeros(e->text().trimmed().toLongLong(), 3));
            econ += e->text();
        }
        c.write("UPDATE OS_Adicional07 SET CapacidadeReserv = ?, Economias = ?, Area_construida = ?, testada = ?, "
               "Passeio = ? WHERE num_os = ? AND ano_os = ?",
               db::Binds{TxtCapacidadeReserv->text(), econ, stValor(TxtArea_construida).texto(4),
                         stValor(TxtTestada2).texto(4), stSimNao(CmbPasseio2)} +
                   chave);
    }

    // 31.7
    if (ganchosCommit.RespostasVistoria && !ganchosCommit.RespostasVistoria(c))
        return false;

    // 31.8: only what the clerk changed since the load (no row loaded: no tab to change).
    if (!vCargaFeita)
        c.write("UPDATE Pedido_LigacaoDadosAdic07 SET Passeio = ?, ColetaLixo = ?, LimpezaPub = ?, TerrenoBaldio = ?, "
               "testada = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {stSimNao(CmbPasseio), stSimNao(CmbColetaLixo), stSimNao(CmbLimpezaPub), stSimNao(CmbTerrenoBaldio),
                stValor(TxtTestada).texto(4), num, ref});
    else if (vCargaAdic07)
        gravaMudadas(c, *vCargaAdic07, valoresAdic07());

    // 31.9
    if (!Grava_DadosHidrometro(c))
        return false;

    // 31.10 to 31.12
    const db::Rows pedido = lidoComOS(c, kPedidoLigacaoCommit, {num, ref});
    const qint64 codLigacao = rsRequerimento.integer("cod_ligacao");
    if (pedido.isEmpty()) {
        if (codLigacao > 0 && Tabela->isTabVisible(5) && ganchosCommit.DadosTecnicos &&
            !ganchosCommit.DadosTecnicos(c, 0, 0, codLigacao))
            return false;
        return true;
    }
    if (!vCargaFeita) {
        const QVector<db::Alteracao> v = valoresPedidoLigacao();
        c.write("UPDATE Pedido_Ligacao SET economias = ?, reservatorio = ? WHERE num_requerimento = ? AND "
               "data_ref_requerimento = ?",
               {v[0].valor, v[1].valor, num, ref});
    } else if (vCargaPedidoLigacao) {
        gravaMudadas(c, *vCargaPedidoLigacao, valoresPedidoLigacao());
    }
    const qint64 numPedido = pedido.front().integer("num_pedido"), anoPedido = pedido.front().integer("ano_pedido");
    if (ganchosCommit.DadosTecnicos && !ganchosCommit.DadosTecnicos(c, numPedido, anoPedido, 0))
        return false;

    const qint64 condominio = pedido.front().integer("Condominio");
    if (condominio == 0)
        return true;
    const QString d09 = tabContas(c, "DadosAdicionaisUsuario09");
    if (condominio == 3 && codLigacao != 0)
        c.write("DELETE FROM " + d09 + " WHERE Cod_ligacaoDep = ?", {codLigacao});
    const qint64 mestre = condominio == 3 ? mskCodLigacao_HidromMestre->text().left(5).toLongLong() : 0;
    const db::Rows atual = c.query("SELECT Cod_ligacao, Cod_ligacaoDep FROM " + d09 +
                                       " WHERE Num_pedido = ? AND Ano_pedido = ? LIMIT 1" + c.dialect().forUpdate(),
                                   {numPedido, anoPedido});
    if (atual.isEmpty())
        c.write("INSERT INTO " + d09 + " (Cod_ligacao, Num_pedido, Ano_pedido, Cod_ligacaoDep, Tipo) VALUES (?, ?, ?, 0, ?)",
               {mestre, numPedido, anoPedido, condominio});
    else
        c.write("UPDATE " + d09 + " SET Cod_ligacao = ?, Cod_ligacaoDep = 0, Tipo = ? WHERE Num_pedido = ? AND "
                                 "Ano_pedido = ? AND Cod_ligacao = ? AND Cod_ligacaoDep = ?",
               {mestre, condominio, numPedido, anoPedido, atual.front().integer("Cod_ligacao"),
                atual.front().integer("Cod_ligacaoDep")});
    return true;
}

} // namespace rq
