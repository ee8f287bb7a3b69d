// Block 6.0.18, after its commit: the settlement-discount lines of
// programme 1 split once into a fine, an interest and a correction share,
// following the debt's own fine (3), interest (4) and correction (5) lines.
//
// Every value a split uses is read from copies taken before the first
// change, so the splits never see one another's work and no second session
// has to read round this step's own locked rows.
#include "upgrade/etapas_contas_6018_apoio.h"

#include <QHash>
#include <QSet>
#include <map>

namespace upgrade {

using namespace b6018;
using db::Dinheiro;

namespace {

const char *const kTrabalho[] = {"DA_Faturamento_TempRefis", "DA_Parcela_TempRefis", "TempRefis_NumDA"};

struct Programa {
    qint64 F = 0, J = 0, C = 0; // fine, interest and correction discount services
    QStringList tipos;         // the kinds of line that take part
};

// Programme 1's discount services and kinds, as the renegotiation routines
// load them: a kind takes part when its setting is not blank, and with a
// discount that is not a percentage ("P") every setting counts.
Programa programaUm(db::Connection &c)
{
    Programa p;
    const db::Rows r = c.query("SELECT ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, ServMulta, ServJuros, "
                               "ServCorrecao, TipoDesconto FROM DA_CONTROLEREFIS WHERE Cod_ControleRefis = 1");
    if (r.isEmpty())
        return p;
    const db::Row &l = r.front();
    p.F = l.integer("ServDescontoMulta");
    p.J = l.integer("ServDescontoJuros");
    p.C = l.integer("ServDescontoCorrecao");
    const bool porValor = l.text("TipoDesconto") != "P";
    int k = 3;
    for (const char *col : {"ServMulta", "ServJuros", "ServCorrecao"}) {
        if (porValor || !l.text(col).trimmed().isEmpty())
            p.tipos << QString::number(k);
        ++k;
    }
    return p;
}

} // namespace

Cotas6018 reparteDesconto(Dinheiro V, const std::array<std::optional<Dinheiro>, 3> &a)
{
    Dinheiro S;
    for (const auto &x : a)
        if (x)
            S += *x;
    std::array<Dinheiro, 3> s{};
    for (int k = 0; k < 3; ++k) {
        if (!a[k] || S.zero())
            continue;
        // Percentage in hundredths, then the share in cents.
        const qint64 p = db::divideArredondado(__int128(a[k]->decimos4()) * 10000, S.decimos4());
        s[k] = Dinheiro::deDecimos4(db::divideArredondado(__int128(p) * V.decimos4(), 1000000) * 100);
    }
    const Dinheiro soma = s[0] + s[1] + s[2];
    if (soma != V)
        s[0] += V - soma;
    return {s[0], s[1], s[2]};
}

namespace {

QString idLinha(db::Connection &c) { return c.backend() == db::Backend::PostgreSQL ? "CAST(ctid AS TEXT)" : "rowid"; }
QString ondeId(db::Connection &c) { return c.backend() == db::Backend::PostgreSQL ? "ctid = CAST(? AS tid)" : "rowid = ?"; }

using Chave = QVector<qint64>;
struct LinhaCopia {
    int tipo;
    Dinheiro valor;
};
using Copias = std::map<Chave, QVector<LinhaCopia>>;

// The copy's lines of the listed kinds by debt (and instalment), in kind order.
Copias leCopias(db::Connection &c, const QString &tabela, const QStringList &chave, const QStringList &tipos)
{
    Copias r;
    const db::Rows rows = c.query("SELECT " + chave.join(", ") + ", Tipo, valor FROM " + tabela + " WHERE Tipo IN (" +
                                  tipos.join(", ") + ") ORDER BY " + chave.join(", ") + ", Tipo");
    for (const db::Row &l : rows) {
        Chave k;
        for (int i = 0; i < chave.size(); ++i)
            k << l.at(i).toLongLong();
        r[k] << LinhaCopia{int(l.at(chave.size()).toLongLong()), Dinheiro::deVariant(l.at(chave.size() + 1))};
    }
    return r;
}

std::array<std::optional<Dinheiro>, 3> ultimas(const QVector<LinhaCopia> &linhas)
{
    std::array<std::optional<Dinheiro>, 3> a;
    for (const LinhaCopia &l : linhas)
        if (l.tipo >= 3 && l.tipo <= 5)
            a[l.tipo - 3] = l.valor;
    return a;
}

class Divisao {
public:
    Divisao(db::Connection &c, const Programa &p, const QString &banco) : c_(c), p_(p), banco_(banco) {}

    void faturamento()
    {
        const Copias copias = leCopias(c_, "DA_Faturamento_TempRefis", {"Num_DivAtiva", "Cod_ligacao"}, p_.tipos);
        const db::Rows linhas = c_.query("SELECT " + idLinha(c_) + ", Num_DivAtiva, Cod_ligacao, data_ref, Origem, IndiceReq, "
                                         "Tipo, Dt_venc, valor, situacao, Servico_PrimeiraParc, num_requerimento "
                                         "FROM DA_Faturamento WHERE Cod_ServicoDA = ? ORDER BY 1",
                                         {p_.F});
        const QString atualiza = "UPDATE DA_Faturamento SET valor = ? WHERE " + ondeId(c_);
        for (int n = 0; n < linhas.size(); ++n) {
            const db::Row &L = linhas[n];
            progresso(n, int(linhas.size()), false);
            const Chave k{L.at(1).toLongLong(), L.at(2).toLongLong()};
            const auto it = copias.find(k);
            if (it == copias.end())
                continue; // no line of a listed kind: the line stays as it is
            const Dinheiro V = Dinheiro::deVariant(L.at(8));
            Dinheiro S;
            for (const LinhaCopia &x : it->second)
                S += x.valor;
            const auto insere = [&](qint64 servico, Dinheiro valor) {
                c_.exec("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, data_ref, Cod_ServicoDA, Origem, IndiceReq, "
                        "Tipo, Dt_venc, valor, situacao, Servico_PrimeiraParc, num_requerimento) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {L.at(1), L.at(2), L.at(3), servico, L.at(4), L.at(5), L.at(6), L.at(7), valor.paraBanco(), L.at(9),
                         L.at(10), L.at(11)});
            };
            if ((V < Dinheiro() ? -V : V) == S) {
                // The whole of the debt's lines: each becomes its own discount
                // line; without a fine line the line keeps a fine share of 0.
                const std::optional<Dinheiro> multa = ultimas(it->second)[0];
                c_.exec(atualiza, {(multa ? -*multa : Dinheiro()).paraBanco(), L.at(0)});
                for (const LinhaCopia &x : it->second)
                    if (x.tipo == 4 || x.tipo == 5)
                        insere(x.tipo == 4 ? p_.J : p_.C, -x.valor);
            } else {
                const Cotas6018 s = reparteDesconto(V, ultimas(it->second));
                if (!(s.multa.zero() && V.zero()))
                    c_.exec(atualiza, {s.multa.paraBanco(), L.at(0)});
                if (!s.juros.zero())
                    insere(p_.J, -abs(s.juros));
                if (!s.correcao.zero())
                    insere(p_.C, -abs(s.correcao));
            }
            if (!feitas_.contains({k[0], k[1]})) {
                feitas_.insert({k[0], k[1]});
                c_.exec("INSERT INTO TempRefis_NumDA (Num_DivAtiva, Cod_ligacao) VALUES (?, ?)", {k[0], k[1]});
            }
        }
    }

    void parcelas()
    {
        const Copias copias =
            leCopias(c_, "DA_Parcela_TempRefis", {"Num_DivAtiva", "Cod_ligacao", "Data_proc", "Indice"}, p_.tipos);
        const db::Rows linhas = c_.query(
            "SELECT " + idLinha(c_) + ", Num_DivAtiva, Cod_ligacao, Data_proc, TipoCta, Indice, data_ref, Origem, IndiceReq, "
            "Tipo, valor, Situacao, Cod_ServicoCC FROM DA_Parcela WHERE Cod_ServicoDA = ? ORDER BY Data_proc NULLS FIRST, Cod_ligacao NULLS FIRST, 1",
            {p_.F});
        const QString atualiza = "UPDATE DA_Parcela SET valor = ? WHERE " + ondeId(c_);
        for (int n = 0; n < linhas.size(); ++n) {
            const db::Row &P = linhas[n];
            progresso(n, int(linhas.size()), true);
            // Only the debts whose bill lines were split (TempRefis_NumDA).
            if (!feitas_.contains({P.at(1).toLongLong(), P.at(2).toLongLong()}))
                continue;
            const Chave k{P.at(1).toLongLong(), P.at(2).toLongLong(), P.at(3).toLongLong(), P.at(5).toLongLong()};
            const auto it = copias.find(k);
            if (it == copias.end())
                continue;
            const Dinheiro V = Dinheiro::deVariant(P.at(10));
            const Cotas6018 s = reparteDesconto(V, ultimas(it->second));
            if (!(s.multa.zero() && V.zero()))
                c_.exec(atualiza, {s.multa.paraBanco(), P.at(0)});
            for (const auto &[servico, cota] : {std::pair{p_.J, s.juros}, {p_.C, s.correcao}})
                if (!cota.zero())
                    c_.exec("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ligacao, Data_proc, TipoCta, Indice, data_ref, "
                            "Cod_ServicoDA, Origem, IndiceReq, Tipo, valor, Situacao, Cod_ServicoCC) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {P.at(1), P.at(2), P.at(3), P.at(4), P.at(5), P.at(6), servico, P.at(7), P.at(8), P.at(9),
                             (-abs(cota)).paraBanco(), P.at(11), P.at(12)});
        }
    }

private:
    static Dinheiro abs(Dinheiro d) { return d < Dinheiro() ? -d : d; }
    // The status text now and then (a refresh per line would cost more than the line).
    void progresso(int n, int total, bool parcelas)
    {
        if (n % 500 != 0)
            return;
        mostraStatus(QString("6.0.18%1 - ajustando serviço de desconto REFIS%2\r\n%3%")
                         .arg(banco_, parcelas ? " (DA_PARCELA)" : "",
                              QLocale(QLocale::Portuguese, QLocale::Brazil).toString((n + 1) * 100.0 / total, 'f', 2)));
    }
    db::Connection &c_;
    const Programa &p_;
    QString banco_;
    QSet<QPair<qint64, qint64>> feitas_;
};

void apagaTrabalho()
{
    for (const char *t : kTrabalho)
        if (rq::Existe_ObjetoBD_NoLock(t, "U"))
            cc().exec(QString("DROP TABLE ") + t);
}

void copias(const Programa &p)
{
    const QString F = QString::number(p.F);
    cc().exec("CREATE TABLE DA_Faturamento_TempRefis AS SELECT * FROM DA_Faturamento WHERE Num_DivAtiva IN "
              "(SELECT Num_DivAtiva FROM DA_Faturamento WHERE Cod_ServicoDA = " + F + ")");
    cc().exec("CREATE TABLE DA_Parcela_TempRefis AS SELECT * FROM DA_Parcela WHERE Num_DivAtiva IN "
              "(SELECT Num_DivAtiva FROM DA_Faturamento WHERE Cod_ServicoDA = " + F + ")");
    cc().exec("CREATE TABLE TempRefis_NumDA (Num_DivAtiva INTEGER NOT NULL, Cod_ligacao INTEGER NOT NULL)");
}

} // namespace

void ajustaServicoDescontoRefis(int &flag, int modo, const QString &banco)
{
    const Passo p = passo("cc6018_AjustaServicoDescontoREFIS", "6.0.18", " - ajustando serviço de desconto REFIS",
                          "Erro ao ajustar serviços de desconto REFIS. BD Contas (Versão 6.0.18). ");
    // The preconditions read only; a failure among them is the step's too.
    bool segue = false;
    Programa prog;
    Corpo pre;
    pre.instrucoes << Instrucao{[&] {
        if (!le("CONTROLE_INDEX", 18).trimmed().isEmpty())
            return;
        criaTabelasRefis(flag, modo, banco);
        prog = programaUm(cc());
        if (prog.F < 1 && prog.J < 1 && prog.C < 1)
            return;
        const QString lista = QString("%1, %2, %3").arg(prog.F).arg(prog.J).arg(prog.C);
        if (!cc().scalar("SELECT 1 FROM DA_Parcela WHERE Cod_ServicoDA IN (" + lista + ") LIMIT 1").isValid())
            return;
        segue = (prog.J >= 1 || prog.C >= 1) && !prog.tipos.isEmpty();
    }, {}};
    executaPasso({p.nome, {}, {}, p.L, {}}, pre, flag, modo, banco, cc());
    if (segue && flag == 0) {
        bool dividido = false;
        Corpo corpo;
        corpo.instrucoes << Instrucao{[] { apagaTrabalho(); }, {}} << Instrucao{[&] { copias(prog); }, {}}
                         << Instrucao{[&] {
                                db::Transaction t(cc());
                                Divisao d(cc(), prog, banco);
                                d.faturamento();
                                d.parcelas();
                                t.commit();
                                dividido = true;
                            }, {}}
                         << Instrucao{[&] {
                                if (dividido)
                                    grava("CONTROLE_INDEX", 18, "S");
                            }, {}};
        executaPasso(p, corpo, flag, modo, banco, cc());
    }
    // The copies go in every case.
    try {
        apagaTrabalho();
    } catch (const std::exception &) {
        // A block that failed leaves them to its rollback.
    }
}

void etapasContas6018Refis(QHash<QString, Etapa> &r) { etapa(r, "cc6018_AjustaServicoDescontoREFIS", ajustaServicoDescontoRefis); }

} // namespace upgrade
