/*
 * Reads and writes what is stored around a request type: notice texts, categories, materials,
 * inspection questions and the contract text, plus the settings and pick lists its register needs.
 * gravaLadosTipo takes a LadosTipo and replaces the stored rows table by table, while the small
 * readers return the same rows as plain vectors. The contract text lives in ControleTelas, reached
 * through one shared key by its reader, writer and delete. Writes go through the caller's
 * connection without a transaction being opened here, so the caller must supply one and roll it
 * back when an exception leaves gravaLadosTipo.
 */
#include "registers/tiposrequerimento.h"
#include "registers/cadastro.h"
#include "registers/gruposimpressao.h"

#include "common/controletelas.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "platform/db/trava.h"
#include "requests/common/orcamento_requerimento.h"

namespace rq::registers {

namespace {

const QString kTelaContratoTipo = "CadRequerimento";
// The three placeholders must stay in the order chaveContrato fills them: system, screen, index.
// The index is the request type's code, which gives each type its own contract row.
const QString kChaveContratoTipo = " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";

db::Binds chaveContrato(qint64 codigo) { return {estado().Sistema_Requerimento, kTelaContratoTipo, codigo}; }

void gravaContrato(db::Connection &c, qint64 codigo, const QString &texto)
{
    const QString t = tabContas(c, "ControleTelas");
    // Update first, insert when no row was touched. The bind order differs between the two: the
    // text comes before the key in the UPDATE, where SET precedes WHERE, and after it in the
    // INSERT.
    if (c.exec("UPDATE " + t + " SET valor = ?" + kChaveContratoTipo, db::Binds{texto} + chaveContrato(codigo)) == 0)
        c.exec("INSERT INTO " + t + " (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)",
               chaveContrato(codigo) + db::Binds{texto});
}

} // namespace

ConfigMensagens leConfigMensagens()
{
    const QString sis = estado().Sistema_Contas;
    ConfigMensagens m;
    m.sms = LeGrava_ControleTelas(false, sis, "CONTROLE_SMSEMAIL", 1).trimmed() == "S";
    m.email = LeGrava_ControleTelas(false, sis, "CONTROLE_SMSEMAIL", 9).trimmed() == "S";
    // The limit is read just when SMS is in use; otherwise it stays 0, which mensagensTipo takes
    // as no limit.
    if (m.sms) {
        // The number at the start of the text.
        const QString t = LeGrava_ControleTelas(false, sis, "CONTROLE_SMSEMAIL", 7).trimmed();
        int n = 0;
        while (n < t.size() && t.at(n).isDigit())
            ++n;
        // Nine digits at most keep the number inside an int. "160 chars" gives 160, and a text
        // that doesn't start with a digit gives 0.
        m.limiteSMS = t.left(qMin(n, 9)).toInt();
    }
    return m;
}

QVector<MensagemTipo> mensagensTipo(db::Connection &c, qint64 codigo, int limiteSMS)
{
    QVector<MensagemTipo> out;
    for (const db::Row &r : c.query("SELECT Tipo, Aplicacao, Mensagem FROM " +
                                        tabReq(c, "TIPO_REQUERIMENTOSMSEMAIL") +
                                        " WHERE Cod_requerimento = ? ORDER BY Tipo, Aplicacao",
                                    {codigo})) {
        MensagemTipo m{int(r.integer("Tipo")), int(r.integer("Aplicacao")), r.text("Mensagem")};
        // Type 0 is SMS. E-mail texts are returned whole, and the cut affects the returned copy,
        // not the stored row.
        if (m.tipo == 0 && limiteSMS > 0)
            m.texto = m.texto.left(limiteSMS);
        out << m;
    }
    return out;
}

QString celulaMensagem(const QString &texto)
{
    // The pair "\r\n" is replaced first so that it counts as one break; otherwise it would show as
    // two marks. "A\r\nB\nC" becomes "A»B»C".
    return QString(texto).replace("\r\n", "\r").replace('\n', '\r').replace('\r', QChar(0x00BB)).left(2500);
}

QString textoMensagem(const QString &texto)
{
    // Also turns the mark made by celulaMensagem back into a carriage return, so a text taken from
    // a cell is stored with its breaks. A » that belongs to the text itself is therefore stored as
    // a break too.
    return QString(texto).replace("\r\n", "\r").replace('\n', '\r').replace(QChar(0x00BB), '\r');
}

QVector<Linha> linhasCategorias(db::Connection &c)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT Cod_categoria, Descricao FROM " +
                                    tabReq(c, "CategoriaServico_Agencia") + " ORDER BY Descricao, Cod_categoria"))
        out.push_back({r.text("Descricao").trimmed().toUpper() + QString(100, ' ') +
                           QString::number(r.integer("Cod_categoria")).rightJustified(3, '0'),
                       r.integer("Cod_categoria")});
    return out;
}

QVector<qint64> categoriasTipo(db::Connection &c, qint64 codigo)
{
    QVector<qint64> out;
    for (const db::Row &r : c.query("SELECT Cod_categoria FROM " + tabReq(c, "CategoriaServico_TipoRequerimento") +
                                        " WHERE Cod_requerimento = ? ORDER BY Cod_categoria",
                                    {codigo}))
        out << r.integer("Cod_categoria");
    return out;
}

// Gives an empty string when the type has no contract row, so a caller can't tell that from a row
// whose text is empty.
QString contratoTipo(db::Connection &c, qint64 codigo)
{
    return c.scalar("SELECT valor FROM " + tabContas(c, "ControleTelas") + kChaveContratoTipo, chaveContrato(codigo),
                    QString())
        .toString();
}

ControleTipos leControleTipos(db::Connection &c)
{
    ControleTipos t;
    const db::Rows r = c.query("SELECT nivel_integ_sist, Tabela_lixo FROM " + tabContas(c, "Controle") +
                               " WHERE cod_controle = 1");
    // Without the row for cod_controle 1 both fields keep their zero defaults. The integration
    // level is stored as text, and one that isn't a number also reads as 0.
    if (!r.isEmpty()) {
        t.nivelIntegracao = r.front().text("nivel_integ_sist").trimmed().toInt();
        t.tabelaLixo = int(r.front().integer("Tabela_lixo"));
    }
    return t;
}

tiporeq::ParametrosAltCad leParametrosAltCad(int tabelaLixo)
{
    const Estado &e = estado();
    tiporeq::ParametrosAltCad p;
    // Settings 006 and 007 are held as flags in the shared state, so they are turned back into
    // "SIM" or an empty string to match the text form of the four settings read below.
    p.controle006 = e.ParamControle006 ? "SIM" : QString();
    p.controle007 = e.ParamControle007 ? "SIM" : QString();
    p.controle124 = LeControle("CONTROLE", 124);
    p.controle129 = LeControle("CONTROLE", 129);
    p.controle152 = LeControle("CONTROLE", 152);
    p.controle168 = LeControle("CONTROLE", 168);
    p.tabelaLixo = tabelaLixo;
    return p;
}

int perguntasTipo(db::Connection &c, qint64 codigo)
{
    return int(c.scalar("SELECT COUNT(*) FROM " + tabReq(c, "OS_CadVistoriaReq") + " WHERE cod_requerimento = ?",
                        {codigo}, 0)
                   .toLongLong());
}

QVector<Linha> linhasMateriaisOS(db::Connection &c)
{
    QVector<Linha> out;
    // Placing nulls explicitly keeps unnamed items at the top whatever the database's default is;
    // the code then orders equal names.
    for (const db::Row &r : c.query("SELECT cod_servico, nome_servico FROM " + tabReq(c, "Servico") +
                                    " WHERE tipo = 'M' AND situacao = 'A' ORDER BY nome_servico NULLS FIRST, cod_servico"))
        out.push_back({r.text("nome_servico").left(30).trimmed() + QString(200, ' ') +
                           QString::number(r.integer("cod_servico")).rightJustified(3, '0'),
                       r.integer("cod_servico")});
    return out;
}

// No order is asked for, so callers should treat the result as a set.
QVector<qint64> materiaisTipo(db::Connection &c, qint64 codigo)
{
    QVector<qint64> out;
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros FROM " + tabReq(c, "TIPO_REQUERIMENTO_MATERIAL_OS") +
                                    " WHERE cod_requerimento = ?",
                                    {codigo}))
        out << r.integer("cod_servico_e_outros");
    return out;
}

QVector<Linha> linhasPerguntasVistoria(db::Connection &c)
{
    QVector<Linha> out;
    // Padding doesn't shorten, so a question longer than 100 characters is followed directly by
    // its code. Codes up to 999 fill exactly the last three characters of the line.
    for (const db::Row &r : c.query("SELECT cod_CadVistoria, Pergunta FROM " + tabReq(c, "OS_CadVistoria") +
                                    " WHERE situacao = 'A' ORDER BY cod_CadVistoria"))
        out.push_back({r.text("Pergunta").trimmed().leftJustified(100, ' ') +
                           QString::number(r.integer("cod_CadVistoria")).rightJustified(3, '0'),
                       r.integer("cod_CadVistoria")});
    return out;
}

QVector<qint64> perguntasTipoOrdem(db::Connection &c, qint64 codigo)
{
    QVector<qint64> out;
    // The position is the one gravaLadosTipo writes, counting from 0. Rows without a position come
    // first, in code order.
    for (const db::Row &r : c.query("SELECT cod_CadVistoria FROM " + tabReq(c, "OS_CadVistoriaReq") +
                                    " WHERE cod_requerimento = ? ORDER BY ordemexibicao NULLS FIRST, cod_CadVistoria",
                                    {codigo}))
        out << r.integer("cod_CadVistoria");
    return out;
}

QVector<Linha> linhasServicoVistoria(db::Connection &c)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT cod_servico, nome_servico FROM " + tabReq(c, "Servico") +
                                    " ORDER BY cod_servico"))
        out.push_back({QString::number(r.integer("cod_servico")).rightJustified(4, '0') + "-" +
                           r.text("nome_servico").trimmed(),
                       r.integer("cod_servico")});
    return out;
}

QVector<Linha> linhasSupervisores(db::Connection &c)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT cod_membro, nome FROM " + tabReq(c, "equipe_membro") +
                                    " WHERE supervisor_os = 'S' AND situacao = 'A' ORDER BY cod_membro"))
        out.push_back({r.text("nome").trimmed() + QString(100, ' ') +
                           QString::number(r.integer("cod_membro")).rightJustified(3, '0'),
                       r.integer("cod_membro")});
    return out;
}

// Runs in a fixed sequence: print groups, materials, questions, contract text, then notices and
// categories if they are set. An unknown group is refused before anything here has been written,
// but an unknown material is refused after the old material rows are gone, so the caller's
// rollback is what brings them back.
void gravaLadosTipo(db::Connection &c, qint64 codigo, const LadosTipo &l)
{
    // Held so a delete of a group waits for this save and finds it in use.
    for (qint64 g : l.grupos)
        if (!db::holdParent(c, tabReq(c, "GrupoImpressao_OS"), "Cod_Grupo = ?", {g}))
            throw GravacaoRecusada{QString::fromUtf8("Grupo não cadastrado...!")};
    // The result is deliberately unused: a default group that isn't registered doesn't stop the
    // save, unlike a chosen one above.
    if (l.grupoPadrao)
        db::holdParent(c, tabReq(c, "GrupoImpressao_OS"), "Cod_Grupo = ?", {*l.grupoPadrao});
    const QString materiais = tabReq(c, "TIPO_REQUERIMENTO_MATERIAL_OS");
    c.exec("DELETE FROM " + materiais + " WHERE cod_requerimento = ?", {codigo});
    // The items likewise.
    for (qint64 m : l.materiais) {
        // Each item is held just before the row that refers to it is inserted.
        if (!requests::SeguraServico(c, m))
            throw GravacaoRecusada{QString::fromUtf8("Serviço/material %1 não cadastrado...!").arg(m)};
        c.exec("INSERT INTO " + materiais + " (cod_requerimento, cod_servico_e_outros) VALUES (?, ?)", {codigo, m});
    }
    // Held so a delete of a question waits for this save and finds it in use.
    for (qint64 q : l.perguntas)
        db::holdParent(c, tabReq(c, "OS_CadVistoria"), "cod_CadVistoria = ?", {q});
    const QString perguntas = tabReq(c, "OS_CadVistoriaReq");
    c.exec("DELETE FROM " + perguntas + " WHERE cod_requerimento = ?", {codigo});
    // The index in the vector becomes the display position, so codes 12, 5, 9 are stored with 0,
    // 1, 2 and perguntasTipoOrdem returns them in that same order.
    for (int i = 0; i < l.perguntas.size(); ++i)
        c.exec("INSERT INTO " + perguntas + " (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (?, ?, ?)",
               {codigo, l.perguntas[i], i});
    // The stored text decides the branch. If there is one, a connection type overwrites it and
    // another family empties it while keeping the row. If there is none, or just blanks, the text
    // is written for a connection type whose emiteRequerimento is "A", and otherwise nothing is
    // touched.
    const QString atual = contratoTipo(c, codigo);
    if (!atual.trimmed().isEmpty())
        gravaContrato(c, codigo, l.familia == tiporeq::PedidoLigacao ? l.contrato : QString());
    else if (l.familia == tiporeq::PedidoLigacao && l.emiteRequerimento == "A")
        gravaContrato(c, codigo, l.contrato);
    // An unset optional leaves the stored texts alone, whereas a set but empty vector deletes them
    // all. Categories below follow the same rule.
    if (l.mensagens) {
        const QString t = tabReq(c, "TIPO_REQUERIMENTOSMSEMAIL");
        c.exec("DELETE FROM " + t + " WHERE Cod_requerimento = ?", {codigo});
        for (const MensagemTipo &m : *l.mensagens)
            c.exec("INSERT INTO " + t + " (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES (?, ?, ?, ?)",
                   {codigo, m.tipo, m.aplicacao, textoMensagem(m.texto).trimmed()});
    }
    if (l.categorias) {
        const QString t = tabReq(c, "CategoriaServico_TipoRequerimento");
        c.exec("DELETE FROM " + t + " WHERE Cod_Requerimento = ?", {codigo});
        for (qint64 cat : *l.categorias)
            c.exec("INSERT INTO " + t + " (Cod_categoria, Cod_requerimento) VALUES (?, ?)", {cat, codigo});
    }
}

// The side tables share the Cod_requerimento column, so one loop clears them. The contract row is
// removed here, whereas a save that no longer needs the text just empties it. As nothing is
// committed here, the caller decides whether the deletions stand.
void excluiLadosTipo(db::Connection &c, qint64 codigo)
{
    for (const char *t : {"TIPO_REQUERIMENTOSMSEMAIL", "TIPO_REQUERIMENTO_MATERIAL_OS", "OS_CadVistoriaReq",
                          "CategoriaServico_TipoRequerimento"})
        c.exec("DELETE FROM " + tabReq(c, t) + " WHERE Cod_requerimento = ?", {codigo});
    c.exec("DELETE FROM " + tabContas(c, "ControleTelas") + kChaveContratoTipo, chaveContrato(codigo));
    esqueceItemOperadores(c, ItTipo, codigo);
}

} // namespace rq::registers
