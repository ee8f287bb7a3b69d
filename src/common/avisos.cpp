/*
 * Looks up debts, notes and special conditions of a connection, and either shows them to the user
 * or hands them back as a flag, text or code. LimiteAtraso supplies the cut-off date for
 * Verifica_SituacaoLigacao, which ends by showing the notes through Exibe_NotasUsuario. The
 * functions that wrap their reads in Protecao answer "nothing found" when a read fails, while the
 * others call the database directly. All read the shared connections, and the search through
 * closing copies also opens short-lived ones of its own.
 */
#include "common/avisos.h"
#include "common/tiporequerimento.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/estado/estado.h"

namespace rq {

namespace {

const QString kTituloAvisos = "Controle de Dados";

// No parameter row: a limit before any due date, so no guide counts.
const QDateTime kAntesDeTudo{QDate(1899, 12, 30), QTime(0, 0)};

// Pads with zeros to five digits, 123 to "00123"; longer numbers keep all their digits.
QString cinco(qint64 n) { return QString("%1").arg(n, 5, 10, QChar('0')); }

} // namespace

// The day up to which an unpaid guide counts as overdue, held back from the last payment batch so
// that payments not yet loaded are not taken for debts. With a last dt_pagto of 10 May and
// SubDiasUltLoteAtualiz = 5 the limit is 5 May.
QDateTime LimiteAtraso()
{
    db::Connection &c = ConexaoContas();
    const db::Rows ctl = c.query("SELECT SubDiasUltLoteAtualiz FROM Controle WHERE cod_controle = 1");
    if (ctl.isEmpty())
        return kAntesDeTudo;
    const QDateTime ultimo = ParaDataHora(c.scalar("SELECT MAX(dt_pagto) FROM capa_lote WHERE situacao = '1'"));
    // MAX over no rows is null, so without a batch in situation 1 the limit is the start of today.
    if (!ultimo.isValid())
        return QDate::currentDate().startOfDay();
    return ultimo.addDays(-ctl.front().integer("SubDiasUltLoteAtualiz"));
}

bool Verifica_SituacaoLigacao(qint32 codLigacao, const QString &situacao)
{
    db::Connection &c = ConexaoContas();
    const QDateTime limite = LimiteAtraso();
    const qint64 totReg =
        c.scalar("SELECT COUNT(cod_ligacao) FROM Espelho_conta WHERE valor_conta > 0 AND situacao = '0' "
                 "AND cod_ligacao = ? AND dt_prorrog <= ?",
                 {codLigacao, limite}, 0)
            .toLongLong();
    // A non-blank RG, CPF or CNPJ shared with the connection links two connections.
    auto mesmoDoc = [](const char *doc) {
        // Both sides are trimmed, and the test for a non-blank value keeps connections without a
        // document from all matching each other. Each use adds one placeholder, hence the three
        // extra codLigacao values at the end of the bind list below.
        return QString("(TRIM(u.%1) <> '' AND TRIM(u.%1) IN (SELECT TRIM(%1) FROM usuario WHERE cod_ligacao = ?))")
            .arg(doc);
    };
    // Counts the overdue bills of other connections only, under the same limit as the connection's
    // own.
    const qint64 totMesmoDoc =
        c.scalar("SELECT COUNT(e.cod_ligacao) FROM Espelho_conta e, usuario u WHERE e.cod_ligacao = u.cod_ligacao "
                 "AND e.valor_conta > 0 AND e.situacao = '0' AND e.cod_ligacao <> ? AND e.dt_prorrog <= ? AND (" +
                     mesmoDoc("doc_rg") + " OR " + mesmoDoc("doc_cic") + " OR " + mesmoDoc("doc_cnpj") + ")",
                 {codLigacao, limite, codLigacao, codLigacao, codLigacao}, 0)
            .toLongLong();
    const qint64 totDA =
        c.scalar("SELECT COUNT(cod_ligacao) FROM DA_DividaAtiva WHERE cod_ligacao = ? "
                 "AND situacao IN ('020', '030', '040', '050', '060')",
                 {codLigacao}, 0)
            .toLongLong();

    // Any other letter leaves estado empty, and the question then speaks of debts alone.
    const QString sit = situacao.trimmed();
    QString estado;
    if (sit == "D")
        estado = "Cortado por FPG";
    else if (sit == "P")
        estado = QString::fromUtf8("Desligado à Pedido");
    else if (sit == "C")
        estado = "Cancelado";

    QString pergunta;
    if (totReg == 0 && totMesmoDoc == 0 && totDA == 0) {
        if (!estado.isEmpty())
            pergunta = QString::fromUtf8("Atenção...! Este usuário está ") + estado + ". Deseja Prosseguir ?";
    } else {
        // The joining word depends on whether overdue bills come first: with totReg = 2 and totDA
        // = 1 the text reads "possui contas em atraso e em Dív. Ativa", with totReg = 0 the "e"
        // drops out.
        const QString textoDA =
            totDA == 0 ? QString() : (totReg == 0 ? QString::fromUtf8(" em Dív. Ativa") : QString::fromUtf8(" e em Dív. Ativa"));
        const QString textoMesmoDoc =
            totMesmoDoc >= 1 ? QString::fromUtf8(" (possui débito em outras ligações com o mesmo CPF/RG/CNPJ)") : QString();
        QString lider, doc;
        if (!estado.isEmpty()) {
            lider = QString::fromUtf8("Atenção...! Este usuário está ") + estado + " e possui contas em atraso";
            // For a connection with a status, the same-document note is added only if it has
            // overdue bills of its own; without a status it is added whenever such debts exist.
            doc = totReg > 0 ? textoMesmoDoc : QString();
        } else {
            lider = QString::fromUtf8("Atenção...! Este usuário possui contas em atraso");
            doc = textoMesmoDoc;
        }
        pergunta = lider + textoDA + doc + ". Deseja Prosseguir ?";
    }

    bool segue = true;
    // Only an explicit No stops the caller. With nothing to warn about, no question is asked and
    // the result stays true.
    if (!pergunta.isEmpty())
        segue = caixa::MsgBox(pergunta, caixa::SimNaoPadraoNao, kTituloAvisos) != caixa::No;
    // The notes are shown whatever the answer.
    Exibe_NotasUsuario(codLigacao, "Requerimentos");
    return segue;
}

void Exibe_NotasUsuario(qint32 codLigacao, const QString &tela)
{
    db::Connection &c = ConexaoContas();
    // A note is shown if its Telas text contains the screen name in any case, and it has not
    // expired. A null date or one up to kDataZeroServidor means no expiry, and a note valid until
    // today is still shown. The binds follow the order of the placeholders: connection, pattern,
    // zero date, today.
    const db::Rows notas =
        c.query("SELECT nta.assunto, ntu.Descricao FROM Notas_Usuario ntu INNER JOIN Notas_Assunto nta "
                "ON ntu.cod_assunto = nta.cod_assunto WHERE ntu.Cod_ligacao = ? AND " +
                    c.dialect().ciLike("ntu.Telas", "?") +
                    " AND (ntu.DtValidade_Nota IS NULL OR ntu.DtValidade_Nota <= ? OR ? <= ntu.DtValidade_Nota) "
                    "ORDER BY ntu.Cod_Historico",
                {codLigacao, "%" + db::escapeLike(tela) + "%", kDataZeroServidor, QDate::currentDate().startOfDay()});
    QStringList linhas;
    for (const db::Row &r : notas)
        linhas << "* (" + r.text("assunto").trimmed() + ") - " + r.text("Descricao");
    if (!linhas.isEmpty())
        caixa::MsgBox(linhas.join("\r\n"), caixa::Informacao, kTituloAvisos);
}

// The result tells whether the connection is such a registration, whatever modo is; modo only
// chooses the message. With 0 the user is told when it is one, with 1 when it is not, and other
// values stay silent. A caller using 0 must therefore stop on true, and one using 1 on false.
bool Verifica_TitulacaoDebitos(qint32 codLigacao, int modo)
{
    const bool titulacao =
        ConexaoContas().scalar("SELECT 1 FROM DadosAdicionaisUsuario14 WHERE cod_ligacao = ? LIMIT 1", {codLigacao}).isValid();
    if (!titulacao && modo == 1)
        caixa::MsgBox(QString::fromUtf8("Essa ligação não é um cadastro de TITULAÇÃO DE DÉBITOS!"), caixa::Informacao,
                      "Controle de dados");
    if (titulacao && modo == 0)
        caixa::MsgBox(QString::fromUtf8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!\rNão será possível "
                                        "realizar essa operação."),
                      caixa::Informacao, "Controle de dados");
    return titulacao;
}

bool Verifica_DebitosCPF(qint32, const QString &cpf)
{
    // A blank CPF would match the connections registered without one.
    if (cpf.trimmed().isEmpty())
        return false;
    // The comparison is strict, so a guide due today is not yet a debt here, whereas
    // Verifica_DebitosAnteriores counts it.
    const QDateTime hoje = QDate::currentDate().startOfDay();
    // Every connection with this CPF that has bills at all, and an open
    // guide (bill or active-debt guide) due before today.
    return ConexaoContas()
        .scalar("SELECT 1 FROM usuario us WHERE RTRIM(us.doc_cic) = RTRIM(?) AND us.cod_ligacao > 0 "
                "AND EXISTS (SELECT 1 FROM espelho_conta x WHERE x.cod_ligacao = us.cod_ligacao) "
                "AND (EXISTS (SELECT 1 FROM espelho_conta e WHERE e.situacao = '0' AND e.cod_ligacao = us.cod_ligacao "
                "AND e.dt_prorrog < ?) "
                "OR EXISTS (SELECT 1 FROM da_espelho_conta d WHERE d.situacao = '0' AND d.cod_ligacao = us.cod_ligacao "
                "AND d.dt_venc < ?)) LIMIT 1",
                {cpf, hoje, hoje})
        .isValid();
}

QString Verifica_DebitosAnteriores(int tipoRequerimento, qint32 codLigacao)
{
    Protecao p;
    db::Rows tipo;
    if (!p([&] {
            tipo = ConexaoRequerimento().query("SELECT tipo_os FROM Tipo_requerimento WHERE cod_requerimento = ?",
                                               {tipoRequerimento});
        }))
        return {};
    if (tipo.isEmpty())
        return {};
    // Only request types whose tipo_os includes section "14" report earlier debts; for the rest
    // the result is empty and the bills are not read.
    const bool temDebitos = tiporeq::leTipoOS(tipo.front().text("tipo_os")).secoes.contains("14");
    if (!temDebitos || codLigacao < 1)
        return {};

    const QDateTime hoje = QDate::currentDate().startOfDay();
    QDateTime data;
    db::Rows r;
    if (!p([&] {
            r = ConexaoContas().query("SELECT dt_prorrog FROM ESPELHO_CONTA WHERE situacao = '0' AND cod_ligacao = ? "
                                      "AND dt_prorrog <= ? ORDER BY dt_prorrog ASC NULLS FIRST LIMIT 1",
                                      {codLigacao, hoje});
        }))
        return {};
    bool achou = !r.isEmpty();
    if (achou)
        data = r.front().dateTime("dt_prorrog");
    if (!p([&] {
            r = ConexaoContas().query("SELECT dt_venc FROM DA_ESPELHO_CONTA WHERE situacao = '0' AND cod_ligacao = ? "
                                      "AND dt_venc <= ? ORDER BY dt_venc ASC NULLS FIRST LIMIT 1",
                                      {codLigacao, hoje});
        }))
        return {};
    if (!r.isEmpty()) {
        const QDateTime venc = r.front().dateTime("dt_venc");
        // Keeps the earlier of the two oldest dates: a bill due 10/03/2024 and an active-debt
        // guide due 05/02/2024 give 05/02/2024. The test of achou comes first because data holds
        // no date when no bill was found.
        if (!achou || venc < data)
            data = venc;
        achou = true;
    }
    if (!achou)
        return {};
    return QString::fromUtf8("* Possui débito a partir de ") + data.toString("dd/MM/yyyy");
}

// Looks for a guide in situation Z in the database of each enrolment month. With lado 1 it
// searches the requests side by request number and reference, otherwise the accounts side by guide
// number and reference. It stops at the first hit, and a failed read ends the whole search with
// false.
bool Verifica_InscricaoDividaAtiva(int lado, bool pula, qint32 numero, const QString &referencia)
{
    if (pula)
        return false;
    Protecao p;
    QString mesAtual;
    bool semFechamento = false;
    db::Rows meses;
    if (!p([&] {
            db::Connection &c = ConexaoContas();
            const QString fech = c.scalar("SELECT Data_ult_fech FROM controle WHERE cod_controle = 1").toString();
            // No month closed yet: no closing copy exists, every month is live.
            semFechamento = fech.trimmed().isEmpty();
            mesAtual = semFechamento ? QString() : MesSeguinte(fech, 35);
            meses = c.query("SELECT DISTINCT Inscr_data_proc FROM da_dividaativa");
        }))
        return false;
    const Estado &e = estado();
    QStringList vistos;
    for (const db::Row &m : meses) {
        const QString mes = m.text("Inscr_data_proc").trimmed();
        if (mes.isEmpty())
            continue;
        QString banco;
        // The open month lives in the current databases and closed months in copies named after
        // them: 202403 gives "req032024" for lado 1 and "cc032024" otherwise.
        if (semFechamento || mes == mesAtual)
            banco = lado == 1 ? e.NomePadrao_Requerimento : e.NomePadrao_Contas;
        else
            banco = (lado == 1 ? "req" : "cc") + mes.right(2) + mes.left(4);
        // Several months can lead to the same database, as all do before the first closing, so
        // each is opened only once.
        if (vistos.contains(banco, Qt::CaseInsensitive))
            continue;
        vistos << banco;
        bool achou = false;
        if (!p([&] {
                achou = false;
                // A closing copy that is missing, or not a copy of ours, is skipped.
                if (!ConexaoContas().databaseExists(banco))
                    return;
                // Local to the lambda, so each copy's connection ends before the next month is
                // tried.
                db::Connection copia(e.parametrosBanco, banco, {});
                copia.open();
                if (!copia.tableExists("espelho_conta"))
                    return;
                if (lado == 1) {
                    achou = copia.scalar("SELECT 1 FROM espelho_conta WHERE num_requerimento = ? AND "
                                         "data_ref_requerimento = ? AND valor > 0 AND situacao = 'Z' LIMIT 1",
                                         {numero, referencia})
                                .isValid();
                } else {
                    const db::Rows g = copia.query("SELECT situacao FROM espelho_conta WHERE num_guia = ? AND "
                                                   "data_ref = ? LIMIT 1",
                                                   {numero, referencia});
                    achou = !g.isEmpty() && g.front().text("situacao") == "Z";
                }
            }))
            return false;
        if (achou)
            return true;
    }
    return false;
}

// Returns 0 and fills identificacao when an open contaarraste exists; on -1 identificacao is left
// as the caller passed it.
int Verifica_ContaArraste(qint32 codLigacao, QString &identificacao)
{
    db::Connection &c = ConexaoContas();
    // Only the newest record is judged, with undated ones last. If it turns out cancelled or has
    // no nome_notif, older ones are not considered.
    const db::Rows r = c.query("SELECT * FROM contaarraste WHERE cod_ligacao = ? AND tipo IN (0, 6) "
                               "AND situacao IN ('0', 'C') ORDER BY Dt_Emissao DESC NULLS LAST LIMIT 1",
                               {codLigacao});
    if (r.isEmpty())
        return -1;
    const db::Row &ca = r.front();
    if (ca.text("modificacao").contains("CANCELADO") || ca.text("nome_notif").trimmed().isEmpty())
        return -1;
    const QString dataProc = ca.text("data_proc");
    // It counts as open while at least one of its guides refers to a month whose bill is still
    // unpaid and has a value above zero.
    const bool aberta =
        c.scalar("SELECT 1 FROM contaarraste_guias WHERE cod_ligacao = ? AND data_proc = ? AND indice = ? AND tipo = ? "
                 "AND tipo_reg = 0 AND origem = 0 AND data_ref IN (SELECT data_ref FROM Espelho_Conta "
                 "WHERE situacao = '0' AND valor_conta > 0 AND cod_ligacao = ?) LIMIT 1",
                 {codLigacao, dataProc, ca.integer("Indice"), ca.integer("Tipo"), codLigacao})
            .isValid();
    if (!aberta)
        return -1;
    // Tipo 6, Indice 3, connection 4321 and data_proc 202403 give "60304321.032024".
    identificacao = QString::number(ca.integer("Tipo")) + QString("%1").arg(ca.integer("Indice"), 2, 10, QChar('0')) +
                    cinco(ca.integer("cod_ligacao")) + "." + dataProc.right(2) + dataProc.left(4);
    return 0;
}

QString Busca_ObsConta(qint32 codLigacao)
{
    // The note is read only when this control setting is "S" and the connection code is positive;
    // otherwise the result is empty.
    if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 13).trimmed() != "S" || codLigacao <= 0)
        return {};
    const db::Rows r = ConexaoContas().query("SELECT obs_conta FROM usuario WHERE cod_ligacao = ?", {codLigacao});
    if (r.isEmpty())
        return {};
    return r.front().text("obs_conta").trimmed() + ". ";
}

} // namespace rq
