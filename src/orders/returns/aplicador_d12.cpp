/*
 * Turns the D12 lines of one order into priced budget rows. Each line is cut by fixed columns, its
 * service is looked up for the price, and the duration gives the quantity and, for services
 * charged by the hour, the value. A row is then inserted unless the order already has one for that
 * service. The helpers above the applier convert dates and times and raise an error on text they
 * can't read, which ends the whole run and not just that line.
 */
#include "orders/returns/aplicador_d12.h"

#include "common/regras.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/critica.h"
#include "platform/db/banco.h"
#include "platform/db/dialeto.h"
#include "platform/db/dinheiro.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace rq::retorno {

namespace {

// Relies on NaoNumerico throwing, which is what lets d12Data end without a return.
[[noreturn]] void d12Falha(const QString &campo, const char *esperado)
{
    NaoNumerico(campo, QString::fromUtf8(esperado));
}

// A time text of the line ("hh:mm:ss" or "hh:mm") as the server keeps a
// time in a date column: the zero date plus the time (a duration may pass
// 24 hours). Blank: the zero date, as the server stored an empty text.
QDateTime d12Hora(const QString &campo)
{
    const QString t = campo.trimmed();
    if (t.isEmpty())
        return kDataZeroServidor;
    const QStringList partes = t.split(':');
    if (partes.size() < 2 || partes.size() > 3)
        d12Falha(campo, "era esperada uma hora (hh:mm)");
    // Missing seconds count as zero, so "01:30" gives (1 * 60 + 30) * 60 = 5400. A duration of
    // "26:00:00" gives 93600 seconds and lands at 02:00 on the day after the zero date.
    qint64 segundos = 0;
    for (int i = 0; i < 3; ++i)
        segundos = segundos * 60 + (i < partes.size() ? CodigoDaLinha(partes.at(i)) : 0);
    return kDataZeroServidor.addSecs(segundos);
}

// The execution date ("dd/mm/yyyy", or "yyyy-mm-dd"); NULL when blank.
QVariant d12Data(const QString &campo)
{
    const QString t = campo.trimmed();
    // A null that still carries the date-time type, so the column is bound as NULL and not as an
    // empty text.
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<QDateTime>());
    // An impossible date such as 31/02/2024 is invalid in both formats and so reaches the failure
    // below.
    for (const char *formato : {"dd/MM/yyyy", "yyyy-MM-dd"})
        if (const QDate d = QDate::fromString(t, formato); d.isValid())
            return QDateTime(d, QTime(0, 0));
    d12Falha(campo, "era esperada uma data (dd/mm/aaaa)");
}

} // namespace

void AtualizaD12_WebAPI(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f)
{
    // Matched by the whole order key: another year's order of the same
    // number is not this one.
    const QStringList linhas = LinhasDoRegistro(c, f, "12", e.vNumOS);
    if (linhas.isEmpty())
        return;
    const qint32 num = e.numOS(), ano = e.anoOS();
    const QVariant numReq = e.rsRequerimento.value("Num_requerimento");
    const QVariant refReq = e.rsRequerimento.value("Data_ref_requerimento");
    // Only with this charge type does the first instalment carry the full value; otherwise it is
    // written as zero.
    const bool primeiraParcela = e.rsRequerimento.integer("Tipo_Cobranca") == 3;
    const QString orcamento = TabelaRequerimento(c, "Orcamento");
    for (const QString &l : linhas) {
        const LinhaEmLeitura lendo(l);
        const qint64 servico = CodigoDaLinha(l.mid(18, 5));
        // The duration fills columns 49 to 56 as hh:mm:ss; column 51 is the colon, and the seconds
        // play no part in quantity or price.
        const int horas = int(CodigoDaLinha(l.mid(49, 2))), minutos = int(CodigoDaLinha(l.mid(52, 2)));
        // Minutes in hundredths of an hour, to the nearest: 01:05 is 1.08.
        const db::Dinheiro decimal = requests::quantidadeHoras(horas, (minutos * 100 + 30) / 60);
        const db::Row s = ServicoRetorno(e, c, servico);
        if (s.size() == 0)
            continue;
        const db::Dinheiro vlFixo = db::Dinheiro::deVariant(s.value("vl_fixo"));
        // By default the price is the fixed one whatever the duration, and the quantity is in
        // decimal hours.
        db::Dinheiro valor = vlFixo, qtde = decimal;
        // Here the price follows the time: 01:30 is 1.50 hours, and at 40.00 the value is 60.00.
        // The quantity is then kept as hours and minutes, 1.30, so it can't be multiplied by the
        // price again.
        if (s.text("converte_hora").trimmed() == "S") {
            valor = requests::multiplica(decimal, vlFixo).arredondado(2);
            qtde = requests::quantidadeHoras(horas, minutos);
        }
        // Rows inserted earlier in this loop are found too, so a service reported twice on the
        // same order is written once, from its first line.
        if (c.scalar("SELECT 1 FROM " + orcamento +
                         " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ? AND "
                         "cod_servico_e_outros = ? AND origem = 0 LIMIT 1",
                     {num, ano, numReq, refReq, servico})
                .isValid())
            continue;
        SeguraServicoRetornado(c, e, servico);
        QString colunas = "num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, ano_os, "
                          "qtde, valor, valor_parcelado, Valor_PrimeiraParc, data_execucao, inicio_serv, fim_serv, "
                          "tempo_serv, Situacao";
        // Same order as the column list above; a column added to one needs its value at the same
        // place in the other.
        db::Binds binds{numReq,
                        refReq,
                        servico,
                        0,
                        num,
                        ano,
                        qtde.paraBanco(),
                        valor.paraBanco(),
                        valor.paraBanco(),
                        (primeiraParcela ? valor : db::Dinheiro()).paraBanco(),
                        d12Data(l.mid(23, 10)),
                        d12Hora(l.mid(33, 8)),
                        d12Hora(l.mid(41, 8)),
                        d12Hora(l.mid(49, 8)),
                        2};
        // The connection type is added only for requests with a connection request. It is the
        // lowest code whose description contains the order's nature; without a match the column is
        // left out of the insert.
        if (c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "PEDIDO_LIGACAO") +
                         " WHERE Num_requerimento = ? AND Data_ref_requerimento = ? LIMIT 1",
                     {numReq, refReq})
                .isValid()) {
            const QVariant tipoLigacao = c.scalar(
                "SELECT cod_tipo_ligacao FROM " + TabelaRequerimento(c, "TIPO_LIGACAO") + " WHERE " +
                    c.dialect().ciLike("TRIM(descricao)", "?") + " ORDER BY cod_tipo_ligacao LIMIT 1",
                {"%" + db::escapeLike(e.rsOS.text("Natureza").trimmed())});
            if (tipoLigacao.isValid()) {
                colunas += ", cod_tipo_ligacao";
                binds << tipoLigacao;
            }
        }
        // The placeholders are counted from the binds, so the optional column needs no second form
        // of the statement.
        c.write("INSERT INTO " + orcamento + " (" + colunas + ") VALUES (" + QStringList(binds.size(), "?").join(", ") +
                    ")",
                binds);
    }
}

} // namespace rq::retorno
