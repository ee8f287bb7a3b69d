#pragma once
// The per-order records of the outgoing work-order file (.EOS): the work
// order itself (A10, with the position of the connection's address), the
// connection's reading history (A15), the technical-data code table (A26)
// and the technical data of the network and branch (A45), and the
// questions the field agent answers (A60: inspection, building exam,
// additional data). They plug into the file driver's slots.

#include "orders/collector/registros_coletor.h"

#include <QString>

namespace rq::coletor {

// The settings tela of the collector file: 1 the installation city (as in
// Controle.Cidade) whose orders all carry the debt flag.
inline const QString kTelaColetorOS = "COLETOR_OS";

// True when a two-digit section of the request type's tipo_os is 25.
bool Verifica_TipoOSDebitos(db::Connection &c, qint32 tipoRequerimento);
bool SecaoDebitos(const QString &tipoOS);

// The question text (k = 0) or answer k (1 to 5) of a building-exam code.
QString TextoPerguntaExame(const QString &codigo, int k);

// The branch-reference code of a description and kind ("00000" when it is
// not registered, with a box, or its text added to `avisos` when given).
QString BuscaCodReferenciaRamal(db::Connection &c, const QString &descricao, qint16 tipo,
                                QStringList *avisos = nullptr);

void DadosOS_A10(ContextoArquivo &ctx);          // per order (ctx.ordemAtual)
void HistoricoLeituras_A15(ContextoArquivo &ctx);
void DadosTecnicos_A26(ContextoArquivo &ctx);
void DadosTecnicos_A45(ContextoArquivo &ctx);
void PerguntasVistoria_A60(ContextoArquivo &ctx);
void ExamePredial_A60(ContextoArquivo &ctx);
void DadosAdicionais_A60(ContextoArquivo &ctx);

// Puts the writers above into the driver's slots.
void RegistraEscritoresOS();

} // namespace rq::coletor
