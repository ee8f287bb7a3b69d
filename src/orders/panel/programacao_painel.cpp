// The scheduling grid of the panel (tab 1).

#include "orders/panel/programacao_painel.h"
#include "orders/panel/frmtelamonitoramento.h"

#include "common/consultas_os.h"
#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "search/padrao.h"

#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <map>
#include <optional>

namespace rq::painel {

// Reads the active schedules with their order, request and address, sorted for the grid, and turns
// each row into a LinhaProg. Team names are fetched separately, once per team code. An empty
// municipios means no restriction.
CargaProg Carrega_ProgOS(db::Connection &c, const QString &municipios)
{
    db::Binds b;
    const EnderecoServicoSQL e = EnderecoServico(c);
    // OrdemDonaDoNumero ties a schedule to one order when a number was issued twice, so it does
    // not appear double. The NOT EXISTS leaves out requests whose team has an OS_COLETOR row with
    // situacao 0.
    QString sql = "SELECT a.data_execucao, a.cod_equipe, o.num_os, o.ano_os, o.dv_os, o.natureza, " + e.rua +
                  " AS nome_logradouro, r.end_num_servico, " + e.bairro + " AS nome_bairro, r.data_requerimento FROM " +
                  tabReq(c, "OS_AGENDAMENTO") + " a JOIN " + tabReq(c, "OS") +
                  " o ON a.num_os = o.num_os AND a.ano_os = o.ano_os AND " +
                  coletor::OrdemDonaDoNumero(tabReq(c, "OS"), "o") + " JOIN " + tabReq(c, "REQUERIMENTO") +
                  " r ON r.num_requerimento = o.num_requerimento AND r.data_ref_requerimento = "
                  "o.data_ref_requerimento" + e.juncoes + " WHERE a.situacao = 'A' AND NOT EXISTS (SELECT 1 FROM " +
                  tabReq(c, "OS_COLETOR") + " k WHERE k.situacao = 0 AND k.num_coletor = r.cod_equipe)";
    if (!municipios.trimmed().isEmpty())
        sql += " AND ba.cod_localidade IN (SELECT cod_localidade FROM " + tabContas(c, "Localidade") +
               " WHERE cod_municipio" + search::ListaIn(search::CodigosMunicipio(municipios), b) + ")";
    // Day and team must come first: the blank rows between teams, the merged cells and grupoProg
    // all work on neighbouring rows.
    sql += " ORDER BY a.data_execucao, a.cod_equipe, o.tipo_requerimento, o.ano_os, o.num_os";
    CargaProg carga;
    QHash<int, QString> equipes;
    for (const db::Row &r : c.query(sql, b)) {
        const int equipe = int(r.integer("cod_equipe"));
        if (!equipes.contains(equipe)) {
            const db::Rows e = c.query("SELECT DISTINCT descricao FROM " + tabReq(c, "equipe") +
                                           " WHERE cod_equipe = ? ORDER BY descricao LIMIT 1",
                                       {equipe});
            // A team code without a name ends the load at once. The lines read so far go back with
            // the flag, and the window shows them before its message.
            if (e.isEmpty()) {
                carga.equipeFaltando = true;
                return carga;
            }
            equipes.insert(equipe, zeros(equipe, 3) + " - " + e.front().text("descricao"));
        }
        LinhaProg l;
        l.dia = r.dateTime("data_execucao").date();
        l.equipe = equipe;
        l.textoEquipe = equipes.value(equipe);
        l.numeroOS = TextoNumOS(r.integer("num_os"), r.integer("ano_os"), r.integer("dv_os"));
        l.natureza = r.text("natureza");
        l.endereco = r.text("nome_logradouro").trimmed() + ", " + r.text("end_num_servico") + " - " +
                     r.text("nome_bairro").trimmed();
        l.dataRequerimento = r.dateTime("data_requerimento");
        carga.linhas << l;
    }
    return carga;
}

// Cancels the active schedules of the given orders in one transaction and answers with one entry
// for each order passed, in the same order, repeated ones included. cancelaProg relies on that to
// match results to grid rows by index.
QList<OSDesprogramada> CancelaProgramacao(db::Connection &c, const QList<OSAgendar> &ordens)
{
    const auto chave = [](const OSAgendar &o) { return std::pair(o.ano, o.num); };
    std::vector<std::pair<qint16, qint32>> chaves;
    for (const OSAgendar &o : ordens)
        chaves.push_back(chave(o));
    // Sorted by year and number and stripped of repeats, so that each run takes its locks in one
    // common order: 2024/5, 2023/9, 2024/5 becomes 2023/9, 2024/5. A repeat would also find its
    // schedule already cancelled and report false.
    std::sort(chaves.begin(), chaves.end());
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    db::Transaction t(c);
    // The orders by key before any schedule is written, as every writer of
    // a schedule holds its order first: two cancellings, or a closing, never
    // wait for each other in a circle, and each active schedule is found
    // under its order's lock.
    std::vector<db::Read> travas;
    // travas is built in the order of chaves, so lidas[i] below belongs to chaves[i]. The keys
    // hold the year first, while the binds and OSAgendar take the number first.
    for (const auto &[ano, num] : chaves)
        travas.push_back({"SELECT num_requerimento, data_ref_requerimento FROM " + tabReq(c, "OS") +
                              " WHERE num_os = ? AND ano_os = ?" + c.dialect().forUpdate(),
                          {num, ano}});
    const std::vector<db::Rows> lidas = c.reads(travas);
    std::map<std::pair<qint16, qint32>, OSDesprogramada> feitas;
    for (size_t i = 0; i < chaves.size(); ++i) {
        const auto [ano, num] = chaves[i];
        OSDesprogramada d{{num, ano}, {}, false};
        // None left active: closed or cancelled on another workstation.
        d.cancelada = c.exec("UPDATE " + tabReq(c, "OS_AGENDAMENTO") +
                                 " SET situacao = 'C' WHERE num_os = ? AND ano_os = ? AND situacao = 'A'",
                             {num, ano}) > 0;
        if (!lidas[i].isEmpty()) {
            const db::Row &os = lidas[i].front();
            const QString ref = os.text("data_ref_requerimento").trimmed();
            // Number 123 with "202405" becomes "000123.052024-x", the layout
            // ChaveRequerimento::deColuna cuts by position; what follows the year is not read
            // there.
            d.requerimento = zeros(os.integer("num_requerimento"), 6) + "." + ref.right(2) + ref.left(4) + "-x";
        }
        feitas[chaves[i]] = d;
    }
    t.commit();
    QList<OSDesprogramada> out;
    for (const OSAgendar &o : ordens)
        out << feitas.at(chave(o));
    return out;
}

namespace {

const QColor kFundoProg(192, 255, 255);

// Cuts by position, as the grid has no separate key: "000123/2024-5" gives number 123 and year
// 2024, and an unreadable text gives zeros.
OSAgendar osDaProg(const QString &texto) { return {texto.left(6).toInt(), qint16(texto.mid(7, 4).toInt())}; }

} // namespace

QString FrmTelaMonitoramento::celulaProg(int linha, int coluna) const
{
    const QTableWidgetItem *i = GridProg->item(linha, coluna);
    return i ? i->text() : QString();
}

// Rebuilds the grid down to the hidden heading row and the filter row. With vLimpa false the
// filter texts are carried over; with true they start empty. No data row exists until
// Carrega_ProgOS adds them.
void FrmTelaMonitoramento::MontaGridProg(bool &vLimpa)
{
    QStringList filtros;
    // Read before clear() below deletes the cell items.
    for (int c = 0; c < 10 && !vLimpa && GridProg->rowCount() > 1; ++c)
        filtros << celulaProg(1, c);
    GridProg->clearSpans();
    GridProg->clear();
    GridProg->setColumnCount(10);
    GridProg->setRowCount(2);
    const QStringList cab{"Data", "Equipe", "", "", "", "", "O.S", u("Serviço"), u("Endereço"), u("Data solicitação")};
    GridProg->setHorizontalHeaderLabels(cab);
    const int larguras[] = {1185, 2370, 345, 345, 345, 345, 1050, 2910, 3540, 1500};
    for (int c = 0; c < 10; ++c) {
        // Whole-number scaling that multiplies first: 1185 becomes 79, whereas 96 / 1440 worked
        // out on its own would be 0.
        GridProg->setColumnWidth(c, larguras[c] * 96 / 1440);
        auto *h = new QTableWidgetItem(cab[c]);
        h->setTextAlignment(Qt::AlignCenter);
        GridProg->setItem(0, c, h);
        GridProg->setItem(1, c, new QTableWidgetItem(filtros.value(c)));
    }
    // Row 0 repeats the heading the view draws above the rows.
    GridProg->setRowHidden(0, true);
    GridProg->verticalHeader()->hide();
    GridProg->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Appends the schedules below what the grid already shows, so MontaGridProg has to run first, as
// both callers here do; otherwise the old rows would stay.
void FrmTelaMonitoramento::Carrega_ProgOS()
{
    std::optional<Ampulheta> ampulheta(std::in_place);
    CargaProg carga;
    Protecao p;
    if (!p([&] {
            carga = painel::Carrega_ProgOS(*estado().Conexao_Requerimento,
                                           estado().RestringeMunicipio ? estado().MunicipiosOperador : QString());
        }))
        return;
    if (!carga.linhas.isEmpty() || carga.equipeFaltando) {
        auto novaLinha = [&] { GridProg->setRowCount(GridProg->rowCount() + 1); };
        // Each line fills the last row and then adds a blank one, so a first blank is needed here.
        // Two orders of team 7 and one of team 9 take rows 2, 3 and 5, with 4 blank between the
        // teams and 6 blank at the end.
        if (GridProg->rowCount() > 1)
            novaLinha();
        int equipeAnterior = 0;
        QFont negrito, pequena;
        negrito.setBold(true);
        pequena.setPointSize(7);
        QFont pequenaNegrito = pequena;
        pequenaNegrito.setBold(true);
        for (const LinhaProg &l : carga.linhas) {
            // 0 means no line was placed yet. A new day of the same team gets no blank row, so
            // grupoProg has to compare the date as well.
            if (equipeAnterior > 0 && l.equipe != equipeAnterior)
                novaLinha();
            equipeAnterior = l.equipe;
            const int r = GridProg->rowCount() - 1;
            auto poe = [&](int c, const QString &texto, const QFont &fonte, Qt::Alignment alinhamento) {
                auto *i = new QTableWidgetItem(texto);
                i->setFont(fonte);
                i->setTextAlignment(alinhamento | Qt::AlignVCenter);
                i->setBackground(kFundoProg);
                GridProg->setItem(r, c, i);
            };
            poe(0, l.dia.toString("dd/MM/yyyy"), negrito, Qt::AlignHCenter);
            poe(1, l.textoEquipe, pequena, Qt::AlignLeft);
            const int icones[] = {6, 8, 10, 7};
            for (int k = 0; k < 4; ++k) {
                auto *i = new QTableWidgetItem(ImageList.value(icones[k]), QString());
                GridProg->setItem(r, 2 + k, i);
            }
            poe(6, l.numeroOS, pequena, Qt::AlignHCenter);
            poe(7, l.natureza, pequenaNegrito, Qt::AlignLeft);
            poe(8, l.endereco, pequena, Qt::AlignLeft);
            poe(9, l.dataRequerimento.toString("dd/MM/yyyy hh:mm:ss"), pequena, Qt::AlignHCenter);
            novaLinha();
        }
    }
    mesclaProg();
    if (carga.equipeFaltando) {
        ampulheta.reset();
        caixa::MsgBox(u("Equipe não encontrada, entre em contato com o suporte técnico"), caixa::Informacao,
                      "Controle de dados");
    }
}

// Spans change only the drawing: the covered cells keep their items, so celulaProg still reads day
// and team in each row.
void FrmTelaMonitoramento::mesclaProg()
{
    GridProg->clearSpans();
    // Equal neighbouring cells of the day, team and service columns show as one.
    for (int c : {0, 1, 7}) {
        int inicio = 2;
        // r runs one past the last row so that a run reaching the end is closed too. Equal texts
        // in rows 2 to 4 and a blank row 5 give a span of 3 from row 2 when r is 5.
        for (int r = 3; r <= GridProg->rowCount(); ++r) {
            const QString t = celulaProg(inicio, c);
            // The row test comes first and spares a read beyond the grid. An empty text does not
            // start a run, so blank rows stay unmerged.
            if (r < GridProg->rowCount() && !t.isEmpty() && celulaProg(r, c) == t)
                continue;
            if (r - inicio > 1)
                GridProg->setSpan(inicio, c, r - inicio, 1);
            inicio = r;
        }
    }
}

// Tab 1 is rebuilt with empty filters on each visit, and tab 2 reloads the teams and disables the
// two collector buttons. Tab 0 enables them again without a reload; tab 1 leaves them as they
// were.
void FrmTelaMonitoramento::Tabela_Click(int aba)
{
    if (aba == 1) {
        bool limpa = true;
        MontaGridProg(limpa);
        Carrega_ProgOS();
    } else if (aba == 2) {
        Carrega_EquipesOS();
        CmdGeraArquivoColetor->setEnabled(false);
        CmdEnviaOSOnline->setEnabled(false);
    } else if (aba == 0) {
        CmdGeraArquivoColetor->setEnabled(true);
        CmdEnviaOSOnline->setEnabled(true);
    }
}

// Collects the rows from r down that share its day and team, ending at the first blank order
// number or different text, or after row 999. The callers pass a row with an order, so r itself is
// in the list.
QList<int> FrmTelaMonitoramento::grupoProg(int r) const
{
    QList<int> l;
    const QString dia = celulaProg(r, 0), equipe = celulaProg(r, 1);
    for (int i = r; i < GridProg->rowCount() && i <= 999; ++i) {
        if (celulaProg(i, 6).trimmed().isEmpty() || celulaProg(i, 0) != dia || celulaProg(i, 1) != equipe)
            break;
        l << i;
    }
    return l;
}

void FrmTelaMonitoramento::GridProg_Click(int r, int c)
{
    // A rule's refusal is shown as it stands and the click ends; a failure
    // is the translator's, whose Retry runs the click again.
    Protecao p;
    ProtegeRecusa(p, [&] {
        GridProg->setCurrentCell(r, c);
        if (cmbCombo->isVisible()) {
            GravaFiltroCombo();
            cmbCombo_LostFocus();
        }
        cmbCombo->hide();
        txtPesquisa_LostFocus();
        txtPesquisa->clear();
        // Columns 2 to 5 hold icons and take no filter; a click on them in row 1 falls through to
        // acaoProg, which ignores rows 0 and 1.
        if (r == 1 && (c < 2 || c > 5)) {
            GridProg->setCurrentCell(r, c);
            ExibeEditorFiltro(GridProg, cmbCombo, txtPesquisa);
            return;
        }
        acaoProg(r, c);
    }, caixa::Critico, "Controle de Dados");
}

// Dispatches a click by column: 2 opens the request, 3 prints, 4 opens the closing window, 5
// cancels the schedule. Clicks on text columns do nothing, and neither do those on blank rows,
// known by their empty order cell.
void FrmTelaMonitoramento::acaoProg(int r, int c)
{
    const QString o = celulaProg(r, 6);
    if (r < 2 || o.trimmed().isEmpty())
        return;
    const QString titulo = "Controle de dados";
    db::Connection &cr = *estado().Conexao_Requerimento;
    const OSAgendar os = osDaProg(o);
    const QString naoAchada = u("O.S não encontrada, entre em contato com o suporte técnico!");
    if (c == 2) {
        // The schedule names the order by number: of one issued twice, the
        // lowest request's.
        const coletor::OrdemDoNumero dono = coletor::ordemDoNumero(cr, os.num, os.ano);
        // The request itself is read as well because the window's key ends in dv_requerimento, as
        // in "000123.052024-4".
        const db::Rows achada = cr.query("SELECT num_requerimento, data_ref_requerimento, dv_requerimento FROM " +
                                             tabReq(cr, "REQUERIMENTO") +
                                             " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                         {dono.numRequerimento, dono.dataRefRequerimento});
        if (achada.isEmpty()) {
            caixa::MsgBox(naoAchada, caixa::Critico, u("Controle de impressão"));
            return;
        }
        const QString ref = achada.front().text("data_ref_requerimento").trimmed();
        executaAcaoValor("FrmRequerimentoConsulta", zeros(achada.front().integer("num_requerimento"), 6) + "." +
                                                        ref.right(2) + ref.left(4) + "-" +
                                                        achada.front().text("dv_requerimento").trimmed());
    } else if (c == 4) {
        if (caixa::MsgBox("Deseja baixar a O.S selecionada?", caixa::SimNao, titulo) != caixa::Yes)
            return;
        estado().vvBaixaChamadaExterna = true;
        // The focus moves only if the action succeeds, the window is open and it has a widget of
        // that object name; a renamed widget would drop this step without any message.
        if (executaAcaoValor("FrmOS_Baixa", NumeroBaixa(o)))
            if (QWidget *baixa = janelaAberta("FrmOS_Baixa"))
                if (QWidget *data = baixa->findChild<QWidget *>("MskData_OS_Executado"))
                    data->setFocus();
    } else if (c == 3) {
        imprimeProg(r, o);
    } else if (c == 5) {
        cancelaProg(r, o);
    }
}

// A No to the single order leads to a second question for the group of that day and team. One
// order goes to a window and a group to the printer, unless the destination is already a file.
void FrmTelaMonitoramento::imprimeProg(int r, const QString &o)
{
    const QString titulo = "Controle de dados";
    const QString mapa = "Controle de Dados (Pelvora)";
    QList<int> linhas{r};
    const bool uma = caixa::MsgBox("Deseja imprimir a O.S " + o + "?", caixa::SimNao, titulo) == caixa::Yes;
    if (!uma) {
        if (caixa::MsgBox("Deseja imprimir TODAS as O.S's para a equipe " + celulaProg(r, 1) + " do dia " +
                              celulaProg(r, 0) + u("?\r\rATENÇÃO!\rAs O.S's serão enviadas direto para a impressora."),
                          caixa::SimNao, titulo) != caixa::Yes)
            return;
        linhas = grupoProg(r);
    }
    if (cfg.vUsaMapa &&
        caixa::MsgBox(uma ? u("Deseja exibir localização geográfica na impressão a O.S ") + o + "?"
                          : u("Deseja exibir localização geográfica na impressão as O.S's para a equipe ") +
                                celulaProg(r, 1) + " do dia " + celulaProg(r, 0) + "?",
                      caixa::SimNao, mapa) == caixa::Yes)
        vImprimeLocalizacao = true;
    // A file destination set by the caller (PDF output) is kept.
    if (RptPrint.Destination() != rpt::Relatorio::Arquivo)
        RptPrint.setDestination(uma ? rpt::Relatorio::Janela : rpt::Relatorio::Impressora);
    std::optional<Ampulheta> ampulheta(std::in_place);
    db::Connection &cr = *estado().Conexao_Requerimento;
    bool imprimiu = false;
    for (int l : linhas) {
        const OSAgendar os = osDaProg(celulaProg(l, 6));
        // The schedule names the order by number: of one issued twice, the
        // lowest request's.
        const coletor::OrdemDoNumero dono = coletor::ordemDoNumero(cr, os.num, os.ano);
        const db::Rows achada = cr.query("SELECT num_requerimento, data_ref_requerimento FROM " + tabReq(cr, "OS") +
                                             " WHERE " + dono.onde,
                                         dono.chave);
        // A missing order ends the loop, but orders printed before it stay printed and the closing
        // message still appears for them.
        if (achada.isEmpty()) {
            ampulheta.reset();
            caixa::MsgBox(u("O.S não encontrada, entre em contato com o suporte técnico!"), caixa::Critico,
                          u("Controle de impressão"));
            break;
        }
        const QString ref = achada.front().text("data_ref_requerimento").trimmed();
        // The print call stands left of the ||, so it runs for each row; with imprimiu first, the
        // first success would skip the rest.
        imprimiu = Imprime_UmaOS(zeros(achada.front().integer("num_requerimento"), 6) + "." + ref.right(2) +
                                     ref.left(4),
                                 true, os.num, os.ano) ||
                   imprimiu;
    }
    ampulheta.reset();
    if (imprimiu)
        caixa::MsgBox(u("Término da impressão"), caixa::Informacao, titulo);
    else if (!uma)
        caixa::MsgBox("Nenhum registro a ser impresso!", caixa::Informacao, titulo);
    if (cfg.vUsaMapa)
        vImprimeLocalizacao = false;
}

void FrmTelaMonitoramento::cancelaProg(int r, const QString &o)
{
    const QString titulo = "Controle de dados";
    const QString equipe = celulaProg(r, 1).trimmed();
    QList<int> linhas{r};
    if (caixa::MsgBox(u("Deseja cancelar a programação da a O.S ") + o + " para a equipe " + equipe + "?",
                      caixa::SimNao, titulo) != caixa::Yes) {
        if (caixa::MsgBox(u("Deseja cancelar a programação de TODAS as O.S's para a equipe ") + equipe +
                              u(" e data de programação ") + celulaProg(r, 0).trimmed() + "?",
                          caixa::SimNao, titulo) != caixa::Yes)
            return;
        linhas = grupoProg(r);
    }
    if (caixa::InputBox("Digite CONFIRMADO para realizar o cancelamento.", u("Confirmação"), "").toUpper() !=
        "CONFIRMADO") {
        caixa::MsgBox(u("Falha na CONFIRMAÇÃO, o processo será interrompido!"), caixa::Informacao, titulo);
        return;
    }
    QList<OSAgendar> ordens;
    // linhas, ordens and feitas run in parallel, so index i means the same order in all three.
    for (int l : linhas)
        ordens << osDaProg(celulaProg(l, 6));
    // A failure rolls the transaction back before the translator's box;
    // Retry cancels them again, without asking again.
    QList<OSDesprogramada> feitas;
    Protecao p;
    if (!p([&] { feitas = CancelaProgramacao(*estado().Conexao_Requerimento, ordens); }))
        return;
    QVector<LinhaPainel> novas;
    QStringList puladas;
    for (int i = 0; i < feitas.size(); ++i) {
        const int l = linhas[i];
        if (!feitas[i].cancelada) {
            puladas << u("A programação da O.S ") + celulaProg(l, 6) +
                           u(" não foi cancelada: a O.S foi baixada ou a programação cancelada em outra estação.");
            continue;
        }
        LinhaPainel n;
        // The panel has its own column order: columns 6, 8, 7 and 9 here go to 5, 6, 7 and 8
        // there. Column 6 takes the address, without which the model would treat the row as empty.
        n.celulas[5] = celulaProg(l, 6);
        n.celulas[6] = celulaProg(l, 8);
        n.celulas[7] = celulaProg(l, 7);
        n.celulas[8] = celulaProg(l, 9);
        n.celulas[11] = feitas[i].requerimento;
        n.estado = EstadoLinha::Liberada;
        novas << n;
    }
    // novas and puladas are complete by now, which matters because MontaGridProg deletes the cells
    // they were read from.
    modeloGrade->acrescenta(std::move(novas));
    bool limpa = true;
    MontaGridProg(limpa);
    Carrega_ProgOS();
    if (!puladas.isEmpty())
        caixa::MsgBox(puladas.join("\r\n"), caixa::Informacao, titulo);
    // The reload may be declined because the cancelled orders were already appended above; a Yes
    // goes to tab 0, rebuilds the panel grid and fills it anew.
    if (caixa::MsgBox("Deseja recarregar a lista de OS/Requerimentos?", caixa::SimNao, "Controle de Dados") ==
        caixa::Yes) {
        Tabela->setCurrentIndex(0);
        montaGrid(true);
        vCargaCompleta = true;
        Preenche_Grid();
    }
}

} // namespace rq::painel
