/*
 * Writes the rows of a work order: the order itself, the additional rows its sheet sections call
 * for, the blank answers of its inspection questions and the request stamp on the customer's row.
 * SecoesOS::de turns the type's codes into switches, and InsereAdicionaisOS follows them, taking
 * customer data from a LigacaoLidaOS that reads each thing once. Every write has a one-by-one
 * form, where the statement itself tests for an existing row, and several have a batch form that
 * relies on sets or rows loaded beforehand. In a batch those sets must be loaded before the
 * inserts and passed along to each call, since they replace the test in the database.
 */
#include "orders/gravacao_os.h"

#include "common/codigobarras.h"
#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/tiporequerimento.h"
#include "orders/issue/tabela_impressao_os.h"
#include "platform/db/lote.h"

#include <QDate>
#include <optional>

namespace rq {

namespace {

// Its four markers take the request number, reference month, order number and year, in that order;
// both users append their binds to match.
const QString kOSDoRequerimentoGrav =
    QStringLiteral("num_requerimento = ? AND data_ref_requerimento = ? AND num_os = ? AND ano_os = ?");

// The additional tables a new order may get a row of (OS_ADICIONAL03: its row of indice 0).
const char *const kAdicionaisGrav[] = {"OS_ADICIONAL01", "OS_ADICIONAL02", "OS_ADICIONAL03",
                                       "OS_ADICIONAL04", "OS_ADICIONAL06", "OS_ADICIONAL07"};

// The order's row of an additional table, unless it has one already.
void insereAdicionalGrav(db::Connection &c, const QString &tabela, const QStringList &colunas,
                         const db::Binds &valores, NumerosOcupadosOS *ocupados, const QString &mais = {})
{
    // The first two values must be the order number and the year, whatever the table, because both
    // the set look-up and the existence test take their key from here.
    const qint32 numOS = valores.at(0).toInt();
    const qint16 anoOS = qint16(valores.at(1).toInt());
    // The preloaded set answers only for its own year; an order of another year falls through to
    // the test in the database.
    if (ocupados && ocupados->ano == anoOS) {
        // NumerosOcupadosOS::le files its sets under upper-case names while callers write
        // "OS_Adicional01", so without toUpper the look-up would find an empty set and insert a
        // second row.
        QSet<qint32> &tem = ocupados->adicionais[tabela.toUpper()];
        if (!tem.contains(numOS)) {
            // Marking the number here keeps a later call of the same batch from inserting the row
            // again.
            tem.insert(numOS);
            db::insertRow(c, tabReq(c, tabela), colunas.join(", "), valores);
        }
        return;
    }
    InsereSeFalta(c, tabReq(c, tabela), colunas, valores, "num_os = ? AND ano_os = ?" + mais, {numOS, anoOS});
}

// The six readings of the consumption analysis, oldest first: moved on by
// one when the connection already has its reading of the current month.
QStringList leiturasAnaliseGrav(LigacaoLidaOS &lida, const db::Row &u, const QString &refAtual)
{
    QStringList l;
    for (int i = 9; i <= 14; ++i)
        l << u.text("leitura" + QString::number(i));
    const db::Rows &atual = lida.leituraMes(refAtual);
    if (!atual.isEmpty()) {
        const db::Row &a = atual.front();
        // Dropping the oldest before adding the current month keeps the list at six entries, which
        // the caller reads as l[0] to l[5].
        l.removeFirst();
        // The text has the layout of the stored readings: 9 digits of reading, 2 of occurrence and
        // 8 of date. Reading 1234 with occurrence 5 on 7 March 2024 gives "0000012340507032024".
        l << zeros(a.integer("leitura"), 9) + zeros(a.integer("ocorrencia"), 2) +
                 ParaDataHora(a.value("data_leitura")).toString("ddMMyyyy");
    }
    return l;
}

QString ultimaLeituraGrav(const QString &l14, UltimaLeituraOS forma)
{
    // A missing or zero reading becomes 19 zeros in either form, so its occurrence and date are
    // dropped as well.
    if (l14.isEmpty() || l14.startsWith("000000000"))
        return QString(19, '0');
    // The short form leaves out the two occurrence digits in the middle: "0000012340507032024"
    // becomes "00000123407032024", 17 characters.
    return forma == UltimaLeituraOS::Inteira ? l14 : l14.left(9) + l14.right(8);
}

void insereSecao12Grav(db::Connection &c, const db::Rows &u, qint32 codLigacao, qint32 n, qint16 a,
                       NumerosOcupadosOS *ocupados)
{
    // Ten fields of three digits, all zero. This and the values below are what the row gets when
    // there is no connection or no register row.
    QString economias(30, '0');
    QVariant area = 0, testada = 0, passeio = "S";
    if (codLigacao > 0) {
        if (!u.isEmpty()) {
            // The zeros must go before the loop appends, or the text would be 60 characters long
            // instead of 30.
            economias.clear();
            // The order of the columns is the layout of the text, a count followed by its type:
            // economia_dom 2 with tipo_dom 1 starts it with "002001".
            for (const char *col : {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind", "tipo_ind",
                                    "economia_pub", "tipo_pub", "economia_out", "tipo_out"})
                economias += zeros(u.front().integer(col), 3);
            area = u.front().isNull("area_construida") ? QVariant(0) : u.front().value("area_construida");
        }
    // This look-up depends only on the connection code, so testada and Passeio can be filled even
    // when the register row was not found.
    const db::Rows d = c.query("SELECT testada, Passeio FROM " + tabContas(c, "DadosAdicionaisUsuario07") +
                                       " WHERE cod_ligacao = ? LIMIT 1",
                                   {codLigacao});
        if (!d.isEmpty()) {
            testada = d.front().value("testada");
            passeio = d.front().value("Passeio");
        }
    }
    insereAdicionalGrav(c, "OS_Adicional07",
                        {"num_os", "ano_os", "CapacidadeReserv", "Economias", "Area_construida", "testada", "Passeio"},
                        {n, a, " ", economias, area, testada, passeio}, ocupados);
}

} // namespace

SecoesOS SecoesOS::de(const QString &tipoOS)
{
    // The codes are compared as two-character texts, so "4" would not switch on s04.
    // InsereAdicionaisOS writes no row for s13 or s25.
    const QStringList cods = tiporeq::leTipoOS(tipoOS).secoes;
    SecoesOS s;
    s.s04 = cods.contains("04");
    s.s06 = cods.contains("06");
    s.s07 = cods.contains("07");
    s.s08 = cods.contains("08");
    s.s10 = cods.contains("10");
    s.s12 = cods.contains("12");
    s.s13 = cods.contains("13");
    s.s25 = cods.contains("25");
    return s;
}

// Loads in one query the order numbers above `desde` already used in the year, for the order table
// and each additional table. Numbers up to `desde` are left out, so the sets can only vouch for
// orders numbered after it.
NumerosOcupadosOS NumerosOcupadosOS::le(db::Connection &c, qint16 ano, qint32 desde)
{
    NumerosOcupadosOS o;
    o.ano = ano;
    // All the parts must yield the same four columns to be joined by UNION ALL; those with no
    // request to report fill the last two with 0 and ''.
    QStringList partes{"SELECT 'OS' AS tabela, num_os, num_requerimento, data_ref_requerimento FROM " +
                       tabReq(c, "OS") + " WHERE ano_os = ? AND num_os > ?"};
    db::Binds b{ano, desde};
    for (const char *t : kAdicionaisGrav) {
        partes << "SELECT '" + QString(t) + "', num_os, 0, '' FROM " + tabReq(c, t) + " WHERE ano_os = ? AND num_os > ?" +
                      (QString(t) == "OS_ADICIONAL03" ? " AND indice = 0" : "");
        // Each part has two markers, so its year and starting number must be added in the same
        // order as the parts.
        b << ano << desde;
    }
    // Here the third column carries Tipo instead of a request number, because an order is recorded
    // in this table by number and type together.
    partes << "SELECT 'OS_ADICIONAL09', Num_os, Tipo, '' FROM " + tabReq(c, "OS_ADICIONAL09") +
                  " WHERE Ano_os = ? AND Num_os > ?";
    b << ano << desde;
    for (const db::Row &r : c.query(partes.join(" UNION ALL "), b)) {
        const QString t = r.textAt(0);
        const qint32 n = qint32(r.integerAt(1));
        if (t == "OS")
            o.os.insert(n, {qint32(r.integerAt(2)), r.textAt(3)});
        else if (t == "OS_ADICIONAL09")
            o.adicional09.insert({n, int(r.integerAt(2))});
        else
            o.adicionais[t].insert(n);
    }
    return o;
}

bool NaturezaComAdicionais(const QString &natureza)
{
    // Upper-casing makes the test ignore case. The colon is part of the second prefix: "Orçamento:
    // muro" is refused, while "Orçamento de muro" is accepted.
    const QString inicio = natureza.toUpper();
    return !inicio.startsWith("VISTORIA") && !inicio.startsWith(u("ORÇAMENTO:"));
}

bool ExisteOSRequerimento(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint32 numOS,
                          qint16 anoOS)
{
    return c.scalar("SELECT 1 FROM " + tabReq(c, "OS") + " WHERE " + kOSDoRequerimentoGrav,
                    {numRequerimento, dataRef, numOS, anoOS})
        .isValid();
}

bool InsereLinhaOS(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint32 numOS, qint16 anoOS,
                   const QString &natureza, const QDateTime &emissao, const ColunasLinhaOS &col)
{
    const QString tabela = tabReq(c, "OS");
    // The column list, the value list and the binds below go strictly by position: 21 columns, of
    // which 12 are markers and 9 are fixed values. A new column needs its place in all that apply.
    const QString lista =
        "num_requerimento, data_ref_requerimento, num_os, ano_os, dv_os, tipo, Cod_ligacao, natureza, "
        "data_os_emissao, data_os_executado, data_os_termino, Executado_Por, duracao, num_hidrometro, "
        "Diametro_Hidr, leitura_hidrometro, observacao, Dt_BaseEmissao, periodo, situacao, PorEquipeMembro";
    const QString colunas = " (" + lista + ") ";
    const QString valores = "?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ' ', ' ', ?, ' ', 0, ?, ?, 'X0000000000000000', '0', ''";
    // A meter number given by the caller, even an empty one, is used as it is; only without one is
    // the request searched. The base date falls back to midnight of the issue day, so an issue at
    // 14:30 gives 00:00 of that date.
    const db::Binds binds{numRequerimento,
                          dataRef,
                          numOS,
                          anoOS,
                          Calcula_DVOS(numOS, anoOS),
                          natureza,
                          emissao,
                          kDataZeroServidor,
                          kDataZeroServidor,
                          col.hidrometro ? *col.hidrometro
                                         : Busca_HidrometroPedido(numRequerimento, dataRef).trimmed(),
                          col.observacao,
                          col.baseEmissao.isValid() ? col.baseEmissao : emissao.date().startOfDay()};
    // Batch mode is tested first, so soSeNova has no effect in it: the row goes to insertRow with
    // no test for an existing order and the result is true.
    if (col.emLote) {
        db::insertRow(c, tabela, lista, binds, "(" + valores + ")");
        return true;
    }
    if (!col.soSeNova) {
        c.exec("INSERT INTO " + tabela + colunas + "VALUES (" + valores + ")", binds);
        return true;
    }
    // The condition's markers come after those of the values, hence the order of the binds. No row
    // affected means the order was already there, and the caller gets false.
    return c.exec("INSERT INTO " + tabela + colunas + "SELECT " + valores + " WHERE NOT EXISTS (SELECT 1 FROM " +
                      tabela + " WHERE " + kOSDoRequerimentoGrav + ")",
                  binds + db::Binds{numRequerimento, dataRef, numOS, anoOS}) > 0;
}

int InsereSeFalta(db::Connection &c, const QString &tabela, const QStringList &colunas, const db::Binds &valores,
                  const QString &condicao, const db::Binds &bindsCondicao)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << "?";
    // Values bind first and the condition's binds last, following the markers in the statement.
    // The result is the number of rows inserted: 1, or 0 when a row already meets the condition.
    // The condition is pasted in as SQL text, so values belong in bindsCondicao.
    return c.exec("INSERT INTO " + tabela + " (" + colunas.join(", ") + ") SELECT " + marcas.join(", ") +
                      " WHERE NOT EXISTS (SELECT 1 FROM " + tabela + " WHERE " + condicao + ")",
                  valores + bindsCondicao);
}

db::Rows QuestoesVistoriaOS(db::Connection &c, int codTipo)
{
    // Questions with no display order come first. The single-statement form of
    // InsereRespostasVistoriaOS sorts the same way, and the two should stay alike.
    return c.query("SELECT cod_CadVistoria, ordemexibicao FROM " + tabReq(c, "os_cadvistoriareq") +
                       " WHERE cod_requerimento = ? ORDER BY ordemexibicao NULLS FIRST",
                   {codTipo});
}

void InsereRespostasVistoriaOS(db::Connection &c, const db::Rows &questoes, qint32 numOS, qint16 anoOS)
{
    // One set of four binds per question; the ten answers start as a single blank, written in the
    // row pattern rather than bound. Taking the questions as a parameter lets one reading of a
    // type serve many orders.
    QVector<db::Binds> linhas;
    for (const db::Row &p : questoes)
        linhas << db::Binds{numOS, anoOS, p.value("cod_CadVistoria"), p.value("ordemexibicao")};
    db::insertRows(c, tabReq(c, "os_adicional08"),
                   "num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, resp04, resp05, resp06, "
                   "resp07, resp08, resp09, resp10",
                   "(?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ')", linhas);
}

// Gives the same rows as the form above without bringing the questions to the program. The order
// number and year are constants of the SELECT, repeated on each question's row, and a type without
// questions adds none.
void InsereRespostasVistoriaOS(db::Connection &c, int codTipo, qint32 numOS, qint16 anoOS)
{
    // Straight from the type's questions, in one statement.
    c.exec("INSERT INTO " + tabReq(c, "os_adicional08") +
               " (num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, resp04, resp05, resp06, "
               "resp07, resp08, resp09, resp10) SELECT ?, ?, q.cod_CadVistoria, q.ordemexibicao, ' ', ' ', ' ', ' ', "
               "' ', ' ', ' ', ' ', ' ', ' ' FROM " +
               tabReq(c, "os_cadvistoriareq") + " q WHERE q.cod_requerimento = ? ORDER BY q.ordemexibicao NULLS FIRST",
           {numOS, anoOS, codTipo});
}

// Looks in the object's own copy, then in the batch, then in the database, and keeps what it
// finds, an empty result included, so a connection missing from the register is not searched
// again. The reference returned points into this object and must not outlive it.
const db::Rows &LigacaoLidaOS::usuario()
{
    if (!usuario_ && lote_ && lote_->temLigacao(codLigacao_))
        usuario_ = lote_->usuario.value(codLigacao_);
    // A code of 0 or less stands for no connection and yields empty rows without a query. The
    // column list has to cover every section that prints from this row, so a section needing
    // another column must add it here.
    if (!usuario_)
        usuario_ = codLigacao_ <= 0
                       ? db::Rows{}
                       : c_.query("SELECT leitura9, leitura10, leitura11, leitura12, leitura13, leitura14, hidrometro, "
                                  "dt_ligacao_h, cons_medio, economia_dom, tipo_dom, economia_com, tipo_com, "
                                  "economia_ind, tipo_ind, economia_pub, tipo_pub, economia_out, tipo_out, "
                                  "area_construida, dv_ligacao, CadSetor, CadQuadra, CadSubQuadra, CadLote, "
                                  "CadSubLote FROM " +
                                      tabContas(c_, "usuario") + " WHERE cod_ligacao = ? LIMIT 1",
                                  {codLigacao_});
    return *usuario_;
}

const db::Rows &LigacaoLidaOS::leituraMes(const QString &ref)
{
    // Only one month is kept: asking for another replaces it, and a reference obtained for the
    // earlier month then shows the new one.
    if (!leitura_ || refLeitura_ != ref) {
        refLeitura_ = ref;
        if (codLigacao_ <= 0)
            leitura_ = db::Rows{};
        else if (lote_ && lote_->temMes(codLigacao_, ref))
            leitura_ = lote_->leitura.value({codLigacao_, ref});
        else
            leitura_ = c_.query("SELECT leitura, ocorrencia, data_leitura FROM " +
                                      tabContas(c_, "leitura_e_outros") +
                                      " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = 1 AND situacao <> '0' "
                                      "LIMIT 1",
                                  {codLigacao_, ref});
    }
    return *leitura_;
}

void InsereAdicionaisOS(db::Connection &c, const SecoesOS &s, qint32 codLigacao, const QString &refAtual,
                        qint32 n, qint16 a, UltimaLeituraOS ultima, LigacaoLidaOS *lida, NumerosOcupadosOS *ocupados)
{
    // The customer's row, read once for every section that prints from it.
    std::optional<LigacaoLidaOS> propria;
    // The local reader is built only when the caller passes none, and is declared outside the test
    // so that `lida` still points to a live object in the sections below.
    if (!lida)
        lida = &propria.emplace(c, codLigacao);
    auto leUsuario = [&]() -> const db::Rows & { return lida->usuario(); };
    if (s.s04) {
        // With no register row the text stays empty, and ultimaLeituraGrav turns it into zeros, so
        // the section's row is written all the same.
        const QString l14 = leUsuario().isEmpty() ? QString() : leUsuario().front().text("leitura14");
        insereAdicionalGrav(c, "OS_Adicional01",
                            {"num_os", "ano_os", "HidrLacrado", "HidrFunc", "ExisteFontProp", "ExisteRedeEsgo",
                             "ImovelLigRedeEsgo", "ExisteCaixaAgua", "TesteUtilizado", "ExisteVestigioVazAnt",
                             "UsuDeclConsertoVaz", "ConseguiuContatarVaz", "LeituraUltima", "HouveTrocaHidr",
                             "economias", "NumPessoas", "tempoMoradia"},
                            {n, a, "N", "N", "N", "N", "N", "N", 0, "N", "N", "N", ultimaLeituraGrav(l14, ultima),
                             "N", QString(15, '0'), 0, " "},
                            ocupados);
    }
    if (s.s06)
        insereAdicionalGrav(c, "OS_Adicional02",
                            {"num_os", "ano_os", "VLc_LeituraInicial", "VLc_LeituraFinal", "VLp_LeituraInicial",
                             "VLp_LeituraFinal", "SegundoVazao"},
                            {n, a, 0, 0, 0, 0, 0}, ocupados);
    if (s.s10)
        insereAdicionalGrav(c, "OS_Adicional06",
                            {"num_os", "ano_os", "QminimoInic", "QminimoFinal", "QminimoPerc", "QtransicaoInic",
                             "QtransicaoFinal", "QtransicaoPerc", "QnominalInic", "QnominalFinal", "QnominalPerc"},
                            {n, a, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ocupados);
    // The table can hold several rows per order, told apart by indice. Without the extra
    // condition, a row of another indice would stop the one of indice 0 from being added.
    if (s.s07)
        insereAdicionalGrav(c, "OS_Adicional03",
                            {"num_os", "ano_os", "Indice", "Local", "TipoPiso", "Dimensao01", "Dimensao02"},
                            {n, a, 0, 1, " ", 0, 0}, ocupados, " AND indice = 0");
    // Unlike the other sections, this one writes nothing when there is no connection or no
    // register row, as it has no default readings to offer.
    if (s.s08 && codLigacao > 0) {
        const db::Rows &u = leUsuario();
        if (!u.isEmpty()) {
            const QStringList l = leiturasAnaliseGrav(*lida, u.front(), refAtual);
            insereAdicionalGrav(c, "OS_Adicional04",
                                {"num_os", "ano_os", "Leitura9", "Leitura10", "Leitura11", "Leitura12", "Leitura13",
                                 "Leitura14", "hidrometro", "dt_ligacao_h", "Cons_medio"},
                                {n, a, l[0], l[1], l[2], l[3], l[4], l[5], u.front().text("hidrometro").trimmed(),
                                 u.front().value("dt_ligacao_h"), u.front().value("cons_medio")},
                                ocupados);
        }
    }
    // Runs for code 0 as well: leUsuario then returns empty rows and the section is written with
    // its defaults.
    if (s.s12)
        insereSecao12Grav(c, leUsuario(), codLigacao, n, a, ocupados);
}

// Points the connection's additional-data row at this request, adding the row if needed.
// `comLinha`, when given, must already hold the connections that have a row, since it alone
// decides between insert and update.
void CarimbaDadosAdicionaisOS(db::Connection &c, qint32 codLigacao, qint32 numRequerimento, const QString &dataRef,
                              QSet<qint32> *comLinha)
{
    if (codLigacao <= 0)
        return;
    const QString t = tabContas(c, "DadosAdicionaisUsuario");
    // The literal condition lets a kept plan use the key, which only covers positive codes.
    const QString muda = "UPDATE " + t +
                         " SET num_requerimento = ?, data_ref_requerimento = ? WHERE cod_ligacao = ? AND cod_ligacao > 0";
    if (comLinha && !comLinha->contains(codLigacao)) {
        // Recording the code makes a second order for the same connection in the batch take the
        // update path below, so the last request stamped is the one that stays.
        comLinha->insert(codLigacao);
        db::insertRow(c, t, "cod_ligacao, num_requerimento, data_ref_requerimento", {codLigacao, numRequerimento, dataRef});
        return;
    }
    if (comLinha) {
        c.exec(muda, {numRequerimento, dataRef, codLigacao});
        return;
    }
    // One row per connection (a unique index on positive codes): a row
    // another workstation adds meanwhile is stamped, never doubled.
    c.exec("INSERT INTO " + t + " (cod_ligacao, num_requerimento, data_ref_requerimento) VALUES (?, ?, ?) " +
               kConflitoLigacao +
               " DO UPDATE SET num_requerimento = excluded.num_requerimento, "
               "data_ref_requerimento = excluded.data_ref_requerimento",
           {codLigacao, numRequerimento, dataRef});
}

} // namespace rq
