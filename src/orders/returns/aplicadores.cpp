/*
 * Turns the fixed-position lines of a returned order into database rows, one routine per record
 * type. Each applier asks the source for its lines, cuts the codes out by position and writes
 * through the caller's connection. D15, D30 and D50 delete the order's earlier rows and insert the
 * returned ones, but leave them alone when no line of their type came; D90 only adds and D61 only
 * updates. Rows that others could delete meanwhile, such as teams, classifications and services,
 * are held before the rows naming them are inserted. Errors are not caught here, so they reach the
 * caller that owns the transaction.
 */
#include "orders/returns/aplicadores.h"

#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/trava.h"
#include "requests/common/orcamento_requerimento.h"

#include <QSet>

namespace rq::retorno {

namespace {

// An order key of a line: number (4-9) and year (10-13).
struct ChaveLinha {
    // Zero in both is the starting value; the pair selects the row that AtualizaD61 updates.
    qint64 num = 0, ano = 0;
};
ChaveLinha apChave(const QString &linha)
{
    // The cut comes after the trim, so the number must fill its six places with zeros:
    // "0001232024" gives 123 and 2024, while leading blanks would shift the year.
    const QString k = linha.mid(3, 15).trimmed();
    return {CodigoDaLinha(k.left(6)), CodigoDaLinha(k.mid(6, 4))};
}

// A 12-character value of a D61 line: 9 integer digits, a separator, 2 decimals.
db::Dinheiro apValor61(const QString &linha, int coluna)
{
    // `coluna` counts from 1, hence the minus 1. The separator is skipped whatever it is:
    // "000000012,50" gives "12.50". The amount is built from text, without passing through a
    // floating-point number.
    const QString campo = linha.mid(coluna - 1, 12);
    return db::Dinheiro::deTexto(QString::number(CodigoDaLinha(campo.left(9))) + "." + campo.right(2).trimmed());
}

// A quantity's digits; blanks give 0.
qint64 apVal(const QString &campo) { return campo.trimmed().isEmpty() ? 0 : CodigoDaLinha(campo); }

} // namespace

void InsereLinhas(db::Connection &c, const QString &tabela, const QString &colunas, const QVector<db::Binds> &linhas)
{
    // Limits the placeholders of one statement: 250 rows go as 100, 100 and 50. An empty list
    // sends nothing.
    constexpr qsizetype kPorComando = 100;
    for (qsizetype i = 0; i < linhas.size(); i += kPorComando) {
        const qsizetype n = qMin(kPorComando, linhas.size() - i);
        db::Binds valores;
        for (qsizetype k = 0; k < n; ++k)
            valores << linhas.at(i + k);
        // The row's width is taken from the first row of the batch, so every row must carry the
        // same number of values, in the order of `colunas`.
        const QString linha = "(" + QStringList(linhas.at(i).size(), "?").join(", ") + ")";
        c.write("INSERT INTO " + tabela + " (" + colunas + ") VALUES " + QStringList(n, linha).join(", "), valores);
    }
}

db::Binds ChaveOS(const EstadoBaixa &e)
{
    // The order of these four values must match the placeholders of kOndeOS. e.rsRequerimento must
    // already be loaded, as the last two come from it.
    return {e.numOS(), e.anoOS(), e.rsRequerimento.value("num_requerimento"),
            e.rsRequerimento.value("data_ref_requerimento")};
}

void SeguraServicoRetornado(db::Connection &c, const EstadoBaixa &e, qint64 servico)
{
    // Callers do this just before inserting the row that names the service; on failure the
    // exception leaves the applier with its earlier writes still in the caller's transaction.
    if (requests::SeguraServico(c, servico))
        return;
    const estados::ChaveOS os{e.numOS(), e.anoOS(), {}};
    throw std::runtime_error(u("Serviço %1 não encontrado: foi excluído em outra estação durante o retorno da O.S %2. "
                               "Nada foi gravado.")
                                 .arg(servico)
                                 .arg(os.texto())
                                 .toStdString());
}

// A file and the web treat repeats differently. With lines (team 5, member 10, executing 7) and
// (5, 11, 7), a file stores two rows, while the web ends with one row whose member is 11.
void AtualizaD15(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f)
{
    const QStringList linhas = LinhasDoRegistro(c, f, "15", e.vNumOS);
    // No line means nothing was reported about the team, so the stored rows stay.
    if (linhas.isEmpty())
        return;
    const QString tab = TabelaRequerimento(c, "OS_EQUIPE");
    const qint32 num = e.numOS(), ano = e.anoOS();
    // The teams named are held so a delete of one waits for these rows.
    QSet<qint64> equipes;
    for (const QString &l : linhas) {
        const LinhaEmLeitura lendo(l);
        // Each team is held once, however many member lines name it.
        if (const qint64 equipe = CodigoDaLinha(l.mid(18, 5)); !equipes.contains(equipe)) {
            equipes.insert(equipe);
            db::holdParentAhead(c, TabelaRequerimento(c, "equipe"), "cod_equipe = ?", {equipe});
        }
    }
    // The team rows carry only the number and year, so the delete uses those two and not the whole
    // key of kOndeOS.
    c.write("DELETE FROM " + tab + " WHERE num_os = ? AND ano_os = ?", {num, ano});
    const QString porMembro = "UPDATE " + TabelaRequerimento(c, "OS") + " SET PorEquipeMembro = 'M' WHERE " + kOndeOS;
    const QString colunas = "num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec";
    if (!f.web()) {
        // After the delete the order's rows are the ones added here: a
        // repeated line is one already among them.
        c.write(porMembro, ChaveOS(e));
        QSet<QString> vistas;
        QVector<db::Binds> novas;
        for (const QString &l : linhas) {
            const LinhaEmLeitura lendo(l);
            const qint64 equipe = CodigoDaLinha(l.mid(18, 5)), membro = CodigoDaLinha(l.mid(23, 5)),
                         exec = CodigoDaLinha(l.mid(28, 5));
            // The blanks between the codes keep different rows apart: without them 1, 23, 4 and
            // 12, 3, 4 would give the same key.
            const QString chave = QString("%1 %2 %3").arg(equipe).arg(membro).arg(exec);
            if (vistas.contains(chave))
                continue;
            vistas.insert(chave);
            novas << db::Binds{num, ano, equipe, membro, exec};
        }
        InsereLinhas(c, tab, colunas, novas);
        return;
    }
    for (const QString &l : linhas) {
        const LinhaEmLeitura lendo(l);
        c.write(porMembro, ChaveOS(e));
        const qint64 equipe = CodigoDaLinha(l.mid(18, 5)), membro = CodigoDaLinha(l.mid(23, 5)),
                     exec = CodigoDaLinha(l.mid(28, 5));
        // Uses exec because the count of changed rows is needed at once: zero means that this team
        // and executing member have no row yet, and the insert below adds it.
        const int n = c.exec("UPDATE " + tab +
                                 " SET cod_membro = ? WHERE num_os = ? AND ano_os = ? AND cod_equipe = ? AND "
                                 "cod_membro_exec = ?",
                             {membro, num, ano, equipe, exec});
        if (n > 0)
            continue;
        c.write("INSERT INTO " + tab + " (" + colunas + ") VALUES (?, ?, ?, ?, ?)", {num, ano, equipe, membro, exec});
    }
}

bool AtualizaD90(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f)
{
    const QStringList linhas = LinhasDoRegistro(c, f, "90", e.vNumOS);
    for (const QString &l : linhas) {
        const LinhaEmLeitura lendo(l);
        // The order is read again by its whole key; when it is not there the line is passed over,
        // though the result of the function stays true.
        const db::Rows os = c.query("SELECT num_requerimento, data_ref_requerimento FROM " +
                                        TabelaRequerimento(c, "OS") + " WHERE " + kOndeOS,
                                    ChaveOS(e));
        if (os.isEmpty())
            continue;
        const qint64 tipo = CodigoDaLinha(l.mid(18, 5));
        const QString tab = TabelaRequerimento(c, "OS_RELACIONAMENTO");
        const db::Binds chave{tipo, os.first().value("num_requerimento"), os.first().value("data_ref_requerimento")};
        // The check runs for each line, so a type repeated in the return, or added by an earlier
        // one, is not inserted again.
        if (!c.scalar("SELECT 1 FROM " + tab +
                          " WHERE tipo_requerimento = ? AND num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                      chave)
                 .isValid())
            c.write("INSERT INTO " + tab +
                        " (tipo_requerimento, num_requerimento, data_ref_requerimento, situacao, "
                        "cod_supervisor_autorizacao) VALUES (?, ?, ?, 0, 0)",
                    chave);
    }
    // Tells whether lines came, not whether rows were added.
    return !linhas.isEmpty();
}

void AtualizaD30(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f)
{
    const QStringList linhas = LinhasDoRegistro(c, f, "30", e.vNumOS);
    if (linhas.isEmpty())
        return;
    const QString tab = TabelaRequerimento(c, "OS_Classif");
    const qint32 num = e.numOS(), ano = e.anoOS();
    // Reached only when there are lines, so a return without classifications keeps the stored
    // ones.
    c.write("DELETE FROM " + tab + " WHERE num_os = ? AND ano_os = ?", {num, ano});
    QSet<qint64> gravadas;
    QVector<db::Binds> novas;
    for (const QString &l : linhas) {
        const LinhaEmLeitura lendo(l);
        const qint64 classif = CodigoDaLinha(l.mid(18, 5));
        // A repeated classification is dropped before the hold and the insert, so each code gets
        // one row.
        if (gravadas.contains(classif))
            continue;
        gravadas.insert(classif);
        // Held so a delete of the classification waits for these rows.
        db::holdParentAhead(c, TabelaRequerimento(c, "OS_CadClassif"), "cod_classif = ?", {classif});
        novas << db::Binds{num, ano, classif};
    }
    InsereLinhas(c, tab, "num_os, ano_os, cod_classif", novas);
}

// Works in two passes: the first prices the lines into `lista`, the second stores what the list
// holds. The rows therefore follow the list, not the raw lines.
baixa::ListaServicos AtualizaD50(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f)
{
    baixa::ListaServicos lista;
    const QStringList linhas = LinhasDoRegistro(c, f, "50", e.vNumOS);
    if (linhas.isEmpty())
        return lista;
    const QString tab = TabelaRequerimento(c, "Orcamento");
    const qint32 num = e.numOS(), ano = e.anoOS();
    // Budget rows of another origin are not touched.
    c.write("DELETE FROM " + tab + " WHERE " + kOndeOS + " AND origem = 0", ChaveOS(e));
    // The line is taken by copy because the web branch rewrites it.
    for (QString l : linhas) {
        const LinhaEmLeitura lendo(l);
        // Blanks turn into zeros so that padded numbers read whole: "   12" becomes "00012".
        if (f.web())
            l.replace(' ', '0');
        const qint64 servico = CodigoDaLinha(l.mid(18, 5));
        // Five integer digits, a skipped separator and two decimals. The padding matters:
        // "00012,05" yields 12 and 5, and without it the text would be "12.5" instead of "12.05".
        const db::Dinheiro qtde = db::Dinheiro::deTexto(QString::number(apVal(l.mid(23, 5))) + "." +
                                                        QString::number(apVal(l.mid(29, 2))).rightJustified(2, '0'));
        // A service the register lacks adds nothing; a return shows no box.
        baixa::Atualiza_Valores(c, e, lista, u("Inclusão"), servico, qtde, {}, {}, {});
    }
    const int tipoCobranca = int(e.rsRequerimento.integer("Tipo_Cobranca"));
    for (const QString &linha : lista.linhas) {
        const baixa::LinhaServico s = baixa::LeLinhaServico(linha);
        // The old origin 0 rows are already deleted, so a hit is a row this loop wrote: a service
        // listed twice is stored once, with the values of its first entry.
        if (c.scalar("SELECT 1 FROM " + tab + " WHERE " + kOndeOS + " AND cod_servico_e_outros = ? AND origem = 0 LIMIT 1",
                     ChaveOS(e) + db::Binds{s.codigo})
                .isValid())
            continue;
        SeguraServicoRetornado(c, e, s.codigo);
        // An hour quantity is stored as hours and minutes joined (02:50 as 2.50).
        const db::Dinheiro qtde = s.hora ? db::Dinheiro::deTexto(linha.mid(33, 2) + "." + linha.mid(36, 2)) : s.qtde;
        // The first-instalment column gets the instalment value only when Tipo_Cobranca is 3;
        // otherwise it gets a default amount.
        c.write("INSERT INTO " + tab +
                    " (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, ano_os, qtde, "
                    "valor, valor_parcelado, Valor_PrimeiraParc, Situacao) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 2)",
                {e.rsRequerimento.value("num_requerimento"), e.rsRequerimento.value("data_ref_requerimento"), s.codigo,
                 num, ano, qtde.paraBanco(), s.valor.paraBanco(), s.parcelado.paraBanco(),
                 (tipoCobranca == 3 ? s.parcelado : db::Dinheiro()).paraBanco()});
    }
    return lista;
}

void AtualizaD61(db::Connection &c, const FonteLinhas &f)
{
    // `coluna` is the starting position counted from 1, and each value takes 12 characters.
    // Positions 43 to 54, 79 to 90 and 115 to 126 lie between the fields and are not read.
    static const struct {
        int coluna;
        const char *campo;
    } kCampos[] = {{19, "QminimoInic"},     {31, "QminimoFinal"},  {55, "QtransicaoInic"},
                   {67, "QtransicaoFinal"}, {91, "QnominalInic"},  {103, "QnominalFinal"},
                   {127, "QminimoPerc"},    {139, "QtransicaoPerc"}, {151, "QnominalPerc"}};
    const QString tab = TabelaRequerimento(c, "OS_Adicional06");
    // No order number is passed, so the lines may belong to different orders and each finds its
    // row by the key it carries.
    for (const QString &l : LinhasDoRegistro(c, f, "61", {})) {
        const LinhaEmLeitura lendo(l);
        const ChaveLinha k = apChave(l);
        QStringList sets;
        db::Binds binds;
        for (const auto &cp : kCampos) {
            sets << QString(cp.campo) + " = ?";
            binds << apValor61(l, cp.coluna).paraBanco();
        }
        // The key goes last because its placeholders stand in the WHERE, after the nine values.
        binds << k.num << k.ano;
        // A missing row is not created.
        c.write("UPDATE " + tab + " SET " + sets.join(", ") + " WHERE num_os = ? AND ano_os = ?", binds);
    }
}

} // namespace rq::retorno
