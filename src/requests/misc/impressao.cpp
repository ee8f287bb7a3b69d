/*
 * Prepares the report control to print a request form or its payment slip, and writes the
 * work-table row that the form's plot sub-reports read. Each Configura function resets the
 * control, names the template, sets the formulas, selection and data files of the main report and
 * connects it. It then does the same for the sub-reports, one at a time through subImp, and ends
 * back on the main report. Nothing here sends a report to print; that is left to the caller. The
 * work table is shared between workstations, so the hold of SeguraTemporarioReq5 must be in place
 * before PreencheCadLote inserts.
 */
#include "requests/misc/impressao.h"

#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"

namespace rq::diversos {

namespace {

// Joins the cadastral fields with points, padding the numeric ones: sector 1, block 23, sub-block
// A, lot 7 and a blank sub-lot give "Lote: 01.023.A.007.", the last point staying. It reads the
// same column names from an order row or a connection row, so both queries must return them.
QString loteImp(const db::Row &r)
{
    // A sector of zero or less means that no plot is registered, so the form gets an empty text
    // instead of a row of zeros.
    if (r.integer("CadSetor") <= 0)
        return {};
    return "Lote: " + zeros(r.integer("CadSetor"), 2) + "." + zeros(r.integer("CadQuadra"), 3) + "." +
           r.text("CadSubQuadra").trimmed() + "." + zeros(r.integer("CadLote"), 3) + "." +
           r.text("CadSubLote").trimmed();
}

// The flag tells which of the two databases holds the table: true for the accounts one, false for
// the requests one.
QString arquivoImp(bool contas, const QString &tabela)
{
    const Estado &e = estado();
    return Monta_NomeTabela(contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento, tabela);
}

// The data files of the part being changed, then empty ones up to `ate`.
void arquivosImp(rpt::Relatorio &r, const QVector<QPair<bool, QString>> &tabelas, int ate)
{
    // The position in the list becomes the slot number, so reordering a list would point the
    // template's tables at other files.
    for (int i = 0; i < tabelas.size(); ++i)
        r.setDataFile(i, arquivoImp(tabelas[i].first, tabelas[i].second));
    // `ate` is included: one table with `ate` 12 fills slot 0 and empties slots 1 to 12. A list
    // that already reaches `ate` leaves nothing to empty.
    for (int i = int(tabelas.size()); i <= ate; ++i)
        r.setDataFile(i, QString());
}

// Sets up one sub-report and leaves the control on it. Whatever is set next falls on that
// sub-report until another name is chosen, hence the return to the main report at the end of both
// Configura functions.
void subImp(rpt::Relatorio &r, const QString &nome, bool contas, const QString &tabela, const QString &selecao,
            int formulasDe, int formulasAte, int arquivosAte)
{
    r.setSubreportToChange(nome);
    // RevisaoConta passes no selection; the call is then skipped instead of setting an empty
    // formula.
    if (!selecao.isEmpty())
        r.setSelectionFormula(selecao);
    arquivosImp(r, {{contas, tabela}}, arquivosAte);
    // Both ends are included, so 0 to 20 clears 21 formula slots.
    for (int i = formulasDe; i <= formulasAte; ++i)
        r.setFormula(i, QString());
    Conecta_Relatorio(r);
}

// The free addresses of this request only (month and kind alone would
// print other requests' addresses).
const char *kEnderecoLivreImp = "{DadosAdicionaisUsuario11.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
                                "{DadosAdicionaisUsuario11.Data_ref_requerimento} = "
                                "{?Pm-REQUERIMENTO.data_ref_requerimento} and {DadosAdicionaisUsuario11.Tipo_reg} = ";

} // namespace

// The copy is needed because replace changes its string in place. D'Ouro becomes 'D''Ouro', and an
// empty text becomes '', still a complete literal.
QString LiteralFormula(const QString &texto) { return "'" + QString(texto).replace("'", "''") + "'"; }

QString NumeroFormula(db::Dinheiro v)
{
    QString t = v.texto(4);
    // Zeros are cut only when there is a point; without this test a whole 100 would shrink to 1.
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    return t.startsWith('-') ? t : " " + t;
}

void PreencheCadLote(db::Connection &req, qint32 numero, qint32 codLigacao, const QString &dataRef, int seq)
{
    QString lote;
    // The connection order comes first. When one exists its plot is used even if it comes out
    // empty; the connection's own plot is looked up only when there is no order and the connection
    // code is above zero.
    const db::Rows p = req.query("SELECT * FROM Pedido_Ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                 "LIMIT 1",
                                 {numero, dataRef});
    if (!p.isEmpty())
        lote = loteImp(p.front());
    else if (codLigacao > 0) {
        const db::Rows u =
            req.query("SELECT * FROM " + tabContas(req, "usuario") + " WHERE cod_ligacao = ? LIMIT 1", {codLigacao});
        if (!u.isEmpty())
            lote = loteImp(u.front());
    }
    // A connection's reading route is the one that agrees with it in zone, sub-route, sector and
    // block; all four are needed to reach its grade.
    QString sql = "SELECT r.grade FROM " + tabContas(req, "usuario") + " u INNER JOIN " + tabContas(req, "rota_leitura") +
                  " r ON u.quadrante_zona = r.quadrante_zona WHERE u.sub_quadrante_rota = r.sub_quadrante_rota "
                  "AND u.setor = r.setor AND u.quadra = r.quadra AND u.cod_ligacao = ?";
    db::Binds binds{codLigacao};
    const Estado &e = estado();
    // For a restricted operator the route must also lie in one of the operator's municipalities.
    // Each code gets its own placeholder, bound after the connection code: "3, 7" adds IN (?, ?)
    // and binds 3 and then 7.
    if (e.RestringeMunicipio) {
        QStringList marcas;
        for (const QString &m : e.MunicipiosOperador.split(',', Qt::SkipEmptyParts)) {
            marcas << "?";
            binds << m.trimmed().toLongLong();
        }
        if (!marcas.isEmpty())
            sql += " AND r.cod_municipio IN (" + marcas.join(", ") + ")";
    }
    const QString grade = req.scalar(sql + " LIMIT 1", binds).toString().trimmed();
    // The index is the sequence padded to ten digits, 1 giving "0000000001". campo06 and valor06
    // carry the request's month and number, which the plot sub-reports match on; a route without a
    // grade is shown as "-".
    req.exec("INSERT INTO TemporarioReq5 (indice, campo02, campo05, campo06, valor06, valor07) VALUES (?, ?, ?, ?, ?, ?)",
             {zeros(seq, 10), grade.isEmpty() ? QString("-") : grade, lote, dataRef, numero, codLigacao});
}

db::Dinheiro TotalOrcamento(db::Connection &req, qint32 numero, const QString &dataRef)
{
    // COALESCE turns the sum of no lines into 0. Lines with a negative value are left out, so they
    // do not lower the total.
    return db::Dinheiro::deVariant(req.scalar("SELECT COALESCE(ROUND(SUM(valor), 4), 0) FROM Orcamento WHERE "
                                              "num_requerimento = ? "
                                              "AND data_ref_requerimento = ? AND situacao IN (0, 1, 2) AND valor > 0",
                                              {numero, dataRef.trimmed()}));
}

QString CidadeServico(db::Connection &req, qint32 numero, const QString &dataRef)
{
    // Climbs from street to district, locality and municipality in the accounts database. The
    // joins are inner ones, so a missing link at any step returns no row and the function gives an
    // empty text.
    const db::Rows r = req.query(
        "SELECT m.nome_municipio, m.uf FROM Requerimento r INNER JOIN " + tabContas(req, "logradouro") +
            " l ON r.end_servico = l.cod_logradouro INNER JOIN " + tabContas(req, "bairro") +
            " b ON l.cod_bairro = b.cod_bairro INNER JOIN " + tabContas(req, "localidade") +
            " loc ON b.cod_localidade = loc.cod_localidade INNER JOIN " + tabContas(req, "municipio") +
            " m ON loc.cod_municipio = m.cod_municipio WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ?",
        {numero, dataRef.trimmed()});
    if (r.isEmpty())
        return {};
    return r.front().text("nome_municipio").trimmed() + " - " + r.front().text("uf").trimmed();
}

void ConfiguraFormulario(rpt::Relatorio &r, const FormularioReq &f)
{
    r.Reset();
    r.setReportFileName(f.pasta + "\\RequerimentosDiversos.rpt");
    // An empty name selects the main report, so the settings that follow belong to it.
    r.setSubreportToChange(QString());
    // Every slot the control has (the old control had a hundred).
    for (int i = 1; i <= 50; ++i)
        r.setFormula(i, QString());
    r.setFormula(1, "Valor_a_pagar = " + NumeroFormula(f.valorAPagar));
    // The sense is reversed: "S" in emiteRequerimento sets vExibeCanhoto to 'N', and anything else
    // sets it to 'S'.
    r.setFormula(4, QString("vExibeCanhoto = ") + (f.emiteRequerimento == "S" ? "'N'" : "'S'"));
    if (!f.cidade.isEmpty())
        r.setFormula(5, "Cabec_Cidade = " + LiteralFormula(f.cidade));
    r.setSelectionFormula("{Requerimento.Num_Requerimento} = " + QString::number(f.numero) +
                          " and {Requerimento.data_ref_Requerimento} = " + LiteralFormula(f.dataRef.trimmed()));
    // Repeated tables are deliberate entries, each filling its own slot. The twelve take slots 0
    // to 11, and slot 12 is emptied.
    arquivosImp(r,
                {{false, "REQUERIMENTO"}, {true, "BAIRRO"}, {true, "LOCALIDADE"}, {true, "LOGRADOURO"},
                 {true, "BAIRRO"}, {true, "LOCALIDADE"}, {true, "LOGRADOURO"}, {true, "MUNICIPIO"},
                 {true, "MUNICIPIO"}, {false, "TIPO_REQUERIMENTO"}, {true, "CONTROLE"}, {true, "CONTROLEIMPRESSAO"}},
                12);
    Conecta_Relatorio(r);
    // A {?Pm-...} parameter carries a field of the main report into its sub-report, so the
    // selection follows the request being printed.
    const QString usuario = "{USUARIO.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao}";
    subImp(r, "vUsuario", true, "USUARIO", usuario, 1, 4, 12);
    subImp(r, "vUsuario - 01", true, "USUARIO", usuario, 1, 4, 12);
    subImp(r, "RevisaoConta", false, "OS_ADICIONAL05", {}, 1, 4, 12);
    // The shared selection text ends at "Tipo_reg = ", so the kind must be appended here: 2 for
    // this sub-report, 1 for the next two.
    subImp(r, "DadosAdicionaisUsuario11", true, "DADOSADICIONAISUSUARIO11", QString(kEnderecoLivreImp) + "2", 0, 20, 16);
    subImp(r, "DadosAdicionaisUsuario11_2", true, "DADOSADICIONAISUSUARIO11", QString(kEnderecoLivreImp) + "1", 0, 20,
           16);
    subImp(r, "DadosAdicionaisUsuario11_3", true, "DADOSADICIONAISUSUARIO11", QString(kEnderecoLivreImp) + "1", 0, 20,
           16);
    const QString lote = "{TEMPORARIOREQ3.valor06} = {?Pm-REQUERIMENTO.num_requerimento} and "
                         "{TEMPORARIOREQ3.campo06} = {?Pm-REQUERIMENTO.data_ref_requerimento}";
    subImp(r, "vSubCadLote", false, "TEMPORARIOREQ5", lote, 0, 20, 16);
    subImp(r, "vSubCadLote - 01", false, "TEMPORARIOREQ5", lote, 0, 20, 16);
    r.setSubreportToChange(QString());
    Conecta_Relatorio(r);
}

bool TemGuiaAberta(db::Connection &req, qint32 numero, const QString &dataRef)
{
    // The query returns a constant, so a valid scalar means that at least one row matched; its
    // value is not looked at.
    return req.scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                      "AND situacao = '0' AND valor > 0 LIMIT 1",
                      {numero, dataRef.trimmed()})
        .isValid();
}

void ConfiguraConta(rpt::Relatorio &r, const ContaReq &c)
{
    r.Reset();
    r.setReportFileName(c.pasta + c.modelo);
    r.setSubreportToChange(QString());
    r.setFormula(1, "Natureza = " + LiteralFormula(c.natureza));
    r.setFormula(2, "vInscricaoCadastral = " + LiteralFormula(c.inscricao));
    r.setFormula(3, QString());
    // The two arrays run in parallel and fill formulas 4 to 7, so they must keep the same order.
    // Without requester data the formulas are still set, to empty literals.
    const char *nomes[] = {"vvUsuario_Nome", "vvUsuario_RG", "vvUsuario_CPF", "vvUsuario_CNPJ"};
    const QString valores[] = {c.nome, c.rg, c.cpf, c.cnpj};
    for (int i = 0; i < 4; ++i)
        r.setFormula(4 + i, QString(nomes[i]) + " = " + LiteralFormula(c.usaDados ? valores[i].trimmed() : QString()));
    r.setFormula(8, QString("vvUsuario_utilizarDados = ") + (c.usaDados ? "'S'" : "'N'"));
    r.setFormula(9, QString());
    r.setSelectionFormula("{espelho_conta.num_requerimento} = " + QString::number(c.numero) +
                          " and {espelho_conta.data_ref_requerimento} = " + LiteralFormula(c.dataRef.trimmed()) +
                          " and ({Faturamento.situacao} = '1' or {Faturamento.situacao} = 'I' or "
                          "{Faturamento.situacao} = '2' or {Faturamento.situacao} = 'i')");
    QVector<QPair<bool, QString>> arquivos{{false, "REQUERIMENTO"}, {false, "ESPELHO_CONTA"}, {false, "FATURAMENTO"},
                                           {true, "BAIRRO"},        {true, "LOCALIDADE"},     {true, "LOGRADOURO"},
                                           {true, "MUNICIPIO"},     {false, "SERVICO"},       {true, "CONTROLE"},
                                           {true, "CONTROLEIMPRESSAO"}, {false, "ORCAMENTO"}, {false, "TIPO_REQUERIMENTO"}};
    // The bank-slip variant needs one more table. It becomes the thirteenth entry and takes slot
    // 12, which is otherwise emptied.
    if (c.fichaComp)
        arquivos.push_back({true, "CEDENTE"});
    arquivosImp(r, arquivos, 12);
    Conecta_Relatorio(r);
    for (const char *sub : {"DadosAdicionaisUsuario11", "DadosAdicionaisUsuario11_2", "DadosAdicionaisUsuario11_3"})
        subImp(r, sub, true, "DADOSADICIONAISUSUARIO11", QString(kEnderecoLivreImp) + "2", 0, 4, 15);
    r.setSubreportToChange(QString());
    Conecta_Relatorio(r);
}

std::unique_ptr<db::Reserva> SeguraTemporarioReq5(const db::Connection &req)
{
    auto r = std::make_unique<db::Reserva>(req);
    // The turn is a lock on the row with BloqReg = 1. A false result is taken to mean that the row
    // does not exist yet; it is then inserted through the hold's own connection and locked by a
    // second attempt.
    if (!r->segura("ctrl_TemporarioReq5", "BloqReg = 1", {}, {}, true)) {
        r->conexao().exec("INSERT INTO ctrl_TemporarioReq5 (BloqReg) VALUES (1)");
        r->segura("ctrl_TemporarioReq5", "BloqReg = 1", {}, {}, true);
    }
    return r;
}

} // namespace rq::diversos
