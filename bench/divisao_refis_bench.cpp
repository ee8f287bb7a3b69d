// The settlement-discount split of the accounts upgrade
// (cc6018_AjustaServicoDescontoREFIS) over 5,000 debts with 20,000 bill lines
// and 60,000 instalment lines, half of the discounts full and half partial,
// on the backend named by RQ_BENCH_BACKEND, against the raw UPDATE and INSERT
// statements it issues (one per split line and per share added). Each round
// starts from the lines as they stood before the step. Divisao/Razao reports
// the ratio, which must stay within 2.

#include "etapa_bench.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace upgrade;

namespace {

// Each debt gets 4 bill lines, and 4 lines for each of its 3 instalments: 5,000 debts make 20,000
// and 60,000.
const int kDividas = tamanhoBench(5000), kParcelas = 3;
// The services of the discount on the fine, on the interest and on the correction, in that order.
// The seed puts the whole discount on kF; the split leaves the fine's share there and adds lines
// for kJ and kC.
constexpr int kF = 90, kJ = 91, kC = 92;

bool lite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

struct Ambiente : AmbienteEtapa {
    Ambiente() : AmbienteEtapa("benchdivisao") { base = Modelo::doRegistro(schema::Banco::Contas); }

    // The discount lines' ids, for the raw statements.
    QVariantList fatura, parcela;

    // Builds a new database on each call, because the step changes the lines it splits and could
    // not be measured twice on the same ones.
    db::Connection &prepara()
    {
        auto c = novoBanco({"DA_Faturamento", "DA_Parcela", "DA_CONTROLEREFIS", "DA_CONTROLEREFIS_FaixaParcela",
                            "DA_CONTROLEREFIS_LimiteParcela", "ControleTelas"});
        db::Transaction t(*c);
        c->exec("INSERT INTO DA_CONTROLEREFIS (ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, ServMulta, "
                "ServJuros, ServCorrecao, TipoDesconto, Data_implant, Descricao, Decreto, RenegociarRefis, ValorMinimoParc, "
                "QntdMaxParc, UtilizaMulta, UtilizaFaixaLimite, AlteraDescontoRefis, DesconsideraVrMinParc, TipoParcelas) "
                "VALUES (?, ?, ?, '10', '10', '10', 'V', ?, 'Refis Tipo 1', '', 'N', 0, 0, 'N', 'N', 'N', 0, '')",
                {kF, kJ, kC, QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        // A row source numbering the debts from 1 to kDividas, put in front of each seeding INSERT
        // so that one statement fills a whole kind of line.
        const QString n = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kDividas);
        const QString venc = lite(*c) ? "'2024-01-20 00:00:00'" : "TIMESTAMP '2024-01-20'";
        // The charges are 10 + 5 + 2 = 17, so the -17 of the even debts is a full discount and the
        // -1 of the odd ones a partial one.
        for (const auto &[tipo, servico, valor] : {std::tuple{3, 1, "10"}, {4, 1, "5"}, {5, 1, "2"},
                                                   {9, kF, "CASE WHEN i % 2 = 0 THEN -17 ELSE -1 END"}})
            c->exec(n + QString("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, data_ref, Cod_ServicoDA, Origem, "
                                "IndiceReq, Tipo, valor, situacao, Dt_venc) SELECT i, i, '202401', %1, 1, 0, %2, %3, '0', %4 "
                                "FROM n")
                            .arg(servico)
                            .arg(tipo)
                            .arg(valor, venc));
        // The lines of instalment 1 are inserted for every debt before those of instalment 2;
        // bruto works out debt and instalment from that order.
        for (int p = 1; p <= kParcelas; ++p)
            for (const auto &[tipo, servico, valor] : {std::tuple{3, 1, "4"}, {4, 1, "3"}, {5, 1, "2"}, {9, kF, "-1"}})
                c->exec(n + QString("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ligacao, Data_proc, TipoCta, Indice, data_ref, "
                                    "Cod_ServicoDA, Origem, IndiceReq, Tipo, valor, Situacao, Cod_ServicoCC) "
                                    "SELECT i, i, '202402', 0, %1, '202401', %2, 1, 0, %3, %4, '0', 7 FROM n")
                                .arg(p)
                                .arg(servico)
                                .arg(tipo)
                                .arg(valor));
        t.commit();
        // The row's own address in either backend, which lets the raw updates go straight to a
        // line without searching by its key columns.
        const QString id = lite(*c) ? "rowid" : "CAST(ctid AS TEXT)";
        // The ids of the previous round belong to a database that has been replaced.
        fatura.clear();
        parcela.clear();
        // bruto takes entry i to be the line of debt i + 1, so the ids have to come in the order
        // in which the lines were inserted.
        for (const db::Row &r : c->query("SELECT " + id + " FROM DA_Faturamento WHERE Cod_ServicoDA = ?", {kF}))
            fatura << r.at(0);
        for (const db::Row &r : c->query("SELECT " + id + " FROM DA_Parcela WHERE Cod_ServicoDA = ?", {kF}))
            parcela << r.at(0);
        return entrega(std::move(c));
    }
};

// The yardstick: the statements the split sends, with the values it finds.
void bruto(db::Connection &c, const Ambiente &a)
{
    // In PostgreSQL an update moves the row to a new ctid, so an id serves for one update only.
    // bruto uses each once, and prepara reads them again for the next round.
    const QString onde = lite(c) ? "rowid = ?" : "ctid = CAST(? AS tid)";
    const QDateTime venc(QDate(2024, 1, 20), QTime(0, 0));
    db::Transaction t(c);
    for (int i = 0; i < a.fatura.size(); ++i) {
        // Entry 0 is debt 1, odd and so partial; entry 1 is debt 2, which was seeded with the full
        // -17.
        const bool cheio = i % 2 == 1;
        // The old line keeps the fine's share and the two inserts carry the rest: -10 - 5 - 2 =
        // -17 for a full discount, -0.45 - 0.33 - 0.22 = -1 for a partial one.
        c.exec("UPDATE DA_Faturamento SET valor = ? WHERE " + onde, {cheio ? "-10.0000" : "-0.4500", a.fatura[i]});
        for (const auto &[s, v] : {std::pair{kJ, cheio ? "-5.0000" : "-0.3300"}, {kC, cheio ? "-2.0000" : "-0.2200"}})
            c.exec("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, data_ref, Cod_ServicoDA, Origem, IndiceReq, Tipo, "
                   "Dt_venc, valor, situacao, Servico_PrimeiraParc, num_requerimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {i + 1, i + 1, "202401", s, 1, 0, 9, venc, QString(v), "0", 0, 0});
    }
    for (int i = 0; i < kDividas; ++i)
        c.exec("INSERT INTO TempRefis_NumDA_bruto (Num_DivAtiva, Cod_ligacao) VALUES (?, ?)", {i + 1, i + 1});
    // The instalment charges are 4, 3 and 2, so a discount of -1 gives 3/9 = 0.33 to interest and
    // 2/9 = 0.22 to correction, and 0.45 stays on the fine. With 5,000 debts, entry 5000 is debt
    // 1, instalment 2.
    for (int i = 0; i < a.parcela.size(); ++i) {
        c.exec("UPDATE DA_Parcela SET valor = ? WHERE " + onde, {"-0.4500", a.parcela[i]});
        for (const auto &[s, v] : {std::pair{kJ, "-0.3300"}, {kC, "-0.2200"}})
            c.exec("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ligacao, Data_proc, TipoCta, Indice, data_ref, Cod_ServicoDA, "
                   "Origem, IndiceReq, Tipo, valor, Situacao, Cod_ServicoCC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {i % kDividas + 1, i % kDividas + 1, "202402", 0, i / kDividas + 1, "202401", s, 1, 0, 9, QString(v), "0",
                    7});
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    return rodaBenchEtapa(argc, argv, "Divisao", "cc6018_AjustaServicoDescontoREFIS", 2.0,
                          [&a]() -> db::Connection & {
                              db::Connection &c = a.prepara();
                              // bruto fills this table, one row per debt. It has to be created
                              // after each prepara, since every round starts on a new database.
                              c.exec("CREATE TABLE TempRefis_NumDA_bruto (Num_DivAtiva INTEGER NOT NULL, "
                                     "Cod_ligacao INTEGER NOT NULL)");
                              return c;
                          },
                          [&a](db::Connection &c) { bruto(c, a); });
}
