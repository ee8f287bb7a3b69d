/*
 * Writes the registration-change items that live in the connection's additional-data tables:
 * agreements, cut-off deadlines, property inscriptions, fixed consumption, the waste fee, the
 * re-registration record and the free additional fields. Each writer cuts its item's text by a
 * format of its own and turns it into inserts, updates or deletes on the engine's connection. A
 * value that does not fit goes through naoCabe to FalhaAltCad, and the false result fails the
 * request. Items meet in shared tables: the waste fee works on the inscriptions stored at that
 * moment, so item 20 must come before 39 for its new ones to count, and items 40 and 90 both lock
 * and write DADOSADICIONAISUSUARIO.
 */
#include "transfer/altcad.h"
#include "transfer/ligacao_dados.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "platform/db/trava.h"
#include "requests/registration/altcad.h"
#include "requests/registration/dadosadicionais.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

namespace rq::transf {

namespace {

qint32 ligacaoDados(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Cod_ligacao")); }
qint32 numDados(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Num_requerimento")); }
QString refDados(const MotorTransf &m) { return m.rsRequerimento.text("Data_ref_requerimento").trimmed(); }

// Midnight of today, so start dates are stored without a time of day, like the end dates beside
// them.
QDateTime hojeDados() { return QDate::currentDate().startOfDay(); }

// Uses the request's connection, so the audit row stands or falls with the rows it describes.
void auditaDados(MotorTransf &m, const QString &texto)
{
    Grava_AuditoriaEm(m.conexao(), QString::number(ligacaoDados(m)), "379", "", "", "",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), texto, "0", "N",
                      estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                      "FrmDadosParaContaseConsumoTransf");
}

// Quotes the item's number and its value to the clerk; the result is false in every case, for use
// in a return.
bool naoCabe(MotorTransf &m, int item, const QString &valor)
{
    return FalhaAltCad(m, QString::fromUtf8("O valor do item %1 da alteração cadastral do requerimento ").arg(item) +
                              m.ReferenciaReq() + QString::fromUtf8(" não está no formato esperado: \"") +
                              valor.trimmed() + QString::fromUtf8("\". O requerimento não foi transferido."));
}

// "dd/mm/yy": two-digit years below 30 are of this century, as the clerks' screens read them.
QDate dataCurta(const QString &texto)
{
    // The pattern must match the whole text. "05/03/24" gives 5 March 2024 and "05/03/30" the year
    // 1930, while a day that does not exist, such as 31/02/24, gives an invalid date.
    static const QRegularExpression forma("^(\\d\\d)/(\\d\\d)/(\\d\\d)$");
    const auto r = forma.match(texto);
    if (!r.hasMatch())
        return {};
    const int ano = r.captured(3).toInt();
    return QDate(ano < 30 ? 2000 + ano : 1900 + ano, r.captured(2).toInt(), r.captured(1).toInt());
}

// Takes "05/03/2024" or "05032024". Anything else, empty text included, gives an invalid date that
// the callers have to test.
QDate dataLonga(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, "dd/MM/yyyy");
    if (!d.isValid())
        d = QDate::fromString(t, "ddMMyyyy");
    return d;
}

// Column names cannot be bound and are joined into the SQL text, so a name must consist of
// letters, digits and underscores and not begin with a digit.
bool ehNomeColuna(const QString &nome)
{
    static const QRegularExpression ok("^[A-Za-z_][A-Za-z0-9_]*$");
    return ok.match(nome).hasMatch();
}

// The form of the name is tested first; a name that fails it is not looked up at all. The column
// is looked for in the accounts database, which need not be the one this connection opened on.
bool colunaDeContas(MotorTransf &m, const QString &tabela, const QString &coluna)
{
    return ehNomeColuna(coluna) && m.conexao().columnExists(tabela, coluna, ConexaoContas().ownDb());
}

} // namespace

// Replaces the connection's set of agreements. The value is a run of entries, each a "dd/mm/yy"
// end date, a three-digit code and '#': "31/12/25007#" is agreement 7 until 31 December 2025.
bool AltCad_Convenios(MotorTransf &m, const QString &v)
{
    struct Entrada {
        int codigo;
        QDate fim;
    };
    // The whole text is read before the first write, so a bad entry at the end leaves the
    // agreements as they were.
    QVector<Entrada> entradas;
    for (int p = 0;;) {
        const int fim = v.indexOf('#', p);
        if (fim < 0) {
            // Blanks may follow the last '#'; any other leftover is an entry without its end mark
            // and is refused.
            if (!v.mid(p).trimmed().isEmpty())
                return naoCabe(m, 17, v);
            break;
        }
        // The code is taken back from the '#' and the date forward from the start. An entry
        // shorter than 8 + 3 = 11 characters would make them overlap, which the length test below
        // refuses.
        const QString codigo = v.mid(fim - 3, 3);
        const QDate data = dataCurta(v.mid(p, 8));
        if (fim - p < 11 || !soDigitos(codigo) || !data.isValid())
            return naoCabe(m, 17, v);
        entradas.append({codigo.toInt(), data});
        p = fim + 1;
    }
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("DadosAdicionaisUsuario03");
    const qint32 cod = ligacaoDados(m);
    // Agreements are first cancelled as a group and the listed ones made active again below, so
    // one left out of the item stays cancelled, and an empty item cancels them all. Tipo = 1 keeps
    // the cut-off deadlines, stored in the same table under Tipo = 2, out of it.
    c.exec("UPDATE " + t + " SET Situacao = 'C' WHERE cod_ligacao = ? AND Tipo = 1", {cod});
    for (const Entrada &e : entradas) {
        QString aviso;
        // An agreement that is refused does not fail the request: it stays cancelled, a note goes
        // to the request's remarks and the next entry is taken.
        if (!Verifica_Convenio(cod, e.codigo, &aviso)) {
            if (!aviso.isEmpty())
                m.aviso(aviso, caixa::Critico, "Controle de dados");
            const QString obs = m.rsRequerimento.text("observacaoReq").trimmed() +
                                QString::fromUtf8(" (CONVÊNIO NÃO CADASTRADO, MOTIVO: NÃO ATENDEU AOS CRITÉRIOS DE "
                                                  "INCLUSÃO)");
            c.exec("UPDATE " + m.tabReq("Requerimento") +
                       " SET observacaoReq = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   {obs, numDados(m), refDados(m)});
            // The remarks are built from the row in memory. Without this new reading, a second
            // refused agreement would overwrite the first one's note instead of adding to it.
            m.releRequerimento();
            continue;
        }
        // An agreement may have several rows; the one with the earliest end date is reused.
        const db::Rows r = c.query("SELECT Data_final, Data_Ref FROM " + t +
                                       " WHERE cod_ligacao = ? AND Tipo = 1 AND CodConvenio = ? "
                                       "ORDER BY Data_final, Data_Ref LIMIT 1",
                                   {cod, e.codigo});
        if (r.isEmpty()) {
            c.exec("INSERT INTO " + t + " (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Ref, Situacao, "
                                        "Data_Inicial) VALUES (?, 1, ?, ?, '', 'A', ?)",
                   {cod, e.codigo, e.fim.startOfDay(), hojeDados()});
            continue;
        }
        // The old end date and reference are part of the key, so the other rows of the same
        // agreement stay cancelled.
        c.exec("UPDATE " + t + " SET Data_final = ?, Data_Inicial = ?, Situacao = 'A' WHERE cod_ligacao = ? AND "
                               "Tipo = 1 AND CodConvenio = ? AND Data_final = ? AND Data_Ref = ?",
               {e.fim.startOfDay(), hojeDados(), cod, e.codigo, r.front().value("Data_final"),
                r.front().value("Data_Ref")});
    }
    return true;
}

// Works in two ways, chosen by a control parameter: one deadline for each reference month, or a
// single deadline for the connection.
bool AltCad_PrazoCorte(MotorTransf &m, const QString &v)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("DadosAdicionaisUsuario03");
    const qint32 cod = ligacaoDados(m);
    if (estado().ParamControle148) {
        const QString todo = v.trimmed();
        // Each group has 6 + 8 = 14 characters: "20240315042024" is reference 202403 with the
        // deadline 15 April 2024. An empty value has no groups and changes nothing.
        if (todo.size() % 14 != 0)
            return naoCabe(m, 18, v);
        for (int p = 0; p < todo.size(); p += 14) {
            const QString mes = todo.mid(p, 6);
            // The date may be invalid on purpose, such as eight zeros: below, that deletes the
            // month's deadline, or does nothing when the month has none.
            const QDate prazo = QDate::fromString(todo.mid(p + 6, 8), "ddMMyyyy");
            const db::Rows r = c.query("SELECT Data_final FROM " + t +
                                           " WHERE cod_ligacao = ? AND Tipo = 2 AND CodConvenio = 0 AND Data_Ref = ? "
                                           "ORDER BY Data_final LIMIT 1",
                                       {cod, mes});
            if (r.isEmpty()) {
                if (prazo.isValid())
                    c.exec("INSERT INTO " + t + " (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Inicial, "
                                                "Data_Ref, Situacao) VALUES (?, 2, 0, ?, ?, ?, 'A')",
                           {cod, prazo.startOfDay(), hojeDados(), mes});
                continue;
            }
            // The end date read from the row is part of the key, as the update replaces that very
            // column.
            const db::Binds chave{cod, mes, r.front().value("Data_final")};
            const QString onde = " WHERE cod_ligacao = ? AND Tipo = 2 AND CodConvenio = 0 AND Data_Ref = ? AND "
                                 "Data_final = ?";
            if (prazo.isValid())
                c.exec("UPDATE " + t + " SET Data_Inicial = ?, Data_final = ?, Situacao = 'A'" + onde,
                       db::Binds{hojeDados(), prazo.startOfDay()} + chave);
            else
                c.exec("DELETE FROM " + t + onde, chave);
        }
        return true;
    }
    // Empty and unreadable are told apart here: an empty value cancels the deadline, while text
    // that is no date fails the item.
    const bool vazio = v.trimmed().isEmpty();
    const QDate prazo = dataLonga(v);
    if (!vazio && !prazo.isValid())
        return naoCabe(m, 18, v);
    const db::Rows r = c.query("SELECT Data_final, Data_Ref FROM " + t +
                                   " WHERE cod_ligacao = ? AND Tipo = 2 AND CodConvenio = 0 "
                                   "ORDER BY Data_final, Data_Ref LIMIT 1",
                               {cod});
    // With no row yet, an empty value has nothing to cancel and the item is done.
    if (r.isEmpty()) {
        if (!vazio)
            c.exec("INSERT INTO " + t + " (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Inicial, Data_Ref, "
                                        "Situacao) VALUES (?, 2, 0, ?, ?, '', 'A')",
                   {cod, prazo.startOfDay(), hojeDados()});
        return true;
    }
    // The row is identified by the values just read, so the statement below leaves the
    // connection's other deadlines alone.
    const db::Binds chave{cod, r.front().value("Data_final"), r.front().value("Data_Ref")};
    const QString onde = " WHERE cod_ligacao = ? AND Tipo = 2 AND CodConvenio = 0 AND Data_final = ? AND Data_Ref = ?";
    // Here a cleared deadline is marked 'C' and its row kept, unlike the monthly form above, which
    // deletes it.
    if (vazio)
        c.exec("UPDATE " + t + " SET Situacao = 'C'" + onde, chave);
    else
        c.exec("UPDATE " + t + " SET Data_Inicial = ?, Data_final = ?, Situacao = 'A'" + onde,
               db::Binds{hojeDados(), prazo.startOfDay()} + chave);
    return true;
}

// Replaces the connection's list of inscriptions. An entry has 20 characters of inscription, one
// of category and the area up to '#': after the padded inscription, "B85#" means category B and
// area 85.
bool AltCad_Inscricoes(MotorTransf &m, const QString &v)
{
    struct Inscricao {
        QString inscricao, categoria;
        db::Dinheiro area;
    };
    QVector<Inscricao> lista;
    for (int p = 0; p < v.size();) {
        const int fim = v.indexOf('#', p);
        // Text after the last '#', or a value with no '#' at all, is taken as a bare inscription
        // of up to 20 characters, with category "A" and the default area.
        if (fim < 0) {
            const QString resto = v.mid(p);
            if (!resto.trimmed().isEmpty())
                lista.append({resto.left(20).trimmed(), "A", {}});
            break;
        }
        const QString entrada = v.mid(p, fim - p);
        // An entry may end right after the category; the missing area then takes the default
        // amount and is not an error.
        const QString areaTexto = entrada.mid(21).trimmed();
        bool ok = true;
        const db::Dinheiro area = areaTexto.isEmpty() ? db::Dinheiro() : db::Dinheiro::deTexto(areaTexto, &ok);
        if (entrada.left(20).trimmed().isEmpty() || !ok)
            return naoCabe(m, 20, v);
        lista.append({entrada.left(20).trimmed(), entrada.mid(20, 1), area});
        p = fim + 1;
    }
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("DadosAdicionaisUsuario06");
    const qint32 cod = ligacaoDados(m);
    // The old rows go only once the whole value has been read, so a bad entry deletes nothing. An
    // empty value leaves the connection without inscriptions.
    c.exec("DELETE FROM " + t + " WHERE cod_ligacao = ?", {cod});
    for (const Inscricao &i : lista) {
        c.exec("INSERT INTO " + t + " (Cod_ligacao, InscricaoCad, Categoria, Area_construida) VALUES (?, ?, ?, ?)",
               {cod, i.inscricao, i.categoria, i.area.paraBanco()});
        auditaDados(m, "VIA TRANSF-ALTCAD: INSCR: " + i.inscricao + ", CATEG: " + i.categoria +
                           ", AREA: " + i.area.texto(2));
    }
    return true;
}

// The value has fixed positions: start date at 6, end date at 16, consumption at 26, situation at
// 31, occurrence at 32 and, at 34, the mark that keeps the fixed consumption.
bool AltCad_ConsumoFixo(MotorTransf &m, const QString &v)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("DadosAdicionaisUsuario15");
    const qint32 cod = ligacaoDados(m);
    // Without "S" in that position the active rows are closed as of now and the remaining
    // positions are not looked at.
    if (fixo::Pedaco(v, 34, 1) != "S") {
        c.exec("UPDATE " + t + " SET situacao = 'C', dt_termino = ? WHERE cod_ligacao = ? AND situacao = 'A'",
               {QDateTime::currentDateTime(), cod});
        return true;
    }
    const QDate cadastro = dataLonga(fixo::Pedaco(v, 6, 10));
    const QDate termino = dataLonga(fixo::Pedaco(v, 16, 10));
    const QString consumo = fixo::Pedaco(v, 26, 5).trimmed();
    const QString ocorrencia = fixo::Pedaco(v, 32, 2).trimmed();
    // The start date is not tested here because an existing row does not use it. An empty
    // occurrence is accepted and becomes 0.
    if (!termino.isValid() || !soDigitos(consumo) || !(ocorrencia.isEmpty() || soDigitos(ocorrencia)))
        return naoCabe(m, 33, v);
    // Bound in the same order by both statements below: the insert puts the connection and start
    // date in front, the update puts the key behind.
    const db::Binds valores{termino.startOfDay(), consumo.toInt(), fixo::Pedaco(v, 31, 1), ocorrencia.toInt()};
    // When the connection has several rows, the one with the earliest start is changed.
    const db::Rows r = c.query("SELECT dt_cadastro, dt_termino FROM " + t +
                                   " WHERE cod_ligacao = ? ORDER BY dt_cadastro, dt_termino LIMIT 1",
                               {cod});
    if (r.isEmpty()) {
        // Only a new row needs the start date, so a bad one is refused just here.
        if (!cadastro.isValid())
            return naoCabe(m, 33, v);
        c.exec("INSERT INTO " + t + " (Cod_Ligacao, dt_cadastro, dt_termino, consumo, situacao, ocorrencia) "
                                    "VALUES (?, ?, ?, ?, ?, ?)",
               db::Binds{cod, cadastro.startOfDay()} + valores);
        return true;
    }
    c.exec("UPDATE " + t + " SET dt_termino = ?, consumo = ?, situacao = ?, ocorrencia = ? "
                           "WHERE cod_ligacao = ? AND dt_cadastro = ? AND dt_termino = ?",
           valores + db::Binds{cod, r.front().value("dt_cadastro"), r.front().value("dt_termino")});
    return true;
}

// Sets the waste-fee mark on the inscriptions of the connection; it does nothing, and succeeds,
// unless vTabela_Lixo is 2.
bool AltCad_TaxaResiduo(MotorTransf &m, const QString &v)
{
    if (m.vTabela_Lixo != 2)
        return true;
    db::Connection &c = m.conexao();
    const QString lixo = v.left(1);
    const qint32 cod = ligacaoDados(m);
    const QString t6b = m.tabContas("DadosAdicionaisUsuario06b");
    // The mark belongs to an inscription, so a connection without any gets no row.
    const db::Rows inscricoes = c.query("SELECT InscricaoCad FROM " + m.tabContas("DadosAdicionaisUsuario06") +
                                            " WHERE cod_ligacao = ? ORDER BY InscricaoCad",
                                        {cod});
    for (const db::Row &i : inscricoes) {
        const QString insc = i.text("InscricaoCad");
        // An existing row keeps its other columns and changes just the mark; a missing one is
        // created with neutral values around it.
        if (!c.query("SELECT 1 FROM " + t6b + " WHERE cod_ligacao = ? AND InscricaoCad = ?", {cod, insc}).isEmpty()) {
            c.exec("UPDATE " + t6b + " SET Lixo = ? WHERE cod_ligacao = ? AND InscricaoCad = ?", {lixo, cod, insc});
            continue;
        }
        c.exec("INSERT INTO " + t6b + " (Cod_ligacao, InscricaoCad, Ocupacao, Tipo_Pavimentacao, Lixo, Residuo_Saude, "
                                      "Iluminacao_publ, Pavimentacao, Cobranca) VALUES (?, ?, 0, 0, ?, 'N', 'N', 'N', 0)",
               {cod, insc, lixo});
        auditaDados(m, QString::fromUtf8("COBRAR TAXA DE RESÍDUO: ") + insc +
                           QString::fromUtf8(", COBRAR TAXA DE RESÍDUO: ") + lixo);
    }
    return true;
}

namespace {

// A re-registration value bound by its field's layout type; false when a
// decimal field's value is not a number.
bool valorRecad(const QString &tipo, const QString &valor, QVariant &saida)
{
    // A decimal comma becomes a point before the number is read: "12,5" is read as "12.5". Other
    // types are bound as the text they came in, untrimmed.
    if (tipo == "DECIMAL") {
        QString t = valor.trimmed();
        t.replace(',', '.');
        bool ok = false;
        const db::Dinheiro d = db::Dinheiro::deTexto(t, &ok);
        saida = d.paraBanco();
        return ok;
    }
    saida = valor;
    return true;
}

// Ends item 40 both when the layout does not list the field and when a table to be written lacks
// the column.
bool campoRecadAusente(MotorTransf &m, const QString &campo)
{
    return FalhaAltCad(m, QString::fromUtf8("Houve um impedimento na atualização!\nProvavelmente o campo ") +
                              campo.toUpper() +
                              QString::fromUtf8(" não existe na tabela RECAD_DADOS. O processo será abortado.\n\n"
                                                "Entre em contato com a empresa desenvolvedora!"));
}

// The connection's latest re-registration record copied as this request's
// record of the cycle, with its control and membership rows; false when
// the connection never had one.
bool criaRegistroRecad(MotorTransf &m, int ciclo)
{
    db::Connection &c = m.conexao();
    const qint32 cod = ligacaoDados(m);
    // The latest import wins. Records without an import date come last, since a descending order
    // could otherwise put them first, and the further columns settle ties so that the choice is
    // fixed. The join drops records that have no control row.
    const db::Rows ultimo =
        c.query("SELECT d.* FROM " + m.tabContas("RECAD_DADOS") + " d INNER JOIN " + m.tabContas("RECAD_CONTROLE") +
                    " k ON k.ciclo = d.ciclo AND k.num_arq = d.num_arq AND k.ano_arq = d.ano_arq "
                    "WHERE d.cod_ligacao = ? ORDER BY k.data_import DESC NULLS LAST, d.tipo_reg DESC, d.ciclo DESC, "
                    "d.ano_arq DESC, d.num_arq DESC LIMIT 1",
                {cod});
    if (ultimo.isEmpty())
        return false;
    // This is the whole reference as a number, not just its year: "202403" gives 202403. The
    // caller works out the same number and would not find the new record if the two differed.
    const qint32 ano = refDados(m).toInt();
    const QVariant data = m.rsRequerimento.value("data_requerimento");
    c.exec("INSERT INTO " + m.tabContas("RECAD_CONTROLE") +
               " (num_arq, ano_arq, data_ref, data_export, data_import, cod_fiscal, situacao, ciclo) "
               "VALUES (?, ?, ?, ?, ?, 0, '2', ?)",
           {numDados(m), ano, refDados(m), data, data, ciclo});
    c.exec("INSERT INTO " + m.tabContas("RECAD_USUARIOS") + " (Num_arq, Ano_arq, Ciclo, Cod_ligacao) VALUES (?, ?, ?, ?)",
           {numDados(m), ano, ciclo, cod});
    const db::Row &r = ultimo.front();
    QStringList nomes, marcas;
    db::Binds valores;
    // The copy goes by the columns the table has at that moment, so a column added to it later is
    // carried along without a change here.
    for (int i = 0; i < r.size(); ++i) {
        const QString nome = r.names().at(i);
        if (!ehNomeColuna(nome))
            continue;
        QVariant v = r.at(i);
        const QString n = nome.toLower();
        // These four values make the copy this request's own record; tipo_reg 3 is what the
        // caller's search asks for. The connection number needs no change, as the source row
        // belongs to the same connection.
        if (n == "num_arq")
            v = numDados(m);
        else if (n == "ano_arq")
            v = ano;
        else if (n == "ciclo")
            v = ciclo;
        else if (n == "tipo_reg")
            v = 3;
        else if (v.typeId() == QMetaType::QString && !v.isNull())
            v = v.toString().trimmed();
        // The three lists grow together, which keeps each value under its own column.
        nomes << nome;
        marcas << "?";
        valores << v;
    }
    c.exec("INSERT INTO " + m.tabContas("RECAD_DADOS") + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") +
               ")",
           valores);
    return true;
}

} // namespace

// The value is a list of entries parted by " - ", each with at least three parts parted by '|'.
// The first part is the field and the third its new value; the second is not used here.
bool AltCad_DadosRecadastramento(MotorTransf &m, const QString &v)
{
    if (v.trimmed().isEmpty())
        return true;
    db::Connection &c = m.conexao();
    const int ciclo = int(fixo::ValorNumerico(LeControle("Recadastramento", 1)));
    const qint32 cod = ligacaoDados(m);
    const qint32 ano = refDados(m).toInt();
    const db::Rows layout = c.query("SELECT Campo, TipoDados, TabelaRelacionada FROM " +
                                    m.tabContas("RECAD_DADOS_LAYOUT") + " ORDER BY Indice");
    const QString tDados = m.tabContas("RECAD_DADOS");
    // Finds this request's record of the current cycle. It serves the search and the update alike,
    // with its binds in `chave` in the same order.
    const QString registro = " WHERE tipo_reg = 3 AND ciclo = ? AND num_arq = ? AND ano_arq = ? AND cod_ligacao = ?";
    const db::Binds chave{ciclo, numDados(m), ano, cod};
    for (const QString &entrada : v.split(" - ")) {
        const QStringList partes = entrada.split('|');
        const QString campo = partes.value(0).trimmed();
        if (partes.size() < 3)
            return naoCabe(m, 40, v);
        // Points into `layout`, which stays unchanged for the whole loop. Upper and lower case are
        // not told apart.
        const db::Row *linha = nullptr;
        for (const db::Row &l : layout)
            if (l.text("Campo").trimmed().toUpper() == campo.toUpper())
                linha = &l;
        // The field's name goes into the SQL text, so it must be both listed in the layout and a
        // real column.
        if (!linha || !colunaDeContas(m, "RECAD_DADOS", campo))
            return campoRecadAusente(m, campo);
        QVariant valor;
        if (!valorRecad(linha->text("TipoDados").trimmed().toUpper(), partes.at(2), valor))
            return naoCabe(m, 40, v);
        // Some fields are also kept in the additional-data table. That column is tested before
        // either table is written for the field.
        const bool espelha = linha->text("TabelaRelacionada").trimmed().toUpper() == "DADOSADICIONAISUSUARIO";
        if (espelha && !colunaDeContas(m, "DADOSADICIONAISUSUARIO", campo))
            return campoRecadAusente(m, campo);
        // The first entry creates the record when it is missing and the later ones find it. A
        // record already there has its control row moved from '0' to '2'; a control row in another
        // situation is left as it is.
        if (!c.query("SELECT 1 FROM " + tDados + registro, chave).isEmpty()) {
            c.exec("UPDATE " + m.tabContas("RECAD_CONTROLE") +
                       " SET situacao = '2' WHERE ciclo = ? AND num_arq = ? AND ano_arq = ? AND situacao = '0'",
                   {ciclo, numDados(m), ano});
        } else if (!criaRegistroRecad(m, ciclo)) {
            // A connection with no earlier record has nothing to copy, so the field is passed
            // over, its mirror included, and the item still succeeds.
            continue;
        }
        c.exec("UPDATE " + tDados + " SET " + campo + " = ?" + registro, db::Binds{valor} + chave);
        if (espelha) {
            // Item 90 may hold the table next: its lock comes before its rows.
            db::lockTable(c, m.tabContas("DADOSADICIONAISUSUARIO"));
            c.exec("UPDATE " + m.tabContas("DADOSADICIONAISUSUARIO") + " SET " + campo + " = ? WHERE cod_ligacao = ?",
                   {valor, cod});
        }
    }
    return true;
}

namespace {

// Two requests saved apart may carry one value that the layout keeps
// unique: it is checked again with the table held until the request's
// commit, so the second waits for the first and then sees its value.
// `regra`: the value as the request window checks it.
bool valorUnico(MotorTransf &m, const QString &campo, const QString &regra, bool &travada)
{
    db::Connection &c = m.conexao();
    const QString banco = ConexaoContas().ownDb();
    const std::optional<dadosadic::CampoLayout> l = dadosadic::LayoutDoCampo(c, campo, banco);
    // Fields that the layout does not know, or that may repeat, need neither the lock nor the
    // check.
    if (!l || l->aceitaDupl != "N")
        return true;
    // The flag belongs to the caller and lasts for the whole item, so the table is locked once, at
    // the first unique field. The lock must come before the check: two requests could otherwise
    // both find the value free.
    if (!std::exchange(travada, true))
        db::lockTable(c, m.tabContas("DADOSADICIONAISUSUARIO"));
    if (!dadosadic::ValidaDadoAdicional(c, *l, regra, ligacaoDados(m), banco).duplicado)
        return true;
    return FalhaAltCad(m, m.ReferenciaReq() + ": " + dadosadic::TextoDuplicado(l->titulo) +
                              QString::fromUtf8(" O requerimento não foi transferido."));
}

} // namespace

// Writes the free additional fields in two passes, checks first and updates after. A group has the
// form {name#value$...}: "{cor#azul$}" sets the field cor to azul, and what stands between '$' and
// '}' is not used.
bool AltCad_DadosAdicionais(MotorTransf &m, const QString &v)
{
    const QString todo = v.trimmed();
    if (todo.isEmpty())
        return true;
    struct Campo {
        QString nome, valor;
    };
    QVector<Campo> campos;
    for (int p = 0; p < todo.size();) {
        const int fim = todo.indexOf('}', p);
        // A missing '}' gives an empty group, which the test below refuses.
        const QString grupo = fim < 0 ? QString() : todo.mid(p, fim - p + 1);
        const int cerquilha = grupo.indexOf('#'), cifrao = grupo.indexOf('$');
        // A missing '$' is caught here too: its index is -1, less than that of any '#' found.
        // Groups must follow one another directly, since each has to start with '{'.
        if (!grupo.startsWith('{') || cerquilha < 0 || cifrao < cerquilha)
            return naoCabe(m, 90, v);
        campos.append({grupo.mid(1, cerquilha - 1).trimmed(), grupo.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed()});
        p = fim + 1;
    }
    db::Connection &c = m.conexao();
    const qint32 cod = ligacaoDados(m);
    const QString t = m.tabContas("DADOSADICIONAISUSUARIO");
    // The whole row is read for its column names as well as to learn whether the connection has
    // one; these fields are only updated, so a connection without a row fails the request.
    const db::Rows linha = c.query("SELECT * FROM " + t + " WHERE cod_ligacao = ? LIMIT 1", {cod});
    if (linha.isEmpty())
        return FalhaAltCad(m, QString::fromUtf8("A ligação %1 não possui dados adicionais cadastrados; o requerimento ")
                                      .arg(cod) +
                                  m.ReferenciaReq() + QString::fromUtf8(" não foi transferido."));
    // Every value is checked before the first is written, so the table's
    // lock comes before any of its rows.
    QVector<QPair<QString, QVariant>> escritas;
    // Shared by the calls to valorUnico below, so that the lock is taken at most once.
    bool travada = false;
    for (const Campo &f : campos) {
        // The name used in the SQL is the table's own spelling, matched without regard to case,
        // not the text of the request.
        QString coluna;
        for (const QString &n : linha.front().names())
            if (n.trimmed().toUpper() == f.nome.toUpper())
                coluna = n;
        // A field the layout does not list, or the table lacks, changes nothing.
        const QString tipo = coluna.isEmpty() ? QString() : Busca_TipoDadosLayout(m, f.nome);
        if (tipo.isEmpty() || !colunaDeContas(m, "DADOSADICIONAISUSUARIO", coluna))
            continue;
        // A yes/no field is stored as 1 or 0, and anything but "SIM" counts as no. The duplicate
        // check gets the marked or empty text instead of the number, the form in which the request
        // window checks it.
        const bool simNao = tipo == QString::fromUtf8("SIM/NÃO");
        const bool sim = f.valor.toUpper() == "SIM";
        if (!valorUnico(m, f.nome, simNao ? (sim ? QString(altcad::kMarcado) : QString()) : f.valor, travada))
            return false;
        escritas.append({coluna, simNao ? QVariant(sim ? 1 : 0) : QVariant(f.valor)});
    }
    // Reached when no field was refused; a field passed over above has no entry here and keeps its
    // value.
    for (const auto &[coluna, valor] : escritas)
        c.exec("UPDATE " + t + " SET " + coluna + " = ? WHERE cod_ligacao = ?", {valor, cod});
    return true;
}

} // namespace rq::transf
