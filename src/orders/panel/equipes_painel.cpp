// The collector tab of the panel: the teams out with a batch and the state
// of each of their work orders.

#include "orders/panel/equipes_painel.h"
#include "orders/panel/frmtelamonitoramento.h"

#include "common/consultas_os.h"
#include "common/ampulheta.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/panel/estado_linha.h"
#include "search/padrao.h"

#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

namespace rq::painel {

QString EquipeColetor::texto() const { return descricao + " - " + zeros(codigo, 3); }

// Works in two reads: the teams with an open batch, then the orders of all of them, matched by
// team code in memory. A team whose orders are all filtered out stays in the list with no orders.
QList<EquipeColetor> Carrega_EquipesOS(db::Connection &c, const QString &municipios)
{
    QList<EquipeColetor> equipes;
    for (const db::Row &r : c.query("SELECT DISTINCT e.descricao, k.num_coletor FROM " + tabReq(c, "OS_COLETOR") +
                                    " k JOIN " + tabReq(c, "equipe") +
                                    " e ON k.num_coletor = e.cod_equipe WHERE k.situacao = 0 "
                                    "ORDER BY k.num_coletor NULLS FIRST, e.descricao")) {
        // Comparing with the last team alone is enough because the query sorts by code. Of two
        // descriptions under one code, the first in the sort order is kept.
        const int codigo = int(r.integer("num_coletor"));
        // A team registered twice under one code is listed once.
        if (!equipes.isEmpty() && equipes.back().codigo == codigo)
            continue;
        equipes << EquipeColetor{codigo, r.text("descricao").trimmed(), {}};
    }
    if (equipes.isEmpty())
        return equipes;
    // One read for every team, in place of one per team. A batch row names
    // its order by number: of a number issued twice, the order it tagged.
    db::Binds b;
    // The street and district expressions depend on the joins in e.juncoes, so the three go into
    // the query together. The alias ba in the municipality filter also comes from those joins.
    const EnderecoServicoSQL e = EnderecoServico(c);
    QString sql = "SELECT k.num_coletor, o.num_os, o.ano_os, o.dv_os, " + e.rua + " AS nome_logradouro, "
                  "r.end_num_servico, " + e.bairro + " AS nome_bairro, o.natureza, i.situacao FROM " +
                  tabReq(c, "OS_COLETOR") + " k JOIN " +
                  tabReq(c, "OS_COLETOR_OS") +
                  " i ON k.numarq = i.numarq AND k.dataprocarq = i.dataprocarq JOIN " + tabReq(c, "OS") +
                  " o ON i.num_os = o.num_os AND i.ano_os = o.ano_os AND " +
                  coletor::OrdemDoLoteDoNumero(tabReq(c, "OS"), "o", "i.numarq", "i.dataprocarq") + " JOIN " +
                  tabReq(c, "REQUERIMENTO") +
                  " r ON r.num_requerimento = o.num_requerimento AND r.data_ref_requerimento = "
                  "o.data_ref_requerimento" + e.juncoes + " WHERE k.situacao = 0 AND i.situacao IN (0, 1, 3, 4)";
    // Blank text means no restriction. ListaIn receives b, so the same binds must accompany the
    // query, and the condition has to be added before the ORDER BY.
    if (!municipios.trimmed().isEmpty())
        sql += " AND ba.cod_localidade IN (SELECT cod_localidade FROM " + tabContas(c, "Localidade") +
               " WHERE cod_municipio" + search::ListaIn(search::CodigosMunicipio(municipios), b) + ")";
    // Year goes before number: order 900 of 2023 comes ahead of order 100 of 2024.
    sql += " ORDER BY k.num_coletor, o.ano_os, o.num_os";
    // Maps each team code to its index in the list. The indexes hold because no team is added or
    // removed after this point.
    QHash<int, int> posicao;
    for (int i = 0; i < equipes.size(); ++i)
        posicao.insert(equipes[i].codigo, i);
    for (const db::Row &r : c.query(sql, b)) {
        // The default is -1 because 0 is a real index. A code absent from the first read, such as
        // a batch opened between the two queries, is skipped.
        const int i = posicao.value(int(r.integer("num_coletor")), -1);
        if (i < 0)
            continue;
        OSEquipe o;
        o.numeroOS = TextoNumOS(r.integer("num_os"), r.integer("ano_os"), r.integer("dv_os"));
        o.endereco = r.text("nome_logradouro").trimmed() + ", " + r.text("end_num_servico").trimmed() + " - " +
                     r.text("nome_bairro").trimmed();
        o.natureza = r.text("natureza");
        o.situacao = int(r.integer("situacao"));
        equipes[i].ordens << o;
    }
    return equipes;
}

// Resets the grid to its headings and two rows: the hidden row 0 and a blank row 1, where
// Carrega_EquipesOS writes the first order. Spans are removed separately because clear() only
// empties the cells.
void FrmTelaMonitoramento::MontaGrid_Equipe()
{
    GridEquipeOS->clearSpans();
    GridEquipeOS->clear();
    GridEquipeOS->setColumnCount(7);
    GridEquipeOS->setRowCount(2);
    const QStringList cab{"Equipe", "", "", "O.S", u("Endereço"), u("Serviço"), ""};
    GridEquipeOS->setHorizontalHeaderLabels(cab);
    // Widths are scaled by 96/1440 to pixels, so 2955 becomes 197 and 345 becomes 23. A width of 0
    // hides the column, as with the last one, which still carries the state text.
    const int larguras[] = {2955, 345, 345, 1260, 3540, 3225, 0};
    for (int c = 0; c < 7; ++c) {
        GridEquipeOS->setColumnWidth(c, larguras[c] * 96 / 1440);
        GridEquipeOS->setColumnHidden(c, larguras[c] == 0);
        GridEquipeOS->setItem(0, c, new QTableWidgetItem(cab[c]));
    }
    // Row 0 repeats the heading the view draws above the rows.
    GridEquipeOS->setRowHidden(0, true);
    GridEquipeOS->verticalHeader()->hide();
    GridEquipeOS->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Rebuilds the grid first, so when the read fails under Protecao the tab shows just its headings,
// not the previous teams.
void FrmTelaMonitoramento::Carrega_EquipesOS()
{
    MontaGrid_Equipe();
    const Ampulheta ampulheta;
    QList<EquipeColetor> equipes;
    Protecao p;
    if (!p([&] {
            // The qualifier is needed: inside this method the plain name finds the member
            // function, not the free one.
            equipes = painel::Carrega_EquipesOS(*estado().Conexao_Requerimento,
                                                estado().RestringeMunicipio ? estado().MunicipiosOperador : QString());
        }))
        return;
    QFont negrito, pequena;
    negrito.setBold(true);
    pequena.setPointSize(7);
    // The last row of the grid is kept as the blank one to be written next; each order fills it
    // and then calls this to append another.
    auto novaLinha = [&] { GridEquipeOS->setRowCount(GridEquipeOS->rowCount() + 1); };
    for (int k = 0; k < equipes.size(); ++k) {
        const EquipeColetor &e = equipes[k];
        bool primeira = true;
        for (const OSEquipe &o : e.ordens) {
            // With two orders in the first team, rows 1 and 2 are filled and row 3 is left blank.
            // The extra row added after the team makes the next one start at row 4, with row 3 as
            // separator.
            const int r = GridEquipeOS->rowCount() - 1;
            auto poe = [&](int c, const QString &texto, Qt::Alignment alinhamento, const QFont *fonte = nullptr) {
                auto *i = new QTableWidgetItem(texto);
                i->setTextAlignment(alinhamento | Qt::AlignVCenter);
                if (fonte)
                    i->setFont(*fonte);
                GridEquipeOS->setItem(r, c, i);
            };
            // The team text is repeated on each of its rows so that the merge below can find the
            // run. Only the first is bold, since a merged cell shows its top item.
            poe(0, e.texto(), Qt::AlignLeft, primeira ? &negrito : nullptr);
            primeira = false;
            // States 0, 3 and 4 take images 4, 2 and 1. State 1 gets no icon and is written as X
            // in the hidden column.
            const int imagem = o.situacao == 0 ? 4 : o.situacao == 3 ? 2 : o.situacao == 4 ? 1 : -1;
            auto *icone = new QTableWidgetItem(imagem < 0 ? QIcon() : ImageList.value(imagem), QString());
            GridEquipeOS->setItem(r, 1, icone);
            GridEquipeOS->setItem(r, 2, new QTableWidgetItem(ImageList.value(3), QString()));
            poe(3, o.numeroOS, Qt::AlignHCenter);
            poe(4, o.endereco, Qt::AlignLeft, &pequena);
            poe(5, o.natureza + "  ", Qt::AlignLeft, &pequena);
            poe(6, o.situacao == 1 ? QString("X") : QString::number(o.situacao), Qt::AlignLeft);
            novaLinha();
        }
        if (k + 1 < equipes.size())
            novaLinha();
    }
    // Equal neighbouring team cells show as one.
    int inicio = 1;
    // Runs one step past the last row so that a run reaching the end is closed too. With the same
    // team on rows 1 and 2 and a blank row 3, r = 3 finds no item, sets a span of two rows from
    // row 1 and moves inicio to 3. The blank row has no text, so it never starts a run.
    for (int r = 2; r <= GridEquipeOS->rowCount(); ++r) {
        const QTableWidgetItem *i = GridEquipeOS->item(inicio, 0);
        const QString t = i ? i->text() : QString();
        const QTableWidgetItem *j = r < GridEquipeOS->rowCount() ? GridEquipeOS->item(r, 0) : nullptr;
        if (j && !t.isEmpty() && j->text() == t)
            continue;
        // A run of one row needs no span.
        if (r - inicio > 1)
            GridEquipeOS->setSpan(inicio, 0, r - inicio, 1);
        inicio = r;
    }
}

} // namespace rq::painel
