// The groups of rows of a registration-change request, written from the
// entered value through the connection that holds the save's transaction.
#include "requests/registration/gravacao_altcad.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/cedente.h"
#include "common/codigobarras.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/common/guias_requerimento.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"
#include "requests/common/releitura.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/registration/altcad.h"
#include "requests/registration/orcamento_altcad.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace rq::altcadinteg {

namespace {

// Blank text is stored as a single space, so an empty box and a box holding only spaces end up the
// same in the table. Other text is stored trimmed.
QString ouBranco(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

// Text that does not read as a date comes back as an invalid QDate instead of raising an error, so
// callers must test isValid(). dataOuZero swaps in a fallback, while gravaRequerimento refuses to
// go on.
QDate data(const QString &texto)
{
    return ligacao::DataDigitada(Somente_Numeros(texto));
}

// The optional date columns take the kDataZeroServidor value when the box holds no valid date, not
// NULL. A valid date is stored at the start of its day.
QVariant dataOuZero(const QString &texto)
{
    const QDate d = data(texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// Gives the street code read from the line, or 0 when none can be read, so the caller always has a
// number to bind.
qint64 rua(const QString &linha)
{
    return CodigoTextoLogradouro(linha.trimmed()).value_or(0);
}

// An accounts table named through the connection that holds the save.
QString contasGrav(db::Connection &c, const char *tabela)
{
    // Only the database name comes from the accounts connection or, when that is not open, from
    // the configured name. The query itself still runs through the connection passed in, so it
    // sees what the save's transaction has written so far.
    const Estado &e = estado();
    return c.tableName(e.Conexao_Contas ? e.Conexao_Contas->ownDb() : e.NomeBancodeDados_Contas, tabela);
}

// gravaGuias recognises the already-billed failure by comparing the exception text with this one.
// The wording must stay identical to the text thrown by the slip writer, or the failure would be
// passed on as an ordinary error.
const char *kFaturamentoExistente =
    "Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!";

// Looks the row up by number and reference first, and that result settles two things: whether the
// old date and time can be kept, and whether the shared column list feeds an INSERT or an UPDATE.
void gravaRequerimento(db::Connection &c, const PedidoIntegrado &p)
{
    const QString ref = p.referencia.trimmed();
    const db::Binds chave{p.numero, ref};
    const db::Rows atual =
        c.query("SELECT data_requerimento FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                chave);

    // The time of a request whose date is kept stays as first written.
    const QDate digitada = data(p.dataRequerimento);
    // The request date is mandatory, unlike the approval and scheduling dates, which fall back to
    // a zero date. The throw comes before this group's first write.
    if (!digitada.isValid())
        throw std::runtime_error(u("Data inválida...!").toStdString());
    // A new or changed date is stored with the current time of day. If the saved row reads 10/03
    // at 08:15 and 10/03 is typed again, 08:15 is kept; typing 11/03 stores 11/03 with the present
    // time.
    QVariant dataReq = QDateTime(digitada, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    if (!atual.isEmpty() && !atual.front().isNull("data_requerimento") &&
        ParaDataHora(atual.front().value("data_requerimento")).date() == digitada)
        dataReq = atual.front().value("data_requerimento");

    const QString cobranca = p.tipoCobranca.trimmed();
    // A charge text that matches none of the four known texts is saved as type 1.
    // AtualizaOrcamento falls back to the same type, so the two must stay in step.
    int tipoCobranca = 1;
    for (int k : {0, 1, 2, 3})
        if (cobranca == diversos::TextoCobranca(k))
            tipoCobranca = k;
    // The comparison is exact: "SIM" gives "S", "NÃO" gives "N", and anything else, blank
    // included, gives "I".
    const QString deferimento = p.deferimento == "SIM" ? "S" : p.deferimento == u("NÃO") ? "N" : "I";
    // The connection code is the part before the first hyphen, so "1234-5" is read as 1234.
    const qint64 codLigacao = fixo::ValorNumerico(p.codLigacao.section('-', 0, 0));

    // Columns and values are paired by position alone, 39 of each. Adding, removing or moving a
    // name here needs the same change at the same place in valores, or the data lands in the wrong
    // columns.
    const QStringList colunas{
        "Cod_ligacao",     "Tipo_requerimento", "nome_requerente",       "end_requerente",
        "end_num_requerente", "end_compl_requerente", "telefone_celular_requerente", "EmailRequerente",
        "telefone",        "telefone_celular",  "Telefone_Comercial",    "doc_Rg",
        "Doc_CIC",         "Doc_CNPJ",          "Email",                 "telefone_prop",
        "telefone_celular_prop", "Telefone_Comercial_prop", "doc_rg_prop", "doc_cic_prop",
        "doc_cnpj_prop",   "Email_Prop",        "documentos_apresentados", "OSconfirmada",
        "mapa_cadastral",  "end_servico",       "end_num_servico",       "end_compl_servico",
        "Observacao",      "deferimento",       "deferimento_data",      "data_requerimento",
        "Num_Protocolo",   "observacaoReq",     "observacaoConta",       "data_agendamentoOS",
        "Tipo_Cobranca",   "desconto",          "parcelas"};
    // The fixed spaces fill the columns this request does not enter, and an update writes them
    // too, replacing whatever was there. A confirmation other than "NÃO" counts as "S", and a
    // discount that does not read as an amount is saved as zero.
    const db::Binds valores{codLigacao,
                            p.codRequerimento,
                            p.nomeRequerente.trimmed(),
                            rua(p.endRequerente),
                            fixo::ValorNumerico(p.numRequerente),
                            ouBranco(p.complRequerente),
                            ouBranco(p.celRequerente),
                            ouBranco(p.emailRequerente),
                            ouBranco(p.telefone),
                            " ",
                            " ",
                            ouBranco(p.docRG),
                            diversos::CpfPontuado(p.docCIC),
                            diversos::CnpjPontuado(p.docCNPJ),
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            ouBranco(p.documentos),
                            p.osConfirmada == u("NÃO") ? "N" : "S",
                            diversos::MapaCadastral(p.mapa),
                            rua(p.endServico),
                            fixo::ValorNumerico(p.numServico),
                            ouBranco(p.complServico),
                            ouBranco(p.observacao),
                            deferimento,
                            dataOuZero(p.deferimentoData),
                            dataReq,
                            fixo::ValorNumerico(p.numProtocoloTexto),
                            ouBranco(p.observacaoReq),
                            ouBranco(p.obsConta),
                            dataOuZero(p.agendamentoOS),
                            tipoCobranca,
                            diversos::LeValor(p.desconto).value_or(db::Dinheiro()).paraBanco(),
                            diversos::LeParcelas(p.parcelas)};
    // Runs ahead of the INSERT or UPDATE with the request type and the two street codes the row is
    // about to refer to. The labels name each of them for the user.
    requests::SeguraNomeados(c, {p.codRequerimento, u("Tipo de requerimento")},
                             {{rua(p.endRequerente), u("Endereço do requerente")},
                              {rua(p.endServico), u("Endereço do serviço")}});
    // The save adds the request's row or finds the saved one.
    if (atual.isEmpty())
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, " + colunas.join(", ") +
                   ") VALUES (?, ?" + QString(", ?").repeated(colunas.size()) + ")",
               chave + valores);
    else
        c.exec("UPDATE Requerimento SET " + colunas.join(" = ?, ") +
                   " = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               valores + chave);
    // Written after the request row, under the same number and trimmed reference.
    requests::GravaEnderecoPersonalizado(c, p.numero, ref, 2, 2, fixo::ValorNumerico(p.codLigacao.left(5)),
                                         p.arrayEndRequerente);
}

// The first-instalment percentage is worked out once, from the whole amount to pay, and then
// applied to each line, so all lines split in the same proportion. With no instalments, both
// instalment amounts stay zero and the line is still written.
void gravaOrcamento(db::Connection &c, const PedidoIntegrado &p)
{
    const QString ref = p.referencia.trimmed();
    const db::Dinheiro aPagar = diversos::LeValor(p.valorAPagar).value_or(db::Dinheiro());
    const db::Dinheiro entrada = diversos::LeValor(p.valorEntrada).value_or(db::Dinheiro());
    const db::Dinheiro percentual = diversos::PercentualEntrada(entrada, aPagar);
    const int parcelas = diversos::LeParcelas(p.parcelas);
    for (const QString &linha : p.linhasOrcamento) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(linha);
        db::Dinheiro parcelada, primeira;
        if (parcelas > 0)
            ParcelasDaLinha(p.tipoCobranca, p.desconto, p.parcelas, l.valor, percentual, parcelada, primeira);
        requests::InsereLinhaOrcamento(c, p.numero, ref, l.codigo, l.qtde, l.valor, primeira, parcelada);
    }
}

// The protocol is keyed by its number and the year in the first four characters of the reference.
// A row already there is left as it is, so saving again neither duplicates nor rewrites it.
void gravaProtocolo(db::Connection &c, const PedidoIntegrado &p)
{
    const QString ano = p.referencia.trimmed().left(4);
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {p.numProtocolo, ano.toInt()})
            .isValid())
        return;
    // The street line carries the locality after the district.
    const QString localidade = ouBranco(fixo::Pedaco(p.endRequerente, 64, 25));
    // The same upper-cased text fills both Especie and Assunto.
    const QString especie = p.tipoAlteracao.toUpper().trimmed();
    const QDateTime hoje = QDate::currentDate().startOfDay();
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, data_correspondencia, Localidade, "
           "remetente, Especie, Assunto, roteiro, Prefixo_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ' ', ?)",
           {p.numProtocolo, ano.toInt(), hoje, hoje, localidade, p.nomeRequerente.left(34).toUpper().trimmed(), especie,
            especie, zeros(p.numero, 5) + "-" + ano});
}

// False (its box kept) when a slip line is already billed.
bool gravaGuias(db::Connection &c, const PedidoIntegrado &p, GuiasDaGravacao &g, requests::FalhasAdiadas &falhas)
{
    // No instalments means no slips to issue, which counts as success and not as a refusal.
    const int parcelas = diversos::LeParcelas(p.parcelas);
    if (parcelas <= 0)
        return true;
    // Several slips are issued only for charge type 1 together with one of these three issue
    // codes. With 3 instalments and any other code, n is 1, while parcelasDigitadas below still
    // carries the 3.
    const bool varias = p.tipoCobranca.trimmed() == diversos::TextoCobranca(1) &&
                        QStringList{"B", "X", "V"}.contains(p.emiteConta.trimmed());
    const int n = varias ? parcelas : 1;
    const QVector<QDate> datas = altcad::VencimentosAltCad(data(p.vencimento), n);
    const db::Dinheiro desconto = diversos::LeValor(p.desconto).value_or(db::Dinheiro());

    // The callbacks set below hold references to this function's locals (the dates, the discount
    // and the kept totals). The parameters must therefore not be used after this function returns.
    requests::ParametrosGuias pg;
    pg.numRequerimento = p.numero;
    pg.dataRef = p.referencia;
    pg.guias = n;
    pg.parcelasDigitadas = parcelas;
    pg.atualizando = p.atualizacao;
    // Slips are counted from 1 and the list from 0, so slip 1 takes datas[0]. A number past the
    // end of the list yields an invalid date, because value() does not fail on a bad index.
    pg.vencimento = [&datas](int k) { return diversos::ForaDoFimDeSemana(datas.value(k - 1)); };
    // An update keeps, for a service already partly paid, the instalments
    // its reduced budget row gives: the rounding rule below would charge the
    // paid share again on the last slip.
    QHash<qint64, db::Dinheiro> semAjuste;
    // Budget rows are read as they stand now, so they must be rewritten before the slips are, as
    // AtualizaOrcamento does. Only services with a billing row in situation 'B' are listed. A
    // first instalment of 40.00 and later ones of 30.00 with n = 3 keep a total of 40.00 + 2 *
    // 30.00 = 100.00.
    if (pg.atualizando && p.valorPago > db::Dinheiro())
        for (const db::Row &r : c.query("SELECT o.cod_servico_e_outros, o.Valor_PrimeiraParc, o.valor_parcelado FROM "
                                        "Orcamento o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? AND "
                                        "o.origem = 1 AND EXISTS (SELECT 1 FROM Faturamento f WHERE "
                                        "f.num_requerimento = o.num_requerimento AND f.data_ref_requerimento = "
                                        "o.data_ref_requerimento AND f.cod_servico = o.cod_servico_e_outros AND "
                                        "f.situacao = 'B')",
                                        {p.numero, p.referencia.trimmed()}))
            semAjuste.insert(r.integer("cod_servico_e_outros"),
                             db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc")) +
                                 db::Dinheiro::deVariant(r.value("valor_parcelado")) * (n - 1));
    // The instalments of a service add up to its value net of the discount.
    pg.alvo = [&desconto, &semAjuste](qint64 servico, db::Dinheiro orcado) {
        // The kept total wins over the discount rule, since the budget row it came from already
        // has the discount and the paid share taken off.
        if (semAjuste.contains(servico))
            return semAjuste.value(servico);
        // The discount is a percentage, taken at four decimals and rounded to cents only after the
        // subtraction. A value of 99.99 with 10 percent off gives 99.99 - 9.9990 = 89.9910, so
        // 89.99.
        return (orcado - requests::escala(orcado, desconto, db::Dinheiro::deInteiro(100), 4)).arredondado(2);
    };
    // A retry starts again from what the save held before this call.
    int indice = g.indice;
    // The writer works on copies of the index and the list. If it throws part way, g still
    // describes the state before this call, which is what a retry needs.
    QVector<requests::GuiaRequerimento> guias = g.gravadas;
    try {
        requests::GravaGuiasRequerimento(c, pg, indice, guias);
    } catch (const std::runtime_error &e) {
        // Only the already-billed case becomes a kept message and a false result. Any other
        // runtime error is rethrown to the wrapper in GravaGrupo, which records it as a failed
        // step.
        if (QString::fromStdString(e.what()) != u(kFaturamentoExistente))
            throw;
        falhas.aviso(u(kFaturamentoExistente), caixa::Critico, "Controle de Dados", true);
        return false;
    }
    // The collection route draws a registered-slip number as well.
    if (estado().TriggerSeqConta != "S")
        for (int k = g.gravadas.size(); k < guias.size(); ++k) {
            // The loop starts after the slips g already held, so only those added by this call are
            // handled. With 2 held before and 5 now, it visits positions 2, 3 and 4.
            const requests::GuiaRequerimento &s = guias[k];
            const db::Binds chave{s.numero, s.dataRef, s.indice};
            // A slip whose bar-code column already has text is skipped, so it does not draw a
            // second number.
            if (!c.scalar("SELECT GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                          "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                          chave)
                     .toString()
                     .trimmed()
                     .isEmpty())
                continue;
            // Type and index repeat the key of the Espelho_conta row updated below, so the
            // registered number and the row belong to the same slip. The registration gets the
            // same connection as the update and so shares its transaction.
            DadosFichaComp f = Limpa_DadosFichaComp();
            f.Tipo = 5;
            f.Indice = s.indice;
            f.Num_guia = s.numero;
            f.Data_ref = s.dataRef;
            f.ValorGuia = s.valor;
            f.DataEmissao = QDate::currentDate();
            f.DataVencimento = s.vencimento;
            f.dv_guia = s.dv;
            c.exec("UPDATE Espelho_conta SET GuiaCodBarras = ? WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                   db::Binds{Registra_GuiaNaTransacao(f, c)} + chave);
        }
    // The results are handed back only here, once all slips and their numbers are written. Both
    // fields change together, so the index always agrees with the list.
    g.indice = indice;
    g.gravadas = guias;
    return true;
}

// False when an item met twice or an agreement refused the connection (its
// boxes kept).
bool gravaAlteracoes(db::Connection &c, const PedidoIntegrado &p, qint32 numero, const QString &referencia,
                     requests::FalhasAdiadas &falhas)
{
    // A request the transfer has sent keeps the rows it was sent with.
    if (numero > 0 && !referencia.isEmpty()) {
        // The test uses the numero and referencia arguments, not the key held in p. With a number
        // of 0 or an empty reference it is skipped. Leaving at this point comes before the DELETE
        // below, and that is what preserves the sent rows.
        const QVariant sit = c.scalar("SELECT Situacao FROM Requerimento WHERE Num_requerimento = ? AND "
                                      "Data_ref_requerimento = ?",
                                      {numero, referencia});
        if (sit.isValid() && sit.toInt() == 5)
            return true;
    }
    // The set is replaced as a whole: an item whose mark was cleared since the last save
    // disappears because it is deleted here and not gathered again.
    c.exec("DELETE FROM Requerimento_AltCad WHERE num_Requerimento = ? AND data_ref_Requerimento = ?",
           {p.numero, p.referencia.trimmed()});
    const TelaVerif &t = p.itens;
    const qint64 codTela = t.codLigacao.texto.trimmed().toLongLong();
    // This row supplies the previous values for the items that map to a single column, as the
    // account stands at the time of the save.
    const db::Rows usuarios =
        c.query("SELECT * FROM " + contasGrav(c, "usuario") + " WHERE cod_ligacao = ? LIMIT 1", {codTela});
    const db::Row usr = usuarios.isEmpty() ? db::Row() : usuarios.front();
    const qint64 cod = usr.integer("cod_ligacao");
    // Previous values that need formatting arrive ready-made, addressed by fixed position and not
    // by item number: item 17, for instance, reads position 9. Positions up to 11 are used, so the
    // list must hold at least twelve entries when those marks are set.
    const QVector<QString> &ant = p.anteriores;
    auto atual = [&usr](const char *coluna) { return usr.text(coluna).trimmed(); };
    auto marcado = [&t](Marca m) { return t.marcas.contains(m); };
    bool ok = true;
    // The rows go in one set once the walk is over (the request's rows were
    // deleted above: only an item met twice is there already, reported as
    // the row writer reports it; the walk goes on).
    QVector<altcad::LinhaAltCad> linhas;
    QSet<int> itens;
    auto grava = [&](int item, const QString &novo, const QString &anterior) {
        // The first row of an item is kept and the repeated one is dropped, so the set to be
        // written holds each item number once. The false result still tells the caller that
        // something was refused.
        if (itens.contains(item)) {
            falhas.aviso(altcad::kErroLinhaAltCad, caixa::Critico, "Controle de Dados");
            ok = false;
            return;
        }
        itens.insert(item);
        linhas.push_back({item, novo, anterior});
    };
    auto escreve = [&] { altcad::InsereLinhasAltCad(c, p.numero, p.referencia, linhas); };
    // Shortcut for items whose new value is plain text and whose old value is one column of the
    // account row. Items that need formatting on either side call grava directly.
    auto simples = [&](Marca m, int item, const QString &novo, const char *coluna) {
        if (marcado(m))
            grava(item, novo.trimmed(), atual(coluna));
    };

    simples(Marca::Nome, 1, t.nome.texto, "nome");
    if (marcado(Marca::EndImo))
        grava(2, altcad::Endereco(t.endImo.texto, t.numImo.texto, t.complImo), ant[0]);
    // A change of mailing address is saved under one of two items, never both: the free-form
    // address as 21 when it is filled in, otherwise street, number and complement as 3. Both carry
    // the same previous value.
    if (marcado(Marca::EndCorr)) {
        if (!t.arrayEndCorresp.trimmed().isEmpty())
            grava(21, t.arrayEndCorresp, ant[1]);
        else
            grava(3, altcad::Endereco(t.endCorr.texto, t.numCorr.texto, t.complCorr), ant[1]);
    }
    simples(Marca::ObsConta, 4, t.obsConta, "obs_conta");
    simples(Marca::ObsLeitura, 12, t.obsLeitura, "obs_leitura");
    if (marcado(Marca::Economias)) {
        QStringList campos;
        for (const Campo &e : t.economias)
            campos << e.texto;
        grava(5, altcad::Economias(campos), ant[2]);
    }
    if (marcado(Marca::Vencimento))
        grava(6, altcad::Vencimento(t.vencimentoDia.texto, t.vencimentoRef.texto), ant[3]);
    simples(Marca::Telefone, 7, t.telefone, "telefone");
    simples(Marca::DocRG, 8, t.docRG, "doc_Rg");
    if (marcado(Marca::Hidrometro))
        grava(9, altcad::Hidrometro(t.hidrometro, p.diametroHidrometro),
              altcad::HidrometroAnterior(usr.text("Hidrometro"), ant[5]));
    if (marcado(Marca::Servico))
        grava(10, altcad::Servico(t.servico.texto), atual("Servico"));
    if (marcado(Marca::TipoCobranca))
        grava(11, altcad::TipoCobranca(t.altTipoCobranca), ant[4]);
    if (marcado(Marca::ServicoAux))
        grava(13, altcad::ServicosAux(t.servicosAuxEscolhidos), ant[7]);
    simples(Marca::NomeProp, 14, t.nomeProp.texto, "nome_proprietario");
    if (marcado(Marca::DocCIC))
        grava(15, altcad::Cpf(t.docCIC), atual("Doc_CIC"));
    simples(Marca::DocCNPJ, 16, t.docCNPJ, "Doc_CNPJ");
    if (marcado(Marca::Convenio)) {
        QStringList convenios;
        for (const QString &l : t.convenios) {
            convenios << l;
            // Each agreement must still admit the connection.
            // Its refusal is kept with the save's own message, for after the rollback.
            QString recusa;
            // The check is skipped when no account row was found, as there is no connection to
            // test. An agreement line without a readable code is checked as code 0.
            if (cod != 0 && !Verifica_Convenio(qint32(cod), qint32(CodigoEntradaConvenio(l).value_or(0)), &recusa)) {
                // The agreement's own reason, when it gives one, is queued before the general
                // message, so the user reads them in that order.
                if (!recusa.isEmpty())
                    falhas.aviso(recusa, caixa::Critico, "Controle de dados");
                falhas.aviso(u("Processo interrompido!"), caixa::Informacao, "Controle de dados");
                // The rows gathered up to the refusal are still inserted before leaving. The
                // agreement item itself and the items after it are not reached.
                escreve();
                return false;
            }
        }
        grava(17, altcad::Convenios(convenios), ant[9]);
    }
    // The cut-off item has two sources: the prepared list in p when the parameter is on, or the
    // single date typed in the window. The item number and previous value are the same for both.
    if (marcado(Marca::PrazoCorte))
        grava(18, t.prazoCorteParametro ? altcad::PrazosCorte(p.prazosCorte) : altcad::PrazoCorte(t.prazoCorte),
              ant[8]);
    if (marcado(Marca::TipoEntregaConta))
        grava(19, altcad::TipoEntregaConta(t.tipoEntregaConta.texto), atual("TipoEntregaConta"));
    if (marcado(Marca::InscricaoCad))
        grava(20, altcad::Inscricoes(t.inscricoes, t.tabelaLixo), ant[10]);
    simples(Marca::TelefoneCelular, 22, t.telefoneCelular, "telefone_celular");
    simples(Marca::TelefoneComercial, 23, t.telefoneComercial, "Telefone_Comercial");
    simples(Marca::Email, 24, t.email, "Email");
    simples(Marca::NomeMae, 35, t.nomeMae, "nome_mae");
    simples(Marca::NomePai, 36, t.nomePai, "nome_pai");
    simples(Marca::NomeMaeProp, 37, t.nomeMaeProp, "nome_mae_prop");
    simples(Marca::NomePaiProp, 38, t.nomePaiProp, "nome_pai_prop");
    simples(Marca::TelefoneProp, 25, t.telefoneProp, "telefone_prop");
    simples(Marca::TelefoneCelularProp, 26, t.telefoneCelularProp, "telefone_celular_prop");
    simples(Marca::TelefoneComercialProp, 27, t.telefoneComercialProp, "Telefone_Comercial_prop");
    simples(Marca::DocRGProp, 28, t.docRGProp, "doc_rg_prop");
    if (marcado(Marca::DocCICProp))
        grava(29, altcad::Cpf(t.docCICProp), atual("doc_cic_prop"));
    simples(Marca::DocCNPJProp, 30, t.docCNPJProp, "doc_cnpj_prop");
    simples(Marca::EmailProp, 31, t.emailProp, "Email_Prop");
    // Direct debit needs two marks: DCO alone writes nothing. Registration and cancellation share
    // item 32, and the else branch keeps them exclusive, with registration winning if both are
    // marked; two rows for 32 would be refused as a repeat.
    if (marcado(Marca::DCO) && marcado(Marca::CadDCO)) {
        // The previous value comes only from a row in situation 2; without one it is left empty.
        const db::Rows r = c.query("SELECT * FROM " + contasGrav(c, "dadosadicionaisusuario08") +
                                       " WHERE cod_ligacao = ? AND situacao = 2 LIMIT 1",
                                   {cod});
        grava(32, altcad::DcoCadastro(t.bancoAgencia.texto, t.contaCorrente.texto, t.dvContaCorrente.texto),
              r.isEmpty() ? QString()
                          : altcad::DcoAnterior(r.front().integer("Cod_banco"), r.front().integer("Cod_agencia"),
                                                r.front().text("contacorrente")));
    } else if (marcado(Marca::DCO) && marcado(Marca::CancelaDCO)) {
        // A cancellation accepts a row in any situation, unlike the registration above. It only
        // decides whether the bank text shown in the window is recorded as the previous value.
        const QVariant existe = c.scalar(
            "SELECT 1 FROM " + contasGrav(c, "dadosadicionaisusuario08") + " WHERE cod_ligacao = ? LIMIT 1", {cod});
        grava(32, altcad::DcoCancelamento(t.motivoCancelamento.texto),
              existe.isValid() ? t.bancoAgencia.texto : QString());
    }
    // The mark is not enough here: the value must also be in the list and something must have been
    // typed. No previous value is recorded for this item.
    if (marcado(Marca::ConsumoFixo) && t.consumoFixoNaLista && !p.consumoFixoDigitado.trimmed().isEmpty())
        grava(33, altcad::ConsumoFixo(p.consumoFixo), QString());
    if (marcado(Marca::AreaConstruida))
        grava(34, t.areaConstruida.trimmed(),
              altcad::AreaConstruidaAnterior(db::Dinheiro::deVariant(usr.value("Area_construida"))));
    if (marcado(Marca::CobrarResiduo))
        grava(39, t.cobrarResiduo, ant[11]);
    // This item has no mark of its own; a non-empty text is what causes it to be written.
    if (!p.textoRecadastro.isEmpty())
        grava(40, p.textoRecadastro, QString());
    if (t.usaDadosAdicionais) {
        // One line marked "x" is enough to write item 90, and the text then goes in whole, as
        // prepared in p, not line by line.
        bool marcada = false;
        for (const LinhaDadoAdicional &l : t.dadosAdicionais)
            marcada = marcada || l.marca == "x";
        if (marcada)
            grava(90, p.textoDadosAdicionais, QString());
    }
    if (marcado(Marca::Ligacao)) {
        // Without a current row the kind reads "N", with no date.
        const db::Rows r = c.query("SELECT * FROM " + contasGrav(c, "DadosAdicionaisUsuario17") +
                                       " WHERE cod_ligacao = ? AND situacao IN ('A', 'E') LIMIT 1",
                                   {cod});
        const QString letra = r.isEmpty() ? QString("N") : r.front().text("Ligacao").trimmed();
        const QDateTime termino = r.isEmpty() ? QDateTime() : r.front().dateTime("dt_termino");
        // The expiry is formatted only when the box holds digits, so a date mask left unfilled
        // gives an empty text.
        const QString expira =
            Somente_Numeros(t.dataExpiracao).isEmpty() ? QString() : altcad::PrazoCorte(t.dataExpiracao);
        grava(41,
              altcad::Ligacao(t.ligacao, letra, expira, termino.isValid() ? termino.toString("dd/MM/yyyy") : QString()),
              altcad::LigacaoAnterior(letra, termino));
    }
    // The rows go in even when a repeated item has turned the result false. It is up to the caller
    // to act on that result, for instance by rolling back.
    escreve();
    return ok;
}

// Rows with number and year both 0 are the pending ones, and each update fills them with this
// request's key. The filled rows then no longer match the zero test.
void marcaRecadastramento(db::Connection &c, const PedidoIntegrado &p, qint32 numero, const QString &referencia)
{
    const qint64 cod = fixo::ValorNumerico(p.codLigacao.section('-', 0, 0));
    // The reference must be a bare integer here, such as "2024". Text with anything else in it
    // converts to 0, the value that marks a row as pending.
    const int ano = referencia.trimmed().toInt();
    // The pending generation of the cycle, by its key.
    c.exec("UPDATE " + tabContas(c, "RECAD_CONTROLE") +
               " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND ciclo = ?",
           {numero, ano, p.cicloRecad});
    // The first pending row of the connection in each list.
    const QVariant cicloUsr = c.scalar("SELECT MIN(ciclo) FROM " + tabContas(c, "RECAD_USUARIOS") +
                                       " WHERE num_arq = 0 AND ano_arq = 0 AND cod_ligacao = ?",
                                       {cod});
    // MIN over no rows still returns one row holding NULL, so a valid result can be null. Both
    // tests are needed to skip the update when the connection has nothing pending.
    if (cicloUsr.isValid() && !cicloUsr.isNull())
        c.exec("UPDATE " + tabContas(c, "RECAD_USUARIOS") +
                   " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND cod_ligacao = ? AND ciclo = ?",
               {numero, ano, cod, cicloUsr});
    // This table is matched on the cycle given in p, while the user list above goes by the
    // connection's own earliest pending cycle.
    c.exec("UPDATE " + tabContas(c, "RECAD_DADOS") +
               " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND tipo_reg = 3 AND ciclo = ? AND "
               "cod_ligacao = ?",
           {numero, ano, p.cicloRecad, cod});
}

// The budget line being written.
struct LinhaAtual {
    qint64 codigo = 0;
    // parcelada is the amount of each later instalment and primeira that of the first. Both start
    // at zero and stay so when there are no instalments.
    db::Dinheiro qtde, valor, parcelada, primeira;
};

// "Alterar": the line added or rewritten; "Estornar": its row deleted.
void gravaLinhaOrcamento(db::Connection &c, const PedidoIntegrado &p, const LinhaAtual &l, bool estorna)
{
    // The statements below add origem = 1 to this key, so budget rows of another origin under the
    // same service are neither changed nor deleted.
    const db::Binds chave{p.numero, p.referencia.trimmed(), l.codigo};
    if (estorna) {
        c.exec("DELETE FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
               "cod_servico_e_outros = ? AND origem = 1",
               chave);
        return;
    }
    const bool existe = c.scalar("SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND "
                                 "data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
                                 chave)
                            .isValid();
    // The order matches the amount columns of both statements below. The UPDATE appends the key
    // after the amounts, and the INSERT puts it in front.
    const db::Binds valores{l.qtde.paraBanco(), l.valor.paraBanco(), l.parcelada.paraBanco(), l.primeira.paraBanco()};
    if (existe) {
        c.exec("UPDATE Orcamento SET qtde = ?, valor = ?, valor_parcelado = ?, Valor_PrimeiraParc = ? WHERE "
               "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
               valores + chave);
        return;
    }
    // Reached only for a service being added, since a rewritten line has already returned.
    requests::SeguraServicoMostrado(c, l.codigo);
    c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
           "num_os, ano_os, qtde, valor, valor_parcelado, Valor_PrimeiraParc, Situacao, cod_tipo_ligacao) "
           "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0)",
           chave + valores);
}

} // namespace

// Brings the saved budget into line with the typed one: drops, rewrites and adds rows, reissues
// the open slips if an amount or the charge type changed, then moves the due dates. The triggers
// are off from the start, so each exit after that has to switch them on again.
bool AtualizaOrcamento(db::Connection &c, const PedidoIntegrado &p, std::optional<int> tipoCarregado,
                       const QString &mesReferencia, GuiasDaGravacao &guias, GruposOrcamento &grupos,
                       requests::FalhasAdiadas &falhas)
{
    grupos = {};
    requests::FalhasAdiadas &f = falhas;
    const QString ref = p.referencia.trimmed();
    const db::Binds req{p.numero, ref};
    const requests::Modificacao m{p.numero, ref, mesReferencia, estado().DadosOperador.left(10)};
    // The slip-number triggers stay off for the whole run.
    auto gatilhos = [&](bool desliga) {
        // Where the setting is not "S" there is nothing to switch, and the step counts as done.
        return estado().TriggerSeqConta != "S" ||
               f([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, desliga); });
    };
    // Common exit for a failed step. The triggers go back on first, and the result is false
    // whether or not that succeeds.
    auto falha = [&] {
        gatilhos(false);
        return false;
    };
    // A plain return is enough here, because the triggers were not switched off.
    if (!gatilhos(true))
        return false;

    // The type loaded with the request saves a query. It also keeps the earlier value available:
    // gravaRequerimento rewrites Tipo_Cobranca, so a read made after it would show the new type
    // and hide the change.
    int tipoGravado = tipoCarregado.value_or(1);
    if (!tipoCarregado && !f([&] {
            const db::Rows r = c.query("SELECT Tipo_Cobranca FROM Requerimento WHERE num_requerimento = ? AND "
                                       "data_ref_requerimento = ?",
                                       req);
            tipoGravado = r.isEmpty() ? 1 : int(r.front().integer("Tipo_Cobranca"));
        }))
        return falha();
    // A saved type outside 0 to 3 is treated as 1, so the comparison further down always has a
    // text to work with.
    const QString cobrancaGravada = diversos::TextoCobranca(tipoGravado >= 0 && tipoGravado <= 3 ? tipoGravado : 1);
    const db::Dinheiro aPagar = diversos::LeValor(p.valorAPagar).value_or(db::Dinheiro());
    const db::Dinheiro entrada = diversos::LeValor(p.valorEntrada).value_or(db::Dinheiro());
    const db::Dinheiro percentual = diversos::PercentualEntrada(entrada, aPagar);
    const int parcelas = diversos::LeParcelas(p.parcelas);

    // When a service is listed twice, its last line gives the values and its first fixes the
    // place. Lines for 7, 9 and 7 give the order 7, 9, with the amounts of the second 7.
    QHash<qint64, altcad::LinhaOrc> lista;
    QVector<qint64> ordem;
    for (const QString &texto : p.linhasOrcamento) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(texto);
        if (!lista.contains(l.codigo))
            ordem << l.codigo;
        lista.insert(l.codigo, l);
    }
    auto linhaAtual = [&](const altcad::LinhaOrc &l) {
        LinhaAtual a;
        a.codigo = l.codigo;
        a.qtde = l.qtde;
        a.valor = l.valor;
        if (parcelas > 0)
            ParcelasDaLinha(p.tipoCobranca, p.desconto, p.parcelas, l.valor, percentual, a.parcelada, a.primeira);
        return a;
    };

    bool mudou = false;
    db::Rows gravados;
    if (!f([&] {
            gravados = c.query("SELECT cod_servico_e_outros, valor, valor_parcelado, Valor_PrimeiraParc FROM Orcamento "
                               "WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1",
                               req);
        }))
        return falha();
    for (const db::Row &g : gravados) {
        const qint64 cod = g.integer("cod_servico_e_outros");
        if (!lista.contains(cod)) {
            // Deleting needs only the service code, so the amounts are left at zero.
            LinhaAtual a;
            a.codigo = cod;
            if (!f([&] { gravaLinhaOrcamento(c, p, a, true); }))
                return falha();
            mudou = true;
            continue;
        }
        LinhaAtual a = linhaAtual(lista[cod]);
        if (parcelas > 0 && p.valorPago > db::Dinheiro()) {
            // What was paid of the service comes off each later instalment.
            db::Dinheiro pago;
            if (!f([&] {
                    pago = db::Dinheiro::deVariant(c.scalar(
                        "SELECT ROUND(SUM(valor), 4) FROM Faturamento WHERE num_requerimento = ? AND "
                        "data_ref_requerimento = ? AND cod_servico = ? AND situacao = 'B'",
                        req + db::Binds{cod}));
                }))
                return falha();
            // This must come before the comparison and the write, because gravaGuias later reads
            // the reduced amount back from the row. With 30.00 paid over 3 instalments, a later
            // instalment of 50.00 becomes 40.00; the first instalment is not touched.
            a.parcelada -= diversos::DivideCentavos(pago, parcelas);
        }
        // A row whose value and instalments are unchanged is not rewritten and leaves mudou alone,
        // so on its own it does not cause the open slips to be cancelled and reissued.
        if (a.valor == db::Dinheiro::deVariant(g.value("valor")) &&
            a.parcelada == db::Dinheiro::deVariant(g.value("valor_parcelado")) &&
            a.primeira == db::Dinheiro::deVariant(g.value("Valor_PrimeiraParc")))
            continue;
        mudou = true;
        if (!f([&] { gravaLinhaOrcamento(c, p, a, false); }))
            return falha();
    }
    // Saved services were settled in the loop above, so the next loop adds only the new ones, in
    // the order they were typed.
    QSet<qint64> jaGravados;
    for (const db::Row &g : gravados)
        jaGravados.insert(g.integer("cod_servico_e_outros"));
    for (qint64 cod : ordem) {
        if (jaGravados.contains(cod))
            continue;
        mudou = true;
        const LinhaAtual a = linhaAtual(lista[cod]);
        if (!f([&] { gravaLinhaOrcamento(c, p, a, false); }))
            return falha();
    }

    const QString cobranca = p.tipoCobranca.trimmed();
    // Slips are touched only when the charge type or a budget row changed. Otherwise the open ones
    // stay, and only their due dates may move further down.
    if (cobranca != cobrancaGravada || mudou) {
        if (!f([&] { grupos.estorno = requests::EstornaGuiasAbertas(c, m); }))
            return falha();
        // New slips follow only for types 1 and 2 with a positive amount to pay. In the remaining
        // cases the open slips stay cancelled with nothing in their place.
        if (!p.valorAPagar.trimmed().isEmpty() &&
            (cobranca == diversos::TextoCobranca(1) || cobranca == diversos::TextoCobranca(2)) &&
            aPagar > db::Dinheiro()) {
            if (!f([&] {
                    // The index continues from the highest one on file, so new slips do not reuse
                    // the index of a paid or cancelled one. If the last is 3, the count starts
                    // from 3; with none on file it starts from 0.
                    guias.indice = c.scalar("SELECT COALESCE(MAX(indice), 0) FROM Espelho_conta WHERE "
                                            "num_requerimento = ? AND data_ref_requerimento = ?",
                                            req)
                                       .toInt();
                }))
                return falha();
            // The slip group has already queued its own message when it returns false, so nothing
            // more is reported here.
            if (!GravaGrupo(c, 4, p, guias, f)) {
                gatilhos(false);
                return false;
            }
            // The slip writer switched them on again at its end.
            if (!gatilhos(true) || !f([&] { grupos.inclusao = requests::GravaGrupoInclusao(c, m); }))
                return falha();
        }
    }

    // A new first due date: the slips with a value follow it month by
    // month, off the weekend; paid ones keep theirs.
    const QDate digitada = data(p.vencimento);
    if (!f([&] {
            requests::RedataGuiasRequerimento(c, p.numero, ref, digitada, [&](int n) {
                // The whole series is built from the typed date before any weekend shift. Each
                // date is then moved on its own, so shifting one does not drag the following ones
                // along.
                QVector<QDate> datas = altcad::VencimentosAltCad(digitada, n);
                for (QDate &d : datas)
                    d = diversos::ForaDoFimDeSemana(d);
                return datas;
            });
        }))
        return falha();
    // If the triggers cannot be switched on again, the whole run counts as failed, even though the
    // budget and slips were written.
    return gatilhos(false);
}

// Shared by gravaOrcamento and AtualizaOrcamento, so a line splits in the same way on a first save
// and on an update. A discount that cannot be read counts as zero.
void ParcelasDaLinha(const QString &tipoCobranca, const QString &desconto, const QString &parcelas,
                     db::Dinheiro valor, db::Dinheiro percentual, db::Dinheiro &parcelada, db::Dinheiro &primeira)
{
    const diversos::ValoresLinha v =
        diversos::Define_Valor(valor, percentual, tipoCobranca, diversos::LeValor(desconto).value_or(db::Dinheiro()),
                               diversos::LeParcelas(parcelas));
    parcelada = v.parcelada;
    const QString t = tipoCobranca.trimmed();
    // For a charge type other than 1, 2 or 3, primeira is left as the caller passed it. Callers
    // must therefore start it at zero, as both do by default construction.
    if (t == ligacao::TextoTipoCobranca(1) || t == ligacao::TextoTipoCobranca(2) || t == ligacao::TextoTipoCobranca(3))
        primeira = v.primeira;
}

// Single entry for writing one group of the save. Errors thrown by the group are caught by the
// falhas wrapper and come out as a false result.
bool GravaGrupo(db::Connection &c, int grupo, const PedidoIntegrado &p, GuiasDaGravacao &guias,
                requests::FalhasAdiadas &falhas, qint32 numero, const QString &referencia)
{
    // A group number outside 1 to 6 has nothing to write and counts as success. This check also
    // means that the default branch below can only be group 6.
    if (grupo < 1 || grupo > 6)
        return true;
    // The slip-number triggers stay off for this transaction's writes only:
    // those of the slips' group, the only one writing their table.
    const bool gatilhos = estado().TriggerSeqConta == "S" && grupo == 4;
    // If the triggers cannot be switched off, the slips are not attempted at all.
    if (gatilhos && !falhas([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true); }))
        return false;
    // Each group reads what it wrote before writing, so a retry writes it
    // again whole.
    bool ok = true;
    // Two results are kept apart: feito is false when the group threw, while ok is false when the
    // slips or the changes refused and queued their own messages. Both must be true for the group
    // to succeed.
    bool feito = true;
    switch (grupo) {
    case 1: feito = falhas([&] { gravaRequerimento(c, p); }); break;
    case 2: feito = falhas([&] { gravaOrcamento(c, p); }); break;
    case 3: feito = falhas([&] { gravaProtocolo(c, p); }); break;
    case 4: feito = falhas([&] { ok = gravaGuias(c, p, guias, falhas); }); break;
    case 5: feito = falhas([&] { ok = gravaAlteracoes(c, p, numero, referencia, falhas); }); break;
    default: feito = falhas([&] { marcaRecadastramento(c, p, numero, referencia); }); break;
    }
    ok = ok && feito;
    // Runs whether or not the group succeeded, so a failed write does not leave the triggers off.
    // A failure here turns the result false too.
    if (gatilhos && !falhas([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, false); }))
        ok = false;
    return ok;
}

} // namespace rq::altcadinteg
