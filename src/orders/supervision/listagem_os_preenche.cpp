// The work table of the work-order listing: one row per kept order, the
// copies for additional requesters, the monthly averages, and the template.

#include "orders/supervision/listagem_os.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"
#include "platform/db/lote.h"
#include "platform/report/relatorio.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace rq::supervisao {

namespace {

using CamposLP = QList<QPair<QString, QVariant>>;

// Positions of the base query's columns, found once for all its rows.
struct ColunasLP {
    int termino, executado, dv, horaInicial, horaFinal, num, ano, emissao, natureza, numReq, refReq, tipoReq, dataReq,
        situacao, ligacao, tempo, vistoria, descricao, classif;
    // The cod_classif column is selected only under the classification filter, so classif may be
    // used only when f.porClassif is set, as passaLP does. For an empty result the positions come
    // from a blank row and are never used.
    explicit ColunasLP(const db::Row &r)
        : termino(r.index("data_os_termino")), executado(r.index("data_os_executado")), dv(r.index("dv_os")),
          horaInicial(r.index("HoraInicial")), horaFinal(r.index("HoraFinal")), num(r.index("num_os")),
          ano(r.index("ano_os")), emissao(r.index("data_os_emissao")), natureza(r.index("Natureza")),
          numReq(r.index("num_requerimento")), refReq(r.index("data_ref_requerimento")),
          tipoReq(r.index("Tipo_requerimento")), dataReq(r.index("data_requerimento")), situacao(r.index("situacao")),
          ligacao(r.index("cod_ligacao")), tempo(r.index("TempoExecucao")), vistoria(r.index("emite_vistoria")),
          descricao(r.index("descricao")), classif(r.index("cod_classif"))
    {
    }
};

// The listing's dates are wall-clock times (see relogioLO).
QString horaLPTexto(const db::Row &r, int coluna) { return r.wallClockAt(coluna).toString("HH:mm"); }

QString marcasLP(qsizetype n) { return QStringList(n, "?").join(", "); }

// Names go into the statement text and values are bound, in the order of the pairs. Table and
// field names must therefore come from the code or from the table's own columns, not from typed
// input.
void insereLP(db::Connection &c, const QString &tabela, const CamposLP &campos)
{
    QStringList nomes;
    db::Binds b;
    for (const auto &[n, v] : campos) {
        nomes << n;
        b << v;
    }
    c.exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcasLP(b.size()) + ")", b);
}

// Street type and name, number (or S/N), complement and district.
QString enderecoLP(db::Connection &req, qint64 rua, qint64 numero, const QString &compl_)
{
    // Street 0 means no address and saves the query. The left join keeps a street whose district
    // is missing. As an example, number 45 with complement CASA gives "RUA DAS FLORES, 00045 CASA
    // - CENTRO".
    if (rua == 0)
        return {};
    const db::Rows l = req.query("SELECT l.Tipo, l.nome_logradouro, b.nome_bairro FROM " + tabContas(req, "logradouro") +
                                     " l LEFT JOIN " + tabContas(req, "bairro") +
                                     " b ON l.cod_bairro = b.cod_bairro WHERE l.cod_logradouro = ?",
                                 {rua});
    if (l.isEmpty())
        return {};
    const db::Row &r = l.front();
    return r.text("Tipo").trimmed() + " " + r.text("nome_logradouro").trimmed() + ", " +
           (numero == 0 ? QString("S/N") : zeros(numero, 5) + " ") + compl_.trimmed() + " - " +
           r.text("nome_bairro").trimmed();
}

// relogio: the current moment as a wall-clock time.
bool passaLP(db::Connection &req, const FiltrosListagemOS &f, const db::Row &r, const ColunasLP &k,
             const QDateTime &relogio, const PrazoOS &prazo)
{
    // Applies the filters that SelecaoListagemOS leaves out of the SQL. The macro test costs one
    // query per row, so it is skipped for orders without a connection, which cannot match.
    if (f.porMacro) {
        const qint64 lig = r.integerAt(k.ligacao);
        if (lig == 0 || !req.scalar("SELECT 1 FROM " + tabContas(req, "DadosAdicionaisUsuario02") +
                                        " WHERE cod_ligacao = ? AND macro = ? LIMIT 1",
                                    {lig, f.macro.toInt()})
                             .isValid())
            return false;
    }
    // The query joins the classifications without restricting them; the ticked codes are matched
    // here, on the row's own classification.
    if (f.porClassif && std::none_of(f.classifs.begin(), f.classifs.end(), [&](const EscolhaOS &e) {
            return e.codigo == r.integerAt(k.classif);
        }))
        return false;
    if (f.porTipo && std::none_of(f.tipos.begin(), f.tipos.end(), [&](const EscolhaOS &e) {
            return e.codigo == r.integerAt(k.tipoReq);
        }))
        return false;
    // The request's situation, which is separate from the order's situation tested in the SQL.
    const qint64 sit = r.integerAt(k.situacao);
    if (f.porSituacao && f.situacao == u("EM EXECUÇÃO") && sit == 6)
        return false;
    // Inspection orders are left out unless asked for, except while the request itself is in one
    // of the inspection situations.
    if (!f.adicionaVistorias && r.textAt(k.natureza).startsWith("VISTORIA") && sit != 95 && sit != 96 && sit != 97)
        return false;
    // Same rule as AtrasoOS, so a row kept as overdue shows a delay and not "-". Change both
    // together.
    if (f.somenteForaPrazo) {
        if (!prazo.tem || sit == 95 || sit == 96 || sit == 97)
            return false;
        if (prazo.horas ? !(relogio > prazo.limite) : !(relogio.date() > prazo.limite.date()))
            return false;
    }
    return true;
}

// Chooses the moment the deadline counts from, then lets CalculaPrazoOS add the type's time. In
// order of preference: the end of an earlier order of the same request, the emission date for
// situation 95, and the request's date.
PrazoOS prazoLP(db::Connection &req, const FiltrosListagemOS &f, const db::Row &r, const ColunasLP &k)
{
    QDateTime ref;
    // Only the listing of orders still to be done looks for an earlier order, and only for types
    // whose emite_vistoria is filled and does not start with "00". The latest end among orders in
    // situation 1 or 3 is used.
    if (f.tipo == TipoListagemOS::AExecutar && r.textAt(k.vistoria).left(2) != "00" && !r.textAt(k.vistoria).isEmpty()) {
        const QVariant m = req.scalar("SELECT MAX(data_os_termino) FROM " + tabReq(req, "OS") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "AND situacao IN ('1', '3')",
                                      {r.at(k.numReq), r.textAt(k.refReq)});
        // An end date before 1900 is treated as missing, and the reference falls back to the dates
        // on the row.
        if (!m.isNull() && m.toDateTime().isValid() && m.toDateTime().date() >= QDate(1900, 1, 1))
            ref = m.toDateTime();
    }
    if (!ref.isValid())
        ref = r.wallClockAt(r.integerAt(k.situacao) == 95 ? k.emissao : k.dataReq);
    return CalculaPrazoOS(r.textAt(k.tempo), ref);
}

using ChaveLP = QPair<qint64, qint64>; // order number, year

// Runs `sql` (whose "%1" is a condition on the order keys of `alias`, and
// which returns num_os) for the kept orders, a year at a time. Where most
// numbers between the first and the last are kept, one range of numbers
// (rows of the others are skipped); else fixed batches, the last padded, so
// each statement's text repeats and stays prepared.
void lotesLP(db::Connection &req, const QList<ChaveLP> &chaves, const QString &sql, const QString &alias,
             const std::function<void(const db::Row &)> &cada)
{
    // Order numbers are only unique within a year, so each statement covers a single year.
    QMap<qint64, QList<qint64>> porAno;
    for (const ChaveLP &k : chaves)
        porAno[k.second] << k.first;
    constexpr int kLote = 400;
    const QString ano = alias + ".ano_os = ? AND " + alias + ".num_os ";
    // Both texts are built once. The parameters are the year first, then either the two ends of
    // the range or exactly kLote numbers.
    const QString faixa = sql.arg(ano + "BETWEEN ? AND ?"), lote = sql.arg(ano + "IN (" + marcasLP(kLote) + ")");
    for (auto it = porAno.begin(); it != porAno.end(); ++it) {
        QList<qint64> &nums = it.value();
        std::sort(nums.begin(), nums.end());
        // An order can occur more than once among the keys, as the classification join gives a row
        // per classification. Without this step its texts could be gathered twice.
        nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
        // Ten kept numbers from 100 to 109 span 9, less than 20, and go as one range. The numbers
        // 1, 500 and 900 span 899, not less than 6, and go as a batch. A single number spans 0 and
        // uses the range.
        if (nums.back() - nums.front() < 2 * nums.size()) {
            const QSet<qint64> mantidas(nums.cbegin(), nums.cend());
            const db::Rows linhas = req.query(faixa, {it.key(), nums.front(), nums.back()});
            // The position is looked up once on the first row; with no rows the loop below does
            // not run and -1 is not used.
            const int num = linhas.isEmpty() ? -1 : linhas.front().index("num_os");
            for (const db::Row &r : linhas)
                if (mantidas.contains(r.integerAt(num)))
                    cada(r);
            continue;
        }
        // With 450 numbers the second batch holds the last 50 and repeats the final one 350 times,
        // which does not change what IN matches. Each number falls in only one batch, so the rows
        // of one order still arrive in the statement's ORDER BY sequence, which the gathered texts
        // rely on.
        for (qsizetype i = 0; i < nums.size(); i += kLote) {
            db::Binds b{it.key()};
            for (qsizetype j = i; j < i + kLote; ++j)
                b << nums[std::min(j, nums.size() - 1)];
            for (const db::Row &r : req.query(lote, b))
                cada(r);
        }
    }
}

// Every statement given to lotesLP by extrasLP must return num_os and ano_os for this key.
ChaveLP chaveLP(const db::Row &r) { return {r.integer("num_os"), r.integer("ano_os")}; }

// What each kept order shows beside its own columns, read in batches.
struct ExtrasLP {
    // An order without an entry simply has nothing to show: the reader takes an empty text, or "-"
    // for teams and members.
    QHash<ChaveLP, QString> supervisoes, classificacoes, afericoes, equipes, membros;
};

// Runs one set of statements per kind of text in place of several queries per order, and gathers
// the rows into texts by order key. The two passes that fill afericoes must stay in their order,
// since the later one overwrites the earlier.
ExtrasLP extrasLP(db::Connection &req, const QList<ChaveLP> &chaves, bool equipes)
{
    ExtrasLP x;
    lotesLP(req, chaves,
            "SELECT s.num_os, s.ano_os, s.data, s.situacao, s.observacoes, m.nome FROM " + tabReq(req, "OS_SUPERVISAO") +
                " s JOIN " + tabReq(req, "equipe_membro") +
                " m ON TRIM(s.cod_supervisor) = CAST(m.cod_membro AS VARCHAR(10)) WHERE s.situacao > 0 AND %1 "
                "ORDER BY s.indice",
            "s", [&](const db::Row &p) {
                // Entries accumulate in the order of s.indice. Each ends with a carriage return
                // and another is put before the next one, which leaves a blank line between them.
                QString &h = x.supervisoes[chaveLP(p)];
                if (!h.isEmpty())
                    h += "\r";
                // The SELECT already excludes situations of 0 or less, so whatever is not 1 here
                // is labelled as concluded.
                h += "- " + p.wallClock("data").toString("dd/MM/yyyy HH:mm") + " - " + p.text("nome").trimmed() +
                     (p.integer("situacao") == 1 ? u(" (SUPERVISIONADO/ENCAMINHADO)") : u(" (CONCLUÍDO)")) + "\r" +
                     p.text("observacoes") + "\r";
            });
    lotesLP(req, chaves,
            "SELECT c.num_os, c.ano_os, k.descricao FROM " + tabReq(req, "OS_Classif") + " c JOIN " +
                tabReq(req, "OS_CadClassif") + " k ON k.cod_classif = c.cod_classif WHERE %1 ORDER BY k.descricao",
            "c", [&](const db::Row &c) {
                QString &t = x.classificacoes[chaveLP(c)];
                t += (t.isEmpty() ? QString() : QString(", ")) + c.text("descricao").trimmed().toUpper();
            });
    lotesLP(req, chaves, "SELECT * FROM " + tabReq(req, "OS_Adicional02") + " a WHERE %1", "a", [&](const db::Row &v) {
        const auto d = [&](const char *c) { return db::Dinheiro::deVariant(v.value(c)); };
        const db::Dinheiro zero;
        QString texto;
        // The text is built only when all four readings and the time are non-zero; with one
        // missing, the order gets an empty text.
        if (d("VLc_LeituraInicial") != zero && d("VLc_LeituraFinal") != zero && d("VLp_LeituraInicial") != zero &&
            d("VLp_LeituraFinal") != zero && d("SegundoVazao") != zero) {
            db::Dinheiro vazao;
            Monta_TextoConsumo(d("VLc_LeituraInicial"), d("VLc_LeituraFinal"), d("VLp_LeituraInicial"),
                               d("VLp_LeituraFinal"), d("SegundoVazao"), vazao, texto);
        }
        x.afericoes[chaveLP(v)] = texto;
    });
    // A calibration row's verdict replaces the volumetric text.
    lotesLP(req, chaves, "SELECT * FROM " + tabReq(req, "OS_Adicional06") + " a WHERE %1", "a", [&](const db::Row &a) {
        const auto d = [&](const char *c) { return db::Dinheiro::deVariant(a.value(c)); };
        // Even an empty verdict replaces the text, so an order with a calibration row never shows
        // the volumetric one.
        x.afericoes[chaveLP(a)] = Testar_AfericaoHidr2(d("QminimoPerc"), d("QtransicaoPerc"), d("QnominalPerc"));
    });
    // Read only when the listing shows teams. OS_EQUIPE can repeat a team for several members,
    // hence the DISTINCT; sorting by the third column puts the names in alphabetical order.
    if (equipes) {
        const QString base = " FROM " + tabReq(req, "EQUIPE") + " e JOIN " + tabReq(req, "OS_EQUIPE") +
                             " oe ON e.cod_equipe = oe.cod_equipe";
        const auto junta = [](QString &t, const QString &nome) { t += (t.isEmpty() ? QString() : QString("\r\n")) + nome; };
        lotesLP(req, chaves, "SELECT DISTINCT oe.num_os, oe.ano_os, e.descricao AS vNome" + base + " WHERE %1 ORDER BY 3",
                "oe", [&](const db::Row &r) { junta(x.equipes[chaveLP(r)], r.text("vNome").trimmed()); });
        lotesLP(req, chaves,
                "SELECT DISTINCT oe.num_os, oe.ano_os, em.nome AS vNome" + base + " JOIN " +
                    tabReq(req, "equipe_membro") + " em ON oe.cod_membro_exec = em.cod_membro WHERE %1 ORDER BY 3",
                "oe", [&](const db::Row &r) { junta(x.membros[chaveLP(r)], "- " + r.text("vNome").trimmed()); });
    }
    return x;
}

// The copies for the requesters added to each listed request.
void outrosRequerentesLP(db::Connection &req, const QString &t, int &n)
{
    // For each listed row, completes the main requester's name and address, then adds one copy per
    // additional requester. The index continues from n, so the copies sort after all the original
    // rows, and n ends up counting them too.
    for (const db::Row &linha : req.query("SELECT * FROM " + t + " ORDER BY indice")) {
        const db::Rows q = req.query("SELECT * FROM " + tabReq(req, "Requerimento") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                     {linha.integer("valor08"), linha.text("campo11").trimmed()});
        // A row whose request is not found stays as it is and gets no copies.
        if (q.isEmpty())
            continue;
        const db::Row &r = q.front();
        req.exec("UPDATE " + t + " SET campo10 = ?, campo09 = ? WHERE indice = ?",
                 {zeros(r.integer("cod_ligacao"), 5) + " " + r.text("nome_requerente").trimmed(),
                  enderecoLP(req, r.integer("end_servico"), r.integer("end_num_servico"), r.text("end_compl_servico")),
                  linha.value("indice")});
        const QString ref = r.text("data_ref_requerimento").trimmed();
        for (const db::Row &a : req.query("SELECT * FROM " + tabReq(req, "REQUERIMENTO_RequerenteAdicional") +
                                              " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY indice NULLS FIRST",
                                          {r.value("num_requerimento"), ref})) {
            const db::Rows u_ = req.query("SELECT * FROM " + tabContas(req, "usuario") + " WHERE cod_ligacao = ?",
                                          {a.integer("cod_ligacao")});
            QString endereco;
            if (!u_.isEmpty())
                endereco = enderecoLP(req, u_.front().integer("end_imo"), u_.front().integer("num_imo"),
                                      u_.front().text("compl_imo"));
            // The copy starts with every column of the listed row, so a column added to the work
            // table is carried over without a change here; only the fields below differ.
            CamposLP c;
            for (const QString &nome : linha.names())
                c << qMakePair(nome, linha.value(nome));
            // campo07 is overwritten with the added requester's connection, so the copy loses the
            // monthly average. In campo10, request 123 with reference "202403", check digit 7 and
            // additional requester 1 reads "(ad. 00123.032024-7/1)", followed by the connection
            // and the name.
            const QHash<QString, QVariant> muda{
                {"indice", zeros(++n, 10)},
                {"campo01", a.dateTime("data_solicitacao").toString("dd/MM/yyyy hh:mm:ss")},
                {"campo07", QString::number(a.integer("cod_ligacao"))},
                {"campo09", endereco},
                {"campo10", "(ad. " + zeros(r.integer("num_requerimento"), 5) + "." + ref.mid(4, 2) + ref.left(4) + "-" +
                                QString::number(r.integer("dv_requerimento")) + "/" +
                                QString::number(a.integer("indice")) + ") " + zeros(a.integer("cod_ligacao"), 5) + " " +
                                a.text("nome_requerente").trimmed()},
                {"valor07", 1}};
            // Names are compared in lower case because the database may return column names in
            // another case; the keys above must therefore stay in lower case.
            for (auto &[nome, valor] : c)
                if (muda.contains(nome.toLower()))
                    valor = muda.value(nome.toLower());
            insereLP(req, t, c);
        }
    }
}

// The duration averages each row shows: per month group (campo07, the
// rows of no month together) and the total (campo14), counted over the
// orders' rows as they are written, before the copies.
struct MediasLP {
    // A null month is kept apart in semMes, which is the only group used when the listing is not
    // broken by month.
    QHash<QString, QPair<qint64, qint64>> grupos; // month -> sum, rows
    QPair<qint64, qint64> semMes{0, 0};
    qint64 total = 0;
    void conta(const QString &mes, qint64 duracao)
    {
        QPair<qint64, qint64> &g = mes.isNull() ? semMes : grupos[mes];
        g.first += duracao;
        ++g.second;
        total += duracao;
    }
    // Works in whole minutes with integer division: 119 minutes over 2 rows give (238 + 2) / 4 =
    // 60, shown as "01:00:00". A month that was never counted has no rows and gives zero, avoiding
    // a division by zero.
    QString media(const QString &mes) const
    {
        const QPair<qint64, qint64> g = mes.isNull() ? semMes : grupos.value(mes);
        // Rounded to the nearest minute, a half up; a half short of the hour
        // carries into it rather than showing 60 minutes.
        return HorasMinutosOS(g.second > 0 ? (2 * g.first + g.second) / (2 * g.second) : 0);
    }
};

} // namespace

// Works in passes: run the base query, keep the rows that pass the remaining filters, read their
// extra texts in batches, build each row's values, and write them once the averages are known. The
// material listings then replace these rows with their own. The answer is the number of rows
// written for the chosen type, copies included.
int PreencheListagemOS(db::Connection &req, const QString &tabela, const FiltrosListagemOS &f, const QDateTime &agora,
                       const std::function<void(int, int)> &progresso)
{
    const ConsultaListagemOS q = SelecaoListagemOS(req, f);
    const db::Rows linhas = req.query(q.sql, q.binds);
    const QString t = tabReq(req, tabela);
    const QString descricao = DescricaoFiltroOS(f);
    db::Transaction tr(req);
    // The table is emptied inside the transaction, so a failure while filling it brings back the
    // earlier contents.
    req.exec("DELETE FROM " + t);
    int n = 0, lidas = 0;
    // The rows kept, then what they show beside their own columns.
    QList<const db::Row *> mantidas;
    // These two lists run parallel to mantidas: position i in all three is the same order, so they
    // must be appended to together.
    QList<PrazoOS> prazos;
    QList<ChaveLP> chaves;
    const ColunasLP col(linhas.isEmpty() ? db::Row() : linhas.front());
    // Given the UTC label that the rows' wall-clock times carry, so both can be compared directly.
    const QDateTime relogio(agora.date(), agora.time(), Qt::UTC);
    for (const db::Row &r : linhas) {
        // Counts every row read, including those dropped below, so that progress reaches the
        // total.
        if (progresso)
            progresso(++lidas, int(linhas.size()));
        const PrazoOS prazo = prazoLP(req, f, r, col);
        if (!passaLP(req, f, r, col, relogio, prazo))
            continue;
        // Points into linhas, which must stay alive and unchanged until the last use of mantidas.
        mantidas << &r;
        prazos << prazo;
        chaves << ChaveLP{r.integerAt(col.num), r.integerAt(col.ano)};
    }
    // Asks whether the query really returned the street columns, because SelecaoListagemOS omits
    // them under a classification or nature filter. The count needs none of the extra texts, so
    // that reading is skipped.
    const bool quantitativo = f.quantitativo && !f.porClassif && !linhas.isEmpty() && linhas.front().has("cod_logradouro");
    const ExtrasLP x = quantitativo ? ExtrasLP{} : extrasLP(req, chaves, f.exibirEquipe);
    // The orders' rows go in sets (the first also names the filters), with
    // their averages, once every duration is known: the averages count
    // each order once, before the copies, whose campo07 holds the added
    // requester's connection.
    const bool medias =
        !f.quantitativo && f.tipo != TipoListagemOS::ResumoMateriais && f.tipo != TipoListagemOS::MatDetOS;
    // The first 24 names match the 24 values built below, one for one; valor12 and valor10 are the
    // fixed 1 and 0 in the row text. Adding a column means changing this list, the placeholder
    // count and the values together.
    const QString colunas = "indice, campo01, campo02, campo03, campo04, campo05, valor09, campo13, valor06, valor11, "
                            "valor13, valor07, valor08, campo11, campo06, memo02, campo08, valor25, memo03, campo09, "
                            "campo10, memo04, valor14, memo05, valor12, valor10" +
                            QString(medias ? ", campo07, campo14" : "");
    const QString linha = "(" + marcasLP(24) + ", 1, 0" + (medias ? ", ?, ?" : "") + ")";
    // One placeholder more than the other rows, for memo01, which only the first row fills.
    const QString primeira = "(" + marcasLP(24) + ", 1, 0" + (medias ? ", ?, ?" : "") + ", ?)";
    MediasLP contaMedias;
    QVector<QPair<db::Binds, QString>> ordens; // values, month
    db::RowBatch lote(req);
    QHash<QString, QPair<QString, qint64>> contagens; // type|district|street -> row, count
    for (int i = 0; i < mantidas.size(); ++i) {
        const db::Row &r = *mantidas[i];
        const PrazoOS &prazo = prazos[i];
        const ChaveLP k = chaves[i];
        if (quantitativo) {
            // One row per request type, district and street. Three orders of type 5 in district 2,
            // street 40 share the key "5|2|40" and end as one row with valor01 = 3.
            const QString chave = QString::number(r.integer("Tipo_requerimento")) + "|" +
                                  QString::number(r.integer("cod_bairro")) + "|" +
                                  QString::number(r.integer("cod_logradouro"));
            auto it = contagens.find(chave);
            if (it == contagens.end()) {
                const QString indice = zeros(++n, 10);
                contagens.insert(chave, {indice, 1});
                // The first order of a group creates the row, so valor08 and campo11 name that
                // order's request only.
                insereLP(req, t,
                         {{"indice", indice},
                          {"campo01", QString::number(r.integer("cod_bairro"))},
                          {"campo02", r.text("nome_bairro").trimmed()},
                          {"campo03", QString::number(r.integer("cod_logradouro"))},
                          {"campo04", r.text("nome_logradouro").trimmed()},
                          {"campo05", QString::number(r.integer("Tipo_requerimento"))},
                          {"campo06", r.text("descricao").trimmed()},
                          {"valor08", r.integer("num_requerimento")},
                          {"campo11", r.text("data_ref_requerimento").trimmed()},
                          {"valor01", 1},
                          {"valor12", 1}});
            } else {
                // Raises the count held in memory and writes it to the row created earlier, found
                // by its stored index.
                req.exec("UPDATE " + t + " SET valor01 = ? WHERE indice = ?", {++it->second, it->first});
            }
            continue;
        }
        const QDateTime dataReq = r.wallClockAt(col.dataReq);
        const QDateTime executado = r.wallClockAt(col.executado), horaInicial = r.wallClockAt(col.horaInicial);
        // With baseTempReq the duration runs from the request to the start of the work; otherwise
        // from the start of the work to its end. The start and end times shown in campo04 and
        // campo05 follow the same choice.
        const int duracao = f.baseTempReq ? DuracaoOS(dataReq, dataReq, executado, horaInicial)
                                          : DuracaoOS(executado, horaInicial, r.wallClockAt(col.termino),
                                                      r.wallClockAt(col.horaFinal));
        const QString historico = x.supervisoes.value(k);
        const QString classificacoes = x.classificacoes.value(k);
        // Stays null unless the listing is broken by month. The month is that of the deadline's
        // reference when there is a deadline, otherwise that of the request, so an order can be
        // grouped under the month of its emission or of an earlier order.
        QString mes;
        if (f.quebrarMes)
            mes = (prazo.tem ? prazo.referencia : dataReq).toString("yyyyMM");
        // The values must keep the order of colunas, since nothing but position links them.
        db::Binds b{
            zeros(++n, 10),
            dataReq.toString("dd/MM/yyyy hh:mm:ss"),
            prazo.texto(),
            AtrasoOS(prazo, int(r.integerAt(col.situacao)), relogio),
            f.baseTempReq ? dataReq.toString("HH:mm") : horaLPTexto(r, col.horaInicial),
            f.baseTempReq ? horaLPTexto(r, col.horaInicial) : horaLPTexto(r, col.horaFinal),
            duracao,
            HorasMinutosOS(duracao),
            k.first,
            k.second,
            r.integerAt(col.dv),
            r.integerAt(col.ligacao),
            r.integerAt(col.numReq),
            r.textAt(col.refReq).trimmed(),
            historico.isEmpty() ? "N" : "S",
            f.exibirSupervisoes ? historico : QString(),
            mes,
            classificacoes.isEmpty() ? 0 : 1,
            classificacoes,
            x.afericoes.value(k),
            f.exibirEquipe ? x.equipes.value(k, "-") : QString(),
            f.exibirEquipe ? x.membros.value(k, "-") : QString(),
            f.exibirTipoReq ? 1 : 0,
            (f.exibirTipoReq ? r.textAt(col.descricao) : r.textAt(col.natureza)).trimmed(),
        };
        // Each row is counted before any is written, because every row shows its group's average
        // and the overall total.
        if (medias)
            contaMedias.conta(mes, duracao);
        ordens.push_back({std::move(b), mes});
    }
    for (qsizetype i = 0; i < ordens.size(); ++i) {
        db::Binds &b = ordens[i].first;
        // The averages come before memo01 in the column list, so they must be appended before the
        // heading below.
        if (medias)
            b << contaMedias.media(ordens[i].second) << HorasMinutosOS(contaMedias.total);
        if (i > 0) {
            lote.insert(t, colunas, b, linha);
            continue;
        }
        // The heading also says which two moments the duration was measured between, matching the
        // choice made for each row.
        b << descricao + (f.baseTempReq ? u("  - Duração: 'Data do requerimento' x 'início execução do serviço'")
                                        : u("  - Duração: 'inicio execução do serviço' x 'final execução do serviço'"));
        lote.insert(t, colunas + ", memo01", b, primeira);
    }
    // Comes last because the copies take their index from n and must not enter the averages.
    if (f.tipo == TipoListagemOS::OutrosRequerentes)
        outrosRequerentesLP(req, t, n);
    lote.flush();
    tr.commit();
    // The quantitative option outranks the listing type, here as in ModeloListagemOS, so no
    // material listing replaces the counts.
    if (f.quantitativo)
        return n;
    // Runs after the commit and opens its own transaction. It finds its orders through the
    // standard rows just stored, and its count replaces n.
    if (f.tipo == TipoListagemOS::ResumoMateriais)
        return ResumoMateriaisOS(req, tabela, descricao);
    if (f.tipo == TipoListagemOS::MatDetOS)
        return DetalheMateriaisOS(req, tabela, descricao);
    return n;
}

// The quantitative template takes precedence over the type. Showing teams changes the template
// only for executed orders; the other types return before that test.
QString ModeloListagemOS(const FiltrosListagemOS &f)
{
    if (f.quantitativo)
        return "\\oslistagemQuantitativo.rpt";
    switch (f.tipo) {
    case TipoListagemOS::AExecutar: return "\\oslistagemaexec.rpt";
    case TipoListagemOS::OutrosRequerentes: return "\\oslistagemcommaisrequerentes.rpt";
    case TipoListagemOS::Controle: return "\\oslistagemcontrole.rpt";
    case TipoListagemOS::ResumoMateriais: return "\\oslistagemResumoMat.rpt";
    case TipoListagemOS::MatDetOS: return "\\oslistagemDetalheMatOS.rpt";
    case TipoListagemOS::Executadas: break;
    }
    return f.exibirEquipe ? "\\oslistagem_equipe.rpt" : "\\oslistagem.rpt";
}

// Sets the main report first and, for the standard listings, its subreport afterwards. Every
// setting applies to whichever of the two is currently selected, so the order of the calls
// matters.
void ConfiguraRelatorioListagemOS(rpt::Relatorio &r, const QString &tabela, const FiltrosListagemOS &f)
{
    const Estado &e = estado();
    const QString R = e.NomeBancodeDados_Requerimento, A = e.NomeBancodeDados_Contas;
    r.setReportFileName(e.DirExe_Requerimento + ModeloListagemOS(f));
    // Blanks every slot first, so nothing remains from an earlier use of the same report object.
    for (int i = 0; i < rpt::kIndices; ++i) {
        r.setFormula(i, QString());
        r.setSortField(i, QString());
        r.setDataFile(i, QString());
    }
    // The same condition as medias in PreencheListagemOS: these are the listings whose rows keep
    // the standard layout.
    const bool padrao = !f.quantitativo && f.tipo != TipoListagemOS::ResumoMateriais && f.tipo != TipoListagemOS::MatDetOS;
    // The count and the material listings need just the print control table and the work table,
    // with no sort fields and no subreport, so setup ends here.
    if (!padrao) {
        r.setDataFile(0, Monta_NomeTabela(A, "CONTROLEIMPRESSAO"));
        r.setDataFile(1, Monta_NomeTabela(R, tabela));
        r.setFormula(1, f.quantitativo ? "Cabecalho_OrdemListagem = 'Quantitativo por bairro/logradouro'"
                                       : "Cabecalho_OrdemListagem = ''");
        Conecta_Relatorio(r);
        return;
    }
    // The position in this list is the data file's index in the template, so the order must match
    // the template's tables.
    const QStringList arquivos{Monta_NomeTabela(R, "OS"),          Monta_NomeTabela(A, "CONTROLEIMPRESSAO"),
                               Monta_NomeTabela(R, "REQUERIMENTO"), Monta_NomeTabela(R, "TIPO_REQUERIMENTO"),
                               Monta_NomeTabela(A, "LOGRADOURO"),   Monta_NomeTabela(A, "BAIRRO"),
                               Monta_NomeTabela(R, tabela)};
    for (int i = 0; i < arquivos.size(); ++i)
        r.setDataFile(i, arquivos[i]);
    struct Ordem {
        const char *campo0, *campo1, *titulo;
    };
    // Indexed by the numeric value of OrdemListagemOS, so the entries must follow the enum
    // exactly: NumReq is 3 and picks the sort by request reference and number.
    static const Ordem ordens[] = {
        {"+{os.ano_os}", "+{os.num_os}", "Por número de OS"},
        {"+{os.data_os_emissao}", "", "Por data de emissão"},
        {"+{os.data_os_termino}", "", "Por data de execução"},
        {"+{os.data_ref_requerimento}", "+{os.num_requerimento}", "Por número de requerimento"},
        {"+{requerimento.data_requerimento}", "", "Por data de requerimento"},
        {"+{LOGRADOURO.nome_logradouro}", "+{REQUERIMENTO.end_num_servico}", "Por logradouro"},
        {"+{BAIRRO.nome_bairro}", "", "Por bairro"},
    };
    const Ordem &o = ordens[int(f.ordem)];
    r.setSortField(0, o.campo0);
    r.setSortField(1, o.campo1);
    // The title is placed between single quotes in the formula, so a title containing an
    // apostrophe would break it.
    r.setFormula(1, "Cabecalho_OrdemListagem = '" + u(o.titulo) + "'");
    r.setFormula(2, f.somenteForaPrazo ? "Cabecalho_Filtro= 'OS em atraso'" : "");
    // The main report is connected before the subreport is selected, as the later call then acts
    // on the subreport.
    Conecta_Relatorio(r);
    // From here on the settings go to the subreport. Its selection ties it to the request of the
    // current order through the link parameters and keeps only records of type 1.
    r.setSubreportToChange("DadosAdicionaisUsuario11");
    r.setSelectionFormula("{DadosAdicionaisUsuario11.Num_Requerimento} = {?Pm-OS.num_requerimento} and "
                          "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-OS.data_ref_requerimento} and "
                          "{DadosAdicionaisUsuario11.Tipo_reg} = 1");
    r.setFormula(1, QString());
    r.setDataFile(0, Monta_NomeTabela(A, "DADOSADICIONAISUSUARIO11"));
    // Clears slots 1 to 6, the rest of the seven files set for the main report, leaving the
    // subreport with its single table. If the list of files grows, this range has to grow with it.
    for (int i = 1; i <= 6; ++i)
        r.setDataFile(i, QString());
    Conecta_Relatorio(r);
    // Selects the main report again, so that what the caller sets next does not land in the
    // subreport.
    r.setSubreportToChange(QString());
}

} // namespace rq::supervisao
