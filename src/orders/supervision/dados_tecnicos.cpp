/*
 * Builds the two work tables of the technical-data change report from the audit rows of a period.
 * doPeriodo and periodo supply the shared row filter and its binds, so the count and the fill look
 * at the same rows. PreparaDadosTecnicos empties both tables, gives each connection one row in
 * each, then uses kCamposDT to place every known field change in its column: the new value in
 * TEMPORARIOREQ2, the old one in TEMPORARIOREQ3. Clearing and filling form one transaction.
 */
#include "orders/supervision/dados_tecnicos.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QHash>
#include <QSet>

namespace rq::supervisao {

namespace {

// Igual and Dinheiro take the same path, a conversion to a number. Material and Lado translate
// only the old value; the new code is stored as audited.
enum class ConversaoDT { Igual, Dinheiro, Material, Lado };

struct CampoDT {
    // campo is the audited field's name, matched without regard to case, and coluna the work-table
    // column it fills. The column name is spliced into the UPDATE, so it must exist in both work
    // tables.
    const char *campo, *coluna;
    ConversaoDT conversao;
    int tipoMaterial;            // Material
    const char *lados;           // Lado: "letter=text;..."
};

const char *kLadoRedeDT = "I=LADO IMPAR;P=LADO PAR";
const char *kLadoDEM = "D=DIREITO;E=ESQUERDO;M=MEIO";

// Each field needs a column of its own: two entries sharing one would overwrite each other within
// the connection's row.
const CampoDT kCamposDT[] = {
    {"lado_rede_agua", "Campo02", ConversaoDT::Lado, 0, kLadoRedeDT},
    {"loc_rede_agua", "memo02", ConversaoDT::Material, 4, nullptr},
    {"extensao_rede_agua", "valor03", ConversaoDT::Dinheiro, 0, nullptr},
    {"profundidade_rede_agua", "valor04", ConversaoDT::Dinheiro, 0, nullptr},
    {"diametro_rede_agua", "valor05", ConversaoDT::Igual, 0, nullptr},
    {"cod_redemat_agua", "campo10", ConversaoDT::Material, 1, nullptr},
    {"lado_ramal_agua", "campo03", ConversaoDT::Lado, 0, kLadoDEM},
    {"ref_ramal_agua", "campo05", ConversaoDT::Lado, 0, "E=ESQUERDO;D=DIREITO"},
    {"extensao_ramal_agua", "valor01", ConversaoDT::Dinheiro, 0, nullptr},
    {"profundidade_ramal_agua", "valor18", ConversaoDT::Dinheiro, 0, nullptr},
    {"diametro_ramal_agua", "valor12", ConversaoDT::Igual, 0, nullptr},
    {"cod_ramalMat_agua", "memo04", ConversaoDT::Material, 0, nullptr},
    {"lado_rede_esgoto", "Campo06", ConversaoDT::Lado, 0, kLadoRedeDT},
    {"loc_rede_esgo", "memo03", ConversaoDT::Material, 5, nullptr},
    {"extensao_rede_esgoto", "valor16", ConversaoDT::Dinheiro, 0, nullptr},
    {"profundidade_rede_esgoto", "valor17", ConversaoDT::Dinheiro, 0, nullptr},
    {"diametro_rede_esgoto", "valor14", ConversaoDT::Igual, 0, nullptr},
    {"cod_redemat_esgo", "Campo04", ConversaoDT::Material, 3, nullptr},
    {"lado_ramal_esgoto", "Campo07", ConversaoDT::Lado, 0, kLadoDEM},
    {"ref_ramal_esgoto", "campo08", ConversaoDT::Lado, 0, kLadoDEM},
    {"extensao_ramal_esgoto", "valor22", ConversaoDT::Dinheiro, 0, nullptr},
    {"profundidade_ramal_esgoto", "valor23", ConversaoDT::Dinheiro, 0, nullptr},
    {"diametro_ramal_esgoto", "valor24", ConversaoDT::Igual, 0, nullptr},
    {"cod_ramalmat_esgo", "memo01", ConversaoDT::Material, 2, nullptr},
};

// With "I=LADO IMPAR;P=LADO PAR" the code "P" yields LADO PAR. The comparison is case-sensitive,
// and an empty or unlisted code yields DESCONHECIDO.
QString ladoDT(const char *lados, const QString &codigo)
{
    for (const QString &par : QString(lados).split(';'))
        if (par.section('=', 0, 0) == codigo.trimmed())
            return par.section('=', 1);
    return "DESCONHECIDO";
}

// A numeric column takes no text: an empty value is left NULL.
QVariant numeroDT(const QString &t, bool inteiro)
{
    const QString v = t.trimmed();
    if (v.isEmpty())
        return {};
    bool ok = false;
    // A decimal comma becomes a point before parsing, so "12,5" is read as 12.5. A text that still
    // is not a number is left NULL like an empty one, and the report goes on without it.
    const db::Dinheiro d = db::Dinheiro::deTexto(QString(v).replace(',', '.'), &ok);
    if (!ok)
        return {};
    // The branch diameters are whole-number columns.
    return inteiro ? QVariant(qint64(d.texto(0).toLongLong())) : QVariant(d.paraBanco());
}

// The closings' audit rows of a period.
QString doPeriodo(const db::Connection &req)
{
    // Leaves two placeholders open, which periodo fills in this order. The upper bound is
    // exclusive, so a query may append only an ORDER BY or further conditions after it.
    return tabContas(req, "auditoria") + " WHERE operacao = 450 AND data_operacao >= ? AND data_operacao < ?";
}
// The end is the start of the day after fim, which takes in the whole last day whatever the time
// of a row. A period of one day covers exactly its 24 hours.
db::Binds periodo(const QDate &inicio, const QDate &fim) { return {inicio.startOfDay(), fim.addDays(1).startOfDay()}; }

} // namespace

int ContaDadosTecnicos(db::Connection &req, const QDate &inicio, const QDate &fim)
{
    // Counts connections, not changes, as PreparaDadosTecnicos does with its set.
    return req.scalar("SELECT COUNT(DISTINCT Cod_ligacao) FROM " + doPeriodo(req), periodo(inicio, fim)).toInt();
}

int PreparaDadosTecnicos(db::Connection &req, const QDate &inicio, const QDate &fim)
{
    db::Transaction t(req);
    req.exec("DELETE FROM TEMPORARIOREQ2");
    req.exec("DELETE FROM TEMPORARIOREQ3");
    QHash<QString, const CampoDT *> campos;
    for (const CampoDT &c : kCamposDT)
        campos.insert(QString(c.campo).toLower(), &c);
    QHash<qint64, QString> materiais; // "tipo#codigo"
    const QString matTab = tabContas(req, "MATERIALREDERAMAL");
    auto material = [&](int tipo, const QString &codigo) -> QString {
        bool ok = false;
        const qint64 cod = codigo.trimmed().toLongLong(&ok);
        if (!ok)
            return QString(""); // an empty text, not a missing one
        // Type and code share one key: type 4 with code 12 gives 4000000012. Keys stay distinct as
        // long as codes are below 1000000000.
        const qint64 chave = qint64(tipo) * 1000000000LL + cod;
        // A code that is not found is cached as well, so each pair of type and code is queried
        // once per run.
        if (!materiais.contains(chave))
            materiais.insert(chave, QString("") + req.scalar("SELECT descricao FROM " + matTab +
                                                                 " WHERE tipo = ? AND codigo = ?",
                                                             {tipo, cod})
                                                      .toString()
                                                      .trimmed());
        return materiais.value(chave);
    };
    QSet<qint64> ligacoes;
    // Read in the order written, so a field changed twice ends on its later value.
    const db::Rows linhas =
        req.query("SELECT Cod_ligacao, altcad_campomodif, altcad_antigo, altcad_novo FROM " + doPeriodo(req) +
                      " ORDER BY data_operacao NULLS FIRST",
                  periodo(inicio, fim));
    for (const db::Row &a : linhas) {
        const qint64 lig = a.integer("Cod_ligacao");
        // The row pair is created before the field is looked up. A connection whose changes all
        // concern fields outside kCamposDT is therefore still listed and counted, with only its
        // key columns filled.
        if (!ligacoes.contains(lig)) {
            ligacoes.insert(lig);
            for (const char *tab : {"TEMPORARIOREQ2", "TEMPORARIOREQ3"})
                req.exec(QString("INSERT INTO %1 (Indice, valor06) VALUES (?, ?)").arg(tab), {zeros(lig, 10), lig});
        }
        const CampoDT *c = campos.value(a.text("altcad_campomodif").trimmed().toLower());
        if (!c)
            continue;
        const QString novo = a.text("altcad_novo"), antigo = a.text("altcad_antigo");
        QVariant valorNovo = novo, valorAntigo = antigo;
        switch (c->conversao) {
        case ConversaoDT::Igual:
        case ConversaoDT::Dinheiro:
            // The prefix test is case-sensitive, so a numeric column has to be entered in
            // kCamposDT as "valor" in lower case to be converted. Only valor12 and valor14 receive
            // whole numbers.
            if (QString(c->coluna).startsWith("valor")) {
                const bool inteiro = QString(c->coluna) == "valor12" || QString(c->coluna) == "valor14";
                valorNovo = numeroDT(novo, inteiro);
                valorAntigo = numeroDT(antigo, inteiro);
            }
            break;
        case ConversaoDT::Material: valorAntigo = material(c->tipoMaterial, antigo); break;
        case ConversaoDT::Lado: valorAntigo = ladoDT(c->lados, antigo); break;
        }
        // Indice is the connection number padded to ten digits, exactly as inserted above; a
        // different width would make both updates miss their row.
        const QString onde = QString(" SET %1 = ? WHERE Indice = ?").arg(c->coluna);
        req.exec("UPDATE TEMPORARIOREQ2" + onde, {valorNovo, zeros(lig, 10)});
        req.exec("UPDATE TEMPORARIOREQ3" + onde, {valorAntigo, zeros(lig, 10)});
    }
    t.commit();
    return int(ligacoes.size());
}

} // namespace rq::supervisao
