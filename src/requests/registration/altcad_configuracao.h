#pragma once
// What the integrated registration change reads once when it opens, as one
// value: the parameter row's fields, the settings that shape the window and
// the type of request chosen. The window reads it before its first reset
// and applies it; the later handlers read the value, never the settings.

#include "requests/misc/diversos.h"

#include <QString>

namespace rq::altcadinteg {

struct ConfiguracaoTela {
    // The parameter row's values ("1", 0, 0, 0 without the row).
    QString tipoRotaLeit = "1";
    int diasVenc = 0, leituraComImpConta = 0, tabelaLixo = 0;
    // Where the attachments are kept (empty: not configured).
    QString pastaArquivos;
    // Whether the meter register holds any meter.
    bool existeHidrometro = false;
    bool usaDCO = false, smsAtivo = false, emailAtivo = false, vencDiaUtil = false, copiaEndServico = false,
         usaDadosAdicionais = false, hidrEconomias = false;
    // The re-registration page and its cycle.
    bool recadastramento = false;
    qint16 cicloRecad = 0;
    // The bill note's length while the reading prints the bill (25 when
    // the setting is blank).
    int tamanhoObsConta = 25;
};

// The settings under the accounts system's key, and the copy of the service
// address under the requests system's (`sistemaRequerimento`). The
// parameter row and the meter register are read by the caller, each under
// its own guard. Failures reach the caller.
ConfiguracaoTela LeConfiguracao(const QString &sistemaRequerimento);

// The type before any is chosen: its switches empty, so every charge type
// is offered.
diversos::TipoDiversos TipoNaoEscolhido();

} // namespace rq::altcadinteg
