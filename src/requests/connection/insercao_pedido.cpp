/*
 * Saves a new connection request and answers the checks made around that save. InserePedido draws
 * the numbers, writes the request and its order under the same number and month key, adds the row
 * of an expiring connection and, when the charge is immediate, hands over to GravaContaPedido for
 * the payment slips. All this happens between opening one transaction and its commit, and a
 * refusal is thrown as an exception. The lookups after it do not write: they warn of a repeated
 * request, address, lot or bank account, or copy the pipe data of a neighbouring house. The last
 * functions turn stored codes into display text.
 */
#include "requests/connection/insercao_pedido.h"
#include "common/limites.h"
#include "common/faltas.h"

#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estados_solicitacao.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/precos.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace rq::ligacao {

namespace {

// The message is what the operator is meant to read. Thrown inside InserePedido, it leaves the
// function before the commit is reached.
[[noreturn]] void recusaInsPl(const QString &mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

// Text that cannot be read as an amount counts as a default amount instead of being refused, so a
// blank discount box simply means no discount.
db::Dinheiro valorInsPl(const QString &texto)
{
    return requests::LeValor(texto).value_or(db::Dinheiro());
}

// A house number as the register keeps it (text): its value, none when it
// is no number.
std::optional<qint64> numeroCasaPl(const QString &texto)
{
    const QString t = texto.trimmed();
    // The numeric test has to come first: toLongLong gives 0 for text it cannot read, and "S/N"
    // would then rank as house number 0 in BuscaRedeProxima.
    if (t.isEmpty() || !fixo::Numerico(t))
        return std::nullopt;
    return t.toLongLong();
}

} // namespace

// The text is compared whole after trimming, so case, accents and the slash count. A reworded
// option in the window would stop matching, and SituacaoNova would then give 0 in place of 1.
bool CobrancaImediata(const QString &tipoCobranca)
{
    const QString t = tipoCobranca.trimmed();
    return t == u("Cobrança imediata/parcelada") || t == u("Cobrança imediata e OS parcelada");
}

// A budget wins over everything and gives 90. Otherwise 1 needs both an amount above zero and a
// type that charges at once; the rest is 0. For example "150,00" with "Cobrança
// imediata/parcelada" gives 1, the same values with orcamento set give 90, and a blank amount
// gives 0. MesmoRequerimentoEndereco holds the wording for these numbers.
int SituacaoNova(bool orcamento, const QString &tipoCobranca, const QString &valorAPagar)
{
    if (orcamento)
        return 90;
    return !valorAPagar.trimmed().isEmpty() && valorInsPl(valorAPagar) > db::Dinheiro() &&
                   CobrancaImediata(tipoCobranca)
               ? 1
               : 0;
}

// Gives n monthly due dates, the first being the date passed in. An invalid first date yields an
// empty list, which GravaContaPedido notices by comparing the size with n.
QVector<QDate> VencimentosPedido(const QDate &primeira, int n)
{
    QVector<QDate> r;
    QDate texto = primeira; // the carried date, never moved off the weekend
    for (int k = 1; k <= n && texto.isValid(); ++k) {
        if (k > 1) {
            // Adding 35 days to the first of a month lands in the following month whatever its
            // length: day 5 after a month of 31 days, day 8 after one of 28.
            const QDate mes = QDate(texto.year(), texto.month(), 1).addDays(35);
            // February counts as 28 days in leap years too. The shortened day is then carried on:
            // 31/01/2025 is followed by 28/02/2025 and 28/03/2025, not by 31/03.
            const int ultimo = mes.month() == 2 ? 28 : mes.daysInMonth();
            texto = QDate(mes.year(), mes.month(), qMin(texto.day(), ultimo));
        }
        // Only the stored copy moves to Monday. Starting from Saturday 10/05/2025, the list gets
        // 12/05 and then 10/06, because the next month is counted from the 10th and not from the
        // 12th.
        QDate guardada = texto;
        if (guardada.dayOfWeek() == Qt::Saturday)
            guardada = guardada.addDays(2);
        else if (guardada.dayOfWeek() == Qt::Sunday)
            guardada = guardada.addDays(1);
        r << guardada;
    }
    return r;
}

// Prepares the parameters of the slips and leaves the writing to GravaGuiasRequerimento. The
// request number and month must already be in d, since they are the key for reading the budget
// lines. With zero instalments it returns without writing a slip. The caller owns indiceGuia and
// guias, which are passed on by reference.
void GravaContaPedido(db::Connection &c, const DadosPedido &d, const ParametrosConta &conta, int &indiceGuia,
                      QVector<requests::GuiaRequerimento> &guias)
{
    const int parcelas = int(fixo::ValorNumerico(d.parcelas.trimmed()));
    if (parcelas <= 0)
        return;
    // One slip per instalment needs this charging type together with one of these three emiteConta
    // letters. Otherwise there is a single slip: with 3 instalments typed, n is 3 in the first
    // case and 1 in the second, while parcelasDigitadas stays 3 in both.
    const bool varias = d.tipoCobranca.trimmed() == u("Cobrança imediata/parcelada") &&
                        QStringList{"B", "X", "V"}.contains(conta.emiteConta.trimmed());
    const int n = varias ? parcelas : 1;
    const QVector<QDate> datas = VencimentosPedido(DataDigitada(Somente_Numeros(conta.vencimento)), n);
    if (datas.size() != n)
        recusaInsPl(u("Data de vencimento inválida. Verifique...!"));
    const db::Dinheiro desconto = valorInsPl(d.desconto);
    requests::ParametrosGuias p;
    p.numRequerimento = d.numRequerimento;
    p.dataRef = d.dataRefRequerimento;
    p.guias = n;
    p.parcelasDigitadas = parcelas;
    p.atualizando = conta.atualizando;
    // Slips are counted from 1 and the list from 0. This function and p.alvo hold references to
    // local variables, so p must not be kept after this call returns.
    p.vencimento = [&datas](int k) { return datas.value(k - 1); };
    // The discount is a percentage, and the result is rounded to cents line by line: 200.00 with a
    // discount of 10 becomes 180.00.
    auto liquido = [&desconto](db::Dinheiro orcado) {
        return (desconto.zero() ? orcado
                                : orcado - requests::escala(orcado, desconto, db::Dinheiro::deInteiro(100), 4))
            .arredondado(2);
    };
    // When the slips carry the whole amount they add up to the amount due
    // the window showed, worked out by the same routine from the same total:
    // its discount is taken on the total, so the cents that the lines'
    // rounding leaves over go to the last line.
    p.guiasInteiras = varias || d.tipoCobranca.trimmed() == u("Cobrança imediata e OS parcelada");
    // Net amount by service code. It stays empty unless the slips carry the whole amount, and
    // p.alvo then works out the line's net on the spot.
    QHash<qint64, db::Dinheiro> liquidos;
    if (p.guiasInteiras) {
        // The order matters: the last row receives the leftover cents, and sorting by service code
        // keeps that the same service each time the slips are written.
        const db::Rows orcados = c.query("SELECT cod_servico_e_outros, valor FROM Orcamento WHERE num_requerimento = ? "
                                         "AND data_ref_requerimento = ? AND origem = 1 ORDER BY cod_servico_e_outros",
                                         {d.numRequerimento, d.dataRefRequerimento.trimmed()});
        EntradaParcelas e;
        e.tipoCobranca = d.tipoCobranca;
        e.desconto = d.desconto;
        e.parcelas = d.parcelas;
        db::Dinheiro soma;
        for (const db::Row &r : orcados) {
            const db::Dinheiro v = db::Dinheiro::deVariant(r.value("valor"));
            e.total += v;
            liquidos.insert(r.integer("cod_servico_e_outros"), liquido(v));
            soma += liquido(v);
        }
        // Two lines of 10.04 with a 10% discount round to 9.04 each, 18.08 together, while 10% off
        // the total of 20.08 leaves 18.07. The difference of -0.01 goes to the last line, which
        // becomes 9.03. The test for rows is needed because back() on an empty list is undefined.
        if (!orcados.isEmpty())
            liquidos[orcados.back().integer("cod_servico_e_outros")] += CalculaParcelas(e).aPagar - soma;
    }
    // The instalments share the line's amount net of the discount; what is
    // paid of the service already is not charged again.
    p.alvo = [&](qint64 servico, db::Dinheiro orcado) {
        // A service with a net of 180.00 and 50.00 already paid is left with 130.00 to charge.
        return liquidos.value(servico, liquido(orcado)) - conta.pagos.value(servico);
    };
    requests::GravaGuiasRequerimento(c, p, indiceGuia, guias);
}

// The data record is taken by value because the drawn numbers are written into it before the
// fields are saved; the caller's copy keeps its old values. The caller gets the new numbers, the
// check digit, the status and the slips in the returned record, and gets an exception when the
// save is refused.
PedidoInserido InserePedido(db::Connection &c, DadosPedido d, const ContextoPedido &ctx)
{
    const QString ref = ctx.dataProc.trimmed();
    // The month must be six characters, year then month as in "202405", because it is cut by
    // position further down for the check digits and the order's year.
    if (ref.size() != 6)
        recusaInsPl(ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")));
    // Missing counters are told before anything is held.
    if (ctx.numeroCallCenter <= 0 &&
        !c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "UltNum_requerimento") + " WHERE indice = 1").isValid())
        recusaInsPl(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    if (!c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "UltNum_Pedido") + " WHERE indice = 1").isValid())
        recusaInsPl(u("Atenção...! Erro na busca do último número do pedido de ligação. Verifique...!"));
    if (ctx.emiteProtocolo &&
        !c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "UltNum_Protocolo") + " WHERE indice = 1").isValid())
        recusaInsPl(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));

    PedidoInserido r;
    r.dataRef = ref;
    db::Transaction t(c);
    // The slips' number triggers stay off for the whole save, switched once.
    ComSeqContaDesligada(c, [&] {
        // A positive call-centre number is used as it is and the request counter is not touched,
        // which is why the check above skips that counter in the same case.
        r.numero = ctx.numeroCallCenter > 0 ? ctx.numeroCallCenter
                                            : qint32(c.drawCounter(TabelaRequerimento(c, "UltNum_requerimento"),
                                                                   "Num_requerimento", "indice = 1"));
        // The guide number holds five digits of the request: refused before
        // anything is written.
        const bool cobra = !ctx.orcamento && SituacaoNova(false, d.tipoCobranca, d.valorAPagar) == 1;
        // Only requests that will get slips are held to five digits; a budget or a request with
        // nothing to charge now goes on with 100000 or more.
        if (cobra && r.numero > 99999)
            recusaInsPl(u("O número do requerimento ou da conta não cabe no número da guia. Verifique...! Processo "
                          "interrompido."));
        r.numPedido = qint32(c.drawCounter(TabelaRequerimento(c, "UltNum_Pedido"), "num_pedido", "indice = 1"));
        if (ctx.emiteProtocolo)
            r.numProtocolo = c.drawCounter(TabelaRequerimento(c, "UltNum_Protocolo"), "Num_Protocolo", "indice = 1");
        // The check digit is taken over the number in five digits followed by month and year:
        // request 123 of "202405" gives "00123052024".
        const QString mesAno = ref.right(2) + ref.left(4);
        r.dv = Calcula_DVGuia(zeros(r.numero, 5) + mesAno);
        const QString mostrado = NumeroMostrado(r.numero, ref);

        Grava_AuditoriaEm(c, "0", "11", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                          mostrado + u(": PEDIDO DE LIGAÇÃO"), "0", "N", ctx.operador.left(10), ctx.programa, ctx.janela);

        const db::Binds chave{r.numero, ref};
        // The number is unique together with its month, so the same number in another month
        // passes. A number brought from the call centre does not come from the counter, so it may
        // already be in use.
        if (c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave)
                .isValid())
            recusaInsPl(u("Número de requerimento já cadastrado. Verifique...!"));
        r.situacao = SituacaoNova(ctx.orcamento, d.tipoCobranca, d.valorAPagar);
        // The row starts with its key, check digit, operator and status, and holds none of the
        // applicant's data from d yet. The attendant is recorded in place of the operator when one
        // is given.
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, num_requerimento_orig, "
               "data_ref_requerimento_orig, Data_CadContasConsumo, id_operador, ArqGeradoContasConsumo, situacao) "
               "VALUES (?, ?, ?, 0, '0', ?, ?, 'N', ?)",
               chave + db::Binds{r.dv, kDataZeroServidor,
                                 OperadorRequerimento(ctx.atendente.isEmpty() ? ctx.operador : ctx.atendente),
                                 r.situacao});
        // From here on the number and month are read from d as well, by GravaContaPedido among
        // others, so these assignments must come before the calls that receive it. A protocol
        // number 42 is kept as "000042".
        d.numRequerimento = r.numero;
        d.dataRefRequerimento = ref;
        d.numPedido = r.numPedido;
        if (ctx.emiteProtocolo)
            d.numProtocolo = zeros(r.numProtocolo, 6);
        Atualiza_campos(c, 1, d, false);

        if (c.scalar("SELECT 1 FROM Pedido_ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave)
                .isValid())
            recusaInsPl(u("Erro na procura do requerimento. Verifique...!"));
        const int ano = ref.left(4).toInt();
        // The order has its own check digit, over six digits of its number and the year alone:
        // order 57 of 2024 uses "0000572024". The owner's address columns start as zeros and a
        // blank.
        c.exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento, num_pedido, ano_pedido, dv_pedido, "
               "End_prop, End_Num_Prop, End_Compl_prop) VALUES (?, ?, ?, ?, ?, 0, 0, ' ')",
               chave + db::Binds{r.numPedido, ano, Calcula_DVGuia(zeros(r.numPedido, 6) + ref.left(4))});
        Atualiza_campos(c, 2, d, false);

        // Temporary and provisional connections: one row per request, for the
        // first listed type that expires.
        for (const QString &linha : d.linhasTipo) {
            const LinhaTipoLigacao l = LeLinhaTipoLigacao(linha);
            if (l.ligacao == "N" || l.ligacao.trimmed().isEmpty())
                continue;
            // This query is what keeps it to one row: once a type has been inserted with status
            // 'A', the remaining types in the list find that row and are skipped.
            if (c.scalar("SELECT 1 FROM " + TabelaContas(c, "DadosAdicionaisUsuario17") +
                             " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('A', 'E')",
                         chave)
                    .isValid())
                continue;
            // A request whose connection does not exist yet has a blank code and is stored with 0.
            // Otherwise the code is the first five characters of the box.
            const qint64 lig = d.codLigacao.trimmed().isEmpty() ? 0 : fixo::ValorNumerico(d.codLigacao.left(5));
            c.exec("INSERT INTO " + TabelaContas(c, "DadosAdicionaisUsuario17") +
                       " (cod_Ligacao, num_requerimento, data_ref_requerimento, cod_tipo_ligacao, dt_cadastro, dt_termino, "
                       "situacao, ligacao) VALUES (?, ?, ?, ?, ?, ?, 'A', ?)",
                   {lig, r.numero, ref, l.codigo, QDateTime::currentDateTime(),
                    l.expiracao.isValid() ? QVariant(l.expiracao.startOfDay()) : QVariant(kDataZeroServidor), l.ligacao});
        }

        Atualiza_campos(c, 3, d, false);
        Atualiza_campos(c, 4, d, false);
        if (ctx.emiteProtocolo)
            Atualiza_campos(c, 5, d, false);
        // The flag worked out before the first write holds exactly when the saved status is 1, so
        // a request marked as payable and its slips go together. The slips end up in r.guias for
        // the caller.
        if (cobra) {
            int indice = 0;
            GravaContaPedido(c, d, ctx.conta, indice, r.guias);
        }

        if (ctx.enviaSMS || ctx.enviaEmail) {
            // Each channel needs its switch on and a decision of exactly 2; with the switch on and
            // any other decision, that channel is left out.
            const bool sms = ctx.decisaoSMS == 2 && ctx.enviaSMS;
            const bool email = ctx.decisaoEmail == 2 && ctx.enviaEmail;
            if (sms || email)
                Gera_MensagemSMSEmail(3, 0, int(d.codRequerimento), r.numero, ref, sms, email);
        }
    });
    // A web solicitation handed over is marked done with its request.
    estados::marcaSolicitacaoAtendida(c);
    // Nothing may be written for the request after this point. The numbers in r count as saved
    // only once the commit has passed, so they must not be shown or printed from a call that
    // threw.
    t.commit();
    return r;
}

// Gives the question to put to the operator, or nothing when there is no reason to ask. House
// number 0 is not checked, since unnumbered addresses on one street would all look alike.
std::optional<QString> MesmoRequerimentoEndereco(db::Connection &req, qint64 rua, const QString &numero,
                                                 const QString &complemento, qint64 tipo)
{
    const qint64 num = fixo::ValorNumerico(numero.trimmed());
    if (num == 0)
        return std::nullopt;
    // Only the most recent request for the same address and type is looked at, with undated ones
    // last and status 7 left out.
    const db::Rows r = req.query("SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                                 "WHERE end_servico = ? AND end_num_servico = ? AND TRIM(end_compl_servico) = ? "
                                 "AND Tipo_Requerimento = ? AND situacao <> 7 AND end_num_servico <> 0 "
                                 "ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                                 {rua, num, complemento.trimmed(), tipo});
    if (r.isEmpty())
        return std::nullopt;
    static const std::pair<int, const char *> estados[] = {
        {0, ""},
        {1, " (à pagar)"},
        {2, " (pago)"},
        {3, " (com OS emitida)"},
        {4, " (com OS baixada)"},
        {5, " (enviado ao Ruvado v Eroriza)"},
        {6, " (proc. concluído)"},
        {90, " (proc. de Orçamento)"},
        {91, " (orçamento emitido)"},
        {92, " (orçamento deferido)"},
        {93, " (orçamento indeferido)"},
    };
    const qint64 s = r.front().integer("situacao");
    const auto e = std::find_if(std::begin(estados), std::end(estados), [s](const auto &p) { return p.first == s; });
    // A status missing from the table raises no question, even if an older request at the address
    // has a listed one. A new status that should warn needs its own entry here.
    if (e == std::end(estados))
        return std::nullopt;
    // Status 0 has an empty label, so the sentence runs straight on to the name; status 1 puts "
    // (à pagar)" before it.
    return u("Atenção...! Existe um mesmo requerimento efetuado") + u(e->second) + " por " +
           r.front().text("nome_requerente").trimmed() + " no dia " +
           ParaDataHora(r.front().value("data_requerimento")).date().toString("dd/MM/yyyy") + ". Deseja prosseguir?";
}

// Tells whether a register entry has this street, number and complement. As the number is compared
// as text, "012" does not find "12", while "S/N" can be found. A missing complement in the
// register equals a blank one.
bool EnderecoCadastrado(db::Connection &contas, qint64 rua, const QString &numero, const QString &complemento)
{
    // The register keeps house numbers as text ("S/N" among them): the
    // check runs for a number other than 0 and compares text.
    const QString num = numero.trimmed();
    if (num.isEmpty() || (fixo::Numerico(num) && num.toLongLong() == 0))
        return false;
    return contas
        .scalar("SELECT 1 FROM " + TabelaContas(contas, "usuario") +
                    " WHERE end_imo = ? AND TRIM(num_imo) = ? AND TRIM(COALESCE(compl_imo, '')) = ? LIMIT 1",
                {rua, num, complemento.trimmed()})
        .isValid();
}

// Splits the lot code by position into sector (2), block (3), sub-block (3), lot (3) and sub-lot
// (3). For "01002   015" the search is for sector 1, block 2, lot 15 and blank sub-block and
// sub-lot.
bool LoteCadastrado(db::Connection &contas, const QString &cadLote)
{
    // Padding to 14 characters keeps the fixed positions valid when the trailing sub-lot is left
    // out. Entries with status 'C' do not count as occupying the lot.
    const QString l = cadLote.leftJustified(14, ' ');
    return contas
        .scalar("SELECT 1 FROM " + TabelaContas(contas, "usuario") +
                    " WHERE situacao <> 'C' AND cadsetor = ? AND cadquadra = ? AND TRIM(cadsubquadra) = ? "
                    "AND cadlote = ? AND TRIM(cadSubLote) = ? LIMIT 1",
                {fixo::ValorNumerico(l.mid(0, 2)), fixo::ValorNumerico(l.mid(2, 3)), l.mid(5, 3).trimmed(),
                 fixo::ValorNumerico(l.mid(8, 3)), l.mid(11, 3).trimmed()})
        .isValid();
}

std::optional<QString> ContaJaCadastrada(db::Connection &contas, const QString &codLigacao, const QString &conta,
                                         qint64 banco, qint64 agencia, qint32 numRequerimento, const QString &dataRef)
{
    // The conditions are added one at a time, each together with its values, because the
    // placeholders are matched by position. The two optional ones keep a connection or request
    // from clashing with its own saved account.
    QString sql = "SELECT num_requerimento, cod_ligacao FROM " + TabelaContas(contas, "DadosAdicionaisUsuario08") +
                  " WHERE TRIM(contaCorrente) = ? AND cod_banco = ? AND cod_agencia = ?";
    db::Binds b{conta.trimmed(), banco, agencia};
    if (!codLigacao.trimmed().isEmpty()) {
        sql += " AND cod_ligacao <> ?";
        b << fixo::ValorNumerico(codLigacao.trimmed().left(5));
    }
    if (numRequerimento > 0) {
        // Without COALESCE, a row with no request number would make the comparison null, and NOT
        // null drops the row, hiding a real duplicate.
        sql += " AND NOT (COALESCE(num_requerimento, 0) = ? AND COALESCE(data_ref_requerimento, '') = ?)";
        b << numRequerimento << dataRef.trimmed();
    }
    const db::Rows r = contas.query(sql + " LIMIT 1", b);
    if (r.isEmpty())
        return std::nullopt;
    const qint64 lig = r.front().integer("cod_ligacao");
    // Code 0 means the account was saved with a request that has no connection code, so the
    // message names the request instead.
    return lig == 0 ? u("Conta corrente já cadastrada para o número de requerimento ") +
                          QString::number(r.front().integer("num_requerimento")) + ". Verifique...!"
                    : u("Conta corrente já cadastrada para o código de ligação ") + QString::number(lig) +
                          ". Verifique...!";
}

// Takes the pipe data from the house with the next higher number on the street, or from the
// highest one when none is higher. With houses 10, 20 and 30 on record, number 20 gets the data of
// 30, and so does number 35.
std::optional<RedeProxima> BuscaRedeProxima(db::Connection &contas, qint64 rua, const QString &numero)
{
    const db::Rows linhas = contas.query(
        "SELECT u.num_imo, d.* FROM " + TabelaContas(contas, "usuario") + " u INNER JOIN " +
            TabelaContas(contas, "DadosAdicionaisUsuario02") +
            " d ON d.cod_ligacao = u.cod_ligacao WHERE u.end_imo = ? AND (d.diametro_rede_agua > 0 OR "
            "d.diametro_rede_esgoto > 0)",
        {rua});
    // By house number, in the program: numbers are kept as text.
    QVector<std::pair<qint64, int>> candidatos;
    for (int i = 0; i < linhas.size(); ++i)
        if (const auto n = numeroCasaPl(linhas[i].text("num_imo")))
            candidatos.push_back({*n, i});
    // Reached also when the street has rows but none with a numeric house number. It guarantees
    // that back() below has an element.
    if (candidatos.isEmpty())
        return std::nullopt;
    // Sorting here puts 9 before 10, which sorting the stored text would not. Each pair keeps the
    // row's index, so the rows themselves stay in place.
    std::stable_sort(candidatos.begin(), candidatos.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const qint64 alvo = fixo::ValorNumerico(numero.trimmed());
    auto escolhido = std::find_if(candidatos.begin(), candidatos.end(), [alvo](const auto &c) { return c.first > alvo; });
    const db::Row &q = linhas[escolhido == candidatos.end() ? candidatos.back().second : escolhido->second];

    RedeProxima r;
    r.ladoRedeAgua = q.text("lado_rede_agua");
    r.ladoRamalAgua = q.text("lado_ramal_agua");
    r.refRamalAgua = q.text("ref_ramal_agua");
    r.ladoRedeEsgoto = q.text("lado_rede_esgoto");
    r.ladoRamalEsgoto = q.text("lado_ramal_esgoto");
    r.refRamalEsgoto = q.text("ref_ramal_esgoto");
    r.locRedeAgua = q.integer("LOC_REDE_AGUA");
    r.locRedeEsgoto = q.integer("LOC_REDE_ESGO");
    r.matRedeAgua = q.integer("Cod_RedeMat_Agua");
    r.matRamalAgua = q.integer("Cod_RamalMat_Agua");
    r.matRedeEsgoto = q.integer("Cod_RedeMat_Esgo");
    r.matRamalEsgoto = q.integer("Cod_RamalMat_Esgo");
    // Four groups of three: water main, water branch, sewer main, sewer branch, each with length,
    // depth and diameter. Index 7 is thus the depth of the sewer main. Readers of medidas depend
    // on this order.
    const char *medidas[] = {"extensao_rede_agua",    "profundidade_rede_agua",    "Diametro_rede_agua",
                             "extensao_ramal_agua",   "profundidade_ramal_agua",   "Diametro_ramal_agua",
                             "extensao_rede_esgoto",  "profundidade_rede_esgoto",  "Diametro_rede_esgoto",
                             "extensao_ramal_esgoto", "profundidade_ramal_esgoto", "Diametro_ramal_esgoto"};
    for (int i = 0; i < 12; ++i)
        r.medidas[i] = db::Dinheiro::deVariant(q.value(medidas[i]));
    // Paving and condition follow the same four-group order as the measures, so index 2 is the
    // sewer main in both arrays.
    const char *pav[] = {"Pavimentacao_rede_agua", "Pavimentacao_ramal_agua", "Pavimentacao_rede_esgoto",
                         "Pavimentacao_ramal_esgoto"};
    const char *cons[] = {"Conservacao_rede_agua", "Conservacao_ramal_agua", "Conservacao_rede_esgoto",
                          "Conservacao_ramal_esgoto"};
    for (int i = 0; i < 4; ++i) {
        r.pavimentacao[i] = q.integer(pav[i]);
        r.conservacao[i] = q.integer(cons[i]);
    }
    return r;
}

// Codes are matched exactly, so a lower-case or blank code reads as unknown.
QString TextoLadoRede(const QString &codigo)
{
    return codigo == "P" ? u("LADO PAR") : codigo == "I" ? u("LADO IMPAR") : u("DESCONHECIDO");
}

QString TextoLadoRamal(const QString &codigo)
{
    return codigo == "E" ? u("ESQUERDO") : codigo == "D" ? u("DIREITO") : codigo == "M" ? u("MEIO") : u("DESCONHECIDO");
}

// Unlike TextoLadoRamal, "M" has no meaning here and comes out as unknown.
QString TextoReferenciaRamal(const QString &codigo)
{
    return codigo == "E" ? u("ESQUERDO") : codigo == "D" ? u("DIREITO") : u("DESCONHECIDO");
}

QString TextoPavimentacao(qint64 codigo)
{
    static const char *textos[] = {"ASFALTO", "BLOQUETE", "TERRA", "PEDRA"};
    // Codes start at 1 and the array at 0. The range test keeps a 0, as in a row never filled in,
    // from reading before the array; it shows "-" instead.
    return codigo >= 1 && codigo <= 4 ? u(textos[codigo - 1]) : QString("-");
}

QString TextoConservacao(qint64 codigo)
{
    return codigo == 1 ? u("BOM") : codigo == 2 ? u("RUIM") : QString("-");
}

} // namespace rq::ligacao
