/*
 * Carries a request into the accounts database: the connection's row, its meter and meter
 * movements, its cut or reconnection state, and the charges on its monthly lines. State travels in
 * MotorTransf, where the orders leave the execution date, new meter and service code that later
 * steps use. Atualiza_CC_OS leads: it opens the connection's row, walks the orders, checks the new
 * meter, writes the charges, applies cut and exchange, and saves the row once. Many reads are
 * batched, so a list of reads and its results must keep the same order. A step that stops the
 * request sets vErroTransf.
 */
#include "transfer/transf_cadastro.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <algorithm>

namespace rq::transf {

namespace {

const QString kTituloCad = QStringLiteral("Controle de Dados");
const QString kJanelaCad = QStringLiteral("FrmDadosParaContaseConsumoTransf");
// Nineteen zeros, the same width as the text trocaHidrometro builds for leitura14: nine digits of
// reading, two zeros and eight of date.
const QString kLeituraZerada = QStringLiteral("0000000000000000000");
// The order counts: somaLeituraOutros joins these names into its column list and binds the values
// of rotaCad to them by position.
const QStringList kRotaUsuario{"Quadrante_zona", "sub_quadrante_rota", "setor",   "quadra",
                               "sub_quadra",     "lote",               "sub_lote", "sequencia"};

// Pads to five digits, so 42 gives "00042"; a longer number is kept whole.
QString cincoCad(qint64 n) { return QString("%1").arg(n, 5, 10, QChar('0')); }
QString agoraCad() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }
QString operadorCad() { return estado().DadosOperador.left(10); }

qint32 numReq(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Num_requerimento")); }
QString refReq(const MotorTransf &m) { return m.rsRequerimento.text("Data_ref_requerimento").trimmed(); }
qint32 ligacaoReq(const MotorTransf &m) { return qint32(m.rsRequerimento.integer("Cod_ligacao")); }

// An order that did the work: neither inspection nor budget visit, and
// closed as done. A cancelled or undone order brings no date and no meter.
bool ordemExecutada(const db::Row &o)
{
    // The kind is told by the start of natureza, so "VISTORIA" followed by other words is still an
    // inspection. Of the other orders, only states 1, 3 and 5 count as work done.
    const QString nat = o.text("natureza");
    return nat.left(8) != "VISTORIA" && nat.left(10) != QString::fromUtf8("ORÇAMENTO:") &&
           QStringList{"1", "3", "5"}.contains(o.text("situacao").trimmed());
}

// The month before a "yyyymm" month; empty when it is not a month.
QString mesAnteriorCad(const QString &anoMes)
{
    // The text is completed to the first of the month, and ten days back from there always falls
    // in the month before: "202401" becomes 2024-01-01, then 2023-12-22, and gives "202312".
    const QDate d = QDate::fromString(anoMes.trimmed() + "01", "yyyyMMdd");
    return d.isValid() ? d.addDays(-10).toString("yyyyMM") : QString();
}

// The reading-route position of the connection: the open row's, or read.
QVariantList rotaCad(MotorTransf &m, qint32 cod)
{
    QVariantList v;
    // While the request's own row is open its route is taken from memory, which spares a query for
    // each charge line written.
    if (m.rsUsuario.aberta() && m.rsUsuario.valor("cod_ligacao").toLongLong() == cod) {
        for (const QString &col : kRotaUsuario)
            v << m.rsUsuario.valor(col);
        return v;
    }
    const db::Rows u = m.conexao().query("SELECT " + kRotaUsuario.join(", ") + " FROM " + m.tabContas("usuario") +
                                             " WHERE cod_ligacao = ?",
                                         {cod});
    // An unknown connection gives one null per column, never a shorter list, so the placeholders
    // of the insert still match.
    for (const QString &col : kRotaUsuario)
        v << (u.isEmpty() ? QVariant() : u.front().value(col));
    return v;
}

// The connection's line of that month and service.
Leitura leituraLinhaOutros(MotorTransf &m, qint32 cod, const QString &mes, int servico)
{
    // These three keys are also the ones the update in somaLeituraOutros writes by, so the row
    // read is the row changed.
    return {"SELECT valor FROM " + m.tabContas("Leitura_e_Outros") +
                " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?",
            {cod, mes, servico}};
}

// Adds `valor` to the connection's line of that month and service, or
// writes the line; `r`: that line as read (leituraLinhaOutros).
void somaLeituraOutros(MotorTransf &m, qint32 cod, const QString &mes, int servico, db::Dinheiro valor,
                       const QString &complemento, const db::Rows &r)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("Leitura_e_Outros");
    if (!r.isEmpty()) {
        // The sum is made here and written as a fixed value, so the line passed in must be
        // current: if another write to the same line came after the read, that amount would be
        // lost. The line's complemento stays as it was.
        c.write("UPDATE " + t + " SET valor = ? WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?",
               {(db::Dinheiro::deVariant(r.front().value("valor")) + valor).paraBanco(), cod, mes, servico});
        return;
    }
    // The binds follow the column list: three keys, the eight route values, then value and
    // complement. The columns between them are constants in the statement.
    db::Binds b{cod, mes, servico};
    b += rotaCad(m, cod);
    b << valor.paraBanco() << complemento;
    c.write("INSERT INTO " + t + " (cod_ligacao, data_ref, cod_servico, " + kRotaUsuario.join(", ") +
               ", data_leitura, horario, leitura, ocorrencia, valor, complemento, situacao) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ' ', 0, 0, ?, ?, 'C')",
           b);
}

// Reads the line itself just before writing. Needed when the same line may have been written since
// a batch was read.
void somaLeituraOutros(MotorTransf &m, qint32 cod, const QString &mes, int servico, db::Dinheiro valor,
                       const QString &complemento)
{
    const Leitura l = leituraLinhaOutros(m, cod, mes, servico);
    somaLeituraOutros(m, cod, mes, servico, valor, complemento, m.conexao().query(l.sql, l.binds));
}

// Passes a null reason, which MovimentaHidrometro turns into an empty text.
void movimentoHidrometro(MotorTransf &m, const QString &hidrometro, qint32 cod, const QDateTime &data, int tipo)
{
    MovimentaHidrometro(m, hidrometro, cod, data, tipo, QString());
}

// The inner joins drop a meter with no invoice or no manufacturer, which then counts as out of
// warranty. With several rows the latest issue date is taken, and a missing date comes last.
Leitura leituraGarantia(MotorTransf &m, const QString &hidrometro)
{
    return {"SELECT nf.Data_Emissao, fh.Garantia FROM " + m.tabContas("hidrometro") + " h INNER JOIN " +
                m.tabContas("NotaFiscalHD") + " nf ON h.Cod_NotaFiscalHD = nf.Cod_NotaFiscalHD INNER JOIN " +
                m.tabContas("FabricanteHD") +
                " fh ON h.Cod_FabricanteHD = fh.Cod_FabricanteHD WHERE TRIM(h.hidrometro) = ? "
                "ORDER BY nf.Data_Emissao DESC NULLS LAST LIMIT 1",
            {hidrometro.trimmed()}};
}

bool naGarantia(const db::Rows &r)
{
    // No row, no warranty months or no issue date all mean no warranty.
    if (r.isEmpty() || r.front().integer("Garantia") <= 0 || r.front().isNull("Data_Emissao"))
        return false;
    // Garantia is counted in months from the issue date and the last day still counts: issued
    // 2024-01-10 with 12 months, the meter is covered up to and including 2025-01-10.
    const QDate fim = r.front().dateTime("Data_Emissao").date().addMonths(int(r.front().integer("Garantia")));
    return QDate::currentDate() <= fim;
}


// `garantia`: the meter's warranty has not passed.
void garantiaHidrometro(MotorTransf &m, const QString &anterior, bool garantia)
{
    if (!garantia)
        return;
    // The answer decides a write of this request: asked with the request's
    // transaction rolled back, so no other workstation waits on it.
    m.pergunta(QString::fromUtf8("Atenção!!!\r\nEste hidrômetro está dentro do prazo de garantia."),
               caixa::Informacao, kTituloCad);
    // The first box only informs; this answer decides. Anything but Yes leaves the old meter with
    // just the removal movement already written by trocaHidrometro.
    if (m.pergunta(QString::fromUtf8("Deseja registrar o hidrômetro ") + anterior +
                       QString::fromUtf8(" com situação de ENVIADO para garantia?"),
                   caixa::SimNao, kTituloCad) != caixa::Yes)
        return;
    m.log(517);
    // Movement 2 is written with connection 0, since the meter no longer belongs to a connection.
    movimentoHidrometro(m, anterior, 0, QDateTime::currentDateTime(), 2);
}

// tipoMov is the movement kind written to Movimento, and depois the connection's new situacao.
// Kind 6 leaves depois empty because it raises the violation count and changes no state.
struct CorteRelig {
    int tipoMov;
    QString depois;
};

// The movement and state of a cut/reconnection code; none for "N" and for
// a type whose code was never set, so such a type cannot cancel a connection.
std::optional<CorteRelig> corteRelig(const QString &codigo)
{
    // The comparison is exact, so the caller must trim and capitalise the code first, as
    // Atualiza_CC_OS does.
    if (codigo == "N" || codigo.isEmpty())
        return std::nullopt;
    if (codigo == "C")
        return CorteRelig{2, "P"};
    if (codigo == "F")
        return CorteRelig{1, "D"};
    if (codigo == "R")
        return CorteRelig{4, "A"};
    if (codigo == "V")
        return CorteRelig{6, {}};
    // Every code not named above lands here and sets state C, so a new code for a request type
    // needs its own case before this line.
    return CorteRelig{3, "C"};
}

// Changes only the open row; the database sees it when saveRsUsuario runs. Atualiza_CC_OS must
// therefore take the state before and after for the movement, and the reconnection price, ahead of
// this call.
void aplicaCorteRelig(MotorTransf &m, const QString &codigo)
{
    const auto cr = corteRelig(codigo);
    if (!cr)
        return;
    LinhaUsuario &u = m.rsUsuario;
    const QVariant data = m.vDataExecucao.isValid() ? QVariant(m.vDataExecucao.startOfDay()) : QVariant();
    // A violation counts one up and returns, so neither the state nor a date of the connection
    // changes.
    if (cr->tipoMov == 6) {
        u.define("num_de_violacoes", u.valor("num_de_violacoes").toInt() + 1);
        return;
    }
    u.define("situacao", cr->depois);
    // Only a reconnection sets dt_relig and asks for the order; the other state changes all put
    // the execution date in dt_corte, as null when there is none.
    if (cr->tipoMov == 4) {
        u.define("sai_ordem_religacao", "S");
        u.define("dt_relig", data);
    } else {
        u.define("dt_corte", data);
    }
}

// What the meter exchange decides from: whether the accounts side already
// read the new meter, the old meter's warranty, whether the installation
// reading's moment is free. Nothing the request writes before the exchange
// touches these tables.
std::vector<Leitura> leiturasTroca(MotorTransf &m, qint32 cod, const QString &novo, const QString &atual)
{
    // Builds up to three reads, each only under its own condition, so the place of a result
    // depends on which were added. trocaHidrometro repeats the same conditions to find them; a new
    // read or a changed condition must be made in both.
    const QString mesAnt = mesAnteriorCad(m.vData_Ref);
    const QTime hora = QTime::fromString(m.vHoraTermino, "hh:mm");
    std::vector<Leitura> l;
    // First when present: a row here means the new meter already has a reading in the month before
    // the reference month.
    if (!mesAnt.isEmpty())
        l.push_back({"SELECT 1 FROM " + m.tabContas("leituras") +
                         " WHERE cod_ligacao = ? AND data_ref = ? AND TRIM(hidrometro) = ? LIMIT 1",
                     {cod, mesAnt, novo}});
    // Second, or first when there is no previous month. A connection without a meter has no
    // warranty to look up.
    if (!atual.isEmpty())
        l.push_back(leituraGarantia(m, atual));
    // Must stay last, since trocaHidrometro takes it with back().
    if (m.vLeituraInstalacao > 0)
        l.push_back(m.registroTomado(cod, QString(), 1, MotorTransf::momentoRegistro(m.vDataExecucao, hora)));
    return l;
}

// `lidas`: the rows of leiturasTroca(), read before the request's writes.
void trocaHidrometro(MotorTransf &m, qint32 cod, const QString &novo, const QString &atual,
                     const std::vector<db::Rows> &lidas)
{
    db::Connection &c = m.conexao();
    const QString mesAnt = mesAnteriorCad(m.vData_Ref);
    const QTime hora = QTime::fromString(m.vHoraTermino, "hh:mm");
    // Leaves before any write: the row keeps its meter fields and no movement is recorded.
    if (!mesAnt.isEmpty() && !lidas.front().isEmpty())
        return; // the accounts side already read the new meter
    // The warranty result sits behind the previous month's read when that one was made: at place 1
    // with a valid month, at place 0 without.
    const bool garantia = !atual.isEmpty() && naGarantia(lidas[mesAnt.isEmpty() ? 0 : 1]);
    LinhaUsuario &u = m.rsUsuario;
    u.define("dt_ligacao_h", m.vDataExecucao.isValid() ? QVariant(m.vDataExecucao.startOfDay()) : QVariant());
    u.define("hidrometro", novo);
    const QString diam = m.vDiametroHidrNovo.trimmed();
    // The diameter noted on the order wins; without one it is derived from the first letter of the
    // meter number.
    u.define("diametro_hidr", diam.isEmpty() ? Busca_DiametroHidrometro(novo) : diam);
    // Readings 1 to 13 belong to the old meter and are cleared. Reading 14 is set just below, from
    // the installation reading or as zeros.
    Zera_Leituras(m);
    if (m.vLeituraInstalacao > 0) {
        // The moment returned is used for the leituras row, and its date for leitura14, so both
        // tell the same day. The last batch result is handed over to spare another query.
        const QDateTime momento = m.VerificaRegistro(cod, QString(), 1, m.vDataExecucao, hora, &lidas.back());
        // For reading 12 on 5 March 2024 this gives "000000012", "00" and "05032024" joined, 19
        // characters in all like kLeituraZerada.
        u.define("leitura14", QString("%1").arg(m.vLeituraInstalacao, 9, 10, QChar('0')) + "00" +
                                  momento.toString("ddMMyyyy"));
        c.write("INSERT INTO " + m.tabContas("leituras") +
                   " (cod_ligacao, data_ref, tipo, data_leitura, leitura, ocorrencia, cod_leiturista, leitura_orig, "
                   "ocorrencia_orig, hidrometro, cons_medio, latitude, longitude, ocorrencia_aux) "
                   "VALUES (?, '', 1, ?, ?, 0, 0, ?, 0, COALESCE(?, ''), COALESCE(?, 0), '0', '0', 0)",
               {cod, momento, m.vLeituraInstalacao, m.vLeituraInstalacao, novo, u.valor("cons_medio")});
    } else {
        u.define("leitura14", kLeituraZerada);
    }
    const db::Rows &ordens = m.ordensRequerimento();
    QDateTime fim = ordens.isEmpty() ? QDateTime() : MotorTransf::fimDaOS(ordens.front());
    // Without orders, or with no valid end on the order, the exchange is dated now. The old
    // meter's removal and the new one's installation carry the same moment.
    if (!fim.isValid())
        fim = QDateTime::currentDateTime();
    // The old meter leaves (movement 1) before the new one enters (movement 0). On a first
    // installation there is no old meter, so only the entry is written.
    if (!atual.isEmpty()) {
        m.log(516);
        movimentoHidrometro(m, atual, cod, fim, 1);
        garantiaHidrometro(m, atual, garantia);
    }
    movimentoHidrometro(m, novo, cod, fim, 0);
    m.log(518);
}

} // namespace

// Sets two of the transfer's writer slots to the functions here; whatever else the structure holds
// is left alone.
void preencheEscritoresOS(Escritores &e)
{
    e.Atualiza_CC_OS = [](MotorTransf &m) { return Atualiza_CC_OS(m); };
    e.Atualiza_CC_LeituraeOutros = [](MotorTransf &m) { Atualiza_CC_LeituraeOutros(m); };
}

// Returns false when the request must stop, for a meter already on another connection or a charge
// that failed; vErroTransf is then set. A connection that does not exist is no failure: nothing is
// written and the result is true.
bool Atualiza_CC_OS(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const qint32 cod = ligacaoReq(m);
    m.log(500);
    // A row read ahead for this connection is used up here. Otherwise it is read now with the
    // dialect's update lock, since it is saved at the end of this method.
    std::optional<db::Rows> lido = m.tomaUsuarioLido(cod);
    const db::Rows u = lido ? std::move(*lido)
                            : c.query("SELECT * FROM " + m.tabContas("usuario") + " WHERE cod_ligacao = ? LIMIT 1" +
                                          c.dialect().forUpdate(),
                                      {cod});
    // Emptied before the test, so that a missing connection does not leave the previous request's
    // row open.
    m.rsUsuario = {};
    if (u.isEmpty()) {
        m.log(521);
        m.vRequerimentoIntacto = true;
        return true;
    }
    std::optional<LidosOS> lidosOS = m.tomaLidosOS();
    // Without a batch read ahead, the rows of all the request's orders are read in one go and
    // shared out by DaOrdem in the loop.
    if (!lidosOS)
        lidosOS = LidosDasOrdens(m.leituras(LeiturasDasOrdens(m)));
    m.rsUsuario.abre(u.front());
    // Every value the orders may set starts afresh, or a request without a meter would inherit the
    // one before it. The request's own date stands in until an executed order brings its end date.
    m.vDataExecucao = m.rsRequerimento.dateTime("data_requerimento").date();
    m.vHoraTermino.clear();
    m.vHidrometroNovo = " ";
    m.vDiametroHidrNovo = " ";
    m.vLeituraInstalacao = 0;
    m.log(501);

    // The latest order decides, so the order is fixed: year, then number.
    const db::Rows ordens = m.ordensRequerimento();
    for (const db::Row &o : ordens) {
        const qint32 nOS = qint32(o.integer("num_os"));
        const qint32 aOS = qint32(o.integer("ano_os"));
        m.log(502, nOS, qint16(aOS));
        if (ordemExecutada(o)) {
            // An order closed without an end date keeps the date found so far.
            if (!o.isNull("data_os_termino"))
                m.vDataExecucao = o.dateTime("data_os_termino").date();
            m.vHoraTermino = o.dateTime("hora_termino").toString("hh:mm");
            // Meter, diameter and reading are taken together from one order. If order 10 names a
            // meter and the later order 12 names none, the meter stays that of order 10 while the
            // date may come from order 12.
            if (!o.text("num_hidrometro").trimmed().isEmpty()) {
                m.vHidrometroNovo = o.text("num_hidrometro");
                m.vDiametroHidrNovo = o.text("Diametro_Hidr");
                m.vLeituraInstalacao = qint32(o.integer("leitura_hidrometro"));
            }
            // Each executed order acts on the code held from the orders before it, so this must
            // run once per order and in their order.
            Busca_CodServicoCC(m, DaOrdem(lidosOS->classificacoes, nOS, aOS));
            VerificaCobranca_Residuo(m, nOS, aOS, o.dateTime("data_os_termino"),
                                     DaOrdem(lidosOS->residuos, nOS, aOS));
        }
        // Outside the test above: the units and built area are taken from any order that has such
        // a row, executed or not.
        Atualiza_EconomiasOS(m, DaOrdem(lidosOS->adicionais, nOS, aOS));
    }

    m.log(503);
    // The starting value " " trims to nothing, which from here on means that no meter was
    // installed.
    const QString novo = m.vHidrometroNovo.trimmed();
    const QString atual = m.rsUsuario.valor("hidrometro").toString().trimmed();
    std::vector<db::Rows> lidasTroca;
    if (!novo.isEmpty()) {
        m.log(504);
        // One meter on two connections stops the request in every run kind.
        if (atual != novo) {
            m.log(505);
            // The exchange's reads ride with the check.
            std::vector<Leitura> l = leiturasTroca(m, cod, novo, atual);
            const std::optional<Leitura> checa = LeituraHidrExistente(m, novo);
            // The duplicate check goes in last and its result is taken off again below. What
            // remains is exactly the list of leiturasTroca, whose last place trocaHidrometro
            // relies on.
            if (checa)
                l.push_back(*checa);
            lidasTroca = m.leituras(l);
            db::Rows achados;
            if (checa) {
                achados = std::move(lidasTroca.back());
                lidasTroca.pop_back();
            }
            if (ChecaHidrExistente(m, cod, achados)) {
                // Drops the changes the orders made to the open row, so they cannot be saved
                // later.
                m.rsUsuario.descarta();
                m.log(506);
                return false;
            }
        }
    }
    m.log(507);
    // Runs while the connection's row is open, so that new charge lines take their route from it.
    if (m.rsRequerimento.integer("Tipo_Cobranca") != 0) {
        Atualiza_CC_LeituraeOutros(m);
        if (m.vErroTransf) {
            m.log(508);
            return false;
        }
    }

    m.log(509);
    // When the first order listed is an enforcement cut, the request type's code is not applied:
    // no movement, no charge and no change of state. A request without orders does apply it.
    const bool corte = ordens.isEmpty() ||
                       ordens.front().text("natureza").trimmed() != QString::fromUtf8("ORDEM DE CORTE (FISCALIZAÇÃO)");
    m.log(510);
    if (corte) {
        m.log(511);
        const QString codigo = m.rsTipoRequerimento.text("corte_relig").trimmed().toUpper();
        if (const auto cr = corteRelig(codigo)) {
            // Both values are taken before aplicaCorteRelig changes the row. For a violation they
            // are counts, such as 2 and 3; for the other codes they are states, such as D and A.
            const QString antes = cr->tipoMov == 6 ? QString::number(m.rsUsuario.valor("num_de_violacoes").toInt())
                                                   : m.rsUsuario.valor("situacao").toString();
            const QString depois = cr->tipoMov == 6
                                       ? QString::number(m.rsUsuario.valor("num_de_violacoes").toInt() + 1)
                                       : cr->depois;
            Atualiza_TabMovimento(m, m.vData_Ref.trimmed(), cod, cr->tipoMov, m.vDataExecucao, antes, depois);
            // Must come before aplicaCorteRelig: the price of a reconnection depends on the state
            // the connection had until now, which that call overwrites with A.
            if (codigo == "V" || codigo == "R")
                CobraServico_Incluir(m);
        }
        m.log(512);
        aplicaCorteRelig(m, codigo);
    }

    m.log(513);
    if (!novo.isEmpty()) {
        m.log(514);
        // The same meter named again is no exchange: its readings, installation date and movements
        // stay as they are.
        if (atual != novo) {
            m.log(515);
            trocaHidrometro(m, cod, novo, atual, lidasTroca);
        }
        m.log(519);
    }
    // The one save of the row: units, cut or reconnection and meter exchange all reach the
    // database here.
    m.saveRsUsuario();
    m.log(520);
    m.rsUsuario = {};
    m.log(521);
    // Nothing here writes the request row.
    m.vRequerimentoIntacto = true;
    return true;
}

// Only adds a history row; the meter's place on the connection is changed through the open row of
// the connection. A null reason is stored as an empty text.
void MovimentaHidrometro(MotorTransf &m, const QString &hidrometro, qint32 codLigacao, const QDateTime &data,
                         int tipo, const QString &motivo)
{
    m.conexao().write("INSERT INTO " + m.tabContas("hidrometro_movimentacao") +
                         " (hidrometro, cod_ligacao, data, cod_movimento, motivo) VALUES (?, ?, ?, ?, ?)",
                     {hidrometro, codLigacao, data, tipo, motivo.isNull() ? QStringLiteral("") : motivo});
}

// The same test as in the exchange, for a caller with no rows read ahead.
bool HidrometroNaGarantia(MotorTransf &m, const QString &hidrometro)
{
    const Leitura l = leituraGarantia(m, hidrometro);
    return naGarantia(m.conexao().query(l.sql, l.binds));
}


std::optional<Leitura> LeituraHidrExistente(MotorTransf &m, const QString &hidrometro)
{
    const QString h = hidrometro.trimmed();
    // A number ending in six zeros is not checked, so several connections may share it; no read is
    // returned and the callers take that as no duplicate.
    if (h.right(6) == "000000")
        return std::nullopt;
    // Two: the first other than a connection left out is among them.
    return Leitura{"SELECT cod_ligacao, dv_ligacao FROM " + m.tabContas("usuario") +
                       " WHERE TRIM(hidrometro) = ? ORDER BY cod_ligacao LIMIT 2",
                   {h}};
}

bool ChecaHidrExistente(MotorTransf &m, const QString &hidrometro, std::optional<qint32> exceto)
{
    const std::optional<Leitura> l = LeituraHidrExistente(m, hidrometro);
    return l && ChecaHidrExistente(m, exceto, m.conexao().query(l->sql, l->binds));
}

// Takes the first row whose connection is not the one left out: with rows 17 and 42 and 17 left
// out, 42 is reported. With nothing left out, any row counts as a duplicate.
bool ChecaHidrExistente(MotorTransf &m, std::optional<qint32> exceto, const db::Rows &lidas)
{
    const db::Row *r = nullptr;
    for (const db::Row &l : lidas)
        if (!exceto || l.integer("cod_ligacao") != *exceto) {
            r = &l;
            break;
        }
    if (!r)
        return false;
    const QString lig = cincoCad(r->integer("cod_ligacao")) + "-" + QString::number(r->integer("dv_ligacao"));
    const QString chave = m.ReferenciaReq().mid(5);
    const QString meio = QString::fromUtf8(" está cadastrado com o número de hidrômetro já existente em outra ligação "
                                           "(Lig. ") +
                         lig + ").";
    // Origin 0 has its problems listed for the run, other origins show a box at once. The error
    // flag is set in both cases.
    if (m.inicio().vOrigemForm != 0) {
        m.aviso(QString::fromUtf8("ATENÇÃO...! O requerimento ") + chave + meio + "\r\n" +
                    "Verifique. Processo interrompido...!",
                caixa::Critico, kTituloCad);
    } else {
        m.vDescrProblema = "Req. " + chave + meio;
        m.Gravar_ArrayTemp();
    }
    m.vErroTransf = true;
    return true;
}

void Atualiza_TabMovimento(MotorTransf &m, const QString &dataRef, qint32 codLigacao, int tipoMov,
                           const QDate &data, const QString &antes, const QString &depois)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("Movimento");
    // The month's first movement of that kind stays.
    c.write("INSERT INTO " + t +
               " (data_ref, Cod_ligacao, tipo_mov, data, situacao_ant, situacao_atual, id_operador) "
               "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (data_ref, Cod_ligacao, tipo_mov) DO NOTHING",
           {dataRef, codLigacao, tipoMov, data.isValid() ? QVariant(data.startOfDay()) : QVariant(), antes, depois,
            operadorCad()});
    // Only a reconnection also leaves an audit line, with the states before and after.
    if (tipoMov == 4)
        Grava_AuditoriaEm(c, QString::number(codLigacao), "506", "", antes, depois, agoraCad(), "", "0", "N",
                          operadorCad(), QCoreApplication::applicationName(), kJanelaCad);
}

// Copies the meter of the master connection into the open row and saves at once, so rsUsuario must
// hold the dependent connection when this is called.
void Grava_Hidrom_Mestre_Tipo3(MotorTransf &m, qint32 codLigacaoMestre)
{
    const db::Rows r = m.conexao().query("SELECT hidrometro, diametro_ligacao, diametro_hidr, dt_ligacao_h FROM " +
                                             m.tabContas("usuario") + " WHERE cod_ligacao = ?",
                                         {codLigacaoMestre});
    // Without the master's row the clerk is told and the open row stays unchanged.
    if (r.isEmpty()) {
        m.aviso(QString::fromUtf8("Dados da ligação mestre não encontrados. Verifique...!"), caixa::Critico,
                "Controle de dados");
        return;
    }
    const db::Row &k = r.front();
    // The meter number alone decides: when it is equal, nothing is copied or saved.
    if (k.text("hidrometro").trimmed() == m.rsUsuario.valor("hidrometro").toString().trimmed())
        return;
    m.rsUsuario.define("hidrometro", k.value("hidrometro"));
    m.rsUsuario.define("diametro_ligacao", k.value("diametro_ligacao"));
    m.rsUsuario.define("diametro_hidr", k.value("diametro_hidr"));
    m.rsUsuario.define("dt_ligacao_h", k.isNull("dt_ligacao_h") ? QVariant()
                                                                 : QVariant(k.dateTime("dt_ligacao_h").date().startOfDay()));
    m.saveRsUsuario();
}

// Derives the diameter from the first letter of the meter number, capital or not: a number
// starting with "b" gives 3/4. An unknown letter or an empty number gives one blank, not an empty
// text.
QString Busca_DiametroHidrometro(const QString &hidrometro)
{
    const QString l = hidrometro.trimmed().left(1).toUpper();
    if (l == "X" || l == "Y" || l == "A")
        return QString::fromUtf8("1/2´´");
    if (l == "B" || l == "C")
        return QString::fromUtf8("3/4´´");
    if (l == "D")
        return QString::fromUtf8("1´´");
    if (l == "E")
        return QString::fromUtf8("11/2´´");
    if (l == "F")
        return QString::fromUtf8("2´´");
    return " ";
}

void Zera_Leituras(MotorTransf &m)
{
    // Stops at 13 on purpose of the layout: leitura14 holds the installation reading and is set by
    // trocaHidrometro.
    for (int i = 1; i <= 13; ++i)
        m.rsUsuario.define("leitura" + QString::number(i), kLeituraZerada);
}

// The three reads have fixed places: classifications, residue rows, units. LidosDasOrdens unpacks
// them by index and LocalizarDataExecucao takes the first, so a new read belongs at the end.
std::vector<Leitura> LeiturasDasOrdens(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const db::Binds k{m.rsRequerimento.integer("Num_requerimento"), m.rsRequerimento.text("Data_ref_requerimento")};
    // Driven from the request's orders, so each table is read through its
    // order index rather than row by row against the orders.
    auto doPedido = [&](const QString &x) {
        // Both number and year are compared, because an order number alone does not identify an
        // order.
        return " WHERE (" + x + ".num_os, " + x + ".ano_os) IN (SELECT o.num_os, o.ano_os FROM " + m.tabReq("OS") +
               " o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ?)";
    };
    return {{"SELECT c.num_os, c.ano_os, k.cod_servicoCC FROM " + m.tabReq("OS_Classif") + " c INNER JOIN " +
                 m.tabReq("OS_CadClassif") + " k ON c.Cod_Classif = k.cod_Classif" + doPedido("c"),
             k},
            {"SELECT d.* FROM " + m.tabContas("DadosAdicionaisUsuario13") + " d" + doPedido("d") +
                 c.dialect().forUpdate(),
             k},
            {"SELECT a.* FROM " + m.tabReq("OS_Adicional07") + " a" + doPedido("a"), k}};
}

// Moves the results out of the list, which must not be used afterwards; fewer than three results
// throw.
LidosOS LidosDasOrdens(std::vector<db::Rows> &&lidas)
{
    return {std::move(lidas.at(0)), std::move(lidas.at(1)), std::move(lidas.at(2))};
}

// Picks one order's rows from the batch and keeps their sequence; an order without rows gives an
// empty list, which the users of it accept.
db::Rows DaOrdem(const db::Rows &linhas, qint32 numOS, qint32 anoOS)
{
    db::Rows r;
    for (const db::Row &l : linhas)
        if (l.integer("num_os") == numOS && l.integer("ano_os") == anoOS)
            r << l;
    return r;
}

void Atualiza_EconomiasOS(MotorTransf &m, qint32 numOS, qint32 anoOS)
{
    Atualiza_EconomiasOS(m, m.conexao().query("SELECT * FROM " + m.tabReq("OS_Adicional07") +
                                                  " WHERE num_os = ? AND ano_os = ?",
                                              {numOS, anoOS}));
}

// Only the first row counts. Without one the connection keeps its units and area.
void Atualiza_EconomiasOS(MotorTransf &m, const db::Rows &r)
{
    db::Connection &c = m.conexao();
    if (r.isEmpty())
        return;
    // Ten fields of three characters, in the sequence of the columns below. "002001" gives
    // economia_dom 2 and tipo_dom 1; a field that is blank, not a number or beyond the end of the
    // text becomes 0 and overwrites the old value.
    const QString e = r.front().text("Economias");
    static const char *const colunas[] = {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind",
                                          "tipo_ind",     "economia_pub", "tipo_pub", "economia_out", "tipo_out"};
    for (int i = 0; i < 10; ++i)
        m.rsUsuario.define(colunas[i], e.mid(i * 3, 3).trimmed().toInt());
    m.rsUsuario.define("area_construida", r.front().value("Area_construida"));
    const QString t07 = m.tabContas("DadosAdicionaisUsuario07");
    // Written straight to its own table, not through the open row, so saveRsUsuario has no part in
    // it. A connection without a line there gets none.
    c.write("UPDATE " + t07 + " SET Passeio = ?, testada = ? WHERE cod_ligacao = ?",
           {r.front().value("Passeio"), r.front().value("testada"), ligacaoReq(m)});
}

// Needs only the classifications, the first of the three reads, and runs that one alone.
void LocalizarDataExecucao(MotorTransf &m)
{
    const Leitura l = LeiturasDasOrdens(m).front();
    LocalizarDataExecucao(m, m.conexao().query(l.sql, l.binds));
}

// The closed orders of the latest year among them, by number, from the
// request's orders as read once a request.
std::vector<const db::Row *> ordensDaExecucao(MotorTransf &m)
{
    // The result points into the list held by MotorTransf, so it is good only while that list is
    // unchanged.
    const db::Rows &todas = m.ordensRequerimento();
    auto fechada = [](const db::Row &o) { return QStringList{"1", "3", "5"}.contains(o.text("situacao")); };
    // With closed orders of 2023 and 2024 only those of 2024 are returned. With none closed the
    // year stays empty and so does the result.
    std::optional<qint64> ano;
    for (const db::Row &o : todas)
        if (fechada(o))
            ano = std::max(ano.value_or(o.integer("ano_os")), o.integer("ano_os"));
    std::vector<const db::Row *> out;
    for (const db::Row &o : todas)
        if (fechada(o) && o.integer("ano_os") == ano)
            out.push_back(&o);
    return out;
}

namespace {
// An executed order naming a meter installed it; the last one counts.
bool instalouHidrometro(const db::Row &o)
{
    return ordemExecutada(o) && !o.text("num_hidrometro").trimmed().isEmpty();
}
} // namespace

// Answers which meter the orders installed without touching the fields of MotorTransf, so it can
// be asked ahead of the request's own steps.
QString HidrometroDaExecucao(MotorTransf &m)
{
    QString h;
    for (const db::Row *o : ordensDaExecucao(m))
        if (instalouHidrometro(*o))
            h = o->text("num_hidrometro");
    return h.trimmed();
}

// Finds the execution data without writing anything. Unlike the loop of Atualiza_CC_OS it looks
// only at the closed orders of the latest year. Each of them may set the date and act on the
// service code, but only an executed order naming a meter sets the meter fields.
void LocalizarDataExecucao(MotorTransf &m, const db::Rows &classificacoes)
{
    m.vDataExecucao = m.rsRequerimento.dateTime("data_requerimento").date();
    m.vHidrometroNovo = " ";
    m.vDiametroHidrNovo = " ";
    m.vLeituraInstalacao = 0;
    for (const db::Row *po : ordensDaExecucao(m)) {
        const db::Row &o = *po;
        if (!o.isNull("data_os_termino"))
            m.vDataExecucao = o.dateTime("data_os_termino").date();
        if (instalouHidrometro(o)) {
            m.vHidrometroNovo = o.text("num_hidrometro");
            m.vDiametroHidrNovo = o.text("Diametro_Hidr");
            m.vLeituraInstalacao = qint32(o.integer("leitura_hidrometro"));
        }
        Busca_CodServicoCC(m, DaOrdem(classificacoes, qint32(o.integer("num_os")), qint32(o.integer("ano_os"))));
    }
}

// ------------------------------------------------------------------ charges

void CobraServico_Incluir(MotorTransf &m)
{
    const QString codigo = m.rsTipoRequerimento.text("corte_relig").trimmed().toUpper();
    int servico = m.vCod_Violacao;
    // A connection in state D pays the ordinary reconnection service, any other state the one for
    // a reconnection on request. This reads the open row, so the state must not have been changed
    // yet.
    if (codigo == "R")
        servico = m.rsUsuario.valor("situacao").toString().trimmed() == "D" ? m.vCod_Religacao
                                                                            : m.vCod_Religacao_APedido;
    // A service code not configured, like a price of zero or less below, means no charge rather
    // than an error.
    if (servico <= 0)
        return;
    const db::Rows &s =
        m.parametroDaExecucao("SELECT vl_fixo FROM " + m.tabContas("servico") + " WHERE cod_servico = ?", {servico});
    const db::Dinheiro valor = s.isEmpty() ? db::Dinheiro() : db::Dinheiro::deVariant(s.front().value("vl_fixo"));
    if (valor <= db::Dinheiro())
        return;
    // The month is looked up by the connection's zone, and the amount is added to whatever that
    // month's line of the service already holds.
    const QString mes =
        Busca_MesReferencia(m.conexao(), m.controle(), m.rsUsuario.valor("quadrante_zona").toString().trimmed(), 0,
                            false)
            .trimmed();
    somaLeituraOutros(m, ligacaoReq(m), mes, servico, valor, " ");
}

void Busca_CodServicoCC(MotorTransf &m, qint32 numOS, qint32 anoOS)
{
    Busca_CodServicoCC(m, m.conexao().query("SELECT k.cod_servicoCC FROM " + m.tabReq("OS_Classif") +
                                                " c INNER JOIN " + m.tabReq("OS_CadClassif") +
                                                " k ON c.Cod_Classif = k.cod_Classif WHERE c.num_os = ? AND c.ano_os = ?",
                                            {numOS, anoOS}));
}

// Works on the code left by earlier orders. From 0, an order with code 25 sets 25, and a next one
// with code 30 sets it back to 0.
void Busca_CodServicoCC(MotorTransf &m, const db::Rows &r)
{
    // Each order with one classification flips the held code; more than one clears it.
    for (const db::Row &row : r)
        m.vCod_ServicoCCAux = m.vCod_ServicoCCAux != 0 ? 0 : int(row.integer("cod_servicoCC"));
    // Needed for an odd number of rows: three would flip 0 to the first code, to 0 and to the
    // third code, and leave that one held.
    if (r.size() >= 2)
        m.vCod_ServicoCCAux = 0;
}

void VerificaCobranca_Residuo(MotorTransf &m, qint32 numOS, qint32 anoOS, const QDateTime &terminoOS)
{
    db::Connection &c = m.conexao();
    VerificaCobranca_Residuo(m, numOS, anoOS, terminoOS,
                             c.query("SELECT * FROM " + m.tabContas("DadosAdicionaisUsuario13") +
                                         " WHERE num_os = ? AND ano_os = ?" + c.dialect().forUpdate(),
                                     {numOS, anoOS}));
}

// Settles the readings noted at a meter exchange against the month's reading of service 1. A row
// whose two readings leave nothing to charge is deleted; the others are marked C with the previous
// reading to use.
void VerificaCobranca_Residuo(MotorTransf &m, qint32 numOS, qint32 anoOS, const QDateTime &terminoOS,
                              const db::Rows &r)
{
    db::Connection &c = m.conexao();
    const QString t13 = m.tabContas("DadosAdicionaisUsuario13");
    for (const db::Row &x : r) {
        // The connection comes from the residue row itself, not from the request.
        const qint32 cod = qint32(x.integer("Cod_Ligacao"));
        const db::Binds k{cod, numOS, anoOS};
        const QString onde = " WHERE cod_ligacao = ? AND num_os = ? AND ano_os = ?";
        const db::Rows l = c.query("SELECT leitura, data_leitura FROM " + m.tabContas("leitura_e_outros") +
                                       " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = 1 LIMIT 1",
                                   {cod, m.vData_Ref.trimmed()});
        qint64 leituraAnt = x.integer("LeituraAnt");
        const qint64 troca = x.integer("LeituraTroca");
        bool apaga = false;
        // Without a reading line for the month, the row is kept and marked with its previous
        // reading unchanged.
        if (!l.isEmpty()) {
            const qint64 leitura = l.front().integer("leitura");
            const QDateTime quando = l.front().dateTime("data_leitura");
            if (quando < terminoOS) {
                // A reading taken before the order ended is newer than the one noted, unless it is
                // zero. With LeituraAnt 100, LeituraTroca 120 and a month's reading of 110, the
                // row is updated to 110; a reading of 120 equals the exchange reading and the row
                // is deleted.
                if (leitura != 0 && leitura != leituraAnt)
                    leituraAnt = leitura;
                apaga = leituraAnt == troca;
            } else {
                // A reading taken at or after the order's end deletes the row only if it equals
                // the exchange reading and is of the same day.
                apaga = leitura == troca && quando.date() == terminoOS.date();
            }
        }
        if (apaga)
            c.write("DELETE FROM " + t13 + onde, k);
        else
            c.write("UPDATE " + t13 + " SET LeituraAnt = ?, Situacao = 'C'" + onde, db::Binds{leituraAnt} + k);
    }
}

bool LocalizaCodTipoLigacao(MotorTransf &m, qint32 numOS, qint32 anoOS)
{
    db::Connection &c = m.conexao();
    const QString tOS = m.tabReq("OS");
    // A number issued twice: the request's own order alone.
    const QString daOS = " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?";
    const db::Binds chave{numOS, anoOS, numReq(m), refReq(m)};
    const db::Rows o = c.query("SELECT natureza, observacao FROM " + tOS + daOS, chave);
    if (o.isEmpty())
        return false;
    const QString obs = o.front().text("observacao").trimmed();
    // The mark at the end of the observation says that the order's type is still to be looked up;
    // without it there is nothing to do.
    if (obs.right(3) != "[&]")
        return false;
    // Removes the mark and the blanks before it, so "TROCA [&]" becomes "TROCA" and the order is
    // not taken up again.
    auto tiraMarca = [&] {
        c.write("UPDATE " + tOS + " SET observacao = ?" + daOS, db::Binds{obs.left(obs.size() - 3).trimmed()} + chave);
    };
    const db::Rows tipo = c.query("SELECT cod_tipo_ligacao FROM " + m.tabReq("Tipo_ligacao") +
                                      " WHERE Situacao = 'A' AND Tipo <> '2' AND TRIM(descricao) = ? "
                                      "ORDER BY cod_tipo_ligacao LIMIT 1",
                                  {o.front().text("natureza").trimmed()});
    // No active type bears the order's natureza: the mark goes, as looking again would find the
    // same.
    if (tipo.isEmpty()) {
        tiraMarca();
        return false;
    }
    const qint64 codTipo = tipo.front().integer("cod_tipo_ligacao");
    // With no budget line of that type the mark stays, so a later call looks again.
    if (c.query("SELECT 1 FROM " + m.tabReq("Orcamento") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND cod_tipo_ligacao = ? LIMIT 1",
                {numReq(m), refReq(m), codTipo})
            .isEmpty())
        return false;
    if (!m.vCodTiposLigacao.isEmpty())
        m.vCodTiposLigacao += ", ";
    // Builds a list such as "3, 7", which Atualiza_CC_LeituraeOutros splits at the commas to
    // choose the budget lines.
    m.vCodTiposLigacao += QString::number(codTipo);
    tiraMarca();
    return true;
}

// ------------------------------------------------- budget lines on the bills

QString CondicaoLinhaCobrada(qint32 num, const QString &dataRef, qint32 numOS, qint32 anoOS)
{
    // The text is a stored key: for request 12 of 202403 and order 5 of 2024 it reads
    // NUM_REQUERIMENTO = 12 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 5 AND ANO_OS = 2024.
    // LeCondicaoLinhaCobrada and LeituraMarcasCobradas expect exactly this form; if it changed
    // alone, charged lines would not be recognised and would be charged again.
    return ("num_requerimento = " + QString::number(num) + " AND data_ref_requerimento = *" + dataRef.trimmed() +
            "* AND num_os = " + QString::number(numOS) + " AND ano_os = " + QString::number(anoOS))
        .toUpper();
}

std::optional<LinhaCobrada> LeCondicaoLinhaCobrada(const QString &texto)
{
    // Accepts asterisks or apostrophes round the month. The pattern covers the whole text, so a
    // mark with anything added gives no key.
    static const QRegularExpression re(
        "^NUM_REQUERIMENTO = (\\d+) AND DATA_REF_REQUERIMENTO = [*'](\\d{6})[*'] AND NUM_OS = (\\d+) AND ANO_OS = "
        "(\\d+)$",
        QRegularExpression::CaseInsensitiveOption);
    const auto mt = re.match(texto.trimmed());
    if (!mt.hasMatch())
        return std::nullopt;
    return LinhaCobrada{mt.captured(1).toInt(), mt.captured(2), mt.captured(3).toInt(), mt.captured(4).toInt()};
}

Leitura LeituraDivergenciasTransf(const QString &requerimento, const QString &tipos)
{
    // Selects requests marked as sent that have no connection, in state 5 and of a type of kind 1.
    // The table names go into the statement as given, so the caller passes them complete.
    return {"SELECT r.Num_requerimento, r.Data_ref_requerimento, r.dv_requerimento FROM " + requerimento +
                " r INNER JOIN " + tipos +
                " t ON r.tipo_requerimento = t.cod_requerimento WHERE r.Cod_ligacao = 0 AND "
                "r.ArqGeradoContasConsumo = 'S' AND r.Situacao = 5 AND t.tipo = 1 "
                "ORDER BY r.Data_ref_requerimento, r.Num_requerimento",
            {}};
}

Leitura LeituraMarcasCobradas(const db::Dialect &d, const QString &tabela, qint32 num, const QString &dataRef,
                              const QDateTime &desde)
{
    // As the index auditoria_marca_cobrada holds it: the text's start, in
    // capitals where LIKE ignores case, compared as bytes; a key longer than
    // that start is told apart by the LIKE.
    constexpr int kInicio = 80;
    const QString inicio = QString("SUBSTR(LTRIM(AltCad_Novo), 1, %1)").arg(kInicio);
    const QString e = d.binaryOrder(d.likeIgnoresCase() ? "UPPER(" + inicio + ")" : inicio);
    const QString chave =
        "NUM_REQUERIMENTO = " + QString::number(num) + " AND DATA_REF_REQUERIMENTO = *" + dataRef + "*";
    const QString de = d.likeIgnoresCase() ? chave.left(kInicio).toUpper() : chave.left(kInicio);
    QString ate = de;
    // Makes a half-open range of all texts that begin with the key. For request 12 of 202403 the
    // key is 58 characters, within the 80, and ends in "*"; the upper bound is the same text
    // ending in "+", the next character.
    ate.back() = QChar(ate.back().unicode() + 1);
    Leitura l{"SELECT AltCad_Novo FROM " + tabela + " WHERE Operacao = 440 AND " + e + " >= ? AND " + e +
                  " < ? AND LTRIM(AltCad_Novo) LIKE ?",
              {de, ate, chave + "%"}};
    // The date bound is optional: an invalid moment reads the marks of all time.
    if (desde.isValid()) {
        l.sql += " AND Data_operacao >= ?";
        l.binds << desde;
    }
    return l;
}

namespace {

// A line stops the charges: listed on the transfer screen, a box otherwise;
// the request fails in every run kind, so nothing of it is kept.
void falhaServicoCad(MotorTransf &m, const QString &texto)
{
    if (m.inicio().vOrigemForm == 0) {
        m.vDescrProblema = texto;
        m.Gravar_ArrayTemp();
    } else {
        caixa::Beep();
        m.aviso(texto + " Verifique...!", caixa::Critico, kTituloCad);
    }
    // Atualiza_CC_LeituraeOutros returns nothing, so this flag is how its caller learns that the
    // charges stopped.
    m.vErroTransf = true;
}

// The start of the request's year: "202403" gives 1 January 2024. It bounds the search for marks.
QDateTime inicioAnoCad(const QString &dataRef) { return QDate(dataRef.left(4).toInt(), 1, 1).startOfDay(); }

} // namespace

void Atualiza_CC_LeituraeOutros(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const qint32 num = numReq(m);
    const QString ref = refReq(m);
    const qint32 cod = ligacaoReq(m);
    const int parcelas = int(m.rsRequerimento.integer("parcelas"));
    const int tipoCobranca = int(m.rsRequerimento.integer("Tipo_Cobranca"));
    // With charge type 1 and several instalments the first is not written here: 3 instalments
    // leave 2 to charge, while the other types charge all 3.
    m.vParcelasCobrar = parcelas > 1 && tipoCobranca == 1 ? parcelas - 1 : parcelas;
    const int n = m.vParcelasCobrar;
    const QString tAud = m.tabContas("auditoria");

    // Lines already charged: the marks are read back into keys, and the
    // request's lines read with them are left out by those keys.
    const Leitura leMarcas = LeituraMarcasCobradas(c.dialect(), tAud, num, ref, inicioAnoCad(ref));
    QString sql = "SELECT o.* FROM " + m.tabReq("Orcamento") + " o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ?";
    db::Binds b{num, ref};
    // When orders are split by kind, only the budget lines of the types gathered by
    // LocalizaCodTipoLigacao are charged.
    if (m.vOS_Divide_Natureza.trimmed() == "X" && !m.vParamControle016 && !m.vCodTiposLigacao.trimmed().isEmpty()) {
        QStringList marcasTipo;
        for (const QString &t : m.vCodTiposLigacao.split(',', Qt::SkipEmptyParts)) {
            marcasTipo << "?";
            b << t.trimmed().toInt();
        }
        sql += " AND o.cod_tipo_ligacao IN (" + marcasTipo.join(", ") + ")";
    }
    // A line without an order passes. One with an order passes only if that order belongs to this
    // request, is no budget visit or inspection and is not in state 4; when no such order is found
    // the inner select is null and the line drops out.
    sql += " AND (CASE WHEN o.num_os > 0 THEN (SELECT CASE WHEN os.situacao = '4' THEN 'I' ELSE 'D' END FROM " +
           m.tabReq("os") +
           " os WHERE o.num_os = os.num_os AND o.ano_os = os.ano_os AND o.num_requerimento = os.num_requerimento AND "
           "o.data_ref_requerimento = os.data_ref_requerimento AND SUBSTR(os.natureza, 1, 10) <> ? "
           "AND SUBSTR(os.natureza, 1, 8) <> 'VISTORIA' LIMIT 1) ELSE 'D' END) = 'D'"
           " ORDER BY o.ano_os, o.num_os, o.origem, o.cod_servico_e_outros";
    // Bound last because its placeholder stands after those of the types.
    b << QString::fromUtf8("ORÇAMENTO:");
    const std::vector<db::Rows> lidas = m.leituras({leMarcas, {sql, b}});
    QSet<std::pair<qint64, qint64>> fora;
    // The marks a line's own condition is looked for in: those that start
    // with the request's key, as the marks written here do, and those
    // written below.
    QStringList textosMarcas;
    const Qt::CaseSensitivity semCaixa = c.dialect().likeIgnoresCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const db::Row &r : lidas[0]) {
        textosMarcas << r.text("AltCad_Novo");
        const auto l = LeCondicaoLinhaCobrada(r.text("AltCad_Novo"));
        // The key is compared again in full, so only marks of this very request exclude lines.
        if (l && l->num == num && l->dataRef == ref)
            fora.insert({l->numOS, l->anoOS});
    }
    db::Rows linhas;
    for (const db::Row &l : lidas[1])
        if (!fora.contains({l.integer("num_os"), l.integer("ano_os")}))
            linhas << l;
    if (linhas.isEmpty())
        return;

    const QString primeiroMes = Busca_MesReferencia(c, m.controle(), QString(), cod, false).trimmed();
    const QString emiteConta = m.rsTipoRequerimento.text("emite_Conta").trimmed().toUpper();
    const db::Dinheiro desconto = db::Dinheiro::deVariant(m.rsRequerimento.value("desconto"));
    db::Dinheiro diferenca;
    QList<int> servicos;
    for (const db::Row &l : linhas) {
        const qint32 nOS = qint32(l.integer("num_os"));
        const qint32 aOS = qint32(l.integer("ano_os"));
        const db::Dinheiro vp = db::Dinheiro::deVariant(l.value("valor_parcelado"));
        const db::Dinheiro vpp = db::Dinheiro::deVariant(l.value("Valor_PrimeiraParc"));
        db::Dinheiro primeira, parcela;
        bool somaDiferenca = false;
        // A line of origin 0 depends on its order being done; the others depend on how the request
        // is charged. A line skipped here gets no mark, so a later run can still charge it.
        if (l.integer("origem") == 0) {
            const db::Rows o = c.query("SELECT natureza, situacao FROM " + m.tabReq("OS") +
                                           " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                                           "data_ref_requerimento = ?",
                                       {nOS, aOS, num, ref});
            if (o.isEmpty() || o.front().text("natureza").left(10) == QString::fromUtf8("ORÇAMENTO:") ||
                !QStringList{"1", "3"}.contains(o.front().text("situacao").trimmed()))
                continue;
            primeira = parcela = vp;
            somaDiferenca = n >= 2;
        } else {
            const bool cobra = (tipoCobranca == 1 && parcelas > 1 && emiteConta != "B" && emiteConta != "X") ||
                               tipoCobranca == 3;
            if (!cobra)
                continue;
            primeira = parcela = vp;
            somaDiferenca = n > 1;
            // Only these lines may have a first instalment of a different amount; zero means it
            // equals the rest.
            if (!vpp.zero())
                primeira = vpp;
        }
        if (somaDiferenca) {
            db::Dinheiro v = db::Dinheiro::deVariant(l.value("valor"));
            // The discount is a percentage. Both amounts are whole numbers of ten-thousandths, so
            // the product is divided by 100 for the percentage and by 10,000 for the scale: 200.00
            // at 10 gives 2,000,000 times 100,000 over 1,000,000, which is 200,000 or 20.00, and
            // leaves 180.00.
            if (desconto > db::Dinheiro())
                v = v - db::Dinheiro::deDecimos4(v.decimos4() * desconto.decimos4()).dividido(1000000);
            std::optional<std::pair<db::Dinheiro, db::Dinheiro>> conta;
            // Compares what the instalments add up to with what should be charged. For type 3, a
            // value of 100.00 in 3 instalments of 33.33 gives 99.99 against 100.00, a difference
            // of -0.01. For types 1 and 2 the first instalment is taken off the value.
            if (tipoCobranca == 1 || tipoCobranca == 2)
                conta = {vp * n, v - vpp};
            else if (tipoCobranca == 3)
                conta = {vp == vpp ? vp * n : vp * (n - 1) + vpp, v};
            if (conta && conta->first != conta->second)
                diferenca += conta->first - conta->second;
        }
        if (primeira.zero() && parcela.zero())
            continue;

        // The mark goes with the line's rows: undone with them, never lost.
        const QString condicao = CondicaoLinhaCobrada(num, ref, nOS, aOS);
        // Several budget lines of one order share a condition, so only the first of them writes
        // the mark. The lines to leave out were settled before the loop, hence the others are
        // still charged.
        const bool marcada = std::any_of(textosMarcas.cbegin(), textosMarcas.cend(), [&](const QString &t) {
            return t.contains(condicao, semCaixa);
        });
        if (!marcada) {
            // Follows the date bound of the read: a mark dated before the request's year would not
            // be read back, so it is not remembered either.
            if (QDateTime::currentDateTime() >= inicioAnoCad(ref))
                textosMarcas << condicao;
            Grava_AuditoriaEm(c, "0", "440", "", "", condicao, agoraCad(), "", "0", "N", operadorCad(),
                              QCoreApplication::applicationName(), kJanelaCad);
        }

        int servico = 0;
        // The first code that is set wins: the one from the orders, then the connection type's,
        // then the general one. Only without any is the budget line's own service looked up.
        for (int v : {m.vCod_ServicoCCAux, m.vCod_ServicoCCTipoLigacao, m.vCod_ServicoCC})
            if (v >= 1) {
                servico = v;
                break;
            }
        if (servico == 0) {
            const qint64 codServ = l.integer("cod_servico_e_outros");
            const db::Rows &s = m.parametroDaExecucao("SELECT cod_servico, nome_servico, cod_servicoCC FROM " +
                                                          m.tabReq("Servico") + " WHERE cod_servico = ?",
                                                      {codServ});
            if (s.isEmpty()) {
                falhaServicoCad(m, QString::fromUtf8("Serviço ") + QString("%1").arg(codServ, 3, 10, QChar('0')) +
                                       QString::fromUtf8(" não encontrado."));
                return;
            }
            servico = int(s.front().integer("cod_servicoCC"));
            if (servico == 0) {
                falhaServicoCad(m, QString::fromUtf8("O serviço '") + s.front().text("nome_servico").trimmed() +
                                       "' (" + QString("%1").arg(s.front().integer("cod_servico"), 4, 10, QChar('0')) +
                                       QString::fromUtf8(") não possui serviço relacionado ao Ruvado v Eroriza."));
                return;
            }
        }
        // Kept without repeats for the rounding correction at the end, which searches these
        // services.
        if (!servicos.contains(servico) && servicos.size() < 1000)
            servicos << servico;
        QStringList meses;
        for (int k = 1; k <= n; ++k)
            meses << (k > 1 ? MesSeguinte(meses.last(), 40) : primeiroMes);
        // The line's months are rows apart: their current lines read at
        // once (one month twice would see its own first write: read in turn).
        std::vector<db::Rows> atuais;
        if (!meses.isEmpty() && QSet<QString>(meses.cbegin(), meses.cend()).size() == meses.size()) {
            std::vector<Leitura> l;
            for (const QString &mes : meses)
                l.push_back(leituraLinhaOutros(m, cod, mes, servico));
            atuais = m.leituras(l);
        }
        for (int k = 1; k <= n; ++k) {
            const QString &mes = meses.at(k - 1);
            // The first month may differ only when the first instalment is charged here. For type
            // 3 with 40.00 first and 30.00 after, three months get 40.00, 30.00 and 30.00; for
            // type 1 with several instalments each month gets the regular amount.
            const db::Dinheiro valor = (parcelas > 1 && tipoCobranca == 1) || k > 1 ? parcela : primeira;
            // Gives "1/3", "2/3" and "3/3" for three months, and the last of these is how the
            // correction below finds the final instalment. A single charge has a blank.
            const QString complemento = n > 1 ? QString::number(k) + "/" + QString::number(n) : QString(" ");
            if (atuais.empty())
                somaLeituraOutros(m, cod, mes, servico, valor, complemento);
            else
                somaLeituraOutros(m, cod, mes, servico, valor, complemento, atuais.at(size_t(k - 1)));
        }
    }

    // The difference of all lines is settled once, after the loop, when the final instalments have
    // been written.
    if (diferenca.zero() || servicos.isEmpty())
        return;
    QStringList marcasServ;
    // The binds follow the statement: connection, the complement of the final instalment such as
    // "3/3", then the services.
    db::Binds bs{cod, QString::number(n) + "/" + QString::number(n)};
    for (int s : servicos) {
        marcasServ << "?";
        bs << s;
    }
    const QString tLO = m.tabContas("Leitura_e_Outros");
    const db::Rows ultimas = c.query("SELECT cod_servico, data_ref, valor FROM " + tLO +
                                         " WHERE cod_ligacao = ? AND complemento = ? AND cod_servico IN (" +
                                         marcasServ.join(", ") + ") ORDER BY data_ref DESC, cod_servico",
                                     bs);
    for (const db::Row &r : ultimas) {
        const db::Dinheiro v = db::Dinheiro::deVariant(r.value("valor"));
        // A line that the deduction would bring to zero or below is passed over for the next. A
        // negative difference adds to the line, so the first one always serves.
        if (diferenca > db::Dinheiro() && v <= diferenca)
            continue;
        // The whole difference goes to one line: -0.01 turns 33.33 into 33.34. The loop ends here,
        // or each further line would be corrected again.
        c.write("UPDATE " + tLO + " SET valor = ? WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?",
               {(v - diferenca).paraBanco(), cod, r.text("data_ref"), r.integer("cod_servico")});
        break;
    }
}

} // namespace rq::transf
