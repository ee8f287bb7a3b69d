// What the closing's other tabs write (see the header).

#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_tecnicos.h"

#include "common/regras.h"
#include "common/utf8.h"

namespace rq::baixa {

// Remembers a loaded row twice: `tela` holds each column as its box showed it, and `linha` holds
// the stored values of the same columns. GravaMudadas needs both to tell a clerk's change from a
// mere difference in display. The columns in `tela` are the ones remembered, so a box missing
// there cannot be compared later.
LinhaCarregada LembraLinha(const QString &tabela, const QString &onde, const db::Binds &chave, const db::Row &linha,
                           const QVector<db::Alteracao> &tela, const QMap<QString, QString> &rotulos,
                           const QString &banco)
{
    LinhaCarregada l{db::Retrato(tabela, onde, chave, banco), {}, onde, chave};
    QStringList colunas;
    for (const db::Alteracao &a : tela) {
        colunas << a.coluna;
        l.tela.insert(a.coluna, a.valor);
    }
    // Without a row no stored values are remembered, but the key, the shown values and the labels
    // are still filled in.
    if (temLinha(linha))
        l.linha.lembra(linha, colunas);
    for (auto i = rotulos.begin(); i != rotulos.end(); ++i)
        l.linha.rotulo(i.key(), i.value());
    return l;
}

LinhaCarregada LembraPedidoLigacao(const db::Row &p, const QVector<db::Alteracao> &tela)
{
    // The key is taken from the loaded row itself, in the order of the two placeholders.
    return LembraLinha("Pedido_Ligacao", "num_requerimento = ? AND data_ref_requerimento = ?",
                       {p.value("num_requerimento"), p.value("data_ref_requerimento")}, p, tela,
                       {{"economias", u("Economias")}, {"reservatorio", u("Reservatório")}});
}

LinhaCarregada LembraAdic07(const db::Binds &requerimento, const db::Row &linha, const QVector<db::Alteracao> &tela)
{
    return LembraLinha("Pedido_LigacaoDadosAdic07", "num_requerimento = ? AND data_ref_requerimento = ?", requerimento,
                       linha, tela,
                       {{"Passeio", u("Passeio")},
                        {"ColetaLixo", u("Coleta de lixo")},
                        {"LimpezaPub", u("Limpeza pública")},
                        {"TerrenoBaldio", u("Terreno baldio")},
                        {"testada", u("Testada do terreno")}});
}

namespace {

QString rotuloAltCad(int tipo)
{
    switch (tipo) {
    case 5: return u("Alteração de economias");
    case 10: return u("Alteração de serviço");
    case 11: return u("Alteração de tipo de cobrança");
    case 17: return u("Alteração de convênio");
    default: return {};
    }
}

} // namespace

// The label table doubles as the list of remembered kinds: 5, 10, 11 and 17. A new kind needs a
// label there to count.
bool AltCadLembrado(int tipo) { return !rotuloAltCad(tipo).isEmpty(); }

LinhaCarregada LembraAltCad(const db::Binds &requerimento, const db::Row &item, const QString &valorTela)
{
    const int tipo = int(item.integer("Tipo_AltCad"));
    db::Binds chave = requerimento;
    // One request can hold several items, so the kind completes the key. It goes last, to match
    // the third placeholder.
    chave.push_back(tipo);
    return LembraLinha("Requerimento_AltCad", "num_requerimento = ? AND data_ref_requerimento = ? AND Tipo_AltCad = ?",
                       chave, item, {{"alteracao", valorTela}}, {{"alteracao", rotuloAltCad(tipo)}});
}

LinhaCarregada LembraDadosTecnicos(const db::Binds &chave, bool porPedido, const db::Row &linha,
                                   const QVector<db::Alteracao> &tela, const QString &banco)
{
    // `chave` must fit the chosen condition: number and year when `porPedido` is true, the
    // connection's code alone when it is false.
    return LembraLinha("DadosAdicionaisUsuario02", porPedido ? "num_pedido = ? AND ano_pedido = ?" : "cod_ligacao = ?",
                       chave, linha, tela, {}, banco);
}

// Sorts each new value into one of three cases. One that differs from what the box showed is the
// clerk's change and is written. One equal to the box but not to the stored value waits for a
// second look. One equal to both is dropped.
void GravaMudadas(db::Connection &c, const LinhaCarregada &l, const QVector<db::Alteracao> &novos)
{
    QVector<db::Alteracao> mudou, comoGrava;
    for (const db::Alteracao &a : novos) {
        // For an empty column shown as "N", a new "S" goes to `mudou`, while an untouched "N" goes
        // to `comoGrava`.
        if (!db::mesmoValor(a.valor, l.tela.value(a.coluna)))
            mudou << a;
        else if (!db::mesmoValor(a.valor, l.linha.carregada(a.coluna)))
            comoGrava << a;
    }
    // An untouched box that shows a stored value in its own way (an empty
    // choice as "N", a number with its decimals) stores it so only while
    // nobody else changed the column since the load.
    if (!comoGrava.isEmpty()) {
        // The row is read again here, and only when some untouched value would be stored
        // differently. `fora` names the columns changed since the load. The clerk's own changes
        // are not filtered by it.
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

int TesteUtilizado(const QString &t)
{
    const QString opcoes[] = {u("SUCÇÃO"), u("BAIXA DO NÍVEL DO RESERV."), u("MOV. PONTEIRO"),
                              u("CINZA NO VAZO SANITÁRIO"), u("REGISTRO")};
    // The code is the position in the list counted from 1, so "REGISTRO" gives 5, and reordering
    // the entries would change what is stored. Accents and case must match exactly. Unknown or
    // blank text gives 0.
    for (int i = 0; i < 5; ++i)
        if (t.trimmed() == opcoes[i])
            return i + 1;
    return 0;
}

QString ContatoVazamento(const QString &t)
{
    const QString v = t.trimmed();
    // Blank or unknown text counts as "N".
    return v == "SIM" ? "S" : v == u("VISÍVEL") ? "V" : v == u("INVISÍVEL") ? "I" : "N";
}

// Joins the pairs into one string, count before type, in the order given. The pairs ("002", "001")
// and ("", "005") give "002001000000": an empty count becomes "000" and forces its type to "000".
// Nothing is padded here, so the positions hold only if each value comes with three characters.
QString EconomiasAltCad(const QVector<std::pair<QString, QString>> &pares)
{
    QString t;
    for (const auto &[eco, tipo] : pares) {
        const QString e = eco.trimmed().isEmpty() ? QString("000") : eco.trimmed();
        t += e + (e == "000" || tipo.trimmed().isEmpty() ? QString("000") : tipo.trimmed());
    }
    return t;
}

namespace {

// 31.1 to 31.4: the examination, the two meter tests, the paving pieces.
void gravaExameETestes(db::Connection &c, EstadoBaixa &e, const Satelites &s, const db::Binds &chave,
                       ResultadoSatelites &r)
{
    // The values must follow the order of the placeholders: fourteen columns, then the order's
    // number and year from `chave`.
    c.write("UPDATE OS_Adicional01 SET HidrLacrado = ?, HidrFunc = ?, ExisteFontProp = ?, ExisteRedeEsgo = ?, "
            "ImovelLigRedeEsgo = ?, ExisteCaixaAgua = ?, TesteUtilizado = ?, ExisteVestigioVazAnt = ?, "
            "UsuDeclConsertoVaz = ?, ConseguiuContatarVaz = ?, HouveTrocaHidr = ?, economias = ?, NumPessoas = ?, "
            "tempoMoradia = ? WHERE num_os = ? AND ano_os = ?",
            db::Binds{s.hidrLacrado, s.hidrFunc, s.existeFontProp, s.existeRedeEsgo, s.imovelLigRedeEsgo,
                      s.existeCaixaAgua, s.testeUtilizado, s.existeVestigioVazAnt, s.usuDeclConsertoVaz,
                      s.conseguiuContatarVaz, s.houveTrocaHidr, s.economias, s.numPessoas, s.tempoMoradia} +
                chave);
    // The flow test is written only when the order has its OS_Adicional02 row, and the flag tells
    // the caller that it had one.
    if (!LidoComOS(e, c, kExisteAdicional02, chave).isEmpty()) {
        r.testeVazao = true;
        c.write("UPDATE OS_Adicional02 SET VLc_LeituraInicial = ?, VLc_LeituraFinal = ?, VLp_LeituraInicial = ?, "
                "VLp_LeituraFinal = ?, SegundoVazao = ? WHERE num_os = ? AND ano_os = ?",
                db::Binds{s.vlcInicial.texto(4), s.vlcFinal.texto(4), s.vlpInicial.texto(4), s.vlpFinal.texto(4),
                          s.segundoVazao.texto(4)} +
                    chave);
    }
    // A box left empty keeps its column (the column names are the routine's own).
    QStringList sets;
    // `sets` and `b` grow together, so each placeholder meets its own value. The key is appended
    // last, for the WHERE.
    db::Binds b;
    for (const auto &[coluna, valor] : s.afericao) {
        sets << coluna + " = ?";
        b << valor.texto(4);
    }
    // With every box empty the SET list would be empty and the statement invalid, so it is
    // skipped.
    if (!sets.isEmpty())
        c.write("UPDATE OS_Adicional06 SET " + sets.join(", ") + " WHERE num_os = ? AND ano_os = ?", b + chave);
    // Item 0 stays.
    c.write("DELETE FROM OS_Adicional03 WHERE num_os = ? AND ano_os = ? AND Indice <> 0", chave);
    // The lines are written anew from index 1, so two lines become items 1 and 2 and cannot meet
    // the kept item 0. The delete has to come first, or the old items would remain beside the new
    // ones.
    for (int i = 0; i < s.pavimento.size(); ++i) {
        const LinhaPavimento &p = s.pavimento[i];
        // Local is stored as 1 when `p.rua` is set and as 2 otherwise.
        c.write("INSERT INTO OS_Adicional03 (num_os, ano_os, Indice, Local, TipoPiso, Dimensao01, Dimensao02) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                chave + db::Binds{i + 1, p.rua ? 1 : 2, p.tipoPiso.trimmed(), p.dimensao1.texto(4), p.dimensao2.texto(4)});
    }
}

// 31.12: the condominium link of the connection request.
void gravaCondominio(db::Connection &c, const Satelites &s, qint64 condominio, qint64 codLigacao, qint64 numPedido,
                     qint64 anoPedido)
{
    const QString d09 = tabContas(c, "DadosAdicionaisUsuario09");
    // Kind 3 first removes the links that hold this connection as the dependent one. The test for
    // 0 matters: the request rows written below carry Cod_ligacaoDep 0, so a delete by 0 would
    // take those of other requests with it.
    if (condominio == 3 && codLigacao != 0)
        c.write("DELETE FROM " + d09 + " WHERE Cod_ligacaoDep = ?", {codLigacao});
    // Only kind 3 keeps a master connection. Any other kind stores 0, which also clears a master
    // left from before.
    const qint64 mestre = condominio == 3 ? s.ligacaoMestre : 0;
    // The row is read with the dialect's locking clause, so that its codes still hold when the
    // update below uses them.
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
}

} // namespace

// Runs the tabs' writes in a fixed order on the caller's connection. A step in `passos` that
// returns false ends the run with `ok` false. What was written before it is not undone here, so
// the caller has to roll back. `cargas.feita` picks the way of writing the remembered rows:
// without a load their columns are written straight by key, with one only the differences go
// through GravaMudadas.
ResultadoSatelites GravaSatelites(db::Connection &c, EstadoBaixa &e, const Satelites &s, const CargasSatelites &cargas,
                                  const PassosSatelites &passos)
{
    ResultadoSatelites r;
    const db::Binds chave{e.numOS(), e.anoOS()};
    const qint32 num = qint32(e.rsRequerimento.integer("num_requerimento"));
    const QString ref = e.rsRequerimento.text("data_ref_requerimento");
    gravaExameETestes(c, e, s, chave, r);
    // 31.5: each ticked item, only what its boxes changed since the load.
    if (s.comAltCad)
        for (const auto &[tipo, valor] : s.altCad) {
            // With no load there is nothing to compare against, so the value is written as it is.
            // After a load, a kind that was not remembered is passed over.
            if (!cargas.feita)
                c.write("UPDATE Requerimento_AltCad SET alteracao = ? WHERE num_requerimento = ? AND "
                        "data_ref_requerimento = ? AND Tipo_AltCad = ?",
                        {valor, num, ref, tipo});
            else if (cargas.altCad && cargas.altCad->contains(tipo))
                GravaMudadas(c, (*cargas.altCad)[tipo], {{"alteracao", valor}});
        }
    // 31.6
    if (!LidoComOS(e, c, kExisteAdicional07, chave).isEmpty()) {
        // Tells the caller that the order has a property data row, the condition for this update.
        r.dadosImovel = true;
        c.write("UPDATE OS_Adicional07 SET CapacidadeReserv = ?, Economias = ?, Area_construida = ?, testada = ?, "
                "Passeio = ? WHERE num_os = ? AND ano_os = ?",
                db::Binds{s.capacidadeReserv, s.economiasImovel, s.areaConstruida.texto(4), s.testadaImovel.texto(4),
                          s.passeioImovel} +
                    chave);
    }
    // 31.7
    if (passos.respostasVistoria && !passos.respostasVistoria(c))
        return r.ok = false, r;
    // 31.8: only what the clerk changed since the load (no row loaded: no tab to change).
    if (!cargas.feita)
        c.write("UPDATE Pedido_LigacaoDadosAdic07 SET Passeio = ?, ColetaLixo = ?, LimpezaPub = ?, TerrenoBaldio = ?, "
                "testada = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                {s.adic07[0].valor, s.adic07[1].valor, s.adic07[2].valor, s.adic07[3].valor, s.adic07[4].valor, num,
                 ref});
    else if (cargas.adic07 && *cargas.adic07)
        GravaMudadas(c, **cargas.adic07, s.adic07);
    // 31.9
    if (passos.hidrometro && !passos.hidrometro(c))
        return r.ok = false, r;
    // 31.10 to 31.12
    const db::Rows pedido = LidoComOS(e, c, kPedidoLigacaoCommit, {num, ref});
    const qint64 codLigacao = e.rsRequerimento.integer("cod_ligacao");
    // Without a connection request the technical data is keyed by the connection, with 0 for the
    // request's number and year. That needs an existing connection and `comTecnicos`. The steps
    // after this belong to a connection request, so the run ends here.
    if (pedido.isEmpty()) {
        if (codLigacao > 0 && s.comTecnicos)
            GravaDadosTecnicos(c, s.tecnicos, 0, 0, codLigacao);
        return r;
    }
    // The same rule as for the items above: a plain update without a load, only the differences
    // with one, and nothing when the load found no row.
    if (!cargas.feita)
        c.write("UPDATE Pedido_Ligacao SET economias = ?, reservatorio = ? WHERE num_requerimento = ? AND "
                "data_ref_requerimento = ?",
                {s.pedidoLigacao[0].valor, s.pedidoLigacao[1].valor, num, ref});
    else if (cargas.pedidoLigacao && *cargas.pedidoLigacao)
        GravaMudadas(c, **cargas.pedidoLigacao, s.pedidoLigacao);
    // The technical data and the condominium link are keyed by the connection request's own number
    // and year, not by those of the service request. The connection's code is passed as 0 to mark
    // that key.
    const qint64 numPedido = pedido.front().integer("num_pedido"), anoPedido = pedido.front().integer("ano_pedido");
    GravaDadosTecnicos(c, s.tecnicos, numPedido, anoPedido, 0);
    // Condominio 0 leaves the link table untouched, including a row written for the request
    // earlier.
    if (const qint64 condominio = pedido.front().integer("Condominio"); condominio != 0)
        gravaCondominio(c, s, condominio, codLigacao, numPedido, anoPedido);
    return r;
}

} // namespace rq::baixa
