/*
 * Turns the texts of the simple registration-change screen into stored codes and writes the new
 * request. Verificacao_inicial and MesmoRequerimento are separate steps for the caller:
 * InsereRequerimentoSimples calls neither, so it relies on the caller having run them. The insert
 * draws its numbers, writes the request from ColunasTelaSimples, then the budget rows and the
 * protocol, and for an immediate charge reads the budget rows back to build the slip lines and the
 * slip. Later steps depend on rows and numbers of earlier ones, so one transaction spans them and
 * commits at the end.
 */
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "common/limites.h"
#include "common/faltas.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/regras.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"
#include "requests/common/releitura.h"
#include "requests/misc/insercao.h"

namespace rq::altcadsimples {

namespace {

// A blank text is stored as one space, so the column gets neither an empty string nor a null.
QString grUmBranco(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QString(" ") : t;
}

// Decides whether the insert bills at once: the payment form must be text 1 or text 0 and the
// amount above zero. An amount LeValor cannot read counts as zero, so it gives no charge rather
// than an error.
bool grCobraAgora(const TelaSimples &t)
{
    const QString tipo = t.tipoCobranca.trimmed();
    return !t.valorAPagar.trimmed().isEmpty() &&
           (tipo == TextoCobrancaSimples(1) || tipo == TextoCobrancaSimples(0)) &&
           requests::LeValor(t.valorAPagar.trimmed()).value_or(db::Dinheiro()) > db::Dinheiro();
}

// A blank, half-typed or impossible date such as 31/02/2024 becomes the server's zero date instead
// of null; a valid one is stored at midnight.
QVariant grData(const QString &ddmmyyyy)
{
    const QDate d = QDate::fromString(ddmmyyyy.trimmed(), "dd/MM/yyyy");
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

} // namespace

FaturamentoExistente::FaturamentoExistente()
    : std::runtime_error(
          u("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!").toStdString())
{
}

// The stored code is not the index of the text: text 3 gives 0, text 1 gives 2 and text 2 gives 3.
// What is left, text 0 and unknown texts included, gives 1.
int CodigoCobranca(const QString &tipoCobranca)
{
    const QString t = tipoCobranca.trimmed();
    if (t == TextoCobrancaSimples(3))
        return 0;
    if (t == TextoCobrancaSimples(1))
        return 2;
    if (t == TextoCobrancaSimples(2))
        return 3;
    return 1;
}

// Compares whole texts: "SIM - VISTORIA" alone gives "Y", while a blank or unknown text falls
// through to "S" just as a plain "SIM" does.
QString OSConfirmadaGravada(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t == u("NÃO"))
        return "N";
    return t == "SIM - VISTORIA" ? "Y" : "S";
}

// Unlike OSConfirmadaGravada, a blank or unknown text has a code of its own here, "I".
QString DeferimentoGravado(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t == "SIM")
        return "S";
    return t == u("NÃO") ? "N" : "I";
}

// A line without a readable code gives 0, which Verificacao_inicial refuses and which the other
// callers would pass on as a street code.
qint64 CodigoRua(const QString &linhaRua)
{
    return CodigoTextoLogradouro(linhaRua.trimmed()).value_or(0);
}

// Checks run in a fixed order and stop at the first failure, so the clerk sees one message at a
// time. Nothing is read from the database; an empty result means that the save may go on.
std::optional<RecusaSimples> Verificacao_inicial(const TelaSimples &t)
{
    if (t.referencia.trimmed().isEmpty())
        return RecusaSimples{ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")), -1, {}};
    if (t.tipo.codigo <= 0)
        return RecusaSimples{u("É necessário informar o tipo de alteração cadastral. Verifique...!"), 0,
                             "CmbTipo_Alteracao"};
    if (CodigoRua(t.linhaRua) <= 0 || t.nome.trimmed().isEmpty())
        return RecusaSimples{u("É necessário informar o nome do requerente e endereço do requerente. Verifique...!"),
                             0, "TxtNome_requerente"};
    // Padding to four letters keeps uso[i] within the string for a short setting: "SN" is read as
    // "SNNN", so just the first document is required.
    const QString uso = t.tipo.usoObrigDoc.leftJustified(4, 'N');
    // The order of these rows must match the order of the letters in usoObrigDoc, since both are
    // walked with the same index.
    const struct {
        const QString *valor;
        const char *mensagem, *foco;
    } docs[] = {{&t.documentos, "É necessário o documento requerido. Verifique...!", "Txtdocumentos_apresentados"},
                {&t.cic, "É necessário o CPF. Verifique...!", "TxtDoc_CIC"},
                {&t.rg, "É necessário o RG. Verifique...!", "TxtDoc_RG"},
                {&t.cnpj, "É necessário o CNPJ. Verifique...!", "TxtDoc_CNPJ"}};
    for (int i = 0; i < 4; ++i)
        if (uso[i] == 'S' && docs[i].valor->trimmed().isEmpty())
            return RecusaSimples{u(docs[i].mensagem), 0, docs[i].foco};
    // An unfilled date box may still hold its slashes, so "  /  /    " has to count as blank. The
    // refusal needs both the choice and the date to be blank; either one is enough to pass.
    if (t.deferimento.trimmed().isEmpty() && t.dataDeferimento.trimmed().remove('/').trimmed().isEmpty())
        return RecusaSimples{u("É necessário informar a data do deferimento. Verifique...!"), 1, {}};
    if (t.tipoCobranca.trimmed().isEmpty())
        return RecusaSimples{u("É necessário informar a forma de pagto. Verifique...!"), 3, {}};
    return std::nullopt;
}

// Matches on street code, house number and request type together. A blank or non-numeric house
// number is searched as 0, the same value ColunasTelaSimples stores for it.
std::optional<QDateTime> MesmoRequerimento(db::Connection &req, const TelaSimples &t)
{
    // NULLS LAST keeps a request without a date from hiding a dated one at the same address.
    const db::Rows r = req.query("SELECT data_requerimento FROM Requerimento WHERE end_requerente = ? AND "
                                 "end_num_requerente = ? AND tipo_requerimento = ? "
                                 "ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                                 {CodigoRua(t.linhaRua), t.numero.trimmed().toLongLong(), t.tipo.codigo});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().dateTime("data_requerimento");
}

// Gives name and value pairs, so a caller can build its statement without depending on the order.
// Unreadable numbers become 0 and an unreadable discount becomes zero money, because the
// conversions here do not report errors.
QVector<QPair<QString, QVariant>> ColunasTelaSimples(const TelaSimples &t)
{
    return {{"tipo_requerimento", t.tipo.codigo},
            {"nome_requerente", t.nome.trimmed()},
            {"end_requerente", CodigoRua(t.linhaRua)},
            {"end_num_requerente", t.numero.trimmed().toLongLong()},
            {"end_compl_requerente", t.complemento.trimmed()},
            {"telefone", grUmBranco(t.telefone)},
            {"doc_Rg", grUmBranco(t.rg)},
            {"Doc_CIC", grUmBranco(t.cic)},
            {"Doc_CNPJ", grUmBranco(t.cnpj)},
            {"documentos_apresentados", t.documentos.trimmed()},
            {"OSconfirmada", OSConfirmadaGravada(t.osConfirmada)},
            {"deferimento", DeferimentoGravado(t.deferimento)},
            {"deferimento_data", grData(t.dataDeferimento)},
            {"Num_Protocolo", t.protocolo.trimmed().toLongLong()},
            {"Observacao", t.observacao.trimmed()},
            {"Tipo_Cobranca", CodigoCobranca(t.tipoCobranca)},
            {"desconto", requests::LeValor(t.desconto.trimmed()).value_or(db::Dinheiro()).paraBanco()},
            {"parcelas", NumeroInicial(t.parcelas)},
            {"Obs_conta_usuario", QString("")},
            {"Bloqueia_NovaVistoria", QString("N")}};
}

// The digit is worked out before the insert and returned even if the request already had a slip
// and no row was added.
int GravaGuiaSimples(db::Connection &req, qint32 numero, const QString &referencia, db::Dinheiro valor,
                     const QDateTime &venc)
{
    const QString ref = referencia.trimmed();
    // The reference is "yyyymm" and the digit wants the month first: request 123 of "202405" is
    // checked over "501" + "00123" + "05" + "2024".
    const int dv = Calcula_DVGuia("501" + zeros(numero, 5) + ref.mid(4, 2) + ref.left(4));
    req.exec("INSERT INTO Espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, dv_guia, valor, "
             "dt_venc, Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote, sequencia, situacao) "
             "SELECT ?, ?, 5, 1, ?, ?, ?, ?, ?, 0, 0, 0, 0, '0' WHERE NOT EXISTS (SELECT 1 FROM Espelho_conta "
             "WHERE Num_requerimento = ? AND Data_ref_requerimento = ?)",
             {numero, ref, dv, valor.paraBanco(), venc, kDataZeroServidor, kDataZeroServidor, numero, ref});
    return dv;
}

// Does the whole save on one connection. Each throw below leaves before tr.commit(), so the
// numbers drawn and the rows written so far are not kept.
InseridoSimples InsereRequerimentoSimples(db::Connection &req, const TelaSimples &t)
{
    InseridoSimples res;
    const bool protocolo = t.tipo.emiteProtocolo.trimmed() == "S";
    db::Transaction tr(req);
    // The counter row is tested first, so that a missing one stops the save with a message the
    // clerk can act on, before any number is drawn.
    if (!req.scalar("SELECT 1 FROM UltNum_requerimento WHERE indice = 1").isValid())
        throw std::runtime_error(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!").toStdString());
    if (protocolo && !req.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid())
        throw std::runtime_error(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!").toStdString());
    res.numero = qint32(req.drawCounter("UltNum_requerimento", "Num_requerimento", "indice = 1"));
    res.referencia = t.referencia.trimmed();
    res.dv = diversos::DVRequerimento(res.numero, res.referencia);
    // The drawn number can still collide with a stored request of the same month, for instance
    // after a counter was set back; the pair of number and reference must be unique.
    if (req.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   {res.numero, res.referencia})
            .isValid())
        throw std::runtime_error(u("Atenção...! Requerimento já cadastrado.").toStdString());
    res.protocolo = protocolo ? req.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1")
                              : t.protocolo.trimmed().toLongLong();
    // Settled before the request row is written, because that row's situacao depends on it; the
    // slip step further down may still turn it off.
    res.cobrado = grCobraAgora(t);
    const QDate hoje = QDate::currentDate();
    const QDate dataReq = QDate::fromString(t.dataRequerimento.trimmed(), "dd/MM/yyyy");
    // The typed date is joined to the current time, so requests of one day keep their order when
    // MesmoRequerimento looks for the latest. An unreadable date falls back to today.
    const QDateTime quando(dataReq.isValid() ? dataReq : hoje, QTime::currentTime());
    // This list and valores are matched by position. A column added here needs its value at the
    // same place there, or the values after it land in the wrong columns.
    QStringList colunas{"num_requerimento", "data_ref_requerimento", "num_requerimento_orig",
                        "data_ref_requerimento_orig", "dv_requerimento", "Data_CadContasConsumo", "cod_ligacao",
                        "end_servico", "end_num_servico", "end_compl_servico", "end_servico_lado_direito",
                        "end_servico_lado_esquerdo", "possui_ligacao", "mapa_cadastral", "id_operador",
                        "ArqGeradoContasConsumo", "situacao", "data_requerimento", "data_agendamentoOS"};
    // No appointment is the zero date, as every window writes it: the first
    // issue takes the request as due.
    db::Binds valores{res.numero, res.referencia, 0, "0", res.dv, kDataZeroServidor, 0, 0, 0, " ", 0, 0, "N",
                      "  00000000000000", OperadorRequerimento(t.operador), "N", res.cobrado ? 1 : 0, quando,
                      kDataZeroServidor};
    for (const auto &[coluna, valor] : ColunasTelaSimples(t)) {
        colunas << coluna;
        // A drawn protocol number replaces the typed one.
        valores << (coluna == "Num_Protocolo" ? QVariant(res.protocolo) : valor);
    }
    requests::SeguraNomeados(req, {t.tipo.codigo, u("Tipo de requerimento")}, {{CodigoRua(t.linhaRua), u("Logradouro")}});
    // One placeholder is made per column. Just the column names, which come from the code, are
    // joined into the statement; what the clerk typed is bound.
    req.exec("INSERT INTO Requerimento (" + colunas.join(", ") + ") VALUES (" +
                 QStringList(QList<QString>(colunas.size(), "?")).join(", ") + ")",
             valores);
    // Budget rows.
    for (const QString &linha : t.linhasOrcamento) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(linha);
        // Two amounts are kept for each budget line: the full value and the one after payment
        // form, discount and instalments. The slip is later built from the second.
        const db::Dinheiro parcelado = Define_Valor(l.valor, t.tipoCobranca, t.desconto, t.parcelas);
        requests::SeguraServicoMostrado(req, l.codigo, l.nome);
        // The service code is the key within the request: if two lines carry the same code, the
        // first is stored and the second adds nothing.
        req.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
                 "ano_os, qtde, valor, valor_parcelado, Situacao) SELECT ?, ?, ?, 1, 0, 0, ?, ?, ?, 0 WHERE NOT EXISTS "
                 "(SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                 "cod_servico_e_outros = ? AND origem = 1)",
                 {res.numero, res.referencia, l.codigo, l.qtde.paraBanco(), l.valor.paraBanco(), parcelado.paraBanco(),
                  res.numero, res.referencia, l.codigo});
    }
    const QString ano = res.referencia.left(4);
    if (protocolo) {
        // The protocol shows the locality, reached from the street through its district. A street
        // missing any of these links yields no row, and the text stays empty.
        const QVariant local =
            req.scalar("SELECT loc.Nome_Localidade FROM " + tabContas(req, "Logradouro") + " l INNER JOIN " +
                           tabContas(req, "Bairro") + " b ON b.cod_bairro = l.cod_bairro INNER JOIN " +
                           tabContas(req, "Localidade") +
                           " loc ON loc.cod_localidade = b.cod_localidade WHERE l.cod_logradouro = ?",
                       {CodigoRua(t.linhaRua)});
        const QString especie = t.tipo.descricao.toUpper().trimmed();
        // The name is cut to 34 characters before it is trimmed, and the type's description fills
        // both Especie and Assunto. Prefixo_num points back to the request, as "00123-2024" for
        // request 123 of 2024.
        req.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, Localidade, Remetente, Especie, "
                 "Assunto, roteiro, Prefixo_num, data_correspondencia) SELECT ?, ?, ?, ?, ?, ?, ?, ' ', ?, ? "
                 "WHERE NOT EXISTS (SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?)",
                 {res.protocolo, ano.toInt(), hoje.startOfDay(), local.toString().trimmed(),
                  t.nome.left(34).toUpper().trimmed(), especie, especie, zeros(res.numero, 5) + "-" + ano,
                  hoje.startOfDay(), res.protocolo, ano.toInt()});
    }
    if (res.cobrado) {
        const QDateTime venc = hoje.addDays(t.diasVenc).startOfDay();
        // Reads the stored rows back instead of walking the screen's lines again, so a service
        // code listed twice is billed once.
        for (const db::Row &o : req.query("SELECT cod_servico_e_outros, valor_parcelado FROM Orcamento WHERE "
                                          "num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1 "
                                          "ORDER BY cod_servico_e_outros",
                                          {res.numero, res.referencia})) {
            const qint64 cod = o.integer("cod_servico_e_outros");
            req.exec("UPDATE Orcamento SET Situacao = 1 WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                     "cod_servico_e_outros = ? AND origem = 1",
                     {res.numero, res.referencia, cod});
            // A line already there would be counted in the slip without
            // being written now: the save stops instead.
            if (req.scalar("SELECT 1 FROM Faturamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                           "cod_servico = ?",
                           {res.numero, res.referencia, cod})
                    .isValid())
                throw FaturamentoExistente();
            const db::Dinheiro v = db::Dinheiro::deVariant(o.value("valor_parcelado"));
            req.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, "
                     "valor, dt_venc, complemento, situacao) VALUES (?, ?, 5, 1, ?, ?, ?, ' ', '1')",
                     {res.numero, res.referencia, cod, v.paraBanco(), venc});
            // The slip's value is summed from the very amounts written as lines, so the total and
            // its lines agree.
            res.valorGuia += v;
        }
        // Lines that add up to nothing get no slip, and cobrado is cleared so that the caller does
        // not expect one.
        if (res.valorGuia > db::Dinheiro()) {
            res.dvGuia = GravaGuiaSimples(req, res.numero, res.referencia, res.valorGuia, venc);
        } else {
            res.cobrado = false;
        }
    }
    tr.commit();
    return res;
}

} // namespace rq::altcadsimples
