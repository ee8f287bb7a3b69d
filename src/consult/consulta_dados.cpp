/*
 * Turns the rows of a request, and of the connection request behind it, into ready-to-show texts
 * keyed by box name. LeDadosGerais fills the general tab; LeDadosPedido fills the others and
 * merges in TextosRede for the network part. Both look an address up in the street register when
 * the row holds a street code and otherwise fall back on EnderecoDigitado. A key left out and a
 * key holding an empty text are different results, which is why many texts are tested for
 * emptiness before they are stored. Database access here is by SELECT alone.
 */
#include "consult/consulta_dados.h"

#include "common/convenio.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>

namespace rq::consulta {

namespace {

db::Dinheiro valorDD(const db::Row &r, const QString &coluna) { return db::Dinheiro::deVariant(r.value(coluna)); }

// Gives type and name alone, for callers that add the number themselves or need none. The space
// between the two parts is put in unconditionally, so a registered street with blank columns still
// gives " ". An empty result therefore means that the code has no row, and callers test for just
// that.
QString ruaSimplesDD(db::Connection &contas, qint64 codigo)
{
    const db::Rows r = contas.query(
        "SELECT Tipo, nome_logradouro FROM " + TabelaContas(contas, "Logradouro") + " WHERE cod_logradouro = ?",
        {codigo});
    if (r.isEmpty())
        return QString();
    return r.front().text("Tipo").trimmed() + " " + r.front().text("nome_logradouro").trimmed();
}

} // namespace

// The joins are inner: a street whose district, locality or municipality row is missing gives an
// empty text, just like an unregistered one. A blank complement keeps its separating space, so
// type "Rua", name "A" and number "12" start the text as "Rua A, 12  - ", with two spaces before
// the hyphen.
QString EnderecoLogradouro(db::Connection &contas, qint64 codigo, const QString &numero, const QString &complemento,
                           bool aparaBairro)
{
    const db::Rows l = contas.query(
        "SELECT l.tipo, l.nome_logradouro, b.nome_bairro, m.nome_municipio, m.uf FROM " +
            TabelaContas(contas, "Logradouro") + " l INNER JOIN " + TabelaContas(contas, "Bairro") +
            " b ON l.cod_bairro = b.cod_bairro INNER JOIN " + TabelaContas(contas, "Localidade") +
            " loc ON b.cod_localidade = loc.cod_localidade INNER JOIN " + TabelaContas(contas, "Municipio") +
            " m ON loc.cod_municipio = m.cod_municipio WHERE l.cod_logradouro = ?",
        {codigo});
    if (l.isEmpty())
        return QString();
    const db::Row &x = l.front();
    // With aparaBairro false the district keeps whatever spaces its column holds; the type, names,
    // number and complement are trimmed either way.
    const QString bairro = aparaBairro ? x.text("nome_bairro").trimmed() : x.text("nome_bairro");
    return x.text("tipo").trimmed() + " " + x.text("nome_logradouro").trimmed() + ", " + numero.trimmed() + " " +
           complemento.trimmed() + " - " + bairro + " - " + x.text("nome_municipio").trimmed() + "-" + x.text("uf");
}

// tipoReg separates the addresses typed for one request: LeDadosGerais asks for kind 1 to fill
// TxtEnd_servico, LeDadosPedido for kind 0 to fill TxtEnd_Corr. If several rows match, the lowest
// cod_ligacao decides which one is shown.
QString EnderecoDigitado(db::Connection &contas, qint64 num, const QString &dataRef, int tipoReg)
{
    const db::Rows a = contas.query("SELECT * FROM " + TabelaContas(contas, "dadosadicionaisusuario11") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ? "
                                        "ORDER BY cod_ligacao LIMIT 1",
                                    {num, dataRef.trimmed(), tipoReg});
    if (a.isEmpty())
        return QString();
    const db::Row &x = a.front();
    const QString cep = x.text("Cep").trimmed();
    return x.text("Tipo").trimmed() + " " + x.text("Logradouro").trimmed() + ", " + x.text("Numero").trimmed() + " " +
           x.text("complemento").trimmed() + " - " + x.text("Bairro").trimmed() + " - " +
           x.text("Municipio").trimmed() + " - " + x.text("UF").trimmed() + " - CEP: " + (cep.isEmpty() ? "-" : cep);
}

QString TextoMapaCadastral(const QString &mapa, const QString &tipoRotaLeit)
{
    // Only the first two characters decide whether there is a map at all; the later groups are cut
    // by position without being checked.
    if (mapa.left(2).trimmed().isEmpty())
        return QString();
    // Route type "1" shows three groups and skips whatever lies between the fourth character and
    // the last four: "01020003" gives "01-02-0003".
    if (tipoRotaLeit.trimmed() == "1")
        return mapa.left(2).trimmed() + "-" + mapa.mid(2, 2) + "-" + mapa.right(4);
    // The long layout expects 16 characters: "0102030450670008" gives "01-02-03-04-5-06-7-0008".
    // The last group is counted from the end, so with another length it would overlap the fixed
    // positions before it or leave a gap after them.
    return mapa.left(2).trimmed() + "-" + mapa.mid(2, 2) + "-" + mapa.mid(4, 2) + "-" + mapa.mid(6, 2) + "-" +
           mapa.mid(8, 1) + "-" + mapa.mid(9, 2) + "-" + mapa.mid(11, 1) + "-" + mapa.right(4);
}

// Starts from an empty result and adds boxes section by section. Some are stored only when there
// is something to show, others in every case, so moving an assignment into or out of its condition
// changes what the window keeps from before.
DadosGerais LeDadosGerais(db::Connection &contas, const db::Row &q, const db::Row &tipo, const QString &tipoRotaLeit)
{
    DadosGerais d;
    TextosCaixas &c = d.caixas;
    const qint64 ligacao = q.integer("Cod_ligacao");
    // A request without a connection leaves out both the code box and vCodLigRpt. The latter also
    // needs the check digit from the usuario row, so it stays empty when that row is missing
    // although the box is filled.
    if (ligacao > 0) {
        c["TxtCod_Ligacao"] = zeros(ligacao, 5);
        const db::Rows u = contas.query(
            "SELECT dv_ligacao FROM " + TabelaContas(contas, "usuario") + " WHERE cod_ligacao = ?", {ligacao});
        if (!u.isEmpty())
            d.vCodLigRpt = zeros(ligacao, 5) + "-" + u.front().text("dv_ligacao").trimmed();
    }
    // A request type that issues no orders shows "-" and leaves osConfirmadaVermelha false,
    // whatever the request's own OSconfirmada says.
    if (tipo.text("emite_os").trimmed() == "N") {
        c["TxtOSconfirmada"] = "-";
    } else {
        const QString conf = q.text("OSconfirmada").trimmed();
        if (conf == "S")
            c["TxtOSconfirmada"] = "SIM";
        else if (conf == "Y")
            c["TxtOSconfirmada"] = "SIM - VISTORIA";
        else {
            // Any value other than "S" or "Y", a blank one included, counts as not confirmed and
            // turns the text red.
            c["TxtOSconfirmada"] = rq::u("NÃO");
            d.osConfirmadaVermelha = true;
        }
    }
    const QString def = q.text("deferimento").trimmed();
    // Without a decision of "S" or "N" the date is not looked at either, so a date stored alone
    // never shows.
    if (def == "S" || def == "N") {
        c["TxtDeferimento"] = def == "S" ? QString("SIM") : rq::u("NÃO");
        const QDateTime data = q.dateTime("deferimento_data");
        // kDataZeroServidor stands for "no date". Comparing the day alone also drops a value on
        // that same day with a later time.
        if (data.isValid() && data.date() > kDataZeroServidor.date())
            c["TxtDeferimento_data"] = data.toString("dd/MM/yyyy");
    }
    // The part after the slash is the first four characters of the request's reference date, taken
    // as text, so it relies on the year coming first.
    if (q.integer("Num_Protocolo") > 0)
        c["TxtNum_Protocolo"] = zeros(q.integer("Num_Protocolo"), 7) + "/" + q.text("Data_ref_requerimento").left(4);
    c["TxtPossui_Ligacao"] = q.text("possui_ligacao").trimmed() == "S" ? QString("SIM") : rq::u("NÃO");
    c["TxtobservacaoReq"] = q.text("observacaoReq").trimmed();
    c["txtObservacao"] = q.text("Observacao").trimmed();

    // Both boxes are first stored as empty, which clears them; they get a value only when the
    // street code is found in the register. A typed address leaves them empty.
    c["txtCodLogradouroServico"] = QString();
    c["txtNumLogradouroServico"] = QString();
    const qint64 rua = q.integer("end_servico");
    QString servico;
    // The typed address is read only when there is no street code. A code that is missing from the
    // register gives an empty address, not the typed one.
    if (rua > 0) {
        servico = EnderecoLogradouro(contas, rua, q.text("end_num_servico"), q.text("end_compl_servico"), true);
        if (!servico.isEmpty()) {
            c["txtCodLogradouroServico"] = QString::number(rua);
            c["txtNumLogradouroServico"] = q.text("end_num_servico").trimmed();
        }
    } else {
        servico = EnderecoDigitado(contas, q.integer("num_requerimento"), q.text("data_ref_requerimento"), 1);
    }
    c["TxtEnd_servico"] = servico;

    QStringList paralelas;
    // The right side comes first. A side with no code or no registered street is skipped before
    // the join, so one street alone gets no stray " - ".
    for (const char *lado : {"end_servico_lado_direito", "end_servico_lado_esquerdo"})
        if (q.integer(lado) > 0)
            if (const QString nome = ruaSimplesDD(contas, q.integer(lado)); !nome.isEmpty())
                paralelas << nome;
    c["TxtEnd_paralelos"] = paralelas.join(" - ");
    if (!q.isNull("mapa_cadastral"))
        if (const QString mapa = TextoMapaCadastral(q.text("mapa_cadastral"), tipoRotaLeit); !mapa.isEmpty())
            c["TxtMapa_Cadastral"] = mapa;
    return d;
}

// Texts for side, reference, paving and conservation are stored even when empty; measures and
// material descriptions only when there is one. Keys are compared with their case, and a few begin
// with "txt" instead of "Txt", so they must be kept exactly as spelled.
TextosCaixas TextosRede(db::Connection &contas, const db::Row &n)
{
    TextosCaixas c;
    c["TxtMacro"] = zeros(n.integer("macro"), 3);
    // Stores a measure only if TextoMedida returns some text for it. The lambda writes straight
    // into c by reference, so the calls below need no result check of their own.
    auto medida = [&](const char *caixa, const char *coluna, const char *unidade) {
        if (const QString t = TextoMedida(valorDD(n, coluna), unidade); !t.isEmpty())
            c[caixa] = t;
    };
    c["TxtLado_Rede_agua"] = TextoLadoRede(n.text("lado_rede_agua"));
    medida("TxtExtensao_Rede_Agua", "extensao_rede_agua", "m");
    medida("TxtProfundidade_Rede_Agua", "profundidade_rede_agua", "m");
    medida("TxtDiametro_Rede_Agua", "Diametro_rede_agua", "mm");
    c["TxtLado_Ramal_Agua"] = TextoLadoRamal(n.text("lado_ramal_agua"));
    c["TxtRef_ramal_agua"] = TextoRefRamal(n.text("ref_ramal_agua"));
    medida("TxtExtensao_Ramal_Agua", "extensao_ramal_agua", "m");
    medida("txtProfundidade_Ramal_Agua", "profundidade_ramal_agua", "m");
    medida("TxtDiametro_Ramal_Agua", "Diametro_ramal_agua", "mm");
    c["TxtLado_rede_esgoto"] = TextoLadoRede(n.text("lado_rede_esgoto"));
    medida("TxtExtensao_Rede_Esgoto", "extensao_rede_esgoto", "m");
    medida("TxtProfundidade_Rede_Esgoto", "profundidade_rede_esgoto", "m");
    medida("TxtDiametro_Rede_Esgoto", "Diametro_rede_esgoto", "mm");
    c["TxtLado_ramal_esgoto"] = TextoLadoRamal(n.text("lado_ramal_esgoto"));
    c["TxtRef_ramal_esgoto"] = TextoRefRamal(n.text("ref_ramal_esgoto"));
    medida("TxtExtensao_Ramal_Esgoto", "extensao_ramal_esgoto", "m");
    medida("TxtProfundidade_Ramal_Esgoto", "profundidade_ramal_esgoto", "m");
    medida("TxtDiametro_Ramal_Esgoto", "Diametro_ramal_esgoto", "mm");
    // The paving and conservation texts each combine two codes, one for the main and one for the
    // branch, hence the paired calls below.
    auto inteiro = [&](const char *col) { return int(n.integer(col)); };
    c["TxtPavimentacaoAgua"] = TextoPavimentacao(inteiro("pavimentacao_rede_agua"), inteiro("pavimentacao_ramal_agua"));
    c["TxtPavimentacaoEsgoto"] =
        TextoPavimentacao(inteiro("pavimentacao_rede_esgoto"), inteiro("pavimentacao_ramal_esgoto"));
    c["TxtConservacaoAgua"] = TextoConservacao(inteiro("conservacao_rede_agua"), inteiro("conservacao_ramal_agua"));
    c["TxtConservacaoEsgoto"] =
        TextoConservacao(inteiro("conservacao_rede_esgoto"), inteiro("conservacao_ramal_esgoto"));
    // Pairs each code column with the box that shows its description. The six share one register
    // table, so another material needs only a new pair here.
    static const std::pair<const char *, const char *> materiais[] = {
        {"Loc_Rede_Agua", "TxtLoc_rede_agua"},         {"Cod_RedeMat_Agua", "TxtCod_RedeMat_Agua"},
        {"Cod_RamalMat_Agua", "txtCod_RamalMat_Agua"}, {"Loc_Rede_Esgo", "TxtLoc_rede_Esgo"},
        {"Cod_RedeMat_Esgo", "TxtCod_RedeMat_Esgo"},   {"Cod_RamalMat_Esgo", "TxtCod_RamalMat_Esgo"}};
    const QString tabela = TabelaContas(contas, "MaterialRedeRamal");
    for (const auto &[coluna, caixa] : materiais) {
        // A null code has no description: its box stays as it was.
        if (n.isNull(coluna))
            continue;
        const db::Rows m = contas.query("SELECT Descricao FROM " + tabela + " WHERE Codigo = ?", {n.integer(coluna)});
        if (!m.isEmpty())
            c[caixa] = m.front().text("Descricao");
    }
    return c;
}

// Has two ways out. With no connection request only the network tab can be filled, from the
// connection itself; with one, the request's own row leads and the network row is found through
// its number and year.
DadosPedido LeDadosPedido(db::Connection &req, db::Connection &contas, const db::Row &q,
                          const QVector<ServicoAux> &servicos)
{
    DadosPedido d;
    TextosCaixas &c = d.caixas;
    const qint64 num = q.integer("num_requerimento");
    const QString ref = q.text("data_ref_requerimento").trimmed();
    const db::Rows pedidos = req.query("SELECT * FROM " + TabelaRequerimento(req, "Pedido_Ligacao") +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                       {num, ref});
    const QString tabRede = TabelaContas(contas, "DadosAdicionaisUsuario02");
    // An existing connection may have network data without any connection request. Tab 3 is then
    // switched on only if that row exists, and tabs 2 and 4 stay off.
    if (pedidos.isEmpty()) {
        const db::Rows rede = contas.query("SELECT * FROM " + tabRede + " WHERE cod_ligacao = ?",
                                           {q.integer("cod_ligacao")});
        if (!rede.isEmpty()) {
            d.aba3 = true;
            c.insert(TextosRede(contas, rede.front()));
        }
        return d;
    }
    const db::Row &p = pedidos.front();
    // Here tab 3 is on from the start, even if the network row looked up at the end turns out to
    // be missing.
    d.aba2 = d.aba3 = true;
    c["TxtNum_pedido"] = zeros(p.integer("num_pedido"), 7) + "/" + zeros(p.integer("ano_pedido"), 4);
    c["TxtNome_Usuario"] = p.text("nome_usuario").trimmed();
    c["TxtNome_Proprietario"] = p.text("nome_proprietario").trimmed();
    if (const QString lote = TextoLoteCadastral(int(p.integer("CadSetor")), int(p.integer("CadQuadra")),
                                                p.text("CadSubQuadra"), int(p.integer("CadLote")), p.text("CadSubLote"));
        !lote.isEmpty())
        c["TxtCadLote"] = lote;
    c["txtCondominio"] = TextoCondominio(int(p.integer("condominio")));

    QStringList tipos;
    // Stored even when no type is found, which gives an empty text. Ordering by type code keeps
    // the joined list the same from one lookup to the next.
    for (const db::Row &t : req.query("SELECT t.Descricao FROM " + TabelaRequerimento(req, "Pedido_Ligacao_Tipo") +
                                          " p INNER JOIN " + TabelaRequerimento(req, "Tipo_Ligacao") +
                                          " t ON p.cod_tipo_ligacao = t.cod_tipo_ligacao WHERE p.num_requerimento = ? "
                                          "AND p.data_ref_requerimento = ? ORDER BY p.cod_tipo_ligacao",
                                      {num, ref}))
        tipos << t.text("Descricao").trimmed();
    c["TxtTipo_Ligacao"] = tipos.join(", ");
    const QString hidrometro = p.text("Hidrometro").trimmed();
    c["txtNumHidrometro"] = hidrometro.isEmpty() ? QString("-") : hidrometro;
    c["TxtEconomias"] = TextoEconomias(p.text("economias"), 5);

    // The order matters because the first entry is the one selected: agreements without a final
    // date come before dated ones, then the earliest date follows.
    for (const db::Row &a : req.query("SELECT codConvenio, Data_final FROM " +
                                          TabelaRequerimento(req, "Pedido_LigacaoDadosAdic03") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY Data_final NULLS FIRST, codConvenio NULLS FIRST",
                                      {num, ref}))
        d.convenios << a.dateTime("Data_final").toString("dd/MM/yy") + " " +
                           Busca_NomeConvenio(a.text("codConvenio")).trimmed();
    // Blank registrations are dropped, but the others are kept untrimmed. The ascending order
    // makes the highest one last, which is the one shown.
    for (const db::Row &i : req.query("SELECT InscricaoCad FROM " + TabelaRequerimento(req, "Pedido_LigacaoDadosAdic06") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY InscricaoCad",
                                      {num, ref}))
        if (!i.text("InscricaoCad").trimmed().isEmpty())
            d.inscricoes << i.text("InscricaoCad");

    const db::Rows lote = req.query("SELECT * FROM " + TabelaRequerimento(req, "Pedido_LigacaoDadosAdic07") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                    {num, ref});
    // Tab 4 depends on this row alone. Within it, a flag that is not "S", blank included, reads as
    // "Não".
    if (!lote.isEmpty()) {
        const db::Row &l = lote.front();
        d.aba4 = true;
        auto simNao = [&](const char *col) { return l.text(col).trimmed() == "S" ? QString("Sim") : rq::u("Não"); };
        c["TxtPasseio"] = simNao("Passeio");
        c["TxtColetaLixo"] = simNao("ColetaLixo");
        c["TxtLimpezaPub"] = simNao("LimpezaPub");
        c["TxtTerrenoBaldio"] = simNao("TerrenoBaldio");
        c["TxtTestada"] = FormataNumero(valorDD(l, "testada"), 2, true);
    }

    c["TxtTipo_CobrancaPed"] = zeros(p.integer("Tipo_Cobranca"), 2);
    c["txtsai_ordem_corte"] = p.text("sai_ordem_corte");
    c["TxtSujeita_multa"] = p.text("sujeita_multa");
    c["TxtSujeita_ICMS"] = p.text("sujeita_icms");
    c["TxtSujeita_DivAtiva"] = p.text("sujeita_divAtiva");
    if (const QString entrega = TextoEntregaConta(int(p.integer("TipoEntregaConta"))); !entrega.isEmpty())
        c["TxtTipoEntregaConta"] = entrega;
    if (const QString venc = TextoVencimentoPedido(p.text("vencimento")); !venc.isEmpty())
        c["txtVencimento"] = venc;

    // As with the service address, a street code rules out the typed address: if its street is not
    // registered, the box is left out. The typed address is asked for with kind 0.
    if (p.integer("end_corr") > 0) {
        if (const QString rua = ruaSimplesDD(contas, p.integer("end_corr")); !rua.isEmpty())
            c["TxtEnd_Corr"] = rua + ", " + p.text("end_num_corr").trimmed() + " " + p.text("end_compl_corr").trimmed();
    } else if (const QString digitado = EnderecoDigitado(contas, num, ref, 0); !digitado.isEmpty()) {
        c["TxtEnd_Corr"] = digitado;
    }
    c["txtobs_conta"] = p.text("obs_conta").trimmed();
    c["txtobs_leitura"] = p.text("obs_leitura").trimmed();

    // One statement serves both lookups below, its last value being the Macro flag: first 1, then
    // 0.
    const QString macros = "SELECT Cod_ligacao, Dv_ligacao FROM " + TabelaRequerimento(req, "Pedido_LigacaoMacro") +
                           " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND Macro = ? ORDER BY Cod_ligacao";
    // A row flagged 1 takes precedence: it marks the request as a macro connection and the 0 rows
    // are not read. Otherwise the connections flagged 0 are listed as code and check digit, such
    // as "MACRO(S): 00123-4, 00456-7", and macroDesabilitado stays false.
    if (!req.query(macros, {num, ref, 1}).isEmpty()) {
        d.endCorrEstreito = d.macroDesabilitado = true;
        c["txtCadMacro"] = rq::u("LIGAÇÃO MACRO");
    } else if (const db::Rows ligadas = req.query(macros, {num, ref, 0}); !ligadas.isEmpty()) {
        d.endCorrEstreito = true;
        QStringList codigos;
        for (const db::Row &m : ligadas)
            codigos << zeros(m.integer("Cod_ligacao"), 5) + "-" + m.text("Dv_ligacao").trimmed();
        c["txtCadMacro"] = "MACRO(S): " + codigos.join(", ");
    }

    // A null code leaves the list empty, so no auxiliary service line is selected.
    if (!p.isNull("cod_servico_aux"))
        d.servicosAux = ServicosAuxDoCodigo(servicos, p.text("cod_servico_aux"));

    if (valorDD(p, "extensao_terreno") > db::Dinheiro())
        c["TxtExtensao_terreno"] = NumeroSimples(valorDD(p, "extensao_terreno")) + " m";
    if (valorDD(p, "Area_construida") > db::Dinheiro())
        c["Txtarea_construida"] = FormataNumero(valorDD(p, "Area_construida"), 2, true) + " m2";
    if (valorDD(p, "Reservatorio") > db::Dinheiro())
        c["TxtReservatorio"] = NumeroSimples(valorDD(p, "Reservatorio"));

    // Looked up by request number and year, unlike the early exit, which goes by cod_ligacao.
    // TextosRede's keys are merged over those already in c.
    const db::Rows rede = contas.query("SELECT * FROM " + tabRede + " WHERE num_pedido = ? AND ano_pedido = ?",
                                       {p.integer("num_pedido"), p.integer("ano_pedido")});
    if (!rede.isEmpty())
        c.insert(TextosRede(contas, rede.front()));
    return d;
}

} // namespace rq::consulta
