#pragma once
// The routing steps of a request (REQUERIMENTO_TRAMITACAO) and the
// movements of the remittance guides that carry it. Each list line keeps
// what it stands for (a step's code or a guide number), so nothing is read
// back from the line's text.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::consulta {

struct LinhaTramite {
    QString texto;
    qint64 codigo = 0;  // the routing step; 0 for a movement or the note
    qint64 remessa = 0; // the guide of a movement
    bool nota = false;
};
struct Tramites {
    QVector<LinhaTramite> linhas;
    bool temPassos = false;
    qint64 ultimaRemessa = 0; // 0: the request is in no guide
    QStringList operacoes, departamentos;
};
Tramites PreecheTramitacoes(db::Connection &req, qint32 num, const QString &ref);

struct PassoTramite {
    qint64 codigo = 0; // 0: a new step
    QString operacao, departamento, observacao;
    db::Row carregado; // the step as the screen read it (empty: not compared)
};
enum class ResultadoTramite { Gravado, SemOperacao, SemDepartamento, NaoEncontrado };
// Writes a step of the request on `hoje`; the department is kept to 20
// characters, texts upper-cased. A change of a step read by the screen
// (`carregado`) writes only the fields the clerk changed, with the date and
// operator of the change, and throws db::Desatualizado, writing nothing,
// when one of them was changed on another workstation since.
ResultadoTramite GravaTramite(db::Connection &req, qint32 num, const QString &ref, const PassoTramite &p,
                              const QString &operador, const QDate &hoje);
struct PassoLido {
    bool achado = false;
    QString operacao, departamento, observacao, operador;
    QDate data;
    db::Row linha;
};
PassoLido LeTramite(db::Connection &req, qint64 codigo);
// With the step as the screen read it, the delete goes on only while the
// step is still so (else db::Desatualizado, also when it is gone).
void ApagaTramite(db::Connection &req, qint64 codigo, const db::Row &carregado = {});

} // namespace rq::consulta
