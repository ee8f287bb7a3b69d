/*
 * Writes the print table of work orders, with valor15 telling the kinds of row apart: 1 for the
 * order, 2 for additional customer data, 3 for the connection. A first issue reads grade, month's
 * reading and customer columns once and writes rows 1 and 3 from them; a reprint writes row 1 and
 * gets row 3 through PreencheCadLote. The table object carries the running index, the last six
 * readings and the cached layout from call to call, so the sequence of calls for an order matters.
 * Batch readers fetch many connections at once, which spares the writers single queries.
 */
#include "orders/issue/tabela_impressao_os.h"
#include "common/falha_arquivo.h"
#include "platform/db/lote.h"
#include "common/tiporequerimento.h"

#include "common/avisos.h"
#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/pontes_os.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/gravacao_os.h"
#include "search/padrao.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace rq {

namespace {

const QString kSemValorImp = "-";

// Ten digits with leading zeros make the row keys sort as text in the order they were numbered.
QString indiceImp(qint32 i) { return zeros(i, 10); }
db::Binds bindImp(qint32 v) { return {v}; }
QString m3Imp() { return u("m³"); }

// The grade of the connection's route, or nothing when it has no route. Zone
// codes may carry trailing blanks, so both sides are trimmed.
std::optional<QVariant> gradeRotaImp(db::Connection &c, qint32 codLigacao,
                                     const std::optional<QString> &municipios = std::nullopt)
{
    // The connection is bound first and ListaIn adds the town codes after it, matching the order
    // of the placeholders.
    db::Binds b = bindImp(codLigacao);
    QString sql = "SELECT r.grade FROM " + tabContas(c, "rota_leitura") + " r INNER JOIN " + tabContas(c, "usuario") +
                  " u ON RTRIM(u.quadrante_zona) = RTRIM(r.quadrante_zona) AND u.sub_quadrante_rota = "
                  "r.sub_quadrante_rota AND u.setor = r.setor AND u.quadra = r.quadra WHERE u.cod_ligacao = ?";
    // With a town list, a route outside those towns counts as no route at all.
    if (municipios)
        sql += " AND r.cod_municipio" + search::ListaIn(search::CodigosMunicipio(*municipios), b);
    const db::Rows r = c.query(sql + " LIMIT 1", b);
    if (r.isEmpty())
        return std::nullopt;
    return r.front().value("grade");
}

// Grade 0 is printed like a missing route, as "-"; grade 7 becomes "07".
QString formataGradeImp(const std::optional<QVariant> &grade)
{
    if (!grade || grade->toInt() == 0)
        return kSemValorImp;
    return zeros(grade->toInt(), 2);
}

QString dataTextoImp(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    // A null or unreadable date becomes an empty text.
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

// Columns campo13 .. campo18 of the six readings.
QStringList textosLeiturasImp(const TabelaImpressaoOS &t)
{
    // Queries nothing: the texts come from whatever Atualiza_UltimasLeituras stored last in the
    // table object.
    QStringList l;
    for (int i = 0; i < 6; ++i)
        l << TextoUltimaLeitura(t, i);
    return l;
}

// Callers split this list at ", " and pair the names by position with the six texts, so keep the
// separator and the count.
QString colunasLeiturasImp() { return "campo13, campo14, campo15, campo16, campo17, campo18"; }

// The map image of the request, when printed; unticks the box for the rest
// of the run when none comes back.
QByteArray imagemMapaImp(TabelaImpressaoOS &t, qint32 numRequerimento, const QString &dataRef)
{
    if (!t.vImprimeGeo || !t.chkImprimirGeo)
        return {};
    const QString caminho = retornaImagemImpressaoReq(numRequerimento, dataRef).trimmed();
    if (caminho.isEmpty()) {
        t.chkImprimirGeo = false;
        return {};
    }
    // An unreadable picture is reported and the order goes without it.
    QByteArray bytes;
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // The error state covers a failed open as well as a read that broke off, and in both cases a
    // partial picture is dropped.
    if (f.error() != QFileDevice::NoError) {
        t.errosMapa << "ERROR: " + FalhaArquivo(f, AcaoArquivo::Ler, QString::fromUtf8("a imagem do mapa"));
        bytes.clear();
    }
    f.close();
    // The file is used up here: it is removed after a failed read too, so the picture cannot be
    // read a second time from this path.
    if (QFileInfo(caminho).isFile())
        QFile::remove(caminho);
    return bytes;
}

// A field name read from the layout table is used in SQL only as a plain
// identifier that the catalogue knows as a column of the customer table.
bool campoAdicionalValidoImp(db::Connection &c, const QString &campo)
{
    // A column name cannot be bound as a parameter, hence this check. The pattern comes first, so
    // the catalogue is asked about plain names only.
    static const QRegularExpression plano("^[A-Za-z_][A-Za-z0-9_]*$");
    return plano.match(campo).hasMatch() &&
           c.columnExists("DADOSADICIONAISUSUARIO", campo, ConexaoContas().ownDb());
}

// Blanks and case are ignored, so " sim " counts as true. Other texts, among them "0" and an empty
// one, count as false.
bool valorVerdadeiroImp(const QString &v)
{
    const QString t = v.trimmed().toUpper();
    return t == "1" || t == "-1" || t == "S" || t == "SIM" || t == "TRUE" || t == "Y";
}

// Columns and binds are matched by position, so code that adds an optional column must add its
// value in the same step.
void insereLinhaImp(db::Connection &c, const QString &tabela, const QStringList &colunas, const db::Binds &binds)
{
    // Through the run's batch, when the issue keeps one.
    db::insertRow(c, tabReq(c, tabela), colunas.join(", "), binds);
}

} // namespace

QString Busca_GradeOS(db::Connection &c, qint32 codLigacao)
{
    if (codLigacao <= 0)
        return kSemValorImp;
    return formataGradeImp(gradeRotaImp(c, codLigacao));
}

// The note is built in layers: the debts text is handed to the visit step, whose result replaces
// it, and the last cut is added at the end for reconnections.
QString Monta_ObservacaoOS(const DadosLinhaOS &d)
{
    // Only a type with code 14 lists the debts.
    QString obs = !d.debitos || (d.secoesTipo && !d.secoesTipo->contains("14"))
                      ? QString()
                      : Verifica_DebitosAnteriores(d.tipoRequerimento, d.codLigacao);
    // Visits read in advance replace the query of Busca_UltimaVistoria. The strict comparison of
    // numbers keeps the order itself out of its own history.
    if (d.vistorias) {
        db::Rows antes;
        for (const db::Row &v : *d.vistorias)
            if (v.integer("num_os") < d.numOS && v.integer("ano_os") <= d.anoOS)
                antes << v;
        obs = TextoUltimaVistoria(antes, obs).trimmed();
    } else {
        obs = Busca_UltimaVistoria(d.numOS, d.anoOS, d.numRequerimento, d.dataRef, obs).trimmed();
    }
    // A text of 151 characters or more becomes 147 plus three dots, exactly 150; one of 150 stays
    // as it is.
    if (obs.size() > 150)
        obs = obs.left(147) + "...";
    if (d.religacao) {
        const QString corte = Busca_UltimoCorte(d.codLigacao);
        if (!corte.trimmed().isEmpty()) {
            // The separator is used only when there is a note to separate: "Corte" and "Aviso"
            // give "Corte. Aviso" with corteAntes and "Aviso. Corte" without. This second cut to
            // 150 adds no dots and shortens whichever text stands last.
            const QString ponto = obs.trimmed().isEmpty() ? QString() : QString(". ");
            obs = (d.corteAntes ? corte.trimmed() + ponto + obs : obs + ponto + corte).left(150);
        }
    }
    return obs;
}

namespace {

// "Cad. lote: ss.qqq.q.lll.l" of a plot row; empty without a sector.
QString textoLoteImp(const db::Row *lote)
{
    if (!lote || lote->integer("CadSetor") <= 0)
        return {};
    // Sector 1, block 12, sub-block A, plot 5 and sub-plot B give "Cad. lote: 01.012.A.005.B".
    return "Cad. lote: " + zeros(lote->integer("CadSetor"), 2) + "." + zeros(lote->integer("CadQuadra"), 3) + "." +
           lote->text("CadSubQuadra") + "." + zeros(lote->integer("CadLote"), 3) + "." + lote->text("CadSubLote");
}

db::Rows loteLigacaoImp(db::Connection &c, qint32 numRequerimento, const QString &dataRef)
{
    return c.query("SELECT CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote FROM " + tabReq(c, "Pedido_ligacao") +
                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                   {numRequerimento, dataRef});
}

// The customer's columns both rows of an order print.
db::Rows usuarioLinhaImp(db::Connection &c, qint32 codLigacao, LigacaoLidaOS *lida = nullptr)
{
    // An order without a connection gets no rows, which is why users of the result test isEmpty
    // before taking the front row.
    if (codLigacao <= 0)
        return {};
    if (lida)
        return lida->usuario();
    return c.query("SELECT dv_ligacao, CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote, economia_dom, "
                   "economia_com, economia_ind, economia_pub, economia_out FROM " +
                       tabContas(c, "usuario") + " WHERE cod_ligacao = ?",
                   bindImp(codLigacao));
}

// What the work-order row and its connection row share, read once.
struct LidoLinhaImp {
    std::optional<QVariant> grade; // the route's grade; nothing without a route
    // Already formatted by Atualiza_LeituraAtual, so the order row and the connection row show the
    // same text.
    QString leituraAtual;
    db::Rows usuario;
};

void preencheCadLoteImp(db::Connection &c, TabelaImpressaoOS &t, int tipoRequerimento, qint32 numRequerimento,
                        qint32 codLigacao, const QString &dataRef, qint32 numOS, qint16 anoOS, const LidoLinhaImp &l);

// The work-order row. A reprint writes no grade (a null `grade`) and, for the
// orders without request, neither the month's reading nor the readings lines.
void linhaOSImp(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, const QVariant &grade,
                const LidoLinhaImp &lido, bool comLeituras)
{
    // Connection 123 with check digit 4 prints as "00123-4". Without a connection or a customer
    // row the dash stays.
    QString ligacao = kSemValorImp;
    if (d.codLigacao > 0 && !lido.usuario.isEmpty())
        ligacao = zeros(d.codLigacao, 5) + "-" + lido.usuario.front().text("dv_ligacao");
    const QDateTime dataReq = ParaDataHora(d.dataRequerimento);
    const QByteArray mapa = imagemMapaImp(t, d.numRequerimento, d.dataRef);
    // Type codes that came with the order spare the query in Verifica_CanhotoOS; both ways test
    // for code 23.
    if (d.secoesTipo)
        t.vImprimeCanhoto = d.secoesTipo->contains("23");
    else if (d.numRequerimento > 0)
        Verifica_CanhotoOS(c, t, d.numRequerimento, d.dataRef);

    // These columns are written for every order; the optional ones below are appended to both
    // lists in pairs. An order without a picture binds a null of byte-array type, so Memo06
    // receives NULL and not an empty picture.
    QStringList colunas{"indice", "campo01", "campo06", "valor06", "valor11", "campo10", "valor15", "Memo06", "campo11"};
    // The index is raised here and stays on this row's number, which preencheCadLoteImp uses to
    // find the row again.
    db::Binds binds{indiceImp(++t.vIndice),
                    dataReq.isValid() ? dataReq.toString("HH:mm:ss") : QString(),
                    ligacao,
                    d.numOS,
                    d.anoOS,
                    Monta_ObservacaoOS(d),
                    1,
                    mapa.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(mapa),
                    t.vImprimeCanhoto ? "S" : "N"};
    // A reprint passes an empty QVariant, which leaves campo02 out of the insert altogether.
    if (!grade.isNull()) {
        colunas << "campo02";
        binds << grade;
    }
    if (comLeituras) {
        colunas << "campo03";
        binds << lido.leituraAtual;
    }
    if (d.semRequerimento) {
        // The connection request's plot, failing that the customer's.
        const db::Rows pedido = loteLigacaoImp(c, d.numRequerimento, d.dataRef);
        // The pointer leads into pedido or into the shared customer rows, and both outlive the
        // insert. A request row is taken even when its sector is empty, and the text is then empty
        // too.
        const db::Row *lote = !pedido.isEmpty()                             ? &pedido.front()
                              : d.codLigacao > 0 && !lido.usuario.isEmpty() ? &lido.usuario.front()
                                                                            : nullptr;
        colunas << "campo05" << "valor07";
        binds << textoLoteImp(lote) << d.codLigacao;
    }
    // The readings must be refreshed before they are turned into texts, or the row would show
    // those of the previous connection.
    if (comLeituras && t.os_form_grande.trimmed() == "3") {
        Atualiza_UltimasLeituras(c, t, d.codLigacao, d.dataRef);
        colunas << colunasLeiturasImp().split(", ");
        for (const QString &l : textosLeiturasImp(t))
            binds << l;
    }
    insereLinhaImp(c, t.nome, colunas, binds);
}

void gravaLinhaImp(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, const QString &grade,
                   const LidoLinhaImp &lido)
{
    // The order row goes first: it sets the index at which the unit counts are stored and
    // refreshes the six readings that the connection row prints again.
    linhaOSImp(c, t, d, grade, lido, true);
    preencheCadLoteImp(c, t, d.tipoRequerimento, d.numRequerimento, d.codLigacao, d.dataRef, d.numOS, d.anoOS, lido);
}

} // namespace

// The order row prints the grade text given by the caller, while the connection row prints the
// route's grade read here.
void Grava_LinhaOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, const QString &grade)
{
    const LidoLinhaImp lido{gradeRotaImp(c, d.codLigacao),
                            Atualiza_LeituraAtual(c, t, d.codLigacao, d.dataRef, TextoLeituraOS::LeituraData, d.lida),
                            usuarioLinhaImp(c, d.codLigacao, d.lida)};
    gravaLinhaImp(c, t, d, grade, lido);
}

// Writes the order row alone, so the caller has to add the connection row with PreencheCadLote.
// The grade is not read, because the row has no column for it here.
void Grava_LinhaReimpressaoOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, bool comLeituras)
{
    const LidoLinhaImp lido{std::nullopt,
                            comLeituras ? Atualiza_LeituraAtual(c, t, d.codLigacao, d.dataRef,
                                                                TextoLeituraOS::LeituraData, d.lida)
                                        : QString(),
                            usuarioLinhaImp(c, d.codLigacao, d.lida)};
    linhaOSImp(c, t, d, QVariant(), lido, comLeituras);
}

void Grava_LinhaOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d)
{
    // Orders without a request show the date before the reading; the others show the reading
    // first.
    const TextoLeituraOS ordem = d.semRequerimento ? TextoLeituraOS::DataLeitura : TextoLeituraOS::LeituraData;
    LidoLinhaImp lido{std::nullopt, Atualiza_LeituraAtual(c, t, d.codLigacao, d.dataRef, ordem, d.lida),
                      usuarioLinhaImp(c, d.codLigacao, d.lida)};
    const LigacoesLidasOS *lote = d.lida ? d.lida->lote() : nullptr;
    // The batch read its grades without a town limit, so they serve only when the order sets none;
    // otherwise the route is queried with the limit.
    if (d.codLigacao > 0 && lote && !d.municipiosGrade && lote->temLigacao(d.codLigacao)) {
        // A connection the batch covers but has no grade for has no route, so the grade stays
        // empty and no query follows.
        if (lote->grade.contains(d.codLigacao))
            lido.grade = lote->grade.value(d.codLigacao);
    } else if (d.codLigacao > 0) {
        lido.grade = gradeRotaImp(c, d.codLigacao, d.municipiosGrade);
    }
    gravaLinhaImp(c, t, d, formataGradeImp(lido.grade), lido);
}

QString Atualiza_LeituraAtual(db::Connection &c, const TabelaImpressaoOS &t, qint32 codLigacao,
                              const QString &dataRef, TextoLeituraOS ordem, LigacaoLidaOS *lida)
{
    // With reading 1234 of 5 March 2024 and a consumption of 15, the usual form is "000001234 -
    // 05/03/2024 - 15m³"; the date-first form swaps the first two parts.
    const bool dataPrimeiro = ordem == TextoLeituraOS::DataLeitura;
    if (codLigacao <= 0)
        return dataPrimeiro ? QString() : kSemValorImp;
    QString texto = dataPrimeiro ? QString() : kSemValorImp;
    // Declared at function level because the rows taken below by reference may belong to this
    // reader and must live as long as they are used.
    std::optional<LigacaoLidaOS> propria;
    if (!lida)
        lida = &propria.emplace(c, codLigacao);
    const db::Rows &l = lida->leituraMes(dataRef);
    if (!l.isEmpty()) {
        // Form "3" prints the reading as stored; the others pad it to nine digits.
        const QString leitura = t.os_form_grande.trimmed() == "3" ? l.front().text("leitura")
                                                                  : zeros(l.front().integer("leitura"), 9);
        const QString data = dataTextoImp(l.front().value("data_leitura"));
        texto = dataPrimeiro ? data + " - " + leitura : leitura + " - " + data;
    } else if (dataPrimeiro) {
        // Without a reading the date-first form ends empty here. The other form goes on from its
        // dash and may still gain the consumption, as in "- - 15m³".
        return texto;
    }
    // When the batch covers this connection and month, a missing entry means no consumption row,
    // and value() then gives empty rows without a query.
    const LigacoesLidasOS *lote = lida->lote();
    const db::Rows m = lote && lote->temMes(codLigacao, dataRef)
                           ? lote->consumo.value({codLigacao, dataRef})
                           : c.query("SELECT consumo_medido FROM " + tabContas(c, "leituras") +
                                         " WHERE cod_ligacao = ? AND data_ref = ? LIMIT 1",
                                     {codLigacao, dataRef});
    if (!m.isEmpty())
        texto += " - " + m.front().text("consumo_medido").trimmed() + m3Imp();
    return texto;
}

void Atualiza_UltimasLeituras(db::Connection &c, TabelaImpressaoOS &t, qint32 codLigacao, const QString &dataRef)
{
    // Cleared before the connection is checked, so an order without one, or with fewer than six
    // readings, does not keep values of the order before.
    for (auto &item : t.vUltimasLeituras)
        item.fill(QString());
    if (codLigacao < 1)
        return;
    // The current month is excluded and the newest comes first: for reference 202403 and monthly
    // readings, position 0 holds 202402 and position 5 holds 202309.
    const db::Rows r = c.query("SELECT leitura, data_leitura, ocorrencia, consumo_medido FROM " +
                                   tabContas(c, "leituras") +
                                   " WHERE cod_ligacao = ? AND data_ref < ? ORDER BY data_ref DESC, data_leitura DESC "
                                   "LIMIT 6",
                               {codLigacao, dataRef});
    for (int i = 0; i < r.size() && i < 6; ++i) {
        const db::Row &l = r[i];
        t.vUltimasLeituras[0][i] = l.text("leitura");
        t.vUltimasLeituras[1][i] = dataTextoImp(l.value("data_leitura"));
        t.vUltimasLeituras[2][i] = l.text("ocorrencia");
        const db::Rows o = c.query("SELECT Descricao FROM " + tabContas(c, "ocorrencias") +
                                       " WHERE cod_ocorrencia = ?",
                                   {l.integer("ocorrencia")});
        // Occurrence code 0 is shown as a dash instead of its description. A code that the table
        // does not know leaves the text empty.
        if (!o.isEmpty())
            t.vUltimasLeituras[3][i] = l.integer("ocorrencia") == 0 ? kSemValorImp : o.front().text("Descricao").trimmed();
        t.vUltimasLeituras[4][i] = l.text("consumo_medido");
        t.vUltimasLeituras[5][i] = QString::number(14 - i);
    }
}

QString TextoUltimaLeitura(const TabelaImpressaoOS &t, int i)
{
    // A position without a reading gives an empty text and not a line of bare labels.
    if (t.vUltimasLeituras[0][i].isEmpty())
        return {};
    // The occurrence is cut to 21 characters and filled up to 25, so the part after it starts at
    // the same place for dates of equal length: a text of 14 characters gets 11 blanks. The cut
    // also keeps the fill count from going negative.
    const QString ocorrencia = t.vUltimasLeituras[3][i].left(21);
    return "Dt: " + t.vUltimasLeituras[1][i].left(10) + " Oc: " + ocorrencia +
           QString(25 - ocorrencia.size(), ' ') + " Leit: " + t.vUltimasLeituras[0][i] +
           " Cons: " + t.vUltimasLeituras[4][i] + " " + m3Imp();
}

namespace {

// The request's type codes and connection, when the request exists.
std::optional<std::pair<QStringList, qint32>> codigosRequerimentoImp(db::Connection &c, qint32 num,
                                                                       const QString &dataRef)
{
    // The inner join makes a request without a type row count as missing, so neither the stub nor
    // the additional data is printed for it.
    const db::Rows r = c.query("SELECT r.cod_ligacao, t.tipo_os FROM " + tabReq(c, "Requerimento") + " r INNER JOIN " +
                                   tabReq(c, "tipo_requerimento") +
                                   " t ON r.tipo_requerimento = t.cod_requerimento WHERE r.num_requerimento = ? AND "
                                   "r.data_ref_requerimento = ? LIMIT 1",
                               {num, dataRef});
    if (r.isEmpty())
        return std::nullopt;
    return std::make_pair(tiporeq::leTipoOS(r.front().text("tipo_os")).secoes, qint32(r.front().integer("cod_ligacao")));
}

} // namespace

void Verifica_CanhotoOS(db::Connection &c, TabelaImpressaoOS &t, qint32 numRequerimento, const QString &dataRef)
{
    // Reset before the query, so that neither a missing request nor a query that throws leaves the
    // flag of the previous order standing.
    t.vImprimeCanhoto = false;
    const auto r = codigosRequerimentoImp(c, numRequerimento, dataRef);
    t.vImprimeCanhoto = r && r->first.contains("23");
}

void Verifica_DadosAdicionaisOS(db::Connection &c, TabelaImpressaoOS &t, qint32 numRequerimento,
                                const QString &dataRef)
{
    const auto r = codigosRequerimentoImp(c, numRequerimento, dataRef);
    // Code 13 of the type asks for the additional data. The 1 passed on makes the writer fill in
    // the customer's values instead of leaving them blank.
    if (r && r->first.contains("13") && numRequerimento != 0)
        Grava_DadosAdicionaisTemp(c, t, 1, numRequerimento, r->second);
}

namespace {

// The layout of the additional data, read once per run.
const QVector<TabelaImpressaoOS::CampoAdicionalOS> &layoutAdicionaisImp(db::Connection &c, TabelaImpressaoOS &t)
{
    // The optional tells "not read yet" from "read and empty", so an empty layout is not queried
    // again. It is assigned after the loop, and a failed read therefore leaves it unset.
    if (!t.layoutAdicionais) {
        QVector<TabelaImpressaoOS::CampoAdicionalOS> layout;
        for (const db::Row &r : c.query("SELECT Campo, TipoDados, ItensCaixaOpcao, Indice FROM " +
                                        tabContas(c, "DADOSADICIONAISUSUARIOLAYOUT") + " ORDER BY Indice")) {
            TabelaImpressaoOS::CampoAdicionalOS f;
            f.campo = r.text("Campo");
            f.tipo = r.text("TipoDados").trimmed();
            f.itens = r.text("ItensCaixaOpcao");
            f.indice = int(r.integer("Indice"));
            // Checked once per field here. A field that fails keeps its place in the layout and
            // still gets its print line, without a value.
            f.naTabela = campoAdicionalValidoImp(c, f.campo.trimmed());
            layout << f;
        }
        t.layoutAdicionais = layout;
    }
    return *t.layoutAdicionais;
}

// The customer columns the layout's fields read.
QStringList colunasAdicionaisImp(const QVector<TabelaImpressaoOS::CampoAdicionalOS> &campos)
{
    // Names are compared without regard to case, so two layout fields on one column select it once
    // and both find their value by name.
    QStringList lidos;
    for (const auto &f : campos)
        if (f.naTabela && !lidos.contains(f.campo.trimmed(), Qt::CaseInsensitive))
            lidos << f.campo.trimmed();
    return lidos;
}

} // namespace

QHash<qint32, db::Row> LeDadosAdicionaisOS(db::Connection &c, TabelaImpressaoOS &t, const QList<qint32> &ligacoes,
                                           QStringList &colunas)
{
    QHash<qint32, db::Row> porLigacao;
    // The caller's column list is set before the empty check, so it is valid even when no
    // connection was asked for.
    const QStringList lidos = colunas = colunasAdicionaisImp(layoutAdicionaisImp(c, t));
    if (ligacoes.isEmpty())
        return porLigacao;
    db::Binds b;
    const QString em = ListaChavesOS(ligacoes, b);
    // The key is read by position and carries its own alias, which keeps it apart from a layout
    // field that is itself named cod_ligacao.
    for (const db::Row &r : c.query("SELECT " + (QStringList{"cod_ligacao AS cod_ligacao_lote"} + lidos).join(", ") +
                                        " FROM " +
                                        tabContas(c, "DADOSADICIONAISUSUARIO") + " WHERE cod_ligacao > 0 AND cod_ligacao " + em,
                                    b)) {
        const qint32 cod = qint32(r.integerAt(0));
        // The first row of a connection wins, in line with the single read, whose user takes the
        // front row.
        if (!porLigacao.contains(cod))
            porLigacao.insert(cod, r);
    }
    return porLigacao;
}

// Writes one row per layout field, except that an option list takes one row per option and a
// yes/no field takes two. With leitura other than 1 the values are not read and the form comes out
// blank.
void Grava_DadosAdicionaisTemp(db::Connection &c, TabelaImpressaoOS &t, int leitura, qint32 numRequerimento,
                               qint32 codLigacao, const std::optional<db::Rows> &lidosAntes)
{
    const QVector<TabelaImpressaoOS::CampoAdicionalOS> &campos = layoutAdicionaisImp(c, t);
    // The customer's values of every known field, in one read.
    const QStringList lidos = colunasAdicionaisImp(campos);
    db::Rows valores;
    // Rows passed in replace the query even when they are empty; the customer then has no stored
    // data.
    if (leitura == 1 && lidosAntes)
        valores = *lidosAntes;
    else if (leitura == 1 && !lidos.isEmpty())
        valores = c.query("SELECT " + lidos.join(", ") + " FROM " + tabContas(c, "DADOSADICIONAISUSUARIO") +
                              " WHERE cod_ligacao = ?",
                          {codLigacao});
    // In these rows valor06 holds the layout index and valor07 the request, whereas an order row
    // keeps its order number in valor06. The kind 2 in valor15 keeps the two apart.
    const QStringList colunas{"indice", "campo01", "campo02", "campo03", "valor06", "valor07", "valor15"};
    for (const auto &campo : campos) {
        const QString &nome = campo.campo;
        const int indiceLayout = campo.indice;
        // The blank stands for "no value" in print, and temValor records the difference from a
        // stored blank, which the yes/no case needs.
        QString valor = " ";
        bool temValor = false;
        if (campo.naTabela && !valores.isEmpty()) {
            if (!valores.front().isNull(nome.trimmed())) {
                valor = valores.front().text(nome.trimmed());
                temValor = true;
            }
        }
        ++t.vIndice;
        // The row's texts are cut to their columns' width.
        auto linha = [&](const QString &marca, const QVariant &opcao) {
            // The index is read when the lambda is called, so raising vIndice between two calls
            // gives each row its own key.
            insereLinhaImp(c, t.nome, colunas,
                           {indiceImp(t.vIndice), nome.left(50), marca.left(50),
                            opcao.isNull() ? opcao : QVariant(opcao.toString().left(50)), indiceLayout,
                            numRequerimento, 2});
        };
        const QString &tipo = campo.tipo;
        if (tipo == u("Caixa Opção")) {
            const QString &itens = campo.itens;
            QString opcao;
            // Options end at ';' and one blank after it is skipped: "A; B" with value "B" gives a
            // row "A" unmarked and a row "B" marked X. Each option raises the index itself, so
            // with vIndice at 10 before the field, 11 stays unused and the options take 12 and 13.
            for (int i = 0; i < itens.size(); ++i) {
                if (itens[i] == ';') {
                    ++t.vIndice;
                    linha(valor == opcao ? "X" : "", opcao);
                    opcao.clear();
                    if (i + 1 < itens.size() && itens[i + 1] == ' ')
                        ++i;
                } else {
                    opcao += itens[i];
                }
            }
            // The last option often has no closing ';', so what remains after the loop is written
            // here.
            if (!opcao.isEmpty()) {
                ++t.vIndice;
                linha(valor == opcao ? "X" : "", opcao);
            }
        } else if (tipo == u("Sim/Não")) {
            const bool sim = valorVerdadeiroImp(valor);
            // Without a stored value neither answer is marked. The first row uses the index taken
            // above and the second raises it once more.
            linha(!temValor ? "" : sim ? "X" : " ", "SIM");
            ++t.vIndice;
            linha(!temValor ? "" : sim ? " " : "X", u("NÃO"));
        } else {
            // Other types print the value itself in campo02, cut to 50 characters, and leave
            // campo03 null.
            linha(valor, QVariant(QMetaType(QMetaType::QString)));
        }
    }
    t.vHaDadosAdicionais = true;
}

QString ListaChavesOS(const QList<qint32> &chaves, db::Binds &b)
{
    // The list must hold between 1 and kChavesLoteOS keys; callers with more have to split them,
    // since keys beyond that are not bound.
    Q_ASSERT(!chaves.isEmpty() && chaves.size() <= kChavesLoteOS);
    // Short lists are filled up by repeating the last key, so 5 and 9 are bound as 5, 9, 9 and so
    // on. The SQL text is then the same for every list length, and repeats inside IN add no rows.
    for (int i = 0; i < kChavesLoteOS; ++i)
        b << chaves.at(std::min(i, int(chaves.size()) - 1));
    return "IN (" + QStringList(kChavesLoteOS, "?").join(", ") + ")";
}

void LeLigacoesOS(db::Connection &c, LigacoesLidasOS &l, const QList<qint32> &ligacoes, const QStringList &meses)
{
    // Results of an earlier batch are dropped first, even when the new list is empty.
    l = {};
    if (ligacoes.isEmpty())
        return;
    db::Binds chaves;
    const QString em = ListaChavesOS(ligacoes, chaves);
    // The first row of each, as the reads of one connection take it.
    auto primeira = [](const db::Rows &rows, auto chave, auto &destino) {
        // Keeps the first row per key as a one-row list, the same shape a single query returns, so
        // readers need not know the source.
        for (const db::Row &r : rows) {
            const auto k = chave(r);
            if (!destino.contains(k))
                destino.insert(k, db::Rows{r});
        }
    };
    // The key is taken from position 0, so cod_ligacao has to stay the first column in this query
    // and the ones below.
    primeira(c.query("SELECT cod_ligacao, leitura9, leitura10, leitura11, leitura12, leitura13, leitura14, "
                     "hidrometro, dt_ligacao_h, cons_medio, economia_dom, tipo_dom, economia_com, tipo_com, "
                     "economia_ind, tipo_ind, economia_pub, tipo_pub, economia_out, tipo_out, area_construida, "
                     "dv_ligacao, CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote FROM " +
                         tabContas(c, "usuario") + " WHERE cod_ligacao " + em,
                     chaves),
             [](const db::Row &r) { return qint32(r.integerAt(0)); }, l.usuario);
    for (const db::Row &r : c.query("SELECT u.cod_ligacao, r.grade FROM " + tabContas(c, "rota_leitura") +
                                        " r INNER JOIN " + tabContas(c, "usuario") +
                                        " u ON RTRIM(u.quadrante_zona) = RTRIM(r.quadrante_zona) AND "
                                        "u.sub_quadrante_rota = r.sub_quadrante_rota AND u.setor = r.setor AND "
                                        "u.quadra = r.quadra WHERE u.cod_ligacao " +
                                        em,
                                    chaves))
        if (!l.grade.contains(qint32(r.integerAt(0))))
            l.grade.insert(qint32(r.integerAt(0)), r.value("grade"));
    for (const QString &mes : meses) {
        // The month is not among the selected columns, so it is added to the key from the loop
        // variable.
        const auto chave = [&mes](const db::Row &r) { return qMakePair(qint32(r.integerAt(0)), mes); };
        // The month is bound after the connections because its placeholder follows the IN list.
        primeira(c.query("SELECT cod_ligacao, leitura, ocorrencia, data_leitura FROM " +
                             tabContas(c, "leitura_e_outros") + " WHERE cod_ligacao " + em +
                             " AND data_ref = ? AND cod_servico = 1 AND situacao <> '0'",
                         chaves + db::Binds{mes}),
                 chave, l.leitura);
        primeira(c.query("SELECT cod_ligacao, consumo_medido FROM " + tabContas(c, "leituras") +
                             " WHERE cod_ligacao " + em + " AND data_ref = ?",
                         chaves + db::Binds{mes}),
                 chave, l.consumo);
    }
    // Records what was asked for, not what was found, so that a later lookup can tell a connection
    // without rows from one that was not read. It comes last, after the queries have succeeded.
    for (qint32 cod : ligacoes)
        l.ligacoes.insert(cod);
    for (const QString &mes : meses)
        l.meses.insert(mes);
}

// For callers that wrote the order row separately: it reads grade, reading and customer columns
// afresh, which Grava_LinhaOS shares between its two rows.
void PreencheCadLote(db::Connection &c, TabelaImpressaoOS &t, int tipoRequerimento, qint32 numRequerimento,
                     qint32 codLigacao, const QString &dataRef, qint32 numOS, qint16 anoOS)
{
    const LidoLinhaImp lido{gradeRotaImp(c, codLigacao), Atualiza_LeituraAtual(c, t, codLigacao, dataRef),
                            usuarioLinhaImp(c, codLigacao)};
    preencheCadLoteImp(c, t, tipoRequerimento, numRequerimento, codLigacao, dataRef, numOS, anoOS, lido);
}

namespace {

void preencheCadLoteImp(db::Connection &c, TabelaImpressaoOS &t, int tipoRequerimento, qint32 numRequerimento,
                        qint32 codLigacao, const QString &dataRef, qint32 numOS, qint16 anoOS, const LidoLinhaImp &l)
{
    // Kept outside the branch because lote may point into it until the plot text is built.
    db::Rows pedido;
    const db::Row *lote = nullptr;
    // Type 1 takes the plot from its connection request and does not fall back on the customer's;
    // the text stays empty when the request has none.
    if (tipoRequerimento == 1) {
        pedido = loteLigacaoImp(c, numRequerimento, dataRef);
        if (!pedido.isEmpty())
            lote = &pedido.front();
    } else if (codLigacao > 0 && !l.usuario.isEmpty()) {
        lote = &l.usuario.front();
    }
    const QString textoLote = textoLoteImp(lote);
    // Unlike the order row, this one prints the grade as stored: 7 stays "7" here and is "07"
    // there.
    const QString textoGrade = l.grade ? l.grade->toString() : kSemValorImp;

    // Must run before the index is raised below, since it addresses the row written last.
    if (t.EconomiasNaOS && !l.usuario.isEmpty()) {
        const db::Row &u = l.usuario.front();
        c.exec("UPDATE " + tabReq(c, t.nome) +
                   " SET Memo01 = ?, Memo02 = ?, Memo03 = ?, Memo04 = ?, Memo05 = ? WHERE indice = ?",
               {u.text("economia_dom"), u.text("economia_com"), u.text("economia_ind"), u.text("economia_pub"),
                u.text("economia_out"), indiceImp(t.vIndice)});
    }

    ++t.vIndice;
    const db::Binds chave{numOS, anoOS};
    // Asks whether this order number and year already have a connection row. When the table object
    // tracks them, its set answers instead of a query. The order's own row has the same valor06
    // and valor11, so valor15 = 3 is needed to tell them apart.
    const bool gravado =
        t.lotesConhecidos
            ? t.lotesGravados.contains({numOS, anoOS})
            : c.scalar("SELECT 1 FROM " + tabReq(c, t.nome) + " WHERE valor06 = ? AND valor11 = ? AND valor15 = 3", chave)
                  .isValid();
    // An existing connection row only gets the new plot text, so an order keeps one such row; the
    // index raised above then stays unused.
    if (gravado) {
        c.exec("UPDATE " + tabReq(c, t.nome) + " SET campo05 = ? WHERE valor06 = ? AND valor11 = ? AND valor15 = 3",
               {textoLote, numOS, anoOS});
        return;
    }
    QStringList colunas{"indice", "campo02", "campo03", "campo05", "valor06", "valor07", "valor11", "valor15"};
    db::Binds binds{indiceImp(t.vIndice), textoGrade, l.leituraAtual, textoLote, numOS, codLigacao, anoOS, 3};
    // Prints the readings held in the table object without refreshing them.
    if (t.os_form_grande.trimmed() == "3") {
        colunas << colunasLeiturasImp().split(", ");
        for (const QString &x : textosLeiturasImp(t))
            binds << x;
    }
    insereLinhaImp(c, t.nome, colunas, binds);
    // Recorded after the insert, so that a second call for the same order takes the update branch.
    if (t.lotesConhecidos)
        t.lotesGravados.insert({numOS, anoOS});
}

} // namespace

} // namespace rq
