#pragma once
// The records of the CNAB 240 remittance, shared by the remittance and the
// write-off writers.

#include "finance/bank/remessa_comum.h"

namespace rq::banco {

// The cedente's fields as the headers and segments write them.
struct CabecalhoCNAB240 {
    QString banco, convenio, agencia, dvAgencia, conta, dvConta, cnpj, empresa, nomeBanco;
};
CabecalhoCNAB240 CabecalhoDoCedente(const DadosCedente &ced, const DadosCNPJCedente &emp, const QString &sufixo);

Registro HeaderArquivoCNAB240(const CabecalhoCNAB240 &h, const QDateTime &momento, int numArq);
Registro HeaderLoteCNAB240(const CabecalhoCNAB240 &h, const QDateTime &momento, int numArq, int lote);
Registro TrailerLoteCNAB240(const CabecalhoCNAB240 &h, int lote, int registros, int guias, db::Dinheiro total,
                           int numArq, bool avisoNumerico);
Registro TrailerArquivoCNAB240(const CabecalhoCNAB240 &h, int registros);

// Kind, kind again in two digits, number (5), month, two-digit year.
QString ReferenciaGuia(const DadosFichaComp &g);

struct Inscricao {
    QString tipo, numero;
};
// CNPJ (type "2"), else CPF (type "1"), digits padded to `largura`; more
// than `maximo` digits give `tipoLongo` and zeros; neither gives "0" and zeros.
Inscricao InscricaoPagador(const Pagador &p, int largura, int maximo, const QString &tipoLongo);

struct DetalheCNAB240 {
    QString movimentoP, movimentoQ;
    bool segmentoY = false;
};
Registro SegmentoP240(const CabecalhoCNAB240 &h, const DadosFichaComp &g, int seq, const QString &movimento,
                     const QString &nosso, const DadosCedente &ced);
Registro SegmentoQ240(const CabecalhoCNAB240 &h, const Pagador &p, int seq, const QString &movimento,
                     const QString &nosso);
// The payer's name, address, district, CEP, city and state (positions 34
// to 153) and no guarantor (154 to 209) of a segment Q; `semAcentos`: name,
// address and district in plain letters without quotes.
Registro &PagadorDoSegmentoQ(Registro &r, const Pagador &p, bool semAcentos);
// P, Q (and Y) of every slip, numbered from 1, into `arquivo`; the total of
// their values. A slip without payer stops it: false, `ausente` gets the message.
bool DetalhesCNAB240(db::Connection &c, const CabecalhoCNAB240 &h, const DadosCedente &ced,
                     const QVector<DadosFichaComp> &guias, const Pagadores &pagadores,
                     const NossoNumerosImpressos &impressos, const DetalheCNAB240 &d, ProgressoEnvio *progresso,
                     ArquivoRemessa &arquivo, db::Dinheiro &total, QString &ausente);

// One CNAB 240 file of a batch, written to its own temp file kept in `d`, then
// `t` committed; a slip without payer leaves the message in `d` and `t` open
// for its owner to roll back (the runner removes the temp file).
struct ArquivoCNAB240 {
    QString pasta, prefixo;
    QDateTime momento;
    OpcoesRemessa opcoes;
    ProgressoEnvio *progresso = nullptr;
    DetalheCNAB240 detalhe;
    bool avisoNumerico = false;
};
void GravaCNAB240(Desfecho &d, db::Transaction &t, db::Connection &c, const Lote &l, const ArquivoCNAB240 &a);
QDateTime MomentoDe(const OpcoesRemessa &o);
db::Connection &ConexaoDe(const OpcoesRemessa &o);

// prefixo + yyyyMMdd_HHmmss_ + batch (6) + ".REM"
QString NomeRemessa(const QString &prefixo, const QDateTime &momento, int numArq);
// The cedente's code fits the 10 positions of the records; the message otherwise.
bool CedenteCabe(db::Connection &c);
// The batch to write again, or a new one of the file's `momento`; false
// with the message in `d` (information style when nothing is pending).
bool FormaOuLeLote(db::Connection &c, int numArqRegerar, const QDateTime &momento, Lote &l, Desfecho &d);
// The same inside the writer's transaction `t`, committed when nothing is pending.
bool AbreLote(db::Transaction &t, db::Connection &c, int numArqRegerar, const QDateTime &momento, Lote &l, Desfecho &d);

// What a bank-756 or CNAB 400 file is made of, read inside the writer's
// transaction; `monta` gives the records, or leaves a message in `d` that
// stops the run (rolled back, no file). Named "CB" + ddmm + batch.
struct LoteCB {
    Lote l;
    DadosCedente ced;
    DadosCNPJCedente emp;
    QVector<DadosFichaComp> guias;
    Pagadores pagadores;
    NossoNumerosImpressos impressos;
    QDateTime momento;
    ProgressoEnvio *progresso = nullptr;
};
using MontaCB = std::function<QStringList(Desfecho &d, db::Connection &c, const LoteCB &x)>;
bool GeraArquivoCB(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                   const QString &NomeFormulario, const OpcoesRemessa &opcoes, bool complementoRequerente,
                   const MontaCB &monta);

} // namespace rq::banco
