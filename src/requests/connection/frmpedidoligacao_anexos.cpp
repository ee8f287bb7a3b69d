// FrmPedidoLigacao, tab 8 "Arquivos": the request's images and documents
// through the shared attachments tab, the staged files handed to a request
// when it is saved, and the self-service link's uploads.

#include "requests/connection/frmpedidoligacao.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTabWidget>

namespace rq {

namespace {

// Binds the shared attachments tab to this window through callbacks that read the window's current
// state each time they run. Files added before a request has a number are staged under a temporary
// key; MoveAnexosSalvos later moves them to the saved number and then fetches the link's uploads.
constexpr int kAbaArquivosPL = 8;

} // namespace

void FrmPedidoLigacao::montaAbaArquivos(QWidget *pagina)
{
    abaAnexos.c = consulta::MontaAbaAnexos(pagina);
    abaAnexos.raiz = [this] { return vPastaArquivos; };
    // The key falls back to vPastaTemporaria while the number box is blank, the same folder
    // MoveAnexosSalvos takes as its source.
    abaAnexos.chave = [this] {
        const QString n = TxtNum_Requerimento->text().trimmed();
        return n.isEmpty() ? vPastaTemporaria : n;
    };
    abaAnexos.numero = [this] { return TxtNum_Requerimento->text(); };
    abaAnexos.audita = [this](const QString &operacao, const QString &texto) { auditaAnexo(operacao, texto); };
    abaAnexos.conecta(this);
    connect(tabela, &QTabWidget::currentChanged, this, &FrmPedidoLigacao::tabela_Click);
}

void FrmPedidoLigacao::auditaAnexo(const QString &operacao, const QString &texto)
{
    // The result of the protected call is ignored, so a failed audit does not tell the caller to
    // stop the attachment operation.
    Protecao p;
    p([&] {
        Grava_AuditoriaEm(ConexaoContas(), "0", operacao, " ", " ", " ",
                          QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), texto, "0", "N",
                          estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                          vViaLink ? QString("FrmPedidoLigacao") : objectName());
    });
}

void FrmPedidoLigacao::tabela_Click(int aba)
{
    if (aba == kAbaArquivosPL)
        abaAnexos.Abre();
}

void FrmPedidoLigacao::cmd_add_Click(int indice)
{
    // Index 999 is reserved for the link's uploads and returns even without a link, so it does not
    // reach the shared tab as a button index.
    if (indice == 999) {
        if (vViaLink)
            abaAnexos.AdicionaLink(LeControle("CONTROLE_LINK", 6), vNumSolicitacaoLink);
        return;
    }
    abaAnexos.cmd_add_Click(indice);
}

void FrmPedidoLigacao::MoveAnexosSalvos(const QString &numeroTexto)
{
    if (!vPastaArquivos.trimmed().isEmpty()) {
        QString erro;
        // Audited only while the box shows a number (a call-centre request).
        const bool audita = !TxtNum_Requerimento->text().trimmed().isEmpty();
        const bool ok = consulta::MovePastaAnexos(
            vPastaArquivos, vPastaTemporaria, numeroTexto, erro, [&](consulta::TipoAnexo tipo, const QString &arquivo) {
                if (audita)
                    auditaAnexo("508", consulta::TextoAuditoriaAnexo(numeroTexto, tipo, true, arquivo, true));
            });
        if (!ok) {
            caixa::Beep();
            caixa::MsgBox(erro, caixa::Critico, "Controle de Dados");
        }
    }
    if (vViaLink && vNumSolicitacaoLink > 0 && vUploadSolicitacao) {
        // The uploads go to the request just saved, whatever the window shows.
        const auto chave = abaAnexos.chave, numero = abaAnexos.numero;
        // cmd_add_Click(999) works through these callbacks, so both are pointed at the saved
        // number for that one call and put back afterwards.
        abaAnexos.chave = abaAnexos.numero = [numeroTexto] { return numeroTexto; };
        cmd_add_Click(999);
        abaAnexos.chave = chave;
        abaAnexos.numero = numero;
    }
}

} // namespace rq
