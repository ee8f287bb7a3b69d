/*
 * Checks the fixed-column lines of a return and collects those to leave out. ValidaRetorno wraps
 * each line in a Linha, which writes its first failure into the shared ValidacaoRetorno: the line
 * number in `recusadas`, the explanation in `recusas`. The D10 results are checked one by one and
 * then against each other for repeats; the other records follow, through vrD80 or vrOutros.
 * PeriodoDoLote supplies the date limits beforehand, and TextoRecusa and LinhasRecusadas turn the
 * outcome into text.
 */
#include "orders/returns/validacao_retorno.h"

#include "common/regras.h"
#include "common/utf8.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/retorno_d10.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "schema/valor_coluna.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace rq::retorno {

namespace {

using schema::Banco;

// Positions counted from 1, as the records' tables give them.
QString vrCampo(const QString &l, int pos, int n) { return l.mid(pos - 1, n); }

bool vrControle(QChar ch)
{
    // The file's characters are nearly all ASCII, whose controls are these.
    const char16_t c = ch.unicode();
    // Beyond ASCII the Unicode category decides, which catches the controls from 0x80 to 0x9f.
    return c < 0x80 ? c < 0x20 || c == 0x7f : ch.category() == QChar::Other_Control;
}

QString vrMostra(const QString &valor)
{
    // Trimming comes before the replacement, so a lone tab shows as an empty value while a NUL
    // shows as "?". The cut to 30 characters keeps a garbled field from flooding the critique.
    QString v = valor.trimmed().left(30);
    for (QChar &ch : v)
        if (vrControle(ch))
            ch = '?';
    return v;
}

bool vrInteiro(const QString &campo)
{
    // A blank fails here, as does a number beyond 64 bits; a leading sign is accepted. Callers
    // that allow blanks must test for them first.
    bool ok = false;
    campo.trimmed().toLongLong(&ok);
    return ok;
}

// The columns the checks fit values to, as the program's model declares
// them: looked up once a run (a look-up scans the model's tables).
class ModeloDaValidacao {
public:
    const schema::Coluna *coluna(Banco banco, const QString &tabela, const QString &coluna)
    {
        const QString k = QString::number(int(banco)) + u'.' + tabela + u'.' + coluna;
        auto i = vistas_.constFind(k);
        // A column the model does not know is cached as well, as a null pointer, so it is not
        // searched for again.
        if (i == vistas_.constEnd())
            i = vistas_.insert(k, schema::ColunaDoModelo(banco, tabela, coluna));
        return *i;
    }

private:
    QHash<QString, const schema::Coluna *> vistas_;
};

// The checks of one line; the first field that fails refuses it.
class Linha {
public:
    // Keeps references only: the line, the result and the model must outlive this object.
    Linha(const LinhaLida &l, ValidacaoRetorno &v, ModeloDaValidacao &m) : l_(l), v_(v), m_(m) {}
    const QString &texto() const { return l_.texto; }
    bool recusada() const { return recusada_; }

    // Later calls do nothing once the line is refused. The checks can therefore run on without
    // testing after each field, and the order in which they are called decides which field the
    // critique names.
    void recusa(const QString &campo, const QString &valor, const QString &motivo)
    {
        if (recusada_)
            return;
        recusada_ = true;
        v_.recusadas.insert(l_.numero);
        v_.recusas << RecusaLinha{{l_.numero}, l_.texto.left(3), vrCampo(l_.texto, 4, 15).trimmed(), campo,
                                  vrMostra(valor), motivo};
    }
    // No control character anywhere (a NUL, a tab, a line break inside).
    void semControle()
    {
        for (int i = 0; i < l_.texto.size(); ++i)
            if (vrControle(l_.texto.at(i))) {
                // The position counts from 1, as in the record tables: a tab at index 19 is
                // reported as position 20 with code 9.
                recusa(u("POSIÇÃO %1").arg(i + 1), l_.texto.mid(i, 1),
                       u("CARACTERE DE CONTROLE (CÓDIGO %1)").arg(l_.texto.at(i).unicode()));
                return;
            }
    }
    // A whole number; a blank one reads 0 when `brancoZero`; it fits the
    // column when one is named.
    void numero(const QString &campo, const QString &valor, bool brancoZero, Banco banco = Banco::Requerim,
                const QString &tabela = {}, const QString &coluna = {})
    {
        // Blanks are settled before the number test, which would call them non-numeric. An
        // accepted blank also skips the column check.
        if (valor.trimmed().isEmpty()) {
            if (!brancoZero)
                recusa(campo, valor, "EM BRANCO");
            return;
        }
        if (!vrInteiro(valor)) {
            recusa(campo, valor, u("NÃO NUMÉRICO"));
            return;
        }
        if (tabela.isEmpty())
            return;
        // A column missing from the model sets no limit, so any whole number passes.
        const schema::Coluna *col = m_.coluna(banco, tabela, coluna);
        const QString fora = col ? schema::ForaDaColuna(*col, valor.trimmed()) : QString();
        if (!fora.isEmpty())
            recusa(campo, valor, fora.toUpper());
    }
    void data(const QString &campo, const QString &valor, const RegrasRetorno &r)
    {
        // A blank gets its own reason, before the validity test could claim it. Both limits are
        // inclusive, and a limit that is itself invalid leaves its side of the period open.
        const QDate d = DataRetorno(valor);
        if (valor.trimmed().isEmpty())
            recusa(campo, valor, "EM BRANCO");
        else if (!d.isValid())
            recusa(campo, valor, u("DATA INVÁLIDA"));
        else if ((r.inicio.isValid() && d < r.inicio) || (r.fim.isValid() && d > r.fim))
            recusa(campo, valor,
                   u("FORA DO PERÍODO DO LOTE (%1 A %2)")
                       .arg(r.inicio.toString("dd/MM/yyyy"), r.fim.toString("dd/MM/yyyy")));
    }
    void hora(const QString &campo, const QString &valor)
    {
        // A blank time is accepted; only a filled one that cannot be read refuses the line.
        if (!valor.trimmed().isEmpty() && !HoraRetorno(valor).isValid())
            recusa(campo, valor, u("HORA INVÁLIDA"));
    }

private:
    const LinhaLida &l_;
    ValidacaoRetorno &v_;
    ModeloDaValidacao &m_;
    bool recusada_ = false;
};

// The checks fall in two groups: fields read whatever the execution code is, then fields that
// matter only when the code applies the results. Lines from the web skip some fields and may leave
// others blank.
void vrD10(Linha &l, const RegrasRetorno &r)
{
    const QString &t = l.texto();
    const bool web = r.web;
    l.semControle();
    if (!ChaveDeOS(vrCampo(t, 4, 15)))
        l.recusa(u("CHAVE DA O.S"), vrCampo(t, 4, 15), u("NÃO É UMA CHAVE DE 11 ALGARISMOS"));
    l.numero(u("CÓDIGO DE EXECUÇÃO"), vrCampo(t, 19, 2), true);
    // What the reading of the line takes as a number, whatever the code.
    l.numero(u("CÓDIGO DE IMPEDIMENTO"), vrCampo(t, 199, 5), web, Banco::Requerim, "OS_IMPEDIMENTO",
             "cod_impedimento");
    l.numero(u("CÓDIGO DO VEÍCULO"), vrCampo(t, 209, 5), web, Banco::Requerim, "OS", "Cod_veiculo");
    if (!web) {
        // The field is ten wide, but its last six characters alone are tested: columns 218 to 223
        // on a full line.
        l.numero(u("KM DO VEÍCULO"), vrCampo(t, 214, 10).right(6), false);
        l.numero(u("PRIMEIRO TIPO DE CORTE"), vrCampo(t, 204, 5), true);
        l.numero(u("SEGUNDO TIPO DE CORTE"), vrCampo(t, 543, 5), true);
    }
    const QString posto = vrCampo(t, 154, 12).trimmed();
    // An exchange needs column 232 other than "S" and a meter in columns 154-165 that differs from
    // the one in 142-153. With "A123" in both there is no exchange, and outside the web the new
    // meter's reading is not checked.
    const bool troca = vrCampo(t, 232, 1) != "S" && !posto.isEmpty() && posto != vrCampo(t, 142, 12).trimmed();
    if (web || troca)
        l.numero(u("LEITURA DO HIDRÔMETRO NOVO"), vrCampo(t, 112, 8), true, Banco::Requerim, "OS",
                 "leitura_hidrometro");
    // Codes 00, 03 and 04 apply nothing of the results.
    bool ok = false;
    // A blank code passes the check above, but toInt fails on it and leaves `ok` false, so the
    // fields below are still checked.
    const int codigo = vrCampo(t, 19, 2).trimmed().toInt(&ok);
    if (ok && (codigo == 0 || codigo == 3 || codigo == 4))
        return;
    // A web line may leave the executed service blank; any other line must fill it.
    if (!web || !vrCampo(t, 194, 5).trimmed().isEmpty())
        l.numero(u("SERVIÇO EXECUTADO"), vrCampo(t, 194, 5), false, Banco::Requerim, "Tipo_Requerimento",
                 "cod_requerimento");
    l.data(u("DATA DE EXECUÇÃO"), vrCampo(t, 123, 10), r);
    l.hora(u("HORA DE TÉRMINO"), vrCampo(t, 133, 8));
    l.hora(u("HORA DE INÍCIO"), vrCampo(t, 233, 8));
    l.numero(u("LEITURA DO HIDRÔMETRO"), vrCampo(t, 224, 8), true, Banco::Requerim, "OS", "leitura_hidrometro");
}

// The question code chooses the check of the answer; a numeric code that fits none of the branches
// is accepted as it is.
void vrD80(db::Connection &c, Linha &l, const RegrasRetorno &r)
{
    const QString &t = l.texto();
    const QString campoCodigo = vrCampo(t, 19, 5);
    l.numero(u("CÓDIGO DA PERGUNTA"), campoCodigo, false);
    // Without this stop a garbled code such as "8x12" would still reach the layout query below,
    // with index 0.
    if (l.recusada())
        return;
    const qint64 codigo = campoCodigo.trimmed().toLongLong();
    const QString resposta1 = vrCampo(t, 24, 20);
    // These codes take a number of two characters, blank only from the web; 99997 takes three,
    // which must fit NumPessoas.
    if (codigo >= 99992 && codigo <= 99996) {
        l.numero(u("RESPOSTA 1"), resposta1.left(2), r.web);
    } else if (codigo == 99997) {
        l.numero(u("RESPOSTA 1"), resposta1.left(3), true, Banco::Requerim, "OS_Adicional01", "NumPessoas");
    } else if (codigo <= 99980 && campoCodigo.trimmed().startsWith('8')) {
        // The leading 8 is a marker and the rest is the layout index: "80012" looks up Indice 12.
        const db::Rows layout = c.query("SELECT Campo, TipoDados FROM " +
                                            TabelaContas(c, "DadosAdicionaisUsuarioLayout") + " WHERE Indice = ?",
                                        {campoCodigo.trimmed().mid(1).toLongLong()});
        // With no layout there is no column to fit the answer to, so the line passes.
        if (layout.isEmpty())
            return;
        const QString campo = layout.front().text("Campo").trimmed();
        QString resposta;
        const QString valor = ValorAdicionalD80(t, layout.front().text("TipoDados"), resposta);
        // A text too long is cut to its column when written; what cannot be
        // cut (a number out of its column) refuses the line.
        const QString fora = schema::ColunaDeTexto(Banco::Contas, "DADOSADICIONAISUSUARIO", campo)
                               ? QString()
                               : schema::ForaDaColuna(Banco::Contas, "DADOSADICIONAISUSUARIO", campo, valor);
        if (!fora.isEmpty())
            l.recusa(u("CAMPO ADICIONAL ") + campo.toUpper(), valor, fora.toUpper());
    }
}

// The other records' fields that their appliers read as numbers, so that a
// truncated or garbled line is refused by name instead of failing the run.
void vrOutros(Linha &l)
{
    // One numeric field of a record type: its first column counted from 1, its width, the name for
    // the critique and whether a blank reads 0.
    struct Campo {
        const char *tipo;
        int pos, n;
        const char *nome;
        bool brancoZero;
    };
    // No column is named for these fields, so they are tested as whole numbers without a size
    // limit. {"D50", 30, 2, ...} covers columns 30 and 31. To cover another plain numeric field,
    // add a row here.
    static const Campo kCampos[] = {
        {"D15", 19, 5, "EQUIPE", false},       {"D15", 24, 5, "MEMBRO", false},
        {"D15", 29, 5, "MEMBRO EXECUTOR", false}, {"D30", 19, 5, "CLASSIFICAÇÃO", false},
        {"D50", 19, 5, "SERVIÇO", false},      {"D50", 24, 5, "QUANTIDADE", true},
        {"D50", 30, 2, "DECIMAIS DA QUANTIDADE", true}, {"D90", 19, 5, "TIPO DE REQUERIMENTO", false},
        {"D12", 19, 5, "SERVIÇO", false},      {"D12", 50, 2, "HORAS", false},
        {"D12", 53, 2, "MINUTOS", false},      {"D70", 19, 2, "TIPO", false}};
    const QString &t = l.texto();
    const QString tipo = t.left(3);
    for (const Campo &c : kCampos)
        if (tipo == c.tipo)
            l.numero(u(c.nome), vrCampo(t, c.pos, c.n), c.brancoZero);
    if (tipo == "D61") {
        // Every order's lines are read: the key must be one.
        if (!ChaveDeOS(vrCampo(t, 4, 15)))
            l.recusa(u("CHAVE DA O.S"), vrCampo(t, 4, 15), u("NÃO É UMA CHAVE DE 11 ALGARISMOS"));
        // Each flow is nine characters wide and must be filled; the critique names it by its
        // starting column.
        for (int col : {19, 31, 55, 67, 91, 103, 127, 139, 151})
            l.numero(u("VAZÃO NA COLUNA %1").arg(col), vrCampo(t, col, 9), false);
    }
    // An unreadable type gives 0, which is neither 1 nor 2, so the detail checks are skipped; the
    // table above has already refused such a D70 line.
    const int tipoD70 = vrCampo(t, 19, 2).trimmed().toInt();
    if (tipo == "D70" && (tipoD70 == 1 || tipoD70 == 2)) {
        l.numero(u("LADO"), vrCampo(t, 23, 2), false);
        l.numero(u("LOCAL"), vrCampo(t, 25, 5), true);
        // The three measures start at columns 33, 43 and 53, seven characters each. They are
        // parsed as decimal amounts, since the whole-number check would refuse a fraction.
        for (int m = 0; m < 3; ++m) {
            bool ok = false;
            (void)db::Dinheiro::deTexto(vrCampo(t, 33 + 10 * m, 7).trimmed(), &ok);
            if (!ok)
                l.recusa(u("MEDIDA %1").arg(m + 1), vrCampo(t, 33 + 10 * m, 7), u("NÃO NUMÉRICO"));
        }
        l.numero(u("MATERIAL"), vrCampo(t, 60, 5), true);
        l.numero(u("CONSERVAÇÃO"), vrCampo(t, 65, 2), true);
        l.numero(u("PAVIMENTAÇÃO"), vrCampo(t, 67, 2), true);
    }
}

// Two results of one order: an identical repeat is read once, two that
// differ refuse each other.
void vrRepetidas(const QVector<LinhaLida> &d10, ValidacaoRetorno &v)
{
    // Groups line indexes by order key. `ordem` keeps the keys as they first appear, because a
    // QHash has no fixed order and the critiques would otherwise come out shuffled.
    QHash<QString, QVector<int>> porChave;
    QStringList ordem;
    for (int i = 0; i < d10.size(); ++i) {
        const QString k = vrCampo(d10.at(i).texto, 4, 15).trimmed();
        if (!porChave.contains(k))
            ordem << k;
        porChave[k] << i;
    }
    for (const QString &k : ordem) {
        const QVector<int> &is = porChave.value(k);
        if (is.size() < 2)
            continue;
        bool iguais = true;
        // Every line is compared with the first of its group, ignoring blanks at either end.
        for (int i : is)
            iguais = iguais && QStringView(d10.at(i).texto).trimmed() == QStringView(d10.at(is.front()).texto).trimmed();
        if (iguais) {
            for (int j = 1; j < is.size(); ++j)
                v.recusadas.insert(d10.at(is.at(j)).numero);
            continue;
        }
        // One refusal covers the whole group. A line already refused for a field of its own is
        // included too, so its number can occur in two refusals.
        RecusaLinha r{{}, "D10", k, "O.S", k, u("REPETIDA COM RESULTADOS DIFERENTES")};
        for (int i : is) {
            r.linhas << d10.at(i).numero;
            v.recusadas.insert(d10.at(i).numero);
        }
        v.recusas << r;
    }
}

} // namespace

RegrasRetorno PeriodoDoLote(db::Connection &c, qint32 lote, const QString &mes, bool web)
{
    RegrasRetorno r;
    r.web = web;
    const QDateTime envio = c.scalar("SELECT dataenvio FROM " + TabelaRequerimento(c, "OS_COLETOR") +
                                         " WHERE numarq = ? AND dataprocarq = ?",
                                     {lote, mes})
                                .toDateTime();
    // Without a sending date the month gives the start: "202403" becomes "20240301", 1 March 2024.
    // A month that does not parse yields an invalid date, which the date check takes as no lower
    // limit.
    r.inicio = envio.isValid() ? envio.date() : QDate::fromString(mes.trimmed() + "01", "yyyyMMdd");
    r.fim = QDate::currentDate().addDays(1);
    return r;
}

ValidacaoRetorno ValidaRetorno(db::Connection &c, const QVector<LinhaLida> &d10, const QVector<LinhaLida> &outras,
                               const RegrasRetorno &regras)
{
    ValidacaoRetorno v;
    // One model for the whole run, so that the column look-ups are shared between the lines.
    ModeloDaValidacao modelo;
    for (const LinhaLida &ll : d10) {
        Linha l(ll, v, modelo);
        vrD10(l, regras);
    }
    vrRepetidas(d10, v);
    for (const LinhaLida &ll : outras) {
        Linha l(ll, v, modelo);
        l.semControle();
        // Control characters are ruled out first, so a refused D80 line never costs a layout
        // query.
        if (!l.recusada() && ll.texto.startsWith("D80"))
            vrD80(c, l, regras);
        else if (!l.recusada())
            vrOutros(l);
    }
    return v;
}

bool ChaveDeOS(const QString &campo)
{
    // The field is 15 columns wide and the key 11 digits, so it must be trimmed before the
    // anchored match. The expression is static, so it is compiled once.
    static const QRegularExpression chave("^\\d{11}$");
    return chave.match(campo.trimmed()).hasMatch();
}

QString TextoRecusa(const RecusaLinha &r)
{
    QStringList numeros;
    for (qint64 n : r.linhas)
        numeros << QString::number(n);
    const bool varias = numeros.size() > 1;
    // Joins the numbers as a sentence would: 3, 7 and 9 give "3, 7 E 9".
    const QString linhas = varias ? numeros.mid(0, numeros.size() - 1).join(", ") + " E " + numeros.last()
                                  : numeros.value(0);
    if (varias)
        return u("LINHAS %1 %2 RECUSADAS - %3 %4 %5").arg(linhas, r.tipo, r.campo, r.valor, r.motivo);
    // The values go to one arg() call, which replaces all markers at once; with chained calls a
    // "%1" inside a value from the file would be replaced too.
    return u("LINHA %1 %2 RECUSADA - %3 '%4': %5").arg(linhas, r.tipo, r.campo, r.valor, r.motivo);
}

QString LinhasRecusadas(const ValidacaoRetorno &v)
{
    // Reads `recusas` rather than `recusadas`, so identical repeats are not listed.
    QList<qint64> numeros;
    for (const RecusaLinha &r : v.recusas)
        numeros << r.linhas;
    // std::unique drops only neighbouring equals, hence the sort first. Sorting as numbers also
    // puts 9 before 10: refusals of {7, 10}, {9} and {7} give "7, 9, 10".
    std::sort(numeros.begin(), numeros.end());
    numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
    QStringList out;
    for (qint64 n : numeros)
        out << QString::number(n);
    return out.join(", ");
}

} // namespace rq::retorno
