#pragma once
// Steps the request windows' save and cancel buttons share: the notice
// questions asked before a save, and the cancel button's checks.

#include <QString>

class QLineEdit;
class QTabWidget;

namespace rq::requests {

// Before a save: for each channel the request type sends a notice by (SMS,
// e-mail) while the requester's field for it is empty, whether to save
// without that notice.
struct Avisos {
    bool segue = true; // false: the clerk stopped (first page, the empty field focused)
    // Per channel: 0 the type sends none, 1 the field is empty and the
    // clerk went on, 2 the notice is due.
    int sms = 2, email = 2;
};

struct PerguntaAvisos {
    QTabWidget *tabela = nullptr;
    QLineEdit *celular = nullptr, *email = nullptr;
    int familia = 0;              // Tipo_Requerimento.tipo
    int codRequerimento = 0;
    bool smsAtivo = false, emailAtivo = false;
    QString assunto;              // "esse requerimento", "uma alteração cadastral"
    QString titulo;               // the boxes' title
};

Avisos PerguntaAvisosRequerimento(const PerguntaAvisos &p);

// The cancel button: a request must be on screen. True when the
// cancellation runs now; false when refused, or when the installation asks
// for an administrator first (the authorisation window of `formulario`
// runs it once one signs in).
bool CancelamentoLiberado(const QString &numeroMostrado, const QString &formulario);

} // namespace rq::requests
