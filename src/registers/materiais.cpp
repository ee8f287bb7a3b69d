/*
 * Keeps the material and network-location descriptions of MATERIALREDERAMAL, each row having a
 * kind and a code. A caller names a description by its text; codigoMaterial turns the text into
 * the row's code, and the updates and deletes then go by that code. A rename or delete opens a
 * transaction, locks the table, looks the code up and commits only when nothing refuses it. An
 * insert leaves the locking and the new code to Busca_CodMaterialRamal. Code 0 is filtered out of
 * the reads of this table here.
 */
#include "registers/materiais.h"

#include "common/consultas_os.h"
#include "common/regras.h"
#include "platform/db/trava.h"

namespace rq::registers::materiais {

namespace {

// Trailing blanks are dropped on both sides, leading ones still count. The text has one
// placeholder, so the description must be bound at that position.
QString mesmaDescricao(const db::Connection &c)
{
    return c.dialect().ciEquals("RTRIM(descricao)", "RTRIM(?)");
}

// The code of the kind's row with that description.
std::optional<qint64> codigoMaterial(db::Connection &c, int tipo, const QString &descricao)
{
    // If two rows of the kind share a description, the lowest code answers, so renames and deletes
    // act on that row.
    const db::Rows r = c.query("SELECT codigo FROM " + TabelaContas(c, "materialrederamal") +
                                   " WHERE codigo <> 0 AND tipo = ? AND " + mesmaDescricao(c) + " ORDER BY codigo LIMIT 1",
                               {tipo, descricao});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().integer("codigo");
}

// Held as an insert holds it (Busca_CodMaterialRamal) before a rename or a
// delete decides from the descriptions: a description another workstation
// adds or renames meanwhile is seen, not stored twice.
void seguraMateriais(db::Connection &c) { db::lockTable(c, TabelaContas(c, "materialrederamal")); }

} // namespace

const QVector<Tipo> &tipos()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // `coluna` is spliced into SQL by exclui, so it must remain a real column name.
    static const QVector<Tipo> t = {
        {0, QString::fromUtf8("Material do ramal de água"), "CmbCod_RamalMat_agua", "Cod_RamalMat_Agua"},
        {1, QString::fromUtf8("Material da rede de água"), "CmbCod_RedeMat_agua", "Cod_RedeMat_Agua"},
        {2, "Material do ramal de esgoto", "CmbCod_RamalMat_esgo", "Cod_RamalMat_Esgo"},
        {3, "Material do rede de esgoto", "CmbCod_RedeMat_esgo", "Cod_RedeMat_Esgo"},
        {4, QString::fromUtf8("Ref da localização da rede de água"), "CmbLoc_Rede_Agua", "Loc_Rede_Agua"},
        {5, QString::fromUtf8("Ref da localização da rede de esgoto"), "CmbLoc_Rede_Esgo", "Loc_Rede_Esgo"},
    };
    return t;
}

std::optional<Tipo> tipo(int vTipo)
{
    for (const Tipo &t : tipos())
        if (t.tipo == vTipo)
            return t;
    return std::nullopt;
}

// Trimming comes before the cut, so leading blanks do not use up the 20 places: "  pvc 50 mm "
// becomes "PVC 50 MM".
QString descricaoGravada(const QString &texto) { return texto.trimmed().left(20).toUpper(); }

QStringList descricoes(db::Connection &c, int tipo)
{
    QStringList out;
    for (const db::Row &r : c.query("SELECT descricao FROM " + TabelaContas(c, "materialrederamal") +
                                    " WHERE codigo <> 0 AND tipo = ? ORDER BY codigo",
                                    {tipo}))
        out << r.text("descricao");
    return out;
}

Resultado insere(db::Connection &c, int tipo, const QString &descricao)
{
    const QString d = descricaoGravada(descricao);
    // This check only tells the caller that the description exists; it runs without the lock.
    if (codigoMaterial(c, tipo, d))
        return Resultado::Existente;
    // Finds the row a workstation added meanwhile instead of adding it twice.
    Busca_CodMaterialRamal(tipo, d, "0", &c);
    return Resultado::Feito;
}

Resultado altera(db::Connection &c, int tipo, const QString &atual, const QString &nova)
{
    const QString d = descricaoGravada(nova);
    db::Transaction t(c);
    seguraMateriais(c);
    // `atual` is searched as given, not passed through descricaoGravada, since it is expected to
    // be a stored text.
    const auto codigo = codigoMaterial(c, tipo, atual);
    if (!codigo)
        return Resultado::NaoCadastrada;
    // Finding the row itself is no clash, so a rename that alters only the case passes: code 7
    // found for both texts goes on, code 9 for the new one is refused.
    if (const auto outro = codigoMaterial(c, tipo, d); outro && *outro != *codigo)
        return Resultado::Existente;
    // The code alone picks the row because the kinds share one code space.
    c.exec("UPDATE " + TabelaContas(c, "materialrederamal") + " SET descricao = ? WHERE codigo = ?", {d, *codigo});
    t.commit();
    return Resultado::Feito;
}

Resultado exclui(db::Connection &c, int tipo, const QString &descricao)
{
    // Qualified because the parameter `tipo` hides the function. An unknown kind leaves here,
    // before any lock, as there would be no column to search for uses.
    const auto t = materiais::tipo(tipo);
    if (!t)
        return Resultado::NaoCadastrada;
    db::Transaction tr(c);
    seguraMateriais(c);
    const auto codigo = codigoMaterial(c, tipo, descricao);
    if (!codigo)
        return Resultado::NaoCadastrada;
    // The column comes from the fixed list of kinds.
    if (!c.query("SELECT 1 FROM " + TabelaContas(c, "DadosAdicionaisUsuario02") + " WHERE " + t->coluna +
                     " = ? LIMIT 1",
                 {*codigo})
             .isEmpty())
        return Resultado::EmUso;
    // Reached only when no row holds the code in the kind's column.
    c.exec("DELETE FROM " + TabelaContas(c, "materialrederamal") + " WHERE codigo = ?", {*codigo});
    tr.commit();
    return Resultado::Feito;
}

QVector<Material> todos(db::Connection &c)
{
    QVector<Material> out;
    // Rows without a kind come first, ahead of kind 0.
    for (const db::Row &r : c.query("SELECT codigo, tipo, descricao FROM " + TabelaContas(c, "materialrederamal") +
                                    " WHERE codigo <> 0 ORDER BY tipo NULLS FIRST, codigo"))
        out.push_back({int(r.integer("tipo")), r.integer("codigo"), r.text("descricao")});
    return out;
}

} // namespace rq::registers::materiais
