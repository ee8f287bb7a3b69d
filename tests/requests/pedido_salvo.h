/*
 * Seeds two databases, opens the connection-request window over them and gives tests the tools to
 * type a request and measure what was written. SetUp inserts the rows before abre(), so whatever
 * the window reads while opening is there, and leaves the window in j. preenche then types into j
 * without saving, and retrato turns the row counts and counters of both databases into one string,
 * to be compared before and after an action.
 */
#pragma once
// The connection-request window over a small register (two streets, three
// connection types, one priced service, the counters behind the data), with
// a clerk's screen to save: the saving, loading and update tests share it.

#include "common/caixa.h"
#include "requests/connection/orcamento.h"
#include "harness/textos.h"
#include "janela_pedido.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

namespace rqtest {

inline db::Dinheiro dinPs(const char *t) { return db::Dinheiro::deTexto(QString::fromUtf8(t)); }

// The window over a small register: two streets, a connection type, one
// priced service, the counters behind the data.
class InsercaoPedido : public PedidoLigacaoJanela {
protected:
    void SetUp() override
    {
        PedidoLigacaoJanela::SetUp();
        // The default locale belongs to the whole process and gives a decimal comma. TearDown sets
        // the C locale again so that later tests do not inherit this one.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        estado().ModoDesenvolvimento = true; // audit rows written
        contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = '202402', tipo_autarquia = '2', "
                      "ident_empresa = '0123'");
        duasRuas();
        insere(contas(), "tipo_cobranca", {{"tipo_cobranca", 1}, {"descricao", "NORMAL"}});
        insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 2}, {"Tipo", "A"}, {"descricao", "AGUA"}, {"ligacao", "N"},
                                       {"Situacao", "A"}});
        insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 3}, {"Tipo", "A"}, {"descricao", "AGUA 2"},
                                       {"ligacao", "P"}, {"Situacao", "A"}});
        insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 4}, {"Tipo", "E"}, {"descricao", "ESGOTO"},
                                       {"ligacao", "N"}, {"Situacao", "A"}});
        tipo(40, "LIGACAO DE AGUA", {{"emite_Conta", "B"}});
        insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "LIGACAO"}, {"tipo", "S"},
                                  {"converte_hora", "N"}, {"vl_fixo", "90"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 4511");
        req().exec("UPDATE UltNum_Pedido SET num_pedido = 700");
        j = abre();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use j without
        // checking it.
        ASSERT_NE(j, nullptr);
    }
    void TearDown() override
    {
        estado().ModoDesenvolvimento = false;
        QLocale::setDefault(QLocale::c());
        PedidoLigacaoJanela::TearDown();
    }
    void escolhe(QComboBox *c, const QString &texto)
    {
        // Text not yet in the box is added first, because findText would give -1 and leave nothing
        // selected. A passing choice therefore does not prove that the window itself offered the
        // text.
        if (c->findText(texto) < 0)
            c->addItem(texto);
        c->setCurrentIndex(c->findText(texto));
    }
    void tipoLigacao(qint64 cod, const char *descricao, const char *ligacao = "N")
    {
        ligacao::LinhaTipoLigacao t;
        t.descricao = descricao;
        t.codigo = cod;
        t.ligacao = ligacao;
        t.expiracao = QDate(2025, 6, 30);
        j->LstTipo_de_ligacao->addItem(ligacao::MontaLinhaTipoLigacao(t));
    }
    // A clerk's screen: requester, service address, one economy, one water
    // type, a budget of 90,00 in three slips from 31/01/2025.
    void preenche(const char *cobranca = "Cobrança imediata/parcelada", const char *valor = "90")
    {
        // The apostrophe and the accent would break or garble any SQL that took the name unquoted
        // or in the wrong encoding.
        j->TxtNome_requerente->setText(u8("MARIA D'ÁVILA"));
        j->Busca_Logradouro(1, 1);
        j->MskEnd_num_requerente->setText("12");
        j->Busca_Logradouro(2, 2);
        j->Mskend_num_servico->setText("42");
        j->Mskeconomia_dom->setText("1");
        escolhe(j->CmbTipo_cobrancaCad, "01 NORMAL");
        tipoLigacao(2, "AGUA");
        j->TxtParcelas->setText("003");
        escolhe(j->CmbTipo_cobranca, u8(cobranca));
        // A null value stops before the budget: no service line, total, down payment or due date,
        // though the parcel count and the charging type are already set.
        if (!valor)
            return;
        ligacao::LinhaOrcamento l;
        l.tipo = "S";
        l.nome = "LIGACAO";
        l.qtde = dinPs("1");
        l.valor = dinPs(valor);
        l.codigo = 10;
        j->LstServicos_e_Materiais->addItem(ligacao::MontaLinhaOrcamento(l));
        // Cents are appended as text, so valor must be a whole number: "90" gives "90,00". The
        // down payment below stays at 30,00 whatever valor is.
        j->TxtValor_a_pagar->setText(QString::fromUtf8(valor) + ",00");
        j->TxtValorEntrada->setText("30,00");
        j->MskDt_venc->setText("31012025");
    }
    int conta(db::Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }
    // Everything a save writes, counted on both databases.
    QString retrato()
    {
        // Each arg() fills the lowest place marker left, so the calls must keep the order of the
        // labels. Equal strings mean equal counts and counters, not equal contents: a row updated
        // in place does not show.
        return QString("req %1 ped %2 orc %3 tipos %4 esp %5 fat %6 aud %7 lig17 %8 cont %9/%10")
            .arg(conta(req(), "SELECT COUNT(*) FROM Requerimento"))
            .arg(conta(req(), "SELECT COUNT(*) FROM Pedido_ligacao"))
            .arg(conta(req(), "SELECT COUNT(*) FROM Orcamento"))
            .arg(conta(req(), "SELECT COUNT(*) FROM Pedido_ligacao_Tipo"))
            .arg(conta(req(), "SELECT COUNT(*) FROM Espelho_conta"))
            .arg(conta(req(), "SELECT COUNT(*) FROM Faturamento"))
            .arg(conta(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = 11"))
            .arg(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario17"))
            .arg(conta(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"))
            .arg(conta(req(), "SELECT num_pedido FROM UltNum_Pedido WHERE indice = 1"));
    }
    FrmPedidoLigacao *j = nullptr;
};

} // namespace rqtest
