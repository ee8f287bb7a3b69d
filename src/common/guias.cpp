/*
 * Maps a guide's kind and index to the table and key columns that hold it, then builds its payment
 * codes as two parallel lists, columns and values. Calcula_CodigosGuia and Grava_CodigosGuia both
 * go through codigos(): the first hands the lists back for an insert, the second turns them into
 * an UPDATE of the row. TriggerSeqConta in the shared Estado chooses between bank-slip codes and a
 * collection code. A code that cannot be built gives an empty result, not a partial list.
 */
#include "common/guias.h"
#include "common/estado/estado.h"

#include <optional>

namespace rq {

TabelaGuia Busca_TabelaGuia(int tipo, int indice)
{
    // Must come before the next test, which takes kind 0 with the remaining indexes. The empty
    // colTipo and colIndice tell Monta_FiltroGuia to leave those conditions out.
    if (tipo == 0 && indice == 0)
        return {true, "Espelho_conta", {}, {}, "Cod_ligacao", "Data_ref", "valor_conta", "dv_guia"};
    if (tipo == 0 || tipo == 1)
        return {true, "ContaArraste", "Tipo", "Indice", "cod_ligacao", "Data_proc", "vr_contaarraste", "dv_contaarraste"};
    if (tipo == 3 || tipo == 4)
        return {true, "DA_Espelho_conta", "TipoCTA", "Indice", "cod_ligacao", "Data_proc", "Valor", "dv_guia"};
    if (tipo == 5)
        return {false, "Espelho_conta", "tipo", "indice", "num_requerimento", "data_ref_requerimento", "valor", "dv_guia"};
    // Kind 2 and unknown kinds get an empty table name, which valida() reports as false.
    return {};
}

QString Monta_FiltroGuia(const TabelaGuia &t, const DadosFichaComp &g, db::Binds &binds)
{
    // The values are appended to binds in the order of the question marks, so a caller may already
    // have put the values of a SET list before them.
    QString filtro = t.colNumero + " = ? AND " + t.colReferencia + " = ?";
    binds << g.Num_guia << g.Data_ref;
    if (!t.colTipo.isEmpty()) {
        filtro += " AND " + t.colTipo + " = ?";
        binds << g.Tipo;
    }
    if (!t.colIndice.isEmpty()) {
        filtro += " AND " + t.colIndice + " = ?";
        binds << g.Indice;
    }
    return filtro;
}

namespace {

// The codes of `guia` in `t` (named `tabela` on `c`), registering the bank
// slip inside the transaction open on `c` or in one of its own; `impresso`
// the nosso número the row holds, read from it when null.
std::optional<CodigosGuia> codigos(DadosFichaComp &guia, db::Connection &c, const TabelaGuia &t, const QString &tabela,
                                   const DadosCedente *cedente, const db::Rows *controle, const QString *impresso)
{
    const QString chave = Monta_ChaveGuia(guia);
    if (chave.isEmpty())
        return std::nullopt;
    Estado &e = estado();
    const bool daChamada = c.transactionDepth() > 0;
    CodigosGuia r;
    r.colunas.reserve(10);
    r.colunas << t.colDV;
    // The check digit stays first in both lists: Grava_CodigosGuia reads it back with front().
    r.valores = db::Binds{Calcula_DVGuia(chave)};
    if (e.TriggerSeqConta == "S") {
        DadosFichaComp g = guia;
        // A guide that already has a registered number keeps it. Otherwise the registration joins
        // the transaction found open on the connection, or uses the variant for a connection
        // without one.
        if (g.GuiaCodBarras.trimmed().isEmpty())
            g.GuiaCodBarras = daChamada ? Registra_GuiaNaTransacao(g, c) : Registra_GuiaComRegistro(g, &c);
        if (g.GuiaCodBarras.isEmpty())
            return std::nullopt;
        DadosCedente lido;
        // lido is declared outside this block because cedente points to it until the codes are
        // built.
        if (!cedente) {
            lido = Busca_Cedente(0, 0, &c);
            cedente = &lido;
        }
        QString nosso = Gera_NossoNumero(g, *cedente, &c);
        // Santander's and Caixa's digits were once computed otherwise for
        // remainders 1 and 10: a slip issued then keeps its printed number.
        if (!nosso.isEmpty() && (cedente->Cod_banco == 33 || cedente->Cod_banco == 104)) {
            QString gravado;
            // The test is on the pointer, not the text: an empty number passed in means a new row,
            // and the table is not queried.
            if (impresso) {
                gravado = *impresso;
            } else {
                db::Binds chaveRow;
                const QString filtro = Monta_FiltroGuia(t, guia, chaveRow);
                gravado = c.scalar("SELECT nossoNumero FROM " + tabela + " WHERE " + filtro, chaveRow).toString();
            }
            // The number must be settled before the bar code and fields 2 and 3 are built, since
            // all of them take it as input.
            nosso = NossoNumeroEmitido(nosso, gravado);
        }
        const QString codigo = Gera_CodigoBarrasFichaComp(g, *cedente, nosso).trimmed();
        if (nosso.isEmpty() || codigo.isEmpty())
            return std::nullopt;
        // A separate copy goes to the call, so codigo stays as built for the X test and the fields
        // below.
        QString semX = codigo;
        const QString geral = Monta_LinhaDigitavelCampo4(semX);
        // The general digit replaces the X, or is inserted after the first four characters when
        // there is none. With digit 7, both 1234X567 and 1234567 become 12347567.
        const QString impressao = codigo.contains('X') ? QString(codigo).replace("X", geral) : codigo.left(4) + geral + codigo.mid(4);
        static const QStringList colunasBoleto{"GuiaCodBarras", "nossoNumero", "numCodBarras", "numCodBarrasImpressao",
                                               "linhaDigitavelBloco01", "linhaDigitavelBloco02", "linhaDigitavelBloco03",
                                               "linhaDigitavelBloco04", "linhaDigitavelBloco05"};
        r.colunas << colunasBoleto;
        r.valores << g.GuiaCodBarras << nosso << semX << impressao << Monta_LinhaDigitavelCampo1(codigo)
                  << Monta_LinhaDigitavelCampo2(codigo, nosso) << Monta_LinhaDigitavelCampo3(codigo, nosso) << geral
                  << Monta_FatorVencimentoValor(g);
        // The registration was made on the copy g; the caller's guide receives it once every code
        // exists, so an earlier return leaves the guide unchanged.
        guia.GuiaCodBarras = g.GuiaCodBarras;
    } else {
        const DadosCodigoBarras cb = Gera_CodigoBarrasArrecadacao(guia, &c, controle);
        if (cb.CodigoBarras.isEmpty())
            return std::nullopt;
        // A collection slip carries no bank-slip codes.
        static const QStringList colunasArrecadacao{"nossoNumero", "numCodBarras", "numCodBarrasImpressao",
                                                    "linhaDigitavelBloco01", "linhaDigitavelBloco02",
                                                    "linhaDigitavelBloco03", "linhaDigitavelBloco04",
                                                    "linhaDigitavelBloco05"};
        r.colunas << colunasArrecadacao;
        // The empty first and last values clear nossoNumero and linhaDigitavelBloco05 in a row
        // that held bank-slip codes before. GuiaCodBarras is not in the list, so its column is
        // left alone.
        r.valores << QString() << cb.CodigoBarras << cb.LinhaDigitavel << cb.Bloco01 << cb.Bloco02 << cb.Bloco03 << cb.Bloco04
                  << QString();
    }
    // Empty texts, not NULL: the columns default to ''.
    for (QVariant &v : r.valores)
        if (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
            v = QString("");
    return r;
}

// The database is chosen by the guide's table and the name is built by the connection in use,
// which may belong to the other database.
QString nomeTabelaGuia(const TabelaGuia &t, db::Connection &c)
{
    const Estado &e = estado();
    return c.tableName(t.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento, t.tabela);
}

} // namespace

std::optional<CodigosGuia> Calcula_CodigosGuia(DadosFichaComp &guia, db::Connection &c, const QString &nossoImpresso,
                                               const DadosCedente *cedente, const db::Rows *controle)
{
    const TabelaGuia t = Busca_TabelaGuia(guia.Tipo, guia.Indice);
    if (!t.valida())
        return std::nullopt;
    // The address passed is never null, so the printed number comes from the caller and the row
    // need not exist yet.
    return codigos(guia, c, t, nomeTabelaGuia(t, c), cedente, controle, &nossoImpresso);
}

bool Grava_CodigosGuia(DadosFichaComp &guia, db::Connection *conexao, const DadosCedente *cedente,
                       const db::Rows *controle)
{
    const TabelaGuia t = Busca_TabelaGuia(guia.Tipo, guia.Indice);
    // Checked before a transaction is opened, so a guide without a table or key costs no database
    // work.
    if (!t.valida() || Monta_ChaveGuia(guia).isEmpty())
        return false;
    Estado &e = estado();
    db::Connection &c = conexao ? *conexao : t.contas ? *e.Conexao_Contas : *e.Conexao_Requerimento;
    const QString tabela = nomeTabelaGuia(t, c);

    std::optional<db::Transaction> tr;
    // A transaction already open stays the caller's to commit or roll back; tr then remains empty.
    if (c.transactionDepth() == 0)
        tr.emplace(c);
    // The null last argument makes codigos() read the printed number from the row, as it exists
    // already.
    const std::optional<CodigosGuia> k = codigos(guia, c, t, tabela, cedente, controle, nullptr);
    if (!k)
        return false;
    // The SET values come first and the filter's are appended while the statement text is built,
    // matching the order of the placeholders.
    db::Binds binds = k->valores;
    const QString sql = "UPDATE " + tabela + " SET " + k->colunas.join(" = ?, ") + " = ? WHERE " + Monta_FiltroGuia(t, guia, binds);
    // Zero rows means the guide is missing; more than one is refused too. Either way the commit
    // below is not reached.
    if (c.exec(sql, binds) != 1)
        return false;
    if (tr)
        tr->commit();
    // Set after the row is written, so a failed call does not change the guide's check digit in
    // memory.
    guia.dv_guia = k->valores.front().toInt();
    return true;
}

} // namespace rq
