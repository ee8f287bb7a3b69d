// The follow-up requests a closing raises: the frame's list of request
// types, and the creation of each request (with its protocol and its work
// order) inside the closing's transaction.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace rq {

void FrmOS_Baixa::ligaSeguintes()
{
    ganchos.EncheList_TipoRequerimento = [this] { EncheList_TipoRequerimento(); };
    ganchosCommit.CriaRequerimento_OS = [this](db::Connection &c, int tipo, const QString &descricao,
                                               const QString &solicitante, const QString &observacao) {
        return CriaRequerimento_OS(c, tipo, descricao, solicitante, observacao);
    };
    connect(cmdAdicionarRequerimento, &QPushButton::clicked, this, &FrmOS_Baixa::cmdAdicionarRequerimento_Click);
    connect(cmdExcluirRequerimento, &QPushButton::clicked, this, &FrmOS_Baixa::cmdExcluirRequerimento_Click);
    connect(lstTipo_RequerimentoOS, &QListWidget::itemDoubleClicked, this,
            &FrmOS_Baixa::lstTipo_RequerimentoOS_DblClick);
    connect(ChkHabilitarOSrelacionada, &QCheckBox::clicked, this, &FrmOS_Baixa::ChkHabilitarOSrelacionada_Click);
}

void FrmOS_Baixa::EncheList_TipoRequerimento()
{
    cmbRequerimento->clear();
    for (const db::Row &t : estado().Conexao_Requerimento->query(
             "SELECT cod_requerimento, descricao FROM tipo_requerimento WHERE emite_os <> 'N' AND tipo IN (2, 3) "
             "ORDER BY descricao"))
        cmbRequerimento->addItem(baixa::TextoComCodigo(t.text("descricao"), 200, zeros(t.integer("cod_requerimento"), 3)),
                                 t.integer("cod_requerimento"));
    cmbRequerimento->setCurrentIndex(-1);
}

void FrmOS_Baixa::ChkHabilitarOSrelacionada_Click()
{
    const bool ligado = ChkHabilitarOSrelacionada->isChecked();
    FrameOS->setVisible(ligado);
    for (QWidget *w : {static_cast<QWidget *>(lstTipo_RequerimentoOS), static_cast<QWidget *>(CmbSolicitante),
                       static_cast<QWidget *>(txtObservacao_OS), static_cast<QWidget *>(cmdMaximizar),
                       static_cast<QWidget *>(cmdMinimizar)})
        w->setEnabled(ligado);
    if (!ligado) {
        cmdAdicionarRequerimento->setEnabled(false);
        cmdExcluirRequerimento->setEnabled(false);
    }
    LstOS_Classif->setMaximumHeight((ligado ? 1020 : 2500) / 15);
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "OSBAIXA", 4, ligado ? "S" : "N");
}

void FrmOS_Baixa::cmdAdicionarRequerimento_Click()
{
    const QString titulo = "Controle de Dados";
    if (cmbRequerimento->currentIndex() < 0) {
        caixa::MsgBox("Campo de requerimento em branco. Verifique!", caixa::Critico | caixa::OkCancelar, titulo);
        cmbRequerimento->setFocus();
        return;
    }
    if (CmbSolicitante->currentIndex() < 0) {
        caixa::MsgBox("Campo de solicitante em branco. Verifique!", caixa::Critico | caixa::OkCancelar, titulo);
        CmbSolicitante->setFocus();
        return;
    }
    QString obs = txtObservacao_OS->text().trimmed();
    if (obs.isEmpty())
        obs = "-";
    const QString item = cmbRequerimento->currentText();
    const QString codigo = item.right(3);
    for (int i = 0; i < lstTipo_RequerimentoOS->count(); ++i)
        if (lstTipo_RequerimentoOS->item(i)->text().right(3) == codigo) {
            caixa::MsgBox(u("Atenção!!!") + "\r\n" +
                              u("Este requerimento já está inserido na listagem para lançamento. Verifique!"),
                          caixa::Critico, titulo);
            cmbRequerimento->setFocus();
            return;
        }
    auto *linha = new QListWidgetItem(item.chopped(3) + "#" + CmbSolicitante->currentText().trimmed() + "$" + obs + "@" +
                                      codigo);
    linha->setData(Qt::UserRole, codigo.toInt());
    lstTipo_RequerimentoOS->addItem(linha);
    cmbRequerimento->setCurrentIndex(-1);
    cmbRequerimento->setFocus();
}

void FrmOS_Baixa::cmdExcluirRequerimento_Click()
{
    if (lstTipo_RequerimentoOS->count() == 0) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum requerimento adicionado. Verifique...!"), caixa::Informacao, "Controle de Dados");
        return;
    }
    if (caixa::MsgBox(u("Deseja realmente remover o requerimento selecionado?"), caixa::SimNao, "Controle de Dados") !=
        caixa::Yes)
        return;
    if (QListWidgetItem *it = lstTipo_RequerimentoOS->currentItem(); it && it->isSelected())
        delete it;
}

void FrmOS_Baixa::lstTipo_RequerimentoOS_DblClick()
{
    const QListWidgetItem *it = lstTipo_RequerimentoOS->currentItem();
    if (!it)
        return;
    const QString l = it->text();
    const qsizetype cerquilha = l.indexOf('#'), cifrao = l.indexOf('$'), arroba = l.indexOf('@');
    QString solicitante = l.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed();
    if (solicitante.size() > 3 && solicitante != "-")
        solicitante = solicitante.chopped(3).trimmed();
    caixa::MsgBox(u("Nova OS solicitada:") + "\r\n\r\n" + u("Requerimento: ") + l.left(cerquilha).trimmed() + "\r\n" +
                      u("Solicitante: ") + solicitante + "\r\n" + u("Obs.: ") +
                      l.mid(cifrao + 1, arroba - cifrao - 1).trimmed(),
                  caixa::Informacao, "Controle de Dados");
}

bool FrmOS_Baixa::CriaRequerimento_OS(db::Connection &c, int tipo, const QString &descricao, const QString &solicitante,
                                      const QString &observacao)
{
    // Nothing stays held while the clerk reads why: the closing is rolled back first.
    auto recusa = [this](const QString &texto) {
        vTransacao.reset();
        caixa::Beep();
        caixa::MsgBox(texto, caixa::Critico, "Controle de Dados");
        return false;
    };
    vTipoReqNovo = tipo;
    vDescricaoReqNovo = descricao;
    const db::Rows t = c.query("SELECT * FROM tipo_requerimento WHERE cod_requerimento = ?", {tipo});
    if (t.isEmpty())
        return false;
    const db::Row &tipoNovo = t.front();

    // The request number, drawn in the closing's transaction.
    if (!c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "UltNum_requerimento") + " WHERE indice = 1").isValid())
        return recusa(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    vNumReqNovo = qint32(c.drawCounter(TabelaRequerimento(c, "UltNum_requerimento"), "Num_requerimento", "indice = 1"));
    vDataRefNovo = vData_RefProc.trimmed();
    vDVReqNovo = Calcula_DVGuia(zeros(vNumReqNovo, 5) + vDataRefNovo.right(2) + vDataRefNovo.left(4));

    // A type without protocol gets none (0), not the number drawn last.
    const bool protocolo = tipoNovo.text("emite_protocolo").trimmed() == "S";
    qint64 numProtocolo = 0;
    if (protocolo) {
        if (!c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid())
            return recusa(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
        numProtocolo = c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1");
    }
    vNumProtocolo = numProtocolo;

    const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
    const QListWidgetItem *sel = lstTipo_RequerimentoOS->currentItem();
    Grava_AuditoriaEm(c, "0", "8", " ", " ", " ", agora,
                      zeros(vNumReqNovo, 6) + "." + vDataRefNovo.right(2) + vDataRefNovo.left(4) + "-" +
                          QString::number(vDVReqNovo) + ": " +
                          (sel && sel->isSelected() ? sel->text().left(30).trimmed() : QString()),
                      "0", "N", estado().DadosOperador.left(10), estado().NomeExecutavel, objectName());

    const db::Binds chaveNova{vNumReqNovo, vDataRefNovo};
    if (c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chaveNova)
            .isValid())
        return recusa(u("Número de requerimento já cadastrado. Verifique...!"));

    // The source request: the closed order's.
    const db::Row &o = rsRequerimento;
    const bool proprio = solicitante.trimmed() != "-" && !solicitante.trimmed().isEmpty();
    const QDateTime hoje = QDate::currentDate().startOfDay();
    const QString origem = zeros(o.integer("num_requerimento"), 5) + "/" + o.text("data_ref_requerimento").right(2) +
                           o.text("data_ref_requerimento").left(4) + "-" + o.text("dv_requerimento").trimmed();
    c.exec("INSERT INTO Requerimento (Num_requerimento, Data_ref_requerimento, dv_requerimento, Cod_ligacao, "
           "Tipo_requerimento, Situacao, Data_CadContasConsumo, id_operador, ArqGeradoContasConsumo, nome_requerente, "
           "end_requerente, end_num_requerente, end_compl_requerente, telefone, doc_Rg, Doc_CIC, Doc_CNPJ, "
           "documentos_apresentados, end_servico, end_num_servico, end_compl_servico, end_servico_lado_direito, "
           "end_servico_lado_esquerdo, mapa_cadastral, possui_ligacao, Observacao, OSconfirmada, data_requerimento, "
           "deferimento_data, deferimento, Num_Protocolo, observacaoReq, Tipo_Cobranca, desconto, parcelas, "
           "num_requerimento_orig, data_ref_requerimento_orig) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 'N', ?, ?, ?, ?, ?, ?, "
           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, 'S', ?, ?, 0, 0, 0, ?, ?)",
           {vNumReqNovo, vDataRefNovo, vDVReqNovo, o.value("Cod_ligacao"), tipo, kDataZeroServidor,
            estado().DadosOperador.left(10),
            proprio ? solicitante.left(30).trimmed() + " (VIA BAIXA OS)" : o.text("nome_requerente"),
            o.value("end_requerente"), o.value("end_num_requerente"), o.value("end_compl_requerente"),
            proprio ? o.value("telefone") : QVariant(QString()), proprio ? o.value("doc_Rg") : QVariant(QString()),
            proprio ? o.value("Doc_CIC") : QVariant(QString()), proprio ? o.value("Doc_CNPJ") : QVariant(QString()),
            proprio ? o.value("documentos_apresentados") : QVariant(QString("-")), o.value("end_servico"),
            o.value("end_num_servico"), o.value("end_compl_servico"), o.value("end_servico_lado_direito"),
            o.value("end_servico_lado_esquerdo"), o.value("mapa_cadastral"), o.value("possui_ligacao"),
            observacao.trimmed(), hoje, hoje, numProtocolo,
            u("REQUERIMENTO DISPARADO AUTOMATICAMENTE PELO SISTEMA NA BAIXA DA OS. DO REQUERIMENTO DE NÚMERO: ") + origem,
            vNumRequerimentoOS, vDataRefRequerimentoOS});
    // The addresses of the source request (accounts database, same transaction).
    const QString d11 = tabContas(c, "DADOSADICIONAISUSUARIO11");
    for (int reg : {2, 1}) {
        const db::Rows a = c.query("SELECT cod_ligacao, tipo, logradouro, numero, complemento, bairro, municipio, uf, "
                                   "cep FROM " + d11 + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                   "tipo_reg = ? LIMIT 1",
                                   {o.value("num_requerimento"), o.value("data_ref_requerimento"), reg});
        if (a.isEmpty())
            continue;
        const db::Row &x = a.front();
        c.exec("INSERT INTO " + d11 + " (cod_ligacao, num_requerimento, data_ref_requerimento, tipo_reg, tipo, "
               "logradouro, numero, complemento, bairro, municipio, uf, cep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {x.value("cod_ligacao"), vNumReqNovo, vDataRefNovo, reg, x.value("tipo"), x.value("logradouro"),
                x.value("numero"), x.value("complemento"), x.value("bairro"), x.value("municipio"), x.value("uf"),
                x.value("cep")});
    }
    if (protocolo) {
        const int ano = vDataRefNovo.left(4).toInt();
        if (!c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {numProtocolo, ano})
                 .isValid())
            c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, data_correspondencia, "
                   "Localidade, Remetente, Especie, Assunto, roteiro, Prefixo_num) VALUES (?, ?, ?, ?, '', ?, ?, ?, "
                   "' ', ?)",
                   {numProtocolo, ano, hoje, hoje, o.text("nome_requerente").left(34),
                    descricao.left(30).toUpper().trimmed(), descricao.left(30).toUpper().trimmed(),
                    zeros(vNumReqNovo, 5) + "-" + QString::number(ano)});
    }
    if (tipoNovo.text("emite_os").trimmed() == "S") {
        const int ano = vDataRefNovo.left(4).toInt();
        // A counter below the year's highest number is raised past it first
        // (highest + 2, as the order issue numbers); read under the counter's hold.
        const QString ultNum = TabelaRequerimento(c, "UltNum_OrdemServico");
        c.exec("UPDATE " + ultNum + " SET Num_os = Num_os WHERE indice = 1");
        const qint64 contador = c.scalar("SELECT Num_os FROM " + ultNum + " WHERE indice = 1").toLongLong();
        const qint64 maior = c.scalar("SELECT MAX(num_os) FROM OS WHERE ano_os = ?", {ano}).toLongLong();
        const qint32 numOSNova = qint32(c.drawCounter(ultNum, "Num_os", "indice = 1", {},
                                                      contador < maior ? QString::number(maior + 1) : QString()));
        if (c.scalar("SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?", {numOSNova, ano}).isValid())
            return recusa(u("Erro na procura da OS. Verifique...!"));
        c.exec("INSERT INTO OS (Num_requerimento, Data_ref_requerimento, num_os, ano_os, dv_os, Tipo, Cod_ligacao, "
               "data_os_emissao, Dt_BaseEmissao, data_os_executado, data_os_termino, executado_por, duracao, "
               "num_hidrometro, Diametro_Hidr, Observacao, leitura_hidrometro, periodo, Situacao, Natureza) VALUES "
               "(?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', 0, ?, '0', ?)",
               {vNumReqNovo, vDataRefNovo, numOSNova, ano,
                Calcula_DVGuia(zeros(numOSNova, 6) + zeros(ano, 4)), hoje, hoje, kDataZeroServidor, kDataZeroServidor,
                "X" + QString(16, '0'), tipoNovo.text("Descricao").trimmed()});
        c.exec("UPDATE Requerimento SET Situacao = 3 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               chaveNova);
    }
    vEmTransacao = true;
    AtualizaContaseConsumo(vNumReqNovo, vDataRefNovo);
    vEmTransacao = false;
    return true;
}

} // namespace rq
