/*
 * Holds the checks that run before a request is saved or cancelled. PerguntaAvisosRequerimento
 * goes through the SMS and e-mail channels and collects the outcome in one Avisos, while
 * CancelamentoLiberado tells the caller whether to cancel at once. Both talk to the clerk through
 * message boxes, so they block until answered.
 */
#include "requests/common/botoes_requerimento.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/mensagens.h"
#include "common/utf8.h"

#include <QLineEdit>
#include <QTabWidget>

namespace rq::requests {

Avisos PerguntaAvisosRequerimento(const PerguntaAvisos &p)
{
    Avisos a;
    struct Canal {
        int canal;
        QLineEdit *campo;
        const char *oque, *campoNome, *obs;
        int *estado;
    };
    // Each entry points at its own counter in the result, so the loop handles both channels alike.
    // The channel number must agree with the tests on c.canal below.
    const Canal canais[] = {{0, p.celular, "enviar SMS", "celular", "registro de SMS", &a.sms},
                            {1, p.email, "enviar EMAIL", "email", "registro de envio de email", &a.email}};
    for (const Canal &c : canais) {
        const QString valor = c.campo->text().trimmed();
        // Just the channel being checked passes its value; the other is left empty.
        const int r = Busca_ConfigSMSEmail(c.canal, p.familia, p.codRequerimento, c.canal == 0 ? valor : QString(),
                                           c.canal == 1 ? valor : QString(), 3, p.smsAtivo, p.emailAtivo);
        if (r == 0) {
            *c.estado = 0;
            continue;
        }
        // Any result other than 0 or 1 keeps the default 2, meaning the notice is due.
        if (r != 1)
            continue;
        caixa::Beep();
        if (caixa::MsgBox(u("Atenção!\rO sistema está configurado para ") + u(c.oque) + " ao solicitar " + p.assunto +
                              " e o campo " + u(c.campoNome) +
                              u(" do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se continuar, "
                                "não será gerado ") +
                              u(c.obs) + u(" para este usuário."),
                          caixa::SimNao, p.titulo) != caixa::Yes) {
            // Refusing ends the loop, so a refusal on SMS means e-mail is never asked about.
            p.tabela->setCurrentIndex(0);
            c.campo->setFocus();
            a.segue = false;
            return a;
        }
        *c.estado = 1;
    }
    return a;
}

bool CancelamentoLiberado(const QString &numeroMostrado, const QString &formulario)
{
    if (numeroMostrado.trimmed().isEmpty()) {
        caixa::MsgBox(u("Requerimento não informado...!"), caixa::Critico, "Controle de dados");
        return false;
    }
    if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 11) != "S")
        return true;
    // Returns false even though nothing was refused: the caller must not cancel now, as the
    // authorisation window takes over.
    pedeAutorizacao(formulario);
    return false;
}

} // namespace rq::requests
