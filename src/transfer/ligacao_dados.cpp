/*
 * Carries what a request recorded over to its connection: additional-data rows, bank debit data,
 * macro links, the correspondence address and the attached files. The request's key comes from the
 * current row of m.rsRequerimento, so that row must be in place before the calls. Rows are read
 * and written through m.conexao(), and no transaction is opened or committed here, which leaves
 * the grouping to the caller. Tables differ in how they treat existing rows: some keep them, some
 * update them and some delete and insert again. The folder functions at the end work on disk alone
 * and report failure by returning false.
 */
#include "transfer/ligacao_dados.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace rq::transf {

namespace {

qint32 numReqDados(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Num_requerimento")); }
// Trimmed because it is compared by equality in the WHERE clauses below.
QString refReqDados(const MotorTransf &m) { return m.rsRequerimento.text("Data_ref_requerimento").trimmed(); }
qint32 ligReqDados(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Cod_ligacao")); }

// The numeric value of the leading digits of a text (0 when none).
int valorDados(const QString &texto)
{
    const QString t = texto.trimmed();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    // An empty prefix gives 0, and so does a run of digits too large for an int. "12-3" gives 12,
    // while "C12" and "-5" give 0.
    return t.left(i).toInt();
}

// A stored amount as a short number: 25.50 -> "25.5", 20.00 -> "20".
QString numeroDados(const QVariant &v)
{
    QString s = db::Dinheiro::deVariant(v).texto(4);
    // The test for the point ends the loop once the point itself is dropped, so whole zeros
    // survive: "20.0000" shrinks to "20." and then to "20", not to "2".
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s;
}

// Each name serves both as the key read from the source row and as the column set on the target
// row, which belong to the same table. A column left out of this list keeps the value the
// connection already had.
const QStringList kColunasRede{
    "lado_rede_agua",        "Loc_Rede_Agua",           "extensao_rede_agua",       "profundidade_rede_agua",
    "Diametro_rede_agua",    "Cod_RedeMat_Agua",        "lado_ramal_agua",          "ref_ramal_agua",
    "extensao_ramal_agua",   "profundidade_ramal_agua", "Diametro_ramal_agua",      "Cod_RamalMat_Agua",
    "lado_rede_esgoto",      "Loc_Rede_Esgo",           "extensao_rede_esgoto",     "profundidade_rede_esgoto",
    "Diametro_rede_esgoto",  "Cod_RedeMat_Esgo",        "lado_ramal_esgoto",        "ref_ramal_esgoto",
    "extensao_ramal_esgoto", "profundidade_ramal_esgoto", "Diametro_ramal_esgoto",  "Cod_RamalMat_Esgo",
    "macro",                 "pavimentacao_rede_agua",  "pavimentacao_ramal_agua",  "pavimentacao_rede_esgoto",
    "pavimentacao_ramal_esgoto", "conservacao_rede_agua", "conservacao_ramal_agua", "conservacao_rede_esgoto",
    "conservacao_ramal_esgoto"};

} // namespace

// Source and target are rows of one table. The source is the row with the same order number and
// year under another connection code, the lowest code if several match. Its branch diameter also
// goes to the usuario row, then the network columns are copied onto the row of codLigacao. Without
// a source row nothing is written.
void Grava_DadosAdicionaisUsuario02(MotorTransf &m, qint32 numPedido, qint32 anoPedido, qint32 codLigacao)
{
    // Without an order number every connection's own row would match.
    if (numPedido <= 0)
        return;
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("DadosAdicionaisUsuario02");
    // The pending row of the connection request carries no connection code.
    const db::Rows fonte = c.query("SELECT * FROM " + t + " WHERE num_pedido = ? AND ano_pedido = ? AND cod_ligacao <> ? "
                                   "ORDER BY cod_ligacao LIMIT 1",
                                   {numPedido, anoPedido, codLigacao});
    if (fonte.isEmpty())
        return;
    const db::Row &f = fonte.front();
    c.write("UPDATE " + m.tabContas("usuario") + " SET diametro_ligacao = ? WHERE cod_ligacao = ?",
           {numeroDados(f.value("Diametro_ramal_agua")), codLigacao});
    // The UPDATE below needs a row to act on. The new one carries order 0 of year 0, which the
    // guard at the top keeps from being taken as a source.
    if (c.query("SELECT 1 FROM " + t + " WHERE cod_ligacao = ?", {codLigacao}).isEmpty())
        c.write("INSERT INTO " + t + " (cod_ligacao, num_pedido, ano_pedido) VALUES (?, 0, 0)", {codLigacao});
    QStringList sets;
    db::Binds b;
    for (const QString &col : kColunasRede) {
        sets << col + " = ?";
        b << f.value(col);
    }
    // These two are reset rather than copied. They are literals and add no bind, so the values
    // still pair with the placeholders in list order.
    sets << "NaoConformidade = ''" << "DataInclusaoDados = NULL";
    // Bound last, for the placeholder in the WHERE that follows the whole SET list.
    b << codLigacao;
    c.write("UPDATE " + t + " SET " + sets.join(", ") + " WHERE cod_ligacao = ?", b);
}

// Inserts or renews one row per agreement of the request. Agreements the connection has but the
// request does not mention stay as they are.
void Grava_DadosAdicionaisUsuario03(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const db::Rows linhas = c.query("SELECT codConvenio, Data_final FROM " + m.tabReq("Pedido_LigacaoDadosAdic03") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY codConvenio NULLS FIRST",
                                    {numReqDados(m), refReqDados(m)});
    if (linhas.isEmpty())
        return;
    m.log(430);
    const QString t = m.tabContas("DadosAdicionaisUsuario03");
    const qint32 cod = ligReqDados(m);
    const QDateTime hoje = QDate::currentDate().startOfDay();
    for (const db::Row &l : linhas) {
        const QVariant fim = l.value("Data_final");
        // A connection may hold several rows for one agreement; the sort makes the choice of the
        // one to renew repeatable.
        const db::Rows achada = c.query("SELECT Tipo, Data_final, Data_Ref FROM " + t +
                                            " WHERE cod_ligacao = ? AND CodConvenio = ? "
                                            "ORDER BY Tipo, Data_final, Data_Ref LIMIT 1",
                                        {cod, l.integer("codConvenio")});
        if (achada.isEmpty()) {
            // A new agreement starts today with Tipo 1, Situacao 'A' and an empty Data_Ref; only
            // its final date comes from the request.
            c.write("INSERT INTO " + t + " (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Ref, Situacao, "
                                        "Data_Inicial) VALUES (?, 1, ?, ?, '', 'A', ?)",
                   {cod, l.integer("codConvenio"), fim, hoje});
            continue;
        }
        const db::Row &a = achada.front();
        // The values just read go into the WHERE, so that other rows of the same agreement keep
        // their dates. Tipo and Data_Ref are left unchanged.
        c.write("UPDATE " + t + " SET Data_final = ?, Data_Inicial = ?, Situacao = 'A' WHERE cod_ligacao = ? AND "
                               "CodConvenio = ? AND Tipo = ? AND Data_final = ? AND Data_Ref = ?",
               {fim, hoje, cod, l.integer("codConvenio"), a.value("Tipo"), a.value("Data_final"), a.value("Data_Ref")});
    }
}

// Adds the registrations the connection does not have yet. One already there is skipped whole: its
// category and area stay, no audit entry is written and its 06b data is not touched.
void Grava_DadosAdicionaisUsuario06(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const db::Rows linhas =
        c.query("SELECT InscricaoCad, Categoria, Area_construida FROM " + m.tabReq("Pedido_LigacaoDadosAdic06") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY InscricaoCad",
                {numReqDados(m), refReqDados(m)});
    if (linhas.isEmpty())
        return;
    m.log(431);
    const QString t = m.tabContas("DadosAdicionaisUsuario06");
    const qint32 cod = ligReqDados(m);
    for (const db::Row &l : linhas) {
        const QString insc = l.text("InscricaoCad");
        if (!c.query("SELECT 1 FROM " + t + " WHERE cod_ligacao = ? AND InscricaoCad = ?", {cod, insc}).isEmpty())
            continue;
        // Formatted once, so the stored area and the one quoted in the audit text are the same.
        const QString area = db::Dinheiro::deVariant(l.value("Area_construida")).texto(2);
        c.write("INSERT INTO " + t + " (Cod_ligacao, InscricaoCad, Categoria, Area_construida) VALUES (?, ?, ?, ?)",
               {cod, insc, l.value("Categoria"), area});
        Grava_AuditoriaEm(c, QString::number(cod), "379", "", "", "",
                          QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                          "VIA TRANSF: INSCR: " + insc + ", CATEG: " + l.text("Categoria") + ", AREA: " + area, "0",
                          "N", estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                          "FrmDadosParaContaseConsumoTransf");
        // Reached only after an insert, because the continue above passes over known
        // registrations. The 06b detail is copied just for the values 2 and 7 of vTabela_Lixo.
        if (m.vTabela_Lixo == 7 || m.vTabela_Lixo == 2)
            Grava_DadosAdicionaisUsuario06b(m, insc);
    }
}

void Grava_DadosAdicionaisUsuario06b(MotorTransf &m, const QString &inscricao)
{
    db::Connection &c = m.conexao();
    const db::Rows r = c.query("SELECT * FROM " + m.tabReq("Pedido_LigacaoDadosAdic06b") +
                                   " WHERE Num_requerimento = ? AND Data_ref_requerimento = ? AND InscricaoCad = ?",
                               {numReqDados(m), refReqDados(m), inscricao});
    if (r.isEmpty())
        return;
    const db::Row &f = r.front();
    const QString t = m.tabContas("DadosAdicionaisUsuario06b");
    const qint32 cod = ligReqDados(m);
    // Every column of the connection's row is NOT NULL: a field the request
    // left empty goes in as 0 or an empty text (a charge flag other than "S").
    const auto ou = [&f](const char *coluna, const QVariant &branco) {
        return f.value(coluna).isNull() ? branco : f.value(coluna);
    };
    // Empty but not null. A null QString can reach the database as NULL, which these columns
    // refuse.
    const QVariant vazio = QString("");
    // A row left from an earlier copy is replaced, so a second run writes the same data.
    c.write("DELETE FROM " + t + " WHERE Cod_ligacao = ? AND InscricaoCad = ?", {cod, inscricao});
    // Cobranca differs from the other fields: left null in the request it goes in as 1. A request
    // row with both Lixo and Cobranca null is stored with '' and 1.
    c.write("INSERT INTO " + t + " (Cod_ligacao, InscricaoCad, Ocupacao, Tipo_Pavimentacao, Lixo, Residuo_Saude, "
                                "Iluminacao_publ, Pavimentacao, Cobranca) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {cod, inscricao, ou("Ocupacao", 0), ou("Tipo_Pavimentacao", 0), ou("Lixo", vazio), ou("Residuo_Saude", vazio),
            ou("Iluminacao_publ", vazio), ou("Pavimentacao", vazio), ou("Cobranca", 1)});
}

// Copies the request's row only when the connection has none, so data already held there wins over
// the request. The log call comes before that test and is therefore made in both cases.
void Grava_DadosAdicionaisUsuario07(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const db::Rows r = c.query("SELECT * FROM " + m.tabReq("Pedido_LigacaoDadosAdic07") +
                                   " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                               {numReqDados(m), refReqDados(m)});
    if (r.isEmpty())
        return;
    m.log(432);
    const QString t = m.tabContas("DadosAdicionaisUsuario07");
    const qint32 cod = ligReqDados(m);
    if (!c.query("SELECT 1 FROM " + t + " WHERE cod_ligacao = ?", {cod}).isEmpty())
        return;
    const db::Row &f = r.front();
    c.write("INSERT INTO " + t + " (cod_ligacao, Passeio, ColetaLixo, LimpezaPub, TerrenoBaldio, testada) "
                                "VALUES (?, ?, ?, ?, ?, ?)",
           {cod, f.value("Passeio"), f.value("ColetaLixo"), f.value("LimpezaPub"), f.value("TerrenoBaldio"),
            db::Dinheiro::deVariant(f.value("testada")).paraBanco()});
}

// Gives the rows saved under this request's key the connection code passed in, whatever code they
// carried before. The code is a parameter and is not taken from the request row.
void AtualizaUsuarioEDadosAdicionais08(MotorTransf &m, qint32 codLigacao)
{
    m.conexao().write("UPDATE " + m.tabContas("dadosadicionaisusuario08") +
                         " SET cod_ligacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                     {codLigacao, numReqDados(m), refReqDados(m)});
}

// The text packs the account by position: three characters of bank, four of agency, and the rest
// is the account. "0010123456789" gives bank 1, agency 123 and account "456789". The account stays
// text, so its leading zeros are kept. The connection's first row in key order is updated, or one
// is inserted when it has none.
void GravaDadosAdicionaisUsuario08(MotorTransf &m, const QString &alteracao)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("dadosadicionaisusuario08");
    const qint32 cod = ligReqDados(m);
    const int banco = valorDados(alteracao.mid(0, 3));
    const int agencia = valorDados(alteracao.mid(3, 4));
    const QString conta = alteracao.mid(7);
    const db::Rows r = c.query("SELECT num_requerimento, data_ref_requerimento, cod_banco, cod_agencia, TipoOperacao "
                               "FROM " + t + " WHERE cod_ligacao = ? "
                               "ORDER BY num_requerimento, data_ref_requerimento, cod_banco, cod_agencia, TipoOperacao "
                               "LIMIT 1",
                               {cod});
    if (r.isEmpty()) {
        c.write("INSERT INTO " + t + " (cod_ligacao, cod_banco, cod_agencia, ContaCorrente, num_requerimento, "
                                    "data_ref_requerimento, DtVenc_Envio, Dt_InclusaoDco, situacao, Motivo_CancelaDCO, "
                                    "TipoOperacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, '', 0)",
               {cod, banco, agencia, conta, numReqDados(m), refReqDados(m), kDataZeroServidor, kDataZeroServidor});
        return;
    }
    const db::Row &a = r.front();
    // The final UPDATE changes columns that are part of this key, so the row must be addressed by
    // the values it held when read. Those binds are kept apart in k and appended after the new
    // values.
    const QString chave = " WHERE cod_ligacao = ? AND num_requerimento = ? AND data_ref_requerimento = ? AND "
                          "cod_banco = ? AND cod_agencia = ? AND TipoOperacao = ?";
    const db::Binds k{cod, a.value("num_requerimento"), a.value("data_ref_requerimento"), a.value("cod_banco"),
                      a.value("cod_agencia"), a.value("TipoOperacao")};
    // A leading 'C' cancels: the row keeps its bank, agency and account and only changes operation
    // and situation, while the bank and agency on the usuario row are zeroed.
    if (alteracao.startsWith('C')) {
        c.write("UPDATE " + t + " SET TipoOperacao = 1, situacao = 3" + chave, k);
        c.write("UPDATE " + m.tabContas("usuario") + " SET cod_banco = 0, cod_agencia = 0 WHERE cod_ligacao = ?", {cod});
        return;
    }
    // Also brings a cancelled row back into use, since operation, situation and cancel reason are
    // all reset. The two date columns filled at insertion are left alone.
    c.write("UPDATE " + t + " SET cod_banco = ?, cod_agencia = ?, ContaCorrente = ?, num_requerimento = ?, "
                           "data_ref_requerimento = ?, situacao = 0, Motivo_CancelaDCO = '', TipoOperacao = 0" + chave,
           db::Binds{banco, agencia, conta, numReqDados(m), refReqDados(m)} + k);
}

// Hands out the query without running it, so a caller can fetch the rows itself and pass them to
// the three-argument Grava_UsuarioMacro.
Leitura LeituraUsuarioMacro(MotorTransf &m)
{
    return {"SELECT Cod_ligacao, Macro FROM " + m.tabReq("Pedido_LigacaoMacro") +
                " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY Cod_ligacao",
            {numReqDados(m), refReqDados(m)}};
}

void Grava_UsuarioMacro(MotorTransf &m, qint32 codLigacao)
{
    const Leitura l = LeituraUsuarioMacro(m);
    Grava_UsuarioMacro(m, codLigacao, m.conexao().query(l.sql, l.binds));
}

void Grava_UsuarioMacro(MotorTransf &m, qint32 codLigacao, const db::Rows &r)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("Usuario_macro");
    // Removes the connection's own macro mark and its links to other macros, but not the links of
    // connections that hang from it. For connection 50, (50, 0) and (7, 50) go while (50, 80)
    // stays. This happens even when r is empty, which leaves the connection without links of its
    // own.
    c.write("DELETE FROM " + t + " WHERE (Cod_ligacao_macro = ? AND Cod_ligacao = 0) OR Cod_ligacao = ?",
           {codLigacao, codLigacao});
    bool macro = false;
    for (const db::Row &l : r) {
        // Macro 0 means the row names the macro this connection hangs from; otherwise the
        // connection itself is the macro. For connection 50, a row with Cod_ligacao 7 and Macro 0
        // writes (7, 50), and one with Macro 1 writes (50, 0).
        if (l.integer("Macro") == 0) {
            c.write("INSERT INTO " + t + " (Cod_ligacao_macro, Cod_ligacao) VALUES (?, ?)",
                   {l.integer("Cod_ligacao"), codLigacao});
        } else if (!macro) {
            // One link says the connection is a macro meter; a second would repeat the key.
            macro = true;
            c.write("INSERT INTO " + t + " (Cod_ligacao_macro, Cod_ligacao) VALUES (?, 0)", {codLigacao});
        }
    }
}

// Unpacks a fixed-width address text into the connection's row with tipo_reg 0, inserting one when
// there is none. Positions 1 to 16 are not read here.
void GravaEndCorresp_Personalizado(MotorTransf &m, qint32 codLigacao, const QString &alteracao)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("dadosadicionaisusuario11");
    // The dialect's locking clause must come last in the statement, after LIMIT. It is there to
    // hold the row between this read and the update below.
    const db::Rows r = c.query("SELECT Num_Requerimento, Data_ref_requerimento FROM " + t +
                                   " WHERE cod_ligacao = ? AND tipo_reg = 0 "
                                   "ORDER BY Num_Requerimento, Data_ref_requerimento LIMIT 1" +
                                   c.dialect().forUpdate(),
                               {codLigacao});
    // Takes positions counted from 1 with both ends included, while mid counts from 0: pos(17, 21)
    // becomes mid(16, 5). A text that ends early yields empty pieces, and 0 for the numeric ones.
    auto pos = [&](int de, int ate) { return alteracao.mid(de - 1, ate - de + 1); };
    // This order is shared by the INSERT column list and the UPDATE SET list below; moving a value
    // means changing both statements.
    const db::Binds valores{numReqDados(m),
                            refReqDados(m),
                            pos(17, 21).trimmed(),
                            pos(22, 55).trimmed(),
                            valorDados(pos(56, 60)),
                            pos(61, 80).trimmed(),
                            pos(81, 100).trimmed(),
                            pos(101, 102).trimmed(),
                            pos(103, 152).trimmed(),
                            pos(153, 160),
                            valorDados(pos(161, 161))};
    if (r.isEmpty()) {
        c.write("INSERT INTO " + t + " (Num_Requerimento, Data_ref_requerimento, Tipo, Logradouro, Numero, Bairro, "
                                    "Municipio, Uf, Complemento, Cep, Tipo_reg, Cod_ligacao) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               valores + db::Binds{codLigacao});
        return;
    }
    // The request number and date are overwritten here, so the WHERE uses the old pair from the
    // row read above.
    c.write("UPDATE " + t + " SET Num_Requerimento = ?, Data_ref_requerimento = ?, Tipo = ?, Logradouro = ?, "
                           "Numero = ?, Bairro = ?, Municipio = ?, Uf = ?, Complemento = ?, Cep = ?, Tipo_reg = ? "
                           "WHERE cod_ligacao = ? AND tipo_reg = 0 AND Num_Requerimento = ? AND "
                           "Data_ref_requerimento = ?",
           valores + db::Binds{codLigacao, r.front().value("Num_Requerimento"),
                               r.front().value("Data_ref_requerimento")});
}

// Returns the type, trimmed and in upper case, of the first layout row by Indice whose field name
// matches without regard to case or outer spaces. An unknown field gives a null QString.
QString Busca_TipoDadosLayout(MotorTransf &m, const QString &campo)
{
    const QString alvo = campo.trimmed().toUpper();
    // Few rows: compared here, so the fold is the same on every server.
    for (const db::Row &r : m.conexao().query("SELECT Campo, TipoDados FROM " + m.tabContas("DadosAdicionaisUsuarioLayout") +
                                              " ORDER BY Indice"))
        if (r.text("Campo").trimmed().toUpper() == alvo)
            return r.text("TipoDados").trimmed().toUpper();
    return QString();
}

// ---------------------------------------------------------------- files

QString PastaRequerimento(qint32 num, const QString &dataRef, int dv)
{
    const QString r = dataRef.trimmed();
    // Takes the last two characters of the date, then its first four: number 123, date "2024/05"
    // and digit 7 give "000123.052024-7". The width is a minimum, so a number over six digits is
    // written in full.
    return QString("%1").arg(num, 6, 10, QChar('0')) + "." + r.right(2) + r.left(4) + "-" + QString::number(dv);
}

// Padded to at least five digits: 45 gives "00045", and a longer code is not cut.
QString PastaLigacao(qint32 codLigacao) { return QString("%1").arg(codLigacao, 5, 10, QChar('0')); }

// Takes the root folder from the control settings; the overload below does the work and treats an
// empty root as nothing to copy.
bool Copia_ArquivosRequerimento(const QString &pastaReq, const QString &pastaLig)
{
    return Copia_ArquivosRequerimento(LeControle("ARQUIVO", 1).trimmed(), pastaReq, pastaLig);
}

// True means that nothing failed, which includes having no root or no request folder. The first
// failure ends the copy with false, and files already put in place stay there.
bool Copia_ArquivosRequerimento(const QString &raiz, const QString &pastaReq, const QString &pastaLig)
{
    if (raiz.isEmpty())
        return true;
    // Folder names come from numbers; anything else is refused rather than followed.
    for (const QString &nome : {pastaReq, pastaLig})
        if (nome.isEmpty() || nome.contains('/') || nome.contains('\\') || nome.contains(".."))
            return false;
    const QDir base(raiz);
    const QDir origem(base.filePath(pastaReq));
    if (!origem.exists())
        return true;
    const QDir destino(base.filePath(pastaLig));
    // IMG and DOC are created only together with a new connection folder. An existing folder is
    // taken as it is, and a missing subfolder is noticed further down.
    if (!destino.exists() &&
        (!base.mkpath(pastaLig) || !destino.mkpath("IMG") || !destino.mkpath("DOC")))
        return false;
    for (const QString &sub : {QStringLiteral("IMG"), QStringLiteral("DOC")}) {
        const QDir de(origem.filePath(sub));
        const QFileInfoList arquivos = de.exists() ? de.entryInfoList(QDir::Files, QDir::Name) : QFileInfoList();
        // Tested before the destination subfolder, so its absence counts as a failure only when
        // there are files to put in it.
        if (arquivos.isEmpty())
            continue;
        const QDir para(destino.filePath(sub));
        if (!para.exists())
            return false;
        for (const QFileInfo &f : arquivos) {
            QString nome = f.fileName();
            // The prefix is exchanged, not stacked: "PLG_foto.jpg" becomes "USU_foto.jpg", and a
            // plain "foto.jpg" ends up with the same name. If both exist, the later in name order
            // replaces the earlier.
            if (nome.left(4).compare("PLG_", Qt::CaseInsensitive) == 0)
                nome = nome.mid(4);
            const QString alvo = para.filePath("USU_" + nome);
            // Copied beside, then put in place: an earlier copy is replaced whole or kept.
            const QString parcial = alvo + ".parcial";
            // QFile::copy does not overwrite, so a partial file left by an interrupted copy would
            // make this one fail.
            QFile::remove(parcial);
            if (!QFile::copy(f.absoluteFilePath(), parcial))
                return false;
            // QFile::rename does not overwrite either, so the earlier copy has to go first. If it
            // cannot be removed it stays, and the partial file is deleted instead.
            if (QFile::exists(alvo) && !QFile::remove(alvo)) {
                QFile::remove(parcial);
                return false;
            }
            if (!QFile::rename(parcial, alvo))
                return false;
        }
    }
    return true;
}

} // namespace rq::transf
