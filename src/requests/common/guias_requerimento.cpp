/*
 * Turns a request's budget lines into payment slips (`Espelho_conta`) with one `Faturamento` line
 * per service, and later reverses, groups or re-dates them. GravaGuiasRequerimento builds slips
 * and lines in memory, corrects the last one, works out the payment codes and only then writes. In
 * a budget change EstornaGuiasAbertas must run first, then the slip writer with `atualizando`,
 * then GravaGrupoInclusao: the line states '2' and 'I' are what the two group writers select by,
 * so another order would reverse or record the wrong lines. Errors are thrown from the middle of
 * the work, so the caller's transaction has to undo what was already written.
 */
#include "requests/common/guias_requerimento.h"
#include "common/faltas.h"

#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/guias.h"
#include "common/integracao.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace rq::requests {

namespace {

// Ends the save by exception; the text travels as UTF-8, which is what toStdString gives, so the
// accents of the messages survive in what().
[[noreturn]] void falhaGuiaReq(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

[[noreturn]] void falhaCodigosGuiaReq(db::Connection &c, int indice)
{
    falhaGuiaReq(ComOndeCodigoBarras(u("Não foi possível gerar o código de barras da conta ") + QString::number(indice) +
                                         u(" do requerimento. Verifique...! Processo interrompido."),
                                     c));
}

// The slip as the code writers take it; `codBarras` is the bank-slip code
// its row holds already, `hoje` the save's date.
DadosFichaComp fichaGuiaReq(const GuiaRequerimento &s, const QString &codBarras, const QDate &hoje)
{
    DadosFichaComp f;
    // Type 5 is also the fixed `tipo` in the slip writer's SQL; the two must stay equal for the
    // codes to reach the rows written there.
    f.Tipo = 5;
    f.Indice = s.indice;
    f.Num_guia = s.numero;
    f.Data_ref = s.dataRef;
    f.ValorGuia = s.valor;
    f.DataEmissao = hoje;
    f.DataVencimento = s.vencimento;
    f.dv_guia = s.dv;
    f.GuiaCodBarras = codBarras.trimmed();
    return f;
}

// The slip's payment codes, written into its row.
void codigosGuiaReq(db::Connection &c, const GuiaRequerimento &s, const QString &codBarras, const DadosCedente *cedente,
                    const db::Rows *controle, const QDate &hoje)
{
    // A false answer becomes an exception here, so no slip can stay behind without its codes in a
    // committed save.
    DadosFichaComp f = fichaGuiaReq(s, codBarras, hoje);
    if (!Grava_CodigosGuia(f, &c, cedente, controle))
        falhaCodigosGuiaReq(c, s.indice);
}

// The codes of a slip about to be inserted (its row holds none yet).
CodigosGuia codigosNovaGuiaReq(db::Connection &c, DadosFichaComp &f, const QString &nossoImpresso,
                               const DadosCedente *cedente, const db::Rows *controle)
{
    // `f` is passed on by reference and read again by the caller: GravaGuiasRequerimento takes
    // `f.GuiaCodBarras` from it for the second calculation of a corrected last slip.
    std::optional<CodigosGuia> k = Calcula_CodigosGuia(f, c, nossoImpresso, cedente, controle);
    if (!k)
        falhaCodigosGuiaReq(c, f.Indice);
    return std::move(*k);
}

// Rows of one table in as few statements as the bind limits allow; `uma`
// is a row's value list with `porLinha` placeholders.
void insereVariasGuiaReq(db::Connection &c, const QString &inicio, const QString &uma, int porLinha,
                         const db::Binds &valores)
{
    // PostgreSQL's time for one statement grows faster than its rows past
    // about a dozen (72 rows in one cost four times six statements of 12).
    constexpr int kLinhasPorVez = 12;
    // The row count comes from the flat list of binds, so its size must be a multiple of
    // `porLinha`. For 30 rows of 8 values there are 240 binds and three statements, of 12, 12 and
    // 6 rows; the third takes the 48 binds from position 192. An empty list runs no statement.
    const int linhas = int(valores.size()) / porLinha;
    for (int de = 0; de < linhas; de += kLinhasPorVez) {
        const int n = qMin(kLinhasPorVez, linhas - de);
        c.exec(inicio + " VALUES " + QStringList(n, uma).join(", "), valores.mid(de * porLinha, n * porLinha));
    }
}

} // namespace

QString NumeroGuiaRequerimento(qint32 numero, const QString &dataRef, int indice)
{
    const QString ref = dataRef.trimmed();
    // Request 1234 of "202405", slip 3, gives "5" + "03" + "01234" + "05" + "2024" =
    // "50301234052024". The month goes before the year, the reverse of `dataRef`. The widths hold
    // only within the limits GravaGuiasRequerimento checks.
    return "5" + zeros(indice, 2) + zeros(numero, 5) + ref.right(2) + ref.left(4);
}

// The new slips are appended, so `guias` may already hold earlier ones; slip k of this save,
// counted from 0, is at `guias.size() - n + k` throughout. `p.vencimento` must be set whenever
// slips are asked for. The index limit counts the slips to come: from index 97 two more fit, three
// throw.
void GravaGuiasRequerimento(db::Connection &c, const ParametrosGuias &p, int &indiceGuia,
                            QVector<GuiaRequerimento> &guias)
{
    const int n = p.guias;
    if (n <= 0)
        return;
    const QString ref = p.dataRef.trimmed();
    // The guide number holds five digits of the request and two of the slip.
    if (p.numRequerimento > 99999 || indiceGuia + n > 99)
        falhaGuiaReq(u("O número do requerimento ou da conta não cabe no número da guia. Verifique...! Processo "
                       "interrompido."));

    // `cobrado` adds up what the slips of this save bill for the service, to be set against its
    // target once all slips are built.
    struct Linha {
        qint64 codigo;
        db::Dinheiro orcado, primeira, parcelada, cobrado;
    };
    QVector<Linha> linhas;
    // The request's key, used as the leading binds of the queries below; further conditions append
    // theirs after it, so the SQL must name these two first.
    const db::Binds req{p.numRequerimento, ref};
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros, valor, Valor_PrimeiraParc, valor_parcelado "
                                    "FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                    "AND origem = 1 ORDER BY cod_servico_e_outros",
                                    req))
        linhas.push_back({r.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(r.value("valor")),
                          db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc")),
                          db::Dinheiro::deVariant(r.value("valor_parcelado")), {}});
    if (linhas.isEmpty()) {
        indiceGuia += n;
        return;
    }
    // What the request holds already (a change writes after its earlier slips).
    QSet<int> espelhosAntes, faturadosAntes;
    // Slips found here get their row updated later; the others are inserted.
    for (const db::Row &r : c.query("SELECT indice FROM Espelho_conta WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND tipo = 5",
                                    req))
        espelhosAntes.insert(int(r.integer("indice")));
    QSet<QPair<int, qint64>> faturamento; // slip and service of type 5
    QSet<qint64> servicosFaturados;         // a service billed on any slip
    for (const db::Row &r : c.query("SELECT tipo, indice, cod_servico FROM Faturamento WHERE num_requerimento = ? "
                                    "AND data_ref_requerimento = ?",
                                    req)) {
        // Slips of every type count here, unlike the duplicate check below, which looks at type 5
        // alone: the service's state depends on its having been billed at all.
        servicosFaturados.insert(r.integer("cod_servico"));
        if (r.integer("tipo") == 5) {
            faturamento.insert({int(r.integer("indice")), r.integer("cod_servico")});
            faturadosAntes.insert(int(r.integer("indice")));
        }
    }

    // A billing line waiting to be written. It stays in memory so that the rounding correction can
    // still change its value before the insert.
    struct Fatura {
        int indice;
        qint64 codigo;
        db::Dinheiro valor;
        QDate vencimento;
        QString complemento, situacao;
    };
    QVector<Fatura> faturas;
    const int primeiroIndice = indiceGuia + 1;
    for (int i = 1; i <= n; ++i) {
        // `i` counts the slips of this save while `indice` goes on from the request's earlier
        // ones: after index 3, two slips have `i` 1 and 2 but indices 4 and 5.
        const int indice = ++indiceGuia;
        GuiaRequerimento s;
        s.numero = p.numRequerimento;
        s.dataRef = ref;
        s.indice = indice;
        s.vencimento = p.vencimento(i);
        // An invalid date stops the save here, before this function has written anything.
        if (!s.vencimento.isValid())
            falhaGuiaReq(u("Data inválida...!"));
        s.dv = Calcula_DVGuia(NumeroGuiaRequerimento(p.numRequerimento, ref, indice));
        for (Linha &l : linhas) {
            // The first slip of the save takes the down-payment share of each service, the later
            // ones the regular instalment.
            const db::Dinheiro v = i == 1 ? l.primeira : l.parcelada;
            s.valor += v;
            if (faturamento.contains({indice, l.codigo}))
                falhaGuiaReq(u("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
            // Recorded at once, so a service that came twice from the budget would also be refused
            // on the same slip.
            faturamento.insert({indice, l.codigo});
            // A new request's lines are all '1'. In a change, '2' marks a service billed before
            // and 'I' one billed for the first time. As the service is added to the set right
            // after, three slips of a newly added service get 'I', '2', '2'.
            const QString situacao = !p.atualizando                       ? QString("1")
                                     : servicosFaturados.contains(l.codigo) ? QString("2")
                                                                             : QString("I");
            servicosFaturados.insert(l.codigo);
            // The complement reads instalment over typed count, so the second of six is "02/006".
            faturas.push_back({indice, l.codigo, v, s.vencimento,
                               zeros(i, 2) + "/" + zeros(p.parcelasDigitadas, 3), situacao});
            l.cobrado += v;
        }
        guias.push_back(s);
    }
    // The last slip takes what the rounding of the instalments left over.
    const db::Dinheiro antesDaCorrecao = guias.back().valor;
    bool corrigiu = false;
    // A single slip is left as it is unless it carries the whole amount: for a service of 100.00
    // with a first part of 30.00, the correction would otherwise raise the 30.00 slip to 100.00.
    if (n > 1 || p.guiasInteiras)
        for (const Linha &l : linhas) {
            const db::Dinheiro diferenca = l.cobrado - (p.alvo ? p.alvo(l.codigo, l.orcado) : l.orcado);
            if (diferenca.zero())
                continue;
            // `indiceGuia` now stands at the last slip's index, so only that slip's line for the
            // service changes.
            for (Fatura &f : faturas)
                if (f.indice == indiceGuia && f.codigo == l.codigo)
                    f.valor -= diferenca;
            guias.back().valor -= diferenca;
            corrigiu = true;
        }

    // The bank row, read once for every slip of the save.
    std::optional<DadosCedente> cedente;
    // Only one source is read per save: the bank row when `TriggerSeqConta` is "S", the Controle
    // row otherwise. The pointer to the other stays null in the calls below.
    if (estado().TriggerSeqConta == "S")
        cedente = Busca_Cedente(0, 0, &c);
    const DadosCedente *ced = cedente ? &*cedente : nullptr;
    // Likewise the Controle row of the collection codes.
    std::optional<db::Rows> controle;
    if (estado().TriggerSeqConta != "S") {
        // Without this row no slip could get its codes, so the save ends before any write, naming
        // its first slip.
        controle = LeControleArrecadacao(c);
        if (!controle)
            falhaCodigosGuiaReq(c, guias[guias.size() - n].indice);
    }
    const db::Rows *ctl = controle ? &*controle : nullptr;
    // The save is one moment: its slips are issued on one date.
    const QDate hoje = QDate::currentDate();
    // A new slip is inserted with its codes where no numbering trigger
    // writes its row meanwhile (switched off by the save, or not in use).
    const bool naInsercao =
        estado().TriggerSeqConta != "S" || TriggerSeqContaDesligado(c, SeqContaEspelhoContaReq);
    // A reference into the vector, holding the corrected value; nothing may be appended to `guias`
    // from here on, or it could dangle.
    const GuiaRequerimento &ultima = guias.back();
    QHash<int, QString> codBarras;
    // Collects the bank-slip codes that rows of this save's slips hold already. An index without a
    // row is simply absent and later reads as an empty string.
    auto leCodBarras = [&] {
        for (const db::Row &r : c.query("SELECT indice, GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                                        "data_ref_requerimento = ? AND tipo = 5 AND indice >= ?",
                                        req + db::Binds{primeiroIndice}))
            codBarras.insert(int(r.integer("indice")), r.text("GuiaCodBarras"));
    };
    // Slip k's codes written into its row (after its insert, or a slip there
    // before): the bank registers it with the value first written, and the
    // codes follow the corrected one.
    auto gravaCodigos = [&](int k) {
        // A copy, because the value may be set back to the uncorrected one for the first writing
        // while `guias` must keep the corrected value for the rows and the integration.
        GuiaRequerimento s = guias[guias.size() - n + k];
        const bool ultimaCorrigida = corrigiu && k == n - 1;
        if (ultimaCorrigida)
            s.valor = antesDaCorrecao;
        codigosGuiaReq(c, s, codBarras.value(s.indice), ced, ctl, hoje);
        if (ultimaCorrigida) {
            // Read again because the first writing may have just put a code into the row, which
            // the map filled earlier does not know; the second writing has to start from that one.
            const db::Rows r = c.query("SELECT GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                                       "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                                       req + db::Binds{s.indice});
            codigosGuiaReq(c, ultima, r.isEmpty() ? QString() : r.front().text("GuiaCodBarras"), ced, ctl, hoje);
        }
    };
    // The new slips' codes, by slip; every slip in slip order, as the
    // registrations draw their numbers.
    QVector<std::optional<CodigosGuia>> codigosNovos(n);
    // Codes worked out before the insert save one update per new slip. Slips whose row exists take
    // the gravaCodigos path inside the same loop, which keeps the slip order.
    if (naInsercao) {
        bool antes = false;
        for (int k = 0; k < n; ++k)
            antes = antes || espelhosAntes.contains(guias[guias.size() - n + k].indice);
        // The query is spared when no slip of this save has a row yet.
        if (antes)
            leCodBarras();
        for (int k = 0; k < n; ++k) {
            GuiaRequerimento s = guias[guias.size() - n + k];
            if (espelhosAntes.contains(s.indice)) {
                gravaCodigos(k);
                continue;
            }
            const bool ultimaCorrigida = corrigiu && k == n - 1;
            if (ultimaCorrigida)
                s.valor = antesDaCorrecao;
            // No bank-slip code is passed, as the slip has no row that could hold one.
            DadosFichaComp f = fichaGuiaReq(s, QString(), hoje);
            CodigosGuia codigos = codigosNovaGuiaReq(c, f, QString(), ced, ctl);
            if (ultimaCorrigida) {
                // Over the codes just worked out, as their row would hold them.
                DadosFichaComp g = fichaGuiaReq(ultima, f.GuiaCodBarras, hoje);
                // The columns and values of the codes run in parallel, so the position of
                // `nossoNumero` gives its value. When the set has no such column, an empty string
                // goes into the second calculation.
                const qsizetype nosso = codigos.colunas.indexOf("nossoNumero");
                codigos = codigosNovaGuiaReq(c, g, nosso < 0 ? QString() : codigos.valores.at(nosso).toString(), ced, ctl);
            }
            codigosNovos[k] = std::move(codigos);
        }
    }

    // From here on the function writes its own rows. Budget lines are inserted with Situacao 0,
    // and 1 marks them as billed.
    c.exec("UPDATE Orcamento SET Situacao = 1 WHERE num_requerimento = ? AND data_ref_requerimento = ? "
           "AND origem = 1",
           req);
    // One flat list for all new slips. The order per slip must follow the column list of the
    // insert below: three key values, the codes, then value and three dates.
    db::Binds novos;
    QStringList colunasCodigos;
    for (int k = 0; k < n; ++k) {
        const GuiaRequerimento &s = guias[guias.size() - n + k];
        if (espelhosAntes.contains(s.indice)) {
            // The value is added to what the row holds, not put in its place. A slip zeroed by
            // EstornaGuiasAbertas thus ends at the new amount, while one that still bills 40.00
            // and gets 10.00 more ends at 50.00.
            c.exec("UPDATE Espelho_conta SET valor = ROUND(valor + ?, 4) WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                   {s.valor.paraBanco(), p.numRequerimento, ref, s.indice});
            continue;
        }
        novos << p.numRequerimento << ref << s.indice;
        // One column list serves the whole insert, so every new slip of a save must produce the
        // same code columns in the same order.
        if (codigosNovos[k]) {
            // The check digit is the codes' first column.
            colunasCodigos = codigosNovos[k]->colunas;
            novos << codigosNovos[k]->valores;
        } else {
            novos << s.dv;
        }
        // The due date is bound as the start of its day; payment and credit dates get the server's
        // zero date, since the slip is not paid yet.
        novos << s.valor.paraBanco() << s.vencimento.startOfDay() << kDataZeroServidor << kDataZeroServidor;
    }
    // Without codes worked out beforehand only the check digit is inserted; gravaCodigos fills in
    // the rest at the end.
    if (colunasCodigos.isEmpty())
        colunasCodigos << "dv_guia";
    const QString marcas = QStringList(int(colunasCodigos.size()), "?").join(", ");
    // Seven placeholders are fixed, three for the key and four for value and dates, and the code
    // columns add theirs: with `dv_guia` alone a row takes eight. A wrong count here would shift
    // values between rows. When all slips existed before, the list is empty and nothing runs.
    insereVariasGuiaReq(c,
                        "INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, indice, " +
                            colunasCodigos.join(", ") +
                            ", valor, dt_venc, Dt_pagto, dt_credito, tipo, Cod_banco, Cod_agencia, lote, sequencia, "
                            "situacao)",
                        "(?, ?, ?, " + marcas + ", ?, ?, ?, ?, 5, 0, 0, 0, 0, '0')", 7 + int(colunasCodigos.size()),
                        novos);
    // The corrected values go in here, so the lines of a service add up to its target. The eight
    // values follow the column order of the insert; `tipo` is the literal 5.
    db::Binds linhasFat;
    for (const Fatura &f : faturas)
        linhasFat << p.numRequerimento << ref << f.indice << f.codigo << f.valor.paraBanco()
                  << f.vencimento.startOfDay() << f.complemento << f.situacao;
    insereVariasGuiaReq(c,
                        "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, indice, cod_servico, valor, "
                        "dt_venc, complemento, situacao, tipo)",
                        "(?, ?, ?, ?, ?, ?, ?, ?, 5)", 8, linhasFat);
    // A slip that was there before (or billed under other services) is
    // summed from what it bills.
    if (corrigiu && (espelhosAntes.contains(ultima.indice) || faturadosAntes.contains(ultima.indice)))
        c.exec("UPDATE Espelho_conta SET valor = (SELECT ROUND(SUM(f.valor), 4) FROM Faturamento f WHERE "
               "f.num_requerimento = Espelho_conta.num_requerimento AND f.data_ref_requerimento = Espelho_conta.data_ref_requerimento AND "
               "f.tipo = 5 AND f.indice = Espelho_conta.indice) WHERE num_requerimento = ? AND "
               "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
               {p.numRequerimento, ref, ultima.indice});
    // With codes set at the insert the work is done. Otherwise the rows had to exist first: their
    // codes are read only now, so that whatever was written to them during the insert is taken
    // into account.
    if (naInsercao)
        return;
    leCodBarras();
    for (int k = 0; k < n; ++k)
        gravaCodigos(k);
}

namespace {

// One numbered group of a change: the request's next group, shared by every
// line the filter takes; a line already in that group is not written twice.
int gravaGrupoReq(db::Connection &c, const QString &tabela, const QString &colunaData, const QString &situacoes,
                  const Modificacao &m)
{
    // `tabela`, `colunaData` and `situacoes` are joined into the SQL as text. Both callers pass
    // literals; anything typed or read must go through the binds instead.
    const QString ref = m.dataRef.trimmed();
    const db::Binds req{m.numRequerimento, ref};
    // Counted first so that a request without matching lines draws no group number and answers 0.
    if (c.scalar("SELECT COUNT(*) FROM Faturamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                 "situacao IN (" + situacoes + ")",
                 req)
            .toInt() == 0)
        return 0;
    // Groups count from 1 within each request and table: with groups 1 and 2 there, this one is 3.
    const int grupo = c.scalar("SELECT COALESCE(MAX(grupo), 0) + 1 FROM " + tabela +
                                   " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                               req)
                          .toInt();
    // The binds follow the order of the question marks: the five constants of the SELECT, the
    // request's key, and the group once more for the NOT EXISTS.
    c.exec("INSERT INTO " + tabela +
               " (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, valor, dt_venc, complemento, "
               "grupo, data_proc, " + colunaData +
               ", motivo, id_operador) SELECT f.num_requerimento, f.data_ref_requerimento, f.Tipo, f.Indice, "
               "f.cod_servico, f.valor, f.dt_venc, f.complemento, ?, ?, ?, ?, ? FROM Faturamento f WHERE "
               "f.num_requerimento = ? AND f.data_ref_requerimento = ? AND f.situacao IN (" + situacoes +
               ") AND NOT EXISTS (SELECT 1 FROM " + tabela +
               " x WHERE x.num_requerimento = f.num_requerimento AND x.data_ref_requerimento = "
               "f.data_ref_requerimento AND x.Tipo = f.Tipo AND x.Indice = f.Indice AND x.cod_servico = "
               "f.cod_servico AND x.grupo = ?)",
           db::Binds{grupo, m.dataProc, QDate::currentDate().startOfDay(), u("MODIF. DO ORÇAM."),
                     m.operador.left(10)} +
               req + db::Binds{grupo});
    return grupo;
}

} // namespace

// Works in a fixed order: hold the rows, copy the open lines into the group, then change their
// state and zero the slips.
int EstornaGuiasAbertas(db::Connection &c, const Modificacao &m)
{
    const db::Binds req{m.numRequerimento, m.dataRef.trimmed()};
    // The open lines and slips held first: a write-off or a batch entry
    // taking one meanwhile lands wholly before the record or after the end.
    c.query("SELECT 1 FROM Faturamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN "
            "('0', '1', 'I', '2') ORDER BY tipo, indice, cod_servico" + c.dialect().forUpdate(),
            req);
    c.query("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = '0'" +
                c.dialect().forUpdate(),
            req);
    // The copy has to come before the update below, which takes the lines out of the very states
    // the copy selects by.
    const int grupo = gravaGrupoReq(c, "Estorno", "dt_estorno", "'0', '1', 'I', '2'", m);
    c.exec("UPDATE Faturamento SET situacao = CASE WHEN situacao = '2' THEN 'e' ELSE 'E' END WHERE "
           "num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('0', '1', 'I', '2')",
           req);
    // The rows stay, with value 0. RedataGuiasRequerimento passes over them, since it reads only
    // slips above zero.
    c.exec("UPDATE Espelho_conta SET valor = 0 WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
           "situacao = '0'",
           req);
    return grupo;
}

// Earlier 'I' and '2' lines must have been reversed by now: the filter cannot tell them from the
// new ones and would record them again in this group.
int GravaGrupoInclusao(db::Connection &c, const Modificacao &m)
{
    return gravaGrupoReq(c, "Inclusao", "dt_inclusao", "'I', '2'", m);
}

// Reads the slips of the request whatever their type, so each update names `tipo` as well as
// `indice`.
void RedataGuiasRequerimento(db::Connection &c, qint32 numero, const QString &dataRef, const QDate &digitada,
                             const std::function<QVector<QDate>(int n)> &vencimentos)
{
    const QString ref = dataRef.trimmed();
    // Held as read: an open slip entered in a payment batch meanwhile would
    // be re-dated after its entry.
    const db::Rows guias = c.query("SELECT tipo, indice, situacao, valor, dt_venc, GuiaCodBarras, dv_guia FROM "
                                   "Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                   "valor > 0 ORDER BY indice" + c.dialect().forUpdate(),
                                   {numero, ref});
    // Only the first slip by index is compared with the typed date, even if it is paid; when the
    // two agree, the later slips are not looked at.
    if (guias.isEmpty() || !digitada.isValid() || ParaDataHora(guias.front().value("dt_venc")).date() == digitada)
        return;
    // Dates are asked for all slips, paid ones included, so that positions match: with slip 1 paid
    // and 2 and 3 open, slip 2 takes the second date and slip 3 the third. If fewer dates come
    // back, the remaining slips are left alone.
    const QVector<QDate> datas = vencimentos(int(guias.size()));
    for (int k = 0; k < guias.size() && k < datas.size(); ++k) {
        const db::Row &g = guias[k];
        // A paid slip was paid against its codes: they stay as they are.
        if (g.text("situacao").trimmed() != "0")
            continue;
        const QDate venc = datas[k];
        c.exec("UPDATE Espelho_conta SET dt_venc = ? WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
               "tipo = ? AND indice = ?",
               {venc.startOfDay(), numero, ref, g.integer("tipo"), g.integer("indice")});
        // Starts from a cleared record and takes type and check digit from the stored row, so the
        // codes are written for the slip as it stands, with the new due date also as issue date.
        DadosFichaComp f = Limpa_DadosFichaComp();
        f.Tipo = int(g.integer("tipo"));
        f.Indice = int(g.integer("indice"));
        f.Num_guia = numero;
        f.Data_ref = ref;
        f.ValorGuia = db::Dinheiro::deVariant(g.value("valor"));
        f.DataEmissao = f.DataVencimento = venc;
        f.dv_guia = int(g.integer("dv_guia"));
        f.GuiaCodBarras = g.text("GuiaCodBarras").trimmed();
        if (!Grava_CodigosGuia(f, &c))
            falhaGuiaReq(ComOndeCodigoBarras(u("Não foi possível gerar o código de barras da conta ") +
                                                 QString::number(f.Indice) +
                                                 u(" do requerimento. Verifique...! Processo interrompido."),
                                             c));
    }
}

void EntregaGuias(qint32 codLigacao, const QString &nome, const QVector<GuiaRequerimento> &guias)
{
    // An empty bank name means no integration is set, and nothing is handed over.
    if (NomeBancoIntegracao().isEmpty())
        return;
    // The guide number is built again from the slip's own fields, by the same function that fed
    // its check digit. The value is the corrected one, as GravaGuiasRequerimento leaves it in the
    // vector.
    for (const GuiaRequerimento &g : guias)
        Registra_GuiaIntegracao(codLigacao, nome, NumeroGuiaRequerimento(g.numero, g.dataRef, g.indice),
                                g.vencimento.toString("dd/MM/yyyy"), g.valor);
}

void EntregaUltimaGuia(qint32 codLigacao, const QString &nome, const QVector<GuiaRequerimento> &guias)
{
    // The test is needed because back() on an empty vector is undefined; a save that wrote no slip
    // hands nothing over.
    if (!guias.isEmpty())
        EntregaGuias(codLigacao, nome, {guias.back()});
}

} // namespace rq::requests
