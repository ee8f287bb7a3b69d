/*
 * Builds the report of requests to be entered in the accounts system and marks as sent those
 * printed for the first time. NaoImpressos or a reprint selects the requests;
 * Imprimir_Cadastramento has them turned into lines in memory, stores these in the work table
 * TemporarioReq2, asks for the destination, writes the marks and prints. BloqTemporario(true) has
 * to succeed first, since the routines that clear and fill the table throw without its hold.
 * Methods return little: the outcome is read from vInterrompido, vCancelado and vImprimiu.
 */
#include "transfer/relatoriotransf.h"
#include "transfer/transferencia.h"

#include "common/caixa.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <optional>

namespace rq::transf {

namespace {

const char *kTituloRelTransf = "Controle de Dados";

void avisoRelTransf(const QString &texto) { caixa::MsgBox(texto, caixa::Critico, u(kTituloRelTransf)); }

// Characters `de` to `ate` of an item's value, counted from 1 as its layout is.
QString trechoAlt(const QString &valor, int de, int ate) { return valor.mid(de - 1, ate - de + 1); }

// Tells work orders from inspections and budgets by the start of the text, in either case of
// letters. The colon counts: a text with ORÇAMENTO but no colon after it is still work, and so is
// a blank one.
bool naturezaDeTrabalho(const QString &natureza)
{
    return !natureza.startsWith("VISTORIA", Qt::CaseInsensitive) &&
           !natureza.startsWith(u("ORÇAMENTO:"), Qt::CaseInsensitive);
}

// Wider than the test for charging in Imprimir_PreparaArquivo, which takes only 1 and 3: an order
// in 5 gives its date and meter to the line but no value.
bool osExecutada(const db::Row &os) { return QStringList{"1", "3", "5"}.contains(os.text("situacao").trimmed()); }

// "RUA DAS FLORES, 00120 AP 3" of an address item; false when the street is unknown.
bool enderecoAlt(const QString &valor, QString &texto)
{
    bool ok = false;
    // The value is laid out by position: street code in 1 to 4, house number in 5 to 9, complement
    // in 10 to 19. The number is copied as text, so its leading zeros stay.
    const int cod = valor.left(4).trimmed().toInt(&ok);
    if (!ok)
        return false;
    db::Connection &c = ConexaoContas();
    const db::Rows r = c.query("SELECT tipo, nome_logradouro FROM logradouro WHERE cod_logradouro = ?", {cod});
    if (r.isEmpty())
        return false;
    texto = r.front().text("tipo").trimmed() + " " + r.front().text("nome_logradouro").trimmed() + ", " +
            trechoAlt(valor, 5, 9) + " " + trechoAlt(valor, 10, 19);
    return true;
}

// Reads groups of five characters, the first three being the service code. A group without a
// numeric code, or with a code the service table lacks, is left out without a message.
QString servicosAlt(const QString &valor)
{
    QStringList lista;
    const int fim = int(valor.trimmed().size());
    for (int pos = 1; pos <= fim; pos += 5) {
        const QString grupo = valor.mid(pos - 1, 5);
        bool ok = false;
        const int cod = grupo.left(3).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const db::Rows r = ConexaoContas().query("SELECT nome_servico FROM servico WHERE cod_servico = ?", {cod});
        if (!r.isEmpty())
            lista << r.front().text("nome_servico").trimmed() + " - " + grupo.right(3);
    }
    return lista.join(", ");
}

// Entries of 12 characters: an end date of 8, a covenant code of 3, "#".
QString conveniosAlt(const QString &valor)
{
    QStringList lista;
    for (int pos = 0;;) {
        const int fim = int(valor.indexOf('#', pos));
        if (fim < 0)
            break;
        // The code is taken backwards from the "#" and qMax keeps the start from going negative in
        // a short entry. With "20250131007#" the "#" is at 11, so the code is "007", the date is
        // the first eight characters and the next entry starts at 12. Text after the last "#" is
        // ignored.
        const QString codigo = valor.mid(qMax(0, fim - 3), fim - qMax(0, fim - 3));
        lista << valor.mid(pos, 8) + " " + Busca_NomeConvenio(codigo);
        pos = fim + 1;
    }
    return lista.isEmpty() ? QString("CANCELADO") : lista.join(", ");
}

// The text of one item; empty when the item adds nothing.
QString textoItemAlt(int tipo, const QString &valor, bool primeiro)
{
    // The trimmed copy serves free texts and single codes. Items read by position must use `valor`
    // itself, because losing a leading blank would shift every field after it.
    const QString v = valor.trimmed();
    QString end;
    switch (tipo) {
    case 1: return "NOME: " + valor;
    // An unknown street drops the property address from the description, while the correspondence
    // address below keeps its label with nothing after it.
    case 2: return enderecoAlt(valor, end) ? u("END. DO IMÓVEL: ") + end : QString();
    case 3: return enderecoAlt(valor, end) ? "END. DA CORRESP.: " + end : QString("END. DA CORRESP.:  ");
    case 4: return "OBS. CONTA: " + v;
    case 5:
        // Five pairs of three digits for units and two for category: a value starting "00201"
        // prints "DOM. 002-01".
        return "ECONOMIA: DOM. " + trechoAlt(valor, 1, 3) + "-" + trechoAlt(valor, 4, 5) + " COM. " +
               trechoAlt(valor, 6, 8) + "-" + trechoAlt(valor, 9, 10) + " IND. " + trechoAlt(valor, 11, 13) + "-" +
               trechoAlt(valor, 14, 15) + u(" PÚB. ") + trechoAlt(valor, 16, 18) + "-" + trechoAlt(valor, 19, 20) +
               " OUT. " + trechoAlt(valor, 21, 23) + "-" + trechoAlt(valor, 24, 25);
    case 6:
        // The last character picks the month: "10-" gives day 10 of the previous month, "10+" of
        // the following one, and any other ending the current month.
        return "VENC.: DIA " + valor.left(2) + " " +
               (v.endsWith('-')   ? u("MÊS ANTERIOR")
                : v.endsWith('+') ? u("MÊS POSTERIOR")
                                  : u("MÊS CORRENTE"));
    case 7: return "TELEFONE: " + v;
    case 8: return "RG: " + v;
    case 9: return "HIDR.: " + v;
    case 10: return u("SERVIÇO: ") + (v == "1" ? u("ÁGUA") : v == "2" ? u("ÁGUA E ESGOTO") : QString("ESGOTO"));
    case 11: return "TIPO COBR.: " + v;
    case 12: return "OBS. LEIT.: " + v;
    case 13: return (primeiro ? QString("SERV. ADICONAL: ") : QString("SERV. ADICIONAL: ")) + servicosAlt(valor);
    case 14: return u("PROPRIETÁRIO: ") + valor;
    case 15: return "CIC: " + v;
    case 16: return "CNPJ: " + v;
    case 17: return u("CONVÊNIO: ") + conveniosAlt(valor);
    case 18: return "PRAZO CORTE: " + v;
    case 19:
        if (v == "0")
            return u("ENTREGA DA CONTA: Normal (na própria rota)");
        if (v == "1")
            return "ENTREGA DA CONTA: Retida (em outra rota)";
        if (v == "2")
            return "ENTREGA DA CONTA: via Correio";
        if (v == "3")
            return "ENTREGA DA CONTA: via Internet";
        return {};
    case 39: return u("COBRAR TAXA DE RESÍDIO: ") + v;
    default: return {};
    }
}

// A piece of the description for its column: a single blank when blank.
QString pedacoAlt(const QString &d, int de, int ate)
{
    const QString p = trechoAlt(d, de, ate);
    return p.trimmed().isEmpty() ? QString(" ") : p;
}

} // namespace

// Joins the item texts in the order given and skips those that come out empty, so no stray
// separator appears. Items 11 with "2" and 18 with "30" give "TIPO COBR.: 2 - PRAZO CORTE: 30".
QString DescricaoAlteracao(const QVector<QPair<int, QString>> &itens)
{
    QString d;
    for (const auto &[tipo, valor] : itens) {
        const QString t = textoItemAlt(tipo, valor, d.isEmpty());
        if (t.isEmpty())
            continue;
        d += d.isEmpty() ? t : " - " + t;
    }
    return d;
}

// Working state of one build of the lines. Request fields are set once per request and line fields
// once per budget item; `porChave` maps a line's key to its index in `linhas`, and a filled
// `falta` ends the build.
struct ImpressaoTransf::Preparo {
    explicit Preparo(db::Connection &con) : c(con) {}
    db::Connection &c;
    QVector<LinhaTransf> linhas;
    QHash<QString, int> porChave;
    int contador = 0;
    QString falta; // the message of missing data
    // The request and its type (read again only when it changes).
    db::Row requerimento, tipo;
    qint64 codTipo = -1;
    // What the request gives each of its lines.
    bool incluir = false;
    int kind = 0;
    QDate data;
    QString hidrometro, diametro;
    qint64 leitura = 0;
    QString classif, tiposLigacao, alteracao;
    // What the line gives.
    QString codigo, descricao, chave;
};

ImpressaoTransf::ImpressaoTransf() = default;
ImpressaoTransf::~ImpressaoTransf() = default;

// Needed before a new report: no other method here lowers vInterrompido, so one left up from an
// earlier run would stop the next right after its first read.
void ImpressaoTransf::limpaEstado()
{
    vImprimiu = vArquivoPreparado = vInterrompido = vCancelado = false;
}

// Takes or releases the hold on the work table. False means it could not be taken, and then no
// report can be stored. It has to last through printing, since the report reads the table itself.
bool ImpressaoTransf::BloqTemporario(bool bloqueia)
{
    if (!bloqueia) {
        bloqueio_.reset();
        return true;
    }
    Protecao p;
    return p([&] { bloqueio_ = SeguraTabelaTrabalho(ConexaoRequerimento(), "ctrl_temporarioreq2"); });
}

// An empty result means either no rows or a failed read; callers tell them apart by vInterrompido.
db::Rows ImpressaoTransf::le(const QString &sql, const db::Binds &binds)
{
    db::Rows r;
    Protecao p;
    if (!p([&] { r = ConexaoRequerimento().query(sql, binds); })) {
        vInterrompido = true;
        return {};
    }
    return r;
}

// A request is held back in two cases: its type issues a bill, its situation is below 2 and a bill
// row exists for it; or its type issues service orders and its situation is below 4. Only "N"
// turns either off, so a blank field counts as issuing. In situation 3 a request without orders is
// due, one with orders is not. The bill table is queried only when the two cheaper tests pass.
bool ImpressaoTransf::Devido(const db::Row &requerimento, const db::Row &tipo)
{
    const qint64 situacao = requerimento.integer("Situacao");
    if (tipo.text("emite_Conta").trimmed().toUpper() != "N" && situacao < 2 &&
        !ConexaoRequerimento()
             .query("SELECT 1 FROM Espelho_Conta WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                    {requerimento.integer("Num_requerimento"), requerimento.text("Data_ref_requerimento")})
             .isEmpty())
        return false;
    return !(tipo.text("emite_os").trimmed().toUpper() != "N" && situacao < 4);
}

// Matches the type's kind with the options chosen for the run; a kind outside 0 to 3 has no option
// and is taken regardless.
bool ImpressaoTransf::tomado(qint64 tipo) const
{
    switch (tipo) {
    case 0: return ChkAltCadastral;
    case 1: return ChkPedLigacao;
    case 2: return ChkReqDiversos;
    case 3: return ChkOSRevelia;
    default: return true;
    }
}

// Moves the request to situation 5, which takes it out of NaoImpressos and into the reprints, and
// settles its transfer mark. `tipo` must be the type of this same request, since it decides
// whether the mark may change.
void ImpressaoTransf::Atualiza_Requerimento(db::Connection &c, const db::Row &requerimento, const db::Row &tipo)
{
    const QString arq = requerimento.text("ArqGeradoContasConsumo").trimmed().toUpper();
    // Marked as sent, a request the transfer has yet to write would be
    // passed over by every later run: it keeps its mark.
    const QString informa = tipo.text("Informa_Contas_e_Consumo").trimmed().toUpper();
    const bool aEscrever = vNivel_Integ_Sist != 0 && (informa == "A" || informa == "T") &&
                           (tipo.integer("Tipo") == 1 || requerimento.integer("Cod_ligacao") > 0);
    // X and Y are kept in every case, N and P only while the transfer still has the request to
    // write. With integration on, type "A", a connection code and mark "N", the mark stays "N"
    // though the situation becomes 5; with integration level 0 it turns to P or S.
    const bool mantem = arq == "X" || arq == "Y" || (aEscrever && (arq == "N" || arq == "P"));
    // Values are bound in the order the statement names them: date, mark when there is one, then
    // the two key columns.
    db::Binds binds{QDate::currentDate().startOfDay()};
    QString sets = "Situacao = 5, Data_CadContasConsumo = ?";
    if (!mantem) {
        sets += ", ArqGeradoContasConsumo = ?";
        binds << (Verifica_OSAbertasReq(c, requerimento, vOS_Divide_Natureza) ? "P" : "S");
    }
    // Another workstation's run may have sent it meanwhile.
    c.exec("UPDATE " + TabelaRequerimento(c, "Requerimento") + " SET " + sets +
               " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND Situacao < 5",
           binds + db::Binds{requerimento.integer("Num_requerimento"), requerimento.text("Data_ref_requerimento")});
}

// Prints the requests not yet sent and marks them. `devidos` and `tiposDevidos` run in parallel,
// so one index gives a request and its type; add to both or to neither.
void ImpressaoTransf::NaoImpressos()
{
    // Ordering by type puts equal types together, so the loop reads each type row once per group
    // instead of once per request.
    const db::Rows sel = le("SELECT * FROM Requerimento WHERE Situacao < 5 "
                            "ORDER BY Tipo_Requerimento NULLS FIRST, data_ref_requerimento, num_requerimento",
                            {});
    if (vInterrompido || sel.isEmpty())
        return;
    db::Rows devidos, tiposDevidos;
    qint64 semTipo = -1;
    Protecao p;
    const bool ok = p([&] {
        // The block may run again from the start after a failure, so whatever an earlier attempt
        // collected is thrown away first.
        devidos.clear();
        tiposDevidos.clear();
        semTipo = -1;
        db::Row tipo;
        qint64 codTipo = -1;
        for (const db::Row &r : sel) {
            // An empty `somente` means no restriction; otherwise number and trimmed reference must
            // both match.
            if (!somente.isEmpty() &&
                !somente.contains(QPair<qint32, QString>(qint32(r.integer("num_requerimento")),
                                                          r.text("data_ref_requerimento").trimmed())))
                continue;
            if (tipo.names().isEmpty() || r.integer("Tipo_requerimento") != codTipo) {
                codTipo = r.integer("Tipo_requerimento");
                const db::Rows t = ConexaoRequerimento().query(
                    "SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?", {codTipo});
                if (t.isEmpty()) {
                    // One missing type abandons the whole selection. The code is carried out in
                    // `semTipo` so that the block ends normally and the message is shown after it.
                    semTipo = codTipo;
                    return;
                }
                tipo = t.front();
            }
            if (!tomado(tipo.integer("Tipo")) || tipo.text("Informa_Contas_e_Consumo").trimmed().toUpper() == "N")
                continue;
            if (Devido(r, tipo)) {
                devidos << r;
                tiposDevidos << tipo;
            }
        }
    });
    if (!ok) {
        vInterrompido = true;
        return;
    }
    if (semTipo >= 0) {
        vInterrompido = true;
        avisoRelTransf("Tipo de requerimento (" + zeros(semTipo, 3) + u(") não encontrado. Verifique...!"));
        return;
    }
    if (devidos.isEmpty())
        return;
    // The marking goes in as a callback because it must wait until the lines are stored and the
    // destination is chosen; a cancelled question then leaves every request due for the next run.
    Imprimir_Cadastramento(devidos, [&] {
        db::Connection &c = ConexaoRequerimento();
        // Marked by reference, then number, as every writer of several
        // requests takes them, not in the report's order, so two runs or a
        // run and a period cancellation never wait on each other's rows.
        QList<int> ordem(devidos.size());
        std::iota(ordem.begin(), ordem.end(), 0);
        // Compares reference first, then number: request 900 of 202501 comes before request 3 of
        // 202502.
        const auto chave = [&](int i) {
            return std::pair(devidos.at(i).text("Data_ref_requerimento").trimmed(),
                             devidos.at(i).integer("Num_requerimento"));
        };
        std::sort(ordem.begin(), ordem.end(), [&](int a, int b) { return chave(a) < chave(b); });
        // All marks share one transaction and are committed together, so the list is not left half
        // marked.
        db::Transaction t(c);
        for (int i : ordem)
            Atualiza_Requerimento(c, devidos.at(i), tiposDevidos.at(i));
        t.commit();
        vImprimiu = true;
    });
}

// Prints requests already in situation 5 again and writes no marks. `filtro` is SQL text added as
// it stands, so it must begin with " AND" and carry its values as placeholders filled from
// `binds`.
void ImpressaoTransf::reimprime(const QString &filtro, const db::Binds &binds)
{
    const db::Rows sel =
        le("SELECT * FROM Requerimento WHERE Situacao = 5" + filtro + " ORDER BY data_ref_requerimento, num_requerimento",
           binds);
    if (vInterrompido || sel.isEmpty())
        return;
    // Set ahead of the printing; Imprimir_Cadastramento lowers it again when the clerk cancels or
    // no line results.
    vImprimiu = true;
    Imprimir_Cadastramento(sel);
}

void ImpressaoTransf::ReimpressaoGeral() { reimprime({}, {}); }

void ImpressaoTransf::ReimpressaoPorData(const QDate &data)
{
    // The upper bound is the start of the next day and is excluded, so the whole day is covered
    // whatever time the column holds.
    reimprime(" AND Data_CadContasConsumo >= ? AND Data_CadContasConsumo < ?",
              {data.startOfDay(), data.addDays(1).startOfDay()});
}

void ImpressaoTransf::ReimpressaoPorDataRef(const QString &anoMes)
{
    reimprime(" AND Data_ref_requerimento = ?", {anoMes});
}

// The order of steps matters: lines stored, destination asked, marks written, report printed. A
// failure in one step sets vInterrompido and skips those after it. If only the printing fails the
// marks are already committed, and the requests are then found by the reprints.
void ImpressaoTransf::Imprimir_Cadastramento(const db::Rows &selecao, const std::function<void()> &marca)
{
    vArquivoPreparado = false;
    const QVector<LinhaTransf> linhas = Imprimir_PreparaArquivo(selecao);
    if (vInterrompido)
        return;
    Protecao p;
    if (!p([&] {
            // Clearing and filling commit together, so a failed insert does not leave the table
            // with part of the new lines.
            db::Transaction t(ConexaoRequerimento());
            Limpar_TemporarioReq2();
            Grava_TemporarioReq2(linhas);
            t.commit();
        })) {
        vInterrompido = true;
        return;
    }
    // Marks are written only once the clerk chose where the report goes;
    // with nothing to print, there is nothing to ask.
    int destino = -1;
    if (!linhas.isEmpty()) {
        destino = Pergunta_DestinoImpressao(u("Deseja enviar o arquivo de impressão (registros à serem cadastrados no "
                                              "'Ruvado v Eroriza') direto para a impressora?"));
        if (destino < 0) {
            vCancelado = true;
            vImprimiu = false;
            return;
        }
    }
    // Comes before the test for no lines on purpose: a request of kind 3 without a charge gives no
    // line but still has to be marked, or it would be selected in every run.
    if (marca) {
        Protecao m;
        if (!m(marca)) {
            vInterrompido = true;
            return;
        }
    }
    if (linhas.isEmpty()) {
        vImprimiu = false;
        return;
    }
    Protecao i;
    if (!i([&] { imprime(destino); }))
        vInterrompido = true;
}

// Turns each request into one line per accounting code charged, or into a single line without
// value when nothing is charged. Nothing is written to the database here. A failure or missing
// data returns an empty list with vInterrompido set, which is how the caller tells it from a
// selection that gives no lines.
QVector<LinhaTransf> ImpressaoTransf::Imprimir_PreparaArquivo(const db::Rows &requerimentos)
{
    // Built again whole when the clerk retries after a failure.
    std::optional<Preparo> preparo;
    Protecao protege;
    const bool ok = protege([&] {
        Preparo &p = preparo.emplace(ConexaoRequerimento());
        for (const db::Row &r : requerimentos) {
            Define_Variaveis_01(p, r);
            bool linhaOrcamento = false;
            const qint64 cobranca = r.integer("Tipo_Cobranca");
            if (p.falta.isEmpty() && cobranca != 0) {
                const QString emite = p.tipo.text("emite_Conta").trimmed().toUpper();
                for (const db::Row &item :
                     p.c.query("SELECT * FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                               "ORDER BY ano_os, num_os, origem, cod_servico_e_outros",
                               {r.integer("Num_requerimento"), r.text("Data_ref_requerimento")})) {
                    bool cobra = false;
                    // Items of origin 0 belong to a service order and are charged only if that
                    // order exists, is work and stands at 1 or 3.
                    if (item.integer("origem") == 0) {
                        const db::Rows os =
                            p.c.query("SELECT natureza, situacao FROM OS WHERE num_os = ? AND ano_os = ? AND "
                                      "num_requerimento = ? AND data_ref_requerimento = ?",
                                      {item.integer("num_os"), item.integer("ano_os"), item.value("num_requerimento"),
                                       item.value("data_ref_requerimento")});
                        cobra = !os.isEmpty() && naturezaDeTrabalho(os.front().text("natureza")) &&
                                QStringList{"1", "3"}.contains(os.front().text("situacao").trimmed());
                    } else {
                        // Other items depend on the request: charging type 3 takes them all, type
                        // 1 only with more than one instalment and a bill setting other than X or
                        // B. Type 1 in three instalments with setting "S" is charged; in one
                        // instalment it is not.
                        cobra = cobranca == 3 ||
                                (emite != "X" && emite != "B" && r.integer("parcelas") > 1 && cobranca == 1);
                    }
                    const db::Dinheiro valor =
                        cobra ? db::Dinheiro::deVariant(item.value("valor_parcelado")) : db::Dinheiro();
                    // An item not charged has value zero here, so this one test drops it together
                    // with items whose instalment is zero or negative.
                    if (valor > db::Dinheiro()) {
                        linhaOrcamento = true;
                        if (!Atualiza_TemporarioReq2(p, &item, valor))
                            return;
                    }
                }
            }
            // Also the way out when the type was missing: the item loop was skipped, and the call
            // returns false because `falta` is filled.
            if (!linhaOrcamento && !Atualiza_TemporarioReq2(p, nullptr, db::Dinheiro()))
                return;
        }
    });
    if (!ok) {
        vInterrompido = true;
        return {};
    }
    // Missing data discards the lines of every request, including those already built, so no
    // partial report is printed.
    if (!preparo->falta.isEmpty()) {
        vInterrompido = true;
        avisoRelTransf(preparo->falta);
        return {};
    }
    return preparo->linhas;
}

// Gathers what all lines of one request share. It returns early for a missing type or a kind not
// chosen and leaves the previous request's values in place; Atualiza_TemporarioReq2 therefore has
// to test `falta` and `incluir` before using them.
void ImpressaoTransf::Define_Variaveis_01(Preparo &p, const db::Row &r)
{
    p.requerimento = r;
    if (p.tipo.names().isEmpty() || r.integer("Tipo_requerimento") != p.codTipo) {
        p.codTipo = r.integer("Tipo_requerimento");
        const db::Rows t = p.c.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?", {p.codTipo});
        p.tipo = t.isEmpty() ? db::Row() : t.front();
        if (t.isEmpty()) {
            p.falta = "Tipo de requerimento " + QString::number(p.codTipo) + u(" não cadastrado. Verifique...!");
            return;
        }
    }
    const qint64 k = p.tipo.integer("Tipo");
    p.incluir = tomado(k);
    if (!p.incluir)
        return;
    const qint32 num = qint32(r.integer("Num_requerimento"));
    const QString ref = r.text("Data_ref_requerimento");
    const db::Binds chave{num, ref};
    // Kind 0 is carried as 4, both in the tests below and in the line's valor11; the other kinds
    // keep their number.
    p.kind = k == 0 ? 4 : int(k);
    // The request's own date stands unless an executed work order has an end date; with several,
    // the last by year and number wins.
    p.data = r.dateTime("data_requerimento").date();
    p.hidrometro = p.diametro = QString();
    p.leitura = 0;
    QStringList classif;
    for (const db::Row &os : p.c.query("SELECT * FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                       "ORDER BY ano_os, num_os",
                                       chave)) {
        // The work done gives the date and the meter; any order its classifications.
        if (osExecutada(os) && naturezaDeTrabalho(os.text("natureza"))) {
            if (!os.isNull("data_os_termino"))
                p.data = os.dateTime("data_os_termino").date();
            if (!os.text("num_hidrometro").trimmed().isEmpty())
                p.hidrometro = os.text("num_hidrometro");
            if (!os.text("Diametro_Hidr").trimmed().isEmpty())
                p.diametro = os.text("Diametro_Hidr");
            // Unlike meter and diameter, which keep the last value that is not blank, the reading
            // follows the last executed work order even when it is zero. If the first order names
            // a meter and the second leaves it blank, the line shows the first one's meter with
            // the second one's reading.
            p.leitura = os.integer("leitura_hidrometro");
        }
        for (const db::Row &cl : p.c.query("SELECT d.descricao FROM OS_Classif o, OS_CadClassif d WHERE o.cod_classif = "
                                           "d.cod_classif AND o.num_os = ? AND o.ano_os = ? ORDER BY o.cod_classif",
                                           {os.integer("num_os"), os.integer("ano_os")}))
            classif << cl.text("descricao").trimmed();
    }
    p.classif = classif.join(", ");
    QStringList tipos;
    for (const db::Row &tl : p.c.query("SELECT t.descricao FROM Pedido_Ligacao_Tipo p, Tipo_Ligacao t WHERE "
                                       "p.cod_tipo_ligacao = t.cod_tipo_ligacao AND p.num_requerimento = ? AND "
                                       "p.data_ref_requerimento = ? ORDER BY p.cod_tipo_ligacao",
                                       chave))
        tipos << tl.text("descricao").trimmed();
    // Without connection types of its own, the request is described by its request type.
    p.tiposLigacao = tipos.isEmpty() ? p.tipo.text("Descricao").trimmed() : tipos.join(", ");
    p.alteracao.clear();
    if (p.kind == 4) {
        QVector<QPair<int, QString>> itens;
        for (const db::Row &it : p.c.query("SELECT tipo_altCad, alteracao FROM Requerimento_AltCad WHERE "
                                           "num_requerimento = ? AND data_ref_requerimento = ? ORDER BY tipo_altCad",
                                           {num, ref.trimmed()}))
            itens.append({int(it.integer("tipo_altCad")), it.text("alteracao")});
        // 500 is what the four report columns hold together: 150, 100, 150 and 100 characters.
        // Longer descriptions lose their end.
        p.alteracao = DescricaoAlteracao(itens).left(500);
    }
}

// Fills the fields of one line; a null `item` stands for the line without a charge and gets the
// code "---". An unknown service stops the report, while an unknown accounting code only puts a
// notice in the description.
bool ImpressaoTransf::Define_Variaveis_02(Preparo &p, const db::Row *item)
{
    p.codigo = "---";
    p.descricao.clear();
    if (item) {
        const qint64 serv = item->integer("cod_servico_e_outros");
        const db::Rows s = p.c.query("SELECT cod_contabil FROM Servico WHERE cod_servico = ?", {serv});
        if (s.isEmpty()) {
            p.falta = u("Serviço ") + zeros(serv, 3) + u(" não encontrado. Verifique...!");
            return false;
        }
        p.codigo = s.front().text("cod_contabil");
        const db::Rows cc = p.c.query("SELECT Descricao FROM Cod_Contabil WHERE cod_contabil = ?", {p.codigo.trimmed()});
        p.descricao = cc.isEmpty() ? u("CÓD. NÃO ENCONTRADO") : cc.front().text("Descricao").trimmed();
    }
    // Number in six digits, reference and accounting code: request 123 of 202501 without a charge
    // gives "000123202501---". Items with the same accounting code therefore share a key and end
    // up in one line.
    p.chave = (zeros(p.requerimento.integer("Num_requerimento"), 6) + p.requerimento.text("Data_ref_requerimento") +
               p.codigo)
                  .trimmed();
    // Counts calls, not lines: merged and skipped ones use up numbers too, so the index has gaps
    // but still rises.
    ++p.contador;
    return true;
}

// Adds a line or its value to the list. False means data is missing and the build must stop; a
// line left out on purpose still returns true.
bool ImpressaoTransf::Atualiza_TemporarioReq2(Preparo &p, const db::Row *item, db::Dinheiro valor)
{
    if (!p.falta.isEmpty() || !Define_Variaveis_02(p, item))
        return false;
    if (!p.incluir || (p.kind == 3 && valor.zero()))
        return true;
    vArquivoPreparado = true;
    if (p.porChave.contains(p.chave)) {
        // Two items of 10.00 and 5.50 under one accounting code become a single line of 15.50,
        // which keeps the index of the first.
        p.linhas[p.porChave.value(p.chave)].valor01 += valor;
        return true;
    }
    LinhaTransf l;
    // Zero padding makes the text index sort in the order the lines were made.
    l.Indice = zeros(p.contador, 10);
    l.Campo01 = p.chave;
    l.Campo02 = p.requerimento.text("Data_ref_requerimento");
    // Packed by position: meter number padded to 15, reading in nine digits, then the diameter
    // from character 25.
    l.campo03 = p.hidrometro.trimmed().leftJustified(15, ' ') + zeros(p.leitura, 9) + p.diametro.trimmed();
    l.Campo04 = p.codigo.left(25).trimmed().leftJustified(25, ' ') + p.descricao.left(25);
    l.campo05 = p.data.toString("dd/MM/yyyy");
    l.Campo06 = (p.classif.isEmpty() ? p.tiposLigacao : p.tiposLigacao + " - " + p.classif).left(150);
    l.Campo07 = pedacoAlt(p.alteracao, 1, 150);
    l.campo08 = pedacoAlt(p.alteracao, 151, 250);
    l.campo09 = pedacoAlt(p.alteracao, 251, 400);
    l.campo10 = pedacoAlt(p.alteracao, 401, 500);
    l.valor01 = valor;
    l.valor06 = qint32(p.requerimento.integer("Num_requerimento"));
    l.valor11 = p.kind;
    p.porChave.insert(p.chave, int(p.linhas.size()));
    p.linhas << l;
    return true;
}

// Deletes every row, whoever wrote it, which is why it refuses to run without the hold. It opens
// no transaction and relies on the caller's.
void ImpressaoTransf::Limpar_TemporarioReq2()
{
    if (!bloqueio_)
        throw db::Error(db::ErrorKind::Other, u("TemporarioReq2 sem o bloqueio de ctrl_temporarioreq2."));
    ConexaoRequerimento().exec("DELETE FROM TemporarioReq2");
}

void ImpressaoTransf::Grava_TemporarioReq2(const QVector<LinhaTransf> &linhas)
{
    // The same condition as for clearing: rows added without the hold could mix with another run's
    // report.
    if (!bloqueio_)
        throw db::Error(db::ErrorKind::Other, u("TemporarioReq2 sem o bloqueio de ctrl_temporarioreq2."));
    db::Connection &c = ConexaoRequerimento();
    for (const LinhaTransf &l : linhas)
        c.exec("INSERT INTO TemporarioReq2 (Indice, Campo01, Campo02, campo03, Campo04, campo05, Campo06, Campo07, "
               "campo08, Campo09, campo10, valor01, valor06, valor11) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {l.Indice, l.Campo01, l.Campo02, l.campo03, l.Campo04, l.campo05, l.Campo06, l.Campo07, l.campo08,
                l.campo09, l.campo10, l.valor01.paraBanco(), l.valor06, l.valor11});
}

// Sets up the report over the stored lines and prints it. Settings apply to the report currently
// chosen, so main report and subreport are filled in turn and each is connected while it is the
// chosen one.
void ImpressaoTransf::imprime(int destino)
{
    const Estado &e = estado();
    const QString contas = e.NomeBancodeDados_Contas, req = e.NomeBancodeDados_Requerimento;
    RptPrint.Reset();
    RptPrint.setReportFileName(e.DirExe_Requerimento + "/DadosParaContaseConsumo.rpt");
    RptPrint.setSelectionFormula(QString());
    // Apostrophes are doubled because the value sits inside quotes in the formula and a single one
    // would end the text early.
    RptPrint.setFormula(1, "vTipo_Rota_Leit = '" + QString(vTipo_Rota_Leit).replace("'", "''") + "'");
    const char *enderecos[] = {"BAIRRO", "LOCALIDADE", "LOGRADOURO", "MUNICIPIO"};
    // The four address tables are assigned twice, to positions 0 to 3 and again to 4 to 7; the
    // order must follow the tables in the report file.
    for (int i = 0; i < 8; ++i)
        RptPrint.setDataFile(i, Monta_NomeTabela(contas, enderecos[i % 4]));
    RptPrint.setDataFile(8, Monta_NomeTabela(req, "REQUERIMENTO"));
    RptPrint.setDataFile(9, Monta_NomeTabela(req, "TEMPORARIOREQ2"));
    for (int i = 10; i <= 14; ++i)
        RptPrint.setDataFile(i, QString());

    // From here to the call with an empty name, every setting goes to the subreport, whose table
    // positions start again at 0.
    RptPrint.setSubreportToChange("Pedido_ligacao");
    RptPrint.setSelectionFormula("{PEDIDO_LIGACAO.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
                                 "{PEDIDO_LIGACAO.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}");
    RptPrint.setFormula(1, QString());
    RptPrint.setDataFile(0, Monta_NomeTabela(req, "PEDIDO_LIGACAO"));
    RptPrint.setDataFile(1, Monta_NomeTabela(contas, "LOGRADOURO"));
    RptPrint.setDataFile(2, Monta_NomeTabela(contas, "BAIRRO"));
    for (int i = 3; i <= 14; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);
    RptPrint.setSubreportToChange(QString());
    Conecta_Relatorio(RptPrint);
    Define_SubRelatorioImpressao(RptPrint, "Cabec");
    Bloqueia_TabelaTemp(4);
    RptPrint.setDestination(destino);
    RptPrint.PrintReport();
}

// Prints the list of requests that had problems. It reads TEMPORARIOREQ rather than this class's
// TemporarioReq2, so it needs no hold from BloqTemporario, and it leaves the outcome flags as they
// are.
void ImpressaoTransf::setImpTransfProbl()
{
    const int destino = Pergunta_DestinoImpressao(
        u("Atenção...!\n\nForam encontrados problemas durante a transferência dos dados.\n"
          "Deseja enviar o arquivo direto para a impressora?"));
    // A negative destination means the clerk declined, and nothing is set up or printed.
    if (destino < 0)
        return;
    Protecao p;
    p([&] {
        const Estado &e = estado();
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/listatransfprobl.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
        for (int i = 2; i <= 14; ++i)
            RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

} // namespace rq::transf
