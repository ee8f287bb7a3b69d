/*
 * Turns a request number as shown into its key and supplies the texts that surround the request.
 * ChaveDoNumero and NumeroTela convert between the two forms. LeEstadoConsulta condenses slips,
 * supervision steps and collector files into a suffix and a note, which TextoSituacao then joins
 * to the state's name, so it runs first and with the same state. The other functions format dates
 * and durations, find the requester's address, read the control row and record the lookup. They
 * keep no data between calls; the audit alone takes the operator from the application's shared
 * state.
 */
#include "consult/consulta_requerimento.h"
#include "consult/consulta_dados.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace rq::consulta {

// Month and year swap places to form the yyyymm key. The check digit has to be present but is not
// part of the key, and blanks around the number are ignored.
std::optional<ChaveConsulta> ChaveDoNumero(const QString &numeroTela)
{
    static const QRegularExpression forma(R"(^(\d{6})\.(\d{2})(\d{4})-\d$)");
    const auto m = forma.match(numeroTela.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return ChaveConsulta{m.captured(1).toInt(), m.captured(3) + m.captured(2)};
}

QString NumeroTela(qint32 num, const QString &dataRef, int dv)
{
    // Trimmed first, because padding at the end would otherwise be taken for the month.
    const QString r = dataRef.trimmed();
    return zeros(num, 6) + "." + r.right(2) + r.left(4) + "-" + QString::number(dv);
}

QString TextoDataRequerimento(const QDateTime &data)
{
    if (!data.isValid())
        return QString();
    // A stored time of exactly midnight cannot be told from a date without a time, so it shows as
    // the date alone.
    return data.time() == QTime(0, 0) ? data.toString("dd/MM/yyyy") : data.toString("dd/MM/yyyy hh:mm:ss");
}

QString TextoDataCadContas(const QDateTime &data)
{
    return data.isValid() && data > kDataZeroServidor ? data.toString("dd/MM/yyyy") : QString();
}

bool MostraAgendamento(const QDateTime &agendamento, const QDate &hoje)
{
    return agendamento.isValid() && agendamento.date() > hoje;
}

QString TextoTempoExecucao(const QString &tempo)
{
    // The count is characters 2 to 4, and toInt drops its leading zeros. A first letter other than
    // "D" reads as hours; "001" takes the singular.
    const QString conta = tempo.mid(1, 3);
    if (conta == "000" || !soDigitos(conta))
        return "-";
    const bool dias = tempo.startsWith('D');
    const QString unidade = conta == "001" ? (dias ? " dia" : " hora") : (dias ? " dias" : " horas");
    return QString::number(conta.toInt()) + unidade;
}

bool TemDadosAdicionais(const QString &tipoOS)
{
    const QString t = tipoOS.trimmed();
    if (t == "00")
        return false;
    // Steps by whole pairs, so "0513" matches but "2130" does not, although "13" stands across its
    // two codes. An odd last character is ignored.
    for (int i = 0; i + 2 <= t.size(); i += 2)
        if (t.mid(i, 2) == "13")
            return true;
    return false;
}

EstadoConsulta LeEstadoConsulta(db::Connection &req, qint32 num, const QString &dataRef, int situacao)
{
    EstadoConsulta e;
    const QString ref = dataRef.trimmed();
    const QString espelho = TabelaRequerimento(req, "Espelho_Conta");
    const int abertas = req.scalar("SELECT COUNT(*) FROM " + espelho +
                                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0 "
                                       "AND situacao = '0'",
                                   {num, ref}, 0)
                            .toInt();
    // A single open slip is mentioned only from state 3 on; two or more are mentioned in every
    // state that shows the suffix.
    if (abertas == 1)
        e.sufixo = situacao < 3 ? QString() : QStringLiteral(" (POSSUI PARCELA)");
    else if (abertas > 1)
        e.sufixo = QStringLiteral(" (POSSUI PARCELAS)");
    // Has to follow the count: one slip in situation 'Z' replaces the open-slip suffix.
    if (!req.query("SELECT 1 FROM " + espelho +
                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0 AND situacao = 'Z' LIMIT 1",
                   {num, ref})
             .isEmpty())
        e.sufixo = QString::fromUtf8(" (INSCRITO DÍV. ATIVA)");
    const QString os = TabelaRequerimento(req, "OS");
    if (!req.query("SELECT 1 FROM " + TabelaRequerimento(req, "OS_SUPERVISAO") + " s INNER JOIN " + os +
                       " o ON s.num_os = o.num_os AND s.ano_os = o.ano_os WHERE o.num_requerimento = ? AND "
                       "o.data_ref_requerimento = ? AND s.situacao IN (0, 1) LIMIT 1",
                   {num, ref})
             .isEmpty())
        e.nota = QString::fromUtf8("AGUARDANDO SUPERVISÃO");
    const db::Dialect &d = req.dialect();
    // Compares the two date columns as integers, so padding does not keep equal values apart. A
    // blank one becomes NULL, which joins with nothing, instead of reaching the cast as an empty
    // text.
    auto numero = [&d](const QString &col) { return d.castInt("NULLIF(TRIM(" + col + "), '')"); };
    // Comes after the supervision query because a match here replaces its note.
    if (!req.query("SELECT 1 FROM " + TabelaRequerimento(req, "OS_COLETOR") + " c INNER JOIN " +
                       TabelaRequerimento(req, "OS_COLETOR_OS") + " co ON c.numarq = co.numarq AND " +
                       numero("c.dataprocarq") + " = " + numero("co.dataprocarq") + " INNER JOIN " + os +
                       " o ON co.num_os = o.num_os AND co.ano_os = o.ano_os WHERE co.situacao = 4 AND c.situacao = 0 "
                       "AND o.num_requerimento = ? AND o.data_ref_requerimento = ? LIMIT 1",
                   {num, ref})
             .isEmpty())
        e.nota = "O.S EXECUTADA (ON-LINE)";
    return e;
}

std::optional<QString> TextoSituacao(int situacao, const EstadoConsulta &e)
{
    const QString divida = QString::fromUtf8(" (INSCRITO DÍV. ATIVA)");
    switch (situacao) {
    case 0:
        return QString("APENAS REQUERIDO");
    case 1:
        // In active debt the suffix stands alone, without its leading space and without "À PAGAR".
        // The comparison needs the literal to equal the one LeEstadoConsulta sets, character for
        // character.
        return e.sufixo == divida ? divida.trimmed() : QString::fromUtf8("À PAGAR") + e.sufixo;
    case 2:
        return "PAGO" + e.sufixo;
    case 3:
        // A note takes the whole text, so a suffix is not shown beside it; the other states ignore
        // the note.
        return !e.nota.isEmpty() ? e.nota : QString::fromUtf8("O.S. EM EXECUÇÃO") + e.sufixo;
    case 4:
        return "O.S. REALIZADA" + e.sufixo;
    case 5:
        return e.sufixo.isEmpty() ? QString("ENV. AO RUVADO V ERORIZA") : "ENV. AO CC" + e.sufixo;
    case 6:
        return "REQ. FINALIZADO" + e.sufixo;
    case 7:
        return QString("REQ. CANCELADO");
    case 90:
        return QString::fromUtf8("O.S. EM ORÇAMENTO") + e.sufixo;
    case 91:
        return QString::fromUtf8("O.S. ORÇAMENTO EM EXECUÇÃO");
    case 92:
        return QString::fromUtf8("O.S. ORÇAMENTO - DEFERIDO");
    case 93:
        return QString::fromUtf8("O.S. ORÇAMENTO - INDEFERIDO");
    case 95:
        return QString::fromUtf8("O.S. VISTORIA EM EXECUÇÃO");
    case 96:
        return QString("O.S. VISTORIA - DEFERID0");
    case 97:
        return QString("O.S. VISTORIA - INDEFERIDO");
    default:
        return std::nullopt;
    }
}

QString TextoEnderecoRequerente(db::Connection &contas, const db::Row &r)
{
    // The row must carry the request's key as well as the address columns, since the free address
    // is looked up by that key when the street code is zero or less.
    const qint64 rua = r.integer("end_requerente");
    if (rua > 0)
        return EnderecoLogradouro(contas, rua, r.text("end_num_requerente"), r.text("end_compl_requerente"), false);
    return EnderecoDigitado(contas, r.integer("num_requerimento"), r.text("data_ref_requerimento"), 2);
}

ControleConsulta LeControleConsulta(db::Connection &contas)
{
    ControleConsulta c;
    const db::Rows r = contas.query("SELECT Tipo_Rota_Leit, nivel_integ_sist, OS_divide_natureza FROM " +
                                    TabelaContas(contas, "Controle") + " WHERE cod_controle = 1");
    if (r.isEmpty())
        return c;
    // A row that is found replaces all three defaults with what its columns hold.
    c.vTipoRotaLeit = r.front().text("Tipo_Rota_Leit");
    c.vNivelIntegSist = int(r.front().integer("nivel_integ_sist"));
    c.vOSDivideNatureza = r.front().text("OS_divide_natureza");
    return c;
}

void AuditaConsulta(db::Connection &contas, const QString &numeroTela, const QString &janela)
{
    // The arguments are positional texts, so their order must be kept. The operator comes from the
    // shared state, cut to ten characters, and the time is this machine's clock.
    Grava_AuditoriaEm(contas, "0", "239", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      numeroTela, "0", "N", estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                      janela);
}

} // namespace rq::consulta
