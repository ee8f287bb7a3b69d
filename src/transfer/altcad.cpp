/*
 * Applies one item of a registration-change request to the connection row open in m.rsUsuario.
 * AtualizaDadosUsuarioCC reads the item's text by its code and sends it to a plain column, a local
 * helper or one of the AltCad_ writers. Simple items just define columns of the row, while the
 * address and meter items also change other tables at once on the engine's connection. The old
 * values in the row serve as search keys and audit text, so the helpers read them before defining
 * the new ones. A false result stops the item and goes back to the engine.
 */
#include "transfer/altcad.h"
#include "transfer/ligacao_dados.h"
#include "transfer/transf_cadastro.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace rq::transf {

namespace {

const QString kTituloAlt = QStringLiteral("Controle de Dados");
const QString kJanelaAlt = QStringLiteral("FrmDadosParaContaseConsumoTransf");
// Goes to leitura14 when a meter change by work order brings no opening reading.
const QString kZeradaAlt = QStringLiteral("0000000000000000000");

qint32 ligacaoAlt(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Cod_ligacao")); }
qint32 numAlt(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Num_requerimento")); }
// Trimmed because it is bound as part of the request's key in the statements below.
QString refAlt(const MotorTransf &m) { return m.rsRequerimento.text("Data_ref_requerimento").trimmed(); }

// An empty text is stored as empty, never as NULL.
QString naoNulo(const QString &t) { return t.isNull() ? QStringLiteral("") : t; }

// Both positions count from 1 and are inclusive: pos(v, 5, 9) takes five characters, starting at
// the fifth.
QString pos(const QString &v, int de, int ate) { return naoNulo(fixo::Pedaco(v, de, ate - de + 1)); }

// Written on the engine's connection, so the audit row is undone together with the request if the
// request is rolled back.
void auditaAlt(MotorTransf &m, const QString &operacao, const QString &campo, const QString &antigo,
               const QString &novo, const QString &texto)
{
    Grava_AuditoriaEm(m.conexao(), QString::number(ligacaoAlt(m)), operacao, campo, antigo, novo,
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), texto, "0", "N",
                      estado().DadosOperador.left(10), QCoreApplication::applicationName(), kJanelaAlt);
}

// A NULL column comes back as empty text, so the comparisons below need no separate test for NULL.
QString textoUsu(const MotorTransf &m, const QString &coluna) { return m.rsUsuario.valor(coluna).toString(); }

// The column takes the trimmed value, or one blank for an empty value.
void regraA(MotorTransf &m, const QString &coluna, const QString &valor)
{
    const QString t = valor.trimmed();
    m.rsUsuario.define(coluna, t.isEmpty() ? QStringLiteral(" ") : t);
}

// An address as the register stores it: the street as a numeric code, the number as text without
// its leading zeros.
struct Endereco {
    qint64 rua = 0;
    QString numero, complemento;
};

// The text is cut at fixed positions: "0012" + "00045" + "FUNDOS" gives street 12, number "45" and
// complement "FUNDOS".
Endereco enderecoAlt(const QString &v)
{
    return {fixo::ValorNumerico(pos(v, 1, 4)), QString::number(fixo::ValorNumerico(pos(v, 5, 9))),
            naoNulo(pos(v, 10, 19).trimmed())};
}

// Item 2: the property address, and with it the correspondence address of
// the other connections that use it, when the clerk says so once per run.
void enderecoImovel(MotorTransf &m, const QString &valor)
{
    db::Connection &c = m.conexao();
    const Endereco novo = enderecoAlt(valor);
    const qint32 cod = ligacaoAlt(m);
    // The old address is taken before anything is defined, because it finds the connections that
    // use it and fills the audit's old values.
    const QVariant endAtual = m.rsUsuario.valor("end_imo");
    const QString numAtual = textoUsu(m, "num_imo").trimmed();
    const QString complAtual = textoUsu(m, "compl_imo").trimmed();
    const QString usuario = m.tabContas("usuario");
    // Shared by the SELECT and the UPDATE, so what was asked about is what gets changed. NULL and
    // blank count as equal, and the connection itself is left out: its own row is the one open in
    // rsUsuario.
    const QString outras = " WHERE end_corr = ? AND TRIM(COALESCE(num_corr, '')) = ? AND "
                           "TRIM(COALESCE(compl_corr, '')) = ? AND cod_ligacao <> ?";
    const db::Binds chave{endAtual, numAtual, complAtual, cod};
    // A NULL street can match no row in SQL, so the search is skipped for it.
    const bool usada = !endAtual.isNull() && !c.query("SELECT 1 FROM " + usuario + outras + " LIMIT 1", chave).isEmpty();
    if (usada) {
        // The answer is kept in the engine, so a later request of the run that meets the same case
        // takes it without a new question.
        if (!m.vPerguntouEndCorresp) {
            m.vPerguntaEndCorresp =
                m.inicio().vOrigemForm != 0
                    ? QString::fromUtf8("O endereço deste imóvel está sendo utilizado em outras ligações como "
                                        "endereço de correspondência.\r\r"
                                        "Deseja alterar o endereço de correspondência também nessas ligações?")
                    : QString::fromUtf8("O sistema identificou alteração no campo endereço do imóvel. No entanto, "
                                        "esse endereço do imóvel está sendo utilizado como endereço de "
                                        "correspondência em outras ligações.\r\r"
                                        "Deseja alterar também o endereço de correspondência dessas ligações?");
            // The answer decides this request's writes: asked with the
            // request's transaction rolled back.
            m.vRespostaEndCorresp =
                m.pergunta(QString::fromUtf8("ATENÇÃO!\r") + m.vPerguntaEndCorresp, caixa::SimNao, kTituloAlt);
            // Set after the answer is stored, so the flag does not stand without an answer behind
            // it.
            m.vPerguntouEndCorresp = true;
        }
        if (m.vRespostaEndCorresp == caixa::Yes) {
            m.vTextoAuditoriaEnd = QString::fromUtf8("Alteração do endereço do imóvel com atualização do endereço "
                                                     "de correspondência de outras ligações.");
            // The binds follow the placeholders: the three new values first, then the old address
            // and the excluded connection.
            c.exec("UPDATE " + usuario + " SET end_corr = ?, num_corr = ?, compl_corr = ?" + outras,
                   db::Binds{novo.rua, novo.numero, novo.complemento} + chave);
        } else {
            m.vTextoAuditoriaEnd = QString::fromUtf8("Apenas os dados do endereço do imóvel foram alterados.");
        }
        // Each part that changed gets its own audit row: going from number 45 to 47 in the same
        // street, with the same complement, writes just num_imo.
        if (endAtual.toLongLong() != novo.rua)
            auditaAlt(m, "122", "end_imo", endAtual.toString(), QString::number(novo.rua), m.vTextoAuditoriaEnd);
        if (numAtual != novo.numero)
            auditaAlt(m, "122", "num_imo", numAtual, novo.numero, m.vTextoAuditoriaEnd);
        if (complAtual != novo.complemento)
            auditaAlt(m, "122", "compl_imo", complAtual, novo.complemento, m.vTextoAuditoriaEnd);
    }
    // Defined last, after the old address has served the search, the update and the audit.
    m.rsUsuario.define("end_imo", novo.rua);
    m.rsUsuario.define("num_imo", novo.numero);
    m.rsUsuario.define("compl_imo", novo.complemento);
}

// Item 3: the correspondence address; the connection's custom one gives way.
void enderecoCorrespondencia(MotorTransf &m, const QString &valor)
{
    const Endereco novo = enderecoAlt(valor);
    m.rsUsuario.define("end_corr", novo.rua);
    m.rsUsuario.define("num_corr", novo.numero);
    m.rsUsuario.define("compl_corr", novo.complemento);
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("dadosadicionaisusuario11");
    // At most one custom address goes, the first by request number and reference. Its key is read
    // beforehand so the DELETE leaves other tipo_reg 0 rows of the connection alone.
    const db::Rows r = c.query("SELECT Num_Requerimento, Data_ref_requerimento FROM " + t +
                                   " WHERE cod_ligacao = ? AND tipo_reg = 0 "
                                   "ORDER BY Num_Requerimento, Data_ref_requerimento LIMIT 1",
                               {ligacaoAlt(m)});
    if (!r.isEmpty())
        c.exec("DELETE FROM " + t + " WHERE cod_ligacao = ? AND tipo_reg = 0 AND Num_Requerimento = ? AND "
                                    "Data_ref_requerimento = ?",
               {ligacaoAlt(m), r.front().value("Num_Requerimento"), r.front().value("Data_ref_requerimento")});
}

// Items 35 to 38: a name in upper case, audited when it changes.
void nomeParente(MotorTransf &m, const QString &coluna, const QString &campoAuditoria, const QString &valor)
{
    // An empty name leaves the register as it was, so these items cannot clear a name.
    const QString novo = valor.trimmed().toUpper();
    if (novo.isEmpty())
        return;
    // The comparison is case-sensitive: a stored name in mixed case differs from its upper-case
    // form and is audited as a change.
    const QString atual = textoUsu(m, coluna).trimmed();
    if (atual != novo)
        auditaAlt(m, "122", campoAuditoria, atual, novo, QString());
    m.rsUsuario.define(coluna, novo);
}

// Item 5: ten fields of three characters.
void economias(MotorTransf &m, const QString &valor)
{
    // The order of the columns is the order of the fields in the text: index 3 reads characters 10
    // to 12 into tipo_com.
    static const char *const colunas[] = {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind",
                                          "tipo_ind",     "economia_pub", "tipo_pub", "economia_out", "tipo_out"};
    for (int i = 0; i < 10; ++i)
        m.rsUsuario.define(colunas[i], fixo::ValorNumerico(fixo::Pedaco(valor, i * 3 + 1, 3)));
}

// Item 9: the meter of the executed orders, or of the item's value.
bool hidrometroAlt(MotorTransf &m, const QString &valor)
{
    db::Connection &c = m.conexao();
    const qint32 cod = ligacaoAlt(m);
    // With "S" in this control parameter the meter movements further down are not recorded; the
    // register and the readings still change.
    const bool semMovimento = LeControle("CONTROLE", 118).trimmed() == "S";
    QString numero = " ", diametro = " ";
    qint32 leitura = 0;
    // The request's date stands until a finished work order supplies a better one.
    m.vDataExecucao = m.rsRequerimento.dateTime("data_requerimento").date();
    // The order of the rows matters: a later work order overwrites the meter and the date taken
    // from an earlier one.
    const db::Rows ordens = c.query("SELECT * FROM " + m.tabReq("OS") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                        "ORDER BY ano_os, num_os",
                                    {numAlt(m), refAlt(m)});
    const bool temOS = !ordens.isEmpty();
    for (const db::Row &o : ordens) {
        const qint32 nOS = qint32(o.integer("num_os")), aOS = qint32(o.integer("ano_os"));
        const QString nat = o.text("natureza");
        // Quotes and inspections install nothing, so they give neither meter nor date; their
        // service is still looked up below.
        if (!nat.startsWith(QString::fromUtf8("ORÇAMENTO:")) && !nat.startsWith("VISTORIA")) {
            if (!o.isNull("data_os_termino"))
                m.vDataExecucao = o.dateTime("data_os_termino").date();
            // Number, diameter and reading are taken together, so they come from one and the same
            // order.
            if (!o.text("num_hidrometro").trimmed().isEmpty()) {
                numero = o.text("num_hidrometro");
                diametro = o.text("Diametro_Hidr");
                leitura = qint32(o.integer("leitura_hidrometro"));
            }
            VerificaCobranca_Residuo(m, nOS, aOS, o.dateTime("data_os_termino"));
        }
        Busca_CodServicoCC(m, nOS, aOS);
    }
    // A meter found in the orders wins over the one typed in the item, which holds the number in
    // characters 1 to 15 and the diameter in 16 to 21.
    if (!numero.trimmed().isEmpty()) {
        numero = numero.trimmed();
    } else {
        numero = pos(valor, 1, 15).trimmed();
        diametro = pos(valor, 16, 21).trimmed();
    }
    const QString anterior = textoUsu(m, "hidrometro").trimmed();
    // Readings, movements and the connection date are touched just when the meter number really
    // changes; the diameter below is handled in either case.
    if (anterior != numero) {
        // Checked ahead of the reading and movement writes; a number that ChecaHidrExistente
        // objects to ends the item.
        if (!numero.isEmpty() && ChecaHidrExistente(m, numero, cod))
            return false;
        if (temOS) {
            Zera_Leituras(m);
            if (!numero.isEmpty() && leitura > 0) {
                // Nine digits of reading, "00" and the date: reading 123 on 5 March 2024 gives
                // "000000123" + "00" + "05032024".
                m.rsUsuario.define("leitura14", zeros(leitura, 9) + "00" + m.vDataExecucao.toString("ddMMyyyy"));
                const QDateTime momento = m.VerificaRegistro(cod, QString(), 1, m.vDataExecucao, QTime(0, 0));
                // COALESCE keeps NULL out of the row: a null meter number is stored as empty and a
                // missing average as 0.
                c.exec("INSERT INTO " + m.tabContas("leituras") +
                           " (cod_ligacao, data_ref, tipo, data_leitura, leitura, ocorrencia, cod_leiturista, "
                           "leitura_orig, ocorrencia_orig, hidrometro, cons_medio, latitude, longitude, "
                           "ocorrencia_aux) VALUES (?, '', 1, ?, ?, 0, 0, ?, 0, COALESCE(?, ''), COALESCE(?, 0), '0', '0', 0)",
                       {cod, momento, leitura, leitura, anterior, m.rsUsuario.valor("cons_medio")});
            } else {
                m.rsUsuario.define("leitura14", kZeradaAlt);
            }
        } else if (!numero.isEmpty()) {
            // Without a work order the change is treated as a corrected number: readings filed
            // under the old number, or under none if it was blank, are renamed to the new one.
            c.exec("UPDATE " + m.tabContas("leituras") +
                       " SET hidrometro = ? WHERE cod_ligacao = ? AND TRIM(COALESCE(hidrometro, '')) = ?",
                   {numero, cod, anterior});
        }
        if (!semMovimento && !numero.isEmpty()) {
            // The movement carries the end date of the request's orders when there is a valid one,
            // otherwise the present moment. The reason comes from the first order.
            QDateTime quando = QDateTime::currentDateTime();
            QString motivo;
            if (temOS) {
                const QDateTime fim = m.DefineDataFimOS(numAlt(m), refAlt(m));
                if (fim.isValid())
                    quando = fim;
                motivo = ordens.front().text("Observacao");
            }
            // The old meter's movement is recorded before the new one's. A connection that had no
            // meter skips this part and the warranty question with it.
            if (!anterior.isEmpty()) {
                MovimentaHidrometro(m, anterior, cod, quando, 1, motivo);
                // The clerk is asked only when the warranty check holds. A yes adds a second
                // movement of the old meter, with connection 0 and the present time in place of
                // the order's date.
                if (HidrometroNaGarantia(m, anterior) &&
                    m.pergunta(QString::fromUtf8("Atenção!!!\rEste hidrômetro está dentro do prazo de garantia.\r"
                                                 "Deseja registrar o envio deste hidrômetro para a garantia?"),
                               caixa::SimNao, kTituloAlt) == caixa::Yes)
                    MovimentaHidrometro(m, anterior, 0, QDateTime::currentDateTime(), 2, motivo);
            }
            MovimentaHidrometro(m, numero, cod, quando, 0, QString());
        }
        // A removed meter leaves one blank in the column and the server's zero date, not NULL.
        m.rsUsuario.define("hidrometro", numero.isEmpty() ? QStringLiteral(" ") : numero);
        m.rsUsuario.define("dt_ligacao_h", numero.isEmpty() ? kDataZeroServidor : m.vDataExecucao.startOfDay());
    }
    // A missing diameter is looked up by the meter number; without a meter a single blank is
    // stored.
    QString paraGravar = diametro.trimmed();
    if (paraGravar.isEmpty())
        paraGravar = numero.isEmpty() ? QStringLiteral(" ") : Busca_DiametroHidrometro(numero);
    if (paraGravar != textoUsu(m, "diametro_hidr").trimmed())
        m.rsUsuario.define("diametro_hidr", paraGravar);
    // The item itself is rewritten with the meter really applied, in the layout read above: the
    // number padded to 15 characters, the diameter from the 16th on. A diameter that was looked up
    // is not put back here.
    const QString reescrito = numero.isEmpty() ? QStringLiteral(" ") : numero.leftJustified(15, ' ') + diametro.trimmed();
    c.exec("UPDATE " + m.tabReq("Requerimento_AltCad") +
               " SET alteracao = ? WHERE tipo_altCad = 9 AND num_requerimento = ? AND data_ref_requerimento = ?",
           {reescrito, numAlt(m), refAlt(m)});
    return true;
}

// A NULL value is returned as empty text, so the item writers receive the same thing for both.
QString valorItem(MotorTransf &m, int tipo)
{
    return naoNulo(m.conexao()
                       .scalar("SELECT alteracao FROM " + m.tabReq("Requerimento_AltCad") +
                                   " WHERE tipo_altCad = ? AND num_requerimento = ? AND data_ref_requerimento = ?",
                               {tipo, numAlt(m), refAlt(m)})
                       .toString());
}

} // namespace

// The engine reaches the items through this callback.
void preencheEscritoresAltCad(Escritores &e)
{
    e.AtualizaDadosUsuarioCC = [](MotorTransf &m, int tipo) { return AtualizaDadosUsuarioCC(m, tipo); };
}

// The result is false in every case, so a writer can report and leave in one statement: return
// FalhaAltCad(...).
bool FalhaAltCad(MotorTransf &m, const QString &texto)
{
    m.aviso(texto, caixa::Critico, kTituloAlt);
    m.vErroTransf = true;
    return false;
}

bool AtualizaDadosUsuarioCC(MotorTransf &m, int tipo)
{
    // These columns store one blank for an empty value, through regraA; those of the next table
    // store an empty text. A column moved between the tables changes what an emptied item leaves
    // behind.
    static const QMap<int, const char *> regraAItens{{4, "obs_conta"},     {7, "telefone"},      {8, "doc_Rg"},
                                                     {12, "obs_leitura"},  {13, "cod_servico_aux"}, {15, "Doc_CIC"},
                                                     {16, "Doc_CNPJ"},     {28, "doc_rg_prop"},  {29, "doc_cic_prop"},
                                                     {30, "doc_cnpj_prop"}, {31, "Email_Prop"}};
    static const QMap<int, const char *> aparadoItens{{1, "Nome"},
                                                      {14, "nome_proprietario"},
                                                      {22, "telefone_celular"},
                                                      {23, "Telefone_Comercial"},
                                                      {24, "Email"},
                                                      {25, "telefone_prop"},
                                                      {26, "telefone_celular_prop"},
                                                      {27, "Telefone_Comercial_prop"}};
    // The first name is the column of the row, the second the field name written to the audit.
    static const QMap<int, std::pair<const char *, const char *>> parentes{
        {35, {"nome_mae", "Nome_mae"}},
        {36, {"nome_pai", "Nome_pai"}},
        {37, {"nome_mae_prop", "Nome_mae_prop"}},
        {38, {"nome_pai_prop", "Nome_pai_prop"}}};

    const QString v = valorItem(m, tipo);
    LinhaUsuario &u = m.rsUsuario;
    if (regraAItens.contains(tipo)) {
        regraA(m, regraAItens.value(tipo), v);
        return true;
    }
    if (aparadoItens.contains(tipo)) {
        u.define(aparadoItens.value(tipo), naoNulo(v.trimmed()));
        return true;
    }
    if (parentes.contains(tipo)) {
        nomeParente(m, parentes.value(tipo).first, parentes.value(tipo).second, v);
        return true;
    }
    // Reached by the codes that none of the three tables holds.
    switch (tipo) {
    case 2:
        enderecoImovel(m, v);
        return true;
    case 3:
        enderecoCorrespondencia(m, v);
        return true;
    case 5:
        economias(m, v);
        return true;
    case 6: {
        // The three characters are stored untrimmed: "10 " keeps its blank, while "0  " is
        // replaced by two blanks.
        const QString dia = v.left(3);
        u.define("vencimento", dia.trimmed() == "0" ? QStringLiteral("  ") : dia);
        return true;
    }
    case 9:
        return hidrometroAlt(m, v);
    case 10:
        u.define("Servico", fixo::ValorNumerico(v.trimmed()));
        return true;
    case 11:
        u.define("Tipo_Cobranca", fixo::ValorNumerico(v.trimmed()));
        return true;
    case 19:
        u.define("TipoEntregaConta", fixo::ValorNumerico(v.trimmed()));
        return true;
    case 34: {
        // An empty area is accepted and stores the default amount; text that is no number fails
        // the item instead of being taken as empty.
        if (v.trimmed().isEmpty()) {
            u.define("Area_construida", db::Dinheiro().paraBanco());
            return true;
        }
        bool ok = false;
        const db::Dinheiro area = db::Dinheiro::deTexto(v, &ok);
        if (!ok)
            return FalhaAltCad(m, QString::fromUtf8("Área construída inválida no requerimento ") + m.ReferenciaReq() +
                                      ": " + v.trimmed());
        u.define("Area_construida", area.paraBanco());
        return true;
    }
    case 17:
        return AltCad_Convenios(m, v);
    case 18:
        return AltCad_PrazoCorte(m, v);
    case 20:
        return AltCad_Inscricoes(m, v);
    case 21:
        // This writer and that of item 32 give no result to test here, so their items count as
        // done.
        GravaEndCorresp_Personalizado(m, ligacaoAlt(m), v);
        return true;
    case 32:
        GravaDadosAdicionaisUsuario08(m, v);
        return true;
    case 33:
        return AltCad_ConsumoFixo(m, v);
    case 39:
        return AltCad_TaxaResiduo(m, v);
    case 40:
        return AltCad_DadosRecadastramento(m, v);
    case 90:
        return AltCad_DadosAdicionais(m, v);
    // A code with no writer counts as done, so it does not stop the rest of the request.
    default:
        return true;
    }
}

} // namespace rq::transf
