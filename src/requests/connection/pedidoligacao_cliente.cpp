/*
 * Reads a customer's connection and addresses and turns the rows into the fixed-width texts the
 * connection-request window puts in its lists and fields. The functions share no state: those that
 * read run plain SELECTs on the caller's database connection, the others only rearrange text
 * already read. The queries ask for no row order, so where several rows fit, the one the server
 * gives first counts. A missing row comes back as an empty or default value, not as an error.
 */
#include "requests/connection/pedidoligacao_cliente.h"

#include "common/camposfixos.h"
#include "platform/db/dinheiro.h"
#include "requests/connection/pedidoligacao.h"

namespace rq::ligacao {

QString LinhaRua(db::Connection &contas, qint64 codLogradouro)
{
    if (codLogradouro <= 0)
        return {};
    // Inner joins: a street whose district, or whose district's locality, is not registered yields
    // no row, and the caller gets the same empty text as for an unknown street.
    const db::Rows r = contas.query(
        "SELECT logradouro.cod_logradouro, logradouro.nome_logradouro, logradouro.Tipo, bairro.nome_bairro, "
        "localidade.Nome_Localidade FROM Logradouro, Bairro, Localidade WHERE logradouro.cod_logradouro = ? "
        "AND logradouro.cod_bairro = bairro.cod_bairro AND bairro.cod_localidade = localidade.cod_localidade",
        {codLogradouro});
    if (r.isEmpty())
        return {};
    const db::Row &l = r.front();
    return LinhaLogradouro(l.text("nome_logradouro"), l.text("Tipo"), l.text("nome_bairro"), l.text("Nome_Localidade"),
                           l.integer("cod_logradouro"));
}

ReferenciaRua ReferenciaLogradouro(db::Connection &contas, int tipo, qint64 codLogradouro, qint64 numero)
{
    ReferenciaRua ref;
    const db::Rows r = contas.query("SELECT NumImo_Inic, NumImo_Final, NumIrregular, Reservatorio FROM LogradouroRef "
                                    "WHERE tipo = ? AND cod_logradouro = ?",
                                    {tipo, codLogradouro});
    // Kept apart from codigo so that a street with no references can be told from a number outside
    // its ranges. With ranges 1-100 and 101-200, number 150 takes the second row, while 250 leaves
    // haReferencias true and codigo empty.
    ref.haReferencias = !r.isEmpty();
    for (const db::Row &l : r)
        if (l.integer("NumImo_Inic") <= numero && numero <= l.integer("NumImo_Final")) {
            ref.codigo = l.integer("Reservatorio");
            ref.irregular = l.text("NumIrregular").trimmed() == "S";
            break;
        }
    return ref;
}

QString LinhaMacro(qint64 codLigacao, const QString &dv, const QString &nome)
{
    return fixo::Zeros(codLigacao, 5) + "-" + dv.trimmed().left(1) + " | " + nome.trimmed().toUpper() +
           QString(100, ' ');
}

QVector<InscricaoLigacao> InscricoesLigacao(db::Connection &contas, qint32 codLigacao, int tabelaLixo)
{
    // Column 0 is the position in the result, 1 to 3 come from the inscription's own row and 4 to
    // 10 from its property data. Those last seven stay a single blank, and lixo stays nullopt,
    // when the mode is neither 7 nor 2 or no property row is found.
    QVector<InscricaoLigacao> out;
    const db::Rows r = contas.query("SELECT * FROM DADOSADICIONAISUSUARIO06 WHERE cod_ligacao = ?", {codLigacao});
    const bool dados06b = tabelaLixo == 7 || tabelaLixo == 2;
    for (int i = 0; i < r.size(); ++i) {
        const db::Row &l = r.at(i);
        InscricaoLigacao ins;
        ins.inscricao = l.text("InscricaoCad").trimmed();
        ins.colunas = QStringList(11, " ");
        ins.colunas[0] = QString::number(i);
        ins.colunas[1] = ins.inscricao;
        ins.colunas[2] = l.text("Categoria").trimmed();
        // The same text on both backends, whatever form the number comes in.
        ins.colunas[3] = l.isNull("Area_construida") ? QString()
                                                      : db::Dinheiro::deVariant(l.value("Area_construida")).texto(2);
        if (dados06b) {
            // Looks up with the inscription exactly as stored, blanks included, not with the
            // trimmed copy kept for display.
            const db::Rows b = contas.query(
                "SELECT * FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ? AND InscricaoCad = ?",
                {l.integer("Cod_ligacao"), l.text("InscricaoCad")});
            if (!b.isEmpty()) {
                const db::Row &d = b.front();
                // The order of these names fixes the columns: Ocupacao lands in 4, Lixo in 6,
                // Cobranca in 10.
                const char *cols[] = {"Ocupacao",        "Tipo_pavimentacao", "Lixo",    "Residuo_saude",
                                      "Iluminacao_publ", "pavimentacao",      "Cobranca"};
                for (int c = 0; c < 7; ++c)
                    ins.colunas[4 + c] = d.text(cols[c]);
                ins.lixo = d.text("Lixo");
            }
        }
        out << ins;
    }
    return out;
}

std::optional<EnderecoPersonalizado> EnderecoCorrespLigacao(db::Connection &contas, qint32 codLigacao)
{
    const db::Rows r =
        contas.query("SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = ? AND tipo_reg = 0", {codLigacao});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &l = r.front();
    EnderecoPersonalizado e;
    e.tipo = l.text("Tipo");
    e.logradouro = l.text("Logradouro");
    e.numero = fixo::Zeros(l.integer("Numero"), 5);
    e.bairro = l.text("Bairro");
    e.municipio = l.text("Municipio");
    e.uf = l.text("UF");
    e.complemento = l.text("complemento");
    e.cep = l.text("Cep");
    e.tipoEndereco = "0";
    return e;
}

QString RegistroEnderecoLigacao(qint32 codLigacao, const EnderecoPersonalizado &e)
{
    // The first five characters of the built record give way to the connection code; the rest
    // keeps its positions as long as the code fits five digits.
    return fixo::Zeros(codLigacao, 5) + Monta_EnderecoPersonalizado(e).mid(5);
}

QString TextoCadLote(const db::Row &u)
{
    // Fourteen characters in fixed places: sector 1, block 23, sub-block "A", lot 7 and no sub-lot
    // give "01023A  007   ".
    return fixo::Zeros(u.integer("CadSetor"), 2) + fixo::Zeros(u.integer("CadQuadra"), 3) +
           fixo::Ajusta(u.text("CadSubQuadra").trimmed(), 3) + fixo::Zeros(u.integer("CadLote"), 3) +
           fixo::Ajusta(u.text("CadSubLote").trimmed(), 3);
}

std::optional<PapelCondominio> CondominioLigacao(db::Connection &contas, qint32 codLigacao)
{
    // Master rows are tried first, so a connection that is both a master and another's dependent
    // is reported as master. Type 1 gives apportionment 1, any other type found here gives 2.
    const db::Rows mestre = contas.query(
        "SELECT tipo FROM DadosAdicionaisUsuario09 WHERE cod_ligacao = ? AND tipo <> 3 LIMIT 1", {codLigacao});
    if (!mestre.isEmpty())
        return PapelCondominio{"MESTRE                      1",
                               mestre.front().integer("tipo") == 1 ? "CONSUMO FATURADO NO MESTRE              1"
                                                                   : "CONSUMO FATURADO NO DEPENDENTE          2"};
    // In type 3 rows the dependent stands in cod_ligacaoDep; a type 3 row found only under
    // cod_ligacao gives no role.
    if (contas.scalar("SELECT 1 FROM DadosAdicionaisUsuario09 WHERE cod_ligacaoDep = ? AND tipo = 3 LIMIT 1",
                      {codLigacao})
            .isValid())
        return PapelCondominio{"DEPENDENTE                  3", {}};
    return std::nullopt;
}

QStringList CodigosServicoAux(const QString &codServicoAux)
{
    QStringList out;
    // The trimmed length sets the end, so trailing blanks add no empty codes. "0010100203" gives
    // "00101" and "00203"; a blank text gives an empty list.
    const int fim = int(codServicoAux.trimmed().size());
    for (int i = 0; i < fim; i += 5)
        out << codServicoAux.mid(i, 5);
    return out;
}

std::optional<QString> AvisoObsLigacao(const QString &obs)
{
    if (!obs.startsWith('*'))
        return std::nullopt;
    const int n = int(obs.trimmed().size()) - 1;
    return QString::fromUtf8("Atenção...!") + "\r\n\r\n" + obs.right(qMax(0, n)) + ".";
}

} // namespace rq::ligacao
