// The registry's NULL clauses, defaults, and where declared the types and
// the column order, against the ones the upgrade steps declare
// (colunas_declaradas.h): a column stays apart only when it is listed below
// with the reason, as does a registry column no step makes and a declared
// column whose step gives neither its type nor its NULL clause.

#include "colunas_declaradas.h"
#include "schema/esquema.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace schema;

namespace {

// Coluna: a registry column of a whole table that no step makes.
// Registro: a declared column (written without a type) whose step gives
// neither its type nor its NULL clause: the registry's stand. Column "*":
// every column of the table, where its step names the columns only.
enum class Aspecto { NotNull, Padrao, Tipo, Coluna, Registro };

// One entry excuses one aspect of one column, so a column that differs in both its NULL clause and
// its default needs two, as OS.hora_inicio has. The motivo is for the reader; the test does not
// print or compare it.
struct Excecao {
    Banco banco;
    const char *tabela;
    const char *coluna;
    Aspecto aspecto;
    const char *motivo;
};

// Kept apart from the steps' declaration, each for its reason.
const QVector<Excecao> &excecoes()
{
    const char *codigosServico = "service codes pass smallint: our own last block widens the steps' smallint to int";
    const char *namesOnly = "its steps write rows by position and its readers name the columns: no step gives a type";
    const char *tiposPedido = "request-type codes pass smallint (the register's code is an int): our own last block widens the step's smallint to int";
    const char *agendamento = "no appointment is the zero date, which every path writing a request gives and the issue takes as due; our own last block turns the NULLs an older build left into it, and month-closing copies keep NULL as the server left them there: the clause and default would only rebuild the request table";
    const char *ligacoesManobra = "a place link holds the type of the key it names (Bairro, Logradouro, ROTA_LEITURA): our own last block widens what the step made narrower";
    // Static because the test keeps pointers to these entries in its lookup table; a list rebuilt
    // on each call would leave them dangling.
    static const QVector<Excecao> e = {
        {Banco::Requerim, "OS", "hora_inicio", Aspecto::NotNull, "empty until the order is closed: the closing and consultation forms show NULL as a blank time"},
        {Banco::Requerim, "OS", "hora_inicio", Aspecto::Padrao, "empty until the order is closed: the closing and consultation forms show NULL as a blank time"},
        {Banco::Requerim, "OS", "hora_termino", Aspecto::NotNull, "empty until the order is closed: the closing and consultation forms show NULL as a blank time"},
        {Banco::Requerim, "OS", "hora_termino", Aspecto::Padrao, "empty until the order is closed: the closing and consultation forms show NULL as a blank time"},
        {Banco::Requerim, "OS", "data_os_termino", Aspecto::Padrao, "an open work order holds NULL here: the transfer and its reports test for it"},
        {Banco::Requerim, "REQUERIMENTO", "data_agendamentoOS", Aspecto::NotNull, agendamento},
        {Banco::Requerim, "REQUERIMENTO", "data_agendamentoOS", Aspecto::Padrao, agendamento},
        {Banco::Contas, "DadosAdicionaisUsuario13", "HidrometroAnt", Aspecto::NotNull, "kept NOT NULL through the widening to 15: every meter exchange writes both meters"},
        {Banco::Contas, "DadosAdicionaisUsuario13", "HidrometroTroca", Aspecto::NotNull, "kept NOT NULL through the widening to 15: every meter exchange writes both meters"},
        {Banco::Contas, "FATURAMENTO_TOTALBI", "cod_servico", Aspecto::Tipo, codigosServico},
        {Banco::Contas, "FATURAMENTO_ESTARREC01_BI", "cod_servico", Aspecto::Tipo, codigosServico},
        {Banco::Contas, "ESTORNO_TOTALBI", "cod_servico", Aspecto::Tipo, codigosServico},
        {Banco::Contas, "INCLUSAO_TOTALBI", "cod_servico", Aspecto::Tipo, codigosServico},
        {Banco::Contas, "GradeLeit_A11", "Hidrometro", Aspecto::Tipo, "meter numbers pass 12: our own last block widens the step's nvarchar(12) to 15"},
        {Banco::Contas, "ContaArraste_Guias", "Cod_servico", Aspecto::Tipo, codigosServico},
        {Banco::Contas, "LEITURA_TEMP", "cod_leiturista", Aspecto::Tipo, "reader codes pass smallint: our own last block widens the steps' smallint to int"},
        {Banco::Contas, "LEITURAS", "Cod_leiturista", Aspecto::Tipo, "reader codes pass smallint: our own last block widens the steps' smallint to int"},
        {Banco::Contas, "ControleParc", "cod_requerimento", Aspecto::Tipo, "request-type codes pass smallint: our own last block widens the step's smallint to int"},
        {Banco::Requerim, "DetalhamentoReq_Guias", "cod_ligacao", Aspecto::Tipo, "connection codes pass smallint: our own last block widens the step's smallint to int"},
        {Banco::Requerim, "DetalhamentoReq_Guias", "cod_servico", Aspecto::Tipo, "service codes pass smallint: our own last block widens the step's smallint to int"},
        {Banco::Requerim, "REQUERIMENTO_OS", "cod_requerimento", Aspecto::Tipo, tiposPedido},
        {Banco::Requerim, "REQUERIMENTO_OS", "cod_requerimento_OS", Aspecto::Tipo, tiposPedido},
        {Banco::Requerim, "TIPO_REQUERIMENTO_MATERIAL_OS", "cod_requerimento", Aspecto::Tipo, tiposPedido},
        {Banco::Requerim, "OS", "tipo_requerimento", Aspecto::Tipo, tiposPedido},
        {Banco::Requerim, "OS_RELACIONAMENTO", "tipo_requerimento", Aspecto::Tipo, tiposPedido},
        {Banco::Requerim, "Manobra_bairro", "Cod_bairro", Aspecto::Tipo, ligacoesManobra},
        {Banco::Requerim, "Manobra_logradouro", "Cod_logradouro", Aspecto::Tipo, ligacoesManobra},
        {Banco::Requerim, "Manobra_roteiro", "Quadrante_zona", Aspecto::Tipo, ligacoesManobra},
        {Banco::Contas, "tbLOG_progSuporteVandrel", "idSessao", Aspecto::Tipo, "a GUID, kept as its 36-character text: neither engine has the server's GUID type"},
        {Banco::Requerim, "OS_COLETORBAIXA_PROBL", "obs", Aspecto::NotNull, "the 5.0.01 step that widens it NOT NULL runs in no block, so every installation keeps it nullable; our own last block widens it to 300 and leaves the NULL clause, the critique readers print a NULL as no text"},
        {Banco::Requerim, "GrupoImpressao_OS", "origem_os", Aspecto::Coluna, "the work-order listing's CAB filter reads it (the types of the groups whose origem_os is 90)"},
        {Banco::Contas, "CadMultaJuros", "*", Aspecto::Registro, namesOnly},
        {Banco::Contas, "menus", "*", Aspecto::Registro, namesOnly},
        {Banco::Contas, "da_servico", "*", Aspecto::Registro, "its steps read and update these columns by name; none makes or alters them"},
        {Banco::Contas, "leituristas", "cod_leiturista", Aspecto::Registro, "the reader-0 step writes it by name; no step gives the table's columns"},
        {Banco::Contas, "DadosAdicionaisUsuario08", "ContaCorrente", Aspecto::Registro, "as old as the table: its writers give a text (account and check digit), no step its width or NULL clause"},
    };
    return e;
}

// Decides how normaliza compares a default that reads as a number: by value for these kinds, by
// its digits for the others.
bool numerico(Kind k)
{
    switch (k) {
    case Kind::Int: case Kind::SmallInt: case Kind::TinyInt: case Kind::BigInt: case Kind::Bit:
    case Kind::Numeric: case Kind::Float: case Kind::Identity:
        return true;
    default:
        return false;
    }
}

// One spelling per value: the server reads a date default of '00:00:00',
// '' or 0 as its base date, a number default the same quoted or not.
QString normaliza(QString p, const Tipo &tipo)
{
    p = p.trimmed();
    // Peels every enclosing pair, so ((0)) and (0) both come out as 0.
    while (p.startsWith('(') && p.endsWith(')'))
        p = p.mid(1, p.size() - 2).trimmed();
    // No default stays an empty string, distinct from a default of '', which still has its two
    // quotes at this point.
    if (p.isEmpty())
        return p;
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    const bool aspas = p.size() >= 2 && p.startsWith('\'') && p.endsWith('\'');
    const QString nu = aspas ? p.mid(1, p.size() - 2) : p;
    bool ok = false;
    const double n = nu.toDouble(&ok);
    if (tipo.kind == Kind::DateTime) {
        // All the spellings of the base date become the same word. The prefix test accepts it with
        // or without a time part, so '1900-01-01 00:00:00' equals 0 and ''.
        if (nu.isEmpty() || nu == "00:00:00" || (ok && n == 0) || nu.startsWith("1900-01-01"))
            return "base";
        return p.toLower();
    }
    // On a number column 0. and '0' both become 0. On a text column the quotes are put back around
    // the original digits, so 0 equals '0' but '00' remains a different text.
    if (ok)
        return numerico(tipo.kind) ? QString::number(n) : "'" + nu + "'";
    // Whatever is left, such as a function call or a letter code, is compared without regard to
    // case.
    return p.toLower();
}

// One column as a step declares it, split from its compact text by le. An empty padrao means that
// no default was declared.
struct Declarada {
    QString nome;
    QString tipo; // empty: not declared here
    bool notNull = true;
    QString padrao;
};

// Reads name, then optionally :type, ? for nullable and =default. For example
// "valor:numeric(10,2)?=0" gives the name valor, the type numeric(10,2), notNull false and the
// default 0.
Declarada le(const QString &item)
{
    Declarada d;
    // The default is cut off first, at the first =, because it may itself hold a colon, as
    // '00:00:00' does, which would otherwise be taken for the start of a type.
    const int igual = item.indexOf('=');
    QString nome = igual < 0 ? item : item.left(igual);
    if (igual >= 0)
        d.padrao = item.mid(igual + 1);
    // The mark must go before the type is read, or it would stay on the end of the type's text.
    if (nome.endsWith('?')) {
        d.notNull = false;
        nome.chop(1);
    }
    const int doisPontos = nome.indexOf(':');
    if (doisPontos >= 0) {
        d.tipo = nome.mid(doisPontos + 1).trimmed().toLower();
        nome = nome.left(doisPontos);
    }
    d.nome = nome;
    return d;
}

// The steps' type wording as the registry writes it.
QString tipoRegistro(QString t)
{
    // Spaces go first so that the later tests see one form: "int identity" becomes intidentity and
    // "numeric(10, 2)" becomes numeric(10,2). The tests are case-sensitive; le has already lowered
    // the declared type.
    t.remove(' ');
    // The leading n is dropped, so national and plain text types of equal length compare as the
    // same: nvarchar(12) becomes varchar(12).
    if (t.startsWith("nvarchar") || t.startsWith("nchar"))
        t.remove(0, 1);
    if (t == "money")
        return "numeric(19,4)";
    if (t == "date")
        return "datetime";
    // Replaces just the seven letters of the word, keeping precision and scale: decimal(10,2)
    // becomes numeric(10,2).
    if (t.startsWith("decimal"))
        t.replace(0, 7, "numeric");
    if (t == "intidentity" || t == "identity")
        return "intidentity";
    return t;
}

// Table and column are lowered, so the exceptions, the steps and the registry may differ in case
// and still meet. The aspect's number ends the key: os.hora_inicio is followed by 0 for NotNull
// and 1 for Padrao.
QString chave(Banco b, const QString &tabela, const QString &coluna, Aspecto a)
{
    return QString("%1.%2.%3.%4").arg(int(b)).arg(tabela.toLower(), coluna.toLower()).arg(int(a));
}

} // namespace

TEST(ColunasDeclaradas, RegistryKeepsTheStepsNullClausesAndDefaults)
{
    QHash<QString, const Excecao *> listadas;
    for (const Excecao &e : excecoes())
        listadas.insert(chave(e.banco, e.tabela, e.coluna, e.aspecto), &e);
    // Keys that excused something during the run. Whatever is listed but missing from here at the
    // end is reported, which keeps the exception list from outliving its differences.
    QSet<QString> usadas;
    QStringList faltas;
    // These count differences whether or not an exception covers them, so they can be above zero
    // in a passing run.
    int nulas = 0, semPadrao = 0, outroPadrao = 0, outroTipo = 0;
    for (const colunas_declaradas::TabelaDeclarada &td : colunas_declaradas::tabelas()) {
        const Tabela *t = registro().busca(td.banco, td.tabela);
        if (!t) {
            faltas << QString("%1: not in the registry").arg(td.tabela);
            continue;
        }
        // Here the step gives the table's full column list. The two lists are compared in order,
        // so a column in the wrong place fails just as a missing or extra one does.
        if (td.todas) {
            QStringList declaradas, registradas;
            for (const QString &item : td.colunas)
                declaradas << le(item).nome.toLower();
            for (const Coluna &c : t->colunas) {
                // A column excused as Coluna is left out of the registry's side before the
                // comparison, so it does not shift the columns after it.
                const QString k = chave(td.banco, t->nome, c.nome, Aspecto::Coluna);
                if (listadas.contains(k))
                    usadas.insert(k);
                else
                    registradas << c.nome.toLower();
            }
            if (declaradas != registradas)
                faltas << QString("%1: columns %2, declared %3").arg(t->nome, registradas.join(","), declaradas.join(","));
        }
        for (const QString &item : td.colunas) {
            const Declarada d = le(item);
            const Coluna *c = t->coluna(d.nome);
            if (!c) {
                faltas << QString("%1.%2: not in the registry").arg(t->nome, d.nome);
                continue;
            }
            // A default that only the registry has is a failure in a whole table, and no exception
            // is looked up for it. In a partly declared table it passes, since the step may not
            // speak of it.
            if (td.todas && d.padrao.isEmpty() && !c->padrao.isEmpty())
                faltas << QString("%1.%2: default %3, declared none").arg(t->nome, c->nome, c->padrao);
            // The column's own entry is tried before the table's "*". When neither is listed,
            // registro is left holding the "*" key and the lookup below simply fails.
            QString registro = chave(td.banco, t->nome, c->nome, Aspecto::Registro);
            if (!listadas.contains(registro))
                registro = chave(td.banco, t->nome, "*", Aspecto::Registro);
            if (listadas.contains(registro)) {
                usadas.insert(registro);
                // The exception holds only while the step gives neither a type nor a default. The
                // column then skips the comparisons below, since there is nothing declared to hold
                // the registry to.
                if (!d.tipo.isEmpty() || !d.padrao.isEmpty())
                    faltas << QString("%1.%2: listed as the registry's, declared %3").arg(t->nome, c->nome, item);
                continue;
            }
            if (d.tipo.isEmpty())
                faltas << QString("%1.%2: declared without a type").arg(t->nome, c->nome);
            // Both sides go through tipoRegistro, so only a real difference counts: a declared
            // nvarchar(12) matches varchar(12), but against varchar(15) it needs a Tipo entry.
            if (!d.tipo.isEmpty() && tipoRegistro(d.tipo) != tipoRegistro(c->tipo.texto())) {
                ++outroTipo;
                const QString k = chave(td.banco, t->nome, c->nome, Aspecto::Tipo);
                if (listadas.contains(k))
                    usadas.insert(k);
                else
                    faltas << QString("%1.%2: %3, declared %4").arg(t->nome, c->nome, c->tipo.texto(), d.tipo);
            }
            // The opposite direction from the NULL check further down: the registry is stricter
            // than the step. It is tested in whole tables only, and identity columns are passed
            // over because they cannot hold NULL anyway.
            if (td.todas && !d.notNull && c->notNull && c->tipo.kind != Kind::Identity) {
                const QString k = chave(td.banco, t->nome, c->nome, Aspecto::NotNull);
                if (listadas.contains(k))
                    usadas.insert(k);
                else
                    faltas << QString("%1.%2: NOT NULL, declared nullable").arg(t->nome, c->nome);
            }
            // Settles one difference: a listed key is marked as used, otherwise the text goes to
            // the failures. The key names the aspect alone, so one NotNull entry would excuse a
            // difference in either direction.
            auto falta = [&](Aspecto a, const QString &texto) {
                const QString k = chave(td.banco, t->nome, c->nome, a);
                if (listadas.contains(k))
                    usadas.insert(k);
                else
                    faltas << QString("%1.%2: %3").arg(t->nome, c->nome, texto);
            };
            // An identity column counts as NOT NULL whatever its flag says, so a step that
            // declares it NOT NULL does not raise a difference.
            const bool notNull = c->notNull || c->tipo.kind == Kind::Identity;
            if (d.notNull && !notNull) {
                ++nulas;
                falta(Aspecto::NotNull, "nullable, declared NOT NULL");
            }
            // A missing default and a different one are both excused by Padrao but counted apart.
            // Both texts are normalised with the registry's type, as the declared type is only
            // text here.
            if (!d.padrao.isEmpty() && c->padrao.isEmpty()) {
                ++semPadrao;
                falta(Aspecto::Padrao, "no default, declared " + d.padrao);
            } else if (!d.padrao.isEmpty() && normaliza(d.padrao, c->tipo) != normaliza(c->padrao, c->tipo)) {
                ++outroPadrao;
                falta(Aspecto::Padrao, QString("default %1, declared %2").arg(c->padrao, d.padrao));
            }
        }
    }
    // A "*" entry needs just one column of its table to count as used. An entry that excused
    // nothing must be removed from the list, or this fails.
    for (auto it = listadas.cbegin(); it != listadas.cend(); ++it)
        if (!usadas.contains(it.key()))
            faltas << QString("%1.%2: listed apart but agrees now").arg(it.value()->tabela, it.value()->coluna);
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join("\n").toStdString();
    // Kept in the test's report so that a change in the number of excused differences shows even
    // when the test passes.
    RecordProperty("nullable", nulas);
    RecordProperty("defaults_missing", semPadrao);
    RecordProperty("defaults_differing", outroPadrao);
    RecordProperty("types_differing", outroTipo);
}

// The spellings the comparison takes as one value, and one it does not.
TEST(ColunasDeclaradas, DefaultsCompareByValue)
{
    struct Caso {
        const char *a, *b;
        Tipo tipo;
        bool igual;
    };
    // With Money, "0." reads as zero and "(0)" loses its parentheses, so both give 0. The last two
    // rows must differ, which shows that normaliza does not fold distinct values together.
    const Caso casos[] = {
        {"'00:00:00'", "'1900-01-01 00:00:00'", DateTime(), true},
        {"0", "'1900-01-01 00:00:00'", DateTime(), true},
        {"''", "'1900-01-01 00:00:00'", DateTime(), true},
        {"'0'", "0", Int(), true},
        {"0.", "(0)", Money(), true},
        {"0", "'0'", VarChar(5), true},
        {"'N'", "'S'", VarChar(1), false},
        {"1", "0", SmallInt(), false},
    };
    // Comparing the result with igual checks both outcomes in one expectation, and the message
    // names the pair that failed.
    for (const Caso &c : casos)
        EXPECT_EQ(normaliza(c.a, c.tipo) == normaliza(c.b, c.tipo), c.igual) << c.a << " / " << c.b;
}
