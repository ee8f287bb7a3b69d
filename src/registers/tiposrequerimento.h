#pragma once
// The rows kept beside a request type (notice texts, regulator categories,
// the contract text of a connection type, work-order materials and
// inspection questions) and the settings the request-type register reads.
// Everything here writes through the connection it is given, so the
// register saves the type, its side rows and its audit rows in one
// transaction.

#include "registers/listas.h"

#include "common/tiporequerimento.h"
#include "platform/db/banco.h"

#include <QString>
#include <QVector>
#include <optional>

namespace rq::registers {

// ---- notice texts (TIPO_REQUERIMENTOSMSEMAIL) ----

struct MensagemTipo {
    int tipo = 0;       // 0 SMS, 1 e-mail
    int aplicacao = 0;  // the event (tiporeq::aplicacoes)
    QString texto;      // line breaks are carriage returns
};

// Settings CONTROLE_SMSEMAIL: 1 SMS in use, 9 e-mail in use, 7 the SMS limit.
struct ConfigMensagens {
    bool sms = false, email = false;
    int limiteSMS = 0; // below 1: not set
};
ConfigMensagens leConfigMensagens();

// The stored texts of a type, in key order; an SMS text is cut to the
// limit when one is set.
QVector<MensagemTipo> mensagensTipo(db::Connection &c, qint64 codigo, int limiteSMS);

// A text as its grid cell shows it: each carriage return as "»", at most
// 2,500 characters. The cell only: the text itself travels whole.
QString celulaMensagem(const QString &texto);
// Line breaks as stored: carriage returns only.
QString textoMensagem(const QString &texto);

// ---- regulator categories ----

// "DESCRIPTION" + 100 blanks + the code as "000", by description.
QVector<Linha> linhasCategorias(db::Connection &c);
QVector<qint64> categoriasTipo(db::Connection &c, qint64 codigo);

// ---- contract text (ControleTelas of the request system) ----

QString contratoTipo(db::Connection &c, qint64 codigo);

// ---- settings and Controle ----

struct ControleTipos {
    int nivelIntegracao = 0; // nivel_integ_sist
    int tabelaLixo = 0;      // Tabela_lixo
};
ControleTipos leControleTipos(db::Connection &c);
tiporeq::ParametrosAltCad leParametrosAltCad(int tabelaLixo);

// Inspection questions stored for a type (OS_CadVistoriaReq).
int perguntasTipo(db::Connection &c, qint64 codigo);

// ---- work-order lists ----

// Active materials of the request database: the name cut to 30 and
// trimmed, 200 blanks, the code as "000"; by name.
QVector<Linha> linhasMateriaisOS(db::Connection &c);
QVector<qint64> materiaisTipo(db::Connection &c, qint64 codigo);
// Active inspection questions: the trimmed question padded to 100, the
// code as "000".
QVector<Linha> linhasPerguntasVistoria(db::Connection &c);
// The questions of a type, in their order (codes).
QVector<qint64> perguntasTipoOrdem(db::Connection &c, qint64 codigo);
// Every service of the request database: the code as "0000", "-", the trimmed name.
QVector<Linha> linhasServicoVistoria(db::Connection &c);
// Active supervisors: the name, 100 blanks, the member code as "000".
QVector<Linha> linhasSupervisores(db::Connection &c);

// ---- saving ----

// The print group a type saved without one chosen takes.
constexpr qint64 kGrupoImpressaoPadrao = 1;

// What a save writes beside the type's row. Unset parts are left as stored.
struct LadosTipo {
    std::optional<QVector<MensagemTipo>> mensagens; // replaces every text of the type
    std::optional<QVector<qint64>> categorias;      // replaces the type's categories
    QVector<qint64> materiais;                      // replace the type's work-order materials
    QVector<qint64> perguntas;                      // replace its inspection questions, in order
    QVector<qint64> grupos;                         // the print groups chosen, held for the save
    // The group written when none was chosen: held as well, when registered
    // (the save never needed it registered).
    std::optional<qint64> grupoPadrao;
    // The contract text: written when the type is a connection type, or
    // emptied when one was stored for another family.
    int familia = -1;
    QString emiteRequerimento;
    QString contrato;
};
void gravaLadosTipo(db::Connection &c, qint64 codigo, const LadosTipo &l);

// Deletes every row kept beside a type.
void excluiLadosTipo(db::Connection &c, qint64 codigo);

} // namespace rq::registers
