/*
 * Stores, changes, finds and counts protocols on the connection the caller passes in. Both saves
 * open a transaction, make their checks, write the row together with its audit and commit last, so
 * a RecusaProtocolo thrown on the way leaves nothing behind. Texts are trimmed on writing and on
 * reading, which the change comparison and the search rely on. The period builders produce date
 * limits for the SQL count and a report selection over the same range, so the two must be changed
 * together.
 */
#include "documents/protocol/protocolo.h"

#include "common/utf8.h"
#include "common/controletelas.h"
#include "common/regras.h"
#include "platform/db/reserva.h"
#include "search/padrao.h"

#include <QDateTime>

namespace rq::documentos {

namespace {


QString agoraTexto() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

// A missing date is bound as NULL and a present one as its midnight, the same moment the period
// limits use.
QVariant dataBind(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// Missing dates become empty text, so two of them compare as equal in AtualizaProtocolo and a
// removed date is audited with an empty new value.
QString dataTexto(const QDate &d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

// Both arrays are indexed by the value of CampoBusca, so their order must follow the enum and a
// new field needs an entry in each.
const char *const kColunasBusca[] = {"Remetente", "Especie", "Prefixo_num"};
const int kLarguras[] = {34, 30, 10};

QString cDateTime(const QDate &d)
{
    // Midnight of the day, matching the startOfDay() values that ContaProtocolos binds.
    return QString("cDateTime(%1, %2, %3, 00,00,00)").arg(d.year()).arg(d.month()).arg(d.day());
}

// The selection over [desde, ate) the count used, so the report keeps
// exactly the rows counted.
QString selecaoPeriodo(const QDate &desde, const QDate &ate)
{
    const QString ini = "{protocolo.data_recebimento} >= " + cDateTime(desde);
    const QString fim = "{protocolo.data_recebimento} < " + cDateTime(ate);
    // Without a valid start only the upper limit is returned; `ini` has then been built from a
    // null date and is dropped.
    return desde.isValid() ? "(" + ini + ") and (" + fim + ")" : fim;
}

} // namespace

QString TextoProtocolo(qint64 numero, int ano)
{
    // Six and four are minimum widths, so a larger number would lengthen the text. Up to
    // kMaiorProtocolo and with a four-digit year it is 11 characters, a length TextoBusca depends
    // on.
    return QString("%1/%2").arg(numero, 6, 10, QChar('0')).arg(ano, 4, 10, QChar('0'));
}

QString PadronizaNumero(const QString &digitado)
{
    QString d;
    for (const QChar ch : digitado)
        if (ch.isDigit())
            d += ch;
    // Both 123/2025 and 1232025 become 0001232025, hence 000123/2025. Beyond ten digits the last
    // ten count. The year must be typed in full: 123/25 becomes 0000012325 and reads as
    // 000001/2325.
    d = d.right(10).rightJustified(10, '0');
    return d.left(6) + "/" + d.right(4);
}

QString MesReferenciaProtocolo(const QString &ultFech)
{
    return ultFech.trimmed().isEmpty() ? QString() : MesSeguinte(ultFech, 35);
}

qint32 GravaProtocolo(db::Connection &c, int ano, const DadosProtocolo &d, const AutorProtocolo &autor)
{
    db::Transaction t(c);
    // Tested before the draw, so a missing counter row reaches the clerk as a message of its own.
    if (!c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid())
        throw RecusaProtocolo(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
    // The draw is part of this transaction, so a refusal or error further down undoes it as well.
    // The counter row is the same whatever the year.
    const qint64 numero = c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1");
    // Besides keeping the number within the six positions shown, this makes the narrowing to
    // qint32 at the end lossless.
    if (numero > kMaiorProtocolo || numero < 1)
        throw RecusaProtocolo(u("O último número do protocolo (%1) passou de seis dígitos e não cabe no número "
                                "do protocolo. Verifique...!")
                                  .arg(numero));
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {numero, ano}).isValid())
        throw RecusaProtocolo(u("Protocolo já cadastrado...!"));
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, Localidade, Remetente, Especie, "
           "roteiro, Prefixo_num, data_correspondencia, Assunto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {numero, ano, dataBind(d.recebimento), d.localidade.trimmed(), d.remetente.trimmed(), d.especie.trimmed(),
            d.roteiro.trimmed(), d.prefixo.trimmed(), dataBind(d.correspondencia), d.assunto.trimmed()});
    // Written through `c`, so the audit row is committed or undone together with the protocol.
    Grava_AuditoriaEm(c, "0", "315", " ", " ", " ", agoraTexto(), TextoProtocolo(numero, ano), "0", "N",
                      autor.operador.left(10), autor.programa, autor.janela);
    t.commit();
    return qint32(numero);
}

namespace {

DadosProtocolo deLinha(const db::Row &r)
{
    DadosProtocolo d;
    // Only the day is kept. A stored time of day therefore never shows up as a change when the
    // dates are compared.
    d.recebimento = r.isNull("data_recebimento") ? QDate() : r.dateTime("data_recebimento").date();
    d.localidade = r.text("Localidade").trimmed();
    d.remetente = r.text("Remetente").trimmed();
    d.especie = r.text("Especie").trimmed();
    d.roteiro = r.text("roteiro").trimmed();
    d.prefixo = r.text("Prefixo_num").trimmed();
    d.correspondencia = r.isNull("data_correspondencia") ? QDate() : r.dateTime("data_correspondencia").date();
    d.assunto = r.text("Assunto").trimmed();
    return d;
}

} // namespace

std::optional<DadosProtocolo> LeProtocolo(db::Connection &c, qint32 numero, int ano)
{
    const db::Rows r = c.query("SELECT * FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {numero, ano});
    if (r.isEmpty())
        return std::nullopt;
    return deLinha(r.first());
}

int AtualizaProtocolo(db::Connection &c, qint32 numero, int ano, const DadosProtocolo &d, const AutorProtocolo &autor,
                      const db::Reserva *propria)
{
    db::Transaction t(c);
    // The comparison below uses the row as re-read here, not what the window showed, so the
    // audited old values are those actually being replaced.
    const db::Rows r = db::Reserva::releParaGravar(c, "Protocolo", "num_protocolo = ? AND ano_protocolo = ?",
                                                   {numero, ano}, {}, propria);
    if (r.isEmpty())
        throw RecusaProtocolo(u("Num. protocolo não encontrado, verifique...!"), u("Controle de Cadastro"));
    const DadosProtocolo antes = deLinha(r.first());
    // The audit's field names, in the order the columns are compared.
    const struct {
        const char *campo;
        QString antigo, novo;
    } campos[] = {
        {"data_recebimento", dataTexto(antes.recebimento), dataTexto(d.recebimento)},
        {"Localidade", antes.localidade, d.localidade.trimmed()},
        {"remetente", antes.remetente, d.remetente.trimmed()},
        {"especie", antes.especie, d.especie.trimmed()},
        {"roteiro", antes.roteiro, d.roteiro.trimmed()},
        {"Prefixo_num", antes.prefixo, d.prefixo.trimmed()},
        {"data_correspondencia", dataTexto(antes.correspondencia), dataTexto(d.correspondencia)},
        {"assunto", antes.assunto, d.assunto.trimmed()},
    };
    int mudados = 0;
    // One time is taken for the whole save, so the audit rows of its changed columns carry the
    // same moment.
    const QString quando = agoraTexto(), texto = TextoProtocolo(numero, ano);
    for (const auto &f : campos) {
        // Changing only the subject writes one audit row and returns 1. With no difference at all
        // the UPDATE is skipped and 0 is returned. A new column has to be added to this list, to
        // deLinha and to the UPDATE with its values.
        if (f.antigo == f.novo)
            continue;
        ++mudados;
        Grava_AuditoriaEm(c, "0", "316", f.campo, f.antigo, f.novo, quando, texto, "0", "N", autor.operador.left(10),
                          autor.programa, autor.janela);
    }
    if (mudados > 0)
        c.exec("UPDATE Protocolo SET data_recebimento = ?, Localidade = ?, Remetente = ?, Especie = ?, roteiro = ?, "
               "Prefixo_num = ?, data_correspondencia = ?, Assunto = ? WHERE num_protocolo = ? AND ano_protocolo = ?",
               {dataBind(d.recebimento), d.localidade.trimmed(), d.remetente.trimmed(), d.especie.trimmed(),
                d.roteiro.trimmed(), d.prefixo.trimmed(), dataBind(d.correspondencia), d.assunto.trimmed(), numero,
                ano});
    t.commit();
    return mudados;
}

int LarguraBusca(CampoBusca campo) { return kLarguras[int(campo)]; }

QString LinhaProtocolo(CampoBusca campo, const QString &valor, qint32 numero, int ano)
{
    const int w = LarguraBusca(campo);
    // For the sender this gives 34 + 3 + 11 = 48 characters, and for the species 30 + 3 + 11 = 44.
    // TextoBusca recognises a whole line by these lengths, so the widths and the separator cannot
    // change alone.
    return valor.left(w).trimmed().leftJustified(w, ' ') + " - " + TextoProtocolo(numero, ano);
}

QString TextoBusca(CampoBusca campo, const QString &digitado)
{
    const QString t = digitado.trimmed();
    QString busca;
    switch (campo) {
    case CampoBusca::Remetente:
        // Length alone tells a list line from typed text. The 35 characters are the 34 of the
        // column and the first blank of the separator, which the loop below removes.
        busca = t.size() == 48 ? t.left(35) : t;
        break;
    case CampoBusca::Especie:
        busca = t.size() == 44 ? t.left(30) : t;
        break;
    case CampoBusca::Prefixo:
        // Cut before trimming: in a line whose prefix is empty, the first ten characters are
        // blanks and give an empty search. Trimming first would move the separator and the number
        // into the cut.
        busca = digitado.left(10).trimmed();
        break;
    }
    // A whole line's column part carries the padding of the list, which no
    // stored (trimmed) value has.
    while (busca.endsWith(' '))
        busca.chop(1);
    return busca;
}

QVector<LinhaBusca> BuscaProtocolos(db::Connection &c, CampoBusca campo, const QString &texto)
{
    const QString col = kColunasBusca[int(campo)];
    db::Binds b;
    // The always-true condition gives the appended one something to follow. The column name comes
    // from the fixed table above, since a name cannot be bound as a value.
    const db::Rows rows = c.query("SELECT " + col + ", num_protocolo, ano_protocolo FROM Protocolo WHERE 1 = 1" +
                                      search::CondicaoLike(c.dialect(), col, search::PadraoPrefixo(texto), b) +
                                      " ORDER BY num_protocolo, ano_protocolo",
                                  b);
    QVector<LinhaBusca> linhas;
    linhas.reserve(rows.size());
    for (const db::Row &r : rows) {
        // Positions 0 to 2 follow the SELECT list. The key is kept beside the text, so a chosen
        // line need not be parsed to find its protocol.
        const qint32 n = qint32(r.integerAt(1));
        const int a = int(r.integerAt(2));
        linhas.push_back({LinhaProtocolo(campo, r.textAt(0), n, a), n, a});
    }
    return linhas;
}

// With both ends invalid and no selection, rows without a receipt date are counted too; a dated
// period leaves them out, as NULL satisfies no comparison.
PeriodoListagem PeriodoGeral() { return {{}, {}, "Periodo = 'GERAL'", {}}; }

PeriodoListagem PeriodoReferencia(const QDate &mi, const QDate &mf)
{
    PeriodoListagem p;
    // The first day of the next month is the excluded end: for 03/2024 it is 01/04/2024, so a row
    // of 31 March at 23:59 is still in. The caption shows `mf`, the month the clerk typed.
    const QDate fim = mf.addMonths(1);
    p.desde = mi.isValid() ? mi.startOfDay() : QDateTime();
    p.ate = fim.startOfDay();
    p.formulaPeriodo = mi.isValid() ? u("Periodo = 'Período: %1 à %2'").arg(mi.toString("MM/yyyy"), mf.toString("MM/yyyy"))
                                    : u("Periodo = 'Período: até %1'").arg(mf.toString("MM/yyyy"));
    p.selecao = selecaoPeriodo(mi, fim);
    return p;
}

PeriodoListagem PeriodoRecebimento(const QDate &di, const QDate &df)
{
    PeriodoListagem p;
    // The day after is the excluded end, so the whole last day counts whatever its time:
    // 31/12/2024 gives a limit of 01/01/2025.
    const QDate fim = df.addDays(1);
    p.desde = di.isValid() ? di.startOfDay() : QDateTime();
    p.ate = fim.startOfDay();
    p.formulaPeriodo = di.isValid()
                           ? u("Periodo = 'Período: %1 à %2'").arg(di.toString("dd/MM/yyyy"), df.toString("dd/MM/yyyy"))
                           : u("Periodo = 'Período: até %1'").arg(df.toString("dd/MM/yyyy"));
    p.selecao = selecaoPeriodo(di, fim);
    return p;
}

int ContaProtocolos(db::Connection &c, const PeriodoListagem &p)
{
    QStringList onde;
    db::Binds b;
    // Each condition is added together with its value, which keeps the placeholders and the binds
    // in the same order.
    if (p.desde.isValid()) {
        onde << "data_recebimento >= ?";
        b << p.desde;
    }
    if (p.ate.isValid()) {
        onde << "data_recebimento < ?";
        b << p.ate;
    }
    const QString sql = "SELECT COUNT(*) FROM Protocolo" + (onde.isEmpty() ? QString() : " WHERE " + onde.join(" AND "));
    return c.scalar(sql, b, 0).toInt();
}

} // namespace rq::documentos
