// The attachment tab of the miscellaneous request window: images and
// documents kept under the attachment root in the request's folder (its
// number text), or in the window's temporary folder until the save gives
// it the request's number. The folder layout and the copying are the
// consultation's (consult/anexos.h).

#include "requests/misc/frmrequerimentosdiversos.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "consult/anexos.h"
#include "requests/misc/anexos_diversos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QUrl>

namespace rq {

namespace {

const char *kTituloAnexos = "Controle de Dados";
constexpr int kAbaArquivos = 7;

consulta::TipoAnexo tipoAnexoRD(int indice)
{
    return indice == 0 ? consulta::TipoAnexo::Imagem : consulta::TipoAnexo::Documento;
}

} // namespace

QString FrmRequerimentosDiversos::chaveAnexos() const
{
    const QString n = TxtNum_requerimento->text();
    return n.trimmed().isEmpty() ? vPastaTemporaria : n;
}

void FrmRequerimentosDiversos::auditaAnexo(const QString &texto)
{
    Grava_AuditoriaEm(ConexaoContas(), "0", texto.contains("deleteda") ? "509" : "508", " ", " ", " ",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), texto, "0", "N",
                      estado().DadosOperador.left(10), QCoreApplication::applicationName(), objectName());
}

void FrmRequerimentosDiversos::Tabela_Click(int aba)
{
    if (aba != kAbaArquivos)
        return;
    if (vPastaArquivos.trimmed().isEmpty()) {
        caixa::MsgBox(u("Pasta para salvar Arquivos não esta configurada. Verifique...!"), caixa::Informacao,
                      kTituloAnexos);
        tabela->setCurrentIndex(0);
        return;
    }
    Image1->clear();
    List1_0->clear();
    List1_1->clear();
    TxtCamImg->clear();
    TxtCamDoc->clear();
    Lista_Imagens();
    Lista_Documentos();
}

void FrmRequerimentosDiversos::Lista_Imagens()
{
    List1_0->clear();
    List1_0->addItems(consulta::ListaAnexos(vPastaArquivos, chaveAnexos(), consulta::TipoAnexo::Imagem));
}

void FrmRequerimentosDiversos::Lista_Documentos()
{
    List1_1->clear();
    List1_1->addItems(consulta::ListaAnexos(vPastaArquivos, chaveAnexos(), consulta::TipoAnexo::Documento));
}

void FrmRequerimentosDiversos::Busca_Arquivo(int vTipo)
{
    // The facade reports a failing dialog once and hands back nothing.
    const QString caminho = caixa::ArquivoAbrir(QString(), "Todos Arquivos (*.*)");
    if (caminho.isEmpty())
        return;
    (vTipo == 1 ? TxtCamImg : TxtCamDoc)->setText(caminho);
}

void FrmRequerimentosDiversos::cmd_add_Click(int indice)
{
    const QString numero = TxtNum_requerimento->text().trimmed();
    if (indice == 999) {
        const QString pastaLink = LeControle("CONTROLE_LINK", 6).trimmed();
        if (pastaLink.isEmpty()) {
            caixa::MsgBox(u("Não foi possível gravar os arquivos anexos.\nNenhuma pasta configurada. Verifique!"),
                          caixa::Informacao, kTituloAnexos);
            return;
        }
        if (!diversos::MoveAnexosLink(vPastaArquivos, numero, pastaLink, vNumSolicitacaoLink,
                                      [&](const QString &nome) {
                                          auditaAnexo(consulta::TextoAuditoriaAnexo(
                                              numero, consulta::TipoAnexo::Documento, true, nome));
                                      })) {
            caixa::Beep();
            caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloAnexos);
        }
        return;
    }
    const consulta::TipoAnexo tipo = tipoAnexoRD(indice);
    QLineEdit *nome = indice == 0 ? TxtNomeImg : TxtNomeDoc;
    QLineEdit *caminho = indice == 0 ? TxtCamImg : TxtCamDoc;
    const QString dado = nome->text().trimmed();
    const auto r = consulta::AdicionaAnexo(vPastaArquivos, chaveAnexos(), tipo, dado, caminho->text(), [] {
        return caixa::MsgBox(u("Já existe um arquivo com este nome. Deseja substituí-lo?"), caixa::SimNao,
                             kTituloAnexos) == caixa::Yes;
    });
    switch (r) {
    case consulta::ResultadoAnexo::SemNome:
        caixa::MsgBox(indice == 0 ? "Favor, preencha o nome da imagem" : "Favor, preencha o nome do documento",
                      caixa::Critico, kTituloAnexos);
        return;
    case consulta::ResultadoAnexo::SemOrigem:
    case consulta::ResultadoAnexo::Mantido:
        return;
    case consulta::ResultadoAnexo::NomeRecusado:
        caixa::MsgBox(u("Nome de arquivo inválido: não use barras, \"..\" nem os caracteres \\ / : * ? \" < > |."),
                      caixa::Critico, kTituloAnexos);
        return;
    case consulta::ResultadoAnexo::Falhou:
        caixa::Beep();
        caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloAnexos);
        return;
    case consulta::ResultadoAnexo::Gravado:
        break;
    }
    if (indice == 0) {
        Lista_Imagens();
        Image1->clear();
    } else {
        Lista_Documentos();
    }
    nome->clear();
    caminho->clear();
    if (!numero.isEmpty())
        auditaAnexo(consulta::TextoAuditoriaAnexo(numero, tipo, true, dado));
}

void FrmRequerimentosDiversos::cmdAddRemove_Click(int indice)
{
    QListWidget *lista = indice == 0 ? List1_0 : List1_1;
    const QListWidgetItem *item = lista->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString nome = item->text();
    caixa::Beep();
    const QString pergunta = indice == 0 ? "Deseja realmente apagar a Imagem '" : "Deseja realmente apagar o documento '";
    if (caixa::MsgBox(u("Atenção!!!\r") + pergunta + nome + "'?", caixa::SimNao, kTituloAnexos) != caixa::Yes)
        return;
    consulta::ApagaAnexo(vPastaArquivos, chaveAnexos(), tipoAnexoRD(indice), nome);
    if (indice == 0) {
        Lista_Imagens();
        Image1->clear();
        TxtNomeImg->clear();
        TxtCamImg->clear();
    } else {
        Lista_Documentos();
        TxtNomeDoc->clear();
        TxtCamDoc->clear();
    }
    const QString numero = TxtNum_requerimento->text().trimmed();
    if (!numero.isEmpty())
        auditaAnexo(consulta::TextoAuditoriaAnexo(numero, tipoAnexoRD(indice), false, nome));
}

void FrmRequerimentosDiversos::List1_Click(int indice)
{
    const QListWidgetItem *item = indice == 0 ? List1_0->currentItem() : nullptr;
    if (!item || !item->text().toUpper().endsWith("JPG"))
        return;
    const QString arquivo = consulta::CaminhoAnexo(vPastaArquivos, chaveAnexos(), consulta::TipoAnexo::Imagem,
                                                   item->text());
    QPixmap imagem;
    if (!arquivo.isEmpty() && imagem.load(arquivo))
        Image1->setPixmap(imagem);
}

void FrmRequerimentosDiversos::List1_DblClick(int indice)
{
    const QListWidgetItem *item = (indice == 0 ? List1_0 : List1_1)->currentItem();
    if (!item)
        return;
    const QString arquivo =
        consulta::CaminhoAnexo(vPastaArquivos, chaveAnexos(), tipoAnexoRD(indice), item->text().trimmed());
    if (arquivo.isEmpty())
        return;
    // A shared folder may hold anything: only documents are handed to the desktop.
    if (diversos::AnexoExecutavel(arquivo)) {
        caixa::MsgBox(u("Este arquivo é um programa e não será aberto."), caixa::Critico, kTituloAnexos);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
}

} // namespace rq
