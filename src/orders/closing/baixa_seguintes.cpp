// A closing's follow-up request (see the header).

#include "orders/closing/baixa_seguintes.h"
#include "orders/closing/requerimento_seguinte.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::baixa {

namespace {

// The new request's work order: a counter below the year's highest number
// is raised past it first (highest + 2, as the order issue numbers); read
// under the counter's hold.
std::optional<QString> emiteOrdem(db::Connection &c, const RequerimentoSeguinte &novo, const QDateTime &hoje)
{
    // The reference text starts with the four-digit year, and the order is numbered within that
    // year.
    const int ano = novo.ref.left(4).toInt();
    const QString ultNum = TabelaRequerimento(c, "UltNum_OrdemServico");
    // Sets the column to itself: the value stays, but the write holds the counter row, so two
    // closings cannot both read the same number below.
    c.exec("UPDATE " + ultNum + " SET Num_os = Num_os WHERE indice = 1");
    const qint64 contador = c.scalar("SELECT Num_os FROM " + ultNum + " WHERE indice = 1").toLongLong();
    // A year with no orders yet gives a null maximum, read as 0, so the counter is then left as it
    // is.
    const qint64 maior = c.scalar("SELECT MAX(num_os) FROM OS WHERE ano_os = ?", {ano}).toLongLong();
    // With 120 as the year's highest and the counter at 100, the counter is raised to 121 and the
    // order gets 122. A counter already at 120 is not raised.
    const qint32 numOS = qint32(
        c.drawCounter(ultNum, "Num_os", "indice = 1", {}, contador < maior ? QString::number(maior + 1) : QString()));
    // A number already taken ends in a refusal text, and the caller's rollback then undoes the
    // request inserted before it.
    if (c.scalar("SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?", {numOS, ano}).isValid())
        return u("Erro na procura da OS. Verifique...!");
    // The check digit is taken over six digits of number and four of year, so order 122 of 2024
    // uses "0001222024". The order starts with no connection (0), the zero date in both execution
    // columns and the type's description as its Natureza.
    c.exec("INSERT INTO OS (Num_requerimento, Data_ref_requerimento, num_os, ano_os, dv_os, Tipo, Cod_ligacao, "
           "data_os_emissao, Dt_BaseEmissao, data_os_executado, data_os_termino, executado_por, duracao, "
           "num_hidrometro, Diametro_Hidr, Observacao, leitura_hidrometro, periodo, Situacao, Natureza) VALUES "
           "(?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', 0, ?, '0', ?)",
           {novo.num, novo.ref, numOS, ano, Calcula_DVGuia(zeros(numOS, 6) + zeros(ano, 4)), hoje, hoje,
            kDataZeroServidor, kDataZeroServidor, "X" + QString(16, '0'), novo.tipo.text("Descricao").trimmed()});
    // The request was inserted by this transaction: its row is this
    // closing's until it commits.
    estados::moveRequerimento(c, {novo.num, novo.ref}, estados::AcaoReq::EmitirSeguinte);
    // No value means success; any returned text, even an empty one, is a refusal.
    return std::nullopt;
}

} // namespace

// Fills a NovoSeguinte from the source request and the clerk's line, has CriaRequerimentoSeguinte
// insert it, then issues the order through the same connection, so request and order stand or fall
// together.
std::optional<QString> CriaSeguinte(db::Connection &c, EstadoBaixa &e, const Seguinte &s, const QString &marcada,
                                    const QString &janela)
{
    const db::Row &o = e.rsRequerimento;
    // A blank requester or "-" means the line names nobody of its own, and the name below stays
    // empty.
    const bool proprio = s.solicitante.trimmed() != "-" && !s.solicitante.trimmed().isEmpty();
    const QDateTime hoje = QDate::currentDate().startOfDay();
    NovoSeguinte n;
    n.tipo = s.tipo;
    n.referencia = e.vData_RefProc;
    n.textoAuditoria = marcada.left(30).trimmed();
    n.especie = s.descricao.left(30).toUpper().trimmed();
    n.dataRequerimento = hoje;
    n.idOperador = estado().DadosOperador.left(10);
    n.observacao = s.observacao.trimmed();
    n.observacaoReq = u("REQUERIMENTO DISPARADO AUTOMATICAMENTE PELO SISTEMA NA BAIXA DA OS. DO REQUERIMENTO DE NÚMERO: ") +
                      NumeroOrigemSeguinte(o);
    // The cut to 30 comes before the suffix is added, so the stored name can reach 45 characters.
    n.nomeRequerente = proprio ? s.solicitante.left(30).trimmed() + " (VIA BAIXA OS)" : QString();
    n.documentosDaOrigem = proprio;
    n.operador = estado().DadosOperador.left(10);
    n.programa = estado().NomeExecutavel;
    n.janela = janela;
    RequerimentoSeguinte novo;
    try {
        // A refusal becomes the returned text; any other exception passes on to the caller.
        novo = CriaRequerimentoSeguinte(c, o, n);
    } catch (const RecusaSeguinte &r) {
        return r.texto();
    }
    // Set before the order is issued, so both keep the new request's key even when emiteOrdem
    // refuses.
    e.vNumReqNovo = novo.num;
    e.vDataRefNovo = novo.ref;
    if (novo.tipo.text("emite_os").trimmed() == "S")
        return emiteOrdem(c, novo, hoje);
    return std::nullopt;
}

// The checks run in order and the first that fails is the one reported; a default result, with no
// notice, accepts the line.
ConferenciaSeguinte ConfereSeguinte(bool temTipo, bool temSolicitante, qint64 tipo, const QVector<qint64> &naLista)
{
    const QString titulo = "Controle de Dados";
    if (!temTipo)
        return {{"Campo de requerimento em branco. Verifique!", caixa::Critico | caixa::OkCancelar, titulo}};
    // The trailing true sets focoSolicitante, which the other refusals leave false.
    if (!temSolicitante)
        return {{"Campo de solicitante em branco. Verifique!", caixa::Critico | caixa::OkCancelar, titulo}, true};
    if (naLista.contains(tipo))
        return {{u("Atenção!!!") + "\r\n" + u("Este requerimento já está inserido na listagem para lançamento. Verifique!"),
                 caixa::Critico, titulo}};
    return {};
}

} // namespace rq::baixa
