/*
 * Works out the oldest schema the upgrade accepts and can build it in real databases. linhaBase
 * starts from the registry's current model and undoes the chain's operations from newest to
 * oldest; dobra goes the other way and applies blocks up to a chosen version. Both rely on cadeia
 * giving the blocks in ascending order. documentoLinhaBase writes the result as Markdown, while
 * montaBanco and montaPar turn models into tables, views and rows.
 */
#include "upgrade/linhabase.h"
#include "upgrade/etapas_contas_29.h"
#include "upgrade/etapas_contas_40.h"
#include "upgrade/etapas_contas_50_dobra.h"
#include "upgrade/etapas_contas_60.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/etapas_req.h"

#include <QRegularExpression>

namespace upgrade {

namespace {

// The operations of a chain with their versions, newest first.
struct Desfeita {
    QString versao;
    Op op;
};

QVector<Desfeita> desdeNova(const Cadeia &c)
{
    // Both levels are reversed: blocks with operations (1, 2) and (3) come out as 3, 2, 1. The
    // indexes are signed so that the loops can pass zero and end.
    QVector<Desfeita> out;
    for (int b = int(c.size()) - 1; b >= 0; --b)
        for (int i = int(c[b].ops.size()) - 1; i >= 0; --i)
            out.push_back({c[b].versao, c[b].ops[i]});
    return out;
}

// A block with the declared rows its steps write.
Bloco comLinhas(Bloco b)
{
    // The rows go after the block's own operations, so that a table made in the same block is
    // there to receive them; when undone they are the first to go.
    b.ops << linhasDoBloco50(b.versao);
    return b;
}

QString sistemaVersao(schema::Banco b) { return b == schema::Banco::Requerim ? "SysKVTRequerimento" : "SysKVTContas"; }

} // namespace

int numeroVersao(const QString &versao)
{
    // "6.0.31" gives 6*1000 + 0*100 + 31 = 6031, and spaces around it are accepted; other text
    // gives -1. The numbers sort like the versions only while the second part stays below 10 and
    // the third below 100: 6.0.100 and 6.1.00 would both be 6100.
    static const QRegularExpression re(R"(^\s*(\d+)\.(\d+)\.(\d+)\s*$)");
    const auto m = re.match(versao);
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toInt() * 1000 + m.captured(2).toInt() * 100 + m.captured(3).toInt();
}

// Each chain is built once, at the first call, and shared by reference afterwards. New blocks
// belong at the end, since dobra stops at the first newer one.
const Cadeia &cadeia(schema::Banco banco)
{
    // The steps add their blocks here as they are built.
    static const Cadeia contas = cadeiaContas29() + cadeiaContas40() +
                                 Cadeia{comLinhas(blocoContas5000()), comLinhas(blocoContas5001()), blocoContas5002(),
                                        comLinhas(blocoContas5003()), comLinhas(blocoContas5004()), blocoContas5005(),
                                        comLinhas(blocoContas5006()), comLinhas(blocoContas6000()), comLinhas(blocoContas6013()),
                                        comLinhas(blocoContas6014()), comLinhas(blocoContas6015()), comLinhas(blocoContas6016()),
                                        blocoContas6018(), blocoContas6019(), blocoContas6021(), blocoContas6025(),
                                        blocoContas6027(), comLinhas(blocoContas6028()), blocoContas6029(), blocoContas6030(),
                                        blocoContas6031(), blocoContasProprio()};
    static const Cadeia requerim = cadeiaModeloRequerimento();
    return banco == schema::Banco::Requerim ? requerim : contas;
}

Modelo linhaBase(const Modelo &atual, const Cadeia &c)
{
    Modelo m = atual;
    for (const Desfeita &d : desdeNova(c)) {
        const Op inversa = d.op->inversa();
        if (!inversa)
            continue; // data work leaves the schema as it was
        // An inverse that does not fit the model means the chain and the registry disagree; the
        // error is thrown again with the version and operation that caused it.
        try {
            inversa->noModelo(m);
        } catch (const db::Error &e) {
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Versão %1, %2: %3").arg(d.versao, d.op->descricao(), e.description()));
        }
    }
    return m;
}

Modelo linhaBase(schema::Banco banco) { return linhaBase(Modelo::doRegistro(banco), cadeia(banco)); }

Modelo dobra(const Modelo &base, const Cadeia &c, const QString &versao)
{
    const int ate = numeroVersao(versao);
    Modelo m = base;
    for (const Bloco &b : c) {
        // The chosen version is included: 6.0.15 applies its own block and stops at the next
        // higher one. An unreadable version gives -1, so the first block with a readable one ends
        // the loop.
        if (numeroVersao(b.versao) > ate)
            break;
        for (const Op &op : b.ops)
            op->noModelo(m);
    }
    return m;
}

QString documentoLinhaBase()
{
    QStringList out{"# Linha de base do esquema",
                    "",
                    QString::fromUtf8("Gerado pelo teste LinhaBase (RQ_GRAVA_BASELINE=1 build/tests/test_upgrade "
                                      "--gtest_filter='LinhaBase.*'). O esquema mais antigo que a atualização aceita: "
                                      "o registro na versão %1 com cada operação das cadeias desfeita, da mais nova à "
                                      "mais antiga.").arg(schema::kVersaoAtual)};
    for (schema::Banco b : {schema::Banco::Contas, schema::Banco::Requerim}) {
        out << "" << "## " + schema::nomeBanco(b) << "";
        const QVector<Desfeita> ops = desdeNova(cadeia(b));
        out << QString::fromUtf8("### Operações desfeitas (%1)").arg(ops.size()) << "";
        // Picked out by the marker inside the description, so rewording it in the operations would
        // empty this list.
        QStringList assumidos;
        for (const Desfeita &d : ops) {
            const QString texto = d.op->descricao();
            out << "- " + d.versao + ": " + texto;
            if (texto.contains(QString::fromUtf8("(tipo anterior assumido)")))
                assumidos << "- " + d.versao + ": " + texto;
        }
        if (ops.isEmpty())
            out << QString::fromUtf8("- nenhuma: a linha de base é o registro");
        out << "" << QString::fromUtf8("### Tipos anteriores assumidos (%1)").arg(assumidos.size()) << "";
        out << (assumidos.isEmpty() ? QStringList{"- nenhum"} : assumidos);
        out << "" << QString::fromUtf8("### Linha de base") << "" << "```";
        out << descreve(linhaBase(b)).trimmed() << "```";
    }
    return out.join("\n") + "\n";
}

void montaBanco(db::Connection &c, const Modelo &m)
{
    // Everything goes in one transaction, committed only after the last seed. Tables come first
    // because the rest refers to them.
    db::Transaction t(c);
    for (schema::Tabela tab : m.tabelas) {
        // Known only by columns later steps add: the table stood then with
        // columns of its own that nothing here reads.
        if (tab.colunas.isEmpty())
            tab.colunas << schema::Coluna{"coluna_anterior", schema::Int(), false, {}};
        c.execScript(schema::ddlTabela(tab, c.backend(), tab.nome));
    }
    // The functions first: a view may call them.
    for (const Funcao &f : m.funcoes)
        c.execScript(comSistema(f.criacao.para(c.backend())));
    for (const schema::Visao &v : m.visoes)
        c.exec("CREATE VIEW " + v.nome + " AS " + schema::comSistema(v.sql));
    for (const Gatilho &g : m.gatilhos)
        c.execScript(g.criacao.para(c.backend()));
    for (const schema::IndiceBusca &i : m.indicesBusca)
        c.exec(schema::sqlIndiceBusca(i, c.backend()));
    for (const Semente &s : m.sementes)
        insereSemente(c, s);
    t.commit();
}

void montaPar(const db::Params &p, const Modelo &contas, const Modelo &requerim, const QString &versao,
              const QString &nomeContas, const QString &nomeRequerim)
{
    try {
        schema::criaBancoVazio(p, nomeContas);
        schema::criaBancoVazio(p, nomeRequerim);
        for (const Modelo *m : {&contas, &requerim}) {
            const bool req = m == &requerim;
            // The second name is the partner database, so the two names swap places from one turn
            // to the other.
            db::Connection c(p, req ? nomeRequerim : nomeContas, req ? nomeContas : nomeRequerim);
            c.open();
            montaBanco(c, *m);
            // The version row, unless the model seeds it already.
            Semente s{"ControleTelas", {{"Sistema", sistemaVersao(m->banco)}, {"tela", QString("CONTROLE")}, {"Indice", 22}}, {}};
            // The seed is looked up by its key alone, before it has a value; a negative index
            // means the model has none.
            if (m->tabela("ControleTelas") && m->semente(s) < 0) {
                s.valores = {{"valor", versao}};
                insereSemente(c, s);
            }
        }
    } catch (...) {
        // The connection has already been destroyed by now. A failure while dropping is swallowed
        // so that the caller gets the first error.
        try {
            schema::apagaBanco(p, nomeContas);
            schema::apagaBanco(p, nomeRequerim);
        } catch (...) {
        }
        throw;
    }
}

} // namespace upgrade
