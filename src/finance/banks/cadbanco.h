#pragma once
// The bank and agency register (accounts database `banco`, with the
// transfer target of an agency in `Banco_Repasse`), apart from its window:
// the lists, the look-up that holds the shown row (db::Reserva), and the
// insert, update and delete, each one transaction with its audit rows
// (40, 41 per changed column, 42). The field rules of the window's boxes
// are plain functions of a text, so a table of cases tests them.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"

#include <QString>
#include <QVector>
#include <optional>

namespace rq::bancos {

// A bank and agency, as the lists carry them.
struct Agencia {
    int banco = 0;
    int agencia = 0;
    bool operator==(const Agencia &) const = default;
};

// One row of `banco` as the window writes it (typed values).
struct DadosBanco {
    Agencia chave;
    QString nome_banco, nome_agencia;
    int cod_logradouro = 0;
    int num_imovel = 0;
    QString fone, ramal_contacto, nome_contacto, Drive;
    QString dia_venc1 = "00", dia_venc2 = "00", dia_venc3 = "00";
    QString cod_convenio = " ";
    int sequencial_febraban = 0, sequencial_dco = 0;
    int MascaraCodLigDCO = 0;
    QString PreencheZerosContaCorrente = "0";
    int Dia_RepasseDCO = 0;
    int CodReduzido = 0;
    db::Dinheiro VrTarifa;
    int Mascara_ContaCorrente = 0;
    int layoutDCO = 4;
    QString CodBancoBDA, dsBDA_Agencia, dsBDA_Convenio, dsBDA_ContaBancaria;
};

// A list line and what it stands for.
struct ItemLista {
    QString texto;
    int codigo = 0;
    Agencia agencia;
};

// "BANCO" texts of the lists: street (name 20, type 8, district 26, code
// "0000"), transfer bank ("000/0000 - BANCO - AGENCIA").
QString LinhaLogradouro(const QString &nome, const QString &tipo, const QString &bairro, qint64 codigo);
QString LinhaRepasse(const db::Row &banco);

// The streets with code above 0 and their district, for the address list.
QVector<ItemLista> Logradouros(db::Connection &contas);

// What the look-up found.
struct Consulta {
    bool achou = false;
    bool linhaBanco = false;      // an agency of a bank whose agency-0000 row exists
    bool eAlvo = false;           // another agency passes its money to this one
    std::optional<Agencia> repasse; // the row's own transfer target
    QVector<ItemLista> candidatos;  // transfer-bank candidates
    db::Row linha;                  // the row found
};

// Looks the bank and agency up; a found row stays held by `r` until it
// is written or given up. Throws db::Error(Lock) when another
// workstation holds it.
Consulta Ve_se_existe(db::Reserva &r, const Agencia &a);

// The transfer target of the row held, or none; re-read by the writers.
std::optional<Agencia> RepasseDe(db::Connection &c, const Agencia &a);

// Inserts a new bank row, its transfer row and audit 40 in one
// transaction. Throws db::Error(Duplicate) when another workstation
// inserted the same bank and agency first. A transfer target that another
// workstation has meanwhile made pass money on, or an agency it has made a
// target, is saved without one (so with Altera).
void Insere(db::Connection &contas, const DadosBanco &d, const std::optional<Agencia> &repasse,
            const QString &janela);

// The sequence numbers the clerk typed differ from the stored ones.
bool SequencialMudou(const db::Row &lido, const DadosBanco &d);

// Writes the held row's new values and its transfer row, with one audit
// row (41) per changed column, in one transaction through the holder's
// connection; the row is given up after.
void Altera(db::Reserva &r, const DadosBanco &d, const std::optional<Agencia> &repasse, const QString &janela);

// Deletes the held row, its own transfer row and writes audit 42 in one
// transaction. While something names the bank and agency (a customer's
// automatic debit, a write-off batch, the collection account) nothing is
// written, the row stays held and the refusal naming it is returned;
// empty when the row was deleted.
QString Exclui(db::Reserva &r, const QString &janela);
// The refusal of deleting `a` for what still names it; empty when nothing
// does. A batch cover or slip account left without its agency drops out of
// the collection bulletin and the remittance without a word.
QString UsoDaAgencia(db::Connection &contas, db::Connection &requerimento, const Agencia &a);

// Audit 43 of the bank list printed.
void AuditaImpressao(db::Connection &contas, const QString &janela);

// "000-0000": the audit rows' text of a bank and agency.
QString TextoAuditoria(const Agencia &a);

// A field rule's outcome: the box's new text, a message (empty: none) and
// whether focus goes back to the box.
struct Regra {
    QString texto;
    QString mensagem;
    bool volta = false;
};
// Due day boxes (caixa 1 to 3); business days limit them to 23.
Regra RegraDiaVenc(const QString &texto, bool diasUteis, int caixa);
Regra RegraMascaraDCO(const QString &texto);
Regra RegraDiaRepasse(const QString &texto);
Regra RegraCodReduzido(const QString &texto);
Regra RegraTarifa(const QString &texto);
Regra RegraMascaraCC(const QString &texto);

} // namespace rq::bancos
