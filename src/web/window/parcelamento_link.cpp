/*
 * Turns the note of a model P solicitation into an instalment deal and loads it into the debt
 * window. LePedidoParcelamento parses the note or throws, and its PedidoParcelamento feeds both
 * TextoParcelamento, for the readable text, and EntregaParcelamento, which fills the window.
 * SeguraDealEntregue holds the row while it is open, and BaixaParcelamento later moves it on,
 * taking the caller's own hold as `propria`. Row states go through the shared estados functions.
 */
#include "web/window/parcelamento_link.h"

#include "common/digitos.h"
#include "common/estados_solicitacao.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/common/precos.h"
#include "web/window/cobranca_link.h"

#include <stdexcept>

namespace rq::web {

namespace {

// Never returns, which lets `valor` read its optional right after the check. The whole note goes
// into the message.
[[noreturn]] void recusa(const QString &oque, const QString &observacao)
{
    throw std::runtime_error(
        (u("Observação do parcelamento fora do formato (") + oque + "): " + observacao).toStdString());
}

db::Dinheiro valor(const QString &t, const QString &oque, const QString &observacao)
{
    const std::optional<db::Dinheiro> v = requests::LeValor(t.trimmed());
    if (!v)
        recusa(oque, observacao);
    return *v;
}

} // namespace

// Same cell order as CelulasSolicitacao up to Cod_ReqLink, the fifteenth and last here. Rows start
// unticked, and the date shows with or without a connection.
QStringList CelulasParcelamento(const LinhaCobranca &l)
{
    return {u("q"),
            "0",
            l.dataHora.toString("dd/MM/yyyy") + "\n" + l.dataHora.toString("HH:mm"),
            zeros(l.codLigacao, 5) + "-" + QString::number(l.dvLigacao),
            l.codRequerimento ? QString::number(l.codRequerimento) : "-",
            QString(),
            l.nome,
            "PARCELAMENTO",
            u(kRotuloParcelamento) + l.observacao,
            "-",
            "-",
            QString(),
            l.dataHora.toString("dd/MM/yyyy HH:mm"),
            l.observacao.toUpper(),
            QString::number(l.codReqLink)};
}

PedidoParcelamento LePedidoParcelamento(const QString &observacao)
{
    // "#100|3x50|...|a" splits into entry "#100", instalments "3x50", references and e-mail. Parts
    // after the fourth are ignored.
    const QStringList partes = observacao.split('|');
    if (partes.size() < 4)
        recusa(u("quatro partes separadas por \"|\""), observacao);
    PedidoParcelamento p;
    // The download puts a "#" in front of the note.
    p.entrada = valor(partes[0].mid(1), "entrada", observacao);
    // An entry of zero passes; a negative one is refused.
    if (p.entrada.decimos4() < 0)
        recusa(u("entrada negativa"), observacao);
    // Either "x" or "X" separates count and value: "3x50" gives 3 and "50". A second one makes
    // three pieces and is refused.
    const QStringList parcelas = partes[1].split(QChar('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parcelas.size() != 2)
        recusa(u("parcelas"), observacao);
    bool ok = false;
    p.parcelas = parcelas[0].trimmed().toInt(&ok);
    if (!ok || p.parcelas < 1)
        recusa(u("número de parcelas"), observacao);
    // With the entry as the first, each instalment's guide takes its index
    // in the two digits of the guide number and of its code.
    if (p.parcelas > kMaxParcelasLink)
        recusa(u("número de parcelas acima de ") + QString::number(kMaxParcelasLink), observacao);
    p.valorParcela = valor(parcelas[1], u("valor da parcela"), observacao);
    if (p.valorParcela.decimos4() < 0)
        recusa(u("valor da parcela negativo"), observacao);
    // Kept whole, label included, for TextoParcelamento; the months are cut out of it separately.
    p.referencias = partes[2];
    // A 13-character label, the months separated by ".", one closing character.
    const QString meses = partes[2].mid(13).chopped(qMin(qsizetype(1), partes[2].mid(13).size()));
    // After the label, "03/2024.04/2024." loses its last character and gives "032024" and
    // "042024", the form EntregaParcelamento compares. A part with nothing after the label gives
    // an empty month list and is not refused.
    for (QString m : meses.split('.', Qt::SkipEmptyParts)) {
        m = m.trimmed().remove('/');
        if (m.size() != 6 || !soDigitos(m))
            recusa(u("referências"), observacao);
        // A month 13 or 00 would quietly select no debt.
        if (const int mes = m.left(2).toInt(); mes < 1 || mes > 12)
            recusa(u("mês da referência ") + m.left(2) + "/" + m.mid(2), observacao);
        p.mesesReferencia << m;
    }
    p.email = partes[3].trimmed();
    return p;
}

QString TextoParcelamento(const PedidoParcelamento &p)
{
    return u(" SOLICITAÇÃO DE PARCELAMENTO:  Entrada no valor de R$ ") + FormataNumero(p.entrada, 2, true) + " + " +
           QString::number(p.parcelas) + " parcela(s) no valor de R$ " + FormataNumero(p.valorParcela, 2, true) +
           u(". Referência(s): ") + QString(p.referencias).replace(".", ", ") +
           u(". (Sem add. Multa/Juros/Correção e Lançamentos Futuros).") + "\n" + "Email : " + p.email;
}

bool TemGuiaQuitacao(db::Connection &contas, qint32 codLigacao)
{
    // Asks just whether such a row exists, so one is enough.
    return !contas
                .query("SELECT Cod_Ligacao FROM " + tabContas(contas, "contaarraste") +
                           " WHERE Cod_Ligacao = ? AND tipo = 1 AND natureza = 1 AND situacao = '0' LIMIT 1",
                       {codLigacao})
                .isEmpty();
}

// Works in order: personal data, cleared options and totals, ticked debts, then instalments. The
// name is overwritten, while address, phone and documents are filled only where the window has
// none.
void EntregaParcelamento(JanelaParcelamentoDebito &j, const db::Row &usuario, const PedidoParcelamento &p)
{
    const QString nome = usuario.text("Nome").trimmed();
    j.setCaption(u("Parcelamento de débito - ") + nome + " (" + zeros(usuario.integer("Cod_ligacao"), 5) + "-" +
                 QString::number(usuario.integer("Dv_ligacao")) + ")");
    j.setTxtNome_requerente(nome);
    if (j.CmbEnd_requerente().isEmpty()) {
        j.Busca_Logradouro(qint32(usuario.integer("end_imo")));
        const QString numero = usuario.text("num_imo").trimmed();
        // Text that is not a number converts to 0, so "S/N" or "0" leaves the house number unset.
        if (numero.toInt() > 0)
            j.setMskEnd_num_requerente(numero);
        j.setTxtend_compl_requerente(usuario.text("compl_imo").trimmed());
    }
    if (j.TxtTelefone().isEmpty())
        j.setTxtTelefone(usuario.text("telefone").trimmed());
    if (j.TxtDoc_RG().isEmpty())
        j.setTxtDoc_RG(usuario.text("doc_Rg").trimmed());
    if (j.MskDoc_CIC().isEmpty())
        j.setMskDoc_CIC(usuario.text("Doc_CIC").trimmed());
    if (j.MskDoc_CNPJ().isEmpty())
        j.setMskDoc_CNPJ(usuario.text("Doc_CNPJ").trimmed());
    j.setChkAgregarCorrecao(false);
    j.setChkAgregarJurosMora(false);
    j.setChkAgregarJurosNasParc(false);
    j.setChkAgregarMulta(false);
    // The debts are loaded before they are counted, as `n` bounds both loops below.
    j.Debitos_Preenche_Campos(0);
    const int n = j.LstDebitos_ListCount();
    for (int i = 0; i < n; ++i)
        j.LstDebitos_setSelected(i, false);
    // Selection and totals are cleared first, so what ends up ticked comes from the deal alone.
    const QString zero = FormataNumero(db::Dinheiro(), 2, false);
    j.setTxtCorrecao(zero);
    j.setTxtJurosMora(zero);
    j.setTxtMulta(zero);
    j.settxtTotal(zero);
    j.settxtValorTotal(zero);
    // Characters 8 to 13 of a list line must equal the month, as in "032024". Every debt of that
    // month is ticked, and a month without debts ticks none.
    for (const QString &mes : p.mesesReferencia)
        for (int i = 0; i < n; ++i)
            if (j.LstDebitos_List(i).mid(7, 6) == mes)
                j.LstDebitos_setSelected(i, true);
    // The entry counts as the first instalment.
    j.setmskParcelas(QString::number(p.parcelas + 1));
    j.setTxtVrParcelas1(FormataNumero(p.entrada, 2, false));
    // Called by hand because setting the text is not a focus change; count and entry must be in
    // place first.
    j.TxtVrParcelas1_LostFocus();
    j.setLink_autoAtendimento(true);
    j.setLink_emailRetorno(p.email);
}

// An empty result means the row is held on `posse`; otherwise the text says why not. Unlike
// ReservaSolicitacaoLink, a row in 'E' is not accepted.
QString SeguraDealEntregue(db::Reserva &posse, qint32 codReqLink)
{
    try {
        if (posse.segura("ReqLink_requerimentos", "Cod_ReqLink = ? AND Situacao = 'A'", {codReqLink}))
            return {};
    } catch (const db::Error &e) {
        if (e.kind() != db::ErrorKind::Lock)
            throw;
        return estados::solicitacaoMudou(codReqLink, estados::descricaoSolicitacao("E")).texto();
    }
    db::Connection &c = posse.conexao();
    // The hold failed on the state, so the current one is read for the message. No value means the
    // row no longer exists.
    const QVariant agora = c.scalar("SELECT Situacao FROM " + tabReq(c, "ReqLink_requerimentos") +
                                        " WHERE Cod_ReqLink = ?",
                                    {codReqLink});
    return estados::solicitacaoMudou(codReqLink,
                                     agora.isValid() ? estados::descricaoSolicitacao(agora.toString())
                                                     : QString::fromUtf8("excluída"),
                                     !agora.isValid())
        .texto();
}

// False means the row had left 'A'. Database errors, a lock included, go up to the caller.
bool BaixaParcelamento(db::Connection &req, qint32 codReqLink, const db::Reserva *propria, QString *motivo)
{
    db::Transaction t(req);
    try {
        estados::seguraSolicitacao(req, codReqLink, estados::AcaoLink::BaixarDeal, QString("A"), propria);
    } catch (const estados::EstadoMudou &e) {
        if (motivo)
            *motivo = e.texto();
        // Leaves without a commit, as nothing was written.
        return false;
    }
    estados::moveSolicitacao(req, codReqLink, estados::AcaoLink::BaixarDeal);
    t.commit();
    return true;
}

} // namespace rq::web
