/*
 * Copies queued requests from the local request and accounts databases to a remote database, as
 * work orders or, in mode 1, as cancelled ones. ExportaReqRemoto reads the queue, Exportacao turns
 * each request into Gravacao rows, and grava writes them as upserts, one remote transaction per
 * request. Marcas marks the queue rows only after that commit, in groups, so an interruption can
 * cause a repeat but not a loss. prepara looks up what carrega has loaded, so carrega must run
 * first. Steps that touch a database run through protege, which either repeats a failed step or
 * ends the run.
 */
#include "web/remote/envio_remoto.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "web/catalogue/preco_tipo.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <functional>

#include <optional>
#include <utility>

namespace rq::web {

namespace {

using Campos = QVector<std::pair<QString, QVariant>>;

// One row of a remote table, written by its key.
struct Gravacao {
    // Table and column names go straight into the SQL text, so they must be constants of the code;
    // only the values are bound.
    QString tabela;
    // Spelled exactly as in campos, case included, because grava compares the names to keep key
    // columns out of the update. ON CONFLICT also needs a unique index or constraint on these
    // columns in the remote table.
    QStringList chave;
    Campos campos;
};

// Builds a single INSERT with an ON CONFLICT clause. A new key is inserted; an existing one has
// the sent columns overwritten, while columns left out of campos keep their remote value. Writing
// the same row twice ends in the same state, which is what lets a step be repeated.
void grava(db::Connection &remoto, const Gravacao &g)
{
    QStringList nomes, marcas, troca;
    db::Binds valores;
    for (const auto &[nome, valor] : g.campos) {
        nomes << nome;
        marcas << "?";
        valores << valor;
        // A row made of key columns alone has nothing to replace; troca then stays empty and the
        // statement ends in DO NOTHING.
        if (!g.chave.contains(nome))
            troca << nome + " = excluded." + nome;
    }
    remoto.exec("INSERT INTO " + g.tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") +
                    ") ON CONFLICT (" + g.chave.join(", ") + ") DO " +
                    (troca.isEmpty() ? QString("NOTHING") : "UPDATE SET " + troca.join(", ")),
                valores);
}

// Cuts count characters, never bytes.
QString corta(const QString &t, int n)
{
    // UCS-4 has one element per code point, so a character that takes two units in a QString is
    // not split in half. Text of n characters or fewer comes back unchanged.
    const QList<uint> c = t.toUcs4();
    return c.size() <= n ? t : QString::fromUcs4(reinterpret_cast<const char32_t *>(c.constData()), n);
}

// A value that is no valid date becomes a null typed as a date-time, so the column gets a null
// instead of an empty text.
QVariant data(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

QVariant dinheiro(const QVariant &v) { return db::Dinheiro::deVariant(v).paraBanco(); }

// Case and outer spaces do not matter: " p" gives "LADO PAR". An empty or different code gives
// "DESCONHECIDO", so the result is never empty.
QString ladoRede(const QString &v)
{
    const QString t = v.trimmed().toUpper();
    return t == "P" ? QString("LADO PAR") : t == "I" ? QString("LADO IMPAR") : QString("DESCONHECIDO");
}

QString ladoRamal(const QString &v)
{
    const QString t = v.trimmed().toUpper();
    return t == "E" ? QString("ESQUERDO") : t == "D" ? QString("DIREITO") : t == "M" ? QString("MEIO") : QString("DESCONHECIDO");
}

// Differs from ladoRamal in one code: "M" is not known here and gives "DESCONHECIDO".
QString localRamal(const QString &v)
{
    const QString t = v.trimmed().toUpper();
    return t == "E" ? QString("ESQUERDO") : t == "D" ? QString("DIREITO") : QString("DESCONHECIDO");
}

// A reading field of the customer register: reading (9), occurrence (2),
// date ddmmyyyy.
struct Leitura {
    qint64 leitura = 0;
    int ocorrencia = 0;
    QVariant data;
};

// Cuts the field by position: "0000012340315032024" gives reading 1234, occurrence 3 and the date
// 15/03/2024. Parts that are not numbers count as 0, so an empty field yields 0, 0 and a null
// date.
Leitura leitura(const QString &campo)
{
    Leitura l;
    l.leitura = campo.left(9).trimmed().toLongLong();
    l.ocorrencia = campo.mid(9, 2).trimmed().toInt();
    const QString d = campo.mid(11).trimmed();
    // Eight zeros have to be caught before the parse, which would refuse day 00 and turn them into
    // a null instead of the server's zero date.
    if (d.size() >= 8 && d.right(8) == "00000000")
        l.data = kDataZeroServidor;
    else {
        // Everything after the fourth digit is taken as the year, so a date that is too short or
        // too long fails the parse and comes back as a null.
        const QDate dia = QDate::fromString(d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4), "dd/MM/yyyy");
        l.data = dia.isValid() ? QVariant(dia.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    return l;
}

// Names the one category with a positive count. A second positive count ends the search with
// "Mista": economia_dom 2 and economia_com 1 give "Mista", economia_dom 2 alone gives
// "Domiciliar". With no positive count the text is empty.
QString categoria(const db::Row &usu)
{
    static const char *const colunas[] = {"economia_dom", "economia_com", "economia_ind", "economia_pub", "economia_out"};
    static const char *const nomes[] = {"Domiciliar", "Comercial", "Industrial", "Pública", "Outra"};
    QString c;
    for (int i = 0; i < 5; ++i) {
        if (usu.integer(colunas[i]) <= 0)
            continue;
        if (!c.isEmpty())
            return "Mista";
        c = u(nomes[i]);
    }
    return c;
}

// Codes 2 and 3 change places and whatever is not 1, 2 or 3 becomes 4, so the local and remote
// codes must not be compared directly.
int tipoLigacao(qint64 servico) { return servico == 1 ? 1 : servico == 2 ? 3 : servico == 3 ? 2 : 4; }

// The rows of `tabela` whose integer `coluna` is one of `chaves`, read in
// blocks of bound values, in the order asked.
db::Rows porChaves(db::Connection &c, const QString &tabela, const QString &coluna, const QSet<qint64> &chaves,
                   const QString &ordem = {})
{
    // Limits the values bound per statement: 1200 keys make three statements of 500, 500 and 200,
    // and an empty set runs none. `ordem` sorts within a block only, and the blocks follow the
    // set's arbitrary order. Rows of one key still come sorted among themselves, because a key
    // falls in just one block.
    constexpr int kBloco = 500;
    const QList<qint64> lista(chaves.begin(), chaves.end());
    db::Rows todas;
    for (qsizetype i = 0; i < lista.size(); i += kBloco) {
        const QList<qint64> parte = lista.mid(i, kBloco);
        db::Binds b;
        for (qint64 k : parte)
            b << k;
        todas += c.query("SELECT * FROM " + tabela + " WHERE " + coluna + " IN (" +
                             QStringList(parte.size(), "?").join(", ") + ")" + (ordem.isEmpty() ? QString() : " ORDER BY " + ordem),
                         b);
    }
    return todas;
}

using PorCodigo = QHash<qint64, db::Row>;

// The first row of each code, as a lookup by that code would return it.
PorCodigo indexa(const db::Rows &rows, const char *coluna)
{
    PorCodigo h;
    for (const db::Row &r : rows)
        if (!h.contains(r.integer(coluna)))
            h.insert(r.integer(coluna), r);
    return h;
}

// Gives back a copy, so the row stays usable even if the lookup is filled again.
std::optional<db::Row> acha(const PorCodigo &h, qint64 cod)
{
    const auto it = h.constFind(cod);
    if (it == h.constEnd())
        return std::nullopt;
    return *it;
}

// What a queue row is turned into, or why it waits.
struct Preparo {
    // When this is set the other fields stay empty, and the caller closes the queue row instead of
    // sending it.
    bool semRequerimento = false;
    QString falta; // a register row missing: logged, the row stays queued
    // In the order of writing, with the registers before the work order that refers to them. Empty
    // when `falta` is set.
    QVector<Gravacao> gravacoes;
    QString chaveLog; // number (6), reference as stored, check digit
};

// Turns queue rows into remote rows. It keeps references to both connections, which must outlive
// it, and holds the registers in memory between calls: carrega fills them for the whole queue,
// then prepara is called row by row. Mode 1 changes just one thing here, the cancellation date
// added to the work order.
class Exportacao {
public:
    Exportacao(db::Connection &req, db::Connection &contas, int modo) : req_(req), contas_(contas), modo_(modo) {}

    // Takes the request types whose origem_os is 90 or more. The price is not read from the type's
    // row but asked of CalculaValorReqRemoto, once per type.
    QVector<Gravacao> tipos()
    {
        QVector<Gravacao> g;
        for (const db::Row &t : req_.query("SELECT * FROM " + tabReq(req_, "Tipo_requerimento") +
                                           " WHERE origem_os >= 90 ORDER BY cod_requerimento"))
            g.push_back({"SERVICO",
                         {"SERVICO"},
                         {{"SERVICO", t.integer("cod_requerimento")},
                          {"COD_GRUPO", t.integer("origem_os")},
                          {"Descricao", corta(t.text("Descricao"), 100)},
                          {"valor", CalculaValorReqRemoto(req_, qint32(t.integer("cod_requerimento"))).paraBanco()}}});
        return g;
    }

    // The registers the queued rows need, read in a few statements before
    // the rows are sent (a per-row read costs a round trip each).
    void carrega(const db::Rows &fila)
    {
        // ordens_ keeps the first row met for a key, so without this a repeated call would hold on
        // to rows of the earlier read. The indexed registers further down are replaced whole and
        // need no clearing.
        requerimentos_.clear();
        ordens_.clear();
        QSet<qint64> nums, ligs, ruas, bairros;
        for (const db::Row &l : fila)
            nums.insert(l.integer("Num_requerimento"));
        // Asked by number alone, so requests with the same number under another reference come
        // along; the key of number and reference keeps them apart.
        for (const db::Row &r : porChaves(req_, tabReq(req_, "Requerimento"), "num_requerimento", nums)) {
            requerimentos_.insert(chave(r.integer("num_requerimento"), r.text("data_ref_requerimento")), r);
            // Connection 0 means a request without a registered customer. ordem does not look up a
            // street for it, so none is read.
            if (r.integer("cod_ligacao") != 0) {
                ligs.insert(r.integer("cod_ligacao"));
                ruas.insert(r.integer("end_requerente"));
            }
        }
        // The request's first work order by year and number.
        for (const db::Row &o : porChaves(req_, tabReq(req_, "OS"), "num_requerimento", nums, "ano_os, num_os")) {
            const QString k = chave(o.integer("num_requerimento"), o.text("data_ref_requerimento"));
            if (!ordens_.contains(k))
                ordens_.insert(k, o);
        }
        // From here one read supplies the keys of the next: customers give the streets of their
        // properties, and streets give the districts. In another order some registers would not be
        // loaded, and prepara would report them as missing.
        usuarios_ = indexa(porChaves(contas_, tabContas(contas_, "usuario"), "cod_ligacao", ligs), "cod_ligacao");
        for (const db::Row &u : std::as_const(usuarios_))
            ruas.insert(u.integer("end_imo"));
        logradouros_ = indexa(porChaves(contas_, tabContas(contas_, "logradouro"), "cod_logradouro", ruas), "cod_logradouro");
        for (const db::Row &r : std::as_const(logradouros_))
            if (!r.value("cod_bairro").isNull())
                bairros.insert(r.integer("cod_bairro"));
        bairros_ = indexa(porChaves(contas_, tabContas(contas_, "bairro"), "cod_bairro", bairros), "cod_bairro");
        adicionais_ = indexa(porChaves(contas_, tabContas(contas_, "DadosAdicionaisUsuario02"), "cod_ligacao", ligs),
                             "cod_ligacao");
    }

    // Builds the remote rows of one request from the loaded registers. It still reads the database
    // for material descriptions not yet cached, so it can throw. Customer, street and district are
    // all checked before the first row is added, so a missing one never leaves a partial list.
    Preparo prepara(qint32 num, const QString &ref)
    {
        Preparo p;
        const auto ir = requerimentos_.constFind(chave(num, ref));
        const std::optional<db::Row> r = ir == requerimentos_.constEnd() ? std::nullopt : std::optional<db::Row>(*ir);
        if (!r) {
            p.semRequerimento = true;
            return p;
        }
        // Number 123, reference "202403" and check digit 7 give "0001232024037". Set before the
        // register checks because the log of a held-back row needs it too.
        p.chaveLog = zeros(num, 6) + ref + zeros(r->integer("dv_requerimento"), 1);
        const qint64 lig = r->integer("cod_ligacao");
        std::optional<db::Row> dau;
        // With connection 0 there are no register rows to send and `dau` stays empty, so ordem
        // fills the network columns with blanks and zeros.
        if (lig != 0) {
            const auto usu = acha(usuarios_, lig);
            if (!usu) {
                p.falta = u("ligação ") + QString::number(lig) + u(" não cadastrada");
                return p;
            }
            const auto rua = logradouro(usu->integer("end_imo"));
            if (!rua) {
                p.falta = u("logradouro ") + QString::number(usu->integer("end_imo")) + u(" não cadastrado");
                return p;
            }
            const auto bai = bairro(rua->value("cod_bairro"));
            if (!bai) {
                p.falta = u("bairro ") + rua->text("cod_bairro").trimmed() + u(" não cadastrado");
                return p;
            }
            referencias(p, *r, *usu, *rua, *bai);
            dau = acha(adicionais_, lig);
        }
        // A request without a work order sends just its register rows.
        const auto os = ordens_.constFind(chave(num, ref));
        if (os != ordens_.constEnd())
            p.gravacoes.push_back(ordem(num, ref, *r, *os, dau));
        return p;
    }

private:
    // Trimmed so that a reference padded with spaces in one table still matches the same reference
    // in another.
    static QString chave(qint64 num, const QString &ref) { return QString::number(num) + "|" + ref.trimmed(); }
    std::optional<db::Row> logradouro(qint64 cod) { return acha(logradouros_, cod); }
    // A street without a district code counts as a district not found, and prepara then holds the
    // request back.
    std::optional<db::Row> bairro(const QVariant &cod)
    {
        return cod.isNull() ? std::nullopt : acha(bairros_, cod.toLongLong());
    }

    // LIGACAO goes after RUA, BAIRRO and CLIENTE because it carries their codes, so the rows it
    // points to are in place first. The connection code serves as the customer code too, giving
    // one CLIENTE row per connection. Inside this method `u` is the customer row and hides the
    // text helper u().
    void referencias(Preparo &p, const db::Row &r, const db::Row &u, const db::Row &rua, const db::Row &bai)
    {
        const qint64 lig = u.integer("cod_ligacao");
        p.gravacoes.push_back({"RUA",
                               {"COD_RUA"},
                               {{"COD_RUA", u.integer("end_imo")},
                                {"rua", corta(rua.text("tipo").trimmed() + " " + rua.text("nome_logradouro").trimmed(), 60)}}});
        p.gravacoes.push_back({"BAIRRO",
                               {"COD_BAIRRO"},
                               {{"COD_BAIRRO", bai.integer("cod_bairro")}, {"Bairro", corta(bai.text("nome_bairro").trimmed(), 30)}}});
        p.gravacoes.push_back({"CLIENTE",
                               {"COD_CLIENTE"},
                               {{"COD_CLIENTE", lig},
                                {"NM_CLIENTE", corta(u.text("nome").trimmed(), 100)},
                                {"NR_TEL_RESIDENCIAL", corta(u.text("telefone").trimmed(), 20)}}});
        // Tells a real code from text that is not a number; the latter is sent as 0.
        bool numero = false;
        const qint64 codBairro = rua.text("cod_bairro").trimmed().toLongLong(&numero);
        Campos l{{"IDENT_LIG", lig},
                 {"TIP_LIG", tipoLigacao(u.integer("servico"))},
                 {"NR_PORTA", u.text("num_imo").trimmed()},
                 {"DT_LIG_ESGOTO", data(u.value("dt_ligacao"))},
                 {"COD_QUADRA", u.text("quadra").trimmed()},
                 {"COD_LOTE", u.text("lote").trimmed()},
                 {"COD_SETOR", u.text("setor").trimmed()},
                 {"Categoria", categoria(u)},
                 {"COD_CLIENTE", lig},
                 {"SIT_LIG", u.text("situacao").trimmed()},
                 {"COD_RUA", u.integer("end_imo")},
                 {"cod_bairro", numero ? codBairro : 0},
                 {"MAPA_CAD", r.text("mapa_cadastral").trimmed()},
                 {"Grade", "00"},
                 {"consumo_medio", u.integer("cons_medio")},
                 // The remote column holds the nine characters of "99999-999".
                 {"NR_CEP", corta(rua.text("cep").trimmed(), 9)}};
        // Newest first: leitura14 down to leitura9, each less the one before.
        for (int i = 0; i < 6; ++i) {
            // For i = 0 the columns end in 01 and take leitura14; for i = 5 they end in 06 and
            // take leitura9, with leitura8 read just for the difference. Readings 1250 and 1234
            // give a consumption of 16. A newer reading below the older one gives a negative
            // number, sent as it is.
            const QString n = zeros(i + 1, 2);
            const Leitura a = leitura(u.text("leitura" + QString::number(14 - i)));
            const Leitura b = leitura(u.text("leitura" + QString::number(13 - i)));
            l.push_back({"ULT_LEIT_" + n, a.leitura});
            l.push_back({"ULT_LEIT_OC_" + n, a.ocorrencia});
            l.push_back({"ULT_LEIT_DT_" + n, a.data});
            l.push_back({"ULT_LEIT_CONS_" + n, a.leitura - b.leitura});
        }
        p.gravacoes.push_back({"LIGACAO", {"IDENT_LIG"}, l});
        // Without a meter number no row is sent, and a HIDROMETRO row from an earlier run stays as
        // it was.
        if (!u.text("hidrometro").trimmed().isEmpty())
            p.gravacoes.push_back({"HIDROMETRO",
                                   {"IDENT_LIG"},
                                   {{"IDENT_LIG", lig},
                                    {"NUM_HD", u.text("hidrometro").trimmed()},
                                    {"DT_INST", data(u.value("dt_ligacao_h"))}}});
    }

    // A material or location's description; "NULL" when not registered.
    QString material(const QVariant &cod)
    {
        if (cod.isNull())
            return "NULL";
        // Unknown codes are cached as well, as the text "NULL", so a code is looked up once
        // however many orders use it.
        auto it = materiais_.find(cod.toLongLong());
        if (it == materiais_.end()) {
            const QVariant d = contas_.scalar("SELECT descricao FROM " + tabContas(contas_, "MaterialRedeRamal") +
                                                  " WHERE codigo = ?",
                                              {cod.toLongLong()});
            it = materiais_.insert(cod.toLongLong(), d.isValid() && !d.isNull() ? d.toString().trimmed() : QString("NULL"));
        }
        return *it;
    }

    // Joins the request, its first work order and the customer's network data in one row. The row
    // is keyed by the request and not by the work order, so a later run, cancelling or not,
    // updates the same remote row.
    Gravacao ordem(qint32 num, const QString &ref, const db::Row &r, const db::Row &os, const std::optional<db::Row> &dau)
    {
        const qint64 lig = r.integer("cod_ligacao");
        // The key puts the month before the year: number 123, reference "202403" and digit 7 give
        // "0001230320247". chaveLog keeps the stored order, so the two texts differ for the same
        // request.
        Campos c{{"Cod_requerimento", zeros(num, 6) + ref.right(2) + ref.left(4) + zeros(r.integer("dv_requerimento"), 1)},
                 {"Cod_os", os.integer("num_os")},
                 {"Servico", r.integer("tipo_requerimento")},
                 {"nome_requerente", corta(r.text("nome_requerente").trimmed(), 50)},
                 {"Tel_requerente", corta(r.text("telefone").trimmed(), 20)}};
        const qint64 endReq = r.integer("end_requerente"), numReq = r.integer("end_num_requerente");
        if (lig == 0) {
            // Without a connection, street and district go as a single space. The door number goes
            // only when street code and number are both filled: street 0 with number 45 gives "0".
            c.push_back({"Rua_requerente", " "});
            c.push_back({"Nr_porta_requerente", endReq == 0 || numReq == 0 ? QString("0") : QString::number(numReq)});
            c.push_back({"Bairro_requerente", " "});
        } else {
            // The remote side reads "NULL" as a street it does not know.
            const auto rua = logradouro(endReq);
            // The district code comes from the street row, so an unknown street makes the district
            // "NULL" too. Unlike the property's street in prepara, a missing street here does not
            // hold the request back.
            const auto bai = rua ? bairro(rua->value("cod_bairro")) : std::nullopt;
            c.push_back({"Rua_requerente", rua ? corta(rua->text("nome_logradouro").trimmed(), 100) : QString("NULL")});
            c.push_back({"Nr_porta_requerente", QString::number(numReq)});
            c.push_back({"Bairro_requerente", bai ? corta(bai->text("nome_bairro").trimmed(), 30) : QString("NULL")});
        }
        c.push_back({"Complemento_requerente", corta(r.text("end_compl_requerente").trimmed(), 100)});
        // Left out instead of sent as 0; on an update the remote column keeps what it had.
        if (lig != 0)
            c.push_back({"Ident_lig", lig});
        c.push_back({"Nome_atendente", corta(r.text("id_operador").trimmed(), 50)});
        c.push_back({"Dt_requerimento", data(r.value("data_requerimento"))});
        c.push_back({"Ind_requerimento_revelia", 1});
        c.push_back({"Dt_emissao_os", data(os.value("data_os_emissao"))});
        c.push_back({"Obs_reclamacao", corta(r.text("Observacao"), 300)});
        rede(c, dau);
        // Sent as text in day/month/year form, while the other dates of this row are bound as
        // date-times. Outside mode 1 the column is not in the statement, so an ordinary send
        // leaves it untouched.
        if (modo_ == 1)
            c.push_back({"Dt_Cancelamento_VELQ", QDate::currentDate().toString("dd/MM/yyyy")});
        return {"ORDEM_SERVICO", {"Cod_requerimento"}, c};
    }

    // Adds 24 columns, six for each of four groups, with or without network data. The statement
    // keeps the same shape either way, and an update replaces older remote values even when there
    // is nothing to report.
    void rede(Campos &c, const std::optional<db::Row> &d)
    {
        struct Grupo {
            const char *destino, *lado, *local, *ext, *prof, *diam, *mat;
            // True reads side and place as branch letters. False reads the side as "P" or "I" and
            // the place as a code to be described by material().
            bool ramal;
        };
        static const Grupo grupos[] = {
            {"Rede_agua", "lado_rede_agua", "Loc_Rede_Agua", "extensao_rede_agua", "profundidade_rede_agua",
             "Diametro_rede_agua", "Cod_RedeMat_Agua", false},
            {"Ramal_agua", "lado_ramal_agua", "ref_ramal_agua", "extensao_ramal_agua", "profundidade_ramal_agua",
             "Diametro_ramal_agua", "Cod_RamalMat_Agua", true},
            {"Rede_esgoto", "lado_rede_esgoto", "Loc_Rede_Esgo", "extensao_rede_esgoto", "profundidade_rede_esgoto",
             "Diametro_rede_esgoto", "Cod_RedeMat_Esgo", false},
            {"Ramal_esgoto", "lado_ramal_esgoto", "ref_ramal_esgoto", "extensao_ramal_esgoto",
             "profundidade_ramal_esgoto", "Diametro_ramal_esgoto", "Cod_RamalMat_Esgo", true},
        };
        for (const Grupo &g : grupos) {
            const QString base = g.destino;
            if (!d) {
                // No network data: empty texts, zero measures.
                c.push_back({base + "_lado", QString()});
                c.push_back({base + "_local", QString()});
                for (const char *m : {"_dist", "_profund", "_diam"})
                    c.push_back({base + m, db::Dinheiro().paraBanco()});
                c.push_back({base + "_material", QString()});
                continue;
            }
            c.push_back({base + "_lado", g.ramal ? ladoRamal(d->text(g.lado)) : ladoRede(d->text(g.lado))});
            c.push_back({base + "_local", g.ramal ? localRamal(d->text(g.local)) : material(d->value(g.local))});
            c.push_back({base + "_dist", dinheiro(d->value(g.ext))});
            c.push_back({base + "_profund", dinheiro(d->value(g.prof))});
            c.push_back({base + "_diam", dinheiro(d->value(g.diam))});
            c.push_back({base + "_material", material(d->value(g.mat))});
        }
    }

    db::Connection &req_, &contas_;
    int modo_;
    // Not cleared by carrega: the descriptions stay for the life of the object.
    QHash<qint64, QString> materiais_;
    // Keyed by number and reference through chave(), while the registers below are keyed by their
    // integer code.
    QHash<QString, db::Row> requerimentos_, ordens_;
    PorCodigo usuarios_, logradouros_, bairros_, adicionais_;
};

// A failure's text with the remote password put out of sight.
QString semSenha(QString texto, const reqremoto::ParametrosReqRemoto &p)
{
    // With an empty search text Qt would insert the asterisks around every character, so an empty
    // password has to skip the replacement.
    if (!p.vPWD_ReqRemoto.isEmpty())
        texto.replace(p.vPWD_ReqRemoto, "****");
    return texto;
}

// Writes under the general log number instead of a request's. A failure to log is swallowed, for
// the closing summary as well, so logging cannot change how the run ends.
void logGeral(db::Connection &req, const QString &texto)
{
    try {
        reqremoto::GravaLogReqRemoto(req, texto, kLogGeralReqRemoto);
    } catch (const std::exception &) {
        // The run is already ending on a failure the operator was told.
    }
}

// The queue rows already committed on the remote side, marked sent ("E",
// or kept "C" when cancelling) with their log rows, a group per local
// transaction: one durable commit per group instead of one per row. Rows
// whose group is lost (a failure, the program stopped) stay waiting and are
// sent again; the remote upserts find them by key, so nothing doubles.
class Marcas {
public:
    // Also the most sent rows that can be waiting for their mark at one time: raising it saves
    // commits but lets an interruption cause more rows to be sent again.
    static constexpr int kPorTransacao = 50;

    Marcas(db::Connection &req, int modo)
        : req_(req), fila_(tabReq(req, "TempReqRemoto")), de_(modo == 1 ? "C" : "0"), para_(modo == 1 ? "C" : "E"),
          texto_(modo == 1 ? u("Requerimento cancelado: ") : u("Requerimento enviado: "))
    {
    }
    // To be called only after the remote commit; a row noted earlier could be marked as sent
    // without having arrived.
    void anota(qint32 num, const QString &ref, const QString &chaveLog) { pendentes_.push_back({num, ref, chaveLog}); }
    bool cheia() const { return pendentes_.size() >= kPorTransacao; }
    bool vazia() const { return pendentes_.isEmpty(); }
    // Writes the group, the marks in one statement; how many rows it marked.
    int grava()
    {
        // Bound in the order of the question marks: new state, old state, then number and
        // reference per row, so 50 rows bind 102 values. The group must not be empty, since VALUES
        // needs at least one row; callers test vazia() or cheia() first.
        db::Binds b{para_, de_};
        QStringList linhas;
        for (const Pendente &m : pendentes_) {
            // The cast gives the bound number an explicit integer type for the comparison with
            // Num_requerimento.
            linhas << "(CAST(? AS INTEGER), ?)";
            b << m.num << m.ref;
        }
        int marcadas = 0;
        // Marks and log rows commit together, so a row is not marked as sent without its log
        // entry.
        db::Transaction t(req_);
        // Another workstation may have sent one a moment before: not marked
        // here, nor logged.
        QSet<QString> feitas;
        for (const db::Row &r : req_.query("UPDATE " + fila_ + " SET situacao = ? WHERE situacao = ? AND "
                                           "(Num_requerimento, data_ref) IN (VALUES " + linhas.join(", ") +
                                               ") RETURNING Num_requerimento, data_ref",
                                           b))
            feitas.insert(chave(qint32(r.integerAt(0)), r.textAt(1)));
        for (const Pendente &m : pendentes_) {
            if (!feitas.contains(chave(m.num, m.ref)))
                continue;
            reqremoto::GravaLogReqRemoto(req_, texto_ + m.chaveLog, m.num);
            ++marcadas;
        }
        t.commit();
        // Emptied only after the commit: a group that failed keeps its rows and can be written
        // again by the next call.
        pendentes_.clear();
        return marcadas;
    }

private:
    struct Pendente {
        qint32 num;
        QString ref, chaveLog;
    };
    // Not trimmed, unlike the key in Exportacao, because both texts compared come from the queue's
    // own data_ref column.
    static QString chave(qint32 num, const QString &ref) { return QString::number(num) + u'|' + ref; }
    db::Connection &req_;
    // de_ is the state a row must still have to be marked, para_ the state it gets. In mode 1 both
    // are "C", so the update changes no letter and serves to find the rows to log.
    const QString fila_, de_, para_, texto_;
    QVector<Pendente> pendentes_;
};

// A statement the remote database refused (a rule or a value of its own),
// as against a lost connection or a lock: sending that row again now would
// fail the same way.
bool recusadoPeloRemoto(const std::exception &e)
{
    // An exception that is not a db::Error gives a null pointer and counts as not refused, so the
    // caller passes it on to protege.
    const auto *erro = dynamic_cast<const db::Error *>(&e);
    return erro && (erro->kind() == db::ErrorKind::Other || erro->kind() == db::ErrorKind::Duplicate ||
                    erro->kind() == db::ErrorKind::Column);
}

// Closes a queue row whose request no longer exists (deleted): it would be
// read again on every run. Only while it waits and the request is still
// missing, checked in the same statement.
void fechaSemRequerimento(db::Connection &req, qint32 num, const QString &ref, const QString &letra)
{
    // The new state and its log row commit together. When the update finds no row, for instance
    // because the request exists again, nothing is logged.
    db::Transaction t(req);
    const db::Rows feitas = req.query("UPDATE " + tabReq(req, "TempReqRemoto") +
                                          " SET situacao = 'F' WHERE Num_requerimento = ? AND data_ref = ? AND "
                                          "situacao = ? AND NOT EXISTS (SELECT 1 FROM " +
                                          tabReq(req, "Requerimento") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ?) RETURNING "
                                          "Num_requerimento",
                                      {num, ref, letra, num, ref});
    if (!feitas.isEmpty())
        reqremoto::GravaLogReqRemoto(req, u("Requerimento não encontrado, retirado da fila: ") + zeros(num, 6) + ref,
                                     num);
    t.commit();
}

// Callers tell only Feito from the rest: either of the other values ends the run.
enum class Desfecho { Feito, Inacessivel, Abandonado };
// Remoto makes a connection error final; on the Local side the same error goes through Trata_Erro
// and can be repeated.
enum class Lado { Local, Remoto };

// Runs a step under the error translator. A lost or refused remote
// connection is logged under 9999 and told; Retry repeats any other failure.
// Before any box, the rows already sent are marked (`antesDaCaixa`): no
// group waits on an answer, and stopping the program there loses none.
template <class F>
Desfecho protege(db::Connection &req, const reqremoto::ParametrosReqRemoto &p, Protecao &pr, Lado lado, F &&passo,
                 const std::function<void()> &antesDaCaixa = {})
{
    // The step may run several times, so it has to start from a clean state or be harmless to
    // repeat, as the upserts are.
    for (;;) {
        try {
            passo();
            return Desfecho::Feito;
        } catch (const std::exception &e) {
            const auto *erro = dynamic_cast<const db::Error *>(&e);
            const QString texto = semSenha(DescricaoFalha(e), p);
            if (antesDaCaixa)
                antesDaCaixa();
            if (lado == Lado::Remoto && erro && erro->kind() == db::ErrorKind::Connection) {
                logGeral(req, texto);
                caixa::MsgBox(u("Não foi possível conectar ao banco de dados do requerimento remoto.") + "\n" + texto +
                                  "\n" + u("Operação cancelada."),
                              16, "Controle de Dados");
                return Desfecho::Inacessivel;
            }
            // The run shares one Protecao. After this call `resposta` decides: 4 repeats the step
            // and anything else abandons it.
            Trata_Erro(pr.resposta, pr.contador, texto);
            if (pr.resposta != 4) {
                logGeral(req, u("Erro ao enviar requerimentos."));
                return Desfecho::Abandonado;
            }
            ++pr.contador;
        }
    }
}

} // namespace

// Returns true when the run reached its end, even if some rows were refused or held back for a
// missing register. False covers an empty queue, inactive settings and a step that protege did not
// complete; requests already committed on the remote side stay there in that case.
bool ExportaReqRemoto(db::Connection &req, db::Connection &contas, const reqremoto::ParametrosReqRemoto &p, int modo)
{
    const QString letra = modo == 1 ? "C" : "0";
    const QString fila = tabReq(req, "TempReqRemoto");
    const QString fim = modo == 1 ? u(" Requerimento(s) Remoto(s) cancelado(s).") : u(" Requerimento(s) Remoto(s) enviado(s).");
    Protecao pr;
    db::Rows linhas;
    // The queue is read once, so rows added while the run is going wait for the next one.
    if (protege(req, p, pr, Lado::Local, [&] {
            linhas = req.query("SELECT Num_requerimento, data_ref FROM " + fila +
                                   " WHERE situacao = ? ORDER BY Num_requerimento, data_ref",
                               {letra});
        }) != Desfecho::Feito)
        return false;
    if (linhas.isEmpty()) {
        caixa::MsgBox(u("Não existe requerimentos a serem enviados. Verifique"), 16, "Controle de Dados");
        logGeral(req, u("Não existe requerimentos a serem enviados"));
        caixa::MsgBox("000" + fim, 64, "Controle de Dados");
        logGeral(req, "000" + fim);
        return false;
    }
    // Inactive means that all four settings are empty. With any one of them filled the connection
    // is tried, and a failure is reported by protege.
    if (p.vServidor_reqRemoto.trimmed().isEmpty() && p.vUID_reqRemoto.isEmpty() && p.vPWD_ReqRemoto.isEmpty() &&
        p.vNomeBase_ReqRemoto.trimmed().isEmpty()) {
        caixa::MsgBox(u("Conexão com servidor do requerimento remoto está inativa.") + "\n" +
                          u("Verifique os parâmetros da conexão.") + "\n" + u("Operação cancelada."),
                      16, "Controle de Dados");
        return false;
    }
    std::unique_ptr<db::Connection> remoto;
    if (protege(req, p, pr, Lado::Remoto, [&] { remoto = reqremoto::ConectaBancoReqRemoto(p); }) != Desfecho::Feito)
        return false;

    Exportacao ex(req, contas, modo);
    // Every run refreshes every remote type and its price.
    QVector<Gravacao> tipos;
    // Prices and registers are read in one local step: a Retry repeats both, and both replace what
    // the first attempt left.
    if (protege(req, p, pr, Lado::Local, [&] {
            tipos = ex.tipos();
            ex.carrega(linhas);
        }) != Desfecho::Feito)
        return false;
    // Types go before the requests because ORDEM_SERVICO carries a type code in Servico. A refusal
    // by the remote database is not skipped here as it is for a single request: it goes to the
    // error box and can end the run.
    if (protege(req, p, pr, Lado::Remoto, [&] {
            db::Transaction t(*remoto);
            for (const Gravacao &g : tipos)
                grava(*remoto, g);
            t.commit();
        }) != Desfecho::Feito)
        return false;

    // Counts rows marked in the queue and not rows sent, so one that another workstation marked
    // first is left out.
    int conta = 0;
    QStringList recusados;
    Marcas marcas(req, modo);
    // Marks the group before a failure's box; a failure of its own leaves
    // its rows waiting, to be sent again.
    const std::function<void()> marcaAntes = [&] {
        // Nothing may be waiting, either because no row was sent yet or because an earlier failure
        // already had the group marked.
        if (marcas.vazia())
            return;
        try {
            conta += marcas.grava();
        } catch (const std::exception &) {
        }
    };
    // Runs without marcaAntes, because the step that fails here is the marking itself. The group
    // keeps its rows, so a Retry writes the same ones.
    const auto marcaGrupo = [&] {
        return protege(req, p, pr, Lado::Local, [&] { conta += marcas.grava(); });
    };
    for (const db::Row &linha : linhas) {
        const qint32 num = qint32(linha.integer("Num_requerimento"));
        const QString ref = linha.text("data_ref");
        Preparo prep;
        if (protege(req, p, pr, Lado::Local, [&] { prep = ex.prepara(num, ref); }, marcaAntes) != Desfecho::Feito)
            return false;
        if (prep.semRequerimento) {
            if (protege(req, p, pr, Lado::Local, [&] { fechaSemRequerimento(req, num, ref, letra); }, marcaAntes) !=
                Desfecho::Feito)
                return false;
            continue;
        }
        // A row held back here is logged under its own number but does not appear in the closing
        // box, which lists only refusals.
        if (!prep.falta.isEmpty()) {
            // Sent once the registers hold it.
            if (protege(req, p, pr, Lado::Local, [&] {
                    reqremoto::GravaLogReqRemoto(req, u("Requerimento não enviado (") + prep.falta + "): " + prep.chaveLog, num);
                }, marcaAntes) != Desfecho::Feito)
                return false;
            continue;
        }
        // A row the remote database refuses is logged and stays queued for a
        // later run; the rows after it are still sent.
        QString recusa;
        // One transaction per request, so its register rows and its work order are committed
        // together.
        if (protege(req, p, pr, Lado::Remoto, [&] {
                // A Retry runs this step from the top and must not inherit the text of an earlier
                // attempt.
                recusa.clear();
                try {
                    // Declared inside the try block, so the transaction object is destroyed before
                    // the handler runs and is not still open when the next row starts its own.
                    db::Transaction t(*remoto);
                    for (const Gravacao &g : prep.gravacoes)
                        grava(*remoto, g);
                    t.commit();
                } catch (const std::exception &e) {
                    // What is passed on reaches protege, which ends the run on a lost connection
                    // and offers Retry for the rest.
                    if (!recusadoPeloRemoto(e))
                        throw;
                    recusa = semSenha(DescricaoFalha(e), p);
                }
            }, marcaAntes) != Desfecho::Feito)
            return false;
        if (!recusa.isEmpty()) {
            if (protege(req, p, pr, Lado::Local, [&] {
                    // simplified() folds the line breaks of a database message into single spaces,
                    // which keeps the log entry on one line.
                    reqremoto::GravaLogReqRemoto(req, u("Requerimento não enviado (recusado pelo banco remoto: ") +
                                                          recusa.simplified() + "): " + prep.chaveLog,
                                                 num);
                }, marcaAntes) != Desfecho::Feito)
                return false;
            recusados << prep.chaveLog;
            continue;
        }
        marcas.anota(num, ref, prep.chaveLog);
        if (marcas.cheia() && marcaGrupo() != Desfecho::Feito)
            return false;
    }
    // Marks the rows left over from the last full group: of 120 sent rows, with no failure on the
    // way, the loop marks 50 and 50 and this call the remaining 20.
    if (!marcas.vazia() && marcaGrupo() != Desfecho::Feito)
        return false;
    // Lets go of the remote connection before the box, so it is not held open until the operator
    // answers.
    remoto.reset();
    const QString naFila = recusados.isEmpty() ? QString()
                                               : u("Recusado(s) pelo banco remoto, continua(m) na fila: ") +
                                                     recusados.join(", ");
    caixa::MsgBox(zeros(conta, 3) + fim + (naFila.isEmpty() ? QString() : "\n" + naFila), 64, "Controle de Dados");
    logGeral(req, zeros(conta, 3) + fim);
    if (!naFila.isEmpty())
        logGeral(req, naFila);
    return true;
}

// The sender that Registra installs. It supplies the two local connections and asks for the remote
// settings at each call; mode 1 cancels, any other value sends.
bool EnviaReqRemoto(int modo)
{
    return ExportaReqRemoto(ConexaoRequerimento(), ConexaoContas(), reqremoto::CarregaParametrosReqRemoto(), modo);
}

} // namespace rq::web
