// The attachment tab of the miscellaneous request window: images and
// documents kept under the attachment root in the request's folder (its
// number text), or in the window's temporary folder until the save gives
// it the request's number. The tab's handling is the shared one
// (consult/aba_anexos.h); this window previews JPEG names only.

#include "requests/misc/frmrequerimentosdiversos.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "consult/aba_anexos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTabWidget>

namespace rq {

namespace {

constexpr int kAbaArquivos = 7;

} // namespace

consulta::AbaAnexos FrmRequerimentosDiversos::abaAnexos()
{
    FrmRequerimentosDiversos *j = this;
    consulta::AbaAnexos a;
    a.c.List1_0 = j->List1_0;
    a.c.List1_1 = j->List1_1;
    a.c.TxtNomeImg = j->TxtNomeImg;
    a.c.TxtNomeDoc = j->TxtNomeDoc;
    a.c.TxtCamImg = j->TxtCamImg;
    a.c.TxtCamDoc = j->TxtCamDoc;
    a.c.Image1 = j->Image1;
    a.raiz = [j] { return j->vPastaArquivos; };
    a.chave = [j] { return j->chaveAnexos(); };
    a.numero = [j] { return j->TxtNum_requerimento->text(); };
    a.audita = [j](const QString &, const QString &texto) { j->auditaAnexo(texto); };
    a.previaSoJpg = true;
    a.perguntaDocumento = true;
    a.filtroArquivos = "Todos Arquivos (*.*)";
    return a;
}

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
    if (aba == kAbaArquivos && !abaAnexos().Abre())
        tabela->setCurrentIndex(0);
}

void FrmRequerimentosDiversos::Lista_Imagens() { abaAnexos().Lista_Imagens(); }

void FrmRequerimentosDiversos::Lista_Documentos() { abaAnexos().Lista_Documentos(); }

void FrmRequerimentosDiversos::Busca_Arquivo(int vTipo) { abaAnexos().Busca_Arquivo(vTipo); }

void FrmRequerimentosDiversos::cmd_add_Click(int indice)
{
    if (indice == 999)
        abaAnexos().AdicionaLink(LeControle("CONTROLE_LINK", 6), vNumSolicitacaoLink);
    else
        abaAnexos().cmd_add_Click(indice);
}

void FrmRequerimentosDiversos::cmdAddRemove_Click(int indice) { abaAnexos().cmdAddRemove_Click(indice); }

void FrmRequerimentosDiversos::List1_Click(int indice) { abaAnexos().List1_Click(indice); }

void FrmRequerimentosDiversos::List1_DblClick(int indice) { abaAnexos().List1_DblClick(indice); }

} // namespace rq
