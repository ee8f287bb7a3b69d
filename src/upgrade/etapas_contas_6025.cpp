// Block 6.0.25 of the accounts database: the settlement-programme tables,
// programme 1 taken from the loose CONTROLE_REFIS settings, the programme
// code of the negotiations and the billing-comparison menu.
#include "upgrade/etapas_contas_6018_apoio.h"
#include "common/estado/estado.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <map>

namespace upgrade {

using namespace b6018;

namespace {

// Turns the numbered CONTROLE_REFIS settings into rows of the settlement-programme tables.
// configuracoesRefis reads them into a map by index, Migracao converts single entries to typed
// values, and migraProgramaUm inserts them as programme 1. copiaFaixas then spreads the indexes
// above 50 over the two range tables. criaTabelasRefis fixes the order: the programme must be in
// place before the ranges, which are copied only if a programme row exists. The remaining steps
// add a menu and a column.
const QString kV = "6.0.25 ";

// The CONTROLE_REFIS settings by index. One index under several system keys
// takes the accounts system's row.
std::map<int, QString> configuracoesRefis(db::Connection &c)
{
    // The CASE sorts the accounts system's row first within each index and the loop keeps the
    // first row it meets, so that row wins. Without one, a row of another system is taken.
    std::map<int, QString> r;
    const QString sistema = rq::estado().Sistema_Contas;
    for (const db::Row &l : c.query("SELECT Indice, valor, Sistema FROM ControleTelas WHERE upper(tela) = 'CONTROLE_REFIS' "
                                    "ORDER BY Indice, CASE WHEN upper(Sistema) = upper(?) THEN 0 ELSE 1 END",
                                    {sistema})) {
        const int i = int(l.integer("Indice"));
        if (!r.count(i))
            r[i] = l.text("valor");
    }
    return r;
}

db::Error falhaRefis(const QString &texto) { return db::Error(db::ErrorKind::Other, texto); }

// Reads settings under two rules. An optional setting that is missing becomes a null of the
// column's type, while exigido raises an error for one that must be there. A setting that is
// present but empty counts as present in both cases, and a number or date that cannot be read
// raises an error instead of being stored as something else.
class Migracao {
public:
    explicit Migracao(std::map<int, QString> c) : c_(std::move(c)) {}
    bool tem(int i) const { return c_.count(i) > 0; }
    QVariant texto(int i, int ate = -1) const
    {
        if (!tem(i))
            return QVariant(QMetaType(QMetaType::QString));
        // A negative ate means no cut; otherwise the text is shortened to at most ate characters.
        return ate < 0 ? c_.at(i) : c_.at(i).left(ate);
    }
    // A setting a programme cannot be without.
    QString exigido(int i) const
    {
        if (!tem(i))
            throw falhaRefis(QString::fromUtf8("Falta a configuração CONTROLE_REFIS %1 do programa REFIS.").arg(i));
        return c_.at(i);
    }
    // The index serves only the error message; the value comes from t. Blank text gives 0, " 12 "
    // gives 12, and "12a" raises an error because toLongLong accepts no trailing characters.
    static qint64 numero(int i, const QString &t)
    {
        const QString s = t.trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            throw falhaRefis(QString::fromUtf8("A configuração CONTROLE_REFIS %1 (\"%2\") não é um número.").arg(i).arg(t));
        return n;
    }
    // primeiros cuts the text before it is read, so a code followed by a description works: with
    // 2, "12 - abc" gives 12 and "5 - abc" gives 5 once the blank is trimmed. Missing gives null,
    // but present and empty gives 0.
    QVariant inteiro(int i, int primeiros = -1) const
    {
        if (!tem(i))
            return QVariant(QMetaType(QMetaType::Int));
        return numero(i, primeiros < 0 ? c_.at(i) : c_.at(i).left(primeiros));
    }
    // Cents kept as a text of digits.
    static QVariant dinheiro(int i, const QString &t) { return db::Dinheiro::deDecimos4(numero(i, t) * 100).paraBanco(); }
    QVariant dinheiroOpcional(int i) const
    {
        return tem(i) ? dinheiro(i, c_.at(i)) : QVariant(QMetaType(QMetaType::QString));
    }
    // ddmmyyyy; empty is the "no date" 31/12/1899.
    QVariant data(int i) const
    {
        if (!tem(i))
            return QVariant(QMetaType(QMetaType::QDateTime));
        const QString t = c_.at(i).trimmed();
        if (t.isEmpty())
            return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
        // "15032014" splits into day 15, month 03 and year 2014. With separators, "15/03/2014"
        // yields "/0" as the month, which reads as 0 and is refused.
        const QDate d(t.right(4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
        // The length test is needed besides isValid: the seven characters "1112014" would overlap
        // into 11/12/2014, a valid date that nobody entered.
        if (!d.isValid() || t.size() < 8)
            throw falhaRefis(QString::fromUtf8("A configuração CONTROLE_REFIS %1 (\"%2\") não é uma data.").arg(i).arg(t));
        return QDateTime(d, QTime(0, 0));
    }
    // A service setting: "10%" and the like keep their first two characters.
    QVariant servico(int i) const
    {
        if (!tem(i))
            return QVariant(QMetaType(QMetaType::QString));
        const QString t = c_.at(i);
        // Four characters or more are cut to two, so "10 %" gives "10"; up to three characters
        // pass whole.
        return t.size() > 3 ? t.left(2) : t.left(50);
    }

private:
    std::map<int, QString> c_;
};

void migraProgramaUm(db::Connection &c)
{
    const Migracao m(configuracoesRefis(c));
    // Setting 1, the decree, decides whether there is a programme to migrate. Without it the table
    // stays empty and the range copies in criaTabelasRefis are skipped as well.
    if (!m.tem(1))
        return;
    const QString decreto = m.texto(1, 300).toString();
    // The values stand in the order of the INSERT's column list, not of the setting numbers, so a
    // change to one list has to be made in the other. An empty decree still gets a description,
    // "Refis Tipo 1". All conversions happen here, so a missing or unreadable setting raises its
    // error before anything is inserted.
    const db::Binds v{QDateTime::currentDateTime(),
                      decreto.isEmpty() ? QString("Refis Tipo 1") : decreto,
                      decreto,
                      m.texto(2, 300),
                      m.exigido(3).left(1),
                      m.data(4),
                      m.data(5),
                      m.data(25),
                      m.data(26),
                      Migracao::dinheiro(6, m.exigido(6)),
                      Migracao::numero(7, m.exigido(7)),
                      m.inteiro(8),
                      m.inteiro(21),
                      m.exigido(9),
                      m.texto(10),
                      m.dinheiroOpcional(11),
                      m.texto(12),
                      m.inteiro(20, 2),
                      m.inteiro(13, 2),
                      m.tem(29) ? m.texto(29) : QVariant(QString("N")),
                      m.texto(14, 50),
                      m.exigido(15).left(50),
                      m.servico(16),
                      m.servico(17),
                      m.servico(18),
                      m.inteiro(19, 2),
                      m.inteiro(31, 2),
                      m.inteiro(32, 2),
                      m.inteiro(23, 2),
                      m.exigido(22),
                      Migracao::numero(24, m.exigido(24)),
                      m.tem(27) ? m.texto(27, 100) : QVariant(QString("")),
                      m.inteiro(28, 2),
                      QString("A"),
                      0};
    // Cod_ControleRefis is not in the column list, yet the UPDATE that follows and copiaFaixas
    // address the programme as 1, so this must be the first row of a new table. That UPDATE turns
    // 'A' into 'I' for an end date before today; one ending today stays active, as does one with a
    // null end or the "no date" 31/12/1899.
    c.exec("INSERT INTO DA_CONTROLEREFIS (Data_implant, Descricao, Decreto, TextoCancelamento, RenegociarRefis, "
           "DataInicioVigencia, DataFimVigencia, DataInicioAplicacao, DataFimAplicacao, ValorMinimoParc, QntdMaxParc, Carencia, "
           "QntdParcelasAtraso, UtilizaMulta, TipoMulta, ValorMulta, TipoAplicacaoMulta, ServicoMultaRefis, QntdFaixaParcelas, "
           "UtilizaFaixaLimite, TipoDivida, TipoDesconto, ServMulta, ServJuros, ServCorrecao, ServDescontoMulta, "
           "ServDescontoJuros, ServDescontoCorrecao, ServOutrosDescontos, AlteraDescontoRefis, DesconsideraVrMinParc, "
           "TipoParcelas, ConfigHonorarios, SituacaoRefis, ConfigReneg) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           v);
    // A validity that has already ended makes the programme inactive.
    c.exec("UPDATE DA_CONTROLEREFIS SET SituacaoRefis = 'I' WHERE Cod_ControleRefis = 1 AND DataFimVigencia > ? "
           "AND DataFimVigencia < ?",
           {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), QDateTime(QDate::currentDate(), QTime(0, 0))});
}

void copiaFaixas(db::Connection &c, const char *tabela, int de, int ate)
{
    // Both bounds are exclusive and the new index restarts at 1. With 50 and 100, setting 51
    // becomes 1 and 99 becomes 49; with 100 and -1, setting 101 becomes 1 with no upper limit.
    // Setting 100 belongs to neither range.
    for (const auto &[i, valor] : configuracoesRefis(c))
        if (i > de && (ate < 0 || i < ate))
            c.exec(QString("INSERT INTO %1 (Cod_ControleRefis, Indice, Valor) VALUES (1, ?, ?)").arg(tabela),
                   {i - de, valor.isNull() ? QString("") : valor}); // a setting without text: an empty one
}

} // namespace

void criaTabelasRefis(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The presence of DA_CONTROLEREFIS stands for all three tables and their contents.
    corpo.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("DA_CONTROLEREFIS", "U"); };
    corpo.instrucoes << instrucao(tabela("DA_CONTROLEREFIS"), ctx) << Instrucao{[] { migraProgramaUm(cc()); }, {}}
                     << instrucao(tabela("DA_CONTROLEREFIS_FaixaParcela"), ctx)
                     << Instrucao{[] {
                            // The ranges are stored under programme 1, so they are copied only
                            // when migraProgramaUm has inserted it.
                            if (cc().scalar("SELECT 1 FROM DA_CONTROLEREFIS").isValid())
                                copiaFaixas(cc(), "DA_CONTROLEREFIS_FaixaParcela", 50, 100);
                        }, {}}
                     << instrucao(tabela("DA_CONTROLEREFIS_LimiteParcela"), ctx)
                     << Instrucao{[] {
                            if (cc().scalar("SELECT 1 FROM DA_CONTROLEREFIS").isValid())
                                copiaFaixas(cc(), "DA_CONTROLEREFIS_LimiteParcela", 100, -1);
                        }, {}};
    executaPasso(passo("cc6025_CriaTabelas_DA_CONTROLEREFIS", kV, " - Criando tab. DA_ControleRefis",
                       "Erro na criação da tab. DA_ControleRefis (Versão 6.0.25). "),
                 corpo, flag, modo, banco, cc());
}

void etapasContas6025(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6025_CriaMenu_mnuCompFat", [](int &f, int m, const QString &b) {
        // This menu brings its positions, form and caption along, where the menus of block 6.0.21
        // are given by name alone.
        passoMenu(passo("cc6025_CriaMenu_mnuCompFat", kV, " - Criando menu COMPARAÇÃO DE FATURAMENTO",
                        "Erro na criação do menu COMPARAÇÃO DE FATURAMENTO (Versão 6.0.25). "),
                  "Contas", {70, 33}, "mnuCompFat", "FrmRelatGerencial_ComparacaoFat", "Relatório de comparação de faturamento",
                  f, m, b);
    });
    etapa(r, "cc6025_CriaTabelas_DA_CONTROLEREFIS", criaTabelasRefis);
    etapa(r, "cc6025_CriaCampo_DA_Negociacao_Cod_Refis", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6025_CriaCampo_DA_Negociacao_Cod_Refis", kV, " - Criando campo na tab. DA_Negociacao",
                       "Erro na criação de campo da tab. DA_Negociacao (Versão 6.0.25). "),
                 [] { return rq::Existe_CampoCC("DA_Negociacao", "Cod_Refis", "U"); }, {coluna("DA_Negociacao", "Cod_Refis")}, f,
                 m, b);
    });
}

} // namespace upgrade
