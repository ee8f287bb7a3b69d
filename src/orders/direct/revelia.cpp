/*
 * Does the database reading and writing for work orders issued without a request, and picks the
 * form they print on. RefMesAtual works on the row that LeControleRevelia has read, while the
 * other routines take plain values and hold no state between calls. Busca_DadosAdicionais is the
 * only one that writes: it stamps the customer's row first, then fills the print table.
 */
#include "orders/direct/revelia.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "orders/gravacao_os.h"
#include "orders/issue/tabela_impressao_os.h"

namespace rq::revelia {

ControleRevelia LeControleRevelia(db::Connection &contas)
{
    ControleRevelia c;
    const db::Rows r = contas.query("SELECT * FROM " + tabContas(contas, "Controle") + " WHERE cod_controle = 1");
    // Without the control row the struct keeps its defaults and existe stays false, which is how
    // the caller tells the two cases apart.
    if (r.isEmpty())
        return c;
    const db::Row &l = r.front();
    c.existe = true;
    c.osFormGrande = l.text("os_form_grande");
    c.tipoRotaLeit = l.text("Tipo_Rota_Leit");
    c.nivelIntegSist = l.text("nivel_integ_sist").trimmed().toInt();
    c.dataUltFech = l.text("Data_ult_fech_Requerimento").trimmed();
    return c;
}

QString RefMesAtual(const ControleRevelia &c)
{
    return c.dataUltFech.isEmpty() ? QString() : MesSeguinte(c.dataUltFech, 35);
}

QStringList TiposRevelia(db::Connection &req)
{
    QStringList out;
    for (const db::Row &r : req.query("SELECT Descricao FROM " + tabReq(req, "Tipo_Requerimento") +
                                      " WHERE tipo = 3 AND situacao = 'A'"))
        out << r.text("Descricao").trimmed();
    return out;
}

void Busca_DadosAdicionais(db::Connection &c, const QString &tabela, qint32 &indice, const QString &tiposOS,
                           qint32 numRequerimento, const QString &dataRef, qint32 codLigacao)
{
    bool lista13 = false;
    // Codes are two characters wide, so the step is 2: "0113" holds "13", but "0130" splits into
    // "01" and "30" and does not match.
    for (int i = 0; i + 1 < tiposOS.size(); i += 2)
        lista13 = lista13 || tiposOS.mid(i, 2) == "13";
    if (!lista13 || numRequerimento <= 0)
        return;
    const QString dados = tabContas(c, "DadosAdicionaisUsuario");
    // Code 0 (a connection not yet registered) is no key: its rows repeat.
    if (codLigacao > 0)
        CarimbaDadosAdicionaisOS(c, codLigacao, numRequerimento, dataRef);
    else if (c.scalar("SELECT COUNT(*) FROM " + dados + " WHERE cod_ligacao = ?", {codLigacao}).toInt() == 0)
        c.exec("INSERT INTO " + dados + " (cod_ligacao, num_requerimento, data_ref_requerimento) VALUES (?, ?, ?)",
               {codLigacao, numRequerimento, dataRef});
    else
        c.exec("UPDATE " + dados + " SET num_requerimento = ?, data_ref_requerimento = ? WHERE cod_ligacao = ?",
               {numRequerimento, dataRef, codLigacao});
    // The row counter goes in through vIndice and comes back out after the call, so the caller's
    // next rows continue the numbering.
    TabelaImpressaoOS t;
    t.nome = tabela;
    t.vIndice = indice;
    Grava_DadosAdicionaisTemp(c, t, 1, numRequerimento, codLigacao);
    indice = t.vIndice;
}

} // namespace rq::revelia

namespace rq::revelia {

QString ModeloOSRevelia(const QString &osFormGrande, bool mapa, bool tipo23)
{
    const QString f = osFormGrande.trimmed();
    // "3" counts as large for the map and stub forms too; its own form is reached only when
    // neither of those applies.
    const bool grande = f == "S" || f == "3";
    if (mapa)
        return grande ? "\\osfolhagrande_geo.rpt" : "\\osfolhapequena_geo.rpt";
    if (tipo23)
        return grande ? "\\osfolhagrande_2.rpt" : "\\osfolhapequena_2.rpt";
    if (f == "3")
        return "\\osfolhagrande_3.rpt";
    return grande ? "\\osfolhagrande.rpt" : "\\osfolhapequena.rpt";
}

QString CodigoClienteOS(db::Connection &req, qint32 numRequerimento, const QString &dataRef, qint32 codLigacao)
{
    if (req.scalar("SELECT 1 FROM " + tabReq(req, "pedido_ligacao") +
                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                   {numRequerimento, dataRef})
            .isValid() ||
        codLigacao <= 0)
        return "-";
    const db::Rows u = req.query("SELECT dv_ligacao FROM " + tabContas(req, "usuario") + " WHERE cod_ligacao = ?",
                                 {codLigacao});
    if (u.isEmpty())
        return "-";
    // Code 123 with check digit 4 gives "00123-4".
    return zeros(codLigacao, 5) + "-" + u.front().text("dv_ligacao").trimmed();
}

} // namespace rq::revelia
