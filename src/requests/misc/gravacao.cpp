/*
 * Writes a miscellaneous request to the database in separate steps, picked by a mode number in
 * Atualiza_campos and all fed by the same DadosRequerimento. Mode 1 updates a request row that
 * must already exist, while the others add its budget lines, protocol, payment slips and bill
 * revisions. The steps share the caller's connection and report refusals by throwing, so the
 * caller decides what happens to the work already done. Gravacao carries state between the caller
 * and the steps: whether the row is new goes in, and the slips come out. The public helpers turn
 * screen text into stored forms and split amounts into instalments.
 */
#include "requests/misc/gravacao.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/guias.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/releitura.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <stdexcept>

namespace rq::diversos {

namespace {

const QString kLiberacaoOS = QString::fromUtf8("* Liberação da OS");

// num / den ten-thousandths rounded to cents, half away from zero.
db::Dinheiro centavosGrav(__int128 num, __int128 den)
{
    // The sign is set aside and the division done on magnitudes, because integer division
    // truncates towards zero and the added half would round negatives the wrong way. The
    // denominator must not be 0.
    const bool neg = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    // Adds half a cent before dividing, without fractions: 12350 over 1 (1.2350) gives (24700 +
    // 100) / 200 = 124, or 1.24, while 12345 gives 123, or 1.23. Multiplying by 100 below returns
    // to ten-thousandths.
    const __int128 q = (2 * num + den * 100) / (2 * den * 100);
    return db::Dinheiro::deDecimos4(qint64(neg ? -q : q) * 100);
}

// Blank text is stored as a single space, so the columns filled through here never receive an
// empty string.
QString ouBrancoGrav(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

// Reads day, month and year by position once the separators are gone: "05/03/2024" becomes
// 05032024. Anything but eight digits, or an impossible day such as 31/02, yields an invalid date
// that callers must test.
QDate dataGrav(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

// For optional dates: blank or invalid text becomes the server's zero date instead of an error.
// Mandatory dates call dataGrav and refuse the invalid result themselves.
QVariant dataOuZeroGrav(const QString &texto)
{
    const QDate d = dataGrav(texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

QString doisGrav(const QString &t, int n)
{
    return t.trimmed().isEmpty() ? zeros(0, n) : zeros(fixo::ValorNumerico(t), n);
}

// The checks made here all throw before the UPDATE, so a refused request leaves its row untouched.
void modoRequerimento(db::Connection &c, const DadosRequerimento &d, bool novo)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    // A row the same save inserted has neither date nor observation yet.
    const db::Rows atual = novo ? db::Rows{db::Row({"data_requerimento", "observacaoreq"}, {QVariant(), QVariant()})}
                                : c.query("SELECT data_requerimento, observacaoreq FROM Requerimento "
                                          "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                          {d.numRequerimento, ref});
    // An UPDATE that matches no row raises no error by itself; this check turns a missing request
    // into a visible failure.
    if (atual.isEmpty())
        throw std::runtime_error(u("Requerimento não encontrado para gravação. Verifique...!").toStdString());

    // The notes of a forced cut or reconnection lead the observation once.
    const QString notas = NotasForcadas(d.religacaoForcada, d.corteForcado, d.situacaoUsuario);
    // The notes are added only when the text does not already start with them, so saving the same
    // request again does not repeat them.
    QString obsReq = d.observacaoReq.trimmed();
    if (!notas.isEmpty() && !obsReq.startsWith(notas))
        obsReq = (notas + obsReq).trimmed();
    // Other windows trust this marker as a release they wrote.
    if (obsReq.startsWith(kLiberacaoOS) && !atual.front().text("observacaoreq").startsWith(kLiberacaoOS))
        throw std::runtime_error(
            u("A observação do requerimento não pode começar com \"* Liberação da OS\". Verifique...!").toStdString());

    const QDate digitada = dataGrav(d.dataRequerimento);
    if (!digitada.isValid())
        throw std::runtime_error(u("Data inválida...!").toStdString());
    // The screen gives only a day, so the current time, cut to whole seconds, completes it. If the
    // stored date falls on that same day it is kept whole, and a later save does not move the
    // request's time.
    QVariant dataReq = QDateTime(digitada, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    if (!atual.front().isNull("data_requerimento") &&
        ParaDataHora(atual.front().value("data_requerimento")).date() == digitada)
        dataReq = atual.front().value("data_requerimento");

    const int tipoCobranca = TipoCobrancaGravado(d);
    // A secondary service whose charge sits on the principal one stores no discount of its own;
    // TipoCobrancaGravado tests the same three fields and returns 0 for it.
    const bool semCobrancaPropria = d.cobrancaNoPrincipal && d.abaServicosVisivel && !d.servicoPrincipal;
    const db::Dinheiro desconto =
        semCobrancaPropria ? db::Dinheiro() : LeValor(d.descontoTexto).value_or(db::Dinheiro());
    QString observacao = ouBrancoGrav(d.observacao) + (d.codLigacao > 0 ? Busca_ObsConta(qint32(d.codLigacao)) : QString());
    // Only the two exact answers count; any other text, blank included, is stored as "I".
    const QString deferimento = d.deferimentoTexto == "SIM" ? "S" : d.deferimentoTexto == u("NÃO") ? "N" : "I";

    // Names and values are paired by position alone: a column added, removed or moved here needs
    // the same change in valores, or the values after it land in the wrong columns.
    QStringList colunas{"Cod_ligacao", "Tipo_requerimento", "nome_requerente", "end_requerente",
                        "end_num_requerente", "end_compl_requerente", "telefone_celular_requerente",
                        "EmailRequerente", "telefone", "telefone_celular", "Telefone_Comercial", "doc_Rg", "Doc_CIC",
                        "Doc_CNPJ", "Email", "telefone_prop", "telefone_celular_prop", "Telefone_Comercial_prop",
                        "doc_rg_prop", "doc_cic_prop", "doc_cnpj_prop", "Email_Prop", "documentos_apresentados",
                        "end_servico", "end_num_servico", "end_compl_servico", "end_servico_lado_direito",
                        "end_servico_lado_esquerdo", "mapa_cadastral", "Observacao", "possui_ligacao",
                        "data_requerimento", "Num_Protocolo", "deferimento", "deferimento_data", "observacaoReq",
                        "observacaoConta", "data_agendamentoOS", "Tipo_Cobranca", "desconto", "parcelas",
                        "Obs_conta_usuario", "Bloqueia_NovaVistoria"};
    db::Binds valores{d.codLigacao,
                      d.codRequerimento,
                      d.nomeRequerente.trimmed(),
                      d.endRequerente,
                      d.endNumRequerente,
                      ouBrancoGrav(d.endComplRequerente),
                      ouBrancoGrav(d.celular),
                      ouBrancoGrav(d.email),
                      ouBrancoGrav(d.telefone),
                      " ",
                      " ",
                      ouBrancoGrav(d.rg),
                      CpfPontuado(d.cpf),
                      CnpjPontuado(d.cnpj),
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      ouBrancoGrav(d.documentos),
                      d.endServico,
                      d.endNumServico,
                      ouBrancoGrav(d.endComplServico),
                      d.ladoDireito,
                      d.ladoEsquerdo,
                      MapaCadastral(d),
                      observacao,
                      d.modoLink || d.possuiLigacao ? "S" : "N",
                      dataReq,
                      d.numProtocolo,
                      deferimento,
                      dataOuZeroGrav(d.deferimentoData),
                      ouBrancoGrav(obsReq),
                      ouBrancoGrav(d.observacaoConta),
                      dataOuZeroGrav(d.dataAgendamento),
                      tipoCobranca,
                      desconto.paraBanco(),
                      LeParcelas(d.parcelasTexto),
                      d.obsContaUsuario.left(50).trimmed(),
                      "N"};
    // With no recognised answer the column stays out of the UPDATE, so the stored value survives
    // instead of being overwritten.
    if (const auto os = OSConfirmada(d)) {
        colunas << "OSconfirmada";
        valores << *os;
    }
    requests::SeguraNomeados(c, {d.codRequerimento, u("Tipo de requerimento")},
                             {{d.endRequerente, u("Endereço do requerente"), d.nomeEndRequerente},
                              {d.endServico, u("Endereço do serviço"), d.nomeEndServico},
                              {d.ladoDireito, u("Lado direito"), d.nomeLadoDireito},
                              {d.ladoEsquerdo, u("Lado esquerdo"), d.nomeLadoEsquerdo}});
    // Joining with " = ?, " and closing with " = ?" gives one placeholder per column. The two key
    // values are bound last, matching the WHERE.
    c.exec("UPDATE Requerimento SET " + colunas.join(" = ?, ") +
               " = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           valores + db::Binds{d.numRequerimento, ref});
    requests::GravaEnderecosRequerimento(c, d.numRequerimento, ref, d.codLigacao, d.arrayEndRequerente, d.arrayEndServico);
}

// Inserts a budget line with its full value and its first and later instalments. The entry
// percentage is worked out once for the whole request and applied to each line, so the lines share
// the down payment in proportion.
void modoOrcamento(db::Connection &c, const DadosRequerimento &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Dinheiro entrada = LeValor(d.valorEntradaTexto).value_or(db::Dinheiro());
    const db::Dinheiro aPagar = LeValor(d.valorAPagarTexto).value_or(db::Dinheiro());
    const db::Dinheiro percentual = PercentualEntrada(entrada, aPagar);
    const db::Dinheiro desconto = LeValor(d.descontoTexto).value_or(db::Dinheiro());
    const int parcelas = LeParcelas(d.parcelasTexto);
    for (const QString &texto : d.linhasOrcamento) {
        const LinhaOrcamento l = LeLinha(texto);
        // Lines of another request type are left out, unless the charge is gathered on the
        // principal service, which then takes them all.
        if (l.tipoRequerimento != d.codRequerimento && !d.cobrancaNoPrincipal)
            continue;
        // With zero instalments the line is still inserted with its full value, but with a default
        // ValoresLinha for the split.
        const ValoresLinha v =
            parcelas > 0 ? Define_Valor(l.valor, percentual, d.tipoCobrancaTexto, desconto, parcelas, RestoDescontado::NoCentavo)
                          : ValoresLinha{};
        requests::InsereLinhaOrcamento(c, d.numRequerimento, ref, l.codigo, l.qtde, l.valor, v.primeira, v.parcelada,
                                       l.nome);
    }
}

// A protocol is identified by number and year, the year being the first four characters of the
// reference date. One that already exists is left exactly as it is, so saving a request again
// neither duplicates nor changes it.
void modoProtocolo(db::Connection &c, const DadosRequerimento &d)
{
    const QString ano = d.dataRefRequerimento.trimmed().left(4);
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {d.numProtocolo, ano.toInt()})
            .isValid())
        return;
    // The locality of the requester's street (the combo line's positions
    // fall across district and locality).
    QString localidade = " ";
    // A single space remains as the locality when there is no street code or when the joins find
    // no name.
    if (d.endRequerente > 0) {
        const QString l = c.scalar("SELECT loc.Nome_Localidade FROM " + tabContas(c, "Logradouro") + " l INNER JOIN " +
                                       tabContas(c, "Bairro") + " b ON b.cod_bairro = l.cod_bairro INNER JOIN " +
                                       tabContas(c, "Localidade") +
                                       " loc ON loc.cod_localidade = b.cod_localidade WHERE l.cod_logradouro = ?",
                                   {d.endRequerente})
                              .toString()
                              .trimmed();
        if (!l.isEmpty())
            localidade = l;
    }
    const QString especie = d.especie.toUpper().trimmed();
    // The sender is cut to 34 characters before trimming, so leading blanks count towards the
    // limit.
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, Localidade, remetente, Especie, "
           "roteiro, Prefixo_num, data_correspondencia, Assunto) VALUES (?, ?, ?, ?, ?, ?, ' ', ?, ?, ?)",
           {d.numProtocolo, ano.toInt(), dataOuZeroGrav(d.dataRequerimento), localidade,
            d.nomeRequerente.left(34).toUpper().trimmed(), especie, zeros(d.numRequerimento, 5) + "-" + ano,
            QDate::currentDate().startOfDay(), especie});
}

void modoRevisao(db::Connection &c, const DadosRequerimento &d)
{
    // An amount takes 11 positions: eight for the whole part, one separator that is skipped, and
    // two for the cents. Starting at 94, it reads 94 to 101 and 103 to 104, and the next amount
    // begins at 105.
    auto valor = [](const QString &linha, int inicio) {
        return LeValor(fixo::Pedaco(linha, inicio, 8) + "," + fixo::Pedaco(linha, inicio + 9, 2))
            .value_or(db::Dinheiro())
            .paraBanco();
    };
    // The selected lines are fixed-width text, so these positions must follow the layout of the
    // list that produced them. The slip number is joined from three pieces, 5 + 6 + 1 characters,
    // skipping the separators at 6 and 13.
    for (const QString &linha : d.revisoesSelecionadas) {
        const QString data = fixo::Pedaco(linha, 84, 10);
        const QDate dt = QDate::fromString(data, "dd/MM/yyyy");
        c.exec("INSERT INTO OS_Adicional05 (num_Requerimento, data_ref_Requerimento, Num_guia, LeituraOcorCons, "
               "dt_leitura, vr_agua, vr_esgoto, Vr_Multa, Vr_Outros) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {d.numRequerimento, d.dataRefRequerimento.trimmed(),
                fixo::Pedaco(linha, 1, 5) + fixo::Pedaco(linha, 7, 6) + fixo::Pedaco(linha, 14, 1),
                fixo::Pedaco(linha, 64, 20),
                data == QString(10, '0') || !dt.isValid() ? kDataZeroServidor : dt.startOfDay(), valor(linha, 94),
                valor(linha, 105), valor(linha, 116), valor(linha, 127)});
    }
}

void falhaGrav(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// Works out how many slips to write and when each falls due, then hands both to the shared slip
// writer, which gets g.indiceGuia and g.guias to work with.
void modoContas(db::Connection &c, const DadosRequerimento &d, Gravacao &g)
{
    const int parcelas = LeParcelas(d.parcelasTexto);
    if (parcelas == 0)
        return;
    const QString tipo = d.tipoCobrancaTexto.trimmed();
    // One slip per instalment needs both billing type 1 and one of these three issue codes;
    // otherwise a single slip is written, though the number of instalments typed is still passed
    // on.
    const bool varias = tipo == TextoCobranca(1) && QStringList{"B", "X", "V"}.contains(d.emiteConta.trimmed());
    const QDate primeira = dataGrav(d.vencimentoTexto);
    if (!primeira.isValid())
        falhaGrav(u("Data inválida...!"));
    // The slip's own codes are written by the slip writer: the slip-number
    // triggers stay off for the save's transaction.
    if (estado().TriggerSeqConta == "S")
        DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true);
    requests::ParametrosGuias p;
    p.numRequerimento = d.numRequerimento;
    p.dataRef = d.dataRefRequerimento;
    p.guias = varias ? parcelas : 1;
    p.parcelasDigitadas = parcelas;
    p.atualizando = d.atualizando;
    // The weekend shift is applied to each finished date and never fed back, so shifts do not add
    // up. The lambda holds references to locals and must be used before this function returns.
    p.vencimento = [&](int i) { return ForaDoFimDeSemana(VencimentoParcela(primeira, i, d.manterVencimento)); };
    requests::GravaGuiasRequerimento(c, p, g.indiceGuia, g.guias);
}

} // namespace

// Each instalment is counted from the first date, not from the previous one, so a short month does
// not change the day for those after it: from 31/01/2024, the second falls on 29/02 and the third
// on 31/03. With manter set, every instalment keeps the first date.
QDate VencimentoParcela(const QDate &primeira, int parcela, bool manter)
{
    if (manter || parcela <= 1)
        return primeira;
    // Months are added to day 1, which exists in every month, and only then is the wanted day
    // restored, limited to the month's length.
    const QDate mes = QDate(primeira.year(), primeira.month(), 1).addMonths(parcela - 1);
    return QDate(mes.year(), mes.month(), qMin(primeira.day(), mes.daysInMonth()));
}

// Saturday and Sunday both move forward to Monday, even into the next month: 31/03/2024, a Sunday,
// becomes 01/04. Holidays are not considered, and an invalid date comes back unchanged.
QDate ForaDoFimDeSemana(const QDate &d)
{
    if (d.dayOfWeek() == Qt::Saturday)
        return d.addDays(2);
    if (d.dayOfWeek() == Qt::Sunday)
        return d.addDays(1);
    return d;
}

// Builds a positional code whose three forms are laid out to the same 16 characters: unmarked is
// two blanks and 14 zeros, and route type "1" puts eight zeros where sector, block and lot would
// be. Readers by position depend on blanks and zeros being kept.
QString MapaCadastral(const DadosRequerimento &d)
{
    if (!d.mapaMarcado)
        return "  " + QString(14, '0');
    const QString zona = d.zona.trimmed().leftJustified(2, ' ', true);
    if (d.tipoRotaLeit.trimmed() == "1")
        return zona + doisGrav(d.rota, 2) + QString(8, '0') + doisGrav(d.sequencia, 4);
    // The sub-block and sub-lot take exactly one position each: blank becomes a space and longer
    // text keeps its first character.
    auto umGrav = [](const QString &t) { return t.trimmed().isEmpty() ? QString(" ") : t.trimmed().left(1); };
    return zona + doisGrav(d.rota, 2) + doisGrav(d.setor, 2) + doisGrav(d.quadra, 2) + umGrav(d.subQuadra) +
           doisGrav(d.lote, 2) + umGrav(d.subLote) + doisGrav(d.unidade, 4);
}

// Returns empty text when nothing was forced. If both flags are set, the disconnection note comes
// first, because it is put in front of the text already built. Any situation other than "P" gets
// the wording for a cut.
QString NotasForcadas(bool religacaoForcada, bool corteForcado, const QString &situacaoUsuario)
{
    const QString situacao = situacaoUsuario == "P" ? u("*desligado a pedido*. ") : u("*cortado   por  FPG*. ");
    QString notas;
    if (religacaoForcada)
        notas = u("*Obs.: Está sendo efetuado um requerimento para Religação    de um usuário que está com situação ") +
                situacao;
    if (corteForcado)
        notas = u("*Obs.: Está sendo efetuado um requerimento para desligamento de um usuário que está com situação ") +
                situacao + notas;
    return notas;
}

// Decides in order: when the type issues no service order, the screen's answer stands; then
// several services in one run may force "N"; then an amount due may force "N"; last comes the
// screen's answer again. An empty result means that no answer was recognised.
std::optional<QString> OSConfirmada(const DadosRequerimento &d)
{
    auto escolha = [&]() -> std::optional<QString> {
        if (d.osConfirmadaTexto == "SIM")
            return QString("S");
        if (d.osConfirmadaTexto == u("NÃO"))
            return QString("N");
        if (d.osConfirmadaTexto == "SIM - VISTORIA")
            return QString("Y");
        return std::nullopt;
    };
    // An order waits as "N" while a positive amount is due under billing type 1 or 2 on the
    // principal service, whatever the screen says.
    auto pagamento = [&]() -> std::optional<QString> {
        if (d.cobrancaNoPrincipal && !d.valorAPagarTexto.trimmed().isEmpty()) {
            const QString t = d.tipoCobrancaTexto.trimmed();
            if ((t == TextoCobranca(2) || t == TextoCobranca(1)) &&
                LeValor(d.valorAPagarTexto).value_or(db::Dinheiro()) > db::Dinheiro())
                return QString("N");
        }
        return escolha();
    };
    if (d.emiteOS != "S")
        return escolha();
    // In a run of several services, those after index 0 are always held at "N", and so is the
    // first when a supervisor authorised the order. Otherwise the first goes on to the payment
    // rule.
    if (d.executarOrdem && d.servicosSolicitados > 1) {
        if (d.ordemAutorizadaSupervisor || d.indiceServico != 0)
            return QString("N");
    }
    return pagamento();
}

int TipoCobrancaGravado(const DadosRequerimento &d)
{
    if (d.cobrancaNoPrincipal && d.abaServicosVisivel && !d.servicoPrincipal)
        return 0;
    const QString t = d.tipoCobrancaTexto.trimmed();
    // Type 1 is missing from the list because it is also the fallback: its own text and any
    // unrecognised text both end in 1.
    for (int i : {0, 2, 3})
        if (t == TextoCobranca(i))
            return i;
    return 1;
}

// Missing digits are taken as lost leading zeros: "123456789" becomes "001.234.567-89". Text
// without digits gives one space, not a row of zeros.
QString CpfPontuado(const QString &texto)
{
    const QString n = Somente_Numeros(texto);
    if (n.isEmpty())
        return " ";
    const QString d = n.rightJustified(11, '0');
    return d.left(3) + "." + d.mid(3, 3) + "." + d.mid(6, 3) + "-" + d.mid(9, 2);
}

QString CnpjPontuado(const QString &texto)
{
    // An alphanumeric CNPJ keeps its letters.
    const QString n = Somente_LetrasDigitos(texto);
    if (n.isEmpty())
        return " ";
    // Padding on the left applies to letters as well: "AB123" becomes "00.000.000/0AB1-23".
    const QString d = n.rightJustified(14, '0');
    return d.left(2) + "." + d.mid(2, 3) + "." + d.mid(5, 3) + "/" + d.mid(8, 4) + "-" + d.mid(12, 2);
}

// Gives a percentage with four decimals, rounded half away from zero: 50.00 of 200.00 is 500000 *
// 1000000 / 2000000 = 250000, or 25.0000. Nothing to pay gives 0 instead of a division by zero.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar)
{
    if (aPagar.zero())
        return {};
    __int128 n = __int128(entrada.decimos4()) * 1000000;
    __int128 den = aPagar.decimos4();
    const bool neg = (n < 0) != (den < 0);
    if (n < 0)
        n = -n;
    if (den < 0)
        den = -den;
    const __int128 q = (2 * n + den) / (2 * den);
    return db::Dinheiro::deDecimos4(qint64(neg ? -q : q));
}

// Splits one amount into a first payment and the value of each later one, according to the billing
// type. Types other than 1, 2 and 3 keep the full value in parcelada, without discount, and leave
// primeira at its default.
ValoresLinha Define_Valor(db::Dinheiro valor, db::Dinheiro percentualEntrada, const QString &tipoCobranca,
                          db::Dinheiro desconto, int parcelas, RestoDescontado resto)
{
    ValoresLinha r;
    r.parcelada = valor;
    const QString t = tipoCobranca.trimmed();
    // Percentages share the money scale of ten-thousandths, so 100 % is 1000000. The products need
    // 128 bits: an amount of 1000.00 times two percentages can reach 10^19, beyond a 64-bit
    // integer.
    const __int128 v = valor.decimos4(), e = percentualEntrada.decimos4(), cem = 1000000; // 100 %
    const __int128 semDesconto = cem - desconto.decimos4();
    if (t == TextoCobranca(1) || t == TextoCobranca(3)) {
        // The down payment counts as one of the instalments, so the rest is spread over one fewer;
        // a single instalment still divides by 1.
        const int divisor = parcelas > 1 ? parcelas - 1 : 1;
        if (desconto > db::Dinheiro()) {
            // For 100.00 with 10 % discount, 25 % entry and 4 instalments, the first is 100 * 0.90
            // * 0.25 = 22.50 and the others share 67.50, that is 22.50 each.
            r.primeira = centavosGrav(v * semDesconto * e, cem * cem);
            // Without an entry the whole discounted amount is spread. NoCentavo rounds it to cents
            // before dividing, while the other choice divides first and rounds once, so the two
            // can differ by a cent.
            if (e > 0)
                r.parcelada = DivideCentavos(centavosGrav(v * semDesconto * (cem - e), cem * cem), divisor);
            else if (resto == RestoDescontado::NoCentavo)
                r.parcelada = DivideCentavos(centavosGrav(v * semDesconto, cem), divisor);
            else
                r.parcelada = centavosGrav(v * semDesconto, cem * divisor);
        } else {
            if (e != 0 && e != cem)
                r.parcelada = centavosGrav(v * (cem - e), cem);
            // Without discount, 100.00 at 25 % over 4 instalments gives 25.00 now and 75.00 / 3 =
            // 25.00 for each of the others.
            r.primeira = centavosGrav(v * e, cem);
            r.parcelada = DivideCentavos(r.parcelada, divisor);
        }
    } else if (t == TextoCobranca(2)) {
        // Type 2 is not divided: both fields hold the whole discounted value, whatever the number
        // of instalments.
        r.parcelada = r.primeira = centavosGrav(v * semDesconto, cem);
    }
    return r;
}

// Mode 1 reads g.requerimentoNovo, so it must be set beforehand; mode 4 is the only step given g
// to write into. An unknown mode does nothing and raises no error.
void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d, Gravacao &g)
{
    switch (modo) {
    case 1: modoRequerimento(c, d, g.requerimentoNovo); break;
    case 2: modoOrcamento(c, d); break;
    case 3: modoProtocolo(c, d); break;
    case 4: modoContas(c, d, g); break;
    case 5: modoRevisao(c, d); break;
    default: break;
    }
}

// For callers that need nothing back: the Gravacao lives only for this call, so requerimentoNovo
// has its default value and slips gathered by mode 4 are dropped.
void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d)
{
    Gravacao g;
    Atualiza_campos(c, modo, d, g);
}

} // namespace rq::diversos
