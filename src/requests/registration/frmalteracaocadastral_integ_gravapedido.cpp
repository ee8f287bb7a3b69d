// The record writer's groups around the change rows: the request row with
// the requester's free address, the budget, the protocol row, the slips and
// the marks on the pending re-registration data. Each writes through the
// connection that holds the save's transaction (it reaches both databases),
// so a save given up leaves nothing on either.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/cedente.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"
#include "requests/common/releitura.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/gravacao.h"
#include "requests/registration/orcamento_altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <stdexcept>

namespace rq {

namespace {

// Turns an empty or all-blank field into a single space, so the text columns written through it
// never receive an empty string; other text is stored trimmed.
QString ouBrancoPed(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

// Drops everything but the digits, so the separators of a masked field do not matter. Text that
// gives no date comes back as an invalid QDate, which callers must test with isValid().
QDate dataPed(const QString &texto)
{
    return ligacao::DataDigitada(Somente_Numeros(texto));
}

// A missing or unreadable date is stored as kDataZeroServidor, not as null, and raises no error
// here. A valid one is stored at the start of its day.
QVariant dataOuZeroPed(const QString &texto)
{
    const QDate d = dataPed(texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// Finds the street code from the text shown in the box, not from its index. Text without a
// matching street gives 0, and that 0 is what goes into the request row.
qint64 ruaPed(QComboBox *lista)
{
    return CodigoTextoLogradouro(lista->currentText().trimmed()).value_or(0);
}

// gravaGuias compares this text with the message of a caught exception. If the wording changes
// here but not where the exception is thrown, the error is thrown on instead of being shown as a
// warning.
const char *kFaturamentoExistente =
    "Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!";

} // namespace

// Looks the request up by number and trimmed reference and then inserts or updates that one row,
// so saving the same request again rewrites it instead of adding a second. It throws when the
// request date is not valid. The free address is written last, under the same key.
void FrmAlteracaoCadastral_Integ::gravaRequerimento(db::Connection &c)
{
    const QString ref = vRefRequerimento.trimmed();
    const db::Binds chave{vNumRequerimento, ref};
    const db::Rows atual =
        c.query("SELECT data_requerimento FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                chave);

    // The time of a request whose date is kept stays as first written.
    const QDate digitada = dataPed(MskData_Requerimento->text());
    // Tested before the first write of this method, so a bad request date stops it with the
    // request row untouched.
    if (!digitada.isValid())
        throw std::runtime_error(u("Data inválida...!").toStdString());
    // A new row, a stored date that is null and a changed day all take the typed day with the
    // current time of day.
    QVariant dataReq = QDateTime(digitada, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    if (!atual.isEmpty() && !atual.front().isNull("data_requerimento") &&
        ParaDataHora(atual.front().value("data_requerimento")).date() == digitada)
        dataReq = atual.front().value("data_requerimento");

    // Only the location fields are collected here; diversos::MapaCadastral turns them into the
    // single mapa_cadastral value further down.
    diversos::DadosRequerimento m;
    m.mapaMarcado = ChkMapaCadastral->isChecked();
    m.tipoRotaLeit = vTipoRotaLeit;
    m.zona = Txtquadrante_zona->text();
    m.rota = Msksub_quadrante_rota->text();
    m.setor = Msksetor->text();
    m.quadra = Mskquadra->text();
    m.subQuadra = Txtsub_quadra->text();
    m.lote = Msklote->text();
    m.subLote = Txtsub_lote->text();
    m.unidade = MskUnidade->text();
    m.sequencia = MskSequencia->text();

    const QString cobranca = CmbTipo_Cobranca->currentText().trimmed();
    // The charge code is found by comparing the shown text with the texts of codes 0 to 3. Text
    // that matches none of them, an empty box included, is saved as 1.
    int tipoCobranca = 1;
    for (int k : {0, 1, 2, 3})
        if (cobranca == diversos::TextoCobranca(k))
            tipoCobranca = k;
    // Any text other than SIM or NÃO, an empty box included, is saved as "I".
    const QString deferimento = CmbDeferimento->currentText() == "SIM"      ? "S"
                                : CmbDeferimento->currentText() == u("NÃO") ? "N"
                                                                             : "I";
    // Keeps the part before the first dash: "12345-6" is read as "12345".
    const qint64 codLigacao = fixo::ValorNumerico(TxtCod_Ligacao->text().section('-', 0, 0));

    // One list of names builds both statements, so a column is added here once and its value at
    // the same position in valores. The two lists are matched by position alone: 39 names, 39
    // values. A value out of place would land in the neighbouring column without any error if the
    // types allow it.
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
    // Must follow the order of colunas. The literal blanks fill columns that this window has no
    // field for in this method, such as the _prop ones, so an update overwrites whatever they
    // held. An unreadable discount is saved as zero, and OSconfirmada is "N" only when the box
    // shows NÃO. The key values are kept apart because they go first in the INSERT and last in the
    // UPDATE.
    const db::Binds valores{codLigacao,
                            vCodRequerimento,
                            TxtNome_requerente->text().trimmed(),
                            ruaPed(CmbEnd_requerente),
                            fixo::ValorNumerico(MskEnd_num_requerente->text()),
                            ouBrancoPed(Txtend_compl_requerente->text()),
                            ouBrancoPed(mskCelRequerente->text()),
                            ouBrancoPed(txtEmailRequerente->text()),
                            ouBrancoPed(mskTelefone->text()),
                            " ",
                            " ",
                            ouBrancoPed(TxtDoc_RG->text()),
                            diversos::CpfPontuado(MskDoc_CIC->text()),
                            diversos::CnpjPontuado(MskDoc_CNPJ->text()),
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            ouBrancoPed(Txtdocumentos_apresentados->text()),
                            CmbOSConfirmada->currentText() == u("NÃO") ? "N" : "S",
                            diversos::MapaCadastral(m),
                            ruaPed(Cmbend_servico),
                            fixo::ValorNumerico(Mskend_num_servico->text()),
                            ouBrancoPed(Txtend_compl_servico->text()),
                            ouBrancoPed(Txtobservacao->text()),
                            deferimento,
                            dataOuZeroPed(Mskdeferimento_data->text()),
                            dataReq,
                            fixo::ValorNumerico(MskNum_Protocolo->text()),
                            ouBrancoPed(TxtObservacaoReq->text()),
                            ouBrancoPed(TxtObsConta->text()),
                            dataOuZeroPed(MskDataAgendamentoOS->text()),
                            tipoCobranca,
                            diversos::LeValor(Txtdesconto->text()).value_or(db::Dinheiro()).paraBanco(),
                            diversos::LeParcelas(TxtParcelas->text())};
    requests::SeguraNomeados(c, {vCodRequerimento, u("Tipo de requerimento")},
                             {{ruaPed(CmbEnd_requerente), u("Endereço do requerente")},
                              {ruaPed(Cmbend_servico), u("Endereço do serviço")}});
    // The save adds the request's row or finds the saved one.
    if (atual.isEmpty())
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, " + colunas.join(", ") +
                   ") VALUES (?, ?" + QString(", ?").repeated(colunas.size()) + ")",
               chave + valores);
    else
        c.exec("UPDATE Requerimento SET " + colunas.join(" = ?, ") +
                   " = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               valores + chave);
    // Uses the same connection, number and reference as the row just written, so the address
    // stands or falls with it.
    requests::GravaEnderecoPersonalizado(c, vNumRequerimento, ref, 2, 2,
                                         fixo::ValorNumerico(TxtCod_Ligacao->text().left(5)),
                                         txtArray_EndRequerente->text());
}

// Reads the budget back from the text of the list lines and hands each one on as a row. It removes
// no rows itself, so any clearing of an earlier budget has to happen before the call.
void FrmAlteracaoCadastral_Integ::gravaOrcamento(db::Connection &c)
{
    const QString ref = vRefRequerimento.trimmed();
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    const db::Dinheiro entrada = diversos::LeValor(TxtValorEntrada->text()).value_or(db::Dinheiro());
    // The entry typed for the whole request becomes a percentage of the amount to pay, and
    // Define_Valor then applies that same percentage to each line. The entry is thereby spread
    // over the services instead of being charged to one of them.
    const db::Dinheiro percentual = diversos::PercentualEntrada(entrada, aPagar);
    const int parcelas = diversos::LeParcelas(TxtParcelas->text());
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(LstServicos_e_Materiais->item(i)->text());
        // Both stay at zero when there are no instalments. Mind the order: Define_Valor fills the
        // later instalment first and the first one second, while InsereLinhaOrcamento takes the
        // first one before the later one.
        db::Dinheiro parcelada, primeira;
        if (parcelas > 0)
            Define_Valor(l.valor, parcelada, primeira, percentual);
        requests::InsereLinhaOrcamento(c, vNumRequerimento, ref, l.codigo, l.qtde, l.valor, primeira, parcelada);
    }
    LstServicos_e_Materiais->clearSelection();
}

// Adds the protocol row only if the number is not yet used in that year. Saving again leaves the
// existing row as it is, even when the requester or the type has changed since.
void FrmAlteracaoCadastral_Integ::gravaProtocolo(db::Connection &c)
{
    // The reference has to start with the four-digit year, which is used both as a number in the
    // key and as text in Prefixo_num.
    const QString ano = vRefRequerimento.trimmed().left(4);
    // The query selects a constant, so a valid result means only that the row exists.
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {vNumProtocolo, ano.toInt()})
            .isValid())
        return;
    // The street line carries the locality after the district.
    const QString localidade = ouBrancoPed(fixo::Pedaco(CmbEnd_requerente->currentText(), 64, 25));
    // The same text fills both Especie and Assunto.
    const QString especie = CmbTipo_Alteracao->currentText().toUpper().trimmed();
    const QDateTime hoje = QDate::currentDate().startOfDay();
    // The last value ties the protocol to its request: number 123 of 2024 gives "00123-2024". The
    // requester's name is cut to 34 characters before it is written.
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, data_correspondencia, Localidade, "
           "remetente, Especie, Assunto, roteiro, Prefixo_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ' ', ?)",
           {vNumProtocolo, ano.toInt(), hoje, hoje, localidade, TxtNome_requerente->text().left(34).toUpper().trimmed(),
            especie, especie, zeros(vNumRequerimento, 5) + "-" + ano});
}

// Works on copies of vIndiceGuia and vGuiasGravadas and stores them back only at the very end, so
// a failure on the way leaves both members as they were. The due date, discount, instalments and
// charge type are read from the window at the time of the call. With zero instalments nothing is
// issued.
void FrmAlteracaoCadastral_Integ::gravaGuias(db::Connection &c)
{
    const int parcelas = diversos::LeParcelas(TxtParcelas->text());
    if (parcelas <= 0)
        return;
    // One slip per instalment is issued only when both conditions hold: the charge type is that of
    // code 1, and vEmiteConta is B, X or V. With three instalments typed that gives n = 3; in any
    // other case n = 1, while parcelasDigitadas below still carries the 3.
    const bool varias = CmbTipo_Cobranca->currentText().trimmed() == diversos::TextoCobranca(1) &&
                        QStringList{"B", "X", "V"}.contains(vEmiteConta.trimmed());
    const int n = varias ? parcelas : 1;
    // Gives the due dates for the n slips, starting from the date typed in the window.
    const QVector<QDate> datas = altcad::VencimentosAltCad(dataPed(MskDt_venc->text()), n);
    const db::Dinheiro desconto = diversos::LeValor(Txtdesconto->text()).value_or(db::Dinheiro());

    requests::ParametrosGuias p;
    p.numRequerimento = vNumRequerimento;
    p.dataRef = vRefRequerimento;
    p.guias = n;
    p.parcelasDigitadas = parcelas;
    // The button's caption tells an update from an insertion. The comparison includes the "&" of
    // the shortcut, so changing the caption changes what happens here.
    p.atualizando = CmdDiversos->text() == "A&tualizar";
    // Slips are counted from 1 and the dates from 0, hence k - 1. The list is captured by
    // reference, so p must not be used after this method ends.
    p.vencimento = [&datas](int k) { return diversos::ForaDoFimDeSemana(datas.value(k - 1)); };
    // An update keeps, for a service already partly paid, the instalments
    // its reduced budget row gives: the rounding rule below would charge the
    // paid share again on the last slip.
    QHash<qint64, db::Dinheiro> semAjuste;
    // Collects the services with at least one Faturamento row in situation 'B' and keeps for each
    // the sum its budget row gives: a first instalment of 40.00 and later ones of 30.00 over n = 3
    // slips make 40.00 + 2 × 30.00 = 100.00. On an insertion, or with nothing paid, the map stays
    // empty and every service follows the rounding rule.
    if (p.atualizando && vValorPago > db::Dinheiro())
        for (const db::Row &r : c.query("SELECT o.cod_servico_e_outros, o.Valor_PrimeiraParc, o.valor_parcelado FROM "
                                        "Orcamento o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? AND "
                                        "o.origem = 1 AND EXISTS (SELECT 1 FROM Faturamento f WHERE "
                                        "f.num_requerimento = o.num_requerimento AND f.data_ref_requerimento = "
                                        "o.data_ref_requerimento AND f.cod_servico = o.cod_servico_e_outros AND "
                                        "f.situacao = 'B')",
                                        {vNumRequerimento, vRefRequerimento.trimmed()}))
            semAjuste.insert(r.integer("cod_servico_e_outros"),
                             db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc")) +
                                 db::Dinheiro::deVariant(r.value("valor_parcelado")) * (n - 1));
    // The instalments of a service add up to its value net of the discount.
    p.alvo = [&desconto, &semAjuste](qint64 servico, db::Dinheiro orcado) {
        // These sums come from instalments already worked out, so the discount is not taken off
        // again.
        if (semAjuste.contains(servico))
            return semAjuste.value(servico);
        // The discount is a percentage, hence the 100: a service of 200.00 with a discount of 10
        // has to add up to 180.00 over its slips. Rounding to two places comes last.
        return (orcado - requests::escala(orcado, desconto, db::Dinheiro::deInteiro(100), 4)).arredondado(2);
    };
    // A retry starts again from what the save held before this call.
    int indice = vIndiceGuia;
    QVector<requests::GuiaRequerimento> guias = vGuiasGravadas;
    try {
        requests::GravaGuiasRequerimento(c, p, indice, guias);
    } catch (const std::runtime_error &e) {
        // Only this one message becomes a warning. Any other runtime error is thrown on to the
        // caller, which holds the transaction.
        if (QString::fromStdString(e.what()) != u(kFaturamentoExistente))
            throw;
        falhas_.aviso(u(kFaturamentoExistente), caixa::Critico, "Controle de Dados", true);
        // No exception leaves the method on this path, so the caller has to look at this flag to
        // know that the slips were not saved. vIndiceGuia and vGuiasGravadas keep their old
        // values.
        vErroGravacao = true;
        return;
    }
    // The collection route draws a registered-slip number as well.
    if (estado().TriggerSeqConta != "S")
        for (int k = vGuiasGravadas.size(); k < guias.size(); ++k) {
            // The loop starts at the number of slips held before the call, so only new ones are
            // handled: with 2 held and 5 now in the list, indexes 2 to 4 are visited.
            const requests::GuiaRequerimento &s = guias[k];
            const db::Binds chave{s.numero, s.dataRef, s.indice};
            // A slip whose row already carries a number is passed over, so that no second one is
            // drawn for it. A null or blank column counts as having none.
            if (!c.scalar("SELECT GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                          "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                          chave)
                     .toString()
                     .trimmed()
                     .isEmpty())
                continue;
            // Starts from a cleared record so that nothing from the previous slip is carried over.
            // Tipo 5 and the index must agree with the key used in the UPDATE below.
            DadosFichaComp f = Limpa_DadosFichaComp();
            f.Tipo = 5;
            f.Indice = s.indice;
            f.Num_guia = s.numero;
            f.Data_ref = s.dataRef;
            f.ValorGuia = s.valor;
            f.DataEmissao = QDate::currentDate();
            f.DataVencimento = s.vencimento;
            f.dv_guia = s.dv;
            // The number is drawn with the same connection c, inside the save's transaction,
            // before the UPDATE runs. It is bound ahead of the key because its placeholder comes
            // first in the statement.
            c.exec("UPDATE Espelho_conta SET GuiaCodBarras = ? WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                   db::Binds{Registra_GuiaNaTransacao(f, c)} + chave);
        }
    // Must stay after the loop: the old size of vGuiasGravadas is what marks the new slips, and an
    // exception during registration must leave both members unchanged for the next try.
    vIndiceGuia = indice;
    vGuiasGravadas = guias;
}

// Stamps the pending rows, those with num_arq and ano_arq both 0, with the request's number and
// year in three tables. The whole reference is read as the year here, not just its first four
// characters; text that is not a number would give year 0.
void FrmAlteracaoCadastral_Integ::marcaRecadastramento(db::Connection &c, qint32 numero, const QString &referencia)
{
    // The part before the dash, read the same way as for the request row, so both refer to the
    // same connection.
    const qint64 cod = fixo::ValorNumerico(TxtCod_Ligacao->text().section('-', 0, 0));
    const int ano = referencia.trimmed().toInt();
    // The pending generation of the cycle, by its key.
    c.exec("UPDATE " + tabContas(c, "RECAD_CONTROLE") +
               " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND ciclo = ?",
           {numero, ano, vCicloRecad});
    // The first pending row of the connection in each list.
    const QVariant cicloUsr = c.scalar("SELECT MIN(ciclo) FROM " + tabContas(c, "RECAD_USUARIOS") +
                                       " WHERE num_arq = 0 AND ano_arq = 0 AND cod_ligacao = ?",
                                       {cod});
    // MIN over no rows still returns one row holding null, which is why null is tested besides
    // validity. The cycle is the connection's own lowest pending one and need not be vCicloRecad:
    // with cycles 3 and 5 pending, only the rows of cycle 3 are stamped.
    if (cicloUsr.isValid() && !cicloUsr.isNull())
        c.exec("UPDATE " + tabContas(c, "RECAD_USUARIOS") +
                   " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND cod_ligacao = ? AND ciclo = ?",
               {numero, ano, cod, cicloUsr});
    // Unlike the update before it, this one is tied to vCicloRecad, so pending rows of the
    // connection in other cycles stay pending. Only rows with tipo_reg 3 are touched.
    c.exec("UPDATE " + tabContas(c, "RECAD_DADOS") +
               " SET num_arq = ?, ano_arq = ? WHERE num_arq = 0 AND ano_arq = 0 AND tipo_reg = 3 AND ciclo = ? AND "
               "cod_ligacao = ?",
           {numero, ano, vCicloRecad, cod});
}

} // namespace rq
