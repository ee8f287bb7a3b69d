/*
 * Reads a customer's current registration and a saved request from the database, and turns the
 * saved data into box texts and editing decisions. The readers query on each call and keep
 * nothing; a missing row mostly comes back as an empty optional or list. For a saved request, the
 * slip totals and flags are gathered first into one structure, and the decision functions then
 * work from it and the request's situation without touching the database. The box functions work
 * from the request's row alone, pairing box names with texts in writing order.
 */
#include "requests/registration/carga_altcad.h"

#include "common/camposfixos.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/misc/diversos.h"

namespace rq::altcadinteg {

namespace {

// Returns a copy of the first row, so callers may pass a temporary result set and keep the row
// after it is gone.
std::optional<db::Row> primeira(const db::Rows &r)
{
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

} // namespace

std::optional<db::Row> LeUsuario(db::Connection &k, qint64 codLigacao)
{
    return primeira(k.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1", {codLigacao}));
}

std::optional<EnderecoPersonalizado> LeEnderecoLivreUsuario(db::Connection &k, qint64 codLigacao)
{
    const std::optional<db::Row> l = primeira(
        k.query("SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = ? AND tipo_reg = 0 LIMIT 1", {codLigacao}));
    if (!l)
        return std::nullopt;
    EnderecoPersonalizado e;
    e.tipo = l->text("Tipo");
    e.logradouro = l->text("Logradouro");
    e.numero = zeros(l->integer("Numero"), 5);
    e.bairro = l->text("Bairro");
    e.municipio = l->text("Municipio");
    e.uf = l->text("Uf");
    e.complemento = l->text("Complemento");
    e.cep = l->text("Cep");
    // Fixed here, not read from the row.
    e.tipoEndereco = "0";
    return e;
}

std::optional<QString> LeCobraResiduo(db::Connection &k, qint64 codLigacao)
{
    const db::Rows r = k.query("SELECT Lixo FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = ? LIMIT 1", {codLigacao});
    if (r.isEmpty())
        return std::nullopt;
    // Anything but "S" after trimming, a blank included, reads as "NÃO"; only a connection without
    // a row gives no answer.
    return r.front().text("Lixo").trimmed() == "S" ? QString("SIM") : QString::fromUtf8("NÃO");
}

// The inner join leaves out an agreement whose code has no row in convenio. The same table also
// holds the cut-off terms, told apart by tipo: 1 here, 2 in LePrazosCorte.
QVector<ConvenioUsuario> LeConveniosUsuario(db::Connection &k, qint64 codLigacao)
{
    QVector<ConvenioUsuario> out;
    for (const db::Row &r : k.query("SELECT d.Data_final, c.Descricao, d.CodConvenio FROM DadosAdicionaisUsuario03 d "
                                    "INNER JOIN convenio c ON d.CodConvenio = c.CodConvenio WHERE d.cod_ligacao = ? "
                                    "AND d.situacao = 'A' AND d.tipo = 1 ORDER BY d.Data_final",
                                    {codLigacao}))
        out.append({r.dateTime("Data_final").date(), r.text("Descricao"), r.integer("CodConvenio")});
    return out;
}

QVector<QStringList> LeInscricoesUsuario(db::Connection &k, qint64 codLigacao, int tabelaLixo)
{
    QVector<QStringList> out;
    const db::Rows rs = k.query("SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ?", {codLigacao});
    for (int n = 0; n < rs.size(); ++n) {
        const db::Row &r = rs.at(n);
        // Cells up to index 10 are written below, so kColunasInscricao must be at least 11.
        QStringList linha(Estado::kColunasInscricao);
        // The sequence is counted from 1 as the rows arrive; it is not a stored number.
        linha[0] = QString::number(n + 1);
        linha[1] = r.text("InscricaoCad").trimmed();
        linha[2] = r.text("Categoria").trimmed();
        linha[3] = r.text("Area_construida").trimmed();
        // The seven characteristics start as a single space and stay so when the waste table is
        // not 7 or the inscription has no row in 06b.
        for (int col = 4; col <= 10; ++col)
            linha[col] = " ";
        if (tabelaLixo == 7) {
            // Searched with the inscription exactly as stored, not with the trimmed text put in
            // the line.
            const db::Rows b = k.query("SELECT * FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = ? AND "
                                       "InscricaoCad = ?",
                                       {codLigacao, r.text("InscricaoCad")});
            if (!b.isEmpty()) {
                // The order here is the layout: "Ocupacao" lands in cell 4 and "Cobranca" in cell
                // 10. Reordering the names would shift values under the wrong headings.
                const char *cols[] = {"Ocupacao", "Tipo_Pavimentacao", "Lixo", "Residuo_Saude",
                                      "Iluminacao_publ", "Pavimentacao", "Cobranca"};
                for (int col = 0; col < 7; ++col)
                    linha[4 + col] = b.front().text(cols[col]);
            }
        }
        out.append(linha);
    }
    return out;
}

std::optional<db::Row> LeLigacaoTemporaria(db::Connection &k, qint64 codLigacao)
{
    return primeira(k.query(
        "SELECT * FROM DadosAdicionaisUsuario17 WHERE cod_ligacao = ? AND situacao IN ('A', 'E') LIMIT 1", {codLigacao}));
}

std::optional<db::Row> LeDebitoAutomatico(db::Connection &k, qint64 codLigacao)
{
    return primeira(k.query("SELECT * FROM dadosadicionaisusuario08 WHERE cod_ligacao = ? LIMIT 1", {codLigacao}));
}

db::Rows LeDadosAdicionaisUsuario(db::Connection &k, qint64 codLigacao, const QStringList &campos)
{
    // An empty list would leave a dangling comma before FROM and make the SQL invalid.
    if (campos.isEmpty())
        return {};
    // The names were checked against the catalogue by the caller.
    return k.query("SELECT cod_ligacao, " + campos.join(", ") + " FROM DadosAdicionaisUsuario WHERE cod_ligacao = ?",
                   {codLigacao});
}

// Without porConta only the earliest active term counts, and resumo stays empty. With it, data
// stays empty and the terms are gathered bill by bill into anterior and resumo.
PrazosCorteLidos LePrazosCorte(db::Connection &k, qint64 codLigacao, bool porConta)
{
    PrazosCorteLidos out;
    if (!porConta) {
        const db::Rows r = k.query("SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                   "situacao = 'A' AND tipo = 2 ORDER BY Data_final LIMIT 1",
                                   {codLigacao});
        if (r.isEmpty()) {
            out.anterior = "SEM PRAZO";
            return out;
        }
        out.data = out.anterior = r.front().dateTime("Data_final").toString("dd/MM/yyyy");
        return out;
    }
    // Takes bills in situation '0' or 'D' whose month also has a billing row of the same
    // connection in situation '1' or 'I'. The order by month fixes the order of the pieces joined
    // below.
    const db::Rows contas = k.query(
        "SELECT cod_ligacao, data_ref FROM ESPELHO_CONTA ec WHERE cod_ligacao = ? AND (situacao = '0' OR situacao "
        "= 'D') AND cod_ligacao IN (SELECT cod_ligacao FROM faturamento WHERE data_ref = ec.data_ref AND "
        "(situacao = '1' OR situacao = 'I')) ORDER BY data_ref",
        {codLigacao});
    for (const db::Row &conta : contas) {
        const QString ref = conta.text("data_ref").trimmed();
        const db::Rows prazos = k.query("SELECT Data_Final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? "
                                        "AND data_ref = ? AND tipo = 2 AND situacao = 'A'",
                                        {conta.integer("cod_ligacao"), ref});
        if (prazos.isEmpty())
            out.anterior = "SEM PRAZO";
        for (const db::Row &pr : prazos) {
            const QDateTime d = pr.dateTime("Data_Final");
            // Each piece is the six-character month plus eight date digits: "202403" with
            // 15/04/2024 adds "20240315042024". A year up to 1901, or an invalid date (year 0),
            // becomes eight zeros, which keeps the width.
            out.anterior += ref + (d.date().year() <= 1901 ? QString("00000000") : d.toString("ddMMyyyy"));
            if (!out.resumo.isEmpty())
                out.resumo += ", ";
            // The same term reads "03/2024: 15/04/2024" in the summary.
            out.resumo += ref.right(2) + "/" + ref.left(4) + ": " + d.toString("dd/MM/yyyy");
        }
    }
    return out;
}

QString DescricaoOcorrencia(db::Connection &k, int codigo)
{
    return k.scalar("SELECT Descricao FROM Ocorrencias WHERE cod_ocorrencia = ?", {codigo}).toString();
}

bool HidrometroCadastrado(db::Connection &k, const QString &hidrometro)
{
    // Selecting the constant 1 makes the answer depend on a row being found, not on what a column
    // holds.
    return k.scalar("SELECT 1 FROM " + tabContas(k, "hidrometro") + " WHERE hidrometro = ? LIMIT 1", {hidrometro})
        .isValid();
}

// Everything comes from rc except the settlement check, which runs on cc. The flags, the amount
// paid and the settlement mark feed EdicaoDoSalvo and CobrancaDoSalvo.
RequerimentoSalvo LeRequerimentoSalvo(db::Connection &rc, db::Connection &cc, qint32 numero,
                                      const QString &referencia)
{
    RequerimentoSalvo s;
    // Two forms of the same key: the slip queries use the month as received, while the change rows
    // and the budget use it trimmed.
    const db::Binds chave{numero, referencia};
    const db::Binds aparada{numero, referencia.trimmed()};
    s.guiasAbertas = int(rc.scalar("SELECT COUNT(*) FROM Espelho_Conta WHERE num_requerimento = ? AND "
                                   "data_ref_requerimento = ? AND valor > 0 AND situacao = '0'",
                                   chave)
                             .toLongLong());
    s.alteracoes = rc.query("SELECT tipo_altCad, alteracao FROM Requerimento_AltCad WHERE num_Requerimento = ? AND "
                            "data_ref_Requerimento = ?",
                            aparada);
    s.orcamento = rc.query("SELECT * FROM Orcamento WHERE num_Requerimento = ? AND data_ref_Requerimento = ? AND "
                           "origem = 1 ORDER BY cod_servico_e_outros",
                           aparada);
    // The first slip is the one with the lowest indice, whatever its situation or due date.
    const db::Rows venc = rc.query("SELECT Dt_venc FROM Espelho_conta WHERE num_requerimento = ? AND "
                                   "data_ref_requerimento = ? AND valor > 0 ORDER BY indice LIMIT 1",
                                   chave);
    if (!venc.isEmpty())
        s.vencimento = ParaDataHora(venc.front().value("Dt_venc"));
    // The condition is joined into the SQL as text, so pass only fixed literals, never a value
    // from outside.
    auto existe = [&](const QString &condicao) {
        return rc.scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                             condicao,
                         chave)
            .isValid();
    };
    // pagas implies comValor, since its situations are a subset. comValor without pagas therefore
    // means that the slips with a value are all still open.
    s.comValor = existe("situacao IN ('0', 'B', 'D') AND valor > 0");
    s.pagas = existe("situacao IN ('B', 'D') AND valor > 0");
    s.abertas = existe("situacao = '0' AND valor > 0");
    // Only slips of tipo 5 are summed, while the flags above accept any tipo. So pagas can be true
    // with nothing counted as paid here.
    s.valorPago = db::Dinheiro::deVariant(rc.scalar("SELECT ROUND(SUM(valor), 4) FROM Espelho_conta WHERE "
                                                    "num_requerimento = ? AND data_ref_requerimento = ? AND situacao "
                                                    "IN ('B', 'D') AND tipo = 5",
                                                    chave));
    if (s.valorPago > db::Dinheiro()) {
        // Picks the highest indice among the tipo 5 slips without looking at the situation, so the
        // instalment may be one still open.
        const db::Rows ultima = rc.query("SELECT valor FROM Espelho_conta WHERE num_requerimento = ? AND "
                                         "data_ref_requerimento = ? AND tipo = 5 ORDER BY indice DESC LIMIT 1",
                                         chave);
        if (!ultima.isEmpty())
            s.ultimaParcela = db::Dinheiro::deVariant(ultima.front().value("valor"));
    }
    // Both the settlement's slip and its parent row, matched by connection, processing date,
    // indice and tipo, must be in situation '0'. The binds go month first and number second, the
    // reverse of chave.
    s.quitacao =
        cc.scalar("SELECT 1 FROM " + tabContas(cc, "contaarraste_guias") +
                      " g WHERE g.tipo = 1 AND g.data_ref = ? AND g.origem = 1 AND g.num_guia = ? AND g.situacao = "
                      "'0' AND g.cod_ligacao IN (SELECT a.cod_ligacao FROM " +
                      tabContas(cc, "contaarraste") +
                      " a WHERE a.cod_ligacao = g.cod_ligacao AND a.data_proc = g.data_proc AND a.indice = g.indice "
                      "AND a.tipo = g.tipo AND a.situacao = '0')",
                  {referencia, numero})
            .isValid();
    return s;
}

// Looping over the codes first makes the result follow their order, and a code given twice yields
// its line twice. The last five characters are trimmed before comparing, so a line ending in "
// 12" matches "12"; the codes themselves must come trimmed.
QVector<int> LinhasServicosAux(const QStringList &linhas, const QStringList &codigos)
{
    QVector<int> out;
    for (const QString &codigo : codigos)
        for (int l = 0; l < linhas.size(); ++l)
            if (linhas[l].right(5).trimmed() == codigo) {
                out << l;
                break;
            }
    return out;
}

namespace {

// A stored date as the boxes show it: none before 1900 (the zero date).
QString dataMostrada(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    // The comparison is strict, so 01/01/1900 itself also shows as empty.
    return d.isValid() && d.date() > QDate(1900, 1, 1) ? d.toString("dd/MM/yyyy") : QString();
}

} // namespace

// A house number of zero or less is left out, so its box keeps what it shows. The other columns
// are listed even when empty, which clears their boxes.
TextosCaixas RequerenteSalvo(const db::Row &req)
{
    TextosCaixas t{{"TxtNome_requerente", req.text("nome_requerente").trimmed()}};
    if (req.integer("end_num_requerente") > 0)
        t.append({"MskEnd_num_requerente", QString::number(req.integer("end_num_requerente"))});
    const std::pair<const char *, const char *> colunas[] = {
        {"Txtend_compl_requerente", "end_compl_requerente"}, {"mskTelefone", "telefone"},
        {"mskCelRequerente", "telefone_celular_requerente"}, {"TxtDoc_RG", "doc_Rg"}, {"MskDoc_CIC", "Doc_CIC"},
        {"MskDoc_CNPJ", "Doc_CNPJ"}, {"txtEmailRequerente", "EmailRequerente"},
        {"Txtdocumentos_apresentados", "documentos_apresentados"}};
    for (const auto &[caixa, coluna] : colunas)
        t.append({caixa, req.text(coluna).trimmed()});
    return t;
}

// Cuts the map reference by fixed positions: "01020304A05B0006" gives zone 01, sub-zone 02, sector
// 03, block 04, sub-block A, lot 05, sub-lot B and unit 0006. The cuts depend on the stored text
// keeping its inner blanks.
CabecalhoSalvo LeCabecalhoSalvo(const db::Row &req, const QString &tipoRotaLeit)
{
    CabecalhoSalvo c;
    TextosCaixas &t = c.mapa;
    const QString mapa = req.text("mapa_cadastral");
    // Adds the slice as stored, leading zeros included, but only when its value is above zero.
    auto numerico = [&](const char *caixa, int inicio, int tamanho) {
        if (fixo::ValorNumerico(mapa.mid(inicio, tamanho)) > 0)
            t.append({caixa, mapa.mid(inicio, tamanho)});
    };
    auto letra = [&](const char *caixa, int posicao) {
        if (!mapa.mid(posicao, 1).trimmed().isEmpty())
            t.append({caixa, mapa.mid(posicao, 1)});
    };
    // A blank zone drops the whole map reference and leaves the tick off, even if later positions
    // are filled.
    if (!mapa.left(2).trimmed().isEmpty()) {
        c.mapaCadastral = true;
        t.append({"Txtquadrante_zona", mapa.left(2).trimmed()});
        numerico("Msksub_quadrante_rota", 2, 2);
        // The last four positions serve both layouts: a sequence for route type "1", a unit
        // otherwise.
        if (tipoRotaLeit.trimmed() == "1") {
            numerico("MskSequencia", 12, 4);
        } else {
            // These four are written even when blank, unlike the sub-block and sub-lot letters,
            // which need a character.
            t.append({"Msksetor", mapa.mid(4, 2)});
            t.append({"Mskquadra", mapa.mid(6, 2)});
            t.append({"Msklote", mapa.mid(9, 2)});
            t.append({"MskUnidade", mapa.mid(12, 4)});
            letra("Txtsub_quadra", 8);
            letra("Txtsub_lote", 11);
        }
    }
    TextosCaixas &r = c.textos;
    if (req.integer("end_num_servico") > 0)
        r.append({"Mskend_num_servico", QString::number(req.integer("end_num_servico"))});
    r.append({"Txtend_compl_servico", req.text("end_compl_servico").trimmed()});
    r.append({"Txtobservacao", req.text("Observacao").trimmed()});
    // An empty approval date is left out and its box keeps its text, whereas the scheduling date
    // further down is written even when empty.
    if (const QString deferido = dataMostrada(req.value("deferimento_data")); !deferido.isEmpty())
        r.append({"Mskdeferimento_data", deferido});
    r.append({"MskData_Requerimento", ParaDataHora(req.value("data_requerimento")).toString("dd/MM/yyyy")});
    if (req.integer("Num_Protocolo") > 0)
        r.append({"MskNum_Protocolo", zeros(req.integer("Num_Protocolo"), 6)});
    r.append({"TxtObservacaoReq", req.text("observacaoReq").trimmed()});
    r.append({"TxtObsConta", req.text("observacaoConta").trimmed()});
    r.append({"MskDataAgendamentoOS", dataMostrada(req.value("data_agendamentoOS"))});
    return c;
}

// With one slip paid and another open the result is {false, true}; once the open one is paid too
// it is {false, false}. Without a paid or cancelled slip both stay editable.
EdicaoSalvo EdicaoDoSalvo(int situacao, const RequerimentoSalvo &s)
{
    if (situacao == 8)
        return {false, false};
    if (!s.comValor || !s.pagas)
        return {true, true};
    return {false, s.abertas};
}

CobrancaSalva CobrancaDoSalvo(int situacao, const RequerimentoSalvo &s)
{
    CobrancaSalva c;
    c.localiza = situacao != 8;
    c.edicao = EdicaoDoSalvo(situacao, s);
    if (situacao != 8) {
        // Set even when the amount is zero, so an empty optional means finished, not unpaid. The
        // title and last instalment need an amount above zero.
        c.valorPago = s.valorPago;
        if (s.valorPago > db::Dinheiro()) {
            c.tituloPago = u(" (Valor pago até a data: ") + diversos::FormataValor(s.valorPago) + ") ";
            c.ultimaParcela = s.ultimaParcela;
        }
    }
    // Must stay after the edicao assignment above: an open settlement overrides whatever the slips
    // allowed, in any situation.
    if (s.quitacao) {
        c.avisoQuitacao = u("Atenção...!\rEste requerimento está em processo de quitação de débitos.\rPara realizar "
                            "alterações nos valores é necessário cancelar a guia de quitação de débitos.");
        c.edicao = {false, false};
    }
    // Situations 3 and 4 fall between the two limits: no longer free, but the items are not locked
    // yet.
    c.osConfirmadaLivre = situacao < 3;
    c.travaItens = situacao > 4;
    if (situacao == 7)
        c.avisoCancelado = u("Requerimento cancelado. Não será permitido alterações!");
    return c;
}

// Callers must test whether the optional holds a value, not whether the text is empty: no value
// accepts the request, while an empty text is still a refusal.
std::optional<QString> RecusaDaFamilia(int familia)
{
    switch (familia) {
    case 0:
        return std::nullopt;
    case 1:
        return u("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente a "
                 "Pedido de Ligação.");
    case 2:
        return u("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente à "
                 "Requerimentos Diversos");
    default:
        // An empty text inside the optional, not nullopt; returning nullopt would let an unknown
        // family through.
        return QString();
    }
}

QString TextoTipoNaoEncontrado(qint64 codigo)
{
    // Pads to at least three digits: 7 shows as "007" and 1234 stays whole.
    return u("Tipo de requerimento ") + QString("%1").arg(codigo, 3, 10, QChar('0')) +
           u(" não encontrado. Verifique...! Processo interrompido.");
}

} // namespace rq::altcadinteg
