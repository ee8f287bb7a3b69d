// Team scheduling of work orders from the panel.

#include "orders/panel/agendamento_painel.h"
#include "orders/panel/frmtelamonitoramento.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace rq::painel {

namespace {

const char *const kTituloAgenda = "Controle de dados";

void avisoAgenda(const QString &texto) { caixa::MsgBox(texto, caixa::Informacao, kTituloAgenda); }

} // namespace

QDate DiaPadraoAgendamento(db::Connection &c, const QDate &hoje)
{
    // data_agendamento holds the day the schedule was recorded (GravaAgendamento puts hoje there);
    // the execution day is in data_execucao. When no valid date comes back, as from an empty
    // table, the caller's hoje is used.
    const QDateTime ultimo = ParaDataHora(c.scalar("SELECT MAX(data_agendamento) FROM " + tabReq(c, "OS_AGENDAMENTO")));
    return ultimo.isValid() ? ultimo.date() : hoje;
}

// Returns true with a null *dia for an empty box, so a true result alone does not mean there is a
// day: a caller that needs one must also test dia->isValid(). False means the text was filled in
// but is no date.
bool LeDiaAgendamento(const QString &texto, QDate *dia)
{
    *dia = QDate();
    const QString t = texto.trimmed();
    // A masked box left empty holds its separators alone.
    if (QString(t).remove('/').trimmed().isEmpty())
        return true;
    // Eight characters without separators are accepted too: "05032024" becomes "05/03/2024".
    // Lengths are checked first, so "5/3/2024" is refused.
    QString formatado = t;
    if (!t.contains('/')) {
        if (t.size() != 8)
            return false;
        formatado = t.left(2) + "/" + t.mid(2, 2) + "/" + t.mid(4);
    } else if (t.size() != 10) {
        return false;
    }
    *dia = QDate::fromString(formatado, "dd/MM/yyyy");
    // The calendar check is left to QDate: "31/02/2024" has the right shape but gives an invalid
    // date, hence false.
    return dia->isValid();
}

// Existence probe: a valid scalar means at least one OS_COLETOR row of the team has situacao 0. It
// runs twice for one save, first for an early message and again inside GravaAgendamento's
// transaction.
bool EquipeComLoteAberto(db::Connection &c, int equipe)
{
    return c.scalar("SELECT 1 FROM " + tabReq(c, "OS_COLETOR") + " WHERE situacao = 0 AND num_coletor = ? LIMIT 1",
                    {equipe})
        .isValid();
}

bool EquipeComAgendaNoDia(db::Connection &c, int equipe, const QDate &dia)
{
    // Both bounds are included, and GravaAgendamento stores the start of the day, so its rows fall
    // in the range. The situacao of the schedule is not looked at, so every row of that day
    // counts.
    return c.scalar("SELECT 1 FROM " + tabReq(c, "OS_AGENDAMENTO") +
                        " WHERE cod_equipe = ? AND data_execucao BETWEEN ? AND ? LIMIT 1",
                    {equipe, dia.startOfDay(), QDateTime(dia, QTime(23, 59, 59))})
        .isValid();
}

// All or nothing: the commit is reached only after every order was inserted, and both refusals
// return before it. recusada may be null and is filled only for JaAgendada.
FimAgendamento GravaAgendamento(db::Connection &c, const QList<OSAgendar> &ordens, int equipe, const QDate &dia,
                                const QString &operador, const QDate &hoje, OSAgendar *recusada)
{
    const QString os = tabReq(c, "OS"), agenda = tabReq(c, "OS_AGENDAMENTO");
    db::Transaction t(c);
    if (EquipeComLoteAberto(c, equipe))
        return FimAgendamento::LoteAberto;
    // The orders by key, as every writer of a schedule takes them, so two
    // clerks marking the same orders never wait for each other in a circle;
    // they are then scheduled in the grid's order.
    std::vector<std::pair<qint16, qint32>> chaves;
    for (const OSAgendar &o : ordens)
        chaves.emplace_back(o.ano, o.num);
    std::sort(chaves.begin(), chaves.end());
    // Only the list of locks loses its duplicates. An order given twice in ordens would meet its
    // own fresh 'A' row on the second pass and end in JaAgendada.
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    std::vector<db::Read> travas;
    for (const auto &[ano, num] : chaves)
        travas.push_back({"SELECT num_os FROM " + os + " WHERE num_os = ? AND ano_os = ?" + c.dialect().forUpdate(),
                          {num, ano}});
    c.reads(travas);
    for (const OSAgendar &o : ordens) {
        if (c.scalar("SELECT 1 FROM " + agenda + " WHERE num_os = ? AND ano_os = ? AND situacao = 'A' LIMIT 1",
                     {o.num, o.ano})
                .isValid()) {
            if (recusada)
                *recusada = o;
            return FimAgendamento::JaAgendada;
        }
        c.exec("INSERT INTO " + agenda +
                   " (num_os, ano_os, data_agendamento, operador, data_execucao, cod_equipe, situacao) "
                   "VALUES (?, ?, ?, ?, ?, ?, 'A')",
               {o.num, o.ano, hoje.startOfDay(), operador.left(10).toUpper(), dia.startOfDay(), equipe});
    }
    t.commit();
    return FimAgendamento::Gravado;
}

void FrmTelaMonitoramento::cmdProgramarOS_Click()
{
    // The team list is loaded before anything is shown, so a failed load leaves the screen as it
    // was.
    Protecao p;
    if (!p([&] { Carrega_ComboEquipe(); }))
        return;
    FrameEquipe->show();
    FrameEquipe->raise();
    PanelColetor->hide();
    PanelAgendamento->show();
    const QDate hoje = relogio().date();
    QDate dia = hoje;
    // The result is ignored on purpose of the default: if the read fails, dia still holds today
    // and the panel opens with it.
    p([&] { dia = DiaPadraoAgendamento(*estado().Conexao_Requerimento, hoje); });
    mskDataAgendamento->setText(dia.toString("dd/MM/yyyy"));
    cmbAno->clear();
    cmbAno->addItems({QString::number(hoje.year()), QString::number(hoje.year() + 1)});
    cmbMes->clear();
    // The order matters: the item index is the month number less one, which cmdCalendario_Click
    // and cmbMes_Click rely on.
    cmbMes->addItems({"JANEIRO", "FEVEREIRO", u("MARÇO"), "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO",
                      "OUTUBRO", "NOVEMBRO", "DEZEMBRO"});
}

void FrmTelaMonitoramento::mskDataAgendamento_GotFocus() { PanelCalendario->hide(); }

// An empty box passes here and is refused only when saving. Text that is no date is replaced by
// today's, focus returns to the box and the result is false.
bool FrmTelaMonitoramento::mskDataAgendamento_LostFocus()
{
    QDate dia;
    if (LeDiaAgendamento(mskDataAgendamento->text(), &dia))
        return true;
    caixa::MsgBox(u("Data inválida!"), caixa::Critico, "Controle de Dados");
    mskDataAgendamento->setText(relogio().date().toString("dd/MM/yyyy"));
    mskDataAgendamento->setFocus();
    return false;
}

void FrmTelaMonitoramento::cmdCalendario_Click()
{
    // The button toggles: a second click closes the calendar without changing the date box.
    if (PanelCalendario->isVisible()) {
        PanelCalendario->hide();
        return;
    }
    const QDate hoje = relogio().date();
    Calendario->setSelectedDate(hoje);
    cmbMes->setCurrentIndex(hoje.month() - 1);
    cmbAno->setCurrentText(QString::number(hoje.year()));
    PanelCalendario->show();
}

void FrmTelaMonitoramento::cmbMes_Click()
{
    // Changes only the page shown, keeping its year; the selected date and the date box stay as
    // they are until a day is clicked.
    Calendario->setCurrentPage(Calendario->yearShown(), cmbMes->currentIndex() + 1);
}

void FrmTelaMonitoramento::cmbAno_Click()
{
    Calendario->setCurrentPage(cmbAno->currentText().toInt(), Calendario->monthShown());
}

void FrmTelaMonitoramento::Calendario_Click(const QDate &dia)
{
    mskDataAgendamento->setText(dia.toString("dd/MM/yyyy"));
    PanelCalendario->hide();
}

// Checks the input, generates missing order numbers through CmdGeraOS_Click, then schedules all
// numbered marked rows in one transaction. Rows leave the grid only after that succeeded.
void FrmTelaMonitoramento::cmdEquipeGravar_Click()
{
    if (modeloGrade->linhasDados() == 0 || modeloGrade->celula(kPrimeiraLinha, 6).trimmed().isEmpty()) {
        avisoAgenda("Nenhum registro selecionado!");
        return;
    }
    if (cmbEquipe->currentIndex() < 0) {
        avisoAgenda(u("É necessário informar a equipe!"));
        return;
    }
    QDate dia;
    // The second test catches the empty box, which LeDiaAgendamento accepts with a null day.
    if (!LeDiaAgendamento(mskDataAgendamento->text(), &dia) || !dia.isValid()) {
        avisoAgenda(u("É necessário informar a data do agendamento!"));
        return;
    }
    // The team's code is the first three characters of the entry: "007" gives 7.
    const int equipe = cmbEquipe->currentText().left(3).toInt();
    const QString nomeEquipe = cmbEquipe->currentText().trimmed();
    db::Connection &cr = *estado().Conexao_Requerimento;
    Protecao p;
    bool lote = false, mesmoDia = false;
    if (!p([&] {
            lote = EquipeComLoteAberto(cr, equipe);
            // The same-day question is only worth asking when no open batch already rules the team
            // out.
            mesmoDia = !lote && EquipeComAgendaNoDia(cr, equipe, dia);
        }))
        return;
    const QString msgLote = "A equipe " + nomeEquipe +
                            u(" está com O.S's em execução no coletor de dados, não será possível realizar programação "
                              "de O.S's para essa equipe até que ela finalize o trabalho.");
    if (lote) {
        avisoAgenda(msgLote);
        return;
    }
    if (mesmoDia && caixa::MsgBox("A equipe " + nomeEquipe +
                                      u(" já possui ORDENS DE SERVIÇOS programadas para o dia ") +
                                      mskDataAgendamento->text() +
                                      u(" , deseja programar mais O.S's para essa equipe?"),
                                  caixa::SimNao, kTituloAgenda) != caixa::Yes)
        return;
    // Scans the grid anew on each call, because the generation between the two uses can change
    // cells. The rows come out in ascending order, which the removal at the end depends on.
    auto marcadas = [&] {
        QList<int> l;
        for (int r = kPrimeiraLinha; r < modeloGrade->rowCount() && modeloGrade->linhasDados() > 0; ++r)
            if (modeloGrade->celula(r, 0) == "x")
                l << r;
        return l;
    };
    // Checked before any number is generated: a single marked row awaiting payment stops the whole
    // run.
    for (int r : marcadas())
        if (modeloGrade->linhaDados(r).estado == EstadoLinha::AguardandoPagto) {
            avisoAgenda("A O.S " + modeloGrade->celula(r, 5) +
                        u(" não pode ser programada pois está AGUARDANDO LIBERAÇÃO/PAGAMENTO."));
            return;
        }

    // The flag is up only during this call. Column 5 must be read after it, since that is where
    // newly generated numbers are picked up.
    vGeracaoProgramacao = true;
    CmdGeraOS_Click();
    vGeracaoProgramacao = false;

    // Rows still without a number (their generation failed) stay marked.
    QList<int> linhas;
    QList<OSAgendar> ordens;
    QStringList semNumero;
    for (int r : marcadas()) {
        const QString o = modeloGrade->celula(r, 5).trimmed();
        if (o.isEmpty()) {
            semNumero << modeloGrade->celula(r, 11);
            continue;
        }
        linhas << r;
        // Splits six digits, a separator and a four-digit year: "000123.2024" gives number 123 and
        // year 2024.
        ordens << OSAgendar{o.left(6).toInt(), qint16(o.mid(7, 4).toInt())};
    }
    if (!semNumero.isEmpty())
        avisoAgenda(u("A O.S não foi gerada e não será programada para o(s) requerimento(s):\r\n") +
                    semNumero.join("\r\n"));
    // Without any numbered order the team frame stays open and nothing is scheduled.
    if (ordens.isEmpty())
        return;
    FimAgendamento fim = FimAgendamento::Gravado;
    OSAgendar recusada;
    const QString operador = estado().DadosOperador.left(10).trimmed().toUpper();
    // The team's open batch is checked again in there, as time has passed since the first check
    // with questions to the clerk and the generation.
    if (!p([&] { fim = GravaAgendamento(cr, ordens, equipe, dia, operador, relogio().date(), &recusada); }))
        return;
    if (fim == FimAgendamento::LoteAberto) {
        avisoAgenda(msgLote);
        return;
    }
    if (fim == FimAgendamento::JaAgendada) {
        // Rebuilds the grid's form of the number, padded to six digits: 123 and 2024 print as
        // "000123.2024".
        avisoAgenda("A O.S " + QString("%1.%2").arg(recusada.num, 6, 10, QChar('0')).arg(recusada.ano) +
                    u(" já foi programada em outra estação. Nenhuma O.S foi programada."));
        return;
    }
    // From the last row to the first, so a removal does not shift the indexes still to come: with
    // rows 2 and 5, removing 2 first would move 5 to 4.
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        modeloGrade->removeLinha(linhas[i]);
    avisoAgenda(u("Programação realizada com sucesso!"));
    FrameEquipe->hide();
    cmbEquipe->setCurrentIndex(-1);
    // Done after the removals, so the clone is made from the grid without the scheduled rows.
    ClonaGrid(*modeloGrade, *GradeMonitOS_Clone);
}

void FrmTelaMonitoramento::cmdEquipeSair_Click()
{
    FrameEquipe->hide();
    PanelCalendario->hide();
    // While no team is selected, cmdEquipeGravar_Click refuses to save.
    cmbEquipe->setCurrentIndex(-1);
    Ajusta_PainelAgendamento();
}

} // namespace rq::painel
