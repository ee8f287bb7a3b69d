/*
 * Turns the supplementary records of a work order into text ready for display. The five tab
 * builders each read their own OS_Adicional table through linhasOSC; without a row they return the
 * tab unfilled, otherwise they set `existe` and fill `caixas`, keyed by box name, or `linhas`,
 * laid out in fixed-width columns. RespostasVistoria and DadosAdicionaisOS return lists instead,
 * one entry per inspection question or per layout field. The functions only read and share no
 * state, so they can be called in any order.
 */
#include "consult/os_complementar.h"

#include "common/consultas_os.h"
#include "common/dadosadicionais_layout.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QLocale>
#include <QDateTime>

namespace rq::consulta {

namespace {

// `ordem` goes into the SQL as written, so it must be a column name fixed in the code, never text
// from a user or a row.
db::Rows linhasOSC(db::Connection &req, const char *tabela, qint32 numOS, int anoOS, const QString &ordem = {})
{
    return req.query("SELECT * FROM " + TabelaRequerimento(req, tabela) + " WHERE num_os = ? AND ano_os = ?" +
                         (ordem.isEmpty() ? QString() : " ORDER BY " + ordem),
                     {numOS, anoOS});
}

db::Dinheiro dinheiroOSC(const db::Row &r, const char *col) { return db::Dinheiro::deVariant(r.value(col)); }

// A reading slot: reading (9), occurrence (2), day, month, year.
bool slotVazioC(const QString &t) { return t.isEmpty() || t == QString(19, '0'); }

} // namespace

// Works on the value as an integer of ten-thousandths. 12345.67 rounds to 12345.7, held as
// 123457000; the whole part is padded to "0012345" and the remainder 7000 gives the decimal 7, so
// a locale with point and comma shows "0.012.345,7".
QString FormataLeituraTeste(db::Dinheiro v)
{
    const db::Dinheiro r = v.arredondado(1);
    // The sign is taken off here and put back at the end, because division and remainder of a
    // negative value would carry it into the digits.
    const qint64 d = r.decimos4() < 0 ? -r.decimos4() : r.decimos4();
    const QString inteiro = zeros(d / 10000, 7);
    QString agrupado;
    for (int i = 0; i < inteiro.size(); ++i) {
        // Counts from the right: with seven digits a separator goes before positions 1 and 4.
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado += QLocale().groupSeparator();
        agrupado += inteiro[i];
    }
    return (r.decimos4() < 0 ? "-" : "") + agrupado + QLocale().decimalPoint() + QString::number(d % 10000 / 1000);
}

// The input is five groups of three digits in the order of `rotulos`. "002000001000000" gives
// "DOM: 002, IND: 001"; zero groups, and those beyond the end of a short text, are left out.
QString TextoEconomiasExame(const QString &economias)
{
    static const char *const rotulos[] = {"DOM: ", "COM: ", "IND: ", "PUB: ", "OUT: "};
    QString out;
    for (int i = 0; i < 5; ++i) {
        const QString g = economias.mid(i * 3, 3);
        if (g.isEmpty() || g == "000")
            continue;
        out = out.isEmpty() ? rotulos[i] + g : out.trimmed() + ", " + rotulos[i] + g;
    }
    return out;
}

// Compares the current reading, passed in by the caller, with the previous one stored in the row,
// and derives consumption and elapsed days from the two.
AbaComplementar ExamePredial(db::Connection &req, qint32 numOS, int anoOS, qint64 leitura, const QDate &dataLeitura)
{
    AbaComplementar a;
    const db::Rows r = linhasOSC(req, "OS_Adicional01", numOS, anoOS);
    if (r.isEmpty())
        return a;
    a.existe = true;
    const db::Row &x = r.front();
    auto &c = a.caixas;
    // Only "N" shows as NÃO; a blank or any other value shows as SIM.
    for (const char *col : {"HidrLacrado", "HidrFunc", "ExisteFontProp", "ExisteRedeEsgo", "ImovelLigRedeEsgo",
                            "ExisteCaixaAgua", "ExisteVestigioVazAnt", "UsuDeclConsertoVaz", "HouveTrocaHidr"})
        c[QString("Txt") + col] = x.text(col).trimmed() == "N" ? rq::u("NÃO") : QString("SIM");
    static const char *const testes[] = {"SUCÇÃO", "BAIXA DO NÍVEL DO RESERV.", "MOV. PONTEIRO",
                                         "CINZA NO VAZO SANITÁRIO", "REGISTRO"};
    const qint64 teste = x.integer("TesteUtilizado");
    // The stored code counts from 1 and the array from 0; a code outside 1 to 5 leaves the box
    // empty instead of reading past the array.
    c["TxtTesteUtilizado"] = teste >= 1 && teste <= 5 ? rq::u(testes[teste - 1]) : QString();
    // Here an unknown or blank value stays empty, unlike the yes/no boxes above.
    const QString contato = x.text("ConseguiuContatarVaz").trimmed();
    c["TxtConseguiuContatarVaz"] = contato == "N" ? rq::u("NÃO") : contato == "S" ? QString("SIM")
                                   : contato == "V" ? rq::u("VISÍVEL") : contato == "I" ? rq::u("INVISÍVEL") : QString();
    c["TxtEconomias"] = TextoEconomiasExame(x.text("economias"));
    c["TxtNumPessoas"] = zeros(x.integer("NumPessoas"), 3);
    c["TxtTempoMoradia"] = x.text("tempoMoradia").trimmed();
    // A slot of 19 characters: reading at 0, occurrence at 9, day at 11, month at 13, year at 15.
    // "0000012000015032024" is reading 1200, occurrence 00, of 15/03/2024.
    const QString ultima = x.text("leituraUltima");
    c["TxtUltimaLeitura"] = ultima.left(9);
    c["TxtLeituraAtual"] = zeros(leitura, 9);
    c["TxtDt_LeituraAtual"] = dataLeitura.toString("dd/MM/yyyy");
    // A blank previous reading counts as 0. From 1200 to 1250 the box shows "000000050"; a lower
    // current reading gives a minus sign before the nine digits, hence the absolute value.
    const qint64 consumo = leitura - ultima.left(9).trimmed().toLongLong();
    c["TxtConsumo"] = (consumo < 0 ? "-" : "") + zeros(qAbs(consumo), 9);
    // These nine characters span occurrence, day, month and the first three digits of the year;
    // all zeros means there is no previous date to show or count from.
    if (ultima.mid(9, 9) == "000000000") {
        c["TxtDt_UltimaLeitura"] = "-";
        c["TxtNdias"] = "-";
    } else {
        const QDate d(ultima.mid(15, 4).toInt(), ultima.mid(13, 2).toInt(), ultima.mid(11, 2).toInt());
        c["TxtDt_UltimaLeitura"] = ultima.mid(11, 2) + "/" + ultima.mid(13, 2) + "/" + ultima.mid(15, 4);
        // Text that forms no real date is still shown above, but the day count falls back to "-".
        // From 15/03/2024 to 14/04/2024 it is 30.
        c["TxtNdias"] = d.isValid() && dataLeitura.isValid() ? QString::number(d.daysTo(dataLeitura)) : QString("-");
    }
    return a;
}

// Sets the readings of two meters side by side and lets Monta_TextoConsumo judge them; the
// differences are taken from the rounded readings, so they agree with the boxes on screen.
AbaComplementar AfericaoVolumetrica(db::Connection &req, qint32 numOS, int anoOS)
{
    AbaComplementar a;
    const db::Rows r = linhasOSC(req, "OS_Adicional02", numOS, anoOS);
    if (r.isEmpty())
        return a;
    a.existe = true;
    const db::Row &x = r.front();
    // The values as the boxes show them (one decimal) drive the test.
    auto lido = [&](const char *col) { return dinheiroOSC(x, col).arredondado(1); };
    // Seconds are rounded to a whole number, the form shown in the box and used in the test.
    const db::Dinheiro ci = lido("VLc_LeituraInicial"), cf = lido("VLc_LeituraFinal"),
                       pi = lido("VLp_LeituraInicial"), pf = lido("VLp_LeituraFinal"),
                       seg = dinheiroOSC(x, "SegundoVazao").arredondado(0);
    auto &c = a.caixas;
    c["TxtVLc_LeituraInicial"] = FormataLeituraTeste(ci);
    c["TxtVLc_LeituraFinal"] = FormataLeituraTeste(cf);
    c["TxtVLp_LeituraInicial"] = FormataLeituraTeste(pi);
    c["TxtVLp_LeituraFinal"] = FormataLeituraTeste(pf);
    c["TxtVLc_Diferenca"] = FormataLeituraTeste(cf - ci);
    c["TxtVLp_Diferenca"] = FormataLeituraTeste(pf - pi);
    c["TxtSegundoVazao"] = zeros(seg.decimos4() / 10000, 2);
    const db::Dinheiro zero;
    // The test runs only with all four readings and the seconds above zero. Otherwise the result
    // is "-", TxtLitroHora gets no entry and `resultadoNormal` is not touched.
    if (ci > zero && cf > zero && pi > zero && pf > zero && seg > zero) {
        db::Dinheiro vazao;
        QString texto;
        a.resultadoNormal = Monta_TextoConsumo(ci, cf, pi, pf, seg, vazao, texto);
        c["TxtResultado"] = texto;
        // Dividing ten-thousandths by 10000 after rounding loses nothing and prints a whole
        // number.
        c["TxtLitroHora"] = QString::number(vazao.arredondado(0).decimos4() / 10000);
    } else {
        c["TxtResultado"] = "-";
    }
    return a;
}

// Lists each repaired piece as a line and adds up its area under street or sidewalk. A piece of
// 2.50 x 1.20 is 25000 * 12000 / 10000 = 30000 ten-thousandths, that is 3.00 square metres.
AbaComplementar ReposicaoPavimento(db::Connection &req, qint32 numOS, int anoOS)
{
    AbaComplementar a;
    const db::Rows r = linhasOSC(req, "OS_Adicional03", numOS, anoOS, "Indice");
    if (r.isEmpty())
        return a;
    a.existe = true;
    db::Dinheiro rua, calcada;
    bool temRua = false, temCalcada = false;
    for (const db::Row &x : r) {
        // Row 0 gives no line and no area, yet `existe` is already true, so an order with that row
        // alone shows an empty tab.
        if (x.integer("Indice") == 0)
            continue;
        // Local 1 is the street; any other value counts as sidewalk, in the line as well as in the
        // total.
        const bool naRua = x.integer("Local") == 1;
        const db::Dinheiro d1 = dinheiroOSC(x, "Dimensao01"), d2 = dinheiroOSC(x, "Dimensao02");
        a.linhas << (naRua ? QString("RUA    ") : rq::u("CALÇADA")) + " - " +
                        x.text("TipoPiso").trimmed().leftJustified(25, ' ') + " - " +
                        FormataNumero(d1, 2, true).rightJustified(10, ' ') + " x " +
                        FormataNumero(d2, 2, true).rightJustified(10, ' ');
        // Square metres: the product of two 4-decimal values, kept in 4 decimals.
        const db::Dinheiro area = db::Dinheiro::deDecimos4(d1.decimos4() * d2.decimos4() / 10000);
        (naRua ? rua : calcada) += area;
        (naRua ? temRua : temCalcada) = true;
    }
    // The flags tell "no piece there" from a total of zero: without a piece the box gets no entry
    // at all.
    if (temRua)
        a.caixas["TxtTotalRua"] = FormataNumero(rua, 2, true);
    if (temCalcada)
        a.caixas["TxtTotalCalcada"] = FormataNumero(calcada, 2, true);
    return a;
}

// Shows the meter's data and a text table of up to six past readings, whose columns line up only
// in a fixed-width font.
AbaComplementar AnaliseConsumo(db::Connection &req, qint32 numOS, int anoOS)
{
    AbaComplementar a;
    const db::Rows r = linhasOSC(req, "OS_Adicional04", numOS, anoOS);
    if (r.isEmpty())
        return a;
    a.existe = true;
    const db::Row &x = r.front();
    a.caixas["TxtHidrometro"] = x.text("Hidrometro");
    const QDateTime lig = ParaDataHora(x.value("dt_ligacao_h"));
    // An invalid date, or one before kDataZeroServidor, shows as a single space.
    a.caixas["TxtDt_ligacao_h"] = lig.isValid() && lig >= kDataZeroServidor ? lig.toString("dd/MM/yyyy") : QString(" ");
    a.caixas["TxtCons_Medio"] = zeros(x.integer("Cons_medio"), 6);
    const QString regua = "  |--------------------------------------------------------|";
    a.linhas << regua << rq::u("  |     LEITURA      |    OCORRÊNCIA    |   DATA LEITURA   |") << regua;
    // Goes from slot 14 down to 9, which sets the order of the lines; empty or all-zero slots are
    // skipped without leaving a gap.
    for (const char *col : {"leitura14", "leitura13", "leitura12", "leitura11", "leitura10", "leitura9"}) {
        const QString t = x.text(col);
        if (slotVazioC(t))
            continue;
        // Each cell is 18 characters wide (5+9+4, 8+2+8, 4+10+4) to match the heading, so a change
        // to one needs the same change in the other.
        a.linhas << "  |" + QString(5, ' ') + t.left(9) + QString(4, ' ') + "|" + QString(8, ' ') + t.mid(9, 2) +
                        QString(8, ' ') + "|" + QString(4, ' ') + t.mid(11, 2) + "/" + t.mid(13, 2) + "/" +
                        t.mid(15, 4) + QString(4, ' ') + "|";
    }
    a.linhas << regua;
    return a;
}

// Takes the errors at minimum, transition and nominal flow, in that order, with limits of 10, 5
// and 5 percent either way. A missing value gives "-", as no verdict is possible without all
// three.
QString Testar_AfericaoHidr2(std::optional<db::Dinheiro> m, std::optional<db::Dinheiro> t,
                             std::optional<db::Dinheiro> n)
{
    if (!m || !t || !n)
        return "-";
    const db::Dinheiro dez = db::Dinheiro::deInteiro(10), cinco = db::Dinheiro::deInteiro(5);
    // Rounds before comparing, so 10.004 counts as 10.00 and passes, while 10.01 fails; the limit
    // itself is within range.
    auto dentro = [](db::Dinheiro v, db::Dinheiro limite) {
        const db::Dinheiro r = v.arredondado(2);
        return r >= -limite && r <= limite;
    };
    return dentro(*m, dez) && dentro(*t, cinco) && dentro(*n, cinco) ? "NORMAL" : "REPROVADO";
}

AbaComplementar AfericaoCalibracao(db::Connection &req, qint32 numOS, int anoOS)
{
    AbaComplementar a;
    const db::Rows r = linhasOSC(req, "OS_Adicional06", numOS, anoOS);
    if (r.isEmpty())
        return a;
    a.existe = true;
    const db::Row &x = r.front();
    // Zero readings get no box entry, so the caller must not expect all six keys.
    for (const char *col : {"QminimoInic", "QminimoFinal", "QtransicaoInic", "QtransicaoFinal", "QnominalInic",
                            "QnominalFinal"})
        if (!dinheiroOSC(x, col).zero())
            a.caixas[QString("Txt") + col] = FormataLeituraTeste(dinheiroOSC(x, col));
    // A percentage stays unset when it is zero, and one unset value is enough to make the result
    // "-".
    std::optional<db::Dinheiro> perc[3];
    const char *colunas[] = {"QminimoPerc", "QtransicaoPerc", "QnominalPerc"};
    for (int i = 0; i < 3; ++i) {
        const db::Dinheiro v = dinheiroOSC(x, colunas[i]);
        // The minimum flow allows 10 percent, the other two 5, the same limits
        // Testar_AfericaoHidr2 applies.
        const db::Dinheiro limite = db::Dinheiro::deInteiro(i == 0 ? 10 : 5);
        if (!v.zero()) {
            perc[i] = v;
            a.caixas[QString("Txt") + colunas[i]] = FormataNumero(v, 2, false);
        }
        // The null test keeps a percentage that was never entered from counting as within the
        // limit, while a stored zero does count.
        a.dentro[QString("Txt") + colunas[i]] = !x.isNull(colunas[i]) && v >= -limite && v <= limite;
    }
    a.caixas["TxtResultado2"] = Testar_AfericaoHidr2(perc[0], perc[1], perc[2]);
    a.resultadoNormal = a.caixas["TxtResultado2"] == "NORMAL";
    return a;
}

// Pairs each stored answer with the labels of its question. The labels are renamed r01 to r10
// because `a.*` already brings the answers as resp01 to resp10; an answer whose question is not
// registered is dropped by the join.
QVector<PerguntaVistoria> RespostasVistoria(db::Connection &req, qint32 numOS, int anoOS)
{
    QVector<PerguntaVistoria> out;
    for (const db::Row &x : req.query("SELECT a.*, c.Pergunta, c.Resp01 AS r01, c.Resp02 AS r02, c.Resp03 AS r03, "
                                      "c.Resp04 AS r04, c.Resp05 AS r05, c.Resp06 AS r06, c.Resp07 AS r07, "
                                      "c.Resp08 AS r08, c.Resp09 AS r09, c.Resp10 AS r10, c.TipoResp01, c.TipoResp02, "
                                      "c.TipoResp03, c.TipoResp04, c.TipoResp05, c.TipoResp06, c.TipoResp07, "
                                      "c.TipoResp08, c.TipoResp09, c.TipoResp10 FROM " +
                                          TabelaRequerimento(req, "OS_Adicional08") + " a INNER JOIN " +
                                          TabelaRequerimento(req, "OS_CadVistoria") +
                                          " c ON a.cod_CadVistoria = c.cod_CadVistoria WHERE a.num_os = ? AND "
                                          "a.ano_os = ? ORDER BY a.OrdemExibicao NULLS FIRST, a.cod_CadVistoria",
                                      {numOS, anoOS})) {
        PerguntaVistoria p;
        p.pergunta = x.text("Pergunta").trimmed();
        // Adds a label and an answer on each turn, empty ones included, so there are always 20
        // cells and pair k sits at indexes 2k-2 and 2k-1.
        for (int k = 1; k <= 10; ++k) {
            const QString n = zeros(k, 2);
            const QString rotulo = x.text("r" + n).trimmed();
            p.celulas << (rotulo.isEmpty() ? QString() : rotulo + (x.integer("TipoResp" + n) == 1 ? " :" : ":"));
            const QString resp = x.text("resp" + n).trimmed();
            // "S" becomes a mark and "N" an empty cell; anything else is a typed answer and passes
            // through as it is.
            p.celulas << (resp == "S" ? QString("x") : resp == "N" ? QString() : resp);
        }
        out << p;
    }
    return out;
}

// The Unicode ballot boxes, ticked (U+2611) and empty (U+2610); the font that shows them must have
// both.
QString MarcaSimNao(bool marcado) { return marcado ? QString(QChar(0x2611)) : QString(QChar(0x2610)); }

// Reads one row of the customer's additional data and returns an entry per layout field, in layout
// order, even when there is no row.
QVector<DadoAdicionalOS> DadosAdicionaisOS(db::Connection &contas, qint32 codLigacao, qint32 numRequerimento,
                                           const QString &dataRef)
{
    const QVector<dadosadic::CampoLayout> layout = dadosadic::Layout(contas);
    QVector<DadoAdicionalOS> out;
    if (layout.isEmpty())
        return out;
    QStringList colunas;
    // These names are joined into the SQL text, where binding is not possible, so only those
    // ColunaValida accepts get in, each once whatever its case.
    for (const dadosadic::CampoLayout &l : layout)
        if (dadosadic::ColunaValida(contas, l.campo) && !colunas.contains(l.campo, Qt::CaseInsensitive))
            colunas << l.campo;
    // Without a connection code (below 1) the row is looked up by request. cod_ligacao is always
    // selected, which keeps the statement valid when no column passed the test.
    const QString sql = "SELECT cod_ligacao" + (colunas.isEmpty() ? QString() : ", " + colunas.join(", ")) +
                        " FROM DadosAdicionaisUsuario WHERE " +
                        (codLigacao < 1 ? QString("Num_requerimento = ? AND Data_ref_requerimento = ?")
                                        : QString("cod_ligacao = ?")) +
                        " ORDER BY cod_ligacao LIMIT 1";
    const db::Rows r = codLigacao < 1 ? contas.query(sql, {numRequerimento, dataRef}) : contas.query(sql, {codLigacao});
    for (const dadosadic::CampoLayout &l : layout) {
        DadoAdicionalOS d;
        d.titulo = l.titulo;
        d.tipo = l.tipo;
        // False for a missing row or a column left out of the query; the field then shows unticked
        // or blank rather than reading a value that was not selected.
        const bool temColuna = !r.isEmpty() && colunas.contains(l.campo, Qt::CaseInsensitive);
        if (d.tipo == u("Sim/Não")) {
            d.simNao = true;
            d.marcado = temColuna && dadosadic::SimNaoVerdadeiro(r.front().value(l.campo));
            d.valor = MarcaSimNao(d.marcado);
        } else {
            d.valor = temColuna ? dadosadic::TextoValor(r.front(), l.campo) : QString();
            // A zero time is cleared to an empty text, while a value that was already empty
            // becomes a space; the `else` keeps the two cases apart.
            if (d.valor == "00:00:00")
                d.valor.clear();
            else if (d.valor.isEmpty())
                d.valor = " ";
        }
        out << d;
    }
    return out;
}

} // namespace rq::consulta
