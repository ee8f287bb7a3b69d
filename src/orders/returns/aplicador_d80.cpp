// The question-answer applier (D80): the fixed set of questions rebuilt into
// OS_Adicional01, the customer's additional-data fields (audited) and the
// answers of the order's inspection questions.

#include "orders/returns/aplicadores.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/gravacao_os.h"
#include "platform/db/banco.h"
#include "schema/valor_coluna.h"

#include <QDateTime>
#include <QRegularExpression>
#include <stdexcept>

namespace rq::retorno {

namespace {

// Answer n (1 to 10) of a line, and its free text.
QString d80Resposta(const QString &linha, int n) { return linha.mid(23 + 20 * (n - 1), 20); }
// Positions count from zero. Answer 1 fills 23 to 42 and answer 10 fills 203 to 222, so the free
// text starts at 223. A line cut short gives empty text, which reads as a blank answer.
QString d80Livre(const QString &linha) { return linha.mid(223, 100); }
// Tests the first character of the answer untrimmed, so an "S" after a leading blank or a
// lowercase "s" counts as not marked.
bool d80Marcada(const QString &linha, int n) { return d80Resposta(linha, n).startsWith('S'); }

// The order's OS_Adicional01 row as the fixed answers build it.
struct FixasD80 {
    // The keys are column names and the values are the defaults of questions that were not
    // returned. d80Fixa only replaces values under these keys, so the insert has the same columns
    // whichever questions came back.
    QMap<QString, QVariant> valores{
        {"HidrLacrado", "N"},          {"HidrFunc", "N"},           {"ExisteFontProp", "N"},
        {"ExisteRedeEsgo", "N"},       {"ImovelLigRedeEsgo", "N"},  {"ExisteCaixaAgua", "N"},
        {"TesteUtilizado", 5},         {"ExisteVestigioVazAnt", "N"}, {"UsuDeclConsertoVaz", "N"},
        {"ConseguiuContatarVaz", "N"}, {"HouveTrocaHidr", "N"},     {"economias", "000"},
        {"NumPessoas", 0},             {"tempoMoradia", "0"},       {"LeituraUltima", QString(19, '0')}};
};

// Three digits of a number of units; the web reads a blank as none.
QString d80Economias(const QString &campo, bool web)
{
    // The blank is settled before CodigoDaLinha sees it, and only for the web; a blank from a file
    // goes through the conversion below.
    if (web && campo.trimmed().isEmpty())
        return "000";
    // Zero and negative numbers both become "000". A field "07" gives 7 and is stored as "007".
    const qint64 n = CodigoDaLinha(campo);
    return QString::number(n > 0 ? n : 0).rightJustified(3, '0');
}

// Applies one fixed line to the row under construction. Nothing is written here, and a code that
// no branch matches leaves the row as it is.
void d80Fixa(FixasD80 &r, qint64 codigo, const QString &linha, bool web)
{
    static const QMap<qint64, const char *> kSimNao{
        {99981, "HidrLacrado"},       {99982, "HidrFunc"},           {99983, "ExisteFontProp"},
        {99984, "ExisteRedeEsgo"},    {99985, "ImovelLigRedeEsgo"},  {99986, "ExisteCaixaAgua"},
        {99988, "ExisteVestigioVazAnt"}, {99989, "UsuDeclConsertoVaz"}, {99991, "HouveTrocaHidr"}};
    // For these codes only the first answer counts: anything not starting with "S" is stored as
    // "N".
    if (kSimNao.contains(codigo)) {
        r.valores[kSimNao.value(codigo)] = d80Marcada(linha, 1) ? "S" : "N";
    } else if (codigo == 99987) {
        // The first marked answer of the five gives its own number. With none marked the value
        // stays at the default 5.
        for (int n = 1; n <= 5; ++n)
            if (d80Marcada(linha, n)) {
                r.valores["TesteUtilizado"] = n;
                break;
            }
    } else if (codigo == 99990) {
        // The marked position picks the letter: answer 1 gives "N", 2 "S", 3 "V" and 4 "I". With
        // none marked the default "N" stays.
        static const char *kContato[] = {"N", "S", "V", "I"};
        for (int n = 1; n <= 4; ++n)
            if (d80Marcada(linha, n)) {
                r.valores["ConseguiuContatarVaz"] = kContato[n - 1];
                break;
            }
    } else if (codigo == 99992) {
        // Sets the first three digits and discards anything gathered before, so this line has to
        // come ahead of 99993 to 99996.
        r.valores["economias"] = d80Economias(d80Resposta(linha, 1).left(2), web);
    } else if (codigo >= 99993 && codigo <= 99996) {
        // Appends three digits to what earlier lines left, so the order of the lines decides the
        // order of the groups: "02" on 99992 and then "01" on 99993 give "002001".
        r.valores["economias"] = r.valores.value("economias").toString() + d80Economias(d80Resposta(linha, 1).left(2), web);
    } else if (codigo == 99997) {
        const QString n = d80Resposta(linha, 1).left(3);
        r.valores["NumPessoas"] = n.trimmed().isEmpty() ? 0 : CodigoDaLinha(n);
    } else if (codigo == 99998) {
        // Thirty characters are read, past the 20 of answer 1 and into the place of answer 2. An
        // all-blank field becomes "0" on the web and an empty text from a file.
        const QString t = linha.mid(23, 30);
        // The web's leading "0" would make a full answer one longer than the column.
        r.valores["tempoMoradia"] = (web ? ("0" + t).trimmed() : t.trimmed()).left(30);
    }
}

// Rebuilds the order's fixed-set row from all its fixed lines at once.
void d80Fixas(EstadoBaixa &e, db::Connection &c, const QList<std::pair<qint64, QString>> &linhas, bool web)
{
    // One object gathers all the lines, because the groups of "economias" build on each other and
    // the row is inserted once.
    FixasD80 r;
    for (const auto &[codigo, l] : linhas) {
        const LinhaEmLeitura lendo(l);
        d80Fixa(r, codigo, l, web);
    }
    const QString tab = TabelaRequerimento(c, "OS_Adicional01");
    // The old row goes first, so nothing of an earlier return survives: a question missing this
    // time goes back to its default.
    c.write("DELETE FROM " + tab + " WHERE num_os = ? AND ano_os = ?", {e.numOS(), e.anoOS()});
    QStringList colunas{"num_os", "ano_os"};
    db::Binds valores{e.numOS(), e.anoOS()};
    // Names and values are appended in the same pass, which keeps each value under its own column.
    for (auto it = r.valores.constBegin(); it != r.valores.constEnd(); ++it) {
        colunas << it.key();
        valores << it.value();
    }
    // One "?" plus one more for each further column: the 2 key columns and 15 answers give 17
    // placeholders.
    c.write("INSERT INTO " + tab + " (" + colunas.join(", ") + ") VALUES (?" + QString(", ?").repeated(colunas.size() - 1) +
                ")",
            valores);
}

// A field name that may reach the statement: a plain name the table has.
bool d80ColunaReal(db::Connection &c, const QString &campo)
{
    // A column name cannot be a bound value and is joined into the UPDATE as text, so quotes,
    // blanks and punctuation are refused before the table is asked about it.
    static const QRegularExpression ok("^[A-Za-z_][A-Za-z0-9_]*$");
    return ok.match(campo).hasMatch() && c.columnExists("DADOSADICIONAISUSUARIO", campo, ConexaoContas().ownDb());
}

// Goes from the order to its request and connection, makes sure the connection has a row, finds
// the field by its index, then updates and audits it. It returns quietly when there is no
// connection, no layout entry or no such column; in the last two cases a row just added stays,
// with only its keys.
void d80Adicional(EstadoBaixa &e, db::Connection &c, const QString &linha, const QString &origem)
{
    const db::Rows req = c.query("SELECT r.cod_ligacao, r.num_requerimento, r.data_ref_requerimento FROM " +
                                     TabelaRequerimento(c, "Requerimento") + " r JOIN " + TabelaRequerimento(c, "OS") +
                                     " o ON o.num_requerimento = r.num_requerimento AND o.data_ref_requerimento = "
                                     "r.data_ref_requerimento WHERE o.num_os = ? AND o.ano_os = ? AND o.num_requerimento = "
                                     "? AND o.data_ref_requerimento = ? AND r.cod_ligacao > 0 LIMIT 1",
                                 ChaveOS(e));
    if (req.isEmpty())
        return;
    const db::Row &r = req.front();
    const QString tab = TabelaContas(c, "DadosAdicionaisUsuario");
    // The connection's one row, added when missing (by this request) or
    // found as another request or workstation left it.
    c.write("INSERT INTO " + tab + " (cod_ligacao, num_requerimento, data_ref_requerimento) VALUES (?, ?, ?) " +
                kConflitoLigacao + " DO NOTHING",
            {r.value("cod_ligacao"), r.value("num_requerimento"), r.text("data_ref_requerimento")});
    const db::Binds chave{r.value("cod_ligacao")};
    const QString onde = " WHERE cod_ligacao = ?";
    // The code is "8" followed by a four-digit index: "80012" looks up index 12.
    const db::Rows layout = c.query("SELECT Campo, TipoDados FROM " + TabelaContas(c, "DadosAdicionaisUsuarioLayout") +
                                        " WHERE Indice = ?",
                                    {CodigoDaLinha(linha.mid(19, 4))});
    if (layout.isEmpty())
        return;
    const QString campo = layout.front().text("Campo").trimmed();
    if (!d80ColunaReal(c, campo))
        return;
    QString resposta;
    // Cut to the field's column, as the fixed answers are: the layout may
    // send any field an answer longer than the column holds.
    const QString valor = schema::CortadoParaColuna(schema::Banco::Contas, "DADOSADICIONAISUSUARIO", campo,
                                                    ValorAdicionalD80(linha, layout.front().text("TipoDados"), resposta));
    // The bound value comes first and the key second, following the placeholders in the statement.
    c.write("UPDATE " + tab + " SET \"" + campo.toLower() + "\" = ?" + onde, db::Binds{valor} + chave);
    // The audit takes `resposta`, not the stored value: a yes/no field stores "1" while the audit
    // shows "S", and a long answer is audited before the cut.
    Grava_AuditoriaEm(c, r.text("cod_ligacao"), "446", campo, " ", resposta,
                      QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      "ARQUIVO: " + origem + "(Baixa de arquivo de OS Automatica)", "0", "N",
                      estado().DadosOperador.left(10), estado().NomeExecutavel, "FrmOS_Baixa");
}

// Only answers a question the order already has; a code without a row is ignored, not inserted.
void d80Vistoria(EstadoBaixa &e, db::Connection &c, qint64 codigo, const QString &linha)
{
    const QString tab = TabelaRequerimento(c, "OS_Adicional08");
    const db::Binds chave{e.numOS(), e.anoOS(), codigo};
    if (!c.scalar("SELECT 1 FROM " + tab + " WHERE num_os = ? AND ano_os = ? AND cod_CadVistoria = ? LIMIT 1", chave)
             .isValid())
        return;
    QStringList sets;
    db::Binds valores;
    // Column names are padded to two digits, resp01 to resp10. All ten are overwritten, and a
    // blank answer is stored as "N".
    for (int n = 1; n <= 10; ++n) {
        const QString t = d80Resposta(linha, n).trimmed();
        sets << QString("resp%1 = ?").arg(n, 2, 10, QChar('0'));
        valores << (t.isEmpty() ? QString("N") : t);
    }
    c.write("UPDATE " + tab + " SET " + sets.join(", ") + " WHERE num_os = ? AND ano_os = ? AND cod_CadVistoria = ?",
            valores + chave);
}

} // namespace

QString ValorAdicionalD80(const QString &linha, const QString &tipoDados, QString &resposta)
{
    // The free text wins over answer 1 for the audited answer, but for a yes/no field an "S" in
    // either counts: answer 1 "S" with free text "ok" returns "1" and audits "ok".
    const QString livre = d80Livre(linha).trimmed(), resposta1 = d80Resposta(linha, 1).trimmed();
    resposta = livre.isEmpty() ? resposta1 : livre;
    const bool simNao = tipoDados.trimmed() == QString::fromUtf8("Sim/Não");
    return simNao ? (resposta1 == "S" || livre == "S" ? "1" : "0") : resposta;
}

void AtualizaD80(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f, const QString &origem)
{
    // Fixed lines are set aside and applied together after the loop; the other two kinds are
    // written as they are met.
    QList<std::pair<qint64, QString>> fixas;
    for (const QString &l : LinhasDoRegistro(c, f, "80", e.vNumOS)) {
        const LinhaEmLeitura lendo(l);
        const QString campoCodigo = l.mid(18, 5);
        const qint64 codigo = CodigoDaLinha(campoCodigo);
        // For example 99987 is a fixed question, "80012" an additional field and "00123" an
        // inspection question.
        if (codigo > 99980)
            fixas << std::pair{codigo, l};
        else if (campoCodigo.trimmed().startsWith('8'))
            d80Adicional(e, c, l, origem);
        else
            d80Vistoria(e, c, codigo, l);
    }
    // Without any fixed line the stored OS_Adicional01 row is left untouched, not reset to the
    // defaults.
    if (!fixas.isEmpty())
        d80Fixas(e, c, fixas, f.web());
}

} // namespace rq::retorno
