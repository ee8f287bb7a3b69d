// Collected values wider than their target column: every layout-driven
// import leaves the field out with a problem row naming it and goes on,
// the same on both backends (PostgreSQL would refuse the write, SQLite
// would keep the value past the column's width).

#include "registers/recad/importacao.h"

#include "common/caixa.h"

#include "registers/recad/recad_teste.h"
#include "schema/valor_coluna.h"

#include <limits>

using namespace rq;
using namespace rq::recad;

namespace {

// Used inside the import lambdas below. Being namespace constants they need no capture, and only a
// lambda without captures converts to the plain function pointer Importa.
constexpr int kArqL = 71, kAnoL = 2026, kCicloL = 1;
const QDate kDataL(2026, 3, 2);

// Characters a column holds (0: any), or the largest number it holds.
int largura(const schema::Tipo &t)
{
    // A width of 0 means no limit, which is also what Text and the number types return. Callers
    // therefore ask texto() as well before they read 0 as "any length".
    switch (t.kind) {
    case schema::Kind::Char:
    case schema::Kind::VarChar:
        return qMax(t.tamanho, 0);
    default:
        return 0;
    }
}

// The result is 64-bit so that a caller can add one to the Int maximum: 2147483647 becomes
// 2147483648 without overflow. A 0 means the type has no range the test can exceed, and the field
// is then skipped.
qint64 maiorNumero(const schema::Tipo &t)
{
    switch (t.kind) {
    case schema::Kind::TinyInt: return 255;
    case schema::Kind::SmallInt: return 32767;
    case schema::Kind::Int: return std::numeric_limits<qint32>::max();
    case schema::Kind::Bit: return 1;
    default: return 0;
    }
}

bool texto(const schema::Tipo &t)
{
    return t.kind == schema::Kind::Char || t.kind == schema::Kind::VarChar || t.kind == schema::Kind::Text;
}

// Walks the survey rows and counts the fields left out.
struct Contagem : Progresso {
    int max = 0, atual = 0;
    QStringList recusados; // "connection/column"
    void defineMax(int m) override { max = m; }
    void defineValor(int v) override { atual = v; }
    int valor() const override { return atual; }
    void defineVisivel(bool) override {}
    // One entry for each refused field and connection, such as "1/telefone", so a test can see
    // that the second connection was refused too and not just the first.
    void valorRecusado(qint64 cod, const QString &campo) override { recusados << QString("%1/%2").arg(cod).arg(campo); }
};

class ValoresLargos : public RecadTeste {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the rest drops and rebuilds a table on the
        // connection it prepares.
        RecadTeste::SetUp();
        // A survey file may carry values past the survey's own widths
        // (SQLite keeps them): here every survey text holds any length.
        schema::Tabela dados = *schema::registro().busca(schema::Banco::Contas, "RECAD_DADOS");
        // This loop changes a copy of the table description. The registry keeps the declared one,
        // which the layout test later reads to learn whether a survey column is text or number.
        for (schema::Coluna &c : dados.colunas) {
            // Key columns keep their type and stay not null; only the collected columns are
            // loosened.
            if (dados.chave.contains(c.nome, Qt::CaseInsensitive))
                continue;
            // Lets a survey row give just the columns under test and leave the others null.
            c.notNull = false;
            if (texto(c.tipo))
                c.tipo = schema::VarChar(0);
        }
        contas().exec("DROP TABLE RECAD_DADOS");
        contas().execScript(schema::ddlTabela(dados, contas().backend(), dados.nome));
        // Two connections, so that a refusal on the first can be followed by work on the second.
        // Their additional-data rows exist from the start, which gives every target a stored value
        // to compare with afterwards.
        for (int cod : {1, 2}) {
            contas().exec("INSERT INTO USUARIO (cod_ligacao, telefone) VALUES (?, '1')", {cod});
            contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento) "
                          "VALUES (?, 0, '0')",
                          {cod});
        }
    }
    void limpa()
    {
        // USUARIO and DADOSADICIONAISUSUARIO are left as they are, so the tests read the stored
        // values again before each import instead of assuming the initial ones.
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_LAYOUT", "RECAD_DADOS_PROBL", "auditoria"})
            contas().exec(QString("DELETE FROM ") + t);
    }
    // The same collected value for both connections (and the position
    // every survey row carries).
    void levantamentos(const QString &coluna, const QVariant &valor)
    {
        for (int cod : {1, 2})
            contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, gps_longitude, "
                          "gps_latitude, " + coluna + ") VALUES (?, ?, ?, 2, ?, '-47.1', '-22.9', ?)",
                          {kArqL, kAnoL, kCicloL, cod, valor});
    }
    QVariant guardado(const QString &tabela, const QString &coluna, int cod = 1)
    {
        return contas().scalar("SELECT " + coluna + " FROM " + tabela + " WHERE cod_ligacao = ?", {cod});
    }
};

using Importa = bool (*)(db::Connection &, Progresso *);

TEST_F(ValoresLargos, EveryTargetColumnOfTheLayoutImportsRefusesWhatItCannotHoldAndTheWalkGoesOn)
{
    const struct {
        const GrupoRecad &g;
        Importa importa;
    } grupos[] = {
        {GrupoEnderecoCategoria(),
         [](db::Connection &c, Progresso *p) { return ImportaRecad_EnderecoCategoria(c, kArqL, kAnoL, kCicloL, p); }},
        {GrupoSituacaoHidrometro(),
         [](db::Connection &c, Progresso *p) {
             return ImportaRecad_SituacaoHidrometro(c, kArqL, kAnoL, kCicloL, kDataL, p);
         }},
        {GrupoContatoImovel(),
         [](db::Connection &c, Progresso *p) { return ImportaRecad_ContatoImovel(c, kArqL, kAnoL, kCicloL, p); }},
        {GrupoDocProprietario(),
         [](db::Connection &c, Progresso *p) { return ImportaRecad_DocProprietario(c, kArqL, kAnoL, kCicloL, p); }},
    };
    const schema::Tabela *lev = schema::registro().busca(schema::Banco::Contas, "RECAD_DADOS");
    // f and alvo point into the group and the schema registry and own nothing. antes is filled
    // later, just before the import.
    struct Caso {
        const CampoRecad *f;
        QString coluna;
        const schema::Coluna *alvo;
        QVariant valor, antes;
    };
    // Counts the fields that reached the strict checks. So many are skipped below that the loops
    // could pass while testing nothing; the final expectation rules that out.
    int simples = 0;
    for (const auto &g : grupos) {
        for (const QString tabela : {"USUARIO", "DADOSADICIONAISUSUARIO"}) {
            // Every field of the group to this target, past the target's
            // width (or range), in digits so that number fields take it too;
            // a cut the import makes is left out. One survey row each.
            QVector<Caso> casos;
            for (const CampoRecad &f : g.g.campos) {
                const bool usuario = tabela == "USUARIO";
                const QString coluna = usuario ? f.colunaUsuario : f.colunaAdicional;
                const schema::Coluna *cl = lev->coluna(f.coluna);
                const schema::Coluna *ca = schema::ColunaDoModelo(schema::Banco::Contas, tabela, coluna);
                if (!cl || coluna.isEmpty() || !ca)
                    continue;
                // The group's own length limit applies to USUARIO only. When it is no larger than
                // the column, the import cuts the text to fit and there is nothing to refuse, so
                // the field is left out.
                const int m = largura(ca->tipo), limite = usuario ? f.limiteUsuario : 0;
                QVariant valor;
                // One character too many: a column of 10 gets eleven sevens. A number column gets
                // its maximum plus one, such as 32768 for a SMALLINT.
                if (texto(ca->tipo) && m > 0 && !(limite > 0 && limite <= m))
                    valor = QString(m + 1, '7');
                else if (maiorNumero(ca->tipo) > 0)
                    valor = QString::number(maiorNumero(ca->tipo) + 1);
                else
                    continue;
                // If the field's preparation already brings the value within the column, no
                // refusal can be expected.
                if (f.prepara && schema::ForaDaColuna(*ca, f.prepara(valor).toString()).isEmpty())
                    continue;
                // A survey column that is a number was not widened, so the value must fit it or
                // the test's own insert would be at fault. It is then bound as a number and not as
                // text.
                if (!texto(cl->tipo)) {
                    if (!schema::ForaDaColuna(*cl, valor.toString()).isEmpty())
                        continue;
                    valor = valor.toLongLong();
                }
                casos.append({&f, coluna, ca, valor, {}});
            }
            limpa();
            QStringList colunas;
            db::Binds valores;
            for (Caso &k : casos) {
                layout(k.f->coluna, "S", tabela);
                colunas << k.f->coluna;
                valores << k.valor;
                k.antes = guardado(tabela, k.coluna);
            }
            // The placeholders follow the column list: four for the keys, then one for each case,
            // in the order the loop above filled colunas and valores.
            for (int cod : {1, 2})
                contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, " +
                                  colunas.join(", ") + ") VALUES (?, ?, ?, 2, ?" +
                                  QString(", ?").repeated(int(colunas.size())) + ")",
                              db::Binds{kArqL, kAnoL, kCicloL, cod} + valores);
            // No answer is scripted, because a refused value must not open a box. The progress
            // value of 2 then shows that the walk reached the second connection.
            caixa::Roteiro r;
            Contagem p;
            EXPECT_TRUE(g.importa(contas(), &p));
            EXPECT_EQ(r.quantas(), 0);
            EXPECT_EQ(p.atual, 2);
            const QString todos = problemas(1).join('\n');
            for (const Caso &k : casos) {
                SCOPED_TRACE((k.f->coluna + " -> " + tabela + "." + k.coluna).toStdString());
                const QVariant depois = guardado(tabela, k.coluna);
                // Holds for every field, including those with a rule of their own: whatever was
                // written, the column must be able to hold it.
                EXPECT_EQ(schema::ForaDaColuna(*k.alvo, depois.toString()), QString());
                // A rule may derive another value and write that, so an unchanged column and a
                // refusal by name are demanded of the plain fields only.
                if (k.f->regra)
                    continue;
                // A field of the plain policy reaches the write: refused by name.
                ++simples;
                EXPECT_EQ(depois, k.antes);
                EXPECT_TRUE(todos.contains(QString::fromUtf8("Campo %1 não atualizado").arg(k.f->coluna))) << todos.toStdString();
                EXPECT_TRUE(p.recusados.contains("1/" + k.f->coluna) && p.recusados.contains("2/" + k.f->coluna));
                EXPECT_FALSE(auditorias(1).join('\n').contains(k.f->rotulo + ":")) << auditorias(1).join('\n').toStdString();
            }
        }
    }
    EXPECT_GT(simples, 10);
}

TEST_F(ValoresLargos, TheFixedImportsRefuseWhatTheirTargetsCannotHold)
{
    // These imports get no layout rows here; their targets are fixed in the import. 40000 exceeds
    // the SMALLINT maximum of 32767 but still fits the qint64 it is bound as.
    const struct {
        const char *nome, *coluna, *tabela, *colunaAlvo;
        QVariant valor;
        Importa importa;
    } casos[] = {
        {"a 10,000-character phone", "telefone", "USUARIO", "telefone", QString(10000, '9'),
         [](db::Connection &c, Progresso *p) { return ImportaRecad_DadosAdicionais(c, kArqL, kAnoL, p); }},
        {"residents past a SMALLINT", "num_moradores", "DADOSADICIONAISUSUARIO", "num_moradores", qint64(40000),
         [](db::Connection &c, Progresso *p) {
             return ImportaRecad_LigacaoHidrometro(c, kArqL, kAnoL, kCicloL, kDataL, p);
         }},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        levantamentos(k.coluna, k.valor);
        const QVariant antes = guardado(k.tabela, k.colunaAlvo);
        caixa::Roteiro r;
        Contagem p;
        EXPECT_TRUE(k.importa(contas(), &p));
        EXPECT_EQ(r.quantas(), 0);
        EXPECT_EQ(p.atual, 2);
        EXPECT_EQ(guardado(k.tabela, k.colunaAlvo), antes);
        // Compared as a whole list, so the one wide column must be the only refusal for each
        // connection; the coordinates carried by the same survey row have to be accepted.
        EXPECT_EQ(p.recusados, QStringList({QString("1/") + k.coluna, QString("2/") + k.coluna}));
        EXPECT_TRUE(problemas(1).join('\n').contains(QString::fromUtf8("Campo %1 não atualizado").arg(k.coluna)))
            << problemas(1).join('\n').toStdString();
    }
}

} // namespace
