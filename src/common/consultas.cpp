/*
 * Reads single facts from the request and accounts databases and hands them back as flags, codes
 * or text ready to print. The functions do not call each other and keep nothing between calls;
 * they share only the two connections. The requester look-up and the macro-meter check run their
 * queries under a Protecao and turn a failed one into false, while the other queries run without
 * that guard. Monta_DescricaoCobranca reads no database and builds its text from its arguments
 * alone.
 */
#include "common/consultas.h"
#include "common/tiporequerimento.h"
#include "common/erros.h"
#include "common/regras.h"

namespace rq {

DadosRequerente Limpa_DadosRequerente() { return {}; }

// Works in two steps: the request gives the type's flag and the connection code, then the accounts
// database gives the name and documents for that code. NumRequerimento and DataRef must be set on
// entry. Nothing is written to dados until both queries have succeeded, which is what keeps the
// record intact on every false return.
bool Busca_DadosRequerente(DadosRequerente &dados)
{
    Protecao p;
    db::Rows req;
    if (!p([&] {
            req = ConexaoRequerimento().query(
                "SELECT tr.conta_dados_ligacao, req.cod_ligacao, req.nome_requerente FROM REQUERIMENTO req "
                "INNER JOIN TIPO_REQUERIMENTO tr ON req.tipo_requerimento = tr.cod_requerimento "
                "WHERE req.num_requerimento = ? AND req.data_ref_requerimento = ?",
                {dados.NumRequerimento, dados.DataRef.trimmed()});
        }))
        return false;
    // The empty test has to come first, because front() needs a row.
    if (req.isEmpty() || req.front().text("conta_dados_ligacao").trimmed() != "S" ||
        req.front().integer("cod_ligacao") <= 0)
        return false;
    const qint32 cod = qint32(req.front().integer("cod_ligacao"));
    db::Rows usu;
    if (!p([&] {
            usu = ConexaoContas().query("SELECT Nome, doc_Rg, Doc_CIC, Doc_CNPJ FROM Usuario WHERE Cod_ligacao = ?", {cod});
        }))
        return false;
    // A code without a Usuario row is no failure: the fields keep their entry values and the
    // fallbacks below fill the blanks.
    if (!usu.isEmpty()) {
        const db::Row &u = usu.front();
        dados.RG = u.text("doc_Rg").trimmed();
        dados.CPF = u.text("Doc_CIC").trimmed();
        dados.CNPJ = u.text("Doc_CNPJ").trimmed();
        dados.Nome = u.text("Nome").trimmed();
    }
    dados.CodLigacao = cod;
    if (dados.Nome.trimmed().isEmpty())
        dados.Nome = req.front().text("nome_requerente").trimmed();
    for (QString *doc : {&dados.RG, &dados.CPF, &dados.CNPJ})
        if (doc->isEmpty())
            *doc = "-";
    return true;
}

// Joins a prefix for the charge type, the complement and the amounts. Type E, index 3 and a fixed
// value of 12.50 give "NAME (ID:03): POR ECON. -  complement VR: 12,50". An unknown type gets
// neither prefix nor amounts.
QString Monta_DescricaoCobranca(int, int indiceServico, const QString &nomeServico, const QString &tipoCobranca,
                                db::Dinheiro percAgua, db::Dinheiro percEsgoto, db::Dinheiro valorFixo,
                                const QString &categoria, const QString &complemento)
{
    const QString tipo = tipoCobranca.trimmed();
    QString texto;
    if (tipo == "L")
        texto = "POR LIG. - ";
    else if (tipo == "E")
        texto = "POR ECON. - ";
    else if (tipo == "M")
        texto = "POR M3 CONSUMIDO - ";
    else if (tipo == "D")
        texto = QString::fromUtf8("POR M3 PRÉ-DEF - ");
    else if (tipo == "C")
        texto = "POR ECON. + CATEG " + categoria + " -";
    texto += " " + complemento;

    // For D and P the fixed value is a volume, printed with "M3", and the percentages only decide
    // whether water or sewage is named.
    if (tipo == "D" || tipo == "P") {
        texto += NumeroSimples(valorFixo) + "M3";
        if (!percAgua.zero())
            texto += QString(texto.trimmed().isEmpty() ? "" : ", ") + "SOBRE AGU";
        if (!percEsgoto.zero())
            texto += QString(texto.trimmed().isEmpty() ? "" : ", ") + "SOBRE ESG";
        if (tipo == "P")
            texto += QString::fromUtf8(" (CRÉDITO)");
    } else if (tipo == "L" || tipo == "E" || tipo == "M" || tipo == "C") {
        // From index 90 up, percAgua is printed as a share of the whole bill, even when zero, and
        // the other two amounts are ignored.
        if (indiceServico < 90) {
            if (!valorFixo.zero())
                texto += " VR: " + FormataNumero(valorFixo, 2, false);
            if (!percAgua.zero())
                texto += " SOBRE AGU: " + FormataNumero(percAgua, 2, false) + "%";
            if (!percEsgoto.zero())
                texto += " SOBRE ESG: " + FormataNumero(percEsgoto, 2, false) + "%";
        } else {
            texto += "SOBRE TOTAL CONTA: " + FormataNumero(percAgua, 2, false) + "%";
        }
    }
    return nomeServico.trimmed() + " (ID:" + QString("%1").arg(indiceServico, 2, 10, QChar('0')) + "): " + texto;
}

void Busca_InscricaoCad(int lado, qint32 codLigacao, qint32 numRequerimento, const QString &dataRef, QString &texto)
{
    // Six rows are enough: five to print and a sixth that only proves there are more.
    const db::Rows r =
        lado != 0 ? ConexaoRequerimento().query("SELECT InscricaoCad FROM PEDIDO_LIGACAODADOSADIC06 WHERE "
                                                "num_requerimento = ? AND data_ref_requerimento = ? LIMIT 6",
                                                {numRequerimento, dataRef})
                  : ConexaoContas().query("SELECT InscricaoCad FROM DADOSADICIONAISUSUARIO06 WHERE cod_ligacao = ? LIMIT 6",
                                          {codLigacao});
    // This replaces whatever texto held, unlike the loop below, which appends to it.
    if (r.isEmpty()) {
        texto = " - ";
        return;
    }
    for (int i = 0; i < r.size(); ++i) {
        if (i == 5) {
            texto += ", etc...";
            break;
        }
        const QString n = r[i].text("InscricaoCad");
        texto = texto.trimmed().isEmpty() ? n : texto + ", " + n;
    }
}

QString Busca_DocCIC(qint32 codLigacao)
{
    if (codLigacao == 0)
        return {};
    const db::Rows r = ConexaoContas().query("SELECT Doc_CIC FROM Usuario WHERE cod_ligacao = ?", {codLigacao});
    return r.isEmpty() ? QString() : r.front().text("Doc_CIC");
}

bool Busca_MultaJuros(qint32 codMultaJuros, const QString &tipo)
{
    // Tipo is 0 for fines and 1 for the rest; the comparison with "MULTA" is exact, so "multa"
    // counts as interest.
    return ConexaoContas()
        .scalar("SELECT 1 FROM CadmultaJuros WHERE Tipo = ? AND CodMultaJuros = ?", {tipo == "MULTA" ? 0 : 1, codMultaJuros})
        .isValid();
}

int Busca_MascaraConta(int codBanco)
{
    // The mask is read from the bank's row with agency 0, so a bank that has only other agencies
    // also gets 14.
    const db::Rows r =
        ConexaoContas().query("SELECT Mascara_ContaCorrente FROM Banco WHERE cod_banco = ? AND cod_agencia = 0", {codBanco});
    return r.isEmpty() ? 14 : int(r.front().integer("Mascara_ContaCorrente"));
}

bool Existe_TipoVistoria()
{
    // The column is text that leVistoria has to parse, so the test runs here and not in SQL,
    // stopping at the first match.
    for (const db::Row &r : ConexaoRequerimento().query("SELECT emite_vistoria FROM TIPO_REQUERIMENTO"))
        if (tiporeq::leVistoria(r.text("emite_vistoria")).quantidade > 0)
            return true;
    return false;
}

bool Busca_UsuarioMacro(qint32 codLigacao)
{
    Protecao p;
    // Stays false when the guarded query fails, so a failure reads as "not a macro connection".
    bool existe = false;
    p([&] {
        existe = ConexaoContas()
                     .scalar("SELECT 1 FROM Usuario_macro WHERE Cod_ligacao_macro = ? AND Cod_ligacao = 0", {codLigacao})
                     .isValid();
    });
    return existe;
}

bool VerificaDebitos(qint32 codLigacao)
{
    // The subquery is tied to the bill's own data_ref, so an open bill counts only if that same
    // month was billed for this connection.
    return !ConexaoContas()
                .query("SELECT e.cod_ligacao FROM espelho_conta e WHERE e.cod_ligacao = ? AND (e.situacao = '0' OR "
                       "e.situacao = 'D') AND e.cod_ligacao IN (SELECT f.cod_ligacao FROM faturamento f WHERE "
                       "f.data_ref = e.data_ref AND (f.situacao = '1' OR f.situacao = 'I')) LIMIT 1",
                       {codLigacao})
                .isEmpty();
}

} // namespace rq
