/*
 * Checks, stores, reads and prints the manoeuvre records. The texts of the boxes go through
 * Valida_Manobra and are turned by ValoresDosCampos into a record, which InsereManobra or
 * AlteraManobra writes with its links and an audit entry in one transaction. An update writes only
 * what differs from the record shown, and checks the merged result again when another workstation
 * changed something meanwhile. The list of columns, the values bound to them and the insert
 * statement share one order and must change together.
 */
#include "network/manoeuvres/manobras.h"

#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/estado/estado.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "platform/db/erro.h"
#include "platform/db/retrato.h"

#include <QRegularExpression>

namespace rq::manobras {

namespace {


// The whole text must fit the format and name a real day: "31/02/2024" gives an invalid date.
QDate data(const QString &t) { return QDate::fromString(t.trimmed(), "dd/MM/yyyy"); }
QTime hora(const QString &t) { return QTime::fromString(t.trimmed(), "HH:mm"); }
// Both parts need checking beforehand: with a valid date, QDateTime takes an invalid time as
// midnight and still counts as valid.
QDateTime momento(const QString &d, const QString &h) { return QDateTime(data(d), hora(h)); }

QString utf(const char *t) { return QString::fromUtf8(t); }

// Written through `req`, so within InsereManobra and AlteraManobra the entry belongs to the same
// transaction as the record it tells of.
void audita(db::Connection &req, const QString &operacao, const QString &texto, const Autor &a)
{
    Grava_AuditoriaEm(req, "0", operacao, " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      texto, "0", "N", a.operador, a.programa, a.janela);
}

// The order is that of the first eight entries of kCampos and of the first eight placeholders in
// InsereManobra. The situation is left out because an insert and an update treat an unknown one
// differently.
db::Binds valores(const Manobra &m)
{
    // Area and register are optional boxes: empty texts, never NULL; an
    // execution not given is the not-executed date.
    const auto exec = [](const QDateTime &d) { return d.isValid() ? d : kDataNaoExecutada; };
    return {m.motivo,      NaoNulo(m.area),    NaoNulo(m.registro), m.inicioPrevisto,
            m.fimPrevisto, exec(m.inicioExec), exec(m.fimExec),     m.observacao};
}

} // namespace

// Only digits count, so a box holding just its separators ("  /  /    ") is empty, while a
// half-typed date is not and goes on to the date check.
bool CaixaVazia(const QString &texto)
{
    static const QRegularExpression digito("\\d");
    return !texto.contains(digito);
}

// Looks at the date alone, so the not-executed date counts as empty at whatever time of day.
bool DataVazia(const QDateTime &d)
{
    return !d.isValid() || d.date() == kDataNaoExecutada.date() || d.date() <= QDate(1950, 1, 1);
}

// The position in this list is the code stored in Situacao (0, 1, 2). Changing the order would
// give stored records another meaning.
const QStringList &Situacoes()
{
    static const QStringList s{utf("EM EXECUÇÃO"), "CANCELADO", utf("CONCLUÍDO")};
    return s;
}

// Gives -1 for a text not in the list. InsereManobra stores that as 0, and alteradas leaves the
// stored situation alone.
int CodigoSituacao(const QString &texto) { return int(Situacoes().indexOf(texto.trimmed())); }

// The digit is taken over number and year joined without padding: 42 of 2024 is reckoned from
// "422024", not from the "00042" shown.
int DigitoManobra(qint64 numero, int ano) { return Calcula_Modulo10(QString::number(numero) + QString::number(ano)); }

// Number 42, year 2024, digit 7 and separator "/" give "00042/2024-7". Numbers above five digits
// are not cut.
QString NumeroManobra(qint64 numero, int ano, int dv, QChar separador)
{
    return QString("%1").arg(numero, 5, 10, QChar('0')) + separador + QString::number(ano) + "-" + QString::number(dv);
}

// Stops at the first failure, so each later check can rely on the earlier ones: the moments are
// compared only once their dates and times are known to be valid. It also changes `c`, filling in
// a blank situation.
std::optional<Recusa> Valida_Manobra(Campos &c)
{
    using R = std::optional<Recusa>;
    // `limpa` is set where the box holds something unusable, and left false where it is blank or
    // too long.
    auto recusa = [](const char *m, const char *caixa, bool limpa = false) { return R(Recusa{utf(m), caixa, limpa}); };
    if (c.motivo.trimmed().isEmpty())
        return recusa("Motivo da manobra em branco. Verifique!!!", "txtMotivoManobra");
    if (CaixaVazia(c.dataInicial))
        return recusa("Data inicial da manobra em branco. Verifique!!!", "MskDataInicial");
    if (!data(c.dataInicial).isValid())
        return recusa("Data inicial da manobra não é uma data válida!!!", "MskDataInicial", true);
    if (CaixaVazia(c.horaInicio))
        return recusa("Hora de início da manobra em branco. Verifique!!!", "mskHoraInicio");
    if (!hora(c.horaInicio).isValid())
        return recusa("Hora de início da manobra inválida!!!", "mskHoraInicio", true);
    if (CaixaVazia(c.dataFinal))
        return recusa("Data final da manobra em branco. Verifique!!!", "MskDataFinal");
    if (!data(c.dataFinal).isValid())
        return recusa("Data final da manobra não é uma data válida!!!", "MskDataFinal", true);
    if (CaixaVazia(c.horaFim))
        return recusa("Hora final da manobra em branco. Verifique!!!", "mskHoraFim");
    if (!hora(c.horaFim).isValid())
        return recusa("Hora final da manobra inválida!!!", "mskHoraFim", true);
    // With the times: an end before the start on one day is refused too.
    if (momento(c.dataInicial, c.horaInicio) > momento(c.dataFinal, c.horaFim))
        return recusa("Data inicial prevista é maior que a data final. Verifique!!!", "MskDataInicial", true);
    if (!c.algumLocal)
        return recusa("Nenhuma opção de relacionamento da manobra selecionada (Quadrante, Rota de leitura, Bairro ou "
                      "Lougradouro). Verifique!!!",
                      "Tabela");
    // Written back into the caller's fields, so that ValoresDosCampos afterwards finds code 0
    // instead of -1.
    if (c.situacao.trimmed().isEmpty())
        c.situacao = Situacoes()[0];
    // The dates alone decide whether an execution was given; a time without its date is not looked
    // at unless the manoeuvre is concluded.
    const bool inicioDado = !CaixaVazia(c.dataInicialExec), fimDado = !CaixaVazia(c.dataFinalExec);
    // A concluded manoeuvre needs all four execution boxes. Only their presence is tested here;
    // their form is checked below for every situation.
    if (c.situacao.trimmed() == Situacoes()[2]) {
        if (!inicioDado)
            return recusa("Data inicial da execução da manobra em branco. Verifique!!!", "mskDataInicialExec");
        if (CaixaVazia(c.horaInicialExec))
            return recusa("Hora inicial da execução da manobra em branco. Verifique!!!", "mskHoraInicialExec");
        if (!fimDado)
            return recusa("Data final da execução da manobra em branco. Verifique!!!", "mskDataFinalExec");
        if (CaixaVazia(c.horaFinalExec))
            return recusa("Hora final da execução da manobra em branco. Verifique!!!", "mskHoraFinalExec");
    }
    // Start and end are checked apart, so a manoeuvre under way may have a start and no end yet.
    if (inicioDado) {
        if (!data(c.dataInicialExec).isValid())
            return recusa("Data inicial da execução da manobra inválida!", "mskDataInicialExec", true);
        if (CaixaVazia(c.horaInicialExec))
            return recusa("Hora do início da execução da manobra em branco. Verifique!!!", "mskHoraInicialExec");
        if (!hora(c.horaInicialExec).isValid())
            return recusa("Hora do início da execução da manobra em inválida!!!", "mskHoraInicialExec", true);
    }
    if (fimDado) {
        if (!data(c.dataFinalExec).isValid())
            return recusa("Data final da execução da manobra inválida!", "mskDataFinalExec", true);
        if (CaixaVazia(c.horaFinalExec))
            return recusa("Hora final da execução da manobra em branco. Verifique!!!", "mskHoraFinalExec");
        if (!hora(c.horaFinalExec).isValid())
            return recusa("Hora final da execução da manobra em inválida!!!", "mskHoraFinalExec", true);
    }
    // Equal moments pass; only a start later than the end is refused.
    if (inicioDado && fimDado &&
        momento(c.dataInicialExec, c.horaInicialExec) > momento(c.dataFinalExec, c.horaFinalExec))
        return recusa("Data inicial de execução é maior que a data final. Verifique!!!", "mskDataInicialExec", true);
    // The columns hold 200 and 50 characters; the combos take free text.
    if (c.area.trimmed().size() > 200)
        return recusa("Área da manobra com mais de 200 caracteres. Verifique!!!", "cmbArea");
    // Measured after trimming, since ValoresDosCampos stores the trimmed text.
    if (c.registro.trimmed().size() > 50)
        return recusa("Registro da manobra com mais de 50 caracteres. Verifique!!!", "cmbRegistro");
    return std::nullopt;
}

// Expects fields that passed Valida_Manobra. Number, year, digit, registration date and operator
// stay unset; the insert fills them.
Manobra ValoresDosCampos(const Campos &c)
{
    Manobra m;
    m.motivo = c.motivo.trimmed().toUpper();
    m.area = c.area.trimmed().toUpper();
    m.registro = c.registro.trimmed().toUpper();
    m.inicioPrevisto = momento(c.dataInicial, c.horaInicio);
    m.fimPrevisto = momento(c.dataFinal, c.horaFim);
    // Without a date the time typed is dropped and the not-executed date stands in, which
    // DataVazia later reads as empty.
    m.inicioExec = CaixaVazia(c.dataInicialExec) ? kDataNaoExecutada : momento(c.dataInicialExec, c.horaInicialExec);
    m.fimExec = CaixaVazia(c.dataFinalExec) ? kDataNaoExecutada : momento(c.dataFinalExec, c.horaFinalExec);
    m.situacao = CodigoSituacao(c.situacao);
    // Unlike motive, area and register, the observation keeps the case it was typed in.
    m.observacao = c.observacao.trimmed();
    return m;
}

namespace {

// The record's columns a save writes, with the names the clerk knows them by.
struct CampoManobra {
    const char *coluna, *rotulo;
};
// The first eight follow the order of `valores`, because alteradas pairs the two by index.
// Situacao stays last and is handled apart.
const CampoManobra kCampos[] = {
    {"Motivo", "Motivo"},
    {"Area", "Área"},
    {"Registro", "Registro"},
    {"DtInicioPrevisto", "Data inicial"},
    {"DtFimPrevisto", "Data final"},
    {"DtInicioExec", "Data inicial da execução"},
    {"DtFimExec", "Data final da execução"},
    {"Observacao", "Observação"},
    {"Situacao", "Situação"},
};

QStringList colunasManobra()
{
    QStringList c;
    for (const CampoManobra &k : kCampos)
        c << k.coluna;
    return c;
}

Manobra manobraDaLinha(const db::Row &l)
{
    Manobra m;
    m.cod = l.integer("Cod_manobra");
    m.ano = int(l.integer("Ano"));
    m.dv = int(l.integer("Dv"));
    m.motivo = l.text("Motivo").trimmed();
    m.area = l.text("Area").trimmed();
    m.registro = l.text("Registro").trimmed();
    m.inicioPrevisto = l.wallClock("DtInicioPrevisto");
    m.fimPrevisto = l.wallClock("DtFimPrevisto");
    m.inicioExec = l.wallClock("DtInicioExec");
    m.fimExec = l.wallClock("DtFimExec");
    m.situacao = int(l.integer("Situacao"));
    m.observacao = l.text("Observacao").trimmed();
    m.dtCadastro = l.wallClock("DtCadastro");
    m.operador = l.text("Operador").trimmed();
    return m;
}

db::Retrato retratoManobra(qint64 numero) { return db::Retrato("Manobra", "Cod_manobra = ?", {numero}); }

void rotulaManobra(db::Retrato &r)
{
    for (const CampoManobra &k : kCampos)
        r.rotulo(k.coluna, utf(k.rotulo));
}

// The fields of `m` the clerk changed from what the window showed, as the
// columns and values the save writes (in the order of kCampos).
QVector<db::Alteracao> alteradas(const Manobra &m, const Manobra &mostrada)
{
    // Both sides go through `valores`, so an invalid execution date and the stored not-executed
    // date compare as equal and cause no write.
    const db::Binds novos = valores(m), antes = valores(mostrada);
    QVector<db::Alteracao> out;
    for (int i = 0; i < novos.size(); ++i)
        if (novos[i] != antes[i])
            out.push_back({kCampos[i].coluna, novos[i]});
    // An unknown situation text leaves the stored one as it is.
    if (m.situacao >= 0 && m.situacao != mostrada.situacao)
        out.push_back({"Situacao", m.situacao});
    return out;
}

} // namespace

// Snapshot and returned record come from the same row read, so a later save compares against
// exactly what the window was given. An unknown number gives nullopt and leaves `retrato`
// untouched.
std::optional<Manobra> LeManobra(db::Connection &req, qint64 numero, db::Retrato *retrato)
{
    const db::Rows r = req.query("SELECT * FROM Manobra WHERE Cod_manobra = ?", {numero});
    if (r.isEmpty())
        return std::nullopt;
    if (retrato) {
        *retrato = retratoManobra(numero);
        retrato->lembra(r.front(), colunasManobra());
        rotulaManobra(*retrato);
    }
    return manobraDaLinha(r.front());
}

// Fills `m` as it goes: year, registration date, operator, number and digit. The number comes from
// the database and the digit depends on it, hence an insert with digit 0 followed by an update.
void InsereManobra(db::Connection &req, Manobra &m, const Ligacoes &l, const Autor &a)
{
    const QDateTime agora = QDateTime::currentDateTime();
    db::Transaction t(req);
    m.ano = agora.date().year();
    // Rebuilt from hour, minute and second to drop the milliseconds.
    m.dtCadastro = QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    m.operador = a.operador;
    // The eight values of `valores` come first, then year, situation, registration date and
    // operator; the digit is the literal 0 between year and situation. An unknown situation (-1)
    // is stored as 0.
    m.cod = req.scalar("INSERT INTO Manobra (Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, DtInicioExec, "
                       "DtFimExec, Observacao, Ano, Dv, Situacao, DtCadastro, Operador) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?) RETURNING Cod_manobra",
                       valores(m) + db::Binds{m.ano, qMax(0, m.situacao), m.dtCadastro, m.operador})
                .toLongLong();
    // The digit an upgraded database's trigger gives, written here so both
    // backends store it alike.
    m.dv = DigitoManobra(m.cod, m.ano);
    req.exec("UPDATE Manobra SET Dv = ? WHERE Cod_manobra = ?", {m.dv, m.cod});
    // A number handed out again (an emptied table, rows of an earlier
    // installation) brings no links of a manoeuvre before it.
    for (const char *t : {"Manobra_roteiro", "Manobra_logradouro", "Manobra_bairro"})
        req.exec(QString("DELETE FROM %1 WHERE Cod_manobra = ?").arg(t), {m.cod});
    // Must follow the deletes above, which would otherwise take the new links away too.
    GravaLigacoes(req, m.cod, l);
    audita(req, "480", "Cadastro de nova da manobra " + NumeroManobra(m.cod, m.ano, m.dv), a);
    t.commit();
}

namespace {

// The record as the register's boxes would show it.
Campos camposDe(const Manobra &m, bool algumLocal)
{
    // Turns a stored record back into box texts, so that confereMesclada can put it through the
    // same Valida_Manobra as the screen.
    Campos c;
    c.motivo = m.motivo;
    c.area = m.area;
    c.registro = m.registro;
    // A date that counts as empty leaves both boxes blank. Written out, the not-executed date
    // would look like an execution that was given.
    const auto caixas = [](const QDateTime &d, QString &data, QString &hora) {
        if (DataVazia(d))
            return;
        data = d.toString("dd/MM/yyyy");
        hora = d.toString("HH:mm");
    };
    caixas(m.inicioPrevisto, c.dataInicial, c.horaInicio);
    caixas(m.fimPrevisto, c.dataFinal, c.horaFim);
    caixas(m.inicioExec, c.dataInicialExec, c.horaInicialExec);
    caixas(m.fimExec, c.dataFinalExec, c.horaFinalExec);
    // A code outside the list becomes a blank, which Valida_Manobra fills in on this temporary
    // copy only; the record itself is not touched.
    c.situacao = m.situacao >= 0 && m.situacao < Situacoes().size() ? Situacoes()[m.situacao] : QString();
    c.observacao = m.observacao;
    c.algumLocal = algumLocal;
    return c;
}

// What a save leaves stored, merged from this clerk's changes and another
// workstation's, must pass the checks the clerk's own screen passed.
void confereMesclada(const Manobra &mesclada, const Ligacoes &ligacoes, const QStringList &mudadasFora,
                     bool locaisFora)
{
    // Nothing merged: the record is the clerk's own, checked on his screen.
    if (mudadasFora.isEmpty() && !locaisFora)
        return;
    // Two changes can each be right and clash together: one clerk moves the planned start to 11:00
    // while another sets the planned end of that day to 10:00. The merged record then starts after
    // it ends and is refused.
    Campos c = camposDe(mesclada, !ligacoes.vazia());
    const std::optional<Recusa> r = Valida_Manobra(c);
    if (!r)
        return;
    // Gathers the names of the fields changed elsewhere, in the order of kCampos, to tell the
    // clerk what to look at.
    QStringList fora;
    for (const CampoManobra &k : kCampos)
        if (mudadasFora.contains(QString(k.coluna), Qt::CaseInsensitive))
            fora << utf(k.rotulo);
    if (locaisFora)
        fora << utf("Locais afetados");
    const QString campo = fora.join(", ");
    const QString texto =
        utf("A manobra foi alterada em outra estação depois de carregada nesta tela (") + campo +
        utf(") e, somada à sua alteração, ficaria inválida: ") + r->mensagem +
        utf(" Nada foi gravado e a tela foi recarregada com o que está gravado agora: confira e refaça a alteração.");
    // Leaves AlteraManobra before its commit, so the column changes already made there do not
    // stay.
    throw db::Desatualizado(db::Desatualizado::Motivo::Alterado, campo, texto);
}

} // namespace

// The order matters: the record's row is written and locked first, the links are read under that
// lock, the merged result is checked, and only then are the links written. `m.cod` must name the
// record; year and digit are filled in from the stored row.
void AlteraManobra(db::Connection &req, Manobra &m, const Ligacoes &l, const Autor &a, const Carregada *carregada)
{
    db::Transaction t(req);
    Carregada agora;
    if (!carregada) {
        // No screen: what is stored now is what the record replaces.
        agora.retrato = retratoManobra(m.cod);
        rotulaManobra(agora.retrato);
        // Record and links are both taken as stored, so `l` replaces the whole set: with
        // neighbourhoods 5 and 8 stored and 8 and 9 given, 5 is deleted and 9 inserted.
        const db::Row linha = agora.retrato.rele(req);
        agora.retrato.lembra(linha, colunasManobra());
        agora.mostrada = manobraDaLinha(linha);
        agora.gravadas = agora.selecionadas = LeLigacoes(req, m.cod);
        carregada = &agora;
    }
    // Compared with what was shown, not with what is stored now, so a field this clerk left alone
    // is not written back over another workstation's change.
    const QVector<db::Alteracao> mudou = alteradas(m, carregada->mostrada);
    // Called even when no column changed, since the row's lock and its stored values are needed
    // for the links and the audit entry.
    const db::Gravacao g = carregada->retrato.grava(req, mudou);
    // The links are held through the record's row, locked above; another
    // workstation's links are kept beside this clerk's.
    const Ligacoes guardadas = LeLigacoes(req, m.cod);
    // Measured against the links shown as selected. Measured against the stored ones, links the
    // lists could not show would count as removed.
    const DiferencaLigacoes dif = Diferenca(carregada->selecionadas, l);
    // The clerk's changes laid over the row as it was before this save give the record that will
    // remain. Stored links that differ from those loaded mean another workstation changed the
    // places.
    confereMesclada(manobraDaLinha(db::comValores(g.antes, mudou)), Aplica(guardadas, dif), g.mudadasFora,
                    !(guardadas == carregada->gravadas));
    if (!dif.vazia())
        GravaLigacoes(req, m.cod, l, carregada->selecionadas);
    // The manoeuvre number in the audit entry is built from the stored year and digit, whatever
    // the caller's record held.
    m.ano = int(g.antes.integer("Ano"));
    m.dv = int(g.antes.integer("Dv"));
    audita(req, "481", utf("Atualização de manobra ") + NumeroManobra(m.cod, m.ano, m.dv), a);
    t.commit();
}

// Opens no transaction of its own, and needs number, year and digit filled in `m`.
void AuditaImpressao(db::Connection &req, const Manobra &m, const Autor &a)
{
    audita(req, "482", utf("Impressão da manobra ") + NumeroManobra(m.cod, m.ano, m.dv), a);
}

void AuditaListagem(db::Connection &req, const QString &descricao, const Autor &a)
{
    audita(req, "483", utf("Impressão de listagem de manobra - Filtros: ") + descricao.trimmed(), a);
}

QVector<LinhaGrade> LinhasGrade(db::Connection &req, int situacao)
{
    auto quando = [](const QDateTime &d) { return DataVazia(d) ? QString() : d.toString("dd/MM/yyyy HH:mm"); };
    QVector<LinhaGrade> out;
    // The cells below are read by position, so a change in the order of these columns must be
    // followed there.
    const db::Rows rows = req.query("SELECT Cod_manobra, Ano, Dv, DtCadastro, Motivo, DtInicioPrevisto, DtFimPrevisto, "
                                    "DtInicioExec, DtFimExec, Situacao, Observacao FROM Manobra WHERE Situacao = ? "
                                    "ORDER BY Cod_manobra",
                                    {situacao});
    out.reserve(rows.size());
    for (const db::Row &r : rows) {
        const int s = int(r.integerAt(9));
        // The bare number travels beside the cells as the row's key, since the first cell holds it
        // formatted with year and digit. A situation other than 0 or 1 shows as CONCLUÍDO.
        out.push_back({r.integerAt(0),
                       {NumeroManobra(r.integerAt(0), int(r.integerAt(1)), int(r.integerAt(2)), QChar('/')),
                        r.wallClockAt(3).toString("dd/MM/yyyy HH:mm:ss"), r.textAt(4).trimmed(),
                        quando(r.wallClockAt(5)), quando(r.wallClockAt(6)), quando(r.wallClockAt(7)),
                        quando(r.wallClockAt(8)), s == 0 ? Situacoes()[0] : s == 1 ? Situacoes()[1] : Situacoes()[2],
                        r.textAt(10).trimmed()}});
    }
    return out;
}

// setSubreportToChange chooses which report the following settings go to, so the main report is
// set up first and each sub-report is then selected, filled and connected in turn.
void ConfiguraImpressao(rpt::Relatorio &RptPrint, qint64 numero, const QString &pasta)
{
    const Estado &e = estado();
    const QString C = e.NomeBancodeDados_Contas, R = e.NomeBancodeDados_Requerimento;
    RptPrint.Reset();
    RptPrint.setReportFileName(pasta + "/Manobra.rpt");
    RptPrint.setSubreportToChange(QString());
    // Formulas and unused file slots are blanked one by one, here and for each sub-report, so that
    // none keeps a value from elsewhere.
    for (int i = 0; i <= 50; ++i)
        RptPrint.setFormula(i, QString());
    RptPrint.setDataFile(0, Monta_NomeTabela(R, "MANOBRA"));
    RptPrint.setDataFile(1, Monta_NomeTabela(C, "CONTROLEIMPRESSAO"));
    for (int i = 2; i <= 10; ++i)
        RptPrint.setDataFile(i, QString());
    // Limits the main report to the one manoeuvre printed.
    RptPrint.setSelectionFormula("{MANOBRA.Cod_manobra} = " + QString::number(numero));
    Conecta_Relatorio(RptPrint);
    // Each sub-report keeps its template's link to the manoeuvre printed.
    const struct {
        const char *nome;
        QString arquivos[2];
    } subs[] = {{"Manobra_roteiro", {Monta_NomeTabela(R, "Manobra_roteiro"), QString()}},
                {"Manobra_bairro", {Monta_NomeTabela(R, "Manobra_bairro"), Monta_NomeTabela(C, "Bairro")}},
                {"Manobra_logradouro", {Monta_NomeTabela(R, "Manobra_logradouro"), Monta_NomeTabela(C, "Logradouro")}}};
    // File 0 is the link table in the requests database and file 1 the table with the names in the
    // accounts database. Routes need no second table, as their link rows hold the zone and numbers
    // themselves.
    for (const auto &s : subs) {
        RptPrint.setSubreportToChange(s.nome);
        for (int i = 1; i <= 8; ++i)
            RptPrint.setFormula(i, QString());
        RptPrint.setDataFile(0, s.arquivos[0]);
        RptPrint.setDataFile(1, s.arquivos[1]);
        for (int i = 2; i <= 10; ++i)
            RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
    }
    // Selects the main report again, so that later settings do not land in the last sub-report.
    RptPrint.setSubreportToChange(QString());
}

} // namespace rq::manobras
